#pragma once
#include "mapeditor/picture_band.h"
#include "mapeditor/tile_map.h"

#include <cstdint>

class sdm_cPixels;
class sdm_cPixelsDx;

// What the map view shows, drawn the same way wherever it is needed (the Maps page's map view and
// qmtool render): a map is every visible entry of every field, field by field and entry by entry,
// each entry's layer at the entry's offset, later entries over earlier ones with black transparent.
// A layer shown on its own is drawn as a map of one visible entry at (0, 0). Entries that name no
// existing layer draw nothing. Layers are looked up by name at every draw, so the renderer never
// holds a layer that may have gone.
class CMapRenderer
{
public:
    CMapRenderer() = default;
    CMapRenderer(const CMapRenderer&) = delete;
    CMapRenderer& operator=(const CMapRenderer&) = delete;

    // Shows map (null: nothing). The map must outlive its showing.
    void ShowMap(const CTileMap* map) { m_shown = map; }
    // Shows the layer called name alone. False, showing nothing, when no layer has that name or
    // memory runs out.
    bool ShowLayer(const char* name);
    void ShowNothing() { m_shown = nullptr; }
    const CTileMap* GetShownMap() const { return m_shown; }

    // Size in pixels of the shown content at zoom; 0 x 0 when nothing is shown or zoom is not a
    // finite positive number. A size beyond 64 bits saturates (no picture is that large).
    uint64_t GetWidth(float zoom) const;
    uint64_t GetHeight(float zoom) const;

    // Draws the shown content onto target from its top-left corner at zoom. Offsets are scaled with
    // the layers, so a zoomed picture is the same map, only larger; the target clips what lies
    // beyond it, and entries wholly beyond it are not drawn at all, however far away. Nothing is
    // drawn at a zoom that is not a finite positive number.
    // With a band, target holds only those rows of the whole picture, drawn exactly as they are
    // in the whole picture.
    void Draw(sdm_cPixels& target, float zoom, const CPictureBand& band = {}) const;

    // Lets the shown layers' cached renderings go above row pictureRow of the picture at zoom (all
    // of them when pictureRow is beyond the picture), for pictures drawn band by band from the top.
    void DropCachesAbove(float zoom, uint64_t pictureRow) const;

    // The map view's drawing of map scrolled to (originX, originY), the position of the content's
    // top-left corner on target (zero or negative): every visible entry whose layer exists, in
    // drawing order, its layer scaled by zoom at its offset scaled and truncated (as Draw places
    // them) plus the origin, copied from the first of its blocks that reaches target. Where the
    // content lies therefore never depends on the scroll position; entries wholly beyond target are
    // not drawn at all.
    static void DrawScrolled(const CTileMap& map, sdm_cPixels& target, float zoom, int64_t originX, int64_t originY);

    // Makes target a 32-bit buffer of width x height cleared to black, the ground the content is
    // drawn on. False when the buffer cannot be made (no display, or not enough memory).
    static bool PrepareBlackTarget(sdm_cPixelsDx& target, unsigned width, unsigned height);

private:
    // Calls f(entry, layer) for every visible entry of the shown map whose layer exists, in drawing order.
    template <class F>
    void ForEachVisibleEntry(F&& f) const;

    const CTileMap* m_shown = nullptr;
    // Holds the one entry of a layer shown alone.
    CTileMap m_ownMap;
};
