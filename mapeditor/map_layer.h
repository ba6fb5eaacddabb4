#pragma once
#include "foundation/string_buf.h"
#include "mapeditor/layer_block_renderer.h"
#include "mapeditor/layer_cache.h"
#include "mapeditor/map_cell.h"
#include "mapeditor/map_cell_rect.h"

#include <cstdint>

class sdm_cPixels;
class CTileSet;

// A grid of cells measured in 8x8-pixel blocks, with its cached rendering. Each line is a separate
// array of width cells, so the lines can be handed to the workspace file and to plugins as they
// are. Grid operations never leave fewer than one line or column, and a failed one leaves the
// layer as it was.
//
// A line may be shared with the layer's undo snapshots (CMapLayerLine): taking a snapshot holds the
// lines instead of copying them, and the layer copies a shared line only when it is about to change
// it. Every write goes through that rule, so a snapshot never changes once taken, and a line the
// layer did not change since it was last shared costs nothing more. Writing can therefore run out
// of memory wherever a cell changes; the layer then says "ERROR : Not enough memory" and stays as it
// was.
//
// The rendering is rebuilt lazily: every change marks a rectangle of cells dirty, and the next Draw
// redraws what is dirty before copying the rendering onto its target, black being transparent.
class CMapLayer : private CLayerBlockRenderer
{
public:
    // The size dialogs allow up to 8192 blocks each way; larger layers are refused.
    static constexpr int32_t kMaxSide = 8192;

    CMapLayer();
    virtual ~CMapLayer();
    CMapLayer(const CMapLayer&) = delete;
    CMapLayer& operator=(const CMapLayer&) = delete;

    // Name back to "EmptyLayer", cells freed, size 0 x 0, rendering out of date.
    void Clear();

    const char* GetName() const { return m_name.TextOrEmpty(); }
    // False when memory runs out (the name is then unchanged).
    bool SetName(const char* name) { return m_name.Assign(name ? name : ""); }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The cells of line, width of them, to write to; null when line is outside the layer, or when
    // the line was shared and memory ran out copying it (with the memory message). The line stops
    // being shared here, so ask for it only to write, and read through the const overload (or
    // GetCell). Writing through it marks nothing dirty: whoever does so marks what it changed.
    CMapCell* GetLine(int32_t line);
    // The cells of line to read, or null when line is outside the layer.
    const CMapCell* GetLine(int32_t line) const { return InLayer(0, line) ? m_rows[line] : nullptr; }
    // The array of height line pointers, to read (null for a 0 x 0 layer).
    const CMapCell* const* GetLines() const { return m_rows; }
    // The cell at (column, line); an empty cell outside the layer.
    CMapCell GetCell(int32_t column, int32_t line) const;
    // Sets the cell and marks it dirty; false outside the layer (or when memory runs out).
    bool SetCell(int32_t column, int32_t line, const CMapCell& cell);

    // Makes the layer width x height cells whose lines are lines (height of them, each a
    // CMapLayerLine of width cells), held together with whoever holds them already instead of
    // copied. Marks dirty the lines that changed (all of them when the size changed). False,
    // changing nothing, for a size outside 1..kMaxSide
    // or a line of another width; false with "ERROR : Not enough memory" when memory runs out.
    bool ShareLines(int32_t width, int32_t height, const CMapCell* const* lines);

    // Changes the size to width x height keeping the anchor's point in place (0 top left, 1 top
    // centre, 2 top right, 3..5 middle, 6..8 bottom): columns and lines are added (empty) or removed
    // at the side the anchor leaves free, an odd difference of a centred side going to the right or
    // bottom. False, changing nothing, for a size outside 1..kMaxSide or an anchor outside 0..8; false
    // with "ERROR : Not enough memory" when memory runs out. Marks the whole new size dirty unless refused.
    bool Resize(int32_t width, int32_t height, int32_t anchor);
    // Inserts an empty column before column (at the right end when column is negative or past it).
    bool InsertColumn(int32_t column);
    // False when column is outside the layer or it is the only column.
    bool DeleteColumn(int32_t column);
    // Inserts an empty line before line (at the bottom when line is negative or past it).
    bool InsertLine(int32_t line);
    // False when line is outside the layer or it is the only line.
    bool DeleteLine(int32_t line);

    // Copies the width x height cells of source from (sourceColumn, sourceLine) to (column, line)
    // here; -1 for width or height means the source's. Cells that fall outside this layer or would
    // be read from outside the source are left out. With skipEmpty, empty source cells leave the
    // cells under them alone. Marks the copied rectangle dirty. False only for a null source (or
    // when memory runs out, changing nothing).
    bool Paste(const CMapLayer* source, int32_t column, int32_t line, int32_t sourceColumn, int32_t sourceLine,
               int32_t width, int32_t height, bool skipEmpty);

    // Makes this layer the blocks of tile set between pixels (x1, y1) and (x2, y2): (x2 - x1) / 8 by
    // (y2 - y1) / 8 cells, black blocks empty. The cells refer to the tile set by the index that
    // FindTileSetIndex gives for its name. False when the tile set is null or not registered.
    bool FillFromTileSet(const CTileSet* tileSet, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // Toggles mirror X of every cell and reverses every line (nothing when memory runs out).
    void MirrorHorizontally();
    // Toggles mirror Y of every cell and reverses the order of the lines (nothing when memory runs out).
    void MirrorVertically();

    // Marks cells (left, top) to (right, bottom), inclusive, for the next rebuild of the rendering.
    // Marks made before a rebuild add up. When the layer's pixel size changed, the rendering takes
    // the new size (at the current display's depth) and everything is marked.
    void MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void MarkAllDirty() { MarkDirty(0, 0, m_width - 1, m_height - 1); }
    // Redraws the dirty cells of the rendering, with the wait cursor shown. Nothing when the
    // rendering has no size (it then stays out of date).
    void RebuildCache();
    // Copies the layer onto target at (x, y), scaled by zoom, starting with the first column and line
    // scrolled to by (scrollX, scrollY) (zero or negative, in zoomed pixels); black is transparent.
    // Cells whose tile set is missing, or whose block lies outside it, draw nothing. Without a
    // rendering (no display, or a target of another pixel format) the cells are drawn one by one.
    // With a band, target holds only those rows of a taller picture and (x, y) is in that picture.
    void Draw(sdm_cPixels* target, int32_t x, int32_t y, int32_t scrollX, int32_t scrollY, float zoom,
              const CPictureBand& band = {});
    // Lets go of the cached rendering above row y of the layer's pixels (see CLayerCache::DropTilesAbove).
    void DropCacheAbove(unsigned y) { m_cache.DropTilesAbove(y); }

    // Every mark (MarkDirty) is one revision of the layer. The cells of the last kChangeLogSize marks
    // are kept, so that whoever draws from the layer at its own pace (the map's stacked picture) can
    // ask what changed since the revision it last saw and redraw only that.
    static constexpr uint32_t kChangeLogSize = 64;
    uint64_t GetRevision() const { return m_revision; }
    // The cells marked after revision, united into *changed (empty when nothing was marked). False
    // when that is no longer known (too many marks since, or the layer was cleared): anything of the
    // layer may then have changed.
    bool GetChangesSince(uint64_t revision, CCellRect* changed) const;
    // A number no other layer of the process ever has: a layer made where a destroyed one lay is
    // never taken for it.
    uint64_t GetSerial() const { return m_serial; }

    // Draws cells straight from the cells into tile, as they lie in the rendering (see
    // CLayerBlockRenderer): what the map's stacked picture is drawn from at the zooms the rendering
    // serves without scaling up, so that no rendering of the layer needs to be kept for it.
    void RenderBlocks(sdm_cPixelsDx& tile, int32_t originX, int32_t originY, const CCellRect& cells,
                      int32_t reduction) override;

    bool IsCacheValid() const { return m_cacheValid != 0; }
    const CCellRect& GetDirtyRect() const { return m_dirty; }
    const CLayerCache& GetCache() const { return m_cache; }

protected:
    explicit CMapLayer(const char* name);

private:
    bool InLayer(int32_t column, int32_t line) const
    {
        return column >= 0 && line >= 0 && column < m_width && line < m_height;
    }
    // Moves cell (c, l) to (c + shiftX, l + shiftY) in a width x height grid of empty cells.
    bool Reshape(int32_t width, int32_t height, int32_t shiftX, int32_t shiftY);
    // Makes the kept lines first..end-1 ready for width cells shifted by shiftX: a line of the
    // layer's own is widened in place (harmless should the reshape fail later); a shared one gets a
    // new line in *replacements (one entry per kept line, null where none is needed), filled when
    // the reshape goes ahead. Nothing to do when the columns stay as they are. False when memory
    // runs out, with everything undone.
    bool PrepareKeptLines(int32_t first, int32_t end, int32_t width, int32_t shiftX, CMapCell*** replacements);
    // Frees the replacements and gives widened lines their width back (narrowing cannot fail), so
    // that every line keeps the layer's width. Always false, for the reshape to return.
    bool UndoPreparedLines(int32_t first, int32_t end, CMapCell** replacements);
    // Gives lines first..end-1 to this layer alone, copying those it shares, so that they can be
    // written. False with the memory message when a copy cannot be made; the cells are the same
    // either way.
    bool Unshare(int32_t first, int32_t end);
    void FreeLines();
    void DrawCellByCell(sdm_cPixels* target, float x, float y, int32_t firstColumn, int32_t firstLine, float step);

    CStringBuf m_name;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CMapCell** m_rows = nullptr;
    CLayerCache m_cache;
    uint8_t m_cacheValid = 0;
    CCellRect m_dirty;
    uint64_t m_serial;
    uint64_t m_revision = 0;
    // Marks before this revision are not in the log.
    uint64_t m_firstLogged = 1;
    CCellRect m_changeLog[kChangeLogSize];
};
