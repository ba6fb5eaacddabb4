/*
 * Shows a map, or a single layer wrapped in the view's own map, over a checkerboard, and lets the
 * mouse paint, cut and clear its active layer. Notices choose the shown map; its picture comes
 * from m_stack at the zooms that cache serves and from CMapRenderer otherwise. A brush stroke
 * spans three handlers: the left press resets its flags, the first stamp in OnBrushAt takes the
 * undo starting point, and the release records one command. Layer edits made through DoMapCommand
 * go into the workspace history.
 */
#include "app/maps/layers_view.h"

#include "app/maps/map_notice_event.h"
#include "display/pixels_dx.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "history/workspace_history.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/clear_layer_portion_command.h"
#include "mapeditor/cut_layer_portion_command.h"
#include "mapeditor/delete_layer_column_command.h"
#include "mapeditor/delete_layer_line_command.h"
#include "mapeditor/insert_layer_column_command.h"
#include "mapeditor/insert_layer_line_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

namespace {

// Records a map command made with args in the edit history; false when it could not be made (with
// the memory message) or it failed (the command's own messages were shown).
template <typename Command, typename... Args>
bool DoMapCommand(Args&&... args)
{
    // The nothrow form returns null when memory runs out, which the test below needs. The last
    // argument, 1, is added to those of every command.
    std::unique_ptr<Command> command(new (std::nothrow) Command(std::forward<Args>(args)..., 1));
    if (!command) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The command is still owned here, so one that fails is deleted on return.
    if (!GetWorkspaceHistory().Do(command.get(), 1)) return false;
    command.release(); // the history keeps it
    return true;
}

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    // Division in C++ rounds toward zero, which would put -3 and 3 in the same cell. For -3 and 8
    // the quotient is 0, and 0 * 8 is above -3, so the result is -1; for 11 it stays 1. The
    // divisor must be positive.
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// The cursors of cut mode without a brush and of clear mode, with their hot spots.
const QCursor& ScissorsCursor()
{
    // Built on first use, because a QPixmap needs the running application and cannot be made
    // during static initialisation.
    static const QCursor cursor(QPixmap(QStringLiteral(":/quillmere/scissors_cursor.xpm")), 4, 0);
    return cursor;
}

const QCursor& ClearCursor()
{
    static const QCursor cursor(QPixmap(QStringLiteral(":/quillmere/clear_cursor.xpm")), 3, 3);
    return cursor;
}

} // namespace

CLayersView::CLayersView(CMapPageLogic& page, QWidget* parent)
    : CTileCanvasView(parent), m_page(page), m_checker(QColor(0x33, 0x33, 0x33), QColor(0x66, 0x66, 0x66), 8, 8)
{
    // The map that shows a layer alone is the view's own, no part of the workspace.
    m_ownMap.SetPartOfWorkspace(false);
    UpdateCursor();
}

CTileMap* CLayersView::GetShownMap() const
{
    // The view's own map lives as long as the view, so it is not looked up in the registry.
    if (m_shownMap == &m_ownMap) return m_shownMap;
    // A map is shown only while the registry holds it (a reset destroys them all).
    for (int32_t i = 0; m_shownMap && i < GetTileMapCount(); ++i)
        if (GetTileMap(i) == m_shownMap) return m_shownMap;
    return nullptr;
}

CLayersView::ActiveEntry CLayersView::FindActiveEntry() const
{
    CTileMap* map = GetShownMap();
    CMapFieldEntry* entry = map ? map->GetActiveEntryObject() : nullptr;
    // The layer is null when there is no entry or when the entry names a missing layer. A layer
    // that is set therefore implies an entry, so callers test the layer alone.
    return {entry, entry ? FindMapLayer(entry->GetLayerName()) : nullptr};
}

QPoint CLayersView::CellOf(QPoint offset, int x, int y)
{
    // The subtraction is done in 64 bits, so a far offset cannot overflow, and the result is
    // clamped back to int. With an offset of 16, x 11 is 5 pixels left of the layer and gives
    // column -1.
    return QPoint(int(std::clamp<int64_t>(FloorDiv(int64_t(x) - offset.x(), 8), INT32_MIN, INT32_MAX)),
                  int(std::clamp<int64_t>(FloorDiv(int64_t(y) - offset.y(), 8), INT32_MIN, INT32_MAX)));
}

QPoint CLayersView::ActiveLayerOffset() const
{
    const ActiveEntry active = FindActiveEntry();
    // The entry's offset counts only when its layer is also g_activeLayer; any other active layer
    // is measured from the content's corner.
    return active.layer && active.layer == g_activeLayer ? QPoint(active.entry->x, active.entry->y) : QPoint(0, 0);
}

// ---------------------------------------------------------------------------------------------
// Modes and commands

void CLayersView::SetMode(int32_t mode)
{
    // Choosing the mode already set changes nothing, so the brush survives it.
    if (mode == m_mode) return;
    m_mode = mode;
    SelectBrush(-1);
    // The cursor shows the new mode without the brush the change dropped.
    UpdateCursor();
    RepaintPage();
}

void CLayersView::UpdateCursor()
{
    // With a brush, cut mode stamps like paint mode and falls through to the same cross.
    if (m_mode == kModeCut && !g_currentBrush) {
        setCursor(ScissorsCursor());
    } else if (m_mode == kModeClear) {
        setCursor(ClearCursor());
    } else {
        setCursor(Qt::CrossCursor);
    }
}

bool CLayersView::HitTestActiveLayer(QPoint client)
{
    // Cleared first, so that every failing return leaves a cell that IsCursorCellValid rejects.
    m_cursorColumn = m_cursorLine = -1;
    if (!g_activeLayer) return false;
    const QPoint content = client - Origin();
    // Both corners are the same point, which gives the square under the cursor; its left and top
    // are then turned into a cell.
    const CCanvasRect square = SelectionRect(content, content);
    const QPoint cell = CellOf(ActiveLayerOffset(), square.left, square.top);
    // As unsigned numbers negative cells become huge, -1 being 4294967295, so one comparison
    // catches both sides.
    if (uint32_t(cell.x()) >= uint32_t(g_activeLayer->GetWidth()) || uint32_t(cell.y()) >= uint32_t(g_activeLayer->GetHeight()))
        return false;
    m_cursorColumn = cell.x();
    m_cursorLine = cell.y();
    return true;
}

bool CLayersView::IsCursorCellValid() const
{
    // Tested again when a command runs: since the mouse last moved, another layer may have become
    // active or this one may have shrunk.
    return g_activeLayer && uint32_t(m_cursorColumn) < uint32_t(g_activeLayer->GetWidth()) &&
           uint32_t(m_cursorLine) < uint32_t(g_activeLayer->GetHeight());
}

void CLayersView::HandleCommand(int32_t commandId)
{
    switch (commandId) {
    case kCmdCreateLayer:
        m_page.CreateNewLayer(std::nullopt, std::nullopt);
        break;
    case kCmdPaintMode:
        SetMode(kModePaint);
        break;
    case kCmdCutMode:
        SetMode(kModeCut);
        break;
    case kCmdClearMode:
        SetMode(kModeClear);
        break;
    case kCmdChangeLayerSize:
        m_page.ChangeActiveLayerSize();
        break;
    case kCmdInsertLine:
    case kCmdDeleteLine:
    case kCmdInsertColumn:
    case kCmdDeleteColumn:
        EditUnderCursor(commandId);
        break;
    default:
        CTileCanvasView::HandleCommand(commandId);
        break;
    }
}

void CLayersView::EditUnderCursor(int32_t commandId)
{
    if (!IsCursorCellValid()) return;
    // The commands get the layer's name, not its pointer, and the copy does not depend on the
    // layer.
    const std::string layer = g_activeLayer->GetName();
    switch (commandId) {
    case kCmdInsertLine:
        DoMapCommand<CInsertLayerLineCommand>(&m_page, layer, m_cursorLine);
        break;
    case kCmdDeleteLine:
        DoMapCommand<CDeleteLayerLineCommand>(&m_page, layer, m_cursorLine);
        break;
    case kCmdInsertColumn:
        DoMapCommand<CInsertLayerColumnCommand>(&m_page, layer, m_cursorColumn);
        break;
    // HandleCommand passes on four commands, so only kCmdDeleteColumn is left here.
    default:
        DoMapCommand<CDeleteLayerColumnCommand>(&m_page, layer, m_cursorColumn);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CLayersView::DrawContent(sdm_cPixels& buffer)
{
    CTileMap* map = GetShownMap();
    // The stack has to know the shown map before Update and Draw are asked about it.
    m_stack.ShowMap(map);
    const float zoom = GetZoom();
    const QPoint origin = Origin();
    const QRect area = PaintArea();
    const QRect board = BoardRect(map);
    if (map && CMapStackCache::ZoomIndex(zoom) >= 0) {
        // A change nobody asked to repaint is repainted all the same, after this paint.
        for (const CContentRect& changed : m_stack.Update(zoom))
            if (const QRect rect = ClientRect(changed) & ViewRect(); !area.contains(rect)) update(rect);
        // QRect's right and bottom are the last pixels inside, so 1 is added to get ends. An area
        // from 0 to 99 with origin -40 covers content 40 to 140.
        const CContentRect content{int64_t(area.left()) - origin.x(), int64_t(area.top()) - origin.y(),
                                   int64_t(area.right()) + 1 - origin.x(), int64_t(area.bottom()) + 1 - origin.y()};
        // The picture is laid straight onto the checkerboard and the black around it.
        if (PrepareGround(buffer, board)) {
            // The ground's last row is the black one, so this is both the number of checkerboard
            // rows and the black row's index.
            const int groundRows = int(m_ground->getHeight()) - 1;
            const auto* bits = static_cast<const uint8_t*>(m_ground->m_pddSurface->Bits());
            const size_t pitch = m_ground->getPitch();
            // The ground's rows repeat with the checkerboard's period, counted from the content's top.
            auto ground = [&](int32_t row) -> const void* {
                // Rows on the board take the checkerboard row for their distance from the
                // content's top; rows below it all take the black row.
                const int groundRow =
                    row < board.height() ? CCheckerPainter::Phase(row - origin.y(), groundRows) : groundRows;
                return bits + size_t(groundRow) * pitch;
            };
            if (m_stack.Draw(buffer, area.left(), area.top(), content, zoom, ground)) return;
        }
    }
    // Reached at zooms the stack does not serve, and when the ground or the stacked picture could
    // not be drawn. It covers the whole paint area afresh, so whatever a failed attempt left there
    // does not matter.
    DrawBackground(buffer, board);
    if (map) CMapRenderer::DrawScrolled(*map, buffer, zoom, origin.x(), origin.y());
}

QSize CLayersView::ZoomedMapSize(const CTileMap& map) const
{
    const float zoom = GetZoom();
    return QSize(int(float(map.GetWidthInBlocks()) * 8.0f * zoom), int(float(map.GetHeightInBlocks()) * 8.0f * zoom));
}

QRect CLayersView::BoardRect(const CTileMap* map) const
{
    if (!map) return QRect();
    const QPoint origin = Origin();
    const QRect view = ViewRect();
    const QSize zoomed = ZoomedMapSize(*map);
    int w = zoomed.width(), h = zoomed.height();
    // A map wider than the view is cut to what is in view. In a view 500 wide, a map of 800 with
    // origin -100 has 700 left and gives 499; with origin -400 it gives 400. A map that fits keeps
    // its full size.
    if (view.width() < w) w = std::min(w + origin.x(), view.width() - 1);
    if (view.height() < h) h = std::min(h + origin.y(), view.height() - 1);
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

void CLayersView::DrawBackground(sdm_cPixels& buffer, const QRect& board)
{
    const QRect area = PaintArea();
    // Black around the checkerboard; the board itself is covered by it.
    for (const QRect& black : QRegion(area) - board)
        buffer.clear(float(black.x()), float(black.y()), float(black.width()), float(black.height()), 0.0f, 0.0f, 0.0f);
    // Only the part that needs painting is drawn, though the cells are laid out over the whole
    // board.
    if (const QRect shown = board & area; !shown.isEmpty()) {
        m_checker.SetScale(GetZoom());
        // From the content's corner, so that the cells lie on the blocks.
        const QRect cells(Origin(), board.bottomRight());
        WithDrawingContext(buffer, [&](sdm_cDrawingContext& dc) { m_checker.Paint(dc, cells, shown); }, area);
    }
}

bool CLayersView::ScrollsByMoving(QPoint delta, QRegion& inPlace) const
{
    // At the zooms the stacked picture serves, the content is drawn alike wherever it is scrolled,
    // and the checkerboard scrolls with it.
    const CTileMap* map = GetShownMap();
    if (!map || CMapStackCache::ZoomIndex(GetZoom()) < 0) return false;
    // Across a map no larger than the client area the board keeps to the client area's corner.
    const QSize zoomed = ZoomedMapSize(*map);
    const QRect view = ViewRect();
    // Only an axis that is being scrolled counts, so a narrow but tall map can still be scrolled
    // down by moving pixels.
    if ((delta.x() != 0 && view.width() >= zoomed.width()) || (delta.y() != 0 && view.height() >= zoomed.height()))
        return false;
    // Over a larger map it stops one pixel short of the client area's right and bottom edges.
    inPlace = QRegion(view.right(), view.top(), 1, view.height()) |
              QRegion(view.left(), view.bottom(), view.width(), 1);
    return true;
}

bool CLayersView::PrepareGround(const sdm_cPixels& buffer, const QRect& board)
{
    // One period of the checkerboard's rows (two cells), as wide as the buffer and black beyond the
    // board, then one black row for everything below the board.
    const int cell = int(8.0f * GetZoom());
    // At zoom 2 a cell is 16 pixels, so the ground is 33 rows high: rows 0 to 31 hold the
    // checkerboard and row 32 is black.
    const unsigned width = buffer.getWidth(), height = unsigned(2 * cell + 1), depth = buffer.getBitsPerPixel();
    const int phase = CCheckerPainter::Phase(Origin().x(), 2 * cell); // where a period starts across
    // Together with the geometry this covers what the ground depends on, so an equal key means it
    // can be used again. The vertical scroll position is left out on purpose: DrawContent allows
    // for it when it picks the rows.
    const std::tuple<unsigned, unsigned, int, int, int> key{width, depth, cell, board.width(), phase};
    if (m_ground && m_ground->hasGeometry(width, height, depth) && key == m_groundKey) return true;
    if (!m_ground) m_ground = std::make_unique<sdm_cPixelsDx>(false, nullptr, true);
    if (!m_ground->setGeometry(width, height, depth) || !m_ground->clear(0.0f, 0.0f, 0.0f)) return false;
    m_checker.SetScale(GetZoom());
    if (!WithDrawingContext(*m_ground, [&](sdm_cDrawingContext& dc) {
            // Starts one full period before the phase, so that the left edge is covered, and ends
            // at the board's edge. With cell 16, phase 10 and a board 400 wide it runs from -22
            // over 422 pixels to 400; beyond that the cleared black remains.
            m_checker.Paint(dc, QRect(phase - 2 * cell, 0, board.width() - phase + 2 * cell, 2 * cell));
        }))
        return false;
    // Stored only after the painting worked, so the key describes a finished ground.
    m_groundKey = key;
    return true;
}

QRect CLayersView::ClientRect(const CContentRect& content) const
{
    const QPoint origin = Origin();
    // The sums are 64-bit and are limited here so that they fit the int coordinates of a QRect.
    auto clamped = [](int64_t value) { return int(std::clamp<int64_t>(value, -(1 << 30), 1 << 30)); };
    return QRect(QPoint(clamped(content.left + origin.x()), clamped(content.top + origin.y())),
                 QPoint(clamped(content.right + origin.x()) - 1, clamped(content.bottom + origin.y()) - 1));
}

void CLayersView::UpdateChangedContent()
{
    CTileMap* map = GetShownMap();
    m_stack.ShowMap(map);
    // Without a map, or at a zoom the stack does not serve, there are no changed rectangles to go
    // by and the whole view is repainted.
    if (!map || CMapStackCache::ZoomIndex(GetZoom()) < 0) {
        UpdateView();
        return;
    }
    const QRect view = ViewRect();
    for (const CContentRect& changed : m_stack.Update(GetZoom())) update(ClientRect(changed) & view);
}

QString CLayersView::Title()
{
    CTileMap* map = GetShownMap();
    if (!map) return QString::fromLatin1(kNothingTitle);
    // Asking the map for its active entry also makes that entry's layer the active layer.
    const ActiveEntry active = FindActiveEntry();
    return active.layer ? NameText(active.layer->GetName()) : QString();
}

// ---------------------------------------------------------------------------------------------
// Editing

void CLayersView::OnBrushAt(CMapBrush& brush, int x, int y)
{
    // In clear mode a brush does nothing.
    if (m_mode != kModePaint && m_mode != kModeCut) return;
    // With nothing shown, the view's own map, emptied, becomes the shown one, so that a stroke on
    // an empty view can start a layer.
    if (!GetShownMap()) {
        m_ownMap.Reset();
        m_shownMap = &m_ownMap;
    }
    CTileMap& map = *GetShownMap();
    int32_t field = -1, entryIndex = -1;
    if (map.GetActiveEntry(field, entryIndex)) {
        const ActiveEntry active = FindActiveEntry();
        if (m_strokeRefused) return;
        // Undoing the stroke must give back what the layer held before its first stamp: the
        // starting point is taken once, never again between the stamps of the same stroke.
        if (!m_strokeBegun && !BeginLayerStroke(*active.layer)) {
            // Remembered until the next left press, so the later stamps of this stroke return
            // early and do not try again.
            m_strokeRefused = true;
            return;
        }
        m_strokeBegun = true;
        // The brush point is in content pixels, so the entry's offset is taken off to get the
        // layer's own cell.
        const QPoint cell = CellOf(QPoint(active.entry->x, active.entry->y), x, y);
        active.layer->Paste(&brush, cell.x(), cell.y(), 0, 0, -1, -1, true);
        UpdateChangedContent();
    } else if (field == -1 || entryIndex == -1) {
        // The map names no active entry, so this call makes and links a layer but stamps nothing.
        // If GetActiveEntry fails with both numbers filled in, nothing happens at all.
        AddNewLayerToShownMap(map);
    }
}

void CLayersView::AddNewLayerToShownMap(CTileMap& map)
{
    CMapLayer* layer = m_page.CreateNewLayer(std::nullopt, std::nullopt);
    // No layer was made, so the map stays as it is.
    if (!layer) return;
    CMapField* first = map.GetField(0);
    if (!first) {
        GetMessageService().ShowString(IDS_NO_FIELD_IN_MAP);
        return;
    }
    first->AddEntry(true, 0, 0, layer->GetName());
}

void CLayersView::OnSelection(int x1, int y1, int x2, int y2)
{
    const ActiveEntry active = FindActiveEntry();
    if (!active.layer) return;
    const QPoint offset(active.entry->x, active.entry->y);
    const QPoint first = CellOf(offset, x1, y1);
    const QPoint second = CellOf(offset, x2, y2);
    // The limits include the width and height because the second corner is an end. In a layer of
    // 10 columns, a rectangle from 12 to 15 becomes 10 to 10, which is empty and drops the brush
    // below.
    const int c1 = std::clamp(first.x(), 0, active.layer->GetWidth());
    const int c2 = std::clamp(second.x(), 0, active.layer->GetWidth());
    const int l1 = std::clamp(first.y(), 0, active.layer->GetHeight());
    const int l2 = std::clamp(second.y(), 0, active.layer->GetHeight());
    if (c2 - c1 <= 0 || l2 - l1 <= 0) {
        SelectBrush(-1);
        return;
    }
    const std::string name = active.layer->GetName();
    switch (m_mode) {
    case kModeClear:
        DoMapCommand<CClearLayerPortionCommand>(&m_page, name, c1, l1, c2, l2);
        break;
    case kModeCut:
        // The stroke recorded after the cut is begun before it, so that the layer has a snapshot
        // history; the cut moves the stroke's start on, so undoing the stroke gives back the layer
        // as the cut left it, and undoing the cut puts the block back.
        if (!BeginLayerStroke(*active.layer)) return;
        // The stroke is recorded only after a cut that worked; a failed cut leaves no second step
        // in the history.
        if (DoMapCommand<CCutLayerPortionCommand>(&m_page, name, c1, l1, c2, l2))
            DoMapCommand<CApplyBrushCommand>(&m_page, name);
        break;
    default:
        // Copying needs a brush to fill, so brush 0 is taken when none is selected.
        if (!g_currentBrush) SelectBrush(0);
        // The brush becomes an exact copy of the block, empty cells included.
        if (!g_currentBrush->Resize(c2 - c1, l2 - l1, 0)) return;
        g_currentBrush->Paste(active.layer, 0, 0, c1, l1, c2 - c1, l2 - l1, false);
        break;
    }
    // Paint mode changed only the brush, so the layer's picture needs no repaint.
    if (m_mode != kModePaint) UpdateChangedContent();
    // The cut cursor depends on whether there is a brush, and that may have changed here.
    UpdateCursor();
}

// ---------------------------------------------------------------------------------------------
// Notices

void CLayersView::ShowMapContent(CTileMap* map)
{
    m_shownMap = map;
    // 8 pixels a block at zoom 1: a map 32 blocks wide gives 256. Without a map the content is
    // empty. The scroll sizes below depend on this, so it comes first.
    SetContentSize(map ? QSize(map->GetWidthInBlocks() * 8, map->GetHeightInBlocks() * 8) : QSize(0, 0));
    UpdateScrollSizes();
    UpdateView();
}

void CLayersView::RefreshShownMap()
{
    // Goes through GetShownMap, so a map that has been destroyed is never measured; the view is
    // then left as it is.
    if (CTileMap* map = GetShownMap()) ShowMapContent(map);
}

void CLayersView::OnNotice(const CMapNoticeEvent& notice)
{
    const int32_t index = notice.WParam();
    switch (notice.Message()) {
    case WM_MAP_LAYER_SELECTED:
        if (index == -1) {
            ShowMapContent(nullptr);
        } else {
            // The own map is emptied before the layer is added, so it holds just this one entry.
            // That relies on Reset leaving a field 0.
            m_ownMap.Reset();
            const CMapLayer* layer = GetMapLayer(index);
            m_ownMap.GetField(0)->AddEntry(true, 0, 0, layer ? layer->GetName() : CMapFieldEntry::kNoLayerName);
            ShowMapContent(&m_ownMap);
        }
        break;
    case WM_MAP_MAP_SELECTED:
        if (index == -1) {
            m_shownMap = nullptr; // the content size stays
            UpdateView();
        } else if (CTileMap* map = GetTileMap(index)) {
            ShowMapContent(map);
        }
        break;
    case WM_MAP_ENTRY_SELECTED:
        // An entry selected in some other map does not concern this view.
        if (GetShownMap() && GetTileMap(index) == GetShownMap()) UpdateView();
        break;
    case WM_MAP_LAYER_CHANGED:
        if (const CMapLayer* layer = GetMapLayer(index)) {
            SetContentSize(QSize(layer->GetWidth() * 8, layer->GetHeight() * 8));
            UpdateScrollSizes();
            UpdateView();
        }
        break;
    case WM_MAP_LAYER_NAME_CHANGED:
        // Entries refer to layers by name, so those of the shown map must take over the new name,
        // the second of the two, or they would no longer find their layer.
        if (CTileMap* map = GetShownMap(); map && notice.Names())
            map->RenameLayerReferences(notice.Names()[0].TextOrEmpty(), notice.Names()[1].TextOrEmpty());
        UpdateView();
        break;
    default:
        CTileCanvasView::OnNotice(notice);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void CLayersView::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_C:
        // Works on the cell stored by the last hit test, so EditUnderCursor ignores the key while
        // the cursor is off the layer.
        if (IsLetterKeyPress(*event, true)) HandleCommand(shift ? kCmdDeleteColumn : kCmdInsertColumn);
        break;
    case Qt::Key_L:
        if (IsLetterKeyPress(*event, true)) HandleCommand(shift ? kCmdDeleteLine : kCmdInsertLine);
        break;
    case Qt::Key_F5:
        HandleCommand(kCmdPaintMode);
        break;
    case Qt::Key_F6:
        HandleCommand(kCmdCutMode);
        break;
    case Qt::Key_F7:
        HandleCommand(kCmdClearMode);
        break;
    default:
        break;
    }
    // The base class gets every key, including those handled above.
    CTileCanvasView::keyPressEvent(event);
}

void CLayersView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowLayersMenu(event->position().toPoint());
        event->accept();
        return;
    }
    // Reset before the base handler sees the press, because OnBrushAt reads both flags at the
    // first stamp.
    if (event->button() == Qt::LeftButton) m_strokeRefused = m_strokeBegun = false;
    CTileCanvasView::mousePressEvent(event);
}

void CLayersView::mouseMoveEvent(QMouseEvent* event)
{
    CTileCanvasView::mouseMoveEvent(event);
    // While a button is held the cursor is left to the base handler.
    if (event->buttons() == Qt::NoButton) UpdateCursor();
    // Keeps the cell under the cursor up to date for the line and column keys.
    HitTestActiveLayer(event->position().toPoint());
}

void CLayersView::mouseReleaseEvent(QMouseEvent* event)
{
    // A command is recorded only when a stamp was made from a valid starting point, and not for
    // the end of a selection. The test comes before the base handler gets the release.
    if (event->button() == Qt::LeftButton && !IsSelecting() && m_strokeBegun && !m_strokeRefused &&
        (m_mode == kModePaint || m_mode == kModeCut)) {
        const ActiveEntry active = FindActiveEntry();
        // One undo step per stroke, holding the layer as painted.
        if (active.layer) DoMapCommand<CApplyBrushCommand>(&m_page, std::string(active.layer->GetName()));
    }
    // Cleared even when nothing was recorded, so the next stroke takes its own starting point.
    if (event->button() == Qt::LeftButton) m_strokeBegun = false;
    CTileCanvasView::mouseReleaseEvent(event);
}

void CLayersView::ShowLayersMenu(QPoint client)
{
    // Also stores the clicked cell, so a line or column command chosen from the menu acts where
    // the menu was opened.
    const bool overCell = HitTestActiveLayer(client);
    const bool layer = g_activeLayer != nullptr;
    QMenu* menu = NewPopupMenu();
    if (!menu) return;
    const std::pair<uint32_t, int32_t> modes[] = {
        {IDS_PAINT_MODE, kCmdPaintMode}, {IDS_CUT_MODE, kCmdCutMode}, {IDS_CLEAR_MODE, kCmdClearMode}};
    // The array index is compared with m_mode below, so the array must stay in the order of the
    // mode values.
    for (int32_t mode = 0; mode < 3; ++mode) {
        QAction* item = AddPopupItem(*menu, modes[mode].first, modes[mode].second, layer);
        item->setCheckable(true);
        item->setChecked(m_mode == mode);
    }
    menu->addSeparator();
    AddPopupItem(*menu, IDS_CHANGE_LAYER_SIZE, kCmdChangeLayerSize, layer);
    // The line and column commands need a cell and not just a layer: beside the layer they are
    // greyed.
    AddPopupItem(*menu, IDS_INSERT_LINE_UNDER_CURSOR, kCmdInsertLine, overCell);
    AddPopupItem(*menu, IDS_INSERT_COLUMN_UNDER_CURSOR, kCmdInsertColumn, overCell);
    AddPopupItem(*menu, IDS_DELETE_LINE_UNDER_CURSOR, kCmdDeleteLine, overCell);
    AddPopupItem(*menu, IDS_DELETE_COLUMN_UNDER_CURSOR, kCmdDeleteColumn, overCell);
    menu->addSeparator();
    // Enabled even without an active layer, since this is how a first one can be made.
    AddPopupItem(*menu, IDS_CREATE_NEW_LAYER, kCmdCreateLayer);
    menu->addSeparator();
    QAction* grid = AddPopupItem(*menu, IDS_DISPLAY_GRID, kCmdDisplayGrid);
    grid->setCheckable(true);
    grid->setChecked(IsGridOn());
    ShowPopupMenu(*menu, client);
}
