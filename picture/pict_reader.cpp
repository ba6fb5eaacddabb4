#include "picture/pict_reader.h"

#include "picture/byte_reader.h"
#include "picture/pict_opcodes.h"
#include "picture/pict_raster.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <cstring>
#include <functional>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "PICT";
constexpr size_t kFileHeaderBytes = 512; // an application's own header, before the picture
// Honest pictures cover their frame about once (bands side by side, now and then a background
// under a foreground); more than this many times over is a picture built to waste time.
constexpr uint64_t kMostCoverings = 16;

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
    const CPictRect native = CPictRect::Read(in);
    in.skip(4);
    if (native.width() > 0 && native.height() > 0) frame = native;
}

// Reads the picture's opcodes from the start to the end opcode, handing each raster on as it
// comes; returns the frame. Rasters are not kept, so a picture of many costs no more memory than
// a picture of one.
CPictRect WalkPicture(const uint8_t* data, size_t size, const std::function<void(const CPictRaster&)>& onRaster)
{
    CByteReader in(data, size);
    in.seek(kFileHeaderBytes);
    in.skip(2); // the low 16 bits of the picture's size
    CPictRect frame = CPictRect::Read(in);
    const bool version2 = ReadVersion(in);
    for (;;) {
        if (version2 && (in.position() - kFileHeaderBytes) % 2 != 0) in.skip(1);
        const uint16_t opcode = version2 ? in.be16() : in.u8();
        if (opcode == PictOpcode::kEndOfPicture) return frame;
        if (CPictRaster::IsRasterOpcode(opcode)) onRaster(CPictRaster::Read(in, opcode));
        else if (version2 && opcode == PictOpcode::kHeader) ReadHeader(in, frame);
        else SkipPictOpcode(in, opcode);
    }
}

// What the first walk learns: whether there is a raster at all, and the palette every raster
// shares, if they are all indexed and agree on their colours.
struct CRasterSummary
{
    int count = 0;
    bool shareColours = true;
    std::array<CPictureBitmap::RgbQuad, 256> colours{};

    void add(const CPictRaster& raster)
    {
        if (count++ == 0) colours = raster.colours();
        shareColours = shareColours && raster.isIndexed() &&
                       std::memcmp(raster.colours().data(), colours.data(), sizeof colours) == 0;
    }
};

// Makes the bitmap of the frame: 8 bits with the shared palette, else 32 bits; what no raster
// covers is white (the palette's nearest colour in 8 bits).
void PrepareCanvas(CPictureBitmap& out, const CPictRect& frame, const CRasterSummary& summary)
{
    CreatePicture(out, kFormat, frame.width(), frame.height(), summary.shareColours ? 8 : 32);
    if (summary.shareColours) {
        out.setPalette(summary.colours.data());
        const uint8_t white = uint8_t(out.nearestColorIndex(0xFFFFFF));
        for (int32_t y = 0; y < out.height; ++y) std::memset(out.rows[y], white, size_t(out.width));
    } else {
        for (int32_t y = 0; y < out.height; ++y) std::memset(out.rows[y], 0xFF, size_t(out.width) * 4);
    }
}

} // namespace

void ReadPict(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CRasterSummary summary;
    const CPictRect frame = WalkPicture(data, size, [&](const CPictRaster& raster) { summary.add(raster); });
    if (summary.count == 0) throw Unsupported(kFormat, "the picture holds only drawing commands and no bitmap.");

    PrepareCanvas(out, frame, summary);
    const uint64_t most = kMostCoverings * uint64_t(out.width) * uint64_t(out.height);
    uint64_t drawn = 0;
    WalkPicture(data, size, [&](const CPictRaster& raster) {
        drawn += raster.draw(out, frame.left, frame.top);
        if (drawn > most) throw Corrupt(kFormat, "the bitmaps cover the picture more than 16 times over.");
    });
}
