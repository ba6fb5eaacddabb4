// What a brush stroke costs the history: every recorded stroke copies the whole painted layer, and
// undo or redo copies a whole snapshot back. Each figure stands beside memcpy of the same cell bytes
// (width x height x 8) measured in the same run. Run:
//   build/bench/map_commands_bench --benchmark_counters_tabular=true
//
//  - Record: constructing the stroke command (the snapshot of the painted layer) and forgetting it,
//    also beside the same copy into freshly allocated lines freed again. The stroke's line table is
//    allocated before its lines and freed after them, so glibc gives the freed lines back to the
//    system at once and the next snapshot faults fresh pages in: that, not the copy, is most of the
//    figure (a running editor keeps its snapshots, so every stroke touches new memory anyway);
//  - UndoRedo: one undo plus one redo of a stroke between two snapshots (two whole restores);
// for layers of 64x64, 256x256 and 1024x1024 blocks.
#include "bench/support/bench_support.h"
#include "history/edit_history.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_layer.h"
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
    for (int32_t l = 0; l < side; ++l)
        for (int32_t c = 0; c < side; ++c)
            layer->GetLine(l)[c] = CMapCell::Block(0, uint32_t(c % 32) * 8, uint32_t(l % 32) * 8);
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

// The same bytes copied into freshly allocated lines and freed again, as a stroke recorded and then
// forgotten does: the allocation and the first touch of new memory are part of the price.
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
    layer->GetLine(0)[0] = CMapCell::Empty();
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

BENCHMARK(BM_RecordStroke)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordStroke_Memcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordStroke_MallocMemcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoStroke)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoStroke_Memcpy)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
