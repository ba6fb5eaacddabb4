#pragma once
#include "mapeditor/map_cell_rect.h"

#include <cstdint>

class sdm_cPixels;
class sdm_cPixelsDx;
class CLayerBlockRenderer;
struct CLayerCacheTile;

// The cached rendering of a layer: conceptually one pixel buffer of the whole layer (width x 8 by
// height x 8 pixels) whose transparent colour is black, but kept as square tiles of kTileSize
// pixels that are drawn from the cells only when a copy needs them, within the budget of the
// shared tile pool. Layers of 8192 x 8192 blocks therefore render with bounded memory, and a
// repaint touches only the tiles in view.
//
// Copy produces exactly the pixels that one scaled copy out of a whole-layer buffer would: it
// works out the same integer source and destination rectangles as the display library's copy
// (same clipping, same rounding) and picks every destination pixel's source pixel with the same
// nearest-pixel rule over the whole rectangle; only then is each source pixel looked up in its tile.
class CLayerCache
{
public:
    // 32 x 32 blocks per tile.
    static constexpr unsigned kTileSize = 256;

    CLayerCache() = default;
    ~CLayerCache();
    CLayerCache(const CLayerCache&) = delete;
    CLayerCache& operator=(const CLayerCache&) = delete;

    // Gives the whole rendering width x height pixels at depth (16 or 32). Every tile is dropped,
    // so the rendering starts black. False, leaving no geometry, when the size or depth is refused,
    // no display device exists or memory runs out.
    bool SetGeometry(unsigned width, unsigned height, unsigned depth);
    bool HasSize(unsigned width, unsigned height) const { return m_depth != 0 && m_width == width && m_height == height; }
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeight() const { return m_height; }
    unsigned GetDepth() const { return m_depth; }

    // Redraws cells in every tile that is in memory (tiles not in memory are drawn whole when needed).
    void Redraw(const CCellRect& cells, CLayerBlockRenderer& renderer);
    // Drops every tile, keeping the geometry.
    void DropTiles();

    // Scaled copy of the rendering's rectangle (srcX, srcY, srcW, srcH) onto (x, y, w, h) of target,
    // black being transparent: the display library's copy, with the tiles the copy reads brought
    // into memory through renderer. False, with the target possibly partly drawn, when a tile cannot
    // be had or the target is not a buffer of the rendering's pixel format; the caller then draws
    // another way.
    bool Copy(sdm_cPixels* target, float x, float y, float w, float h, float srcX, float srcY, float srcW,
              float srcH, CLayerBlockRenderer& renderer);

    // Tiles of this cache in memory now.
    uint32_t GetTileCountInMemory() const;

    // The pool takes a tile back.
    void Forget(uint32_t slot);

private:
    CLayerCacheTile* Tile(uint32_t column, uint32_t row, CLayerBlockRenderer& renderer);
    bool CopyTiles(sdm_cPixelsDx& target, uint8_t* bits, int32_t left, int32_t top, bool unscaledColumns,
                   CLayerBlockRenderer& renderer);
    CCellRect TileCells(uint32_t column, uint32_t row) const;

    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_depth = 0;
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    CLayerCacheTile** m_tiles = nullptr;
};
