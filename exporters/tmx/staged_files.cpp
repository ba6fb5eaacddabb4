/*
 * Stage writes a temporary file beside its target and records the pair; Commit renames the
 * recorded files onto their targets. The list of pairs is the shared state: whatever is still in
 * it when the object dies is deleted from disk.
 */
#include "staged_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Creates a file no other process has, beside target; the opened file and its name, or null.
std::FILE* CreateTemporary(const std::string& target, std::string* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = target + ".part" + std::to_string(attempt);
        // "x": fails on a name that already exists instead of taking over someone's file.
        if (std::FILE* file = std::fopen(name->c_str(), "wbx")) return file;
        // Only a name already in use is worth another number; an error such as a missing folder
        // would come back on each attempt.
        if (errno != EEXIST) break;
    }
    return nullptr;
}

bool WriteAll(std::FILE* file, const std::string& bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    // fclose stands first so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written && flushed;
}

} // namespace

CStagedFiles::~CStagedFiles()
{
    for (const Staged& file : m_files) std::remove(file.temporary.c_str());
}

bool CStagedFiles::Stage(const std::string& target, const std::string& bytes)
{
    std::string temporary;
    std::FILE* file = CreateTemporary(target, &temporary);
    if (!file) {
        std::fprintf(stderr, "Tiled map exporter: can't create %s: %s\n", target.c_str(), std::strerror(errno));
        return false;
    }
    // Recorded before writing, so the destructor also removes a file whose write failed.
    m_files.push_back({temporary, target});
    if (WriteAll(file, bytes)) return true;
    std::fprintf(stderr, "Tiled map exporter: can't write %s\n", target.c_str());
    return false;
}

bool CStagedFiles::Commit()
{
    bool all = true;
    for (const Staged& file : m_files) {
        if (std::rename(file.temporary.c_str(), file.target.c_str()) == 0) continue;
        std::fprintf(stderr, "Tiled map exporter: can't replace %s: %s\n", file.target.c_str(), std::strerror(errno));
        std::remove(file.temporary.c_str());
        all = false;
    }
    // Each temporary has been renamed or removed by now, so the destructor must find none.
    m_files.clear();
    return all;
}
