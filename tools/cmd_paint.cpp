// qmtool paint: paints a layer of a workspace with brushes captured from a tile picture, as a
// rectangle dragged over the tiles view and clicks on the map view do, and saves the workspace.
// Each --brush X1,Y1,X2,Y2 takes the blocks of the picture between those pixels (black blocks stay
// empty and leave the layer's cells under them alone); the --at cells that follow it get the
// brush's top-left block. --size makes the layer first (a new workspace when the file does not
// exist). Anything wrong is said, the status is 1 and the file is left as it was.
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "tools/headless_workspace.h"
#include "tools/number_list.h"
#include "tools/tool_command_registry.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis =
    "W.qmws LAYER [--size COLUMNSxLINES] [--tiles PICTURE] (--brush X1,Y1,X2,Y2 --at COLUMN,LINE...)...";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool paint %s\n", kSynopsis);
    return 2;
}

struct Stamp
{
    std::vector<int32_t> brush; // x1, y1, x2, y2
    std::vector<std::vector<int32_t>> cells;
};

struct Request
{
    std::string workspace, layer, tiles;
    std::optional<LayerSize> size;
    std::vector<Stamp> stamps;
};

constexpr int32_t kMaxPixel = 1 << 20;

bool ParseOption(const std::string& a, const std::string& value, Request& request)
{
    std::vector<int32_t> numbers;
    if (a == "--size" && !request.size &&
        ParseNumberList(value, 'x', 2, 1, CMapLayer::kMaxSide, &numbers)) {
        request.size = LayerSize{numbers[0], numbers[1]};
        return true;
    }
    if (a == "--tiles" && request.tiles.empty() && !value.empty()) {
        request.tiles = value;
        return true;
    }
    if (a == "--brush" && ParseNumberList(value, ',', 4, 0, kMaxPixel, &numbers)) {
        request.stamps.push_back({numbers, {}});
        return true;
    }
    return false;
}

bool Parse(int argc, char** argv, Request& request)
{
    bool inCells = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::vector<int32_t> cell;
        if (a == "--at" && !request.stamps.empty()) {
            inCells = true;
        } else if (!a.empty() && a[0] == '-') {
            if (i + 1 >= argc || !ParseOption(a, argv[++i], request)) return false;
            inCells = false;
        } else if (inCells) {
            if (!ParseNumberList(a, ',', 2, 0, CMapLayer::kMaxSide - 1, &cell)) return false;
            request.stamps.back().cells.push_back(cell);
        } else if (request.workspace.empty()) {
            request.workspace = a;
        } else if (request.layer.empty()) {
            request.layer = a;
        } else {
            return false;
        }
    }
    return !request.layer.empty();
}

bool Refuse(const std::string& why)
{
    GetMessageService().ShowText(("ERROR : " + why).c_str());
    return false;
}

// The layer to paint: the one of that name, or a new one when a size was given. Null when refused.
CMapLayer* PrepareLayer(CHeadlessWorkspace& workspace, const Request& request)
{
    CMapLayer* layer = FindMapLayer(request.layer.c_str());
    if (layer && request.size) {
        Refuse("There is a layer " + request.layer + " already");
        return nullptr;
    }
    if (layer) return layer;
    if (!request.size) {
        Refuse("There is no layer " + request.layer + " (--size makes one)");
        return nullptr;
    }
    return workspace.Page().CreateNewLayer(request.layer, request.size); // says why when it cannot
}

// The tile picture named by its file name (or its name without the extension), else the first one.
// Null when refused.
const CTileSet* FindTiles(const std::string& name)
{
    for (int32_t i = 0; i < GetTileSetCount(); ++i) {
        const CTileSet* tiles = GetTileSet(i);
        if (name.empty() || name == tiles->GetFileName().TextOrEmpty() || name == tiles->GetName().TextOrEmpty())
            return tiles;
    }
    Refuse(name.empty() ? std::string("The workspace has no tile picture")
                        : "There is no tile picture " + name + " in the workspace");
    return nullptr;
}

bool Paint(CMapLayer& layer, const CTileSet& tiles, const Stamp& stamp)
{
    const std::vector<int32_t>& b = stamp.brush;
    const std::string rectangle = std::to_string(b[0]) + "," + std::to_string(b[1]) + "," + std::to_string(b[2]) +
                                  "," + std::to_string(b[3]);
    if (b[0] + 8 > b[2] || b[1] + 8 > b[3] || b[2] > int32_t(tiles.getWidth()) || b[3] > int32_t(tiles.getHeight()))
        return Refuse("The brush " + rectangle + " holds no whole block of " + tiles.GetFileName().TextOrEmpty() +
                      " (" + std::to_string(tiles.getWidth()) + "x" + std::to_string(tiles.getHeight()) + ")");
    CMapBrush brush;
    if (!brush.FillFromTileSet(&tiles, b[0], b[1], b[2], b[3])) return Refuse("Not enough memory");
    for (const std::vector<int32_t>& cell : stamp.cells) {
        if (cell[0] >= layer.GetWidth() || cell[1] >= layer.GetHeight())
            return Refuse("The cell " + std::to_string(cell[0]) + "," + std::to_string(cell[1]) + " is outside layer " +
                          layer.GetName() + " (" + std::to_string(layer.GetWidth()) + "x" +
                          std::to_string(layer.GetHeight()) + ")");
        if (!layer.Paste(&brush, cell[0], cell[1], 0, 0, -1, -1, true)) return Refuse("Not enough memory");
    }
    return true;
}

int Run(int argc, char** argv)
{
    Request request;
    if (!Parse(argc, argv, request)) return Usage();
    for (const Stamp& stamp : request.stamps)
        if (stamp.cells.empty()) return Usage();
    // Names typed in a shell are UTF-8; the workspace stores them as the editor does.
    if (!NameBytesOrSay(QString::fromUtf8(request.layer.c_str()), &request.layer)) return 1;

    CHeadlessWorkspace workspace;
    if (!workspace.OpenToChange(request.workspace.c_str())) return 1;
    const CTileSet* tiles = request.stamps.empty() ? nullptr : FindTiles(request.tiles);
    if (!request.stamps.empty() && !tiles) return 1;
    CMapLayer* layer = PrepareLayer(workspace, request);
    if (!layer) return 1;
    for (const Stamp& stamp : request.stamps)
        if (!Paint(*layer, *tiles, stamp)) return 1;
    if (!workspace.Document().SaveWorkspace(request.workspace.c_str())) return 1;
    int32_t filled = 0;
    for (int32_t line = 0; line < layer->GetHeight(); ++line)
        for (int32_t column = 0; column < layer->GetWidth(); ++column) filled += !layer->GetCell(column, line).IsEmpty();
    std::printf("%s: layer %s, %dx%d cells, %d painted\n", request.workspace.c_str(), layer->GetName(),
                layer->GetWidth(), layer->GetHeight(), filled);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "paint", kSynopsis, "paint a layer (made with --size) with brushes from a tile picture, and save the workspace",
    Run});

} // namespace
