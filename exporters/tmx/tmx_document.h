#pragma once
#include "map_contents.h"

#include <cstdint>
#include <string>

class CTileSetCatalog;

// The TMX text of one map: orthogonal, 8x8 tiles, every tile set of the export embedded, one tile
// layer per entry with its cells as CSV global ids.
class CTmxDocument
{
public:
    CTmxDocument(int32_t widthInBlocks, int32_t heightInBlocks, const CTileSetCatalog& tileSets);

    // Adds entry's layer, named after it, at the entry's pixel offset, hidden when the entry is.
    // Returns the number of its cells Tiled cannot show, which are written empty.
    int64_t AddLayer(const CMapContents::Entry& entry);

    std::string Text() const;

private:
    std::string TileSetsText() const;
    int64_t AppendCells(const QmPlugin::CQMLayerInfo& layer);

    int32_t m_width, m_height;
    const CTileSetCatalog& m_tileSets;
    int32_t m_layerCount = 0;
    std::string m_layers;
};
