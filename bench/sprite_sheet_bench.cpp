// Importing a large sprite sheet: the decode of the sheet alone (the reference the import must stay
// close to: scanning and cutting should cost less than decoding), the whole import, the scan and cut
// of the decoded sheet alone, composing every frame once and re-importing the same sheet into a bank
// that already holds its sprites. memcpy of the sheet's pixels is measured in the same run.
#include "bench/support/bench_support.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "spriteeditor/sprite_bank.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kSide = 4096;
constexpr int kCell = 40; // a 39 x 39 frame and one column and row of index 0
constexpr int kFramesPerSide = kSide / kCell;
constexpr int64_t kSheetBytes = int64_t(kSide) * kSide;

// The sheet as an 8-bit paletted PNG in the scratch folder, made once: 102 x 102 frames whose
// corner has index 16 and whose other pixels take every index but 0.
const std::string& SheetPath()
{
    static const std::string path = [] {
        QImage sheet(kSide, kSide, QImage::Format_Indexed8);
        QVector<QRgb> colours(256);
        for (int i = 0; i < 256; ++i) colours[i] = qRgb(i, (i * 7) & 0xFF, (i * 13) & 0xFF);
        sheet.setColorTable(colours);
        sheet.fill(0);
        for (int fy = 0; fy < kFramesPerSide; ++fy) {
            for (int fx = 0; fx < kFramesPerSide; ++fx) {
                for (int y = 0; y < kCell - 1; ++y) {
                    uchar* row = sheet.scanLine(fy * kCell + y) + fx * kCell;
                    for (int x = 0; x < kCell - 1; ++x) row[x] = uchar((x * 7 + y * 13 + fx + fy) % 255 + 1);
                }
                sheet.scanLine(fy * kCell)[fx * kCell] = 16;
            }
        }
        const std::string file = BenchScratchPath("sheet4096.png");
        return sheet.save(QString::fromStdString(file), "PNG") ? file : std::string();
    }();
    return path;
}

const CPictureBitmap& DecodedSheet()
{
    static const std::unique_ptr<CPictureBitmap> sheet = [] {
        auto bitmap = std::make_unique<CPictureBitmap>();
        CPictureDecoder().decodeFile(SheetPath(), *bitmap);
        return bitmap;
    }();
    return *sheet;
}

// A bank holding every sprite and frame of the sheet.
std::unique_ptr<CSpriteBank> ImportedBank()
{
    auto bank = std::make_unique<CSpriteBank>();
    bank->ImportDecodedSheet(DecodedSheet(), "sheet4096.png", "sheet4096");
    return bank;
}

void ReportSheet(benchmark::State& state, int64_t frames)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kSheetBytes);
    state.counters["frames"] = double(frames);
}

void MemcpyOfSheetPixels(benchmark::State& state)
{
    MemcpyReference(state, size_t(kSheetBytes));
}

void DecodeSheet(benchmark::State& state)
{
    if (SheetPath().empty()) return state.SkipWithError("the sheet could not be written");
    CPictureBitmap bitmap;
    CPictureDecoder decoder;
    for (auto _ : state) {
        decoder.decodeFile(SheetPath(), bitmap);
        benchmark::DoNotOptimize(bitmap.rows);
    }
    ReportSheet(state, 0);
}

// Decode, scan and cut, as the import command does; emptying the bank is not counted.
void ImportSheet(benchmark::State& state)
{
    if (SheetPath().empty()) return state.SkipWithError("the sheet could not be written");
    int64_t frames = 0;
    for (auto _ : state) {
        auto bank = std::make_unique<CSpriteBank>();
        if (!bank->ImportSpriteSheet(SheetPath().c_str())) return state.SkipWithError("the import failed");
        frames = bank->GetFrameCount();
        state.PauseTiming();
        bank.reset();
        state.ResumeTiming();
    }
    ReportSheet(state, frames);
}

// Scan and cut of the decoded sheet: the part of the import that is ours beyond the decoder.
void ScanAndCutSheet(benchmark::State& state)
{
    if (SheetPath().empty()) return state.SkipWithError("the sheet could not be written");
    const CPictureBitmap& sheet = DecodedSheet();
    int64_t frames = 0;
    for (auto _ : state) {
        auto bank = std::make_unique<CSpriteBank>();
        bank->ImportDecodedSheet(sheet, "sheet4096.png", "sheet4096");
        frames = bank->GetFrameCount();
        state.PauseTiming();
        bank.reset();
        state.ResumeTiming();
    }
    ReportSheet(state, frames);
}

// The same sheet again: every sprite is found by name and cut in place, every frame invalidated.
void ReimportSheet(benchmark::State& state)
{
    if (SheetPath().empty()) return state.SkipWithError("the sheet could not be written");
    const std::unique_ptr<CSpriteBank> bank = ImportedBank();
    for (auto _ : state) bank->ImportDecodedSheet(DecodedSheet(), "sheet4096.png", "sheet4096");
    ReportSheet(state, bank->GetFrameCount());
}

// Every frame composed once (its canvas made, the sprite blended in, the mask built).
void ComposeEveryFrame(benchmark::State& state)
{
    if (SheetPath().empty()) return state.SkipWithError("the sheet could not be written");
    const std::unique_ptr<CSpriteBank> bank = ImportedBank();
    for (auto _ : state) {
        for (int32_t i = 0; i < bank->GetFrameCount(); ++i) bank->GetFrame(i)->Invalidate();
        for (int32_t i = 0; i < bank->GetFrameCount(); ++i) benchmark::DoNotOptimize(bank->GetFrame(i)->GetPicture());
    }
    ReportSheet(state, bank->GetFrameCount());
}

BENCHMARK(MemcpyOfSheetPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanAndCutSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ReimportSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeEveryFrame)->Unit(benchmark::kMillisecond);

} // namespace
