#pragma once
#include "mapeditor/map_cell_rect.h"

#include <cstdint>

class sdm_cPixelsDx;

// Draws a layer's cells into a piece of its cached rendering. The layer implements it; the cache
// calls it for every piece it brings into memory and for every dirty region it redraws.
class CLayerBlockRenderer
{
public:
    // Draws cells (inside the layer) into tile, whose pixel (0, 0) is pixel (originX, originY) of
    // the whole-layer rendering shrunk by reduction (1, 2 or 4): empty cells black, every other cell
    // its 8x8 block, mirrored as its bits say, copied onto 8 / reduction pixels each way.
    virtual void RenderBlocks(sdm_cPixelsDx& tile, int32_t originX, int32_t originY, const CCellRect& cells,
                              int32_t reduction) = 0;

protected:
    ~CLayerBlockRenderer() = default;
};
