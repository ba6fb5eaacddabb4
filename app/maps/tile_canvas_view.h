#pragma once
#include "app/shell/grid_painter.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class CMapBrush;
class CMapLayer;
class CMapNoticeEvent;
class QKeyEvent;
class QMenu;
class QScrollBar;
class sdm_cDisplayDx;
class sdm_cDrawingContext;
class sdm_cPixels;
class sdm_cViewportDx;

// Edges of a rectangle in pixels, right and bottom exclusive.
struct CCanvasRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CCanvasRect&) const = default;
};

// The scrollable, zoomable canvas the Maps page's two drawing panes share: zoom between 0.25 and 4,
// scrolling in whole steps (the step is one tile-size square on screen, trunc(g_tileSize x zoom)),
// a grid, a rubber band snapped to the tile size, a preview of the current brush that follows the
// mouse, and panning with the middle button. Every paint draws into a viewport of the current
// display (created at the first paint) in this order: the content, then the rubber band or the
// brush preview or the frame of the square under the pointer, then the grid, then the title; the
// viewport is then presented, and the pane shows what it presented. A paint does all of that for
// the part of the client area it repaints only (PaintArea), and presents only that part: a pointer
// move repaints where the brush preview or the frame was and where it is now.
//
// Coordinates: client positions are the pane's pixels; the origin is minus the scroll position
// (zero or negative); a content position is a client position minus the origin (zoomed pixels).
class CTileCanvasView : public QWidget
{
    Q_OBJECT

public:
    static constexpr float kMinZoom = 0.25f;
    static constexpr float kMaxZoom = 4.0f;
    // The grid's colour, 0x444444.
    static const QColor kGridColour;
    // "Display Grid" of the canvases' popup menus.
    static constexpr int32_t kCmdDisplayGrid = 104;

    explicit CTileCanvasView(QWidget* parent = nullptr);
    ~CTileCanvasView() override;

    float GetZoom() const { return m_zoom; }
    // Clamps zoom to kMinZoom..kMaxZoom (anything not above kMinZoom gives kMinZoom), sets the grid
    // to the new step and recomputes the scroll range.
    void SetZoom(float zoom);
    // Double and halve the zoom, keeping the content point under the mouse pointer in place.
    void ZoomIn();
    void ZoomOut();

    bool IsGridOn() const { return m_gridOn; }
    void ToggleGrid();
    const CGridPainter& GetGridPainter() const { return m_grid; }

    // One tile-size square on screen, trunc(g_tileSize x zoom): the step of scrolling.
    int Step() const;
    // Unzoomed size of what the pane shows.
    QSize GetContentSize() const { return m_contentSize; }
    // Not 0 by 0.
    bool HasContent() const { return m_contentSize.width() != 0 || m_contentSize.height() != 0; }
    // The scroll range (content size at the zoom, rounded up to whole steps with room for one more
    // pixel), then the scroll positions brought to whole steps inside it.
    void UpdateScrollSizes();
    QSize GetScrollRange() const { return m_scrollRange; }
    QPoint GetScrollPosition() const;
    // The largest scroll positions: the range less the client area raised to a whole step (0 when
    // it all fits).
    QPoint GetScrollLimit() const;
    QPoint Origin() const { return -GetScrollPosition(); }
    // The client area: the pane less its scroll bars.
    QRect ViewRect() const;
    // Repaints the client area only: the scroll bars repaint themselves when their range or value
    // changes, and repainting them with every pointer move costs more than the move.
    void UpdateView() { update(ViewRect()); }
    QScrollBar* HorizontalBar() const { return m_bars[0]; }
    QScrollBar* VerticalBar() const { return m_bars[1]; }

    // A content position snapped down to the tile-size square under it, in unzoomed pixels.
    QPoint SnapPoint(QPoint content) const;
    // The tile-size squares of both content positions and everything between them, in unzoomed
    // pixels, right and bottom exclusive, whichever way round the points are.
    CCanvasRect SelectionRect(QPoint a, QPoint b) const;
    // How far the point of the brush that follows the mouse (g_brushGrip) lies from the brush's
    // top-left corner, in zoomed pixels.
    QPoint BrushGripOffset(const CMapLayer& brush) const;
    // Three nested one-pixel outlines, magenta, black, magenta, around rect (unzoomed pixels,
    // scaled by the zoom here).
    void DrawSelectionFrame(sdm_cDrawingContext& dc, const CCanvasRect& rect) const;

    bool IsSelecting() const { return m_selecting; }
    // The last position of the mouse pointer over the pane, in client coordinates.
    QPoint GetPointer() const { return m_pointer; }
    // The viewport the pane draws into while the current display holds it; null before the first
    // paint and after the display dropped its viewports.
    sdm_cViewportDx* GetViewport() const;

    // A command of the pane's popup menu or keys; the canvas itself knows "Display Grid".
    virtual void HandleCommand(int32_t commandId);

protected:
    // The content onto the viewport's buffer, from the scroll position on. Only PaintArea() is
    // presented: what is drawn elsewhere is never shown.
    virtual void DrawContent(sdm_cPixels& buffer) = 0;
    // The part of the client area the paint under way draws and presents.
    QRect PaintArea() const { return m_paintArea; }
    // Where the rubber band, the brush preview or the cursor frame lies now, in client coordinates
    // (empty when none shows).
    QRect OverlayRect() const;
    // Without a rubber band or a brush: the frame of the tile-size square under the pointer.
    virtual void DrawCursorFrame(sdm_cDrawingContext& dc);
    // A rubber band was let go over (x1, y1) - (x2, y2), unzoomed pixels, right and bottom exclusive.
    virtual void OnSelection(int x1, int y1, int x2, int y2);
    // A press or a drag with a current brush at (x, y), the snapped unzoomed position of the brush's
    // top-left corner.
    virtual void OnBrushAt(CMapBrush& brush, int x, int y);
    // Written in the top-left corner over everything; empty for none.
    virtual QString Title();
    // A notice of the Maps page reached the pane.
    virtual void OnNotice(const CMapNoticeEvent& notice);

    // Popup menus: a new one (null, after saying so, when it cannot be made); an item with a
    // string-table text that carries a command to HandleCommand; the menu shown centred on a client
    // point (it deletes itself once closed).
    QMenu* NewPopupMenu();
    QAction* AddPopupItem(QMenu& menu, uint32_t textId, int32_t commandId, bool enabled = true);
    void ShowPopupMenu(QMenu& menu, QPoint client);
    // Runs draw on the buffer's drawing context; false when the buffer cannot lend one. The buffer
    // refuses copies while the context is out.
    // With an area, draw keeps within it (the context is limited to it).
    static bool WithDrawingContext(sdm_cPixels& buffer, const std::function<void(sdm_cDrawingContext&)>& draw,
                                   const QRect& area = QRect());

    // A letter key acts alone, or with Shift where the pane gives it a Shift form; with Ctrl, Alt or
    // Meta held it belongs to a shortcut (Ctrl+C, Alt+C...) and never to the pane's letter keys.
    static bool IsLetterKeyPress(const QKeyEvent& event, bool shiftForm);

    // A rubber band starts at the pointer: the current brush is dropped.
    void BeginSelection();
    void SetContentSize(QSize size) { m_contentSize = size; }
    // Sets the scroll positions (each kept within 0..limit) and shows the content from there.
    void ScrollTo(QPoint position);
    // Whether the pane's pixels, moved by delta (a scroll by whole steps at the same zoom), show what
    // drawing the content at the new scroll position shows, except in inPlace (client coordinates):
    // what the pane draws at fixed places of the client area. Scrolling then moves the pixels and
    // draws only what came into view, inPlace, and the title and the pointer's frames, which the
    // canvas itself draws in place. The canvas as such draws nothing that moves: false.
    virtual bool ScrollsByMoving(QPoint delta, QRegion& inPlace) const;
    // The Maps page (the pane's parent) and everything on it repaints.
    void RepaintPage();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The pane shows no focus: gaining or losing it repaints nothing (a stroke's first press would
    // otherwise repaint the whole pane).
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The viewport, made for the client area at its screen position when there is none. Null when
    // no display is bound to a window, and (the refusal said once) when the display refuses one.
    sdm_cViewportDx* AcquireViewport(const QRect& view);
    // Where the viewport lies on the screen for a client area.
    QRect ViewportRect(const QRect& view) const;
    // Content, frame or preview, grid, title: the picture of area (client coordinates) in the
    // viewport's buffer.
    void DrawFrame(sdm_cViewportDx& viewport, const QRect& view, const QRect& area);
    // Draws area, presents it and puts what was presented on the pane; false when nothing could be shown.
    bool PaintPart(QPainter& screen, sdm_cViewportDx& viewport, const QRect& view, const QRect& area);
    void DrawBrushPreview(sdm_cPixels& buffer, CMapBrush& brush);
    void DrawTitle(sdm_cDrawingContext& dc, const QString& title) const;
    // The black box the title is written in.
    QRect TitleRect(const QString& title) const;
    // Places the scroll bars (shown only when the range exceeds the client area) and gives them
    // the range less the client area, raised to a whole step, as their limit.
    void LayoutScrollBars();
    void OnScrollAction(QScrollBar* bar, int action);
    // Shows the scroll position the bars hold: the pixels already shown are moved where the content
    // allows it (ScrollsByMoving), else the client area is repainted.
    void FollowScroll();
    void Pan();
    void ScrollWhileSelecting();
    // Positions at the zoom step: limited to 0..limit and lowered to a multiple of the step.
    QPoint LimitToSteps(QPoint position) const;

    float m_zoom = 1.0f;
    bool m_gridOn = false;
    CGridPainter m_grid;
    QSize m_contentSize{0, 0};
    QSize m_scrollRange{0, 0};
    QPoint m_panPoint;
    bool m_selecting = false;
    QPoint m_anchor;
    QPoint m_end;
    QPoint m_pointer;
    // The pointer is over the pane (it moved there and has not left since).
    bool m_pointerInside = false;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    // The display the viewport was added to; compared, never used, once that display may be gone.
    sdm_cDisplayDx* m_display = nullptr;
    sdm_cViewportDx* m_viewport = nullptr;
    // "Can't add viewport" is said once, not at every paint, until a viewport could be made.
    bool m_viewportRefusalShown = false;
    QRect m_paintArea;
    // What the pane's pixels show, as of the last scroll: the zoom, the scroll position and the
    // client area (zoom 0: not known, nothing is moved).
    struct Shown
    {
        float zoom = 0.0f;
        QPoint scroll;
        QRect view;
    };
    Shown m_shown;
    // Where the title and the rubber band, brush preview or cursor frame were last painted.
    QRegion m_drawnInPlace;
};
