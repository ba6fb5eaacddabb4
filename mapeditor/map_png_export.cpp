#include "mapeditor/map_png_export.h"

#include "mapeditor/map_band_renderer.h"
#include "mapeditor/png_band_writer.h"

#include <vector>

bool CMapPngExport::Write(const CMapRenderer& renderer, float zoom, const std::string& path, std::string* error) const
{
    CMapBandRenderer bands(renderer, zoom);
    bands.SetBandRows(m_bandRows);
    std::vector<uint32_t> palette;
    if (!bands.CollectColours(256, &palette)) palette.clear();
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
            if (m_progress) m_progress(uint64_t(band.top) + band.rows, bands.GetHeight());
            return true;
        },
        error);
    if (!ok) {
        writer.Abort();
        return false;
    }
    return writer.Finish(error);
}
