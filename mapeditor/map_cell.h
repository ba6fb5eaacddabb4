#pragma once
#include <cstdint>

// One cell of a layer: which 8x8-pixel block of which tile set it shows, and how it is mirrored.
// Two little-endian 32-bit words; the workspace file and the plugins read cells exactly in this
// form, so the bit layout is a file format:
//   word 0: bit 0 mirror X, bit 1 mirror Y, bits 2..17 tile-set index (0xFFFF: empty),
//           bits 18..30 source x in pixels (13 bits), bit 31 zero;
//   word 1: bits 0..12 source y in pixels (13 bits), bits 13..31 zero.
struct CMapCell
{
    static constexpr uint32_t kMirrorXBit = 1u << 0;
    static constexpr uint32_t kMirrorYBit = 1u << 1;
    static constexpr uint32_t kEmptyIndex = 0xFFFF;
    static constexpr uint32_t kCoordinateMask = 0x1FFF;
    static constexpr uint32_t kEmptyWord0 = kEmptyIndex << 2; // 0x0003FFFC

    uint32_t word0 = kEmptyWord0;
    uint32_t word1 = 0;

    static constexpr CMapCell Empty() { return CMapCell{}; }
    // A cell showing the block whose top-left pixel is (sourceX, sourceY) of tile set index, unmirrored.
    static constexpr CMapCell Block(uint32_t index, uint32_t sourceX, uint32_t sourceY)
    {
        return CMapCell{(sourceX & kCoordinateMask) << 18 | (index & kEmptyIndex) << 2, sourceY & kCoordinateMask};
    }

    // Empty whatever the mirror bits say.
    constexpr bool IsEmpty() const { return TileSetIndex() == kEmptyIndex; }
    constexpr bool MirrorX() const { return (word0 & kMirrorXBit) != 0; }
    constexpr bool MirrorY() const { return (word0 & kMirrorYBit) != 0; }
    constexpr uint32_t TileSetIndex() const { return (word0 >> 2) & kEmptyIndex; }
    constexpr uint32_t SourceX() const { return (word0 >> 18) & kCoordinateMask; }
    constexpr uint32_t SourceY() const { return word1 & kCoordinateMask; }

    void ToggleMirrorX() { word0 ^= kMirrorXBit; }
    void ToggleMirrorY() { word0 ^= kMirrorYBit; }

    friend constexpr bool operator==(const CMapCell& a, const CMapCell& b)
    {
        return a.word0 == b.word0 && a.word1 == b.word1;
    }
};

static_assert(sizeof(CMapCell) == 8, "a cell is two 32-bit words in the workspace file");
