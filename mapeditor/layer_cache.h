#pragma once
#include "mapeditor/layer_tile_owner.h"
#include "mapeditor/map_cell_rect.h"
#include "mapeditor/picture_band.h"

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
// takes its integer source and destination rectangles and every destination pixel's source pixel
// from the display library's copy geometry (display/copy_geometry.h), the very rules of that
// library's own copy, over the whole rectangle; only then is each source pixel looked up in its tile.
//
// Zoomed out by 2 or 4 (each way, in whole pixels), such a copy reads only every second or fourth
// pixel of every second or fourth row, always at the same offset inside each 2x2 or 4x4 square. For
// those copies the cache keeps reduced tiles that hold just those pixels, each drawn from the cells
// by the display library's own scaled copy of the 8x8 blocks, so that a zoomed-out view needs no
// more memory and no more reading than a view at zoom 1, and still shows the same pixels.
class CLayerCache final : public CLayerTileOwner
{
public:
    // 32 x 32 blocks per full-size tile.
    static constexpr unsigned kTileSize = 256;
    // Levels of reduction: 1 (full size), 2 and 4.
    static constexpr uint32_t kLevels = 3;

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
    // Drops the tiles of every level that lie wholly above row y of the whole rendering (a picture
    // drawn top to bottom no longer needs them).
    void DropTilesAbove(unsigned y);

    // Scaled copy of the rendering's rectangle (srcX, srcY, srcW, srcH) onto (x, y, w, h) of target,
    // black being transparent: the display library's copy, with the tiles the copy reads brought
    // into memory through renderer. False, with the target possibly partly drawn, when a tile cannot
    // be had or the target is not a buffer of the rendering's pixel format; the caller then draws
    // another way. With a band, (x, y, w, h) are in the whole picture the band belongs to: the copy is
    // clipped against that picture and only the rows the target holds are drawn.
    bool Copy(sdm_cPixels* target, float x, float y, float w, float h, float srcX, float srcY, float srcW,
              float srcH, CLayerBlockRenderer& renderer, const CPictureBand& band = {});

    // Tiles of this cache in memory now, of every level (or of one level).
    uint32_t GetTileCountInMemory() const;
    uint32_t GetTileCountInMemory(uint32_t level) const;

    // The pool takes a tile back.
    void Forget(uint32_t level, uint32_t slot) override;

private:
    struct Level
    {
        uint32_t columns = 0;
        uint32_t rows = 0;
        CLayerCacheTile** tiles = nullptr;
        uint32_t firstHeld = 0; // no tile lies in a row above it
    };

    CLayerCacheTile* Tile(uint32_t level, uint32_t column, uint32_t row, CLayerBlockRenderer& renderer);
    CCellRect TileCells(uint32_t level, uint32_t column, uint32_t row) const;
    bool CopyTiles(uint32_t level, sdm_cPixelsDx& target, uint8_t* bits, int32_t left, int32_t top,
                   bool unscaledColumns, CLayerBlockRenderer& renderer);
    void FreeLevels();

    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_depth = 0;
    Level m_levels[kLevels];
};
