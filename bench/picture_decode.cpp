// Decode speed of each format on a 2048x2048 picture. References in the same run: ImageMagick's
// `convert FILE rgba:-` of the same file (a separate process, as a user would run it) and memcpy of
// the 16 MiB of decoded pixels. The pictures are made once, with ImageMagick, in a scratch folder.
#include "bench/support/bench_support.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSide = 2048;
constexpr int64_t kDecodedBytes = int64_t(kSide) * kSide * 4;

struct BenchFormat
{
    const char* name;
    const char* options; // ImageMagick options that make the variant
};

const BenchFormat kFormats[] = {
    {"bmp", "-type truecolor BMP3:"},          {"bmp8", "-colors 256 -compress none BMP3:"},
    {"pcx", "PCX:"},                            {"tga", "TGA:"},
    {"tga_rle", "-compress RLE TGA:"},          {"pgm", "-colorspace gray PGM:"},
    {"png", "PNG24:"},                          {"jpeg", "-quality 90 JPEG:"},
    {"tiff", "-compress lzw TIFF:"},            {"gif", "GIF:"},
};

void BM_Decode(benchmark::State& state, BenchFormat f)
{
    const std::string path = ImageMagickPicture(f.name, f.options, kSide);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    CPictureDecoder decoder;
    CPictureBitmap bitmap;
    for (auto _ : state) {
        decoder.decodeFile(path, bitmap);
        benchmark::DoNotOptimize(bitmap.rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}

void BM_ImageMagick(benchmark::State& state, BenchFormat f)
{
    ImageMagickDecodeReference(state, ImageMagickPicture(f.name, f.options, kSide), "", kDecodedBytes);
}

void BM_MemcpyOfDecodedPixels(benchmark::State& state) { MemcpyReference(state, size_t(kDecodedBytes)); }

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("MemcpyOfDecodedPixels", BM_MemcpyOfDecodedPixels)->Unit(benchmark::kMillisecond);
    for (const BenchFormat& f : kFormats) {
        benchmark::RegisterBenchmark((std::string("Decode/") + f.name).c_str(), BM_Decode, f)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ImageMagick/") + f.name).c_str(), BM_ImageMagick, f)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace
