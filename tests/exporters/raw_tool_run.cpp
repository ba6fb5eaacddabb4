/*
 * Runs qmtool through fork and execve with no shell in between, so argument bytes reach it
 * unaltered, and collects its output through one pipe. The parent builds the argument and
 * environment arrays and looks up the user before the fork; the child then redirects its output,
 * takes on the limit and user asked for, and becomes qmtool. The parent reads to the end of the
 * pipe before it reaps the child.
 */
#include "tests/exporters/raw_tool_run.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

const std::string kQmTool = std::string(QM_BINARY_DIR) + "/tools/qmtool";

// The pointers borrow from texts, which must outlive them unchanged; execve needs the closing
// null.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWithoutRuntimeDirectory()
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "XDG_RUNTIME_DIR=", 16) != 0) environment.push_back(*variable);
    return environment;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeQmTool(int output, const RawRunOptions& options, const passwd* nobody, char** argv,
                               char** envp)
{
    ::dup2(output, 1);
    ::dup2(output, 2);
    // An ignored signal and a resource limit both survive execve, so they still bind qmtool.
    if (options.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Groups are dropped first: after setuid the process may no longer change them.
    if (nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
        ::_exit(126);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

ToolRun RunQmToolRaw(const std::vector<std::string>& args, const RawRunOptions& options)
{
    std::vector<std::string> argvTexts{kQmTool};
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = EnvironmentWithoutRuntimeDirectory();
    std::vector<char*> argv = Pointers(argvTexts), envp = Pointers(envTexts);
    const passwd* nobody = options.asNobody && ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    ToolRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        BecomeQmTool(pipeEnds[1], options, nobody, argv.data(), envp.data());
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    // Reading comes before waitpid, or a child that fills the pipe would block forever.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
        if (n > 0) run.err.append(buffer, size_t(n));
        else if (errno != EINTR) break;
    ::close(pipeEnds[0]);
    int status = 0;
    // A failed fork, or a child killed by a signal, leaves exitCode at its default.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

bool PermissionsCanBeTested() { return ::geteuid() != 0 || ::getpwnam("nobody") != nullptr; }
