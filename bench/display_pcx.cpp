// PCX decoding of a 2048x2048 8-bit run-length encoded picture (the committed 256x256 tile sheet
// repeated 8 x 8 times), reported as decoded bytes per second beside memcpy of the same bytes.
#include "bench/support/bench_support.h"
#include "display/pcx_file.h"
#include "display/picture_loader.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds one large PCX file in memory and times its decoding, alone and with the picture record
// made from it. BigPcx keeps the file after the first call, and both benchmarks fetch it before
// their loops, so its making is not timed. Rates count the decoded bytes, 2048 * 2048 = 4,194,304
// an iteration, which makes them comparable with the memcpy figure.
constexpr int kSide = 2048;

std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& line)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == line[i] && run < 63) ++run;
        // A byte with its two top bits set is a run count, with the length in the low six bits,
        // hence the limit of 63. A single value of 0xC0 or more must be written as a run of one,
        // or it would be read as a count: 5 5 5 C8 7 becomes C3 05 C1 C8 07.
        if (run > 1 || line[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 + run));
        out.push_back(line[i]);
        i += run;
    }
    return out;
}

const std::vector<std::uint8_t>& BigPcx()
{
    static std::vector<std::uint8_t> file;
    if (!file.empty()) return file;
    const std::vector<std::uint8_t> sheet = ReadBenchFile(BenchDataPath("tiles/tiles256.pcx"));
    sdm_cPcxFile tiles;
    if (tiles.decode(sheet.data(), sheet.size()) != 0) return file;
    file.assign(sheet.begin(), sheet.begin() + 128);
    // Header numbers are 16-bit little-endian, and the maximum is inclusive: 2047 is stored as FF
    // 07.
    file[8] = (kSide - 1) & 0xFF; // xmax
    file[9] = (kSide - 1) >> 8;
    file[10] = (kSide - 1) & 0xFF; // ymax
    file[11] = (kSide - 1) >> 8;
    file[66] = kSide & 0xFF; // bytes per line
    file[67] = kSide >> 8;
    const std::size_t tileLine = tiles.getScanLineBytes();
    for (int y = 0; y < kSide; ++y) {
        std::vector<std::uint8_t> line;
        const std::uint8_t* row = tiles.getData() + (y % 256) * tileLine;
        for (int x = 0; x < kSide / 256; ++x) line.insert(line.end(), row, row + 256);
        const std::vector<std::uint8_t> encoded = Encode(line);
        file.insert(file.end(), encoded.begin(), encoded.end());
    }
    // The byte 12 marks the 256-colour palette, whose 768 bytes end the file.
    file.push_back(12);
    file.insert(file.end(), sheet.end() - 768, sheet.end());
    return file;
}

void BM_Memcpy_Picture(benchmark::State& state) { MemcpyReference(state, std::size_t(kSide) * kSide); }

void BM_PcxDecode(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = BigPcx();
    for (auto _ : state) {
        sdm_cPcxFile pcx;
        if (pcx.decode(file.data(), file.size()) != 0) state.SkipWithError("the picture does not decode");
        benchmark::DoNotOptimize(pcx.getData());
    }
    state.counters["compressed_bytes"] = double(file.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}

// Decoding plus building the picture record with its palette, as a tile import does.
void BM_PcxDecodeAndLoad(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = BigPcx();
    for (auto _ : state) {
        sdm_cPcxFile pcx;
        pcx.decode(file.data(), file.size());
        sdm_cPictureLoader loader;
        if (!loader.fromPcx(pcx, false, false, nullptr)) state.SkipWithError(loader.getErrorText());
        loader.getPicture().freeAndReset();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide);
}

} // namespace

BENCHMARK(BM_Memcpy_Picture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcxDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcxDecodeAndLoad)->Unit(benchmark::kMicrosecond);
