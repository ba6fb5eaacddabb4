// The cost of saving through the workspace document. Every figure stands beside memcpy of the same
// bytes measured in the same run. Run:
//   build/bench/quillmere_doc_bench --benchmark_counters_tabular=true
#include "bench/support/bench_support.h"
#include "foundation/file_watch_list.h"
#include "history/workspace_history.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_page_logic.h"
#include "workspace/quillmere_doc.h"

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
