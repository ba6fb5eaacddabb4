// Saving and loading a workspace of 64 layers of 256x256 cells through the headless Maps page,
// each figure beside memcpy of the file's bytes into a fresh buffer, measured in the same run. Run:
//   build/bench/workspace_file_bench --benchmark_counters_tabular=true
#include "bench/support/bench_support.h"
#include "foundation/message_service.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "workspace/workspace_file.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kLayers = 64;
constexpr int32_t kSide = 256;

// The page and one saved workspace, made once for every benchmark.
struct Fixture
{
    CMapPageLogic page;
    std::string path = BenchScratchPath("workspace.qmws");
    size_t fileSize = 0;

    Fixture()
    {
        for (int32_t i = 0; i < kLayers; ++i) {
            CMapLayer* layer = page.CreateNewLayer("Layer" + std::to_string(i), LayerSize{kSide, kSide});
            if (!layer) std::abort();
            for (int32_t line = 0; line < kSide; ++line)
                for (int32_t c = 0; c < kSide; ++c)
                    layer->GetLine(line)[c] = CMapCell::Block(uint32_t((c + line) % 3), uint32_t(c % 16) * 8, uint32_t(line % 16) * 8);
        }
        CWorkspaceFile file(&page);
        if (!file.Save(path.c_str())) std::abort();
        struct stat info;
        if (stat(path.c_str(), &info) != 0) std::abort();
        fileSize = size_t(info.st_size);
        GetWorkspaceHistory().Reset();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_MemcpyReference(benchmark::State& state)
{
    const std::vector<uint8_t> source(Shared().fileSize, 0x5A);
    MemcpyIntoFreshBufferReference(state, source.data(), source.size());
}

void BM_Save(benchmark::State& state)
{
    Fixture& f = Shared();
    const std::string target = f.path + ".out";
    for (auto _ : state) {
        CWorkspaceFile file(&f.page);
        if (!file.Save(target.c_str())) state.SkipWithError("save failed");
    }
    unlink(target.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}

// Loading rebuilds every layer through the page and records its first undo snapshot.
void BM_Load(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        GetWorkspaceHistory().Reset();
        f.page.ResetMapEditor();
        state.ResumeTiming();
        CWorkspaceFile file(&f.page);
        if (!file.Load(f.path.c_str()) || GetMapLayerCount() != kLayers) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.fileSize));
}

BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

} // namespace
