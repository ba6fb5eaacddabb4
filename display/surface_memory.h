#pragma once
#include <cstddef>

// Memory for the pixels of surfaces. Small surfaces take it from the C library; large ones, and the
// cache tiles the map views make by the hundred, lie on 2 MB boundaries that the kernel is asked to
// back with huge pages. A view's first rendering at a zoom never shown fills hundreds of megabytes
// of fresh tiles, and where the first touch of every 4 KB page is slow (a virtual machine may take
// 10 us a page) huge pages make that touch an order of magnitude cheaper. Blocks from 64 KB to 1 MB
// come in powers of two from 2 MB slabs shared by blocks of one size; a slab goes back to the
// system when its last block does, unless it is one of the few empty slabs kept for the next.
// Thread-safe. Built with the address sanitizer, every block comes from it, with the same
// alignments, so that it keeps watching the pixels.
class CSurfaceMemory
{
public:
    // At least bytes (bytes > 0), 64-byte aligned, blocks of 64 KB and more aligned on their own
    // size (on 2 MB from there up); null when there is no memory.
    static void* Allocate(std::size_t bytes);
    // Gives back a block Allocate gave for the same bytes.
    static void Free(void* block, std::size_t bytes);

    // The largest block kept in slabs, and the alignment of the blocks from there up.
    static constexpr std::size_t kLargestPooled = std::size_t(1) << 20;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    static constexpr std::size_t kSmallestPooled = std::size_t(64) << 10;
};
