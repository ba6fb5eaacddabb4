/*
 * Turns a PCX file into a picture record with its own arrays and can tidy the palette. The load
 * checks the path and extension, lets the PCX reader decode, then hands over to fromPcx, which
 * copies the scan lines, builds the palette and merges before it sorts. That work is done on a
 * local record which reaches m_picture only at the end, so a failure in fromPcx leaves an empty
 * record there. Palette entry 0 takes the colour key if one is given, so it is neither merged with
 * another entry nor moved by the sort.
 */
#include "display/picture_loader.h"

#include "display/pcx_file.h"
#include "foundation/file_closer.h"
#include "foundation/split_path.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {
inline std::uint32_t Red(std::uint32_t e) { return e & 0xFF; }
inline std::uint32_t Green(std::uint32_t e) { return (e >> 8) & 0xFF; }
inline std::uint32_t Blue(std::uint32_t e) { return (e >> 16) & 0xFF; }
// The top byte is ignored, so entries that differ only there count as equal.
inline bool SameColour(std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// Renumbers every pixel through map (old index -> new index).
void Renumber(sdm_cPicture& p, const std::uint8_t* map)
{
    // At 8 bits per pixel the pitch equals the width, so n counts pixels as well as bytes.
    const std::size_t n = static_cast<std::size_t>(p.pitch) * static_cast<std::size_t>(p.height);
    for (std::size_t i = 0; i < n; ++i) p.pixels[i] = map[p.pixels[i]];
}
} // namespace

const char* const sdm_cPictureLoader::kTooLargeText =
    "Picture too large (more than 16384 pixels on a side or 268435456 pixels)";
static_assert(sdm_cPicture::kMaxSide == 16384 && sdm_cPicture::kMaxPixels == 268435456,
              "the text gives the limits of sdm_cPicture");

sdm_cPictureLoader::sdm_cPictureLoader() : m_errorText("No error") {}

bool sdm_cPictureLoader::fail(const char* text)
{
    m_errorText.Assign(text);
    return false;
}

bool sdm_cPictureLoader::load(const char* path, bool sortPalette, bool mergePalette, const std::uint32_t* key)
{
    if (!path) return fail("Invalid parameter");
    CFilePtr file(std::fopen(path, "rb")); // held until the load ends
    if (!file) return fail("Can't open file");
    CStringBuf directory, name, extension;
    if (!SplitPath(path, directory, name, extension) || extension.Find("pcx", 0, 0) < 0)
        return fail("Unknown file format");
    sdm_cPcxFile pcx;
    const int result = pcx.read(path);
    // The size refusal has its own text, so it is told apart before the other non-zero results.
    if (result == sdm_cPcxFile::kTooLarge) return fail(kTooLargeText);
    if (result != 0) return fail("Can't load as pcx file");
    return fromPcx(pcx, sortPalette, mergePalette, key);
}

bool sdm_cPictureLoader::fromPcx(const sdm_cPcxFile& pcx, bool sortPalette, bool mergePalette, const std::uint32_t* key)
{
    // Forgets the previous record without freeing it, since its arrays belong to the caller.
    m_picture = sdm_cPicture();
    sdm_cPicture p;
    p.width = pcx.getWidth();
    p.height = pcx.getHeight();
    const int bits = pcx.getBitsPerPixel();
    p.pitch = (bits / 8) * p.width;
    const std::size_t lineBytes = pcx.getScanLineBytes();
    const std::size_t rowBytes = static_cast<std::size_t>(p.pitch);
    // The size test keeps the row copy below from reading past the decoded data.
    if (p.width <= 0 || p.height <= 0 || pcx.getDataSize() < lineBytes * static_cast<std::size_t>(p.height))
        return fail("Can't load as pcx file");
    // Tile pictures need 256 colours: several planes (24-bit colour) carry no palette. Checked
    // before anything is allocated for them.
    const bool paletted = bits == 8 && pcx.getPlanes() == 1;
    if (!paletted && !(bits == 32 && pcx.getPlanes() == 1)) return fail("Pcx format not handled");
    // The reader refused sizes beyond the picture limits, so the rows take at most kMaxBytes.
    p.pixels = static_cast<std::uint8_t*>(std::calloc(rowBytes * static_cast<std::size_t>(p.height), 1));
    if (!p.pixels) return fail("Not enough memory");
    // Row i is the start of scan line i; a header whose lines are shorter than its width leaves
    // the rest of the row black rather than reading the next line.
    const std::size_t take = rowBytes < lineBytes ? rowBytes : lineBytes;
    for (std::int32_t i = 0; i < p.height; ++i)
        std::memcpy(p.pixels + static_cast<std::size_t>(i) * rowBytes, pcx.getData() + static_cast<std::size_t>(i) * lineBytes, take);

    if (paletted) {
        p.bitsPerPixel = 8;
        const std::size_t n = rowBytes * static_cast<std::size_t>(p.height);
        std::uint8_t largest = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (p.pixels[i] > largest) largest = p.pixels[i];
        // Index 255 gives 256 entries, which is why the count needs 16 bits. A picture of zeros
        // still gets one entry, so malloc is not asked for zero bytes.
        p.paletteCount = static_cast<std::uint16_t>(largest + 1);
        p.palette = static_cast<std::uint32_t*>(std::malloc(p.paletteCount * sizeof(std::uint32_t)));
        if (!p.palette) {
            // The record is not in m_picture yet, so its pixels would leak without this.
            p.freeAndReset();
            return fail("Not enough memory");
        }
        const std::uint8_t* filePalette = pcx.getPalette();
        for (unsigned k = 0; k < p.paletteCount; ++k)
            p.palette[k] = filePalette[3 * k] | filePalette[3 * k + 1] << 8 | filePalette[3 * k + 2] << 16;
        // The key has red and blue the other way round from the palette: 0xFF8000 becomes
        // 0x0080FF.
        if (key) p.palette[0] = ((*key >> 16) & 0xFF) | (((*key >> 8) & 0xFF) << 8) | ((*key & 0xFF) << 16);
    } else {
        p.bitsPerPixel = 32;
    }
    // The class name is needed because the parameters hide the methods of the same names. A 32-bit
    // picture has a paletteCount of 0 and skips both steps.
    if (mergePalette && p.paletteCount > 0) sdm_cPictureLoader::mergePalette(p);
    if (sortPalette && p.paletteCount > 0) sdm_cPictureLoader::sortPalette(p);
    m_picture = p;
    return true;
}

// Renumbers the pixels twice: first onto the kept duplicates, then onto the closed-up palette.
// With colours K, A, B, A, all in use, index 3 becomes 1 and the count drops from 4 to 3.
void sdm_cPictureLoader::mergePalette(sdm_cPicture& p)
{
    const unsigned count = p.paletteCount;
    std::uint8_t map[256];
    std::iota(map, map + 256, 0);
    // Duplicates go to the lowest entry of the same colour; entry 0 takes no part.
    for (unsigned k = 2; k < count; ++k)
        for (unsigned j = 1; j < k; ++j)
            if (SameColour(p.palette[j], p.palette[k])) {
                // The search meets the lowest match first, and that entry maps to itself, so one
                // renumbering is enough.
                map[k] = static_cast<std::uint8_t>(j);
                break;
            }
    Renumber(p, map);
    // Compaction: the entries still used move to the front in their order.
    bool used[256] = {};
    const std::size_t n = static_cast<std::size_t>(p.pitch) * static_cast<std::size_t>(p.height);
    for (std::size_t i = 0; i < n; ++i) used[p.pixels[i]] = true;
    unsigned next = 0;
    for (unsigned k = 0; k < count; ++k)
        if (used[k]) {
            map[k] = static_cast<std::uint8_t>(next);
            // next is at most k, so this overwrites no entry that is still to be read.
            p.palette[next++] = p.palette[k];
        }
    for (unsigned k = next; k < count; ++k) p.palette[k] = 0xFFFFFF;
    Renumber(p, map);
    p.paletteCount = static_cast<std::uint16_t>(next);
}

// Orders a list of indexes from dark to bright, then moves the entries and renumbers the pixels to
// match, so the picture looks the same.
void sdm_cPictureLoader::sortPalette(sdm_cPicture& p)
{
    const unsigned count = p.paletteCount;
    if (count < 3) return;
    auto brightness = [](std::uint32_t e) {
        const double r = Red(e), g = Green(e), b = Blue(e);
        // Green counts double: pure green scores about 361, pure red or blue 255.
        return std::sqrt(r * r + 2 * g * g + b * b);
    };
    // order[k]: the old index of the entry now at k. Bubble sort, entry 0 fixed.
    std::uint8_t order[256];
    std::iota(order, order + 256, 0);
    bool swapped = true;
    for (unsigned pass = 0; swapped && pass < count - 1; ++pass) {
        swapped = false;
        // The strict comparison leaves equally bright entries in their order and lets the passes
        // come to an end.
        for (unsigned k = 1; k + 1 < count; ++k)
            if (brightness(p.palette[order[k + 1]]) < brightness(p.palette[order[k]])) {
                std::swap(order[k], order[k + 1]);
                swapped = true;
            }
    }
    std::uint32_t sorted[256];
    std::uint8_t map[256];
    std::iota(map, map + 256, 0);
    for (unsigned k = 0; k < count; ++k) {
        sorted[k] = p.palette[order[k]];
        // map is the inverse of order: with order[1] = 3, old index 3 becomes 1.
        map[order[k]] = static_cast<std::uint8_t>(k);
    }
    std::memcpy(p.palette, sorted, count * sizeof(std::uint32_t));
    Renumber(p, map);
}
