#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Calls a function for every file of a directory whose name matches a wildcard pattern ("*.so"),
// and on request for the files of all its subdirectories. The callback receives the file's
// directory as an absolute path with a trailing '/' and the file name alone, and answers true to
// go on. A directory's own files come before those of its subdirectories, and both are taken in
// sorted name order, so every run hands the files over in the same order. The process's current
// directory is never changed.
class CDirectoryScan
{
public:
    using Callback = std::function<bool(const char* directory, const char* fileName)>;

    // Longest full path handed to a callback, terminating NUL included.
    static constexpr size_t kMaxPath = 4096;

    // pattern and directory must outlive the scan object. A null directory is the current one.
    // recurse 1 also scans every subdirectory (symbolic links to directories are not entered).
    CDirectoryScan(const char* pattern, const char* directory, uint8_t recurse)
        : m_pattern(pattern), m_directory(directory), m_recurse(recurse)
    {
    }
    virtual ~CDirectoryScan() = default;

    // True when every matching file was handed to the callback; false when the callback stopped
    // the scan or a full path was longer than kMaxPath. Directories that cannot be listed
    // contribute no files.
    bool Scan(const Callback& callback) const;

    // A symbolic link that cannot be followed (dangling, looping, or leading where we may not look)
    // is skipped without a word unless this is set; then a matching one is handed over like a file,
    // in its place in the name order, so that the caller can say it cannot be read.
    void SetIncludeBrokenLinks(bool include) { m_includeBrokenLinks = include; }

private:
    bool ScanDirectory(const std::string& directory, const Callback& callback) const;

    const char* m_pattern;
    const char* m_directory;
    uint8_t m_recurse;
    bool m_includeBrokenLinks = false;
};
