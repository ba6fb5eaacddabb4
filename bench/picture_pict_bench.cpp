// Decode speed of Apple PICT pictures of 2048x2048 pixels: 32-bit (DirectBitsRect, component
// planes packed row by row) and 8-bit (PackBitsRect with a colour table). References in the same
// run: ImageMagick's `convert FILE rgba:-` of the same file (a separate process, as a user would
// run it) and memcpy of the 16 MiB of decoded pixels. The pictures are made once, with
// ImageMagick, in a scratch folder.
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kConvert = "/usr/bin/convert";
constexpr int64_t kDecodedBytes = int64_t(2048) * 2048 * 4;

struct PictVariant
{
    const char* name;
    const char* options; // ImageMagick options that make the variant
};

const PictVariant kVariants[] = {
    {"pict32", "-type TrueColor PICT:"},
    {"pict8", "-colors 256 PICT:"},
};

const std::string& ScratchDir()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

// Makes the picture of one variant once; "" when ImageMagick is not there.
std::string Picture(const PictVariant& v)
{
    const std::string path = ScratchDir() + "/bench." + v.name;
    if (std::FILE* exists = std::fopen(path.c_str(), "rb")) {
        std::fclose(exists);
        return path;
    }
    const std::string command = std::string(kConvert) + " rose: -resize 2048x2048! " + v.options + path + " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

void BM_DecodePict(benchmark::State& state, PictVariant v)
{
    const std::string path = Picture(v);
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
    const std::string path = Picture(v);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    const std::string command = std::string(kConvert) + " " + path + " rgba:- > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("convert failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}

void BM_MemcpyOfDecodedPixels(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kDecodedBytes), 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kDecodedBytes);
}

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
