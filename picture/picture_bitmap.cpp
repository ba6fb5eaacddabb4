/*
 * Holds a 1-, 8- or 32-bit bitmap in memory and copies, converts, blends and draws it. create()
 * alone allocates the bitmap's storage: it builds the header block, pixel memory and row table,
 * then points the public rows and palette fields into them. Cropping and converting call create()
 * and then fill the zeroed pixels, while adopt() swaps complete bitmaps. Pixel loops go through
 * rows, top row first, except that alphaBlit addresses its destination by stored row from the
 * bottom. toImage() produces a QImage, which stretchDraw() paints.
 */
#include "picture/picture_bitmap.h"

#include "picture/text_exception.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace {

CTextException BadArgument(const char* what)
{
    return CTextException(CTextException::kBadArgument, what);
}

bool HasPalette(int bitsPerPixel) { return bitsPerPixel <= 8; }

} // namespace

// During construction the virtual call runs this class's own create(), even when a derived class
// overrides it.
CPictureBitmap::CPictureBitmap() { create(16, 16, 8, false); }

CPictureBitmap::~CPictureBitmap() = default;

// The pixels come from calloc, so they must go back through free; the default delete[] would not
// match.
void CPictureBitmap::FreeMemory::operator()(uint8_t* p) const { std::free(p); }

int CPictureBitmap::BytesPerRow(int32_t width, int bitsPerPixel)
{
    // Must give the same result as the row size in create(), since pixelBytes() and alphaBlit()
    // step through memory with it. Ten 1-bit pixels need 10 / 8 = 1 byte plus 1 for the remainder,
    // and 2 rounds up to 4.
    int64_t bytes = int64_t(width) * bitsPerPixel / 8;
    if (bitsPerPixel == 1 && width % 8 != 0) bytes += 1;
    return int((bytes + 3) & ~int64_t(3));
}

void CPictureBitmap::create(int32_t newWidth, int32_t newHeight, int newBits, bool newHasAlpha)
{
    if (newWidth < 0 || newHeight < 0) throw BadArgument("Bitmap size is negative.");
    if (newBits != 1 && newBits != 8 && newBits != 32) throw BadArgument("Bitmap depth must be 1, 8 or 32 bits.");
    const int64_t rowBytes = (((int64_t(newWidth) * newBits + 7) / 8) + 3) & ~int64_t(3);
    // The row is tested first, so the product stays below 2^30 * 2^31 and cannot overflow 64 bits.
    if (rowBytes > kMaxPixelBytes || rowBytes * newHeight > kMaxPixelBytes) throw CTextException::OutOfMemory();

    // Everything is made before anything is replaced, so a failure leaves the old bitmap intact.
    std::unique_ptr<InfoBlock> info(new (std::nothrow) InfoBlock{});
    const size_t pixelCount = size_t(rowBytes) * size_t(newHeight);
    // calloc: large pixel memory comes zeroed from the system without being touched here.
    std::unique_ptr<uint8_t[], FreeMemory> pixels(static_cast<uint8_t*>(std::calloc(std::max<size_t>(pixelCount, 1), 1)));
    // At least one entry is requested here, and one byte above, for an empty bitmap: calloc may
    // return null for zero bytes, which the next check would take for lack of memory.
    std::unique_ptr<uint8_t*[]> rowTable(new (std::nothrow) uint8_t*[std::max<int32_t>(newHeight, 1)]());
    if (!info || !pixels || !rowTable) throw CTextException::OutOfMemory();

    // Header fields not set here stay zero from the InfoBlock{} initialiser.
    info->header.size = sizeof(InfoHeader);
    info->header.width = newWidth;
    info->header.height = newHeight;
    info->header.planes = 1;
    info->header.bitCount = uint16_t(newBits);
    if (HasPalette(newBits)) {
        const int entries = 1 << newBits;
        // Gives 255 / 1 = 255 for 1 bit (black and white) and 255 / 255 = 1 for 8 bits, so the
        // last entry is white in both.
        const int step = 255 / (entries - 1);
        for (int k = 0; k < entries; ++k) {
            const uint8_t grey = uint8_t(k * step);
            info->colors[k] = RgbQuad{grey, grey, grey, 255};
        }
    }
    // Flips the order: with 3 rows of 4 bytes, rows[0] points at byte 8 and rows[2] at byte 0.
    for (int32_t i = 0; i < newHeight; ++i) rowTable[i] = pixels.get() + size_t(newHeight - 1 - i) * size_t(rowBytes);

    // Nothing from here on can throw. Moving the owners leaves the heap blocks where they are, so
    // the row pointers just computed stay valid.
    m_info = std::move(info);
    m_pixels = std::move(pixels);
    m_rows = std::move(rowTable);
    width = newWidth;
    height = newHeight;
    bitsPerPixel = int16_t(newBits);
    palette = HasPalette(newBits) ? m_info->colors : nullptr;
    hasAlpha = newHasAlpha ? 1 : 0;
    rows = m_rows.get();
}

void CPictureBitmap::adopt(CPictureBitmap& other)
{
    // Owners and the raw pointers into their blocks must be swapped together. The blocks do not
    // move, so palette and rows still match the storage that comes with them.
    std::swap(m_info, other.m_info);
    std::swap(m_pixels, other.m_pixels);
    std::swap(m_rows, other.m_rows);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(bitsPerPixel, other.bitsPerPixel);
    std::swap(palette, other.palette);
    std::swap(hasAlpha, other.hasAlpha);
    std::swap(rows, other.rows);
}

// The pointer leads into the current header block: a successful create() frees that block, and
// adopt() hands it to the other bitmap.
const CPictureBitmap::InfoHeader* CPictureBitmap::getInfoHeader() const { return &m_info->header; }

void CPictureBitmap::copyRect(const CPictureBitmap& source, int left, int right, int top, int bottom)
{
    // Equal edges are accepted and give an empty bitmap.
    if (left < 0 || top < 0 || left > right || top > bottom || right > source.width || bottom > source.height)
        throw BadArgument("Rectangle lies outside the bitmap.");
    if (&source == this) {
        // Copy through a temporary so the rows being read are not replaced first.
        CPictureBitmap copy;
        copy.copyRect(source, left, right, top, bottom);
        adopt(copy);
        return;
    }
    // From here width, height, bitsPerPixel and rows describe the new bitmap, and its pixels are
    // all zero.
    create(right - left, bottom - top, source.bitsPerPixel, source.hasAlpha != 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = source.rows[top + y];
        uint8_t* to = rows[y];
        if (bitsPerPixel == 1) {
            // Copied bit by bit because left need not be a multiple of 8. With left 3 and x 6,
            // source column 9 is bit 6 of byte 1, and it lands on mask 0x02 of byte 0. Clear bits
            // need no write, as the row starts zeroed.
            for (int x = 0; x < width; ++x) {
                const int sx = left + x;
                const bool bit = (from[sx >> 3] >> (7 - (sx & 7))) & 1;
                if (bit) to[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        } else {
            const int bytes = bitsPerPixel / 8;
            std::memcpy(to, from + size_t(left) * bytes, size_t(width) * bytes);
        }
    }
}

void CPictureBitmap::duplicate(const CPictureBitmap& source, int newBits)
{
    // Has to come before create(), which would release the very pixels to be copied.
    if (&source == this) return;
    if (newBits == 0 || newBits == source.bitsPerPixel) {
        create(source.width, source.height, source.bitsPerPixel, source.hasAlpha != 0);
        // Both bitmaps have the same size and depth and therefore the same row padding, so the
        // stored rows can be copied as one block.
        if (source.height > 0) std::memcpy(m_pixels.get(), source.m_pixels.get(), source.pixelBytes());
        if (source.palette) setPalette(source.palette);
        return;
    }
    // Thrown before create(), so a refused conversion leaves this bitmap as it was.
    if (newBits != 32) throw BadArgument("A bitmap can only be converted to 32 bits.");
    create(source.width, source.height, 32, source.hasAlpha != 0);
    for (int y = 0; y < height; ++y) {
        RgbQuad* to = reinterpret_cast<RgbQuad*>(rows[y]);
        // The palette entry is copied whole, so its alpha byte becomes the pixel's alpha.
        for (int x = 0; x < width; ++x) to[x] = source.pixelAt(x, y);
    }
}

void CPictureBitmap::setPalette(const RgbQuad* entries)
{
    if (!palette) throw BadArgument("A 32-bit bitmap has no palette.");
    // Reads 8 bytes for 1 bit and 1024 for 8 bits; the caller must supply that many. They land in
    // the block behind getInfoHeader(), right after the header.
    std::memcpy(palette, entries, sizeof(RgbQuad) * (size_t(1) << bitsPerPixel));
}

int CPictureBitmap::nearestColorIndex(uint32_t color) const
{
    if (!palette) throw BadArgument("A 32-bit bitmap has no palette.");
    const int blue = color & 0xFF, green = (color >> 8) & 0xFF, red = (color >> 16) & 0xFF;
    int best = 0;
    // Larger than any possible distance (3 * 255 = 765), so entry 0 is taken first.
    int bestDistance = 1 << 30;
    for (int k = 0; k < (1 << bitsPerPixel); ++k) {
        const RgbQuad& e = palette[k];
        const int distance = std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
        // The strict comparison keeps the lowest index on a tie. In the 8-bit grey palette, red
        // 16, green 32, blue 48 picks entry 32 at distance 16 + 0 + 16 = 32; entries 31 and 33 are
        // at 33.
        if (distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

CPictureBitmap::RgbQuad CPictureBitmap::pixelAt(int x, int y) const
{
    // Coordinates are not checked; x and y must lie inside the bitmap.
    const uint8_t* row = rows[y];
    switch (bitsPerPixel) {
    // Column 10 is in byte 1, shifted right by 7 - 2 = 5.
    case 1: return palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 8: return palette[row[x]];
    default: return reinterpret_cast<const RgbQuad*>(row)[x];
    }
}

namespace {

// One row of alphaBlit: columns [first, end) of the source row read through pixel(c) onto to[c].
template <class Pixel>
void BlendRow(CPictureBitmap::RgbQuad* to, int64_t first, int64_t end, bool sourceHasAlpha, Pixel pixel)
{
    // An empty range, where first is not below end, does nothing; alphaBlit relies on this when
    // the source lies wholly outside.
    for (int64_t c = first; c < end; ++c) {
        const CPictureBitmap::RgbQuad s = pixel(c);
        CPictureBitmap::RgbQuad& d = to[c];
        if (sourceHasAlpha) {
            const int a = s.alpha;
            // The shift divides by 256. With s 200, a 128 and d 100: (25600 + 12700) >> 8 = 149.
            d.blue = uint8_t((s.blue * a + d.blue * (255 - a)) >> 8);
            d.green = uint8_t((s.green * a + d.green * (255 - a)) >> 8);
            d.red = uint8_t((s.red * a + d.red * (255 - a)) >> 8);
        } else {
            // Without source alpha the whole pixel is replaced, its alpha byte included.
            d = s;
        }
    }
}

// The blend of an 8-bit source with alpha, worked out once for each palette entry as 16-bit lanes
// for blue, green, red and alpha: a destination byte d becomes (add + d * times) >> 8, which is the
// rule above for the colours (add = s * a, times = 255 - a) and keeps d for alpha (add 0, times
// 256). Two pixels are then blended at once with the vector instructions every target has; sprites
// are 8-bit, and their composition is most of the time an animation export takes.
class CPaletteBlend
{
public:
    explicit CPaletteBlend(const CPictureBitmap::RgbQuad* palette)
    {
        // Reads 256 entries, so the palette must belong to an 8-bit bitmap.
        for (int k = 0; k < 256; ++k) {
            const CPictureBitmap::RgbQuad& s = palette[k];
            const uint16_t a = s.alpha;
            // No lane can overflow 16 bits: a colour sum s * a + d * (255 - a) is at most 255 *
            // 255 = 65025, and the alpha lane at most 255 * 256 = 65280.
            const uint16_t add[4] = {uint16_t(s.blue * a), uint16_t(s.green * a), uint16_t(s.red * a), 0};
            const uint16_t times[4] = {uint16_t(255 - a), uint16_t(255 - a), uint16_t(255 - a), 256};
            std::memcpy(&m_add[k], add, 8);
            std::memcpy(&m_times[k], times, 8);
        }
    }

    void Row(CPictureBitmap::RgbQuad* to, const uint8_t* from, int64_t first, int64_t end) const
    {
        typedef uint16_t Lanes __attribute__((vector_size(16)));
        typedef uint64_t Halves __attribute__((vector_size(16)));
        typedef uint8_t Bytes __attribute__((vector_size(8)));
        auto* bytes = reinterpret_cast<uint8_t*>(to);
        int64_t c = first;
        for (; c + 2 <= end; c += 2) {
            // The cast reinterprets two 64-bit table entries as eight 16-bit lanes, the first four
            // for pixel c and the rest for c + 1.
            const Lanes add = Lanes(Halves{m_add[from[c]], m_add[from[c + 1]]});
            const Lanes times = Lanes(Halves{m_times[from[c]], m_times[from[c + 1]]});
            uint64_t pair;
            // Goes through memcpy because a pixel pair may start on an address that is not a
            // multiple of 8.
            std::memcpy(&pair, bytes + 4 * c, 8);
            const Lanes blended = (add + __builtin_convertvector(Bytes(pair), Lanes) * times) >> 8;
            // After the shift each lane is at most 255, so narrowing to bytes loses nothing.
            pair = uint64_t(__builtin_convertvector(blended, Bytes));
            std::memcpy(bytes + 4 * c, &pair, 8);
        }
        // Blends the last pixel of an odd-length range with the same formula, so the result does
        // not depend on how pixels were paired.
        for (; c < end; ++c) {
            uint16_t add[4], times[4];
            std::memcpy(add, &m_add[from[c]], 8);
            std::memcpy(times, &m_times[from[c]], 8);
            for (int i = 0; i < 4; ++i) bytes[4 * c + i] = uint8_t((add[i] + bytes[4 * c + i] * times[i]) >> 8);
        }
    }

private:
    uint64_t m_add[256];   // four 16-bit lanes each, as they lie in memory
    uint64_t m_times[256];
};

} // namespace

void CPictureBitmap::alphaBlit(const CPictureBitmap& source, int x, int y)
{
    if (bitsPerPixel != 32) throw BadArgument("Blending needs a 32-bit destination.");
    // Clip in stored (bottom-up) coordinates; negative positions skip the source's first rows/columns.
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(y)), firstColumn = std::max<int64_t>(0, -int64_t(x));
    // Despite the name this is an end index in source rows, as columnCount is for columns. With
    // destination height 10 and source height 8, y = 5 gives rows 0 to 4, landing on 5 to 9, and y
    // = -3 gives rows 3 to 7, landing on 0 to 4.
    const int64_t rowCount = std::min<int64_t>(source.height, int64_t(height) - y);
    const int64_t columnCount = std::min<int64_t>(source.width, int64_t(width) - x);
    const size_t stride = size_t(bytesPerRow());
    const bool alpha = source.hasAlpha != 0;
    std::optional<CPaletteBlend> paletteBlend;
    // The tables are built once per call and just for the case that uses them.
    if (alpha && source.bitsPerPixel == 8) paletteBlend.emplace(source.palette);
    for (int64_t r = firstRow; r < rowCount; ++r) {
        // Stored row r of the source is top-down row height-1-r.
        const int sourceTopDown = int(source.height - 1 - r);
        const uint8_t* from = source.rows[sourceTopDown];
        // Shifting by x lets one index c serve both rows; for negative x, c starts at -x, which
        // brings to[c] back to column 0.
        RgbQuad* to = reinterpret_cast<RgbQuad*>(m_pixels.get() + size_t(y + r) * stride) + x;
        // The two usual depths read their row directly; 1 bit goes through pixelAt.
        if (paletteBlend)
            paletteBlend->Row(to, from, firstColumn, columnCount);
        else if (source.bitsPerPixel == 8)
            BlendRow(to, firstColumn, columnCount, alpha, [&](int64_t c) { return source.palette[from[c]]; });
        else if (source.bitsPerPixel == 32)
            BlendRow(to, firstColumn, columnCount, alpha,
                     [&](int64_t c) { return reinterpret_cast<const RgbQuad*>(from)[c]; });
        else
            BlendRow(to, firstColumn, columnCount, alpha,
                     [&](int64_t c) { return source.pixelAt(int(c), sourceTopDown); });
    }
}

QImage CPictureBitmap::toImage(bool keepAlpha) const
{
    if (bitsPerPixel == 32) {
        // Without alpha the stored alpha bytes are ignored and each pixel gets 255.
        const bool alpha = keepAlpha && hasAlpha;
        QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const RgbQuad* from = reinterpret_cast<const RgbQuad*>(rows[y]);
            QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                to[x] = qRgba(from[x].red, from[x].green, from[x].blue, alpha ? from[x].alpha : 255);
        }
        return image;
    }
    // Both formats match the stored packing, Mono with the leftmost pixel in the top bit, so rows
    // are copied without touching single pixels.
    QImage image(width, height, bitsPerPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
    QList<QRgb> table;
    const bool alpha = keepAlpha && hasAlpha;
    for (int k = 0; k < (1 << bitsPerPixel); ++k)
        table.append(qRgba(palette[k].red, palette[k].green, palette[k].blue, alpha ? palette[k].alpha : 255));
    image.setColorTable(table);
    // The smaller of the two row lengths is copied, so neither buffer is overrun if their padding
    // differs.
    const size_t used = size_t(BytesPerRow(width, bitsPerPixel));
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rows[y], std::min(used, size_t(image.bytesPerLine())));
    return image;
}

int CPictureBitmap::stretchDraw(QPainter& dc, int x, int y, int w, int h, uint32_t rasterOp) const
{
    QPainter::CompositionMode mode;
    // An unknown operation returns before the painter is touched.
    switch (rasterOp) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
    default: return 0;
    }
    if (!dc.isActive() || w == 0 || h == 0 || width == 0 || height == 0) return 0;

    // The raster operations need real colours, not palette indices, so indexed images are expanded
    // first.
    QImage image = toImage(false).convertToFormat(QImage::Format_RGB32);
    if (w < 0 || h < 0) image = image.mirrored(w < 0, h < 0);
    // A negative extent runs back from the anchor: x 100 with w -40 covers columns 60 to 99.
    const QRect target(w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h));
    // Restoring afterwards keeps the composition mode and render hint from leaking into the
    // caller's later drawing.
    dc.save();
    dc.setCompositionMode(mode);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(target, image);
    dc.restore();
    // Counts the bitmap's own rows, not those of the scaled target.
    return height;
}

int CPictureBitmap::stretchDraw(QPainter& dc, int x, int y, double factor, uint32_t rasterOp) const
{
    // The casts cut towards zero: factor 0.5 on width 15 gives 7, and a factor that shrinks a side
    // below one pixel gives 0, so nothing is drawn. A negative factor mirrors both ways.
    return stretchDraw(dc, x, y, int(factor * width), int(factor * height), rasterOp);
}
