#include "picture/pcx_reader.h"

#include "picture/byte_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <vector>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "PCX";

// Hands out decoded scan lines; a run may carry over from one line to the next.
class CPcxLines
{
public:
    CPcxLines(CByteReader& in, bool compressed, size_t lineBytes) : m_in(in), m_compressed(compressed), m_line(lineBytes) {}

    const std::vector<uint8_t>& next()
    {
        if (!m_compressed) {
            const uint8_t* raw = m_in.take(m_line.size());
            m_line.assign(raw, raw + m_line.size());
            return m_line;
        }
        for (uint8_t& byte : m_line) byte = nextByte();
        return m_line;
    }

private:
    // A code byte with both top bits set is a run of (code & 63) copies of the byte after it
    // (an empty run places nothing); any other byte stands for itself.
    uint8_t nextByte()
    {
        while (m_runLeft == 0) {
            const uint8_t code = m_in.u8();
            if ((code & 0xC0) == 0xC0) {
                m_runLeft = code & 0x3F;
                m_runValue = m_in.u8();
            } else {
                m_runLeft = 1;
                m_runValue = code;
            }
        }
        --m_runLeft;
        return m_runValue;
    }

    CByteReader& m_in;
    bool m_compressed;
    std::vector<uint8_t> m_line;
    int m_runLeft = 0;
    uint8_t m_runValue = 0;
};

void ReadPalette(const uint8_t* data, size_t size, int colorBits, CPictureBitmap& out)
{
    ClearPalette(out);
    if (colorBits == 8) {
        // 256 colours follow a 0x0C marker at the very end of the file; pictures without one are grey.
        if (size >= 128 + 769 && data[size - 769] == 0x0C) {
            const uint8_t* rgb = data + size - 768;
            for (int k = 0; k < 256; ++k) out.palette[k] = {rgb[3 * k + 2], rgb[3 * k + 1], rgb[3 * k], 255};
        } else {
            GreyPalette(out);
        }
        return;
    }
    if (colorBits == 1) {
        out.palette[1] = {255, 255, 255, 255}; // monochrome pictures are black and white
        return;
    }
    const uint8_t* rgb = data + 16; // the 16-colour palette of the header
    for (int k = 0; k < (1 << colorBits); ++k) out.palette[k] = {rgb[3 * k + 2], rgb[3 * k + 1], rgb[3 * k], 255};
}

} // namespace

void ReadPcx(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CByteReader in(data, size);
    in.skip(2);
    const uint8_t encoding = in.u8();
    const int bits = in.u8();
    const int64_t xMin = in.le16(), yMin = in.le16(), xMax = in.le16(), yMax = in.le16();
    in.seek(65);
    const int planes = in.u8();
    const size_t bytesPerLine = in.le16();
    in.seek(128);

    if (encoding > 1) throw Unsupported(kFormat, "encoding " + std::to_string(encoding) + " is not read.");
    const bool indexed = (bits == 1 && planes >= 1 && planes <= 4) || ((bits == 2 || bits == 4 || bits == 8) && planes == 1);
    const bool direct = bits == 8 && (planes == 3 || planes == 4);
    if (!indexed && !direct)
        throw Unsupported(kFormat, std::to_string(bits) + " bits in " + std::to_string(planes) + " planes are not read.");
    if (xMax < xMin || yMax < yMin) throw Corrupt(kFormat, "the picture window is empty.");
    const int64_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (bytesPerLine == 0 || int64_t(bytesPerLine) * 8 < width * bits)
        throw Corrupt(kFormat, "scan lines are shorter than the picture is wide.");

    if (encoding == 1) { // a run gives at most 63 bytes of scan lines for its two bytes
        CheckPictureSize(kFormat, width, height);
        CheckDataCanHold(kFormat, in.remaining(), 2, 63, uint64_t(bytesPerLine) * planes * uint64_t(height), "bytes of scan lines");
    }
    CreatePicture(out, kFormat, width, height, indexed ? 8 : 32, planes == 4 && direct);
    if (indexed) ReadPalette(data, size, bits * planes, out);

    CPcxLines lines(in, encoding == 1, bytesPerLine * planes);
    for (int y = 0; y < out.height; ++y) {
        const std::vector<uint8_t>& line = lines.next();
        uint8_t* to = out.rows[y];
        for (int x = 0; x < out.width; ++x) {
            if (direct) {
                const size_t p = size_t(x);
                to[4 * x + 2] = line[p];
                to[4 * x + 1] = line[bytesPerLine + p];
                to[4 * x + 0] = line[2 * bytesPerLine + p];
                to[4 * x + 3] = planes == 4 ? line[3 * bytesPerLine + p] : 255;
                continue;
            }
            // Planar or packed indices: plane k gives bit k of the index.
            uint8_t index = 0;
            for (int plane = 0; plane < planes; ++plane) {
                const int64_t bit = int64_t(x) * bits;
                const uint8_t byte = line[plane * bytesPerLine + size_t(bit / 8)];
                const uint8_t value = uint8_t((byte >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
                index |= uint8_t(value << (plane * bits));
            }
            to[x] = index;
        }
    }
}
