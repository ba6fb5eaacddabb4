#pragma once
#include "map_contents.h"

#include <cstdint>
#include <string>

class CTileSetCatalog;

// The TMX text of one map: orthogonal, 8x8 tiles, fixed size, every tile set of the export
// embedded, one tile layer per entry that shows part of the map, each of the map's size with its
// cells as CSV global ids.
class CTmxDocument
{
public:
    CTmxDocument(int32_t widthInBlocks, int32_t heightInBlocks, const CTileSetCatalog& tileSets);

    // Adds entry's layer, named after it, hidden when the entry is: its cells at the entry's
    // offset in whole blocks, the rest of the offset as the layer's pixel offset; cells outside
    // the map are left out, and so is an entry that shows nothing of the map. False, adding
    // nothing, when the map's layers would hold more cells than a TMX file of this exporter may.
    bool AddLayer(const CMapContents::Entry& entry);

    // The number of cells written empty because Tiled cannot show their blocks.
    int64_t UnshownCells() const { return m_unshown; }
    std::string Text() const;

private:
    std::string TileSetsText() const;
    void AppendCells(const CMapContents::Entry& entry);
    void AppendLine(const QmPlugin::CMapCell* cells, int32_t first, int32_t count);

    int32_t m_width, m_height;
    const CTileSetCatalog& m_tileSets;
    int32_t m_layerCount = 0;
    int64_t m_cells = 0, m_unshown = 0;
    std::string m_layers;
};
