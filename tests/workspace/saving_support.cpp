/*
 * Runs a test's body under conditions that can make saving fail: without root's rights, or with a
 * limit on file size. Both are set in a forked child, so the test process keeps its own rights and
 * limits. Only the returned text comes back from the child, so body must report its findings
 * there.
 */
#include "tests/workspace/saving_support.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void WriteAllTo(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, hence the loop.
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += size_t(wrote);
    }
}

// Forks; the child runs setup, then body, and sends body's text back through a pipe.
std::string RunInChild(const std::function<bool()>& setup, const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0) return std::string("child not started: ") + std::strerror(errno);
    std::fflush(nullptr); // nothing buffered here may be written twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string("child not started: ") + std::strerror(errno);
    }
    if (pid == 0) {
        close(fds[0]);
        WriteAllTo(fds[1], setup() ? body() : std::string("child setup failed: ") + std::strerror(errno));
        // Skips the exit handlers and static destructors inherited from the test process.
        _exit(0);
    }
    // While this end stayed open, the loop below would never see the end of the pipe.
    close(fds[1]);
    std::string result;
    char block[4096];
    // Read to the end before waiting: a child whose text overfills the pipe would otherwise block
    // forever.
    for (;;) {
        const ssize_t got = read(fds[0], block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.append(block, size_t(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child did not finish: " + result;
    return result;
}

} // namespace

bool RunningAsRoot()
{
    return geteuid() == 0;
}

std::string RunUnprivileged(const std::function<std::string()>& body)
{
    if (!RunningAsRoot()) return body();
    return RunInChild(
        [] {
            // The groups go first, because after setuid the right to change them is gone.
            return setgroups(0, nullptr) == 0 && setgid(kUnprivilegedId) == 0 && setuid(kUnprivilegedId) == 0 &&
                   geteuid() == kUnprivilegedId;
        },
        body);
}

std::string RunWithFileSizeLimit(uint64_t maxBytes, const std::function<std::string()>& body)
{
    return RunInChild(
        [maxBytes] {
            // Ignored, the signal leaves the failing write to return EFBIG instead of ending the child.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
            limit.rlim_cur = rlim_t(maxBytes);
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        body);
}

bool HandToUnprivileged(const std::string& path)
{
    // Without root, body runs as the current user, so there is nothing to hand over.
    return !RunningAsRoot() || lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
}

std::set<std::string> EntryNames(const std::string& directory)
{
    std::set<std::string> names;
    std::error_code error;
    // A directory that can't be opened gives an empty set.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        names.insert(entry.path().filename().string());
    return names;
}
