/*
 * Checks the two words of CMapCell in both directions: cells made by Block and Empty must give
 * exact words, and words written by hand must read back through the accessors. In word0, bits 0
 * and 1 mirror X and Y, bits 2 to 17 hold the tile set index (0xFFFF for empty) and bits 18 to 30
 * source X. The low 13 bits of word1 hold source Y.
 */
#include "mapeditor/map_cell.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Block(1, 8, 16) gives 8 << 18 | 1 << 2 = 0x00200004.
TEST(MapCell, TheBitLayoutIsTheFileFormat)
{
    struct Case
    {
        CMapCell cell;
        uint32_t word0, word1;
    } cases[] = {
        {CMapCell::Empty(), 0x0003FFFC, 0},
        {CMapCell::Block(0, 0, 0), 0x00000000, 0},
        {CMapCell::Block(1, 8, 16), 0x00200004, 16},
        {CMapCell::Block(0xFFFE, 8184, 8184), 0x7FE3FFF8, 8184},
        {CMapCell::Block(3, 8192, 8200), 0x0000000C, 8}, // 13 bits: 8192 wraps to 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.word0, c.cell.word0) << std::hex << c.word0;
        EXPECT_EQ(c.word1, c.cell.word1) << std::hex << c.word0;
        unsigned char bytes[8];
        std::memcpy(bytes, &c.cell, 8); // two little-endian words, as the workspace file stores them
        EXPECT_EQ(c.word0 & 0xFF, bytes[0]);
        EXPECT_EQ(c.word0 >> 24, bytes[3]);
        EXPECT_EQ(c.word1 & 0xFF, bytes[4]);
    }
}

// The set upper bits of 0xFFFFE008 must be ignored, leaving a source Y of 8.
TEST(MapCell, FieldsReadBackFromTheWords)
{
    struct Case
    {
        uint32_t word0, word1;
        bool empty, mirrorX, mirrorY;
        uint32_t index, sourceX, sourceY;
    } cases[] = {
        {0x0003FFFC, 0, true, false, false, 0xFFFF, 0, 0},
        {0x0003FFFF, 0, true, true, true, 0xFFFF, 0, 0}, // empty whatever the mirror bits say
        {0x00200005, 24, false, true, false, 1, 8, 24},
        {0x7FE3FFFA, 0xFFFFE008, false, false, true, 0xFFFE, 8184, 8},
    };
    for (const Case& c : cases) {
        const CMapCell cell{c.word0, c.word1};
        EXPECT_EQ(c.empty, cell.IsEmpty()) << std::hex << c.word0;
        EXPECT_EQ(c.mirrorX, cell.MirrorX()) << std::hex << c.word0;
        EXPECT_EQ(c.mirrorY, cell.MirrorY()) << std::hex << c.word0;
        EXPECT_EQ(c.index, cell.TileSetIndex()) << std::hex << c.word0;
        EXPECT_EQ(c.sourceX, cell.SourceX()) << std::hex << c.word0;
        EXPECT_EQ(c.sourceY, cell.SourceY()) << std::hex << c.word0;
    }
}

} // namespace
