#pragma once
#include <string>
#include <vector>

// The subcommands of qmtool. Each subcommand source registers one entry at start-up through a
// static CToolCommandRegistration; main() looks the first argument up here.
struct ToolCommand
{
    std::string name;     // first argument, e.g. "pcx"
    std::string synopsis; // arguments after the name, for the usage text
    std::string summary;  // one line for `qmtool --help`
    // argv[0] is the subcommand name; returns the process exit status (2 for bad usage).
    int (*run)(int argc, char** argv);
};

class CToolCommandRegistry
{
public:
    static void Add(const ToolCommand& command);
    static const ToolCommand* Find(const std::string& name);
    // Sorted by name so the help text is stable.
    static std::vector<ToolCommand> All();
};

struct CToolCommandRegistration
{
    explicit CToolCommandRegistration(const ToolCommand& command) { CToolCommandRegistry::Add(command); }
};
