// A 128 MB chunk built from small appends, written and read back, each figure beside memcpy of the
// same 128 MB into a fresh buffer measured in the same run. Run:
//   build/bench/chunk_file_bench --benchmark_counters_tabular=true
#include "bench/support/bench_support.h"
#include "workspace/chunk_file.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Fills a CChunkFile with one 128 MB chunk by appending a fixed pattern in pieces, to compare tiny
// appends with large ones. Build does the filling for both timed benchmarks: BM_Build stops there,
// while BM_BuildWriteRead also writes the result to a scratch file and reads it into a second
// object. Each iteration starts from new objects, so growing the chunk from empty is part of the
// time.
constexpr size_t kTotalBytes = size_t(128) << 20;

const std::vector<uint8_t>& Source()
{
    static const std::vector<uint8_t> bytes = PatternBytes(kTotalBytes);
    return bytes;
}

bool Build(CChunkFile& file, size_t piece)
{
    const uint8_t* src = Source().data();
    if (!file.AddChunk(0x7A440000)) return false;
    // The piece must divide 128 MB evenly, or the last append would read past the source. 4 makes
    // 33,554,432 appends, 8192 makes 16,384.
    for (size_t offset = 0; offset < kTotalBytes; offset += piece)
        if (!file.AppendToChunk(src + offset, uint32_t(piece))) return false;
    return true;
}

void BM_MemcpyReference(benchmark::State& state) { MemcpyIntoFreshBufferReference(state, Source().data(), kTotalBytes); }

void BM_Build(benchmark::State& state)
{
    size_t piece = size_t(state.range(0));
    for (auto _ : state) {
        CChunkFile file(0xCBACB007, 1);
        if (!Build(file, piece)) state.SkipWithError("build failed");
        benchmark::DoNotOptimize(file.ChunkData(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}

void BM_BuildWriteRead(benchmark::State& state)
{
    size_t piece = size_t(state.range(0));
    const std::string path = BenchScratchPath("chunk.bin");
    for (auto _ : state) {
        CChunkFile out(0xCBACB007, 1);
        CChunkFile in(0, 0);
        if (!Build(out, piece) || !out.Write(path.c_str()) || !in.Read(path.c_str()) ||
            in.ChunkSize(0) != kTotalBytes)
            state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(in.ChunkData(0));
    }
    unlink(path.c_str());
    // The 128 MB count once per iteration, although they pass through build, write and read.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}

} // namespace

BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Build)->Arg(4)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildWriteRead)->Arg(4)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(5);
