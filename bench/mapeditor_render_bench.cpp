// The map layers' cached rendering, each figure beside memcpy of the same pixel bytes measured in
// the same run. Run:
//   build/bench/mapeditor_render_bench --benchmark_counters_tabular=true
//
//  - RebuildCache of a fully dirty 256x256-block layer (2048 x 2048 pixels, all tiles in memory);
//  - Draw of a 1024x1024-block layer into a 1920x1080 32-bit buffer at zoom 0.25, 1, 2 and 4;
//  - eight stacked layers drawn into 1920x1080 at zoom 1 (against memcpy of eight screens);
//  - one 4x4 brush Paste on a 1024x1024-block layer plus the redraw of its dirty region.
#include "bench/support/bench_support.h"
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/pixels_dx.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/tile_set_registry.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kScreenWidth = 1920, kScreenHeight = 1080;
constexpr size_t kScreenBytes = size_t(kScreenWidth) * kScreenHeight * 4;

// The display the buffers are made for, and the tile sheet every layer shows.
struct Environment
{
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    bool ready = false;

    Environment()
    {
        if (!display.attach(&window)) return;
        auto* tiles = new CTileSet();
        const std::string path = BenchDataPath("tiles/tiles256.pcx");
        ready = tiles->Load(path.c_str()) && AddTileSet(tiles, true);
        if (!ready) std::fprintf(stderr, "cannot load %s\n", path.c_str());
    }
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

// Cells picked pseudo-randomly from the 32 x 32 blocks of the sheet, some mirrored; one cell in
// emptyEvery is empty (0: none).
std::unique_ptr<CMapLayer> MakeLayer(int32_t width, int32_t height, uint32_t seed, uint32_t emptyEvery)
{
    auto layer = std::make_unique<CMapLayer>();
    layer->Resize(width, height, 0);
    for (int32_t l = 0; l < height; ++l) {
        CMapCell* line = layer->GetLine(l);
        for (int32_t c = 0; c < width; ++c) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = seed >> 8;
            CMapCell cell = CMapCell::Block(0, (r % 32) * 8, ((r >> 5) % 32) * 8);
            if (r & (1u << 12)) cell.ToggleMirrorX();
            if (emptyEvery && (r >> 13) % emptyEvery == 0) cell = CMapCell::Empty();
            line[c] = cell;
        }
    }
    layer->MarkAllDirty();
    return layer;
}

std::unique_ptr<sdm_cPixelsDx> MakeScreen(unsigned width = kScreenWidth, unsigned height = kScreenHeight)
{
    auto screen = std::make_unique<sdm_cPixelsDx>(false, nullptr, true);
    screen->setGeometry(width, height, 32);
    screen->clear(0.2f, 0.3f, 0.4f);
    return screen;
}

// ---- RebuildCache of a fully dirty 256x256-block layer ---------------------------------------------

void BM_RebuildCache256(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    auto layer = MakeLayer(256, 256, 1, 0);
    auto screen = MakeScreen(2048, 2048);
    layer->Draw(screen.get(), 0, 0, 0, 0, 1.0f); // the whole layer in view: every full-size tile in memory
    for (auto _ : state) {
        layer->MarkAllDirty();
        layer->RebuildCache();
    }
    state.counters["tiles"] = double(layer->GetCache().GetTileCountInMemory());
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}

void BM_RebuildCache256_MemcpyReference(benchmark::State& state) { MemcpyReference(state, size_t(2048) * 2048 * 4); }

// ---- Draw of a 1024x1024-block layer at four zooms --------------------------------------------------

CMapLayer& BigLayer()
{
    static std::unique_ptr<CMapLayer> layer = MakeLayer(1024, 1024, 2, 0);
    return *layer;
}

void BM_Draw1024(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    const float zoom = float(state.range(0)) / 100.0f;
    auto screen = MakeScreen();
    CMapLayer& layer = BigLayer();
    // Scrolled into the middle of the layer; the first draw brings the tiles in view into memory.
    const int32_t scroll = -int32_t(8 * zoom * 256);
    layer.Draw(screen.get(), 0, 0, scroll, scroll, zoom);
    for (auto _ : state) layer.Draw(screen.get(), 0, 0, scroll, scroll, zoom);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScreenBytes));
}

void BM_Draw1024_MemcpyReference(benchmark::State& state) { MemcpyReference(state, kScreenBytes); }

// ---- eight stacked layers at zoom 1 -----------------------------------------------------------------

void BM_DrawEightLayers(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    std::vector<std::unique_ptr<CMapLayer>> layers;
    for (uint32_t k = 0; k < 8; ++k) layers.push_back(MakeLayer(256, 256, 10 + k, k == 0 ? 0 : 2 + k));
    auto screen = MakeScreen();
    for (auto& layer : layers) layer->Draw(screen.get(), 0, 0, -64, -64, 1.0f);
    for (auto _ : state)
        for (auto& layer : layers) layer->Draw(screen.get(), 0, 0, -64, -64, 1.0f);
    state.SetBytesProcessed(int64_t(state.iterations()) * 8 * int64_t(kScreenBytes));
}

void BM_DrawEightLayers_MemcpyReference(benchmark::State& state) { MemcpyReference(state, kScreenBytes, 8); }

// ---- one 4x4 brush stroke and the redraw of its dirty region ----------------------------------------

void BM_PasteBrushAndRedraw(benchmark::State& state)
{
    if (!Env().ready) return state.SkipWithError("no display");
    auto layer = MakeLayer(1024, 1024, 3, 0);
    auto brush = MakeLayer(4, 4, 4, 5);
    auto screen = MakeScreen();
    layer->Draw(screen.get(), 0, 0, 0, 0, 1.0f); // the view's tiles in memory, the rendering valid
    auto region = MakeScreen(32, 32);
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t column = 4 * (step % 60), line = 4 * ((step / 60) % 33);
        ++step;
        layer->Paste(brush.get(), column, line, 0, 0, -1, -1, true);
        layer->Draw(region.get(), 0, 0, -8 * column, -8 * line, 1.0f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 32 * 32 * 4);
}

void BM_PasteBrushAndRedraw_MemcpyReference(benchmark::State& state) { MemcpyReference(state, 32 * 32 * 4); }

} // namespace

BENCHMARK(BM_RebuildCache256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildCache256_MemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw1024)->Arg(25)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw1024_MemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEightLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEightLayers_MemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBrushAndRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteBrushAndRedraw_MemcpyReference)->Unit(benchmark::kMicrosecond);
