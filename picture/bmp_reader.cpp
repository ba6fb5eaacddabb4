#include "picture/bmp_reader.h"

#include "picture/byte_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <bit>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "BMP";

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct BmpHeader
{
    int64_t width = 0;
    int64_t height = 0; // negative for top-down rows
    int bits = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool core = false;                // 12-byte header: palette entries of 3 bytes
};

// One channel described by a bit mask, widened to 8 bits by repeating its bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    uint8_t get(uint32_t pixel) const
    {
        if (bits == 0) return 0;
        uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8) return uint8_t(v >> (bits - 8));
        uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | v;
        return uint8_t(wide >> (((8 + bits - 1) / bits) * bits - 8));
    }
};

BmpHeader ReadHeaders(CByteReader& in, size_t& paletteStart)
{
    BmpHeader h;
    in.seek(14);
    const uint32_t headerSize = in.le32();
    if (headerSize == 12) {
        h.core = true;
        h.width = in.le16();
        h.height = int16_t(in.le16());
        in.skip(2);
        h.bits = in.le16();
    } else if (headerSize >= 16 && headerSize <= 1024) {
        // 40 (Windows 3), 52/56 (masks inside), 64 (OS/2 2), 108 (V4), 124 (V5); fields absent
        // from the shorter OS/2 forms read as 0.
        const uint8_t* fields = in.take(headerSize - 4);
        CByteReader f(fields, headerSize - 4);
        auto field32 = [&](size_t at) -> uint32_t {
            if (at + 4 > f.size()) return 0;
            f.seek(at);
            return f.le32();
        };
        h.width = int32_t(field32(0));
        h.height = int32_t(field32(4));
        f.seek(10);
        h.bits = f.le16();
        h.compression = field32(12);
        h.colorsUsed = field32(28);
        if (headerSize == 64 && h.compression > kRle4) throw Unsupported(kFormat, "OS/2 Huffman and RLE24 compression are not read.");
        if (headerSize >= 52)
            for (int k = 0; k < 3; ++k) h.masks[k] = field32(36 + 4 * k);
        if (headerSize >= 56) h.masks[3] = field32(48);
    } else {
        throw Corrupt(kFormat, "information header of " + std::to_string(headerSize) + " bytes.");
    }
    if (headerSize == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields)) {
        for (int k = 0; k < 3; ++k) h.masks[k] = in.le32();
        if (h.compression == kAlphaBitFields) h.masks[3] = in.le32();
    }
    paletteStart = in.position();
    return h;
}

uint32_t PaletteCount(const BmpHeader& h)
{
    if (h.bits > 8) return 0;
    const uint32_t full = 1u << h.bits;
    return (h.colorsUsed == 0 || h.colorsUsed > full) ? full : h.colorsUsed;
}

int PaletteEntryBytes(const BmpHeader& h) { return h.core ? 3 : 4; }

void ReadPalette(CByteReader& in, const BmpHeader& h, CPictureBitmap& out)
{
    ClearPalette(out);
    const uint32_t count = PaletteCount(h);
    const int entrySize = PaletteEntryBytes(h);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* e = in.take(entrySize);
        out.palette[k] = CPictureBitmap::RgbQuad{e[0], e[1], e[2], 255};
    }
}

// Row y of the file (stored order) as a top-down row of the bitmap.
uint8_t* TargetRow(CPictureBitmap& out, const BmpHeader& h, int64_t fileRow)
{
    return out.rows[h.height < 0 ? fileRow : out.height - 1 - fileRow];
}

void ReadIndexedRow(const uint8_t* from, int bits, int width, uint8_t* to)
{
    const int perByte = 8 / bits;
    const uint8_t mask = uint8_t((1 << bits) - 1);
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        to[x] = uint8_t((from[x / perByte] >> shift) & mask);
    }
}

void ReadUncompressed(CByteReader& in, const BmpHeader& h, CPictureBitmap& out)
{
    const uint64_t stride = ((uint64_t(out.width) * h.bits + 31) / 32) * 4;
    if (stride * uint64_t(out.height) > in.remaining()) throw CTextException::EndOfFile();

    const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
    uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!masked && h.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    if (!masked && h.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    for (int64_t fileRow = 0; fileRow < out.height; ++fileRow) {
        const uint8_t* from = in.take(stride);
        uint8_t* to = TargetRow(out, h, fileRow);
        if (h.bits <= 8) {
            ReadIndexedRow(from, h.bits, out.width, to);
            continue;
        }
        auto* quad = reinterpret_cast<CPictureBitmap::RgbQuad*>(to);
        for (int x = 0; x < out.width; ++x) {
            if (h.bits == 24) {
                quad[x] = {from[3 * x], from[3 * x + 1], from[3 * x + 2], 255};
                continue;
            }
            const uint32_t pixel = h.bits == 16 ? uint32_t(from[2 * x] | from[2 * x + 1] << 8)
                                                : uint32_t(from[4 * x]) | uint32_t(from[4 * x + 1]) << 8 |
                                                      uint32_t(from[4 * x + 2]) << 16 | uint32_t(from[4 * x + 3]) << 24;
            quad[x] = {blue.get(pixel), green.get(pixel), red.get(pixel), uint8_t(masks[3] ? alpha.get(pixel) : 255)};
        }
    }
}

// RLE8 and RLE4: runs, end-of-line, end-of-picture, delta moves and literal runs.
void ReadRunLength(CByteReader& in, const BmpHeader& h, CPictureBitmap& out)
{
    if (h.height < 0) throw Corrupt(kFormat, "a compressed picture cannot be stored top-down.");
    const bool four = h.compression == kRle4;
    // Encoders may fill a row up to its stored (4-byte padded) length; those pixels are dropped.
    // Anything longer can only come from a broken or hostile file.
    const int64_t paddedWidth = ((int64_t(out.width) * h.bits + 31) / 32) * 32 / h.bits;
    int64_t x = 0, y = 0; // y counts stored rows from the bottom
    auto put = [&](uint8_t index) {
        if (y >= out.height || x >= paddedWidth) throw Corrupt(kFormat, "run-length data runs past the end of a row.");
        if (x < out.width) out.rows[out.height - 1 - y][x] = index;
        ++x;
    };
    while (true) {
        const uint8_t count = in.u8();
        const uint8_t value = in.u8();
        if (count > 0) {
            for (int k = 0; k < count; ++k) put(four ? uint8_t((k % 2 == 0) ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of picture
            return;
        } else if (value == 2) { // move right and up
            x += in.u8();
            y += in.u8();
            if (y > out.height || (y < out.height && x > out.width)) throw Corrupt(kFormat, "a run-length move leaves the picture.");
        } else { // literal run of `value` pixels, padded to an even number of bytes
            const size_t bytes = four ? (value + 1) / 2 : value;
            const uint8_t* literal = in.take(bytes + (bytes & 1));
            for (int k = 0; k < value; ++k)
                put(four ? uint8_t((k % 2 == 0) ? literal[k / 2] >> 4 : literal[k / 2] & 15) : literal[k]);
        }
        if (y >= out.height && in.atEnd()) return; // the end marker is missing but every row is there
    }
}

} // namespace

void ReadBmp(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CByteReader in(data, size);
    in.skip(10);
    const uint32_t pixelOffset = in.le32();
    size_t paletteStart = 0;
    const BmpHeader h = ReadHeaders(in, paletteStart);

    switch (h.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw Unsupported(kFormat, std::to_string(h.bits) + " bits per pixel are not read.");
    }
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (rle && h.bits != (h.compression == kRle8 ? 8 : 4)) throw Corrupt(kFormat, "run-length compression does not match the depth.");
    if ((h.compression == kBitFields || h.compression == kAlphaBitFields) && h.bits != 16 && h.bits != 32)
        throw Corrupt(kFormat, "bit fields need 16 or 32 bits per pixel.");
    if (!rle && h.compression != kRgb && h.compression != kBitFields && h.compression != kAlphaBitFields)
        throw Unsupported(kFormat, "compression " + std::to_string(h.compression) + " is not read.");

    const bool indexed = h.bits <= 8;
    const bool alpha = !indexed && h.masks[3] != 0 && (h.compression == kBitFields || h.compression == kAlphaBitFields);
    const int64_t height = h.height < 0 ? -h.height : h.height;
    // The pixels start where the file header says, unless that points nowhere sensible.
    const uint64_t paletteEnd = paletteStart + uint64_t(PaletteCount(h)) * PaletteEntryBytes(h);
    const uint64_t pixelStart = pixelOffset >= paletteStart && pixelOffset < size ? pixelOffset : paletteEnd;
    if (rle) {
        // A run gives at most 255 pixels for its two bytes. The codes that skip pixels (end of
        // line, end of picture, moves) could leave a huge picture all but unwritten from a few
        // bytes; such a file is refused rather than made.
        CheckPictureSize(kFormat, h.width, height);
        CheckDataCanHold(kFormat, pixelStart < size ? size - pixelStart : 0, 2, 255, uint64_t(h.width * height), "pixels");
    }
    CreatePicture(out, kFormat, h.width, height, indexed ? 8 : 32, alpha);
    if (indexed) {
        in.seek(paletteStart);
        ReadPalette(in, h, out);
    }
    in.seek(size_t(pixelStart));
    if (rle)
        ReadRunLength(in, h, out);
    else
        ReadUncompressed(in, h, out);
}
