/*
 * Parses the record of one bitmap, works out how its rows are stored, and later scales those rows
 * into a bitmap. Read takes geometry, pixel format and colours in the order the bytes come, then
 * chooseStorage fixes the row layout, which stepOverPixels needs to find where the pixels end.
 * Only a pointer to the pixel bytes is kept, and draw runs through them with a reader of its own.
 * There each needed row is unpacked, turned into a line of indices or colours, and picked from by
 * column.
 */
#include "picture/pict_raster.h"

#include "picture/byte_reader.h"
#include "picture/pict_opcodes.h"
#include "picture/pict_packbits.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace PictureReading;
using RgbQuad = CPictureBitmap::RgbQuad;

namespace {

constexpr const char* kFormat = "PICT";

// Repeats the top three bits at the bottom so that the full range is reached: 31 gives 248 | 7 =
// 255, and 0 stays 0.
uint8_t Expand5(uint32_t value) { return uint8_t(value << 3 | value >> 2); }

// QuickDraw keeps the high byte of a 16-bit colour component in 8-bit channels.
uint8_t Sample16(uint16_t value) { return uint8_t(value >> 8); }

bool IsPixelSize(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32; }

} // namespace

bool CPictRaster::IsRasterOpcode(uint16_t opcode)
{
    using namespace PictOpcode;
    return opcode == kBitsRect || opcode == kBitsRgn || opcode == kPackBitsRect || opcode == kPackBitsRgn ||
           opcode == kDirectBitsRect || opcode == kDirectBitsRgn;
}

// Every entry starts opaque black, so a colour table need only overwrite the entries it lists.
CPictRaster::CPictRaster() { m_colours.fill(RgbQuad{0, 0, 0, 255}); }

CPictRaster CPictRaster::Read(CByteReader& in, uint16_t opcode)
{
    using namespace PictOpcode;
    CPictRaster raster;
    const bool direct = opcode == kDirectBitsRect || opcode == kDirectBitsRgn;
    if (direct) {
        in.skip(4); // the base address, meaningless in a file
        raster.readPixMap(in, in.be16());
    } else {
        const uint16_t rowBytes = in.be16();
        // The high bit tells a pixel map from a plain bitmap, whose shorter record has neither
        // pixel format nor colour table.
        if (rowBytes & 0x8000) {
            raster.readPixMap(in, rowBytes);
            if (raster.isIndexed()) raster.readColourTable(in);
        } else {
            raster.readBitMap(in, rowBytes);
        }
    }
    if (direct == raster.isIndexed())
        throw Unsupported(kFormat, std::to_string(raster.m_pixelSize) + "-bit pixels in a " +
                                       (direct ? "DirectBits" : "Bits or PackBits") + " record are not read.");
    raster.m_source = CPictRect::Read(in);
    raster.m_destination = CPictRect::Read(in);
    in.skip(2); // the transfer mode: every raster is copied as it is
    if (opcode == kBitsRgn || opcode == kPackBitsRgn || opcode == kDirectBitsRgn) SkipPictSizedRecord(in); // the mask
    // Needs the bounds, row bytes and pixel size read above, and must come before stepOverPixels,
    // which relies on m_packed and the stored row size.
    raster.chooseStorage(opcode == kPackBitsRect || opcode == kPackBitsRgn);
    raster.stepOverPixels(in);
    return raster;
}

// The pixels of a pattern state no total length that could be skipped at once, so a temporary
// raster is parsed just to find their end.
void CPictRaster::SkipPattern(CByteReader& in)
{
    const uint16_t type = in.be16();
    in.skip(8); // the black-and-white form of the pattern
    if (type == 0) return;
    if (type == 2) return in.skip(6); // a colour to dither
    if (type != 1) throw Corrupt(kFormat, "pattern type " + std::to_string(type) + " is unknown.");
    CPictRaster pattern;
    pattern.readPixMap(in, in.be16());
    if (pattern.isIndexed()) pattern.readColourTable(in);
    // No opcode tells packed patterns from plain ones, so indexed rows of 8 bytes or more are
    // taken as packed.
    pattern.chooseStorage(true);
    pattern.stepOverPixels(in);
}

void CPictRaster::readBitMap(CByteReader& in, uint16_t rowBytes)
{
    m_rowBytes = rowBytes & 0x3FFF;
    m_bounds = CPictRect::Read(in);
    m_pixelSize = 1;
    m_colours[0] = RgbQuad{255, 255, 255, 255}; // a bitmap draws its set bits black on white
}

void CPictRaster::readPixMap(CByteReader& in, uint16_t rowBytes)
{
    m_rowBytes = rowBytes & 0x3FFF; // the two high bits are flags
    m_bounds = CPictRect::Read(in);
    in.skip(2); // version
    m_packType = in.be16();
    in.skip(4 + 8 + 2); // packed size, resolutions, pixel type
    m_pixelSize = in.be16();
    m_componentCount = in.be16();
    in.skip(2 + 12); // component size, plane bytes, colour table handle, reserved
    if (!IsPixelSize(m_pixelSize)) throw Unsupported(kFormat, "pixels of " + std::to_string(m_pixelSize) + " bits are not read.");
}

void CPictRaster::readColourTable(CByteReader& in)
{
    in.skip(4); // seed
    const uint16_t flags = in.be16();
    // A stored 255 gives 256 entries; a stored 0xFFFF wraps to 0, an empty table.
    const uint32_t count = (uint32_t(in.be16()) + 1) & 0xFFFF; // the stored size is one less than the count
    if (count > 256) throw Corrupt(kFormat, "a colour table of " + std::to_string(count) + " entries is longer than 256.");
    const bool byPosition = (flags & 0x8000) != 0; // a device table ignores the stored values
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t value = in.be16();
        const uint16_t red = in.be16(), green = in.be16(), blue = in.be16();
        const uint32_t index = byPosition ? i : value;
        if (index > 255) throw Corrupt(kFormat, "colour table entry " + std::to_string(index) + " lies beyond 255.");
        m_colours[index] = RgbQuad{Sample16(blue), Sample16(green), Sample16(red), 255};
    }
}

void CPictRaster::chooseStorage(bool packedOpcode)
{
    const int64_t width = m_bounds.width();
    // Ensures that the pixels of an unpacked row fit the buffer of m_rowBytes that draw allocates.
    // For example, 10 pixels of 4 bits take 40 bits, so 5 row bytes pass and 4 throw.
    if (int64_t(m_rowBytes) * 8 < width * m_pixelSize)
        throw Corrupt(kFormat, "rows of " + std::to_string(m_rowBytes) + " bytes cannot hold " + std::to_string(width) +
                                   " pixels of " + std::to_string(m_pixelSize) + " bits.");
    m_storedRowBytes = size_t(m_rowBytes);
    if (isIndexed()) {
        m_layout = Layout::Indexed;
        // Even under a PackBits opcode, indexed rows shorter than 8 bytes are stored plain,
        // without a byte count.
        m_packed = packedOpcode && m_rowBytes >= 8;
        return;
    }
    m_layout = m_pixelSize == 16 ? Layout::Rgb555 : Layout::Xrgb;
    if (m_rowBytes < 8) return; // rows this short are always stored unpacked
    // Type 0 stands for the default: 3 for 16-bit pixels, 4 for 32-bit ones.
    const int packType = m_packType != 0 ? m_packType : m_pixelSize == 16 ? 3 : 4;
    if (packType == 1) return;
    if (m_pixelSize == 16 && packType == 3) {
        m_packed = true;
        m_unitBytes = 2;
    } else if (m_pixelSize == 32 && packType == 2) {
        m_layout = Layout::Rgb;
        // The stored row drops the unused byte of each pixel, so it is shorter than m_rowBytes:
        // 100 pixels take 300 bytes, although the check above asked for at least 400.
        m_storedRowBytes = size_t(width) * 3;
    } else if (m_pixelSize == 32 && packType == 4) {
        // rowToColours takes the last three planes as red, green and blue, so fewer than three
        // would put the red plane before the start of the row.
        if (m_componentCount != 3 && m_componentCount != 4)
            throw Corrupt(kFormat, std::to_string(m_componentCount) + " components in 32-bit pixels.");
        m_layout = Layout::Planes;
        m_packed = true;
    } else {
        throw Unsupported(kFormat, "packing type " + std::to_string(packType) + " of " + std::to_string(m_pixelSize) +
                                       "-bit pixels is not read.");
    }
}

void CPictRaster::stepOverPixels(CByteReader& in)
{
    // Packed rows can only be measured one by one through their byte counts. The total is then
    // taken in one piece from the start, which leaves the reader just after the pixels and
    // m_pixels at the first row.
    const size_t start = in.position();
    for (int32_t y = 0; y < m_bounds.height(); ++y) {
        const size_t bytes = storedRowSize(in);
        // A run gives at most 128 units for its flag and one unit: a row whose bytes cannot hold
        // its pixels is refused here, before the picture is made, rather than once it is drawn.
        if (m_packed) CheckDataCanHold(kFormat, bytes, 1 + m_unitBytes, 128 * m_unitBytes, neededRowBytes(), "bytes of a row");
        in.skip(bytes);
    }
    m_pixelBytes = in.position() - start;
    in.seek(start);
    m_pixels = in.take(m_pixelBytes);
}

size_t CPictRaster::neededRowBytes() const
{
    const size_t width = size_t(m_bounds.width());
    switch (m_layout) {
    case Layout::Indexed: return (width * size_t(m_pixelSize) + 7) / 8;
    case Layout::Rgb555: return width * 2;
    case Layout::Xrgb: return width * 4;
    case Layout::Rgb: return width * 3;
    case Layout::Planes: return width * size_t(m_componentCount);
    }
    return 0;
}

// A row stored plain is returned as a pointer into the picture's bytes and the buffer stays
// untouched, so use the result, not the buffer.
const uint8_t* CPictRaster::readRow(CByteReader& pixels, uint8_t* unpacked) const
{
    if (!m_packed) return pixels.take(m_storedRowBytes);
    const size_t count = packedRowBytes(pixels);
    const size_t written = UnpackPictBits(pixels.take(count), count, unpacked, size_t(m_rowBytes), m_unitBytes);
    // The buffer is reused between rows, so a short row would otherwise show leftovers of an
    // earlier one.
    if (written < neededRowBytes()) throw Corrupt(kFormat, "a packed row holds fewer pixels than the picture is wide.");
    return unpacked;
}

size_t CPictRaster::packedRowBytes(CByteReader& pixels) const
{
    return m_rowBytes > 250 ? pixels.be16() : pixels.u8();
}

size_t CPictRaster::storedRowSize(CByteReader& pixels) const
{
    return m_packed ? packedRowBytes(pixels) : m_storedRowBytes;
}

void CPictRaster::skipRow(CByteReader& pixels) const { pixels.skip(storedRowSize(pixels)); }

uint8_t CPictRaster::indexAt(const uint8_t* row, size_t x) const
{
    if (m_pixelSize == 8) return row[x];
    const size_t perByte = size_t(8 / m_pixelSize);
    // With 2-bit pixels, x = 5 is the second pixel of byte 1: the shift is 8 - 2 * 2 = 4, and the
    // mask 3 keeps two bits.
    const int shift = 8 - m_pixelSize * int(x % perByte + 1); // the leftmost pixel in the high bits
    return uint8_t((row[x / perByte] >> shift) & ((1 << m_pixelSize) - 1));
}

void CPictRaster::rowToIndices(const uint8_t* row, uint8_t* indices) const
{
    const size_t width = size_t(m_bounds.width());
    if (m_pixelSize == 8) std::memcpy(indices, row, width);
    else
        for (size_t x = 0; x < width; ++x) indices[x] = indexAt(row, x);
}

void CPictRaster::rowToColours(const uint8_t* row, RgbQuad* colours) const
{
    const size_t width = size_t(m_bounds.width());
    switch (m_layout) {
    case Layout::Indexed:
        for (size_t x = 0; x < width; ++x) colours[x] = m_colours[indexAt(row, x)];
        break;
    case Layout::Rgb555:
        for (size_t x = 0; x < width; ++x) {
            // The high byte comes first, with five bits each for red, green and blue downwards
            // from bit 14; the top bit is ignored. 0x7C00 gives full red.
            const uint32_t v = uint32_t(row[2 * x] << 8 | row[2 * x + 1]);
            colours[x] = RgbQuad{Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31), 255};
        }
        break;
    case Layout::Xrgb:
        for (size_t x = 0; x < width; ++x) colours[x] = RgbQuad{row[4 * x + 3], row[4 * x + 2], row[4 * x + 1], 255};
        break;
    case Layout::Rgb:
        for (size_t x = 0; x < width; ++x) colours[x] = RgbQuad{row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
        break;
    case Layout::Planes: {
        // Alpha (when there are four components), red, green, blue, each a plane of the row.
        const uint8_t* red = row + size_t(m_componentCount - 3) * width;
        const uint8_t *green = red + width, *blue = green + width;
        for (size_t x = 0; x < width; ++x) colours[x] = RgbQuad{blue[x], green[x], red[x], 255};
        break;
    }
    }
}

uint64_t CPictRaster::draw(CPictureBitmap& out, int32_t originLeft, int32_t originTop) const
{
    const int64_t sourceWidth = m_source.width(), sourceHeight = m_source.height();
    const int64_t destinationWidth = m_destination.width(), destinationHeight = m_destination.height();
    if (m_bounds.width() == 0 || m_bounds.height() == 0) return 0; // no pixels to draw
    // An empty destination would divide by zero below.
    if (sourceWidth == 0 || sourceHeight == 0 || destinationWidth == 0 || destinationHeight == 0) return 0;

    // The destination pixels that fall inside `out`, in picture coordinates.
    const int64_t left = std::max<int64_t>(m_destination.left, originLeft);
    const int64_t right = std::min<int64_t>(m_destination.right, int64_t(originLeft) + out.width);
    const int64_t top = std::max<int64_t>(m_destination.top, originTop);
    const int64_t bottom = std::min<int64_t>(m_destination.bottom, int64_t(originTop) + out.height);
    if (left >= right || top >= bottom) return 0;

    // For each destination column, the column of the raster's rows that lands there, or -1.
    std::vector<int32_t> columns(size_t(right - left));
    for (int64_t x = left; x < right; ++x) {
        // Rounds down to a source column; x is never left of the destination, so the offset into
        // it is not negative. Two source columns drawn over four give offsets 0, 0, 1, 1.
        const int64_t sx = m_source.left + (x - m_destination.left) * sourceWidth / destinationWidth;
        columns[size_t(x - left)] = sx >= m_bounds.left && sx < m_bounds.right ? int32_t(sx - m_bounds.left) : -1;
    }

    const bool indices = out.bitsPerPixel == 8;
    const size_t width = size_t(m_bounds.width());
    std::vector<uint8_t> unpacked(static_cast<size_t>(m_rowBytes));
    std::vector<uint8_t> indexLine(indices ? width : 0);
    std::vector<RgbQuad> colourLine(indices ? 0 : width);
    CByteReader pixels(m_pixels, m_pixelBytes);
    // Rows are read forwards only, because packed ones differ in length and cannot be reached by
    // index.
    int64_t rowAt = m_bounds.top; // the raster row `pixels` stands at
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t sy = m_source.top + (y - m_destination.top) * sourceHeight / destinationHeight;
        if (sy < m_bounds.top || sy >= m_bounds.bottom) continue;
        for (; rowAt < sy; ++rowAt) skipRow(pixels);
        // Two source rows drawn over four lines ask for rows 0, 0, 1, 1, so a row is unpacked at
        // the first and third line and reused at the second and fourth.
        if (rowAt == sy) { // a new row; otherwise the line still holds it (scaling up)
            const uint8_t* row = readRow(pixels, unpacked.data());
            ++rowAt;
            indices ? rowToIndices(row, indexLine.data()) : rowToColours(row, colourLine.data());
        }
        uint8_t* target = out.rows[y - originTop] + (left - originLeft) * (indices ? 1 : 4);
        for (size_t i = 0; i < columns.size(); ++i) {
            // Columns outside the raster's bounds leave the target pixel unchanged.
            if (columns[i] < 0) continue;
            if (indices) target[i] = indexLine[size_t(columns[i])];
            else reinterpret_cast<RgbQuad*>(target)[i] = colourLine[size_t(columns[i])];
        }
    }
    // Counts the whole clipped rectangle, including pixels that got nothing from the raster;
    // ReadPict adds these areas up to limit the total drawing work.
    return uint64_t(right - left) * uint64_t(bottom - top);
}
