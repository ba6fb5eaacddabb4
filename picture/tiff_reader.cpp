/*
 * Decodes the first picture of a TIFF held in memory into a CPictureBitmap by driving libtiff. The
 * entry function at the end opens the data through client callbacks, reads the tags into a Layout
 * and picks one of three paths: palette indices for a single small sample per pixel, direct
 * copying for 8-bit chunky colour, and libtiff's own RGBA conversion for the rest. The first two
 * pull raw samples through a common block walker. A TiffSource is shared by callbacks and
 * decoders: it holds the read position and the first libtiff error, which becomes the text of a
 * later exception.
 */
#include "picture/tiff_reader.h"

#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "TIFF";
// 256 MiB. It limits both a single allocation inside libtiff and the tile and row buffers made
// here, so a huge size claimed by a damaged file ends in an error instead of a huge allocation.
constexpr tmsize_t kLargestAllocation = tmsize_t(256) << 20;

// The file in memory, with the position libtiff's client procedures move.
struct TiffSource
{
    const uint8_t* data;
    size_t size;
    uint64_t position = 0;
    std::string error; // the first error libtiff reported
};

// Returns fewer bytes than asked near the end and 0 at or past it: with 10 bytes of data and the
// position at 8, a request for 4 yields 2. The position test has to come first, because the
// subtraction below is unsigned and would wrap after a seek beyond the end.
tmsize_t ReadProc(thandle_t handle, void* to, tmsize_t count)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (count < 0 || source->position >= source->size) return 0;
    const size_t n = std::min<uint64_t>(uint64_t(count), source->size - source->position);
    std::memcpy(to, source->data + source->position, n);
    source->position += n;
    return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    const uint64_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->size : 0;
    // A backward offset arrives as a huge unsigned number and the sum wraps to the right place:
    // 100 plus 2^64 - 4 gives 96. A position past the end is accepted and left for ReadProc to
    // answer with 0 bytes.
    source->position = base + offset;
    return source->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }

int MapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* source = static_cast<TiffSource*>(handle);
    *base = const_cast<uint8_t*>(source->data);
    *size = source->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* source = static_cast<TiffSource*>(user);
    // Later messages are dropped, so the exception names the error that came first. The text is
    // cut to 255 characters.
    if (source->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        source->error = (module && *module ? std::string(module) + ": " : std::string()) + text;
    }
    return 1; // handled: nothing goes to stderr
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

struct Layout
{
    // The integer widths must match the tags: libtiff stores through pointers passed as variable
    // arguments, where the compiler cannot catch a 16-bit field given for a 32-bit value.
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0;
    // Points into memory owned by the TIFF handle, so it is valid only while that handle stays
    // open.
    const uint16_t* extraKinds = nullptr;
};

// The message libtiff reported wins over `fallback`, which serves when libtiff gave no reason. The
// full stop is added here, so callers pass the text without one.
[[noreturn]] void Fail(const TiffSource& source, const char* fallback)
{
    throw Corrupt(kFormat, (source.error.empty() ? std::string(fallback) : source.error) + ".");
}

// Calls `visit(x, y, width, height, bytes, stride)` for every block of raw samples of a
// chunky picture: each row of a stripped picture, each tile (clipped to the picture) of a tiled one.
using BlockVisitor = std::function<void(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t*, size_t)>;

// The buffer handed to `visit` is reused for the next block, so the visitor must take what it
// needs before it returns.
void ForEachBlock(TIFF* tif, const TiffSource& source, const Layout& l, const BlockVisitor& visit)
{
    if (TIFFIsTiled(tif)) {
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileBytes = TIFFTileSize(tif), stride = TIFFTileRowSize(tif);
        if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || stride <= 0 || tileBytes > kLargestAllocation)
            Fail(source, "bad tile size");
        std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
        // Edge tiles are decoded at full size, so just the visited width and height shrink while
        // the stride stays that of a whole tile. A picture 100 pixels wide with tiles of 64 is
        // visited in widths of 64 and 36.
        for (uint32_t y = 0; y < l.height; y += tileHeight)
            for (uint32_t x = 0; x < l.width; x += tileWidth) {
                if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) Fail(source, "a tile cannot be read");
                visit(x, y, std::min(tileWidth, l.width - x), std::min(tileHeight, l.height - y), tile.data(), size_t(stride));
            }
        return;
    }
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    if (rowBytes <= 0 || rowBytes > kLargestAllocation) Fail(source, "bad row size");
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    // Rows are asked for in ascending order, because compressed strips decode sequentially and
    // cannot be entered at an arbitrary row.
    for (uint32_t y = 0; y < l.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0) Fail(source, "a row cannot be read");
        visit(0, y, l.width, 1, row.data(), size_t(rowBytes));
    }
}

uint32_t Sample(const uint8_t* row, uint32_t index, int bits)
{
    if (bits == 8) return row[index];
    const uint64_t bit = uint64_t(index) * bits;
    // Samples are packed from the high bit down, and widths of 1, 2 or 4 bits never straddle a
    // byte. For 4-bit samples, index 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, mask 15,
    // which is the low half of that byte.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Palette, black-is-zero and white-is-zero pictures of 1 to 8 bits: 8-bit indices.
void ReadIndexed(TIFF* tif, const TiffSource& source, const Layout& l, CPictureBitmap& out)
{
    CreatePicture(out, kFormat, l.width, l.height, 8);
    // Done before the entries are set, because a colour map fills just the first maxValue + 1 of
    // them, 16 for a 4-bit picture.
    ClearPalette(out);
    const uint32_t maxValue = (1u << l.bits) - 1;
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) Fail(source, "the palette is missing");
        // Some writers store 8-bit values in the 16-bit colour map.
        bool eightBit = true;
        for (uint32_t k = 0; k <= maxValue; ++k) eightBit = eightBit && red[k] < 256 && green[k] < 256 && blue[k] < 256;
        // A single value of 256 or more in any channel makes the whole map count as 16-bit.
        const uint32_t top = eightBit ? 255 : 65535;
        for (uint32_t k = 0; k <= maxValue; ++k)
            out.palette[k] = {ScaleSample(blue[k], top), ScaleSample(green[k], top), ScaleSample(red[k], top), 255};
    } else {
        GreyPalette(out);
    }
    const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
    const bool grey = l.photometric != PHOTOMETRIC_PALETTE;
    ForEachBlock(tif, source, l, [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, const uint8_t* data, size_t stride) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t v = Sample(data + y * stride, x, l.bits);
                // Grey samples are spread over the grey palette, while palette samples must stay
                // untouched because they are indices. In a 4-bit white-is-zero picture the sample
                // 3 is first turned into 12 of 15.
                if (grey) v = ScaleSample(invert ? maxValue - v : v, maxValue);
                out.rows[y0 + y][x0 + x] = uint8_t(v);
            }
    });
}

// 8-bit chunky RGB, RGBA and grey with alpha: the samples as they stand.
void ReadChunky8(TIFF* tif, const TiffSource& source, const Layout& l, CPictureBitmap& out)
{
    const bool rgb = l.photometric == PHOTOMETRIC_RGB;
    const int colours = rgb ? 3 : 1;
    // The first extra sample counts as alpha only when the file declares it so; with an
    // unspecified one the pixels come out opaque. `p[colours]` below relies on the test that there
    // are more samples than colours.
    const bool alpha = l.samples > colours && l.extraCount > 0 && l.extraKinds[0] != EXTRASAMPLE_UNSPECIFIED;
    const bool premultiplied = alpha && l.extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
    CreatePicture(out, kFormat, l.width, l.height, 32, alpha);
    ForEachBlock(tif, source, l, [&](uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, const uint8_t* data, size_t stride) {
        for (uint32_t y = 0; y < h; ++y) {
            auto* to = reinterpret_cast<CPictureBitmap::RgbQuad*>(out.rows[y0 + y]) + x0;
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = data + y * stride + size_t(x) * l.samples;
                uint8_t r = p[0], g = p[rgb ? 1 : 0], b = p[rgb ? 2 : 0];
                const uint8_t a = alpha ? p[colours] : 255;
                // Undoes the multiplication by alpha, rounding to nearest: a red of 64 at alpha
                // 128 becomes (16320 + 64) / 128 = 128. Alpha 0 is left out to avoid dividing by
                // zero, and 255 would change nothing. The cap at 255 catches colours larger than
                // their alpha, which would otherwise wrap in a byte.
                if (premultiplied && a > 0 && a < 255)
                    r = uint8_t(std::min(255, (r * 255 + a / 2) / a)), g = uint8_t(std::min(255, (g * 255 + a / 2) / a)),
                    b = uint8_t(std::min(255, (b * 255 + a / 2) / a));
                to[x] = {b, g, r, a};
            }
        }
    });
}

// Everything else (16-bit samples, planar RGB, YCbCr, CMYK, JPEG inside TIFF...) goes through
// libtiff's RGBA interface, a band of rows at a time; its colours come premultiplied by alpha.
void ReadThroughRgba(TIFF* tif, TiffSource& source, const Layout& l, CPictureBitmap& out)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) throw Unsupported(kFormat, std::string(message) + ".");
    TIFFRGBAImage image {};
    // The 0 tells libtiff to carry on after a read error instead of stopping at the first.
    if (!TIFFRGBAImageBegin(&image, tif, 0, message)) throw Unsupported(kFormat, std::string(message) + ".");
    const bool alpha = image.alpha != 0;
    // Declared only after a successful begin, so the image is released on every way out, including
    // the exceptions thrown below. The TIFF handle belongs to the caller and outlives it.
    struct Ender { TIFFRGBAImage* image; ~Ender() { TIFFRGBAImageEnd(image); } } ender{&image};
    image.req_orientation = ORIENTATION_TOPLEFT;
    CreatePicture(out, kFormat, l.width, l.height, 32, alpha);

    constexpr uint32_t kBand = 64;
    std::vector<uint32_t> band(size_t(l.width) * kBand);
    for (uint32_t y0 = 0; y0 < l.height; y0 += kBand) {
        const uint32_t rows = std::min(kBand, l.height - y0);
        // Each call converts one band starting at this row. A picture 150 rows high is read as 64,
        // 64 and 22 rows, so the buffer never has to hold more than 64 rows.
        image.row_offset = int(y0);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, band.data(), l.width, rows)) Fail(source, "the pixels cannot be read");
        for (uint32_t y = 0; y < rows; ++y) {
            auto* to = reinterpret_cast<CPictureBitmap::RgbQuad*>(out.rows[y0 + y]);
            for (uint32_t x = 0; x < l.width; ++x) {
                const uint32_t p = band[size_t(y) * l.width + x];
                int r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
                const int a = alpha ? TIFFGetA(p) : 255;
                if (a > 0 && a < 255)
                    r = std::min(255, (r * 255 + a / 2) / a), g = std::min(255, (g * 255 + a / 2) / a), b = std::min(255, (b * 255 + a / 2) / a);
                to[x] = {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
            }
        }
    }
}

} // namespace

void ReadTiff(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    // Must outlive `tif`, whose callbacks and error handler keep a pointer to it; being declared
    // first, it is destroyed last.
    TiffSource source{data, size, 0, {}};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) throw CTextException::OutOfMemory();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &source);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kLargestAllocation);
    // The "m" in the mode turns off memory mapping, so libtiff fetches the data through the read
    // and seek procedures.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("picture", "rm", &source, ReadProc, WriteProc, SeekProc,
                                                            CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tif) Fail(source, "the file cannot be opened");

    Layout l;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &l.extraCount, &l.extraKinds);
    // The photometric tag has no default, so a file without it is judged by its sample count:
    // three or more are taken as RGB, fewer as black-is-zero grey.
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (l.width == 0 || l.height == 0) Fail(source, "the picture has no size");

    const bool grey = l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
    const bool smallBits = l.bits == 1 || l.bits == 2 || l.bits == 4 || l.bits == 8;
    // With one sample per pixel, planar and chunky storage are the same, so the planar tag is
    // ignored.
    const bool contig = l.planar == PLANARCONFIG_CONTIG || l.samples == 1;
    // The direct paths take just the layouts they can unpack. White-is-zero grey with alpha, for
    // example, fails both tests and goes to libtiff's conversion.
    if (l.samples == 1 && smallBits && (grey || l.photometric == PHOTOMETRIC_PALETTE))
        ReadIndexed(tif.get(), source, l, out);
    else if (l.bits == 8 && contig && ((l.photometric == PHOTOMETRIC_RGB && l.samples >= 3) || (l.photometric == PHOTOMETRIC_MINISBLACK && l.samples == 2)))
        ReadChunky8(tif.get(), source, l, out);
    else
        ReadThroughRgba(tif.get(), source, l, out);
}
