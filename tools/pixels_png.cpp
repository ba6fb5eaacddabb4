/*
 * Saves a display buffer as a PNG, converting one band of rows at a time into a vector that is
 * reused. WritePixelsAsPng opens the writer first, then the buffer for reading; ReadRgb fills the
 * band through Rgb and the writer takes it. Finish runs only when all bands were written.
 */
#include "tools/pixels_png.h"

#include "display/pixels_dx.h"
#include "picture/png_band_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Rows converted and handed to the PNG writer at a time.
constexpr unsigned kBandRows = 64;

// A raw pixel as 0xRRGGBB, whatever the buffer's masks: each component widened to 8 bits.
uint32_t Rgb(const sdm_cPixelsDx& pixels, uint32_t value)
{
    // A full component converted to a pixel sets just that component's bits, which makes it the
    // mask.
    const uint32_t masks[3] = {pixels.redToPixel(0xFF), pixels.greenToPixel(0xFF), pixels.blueToPixel(0xFF)};
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const unsigned shift = unsigned(__builtin_ctz(masks[c]));
        const unsigned bits = unsigned(__builtin_popcount(masks[c]));
        const uint32_t raw = (value & masks[c]) >> shift;
        // A narrow component repeats its top bits below, so full stays full: of 5 bits, 0x1F gives
        // 0xF8 | 0x07 = 0xFF and 0x10 gives 0x80 | 0x04 = 0x84.
        rgb = rgb << 8 | (bits >= 8 ? raw : (raw << (8 - bits)) | (raw >> (2 * bits - 8)));
    }
    return rgb;
}

// Rows top .. top + rows - 1 of the buffer (bits, as drawBegin gives it) as 0xRRGGBB values.
void ReadRgb(const sdm_cPixelsDx& pixels, const uint8_t* bits, unsigned top, unsigned rows, std::vector<uint32_t>* out)
{
    const unsigned width = pixels.getWidth();
    out->resize(size_t(width) * rows);
    for (unsigned y = 0; y < rows; ++y) {
        // Rows lie getPitch() bytes apart, which need not equal the bytes of width pixels.
        const uint8_t* row = bits + size_t(top + y) * pixels.getPitch();
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t value = pixels.getBitsPerPixel() == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                                   : reinterpret_cast<const uint16_t*>(row)[x];
            (*out)[size_t(y) * width + x] = Rgb(pixels, value);
        }
    }
}

} // namespace

bool WritePixelsAsPng(sdm_cPixelsDx& pixels, const std::string& path, std::string* error)
{
    const unsigned width = pixels.getWidth(), height = pixels.getHeight();
    CPngBandWriter writer;
    if (!writer.Open(path, width, height, 0xFF0000, 0xFF00, 0xFF, {}, error)) return false;
    const auto* bits = static_cast<const uint8_t*>(pixels.drawBegin());
    if (!bits) {
        *error = "the picture cannot be read back";
        return false;
    }
    std::vector<uint32_t> band;
    bool ok = true;
    for (unsigned top = 0; ok && top < height; top += kBandRows) {
        // The last band may be shorter: 150 rows go out as 64, 64 and 22.
        const unsigned rows = std::min(kBandRows, height - top);
        ReadRgb(pixels, bits, top, rows, &band);
        ok = writer.WriteRows(band.data(), width, rows, error);
    }
    // A failed band ends the loop rather than returning, so that drawEnd still follows drawBegin.
    pixels.drawEnd();
    return ok && writer.Finish(error);
}
