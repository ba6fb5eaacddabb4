/*
 * Builds the map editing page out of eight child panes and acts as the go-between for them and the
 * page's logic. Panes are created once in table order, then laid out as percentages of the page's
 * size, so a resize or a splitter drag only recomputes rectangles from the two splitter records.
 * The page filters its panes' events, which lets it follow a dragged bar and turn the wheel into
 * zooming before the pane sees it. Requests from the logic go the other way: to modal dialogs, to
 * a named tree, or to the panes as posted or sent notices. Most forwarding calls use the panes
 * unchecked, so they need construction to have succeeded.
 */
#include "app/maps/main_view_map.h"

#include "app/shell/pane_widgets.h"
#include "app/maps/available_layers_view.h"
#include "app/maps/available_maps_view.h"
#include "app/maps/available_tiles_tree_view.h"
#include "app/maps/canvas_size_dialog.h"
#include "app/maps/current_map_tree_view.h"
#include "app/maps/current_tiles_view.h"
#include "app/maps/layer_or_map_dialog.h"
#include "app/maps/layer_size_dialog.h"
#include "app/maps/layers_view.h"
#include "app/maps/map_notice_event.h"
#include "app/maps/map_splitter_view.h"
#include "app/maps/new_layer_dialog.h"
#include "app/maps/new_map_dialog.h"
#include "foundation/message_service.h"
#include "foundation/string_buf.h"
#include "foundation/string_table.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <new>

// Row order must match the Pane enum, since CreatePanes uses one index for both this table and
// MakePane. Both splitter bars have the same window name and differ only in their id.
const std::array<CMainViewMap::PaneInfo, CMainViewMap::kPaneCount> CMainViewMap::kPanes = {{
    {"HMapSplitterView", 0x11114567, true},
    {"HMapSplitterView", 0x11115678, true},
    {"CurrentTilesView", 0x1111235A, false},
    {"LayersView", 0x1111BBFE, false},
    {"CurrentMapTreeView", 0x11113268, true},
    {"AvailableMapsView", 0x11114458, true},
    {"AvailableLayersView", 0x1111ADCC, true},
    {"AvailableTilesTreeView", 0x111189AB, true},
}};

CMainViewMap::CMainViewMap(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MapsMainView"));
    // The panes cover the whole page; it never erases its own background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The panes are allocated with plain new, so running out of memory surfaces here as an
    // exception. The user is told, exit code 1 is requested and the first layout is skipped.
    try {
        CreatePanes();
    } catch (const std::bad_alloc&) {
        GetMessageService().ShowString(IDS_CANT_CREATE_VIEWS);
        QCoreApplication::exit(1);
        return;
    }
    // The panes have empty rectangles until this first layout gives them their places.
    Relayout();
}

CMainViewMap::~CMainViewMap()
{
    // The trees outlive the page's own parts while the widget destroys its children: nothing they
    // do from here on may reach the page.
    for (Pane tree : {kCurrentMapTreeView, kAvailableMapsView, kAvailableLayersView, kAvailableTilesTreeView}) {
        // The cast yields null for a pane that was not created, so such an entry is skipped.
        if (auto* view = qobject_cast<CMapTreeView*>(GetPane(tree))) view->SetPage(nullptr);
    }
}

// Creates one pane as a child of the page, which hands its deletion to Qt. kPaneCount is only the
// end marker and yields null; CreatePanes stops before it.
QWidget* CMainViewMap::MakePane(Pane pane)
{
    switch (pane) {
    case kLeftSplitter:
    case kRightSplitter: {
        // The number given to the bar is its index in m_splitters, 0 for left and 1 for right;
        // BeginSplitterDrag expects that same index.
        auto* bar = new CMapSplitterView(pane == kLeftSplitter ? 0 : 1, this);
        connect(bar, &CMapSplitterView::dragStarted, this, &CMainViewMap::BeginSplitterDrag);
        return bar;
    }
    case kCurrentTilesView:
        return new CCurrentTilesView(*this, this);
    case kLayersView:
        return new CLayersView(*this, this);
    case kCurrentMapTreeView:
        return new CCurrentMapTreeView(this, this);
    case kAvailableMapsView:
        return new CAvailableMapsView(this, this);
    case kAvailableLayersView:
        return new CAvailableLayersView(this, this);
    case kAvailableTilesTreeView:
        return new CAvailableTilesTreeView(this, this);
    case kPaneCount:
        break;
    }
    return nullptr;
}

void CMainViewMap::CreatePanes()
{
    const QFont paneFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (int32_t i = 0; i < kPaneCount; ++i) {
        const PaneInfo& info = kPanes[size_t(i)];
        QWidget* pane = MakePane(Pane(i));
        pane->setObjectName(QString::fromLatin1(info.windowName));
        pane->setProperty(kIdProperty, info.childId);
        pane->setFont(paneFont);
        pane->setGeometry(QRect());
        // From here on the page sees the pane's events first. Both the splitter drag and the wheel
        // zoom depend on this filter.
        pane->installEventFilter(this);
        m_panes[size_t(i)] = pane;
    }
}

// Converts percentages to pixels by truncating both edges and subtracting, instead of truncating
// the width. Neighbours therefore share an edge exactly: at height 150, the quarter from 25 to 50
// runs from pixel 37 to 75 and is 38 high, where a truncated height of 37 would leave a one-pixel
// gap.
QRect CMainViewMap::PercentRect(QSize client, float x, float y, float w, float h)
{
    const float cw = float(client.width());
    const float ch = float(client.height());
    const int left = int(cw * x / 100.0f);
    const int top = int(ch * y / 100.0f);
    const int right = int(cw * (x + w) / 100.0f);
    const int bottom = int(ch * (y + h) / 100.0f);
    return QRect(left, top, right - left, bottom - top);
}

void CMainViewMap::Place(Pane pane, float x, float y, float w, float h)
{
    QWidget* widget = GetPane(pane);
    if (!widget) return;
    widget->setGeometry(PercentRect(size(), x, y, w, h));
    widget->update();
}

// Lays out three columns separated by the bars: four stacked trees, the current tiles, and the
// layers view. A splitter's position is its left edge in percent. With bars 1 wide at 20 and 50,
// the trees take 0 to 20, the tiles 21 to 50 and the layers view 51 to 100.
void CMainViewMap::Relayout()
{
    const float l = m_splitters[0].position;
    const float lw = m_splitters[0].width;
    const float r = m_splitters[1].position;
    const float rw = m_splitters[1].width;
    Place(kLeftSplitter, l, 0, lw, 100);
    Place(kRightSplitter, r, 0, rw, 100);
    Place(kCurrentMapTreeView, 0, 0, l, 25);
    Place(kAvailableLayersView, 0, 25, l, 25);
    Place(kAvailableMapsView, 0, 50, l, 25);
    Place(kAvailableTilesTreeView, 0, 75, l, 25);
    Place(kCurrentTilesView, l + lw, 0, r - (l + lw), 100);
    Place(kLayersView, r + rw, 0, 100 - r - rw, 100);
    update();
    if (parentWidget()) parentWidget()->update();
}

void CMainViewMap::BeginSplitterDrag(int32_t splitter)
{
    // The mask keeps the index within the two splitter records.
    m_splitters[size_t(splitter & 1)].dragging = true;
}

// Moves whichever bar is being dragged so that its centre follows x, given in page pixels. Without
// a drag under way nothing changes and no layout is done.
void CMainViewMap::DragSplittersTo(int x)
{
    // A page without width would make the percentage below a division by zero.
    if (width() == 0) return;
    const float c = float(x) * 100.0f / float(width());
    Splitter& left = m_splitters[0];
    Splitter& right = m_splitters[1];
    if (left.dragging) {
        // The clamp works on the bar's centre, and the last subtraction turns it into the left
        // edge that is stored. With a width of 1 and the right bar at 60, a pointer at 70 percent
        // is held to 59.5 and stored as 59, so the bars touch but do not cross.
        left.position = std::min(std::max(c, left.width / 2), right.position - left.width / 2) - left.width / 2;
    } else if (right.dragging) {
        // The lower limit keeps this bar beyond the left one: with both widths 1 and the left bar
        // at 20, the centre stops at 21.5 and the edge at 21, where the left bar ends. The upper
        // limit keeps the whole bar on the page.
        right.position = std::min(std::max(c, left.position + 1.5f * left.width), 100.0f - right.width / 2) - right.width / 2;
    } else {
        return;
    }
    Relayout();
}

void CMainViewMap::EndSplitterDrag()
{
    m_splitters[0].dragging = false;
    m_splitters[1].dragging = false;
}

int32_t CMainViewMap::SplitterOf(QObject* object) const
{
    if (object == m_panes[kLeftSplitter]) return 0;
    if (object == m_panes[kRightSplitter]) return 1;
    return -1;
}

// Looks up the pane under a point in page coordinates and zooms it if it is one of the two
// canvases. The result says whether the wheel was used up: a canvas takes it even at delta 0,
// which zooms nothing, while over a tree false leaves the event to normal handling.
bool CMainViewMap::RouteWheel(QPoint pagePosition, int delta)
{
    QWidget* hit = nullptr;
    for (QWidget* pane : m_panes) {
        if (pane && pane->isVisible() && pane->isEnabled() && pane->geometry().contains(pagePosition)) {
            hit = pane;
            break;
        }
    }
    for (Pane canvas : {kLayersView, kCurrentTilesView}) {
        if (hit && hit == GetPane(canvas)) {
            if (delta != 0) ZoomCanvas(canvas, delta > 0);
            return true;
        }
    }
    return false;
}

bool CMainViewMap::eventFilter(QObject* watched, QEvent* event)
{
    const int32_t splitter = SplitterOf(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
        // The bar that was pressed keeps the mouse while it is dragged; the page follows it.
        if (splitter >= 0) {
            auto* move = static_cast<QMouseEvent*>(event);
            if ((move->buttons() & Qt::LeftButton) && (m_splitters[0].dragging || m_splitters[1].dragging)) {
                // The bar moves during the drag, so a position relative to it would shift with
                // every layout. Going through the global position gives a steady page coordinate.
                DragSplittersTo(mapFromGlobal(move->globalPosition().toPoint()).x());
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (splitter >= 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Ends the drag for both bars and keeps the release from reaching the bar.
            EndSplitterDrag();
            return true;
        }
        break;
    case QEvent::Wheel:
        // Only wheel events delivered to a canvas are considered, yet the pane zoomed is the one
        // under the pointer, which RouteWheel determines afresh.
        if (watched == GetPane(kLayersView) || watched == GetPane(kCurrentTilesView)) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (RouteWheel(mapFromGlobal(wheel->globalPosition().toPoint()), wheel->angleDelta().y())) return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CMainViewMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Splitter positions are percentages, so the columns keep their proportions at the new size.
    Relayout();
}

void CMainViewMap::mouseMoveEvent(QMouseEvent* event)
{
    // Serves mouse moves that reach the page itself rather than a bar; the position is already in
    // page coordinates and needs no mapping.
    if ((event->buttons() & Qt::LeftButton) && (m_splitters[0].dragging || m_splitters[1].dragging)) {
        DragSplittersTo(event->position().toPoint().x());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CMainViewMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) EndSplitterDrag();
    QWidget::mouseReleaseEvent(event);
}

void CMainViewMap::wheelEvent(QWheelEvent* event)
{
    if (RouteWheel(event->position().toPoint(), event->angleDelta().y())) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

// Blocks until the dialog closes. Anything but acceptance gives false, and the Ask methods then
// return without touching the caller's values.
bool CMainViewMap::RunDialog(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

void CMainViewMap::ZoomCanvas(Pane canvas, bool zoomIn)
{
    auto* view = qobject_cast<CTileCanvasView*>(GetPane(canvas));
    if (!view) return;
    if (zoomIn) {
        view->ZoomIn();
    } else {
        view->ZoomOut();
    }
}

CLayersView* CMainViewMap::MapView() const
{
    // The cast is unchecked: it relies on MakePane having put a CLayersView in this slot, and it
    // passes on null if the slot is empty.
    return static_cast<CLayersView*>(GetPane(kLayersView));
}

int32_t CMainViewMap::GetMapViewMode() const
{
    return MapView()->GetMode();
}

void CMainViewMap::MapViewCommand(int32_t commandId)
{
    MapView()->HandleCommand(commandId);
}

bool CMainViewMap::AskLayerOrMap(int32_t* choice)
{
    CLayerOrMapDialog dialog(this);
    if (!RunDialog(dialog)) return false;
    *choice = CLayerOrMapDialog::Choice();
    return true;
}

bool CMainViewMap::AskNewLayerName(std::string* name)
{
    CNewLayerDialog dialog(*name, this);
    if (!RunDialog(dialog)) return false;
    *name = dialog.GetName();
    return true;
}

bool CMainViewMap::AskNewMapName(std::string* name)
{
    CNewMapDialog dialog(*name, this);
    if (!RunDialog(dialog)) return false;
    *name = dialog.GetName();
    return true;
}

// The size goes in as the dialog's starting values and comes back, in blocks, only when the dialog
// is accepted.
bool CMainViewMap::AskLayerSize(LayerSize* size)
{
    CLayerSizeDialog dialog(this, size->width, size->height);
    if (!RunDialog(dialog)) return false;
    *size = {dialog.GetXBlocks(), dialog.GetYBlocks()};
    return true;
}

bool CMainViewMap::AskCanvasSize(LayerSize* size, int32_t* anchor)
{
    CCanvasSizeDialog dialog(size->width, size->height, this);
    if (!RunDialog(dialog)) return false;
    *size = {dialog.GetXBlocks(), dialog.GetYBlocks()};
    *anchor = dialog.GetAnchor();
    return true;
}

void CMainViewMap::PostNotice(int32_t message, int32_t wParam, int32_t lParam)
{
    for (QWidget* widget : PaneWidgets(*this)) {
        // Qt takes ownership of a posted event and deletes it after delivery, so each widget needs
        // its own heap object. The panes handle it later, from the event loop, after this call has
        // returned.
        QCoreApplication::postEvent(widget, new CMapNoticeEvent(message, wParam, lParam));
    }
}

// Delivers the notice to each pane before returning, unlike PostNotice. That is why the event can
// live on the stack and the names need to last only for the duration of the call.
void CMainViewMap::SendNotice(int32_t message, int32_t wParam, const CStringBuf names[2])
{
    // A pane may rebuild its own children while it handles the notice; skip the ones it deleted.
    QList<QPointer<QWidget>> receivers;
    for (QWidget* widget : PaneWidgets(*this)) receivers.append(widget);
    for (const QPointer<QWidget>& widget : receivers) {
        if (!widget) continue;
        CMapNoticeEvent event(message, wParam, 0, names);
        QCoreApplication::sendEvent(widget, &event);
    }
}

void CMainViewMap::Invalidate(bool erase)
{
    // The base class goes first, then the page schedules its own repaint.
    CMapPageLogic::Invalidate(erase);
    update();
    // The trees invalidate the page after changing the current map's entries: the map view takes
    // the map's new extent and shows the change at once.
    if (CLayersView* view = MapView()) view->RefreshShownMap();
}

CCurrentMapTreeView* CMainViewMap::CurrentMapTree() const
{
    return static_cast<CCurrentMapTreeView*>(GetPane(kCurrentMapTreeView));
}

CAvailableMapsView* CMainViewMap::MapsTree() const
{
    return static_cast<CAvailableMapsView*>(GetPane(kAvailableMapsView));
}

CAvailableLayersView* CMainViewMap::LayersTree() const
{
    return static_cast<CAvailableLayersView*>(GetPane(kAvailableLayersView));
}

CAvailableTilesTreeView* CMainViewMap::TilesTree() const
{
    return static_cast<CAvailableTilesTreeView*>(GetPane(kAvailableTilesTreeView));
}

// Adds an item to the tree the logic names and reports whether that worked. The current map's tree
// takes no items this way, so asking for it gives false.
bool CMainViewMap::AddTreeItem(MapTree tree, const char* text)
{
    switch (tree) {
    case MapTree::AvailableLayers:
        if (!LayersTree()->AddLayerItem(text)) return false;
        // Reached only once the layer is in the available layers tree, so the current map's tree
        // follows a change that has really happened.
        CurrentMapTree()->FollowLayer(text);
        return true;
    case MapTree::AvailableMaps:
        return MapsTree()->AddMapItem(text) != nullptr;
    case MapTree::AvailableTiles:
        // The page's logic then selects the new tile set, as the tree's SelectTileSetItem would.
        return TilesTree()->AddTileSetItem(text) != nullptr;
    case MapTree::CurrentMap:
        break; // built from the current map only
    }
    return false;
}

bool CMainViewMap::RemoveTreeItem(MapTree tree, const char* text)
{
    switch (tree) {
    case MapTree::AvailableLayers:
        if (!LayersTree()->RemoveLayerItem(text)) return false;
        // As with adding, the current map's tree is told after the removal succeeded; a failed
        // removal leaves it alone.
        CurrentMapTree()->FollowLayer(text);
        return true;
    case MapTree::AvailableMaps:
        return MapsTree()->RemoveRootChild(text);
    case MapTree::AvailableTiles:
        return TilesTree()->RemoveRootChild(text);
    case MapTree::CurrentMap:
        break;
    }
    return false;
}

// Passes on the chosen tree's own result; the current map's tree cannot be renamed through here
// and gives false.
bool CMainViewMap::RenameTreeItem(MapTree tree, const char* oldText, const char* newText)
{
    switch (tree) {
    case MapTree::AvailableLayers:
        return LayersTree()->RenameLayerItem(oldText, newText);
    case MapTree::AvailableMaps:
        return MapsTree()->RenameMapItem(oldText, newText);
    case MapTree::AvailableTiles:
        return TilesTree()->RenameRootChild(oldText, newText);
    case MapTree::CurrentMap:
        break;
    }
    return false;
}

void CMainViewMap::ResetTrees()
{
    // This tree is built from a map rather than filled item by item, so it is reset by building it
    // from no map.
    CurrentMapTree()->BuildFromMap(nullptr);
    LayersTree()->ResetTree();
    MapsTree()->ResetTree();
    TilesTree()->ResetTree();
}

void CMainViewMap::CurrentMapTreeCommand(int32_t commandId)
{
    CurrentMapTree()->HandleCommand(commandId);
}

