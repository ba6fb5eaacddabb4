#pragma once
#include <cstdint>
#include <functional>
#include <string>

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

private:
    uint32_t m_bandRows = 0;
    Progress m_progress;
};
