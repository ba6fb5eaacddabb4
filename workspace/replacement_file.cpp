#include "workspace/replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes the simulated disk still takes; negative when no disk is simulated.
int64_t g_diskBytesLeft = -1;
// Numbers the temporary names of this process, so that no two of its files ever meet.
uint64_t g_nextName = 0;
// Names that may be taken already (left by an earlier process of the same id) before giving up.
constexpr int kNameAttempts = 100;

// The directory part of path with its trailing '/', or empty for a bare file name.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A short name of its own keeps the temporary file within the 255-byte limit of a file name, however
// long the target's name is; the leading dot keeps it out of file dialogs while it exists.
std::string TemporaryName(const std::string& directory)
{
    return directory + ".qmsave-" + std::to_string(getpid()) + "-" + std::to_string(g_nextName++);
}

// Gives the file the owner and group of model where the process may; false when neither could be.
bool KeepOwner(int fd, const struct stat& model)
{
    return fchown(fd, model.st_uid, model.st_gid) == 0 || fchown(fd, uid_t(-1), model.st_gid) == 0;
}

// The replacement must not open the user's file to others (nor close it to its group): it takes
// the model's owner, group and mode. The owner goes first because changing it clears set-id bits,
// which the mode then puts back.
void TakeAccessOf(int fd, const std::string& model)
{
    struct stat info;
    if (model.empty() || stat(model.c_str(), &info) != 0) return;
    // An owner that cannot be kept leaves the file with the user who saves it; the bytes still go.
    static_cast<void>(KeepOwner(fd, info));
    fchmod(fd, info.st_mode & 07777);
}

} // namespace

bool CReplacementFile::Create(const std::string& target, const std::string& model)
{
    Discard();
    m_error = 0;
    m_target = target;
    const std::string directory = DirectoryOf(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = TemporaryName(directory);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail(errno);
        }
        m_tempPath = name;
        TakeAccessOf(fd, model);
        m_file = fdopen(fd, "wb");
        if (m_file) return true;
        const int error = errno;
        close(fd);
        return Fail(error);
    }
    return Fail(EEXIST);
}

bool CReplacementFile::Write(const void* bytes, size_t count)
{
    if (!m_file) return Fail(m_error ? m_error : EBADF);
    if (g_diskBytesLeft >= 0) {
        if (uint64_t(g_diskBytesLeft) < count) {
            g_diskBytesLeft = 0;
            return Fail(ENOSPC);
        }
        g_diskBytesLeft -= int64_t(count);
    }
    errno = 0;
    if (std::fwrite(bytes, 1, count, m_file) == count) return true;
    return Fail(errno ? errno : EIO);
}

bool CReplacementFile::Finish()
{
    if (m_tempPath.empty()) return Fail(m_error ? m_error : EBADF);
    if (!m_file) return true;
    // A buffered write can still fail here (a full disk, a file size limit): every step is checked.
    int error = 0;
    if (std::fflush(m_file) != 0) error = errno;
    if (error == 0 && fsync(fileno(m_file)) != 0) error = errno;
    if (std::fclose(m_file) != 0 && error == 0) error = errno;
    m_file = nullptr;
    return error == 0 || Fail(error);
}

bool CReplacementFile::Commit()
{
    if (!Finish()) return false;
    if (std::rename(m_tempPath.c_str(), m_target.c_str()) != 0) return Fail(errno);
    m_tempPath.clear();
    return true;
}

void CReplacementFile::Discard()
{
    Close();
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

void CReplacementFile::Close()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

bool CReplacementFile::Fail(int error)
{
    if (m_error == 0) m_error = error ? error : EIO;
    Discard();
    return false;
}

int CReplacementFile::InPlaceWriteError(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return 0;
    // Asked with the effective ids, as opening the file for writing would be.
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

void CReplacementFile::SimulateDiskFull(int64_t bytesLeft)
{
    g_diskBytesLeft = bytesLeft < 0 ? -1 : bytesLeft;
}
