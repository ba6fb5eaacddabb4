// qmtool resave: opens a workspace through the editor's document and saves it again through the
// editor's own save path, backups included; with -o, under a new name as Save As does.
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <cstdio>
#include <string>

namespace {

const char* const kSynopsis = "W.qmws [-o OUT.qmws]";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool resave %s\n", kSynopsis);
    return 2;
}

int Run(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc && output.empty())
            output = argv[++i];
        else if (!a.empty() && a[0] != '-' && input.empty())
            input = a;
        else
            return Usage();
    }
    if (input.empty()) return Usage();

    CHeadlessWorkspace workspace;
    // A workspace that did not load completely is never saved: that would drop what it lost.
    if (workspace.Open(input.c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    CQuillmereDoc& document = workspace.Document();
    const std::string target = output.empty() ? std::string(document.GetWorkspacePath()) : output;
    // The document reports a failed save itself; a backup that cannot be made is a question, which
    // is answered No here, so the file is then left alone.
    if (!document.SaveWorkspace(target.c_str())) return 1;
    std::printf("%s\n", document.GetWorkspacePath());
    return 0;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "resave", kSynopsis, "open a workspace and save it again as the editor does (backups included)", Run});

} // namespace
