#include "mapeditor/map_png_export.h"

#include "mapeditor/map_band_renderer.h"
#include "picture/png_band_writer.h"

#include <algorithm>

namespace {

// Beyond this many colours in the tile sets, a picture is not drawn to count the colours it shows.
constexpr size_t kMostColoursCounted = 4096;

} // namespace

std::vector<uint32_t> CMapPngExport::ChoosePalette(CMapBandRenderer& bands, bool* counted) const
{
    std::vector<uint32_t> candidates;
    *counted = false;
    if (bands.CollectColours(256, &candidates)) return candidates;
    if (!bands.CollectColours(kMostColoursCounted, &candidates)) return {};
    *counted = true;
    // Which colours the picture shows, marked band by band in a bitmap of every 24-bit colour;
    // stops at the 257th.
    const uint32_t shifts[3] = {uint32_t(__builtin_ctz(bands.GetRedMask())), uint32_t(__builtin_ctz(bands.GetGreenMask())),
                                uint32_t(__builtin_ctz(bands.GetBlueMask()))};
    const auto key = [&](uint32_t value) {
        return (value >> shifts[0] & 0xFF) << 16 | (value >> shifts[1] & 0xFF) << 8 | (value >> shifts[2] & 0xFF);
    };
    std::vector<uint64_t> shown(size_t(1) << 18, 0);
    size_t count = 0;
    std::string error;
    const bool fits = bands.Render(
        [&](const CMapBandRenderer::Band& band) {
            for (uint32_t r = 0; r < band.rows; ++r) {
                const uint32_t* row = band.pixels + r * band.pitch;
                for (uint32_t x = 0; x < band.width; ++x) {
                    const uint32_t k = key(row[x]);
                    const uint64_t bit = uint64_t(1) << (k & 63);
                    count += (shown[k >> 6] & bit) == 0;
                    shown[k >> 6] |= bit;
                }
            }
            if (m_progress) m_progress(uint64_t(band.top) + band.rows, 2 * bands.GetHeight());
            return count <= 256;
        },
        &error);
    if (!fits) return {};
    std::vector<uint32_t> palette;
    for (uint32_t value : candidates)
        if (shown[key(value) >> 6] >> (key(value) & 63) & 1) palette.push_back(value);
    return palette;
}

bool CMapPngExport::Write(const CMapRenderer& renderer, float zoom, const std::string& path, std::string* error) const
{
    CMapBandRenderer bands(renderer, zoom);
    bands.SetBandRows(m_bandRows);
    bool counted = false;
    const std::vector<uint32_t> palette = ChoosePalette(bands, &counted);
    // When the colours were counted, the progress goes on from half way.
    const uint64_t passes = counted ? 2 : 1;
    CPngBandWriter writer;
    bool opened = false;
    const bool ok = bands.Render(
        [&](const CMapBandRenderer::Band& band) {
            // Opened with the first band, so that a picture that cannot be drawn leaves no file.
            if (!opened && !writer.Open(path, band.width, uint32_t(bands.GetHeight()), bands.GetRedMask(),
                                        bands.GetGreenMask(), bands.GetBlueMask(), palette, error))
                return false;
            opened = true;
            if (!writer.WriteRows(band.pixels, band.pitch, band.rows, error)) return false;
            if (m_progress)
                m_progress((passes - 1) * bands.GetHeight() + band.top + band.rows, passes * bands.GetHeight());
            return true;
        },
        error);
    if (!ok) {
        writer.Abort();
        return false;
    }
    return writer.Finish(error);
}
