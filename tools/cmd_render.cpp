// qmtool render: draws a map or a single layer of a workspace the way the map view draws its
// content (without checkerboard, grid or title), onto black, and writes it as a PNG.
#include "display/pixels_dx.h"
#include "foundation/message_service.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map_registry.h"
#include "tools/headless_workspace.h"
#include "tools/pixels_png.h"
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

// Picks what the view would show: the map, or the layer alone.
bool ChooseContent(const Options& o, CMapRenderer& renderer)
{
    if (o.hasMap) {
        renderer.ShowMap(FindTileMap(o.map.c_str()));
        if (renderer.GetShownMap()) return true;
        Fail("ERROR : This map doesn't exist : " + o.map);
        return false;
    }
    if (renderer.ShowLayer(o.layer.c_str())) return true;
    Fail("ERROR : This layer doesn't exist : " + o.layer);
    return false;
}

int Render(const Options& o)
{
    CMapRenderer renderer;
    if (!ChooseContent(o, renderer)) return 1;

    const uint64_t width = renderer.GetWidth(o.zoom);
    const uint64_t height = renderer.GetHeight(o.zoom);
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
    if (!CMapRenderer::PrepareBlackTarget(target, unsigned(width), unsigned(height))) {
        Fail("ERROR : Not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height));
        return 1;
    }
    renderer.Draw(target, o.zoom);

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
    if (workspace.Open(o.workspace.c_str()) != CHeadlessWorkspace::Loaded::Whole) return 1;
    return Render(o);
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "render", kSynopsis, "draw a map or a layer of a workspace as the map view does and write it as a PNG", Run});

} // namespace
