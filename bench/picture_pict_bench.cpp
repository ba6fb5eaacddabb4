// Decode speed of Apple PICT pictures of 2048x2048 pixels: 32-bit (DirectBitsRect, component
// planes packed row by row) and 8-bit (PackBitsRect with a colour table). References in the same
// run: ImageMagick's `convert FILE rgba:-` of the same file (a separate process, as a user would
// run it) and memcpy of the 16 MiB of decoded pixels. The pictures are made once, with
// ImageMagick, in a scratch folder.
#include "bench/support/bench_support.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kSide = 2048;
constexpr int64_t kDecodedBytes = int64_t(kSide) * kSide * 4;

struct PictVariant
{
    const char* name;
    const char* options; // ImageMagick options that make the variant
};

const PictVariant kVariants[] = {
    {"pict32", "-type TrueColor PICT:"},
    {"pict8", "-colors 256 PICT:"},
};

void BM_DecodePict(benchmark::State& state, PictVariant v)
{
    const std::string path = ImageMagickPicture(v.name, v.options, kSide);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    CPictureDecoder decoder;
    CPictureBitmap bitmap;
    for (auto _ : state) {
        decoder.decodeFile(path, bitmap);
        benchmark::DoNotOptimize(bitmap.rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}

void BM_ImageMagickPict(benchmark::State& state, PictVariant v)
{
    ImageMagickDecodeReference(state, ImageMagickPicture(v.name, v.options, kSide), "", kDecodedBytes);
}

void BM_MemcpyOfDecodedPixels(benchmark::State& state) { MemcpyReference(state, size_t(kDecodedBytes)); }

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("MemcpyOfDecodedPixels", BM_MemcpyOfDecodedPixels)->Unit(benchmark::kMillisecond);
    for (const PictVariant& v : kVariants) {
        benchmark::RegisterBenchmark((std::string("Decode/") + v.name).c_str(), BM_DecodePict, v)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ImageMagick/") + v.name).c_str(), BM_ImageMagickPict, v)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace
