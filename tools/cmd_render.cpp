// qmtool render: draws a map or a single layer of a workspace the way the map view draws its
// content (without checkerboard, grid or title), onto black, and writes it as a PNG, band by band.
#include "foundation/message_service.h"
#include "mapeditor/map_band_renderer.h"
#include "mapeditor/map_png_export.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map_registry.h"
#include "tools/headless_workspace.h"
#include "tools/tool_command_registry.h"

#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const char* const kSynopsis = "W.qmws (--map NAME | --layer NAME) [--zoom Z] [--progress | --no-progress] -o OUT.png";

// The map view's zoom range.
constexpr float kMinZoom = 0.25f;
constexpr float kMaxZoom = 4.0f;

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
    // A progress bar on standard error: by default when it is a terminal.
    bool progress = isatty(STDERR_FILENO) != 0;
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
        } else if (a == "--progress" || a == "--no-progress") {
            o->progress = a == "--progress";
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

// A bar of the rows done, redrawn in place on standard error.
void ShowProgress(uint64_t done, uint64_t total)
{
    constexpr int kWidth = 40;
    const int filled = int(done * kWidth / total);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", kWidth - filled, "",
                 int(done * 100 / total));
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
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
    // Refused at once, before a band is drawn or the file made.
    if (!CMapBandRenderer::WhyNotDrawable(width, height).empty()) {
        Fail("ERROR : The picture would be too large : " + std::to_string(width) + "x" + std::to_string(height));
        return 1;
    }
    // A file-size limit makes writes fail (and the partial file go) rather than end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    CMapPngExport exporter;
    if (o.progress) exporter.SetProgress(ShowProgress);
    std::string error;
    if (!exporter.Write(renderer, o.zoom, o.output, &error)) {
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
