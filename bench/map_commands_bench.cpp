// What a brush stroke costs the history in time and memory. A snapshot holds the layer's lines
// rather than copying them, and the layer copies a line only when it changes one that a snapshot
// holds, so a stroke keeps the lines it changed plus a table of line references. Each figure stands
// beside a copy of the whole layer (memcpy of its width x height x 8 cell bytes), which is what a
// stroke kept before lines were shared, measured in the same run. Run:
//   build/bench/map_commands_bench --benchmark_counters_tabular=true
//
//  - Stroke4x4: a 4x4 brush stamped into a 1024x1024-block layer and recorded through a history of
//    capacity 100 (the application's), at a new place each time, so that once the history is full
//    every stroke also lets the oldest one go. HeldPerStroke is the memory the strokes in the
//    history keep (the lines no longer the layer's own, and the snapshots' line tables) divided by
//    their number; beside it the memcpy of the whole layer, which keeps the whole layer per stroke;
//  - Record: constructing the stroke command (the snapshot of an unchanged layer: a table of line
//    references) and forgetting it, beside memcpy of the whole layer and the same copy into
//    freshly allocated lines freed again (the price of a whole copy that a running editor keeps);
//  - UndoRedo: one undo plus one redo of a stroke between two snapshots (each the exchange of the
//    layer's line table), beside two whole-layer copies;
// for layers of 64x64, 256x256 and 1024x1024 blocks.
#include "bench/support/bench_support.h"
#include "history/edit_history.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_line.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A registered layer "L" of side x side blocks with cells that differ from one another.
CMapLayer* MakeLayer(int32_t side)
{
    RemoveAllMapLayers();
    g_layerSnapshotHistories.RemoveAll();
    auto* layer = new CMapLayer();
    layer->SetName("L");
    layer->Resize(side, side, 0);
    for (int32_t l = 0; l < side; ++l) {
        CMapCell* cells = layer->GetLine(l);
        for (int32_t c = 0; c < side; ++c) cells[c] = CMapCell::Block(0, uint32_t(c % 32) * 8, uint32_t(l % 32) * 8);
    }
    AddMapLayer(layer, true);
    return layer;
}

// A page that drops its notices instead of recording them, so that repeated strokes measure copies only.
class CQuietPage : public CMapPageLogic
{
protected:
    void PostNotice(int32_t, int32_t, int32_t) override {}
};

size_t CellBytes(int32_t side) { return size_t(side) * size_t(side) * sizeof(CMapCell); }

void SetBytes(benchmark::State& state, size_t bytes, int copiesPerIteration)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * copiesPerIteration);
    state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

// Bytes the snapshot histories keep beyond the layer itself: the lines only snapshots hold, and a
// table of line references per snapshot.
double SnapshotBytes(const CMapLayer& layer, int32_t* strokes)
{
    double tables = 0;
    *strokes = 0;
    for (uint32_t i = 0; i < g_layerSnapshotHistories.Count(); ++i) {
        const CLayerSnapshotHistory* history = g_layerSnapshotHistories.Get(i);
        *strokes += history->GetCount();
        tables += double(history->CountSnapshots()) * double(layer.GetHeight()) * sizeof(CMapCell*);
    }
    const double own = double(CellBytes(layer.GetWidth()));
    return double(CMapLayerLine::GetLiveCellBytes()) - own + tables;
}

void BM_Stroke4x4(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    CMapLayer* layer = MakeLayer(side);
    CMapBrush brush;
    brush.Resize(4, 4, 0);
    CQuietPage page;
    CEditHistory history(100);
    int64_t stroke = 0;
    for (auto _ : state) {
        // A new place every time, spread over the whole layer, and blocks that were not there
        // before (painting a place again with the same blocks changes nothing, and keeps nothing).
        const int32_t column = int32_t((stroke * 37) % (side - 4)), line = int32_t((stroke * 53) % (side - 4));
        const uint32_t sourceX = uint32_t(stroke % 1024) * 8;
        ++stroke;
        for (int32_t l = 0; l < 4; ++l)
            for (int32_t c = 0; c < 4; ++c) brush.SetCell(c, l, CMapCell::Block(1, sourceX, uint32_t(l) * 8));
        BeginLayerStroke(*layer);
        layer->Paste(&brush, column, line, 0, 0, -1, -1, true);
        history.Do(new CApplyBrushCommand(&page, "L", 1), 1);
    }
    int32_t strokes = 0;
    const double held = SnapshotBytes(*layer, &strokes);
    state.counters["HeldPerStroke"] = strokes ? held / strokes : 0;
    state.counters["Strokes"] = strokes;
    SetBytes(state, CellBytes(side), 1);
    history.RemoveAll();
    g_layerSnapshotHistories.RemoveAll();
    RemoveAllMapLayers();
}

// The whole-layer copy a stroke used to make, and the memory it kept for every stroke.
void BM_Stroke4x4_Memcpy(benchmark::State& state)
{
    const size_t bytes = CellBytes(int32_t(state.range(0)));
    MemcpyReference(state, bytes);
    state.counters["HeldPerStroke"] = double(bytes);
    SetBytes(state, bytes, 1);
}

void BM_RecordStroke(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    MakeLayer(side);
    CQuietPage page;
    for (auto _ : state) {
        CApplyBrushCommand command(&page, "L", 1);
        benchmark::DoNotOptimize(&command);
        g_layerSnapshotHistories.RemoveAll();
    }
    SetBytes(state, CellBytes(side), 1);
    RemoveAllMapLayers();
}

void BM_RecordStroke_Memcpy(benchmark::State& state)
{
    const size_t bytes = CellBytes(int32_t(state.range(0)));
    MemcpyReference(state, bytes);
    SetBytes(state, bytes, 1);
}

// The same bytes copied into freshly allocated lines and freed again, as a whole copy recorded and
// then forgotten does: the allocation and the first touch of new memory are part of the price.
void BM_RecordStroke_MallocMemcpy(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    const size_t lineBytes = size_t(side) * sizeof(CMapCell);
    std::vector<char> from(lineBytes * size_t(side), 1);
    std::vector<void*> lines(static_cast<size_t>(side), nullptr);
    for (auto _ : state) {
        for (int32_t l = 0; l < side; ++l) {
            lines[size_t(l)] = std::malloc(lineBytes);
            std::memcpy(lines[size_t(l)], from.data() + size_t(l) * lineBytes, lineBytes);
        }
        benchmark::ClobberMemory();
        for (void* line : lines) std::free(line);
    }
    SetBytes(state, CellBytes(side), 1);
}

void BM_UndoRedoStroke(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    CMapLayer* layer = MakeLayer(side);
    CQuietPage page;
    CEditHistory history(10);
    history.Do(new CApplyBrushCommand(&page, "L", 1), 1);
    layer->SetCell(0, 0, CMapCell::Empty());
    history.Do(new CApplyBrushCommand(&page, "L", 1), 1);
    for (auto _ : state) {
        history.Undo();
        history.Redo();
    }
    SetBytes(state, CellBytes(side), 2);
    history.RemoveAll();
    g_layerSnapshotHistories.RemoveAll();
    RemoveAllMapLayers();
}

void BM_UndoRedoStroke_Memcpy(benchmark::State& state)
{
    const size_t bytes = CellBytes(int32_t(state.range(0)));
    std::vector<char> a(bytes, 1), b(bytes, 2), layer(bytes);
    for (auto _ : state) {
        std::memcpy(layer.data(), a.data(), bytes);
        benchmark::ClobberMemory();
        std::memcpy(layer.data(), b.data(), bytes);
        benchmark::DoNotOptimize(layer.data());
        benchmark::ClobberMemory();
    }
    SetBytes(state, bytes, 2);
}

} // namespace

BENCHMARK(BM_Stroke4x4)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stroke4x4_Memcpy)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordStroke)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordStroke_Memcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordStroke_MallocMemcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoStroke)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoStroke_Memcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
