#include "plugins/plugin_child.h"

#include "foundation/file_dialog_service.h"
#include "foundation/message_service.h"
#include "foundation/wait_cursor.h"
#include "plugins/forwarding_file_dialog_service.h"
#include "plugins/forwarding_message_service.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the channel lives in the child, every descriptor above it closed.
constexpr int kChannelFd = 3;
// Exit statuses of the child that the plugin did not choose: it could not be set up (its parent had
// died already, or the channel could not be kept), or its work threw past every guard.
constexpr int kSetUpFailedStatus = 124;
constexpr int kWorkThrewStatus = 125;
// The longest the parent sleeps without looking whether the child has ended.
constexpr int kSliceMs = 50;

void CloseFrom(unsigned first)
{
    if (::close_range(first, ~0U, 0) == 0) return;
    const long open = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (long fd = first; fd < open; ++fd) ::close(int(fd));
}

// Keeps the standard descriptors and the channel, moved to kChannelFd; closes the rest, among them
// the editor's connection to the window system, which a plugin must not be able to disturb.
int KeepOnlyChannel(int fd)
{
    if (fd != kChannelFd) {
        if (::dup2(fd, kChannelFd) < 0) ::_exit(kSetUpFailedStatus);
        if (fd > kChannelFd) ::close(fd);
    }
    ::fcntl(kChannelFd, F_SETFD, FD_CLOEXEC);
    CloseFrom(kChannelFd + 1);
    return kChannelFd;
}

} // namespace

CPluginChild::~CPluginChild() { Kill(); }

bool CPluginChild::Start(const Work& work)
{
    if (m_pid != -1) return false;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // What this process has buffered is written once, not a second time when the child flushes.
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ends[0]);
        RunInChild(ends[1], parent, work);
    }
    ::close(ends[1]);
    if (m_pid < 0) {
        ::close(ends[0]);
        return false;
    }
    m_channel.Reset(ends[0]);
    m_channelOpen = true;
    m_started = std::chrono::steady_clock::now();
    return true;
}

void CPluginChild::RunInChild(int fd, pid_t parent, const Work& work)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(kSetUpFailedStatus); // the parent died before the line above
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    CPluginChannel channel(KeepOnlyChannel(fd));
    CForwardingMessageService messages(channel);
    SetMessageService(&messages);
    CForwardingFileDialogService dialogs(channel);
    SetFileDialogService(&dialogs);
    CWaitCursor::SetHooks(nullptr, nullptr);
    int status = 0;
    try {
        work(channel);
    } catch (...) {
        status = kWorkThrewStatus;
    }
    std::fflush(nullptr); // what the plugin printed
    ::_exit(status);
}

void CPluginChild::Reap()
{
    if (m_pid <= 0 || m_ended) return;
    int status = 0;
    const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
    if (reaped == m_pid) {
        m_status = status;
        m_ended = true;
    } else if (reaped < 0 && errno != EINTR) {
        m_lost = true; // someone else waited for it
        m_ended = true;
    }
}

bool CPluginChild::IsReady() { return m_ended || m_channel.IsBroken() || m_channel.HasRecord(); }

bool CPluginChild::Pump(int timeoutMs)
{
    if (m_pid <= 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Ended first, read after: everything the child sent before its end is then read.
        Reap();
        if (m_channelOpen && !m_channel.ReadAvailable()) m_channelOpen = false;
        if (IsReady()) return true;
        int slice = kSliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            slice = int(std::min<long long>(slice, left.count()));
        }
        pollfd readable{m_channel.Fd(), POLLIN, 0};
        ::poll(&readable, m_channelOpen ? 1 : 0, slice);
    }
}

bool CPluginChild::TakeRecord(PluginRecord& record) { return m_channel.Take(record); }

void CPluginChild::Kill()
{
    if (m_pid <= 0 || m_ended) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
    }
    m_status = status;
    m_lost = reaped != m_pid;
    m_killed = true;
    m_ended = true;
}

bool CPluginChild::EndedCleanly() const
{
    return m_ended && !m_killed && !m_lost && WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

std::string CPluginChild::EndText() const
{
    if (!m_ended) return "is still running";
    if (m_killed) return "was stopped";
    if (m_lost) return "ended unseen";
    if (WIFSIGNALED(m_status)) {
        const int signal = WTERMSIG(m_status);
        return "was killed by signal " + std::to_string(signal) + " (" + ::strsignal(signal) + ")";
    }
    return "exited with status " + std::to_string(WEXITSTATUS(m_status));
}
