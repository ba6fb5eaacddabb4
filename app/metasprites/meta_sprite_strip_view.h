#pragma once
#include "spriteeditor/meta_sprite_page.h"

#include <QAbstractScrollArea>
#include <QColor>

#include <cstdint>
#include <functional>
#include <vector>

class CMainViewMetaSprites;
class CMetaSpriteAnimation;
class QDrag;
class QMenu;
class QMimeData;

// One of the three strips of square cells below the MetaSprites page's bar: the bank's sprites
// (mode 0, "AvailableSprites"), the bank's frames (mode 1, "AvailableFrames") or the entries of the
// current animation followed by one empty cell (mode 2, "CurrentAnimation"). Every cell is as wide
// as the strip's client area is high and is followed by a 2-pixel white separator.
//
// The strips are drag sources and drop targets of one another: frames dragged onto the animation
// strip are inserted at its cursor, entries dragged inside the animation strip move there. Which
// strip a drag came from is process-wide state (DragSourceMode), so a strip can tell a drag it
// accepts from one it does not before any data is read.
class CMetaSpriteStripView : public QAbstractScrollArea, public CMetaSpriteView
{
    Q_OBJECT

public:
    enum Mode : int32_t { kSprites = 0, kFrames = 1, kAnimation = 2, kNoDrag = 3 };
    // The MIME type of the payload: a signed 32-bit count, then that many cell indices ascending.
    static constexpr const char* kMimeType = "application/x-quillmere-cell-indices";
    static constexpr int32_t kCmdInsertSetSpeed = 102;
    static constexpr int kSeparatorWidth = 2;

    CMetaSpriteStripView(int32_t mode, CMainViewMetaSprites* page, QWidget* parent = nullptr);
    ~CMetaSpriteStripView() override;

    int32_t GetMode() const { return m_mode; }
    QColor PaneColour() const;
    // The mode of the strip that started the last drag (kNoDrag: none since the last strip was made).
    static int32_t DragSourceMode();

    // Cells: the sprites, the frames, or the entries and one empty cell (none without an animation).
    int32_t CellCount() const;
    // The cells that can be selected (mode 2: the entries, without the empty cell).
    int32_t ItemCount() const;
    int CellHeight() const;
    // The cell under a point of the client area, or -1 beside the cells' rows.
    int32_t CellAt(QPoint point) const;
    // The scrolled size: the cells, and at least one cell more than the client area is wide.
    QSize ScrollSize() const;
    void UpdateExtent();
    // Back to the start, for a bank filled or emptied as a whole: no selection, the cursor on
    // cell 0, scrolled to the first cell.
    void Restart();

    const std::vector<int32_t>& Selection() const { return m_selection; }
    bool SelectCell(int32_t cell);
    bool DeselectCell(int32_t cell);
    bool ClearSelection();
    int32_t GetCursor() const { return m_cursor; }

    bool InsertSetSpeed();
    bool DeleteSelectedEntries();
    // The payload's frames inserted at the cursor of the current (or a new) animation: the number
    // of entries added, 0 when nothing was.
    int32_t DropFrames(const std::vector<int32_t>& payload);
    // The payload's entries moved to the cursor.
    bool DropMove(const std::vector<int32_t>& payload);

    // The payload of a selection, and the cell indices read back from one (false when malformed).
    static QByteArray MakePayload(const std::vector<int32_t>& cells);
    static bool ReadPayload(const QMimeData* data, std::vector<int32_t>* cells);

    // CMetaSpriteView
    CMetaSpritePage* Page() const override;
    void RefreshAfterCommand() override { UpdateExtent(); }

    // Seams for tests: how a drag is run (QDrag::exec by default; the drag object is deleted
    // afterwards either way) and how the popup is run (QMenu::exec). Each setter returns the runner
    // it replaces; an empty one restores the default.
    using DragRunner = std::function<Qt::DropAction(QDrag&, Qt::DropActions)>;
    using PopupRunner = std::function<QAction*(QMenu&, QPoint)>;
    static DragRunner SetDragRunner(DragRunner runner);
    static PopupRunner SetPopupRunner(PopupRunner runner);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The drop this strip makes of a drag from the current drag source (Qt::IgnoreAction: none).
    Qt::DropAction DropFeedback() const;
    bool FollowDrag(QDropEvent* event);
    void PressSelect(int32_t cell, Qt::KeyboardModifiers modifiers);
    void MoveCursorTo(int32_t cell);
    void StartDrag();
    void ShowPopup(QPoint position);
    // The current animation, or a new one from the page; null when there is none and none was made.
    CMetaSpriteAnimation* AnimationToEdit() const;
    void Paint(QImage& image) const;
    void DrawCellContent(QPainter& painter, int32_t cell, int x, int h) const;

    int32_t m_mode;
    CMainViewMetaSprites* m_page;
    std::vector<int32_t> m_selection;
    int32_t m_pressedCell = -1;
    int32_t m_cursor = 0;
    bool m_dragPending = false;
    QPoint m_pressPosition;
};
