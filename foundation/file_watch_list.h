#pragma once
#include "foundation/file_watch_entry.h"
#include "foundation/owned_ptr_array.h"
#include "foundation/string_buf.h"

#include <cstdint>

class CFileWatchListener;

// Watches imported picture files for changes made by other programs, and finds them again through
// an ordered list of search directories, so that a workspace only needs to store file names.
//
// Search directories are kept in normal form: every '\' turned into '/', a trailing '/' added, case
// kept (file systems here are case-sensitive); an empty directory is "./". Changes are noticed only
// when CheckForChanges runs (on activation of the main window); nothing watches in the background.
// Failures are reported by results only (-1, false, null); the list shows no messages.
class CFileWatchList
{
public:
    CFileWatchList() = default;
    // Deletes all entries first, then all search directories.
    virtual ~CFileWatchList();
    CFileWatchList(const CFileWatchList&) = delete;
    CFileWatchList& operator=(const CFileWatchList&) = delete;

    // Watches the file at path and adds its directory to the search directories when it is not
    // there yet. The new id, or -1 when the path cannot be split, the file cannot be opened or its
    // time read, or memory runs out (an id is used up in every case once the path was split).
    // When only the directory cannot be added the result is -1 although the entry stays.
    int32_t AddWatch(const char* path, uint32_t tag, CFileWatchListener* listener);
    // True when an entry with that id was removed.
    bool RemoveWatch(int32_t id);
    // The entry's file name (name and extension, no directory); false when no entry has that id.
    bool GetWatchedFileName(int32_t id, CStringBuf& fileName) const;
    // GetWatchedFileName, then FindFile; true when the file was found.
    bool GetFullPath(int32_t id, CStringBuf& fullPath) const;
    // The first search directory + fileName that opens for reading as a regular file. A name that
    // is empty or holds a directory separator is never looked up: names come from workspace files,
    // and must not reach outside the search directories.
    bool FindFile(const char* fileName, CStringBuf& fullPath) const;

    // Appends the directory's normal form (no test for duplicates); false when memory runs out.
    bool AddSearchDirectory(const CStringBuf& directory);
    // Index of the first search directory equal (byte for byte) to the directory's normal form, or -1.
    int32_t FindSearchDirectory(const CStringBuf& directory) const;
    int32_t GetSearchDirectoryCount() const { return static_cast<int32_t>(m_directories.Count()); }
    // The directory at index, or null when index is not below the count.
    const CStringBuf* GetSearchDirectory(int32_t index) const;

    // Compares the recorded last-write time of every entry with its file's and tells the listeners.
    // The number of notifications made.
    int32_t CheckForChanges();

    int32_t GetWatchCount() const { return static_cast<int32_t>(m_entries.Count()); }

    // The normal form of a directory (see above); false when memory runs out.
    static bool NormalizeDirectory(const char* directory, CStringBuf& normal);
    // Last-write time of the regular file at path in nanoseconds; false when it is not one or cannot
    // be opened or read.
    static bool ReadLastWriteTime(const char* path, int64_t& nanoseconds);

private:
    CFileWatchEntry* FindEntry(int32_t id) const;

    COwnedPtrArray<CFileWatchEntry> m_entries;
    COwnedPtrArray<CStringBuf> m_directories;
};

// The process-wide watch list. The default one lives until the process ends, so that models
// destroyed at exit (tile sets in global registries) can still remove their watches.
CFileWatchList& GetFileWatchList();
// Installs list as the process-wide one (not owned; null restores the default) and returns the
// one it replaces.
CFileWatchList* SetFileWatchList(CFileWatchList* list);

// Installs a watch list for the lifetime of a scope (tests), putting the previous one back after.
class CScopedFileWatchList
{
public:
    explicit CScopedFileWatchList(CFileWatchList* list) : m_previous(SetFileWatchList(list)) {}
    ~CScopedFileWatchList() { SetFileWatchList(m_previous); }
    CScopedFileWatchList(const CScopedFileWatchList&) = delete;
    CScopedFileWatchList& operator=(const CScopedFileWatchList&) = delete;

private:
    CFileWatchList* m_previous;
};
