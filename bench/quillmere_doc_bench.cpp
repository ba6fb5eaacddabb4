// The cost of saving through the workspace document. Every figure stands beside memcpy of the same
// bytes measured in the same run. Run:
//   build/bench/quillmere_doc_bench --benchmark_counters_tabular=true
#include "bench/support/bench_support.h"
#include "foundation/file_watch_list.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_page_logic.h"
#include "workspace/quillmere_doc.h"
#include "workspace/recovery_store.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_MemcpyReference(benchmark::State& state) { MemcpyReference(state, size_t(state.range(0)) << 20); }

// Rotating the three generations and copying the previous file into the newest one.
void BM_MakeBackup(benchmark::State& state)
{
    const size_t count = size_t(state.range(0)) << 20;
    const std::string path = BenchScratchPath("backup.qmws");
    if (!WriteBenchFile(path, PatternBytes(count))) return state.SkipWithError("cannot write the file to back up");
    for (auto _ : state) {
        if (!CQuillmereDoc::MakeBackup(path.c_str(), nullptr, "bak", 3)) state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count));
}

// The system's own file copy of the same bytes, for scale.
void BM_FilesystemCopyReference(benchmark::State& state)
{
    const size_t count = size_t(state.range(0)) << 20;
    const std::string path = BenchScratchPath("copy.qmws");
    const std::string target = BenchScratchPath("copy.bak");
    if (!WriteBenchFile(path, PatternBytes(count))) return state.SkipWithError("cannot write the file to copy");
    for (auto _ : state) {
        std::filesystem::copy_file(path, target, std::filesystem::copy_options::overwrite_existing);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(count));
}

// A whole Save of a workspace whose layers hold range(0) MB of cells: backup, then the file.
void BM_SaveWorkspace(benchmark::State& state)
{
    const int32_t layers = int32_t(state.range(0)) * 2; // 2 layers of 256 x 256 cells per MB
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList(&watchList);
    CMapPageLogic page;
    CQuillmereDoc doc(&page);
    for (int32_t i = 0; i < layers; ++i) {
        CMapLayer* layer = page.CreateNewLayer("Layer" + std::to_string(i), LayerSize{256, 256});
        if (!layer) {
            state.SkipWithError("cannot create layers");
            return;
        }
    }
    GetWorkspaceHistory().Reset();
    const std::string path = BenchScratchPath("save.qmws");
    for (auto _ : state) {
        if (!doc.OnSaveDocument(path.c_str())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(layers) * 256 * 256 * 8);
    page.ResetMapEditor();
}

BENCHMARK(BM_MemcpyReference)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeBackup)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesystemCopyReference)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWorkspace)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A workspace whose one layer has 2048 x 2048 blocks (32 MB of cells), for the recovery copy.
struct LargeWorkspace
{
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList{&watchList};
    CMapPageLogic page;
    CQuillmereDoc doc{&page};
    bool ready = page.CreateNewLayer("Huge", LayerSize{2048, 2048}) != nullptr;
    ~LargeWorkspace()
    {
        GetWorkspaceHistory().Reset();
        page.ResetMapEditor();
    }
};

constexpr int64_t kLargeCellBytes = int64_t(2048) * 2048 * 8;

void BM_MemcpyOfTheLargeLayer(benchmark::State& state) { MemcpyReference(state, size_t(kLargeCellBytes)); }

// What the user waits for when a recovery copy is written: the workspace built in memory on the
// editor's thread; the file is written on a thread of its own (waited for outside the timing).
void BM_RecoveryCopyOnTheEditorsThread(benchmark::State& state)
{
    LargeWorkspace workspace;
    CRecoveryStore store(BenchScratchPath("recovery"));
    if (!workspace.ready || !store.Open()) return state.SkipWithError("cannot make the workspace or the store");
    workspace.doc.SetRecoveryStore(&store);
    for (auto _ : state) {
        if (!workspace.doc.WriteRecoveryCopy(false)) state.SkipWithError("the copy was not written");
        state.PauseTiming();
        store.WaitForCopy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeCellBytes);
    workspace.doc.SetRecoveryStore(nullptr);
    store.Close();
}

// The plain save of the same workspace, backup included.
void BM_PlainSaveOfTheLargeWorkspace(benchmark::State& state)
{
    LargeWorkspace workspace;
    if (!workspace.ready) return state.SkipWithError("cannot make the workspace");
    const std::string path = BenchScratchPath("large.qmws");
    for (auto _ : state) {
        if (!workspace.doc.OnSaveDocument(path.c_str())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeCellBytes);
}

BENCHMARK(BM_MemcpyOfTheLargeLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryCopyOnTheEditorsThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSaveOfTheLargeWorkspace)->Unit(benchmark::kMillisecond);

} // namespace
