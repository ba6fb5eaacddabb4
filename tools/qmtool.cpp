#include "tools/tool_command_registry.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out, "Usage: qmtool <command> [arguments]\n       qmtool --help\n\nCommands:\n");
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
    const ToolCommand* command = CToolCommandRegistry::Find(first);
    if (!command) {
        std::fprintf(stderr, "qmtool: unknown command '%s'\n\n", first.c_str());
        PrintUsage(stderr);
        return 2;
    }
    // The editor's drawing code needs Qt's GUI types (images, painters, fonts) but never a screen.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return command->run(argc - 1, argv + 1);
}
