// Decode speed of each format on a 2048x2048 picture. References in the same run: ImageMagick's
// `convert FILE rgba:-` of the same file (a separate process, as a user would run it) and memcpy of
// the 16 MiB of decoded pixels. The pictures are made once, with ImageMagick, in a scratch folder.
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kConvert = "/usr/bin/convert";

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

const std::string& ScratchDir()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

// Makes the picture of one format once; "" when ImageMagick is not there.
std::string Picture(const BenchFormat& f)
{
    const std::string path = ScratchDir() + "/bench." + f.name;
    if (std::FILE* exists = std::fopen(path.c_str(), "rb")) {
        std::fclose(exists);
        return path;
    }
    const std::string command = std::string(kConvert) + " rose: -resize 2048x2048! " + f.options + path + " 2>/dev/null";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

void BM_Decode(benchmark::State& state, BenchFormat f)
{
    const std::string path = Picture(f);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    CPictureDecoder decoder;
    CPictureBitmap bitmap;
    for (auto _ : state) {
        decoder.decodeFile(path, bitmap);
        benchmark::DoNotOptimize(bitmap.rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}

void BM_ImageMagick(benchmark::State& state, BenchFormat f)
{
    const std::string path = Picture(f);
    if (path.empty()) return state.SkipWithError("ImageMagick is needed to make the picture");
    const std::string command = std::string(kConvert) + " " + path + " rgba:- > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("convert failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 2048 * 4);
}

void BM_MemcpyOfDecodedPixels(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(2048) * 2048 * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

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
