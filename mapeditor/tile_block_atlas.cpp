/*
 * Copies the picked pixels of a tile picture's 8x8 blocks into one packed buffer. Make records the
 * picture's Origin, allocates the buffer and works out which source columns and rows to pick, then
 * PickBlocks fills it in the order Block computes its addresses. Matches takes the Origin afresh
 * and compares it with the recorded one. That comparison reads no pixels, so pixels rewritten in
 * the same memory still match.
 */
#include "mapeditor/tile_block_atlas.h"

#include "display/copy_geometry.h"
#include "display/pixels_dx.h"
#include "display/surface.h"

#include <new>

namespace {

// Each block's picks, keyed pixels made 0: as the block writer copies them from the picture.
template <class P>
void PickBlocks(uint8_t* to, const uint8_t* picture, size_t pitch, uint32_t columns, uint32_t rows, int32_t side,
                const uint32_t* across, const uint32_t* down, uint64_t key)
{
    // The output pointer only moves forward, so this loop order is the storage layout: block row,
    // block, row, pixel. Block's address arithmetic depends on it.
    P* d = reinterpret_cast<P*>(to);
    for (uint32_t by = 0; by < rows; ++by)
        for (uint32_t bx = 0; bx < columns; ++bx)
            for (int32_t j = 0; j < side; ++j) {
                const P* s = reinterpret_cast<const P*>(picture + size_t(by * 8 + down[j]) * pitch) + size_t(bx) * 8;
                for (int32_t i = 0; i < side; ++i) {
                    const P value = s[across[i]];
                    *d++ = uint64_t(value) == key ? P(0) : value;
                }
            }
}

} // namespace

CTileBlockAtlas::Origin CTileBlockAtlas::OriginOf(const sdm_cPixelsDx& source)
{
    Origin origin;
    origin.surface = source.m_pddSurface.get();
    origin.bits = origin.surface ? origin.surface->Bits() : nullptr;
    origin.width = source.getWidth();
    origin.height = source.getHeight();
    origin.pitch = source.getPitch();
    origin.bitsPerPixel = source.getBitsPerPixel();
    // A key no pixel of this depth can hold keys nothing, as in the library's copy.
    const uint32_t largest = origin.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    origin.keyed = source.isColorKeyOn() && source.getColorKey() <= largest;
    // An unkeyed source records key 0, so a leftover key value cannot make two unkeyed origins
    // differ.
    origin.key = origin.keyed ? source.getColorKey() : 0;
    return origin;
}

std::unique_ptr<CTileBlockAtlas> CTileBlockAtlas::Make(const sdm_cPixelsDx& source, int32_t side, bool mirrorX,
                                                       bool mirrorY)
{
    const Origin origin = OriginOf(source);
    // Non-null bits imply a non-null surface, so testing them first makes the calls on the surface
    // valid.
    if (!origin.bits || origin.surface->IsLost() || origin.surface->IsBusy() || (side != 2 && side != 4) ||
        (origin.bitsPerPixel != 16 && origin.bitsPerPixel != 32))
        return nullptr;
    std::unique_ptr<CTileBlockAtlas> atlas(new (std::nothrow) CTileBlockAtlas);
    if (!atlas) return nullptr;
    atlas->m_origin = origin;
    atlas->m_side = side;
    // Division drops partial blocks: a picture 20 pixels wide gives 2 columns, and its last 4
    // pixels belong to no block.
    atlas->m_columns = origin.width / 8;
    atlas->m_rows = origin.height / 8;
    const size_t pixelBytes = origin.bitsPerPixel / 8;
    atlas->m_blockBytes = size_t(side) * size_t(side) * pixelBytes;
    constexpr size_t kLine = 64;
    // The extra 64 bytes leave room to move the start up to a 64-byte boundary: an address with
    // remainder 16 moves by 48, one with remainder 0 stays put.
    atlas->m_storage.reset(new (std::nothrow) uint8_t[size_t(atlas->m_columns) * atlas->m_rows * atlas->m_blockBytes + kLine]);
    if (!atlas->m_storage) return nullptr;
    atlas->m_bits = atlas->m_storage.get() + (kLine - reinterpret_cast<uintptr_t>(atlas->m_storage.get()) % kLine) % kLine;
    uint32_t across[4], down[4];
    for (int32_t i = 0; i < side; ++i) {
        across[i] = sdm_SourceIndex(uint32_t(i), 8, uint32_t(side), mirrorX);
        down[i] = sdm_SourceIndex(uint32_t(i), 8, uint32_t(side), mirrorY);
    }
    // With no key, the key is a value no pixel can take once widened.
    const uint64_t key = origin.keyed ? uint64_t(origin.key) : ~uint64_t(0);
    if (pixelBytes == 2)
        PickBlocks<uint16_t>(atlas->m_bits, origin.bits, origin.pitch, atlas->m_columns, atlas->m_rows, side,
                             across, down, key);
    else
        PickBlocks<uint32_t>(atlas->m_bits, origin.bits, origin.pitch, atlas->m_columns, atlas->m_rows, side,
                             across, down, key);
    return atlas;
}

bool CTileBlockAtlas::Matches(const sdm_cPixelsDx& source) const { return OriginOf(source) == m_origin; }
