#pragma once
#include "mapeditor/layer_tile_owner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class sdm_cPixels;
class sdm_cPixelsDx;
class CMapLayer;
class CTileMap;
struct CLayerCacheTile;

// A rectangle of the map view's content in pixels at a zoom (the content's top-left corner is
// (0, 0)), right and bottom exclusive.
struct CContentRect
{
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    CContentRect Intersected(const CContentRect& other) const;
    bool operator==(const CContentRect&) const = default;
};

// The shown map's visible layers already stacked: for each zoom the map view steps through, one
// picture of the content as CMapRenderer::DrawScrolled draws it (black where no layer shows,
// transparent like the layers), kept as square pieces of the shared tile pool that are drawn only
// when a copy needs them. A repaint then copies one picture instead of blending every layer, and
// a change is redrawn only where it lies.
//
// The picture learns what changed by comparing, at each Update, the map's visible entries with the
// ones it was drawn from: an entry added, removed, moved, shown, hidden, put in another place of
// the order or whose layer changed size is out of date over both its old and its new extent; an
// entry whose layer only changed cells is out of date over the cells its layer marked since (which
// a tile-set reload marks for every layer). Each zoom's picture keeps its own state, so a zoom
// comes back up to date the next time it is shown.
//
// At the zooms it serves, the map view draws every pixel of the content the same way wherever it is
// scrolled: that is what lets one picture serve every scroll position, pixel for pixel.
class CMapStackCache final : public CLayerTileOwner
{
public:
    // Pieces are the pool's tiles: this many pixels each way.
    static constexpr int64_t kTileSize = 256;
    // A piece partly out of date is redrawn in squares of this many pixels (a multiple of every
    // served zoom's block, so that each square is drawn exactly as the whole piece would be).
    static constexpr int64_t kRedrawSquare = 32;
    static constexpr uint32_t kZoomCount = 5;

    // The picture's index for zoom: 0 to 4 for 0.25, 0.5, 1, 2 and 4 (the zooms the wheel and the
    // keys step through), -1 for any other zoom, which the picture does not serve.
    static int32_t ZoomIndex(float zoom);

    CMapStackCache() = default;
    ~CMapStackCache();
    CMapStackCache(const CMapStackCache&) = delete;
    CMapStackCache& operator=(const CMapStackCache&) = delete;

    // Shows map (null: nothing). Another map than the one shown drops every picture. The map must
    // outlive its showing.
    void ShowMap(const CTileMap* map);
    const CTileMap* GetShownMap() const { return m_map; }

    // Brings the picture at zoom up to date with the shown map: pieces in memory are redrawn where
    // a change touches them (dropped when it covers them). Returns where the picture changed since
    // the last Update at that zoom (rectangles that may overlap); nothing at a zoom not served, and
    // nothing at the first Update of a zoom, whose picture is then drawn as it is needed.
    std::vector<CContentRect> Update(float zoom);

    // Blends area of the picture at zoom (as the last Update left it) onto target with area's
    // corner at (x, y), black transparent; what lies beyond target is left out. Pieces not in memory
    // are drawn first. False, the target possibly partly drawn, when the zoom is not served, the map
    // not shown, target is not a buffer of the display's format or a piece cannot be had: the caller
    // then draws the map another way.
    // With ground, the picture is laid on the pixels ground gives for each row of the target
    // (indexed by the target's columns) instead of on the target's own, which are then not read: one
    // pass where drawing the ground first and the picture over it would take two.
    using Ground = std::function<const void*(int32_t targetRow)>;
    bool Draw(sdm_cPixels& target, int32_t x, int32_t y, const CContentRect& area, float zoom,
              const Ground& ground = {});

    // Lets every piece go.
    void DropAll();
    uint32_t GetTileCountInMemory(float zoom) const;

    void Forget(uint32_t level, uint32_t slot) override;

private:
    // A visible entry as the picture was drawn from it.
    struct EntryState
    {
        uint64_t serial = 0;
        uint64_t revision = 0;
        int32_t x = 0, y = 0;
        int32_t width = 0, height = 0;
        CMapLayer* layer = nullptr; // only while comparing
        bool SamePlace(const EntryState& other) const
        {
            return serial == other.serial && x == other.x && y == other.y && width == other.width &&
                   height == other.height;
        }
    };
    struct Picture
    {
        std::unordered_map<uint32_t, CLayerCacheTile*> tiles;
        std::vector<EntryState> entries;
        bool known = false; // entries hold what the pieces were drawn from
    };

    std::vector<EntryState> VisibleEntries() const;
    static CContentRect Extent(const EntryState& entry, float zoom);
    void Invalidate(uint32_t level, const CContentRect& rect, float zoom);
    // The piece at (column, row), drawn whole when it is not in memory; null when none can be had.
    CLayerCacheTile* Tile(uint32_t level, uint32_t column, uint32_t row, float zoom);
    // Draws region (content pixels inside the piece at column, row) of the piece again; false when
    // the piece was taken back meanwhile.
    bool Redraw(uint32_t level, uint32_t column, uint32_t row, CLayerCacheTile* tile, const CContentRect& region,
                float zoom);
    void Release(uint32_t level, uint32_t slot);
    static uint32_t Slot(uint32_t column, uint32_t row) { return row << 16 | column; }

    const CTileMap* m_map = nullptr;
    unsigned m_depth = 0;
    Picture m_pictures[kZoomCount];
    // Where a part of a piece is drawn before it is copied into the piece.
    std::unique_ptr<sdm_cPixelsDx> m_scratch;
};
