#pragma once
#include <cstdint>

class CByteReader;

// Opcodes of a picture with a meaning of their own to the reader.
namespace PictOpcode {
constexpr uint16_t kNop = 0x0000;
constexpr uint16_t kVersion = 0x0011;
constexpr uint16_t kBitsRect = 0x0090;
constexpr uint16_t kBitsRgn = 0x0091;
constexpr uint16_t kPackBitsRect = 0x0098;
constexpr uint16_t kPackBitsRgn = 0x0099;
constexpr uint16_t kDirectBitsRect = 0x009A;
constexpr uint16_t kDirectBitsRgn = 0x009B;
constexpr uint16_t kEndOfPicture = 0x00FF;
constexpr uint16_t kHeader = 0x0C00;
} // namespace PictOpcode

// Steps over the data of any opcode that draws no bitmap (pen, text, lines, shapes, comments,
// clip regions, patterns, QuickTime data, reserved opcodes), by the size QuickDraw gives it or
// the size the data itself states. Throws CTextException when the data runs past the end or
// states an impossible size.
void SkipPictOpcode(CByteReader& in, uint16_t opcode);

// Steps over a region or a polygon: a 16-bit size that counts itself, a bounding rectangle and
// the rest of the record.
void SkipPictSizedRecord(CByteReader& in);
