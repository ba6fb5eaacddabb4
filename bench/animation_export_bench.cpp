// Exporting animations beside importing the sheets they come from: 10 copies of the wizard's walk
// sheet (tests/data/spriteeditor/wizard_bob.png, eight 49 x 65 frames each), 100 animations of 20
// entries over their 80 frames, each with a <SetSpeed> and anchored on a hotspot. The export figures
// are the atlas with its JSON, and the same with a GIF preview of every animation; each writes its
// files into the scratch folder, replacing the last iteration's. Run:
//   build/bench/bench_animation_export --benchmark_counters_tabular=true
#include "animexport/animation_exporter.h"
#include "bench/support/bench_support.h"
#include "foundation/file_watch_list.h"
#include "foundation/shared_item_registry.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kSheets = 10;
constexpr int kAnimations = 100;
constexpr int kEntries = 20;

const std::vector<std::string>& SheetPaths()
{
    static const std::vector<std::string> paths = [] {
        const std::vector<uint8_t> sheet = ReadBenchFile(BenchDataPath("spriteeditor/wizard_bob.png"));
        std::vector<std::string> written;
        for (int s = 0; s < kSheets && !sheet.empty(); ++s) {
            const std::string file = BenchScratchPath("walk" + std::to_string(s) + ".png");
            if (!WriteBenchFile(file, sheet)) return std::vector<std::string>();
            written.push_back(file);
        }
        return written;
    }();
    return paths;
}

// The sheets imported into the bank, a hotspot on every frame and the animations, the first entry
// of each a <SetSpeed>.
bool BuildBank(CSpriteBank& bank)
{
    if (SheetPaths().empty() || !ImportSpriteSheetFiles(bank, SheetPaths())) return false;
    for (int32_t f = 0; f < bank.GetFrameCount(); ++f) bank.GetFrame(f)->AddHotSpot(int16_t(20 + f % 8), 60);
    for (int a = 0; a < kAnimations; ++a) {
        CMetaSpriteAnimation* animation = bank.AddAnimation("Anim" + std::to_string(a), 0);
        auto* speed = new CSetSpeedCommandFrame;
        RegisterSharedItem(speed);
        speed->SetSpeed(uint16_t(40 + a));
        auto* first = new CAnimationEntry;
        first->SetCommandFrame(speed);
        animation->Insert(first, 1, -1);
        for (int e = 1; e < kEntries; ++e) {
            auto* entry = new CAnimationEntry;
            entry->SetFrame(bank.GetFrame((a * 7 + e * 3) % bank.GetFrameCount()));
            entry->SetAnchor(1);
            animation->Insert(entry, 1, -1);
        }
    }
    return true;
}

void ReportSheets(benchmark::State& state, int32_t frames)
{
    state.counters["sheets"] = kSheets;
    state.counters["frames"] = double(frames);
}

// The reference: the sheets imported as the import command does, into an empty bank.
void ImportSheets(benchmark::State& state)
{
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList(&watchList);
    CSpriteBank bank;
    int32_t frames = 0;
    for (auto _ : state) {
        if (SheetPaths().empty() || !ImportSpriteSheetFiles(bank, SheetPaths())) return state.SkipWithError("the import failed");
        state.PauseTiming();
        frames = bank.GetFrameCount();
        bank.Reset();
        state.ResumeTiming();
    }
    ReportSheets(state, frames);
}

void Export(benchmark::State& state, bool gif)
{
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList(&watchList);
    CSpriteBank bank;
    if (!BuildBank(bank)) return state.SkipWithError("the sheets could not be imported");
    CAnimationExporter exporter;
    const CAnimationExporter::Options options{BenchScratchPath("walk.json"), std::string(), gif};
    size_t files = 0;
    for (auto _ : state) {
        // Every frame is composed anew, as after an edit.
        state.PauseTiming();
        for (int32_t f = 0; f < bank.GetFrameCount(); ++f) bank.GetFrame(f)->Invalidate();
        state.ResumeTiming();
        if (!exporter.Export(bank, options)) return state.SkipWithError("the export failed");
        files = exporter.Written().size();
    }
    ReportSheets(state, bank.GetFrameCount());
    state.counters["animations"] = kAnimations;
    state.counters["files"] = double(files);
    state.counters["atlas_bytes"] = double(ReadBenchFile(BenchScratchPath("walk.png")).size());
}

void ExportAtlasAndJson(benchmark::State& state) { Export(state, false); }
void ExportWithGifs(benchmark::State& state) { Export(state, true); }

BENCHMARK(ImportSheets)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportAtlasAndJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportWithGifs)->Unit(benchmark::kMillisecond);

} // namespace
