// qmtool map: makes a map of a workspace stacking layers it holds, the first at the bottom, each
// shown at (0, 0) or at the pixel position given after "@", and saves the workspace. The top layer
// is the map's active entry, as the last layer dropped on a map in the editor is. Anything wrong
// (a map of that name already, a layer that is not there) is said, the status is 1 and the file is
// left as it was.
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map.h"
#include "tools/headless_workspace.h"
#include "tools/number_list.h"
#include "tools/tool_command_registry.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "W.qmws NAME --layers LAYER[@X,Y]...";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool map %s\n", kSynopsis);
    return 2;
}

struct Entry
{
    std::string layer;
    int32_t x = 0, y = 0;
};

bool ParseEntry(const std::string& text, Entry* entry)
{
    const size_t at = text.rfind('@');
    entry->layer = text.substr(0, at);
    if (at == std::string::npos) return !entry->layer.empty();
    std::vector<int32_t> position;
    constexpr int32_t kMaxOffset = 1 << 20;
    if (!ParseNumberList(text.substr(at + 1), ',', 2, -kMaxOffset, kMaxOffset, &position)) return false;
    entry->x = position[0];
    entry->y = position[1];
    return !entry->layer.empty();
}

int Run(int argc, char** argv)
{
    std::string workspacePath, name;
    std::vector<Entry> entries;
    bool inLayers = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        Entry entry;
        if (a == "--layers" && !inLayers)
            inLayers = true;
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (inLayers && ParseEntry(a, &entry))
            entries.push_back(entry);
        else if (!inLayers && workspacePath.empty())
            workspacePath = a;
        else if (!inLayers && name.empty())
            name = a;
        else
            return Usage();
    }
    if (name.empty() || entries.empty()) return Usage();
    // Names typed in a shell are UTF-8; the workspace stores them as the editor does.
    if (!NameBytesOrSay(QString::fromUtf8(name.c_str()), &name)) return 1;
    for (Entry& entry : entries)
        if (!NameBytesOrSay(QString::fromUtf8(entry.layer.c_str()), &entry.layer)) return 1;

    CHeadlessWorkspace workspace;
    if (!workspace.OpenToChange(workspacePath.c_str())) return 1;
    for (const Entry& entry : entries) {
        if (FindMapLayer(entry.layer.c_str())) continue;
        GetMessageService().ShowText(("ERROR : There is no layer " + entry.layer + " in the workspace").c_str());
        return 1;
    }
    CTileMap* map = workspace.Page().CreateNewMap(name); // says why when it cannot
    if (!map || !map->GetField(0)) return 1;
    for (const Entry& entry : entries)
        if (map->GetField(0)->AddEntry(true, entry.x, entry.y, entry.layer.c_str()) < 0) return 1;
    map->SetActiveEntry(0, int32_t(entries.size()) - 1);
    if (!workspace.Document().SaveWorkspace(workspacePath.c_str())) return 1;
    std::printf("%s: map %s, %zu layers\n", workspacePath.c_str(), map->GetName(), entries.size());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "map", kSynopsis, "make a map stacking layers of a workspace (the first at the bottom), and save it", Run});

} // namespace
