// Opening a workspace whose MetaSprites page holds 100 sheets of 100 frames each and 100 animations
// of 100 entries, beside importing the same sheets alone (the reference opening must stay close to:
// an open imports every sheet again, then puts the stored work back) and memcpy of the sheets'
// pixels, all in the same run. Run:
//   build/bench/workspace_sprites_bench --benchmark_counters_tabular=true
#include "bench/support/bench_support.h"
#include "foundation/file_watch_list.h"
#include "foundation/shared_item_registry.h"
#include "history/workspace_history.h"
#include "mapeditor/map_page_logic.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "workspace/quillmere_doc.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kSheets = 100;
constexpr int kFramesPerSide = 10; // 100 frames a sheet
constexpr int kCell = 17;          // a 16 x 16 frame and one column and row of index 0
constexpr int kSide = kFramesPerSide * kCell;
constexpr int kAnimations = 100;
constexpr int kEntries = 100;

// The sheets as 8-bit paletted PNGs in the scratch folder, made once.
const std::vector<std::string>& SheetPaths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> written;
        QVector<QRgb> colours(256);
        for (int i = 0; i < 256; ++i) colours[i] = qRgb(i, (i * 7) & 0xFF, (i * 13) & 0xFF);
        for (int s = 0; s < kSheets; ++s) {
            QImage sheet(kSide, kSide, QImage::Format_Indexed8);
            sheet.setColorTable(colours);
            sheet.fill(0);
            for (int f = 0; f < kFramesPerSide * kFramesPerSide; ++f) {
                const int left = (f % kFramesPerSide) * kCell, top = (f / kFramesPerSide) * kCell;
                for (int y = 0; y < kCell - 1; ++y)
                    for (int x = 0; x < kCell - 1; ++x) sheet.scanLine(top + y)[left + x] = uchar((x + y + s + f) % 200 + 20);
                sheet.scanLine(top)[left] = 16;
            }
            const std::string file = BenchScratchPath("sheet" + std::to_string(s) + ".png");
            if (!sheet.save(QString::fromStdString(file), "PNG")) return std::vector<std::string>();
            written.push_back(file);
        }
        return written;
    }();
    return paths;
}

// A workspace holding the sheets, hotspots on every frame, and the animations, each with a
// <SetSpeed> first; written once.
const std::string& WorkspacePath()
{
    static const std::string path = []() -> std::string {
        CFileWatchList watchList;
        CScopedFileWatchList scopedWatchList(&watchList);
        CMapPageLogic page;
        CQuillmereDoc doc(&page);
        CSpriteBank& bank = GetSpriteBank();
        if (SheetPaths().empty() || !ImportSpriteSheetFiles(bank, SheetPaths())) return "";
        for (int32_t f = 0; f < bank.GetFrameCount(); ++f) bank.GetFrame(f)->AddHotSpot(int16_t(f % 16), 8);
        for (int a = 0; a < kAnimations; ++a) {
            CMetaSpriteAnimation* animation = bank.AddAnimation("Anim" + std::to_string(a), 0);
            auto* speed = new CSetSpeedCommandFrame;
            RegisterSharedItem(speed);
            auto* first = new CAnimationEntry;
            first->SetCommandFrame(speed);
            animation->Insert(first, 1, -1);
            for (int e = 1; e < kEntries; ++e) {
                auto* entry = new CAnimationEntry;
                entry->SetFrame(bank.GetFrame((a * kEntries + e * 37) % bank.GetFrameCount()));
                entry->SetAnchor(1);
                animation->Insert(entry, 1, -1);
            }
        }
        const std::string file = BenchScratchPath("sprites.qmws");
        const bool saved = doc.SaveWorkspace(file.c_str());
        doc.OnNewDocument();
        return saved ? file : "";
    }();
    return path;
}

void ReportSheets(benchmark::State& state, int32_t frames)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kSheets * kSide * kSide);
    state.counters["frames"] = double(frames);
}

void MemcpyOfSheetPixels(benchmark::State& state)
{
    MemcpyReference(state, size_t(kSheets) * kSide * kSide);
}

// The reference: the sheets imported as the import command does, into an empty bank.
void ImportSheetsAlone(benchmark::State& state)
{
    if (SheetPaths().empty()) return state.SkipWithError("the sheets could not be written");
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList(&watchList);
    CSpriteBank& bank = GetSpriteBank();
    int32_t frames = 0;
    for (auto _ : state) {
        if (!ImportSpriteSheetFiles(bank, SheetPaths())) return state.SkipWithError("the import failed");
        state.PauseTiming();
        frames = bank.GetFrameCount();
        bank.Reset();
        state.ResumeTiming();
    }
    ReportSheets(state, frames);
}

// Open through the document: the sheets imported again, the frames' hotspots and the animations
// put back. Emptying the previous workspace is not counted.
void OpenWorkspace(benchmark::State& state)
{
    if (WorkspacePath().empty()) return state.SkipWithError("the workspace could not be written");
    CFileWatchList watchList;
    CScopedFileWatchList scopedWatchList(&watchList);
    CMapPageLogic page;
    CQuillmereDoc doc(&page);
    int32_t frames = 0, animations = 0;
    for (auto _ : state) {
        if (!doc.OnOpenDocument(WorkspacePath().c_str()) || !doc.GetWorkspacePath())
            return state.SkipWithError("the workspace did not open whole");
        state.PauseTiming();
        frames = GetSpriteBank().GetFrameCount();
        animations = GetSpriteBank().GetAnimationCount();
        doc.OnNewDocument();
        state.ResumeTiming();
    }
    ReportSheets(state, frames);
    state.counters["animations"] = double(animations);
}

BENCHMARK(MemcpyOfSheetPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportSheetsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWorkspace)->Unit(benchmark::kMillisecond);

} // namespace
