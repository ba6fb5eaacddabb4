#include "tools/tool_command_registry.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Qt wants a private runtime directory and warns on stderr without one (as under cron, in CI or
// for root without a session). A tool whose stderr carries its messages makes one of its own for
// the run instead, and removes it afterwards.
class CRuntimeDirectory
{
public:
    CRuntimeDirectory()
    {
        if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qmtool-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) { // made with mode 0700, as Qt requires
            m_path = pattern;
            setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
        }
    }
    ~CRuntimeDirectory()
    {
        if (m_path.empty()) return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CRuntimeDirectory(const CRuntimeDirectory&) = delete;
    CRuntimeDirectory& operator=(const CRuntimeDirectory&) = delete;

private:
    std::string m_path;
};

void PrintUsage(FILE* out)
{
    std::fprintf(out, "Usage: qmtool <command> [arguments]\n       qmtool --help\n       qmtool --version\n\nCommands:\n");
    for (const ToolCommand& c : CToolCommandRegistry::All())
        std::fprintf(out, "  %-8s %s\n           %s\n", c.name.c_str(), c.synopsis.c_str(), c.summary.c_str());
    if (CToolCommandRegistry::All().empty()) std::fprintf(out, "  (none yet)\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        PrintUsage(stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("qmtool %s\n", QM_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const ToolCommand* command = CToolCommandRegistry::Find(first);
    if (!command) {
        std::fprintf(stderr, "qmtool: unknown command '%s'\n\n", first.c_str());
        PrintUsage(stderr);
        return 2;
    }
    // The editor's drawing code needs Qt's GUI types (images, painters, fonts) but never a screen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CRuntimeDirectory runtime;
    int result = 0;
    {
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        result = command->run(argc - 1, argv + 1);
    }
    return result;
}
