// The tree base both editors share, without any map: categories, in-place renames and
// items dragged onto other items, as the animation tree of the sprite editor will use them.
#include "app/shell/element_tree_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the base's virtual calls from values a test sets beforehand and records what the base
// passed in, so no dialog opens and each call can be checked afterwards.
class CTestTree : public CElementTreeView
{
public:
    CTestTree(bool labelEdit, bool drag) : CElementTreeView(nullptr, labelEdit, drag) {}

    // Used up from the front, one per question; once it is empty, further questions count as
    // cancelled.
    std::vector<QString> categoryAnswers;
    bool renameAnswer = true;
    std::vector<std::pair<std::string, std::string>> renames;
    // Holds copies of the texts and data taken during the call, so a test can read them whatever
    // becomes of the two items later.
    struct Move
    {
        std::string newText;
        std::string oldText;
        int32_t oldData;
        std::string newParent;
    };
    std::vector<Move> moves;

protected:
    // False stands for a cancelled dialog and leaves the name untouched. An empty answer still
    // returns true, so turning down an empty name is left to the base.
    bool AskCategoryName(QString* name) override
    {
        if (categoryAnswers.empty()) return false;
        *name = categoryAnswers.front();
        categoryAnswers.erase(categoryAnswers.begin());
        return true;
    }
    // Records the request before answering, so refused renames appear in the list too.
    bool OnRenameItem(const QString& oldText, const QString& newText) override
    {
        renames.emplace_back(oldText.toStdString(), newText.toStdString());
        return renameAnswer;
    }
    // An item that lands at the top level has no parent, which is recorded as an empty string.
    void OnItemMoved(QTreeWidgetItem* newItem, QTreeWidgetItem* oldItem) override
    {
        moves.push_back({newItem->text(0).toStdString(), oldItem->text(0).toStdString(), ItemData(oldItem),
                         newItem->parent() ? newItem->parent()->text(0).toStdString() : std::string()});
    }
};

// Writes the tree as text, parents before children and two spaces per level, so one comparison
// covers names, order and nesting. A root with one child gives "Root\n  child\n".
std::string Describe(const QTreeWidget& tree)
{
    std::string text;
    // A std::function rather than auto, because the lambda calls itself through the captured
    // variable.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        text += std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return text;
}

// Sends a move with the left button held straight to the viewport. As in Qt's own move events, the
// button that caused the event is NoButton and the held one is in the buttons. The event is
// handled before this returns.
void MoveWith(CElementTreeView& tree, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(tree.viewport()->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
}

// Renames as a user would: select, F2, type, Return. The ASSERT leaves only this helper, so the
// calling test goes on after a missing editor.
void Rename(CElementTreeView& tree, QTreeWidgetItem* item, const char* text)
{
    tree.setCurrentItem(item);
    QTest::keyClick(&tree, Qt::Key_F2);
    // An editor from an earlier rename may still be a child of the viewport, so only a visible one
    // counts.
    QLineEdit* edit = nullptr;
    for (QLineEdit* candidate : tree.viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible()) edit = candidate;
    ASSERT_NE(nullptr, edit);
    edit->setText(QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(); // Return commits through a queued call
    // Carries out pending deletions, so that a finished editor is gone before the next rename
    // looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ElementTreeViewTest, CategoriesAreTopLevelItemsNamedByTheCategoryDialog)
{
    CTestTree tree(true, true);
    ASSERT_TRUE(tree.CreateTree("Animations"));
    EXPECT_EQ(QSize(8, 8), tree.iconSize()); // a tree that drags has its 8x8 image list
    // Two answers for three calls: "Walk" makes a category, the empty name makes none, and the
    // third call finds the list empty and counts as cancelled.
    tree.categoryAnswers = {"Walk", ""};
    ASSERT_NE(nullptr, tree.AddCategoryItem());
    EXPECT_EQ(nullptr, tree.AddCategoryItem()); // an empty name adds nothing
    EXPECT_EQ(nullptr, tree.AddCategoryItem()); // cancelled
    EXPECT_EQ("Animations\nWalk\n", Describe(tree));
    // Index 0 is the tree's root, itself a top-level item, so the first category is at index 1.
    EXPECT_EQ(0, CElementTreeView::ItemData(tree.topLevelItem(1)));
}

TEST(ElementTreeViewTest, RenamesAreAppliedAsTheBaseDecides)
{
    CTestTree tree(true, false);
    tree.CreateTree("Root");
    tree.resize(300, 200);
    tree.show();
    QTreeWidgetItem* category = tree.AddRootItem("Category");
    QTreeWidgetItem* child = tree.InsertItem(tree.RootItem(), "child", -1);
    tree.RootItem()->setExpanded(true);

    // A top-level item other than the root takes the text directly.
    Rename(tree, category, "Renamed");
    EXPECT_EQ("Renamed", category->text(0).toStdString());
    EXPECT_TRUE(tree.renames.empty());
    // An item with a parent asks OnRenameItem.
    tree.renameAnswer = false;
    // The refused text is undone in the item, though the request was still recorded; the list
    // checked below therefore holds both attempts with "child" as the old text.
    Rename(tree, child, "refused");
    EXPECT_EQ("child", child->text(0).toStdString());
    tree.renameAnswer = true;
    Rename(tree, child, "accepted");
    EXPECT_EQ("accepted", child->text(0).toStdString());
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"child", "refused"}, {"child", "accepted"}}), tree.renames);
    // Nothing and the same text are no renames.
    Rename(tree, child, "");
    // "accepted" is already the item's text, so the base has nothing to ask and the count stays at
    // 2.
    Rename(tree, child, "accepted");
    EXPECT_EQ(2u, tree.renames.size());
    // The root is not edited; a tree without label edit edits nothing.
    tree.setCurrentItem(tree.RootItem());
    QTest::keyClick(&tree, Qt::Key_F2);
    for (QLineEdit* edit : tree.viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(edit->isVisible());
    CTestTree fixed(false, false);
    fixed.CreateTree("Root");
    QTreeWidgetItem* item = fixed.InsertItem(fixed.RootItem(), "item", -1);
    // Called directly, since without label edit no editor opens; the text must stay even when an
    // edit is reported as ended.
    fixed.LabelEditEnded(item, "other");
    EXPECT_EQ("item", item->text(0).toStdString());
}

TEST(ElementTreeViewTest, AnItemDraggedOntoACategoryMovesThereWithItsChildren)
{
    CTestTree tree(false, true);
    tree.CreateTree("Root");
    tree.resize(300, 300);
    tree.show();
    QTreeWidgetItem* walk = tree.AddRootItem("Walk");
    QTreeWidgetItem* run = tree.InsertItem(tree.RootItem(), "run", -1);
    tree.InsertItem(run, "frame 1", -1);
    tree.InsertItem(run, "frame 2", -1);
    // The rectangles taken below need items that are laid out, and an item under a collapsed
    // parent has no place in the viewport.
    tree.expandAll();

    // Both points are taken before the press, so nothing the drag does to the layout can shift
    // them.
    const QPoint from = tree.LabelRect(run).center();
    const QPoint to = tree.LabelRect(walk).center();
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The first move goes only half the way: it must be enough to start the drag, and the drop
    // target is checked after the second move.
    MoveWith(tree, from + (to - from) / 2);
    EXPECT_TRUE(tree.IsDragging());
    EXPECT_EQ(run, tree.DraggedItem());
    MoveWith(tree, to);
    EXPECT_EQ(walk, tree.DropTarget());
    EXPECT_EQ(walk, tree.DropHighlight());
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(nullptr, tree.DropHighlight());
    // The root has lost its only child, and the whole subtree now hangs under Walk in its old
    // order.
    EXPECT_EQ("Root\nWalk\n  run\n    frame 1\n    frame 2\n", Describe(tree));
    ASSERT_EQ(1u, tree.moves.size());
    EXPECT_EQ("run", tree.moves[0].newText);
    EXPECT_EQ(1, tree.moves[0].oldData); // marked as being moved
    EXPECT_EQ("Walk", tree.moves[0].newParent);
    EXPECT_EQ(walk->child(0), tree.currentItem());
    EXPECT_TRUE(walk->isExpanded());

    // Items without a parent are not dragged, and an item released over itself stays.
    QTreeWidgetItem* moved = walk->child(0);
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.LabelRect(walk).center());
    MoveWith(tree, tree.LabelRect(walk).center() + QPoint(0, 40));
    EXPECT_FALSE(tree.IsDragging());
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.LabelRect(walk).center() + QPoint(0, 40));
    const QPoint child = tree.LabelRect(moved).center();
    QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, child);
    MoveWith(tree, child + QPoint(30, 0));
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, child + QPoint(30, 0));
    // Still the one move from the first drag; neither gesture added another.
    EXPECT_EQ(1u, tree.moves.size());
    EXPECT_EQ("Root\nWalk\n  run\n    frame 1\n    frame 2\n", Describe(tree));
}

TEST(ElementTreeViewTest, HitTestTellsLabelFromIconAndBlank)
{
    CTestTree tree(false, true);
    tree.CreateTree("Root");
    tree.resize(300, 200);
    tree.show();
    // The size matches the 8x8 icons of a tree that drags, so the icon has a rectangle of its own
    // to hit.
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    QTreeWidgetItem* item = tree.InsertItem(tree.RootItem(), "item", -1);
    item->setIcon(0, QIcon(pixmap));
    tree.RootItem()->setExpanded(true);
    const CElementTreeView::Hit onLabel = tree.HitTest(tree.LabelRect(item).center());
    EXPECT_EQ(item, onLabel.item);
    EXPECT_TRUE(onLabel.onLabel);
    EXPECT_FALSE(onLabel.onIcon);
    const CElementTreeView::Hit onIcon = tree.HitTest(tree.IconRect(item).center());
    EXPECT_TRUE(onIcon.onIcon);
    EXPECT_FALSE(onIcon.onLabel);
    // Two pixels from the right edge on the item's own row: level with the label but beyond its
    // text.
    const QPoint right(tree.viewport()->width() - 2, tree.LabelRect(item).center().y());
    const CElementTreeView::Hit beside = tree.HitTest(right);
    EXPECT_FALSE(beside.onLabel);
    EXPECT_FALSE(beside.onIcon);
    // Two short rows do not reach the bottom of a 200-pixel tree, so a point just above its lower
    // edge meets no item.
    EXPECT_EQ(nullptr, tree.HitTest(QPoint(5, tree.viewport()->height() - 2)).item);
}

} // namespace
