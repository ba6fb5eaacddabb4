/*
 * Keeps the subcommands in one list that registrations fill and main() reads.
 */
#include "tools/tool_command_registry.h"

#include <algorithm>

namespace {
std::vector<ToolCommand>& Commands()
{
    // Being local, the list is built at the first call, whichever source file registers first.
    static std::vector<ToolCommand> commands; // built before main() by the registrations
    return commands;
}
} // namespace

void CToolCommandRegistry::Add(const ToolCommand& command) { Commands().push_back(command); }

const ToolCommand* CToolCommandRegistry::Find(const std::string& name)
{
    for (const ToolCommand& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<ToolCommand> CToolCommandRegistry::All()
{
    // Sorting a copy leaves pointers returned by Find on their entries.
    std::vector<ToolCommand> all = Commands();
    std::sort(all.begin(), all.end(), [](const ToolCommand& a, const ToolCommand& b) { return a.name < b.name; });
    return all;
}
