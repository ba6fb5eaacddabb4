/*
 * Implements a single-column tree widget whose items can be renamed in place and dragged onto one
 * another, with its own mouse handling instead of the widget's drag and drop. Press, move and
 * release events drive a small state: a press on a draggable item is held back, then becomes
 * either a drag (BeginDrag, DragTo, EndDrag) or a replayed click (FinishDeferredClick). Items that
 * must be remembered between calls are held as persistent indexes and turned back into pointers on
 * use, so an item deleted in the meantime reads as null. The virtual On... methods let a derived
 * tree approve or follow a change; they may alter the tree, so items are looked up again after the
 * rename and move hooks. CreateTree has to run before the root item can be found.
 */
#include "app/shell/element_tree_view.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

// Draws the items as usual and hands an edited text to the tree instead of writing it into the
// item: the tree decides whether the new text stands.
class CElementTreeDelegate : public QStyledItemDelegate
{
public:
    // The tree is also the QObject parent, so it deletes the delegate and m_tree stays valid for
    // as long as events can arrive.
    explicit CElementTreeDelegate(CElementTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // The view calls this when an edit is committed. The model is left alone on purpose:
    // LabelEditEnded sets the text, and only after the rename hook has agreed.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        // An editor that is not a line edit, or an index without an item, ends the edit with no
        // change.
        if (!edit || !item) return;
        // The edit is over once its text is handed on: the item shows what it holds while the tree
        // decides, so that a refusal's message never stands beside the refused text (the editor
        // closes right after this anyway). The tree keeps the focus the editor had.
        if (edit->hasFocus()) m_tree->setFocus(Qt::OtherFocusReason);
        edit->hide();
        m_tree->LabelEditEnded(item, edit->text());
    }

    // Makes the protected initStyleOption reachable, so that LabelRect and IconRect measure with
    // the same font, text and icon the delegate paints with.
    void InitOption(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    CElementTreeView* m_tree;
};

namespace {

// 0x00D0F8 as a Windows colour value (0x00BBGGRR).
constexpr int kHighlightRed = 0xF8;
constexpr int kHighlightGreen = 0xD0;
constexpr int kHighlightBlue = 0x00;

// The slot is a local static, built at first use, and is shared by all trees of the process. An
// empty runner means the Qt default.
CElementTreeView::PopupRunner& PopupRunnerSlot()
{
    static CElementTreeView::PopupRunner runner;
    return runner;
}

CElementTreeView::DragRunner& DragRunnerSlot()
{
    static CElementTreeView::DragRunner runner;
    return runner;
}

} // namespace

// Read from the low byte up, the value gives F8 for red, D0 for green and 00 for blue: RGB 248,
// 208, 0.
const QColor CElementTreeView::kHighlightColour(kHighlightRed, kHighlightGreen, kHighlightBlue);

CElementTreeView::CElementTreeView(QWidget* parent, bool labelEditAllowed, bool dragAllowed)
    : QTreeWidget(parent), m_labelEditAllowed(labelEditAllowed), m_dragAllowed(dragAllowed)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own drag and drop stays off even when dragAllowed is set, because the mouse handlers
    // below move the items themselves.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // A click on the already selected item or the platform's edit key starts a rename. Items also
    // need the editable flag, which InsertItem gives and CreateTree takes from the root.
    setEditTriggers(labelEditAllowed ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CElementTreeDelegate(this));
    // A tree whose items can be dragged has an 8x8 image list (a derived tree may attach its own).
    if (dragAllowed) setIconSize(QSize(8, 8));
    // Moves without a button show the arrow cursor.
    viewport()->setMouseTracking(true);
    // The trees run their own popups on a right press; no context menu goes up to the parents.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Taken once, before a caller can change the colour; SetHighlighted(false) returns to this
    // value.
    m_initialBackground = Background();
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* item = selectedItems().value(0);
        // Stored before the handler runs, so that SelectedItem already agrees with the item
        // OnSelectionChanged receives. With an empty selection, value(0) gives null and the index
        // is invalid.
        m_selected = IndexOf(item);
        OnSelectionChanged(item);
    });
}

CElementTreeView::~CElementTreeView()
{
    // Items deleted with the widget must not reach the handlers of a tree that is already gone.
    disconnect(this, &QTreeWidget::itemSelectionChanged, this, nullptr);
    delete m_dragImage;
}

// ---------------------------------------------------------------------------------------------
// Items

bool CElementTreeView::CreateTree(const QString& title)
{
    QTreeWidgetItem* root = AddRootItem(title);
    // InsertItem makes items editable when label edit is allowed, so the flag has to be cleared
    // for the root afterwards.
    root->setFlags(root->flags() & ~Qt::ItemIsEditable);
    // Until this is set RootItem gives null: FindRootChild finds nothing, and LabelEditEnded takes
    // a top-level item for a category.
    m_root = IndexOf(root);
    return true;
}

QTreeWidgetItem* CElementTreeView::AddRootItem(const QString& text)
{
    return InsertItem(nullptr, text, -1);
}

QTreeWidgetItem* CElementTreeView::InsertItem(QTreeWidgetItem* parent, const QString& text, int position)
{
    // The item is filled in while it belongs to no tree, so setting its flags and data sends no
    // change signals.
    auto* item = new QTreeWidgetItem(QStringList(text));
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_labelEditAllowed) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    item->setData(0, kDataRole, 0);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    // Any position out of range means last. With three children, -1 and 5 both become 3 (append),
    // while 1 puts the item before the second child.
    if (position < 0 || position > count) position = count;
    if (parent) {
        parent->insertChild(position, item);
    } else {
        insertTopLevelItem(position, item);
    }
    return item;
}

QTreeWidgetItem* CElementTreeView::FindItemByText(const QString& text) const
{
    // A std::function, because the lambda has to call itself for the children. An item is tested
    // before its children, so a parent wins over a descendant with the same text.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (item->text(0) == text) return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* found = search(item->child(i))) return found;
        return nullptr;
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = search(topLevelItem(i))) return found;
    return nullptr;
}

QTreeWidgetItem* CElementTreeView::FindRootChild(const QString& text) const
{
    QTreeWidgetItem* root = RootItem();
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text) return root->child(i);
    return nullptr;
}

// Flags come from InsertItem rather than from the source, and data roles other than the ones set
// here are not carried over.
QTreeWidgetItem* CElementTreeView::CopyItem(const QTreeWidgetItem* item, QTreeWidgetItem* parent, int position)
{
    QTreeWidgetItem* copy = InsertItem(parent, item->text(0), position);
    copy->setIcon(0, item->icon(0));
    copy->setData(0, kDataRole, ItemData(item));
    const QVariant checkState = item->data(0, Qt::CheckStateRole);
    // Set only where the source has one: a valid check state is what makes the view draw a check
    // box.
    if (checkState.isValid()) copy->setData(0, Qt::CheckStateRole, checkState);
    return copy;
}

// The parent must not be item itself or lie below it: childCount is read anew on each pass, so the
// loop would go on copying its own copies. EndDrag rules this out with IsSameOrDescendant.
QTreeWidgetItem* CElementTreeView::CopyItemTree(const QTreeWidgetItem* item, QTreeWidgetItem* parent, int position)
{
    QTreeWidgetItem* copy = CopyItem(item, parent, position);
    for (int i = 0; i < item->childCount(); ++i) CopyItemTree(item->child(i), copy, -1);
    return copy;
}

QTreeWidgetItem* CElementTreeView::AddCategoryItem()
{
    QString name;
    // The order matters: OnAddCategory is asked last, so it sees only confirmed, non-empty names.
    // Null is returned when any of the three conditions stops the addition.
    if (!AskCategoryName(&name) || name.isEmpty() || !OnAddCategory(name)) return nullptr;
    return AddRootItem(name);
}

bool CElementTreeView::AskCategoryName(QString*)
{
    return false;
}

QTreeWidgetItem* CElementTreeView::RootItem() const
{
    return ItemOf(m_root);
}

QTreeWidgetItem* CElementTreeView::SelectedItem() const
{
    return ItemOf(m_selected);
}

int32_t CElementTreeView::ItemData(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kDataRole).toInt() : 0;
}

void CElementTreeView::SetItemData(QTreeWidgetItem* item, int32_t data)
{
    if (item) item->setData(0, kDataRole, data);
}

// A persistent index follows its item when rows are inserted or removed around it and becomes
// invalid when the item goes, which a plain item pointer could not show.
QTreeWidgetItem* CElementTreeView::ItemOf(const QPersistentModelIndex& index) const
{
    return index.isValid() ? itemFromIndex(index) : nullptr;
}

QPersistentModelIndex CElementTreeView::IndexOf(const QTreeWidgetItem* item) const
{
    return item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

// Walks up from item through its parents. An item counts as its own descendant here, which also
// stops a drop of an item onto itself.
bool CElementTreeView::IsSameOrDescendant(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const
{
    for (const QTreeWidgetItem* at = item; at; at = at->parent())
        if (at == ancestor) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Hit test, highlight, colours

CElementTreeView::Hit CElementTreeView::HitTest(QPoint viewportPosition) const
{
    Hit hit;
    // The whole row counts as the item, also the space beside the text, so an item can be hit with
    // onLabel and onIcon both false.
    hit.item = itemAt(viewportPosition);
    if (hit.item) {
        hit.onLabel = LabelRect(hit.item).contains(viewportPosition);
        hit.onIcon = IconRect(hit.item).contains(viewportPosition);
    }
    return hit;
}

QRect CElementTreeView::LabelRect(const QTreeWidgetItem* item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    // Covers null and items that are not laid out, such as those under a collapsed parent.
    if (!index.isValid() || cell.isEmpty()) return QRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    // The cast is unchecked: a derived tree must keep the delegate set in the constructor, or one
    // derived from it.
    static_cast<CElementTreeDelegate*>(itemDelegate())->InitOption(&option, index);
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The style's text area runs on to the end of the cell, so the label is cut to the text plus a
    // margin on each side. With a text 40 wide and a margin of 3 it is 46 wide, or 30 if the area
    // has only 30.
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    return QRect(text.left(), text.top(), std::min(width, text.width()), text.height());
}

QRect CElementTreeView::IconRect(const QTreeWidgetItem* item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    if (!index.isValid() || cell.isEmpty() || item->icon(0).isNull()) return QRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    static_cast<CElementTreeDelegate*>(itemDelegate())->InitOption(&option, index);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

QTreeWidgetItem* CElementTreeView::DropHighlight() const
{
    return ItemOf(m_dropHighlight);
}

void CElementTreeView::SetDropHighlight(QTreeWidgetItem* item)
{
    QTreeWidgetItem* previous = DropHighlight();
    // Without this return, highlighting the same item again would restore and save for nothing on
    // every mouse move of a drag.
    if (previous == item) return;
    // The old item gets its brushes back before the saved ones are overwritten below, since there
    // is only one pair. If it was deleted meanwhile, there is nothing to restore.
    if (previous) {
        previous->setBackground(0, m_savedBackground);
        previous->setForeground(0, m_savedForeground);
    }
    m_dropHighlight = IndexOf(item);
    if (item) {
        m_savedBackground = item->background(0);
        m_savedForeground = item->foreground(0);
        // Naming the Active group keeps the highlight colours the same when the window is not
        // active.
        item->setBackground(0, palette().brush(QPalette::Active, QPalette::Highlight));
        item->setForeground(0, palette().brush(QPalette::Active, QPalette::HighlightedText));
    }
}

QColor CElementTreeView::Background() const
{
    return palette().color(QPalette::Base);
}

void CElementTreeView::SetBackground(const QColor& colour)
{
    // Setting the colour already shown changes no palette and causes no repaint, so SetHighlighted
    // may be called repeatedly.
    if (Background() == colour) return;
    QPalette changed = palette();
    changed.setColor(QPalette::Base, colour);
    setPalette(changed);
    viewport()->update();
}

QTreeWidgetItem* CElementTreeView::DraggedItem() const
{
    return ItemOf(m_dragged);
}

QTreeWidgetItem* CElementTreeView::DropTarget() const
{
    return ItemOf(m_dropTarget);
}

// ---------------------------------------------------------------------------------------------
// Popups and drags

int32_t CElementTreeView::RunPopup(const std::vector<PopupItem>& items, QPoint globalPosition)
{
    QMenu menu(this);
    for (const PopupItem& entry : items) {
        QAction* action = menu.addAction(entry.text);
        action->setData(entry.command);
        action->setEnabled(entry.enabled);
    }
    // Half the menu's width is taken off: for a menu 120 wide and a point at x 300, the left edge
    // is at 240.
    const QPoint at(globalPosition.x() - menu.sizeHint().width() / 2, globalPosition.y());
    const PopupRunner& runner = PopupRunnerSlot();
    QAction* chosen = runner ? runner(menu, at) : menu.exec(at);
    // A dismissed menu gives null and so 0, which means a command id of 0 could not be told from
    // no choice. The enabled test matters for a replaced runner, which may hand back a disabled
    // entry.
    return chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
}

CElementTreeView::PopupRunner CElementTreeView::SetPopupRunner(PopupRunner runner)
{
    PopupRunner previous = std::move(PopupRunnerSlot());
    PopupRunnerSlot() = std::move(runner);
    return previous;
}

CElementTreeView::DragRunner CElementTreeView::SetDragRunner(DragRunner runner)
{
    DragRunner previous = std::move(DragRunnerSlot());
    DragRunnerSlot() = std::move(runner);
    return previous;
}

// The in-tree drag of BeginDrag, DragTo and EndDrag does not pass through here.
Qt::DropAction CElementTreeView::RunDrag(QDrag& drag, Qt::DropActions actions)
{
    const DragRunner& runner = DragRunnerSlot();
    if (!runner) return drag.exec(actions); // Qt deletes the drag object afterwards
    const Qt::DropAction result = runner(drag, actions);
    // Without exec Qt does not clean up, so it is done here. The deletion waits for the event
    // loop, which leaves the object usable for the caller right after the return.
    drag.deleteLater();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Label edit

void CElementTreeView::LabelEditEnded(QTreeWidgetItem* item, const QString& newText)
{
    // An empty or unchanged text ends the edit quietly: no hook runs and the item keeps its text.
    // Past this point an item with a parent goes to OnRenameItem, another top-level item to
    // OnRenameCategory, and the root is never renamed.
    if (!m_labelEditAllowed || !item || newText.isEmpty() || newText == item->text(0)) return;
    const QPersistentModelIndex edited = IndexOf(item);
    if (item->parent()) {
        // A copy of its own, so the old name stays valid even if the hook deletes the item.
        const QString oldText = item->text(0);
        if (!OnRenameItem(oldText, newText)) return;
        // The rename may have rebuilt items: set the text only on the item if it is still there.
        if (QTreeWidgetItem* still = ItemOf(edited)) still->setText(0, newText);
    } else if (item != RootItem() && OnRenameCategory(item, newText)) {
        if (QTreeWidgetItem* still = ItemOf(edited)) still->setText(0, newText);
    }
}

bool CElementTreeView::OnRenameItem(const QString&, const QString&)
{
    return true;
}

bool CElementTreeView::OnRenameCategory(QTreeWidgetItem*, const QString&)
{
    return true;
}

bool CElementTreeView::OnAddCategory(const QString&)
{
    return true;
}

bool CElementTreeView::CanDragItem(QTreeWidgetItem*)
{
    return m_dragAllowed;
}

int32_t CElementTreeView::GetDropKind(QTreeWidgetItem* item)
{
    // By default top-level items take a drop into themselves and all others refuse.
    return item && !item->parent() ? 1 : 0;
}

void CElementTreeView::OnItemMoved(QTreeWidgetItem*, QTreeWidgetItem*)
{
}

void CElementTreeView::OnLeftButtonDown(QPoint, Qt::MouseButtons, Qt::KeyboardModifiers)
{
}

void CElementTreeView::OnRightButtonDown(QPoint)
{
}

void CElementTreeView::OnSelectionChanged(QTreeWidgetItem*)
{
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CElementTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_dragging) EndDrag(false); // the release of the last drag never arrived
    m_pressPending = false;
    switch (event->button()) {
    case Qt::RightButton:
        // The base class is not called, since its press handling could change the selection.
        event->accept();
        OnRightButtonDown(position);
        return;
    case Qt::LeftButton: {
        QTreeWidgetItem* item = itemAt(position);
        // Top-level items are never dragged, whatever CanDragItem says; a press on them is an
        // ordinary click.
        if (m_dragAllowed && item && item->parent() && CanDragItem(item)) {
            m_pressed = IndexOf(item);
            m_pressPosition = position;
            m_pressModifiers = event->modifiers();
            m_pressPending = true;
            // Nothing is selected yet. The stored position and modifiers let FinishDeferredClick
            // replay this press if no drag follows.
            event->accept();
            return;
        }
        // The base class goes first, so the selection is up to date when OnLeftButtonDown runs.
        QTreeWidget::mousePressEvent(event);
        OnLeftButtonDown(position, event->buttons(), event->modifiers());
        return;
    }
    default:
        QTreeWidget::mousePressEvent(event);
        return;
    }
}

void CElementTreeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    if (m_dragging) {
        if (event->buttons() & Qt::LeftButton) {
            DragTo(position, global);
        } else {
            EndDrag(false); // the button came up where no release reached the tree
        }
        event->accept();
        return;
    }
    if (m_pressPending) {
        // The button came up without a release reaching the tree, so the press is forgotten and
        // counts neither as a click nor as a drag.
        if (!(event->buttons() & Qt::LeftButton)) {
            m_pressPending = false;
        } else if ((position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // The distance is the sum of both axes. With a start distance of 10, moving 6 across
            // and 4 down starts the drag, while 6 and 3 still waits.
            m_pressPending = false;
            // The pressed item may have been deleted since the press, and BeginDrag may still
            // refuse, so the next line tests m_dragging.
            if (QTreeWidgetItem* item = ItemOf(m_pressed)) BeginDrag(item, global);
            // The item now under the pointer counts at once, so a release without another move can
            // already drop there.
            if (m_dragging) DragTo(position, global);
        }
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        viewport()->setCursor(Qt::ArrowCursor);
        QTreeWidget::mouseMoveEvent(event);
    }
    // With a button held nothing follows the pointer: the Windows tree does not drag a selection.
}

void CElementTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        EndDrag(true);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_pressPending) {
        // The button came up before the drag distance was reached: this was a click after all.
        FinishDeferredClick(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept(); // its press was not passed on either
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CElementTreeView::FinishDeferredClick(QMouseEvent* release)
{
    m_pressPending = false;
    const QPointF at(m_pressPosition);
    // The replayed press uses the place and modifiers of the real one, not those of the release,
    // so the click hits the item that was pressed.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      m_pressModifiers);
    // Calls the base class directly: going through this class's mousePressEvent would hold the
    // press back again.
    QTreeWidget::mousePressEvent(&press);
    OnLeftButtonDown(m_pressPosition, Qt::LeftButton, m_pressModifiers);
    // The base class has now seen a complete press and release pair, which it needs to start a
    // rename by click.
    QTreeWidget::mouseReleaseEvent(release);
}

void CElementTreeView::BeginDrag(QTreeWidgetItem* item, QPoint globalPosition)
{
    // CanDragItem is asked again, as its answer may have changed since the press.
    if (!m_dragAllowed || !item || !item->parent() || !CanDragItem(item)) return;
    m_dragging = true;
    m_dragged = IndexOf(item);
    // No target is left from an earlier drag; a release before any item has accepted leaves the
    // tree unchanged.
    m_dropTarget = QPersistentModelIndex();
    // The drag image: the item's icon and text as shown, its top-left corner at the pointer.
    const QRect shown = (IconRect(item) | LabelRect(item)) & viewport()->rect();
    delete m_dragImage;
    // The image sits right at the pointer, so it must let input through and must not activate its
    // window, or it would disturb the drag.
    m_dragImage = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    m_dragImage->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!shown.isEmpty()) m_dragImage->setPixmap(viewport()->grab(shown));
    m_dragImage->adjustSize();
    m_dragImage->move(globalPosition);
    m_dragImage->show();
}

void CElementTreeView::DragTo(QPoint viewportPosition, QPoint globalPosition)
{
    if (m_dragImage) m_dragImage->move(globalPosition);
    QTreeWidgetItem* item = itemAt(viewportPosition);
    // Over an item that refuses, or over no item, the last accepted target and its highlight stay,
    // and a release there drops on that target.
    if (item && GetDropKind(item) != 0) {
        SetDropHighlight(item);
        m_dropTarget = IndexOf(item);
    }
}

void CElementTreeView::EndDrag(bool drop)
{
    m_dragging = false;
    delete m_dragImage;
    m_dragImage = nullptr;
    SetDropHighlight(nullptr);
    // Both items are fetched before the members are cleared, and the members are cleared before
    // any hook runs, so OnItemMoved already finds the drag over.
    QTreeWidgetItem* dragged = ItemOf(m_dragged);
    QTreeWidgetItem* target = ItemOf(m_dropTarget);
    m_dragged = QPersistentModelIndex();
    m_dropTarget = QPersistentModelIndex();
    // A cancelled drag, a vanished item, or a target that is the dragged item or lies below it
    // changes nothing.
    if (!drop || !dragged || !target || IsSameOrDescendant(target, dragged)) return;
    QTreeWidgetItem* copy = nullptr;
    switch (GetDropKind(target)) {
    case 1:
        target->setExpanded(true);
        copy = CopyItemTree(dragged, target, -1);
        break;
    case 2: {
        QTreeWidgetItem* parent = target->parent();
        // The position is taken while the original is still in place, and stays right because the
        // original goes last. Moving A before C in A, B, C inserts at 2, giving A, B, A, C, and
        // then B, A, C once the first A is deleted.
        const int position = parent ? parent->indexOfChild(target) : indexOfTopLevelItem(target);
        copy = CopyItem(dragged, parent, position);
        break;
    }
    default:
        return;
    }
    const QPersistentModelIndex moved = IndexOf(dragged);
    const QPersistentModelIndex placed = IndexOf(copy);
    // Marked only after copying, so the copy keeps the data word the original had.
    SetItemData(dragged, 1);
    OnItemMoved(copy, dragged);
    // The hook may have removed or rebuilt items, so both are looked up again; deleting null does
    // nothing. Any children of the original are deleted with it.
    delete ItemOf(moved);
    // The moved item ends up as the current one, and a resulting change of selection reaches
    // OnSelectionChanged as usual.
    if (QTreeWidgetItem* selected = ItemOf(placed)) setCurrentItem(selected);
}
