/*
 * Gives display tests direct access to stored pixel values and builds PCX files in memory. The
 * pixel helpers all go through RawPixel and SetRawPixel, while BuildPcx joins header, picture data
 * and palette from a recipe whose fields may be deliberately odd.
 */
#include "tests/display/display_test_support.h"

#include <cstring>

// Rows are found by the pitch in bytes, which may exceed the visible width. Any depth other than
// 16 is read as 32 bits, and coordinates are not checked.
std::uint32_t RawPixel(const sdm_cPixelsDx& pixels, unsigned x, unsigned y)
{
    const std::uint8_t* row = pixels.m_pddSurface->Bits() + static_cast<std::size_t>(y) * pixels.getPitch();
    return pixels.getBitsPerPixel() == 16 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                          : reinterpret_cast<const std::uint32_t*>(row)[x];
}

void SetRawPixel(sdm_cPixelsDx& pixels, unsigned x, unsigned y, std::uint32_t value)
{
    std::uint8_t* row = pixels.m_pddSurface->Bits() + static_cast<std::size_t>(y) * pixels.getPitch();
    if (pixels.getBitsPerPixel() == 16)
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(value);
    else
        reinterpret_cast<std::uint32_t*>(row)[x] = value;
}

std::vector<std::uint32_t> RawPixels(const sdm_cPixelsDx& pixels)
{
    std::vector<std::uint32_t> all;
    for (unsigned y = 0; y < pixels.getHeight(); ++y)
        for (unsigned x = 0; x < pixels.getWidth(); ++x) all.push_back(RawPixel(pixels, x, y));
    return all;
}

// Counts from 1, so no pixel keeps a plain 0: at width 4, pixel (1, 2) gets 10. A 16-bit surface
// keeps only the low 16 bits.
void NumberPixels(sdm_cPixelsDx& pixels)
{
    for (unsigned y = 0; y < pixels.getHeight(); ++y)
        for (unsigned x = 0; x < pixels.getWidth(); ++x) SetRawPixel(pixels, x, y, 1 + x + y * pixels.getWidth());
}

std::vector<std::uint8_t> EncodeRunLength(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 63) ++run;
        // A lone byte from 0xC0 up would read as a count, so 0xC5 becomes C1 C5. A hundred equal
        // bytes split into runs of 63 and 37.
        if (run > 1 || bytes[i] >= 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 + run));
            out.push_back(bytes[i]);
        } else {
            out.push_back(bytes[i]);
        }
        i += run;
    }
    return out;
}

std::string BuildPcx(const PcxRecipe& s)
{
    std::vector<std::uint8_t> h(128, 0);
    // Stores the low byte first: 320 becomes 40 01 in hex.
    auto word = [&](int at, int v) {
        h[at] = static_cast<std::uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    };
    h[0] = s.manufacturer;
    h[1] = static_cast<std::uint8_t>(s.version);
    h[2] = s.encoding;
    h[3] = static_cast<std::uint8_t>(s.bitsPerPixel);
    word(4, s.xmin);
    word(6, s.ymin);
    word(8, s.xmax);
    word(10, s.ymax);
    h[65] = s.planes;
    word(66, s.bytesPerLine ? s.bytesPerLine : s.xmax - s.xmin + 1);
    std::string out(h.begin(), h.end());
    // Raw data wins over lines and is written as given, even when the header announces run
    // lengths.
    std::vector<std::uint8_t> data = !s.rawData.empty() ? s.rawData : s.encoding == 1 ? EncodeRunLength(s.lines) : s.lines;
    out.append(data.begin(), data.end());
    if (s.paletteBlock) {
        out.push_back(static_cast<char>(s.paletteMarker));
        std::vector<std::uint8_t> pal = s.palette;
        if (pal.empty())
            for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
        // Shorter palettes are filled up with black, longer ones cut to 256 colours.
        pal.resize(768, 0);
        out.append(pal.begin(), pal.end());
    }
    return out;
}
