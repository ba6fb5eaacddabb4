#include "picture/pict_reader.h"

#include "picture/byte_reader.h"
#include "picture/pict_opcodes.h"
#include "picture/pict_raster.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "PICT";
constexpr size_t kFileHeaderBytes = 512; // an application's own header, before the picture

// Reads the version opcode at the start of the picture (a version 1 picture may put NOPs before
// it) and returns true for version 2, whose opcodes are two bytes, word-aligned.
bool ReadVersion(CByteReader& in)
{
    uint8_t opcode = in.u8();
    while (opcode == PictOpcode::kNop) opcode = in.u8();
    if (opcode != PictOpcode::kVersion) throw Corrupt(kFormat, "the picture does not begin with its version.");
    const uint8_t version = in.u8();
    if (version == 1) return false;
    if (version != 2) throw Unsupported(kFormat, "picture version " + std::to_string(version) + " is not read.");
    if (in.u8() != 0xFF) throw Corrupt(kFormat, "the version 2 opcode lacks its FF.");
    return true;
}

// The header opcode of a version 2 picture. The extended form gives the picture's rectangle at
// the resolution of its own coordinates, which the frame (always at 72 dpi) may not be.
void ReadHeader(CByteReader& in, CPictRect& frame)
{
    const int16_t version = int16_t(in.be16());
    if (version != -2) return in.skip(22);
    in.skip(2 + 8); // reserved, horizontal and vertical resolution
    const CPictRect source = CPictRect::Read(in);
    in.skip(4);
    if (source.width() > 0 && source.height() > 0) frame = source;
}

// The palette shared by every raster, when all are indexed and agree on their colours.
const std::array<CPictureBitmap::RgbQuad, 256>* SharedColours(const std::vector<CPictRaster>& rasters)
{
    const auto& first = rasters.front().colours();
    for (const CPictRaster& raster : rasters)
        if (!raster.isIndexed() || std::memcmp(raster.colours().data(), first.data(), sizeof first) != 0) return nullptr;
    return &first;
}

// Makes the bitmap of the frame: 8 bits with the rasters' palette when they share one, else 32
// bits; what no raster covers is white (the palette's nearest colour in 8 bits).
void PrepareCanvas(CPictureBitmap& out, const CPictRect& frame, const std::vector<CPictRaster>& rasters)
{
    const auto* colours = SharedColours(rasters);
    CreatePicture(out, kFormat, frame.width(), frame.height(), colours ? 8 : 32);
    if (colours) {
        out.setPalette(colours->data());
        const uint8_t white = uint8_t(out.nearestColorIndex(0xFFFFFF));
        for (int32_t y = 0; y < out.height; ++y) std::memset(out.rows[y], white, size_t(out.width));
    } else {
        for (int32_t y = 0; y < out.height; ++y) std::memset(out.rows[y], 0xFF, size_t(out.width) * 4);
    }
}

} // namespace

void ReadPict(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CByteReader in(data, size);
    in.seek(kFileHeaderBytes);
    in.skip(2); // the low 16 bits of the picture's size
    CPictRect frame = CPictRect::Read(in);
    const bool version2 = ReadVersion(in);

    std::vector<CPictRaster> rasters;
    for (;;) {
        if (version2 && (in.position() - kFileHeaderBytes) % 2 != 0) in.skip(1);
        const uint16_t opcode = version2 ? in.be16() : in.u8();
        if (opcode == PictOpcode::kEndOfPicture) break;
        if (CPictRaster::IsRasterOpcode(opcode)) rasters.push_back(CPictRaster::Read(in, opcode));
        else if (version2 && opcode == PictOpcode::kHeader) ReadHeader(in, frame);
        else SkipPictOpcode(in, opcode);
    }
    if (rasters.empty()) throw Unsupported(kFormat, "the picture holds only drawing commands and no bitmap.");

    PrepareCanvas(out, frame, rasters);
    for (const CPictRaster& raster : rasters) raster.draw(out, frame.left, frame.top);
}
