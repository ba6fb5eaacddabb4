/*
 * Runs one horizontal strip of square cells over the sprite bank; its mode decides whether the
 * cells are sprites, frames or the entries of the current animation. Presses change the sorted
 * selection and, on the animation strip, the cursor, which is posted to the page's panes. A drag
 * carries the selected indices as bytes, while a variable shared by the strips tells which kind of
 * strip they came from. Inserting, deleting, dropping and moving entries run as commands placed by
 * the cursor or the selection. Layout and painting both derive from the viewport's height and the
 * scroll bar's value.
 */
#include "app/metasprites/meta_sprite_strip_view.h"

#include "app/metasprites/main_view_meta_sprites.h"
#include "app/metasprites/meta_sprite_notice_event.h"
#include "foundation/message_service.h"
#include "foundation/string_table.h"
#include "spriteeditor/add_command_frame_command.h"
#include "spriteeditor/add_sprite_frames_command.h"
#include "spriteeditor/command_frame.h"
#include "spriteeditor/delete_animation_frames_command.h"
#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/move_animation_frames_command.h"
#include "spriteeditor/set_speed_command.h"
#include "spriteeditor/set_speed_command_frame.h"
#include "spriteeditor/speed_dialog_service.h"
#include "spriteeditor/sprite_bank.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The mode of the strip that started the latest drag. The payload holds bare indices, so the
// target needs this to know whether they count sprites, frames or entries. It keeps its value
// until another drag starts or a strip is constructed.
int32_t g_dragSourceMode = CMetaSpriteStripView::kNoDrag;

// A static inside the function is built at first use, so it does not depend on the start-up order
// of other globals. An empty runner means that StartDrag runs the real Qt drag.
CMetaSpriteStripView::DragRunner& DragRunnerSlot()
{
    static CMetaSpriteStripView::DragRunner runner;
    return runner;
}

// Works like the drag slot; while it is empty, ShowPopup runs the menu itself.
CMetaSpriteStripView::PopupRunner& PopupRunnerSlot()
{
    static CMetaSpriteStripView::PopupRunner runner;
    return runner;
}

// A 1-pixel outline just inside rect.
void FrameRect(QPainter& painter, const QRect& rect, const QColor& colour)
{
    // Paint asks for outlines as small as h - 4, which has no area left in a cell of 4 pixels or
    // less.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

void Invert(QPainter& painter, const QRect& rect)
{
    // This mode flips the pixels already there and takes no notice of the fill colour, so the cell
    // has to be drawn before it is inverted.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(rect, Qt::white);
    // Without this reset the separators and cells drawn next with the same painter would be
    // inverted too.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A picture scaled to fit the cell, from the cell's top-left corner.
void DrawPicture(QPainter& painter, const CPictureBitmap* picture, int x, int h)
{
    if (!picture) return;
    // The longer side sets the factor, which keeps the proportions: a 200 by 100 picture in a cell
    // of 50 gets 50 / 200 = 0.25. A picture without size is left out, as it would divide by zero.
    const int longest = std::max(picture->width, picture->height);
    if (longest <= 0) return;
    picture->stretchDraw(painter, x, 0, double(h) / double(longest), CPictureBitmap::SRCCOPY);
}

} // namespace

// The page may be null: each use of m_page tests it first, and the strip then posts no notices and
// cannot create an animation.
CMetaSpriteStripView::CMetaSpriteStripView(int32_t mode, CMainViewMetaSprites* page, QWidget* parent)
    : QAbstractScrollArea(parent), m_mode(mode), m_page(page)
{
    // A new strip starts with no drag source, so DropFeedback refuses foreign drags until some
    // strip has started one.
    g_dragSourceMode = kNoDrag;
    // The client area always holds one cell more than it shows, so the bar is always there.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the viewport before painting, so paintEvent must cover every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    // The popup runs on a right press; no context menu goes up to the page.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

CMetaSpriteStripView::~CMetaSpriteStripView() = default;

QColor CMetaSpriteStripView::PaneColour() const
{
    switch (m_mode) {
    case kSprites:
        return QColor(95, 95, 111);
    case kFrames:
        return QColor(111, 111, 127);
    default:
        return QColor(127, 127, 143);
    }
}

int32_t CMetaSpriteStripView::DragSourceMode()
{
    return g_dragSourceMode;
}

CMetaSpritePage* CMetaSpriteStripView::Page() const
{
    return m_page;
}

// ---------------------------------------------------------------------------------------------
// Cells and extent

int32_t CMetaSpriteStripView::ItemCount() const
{
    // The count is read from the bank at each call and not cached, so it follows edits at once;
    // the scroll range does so only after UpdateExtent.
    const CSpriteBank& bank = GetSpriteBank();
    switch (m_mode) {
    case kSprites:
        return bank.GetSpriteCount();
    case kFrames:
        return bank.GetFrameCount();
    default: {
        const CMetaSpriteAnimation* animation = bank.GetCurrentAnimation();
        return animation ? animation->GetEntryCount() : 0;
    }
    }
}

int32_t CMetaSpriteStripView::CellCount() const
{
    // The animation strip has one extra empty cell, where an insert appends: 5 entries give cells
    // 0 to 5, and cell 5 is the empty one. Without an animation there is no cell at all, not even
    // that one.
    if (m_mode == kAnimation) return GetSpriteBank().GetCurrentAnimation() ? ItemCount() + 1 : 0;
    return ItemCount();
}

int CMetaSpriteStripView::CellHeight() const
{
    // Cells are square, so this height is their width as well.
    return viewport()->height();
}

// Gives the cell under a viewport point, or -1 above or below the strip. There is no upper limit:
// a point right of the last cell yields an index past the end, so callers compare it with
// CellCount or ItemCount. The separator right of a cell counts as part of that cell.
int32_t CMetaSpriteStripView::CellAt(QPoint point) const
{
    const int h = CellHeight();
    if (point.y() < 0 || point.y() >= h) return -1;
    return (point.x() + horizontalScrollBar()->value()) / (h + kSeparatorWidth);
}

QSize CMetaSpriteStripView::ScrollSize() const
{
    const int h = CellHeight();
    const int cells = int(CellCount()) * (h + kSeparatorWidth);
    // The width is at least the viewport plus one cell, so the scroll range never falls below one
    // cell height even when few cells exist.
    return QSize(std::max(cells, viewport()->width() + h), h);
}

// Must run after anything that changes the number of cells or the viewport's size, since the
// scroll range is not worked out anywhere else. It also asks for a repaint.
void CMetaSpriteStripView::UpdateExtent()
{
    const QSize size = ScrollSize();
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, size.width() - viewport()->width()));
    // The framework's default steps: a tenth of the whole for a page, a tenth of that for a line.
    bar->setPageStep(std::max(1, size.width() / 10));
    // A width of 1000 gives a page step of 100 and a line step of 10; the lower limit of 1 keeps
    // the bar moving on a very narrow strip.
    bar->setSingleStep(std::max(1, size.width() / 100));
    viewport()->update();
}

// Puts selection, cursor and scroll position back to the start before the extent is measured
// again. It posts no notice, so the other panes are not told that the cursor moved.
void CMetaSpriteStripView::Restart()
{
    ClearSelection();
    m_pressedCell = -1;
    m_cursor = 0;
    horizontalScrollBar()->setValue(0);
    UpdateExtent();
}

void CMetaSpriteStripView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The cell size follows the viewport's height, so a resize changes the width of the whole
    // strip and not just the visible part.
    UpdateExtent();
}

void CMetaSpriteStripView::scrollContentsBy(int, int)
{
    // Paint works out each cell's position from the scroll bar's value, so a full repaint takes
    // the place of shifting pixels.
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CMetaSpriteStripView::SelectCell(int32_t cell)
{
    // The limit is ItemCount and not CellCount, so the empty append cell of the animation strip
    // can hold the cursor but is never selected.
    if (cell < 0 || cell >= ItemCount()) return false;
    if (std::binary_search(m_selection.begin(), m_selection.end(), cell)) return false;
    try {
        // Inserting at the lower bound keeps the selection ascending and free of duplicates. The
        // binary searches throughout the class, the range anchor in PressSelect and the order of
        // the drag payload all depend on that.
        m_selection.insert(std::lower_bound(m_selection.begin(), m_selection.end(), cell), cell);
    } catch (const std::bad_alloc&) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

bool CMetaSpriteStripView::DeselectCell(int32_t cell)
{
    // The lower bound may be the first larger cell or the end, hence both tests before erasing.
    auto at = std::lower_bound(m_selection.begin(), m_selection.end(), cell);
    if (at == m_selection.end() || *at != cell) return false;
    m_selection.erase(at);
    return true;
}

bool CMetaSpriteStripView::ClearSelection()
{
    m_selection.clear();
    return true;
}

// Shift selects a range, Ctrl toggles one cell, and a plain press selects one cell alone. Indices
// past the end may come in here; SelectCell refuses them.
void CMetaSpriteStripView::PressSelect(int32_t cell, Qt::KeyboardModifiers modifiers)
{
    const bool selected = std::binary_search(m_selection.begin(), m_selection.end(), cell);
    if (modifiers & Qt::ShiftModifier) {
        if (cell < 0) return;
        if (m_selection.empty()) {
            SelectCell(cell);
            return;
        }
        // The range starts at the lowest selected cell, not the one pressed last. With 3 and 7
        // selected, Shift on 5 leaves 3, 4, 5, and Shift on 1 leaves 1, 2, 3, so that the next
        // range starts at 1.
        const int32_t first = m_selection.front();
        m_selection.assign(1, first);
        const int32_t step = cell >= first ? 1 : -1;
        // The end is cell + step so that the pressed cell is included in either direction. The
        // first pass meets the cell already in the list, which SelectCell turns down.
        for (int32_t i = first; i != cell + step; i += step) SelectCell(i);
    } else if (modifiers & Qt::ControlModifier) {
        if (selected) {
            DeselectCell(cell);
        } else {
            SelectCell(cell);
        }
    } else if (cell >= 0 && cell < CellCount() && !selected) {
        // A press on a selected cell keeps the selection, so that all of it can be dragged.
        ClearSelection();
        // On the append cell this selects nothing, so a plain press there just empties the
        // selection. A press past the last cell never gets here and leaves the selection alone.
        SelectCell(cell);
    }
}

// Moves the cursor and tells the other panes. Callers check the cell first, as no range is tested
// here.
void CMetaSpriteStripView::MoveCursorTo(int32_t cell)
{
    m_cursor = cell;
    viewport()->update();
    if (m_page) m_page->PostToPanes(WM_SPRITE_SELECT_ENTRY, m_cursor);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void CMetaSpriteStripView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint position = event->position().toPoint();
    const int32_t cell = CellAt(position);
    const bool onCell = cell >= 0 && cell < CellCount();
    // Each press starts afresh; a drag left pending by an earlier press must not start from this
    // one's position.
    m_dragPending = false;
    if (event->button() == Qt::LeftButton) {
        m_pressedCell = cell;
        PressSelect(cell, event->modifiers());
        // The cursor follows a press with Shift or Ctrl too, so the entry shown is the one pressed
        // even if Ctrl has just deselected it.
        if (m_mode == kAnimation && onCell) MoveCursorTo(cell);
        viewport()->update();
        const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        // PressSelect has already run, so a plain press on an unselected cell can start dragging
        // it at once. The drag itself waits for the mouse to move, which leaves a simple click
        // free to narrow the selection on release.
        if (event->buttons() == Qt::LeftButton && plain &&
            std::binary_search(m_selection.begin(), m_selection.end(), cell)) {
            m_dragPending = true;
            m_pressPosition = position;
        }
    } else if (event->button() == Qt::RightButton && m_mode == kAnimation) {
        // The cursor moves before the popup opens, because the popup's insert goes in at the
        // cursor.
        if (onCell) MoveCursorTo(cell);
        ShowPopup(event->globalPosition().toPoint());
    }
    event->accept();
}

void CMetaSpriteStripView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragPending) return;
    // The left button was let go or another one joined it, so this press can no longer become a
    // drag.
    if (event->buttons() != Qt::LeftButton) {
        m_dragPending = false;
        return;
    }
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down is enough.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
}

void CMetaSpriteStripView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragPending = false;
    if (event->button() != Qt::LeftButton || event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    const int32_t cell = CellAt(event->position().toPoint());
    // This finishes the click that PressSelect left open on a selected cell: with 2, 3 and 4
    // selected, a click on 3 without a drag leaves 3 alone. The press and the release must be on
    // the same cell.
    if (cell == m_pressedCell && std::binary_search(m_selection.begin(), m_selection.end(), cell)) {
        m_selection.assign(1, cell);
        viewport()->update();
    }
}

void CMetaSpriteStripView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press that came just before has put the cursor on the cell.
    if (event->button() != Qt::LeftButton || m_mode != kAnimation) return;
    CMetaSpriteAnimation* animation = GetSpriteBank().GetCurrentAnimation();
    const CAnimationEntry* entry = animation ? animation->Get(m_cursor) : nullptr;
    CCommandFrame* command = entry ? entry->GetCommandFrame() : nullptr;
    if (!command) return;
    // A new speed goes through a command of its own, so that it can be undone.
    if (auto* speed = dynamic_cast<CSetSpeedCommandFrame*>(command)) {
        // The dialog starts from the present speed, and an unchanged answer makes no command, so
        // the history gains no step without effect.
        uint16_t value = speed->GetSpeed();
        if (GetSpeedDialogService().AskSpeed(value) && value != speed->GetSpeed())
            RunMetaSpriteCommand(std::unique_ptr<CEditCommand>(new (std::nothrow) CSetSpeedCommand(
                                     this, animation->GetName(), m_cursor, value)),
                                 CSetSpeedCommand::kReport);
    } else {
        command->EditParameters();
    }
    viewport()->update();
}

void CMetaSpriteStripView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Delete is consumed even when nothing is selected, and on the sprite and frame strips it
    // deletes nothing.
    if (m_selection.empty()) return;
    if (m_mode == kAnimation && GetSpriteBank().GetCurrentAnimation()) DeleteSelectedEntries();
    // Fewer entries mean a narrower strip, so the scroll range has to shrink with them.
    UpdateExtent();
}

void CMetaSpriteStripView::ShowPopup(QPoint globalPosition)
{
    QMenu menu(this);
    QAction* insert = menu.addAction(QString::fromLatin1(LoadText(IDS_INSERT_SET_SPEED)));
    insert->setData(kCmdInsertSetSpeed);
    // Centres the menu under the pointer: at x = 500 a menu 120 wide starts at 440. The size is
    // asked for after the action is added, since it depends on the menu's contents.
    const QPoint at(globalPosition.x() - menu.sizeHint().width() / 2, globalPosition.y());
    const PopupRunner& runner = PopupRunnerSlot();
    QAction* chosen = runner ? runner(menu, at) : menu.exec(at);
    // A menu closed without a choice gives null, and nothing is inserted.
    if (chosen && chosen->data().toInt() == kCmdInsertSetSpeed) InsertSetSpeed();
}

// ---------------------------------------------------------------------------------------------
// Edits

CMetaSpriteAnimation* CMetaSpriteStripView::AnimationToEdit() const
{
    if (CMetaSpriteAnimation* animation = GetSpriteBank().GetCurrentAnimation()) return animation;
    return m_page ? m_page->CreateNewAnimation() : nullptr;
}

bool CMetaSpriteStripView::InsertSetSpeed()
{
    CMetaSpriteAnimation* animation = AnimationToEdit();
    if (!animation) return false;
    std::unique_ptr<CSetSpeedCommandFrame> frame(new (std::nothrow) CSetSpeedCommandFrame());
    if (!frame) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    // The cursor may lie beyond the end after entries were removed; with 5 entries a cursor of 7
    // becomes 5, which appends.
    const int32_t position = std::min(m_cursor, animation->GetEntryCount());
    std::unique_ptr<CEditCommand> command(
        new (std::nothrow) CAddCommandFrameCommand(this, frame.get(), animation->GetName(), position));
    // Until the command exists the frame still belongs to the unique_ptr, so this early return
    // frees it.
    if (!command) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return false;
    }
    frame.release(); // the shared-item registry keeps it once the command has run
    return RunMetaSpriteCommand(std::move(command), CAddCommandFrameCommand::kReport);
}

bool CMetaSpriteStripView::DeleteSelectedEntries()
{
    CMetaSpriteAnimation* animation = GetSpriteBank().GetCurrentAnimation();
    if (m_mode != kAnimation || m_selection.empty() || !animation) return false;
    std::unique_ptr<CEditCommand> command(new (std::nothrow) CDeleteAnimationFramesCommand(
        this, m_selection.data(), int32_t(m_selection.size()), animation->GetName()));
    const bool done = RunMetaSpriteCommand(std::move(command), CDeleteAnimationFramesCommand::kReport);
    // Emptied after the run, because the command was built from a pointer into the selection; the
    // old indices would now point at other entries. This happens even if the command failed.
    ClearSelection();
    viewport()->update();
    return done;
}

// Inserts the dragged frames at the cursor and returns how many went in, which is either the whole
// payload or 0. The caller compares that with the payload's size.
int32_t CMetaSpriteStripView::DropFrames(const std::vector<int32_t>& payload)
{
    if (g_dragSourceMode != kFrames || m_mode != kAnimation) return 0;
    CMetaSpriteAnimation* animation = AnimationToEdit();
    if (!animation) return 0;
    const int32_t count = int32_t(payload.size());
    const int32_t position = std::min(m_cursor, animation->GetEntryCount());
    std::unique_ptr<CEditCommand> command(new (std::nothrow) CAddSpriteFramesCommand(
        this, payload.data(), count, animation->GetName(), position));
    // The drop reports its own failure, once.
    const bool done = RunMetaSpriteCommand(std::move(command), {0, 0});
    // Runs after a failure as well, since AnimationToEdit may have created an animation and with
    // it the append cell.
    UpdateExtent();
    return done ? count : 0;
}

bool CMetaSpriteStripView::DropMove(const std::vector<int32_t>& payload)
{
    CMetaSpriteAnimation* animation = GetSpriteBank().GetCurrentAnimation();
    if (g_dragSourceMode != kAnimation || m_mode != kAnimation || !animation || payload.empty()) return false;
    bool result = true;
    // The entry count itself is a valid target: it is the append cell, which stands for the end of
    // the animation.
    const int32_t target = std::min(m_cursor, animation->GetEntryCount());
    // The payload is in ascending order, so its front is the first dragged entry. Dropping on that
    // entry's own cell makes no command and still counts as a success.
    if (target != payload.front()) {
        std::unique_ptr<CEditCommand> command(new (std::nothrow) CMoveAnimationFramesCommand(
            this, payload.data(), int32_t(payload.size()), animation->GetName(), target));
        if (command) {
            RunMetaSpriteCommand(std::move(command), {0, 0});
        } else {
            GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
            result = false;
        }
    }
    // The selected indices were positions before the move, so they are dropped rather than kept on
    // the wrong entries.
    ClearSelection();
    UpdateExtent();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

QByteArray CMetaSpriteStripView::MakePayload(const std::vector<int32_t>& cells)
{
    QByteArray bytes;
    const int32_t count = int32_t(cells.size());
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    if (count > 0) bytes.append(reinterpret_cast<const char*>(cells.data()), qsizetype(cells.size() * sizeof(int32_t)));
    return bytes;
}

bool CMetaSpriteStripView::ReadPayload(const QMimeData* data, std::vector<int32_t>* cells)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kMimeType))) return false;
    const QByteArray bytes = data->data(QString::fromLatin1(kMimeType));
    int32_t count = -1;
    if (bytes.size() < qsizetype(sizeof count)) return false;
    std::memcpy(&count, bytes.constData(), sizeof count);
    // The size must match the count exactly: a count of 2 needs 4 * 3 = 12 bytes. The count is
    // widened before the sum, and cells is not touched until this test has passed.
    if (count < 0 || bytes.size() != qsizetype(sizeof count) * (qsizetype(count) + 1)) return false;
    cells->resize(size_t(count));
    // The bytes are copied instead of being read through a cast pointer, which would need suitable
    // alignment. A count of 0 is valid here; the drop turns an empty payload away.
    if (count > 0) std::memcpy(cells->data(), bytes.constData() + sizeof count, size_t(count) * sizeof(int32_t));
    return true;
}

// Returns the runner that was set before, so that the caller can put it back later.
CMetaSpriteStripView::DragRunner CMetaSpriteStripView::SetDragRunner(DragRunner runner)
{
    DragRunner previous = std::move(DragRunnerSlot());
    DragRunnerSlot() = std::move(runner);
    return previous;
}

CMetaSpriteStripView::PopupRunner CMetaSpriteStripView::SetPopupRunner(PopupRunner runner)
{
    PopupRunner previous = std::move(PopupRunnerSlot());
    PopupRunnerSlot() = std::move(runner);
    return previous;
}

void CMetaSpriteStripView::StartDrag()
{
    // Cleared before the drag runs, so that a later mouse move cannot start a second one from the
    // same press.
    m_dragPending = false;
    // Set before exec, which returns only when the drag is over: the targets read this mode while
    // it runs.
    g_dragSourceMode = m_mode;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), MakePayload(m_selection));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const DragRunner& runner = DragRunnerSlot();
    if (!runner) {
        drag->exec(actions); // Qt deletes the drag object afterwards
        return;
    }
    runner(*drag, actions);
    // A runner does not go through exec, so the drag object and the mime data it owns are released
    // here, once control is back in the event loop.
    drag->deleteLater();
}

// The pair of source and target strip decides: frames are copied into the animation, while entries
// dragged within it are moved. A source of kNoDrag matches no pair, so the drag is ignored.
Qt::DropAction CMetaSpriteStripView::DropFeedback() const
{
    if (g_dragSourceMode == kSprites && m_mode == kFrames) return Qt::CopyAction;
    if (g_dragSourceMode == kFrames && m_mode == kAnimation) return Qt::CopyAction;
    if (g_dragSourceMode == kAnimation && m_mode == kAnimation) return Qt::MoveAction;
    return Qt::IgnoreAction;
}

// Shared by drag enter and drag move: it refuses a foreign drag or moves the cursor to the cell
// where a drop would go. Above or below the strip the cell is -1 and the cursor stays where it
// was.
bool CMetaSpriteStripView::FollowDrag(QDropEvent* event)
{
    const Qt::DropAction feedback = DropFeedback();
    if (feedback == Qt::IgnoreAction || !event->mimeData()->hasFormat(QString::fromLatin1(kMimeType))) {
        event->ignore();
        return false;
    }
    int32_t cell = CellAt(event->position().toPoint());
    // Past the last entry the cursor stays on the empty cell that appends.
    if (m_mode == kAnimation) cell = std::min(cell, ItemCount());
    if (cell >= 0 && cell != m_cursor) {
        m_cursor = cell;
        viewport()->update();
    }
    // The action is set explicitly, since the one Qt proposes depends on the modifier keys and may
    // differ from what this pair of strips does.
    event->setDropAction(feedback);
    event->accept();
    return true;
}

void CMetaSpriteStripView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move and drop events only to a widget that accepted the enter event.
    FollowDrag(event);
}

void CMetaSpriteStripView::dragMoveEvent(QDragMoveEvent* event)
{
    FollowDrag(event);
}

void CMetaSpriteStripView::dropEvent(QDropEvent* event)
{
    const Qt::DropAction feedback = DropFeedback();
    if (feedback == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    std::vector<int32_t> payload;
    bool dropped = false;
    if (ReadPayload(event->mimeData(), &payload)) {
        // A copy succeeds when every index went in. The check for an empty payload is needed
        // because 0 frames inserted would equal its size of 0.
        dropped = feedback == Qt::CopyAction ? DropFrames(payload) == int32_t(payload.size()) && !payload.empty()
                                             : DropMove(payload);
    }
    if (!dropped) GetMessageService().ShowString(IDS_CANT_DROP_CONTENT);
    event->setDropAction(feedback);
    event->accept();
    viewport()->update();
    // The cursor followed the drag without telling anyone; now the view shows the entry it marks
    // (the first one dropped or moved there).
    if (m_mode == kAnimation && m_page) m_page->PostToPanes(WM_SPRITE_SELECT_ENTRY, m_cursor);
}

// ---------------------------------------------------------------------------------------------
// Notices and painting

bool CMetaSpriteStripView::event(QEvent* event)
{
    switch (CMetaSpriteNoticeEvent::NoticeOf(event)) {
    case 0:
        // Not a notice of this page, so it is an ordinary Qt event and must reach the base class.
        return QAbstractScrollArea::event(event);
    case WM_SPRITE_ANIMATION_CHANGED:
        // Another animation has another number of cells; the view shows its first entry, and the
        // cursor marks it.
        if (m_mode == kAnimation) {
            m_cursor = 0;
            UpdateExtent();
        }
        return true;
    case WM_SPRITE_SELECT_ENTRY:
        if (m_mode == kAnimation) {
            // The cursor is set directly and not through MoveCursorTo, which would post the same
            // notice again and keep it going round.
            m_cursor = static_cast<CMetaSpriteNoticeEvent*>(event)->WParam();
            viewport()->update();
        }
        return true;
    default:
        // Other notices of the page are consumed without effect.
        return true;
    }
}

void CMetaSpriteStripView::DrawCellContent(QPainter& painter, int32_t cell, int x, int h) const
{
    CSpriteBank& bank = GetSpriteBank();
    switch (m_mode) {
    case kSprites:
        DrawPicture(painter, bank.GetSprite(cell), x, h);
        break;
    case kFrames:
        if (CMetaSpriteFrame* frame = bank.GetFrame(cell)) DrawPicture(painter, frame->GetPicture(), x, h);
        break;
    default: {
        const CMetaSpriteAnimation* animation = bank.GetCurrentAnimation();
        const CAnimationEntry* entry = animation ? animation->Get(cell) : nullptr;
        // No entry means no animation or no entry at this index, and nothing is drawn.
        if (!entry) break;
        if (CMetaSpriteFrame* frame = entry->GetFrame()) DrawPicture(painter, frame->GetPicture(), x, h);
        if (const CCommandFrame* command = entry->GetCommandFrame()) command->Draw(painter, x, 0, h, h);
        break;
    }
    }
}

void CMetaSpriteStripView::Paint(QImage& image) const
{
    QPainter painter(&image);
    const int h = CellHeight();
    const int width = image.width();
    if (h <= 0) return;
    const int step = h + kSeparatorWidth;
    const int scroll = horizontalScrollBar()->value();
    // Starts at the first cell that is at least partly visible: with a step of 100 and a scroll of
    // 250 this is cell 2 at x = -50.
    int32_t cell = scroll / step;
    int x = cell * step - scroll;
    auto selected = [this](int32_t c) { return std::binary_search(m_selection.begin(), m_selection.end(), c); };
    auto separator = [&](int at) { painter.fillRect(QRect(at + h, 0, kSeparatorWidth, h), Qt::white); };
    const int32_t items = ItemCount();
    // Stops at the last item or a little beyond the right edge, so the cost depends on the visible
    // width and not on the size of the bank.
    for (; cell < items && x < width + 2 * step; ++cell, x += step) {
        DrawCellContent(painter, cell, x, h);
        if (selected(cell)) Invert(painter, QRect(x, 0, h, h));
        separator(x);
    }
    if (h > 3) {
        // Carries on with cell and x where the items ended and fills the rest of the width with
        // empty cells. On the animation strip the first of them is the append cell.
        for (; x < width + 2 * h + 4; ++cell, x += step) {
            painter.fillRect(QRect(x, 0, h, h), PaneColour());
            FrameRect(painter, QRect(x, 0, h, h), Qt::black);
            if (selected(cell)) Invert(painter, QRect(x, 0, h, h));
            separator(x);
        }
    }
    if (m_mode == kAnimation) {
        // Drawn last so that no cell covers it. Four outlines of one pixel lie inside each other,
        // from one pixel outside the cell to two inside, in different greens.
        const int at = m_cursor * step - scroll;
        FrameRect(painter, QRect(at - 1, -1, h + 2, h + 2), QColor(0, 191, 0));
        FrameRect(painter, QRect(at, 0, h, h), QColor(0, 223, 0));
        FrameRect(painter, QRect(at + 1, 1, h - 2, h - 2), QColor(0, 255, 0));
        FrameRect(painter, QRect(at + 2, 2, h - 4, h - 4), QColor(0, 191, 0));
    }
}

void CMetaSpriteStripView::paintEvent(QPaintEvent*)
{
    // Drawn off screen first, then copied in one go.
    QImage image(viewport()->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and Paint leaves some uncovered when the strip is only
    // a few pixels high.
    image.fill(Qt::black);
    Paint(image);
    QPainter(viewport()).drawImage(0, 0, image);
}
