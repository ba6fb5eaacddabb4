/*
 * Decodes a TGA picture held in memory into palette indices or 32-bit blue, green, red, alpha
 * pixels. One byte reader moves through the data in file order: header, identification field,
 * colour map, pixels. Each part has to be consumed in full, even when its content is not used, or
 * the next would start at the wrong byte. The header is checked before the bitmap is made;
 * CTgaPixels then takes over the reader and undoes the run-length packets, so the row loop only
 * converts and places single pixels.
 */
#include "picture/tga_reader.h"

#include "picture/byte_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "TGA";

// Hands out the pixels one by one, from raw data or from run-length packets (which may run on
// from one row into the next, but not past the last pixel).
class CTgaPixels
{
public:
    CTgaPixels(CByteReader& in, bool compressed, int pixelBytes, uint64_t total)
        : m_in(in), m_compressed(compressed), m_pixelBytes(pixelBytes), m_left(total)
    {
    }

    const uint8_t* next()
    {
        if (m_left == 0) throw Corrupt(kFormat, "more pixels than the picture holds.");
        --m_left;
        if (!m_compressed) return m_in.take(size_t(m_pixelBytes));
        if (m_packetLeft == 0) {
            const uint8_t header = m_in.u8();
            m_packetLeft = (header & 0x7F) + 1;
            m_repeat = (header & 0x80) != 0;
            // m_left no longer counts the current pixel, hence the + 1. With three pixels to go,
            // m_left is 2 here: header 0x82 (three pixels) passes, 0x83 (four) throws.
            if (uint64_t(m_packetLeft) > m_left + 1) throw Corrupt(kFormat, "a run-length packet runs past the last pixel.");
            // A repeat packet stores its pixel once. Nothing more is read until the packet is used
            // up, and next() returns this same pointer for each of its pixels.
            if (m_repeat) m_pixel = m_in.take(size_t(m_pixelBytes));
        }
        --m_packetLeft;
        return m_repeat ? m_pixel : m_in.take(size_t(m_pixelBytes));
    }

private:
    CByteReader& m_in;
    bool m_compressed;
    int m_pixelBytes;
    uint64_t m_left;
    int m_packetLeft = 0;
    bool m_repeat = false;
    const uint8_t* m_pixel = nullptr;
};

// Blue, green, red, alpha of a 15/16, 24 or 32-bit little-endian colour.
CPictureBitmap::RgbQuad Colour(const uint8_t* p, int bits)
{
    if (bits <= 16) {
        const uint16_t v = uint16_t(p[0] | p[1] << 8);
        // Five bits each for blue, green and red from the lowest up, widened by ScaleSample: 16
        // becomes (16 * 255 + 15) / 31 = 132. The top bit is alpha, all or nothing; callers
        // overwrite it where the picture has none.
        return {ScaleSample(v & 31, 31), ScaleSample((v >> 5) & 31, 31), ScaleSample((v >> 10) & 31, 31),
                uint8_t((v & 0x8000) ? 255 : 0)};
    }
    // p[3] is read only at 32 bits, as a 24-bit colour ends after three bytes.
    return {p[0], p[1], p[2], uint8_t(bits == 32 ? p[3] : 255)};
}

} // namespace

void ReadTga(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CByteReader in(data, size);
    const uint8_t idLength = in.u8();
    const uint8_t mapType = in.u8();
    const uint8_t type = in.u8();
    const uint16_t mapFirst = in.le16(), mapLength = in.le16();
    const uint8_t mapEntryBits = in.u8();
    in.skip(4);
    const int64_t width = in.le16(), height = in.le16();
    const int bits = in.u8();
    const uint8_t descriptor = in.u8();
    in.skip(idLength);

    const int kind = type & 7; // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length
    if (type == 0) throw Corrupt(kFormat, "the file holds no picture.");
    // Clearing bit 3 maps 9, 10 and 11 to 1, 2 and 3. Types with higher bits set fail here, so
    // kind can be relied on below.
    if ((type & ~8) < 1 || (type & ~8) > 3) throw Unsupported(kFormat, "picture type " + std::to_string(type) + " is not read.");
    if (mapType > 1) throw Corrupt(kFormat, "unknown colour map type.");
    if (kind == 1 && (mapType != 1 || bits != 8)) throw Unsupported(kFormat, "colour-mapped pictures need a map and 8-bit indices.");
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32) throw Corrupt(kFormat, "true-colour depth must be 15, 16, 24 or 32.");
    if (kind == 3 && bits != 8 && bits != 16) throw Corrupt(kFormat, "grey depth must be 8 or 16.");
    if (mapType == 1 && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
        throw Corrupt(kFormat, "colour map entries must be 15, 16, 24 or 32 bits.");

    const int alphaBits = descriptor & 15;
    const bool indexed = kind == 1 || (kind == 3 && bits == 8);
    // Alpha counts only when the descriptor declares alpha bits; otherwise the pixels are made
    // opaque, whatever their fourth byte or top bit holds.
    const bool alpha = !indexed && alphaBits > 0 && (bits == 32 || bits == 16);
    const int entryBytes = (mapEntryBits + 7) / 8;
    const uint64_t mapBytes = mapType == 1 ? uint64_t(mapLength) * entryBytes : 0;
    const int pixelBytes = (bits + 7) / 8;
    if (type & 8) { // a repeat packet gives at most 128 pixels for its header and one pixel
        CheckPictureSize(kFormat, width, height);
        // The colour map lies before the pixels, so its bytes are not counted as pixel data. At 24
        // bits a packet of 4 bytes gives up to 128 pixels, so a 100 x 100 picture needs at least
        // 313 bytes.
        CheckDataCanHold(kFormat, in.remaining() > mapBytes ? in.remaining() - mapBytes : 0, 1 + uint64_t(pixelBytes), 128,
                         uint64_t(width * height), "pixels");
    }
    CreatePicture(out, kFormat, width, height, indexed ? 8 : 32, alpha);

    // The colour map: entry i is the colour of index mapFirst + i. Indices past 255 cannot occur
    // in 8-bit pixels, so their entries are only skipped.
    if (indexed) (kind == 3 ? GreyPalette(out) : ClearPalette(out));
    // A true-colour or grey picture may carry a map too; its entries are read past to reach the
    // pixels.
    if (mapType == 1) {
        for (int i = 0; i < mapLength; ++i) {
            const uint8_t* entry = in.take(size_t(entryBytes));
            if (kind == 1 && mapFirst + i < 256) {
                CPictureBitmap::RgbQuad c = Colour(entry, mapEntryBits);
                c.alpha = 255;
                out.palette[mapFirst + i] = c;
            }
        }
    }

    CTgaPixels pixels(in, (type & 8) != 0, pixelBytes, uint64_t(out.width) * uint64_t(out.height));
    const bool topDown = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
    for (int fileRow = 0; fileRow < out.height; ++fileRow) {
        // Without the top-down bit the file starts with the bottom row: at height 4, file row 0
        // goes to row 3.
        uint8_t* row = out.rows[topDown ? fileRow : out.height - 1 - fileRow];
        for (int fileColumn = 0; fileColumn < out.width; ++fileColumn) {
            const int x = rightToLeft ? out.width - 1 - fileColumn : fileColumn;
            const uint8_t* p = pixels.next();
            if (indexed) {
                row[x] = p[0];
            } else if (kind == 3) { // grey and alpha
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = p[0];
                row[4 * x + 3] = alpha ? p[1] : 255;
            } else {
                CPictureBitmap::RgbQuad c = Colour(p, bits);
                if (!alpha) c.alpha = 255;
                reinterpret_cast<CPictureBitmap::RgbQuad*>(row)[x] = c;
            }
        }
    }
}
