#pragma once
#include "display/pixels_dx.h"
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
    CContentRect Translated(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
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
    // pass where drawing the ground first and the picture over it would take two. A large area is
    // laid on several threads at once, which ask ground for their rows at the same time.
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
    void Invalidate(uint32_t level, const CContentRect& rect);
    // The piece at (column, row), drawn whole when it is not in memory; null when none can be had.
    CLayerCacheTile* Tile(uint32_t level, uint32_t column, uint32_t row);
    // What one thread draws pieces with: an entry's blocks before they are laid on a piece, and a
    // row of them widened for a zoom above 1.
    struct Scratch
    {
        sdm_cPixelsDx cells{false, nullptr, true};
        std::vector<uint8_t> widened;
    };
    // Draws region (content pixels inside the piece at column, row) of the piece again, straight
    // from the cells of entries, block by block, with the pixels the layers' renderings give at that
    // zoom: those renderings are then never made for the picture, which spares the memory and the
    // time of one full picture per layer. False when a buffer cannot be drawn on. Touches nothing
    // but the piece and scratch, so that pieces can be drawn on several threads at once.
    bool Redraw(uint32_t level, uint32_t column, uint32_t row, CLayerCacheTile& tile, const CContentRect& region,
                const std::vector<EntryState>& entries, Scratch& scratch) const;
    // Lays scratch's blocks on rect of target, black transparent: target pixel (rect.left + i,
    // rect.top + j) takes block pixel ((fromX + i) >> shift, (fromY + j) >> shift).
    static bool BlendOnto(sdm_cPixelsDx& target, const CContentRect& rect, Scratch& scratch, int64_t fromX,
                          int64_t fromY, int32_t shift);
    // Makes count scratches ready for the current depth; false when memory runs out.
    bool PrepareScratch(unsigned count);
    // Draws the pieces of rect at level that are not in memory, one share of them on each of the
    // process's threads. Pieces that cannot be had are left to be drawn one by one.
    void DrawMissing(uint32_t level, const CContentRect& rect);
    void Release(uint32_t level, uint32_t slot);
    static uint32_t Slot(uint32_t column, uint32_t row) { return row << 16 | column; }

    const CTileMap* m_map = nullptr;
    unsigned m_depth = 0;
    Picture m_pictures[kZoomCount];
    // One for each thread that draws pieces at once.
    std::vector<std::unique_ptr<Scratch>> m_scratch;
};
