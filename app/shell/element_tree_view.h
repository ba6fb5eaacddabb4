#pragma once
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QDrag;
class QLabel;
class QMenu;

// The tree view both editors build their trees on: one root ("category") item made at
// creation, an item data word per item, in-place rename through OnRenameItem, and items dragged
// inside the tree onto other items (GetDropKind), which copies the item there and deletes the
// original (OnItemMoved sees both). It knows nothing of maps or sprites.
//
// Mouse handling follows the Windows tree it replaces: a right press never changes the selection;
// a left press on an item that may be dragged waits to see whether it becomes a drag, and only
// when the button comes up without a drag is it a click (the item is selected then and
// OnLeftButtonDown runs); every other left press selects at once and runs OnLeftButtonDown right
// after. Moving with a button held never drags a selection across the items.
class CElementTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    // Role of the item data word: 0 for every item, 1 for the item being moved at the end of a drag.
    static constexpr int kDataRole = Qt::UserRole;

    CElementTreeView(QWidget* parent, bool labelEditAllowed, bool dragAllowed);
    ~CElementTreeView() override;

    // Makes the root item with title (not editable). Always true: nothing can fail here that
    // could on Windows.
    bool CreateTree(const QString& title);
    // A top-level item appended with data 0.
    QTreeWidgetItem* AddRootItem(const QString& text);
    // A new item with text and data 0 under parent (top level for null) at position (0 first, -1
    // last, else before the child now at that position); editable when label edit is allowed.
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& text, int position);
    // Depth-first from the first top-level item: the first item whose text is text exactly.
    QTreeWidgetItem* FindItemByText(const QString& text) const;
    // The first child of the root item with that text, or null.
    QTreeWidgetItem* FindRootChild(const QString& text) const;
    // Copies item's text, icon, data and check state into a new item under parent at position
    // (0 first, -1 last, else before the child now at that position).
    QTreeWidgetItem* CopyItem(const QTreeWidgetItem* item, QTreeWidgetItem* parent, int position);
    // CopyItem, then each child of item in order, recursively, appended under the copy.
    QTreeWidgetItem* CopyItemTree(const QTreeWidgetItem* item, QTreeWidgetItem* parent, int position);
    // Asks for a category name (AskCategoryName) and adds a non-empty one with AddRootItem, when
    // OnAddCategory agrees.
    QTreeWidgetItem* AddCategoryItem();

    QTreeWidgetItem* RootItem() const;
    // The item last reported as newly selected (null when none, or when it was deleted).
    QTreeWidgetItem* SelectedItem() const;
    static int32_t ItemData(const QTreeWidgetItem* item);
    static void SetItemData(QTreeWidgetItem* item, int32_t data);

    // Where a point of the viewport lies: on which item, on its label (its text), on its icon.
    struct Hit
    {
        QTreeWidgetItem* item = nullptr;
        bool onLabel = false;
        bool onIcon = false;
    };
    Hit HitTest(QPoint viewportPosition) const;
    // The item's text and icon rectangles in viewport coordinates (empty when not shown).
    QRect LabelRect(const QTreeWidgetItem* item) const;
    QRect IconRect(const QTreeWidgetItem* item) const;

    // The item shown with the drop highlight (the selection colours), or null.
    QTreeWidgetItem* DropHighlight() const;
    void SetDropHighlight(QTreeWidgetItem* item);

    // Background colour: the one the tree had at creation, or the highlight of the tree of what
    // was selected last (0x00D0F8 as a Windows colour value).
    static const QColor kHighlightColour;
    QColor InitialBackground() const { return m_initialBackground; }
    QColor Background() const;
    void SetBackground(const QColor& colour);
    void SetHighlighted(bool highlighted) { SetBackground(highlighted ? kHighlightColour : m_initialBackground); }

    // Dragging an item inside the tree (drag allowed only).
    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DraggedItem() const;
    QTreeWidgetItem* DropTarget() const;

    // One popup menu entry: text, command id, enabled.
    struct PopupItem
    {
        QString text;
        int32_t command = 0;
        bool enabled = true;
    };
    // Shows a popup centred on globalPosition (horizontally centred, top at the point) and returns
    // the command chosen, or 0.
    int32_t RunPopup(const std::vector<PopupItem>& items, QPoint globalPosition);

    // Seams for tests: how a popup menu is run (QMenu::exec by default) and how an item drag is
    // run (QDrag::exec; the drag object, made with new, is deleted later either way). Each setter returns the runner it replaces; an empty one restores the default.
    using PopupRunner = std::function<QAction*(QMenu&, QPoint)>;
    using DragRunner = std::function<Qt::DropAction(QDrag&, Qt::DropActions)>;
    static PopupRunner SetPopupRunner(PopupRunner runner);
    static DragRunner SetDragRunner(DragRunner runner);
    static Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions actions);

    // The end of an in-place edit of item's text: applies it as described for the base (called by
    // the item delegate instead of writing the text into the item itself).
    void LabelEditEnded(QTreeWidgetItem* item, const QString& newText);

protected:
    // Rename of an item that has a parent: true lets the new text stand.
    virtual bool OnRenameItem(const QString& oldText, const QString& newText);
    // Rename of a top-level item other than the root: true lets the new text stand (the default).
    virtual bool OnRenameCategory(QTreeWidgetItem* item, const QString& newText);
    // A category named name is about to be appended by AddCategoryItem: true lets it (the default).
    virtual bool OnAddCategory(const QString& name);
    virtual bool CanDragItem(QTreeWidgetItem* item);
    // 0 refuses a drop on item, 1 drops into it, 2 drops before it.
    virtual int32_t GetDropKind(QTreeWidgetItem* item);
    // After a drag: newItem is the copy, oldItem the original (still in the tree, data 1).
    virtual void OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem);
    // The category-name dialog of the tree that has categories (the animation tree); false: cancelled. The
    // default asks nothing and cancels.
    virtual bool AskCategoryName(QString* name);

    // After the default handling of a left press (see the class comment) at a viewport point.
    virtual void OnLeftButtonDown(QPoint position, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // A right press at a viewport point; the default does nothing (the selection stays).
    virtual void OnRightButtonDown(QPoint position);
    // Selection changed to item (null when nothing is selected); the default only stores it.
    virtual void OnSelectionChanged(QTreeWidgetItem* item);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CElementTreeDelegate;

    void BeginDrag(QTreeWidgetItem* item, QPoint globalPosition);
    void DragTo(QPoint viewportPosition, QPoint globalPosition);
    void EndDrag(bool drop);
    void FinishDeferredClick(QMouseEvent* release);
    QTreeWidgetItem* ItemOf(const QPersistentModelIndex& index) const;
    QPersistentModelIndex IndexOf(const QTreeWidgetItem* item) const;
    bool IsSameOrDescendant(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const;

    bool m_labelEditAllowed;
    bool m_dragAllowed;
    QPersistentModelIndex m_root;
    QPersistentModelIndex m_selected;
    QColor m_initialBackground;

    // A left press on a draggable item, not yet a click or a drag.
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_pressPending = false;

    bool m_dragging = false;
    QPersistentModelIndex m_dragged;
    QPersistentModelIndex m_dropTarget;
    QLabel* m_dragImage = nullptr;

    QPersistentModelIndex m_dropHighlight;
    QBrush m_savedBackground;
    QBrush m_savedForeground;
};
