// qmtool tiles: imports PCX tile pictures into a workspace (a new one when the file does not exist)
// as the Maps page's "Import tiles" does, and saves it as the editor saves it. Anything that fails
// is said, the status is 1 and the file is left as it was.
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const kSynopsis = "W.qmws PICTURE.pcx...";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool tiles %s\n", kSynopsis);
    return 2;
}

// The picture as the editor's file dialog gives it: a full path, so that the folder that joins the
// search directories does not depend on where qmtool ran.
std::string FullPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

int Run(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& a : arguments)
        if (a.empty() || a[0] == '-') return Usage();
    if (arguments.size() < 2) return Usage();

    CHeadlessWorkspace workspace;
    if (!workspace.OpenToChange(arguments[0].c_str())) return 1;
    for (size_t i = 1; i < arguments.size(); ++i)
        if (!workspace.Page().ImportTiles(FullPath(arguments[i]).c_str())) return 1;
    if (!workspace.Document().SaveWorkspace(arguments[0].c_str())) return 1;
    std::printf("%s: %d tile pictures\n", arguments[0].c_str(), GetTileSetCount());
    for (int32_t i = 0; i < GetTileSetCount(); ++i)
        std::printf("  %d: %s\n", i, GetTileSet(i)->GetFileName().TextOrEmpty());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "tiles", kSynopsis, "import PCX tile pictures into a workspace (a new one if needed), and save it", Run});

} // namespace
