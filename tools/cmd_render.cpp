// qmtool render: draws a map or a single layer of a workspace the way the map view draws its
// content (without checkerboard, grid or title), onto black, and writes it as a PNG.
#include "display/pixels_dx.h"
#include "foundation/message_service.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kSynopsis = "W.qmws (--map NAME | --layer NAME) [--zoom Z] -o OUT.png";

// The map view's zoom range.
constexpr float kMinZoom = 0.25f;
constexpr float kMaxZoom = 4.0f;
// Larger pictures are refused rather than attempted: 2^28 pixels take 1 GB at 32 bits.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool render %s\n", kSynopsis);
    return 2;
}

struct Options
{
    std::string workspace;
    std::string map;
    std::string layer;
    bool hasMap = false;
    bool hasLayer = false;
    float zoom = 1.0f;
    std::string output;
};

bool ParseZoom(const char* text, float* zoom)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < kMinZoom || value > kMaxZoom) return false;
    *zoom = value;
    return true;
}

bool ParseArguments(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--map" && hasValue && !o->hasMap) {
            o->map = argv[++i];
            o->hasMap = true;
        } else if (a == "--layer" && hasValue && !o->hasLayer) {
            o->layer = argv[++i];
            o->hasLayer = true;
        } else if (a == "--zoom" && hasValue && ParseZoom(argv[i + 1], &o->zoom)) {
            ++i;
        } else if (a == "-o" && hasValue && o->output.empty()) {
            o->output = argv[++i];
        } else if (!a.empty() && a[0] != '-' && o->workspace.empty()) {
            o->workspace = a;
        } else {
            return false;
        }
    }
    return !o->workspace.empty() && !o->output.empty() && o->hasMap != o->hasLayer;
}

void Fail(const std::string& text) { GetMessageService().ShowText(text.c_str()); }

// What the view shows for a single selected layer: its own map with one visible entry at (0, 0).
bool ShowLayer(CTileMap& shown, const std::string& name)
{
    if (!FindMapLayer(name.c_str())) {
        Fail("ERROR : This layer doesn't exist : " + name);
        return false;
    }
    shown.Reset();
    return shown.GetField(0)->AddEntry(true, 0, 0, name.c_str()) != -1;
}

// Every visible entry of every field, in order, each layer at its offset, as the view draws them.
// The offset is scaled with the layer, so that a zoomed picture is the same map, only larger.
void DrawMap(const CTileMap& map, sdm_cPixelsDx& target, float zoom)
{
    for (int32_t f = 0; f < map.GetFieldCount(); ++f) {
        const CMapField* field = map.GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            CMapLayer* layer = FindMapLayer(entry->GetLayerName());
            if (entry->visible && layer)
                layer->Draw(&target, int32_t(float(entry->x) * zoom), int32_t(float(entry->y) * zoom), 0, 0, zoom);
        }
    }
}

int Render(const Options& o, CTileMap& shownLayerMap)
{
    CTileMap* map = &shownLayerMap;
    if (o.hasMap) {
        map = FindTileMap(o.map.c_str());
        if (!map) {
            Fail("ERROR : This map doesn't exist : " + o.map);
            return 1;
        }
    } else if (!ShowLayer(shownLayerMap, o.layer)) {
        return 1;
    }

    const uint64_t width = uint64_t(float(map->GetWidthInBlocks()) * 8.0f * o.zoom);
    const uint64_t height = uint64_t(float(map->GetHeightInBlocks()) * 8.0f * o.zoom);
    if (width == 0 || height == 0) {
        Fail("ERROR : Nothing to draw : " + std::string(o.hasMap ? o.map : o.layer) + " is empty");
        return 1;
    }
    if (width * height > kMaxPixels) {
        Fail("ERROR : The picture would be too large : " + std::to_string(width) + "x" + std::to_string(height));
        return 1;
    }
    // The same 32-bit buffer the view draws into, cleared to black.
    sdm_cPixelsDx target(false, nullptr, true);
    if (!target.setGeometry(unsigned(width), unsigned(height), 32) || !target.clear(0.0f, 0.0f, 0.0f)) {
        Fail("ERROR : Not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height));
        return 1;
    }
    DrawMap(*map, target, o.zoom);

    std::string error;
    if (!WritePixelsAsPng(target, o.output, &error)) {
        Fail("ERROR : Can't write " + o.output + " : " + error);
        return 1;
    }
    std::printf("%llux%llu\n", static_cast<unsigned long long>(width), static_cast<unsigned long long>(height));
    return 0;
}

int Run(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, &o)) return Usage();
    CHeadlessWorkspace workspace;
    if (!workspace.Open(o.workspace.c_str())) return 1;
    CTileMap shownLayerMap;
    return Render(o, shownLayerMap);
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "render", kSynopsis, "draw a map or a layer of a workspace as the map view does and write it as a PNG", Run});

} // namespace
