/*
 * Draws the current tile set's picture, zoomed and scrolled, and turns a rectangle dragged over it
 * into the current brush. CTileCanvasView supplies the zoom, the origin and the selection, and
 * this class fills in its hooks. The tile set is read from g_currentTileSet at each use, but the
 * content size is taken over only on WM_MAP_TILESET_SELECTED.
 */
#include "app/maps/current_tiles_view.h"

#include "app/maps/map_notice_event.h"
#include "display/pixels.h"
#include "foundation/string_table.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_set.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

CCurrentTilesView::CCurrentTilesView(CMapPageLogic& page, QWidget* parent) : CTileCanvasView(parent), m_page(page)
{
    setCursor(Qt::CrossCursor);
}

void CCurrentTilesView::HandleCommand(int32_t commandId)
{
    if (commandId == kCmdImportTiles) {
        m_page.HandleCommand(kCmdImportTiles);
        return;
    }
    CTileCanvasView::HandleCommand(commandId);
}

void CCurrentTilesView::DrawContent(sdm_cPixels& buffer)
{
    buffer.clear(0.0f, 0.0f, 0.0f);
    const CTileSet* tiles = g_currentTileSet;
    if (!tiles) return;
    const float zoom = GetZoom();
    // Negative once the picture is scrolled. At zoom 2 and x -64, sx is 32; a picture 128 wide
    // then leaves sw 96, drawn 192 pixels wide.
    const QPoint origin = Origin();
    // The part scrolled off, in picture pixels; the rest of the picture is copied from there.
    const int sx = int(float(-origin.x()) / zoom);
    const int sy = int(float(-origin.y()) / zoom);
    const int sw = int(tiles->getWidth()) - sx;
    const int sh = int(tiles->getHeight()) - sy;
    // Nothing of the picture is left in view, so the area stays black.
    if (sw <= 0 || sh <= 0) return;
    buffer.copy(tiles, 0.0f, 0.0f, float(int(zoom * float(sw))), float(int(zoom * float(sh))), float(sx), float(sy),
                float(sw), float(sh));
}

QString CCurrentTilesView::Title()
{
    return g_currentTileSet ? QString() : QString::fromLatin1(kNothingTitle);
}

void CCurrentTilesView::OnBrushAt(CMapBrush&, int, int)
{
    BeginSelection();
}

void CCurrentTilesView::OnSelection(int x1, int y1, int x2, int y2)
{
    CTileSet* tiles = g_currentTileSet;
    if (!tiles) return;
    const int width = int(tiles->getWidth());
    const int height = int(tiles->getHeight());
    // The first corner must lie on a pixel, while the second is an end and may equal the size: at
    // width 256, 300 becomes 255 for x1 and 256 for x2. The max keeps the limits in order for an
    // empty picture, as std::clamp requires.
    x1 = std::clamp(x1, 0, std::max(0, width - 1));
    y1 = std::clamp(y1, 0, std::max(0, height - 1));
    x2 = std::clamp(x2, 0, width);
    y2 = std::clamp(y2, 0, height);
    // Without a brush the blocks go into brush 0.
    if (!g_currentBrush) SelectBrush(0);
    g_currentBrush->FillFromTileSet(tiles, x1, y1, x2, y2);
    // The map view's brush preview changes with it.
    RepaintPage();
}

void CCurrentTilesView::OnNotice(const CMapNoticeEvent& notice)
{
    if (notice.Message() != WM_MAP_TILESET_SELECTED) {
        CTileCanvasView::OnNotice(notice);
        return;
    }
    const CTileSet* tiles = g_currentTileSet;
    // The content size comes first, since the scroll sizes depend on it.
    SetContentSize(tiles ? QSize(int(tiles->getWidth()), int(tiles->getHeight())) : QSize(0, 0));
    UpdateScrollSizes();
    UpdateView();
}

void CCurrentTilesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CTileCanvasView::mousePressEvent(event);
        return;
    }
    event->accept();
    QMenu* menu = NewPopupMenu();
    if (!menu) return;
    AddPopupItem(*menu, IDS_IMPORT_NEW_TILES, kCmdImportTiles);
    menu->addSeparator();
    QAction* grid = AddPopupItem(*menu, IDS_DISPLAY_GRID, kCmdDisplayGrid);
    grid->setCheckable(true);
    grid->setChecked(IsGridOn());
    ShowPopupMenu(*menu, event->position().toPoint());
}

void CCurrentTilesView::mouseMoveEvent(QMouseEvent* event)
{
    CTileCanvasView::mouseMoveEvent(event);
    // Set after the base handler, so the cross replaces any cursor that one chose.
    if (event->buttons() == Qt::NoButton) setCursor(Qt::CrossCursor);
}
