/*
 * Gives tests a scratch folder of their own and reads files back whole, in binary mode both ways,
 * so that contents can be compared byte for byte.
 */
#include "tests/support/temp_dir_helpers.h"

#include <QDir>

#include <fstream>
#include <sstream>

// QTemporaryDir replaces the XXXXXX with random characters, so tests running side by side get
// separate folders.
CTestTempDir::CTestTempDir() : m_dir(QDir::tempPath() + "/quillmere-test-XXXXXX") {}

std::string CTestTempDir::Path(const std::string& name) const
{
    std::string dir = m_dir.path().toStdString();
    return name.empty() ? dir : dir + "/" + name;
}

std::string CTestTempDir::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TestDataPath(const std::string& relative)
{
    return std::string(QM_TEST_DATA_DIR) + "/" + relative;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
