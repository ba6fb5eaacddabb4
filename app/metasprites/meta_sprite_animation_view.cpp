/*
 * Shows the entry of the bank's current animation and lets the user zoom, pan, play it and edit
 * its hotspots with the mouse and keys. The bank owns the animation, while the view keeps the
 * entry index, zoom, offset and selected hotspot indices, and looks the frame up again whenever it
 * needs it. GetFrameRect fixes where the frame stands; drawing, hit tests and coordinate
 * conversion build on it, so markers and clicks agree with the picture. Mouse and key handlers
 * turn gestures into commands that go through Execute. Entry changes from the keys and the
 * playback timer travel as notices, which come back to OnNotice here and reach the other panes
 * too.
 */
#include "app/metasprites/meta_sprite_animation_view.h"

#include "app/shell/pane_widgets.h"
#include "app/metasprites/animation_play_bar.h"
#include "app/metasprites/animation_tool_panel.h"
#include "app/shell/app_resources.h"
#include "app/metasprites/frames_selection_dialog.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "app/metasprites/qt_frames_selection_service.h"
#include "app/shell/qt_window_timers.h"
#include "display/drawing_context.h"
#include "display/surface.h"
#include "foundation/message_service.h"
#include "foundation/name_text.h"
#include "foundation/string_table.h"
#include "picture/picture_bitmap.h"
#include "spriteeditor/add_hot_spot_command.h"
#include "spriteeditor/animation_entry.h"
#include "spriteeditor/command_frame.h"
#include "spriteeditor/delete_hot_spots_command.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_command.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/move_hot_spots_command.h"
#include "spriteeditor/set_anchor_command.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/sprite_bank.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

const QColor CMetaSpriteAnimationView::kGridColour(0x44, 0x44, 0x44);
const QColor CMetaSpriteAnimationView::kCheckerColourA(0x33, 0x33, 0x33);
const QColor CMetaSpriteAnimationView::kCheckerColourB(0x66, 0x66, 0x66);

namespace {

// Toward zero to a multiple of step.
int ToMultiple(int value, int step)
{
    // The remainder takes the sign of value, so 13 with step 4 gives 12 and -13 gives -12. The
    // step must not be zero.
    return value - value % step;
}

// Pen and fill of a hotspot marker by its state.
struct MarkerColours
{
    QColor pen;
    QColor fill;
};

// An ordinary marker keeps its black fill and shows selection by a red pen. An anchor is told
// apart by its fill, grey when unselected and white when selected, with the same white or red pen.
MarkerColours MarkerColoursFor(bool anchor, bool selected)
{
    const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), grey(0x88, 0x88, 0x88);
    if (!anchor) return {selected ? red : white, black};
    return selected ? MarkerColours{red, white} : MarkerColours{white, grey};
}

} // namespace

// The view owns a default timer service and a default frames selection service, and works through
// m_timers and m_framesSelection, which point at these until a setter replaces them. The timer
// callback captures this, so the default timers must not outlive the view.
CMetaSpriteAnimationView::CMetaSpriteAnimationView(CMetaSpritePage* page, QWidget* parent)
    : QWidget(parent), m_page(page), m_grid(kGridColour, 1), m_checker(kCheckerColourA, kCheckerColourB, 8, 8, 1.0f),
      m_ownTimers(std::make_unique<CQtWindowTimers>([this](int32_t id) { OnTimer(id); })),
      m_timers(m_ownTimers.get()), m_ownFramesSelection(std::make_unique<CQtFramesSelectionService>(this)),
      m_framesSelection(m_ownFramesSelection.get())
{
    InitAppResources();
    setObjectName(QStringLiteral("AnimationView"));
    // Every pixel of the drawing area is painted; the bars cover the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keyboard focus is needed for the arrow, digit and function keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a pressed button as well, which keeps m_cursor current.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_playBar = new CAnimationPlayBar(this);
    m_toolPanel = new CAnimationToolPanel(this);
    m_playBar->show();
    m_toolPanel->show();
    // Both bars must exist by now, because Layout reads their sizes and derives the drawing area
    // from their positions.
    Layout();
}

CMetaSpriteAnimationView::~CMetaSpriteAnimationView()
{
    // The timer is stopped while the service is still alive. A service given through
    // SetWindowTimers is borrowed, so it must outlive the view or be replaced before it goes away.
    if (m_timers) m_timers->KillTimer(kPlaybackTimer);
}

// Replaces the timer service, with null going back to the view's own. Playback ends first on the
// old service; otherwise its timer would run on where StopTimer could no longer reach it.
void CMetaSpriteAnimationView::SetWindowTimers(CWindowTimers* timers)
{
    m_timers->KillTimer(kPlaybackTimer);
    m_playing = false;
    m_timers = timers ? timers : m_ownTimers.get();
}

// The service is borrowed, not owned; null restores the view's own dialog service.
void CMetaSpriteAnimationView::SetFramesSelectionService(CFramesSelectionService* service)
{
    m_framesSelection = service ? service : m_ownFramesSelection.get();
}

void CMetaSpriteAnimationView::RefreshAfterCommand()
{
    update(m_drawingArea);
}

// ---------------------------------------------------------------------------------------------
// State

CMetaSpriteAnimation* CMetaSpriteAnimationView::Animation() const
{
    return GetSpriteBank().GetCurrentAnimation();
}

// Null when there is no current animation, and callers must also expect null from an index that
// has no entry. The pointer is fetched afresh on each call, since commands may change the
// animation in between.
CAnimationEntry* CMetaSpriteAnimationView::CurrentEntry() const
{
    CMetaSpriteAnimation* animation = Animation();
    return animation ? animation->Get(m_currentEntry) : nullptr;
}

CMetaSpriteFrame* CMetaSpriteAnimationView::GetCurrentFrame() const
{
    CAnimationEntry* entry = CurrentEntry();
    return entry ? entry->GetFrame() : nullptr;
}

// Zoom is the number of screen pixels per frame pixel. The grid spacing and the checkerboard scale
// are set along with it so that both stay aligned with the enlarged picture. Out-of-range requests
// are clamped, so callers such as the wheel handler need not check.
void CMetaSpriteAnimationView::SetZoom(int32_t zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_grid.SetSpacing(m_zoom);
    m_checker.SetScale(float(m_zoom));
    update();
}

// The offset is counted in frame pixels, not screen pixels; GetFrameRect multiplies it by the
// zoom. An offset of 5 moves the picture 20 screen pixels at zoom 4.
void CMetaSpriteAnimationView::SetDisplayOffset(int32_t x, int32_t y)
{
    m_offset = QPoint(x, y);
    update();
}

void CMetaSpriteAnimationView::SetGridOn(bool on)
{
    m_gridOn = on;
    m_toolPanel->UpdateSwitches();
    update();
}

void CMetaSpriteAnimationView::SetAnchorMode(bool on)
{
    m_anchorMode = on;
    m_toolPanel->UpdateSwitches();
    update();
}

void CMetaSpriteAnimationView::SetCheckerboardOn(bool on)
{
    m_checkerboardOn = on;
    m_toolPanel->UpdateSwitches();
    update();
}

// Moves the playback position as well, so an entry chosen during playback is where the next tick
// goes on. The selection is left alone, so a selected index may have no hotspot in the frame now
// shown; the drawing loops skip such indices.
void CMetaSpriteAnimationView::ShowEntry(int32_t entry)
{
    m_currentEntry = entry;
    m_nextEntry = entry;
    update();
}

// ---------------------------------------------------------------------------------------------
// Geometry

bool CMetaSpriteAnimationView::GetFrameRect(int32_t ox, int32_t oy, QRect* rect)
{
    CAnimationEntry* entry = CurrentEntry();
    CMetaSpriteFrame* frame = entry ? entry->GetFrame() : nullptr;
    if (!frame || !(entry->GetFlags() & CAnimationEntry::kShownFlag)) return false;
    const CPictureBitmap* picture = frame->GetPicture();
    if (!picture) return false;
    int32_t anchor = entry->GetAnchor();
    // An entry may name an anchor that its frame does not have; hotspot 0 then stands in.
    // DrawHotSpots applies the same rule, so the marker drawn as the anchor is the one used here.
    if (anchor >= frame->GetHotSpotCount()) anchor = 0;
    int32_t ax = 0, ay = 0;
    if (!frame->GetHotSpot(anchor, &ax, &ay)) return false;
    // Rounding the centre to the zoom keeps the frame's corner on the grid. With a width of 202
    // and zoom 4, the half is 101 and the centre becomes 100; the offsets added below are
    // multiples of the zoom too.
    const int cx0 = ToMultiple(m_drawingArea.width() / 2, m_zoom);
    const int cy0 = ToMultiple(m_drawingArea.height() / 2, m_zoom);
    int left = cx0 + m_zoom * ox;
    int top = cy0 + m_zoom * oy;
    // In anchor mode the anchor hotspot, not the frame's corner, lands on the centre point. With
    // the centre at 100, zoom 4, no offset and an anchor at x 10, the left edge is 100 - 40 = 60.
    if (m_anchorMode) {
        left -= m_zoom * ax;
        top -= m_zoom * ay;
    }
    if (rect) *rect = QRect(left, top, picture->width * m_zoom, picture->height * m_zoom);
    return true;
}

bool CMetaSpriteAnimationView::FrameOrigin(QPoint* origin)
{
    QRect rect;
    if (!GetFrameRect(m_offset.x(), m_offset.y(), &rect)) return false;
    *origin = rect.topLeft();
    return true;
}

// Gives the top left screen pixel of an enlarged frame pixel. Without a placed frame the origin
// stays at (0, 0), so callers that must not draw in that case test FrameOrigin themselves.
QPoint CMetaSpriteAnimationView::FrameToScreen(QPoint frame)
{
    QPoint origin(0, 0);
    FrameOrigin(&origin);
    return origin + frame * m_zoom;
}

QPoint CMetaSpriteAnimationView::ScreenToFrame(QPoint screen)
{
    QPoint origin(0, 0);
    FrameOrigin(&origin);
    // Snapping to the zoom before subtracting makes the division exact, because the origin is a
    // multiple of the zoom too. With zoom 4 and origin 40, screen x 38 snaps to 36 and gives -1;
    // dividing (38 - 40) / 4 directly would give 0 and place a point outside the frame in its
    // first column.
    const int sx = ToMultiple(screen.x(), m_zoom), sy = ToMultiple(screen.y(), m_zoom);
    return QPoint((sx - origin.x()) / m_zoom, (sy - origin.y()) / m_zoom);
}

int32_t CMetaSpriteAnimationView::HitTestHotSpot(QPoint screen)
{
    CMetaSpriteFrame* frame = GetCurrentFrame();
    if (!frame) return -1;
    // The clickable square is as large as the marker that DrawMarker paints: one enlarged frame
    // pixel, but never below kMarkerSize, so hotspots can still be hit at low zoom.
    const int size = std::max(m_zoom, kMarkerSize);
    // Searching from the end means that the highest index wins where markers overlap.
    for (int32_t i = frame->GetHotSpotCount() - 1; i >= 0; --i) {
        int32_t x = 0, y = 0;
        if (!frame->GetHotSpot(i, &x, &y)) continue;
        const QPoint at = FrameToScreen(QPoint(x, y));
        if (QRect(at, QSize(size, size)).contains(screen)) return i;
    }
    return -1;
}

// Finds the inclusive range of entries an edit applies to. Without Ctrl it is the current entry
// alone and nobody is asked. False means that there is no animation, the dialog was cancelled or
// the range is empty; first and last are then left untouched.
bool CMetaSpriteAnimationView::AskEntryRange(const CMetaSpriteAnimation* animation, Qt::KeyboardModifiers state,
                                             int32_t* first, int32_t* last)
{
    if (!animation) return false;
    int32_t from = m_currentEntry, to = m_currentEntry;
    if (state & Qt::ControlModifier) {
        int32_t choice = CFramesSelectionDialog::RememberedChoice();
        if (!m_framesSelection->AskTargetFrames(choice)) return false;
        // The choice is stored only after the dialog was accepted, so cancelling keeps the earlier
        // one as the next default.
        CFramesSelectionDialog::RememberChoice(choice);
        const int32_t end = animation->GetEntryCount() - 1;
        // With entry 2 current out of 5, all frames gives 0 to 4, all next frames 2 to 4 and all
        // previous frames 0 to 2. The current entry is part of each range.
        switch (choice) {
        case CFramesSelectionService::kAllFrames: from = 0, to = end; break;
        case CFramesSelectionService::kAllNextFrames: to = end; break;
        case CFramesSelectionService::kAllPreviousFrames: from = 0; break;
        default: return false;
        }
    }
    // An animation without entries has -1 as its end, so asking for all frames yields 0 to -1 and
    // is refused here.
    if (to < from) return false;
    *first = from;
    *last = to;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CMetaSpriteAnimationView::IsSelected(int32_t index) const
{
    return std::find(m_selection.begin(), m_selection.end(), index) != m_selection.end();
}

// Adds an index only if the current frame has that hotspot and it is not selected yet. The list
// therefore holds no duplicates, which lets DeselectHotSpot remove a single match and be done.
void CMetaSpriteAnimationView::SelectHotSpot(int32_t index)
{
    CMetaSpriteFrame* frame = GetCurrentFrame();
    if (!frame || index < 0 || index > frame->GetHotSpotCount() - 1 || IsSelected(index)) return;
    try {
        // The storage grows by 32 indices at a time.
        if (m_selection.size() == m_selection.capacity()) m_selection.reserve(m_selection.capacity() + 32);
        m_selection.push_back(index);
    } catch (const std::bad_alloc&) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
    }
}

// The last index takes the place of the removed one, so the order of the selection is not kept;
// from 4, 7, 9 removing 4 leaves 9, 7.
void CMetaSpriteAnimationView::DeselectHotSpot(int32_t index)
{
    auto it = std::find(m_selection.begin(), m_selection.end(), index);
    if (it == m_selection.end()) return;
    *it = m_selection.back();
    m_selection.pop_back();
}

void CMetaSpriteAnimationView::ClearSelection()
{
    m_selection.clear();
}

// Applies a click or a finished band to the selection. Without Shift or Ctrl the old selection
// goes first, so a click on empty space clears it. Shift adds to it, and Ctrl toggles each hotspot
// that was hit.
void CMetaSpriteAnimationView::UpdateSelection(QPoint anchor, QPoint end, Qt::KeyboardModifiers state)
{
    const bool ctrl = state & Qt::ControlModifier;
    if (!(state & (Qt::ShiftModifier | Qt::ControlModifier))) ClearSelection();
    if (anchor == end) {
        // A click: the marker under it.
        const int32_t hit = HitTestHotSpot(anchor);
        if (hit < 0) return;
        if (ctrl && IsSelected(hit)) {
            DeselectHotSpot(hit);
        } else {
            SelectHotSpot(hit);
        }
        return;
    }
    // The band between the two points, its right and bottom edges excluded.
    const QRect band(QPoint(std::min(anchor.x(), end.x()), std::min(anchor.y(), end.y())),
                     QSize(std::abs(end.x() - anchor.x()), std::abs(end.y() - anchor.y())));
    CMetaSpriteFrame* frame = GetCurrentFrame();
    if (!frame) return;
    // A hotspot counts as inside when the top left point of its marker lies in the band; the rest
    // of the marker may stick out.
    for (int32_t i = frame->GetHotSpotCount() - 1; i >= 0; --i) {
        int32_t x = 0, y = 0;
        if (!frame->GetHotSpot(i, &x, &y) || !band.contains(FrameToScreen(QPoint(x, y)))) continue;
        if (ctrl && IsSelected(i)) {
            DeselectHotSpot(i);
        } else {
            SelectHotSpot(i);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Notices, commands and playback

void CMetaSpriteAnimationView::PostNotice(int32_t notice, int32_t wParam)
{
    if (m_page) {
        m_page->PostToPanes(notice, wParam);
        return;
    }
    // Qt takes ownership of a posted event and deletes it after delivery, so each receiver needs
    // its own heap object.
    QCoreApplication::postEvent(this, new CMetaSpriteNoticeEvent(notice, wParam));
    for (QWidget* w : PaneWidgets(*this)) QCoreApplication::postEvent(w, new CMetaSpriteNoticeEvent(notice, wParam));
}

// Delivers the notice before returning, unlike PostNotice. OnTimer relies on this, since the
// notice comes back to this view through ShowEntry and sets m_nextEntry.
void CMetaSpriteAnimationView::SendNotice(int32_t notice, int32_t wParam)
{
    // The page is a window when it is the editor's: every pane below it hears the notice now.
    QWidget* page = dynamic_cast<QWidget*>(m_page);
    // Sent events stay with the sender, so they can live on the stack. A fresh one per receiver
    // keeps one pane's accepted state from reaching the next.
    CMetaSpriteNoticeEvent event(notice, wParam);
    if (!page) QCoreApplication::sendEvent(this, &event);
    for (QWidget* w : PaneWidgets(page ? *page : *this)) {
        CMetaSpriteNoticeEvent copy(notice, wParam);
        QCoreApplication::sendEvent(w, &copy);
    }
}

// Takes over the command, runs it with the message to report on failure, and repaints whatever the
// outcome.
void CMetaSpriteAnimationView::Execute(std::unique_ptr<CEditCommand> command, uint32_t whenFailed)
{
    RunMetaSpriteCommand(std::move(command), CMetaSpriteCommandReport{whenFailed, 0});
    update();
}

void CMetaSpriteAnimationView::OnNotice(int32_t notice, int32_t wParam)
{
    switch (notice) {
    case WM_SPRITE_ANIMATION_CHANGED:
        // Only the timer stops: the keyboard stays where the user put it (in the tree, say).
        StopTimer();
        // Zero means that no speed is chosen yet, so the next Play takes the speed of the new
        // animation.
        m_playSpeed = 0;
        ShowEntry(0);
        break;
    case WM_SPRITE_CONTENT_CHANGED:
        // Back to entry 0 when the entry shown is no frame any more; the animation strip's cursor
        // follows, so that it always marks the entry shown here.
        if (!GetCurrentFrame() && m_currentEntry != 0) {
            ShowEntry(0);
            if (m_page) m_page->PostToPanes(WM_SPRITE_SELECT_ENTRY, 0);
        }
        update();
        break;
    case WM_SPRITE_SELECT_ENTRY:
        ShowEntry(wParam);
        break;
    default:
        break;
    }
}

// Starts or restarts playback from m_nextEntry and returns whether a timer was obtained. A speed
// set by a command frame survives Stop, so playing again goes on at that speed until the animation
// changes.
bool CMetaSpriteAnimationView::Play()
{
    CMetaSpriteAnimation* animation = Animation();
    if (!animation) return false;
    // Playback may already be running, so the old timer is removed before another is set under the
    // same id.
    m_timers->KillTimer(kPlaybackTimer);
    if (m_playSpeed == 0) m_playSpeed = animation->GetSpeed();
    m_playing = m_timers->SetTimer(kPlaybackTimer, m_playSpeed);
    if (!m_playing) GetMessageService().ShowString(IDS_CANT_PLAY_ANIMATION);
    setFocus(Qt::OtherFocusReason);
    return m_playing;
}

void CMetaSpriteAnimationView::Stop()
{
    StopTimer();
    setFocus(Qt::OtherFocusReason);
}

void CMetaSpriteAnimationView::StopTimer()
{
    m_timers->KillTimer(kPlaybackTimer);
    m_playing = false;
}

// Plays one step: it runs past command frames, carrying out speed changes on the way, until it
// meets a sprite frame, then shows that entry and works out the next.
void CMetaSpriteAnimationView::OnTimer(int32_t id)
{
    if (id != kPlaybackTimer) return;
    CMetaSpriteAnimation* animation = Animation();
    if (!animation) {
        m_nextEntry = 0;
        return;
    }
    const int32_t count = animation->GetEntryCount();
    int32_t current = m_nextEntry;
    // The pass limit ends the search in an animation made up of command frames alone, which would
    // otherwise loop forever. With 2 such entries from 0 on, it visits 0, 1 and 0 again and stops.
    for (int32_t pass = 0; pass <= count; ++pass) {
        current = m_nextEntry;
        CAnimationEntry* entry = animation->Get(current);
        if (!entry) {
            if (count > 0) {
                // The position can point past the end after entries were deleted, so it wraps
                // round. With 3 entries left and position 5, the next try is (5 + 1) % 3 = 0.
                m_nextEntry = (current + 1) % count;
            } else {
                // An empty animation has nothing to play, so playback ends here; this also keeps
                // the modulo from dividing by zero.
                m_timers->KillTimer(kPlaybackTimer);
                m_playing = false;
            }
            continue;
        }
        if (entry->GetKind() == CAnimationEntry::kSpriteFrame) break;
        m_nextEntry = (current + 1) % count;
        const CCommandFrame* command = entry->GetCommandFrame();
        if (command && command->GetType() == CSetSpeedCommandFrame::kType) {
            m_playSpeed = static_cast<const CSetSpeedCommandFrame*>(command)->GetSpeed();
            // Setting the timer again under the same id makes the new speed count from this step
            // on.
            m_playing = m_timers->SetTimer(kPlaybackTimer, m_playSpeed);
        }
    }
    // The panes show the entry before the next one is chosen.
    SendNotice(WM_SPRITE_SELECT_ENTRY, current);
    m_playBar->UpdateEntryScrollBar(animation, current);
    // This must follow SendNotice, because ShowEntry sets m_nextEntry to the entry just shown;
    // done earlier, the advance would be lost and playback would stay on one entry. The last entry
    // wraps to 0.
    if (count > 0) m_nextEntry = (current + 1) % count;
}

// ---------------------------------------------------------------------------------------------
// Painting

void CMetaSpriteAnimationView::Layout()
{
    const int cx = width(), cy = height();
    const int hb = m_playBar->height();
    if (hb < cy) m_playBar->setGeometry(0, cy - hb, cx, hb);
    const int wp = m_toolPanel->width();
    if (wp < cx && hb > 0) m_toolPanel->setGeometry(cx - wp - 4, 0, wp, cy - hb);
    m_drawingArea = QRect(0, 0, std::max(0, m_toolPanel->x()), std::max(0, m_playBar->y()));
}

void CMetaSpriteAnimationView::paintEvent(QPaintEvent*)
{
    QPainter screen(this);
    screen.fillRect(rect(), palette().window());
    if (m_drawingArea.isEmpty()) return;
    // An off-screen picture of the drawing area, made for this paint only, then shown at once.
    sdm_sSurfaceDesc desc;
    desc.size = 124;
    desc.flags = SDM_DDSD_CAPS | SDM_DDSD_WIDTH | SDM_DDSD_HEIGHT | SDM_DDSD_PIXELFORMAT;
    desc.width = uint32_t(m_drawingArea.width());
    desc.height = uint32_t(m_drawingArea.height());
    desc.pixelFormat = sdm_MakePixelFormat(kFormatRGB);
    desc.caps[0] = SDM_DDSCAPS_OFFSCREENPLAIN | SDM_DDSCAPS_SYSTEMMEMORY;
    sdm_cSurface* surface = nullptr;
    sdm_cDrawingContext* dc = nullptr;
    if (sdm_cSurface::Create(desc, &surface) != SDM_OK || !surface) {
        screen.fillRect(m_drawingArea, Qt::black);
        return;
    }
    // From here on the surface is freed on every way out, including the early return below.
    std::unique_ptr<sdm_cSurface> owned(surface);
    if (surface->GetDC(&dc) != SDM_OK || !dc) {
        screen.fillRect(m_drawingArea, Qt::black);
        return;
    }
    if (dc->Painter().isActive()) Draw(*dc);
    // The context is given back before the surface is wrapped as an image for the screen.
    surface->ReleaseDC(dc);
    screen.drawImage(m_drawingArea.topLeft(), sdm_cDrawingContext::Wrap(*surface));
}

// Paints from back to front, so the grid lies over the picture and the markers over the grid. The
// drawing area starts at the widget's own origin, so mouse positions can be used here without
// conversion.
void CMetaSpriteAnimationView::Draw(sdm_cDrawingContext& dc)
{
    const QRect area(QPoint(0, 0), m_drawingArea.size());
    if (m_checkerboardOn) {
        m_checker.Paint(dc, area);
    } else {
        dc.Painter().fillRect(area, Qt::black);
    }
    QRect frameRect;
    if (GetFrameRect(m_offset.x(), m_offset.y(), &frameRect)) DrawFrame(dc, frameRect);
    if (m_gridOn) m_grid.Paint(dc, area);
    DrawHotSpots(dc);
    if (m_banding) {
        // The dragging rectangle stands out on any background: its one-pixel frame inverts.
        QPainter& painter = dc.Painter();
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        const QRect& b = m_band;
        if (b.width() > 0 && b.height() > 0) {
            painter.fillRect(b.left(), b.top(), b.width(), 1, Qt::white);
            if (b.height() > 1) painter.fillRect(b.left(), b.top() + b.height() - 1, b.width(), 1, Qt::white);
            // The side edges leave out the first and last rows, which the horizontal edges have
            // already inverted. Inverting a corner twice would bring the background back and leave
            // a gap.
            if (b.height() > 2) {
                painter.fillRect(b.left(), b.top() + 1, 1, b.height() - 2, Qt::white);
                if (b.width() > 1) painter.fillRect(b.left() + b.width() - 1, b.top() + 1, 1, b.height() - 2, Qt::white);
            }
        }
        painter.restore();
    }
    if (m_moving) DrawMovePreview(dc);
    if (CMetaSpriteAnimation* animation = Animation()) DrawName(dc, NameText(animation->GetName()));
}

// Paints the picture alone, over the background, when the checkerboard is off or there is no mask.
void CMetaSpriteAnimationView::DrawFrame(sdm_cDrawingContext& dc, const QRect& frameRect)
{
    CMetaSpriteFrame* frame = GetCurrentFrame();
    const CPictureBitmap* mask = nullptr;
    const CPictureBitmap* picture = frame ? frame->GetPicture(&mask) : nullptr;
    if (!picture) return;
    const int x = frameRect.x(), y = frameRect.y(), w = frameRect.width(), h = frameRect.height();
    if (m_checkerboardOn && mask) {
        // The mask clears what the picture covers and keeps the checkerboard where it is
        // transparent; the picture then goes over the cleared pixels.
        mask->stretchDraw(dc.Painter(), x, y, w, h, CPictureBitmap::SRCAND);
        picture->stretchDraw(dc.Painter(), x, y, w, h, CPictureBitmap::SRCPAINT);
    } else {
        picture->stretchDraw(dc.Painter(), x, y, w, h, CPictureBitmap::SRCCOPY);
    }
}

void CMetaSpriteAnimationView::DrawMarker(sdm_cDrawingContext& dc, QPoint at, const QColor& pen,
                                          const QColor& fill) const
{
    // This must stay the same size as in HitTestHotSpot, so that what the user sees is what can be
    // clicked.
    const int size = std::max(m_zoom, kMarkerSize);
    QPainter& painter = dc.Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is one device pixel wide in Qt, whatever the scale.
    painter.setPen(QPen(pen, 0));
    painter.setBrush(fill);
    // The circle inside the square, its right and bottom edges excluded.
    painter.drawEllipse(QRect(at.x(), at.y(), size - 1, size - 1));
    painter.restore();
}

void CMetaSpriteAnimationView::DrawHotSpots(sdm_cDrawingContext& dc)
{
    CAnimationEntry* entry = CurrentEntry();
    CMetaSpriteFrame* frame = entry ? entry->GetFrame() : nullptr;
    QPoint origin;
    if (!frame || !FrameOrigin(&origin)) return;
    int32_t anchor = entry->GetAnchor();
    if (anchor >= frame->GetHotSpotCount()) anchor = 0;
    for (int32_t i = frame->GetHotSpotCount() - 1; i >= 0; --i) {
        int32_t x = 0, y = 0;
        if (!frame->GetHotSpot(i, &x, &y)) continue;
        const MarkerColours colours = MarkerColoursFor(i == anchor, IsSelected(i));
        DrawMarker(dc, origin + QPoint(x, y) * m_zoom, colours.pen, colours.fill);
    }
}

// Shows where the selected hotspots would land if the button were released now; the frame's data
// stays unchanged until FinishMove runs the command.
void CMetaSpriteAnimationView::DrawMovePreview(sdm_cDrawingContext& dc)
{
    CMetaSpriteFrame* frame = GetCurrentFrame();
    QPoint origin;
    if (!frame || m_selection.empty() || !FrameOrigin(&origin)) return;
    // The shift is cut to whole frame pixels in the same way as the division in FinishMove. A drag
    // of 7 pixels at zoom 4 shows a shift of 4 and is carried out as 1 frame pixel.
    const QPoint shift(ToMultiple(m_cursor.x() - m_dragStart.x(), m_zoom),
                       ToMultiple(m_cursor.y() - m_dragStart.y(), m_zoom));
    for (int32_t index : m_selection) {
        int32_t x = 0, y = 0;
        if (!frame->GetHotSpot(index, &x, &y)) continue;
        const QPoint at = origin + QPoint(x, y) * m_zoom + shift;
        DrawMarker(dc, QPoint(ToMultiple(at.x(), m_zoom), ToMultiple(at.y(), m_zoom)), Qt::white, Qt::black);
    }
}

void CMetaSpriteAnimationView::DrawName(sdm_cDrawingContext& dc, const QString& name) const
{
    QPainter& painter = dc.Painter();
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QRect box(1, 1, metrics.horizontalAdvance(name) + 2, metrics.height());
    painter.fillRect(box, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(1, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
}

// ---------------------------------------------------------------------------------------------
// Events

bool CMetaSpriteAnimationView::event(QEvent* event)
{
    // Notices sent or posted to the panes arrive as Qt events; a nonzero result marks one, and it
    // goes no further than this view.
    if (const int32_t notice = CMetaSpriteNoticeEvent::NoticeOf(event)) {
        OnNotice(notice, static_cast<CMetaSpriteNoticeEvent*>(event)->WParam());
        return true;
    }
    // F5 .. F8 and the digits are the view's own keys, never shortcuts of the window around it.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key >= Qt::Key_F5 && key <= Qt::Key_F8) || key == Qt::Key_1 || key == Qt::Key_2 || key == Qt::Key_Delete) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void CMetaSpriteAnimationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
    update();
}

void CMetaSpriteAnimationView::keyPressEvent(QKeyEvent* event)
{
    CMetaSpriteAnimation* animation = Animation();
    const bool shown = GetCurrentFrame() != nullptr;
    switch (event->key()) {
    case Qt::Key_Left:
        // The arrows move the viewpoint, so the picture goes the opposite way: Left shifts it one
        // frame pixel to the right.
        if (shown) SetDisplayOffset(m_offset.x() + 1, m_offset.y());
        break;
    case Qt::Key_Right:
        if (shown) SetDisplayOffset(m_offset.x() - 1, m_offset.y());
        break;
    case Qt::Key_Up:
        if (shown) SetDisplayOffset(m_offset.x(), m_offset.y() + 1);
        break;
    case Qt::Key_Down:
        if (shown) SetDisplayOffset(m_offset.x(), m_offset.y() - 1);
        break;
    case Qt::Key_Delete:
        DeleteSelection(event->modifiers());
        break;
    case Qt::Key_1:
        // Stepping goes through a notice rather than ShowEntry, so the other panes follow to the
        // same entry.
        if (animation) PostNotice(WM_SPRITE_SELECT_ENTRY, std::max(m_currentEntry - 1, 0));
        break;
    case Qt::Key_2:
        if (animation)
            PostNotice(WM_SPRITE_SELECT_ENTRY, std::max(std::min(m_currentEntry + 1, animation->GetEntryCount() - 1), 0));
        break;
    case Qt::Key_F5: m_toolPanel->CheckTool(CAnimationToolPanel::kIdSelect); break;
    case Qt::Key_F6: m_toolPanel->CheckTool(CAnimationToolPanel::kIdMoveFree); break;
    case Qt::Key_F7: m_toolPanel->CheckTool(CAnimationToolPanel::kIdMoveHorizontal); break;
    case Qt::Key_F8: m_toolPanel->CheckTool(CAnimationToolPanel::kIdMoveVertical); break;
    // Other keys go to the base class and must not be accepted here, so that a parent widget can
    // still handle them.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// Deletes the selected hotspots from the current entry, or from the range chosen in the dialog
// when Ctrl is held. The selection is emptied afterwards even if the dialog was cancelled.
void CMetaSpriteAnimationView::DeleteSelection(Qt::KeyboardModifiers state)
{
    CMetaSpriteAnimation* animation = Animation();
    if (m_selection.empty() || !animation) return;
    int32_t first = 0, last = 0;
    if (AskEntryRange(animation, state & Qt::ControlModifier, &first, &last)) {
        Execute(std::unique_ptr<CEditCommand>(new (std::nothrow) CDeleteHotSpotsCommand(
                    this, m_selection.data(), int32_t(m_selection.size()), animation->GetName(), first, last)),
                CDeleteHotSpotsCommand::kReport.whenFailed);
    }
    ClearSelection();
    update();
}

bool CMetaSpriteAnimationView::IsMoveTool(int32_t tool)
{
    return tool == CAnimationToolPanel::kIdMoveFree || tool == CAnimationToolPanel::kIdMoveHorizontal ||
           tool == CAnimationToolPanel::kIdMoveVertical;
}

void CMetaSpriteAnimationView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_cursor = at;
    if (event->button() == Qt::LeftButton) PressLeft(at, m_toolPanel->GetTool());
    if (event->button() == Qt::MiddleButton) m_panStart = at;
    event->accept();
}

// Starts the action of the active tool. Select, move and pan only record a start point that the
// move and release handlers use, while adding a hotspot and setting the anchor run their command
// at once.
void CMetaSpriteAnimationView::PressLeft(QPoint at, int32_t tool)
{
    CMetaSpriteAnimation* animation = Animation();
    if (tool == CAnimationToolPanel::kIdSelect) {
        m_banding = true;
        m_bandAnchor = at;
        m_band = QRect(at, QSize(0, 0));
    } else if (IsMoveTool(tool)) {
        // Without a selection there is nothing to drag, so m_moving stays off and the release runs
        // no command.
        if (m_selection.empty()) return;
        m_dragStart = at;
        m_moving = true;
    } else if (tool == CAnimationToolPanel::kIdAddHotSpot) {
        if (!GetCurrentFrame() || !animation || animation->GetEntryCount() == 0) return;
        const QPoint frame = ScreenToFrame(at);
        Execute(std::unique_ptr<CEditCommand>(new (std::nothrow) CAddHotSpotCommand(this, animation->GetName(),
                                                                                   frame.x(), frame.y())),
                CAddHotSpotCommand::kReport.whenFailed);
    } else if (tool == CAnimationToolPanel::kIdSetAnchor) {
        const int32_t hit = HitTestHotSpot(at);
        CAnimationEntry* entry = CurrentEntry();
        // Only a sprite frame can take an anchor, and choosing the present anchor again would add
        // a command that changes nothing.
        if (hit < 0 || !entry || entry->GetKind() != CAnimationEntry::kSpriteFrame || entry->GetAnchor() == hit) return;
        Execute(std::unique_ptr<CEditCommand>(new (std::nothrow)
                                                  CSetAnchorCommand(this, animation->GetName(), m_currentEntry, hit)),
                CSetAnchorCommand::kReport.whenFailed);
    } else if (tool == CAnimationToolPanel::kIdPan) {
        m_panStart = at;
    }
}

void CMetaSpriteAnimationView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_cursor = at;
    const int32_t tool = m_toolPanel->GetTool();
    const bool left = event->buttons() & Qt::LeftButton;
    if ((left && tool == CAnimationToolPanel::kIdPan) || (event->buttons() & Qt::MiddleButton)) Pan(at);
    if (left && m_banding) {
        m_band = QRect(QPoint(std::min(m_bandAnchor.x(), at.x()), std::min(m_bandAnchor.y(), at.y())),
                       QSize(std::abs(at.x() - m_bandAnchor.x()), std::abs(at.y() - m_bandAnchor.y())));
        update();
    }
    if (left && m_moving) {
        // A one-axis tool takes the other axis of the cursor as its start, so it adds no movement.
        if (tool == CAnimationToolPanel::kIdMoveHorizontal) m_dragStart.setY(at.y());
        if (tool == CAnimationToolPanel::kIdMoveVertical) m_dragStart.setX(at.x());
        update();
    }
    event->accept();
}

void CMetaSpriteAnimationView::Pan(QPoint at)
{
    if (!GetCurrentFrame()) return;
    const QPoint d((at.x() - m_panStart.x()) / m_zoom, (at.y() - m_panStart.y()) / m_zoom);
    // A move shorter than one frame pixel keeps the old start point, so slow movement adds up. At
    // zoom 4 a move of 3 pixels does nothing yet, and one more pixel shifts the picture by 1.
    if (d.isNull()) return;
    m_panStart = at;
    SetDisplayOffset(m_offset.x() + d.x(), m_offset.y() + d.y());
}

void CMetaSpriteAnimationView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_cursor = at;
    if (event->button() == Qt::LeftButton) {
        if (m_banding) {
            m_banding = false;
            // A click leaves a band without extent: the point itself.
            UpdateSelection(m_bandAnchor, at, event->modifiers());
        }
        if (m_moving) FinishMove(at, event->modifiers());
    }
    update();
    event->accept();
}

// Turns the drag into whole frame pixels and runs the move command for the selected hotspots. The
// drag is over as soon as this starts, so cancelling the Ctrl dialog or moving less than one frame
// pixel leaves the hotspots where they were.
void CMetaSpriteAnimationView::FinishMove(QPoint at, Qt::KeyboardModifiers state)
{
    m_moving = false;
    CMetaSpriteAnimation* animation = Animation();
    const QPoint d((at.x() - m_dragStart.x()) / m_zoom, (at.y() - m_dragStart.y()) / m_zoom);
    if (d.isNull() || !animation || animation->GetEntryCount() == 0 || m_selection.empty()) return;
    int32_t first = 0, last = 0;
    if (!AskEntryRange(animation, state, &first, &last)) return;
    Execute(std::unique_ptr<CEditCommand>(new (std::nothrow) CMoveHotSpotsCommand(
                this, m_selection.data(), int32_t(m_selection.size()), d.x(), d.y(), animation->GetName(), first, last)),
            CMoveHotSpotsCommand::kReport.whenFailed);
}

void CMetaSpriteAnimationView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch reports 120 units, so each notch changes the zoom by one: 240 units at
    // zoom 3 ask for 5. SetZoom keeps the result within its limits.
    SetZoom(m_zoom + event->angleDelta().y() / 120);
    event->accept();
}
