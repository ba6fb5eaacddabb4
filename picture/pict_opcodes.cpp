#include "picture/pict_opcodes.h"

#include "picture/byte_reader.h"
#include "picture/pict_raster.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <cstdio>

#include <iterator>

using namespace PictureReading;

namespace {

// How the data of an opcode is sized.
enum class Data {
    Fixed,         // a fixed number of bytes
    SizedRecord,   // a region or polygon that states its own size
    WordLength,    // a 16-bit length, then that many bytes
    LongLength,    // a 32-bit length, then that many bytes
    Text,          // a fixed prefix, a count byte, then that many characters
    LongComment,   // a kind, a 16-bit length, then that many bytes
    Pattern,       // a pixel pattern
};

struct OpcodeRange
{
    uint16_t first, last;
    Data data;
    uint16_t bytes; // Fixed: the size; Text: the prefix before the count
};

// The opcodes below 0x0100, in order; raster opcodes and the end of the picture are handled by
// the reader itself and do not appear.
constexpr OpcodeRange kRanges[] = {
    {0x00, 0x00, Data::Fixed, 0},       {0x01, 0x01, Data::SizedRecord, 0}, // NOP, clip region
    {0x02, 0x02, Data::Fixed, 8},       {0x03, 0x03, Data::Fixed, 2},       // back pattern, font
    {0x04, 0x04, Data::Fixed, 1},       {0x05, 0x05, Data::Fixed, 2},       // face, text mode
    {0x06, 0x07, Data::Fixed, 4},       {0x08, 0x08, Data::Fixed, 2},       // space extra, pen size, pen mode
    {0x09, 0x0A, Data::Fixed, 8},       {0x0B, 0x0C, Data::Fixed, 4},       // pen and fill patterns, oval size, origin
    {0x0D, 0x0D, Data::Fixed, 2},       {0x0E, 0x0F, Data::Fixed, 4},       // text size, fore and back colours
    {0x10, 0x10, Data::Fixed, 8},       {0x11, 0x11, Data::Fixed, 1},       // text ratio, version
    {0x12, 0x14, Data::Pattern, 0},     {0x15, 0x16, Data::Fixed, 2},       // pixel patterns, fractions, char extra
    {0x17, 0x19, Data::Fixed, 0},       {0x1A, 0x1B, Data::Fixed, 6},       // reserved, RGB colours
    {0x1C, 0x1C, Data::Fixed, 0},       {0x1D, 0x1D, Data::Fixed, 6},       // hilite mode and colour
    {0x1E, 0x1E, Data::Fixed, 0},       {0x1F, 0x1F, Data::Fixed, 6},       // default hilite, op colour
    {0x20, 0x20, Data::Fixed, 8},       {0x21, 0x21, Data::Fixed, 4},       // lines
    {0x22, 0x22, Data::Fixed, 6},       {0x23, 0x23, Data::Fixed, 2},       // short lines
    {0x24, 0x27, Data::WordLength, 0},  {0x28, 0x28, Data::Text, 4},        // reserved, long text
    {0x29, 0x2A, Data::Text, 1},        {0x2B, 0x2B, Data::Text, 2},        // horizontal, vertical, both offsets
    {0x2C, 0x2F, Data::WordLength, 0},                                      // font name, justify, glyph state
    {0x30, 0x37, Data::Fixed, 8},       {0x38, 0x3F, Data::Fixed, 0},       // rectangles, same rectangle
    {0x40, 0x47, Data::Fixed, 8},       {0x48, 0x4F, Data::Fixed, 0},       // round rectangles
    {0x50, 0x57, Data::Fixed, 8},       {0x58, 0x5F, Data::Fixed, 0},       // ovals
    {0x60, 0x67, Data::Fixed, 12},      {0x68, 0x6F, Data::Fixed, 4},       // arcs
    {0x70, 0x77, Data::SizedRecord, 0}, {0x78, 0x7F, Data::Fixed, 0},       // polygons
    {0x80, 0x87, Data::SizedRecord, 0}, {0x88, 0x8F, Data::Fixed, 0},       // regions
    {0x92, 0x97, Data::WordLength, 0},  {0x9C, 0x9F, Data::WordLength, 0},  // reserved
    {0xA0, 0xA0, Data::Fixed, 2},       {0xA1, 0xA1, Data::LongComment, 0}, // comments
    {0xA2, 0xAF, Data::WordLength, 0},  {0xB0, 0xCF, Data::Fixed, 0},       // reserved
    {0xD0, 0xFE, Data::LongLength, 0},
};

// Opcodes from 0x0100 on are all reserved: up to 0x7FFF they carry twice their high byte in
// bytes, 0x8000 to 0x80FF nothing, and the rest (QuickTime data among them) a 32-bit length.
OpcodeRange RangeOf(uint16_t opcode)
{
    if (opcode >= 0x8100) return {opcode, opcode, Data::LongLength, 0};
    if (opcode >= 0x8000) return {opcode, opcode, Data::Fixed, 0};
    if (opcode >= 0x0100) return {opcode, opcode, Data::Fixed, uint16_t((opcode >> 8) * 2)};
    for (const OpcodeRange& range : kRanges)
        if (opcode >= range.first && opcode <= range.last) return range;
    char name[8];
    std::snprintf(name, sizeof name, "%04X", opcode);
    throw Corrupt("PICT", std::string("opcode ") + name + " has no place here.");
}

} // namespace

void SkipPictSizedRecord(CByteReader& in)
{
    const uint16_t size = in.be16();
    if (size < 10) throw Corrupt("PICT", "a region or polygon of " + std::to_string(size) + " bytes is shorter than its own header.");
    in.skip(size - 2);
}

void SkipPictOpcode(CByteReader& in, uint16_t opcode)
{
    const OpcodeRange range = RangeOf(opcode);
    switch (range.data) {
    case Data::Fixed: in.skip(range.bytes); break;
    case Data::SizedRecord: SkipPictSizedRecord(in); break;
    case Data::WordLength: in.skip(in.be16()); break;
    case Data::LongLength: in.skip(in.be32()); break;
    case Data::Text: in.skip(range.bytes); in.skip(in.u8()); break;
    case Data::LongComment: in.skip(2); in.skip(in.be16()); break;
    case Data::Pattern: CPictRaster::SkipPattern(in); break;
    }
}
