#pragma once
// What the picture library's benchmarks share: our decoder timed on a file, and the decode
// benchmarks of square pictures that ImageMagick makes once in the scratch folder. Every such picture
// gives "Decode/<name>" (our decoder) and "ImageMagick/<name>" (`convert FILE rgba:-` of the same
// file, three runs), beside "MemcpyOfDecodedPixels" (memcpy of the decoded bytes), all in one run.
#include "bench/support/bench_support.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>

// A picture ImageMagick makes: its name in the benchmark names and the options that make it, which
// end with the "FORMAT:" prefix of the file written.
struct CMadePicture
{
    const char* name;
    const char* options;
};

// Our decoder on the file at `path` every iteration; `bitmap` holds the last picture decoded.
inline void DecodeEveryIteration(benchmark::State& state, const std::string& path, CPictureBitmap& bitmap)
{
    CPictureDecoder decoder;
    for (auto _ : state) {
        decoder.decodeFile(path, bitmap);
        benchmark::DoNotOptimize(bitmap.rows);
    }
}

namespace made_picture_bench {

constexpr int kSide = 2048;
constexpr int64_t kDecodedBytes = int64_t(kSide) * kSide * 4;

inline void Decode(benchmark::State& state, CMadePicture picture)
{
    const std::string path = ImageMagickPicture(picture.name, picture.options, kSide);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    CPictureBitmap bitmap;
    DecodeEveryIteration(state, path, bitmap);
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}

inline void ImageMagick(benchmark::State& state, CMadePicture picture)
{
    ImageMagickDecodeReference(state, ImageMagickPicture(picture.name, picture.options, kSide), "", kDecodedBytes);
}

inline void MemcpyOfDecodedPixels(benchmark::State& state) { MemcpyReference(state, size_t(kDecodedBytes)); }

} // namespace made_picture_bench

// Registers the benchmarks of the pictures, in their order; true, for a static initializer.
inline bool RegisterMadePictureBenchmarks(std::span<const CMadePicture> pictures)
{
    using namespace made_picture_bench;
    benchmark::RegisterBenchmark("MemcpyOfDecodedPixels", MemcpyOfDecodedPixels)->Unit(benchmark::kMillisecond);
    for (const CMadePicture& picture : pictures) {
        benchmark::RegisterBenchmark((std::string("Decode/") + picture.name).c_str(), Decode, picture)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ImageMagick/") + picture.name).c_str(), ImageMagick, picture)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}
