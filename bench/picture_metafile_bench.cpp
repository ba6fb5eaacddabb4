// Speed of playing metafiles. Cases: the LibreOffice and Inkscape fixtures (a few dozen records
// on a small canvas) and a synthetic 2048x2048 picture of 2000 filled and outlined figures and a
// stretched 256x256 bitmap, as WMF and EMF. References in the same run: ImageMagick's
// `convert -density 96 FILE rgba:-` of the same WMF file (a separate process, as a user would run
// it; ImageMagick reads no EMF here) and memcpy of the decoded pixels. Text is not drawn: there is
// no QGuiApplication in a benchmark.
#include "bench/support/bench_support.h"
#include "bench/support/picture_bench.h"
#include "picture/metafile_reader.h"
#include "picture/picture_bitmap.h"
#include "tests/picture/metafile_records.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Dib256()
{
    std::string bits;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) bits += std::string{char(x), char(y), char(x ^ y)};
    return Le32(40) + Le32(256) + Le32(256) + Le16(1) + Le16(24) + std::string(24, '\0') + bits;
}

// 1000 rectangles and 1000 ellipses in changing colours and pens, then a stretched bitmap.
std::string SyntheticWmf()
{
    std::string body;
    for (int k = 0; k < 1000; ++k) {
        const int x = (k * 37) % 1900, y = (k * 53) % 1900;
        body += WmfRecord(0x02FA, {0, 1 + k % 5, 0, ((k * 7) & 255) | (((k * 13) & 255) << 8), (k * 3) & 255});
        body += WmfRecord(0x02FC, {0, ((k * 11) & 255) | (((k * 5) & 255) << 8), (k * 17) & 255, 0});
        body += WmfRecord(0x012D, {0}) + WmfRecord(0x012D, {1});
        body += WmfRecord(0x041B, {y + 120, x + 150, y, x}) + WmfRecord(0x0418, {y + 140, x + 90, y + 20, x + 30});
        body += WmfRecord(0x01F0, {0}) + WmfRecord(0x01F0, {1});
    }
    const std::string bitmap = WmfRecord(0x0F43, {0x0020, 0x00CC, 0, 256, 256, 0, 0, 1024, 1024, 512, 512}, Dib256());
    body += bitmap + Le32(3) + Le16(0);
    const uint32_t largestRecord = uint32_t(bitmap.size() / 2); // other readers size their record buffer by it
    const std::string placeable = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(2048) + Le16(2048) + Le16(96) + Le32(0) + Le16(0);
    return placeable + Le16(1) + Le16(9) + Le16(0x300) + Le32(uint32_t(9 + body.size() / 2)) + Le16(4) + Le32(largestRecord) + Le16(0) + body;
}

std::string SyntheticEmf()
{
    std::string body;
    for (int k = 0; k < 1000; ++k) {
        const int x = (k * 37) % 1900, y = (k * 53) % 1900;
        body += EmfRecord(38, {1, 0, 1 + k % 5, 0, ((k * 7) & 255) | (((k * 13) & 255) << 8) | (((k * 3) & 255) << 16)});
        body += EmfRecord(39, {2, 0, ((k * 11) & 255) | (((k * 5) & 255) << 8) | (((k * 17) & 255) << 16), 0});
        body += EmfRecord(37, {1}) + EmfRecord(37, {2});
        body += EmfRecord(43, {x, y, x + 150, y + 120}) + EmfRecord(42, {x + 30, y + 20, x + 90, y + 140});
        body += EmfRecord(40, {1}) + EmfRecord(40, {2});
    }
    const std::string dib = Dib256();
    body += EmfRecord(81, {0, 0, 2047, 2047, 512, 512, 0, 0, 256, 256, 80, 40, 120, int32_t(dib.size() - 40), 0, 0x00CC0020, 1024, 1024}, dib);
    body += EmfRecord(14, {0, 0, 20});
    std::string header = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(2047) + Le32(2047) + Le32(0) + Le32(0) + Le32(54187) +
                         Le32(54187) + " EMF" + Le32(0x10000) + Le32(uint32_t(88 + body.size())) + Le32(0) + Le16(3) + Le16(0) +
                         Le32(0) + Le32(0) + Le32(0) + Le32(960) + Le32(960) + Le32(254) + Le32(254);
    return header + body;
}

struct BenchFile
{
    const char* name;
    std::string (*make)(); // null: a committed fixture
};

std::string PathOf(const BenchFile& f)
{
    if (!f.make) return BenchDataPath(std::string("picture/metafile/") + f.name);
    const std::string path = BenchScratchPath(f.name);
    static std::vector<std::string> made;
    if (std::find(made.begin(), made.end(), path) == made.end()) {
        WriteBenchFile(path, f.make());
        made.push_back(path);
    }
    return path;
}

const BenchFile kFiles[] = {
    {"lo_scene.wmf", nullptr}, {"ink_scene.wmf", nullptr}, {"synthetic_2048.wmf", SyntheticWmf},
    {"lo_scene.emf", nullptr}, {"ink_scene.emf", nullptr}, {"synthetic_2048.emf", SyntheticEmf},
};

void BM_Play(benchmark::State& state, BenchFile f)
{
    CPictureBitmap bitmap;
    DecodeEveryIteration(state, PathOf(f), bitmap);
    state.counters["pixels"] = double(bitmap.width) * bitmap.height;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bitmap.pixelBytes()));
}

void BM_ImageMagick(benchmark::State& state, BenchFile f) { ImageMagickDecodeReference(state, PathOf(f), "-density 96"); }

void BM_MemcpyOfDecodedPixels(benchmark::State& state)
{
    MemcpyReference(state, size_t(state.range(0)) * size_t(state.range(1)) * 4);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("MemcpyOfDecodedPixels", BM_MemcpyOfDecodedPixels)->Args({225, 145})->Args({2048, 2048})->Unit(benchmark::kMillisecond);
    for (const BenchFile& f : kFiles) {
        benchmark::RegisterBenchmark((std::string("Play/") + f.name).c_str(), BM_Play, f)->Unit(benchmark::kMillisecond);
        if (std::strstr(f.name, ".wmf"))
            benchmark::RegisterBenchmark((std::string("ImageMagick/") + f.name).c_str(), BM_ImageMagick, f)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    return true;
}();

} // namespace
