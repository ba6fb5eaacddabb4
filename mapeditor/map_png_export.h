#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMapBandRenderer;
class CMapRenderer;

// Writes what a map renderer shows at a zoom as a PNG file, drawn band by band (CMapBandRenderer)
// straight into the PNG writer (CPngBandWriter), so that memory stays bounded whatever the size of
// the map. The file is indexed when every colour the map can show fits a palette of 256, else RGB.
class CMapPngExport
{
public:
    // Told the rows of the picture done so far and all its rows, after every band.
    using Progress = std::function<void(uint64_t done, uint64_t total)>;

    // Rows per band; 0 picks them from the picture's width (see CMapBandRenderer).
    void SetBandRows(uint32_t rows) { m_bandRows = rows; }
    void SetProgress(Progress progress) { m_progress = std::move(progress); }

    // Writes the picture to path. False with the reason in *error, leaving no file behind.
    bool Write(const CMapRenderer& renderer, float zoom, const std::string& path, std::string* error) const;

    // The palette of the picture (sorted raw values), or empty when it shows more than 256 colours.
    // The tile sets' colours and black tell at once when they are 256 or fewer; when they are a few
    // more (a tile set of 256 colours without black, whose black background may never show), the
    // picture is drawn once more to count the colours it really shows (*counted), reported as rows
    // done in the first of two passes.
    std::vector<uint32_t> ChoosePalette(CMapBandRenderer& bands, bool* counted) const;

private:
    uint32_t m_bandRows = 0;
    Progress m_progress;
};
