#pragma once
#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>

class QPainter;

// A decoded picture held as a device-independent bitmap of 1, 8 or 32 bits per pixel.
//
// Memory layout (callers rely on it):
// - a 40-byte Windows bitmap information header (size 40, width, positive height, planes 1, bit
//   count, compression 0, all else 0), immediately followed by the palette;
// - the palette: for 1 and 8 bits, 2^bits entries of blue, green, red, alpha; null for 32 bits;
// - the pixel memory, bottom-up: the bottom row is stored first, each row padded to a multiple of
//   4 bytes; a 32-bit pixel is blue, green, red, alpha in memory order; 1-bit rows are packed with
//   the leftmost pixel in the most significant bit;
// - rows[i] points at stored row height-1-i, so rows[0] is the top row of the picture.
class CPictureBitmap
{
public:
    struct RgbQuad
    {
        uint8_t blue, green, red, alpha;
    };
    struct InfoHeader
    {
        uint32_t size;
        int32_t width;
        int32_t height;
        uint16_t planes;
        uint16_t bitCount;
        uint32_t compression;
        uint32_t sizeImage;
        int32_t xPelsPerMeter;
        int32_t yPelsPerMeter;
        uint32_t colorsUsed;
        uint32_t colorsImportant;
    };
    static_assert(sizeof(InfoHeader) == 40, "the information header is 40 bytes");

    // Raster operations of stretchDraw, with their GDI values.
    static constexpr uint32_t SRCCOPY = 0x00CC0020;
    static constexpr uint32_t SRCAND = 0x008800C6;
    static constexpr uint32_t SRCPAINT = 0x00EE0086;

    // Largest pixel memory create() agrees to make; beyond it the bitmap "cannot be had" (code 10).
    static constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;

    // Read and written directly by the program.
    int32_t width = 0;
    int32_t height = 0;
    int16_t bitsPerPixel = 0;
    RgbQuad* palette = nullptr; // 2^bitsPerPixel entries, or null for 32 bits
    int32_t hasAlpha = 0;       // the pixels (32 bits) or palette entries (1, 8 bits) carry alpha
    uint8_t** rows = nullptr;   // height pointers, top row first

    // 16 x 16 x 8 bits with a grey palette.
    CPictureBitmap();
    virtual ~CPictureBitmap();
    CPictureBitmap(const CPictureBitmap&) = delete;
    CPictureBitmap& operator=(const CPictureBitmap&) = delete;

    // Replaces everything with a new zeroed bitmap; for 1 and 8 bits a grey palette, entry k being
    // (k*d, k*d, k*d, 255) with d = 255 / (2^bits - 1). Throws code 10 when the memory cannot be had
    // (the old contents then stay), code 14 for a negative size or a depth other than 1, 8 or 32.
    virtual void create(int32_t width, int32_t height, int bitsPerPixel, bool hasAlpha);

    QSize getSize() const { return QSize(width, height); }
    const InfoHeader* getInfoHeader() const;

    // Makes this a (right-left) x (bottom-top) bitmap of the source's depth and alpha flag holding
    // source columns left..right-1 of rows top..bottom-1 (top-down numbering). The palette is not
    // copied: it is the grey one of create(). Throws code 14 when the rectangle leaves the source.
    void copyRect(const CPictureBitmap& source, int left, int right, int top, int bottom);

    // Copies the source (size, depth, alpha flag, rows and palette). With bitsPerPixel 0 or the
    // source's own depth the copy is exact; 32 converts a 1- or 8-bit source through its palette.
    // Nothing happens when the source is this bitmap.
    void duplicate(const CPictureBitmap& source, int bitsPerPixel = 0);

    // Copies 2^bitsPerPixel entries into the palette (1 and 8 bits only; code 14 otherwise).
    void setPalette(const RgbQuad* entries);

    // The first palette index with the smallest |dr| + |dg| + |db| to the colour (blue in bits
    // 0-7, green 8-15, red 16-23). 1 and 8 bits only (code 14 otherwise).
    int nearestColorIndex(uint32_t color) const;

    // Blends (source hasAlpha: d = (s*a + d*(255-a)) >> 8 per colour, destination alpha kept) or
    // copies the source onto this 32-bit bitmap. y counts stored rows from the bottom: source stored
    // row r lands on stored row y+r; x counts columns from the left. Parts outside are skipped.
    void alphaBlit(const CPictureBitmap& source, int x, int y);

    // Draws the whole bitmap scaled (nearest pixel) to the w x h rectangle at (x, y) with SRCCOPY,
    // SRCAND or SRCPAINT; alpha is not drawn, as with a device-independent stretch. Negative w or h
    // mirror the picture. Returns the number of rows drawn, or 0 when nothing could be drawn (an
    // inactive painter, an unknown operation, an empty rectangle).
    virtual int stretchDraw(QPainter& dc, int x, int y, int w, int h, uint32_t rasterOp) const;
    // The same with w = int(factor * width) and h = int(factor * height).
    virtual int stretchDraw(QPainter& dc, int x, int y, double factor, uint32_t rasterOp) const;

    // Exchanges the whole contents with the other bitmap (lets a decode fill a scratch bitmap and
    // hand it over only once it succeeded).
    void adopt(CPictureBitmap& other);

    // Bytes of one stored row, padding included.
    int bytesPerRow() const { return BytesPerRow(width, bitsPerPixel); }
    static int BytesPerRow(int32_t width, int bitsPerPixel);
    // The whole pixel memory (bottom row first) and its size.
    uint8_t* pixelMemory() { return m_pixels.get(); }
    const uint8_t* pixelMemory() const { return m_pixels.get(); }
    size_t pixelBytes() const { return size_t(bytesPerRow()) * size_t(height); }

    // The colour at column x of top-down row y, through the palette for 1 and 8 bits.
    RgbQuad pixelAt(int x, int y) const;

    // A top-down copy: 32 bits as ARGB32 (alpha kept only when keepAlpha and hasAlpha, else 255),
    // 8 bits as Indexed8 and 1 bit as Mono, both with the palette as colour table.
    QImage toImage(bool keepAlpha = true) const;

private:
    struct InfoBlock
    {
        InfoHeader header;
        RgbQuad colors[256];
    };

    std::unique_ptr<InfoBlock> m_info;
    struct FreeMemory
    {
        void operator()(uint8_t* p) const;
    };

    std::unique_ptr<uint8_t[], FreeMemory> m_pixels;
    std::unique_ptr<uint8_t*[]> m_rows;
};
