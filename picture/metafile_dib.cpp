/*
 * Decodes a device-independent bitmap by reading only its header here and leaving the pixels to
 * the JPEG, PNG or BMP reader. The header gives the combined size of header, masks and palette,
 * which is checked against the bytes supplied before a pixel is read. Embedded JPEG and PNG data
 * goes to its reader as it is; other bitmaps first get a file header in front, so that they look
 * like a BMP file. The packed form uses the same size to find where the pixels start, then takes
 * the same route.
 */
#include "picture/metafile_dib.h"

#include "picture/bmp_reader.h"
#include "picture/byte_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/png_reader.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "metafile bitmap";
constexpr uint32_t kPaletteIndices = 1;   // DIB_PAL_COLORS

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

struct DibHeader
{
    uint32_t size = 0;
    int64_t width = 0;
    // 64 bits wide so that taking the absolute value of the most negative 32-bit height cannot
    // overflow.
    int64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
};

DibHeader ReadDibHeader(const uint8_t* data, size_t size)
{
    CByteReader in(data, size);
    DibHeader h;
    try {
        h.size = in.le32();
        // The 12-byte header has 16-bit sizes and no compression field, so compression stays kRgb
        // and colorsUsed stays 0.
        if (h.size == 12) {
            h.width = in.le16();
            h.height = int16_t(in.le16());
            in.skip(2);
            h.bits = in.le16();
            return h;
        }
        if (h.size < 40 || h.size > size) throw Corrupt(kFormat, "information header of " + std::to_string(h.size) + " bytes.");
        h.width = int32_t(in.le32());
        h.height = int32_t(in.le32());
        in.skip(2);
        h.bits = in.le16();
        h.compression = in.le32();
        in.skip(12);
        h.colorsUsed = in.le32();
    } catch (const CTextException& e) {
        if (e.getCode() == CTextException::kEndOfFile) throw Corrupt(kFormat, "the information header is cut short.");
        throw;
    }
    return h;
}

// Bytes from the start of the header to the first pixel: header, colour masks, palette.
uint64_t HeaderPartSize(const DibHeader& h, uint32_t usage)
{
    uint64_t bytes = h.size;
    // Only behind a 40-byte header are the masks counted separately, as three or four 32-bit
    // values; larger headers are taken to include them in their own size.
    if (h.size == 40 && h.compression == kBitFields) bytes += 12;
    if (h.size == 40 && h.compression == kAlphaBitFields) bytes += 16;
    // Zero colours used means a full palette up to 8 bits and none above: 4 bits give 16 entries,
    // so a 40-byte header takes 40 + 16 * 4 = 104 bytes.
    const uint64_t entries = h.colorsUsed != 0 ? h.colorsUsed : (h.bits >= 1 && h.bits <= 8 ? 1u << h.bits : 0);
    const uint64_t entrySize = usage == kPaletteIndices ? 2 : h.size == 12 ? 3 : 4;
    return bytes + entries * entrySize;
}

// The whole bitmap as a BMP file, so that the BMP reader does the decoding.
std::vector<uint8_t> AsBmpFile(const uint8_t* header, size_t headerSize, const uint8_t* bits, size_t bitsSize)
{
    const uint64_t total = 14 + uint64_t(headerSize) + bitsSize;
    if (total > UINT32_MAX) throw Corrupt(kFormat, "the bitmap is too large.");
    const uint32_t offset = uint32_t(14 + headerSize);
    std::vector<uint8_t> file(static_cast<size_t>(total));
    const uint32_t fields[3] = {uint32_t(total), 0, offset};
    file[0] = 'B', file[1] = 'M';
    // Written byte by byte, low byte first, so that the host's byte order does not matter.
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b) file[2 + 4 * k + b] = uint8_t(fields[k] >> (8 * b));
    std::memcpy(file.data() + 14, header, headerSize);
    if (bitsSize) std::memcpy(file.data() + offset, bits, bitsSize);
    return file;
}

// Run-length bitmaps are bounded by their bytes in the BMP reader.
void CheckClaimedSize(const DibHeader& h, size_t bitsSize)
{
    const int64_t rows = std::llabs(h.height);
    CheckPictureSize(kFormat, h.width, rows);
    if (h.compression == kRle4 || h.compression == kRle8) return;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const uint64_t stride = ((uint64_t(h.width) * h.bits + 31) / 32) * 4;
    if (stride * uint64_t(rows) > bitsSize) throw Corrupt(kFormat, "the pixels are shorter than the bitmap's size says.");
}

} // namespace

MetafileDib DecodeMetafileDib(const uint8_t* header, size_t headerSize, const uint8_t* bits, size_t bitsSize, uint32_t usage)
{
    if (usage == kPaletteIndices) throw Unsupported(kFormat, "bitmaps with palette indices are not read.");
    const DibHeader h = ReadDibHeader(header, headerSize);
    if (HeaderPartSize(h, usage) > headerSize) throw Corrupt(kFormat, "the palette is cut short.");

    CPictureBitmap bitmap;
    if (h.compression == kJpeg || h.compression == kPng) {
        if (h.compression == kJpeg)
            ReadJpeg(bits, bitsSize, bitmap);
        else
            ReadPng(bits, bitsSize, bitmap);
    } else {
        CheckClaimedSize(h, bitsSize);
        const std::vector<uint8_t> file = AsBmpFile(header, headerSize, bits, bitsSize);
        ReadBmp(file.data(), file.size(), bitmap);
    }
    MetafileDib dib;
    dib.image = bitmap.toImage(false);
    dib.bottomUp = h.height > 0;
    return dib;
}

MetafileDib DecodePackedMetafileDib(const uint8_t* dib, size_t size, uint32_t usage)
{
    const uint64_t bits = HeaderPartSize(ReadDibHeader(dib, size), usage);
    // Must come before the call below, where size - bits would otherwise wrap round to a huge
    // length.
    if (bits > size) throw Corrupt(kFormat, "the palette is cut short.");
    return DecodeMetafileDib(dib, size_t(bits), dib + bits, size - size_t(bits), usage);
}
