// Pixel-buffer transfers at 1920x1080, 32 bits: every figure is reported as bytes written per
// second, beside memcpy of the same number of bytes measured in the same run.
#include "bench/support/bench_support.h"
#include "display/device.h"
#include "display/pixels_dx.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr unsigned kWidth = 1920, kHeight = 1080;
constexpr std::size_t kFrameBytes = std::size_t(kWidth) * kHeight * 4;

std::unique_ptr<sdm_cPixelsDx> Buffer(unsigned w, unsigned h)
{
    sdm_cDevice::Create();
    auto p = std::make_unique<sdm_cPixelsDx>();
    p->setGeometry(w, h, 32);
    auto* bits = static_cast<std::uint32_t*>(p->drawBegin());
    for (std::size_t i = 0; i < std::size_t(p->getPitchInPixels()) * h; ++i)
        bits[i] = (i * 2654435761u) & 0xFFFFFF & ((i % 7) ? 0xFFFFFF : 0); // some black for the key
    p->drawEnd();
    return p;
}

void BM_Memcpy_Frame(benchmark::State& state) { MemcpyReference(state, kFrameBytes); }

void BM_Clear(benchmark::State& state)
{
    auto dst = Buffer(kWidth, kHeight);
    for (auto _ : state) benchmark::DoNotOptimize(dst->clear(0.2f, 0.4f, 0.6f));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

// A copy of a source of (w, h) pixels onto the whole destination frame.
void CopyOnto(benchmark::State& state, unsigned w, unsigned h, bool key, bool mirror)
{
    auto src = Buffer(w, h);
    auto dst = Buffer(kWidth, kHeight);
    if (key) src->setColorKey(0, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(dst->copy(src.get(), 0, 0, kWidth, kHeight, 0, 0, float(w), float(h), mirror, false));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

void BM_Copy_1to1(benchmark::State& state) { CopyOnto(state, kWidth, kHeight, false, false); }
void BM_Copy_Zoom2(benchmark::State& state) { CopyOnto(state, kWidth / 2, kHeight / 2, false, false); }
void BM_Copy_Zoom4(benchmark::State& state) { CopyOnto(state, kWidth / 4, kHeight / 4, false, false); }
void BM_Copy_Keyed(benchmark::State& state) { CopyOnto(state, kWidth, kHeight, true, false); }
void BM_Copy_Mirrored(benchmark::State& state) { CopyOnto(state, kWidth, kHeight, false, true); }

// The layer-cache rebuild: the frame filled by 8x8 copies out of a tile sheet.
void BM_Copy_Blocks8x8(benchmark::State& state)
{
    auto tiles = Buffer(256, 256);
    auto dst = Buffer(kWidth, kHeight);
    for (auto _ : state) {
        unsigned tile = 0;
        for (unsigned y = 0; y < kHeight; y += 8)
            for (unsigned x = 0; x < kWidth; x += 8, ++tile)
                dst->copy(tiles.get(), float(x), float(y), 8, 8, float((tile % 32) * 8), float((tile / 32 % 32) * 8), 8, 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFrameBytes));
}

} // namespace

BENCHMARK(BM_Memcpy_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_1to1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Zoom2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Zoom4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Keyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Mirrored)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy_Blocks8x8)->Unit(benchmark::kMicrosecond);
