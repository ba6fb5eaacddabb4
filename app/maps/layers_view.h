#pragma once
#include "app/shell/checker_painter.h"
#include "app/maps/tile_canvas_view.h"
#include "display/pixels_dx.h"
#include "mapeditor/map_stack_cache.h"
#include "mapeditor/tile_map.h"

#include <cstdint>
#include <memory>
#include <tuple>

class CMapFieldEntry;
class CMapPageLogic;

// The right-hand pane of the Maps page ("LayersView"), where the user paints. It shows the current
// map (every visible entry of every field, stacked) or, after a layer was selected on its own, that
// layer alone; the layer being edited is the shown map's active entry's. A left drag with a brush
// stamps it into that layer and the release records the stroke as one undo step; without a brush
// the drag draws a rubber band that captures a brush (paint mode), cuts (cut mode) or clears
// (clear mode) the blocks under it. Lines and columns are inserted and deleted under the mouse
// pointer with the keys C and L (Shift deletes; held with Ctrl or Alt they edit nothing).
//
// Entries are drawn at their offsets scaled with the layers and scrolled with them, and every edit
// lands in the active layer's cell that is drawn under the pointer, whatever the entry's offset.
//
// At the zooms the wheel steps through, the content comes from the shown map's stacked picture
// (CMapStackCache), which holds the visible layers already stacked: a paint copies the part it
// repaints from it, and an edit repaints only the part of the picture it changed. At any other
// zoom, or when the picture cannot be had, the layers are drawn one by one, with the same pixels.
class CLayersView : public CTileCanvasView
{
    Q_OBJECT

public:
    static constexpr const char* kNothingTitle = "Map and Layers view";
    // The pane's own commands, from its popup menu and its keys.
    enum Command : int32_t {
        kCmdInsertLine = 106,
        kCmdDeleteLine = 107,
        kCmdInsertColumn = 108,
        kCmdDeleteColumn = 109,
    };

    explicit CLayersView(CMapPageLogic& page, QWidget* parent = nullptr);

    // 0 paint, 1 cut, 2 clear (MapViewMode). A change shows the mode's cursor and drops the current brush.
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode);
    // The mode's cursor: a cross for painting (and for cutting with a brush), scissors for cutting,
    // the clear cursor for clearing.
    void UpdateCursor();
    // The active layer's cell under a client position into the cursor cell; false (cursor cell
    // -1, -1) when the position is not over one of its cells.
    bool HitTestActiveLayer(QPoint client);
    QPoint GetCursorCell() const { return QPoint(m_cursorColumn, m_cursorLine); }
    // The map shown now: the current map, the pane's own map holding the layer shown alone, or null.
    CTileMap* GetShownMap() const;
    // The shown map changed its entries (added, moved, shown or hidden): its extent is taken again
    // and the view repaints.
    void RefreshShownMap();

    // The commands of the popup menu, the keys and the Maps menu (modes, "Change layer size...").
    void HandleCommand(int32_t commandId) override;

protected:
    void DrawContent(sdm_cPixels& buffer) override;
    bool ScrollsByMoving(QPoint delta, QRegion& inPlace) const override;
    void OnSelection(int x1, int y1, int x2, int y2) override;
    void OnBrushAt(CMapBrush& brush, int x, int y) override;
    QString Title() override;
    void OnNotice(const CMapNoticeEvent& notice) override;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The shown map's active entry with its layer, when that layer exists.
    struct ActiveEntry
    {
        CMapFieldEntry* entry = nullptr;
        CMapLayer* layer = nullptr;
    };
    ActiveEntry FindActiveEntry() const;
    // The cell holding map pixel (x, y) of a layer placed at offset (pixels).
    static QPoint CellOf(QPoint offset, int x, int y);
    // Where the active layer lies in the shown map: its entry's offset when the shown map holds it.
    QPoint ActiveLayerOffset() const;
    // The map's width and height in pixels at the zoom.
    QSize ZoomedMapSize(const CTileMap& map) const;
    // Where the checkerboard lies: over the map's extent, less one pixel at the right and bottom
    // edges when the map is larger than the client area (empty without a map).
    QRect BoardRect(const CTileMap* map) const;
    // Black around the board and the checkerboard on it, within the paint's area. The checkerboard's
    // cells lie on the content's blocks and scroll with them, so that what is shown can be moved.
    void DrawBackground(sdm_cPixels& buffer, const QRect& board);
    // The rows of that ground in m_ground, made again when the zoom, the board's width, the
    // checkerboard's phase across or the buffer changed; false when they cannot be made.
    bool PrepareGround(const sdm_cPixels& buffer, const QRect& board);
    // Brings the stacked picture up to date with the shown map and repaints where it changed (the
    // whole client area at a zoom the picture does not serve).
    void UpdateChangedContent();
    // A rectangle of the content in client coordinates.
    QRect ClientRect(const CContentRect& content) const;
    // Stamping with no active entry: a new layer through the page's dialogs, entered in the shown map.
    void AddNewLayerToShownMap(CTileMap& map);
    void ShowLayersMenu(QPoint client);
    bool IsCursorCellValid() const;
    // Insert or delete the line or column of the cursor cell in the active layer.
    void EditUnderCursor(int32_t commandId);
    void ShowMapContent(CTileMap* map);

    CMapPageLogic& m_page;
    CTileMap* m_shownMap = nullptr;
    // Holds one entry for the layer shown alone.
    CTileMap m_ownMap;
    int32_t m_cursorColumn = -1;
    int32_t m_cursorLine = -1;
    int32_t m_mode = 0;
    CCheckerPainter m_checker;
    CMapStackCache m_stack;
    std::unique_ptr<sdm_cPixelsDx> m_ground;
    std::tuple<unsigned, unsigned, int, int, int> m_groundKey{};
    // A stroke whose starting point could not be kept stamps nothing more and records nothing.
    bool m_strokeRefused = false;
    // The layer's starting point was taken for the stroke under way: it is taken once, before the
    // stroke's first stamp, and the stroke is recorded on release only when it stamped.
    bool m_strokeBegun = false;
};
