#include "animexport/staged_export_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

namespace {

// The folder of path with its trailing '/', "./" for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Adds a line saying what failed to *said.
bool Say(std::string* said, const char* what, const std::string& path, const std::string& why)
{
    if (!said->empty()) *said += "\n";
    *said += std::string(what) + " " + path + ": " + why;
    return false;
}

// Makes a name in folder that is short whatever the target's name (so it always fits the folder)
// and hidden, then tries make(name) until it succeeds or fails for another reason than the name
// being in use. The name, or empty with errno telling why.
template <class Make>
std::string MakeFreshName(const std::string& folder, const char* ending, Make&& make)
{
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".animation-export-%08x.%s", unsigned(random()), ending);
        if (make(folder + name)) return folder + name;
        if (errno != EEXIST) break;
    }
    return std::string();
}

// The new file takes the place of old: it gets old's owner (where the process may give it) and
// then its mode, which a change of owner may have cut.
void TakeOverOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not ours to give: the new file stays the process's own.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

// Writes every byte and makes it durable before the file is renamed into place; false with errno.
bool WriteDurably(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return ::fsync(fd) == 0;
}

// Renames from onto to unless to exists (it may have appeared since it was checked).
int RenameNoReplace(const std::string& from, const std::string& to)
{
    const int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result == 0 || (errno != EINVAL && errno != ENOSYS)) return result;
    // A file system that cannot promise it: the check made when staging has to do.
    return ::rename(from.c_str(), to.c_str());
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

CStagedExportFiles::~CStagedExportFiles()
{
    for (const Staged& file : m_files)
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
}

bool CStagedExportFiles::Check(const std::string& target, std::string* error)
{
    struct stat there{};
    if (::lstat(target.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode)) return Say(error, "can't write", target, "a folder is in the way");
        if (!S_ISREG(there.st_mode)) return Say(error, "can't write", target, "it is not a plain file");
        if (::access(target.c_str(), W_OK) != 0) return Say(error, "can't write", target, std::strerror(errno));
    } else if (errno != ENOENT) {
        return Say(error, "can't write", target, std::strerror(errno));
    }
    if (::access(FolderOf(target).c_str(), W_OK | X_OK) != 0) return Say(error, "can't write", target, std::strerror(errno));
    return true;
}

bool CStagedExportFiles::Stage(const std::string& target, const std::string& bytes)
{
    if (!Check(target, &m_error)) return false;
    struct stat old{};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    m_files.reserve(m_files.size() + 1); // so that no temporary file is made that the list cannot hold
    int fd = -1;
    const std::string temporary = MakeFreshName(FolderOf(target), "part", [&](const std::string& name) {
        // 0666 less the umask, as any new file of the user's gets.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    if (temporary.empty()) return Say(&m_error, "can't write", target, std::strerror(errno));
    m_files.push_back({temporary, target, std::string(), false});
    if (replacing) TakeOverOwnerAndMode(fd, old);
    const bool written = WriteDurably(fd, bytes);
    const int error = errno;
    if (::close(fd) == 0 && written) return true;
    return Say(&m_error, "can't write", target, std::strerror(written ? errno : error));
}

bool CStagedExportFiles::Commit()
{
    m_replaced.clear();
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (PutInPlace(m_files[i])) continue;
        RollBack(i);
        return false;
    }
    Finish();
    return true;
}

// Keeps the target's old file aside, if it has one, and renames the new file onto the target. The
// target is checked again: what stands there now may not be what stood there when it was staged.
bool CStagedExportFiles::PutInPlace(Staged& file)
{
    if (!Check(file.target, &m_error)) return false;
    if (!KeepAside(file)) return Say(&m_error, "can't replace", file.target, std::strerror(errno));
    const int result = file.aside.empty() ? RenameNoReplace(file.temporary, file.target)
                                          : ::rename(file.temporary.c_str(), file.target.c_str());
    if (result == 0) {
        file.temporary.clear();
        return true;
    }
    const int error = errno;
    PutBack(file);
    return Say(&m_error, "can't replace", file.target, std::strerror(error));
}

// A second name for the old file: a hard link keeps it at the target too until the new file takes
// its place; a folder without hard links gets it renamed instead. True, with no second name, when
// there is no old file.
bool CStagedExportFiles::KeepAside(Staged& file)
{
    const std::string folder = FolderOf(file.target);
    file.aside = MakeFreshName(folder, "old", [&](const std::string& name) {
        return ::link(file.target.c_str(), name.c_str()) == 0;
    });
    if (!file.aside.empty() || errno == ENOENT) return true;
    file.aside = MakeFreshName(folder, "old", [&](const std::string& name) {
        return RenameNoReplace(file.target, name) == 0;
    });
    file.movedAside = !file.aside.empty();
    return file.aside.empty() ? errno == ENOENT : true;
}

// Undoes what PutInPlace did for file: the old file back at the target, or no file there when
// there was none. Whatever cannot be undone is said, and the old file's second name kept.
void CStagedExportFiles::PutBack(Staged& file)
{
    const bool placed = file.temporary.empty();
    if (file.aside.empty()) {
        if (placed && ::unlink(file.target.c_str()) != 0) Say(&m_error, "can't remove", file.target, std::strerror(errno));
        return;
    }
    const bool back = placed || file.movedAside ? ::rename(file.aside.c_str(), file.target.c_str()) == 0
                                                : ::unlink(file.aside.c_str()) == 0;
    if (!back)
        Say(&m_error, "can't put back", file.target,
            std::string(std::strerror(errno)) + "; its earlier content is in " + file.aside);
    file.aside.clear();
}

// Puts back the first placed files, last first; the destructor removes the other temporary files.
void CStagedExportFiles::RollBack(size_t placed)
{
    for (size_t i = placed; i-- > 0;) PutBack(m_files[i]);
}

// Every file is in place: the old ones' second names go, and the renames are made durable.
void CStagedExportFiles::Finish()
{
    std::set<std::string> folders;
    for (Staged& file : m_files) {
        folders.insert(FolderOf(file.target));
        if (file.aside.empty()) continue;
        m_replaced.push_back(file.target);
        if (::unlink(file.aside.c_str()) != 0) Say(&m_error, "can't remove", file.aside, std::strerror(errno));
    }
    for (const std::string& folder : folders) SyncFolder(folder);
    m_files.clear();
}
