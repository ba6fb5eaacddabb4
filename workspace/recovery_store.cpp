/*
 * Keeps one locked folder per running editor, writes the recovery copy into it and hands out the
 * copies in folders whose lock is free. Open comes first: WriteCopy, Adopt, RemoveCopy and Close
 * do nothing without it, while FindOrphans works either way. WriteCopy starts a thread that works
 * on the Writing held in m_writing; Collect joins it, keeps its result in m_lastWritten and frees
 * it. The methods that change or remove this editor's copy collect first, so that the thread and
 * the caller do not work on the same files at once.
 */
#include "workspace/recovery_store.h"

#include "workspace/replacement_file.h"
#include "workspace/workspace_file.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An open lock file of folder, locked for this process; -1 when another process holds it.
int TakeLock(const std::string& folder)
{
    const int fd = ::open((folder + "/" + CRecoveryStore::kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd == -1) return -1;
    // The lock ends when the descriptor is closed, so the caller must keep the number it gets.
    // LOCK_NB turns a held lock into an immediate failure instead of a wait.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    return -1;
}

bool WriteInfo(const std::string& path, int64_t time, const std::string& title, const std::string& original)
{
    const std::string text = std::to_string(time) + "\n" + title + "\n" + original;
    CReplacementFile file;
    return file.Create(path, "") && file.Write(text.data(), text.size()) && file.Commit();
}

bool ReadInfo(const std::string& path, CRecoveryStore::Copy* copy)
{
    std::ifstream in(path, std::ios::binary);
    std::string time;
    if (!in || !std::getline(in, time) || !std::getline(in, copy->title)) return false;
    std::ostringstream rest;
    rest << in.rdbuf();
    copy->original = rest.str();
    char* end = nullptr;
    copy->time = std::strtoll(time.c_str(), &end, 10);
    // The whole first line must be a number: 12x is refused because end stops at the x. An empty
    // line needs its own test, since strtoll then leaves end at the closing NUL.
    return end && *end == '\0' && !time.empty();
}

} // namespace

// The copy on its way to the disk.
struct CRecoveryStore::Writing
{
    std::unique_ptr<CWorkspaceFile> file; // let go of on the thread that owns the models
    std::thread thread;
    std::atomic<bool> done{false};
    // A plain bool is enough: the thread sets it before done, and Collect reads it only after the
    // join.
    bool written = false;
};

CRecoveryStore::CRecoveryStore(std::string root) : m_root(std::move(root)) {}

CRecoveryStore::~CRecoveryStore()
{
    // The thread uses the Writing this object owns, and a std::thread destroyed while joinable
    // ends the program, so it is joined before anything goes.
    Collect(true);
    for (const auto& [folder, fd] : m_orphanLocks) ::close(fd);
    if (m_lock != -1) ::close(m_lock);
}

std::string CRecoveryStore::DefaultRoot()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = data && *data ? data : std::string(home ? home : "/tmp") + "/.local/share";
    return base + "/Quillmere/recovery";
}

bool CRecoveryStore::Open()
{
    if (IsOpen()) return true;
    std::error_code error;
    fs::create_directories(m_root, error);
    std::random_device random;
    std::ostringstream name;
    name << ::getpid() << "-" << std::hex << random();
    const std::string folder = m_root + "/" + name.str();
    // A directory that exists already makes create_directory return false without an error, so a
    // folder is never shared. A root that could not be made shows up here too.
    if (!fs::create_directory(folder, error) || error) return false;
    fs::permissions(folder, fs::perms::owner_all, error);
    m_lock = TakeLock(folder);
    if (m_lock == -1) {
        fs::remove_all(folder, error);
        return false;
    }
    m_folder = folder;
    return true;
}

std::vector<CRecoveryStore::Copy> CRecoveryStore::FindOrphans()
{
    std::vector<Copy> orphans;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_root, error)) {
        const std::string folder = entry.path().string();
        if (folder == m_folder || !entry.is_directory(error)) continue;
        if (std::any_of(m_orphanLocks.begin(), m_orphanLocks.end(), [&](const auto& l) { return l.first == folder; }))
            continue;
        const int fd = TakeLock(folder);
        if (fd == -1) continue; // its editor runs
        Copy copy;
        copy.folder = folder;
        copy.file = folder + "/" + kCopyName;
        if (!fs::is_regular_file(copy.file, error) || !ReadInfo(folder + "/" + kInfoName, &copy)) {
            // Nothing to offer: the editor was gone without unsaved work.
            fs::remove_all(folder, error);
            ::close(fd);
            continue;
        }
        m_orphanLocks.emplace_back(folder, fd);
        orphans.push_back(copy);
    }
    std::sort(orphans.begin(), orphans.end(), [](const Copy& a, const Copy& b) { return a.time < b.time; });
    return orphans;
}

void CRecoveryStore::Release(const std::string& folder)
{
    for (auto it = m_orphanLocks.begin(); it != m_orphanLocks.end(); ++it) {
        if (it->first != folder) continue;
        ::close(it->second);
        m_orphanLocks.erase(it);
        return;
    }
}

bool CRecoveryStore::Adopt(const Copy& orphan)
{
    if (!IsOpen()) return false;
    Collect(true);
    std::error_code error;
    fs::rename(orphan.file, Path(kCopyName), error);
    const bool adopted = !error && WriteInfo(Path(kInfoName), orphan.time, orphan.title, orphan.original);
    m_lastWritten = adopted;
    Discard(orphan);
    return adopted;
}

void CRecoveryStore::Discard(const Copy& orphan)
{
    std::error_code error;
    // The folder goes while its lock is still held, so no other editor can offer it half removed.
    fs::remove_all(orphan.folder, error);
    Release(orphan.folder);
}

void CRecoveryStore::Collect(bool wait)
{
    if (!m_writing || (!wait && !m_writing->done)) return;
    m_writing->thread.join();
    m_lastWritten = m_writing->written;
    m_writing.reset();
}

bool CRecoveryStore::IsWriting() const
{
    return m_writing && !m_writing->done;
}

bool CRecoveryStore::WriteCopy(std::unique_ptr<CWorkspaceFile> file, const std::string& original,
                               const std::string& title, int64_t time, bool wait)
{
    if (!IsOpen() || !file) return false;
    // A copy that must be on disk now waits for the one on its way; otherwise that one is enough.
    Collect(wait);
    if (m_writing) return false;
    auto writing = std::make_unique<Writing>();
    Writing* state = writing.get();
    state->file = std::move(file);
    const std::string copy = Path(kCopyName);
    const std::string info = Path(kInfoName);
    // The lines held do not change while they are held, and nothing else of the models is read.
    writing->thread = std::thread([state, copy, info, original, title, time] {
        state->file->FillLayerLines();
        // The description follows the copy, and only when that was written, because FindOrphans
        // offers a copy only with a readable description.
        state->written = state->file->Write(copy.c_str()) && WriteInfo(info, time, title, original);
        state->done = true;
    });
    m_writing = std::move(writing);
    // The thread does the work in this case too and is joined at once. True means the copy was
    // started; whether it was written is what WaitForCopy tells.
    if (wait) Collect(true);
    return true;
}

bool CRecoveryStore::WaitForCopy()
{
    Collect(true);
    return m_lastWritten;
}

bool CRecoveryStore::HasCopy() const
{
    std::error_code error;
    return IsOpen() && fs::is_regular_file(Path(kCopyName), error) && fs::is_regular_file(Path(kInfoName), error);
}

void CRecoveryStore::RemoveCopy()
{
    if (!IsOpen()) return;
    Collect(true);
    std::error_code error;
    // The description goes first: should the process end between the two, FindOrphans finds a copy
    // without one and offers nothing.
    fs::remove(Path(kInfoName), error);
    fs::remove(Path(kCopyName), error);
    m_lastWritten = false;
}

void CRecoveryStore::Close()
{
    if (!IsOpen()) return;
    Collect(true);
    std::error_code error;
    fs::remove_all(m_folder, error);
    ::close(m_lock);
    m_lock = -1;
    m_folder.clear();
}
