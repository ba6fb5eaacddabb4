#include "app/maps/tile_canvas_view.h"

#include "app/maps/canvas_scroll_bar.h"
#include "app/maps/map_notice_event.h"
#include "app/shell/image_copier.h"
#include "display/display_dx.h"
#include "display/drawing_context.h"
#include "display/viewport_dx.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_selection.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

const QColor CTileCanvasView::kGridColour(0x44, 0x44, 0x44);

namespace {

// The selection frame's colours, outside in.
const QColor kFrameColours[3] = {QColor(0xFF, 0x00, 0xFF), QColor(0, 0, 0), QColor(0xFF, 0x00, 0xFF)};

// Down to a multiple of step, toward zero (positions are never negative here).
int LowerToStep(int value, int step) { return value - value % step; }

// Up to the next multiple of step; a multiple stays.
int RaiseToStep(int value, int step)
{
    const int rest = value % step;
    return rest > 0 ? value + (step - rest) : value - rest;
}

// The rectangles of region with those of consecutive bands that share their left and right edges
// joined: a region cuts a tall strip into a rectangle for each band that something beside it
// starts or ends in.
std::vector<QRect> JoinBands(const QRegion& region)
{
    std::vector<QRect> joined;
    for (const QRect& rect : region) {
        auto above = std::find_if(joined.begin(), joined.end(), [&](const QRect& r) {
            return r.left() == rect.left() && r.right() == rect.right() && r.bottom() + 1 == rect.top();
        });
        if (above != joined.end())
            above->setBottom(rect.bottom());
        else
            joined.push_back(rect);
    }
    return joined;
}

// A one-pixel outline of (left, top) - (right, bottom), right and bottom exclusive.
void Outline(QPainter& painter, int left, int top, int right, int bottom, const QColor& colour)
{
    if (right <= left || bottom <= top) return;
    painter.fillRect(left, top, right - left, 1, colour);
    painter.fillRect(left, bottom - 1, right - left, 1, colour);
    painter.fillRect(left, top, 1, bottom - top, colour);
    painter.fillRect(right - 1, top, 1, bottom - top, colour);
}

} // namespace

CTileCanvasView::CTileCanvasView(QWidget* parent) : QWidget(parent), m_grid(kGridColour, g_tileSize)
{
    // Every pixel of the client area comes from the viewport.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* bar = new CCanvasScrollBar(orientation, this);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
        bar->hide();
        // The wheel zooms (the page decides); the bars leave it to the pane.
        bar->installEventFilter(this);
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
        connect(bar, &QScrollBar::valueChanged, this, [this] { FollowScroll(); });
        m_bars[orientation == Qt::Horizontal ? 0 : 1] = bar;
    }
}

CTileCanvasView::~CTileCanvasView()
{
    if (sdm_cViewportDx* viewport = GetViewport()) m_display->removeViewport(viewport);
}

// ---------------------------------------------------------------------------------------------
// Geometry

int CTileCanvasView::Step() const
{
    return std::max(1, int(float(g_tileSize) * m_zoom));
}

QPoint CTileCanvasView::SnapPoint(QPoint content) const
{
    const float square = float(g_tileSize) * m_zoom;
    return QPoint(int(float(content.x()) / square) * g_tileSize, int(float(content.y()) / square) * g_tileSize);
}

CCanvasRect CTileCanvasView::SelectionRect(QPoint a, QPoint b) const
{
    const QPoint first = SnapPoint(a);
    const QPoint second = SnapPoint(b) + QPoint(g_tileSize, g_tileSize);
    CCanvasRect rect{first.x(), first.y(), second.x(), second.y()};
    if (rect.left >= rect.right) {
        const int left = rect.left;
        rect.left = rect.right - g_tileSize;
        rect.right = left + g_tileSize;
    }
    if (rect.top >= rect.bottom) {
        const int top = rect.top;
        rect.top = rect.bottom - g_tileSize;
        rect.bottom = top + g_tileSize;
    }
    return rect;
}

QPoint CTileCanvasView::BrushGripOffset(const CMapLayer& brush) const
{
    QPoint offset;
    if (g_brushGrip == kBrushGripCenter) offset = QPoint(brush.GetWidth() * 8 / 2, brush.GetHeight() * 8 / 2);
    if (g_brushGrip == kBrushGripBottomRight) offset = QPoint(brush.GetWidth() * 8, brush.GetHeight() * 8);
    return QPoint(int(float(offset.x()) * m_zoom), int(float(offset.y()) * m_zoom));
}

QRect CTileCanvasView::ViewRect() const
{
    const int right = m_bars[1]->isVisibleTo(this) ? m_bars[1]->x() : width();
    const int bottom = m_bars[0]->isVisibleTo(this) ? m_bars[0]->y() : height();
    return QRect(0, 0, std::max(0, right), std::max(0, bottom));
}

QPoint CTileCanvasView::GetScrollPosition() const
{
    return QPoint(m_bars[0]->value(), m_bars[1]->value());
}

QPoint CTileCanvasView::GetScrollLimit() const
{
    return QPoint(m_bars[0]->maximum(), m_bars[1]->maximum());
}

// ---------------------------------------------------------------------------------------------
// Zoom and scrolling

void CTileCanvasView::SetZoom(float zoom)
{
    m_zoom = zoom > kMinZoom ? std::min(zoom, kMaxZoom) : kMinZoom;
    m_grid.SetSpacing(Step());
    UpdateScrollSizes();
}

void CTileCanvasView::ZoomIn()
{
    const float before = m_zoom;
    const QPoint s = GetScrollPosition();
    SetZoom(m_zoom * 2.0f);
    if (m_zoom == before) return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    ScrollTo(LimitToSteps(p + 2 * s));
    SetZoom(m_zoom);
    UpdateView();
}

void CTileCanvasView::ZoomOut()
{
    const float before = m_zoom;
    const QPoint s = GetScrollPosition();
    SetZoom(m_zoom / 2.0f);
    if (m_zoom == before) return;
    const QPoint p = mapFromGlobal(QCursor::pos());
    auto halfDown = [](int value) { return int(std::floor(double(value) / 2.0)); };
    ScrollTo(LimitToSteps(QPoint(s.x() - halfDown(p.x() + s.x()), s.y() - halfDown(p.y() + s.y()))));
    SetZoom(m_zoom);
    UpdateView();
}

QPoint CTileCanvasView::LimitToSteps(QPoint position) const
{
    const int step = Step();
    const QPoint limit = GetScrollLimit();
    return QPoint(LowerToStep(std::clamp(position.x(), 0, limit.x()), step),
                  LowerToStep(std::clamp(position.y(), 0, limit.y()), step));
}

void CTileCanvasView::UpdateScrollSizes()
{
    const int step = Step();
    auto range = [this, step](int content) {
        const int zoomed = int(float(content) * m_zoom);
        return step * ((zoomed + step + 1) / step);
    };
    m_scrollRange = QSize(range(m_contentSize.width()), range(m_contentSize.height()));
    auto position = [step](int p, int rangeLength) {
        return step * int(std::ceil(double(std::min(p, rangeLength - step + 1)) / double(step)));
    };
    const QPoint old = GetScrollPosition();
    const QPoint wanted(position(old.x(), m_scrollRange.width()), position(old.y(), m_scrollRange.height()));
    LayoutScrollBars();
    ScrollTo(wanted);
    UpdateView();
}

void CTileCanvasView::LayoutScrollBars()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A bar takes room from the other direction, which may then need its own bar too.
    bool horizontal = m_scrollRange.width() > width();
    bool vertical = m_scrollRange.height() > height() - (horizontal ? extent : 0);
    horizontal = m_scrollRange.width() > width() - (vertical ? extent : 0);
    const QSize client(width() - (vertical ? extent : 0), height() - (horizontal ? extent : 0));
    m_bars[0]->setGeometry(0, client.height(), std::max(0, client.width()), extent);
    m_bars[1]->setGeometry(client.width(), 0, extent, std::max(0, client.height()));
    m_bars[0]->setVisible(horizontal);
    m_bars[1]->setVisible(vertical);
    const int lengths[2] = {client.width(), client.height()};
    const int ranges[2] = {m_scrollRange.width(), m_scrollRange.height()};
    // The limit is raised to a whole step like every position: the content is drawn from the scroll
    // position on while the grid, the cursor frame and the brush preview are drawn in whole steps
    // from the pane's corner, so a position between two steps would draw them off the cells. The
    // few pixels past the range that this may show at the end are black.
    const int step = Step();
    for (int i = 0; i < 2; ++i) {
        m_bars[i]->setPageStep(std::max(1, lengths[i]));
        m_bars[i]->setSingleStep(step);
        m_bars[i]->setRange(0, RaiseToStep(std::max(0, ranges[i] - lengths[i]), step));
    }
}

void CTileCanvasView::ScrollTo(QPoint position)
{
    {
        // Both positions first, so that a move across and down is shown once.
        const QSignalBlocker horizontal(m_bars[0]), vertical(m_bars[1]);
        m_bars[0]->setValue(position.x());
        m_bars[1]->setValue(position.y());
    }
    FollowScroll();
}

bool CTileCanvasView::ScrollsByMoving(QPoint, QRegion&) const
{
    return false;
}

void CTileCanvasView::FollowScroll()
{
    const Shown now{m_zoom, GetScrollPosition(), ViewRect()};
    const Shown before = std::exchange(m_shown, now);
    const QPoint delta = before.scroll - now.scroll;
    if (delta.isNull() && before.zoom == now.zoom && before.view == now.view) return;
    const int step = Step();
    QRegion inPlace;
    const bool moves = isVisible() && before.zoom == now.zoom && before.view == now.view &&
                       delta.x() % step == 0 && delta.y() % step == 0 && std::abs(delta.x()) < now.view.width() &&
                       std::abs(delta.y()) < now.view.height() && ScrollsByMoving(delta, inPlace);
    if (!moves) {
        UpdateView();
        return;
    }
    scroll(delta.x(), delta.y(), now.view);
    // Qt repaints what came into view, and what was waiting to be repainted where it moved to.
    // What is drawn in place was moved with the rest: its place and where it went are drawn again.
    QRegion fixed = m_drawnInPlace | inPlace | OverlayRect();
    // The grid leaves out the lines on the client area's left and top edges.
    if (m_gridOn) fixed |= QRegion(0, 0, 1, now.view.height()) | QRegion(0, 0, now.view.width(), 1);
    update((fixed | fixed.translated(delta)) & now.view);
}

void CTileCanvasView::OnScrollAction(QScrollBar* bar, int action)
{
    // Every action moves by exactly one step, whatever its kind, and ends on a whole step.
    const int step = Step();
    const int limit = bar->maximum();
    const int p = bar->value();
    int next = p;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderToMaximum:
        next = p + step;
        if (next >= limit) next = limit + 1 - step;
        break;
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderToMinimum:
        next = p - step;
        if (next <= 0) next = 1 - step;
        break;
    case QAbstractSlider::SliderMove: {
        const int t = bar->sliderPosition();
        next = t <= 0 ? 1 - step : (t >= limit ? limit + 1 - step : t);
        break;
    }
    default:
        return;
    }
    bar->setSliderPosition(RaiseToStep(next, step));
    FollowScroll();
}

void CTileCanvasView::ToggleGrid()
{
    m_gridOn = !m_gridOn;
    UpdateView();
}

void CTileCanvasView::BeginSelection()
{
    SelectBrush(-1);
    m_selecting = true;
    m_anchor = m_end = m_pointer - Origin();
    UpdateView();
}

void CTileCanvasView::RepaintPage()
{
    if (parentWidget()) {
        parentWidget()->update();
    } else {
        UpdateView();
    }
}

// ---------------------------------------------------------------------------------------------
// Default operations

void CTileCanvasView::DrawCursorFrame(sdm_cDrawingContext& dc)
{
    DrawSelectionFrame(dc, SelectionRect(m_pointer, m_pointer));
}

void CTileCanvasView::OnSelection(int, int, int, int) {}

void CTileCanvasView::HandleCommand(int32_t commandId)
{
    if (commandId == kCmdDisplayGrid) ToggleGrid();
}

QMenu* CTileCanvasView::NewPopupMenu()
{
    QMenu* menu = new (std::nothrow) QMenu(this);
    if (!menu) {
        GetMessageService().ShowString(IDS_CANT_CREATE_POPUP_MENU);
        return nullptr;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

QAction* CTileCanvasView::AddPopupItem(QMenu& menu, uint32_t textId, int32_t commandId, bool enabled)
{
    QAction* action = menu.addAction(QString::fromLatin1(LoadText(textId)));
    action->setData(commandId);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, commandId] { HandleCommand(commandId); });
    return action;
}

void CTileCanvasView::ShowPopupMenu(QMenu& menu, QPoint client)
{
    menu.popup(mapToGlobal(client) - QPoint(menu.sizeHint().width() / 2, 0));
}

bool CTileCanvasView::WithDrawingContext(sdm_cPixels& buffer, const std::function<void(sdm_cDrawingContext&)>& draw,
                                         const QRect& area)
{
    auto* pixels = dynamic_cast<sdm_cPixelsDx*>(&buffer);
    sdm_cSurface* surface = pixels ? pixels->m_pddSurface.get() : nullptr;
    sdm_cDrawingContext* dc = nullptr;
    if (!surface || surface->GetDC(&dc) != SDM_OK || !dc) return false;
    if (!area.isNull()) dc->SetDrawingArea(area);
    if (dc->Painter().isActive()) draw(*dc);
    surface->ReleaseDC(dc);
    return true;
}

void CTileCanvasView::OnBrushAt(CMapBrush&, int, int) {}

QString CTileCanvasView::Title()
{
    return QString();
}

void CTileCanvasView::OnNotice(const CMapNoticeEvent& notice)
{
    if (notice.Message() != WM_MAP_TILE_SIZE_CHANGED) return;
    const int step = Step();
    m_grid.SetSpacing(step);
    SelectBrush(-1);
    // The limits move to whole steps of the new size before the positions do.
    LayoutScrollBars();
    const QPoint position = GetScrollPosition();
    ScrollTo(QPoint(RaiseToStep(position.x(), step), RaiseToStep(position.y(), step)));
    UpdateView();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CTileCanvasView::DrawSelectionFrame(sdm_cDrawingContext& dc, const CCanvasRect& rect) const
{
    const int left = int(float(rect.left) * m_zoom);
    const int top = int(float(rect.top) * m_zoom);
    const int right = int(float(rect.right) * m_zoom);
    const int bottom = int(float(rect.bottom) * m_zoom);
    for (int i = 0; i < 3; ++i) Outline(dc.Painter(), left + i, top + i, right - i, bottom - i, kFrameColours[i]);
}

sdm_cViewportDx* CTileCanvasView::GetViewport() const
{
    if (!m_viewport || sdm_cDisplay::getCurrent() != m_display) return nullptr;
    // The display owns its viewports and drops them all when it lets go of its window.
    for (unsigned i = 0; i < m_display->getNbViewports(); ++i)
        if (m_display->getViewport(i) == m_viewport) return m_viewport;
    return nullptr;
}

QRect CTileCanvasView::ViewportRect(const QRect& view) const
{
    // Scaled copies clipped at the buffer's edge keep their exact scale only when the buffer holds a
    // whole number of source pixels at every zoom: the buffer reaches past the client area's right
    // and bottom edges to the next multiple of the largest zoom. What lies beyond is never shown.
    constexpr int kAlignment = int(kMaxZoom);
    auto aligned = [](int length) { return (length + kAlignment - 1) / kAlignment * kAlignment; };
    const QPoint at = mapToGlobal(view.topLeft());
    return QRect(at, QSize(aligned(view.width()), aligned(view.height())));
}

sdm_cViewportDx* CTileCanvasView::AcquireViewport(const QRect& view)
{
    if (sdm_cViewportDx* viewport = GetViewport()) return viewport;
    m_viewport = nullptr;
    m_display = dynamic_cast<sdm_cDisplayDx*>(sdm_cDisplay::getCurrent());
    // Without a display bound to a window there is no screen to draw on: the pane stays black.
    if (!m_display || !m_display->getFlippingPixels()) return nullptr;
    const QRect screen = ViewportRect(view);
    const int right = screen.x() + screen.width(), bottom = screen.y() + screen.height();
    m_viewport = m_display->MFC_AddViewport(screen.x(), screen.y(), right, bottom, false, false);
    if (!m_viewport) m_viewport = m_display->MFC_AddViewport(screen.x(), screen.y(), right, bottom, false, true);
    if (!m_viewport) {
        if (!m_viewportRefusalShown) {
            m_viewportRefusalShown = true;
            GetMessageService().ShowString(IDS_CANT_ADD_VIEWPORT);
        }
        return nullptr;
    }
    m_viewportRefusalShown = false;
    return m_viewport;
}

void CTileCanvasView::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    const QRect view = ViewRect();
    if (m_bars[0]->isVisibleTo(this) && m_bars[1]->isVisibleTo(this))
        screen.fillRect(QRect(view.right() + 1, view.bottom() + 1, width(), height()), palette().window());
    const QRegion region = event->region() & view;
    if (region.isEmpty()) return;
    // A few separate places (the preview's old and new places, what a stamp changed, the strip a
    // scroll brought into view and what is drawn in place) are painted one by one; many are painted
    // as the one rectangle around them.
    constexpr size_t kMostParts = 8;
    std::vector<QRect> parts = region.rectCount() <= 4 * int(kMostParts) ? JoinBands(region) : std::vector<QRect>();
    if (parts.empty() || parts.size() > kMostParts) parts = {region.boundingRect()};
    sdm_cViewportDx* viewport = AcquireViewport(view);
    if (viewport) {
        const QRect place = ViewportRect(view);
        viewport->setScreenRect(place.x(), place.y(), place.x() + place.width(), place.y() + place.height());
    }
    for (const QRect& part : parts)
        if (!viewport || !PaintPart(screen, *viewport, view, part)) screen.fillRect(part, Qt::black);
}

bool CTileCanvasView::PaintPart(QPainter& screen, sdm_cViewportDx& viewport, const QRect& view, const QRect& area)
{
    DrawFrame(viewport, view, area);
    // The pane shows what was presented on the display (the viewport lies at the client area's corner).
    if (!viewport.present(sdm_sRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1})) return false;
    const QImage presented =
        viewport.pixels().m_pddSurface ? sdm_cDrawingContext::Wrap(*viewport.pixels().m_pddSurface) : QImage();
    if (presented.size() != ViewportRect(view).size()) return false;
    CImageCopier::Draw(screen, area.topLeft(), presented, area.translated(-view.topLeft()));
    return true;
}

QRect CTileCanvasView::OverlayRect() const
{
    auto zoomed = [this](const CCanvasRect& rect) {
        return QRect(QPoint(int(float(rect.left) * m_zoom), int(float(rect.top) * m_zoom)),
                     QPoint(int(float(rect.right) * m_zoom) - 1, int(float(rect.bottom) * m_zoom) - 1));
    };
    if (m_selecting) {
        const QPoint origin = Origin();
        return zoomed(SelectionRect(m_anchor + origin, m_end + origin));
    }
    if (!m_pointerInside) return QRect();
    if (CMapBrush* brush = g_currentBrush) {
        const int step = Step();
        const QPoint at = m_pointer - BrushGripOffset(*brush);
        const QPoint corner(at.x() - at.x() % step, at.y() - at.y() % step);
        // One pixel more each way for the rounding of the scaled copy.
        return QRect(corner, QSize(int(float(brush->GetWidth()) * 8.0f * m_zoom) + 1,
                                   int(float(brush->GetHeight()) * 8.0f * m_zoom) + 1));
    }
    return zoomed(SelectionRect(m_pointer, m_pointer));
}

void CTileCanvasView::DrawFrame(sdm_cViewportDx& viewport, const QRect& view, const QRect& area)
{
    sdm_cPixelsDx& buffer = viewport.pixels();
    if (!buffer.m_pddSurface || QSize(int(buffer.getWidth()), int(buffer.getHeight())) != ViewportRect(view).size())
        return;
    m_paintArea = area;
    DrawContent(buffer);
    // The brush preview and the cursor frame follow the pointer while it is over the pane.
    CMapBrush* preview = m_selecting || !m_pointerInside ? nullptr : g_currentBrush;
    if (preview) DrawBrushPreview(buffer, *preview);
    const QString title = Title();
    m_drawnInPlace = QRegion(OverlayRect()) | (title.isEmpty() ? QRect() : TitleRect(title));
    // The drawing context is limited to what it draws: the frame, the grid and the title box.
    QRect drawn = m_gridOn ? area : area & OverlayRect();
    if (!title.isEmpty()) drawn |= area & TitleRect(title);
    if (drawn.isEmpty()) return;
    WithDrawingContext(buffer, [&](sdm_cDrawingContext& dc) {
        if (m_selecting) {
            const QPoint origin = Origin();
            DrawSelectionFrame(dc, SelectionRect(m_anchor + origin, m_end + origin));
        } else if (!preview && m_pointerInside) {
            DrawCursorFrame(dc);
        }
        if (m_gridOn) m_grid.Paint(dc, QRect(QPoint(0, 0), view.size()));
        if (!title.isEmpty()) DrawTitle(dc, title);
    }, drawn);
}

QRect CTileCanvasView::TitleRect(const QString& title) const
{
    const QFontMetrics metrics(font());
    return QRect(1, 1, metrics.horizontalAdvance(title) + 4, metrics.height() + 2);
}

void CTileCanvasView::DrawBrushPreview(sdm_cPixels& buffer, CMapBrush& brush)
{
    const int step = Step();
    const QPoint at = m_pointer - BrushGripOffset(brush);
    // Toward zero to whole steps, so the preview sits where a click would stamp.
    brush.Draw(&buffer, at.x() - at.x() % step, at.y() - at.y() % step, 0, 0, m_zoom);
}

void CTileCanvasView::DrawTitle(sdm_cDrawingContext& dc, const QString& title) const
{
    QPainter& painter = dc.Painter();
    painter.setFont(font());
    const QRect box = TitleRect(title);
    painter.fillRect(box, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// ---------------------------------------------------------------------------------------------
// Events

bool CTileCanvasView::event(QEvent* event)
{
    if (CMapNoticeEvent::MessageOf(event)) {
        OnNotice(*static_cast<CMapNoticeEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::Leave) {
        m_pointerInside = false;
        UpdateView();
    }
    return QWidget::event(event);
}

void CTileCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBars();
    UpdateView();
}

bool CTileCanvasView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && (watched == m_bars[0] || watched == m_bars[1])) {
        event->ignore();
        return true; // not for the bar: it goes on to the pane and the page
    }
    return QWidget::eventFilter(watched, event);
}

void CTileCanvasView::keyPressEvent(QKeyEvent* event)
{
    const int step = Step();
    const QPoint p = GetScrollPosition();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        SelectBrush(-1);
        m_selecting = false;
        RepaintPage();
        break;
    case Qt::Key_Left:
        if (HasContent()) ScrollTo(QPoint(step * ((p.x() - 1) / step), p.y()));
        break;
    case Qt::Key_Up:
        if (HasContent()) ScrollTo(QPoint(p.x(), step * ((p.y() - 1) / step)));
        break;
    case Qt::Key_Right:
        if (HasContent()) ScrollTo(QPoint(step * ((p.x() + 2 * step - 1) / step), p.y()));
        break;
    case Qt::Key_Down:
        if (HasContent()) ScrollTo(QPoint(p.x(), step * ((p.y() + 2 * step - 1) / step)));
        break;
    case Qt::Key_G:
        if (IsLetterKeyPress(*event, false)) ToggleGrid();
        break;
    case Qt::Key_Plus:
        if (keypad && HasContent()) ZoomIn();
        break;
    case Qt::Key_Minus:
        if (keypad && HasContent()) ZoomOut();
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool CTileCanvasView::IsLetterKeyPress(const QKeyEvent& event, bool shiftForm)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~Qt::KeypadModifier;
    return held == Qt::NoModifier || (shiftForm && held == Qt::ShiftModifier);
}

void CTileCanvasView::mousePressEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    m_pointerInside = true;
    if (event->button() == Qt::LeftButton) {
        if (CMapBrush* brush = g_currentBrush) {
            const QPoint at = SnapPoint(m_pointer - Origin() - BrushGripOffset(*brush));
            OnBrushAt(*brush, at.x(), at.y());
        } else {
            BeginSelection();
        }
    } else if (event->button() == Qt::MiddleButton) {
        m_panPoint = m_pointer;
    }
    event->accept();
}

void CTileCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    const QRect before = OverlayRect();
    m_pointer = event->position().toPoint();
    m_pointerInside = true;
    if ((event->buttons() & Qt::MiddleButton) && HasContent()) Pan();
    if (event->buttons() & Qt::LeftButton) {
        if (m_selecting) {
            m_end = m_pointer - Origin();
            ScrollWhileSelecting();
        } else if (CMapBrush* brush = g_currentBrush) {
            const QPoint at = SnapPoint(m_pointer - Origin() - BrushGripOffset(*brush));
            OnBrushAt(*brush, at.x(), at.y());
        }
    }
    // The brush preview and the cursor frame follow the pointer: where they were and where they are
    // now are repainted.
    const QRect view = ViewRect();
    update(before & view);
    update(OverlayRect() & view);
}

void CTileCanvasView::Pan()
{
    const int step = Step();
    const QPoint delta(LowerToStep(m_pointer.x() - m_panPoint.x(), step),
                       LowerToStep(m_pointer.y() - m_panPoint.y(), step));
    if (delta.isNull()) return;
    m_panPoint = m_pointer;
    const QPoint limited = LimitToSteps(GetScrollPosition() - delta);
    const QRect view = ViewRect();
    QPoint position = GetScrollPosition();
    // Content that fits the client area stays where it is.
    if (int(float(m_contentSize.width()) * m_zoom) > view.width()) position.setX(limited.x());
    if (int(float(m_contentSize.height()) * m_zoom) > view.height()) position.setY(limited.y());
    ScrollTo(position);
}

void CTileCanvasView::ScrollWhileSelecting()
{
    const int step = Step();
    const QRect view = ViewRect();
    const QPoint p = GetScrollPosition();
    QPoint position = p;
    auto follow = [step](int pointer, int scroll, int low, int high) {
        if (pointer > high) return step * ((pointer + step + scroll - high) / step);
        if (pointer < low) return step * ((pointer + scroll - step - low) / step);
        return scroll;
    };
    position.setX(follow(m_pointer.x(), p.x(), view.left(), view.left() + view.width()));
    position.setY(follow(m_pointer.y(), p.y(), view.top(), view.top() + view.height()));
    if (position != p) ScrollTo(position);
}

void CTileCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    m_pointerInside = true;
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        const CCanvasRect rect = SelectionRect(m_anchor, m_end);
        OnSelection(rect.left, rect.top, rect.right, rect.bottom);
    }
    UpdateView();
    event->accept();
}

void CTileCanvasView::wheelEvent(QWheelEvent* event)
{
    // The page zooms the pane under the pointer.
    event->ignore();
}
