#include "workspace/pending_backup.h"

#include "foundation/file_closer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr size_t kCopyBlock = 1024;

// 0 when name can take a generation later, else why not: a folder in the way, or a name the file
// system refuses (too long). Found before the file is replaced, while the user can still be asked.
int GenerationObstacle(const std::string& name)
{
    struct stat info;
    if (lstat(name.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? EISDIR : 0;
    return errno == ENOENT ? 0 : errno;
}

std::string Reason(const std::string& path, int error)
{
    return path + " : " + std::strerror(error ? error : EIO);
}

} // namespace

bool CPendingBackup::Prepare(const char* path, std::vector<std::string> generations)
{
    m_copy.Discard();
    m_prepared = false;
    m_errorText.clear();
    m_generations = std::move(generations);
    if (!path) return Fail("no file name given");

    const CFilePtr source(std::fopen(path, "rb"));
    struct stat info;
    // No file yet (a first save), or nothing that reads as one (a folder): there is nothing to keep.
    if (!source || fstat(fileno(source.get()), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    if (m_generations.empty()) return true;
    for (const std::string& name : m_generations) {
        if (name.empty()) return Fail(std::string("no backup name can be made from ") + path);
        if (const int error = GenerationObstacle(name)) return Fail(Reason(name, error));
    }
    // The copy takes the file's own permissions: a backup must not show others what the file hides.
    if (!m_copy.Create(m_generations.front(), path)) return Fail(Reason(m_generations.front(), m_copy.Error()));
    char block[kCopyBlock];
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, source.get());
        if (got == 0) break;
        if (!m_copy.Write(block, got)) return Fail(Reason(m_generations.front(), m_copy.Error()));
    }
    if (std::ferror(source.get())) {
        const int error = errno;
        m_copy.Discard();
        return Fail(Reason(path, error));
    }
    if (!m_copy.Finish()) return Fail(Reason(m_generations.front(), m_copy.Error()));
    m_prepared = true;
    return true;
}

bool CPendingBackup::Commit()
{
    if (!m_prepared) return true;
    m_prepared = false;
    // Oldest first, so that no generation overwrites one that has not moved yet.
    std::remove(m_generations.back().c_str());
    for (size_t i = m_generations.size() - 1; i >= 1; --i)
        std::rename(m_generations[i - 1].c_str(), m_generations[i].c_str());
    if (m_copy.Commit()) return true;
    return Fail(Reason(m_generations.front(), m_copy.Error()));
}

bool CPendingBackup::Fail(const std::string& text)
{
    m_errorText = text;
    return false;
}
