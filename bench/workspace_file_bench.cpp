// Saving and loading a workspace of 64 layers of 256x256 cells through the headless Maps page,
// each figure beside memcpy of the file's bytes into a fresh buffer, measured in the same run. Run:
//   build/bench/workspace_file_bench --benchmark_counters_tabular=true
#include "foundation/message_service.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "workspace/workspace_file.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kLayers = 64;
constexpr int32_t kSide = 256;

// Memory-backed when possible, so the figures measure our code and not the disk.
std::string ScratchPath()
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/qm_workspace_bench_" + std::to_string(getpid()) + ".qmws";
}

// The page and one saved workspace, made once for every benchmark.
struct Fixture
{
    CMapPageLogic page;
    std::string path = ScratchPath();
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
    ~Fixture() { unlink(path.c_str()); }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_MemcpyReference(benchmark::State& state)
{
    const size_t bytes = Shared().fileSize;
    auto* source = static_cast<uint8_t*>(std::malloc(bytes));
    std::memset(source, 0x5A, bytes);
    for (auto _ : state) {
        auto* target = static_cast<uint8_t*>(std::malloc(bytes));
        std::memcpy(target, source, bytes);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        std::free(target);
    }
    std::free(source);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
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
