#include "display/surface_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

uintptr_t Address(const void* block) { return reinterpret_cast<uintptr_t>(block); }

// Every block of each size is usable whole, aligned as promised and apart from every other; blocks
// given back are handed out again.
TEST(SurfaceMemoryTest, BlocksOfEverySizeAreWholeAlignedAndApart)
{
    struct Case { const char* what; size_t bytes; size_t alignment; };
    const Case cases[] = {
        {"one byte", 1, 64},
        {"just under a pooled block", CSurfaceMemory::kSmallestPooled - 1, 64},
        {"the smallest pooled block", CSurfaceMemory::kSmallestPooled, CSurfaceMemory::kSmallestPooled},
        {"a cache tile", 256 * 256 * 4, 256 * 256 * 4},
        {"between two pooled sizes", 300000, 512 * 1024},
        {"the largest pooled block", CSurfaceMemory::kLargestPooled, CSurfaceMemory::kLargestPooled},
        {"just over it", CSurfaceMemory::kLargestPooled + 1, CSurfaceMemory::kHugePage},
        {"a 4K screen", 3840 * 2160 * 4, CSurfaceMemory::kHugePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // More than one slab holds of the pooled sizes.
        const size_t count = std::min<size_t>(20, 2 * CSurfaceMemory::kHugePage / std::max<size_t>(c.bytes, 1) + 3);
        std::vector<std::pair<uint8_t*, uint8_t>> blocks;
        for (size_t i = 0; i < count; ++i) {
            auto* block = static_cast<uint8_t*>(CSurfaceMemory::Allocate(c.bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(Address(block) % c.alignment, 0u);
            std::memset(block, int(i + 1), c.bytes);
            blocks.emplace_back(block, uint8_t(i + 1));
        }
        std::sort(blocks.begin(), blocks.end());
        for (size_t i = 0; i + 1 < blocks.size(); ++i) EXPECT_GE(Address(blocks[i + 1].first), Address(blocks[i].first) + c.bytes);
        for (const auto& [block, fill] : blocks) {
            EXPECT_EQ(block[0], fill);
            EXPECT_EQ(block[c.bytes - 1], fill);
        }
        for (const auto& [block, fill] : blocks) CSurfaceMemory::Free(block, c.bytes);
        void* again = CSurfaceMemory::Allocate(c.bytes);
        ASSERT_NE(again, nullptr);
        CSurfaceMemory::Free(again, c.bytes);
    }
    CSurfaceMemory::Free(nullptr, 100); // nothing to give back
}

// A view letting go of all its tiles empties more slabs than are kept: the rest go back to the
// system, and blocks taken afterwards are whole and apart all the same.
TEST(SurfaceMemoryTest, SlabsEmptiedBeyondThoseKeptAreGivenBack)
{
    constexpr size_t kBlock = CSurfaceMemory::kLargestPooled; // two a slab
    for (int round = 0; round < 2; ++round) {
        std::vector<uint8_t*> blocks;
        for (int i = 0; i < 100; ++i) {
            auto* block = static_cast<uint8_t*>(CSurfaceMemory::Allocate(kBlock));
            ASSERT_NE(block, nullptr);
            block[0] = block[kBlock - 1] = uint8_t(i);
            blocks.push_back(block);
        }
        for (int i = 0; i < 100; ++i) EXPECT_EQ(blocks[size_t(i)][kBlock - 1], uint8_t(i)) << "block " << i;
        std::vector<uint8_t*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end(), [](uint8_t* a, uint8_t* b) {
                        return Address(b) < Address(a) + kBlock;
                    }) == sorted.end());
        for (uint8_t* block : blocks) CSurfaceMemory::Free(block, kBlock);
    }
}

// Threads drawing their own tiles take and give blocks at once without handing one out twice.
TEST(SurfaceMemoryTest, ThreadsTakeAndGiveBlocksAtOnce)
{
    constexpr size_t kTile = 256 * 256 * 4;
    auto work = [](uint8_t mark, bool* ok) {
        std::vector<uint8_t*> held;
        for (int round = 0; round < 200; ++round) {
            if (held.size() < 12) {
                auto* block = static_cast<uint8_t*>(CSurfaceMemory::Allocate(kTile));
                if (!block) return;
                std::memset(block, mark, kTile);
                held.push_back(block);
            } else {
                for (uint8_t* block : held) {
                    *ok = *ok && block[0] == mark && block[kTile / 2] == mark && block[kTile - 1] == mark;
                    CSurfaceMemory::Free(block, kTile);
                }
                held.clear();
            }
        }
        for (uint8_t* block : held) CSurfaceMemory::Free(block, kTile);
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work, uint8_t(0x10 + t), &ok[t]);
    for (std::thread& thread : threads) thread.join();
    for (bool each : ok) EXPECT_TRUE(each) << "a block was written by two threads";
}

} // namespace
