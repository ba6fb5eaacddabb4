#pragma once
#include "picture/pict_rect.h"
#include "picture/picture_bitmap.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CByteReader;

// One bitmap of a picture: the record of a BitsRect, PackBitsRect or DirectBitsRect opcode or of
// their region forms. Reading checks the record and steps over its pixels without unpacking them;
// draw() unpacks them into a bitmap. The raster points into the picture's bytes, which must outlive it.
class CPictRaster
{
public:
    static bool IsRasterOpcode(uint16_t opcode);

    // Reads the record that follows a raster opcode; `in` is left just after its pixels.
    static CPictRaster Read(CByteReader& in, uint16_t opcode);
    // Steps over the pixel map, colour table and pixels of a colour pattern.
    static void SkipPattern(CByteReader& in);

    // 1, 2, 4 or 8 bits per pixel through a colour table, rather than direct colours.
    bool isIndexed() const { return m_pixelSize <= 8; }
    // The colour of each index (entries the colour table leaves out are black); alpha 255.
    const std::array<CPictureBitmap::RgbQuad, 256>& colours() const { return m_colours; }

    // Draws the pixels of the source rectangle into the destination rectangle, scaled to the
    // nearest pixel when the two differ in size. `out` shows the picture from the point
    // (originLeft, originTop) on; whatever falls outside it is left out. An 8-bit `out` receives
    // indices (the raster must be indexed), a 32-bit one colours. Returns the number of pixels of
    // `out` the destination rectangle covers.
    uint64_t draw(CPictureBitmap& out, int32_t originLeft, int32_t originTop) const;

private:
    // How one row of pixels is laid out once unpacked.
    enum class Layout { Indexed, Rgb555, Xrgb, Rgb, Planes };

    CPictRaster();
    void readBitMap(CByteReader& in, uint16_t rowBytes);
    void readPixMap(CByteReader& in, uint16_t rowBytes);
    void readColourTable(CByteReader& in);
    void chooseStorage(bool packedOpcode);
    void stepOverPixels(CByteReader& in);
    size_t neededRowBytes() const;

    // The byte count before a packed row: two bytes when rows are longer than 250 bytes, else one.
    size_t packedRowBytes(CByteReader& pixels) const;
    // The bytes the next row of `pixels` takes (reading a packed row's byte count first).
    size_t storedRowSize(CByteReader& pixels) const;
    // The next row of `pixels` unpacked (into `unpacked` when stored packed), or stepped over.
    const uint8_t* readRow(CByteReader& pixels, uint8_t* unpacked) const;
    void skipRow(CByteReader& pixels) const;

    // Turns one unpacked row into indices (one byte per pixel) or colours.
    uint8_t indexAt(const uint8_t* row, size_t x) const;
    void rowToIndices(const uint8_t* row, uint8_t* indices) const;
    void rowToColours(const uint8_t* row, CPictureBitmap::RgbQuad* colours) const;

    CPictRect m_bounds, m_source, m_destination;
    int m_rowBytes = 0;
    int m_pixelSize = 1;
    int m_packType = 0;
    int m_componentCount = 1;
    Layout m_layout = Layout::Indexed;
    bool m_packed = false;       // rows carry a byte count and PackBits data
    size_t m_unitBytes = 1;      // PackBits unit: 2 for runs of 16-bit pixels
    size_t m_storedRowBytes = 0; // bytes of a row stored unpacked
    std::array<CPictureBitmap::RgbQuad, 256> m_colours{};
    const uint8_t* m_pixels = nullptr;
    size_t m_pixelBytes = 0;
};
