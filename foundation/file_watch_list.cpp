/*
 * Records watched files by name and write time, and looks for them again by trying the search
 * directories in turn. AddWatch stores the starting time and makes sure the file's directory can
 * be searched; CheckForChanges later resolves the names through GetFullPath and FindFile and
 * compares times. The path given at registration is not kept, so a file moved to another search
 * directory is still found. The lists own their entries and directory texts, while listeners are
 * borrowed and must stay alive as long as their watch is checked.
 */
#include "foundation/file_watch_list.h"

#include "foundation/file_watch_listener.h"
#include "foundation/split_path.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ids are unique for the whole process, whichever list hands them out. Incremented before every
// registration attempt, so the first id is 1.
int32_t g_lastWatchId = 0;

CFileWatchList* g_installedList = nullptr;

CFileWatchList& DefaultList()
{
    // Never destroyed: tile sets held by global registries unregister during static destruction.
    static CFileWatchList* list = new CFileWatchList();
    return *list;
}

// Opens path for reading when it is a regular file; -1 otherwise. Opening a FIFO or a device that a
// picture's name happens to lead to could wait for ever (or do worse), so they are never opened.
int OpenForReading(const char* path)
{
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    // The path may have changed since stat: O_NONBLOCK keeps open from waiting if it now leads to
    // a FIFO.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

} // namespace

CFileWatchList::~CFileWatchList()
{
    m_entries.RemoveAll();
    m_directories.RemoveAll();
}

bool CFileWatchList::NormalizeDirectory(const char* directory, CStringBuf& normal)
{
    if (!normal.Assign(directory && *directory ? directory : "./")) return false;
    normal.ReplaceChar('\\', '/');
    int32_t length = normal.Length();
    if (length > 0 && normal.Text()[length - 1] == '/') return true;
    CStringBuf withSlash(normal + "/");
    // Adding the slash needs memory, and a result of any other length means it failed: "pics" has
    // 4 characters, so "pics/" must have 5.
    if (withSlash.Length() != length + 1) return false;
    return normal.Assign(withSlash);
}

bool CFileWatchList::ReadLastWriteTime(const char* path, int64_t& nanoseconds)
{
    if (!path) return false;
    int fd = OpenForReading(path);
    if (fd < 0) return false;
    struct stat info;
    // Asking the open descriptor ties the time to the very file that proved readable, even if the
    // path is replaced meanwhile.
    bool ok = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!ok) return false;
    nanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

CFileWatchEntry* CFileWatchList::FindEntry(int32_t id) const
{
    for (uint32_t i = 0; i < m_entries.Count(); ++i)
        if (m_entries.Get(i)->id == id) return m_entries.Get(i);
    return nullptr;
}

int32_t CFileWatchList::AddWatch(const char* path, uint32_t tag, CFileWatchListener* listener)
{
    CFileWatchEntry* entry = new (std::nothrow) CFileWatchEntry();
    if (!entry) return -1;
    CStringBuf directory, name, extension;
    if (!SplitPath(path, directory, name, extension)) {
        delete entry;
        return -1;
    }
    int32_t id = ++g_lastWatchId;
    CStringBuf fileName(name + "." + extension);
    if (!entry->fileName.Assign(fileName) || !entry->fileName.Text() ||
        !ReadLastWriteTime(path, entry->lastWrite)) {
        delete entry;
        return -1;
    }
    entry->tag = tag;
    entry->id = id;
    entry->listener = listener;
    // From a successful Insert on, the entry belongs to the list, so a later failure must not
    // delete it.
    if (!m_entries.Insert(entry, 1)) {
        delete entry;
        return -1;
    }
    if (FindSearchDirectory(directory) == -1 && !AddSearchDirectory(directory)) return -1;
    return id;
}

bool CFileWatchList::RemoveWatch(int32_t id)
{
    CFileWatchEntry* entry = FindEntry(id);
    return entry && m_entries.Remove(entry);
}

bool CFileWatchList::GetWatchedFileName(int32_t id, CStringBuf& fileName) const
{
    const CFileWatchEntry* entry = FindEntry(id);
    return entry && fileName.Assign(entry->fileName);
}

bool CFileWatchList::GetFullPath(int32_t id, CStringBuf& fullPath) const
{
    CStringBuf fileName;
    return GetWatchedFileName(id, fileName) && FindFile(fileName.Text(), fullPath);
}

bool CFileWatchList::FindFile(const char* fileName, CStringBuf& fullPath) const
{
    // A name such as ".." passes here, but leads to a directory, which OpenForReading turns down.
    if (!fileName || !*fileName || std::strchr(fileName, '/') || std::strchr(fileName, '\\')) return false;
    for (uint32_t i = 0; i < m_directories.Count(); ++i) {
        CStringBuf candidate(*m_directories.Get(i) + fileName);
        if (!candidate.Text()) continue;
        int fd = OpenForReading(candidate.Text());
        if (fd < 0) continue;
        struct stat info;
        bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        ::close(fd);
        // The first match wins, so the order in which directories were added decides between files
        // of the same name.
        if (regular) return fullPath.Assign(candidate);
    }
    return false;
}

bool CFileWatchList::AddSearchDirectory(const CStringBuf& directory)
{
    CStringBuf* normal = new (std::nothrow) CStringBuf();
    if (!normal) return false;
    if (!NormalizeDirectory(directory.Text(), *normal) || !m_directories.Insert(normal, 1)) {
        delete normal;
        return false;
    }
    return true;
}

int32_t CFileWatchList::FindSearchDirectory(const CStringBuf& directory) const
{
    CStringBuf normal;
    if (!NormalizeDirectory(directory.Text(), normal)) return -1;
    for (uint32_t i = 0; i < m_directories.Count(); ++i)
        if (m_directories.Get(i)->Equals(normal)) return static_cast<int32_t>(i);
    return -1;
}

const CStringBuf* CFileWatchList::GetSearchDirectory(int32_t index) const
{
    return index < 0 ? nullptr : m_directories.Get(static_cast<uint32_t>(index));
}

int32_t CFileWatchList::CheckForChanges()
{
    int32_t notifications = 0;
    // Listeners may add and remove entries while they are told, so the count is read again before
    // every step and nothing of an entry is used after its listener was called.
    for (uint32_t i = 0; i < m_entries.Count(); ++i) {
        CFileWatchEntry* entry = m_entries.Get(i);
        const int32_t id = entry->id;
        CFileWatchListener* listener = entry->listener;
        CStringBuf fullPath;
        if (GetFullPath(id, fullPath)) {
            int64_t lastWrite = 0;
            // Any difference counts, an older time too, as when a backup is restored.
            if (!ReadLastWriteTime(fullPath.Text(), lastWrite) || lastWrite == entry->lastWrite) continue;
            // Stored before the call, because the listener may remove the entry, and so that a
            // nested check does not report the same change again.
            entry->lastWrite = lastWrite;
            if (!listener) continue;
            listener->OnFileChanged(id);
            ++notifications;
        } else if (listener) {
            // Nothing records the absence, so the notice is repeated at each check while the file
            // stays missing.
            listener->OnFileMissing(id);
            ++notifications;
        }
    }
    return notifications;
}

CFileWatchList& GetFileWatchList()
{
    return g_installedList ? *g_installedList : DefaultList();
}

CFileWatchList* SetFileWatchList(CFileWatchList* list)
{
    // This is the default list's address, not null, when none was installed; installing that
    // address has the same effect as null.
    CFileWatchList* previous = &GetFileWatchList();
    g_installedList = list;
    return previous;
}
