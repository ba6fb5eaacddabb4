// qmtool export: opens a workspace as the editor does and runs an export plugin on it, the target
// given instead of asked for, exactly as File > Export runs it: in a child process, so that a plugin
// that throws, crashes or exits gives status 1 and a message. A plugin that hangs is waited for
// (Ctrl+C ends qmtool and its child) unless --timeout gives it a number of seconds.
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "plugins/blocking_plugin_wait.h"
#include "plugins/plugin_loader.h"
#include "tools/headless_workspace.h"
#include "tools/plugin_lookup.h"
#include "tools/tool_command_registry.h"

#include <cstdio>
#include <string>

namespace {

const char* const kSynopsis = "W.qmws --plugin NAME|PATH -o OUT [--timeout SECONDS]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool export %s\n", kSynopsis);
    return 2;
}

int Run(int argc, char** argv)
{
    std::string workspacePath, plugin, output;
    std::chrono::milliseconds timeout{0};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--plugin" && hasValue && plugin.empty())
            plugin = argv[++i];
        else if (a == "--timeout" && hasValue && timeout.count() == 0) {
            if (!ParseToolTimeout(argv[++i], timeout)) return Usage();
        }
        else if (a == "-o" && hasValue && output.empty())
            output = argv[++i];
        else if (!a.empty() && a[0] != '-' && workspacePath.empty())
            workspacePath = a;
        else
            return Usage();
    }
    if (workspacePath.empty() || plugin.empty() || output.empty()) return Usage();

    const std::string library = FindToolPlugin(plugin, ToolPluginDirectory());
    if (library.empty()) return 1;
    CHeadlessWorkspace workspace;
    // Exporting what only partly loaded would hand out a workspace that is not the one on disk.
    if (workspace.Open(workspacePath.c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    CBlockingPluginWait wait(timeout);
    std::string failure;
    if (!ExportWithPlugin(library.c_str(), output.c_str(), &wait, &failure)) {
        if (!failure.empty()) GetMessageService().ShowText(("ERROR : " + failure).c_str());
        GetMessageService().ShowString(IDS_CANT_EXPORT_DATA);
        return 1;
    }
    return 0;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "export", kSynopsis, "run an export plugin on a workspace, writing to OUT", Run});

} // namespace
