#pragma once
#include <QString>
#include <QTemporaryDir>
#include <string>

// A scratch directory that lives as long as the test and is removed afterwards.
class CTestTempDir
{
public:
    CTestTempDir();
    bool IsValid() const { return m_dir.isValid(); }
    // Path of an entry inside the directory ("" gives the directory itself, without trailing '/').
    std::string Path(const std::string& name = std::string()) const;
    // Writes bytes to a file inside the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;

private:
    QTemporaryDir m_dir;
};

// Path of a committed fixture under tests/data.
std::string TestDataPath(const std::string& relative);
// Whole contents of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
