// The animation tree of the MetaSprites page driven headless: categories, new animations under the
// selected category, choosing the current animation, renames with their checks, the two popups and
// animations dragged into another category.
#include "tests/app/metasprites/meta_sprite_fixture.h"

#include <QLineEdit>

namespace {

class AnimationTreeTest : public MetaSpriteFixture
{
protected:
    // The tree's texts, one line per item, indented by depth.
    std::string Describe() const
    {
        std::string text;
        std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
            text += std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString() + "\n";
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < Tree().topLevelItemCount(); ++i) walk(Tree().topLevelItem(i), 0);
        return text;
    }
    QTreeWidgetItem* Item(const char* text) const { return Tree().FindItemByText(QString::fromLatin1(text)); }
    void ClickLabel(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = Tree().LabelRect(item).center();
        QTest::mousePress(Tree().viewport(), button, Qt::NoModifier, at);
        QTest::mouseRelease(Tree().viewport(), button, Qt::NoModifier, at);
    }
    void RightClickAt(QPoint at, const char* choose)
    {
        popupChoice = choose ? std::optional<std::string>(choose) : std::nullopt;
        QTest::mousePress(Tree().viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(Tree().viewport(), Qt::RightButton, Qt::NoModifier, at);
    }
    void Rename(QTreeWidgetItem* item, const char* text)
    {
        Tree().setCurrentItem(item);
        QTest::keyClick(&Tree(), Qt::Key_F2);
        QLineEdit* edit = nullptr;
        for (QLineEdit* candidate : Tree().viewport()->findChildren<QLineEdit*>())
            if (candidate->isVisible()) edit = candidate;
        ASSERT_NE(nullptr, edit);
        edit->setText(QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPoint Blank() const { return QPoint(5, Tree().viewport()->height() - 5); }
};

TEST_F(AnimationTreeTest, CategoriesComeFromThePopupAndTakeNewAnimations)
{
    EXPECT_EQ("Global Animations\n", Describe());
    // Beside the labels: "Add new animation category...".
    AnswerName("Heroes", CNewCategoryDialog::kIdName);
    RightClickAt(Blank(), "Add new animation category...");
    EXPECT_EQ(std::vector<std::vector<std::string>>({{"Add new animation category..."}}), popups);
    EXPECT_EQ(std::vector<std::string>({"Create new category"}), dialogTitles);
    AnswerCancel();
    RightClickAt(Blank(), "Add new animation category...");
    RightClickAt(Blank(), nullptr);
    EXPECT_EQ("Global Animations\nHeroes\n", Describe());

    struct Case
    {
        const char* select; // the item selected first (null: none)
        const char* name;
        std::string tree;
    };
    const Case cases[] = {
        {nullptr, "Walk", "Global Animations\n  Walk\nHeroes\n"},
        {"Heroes", "Run", "Global Animations\n  Walk\nHeroes\n  Run\n"},
        {"Walk", "Jump", "Global Animations\n  Walk\n  Jump\nHeroes\n  Run\n"}, // an animation is no category
        {"Heroes", "Fly", "Global Animations\n  Walk\n  Jump\nHeroes\n  Run\n  Fly\n"},
    };
    for (const Case& c : cases) {
        if (c.select) Tree().setCurrentItem(Item(c.select));
        EXPECT_NE(nullptr, NewAnimation(c.name));
        EXPECT_EQ(c.tree, Describe()) << c.name;
        EXPECT_TRUE(Item(c.name)->parent()->isExpanded());
    }

    // On a category's label: "Create new sprite animation..." selects the category and creates
    // the animation in it.
    popups.clear();
    AnswerName("Swim");
    RightClickAt(Tree().LabelRect(Item("Global Animations")).center(), "Create new sprite animation...\t(Ctrl+N)");
    EXPECT_EQ(std::vector<std::vector<std::string>>({{"Create new sprite animation...\t(Ctrl+N)"}}), popups);
    EXPECT_EQ(Item("Global Animations"), Tree().currentItem());
    EXPECT_EQ("Swim", bank->GetCurrentAnimation()->GetName());
    EXPECT_EQ(Item("Global Animations"), Item("Swim")->parent());
    // On an animation's label: no popup.
    RightClickAt(Tree().LabelRect(Item("Walk")).center(), "Create new sprite animation...\t(Ctrl+N)");
    EXPECT_EQ(1u, popups.size());
    EXPECT_EQ(5, bank->GetAnimationCount());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(AnimationTreeTest, SelectingAnAnimationMakesItCurrent)
{
    ImportHeroes();
    NewAnimation("Walk");
    NewAnimation("Run");
    Tree().RootItem()->setExpanded(true);
    CMetaSpriteNoticeLog log;
    Strip(CMainViewMetaSprites::kAnimationStrip).installEventFilter(&log);
    struct Case
    {
        const char* click;
        std::string current;
        bool historyReset;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Walk", "Walk", true, {}},
        {"Global Animations", "Walk", false, {}}, // a category changes nothing
        {"Run", "Run", true, {}},
        {"Gone", "Run", false, {"ERROR : This animation doesn't exist !"}},
    };
    Tree().InsertItem(Tree().RootItem(), "Gone", -1); // an item whose animation is not in the bank
    for (const Case& c : cases) {
        Deliver();
        messages.Clear();
        log.notices.clear();
        RecordCommandForUndo();
        ClickLabel(Item(c.click));
        Deliver();
        EXPECT_EQ(c.current, bank->GetCurrentAnimation()->GetName()) << c.click;
        EXPECT_EQ(c.historyReset, !GetWorkspaceHistory().CanUndo()) << c.click;
        EXPECT_EQ(c.historyReset ? 1u : 0u, log.notices.size()) << c.click;
        EXPECT_EQ(c.messages, MessageTexts()) << c.click;
    }
}

TEST_F(AnimationTreeTest, RenamesAreCheckedAgainstTheBank)
{
    ImportHeroes();
    NewAnimation("Walk");
    NewAnimation("Run");
    AnswerName("Heroes", CNewCategoryDialog::kIdName);
    ASSERT_NE(nullptr, Tree().AddCategoryItem());
    CMetaSpriteNoticeLog log;
    page->GetPane(CMainViewMetaSprites::kAnimationView)->installEventFilter(&log);
    const char* exists = "ERROR : An animation with this name already exist !";
    struct Case
    {
        const char* item;
        const char* newText;
        std::string tree;
        std::vector<std::string> animations;
        std::vector<std::string> messages;
        bool notice; // the panes hear that the animation changed
    };
    const Case cases[] = {
        {"Walk", "walk", "Global Animations\n  Walk\n  Run\nHeroes\n", {"Walk", "Run"}, {exists}, false},
        {"Walk", "RUN", "Global Animations\n  Walk\n  Run\nHeroes\n", {"Walk", "Run"}, {exists}, false},
        {"Walk", "", "Global Animations\n  Walk\n  Run\nHeroes\n", {"Walk", "Run"}, {}, false},
        {"Walk", "Stroll", "Global Animations\n  Stroll\n  Run\nHeroes\n", {"Stroll", "Run"}, {}, true},
        {"Heroes", "Villains", "Global Animations\n  Stroll\n  Run\nVillains\n", {"Stroll", "Run"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " -> " + c.newText);
        Tree().setCurrentItem(Item(c.item)); // selecting an animation is heard of by itself
        Deliver();
        messages.Clear();
        log.notices.clear();
        Rename(Item(c.item), c.newText);
        Deliver();
        EXPECT_EQ(c.tree, Describe());
        std::vector<std::string> names;
        for (int32_t i = 0; i < bank->GetAnimationCount(); ++i) names.push_back(bank->GetAnimation(i)->GetName());
        EXPECT_EQ(c.animations, names);
        EXPECT_EQ(c.messages, MessageTexts());
        EXPECT_EQ(c.notice ? std::vector<CMetaSpriteNoticeLog::Notice>({{WM_SPRITE_ANIMATION_CHANGED, 0}})
                           : std::vector<CMetaSpriteNoticeLog::Notice>(),
                  log.notices);
    }
    // An item whose animation has gone is refused with its own message.
    Tree().InsertItem(Tree().RootItem(), "Gone", -1);
    Tree().setCurrentItem(Item("Gone")); // selecting it says so too
    messages.Clear();
    Rename(Item("Gone"), "Back");
    EXPECT_EQ(std::vector<std::string>({"ERROR : This animation doesn't exist !"}), MessageTexts());
    EXPECT_NE(nullptr, Item("Gone"));
}

TEST_F(AnimationTreeTest, ARenamedAnimationKeepsNoUndoForItsOldName)
{
    ImportHeroes();
    NewAnimation("Walk");
    ASSERT_TRUE(Strip(CMainViewMetaSprites::kFramesStrip).SelectCell(0));
    Drag(Strip(CMainViewMetaSprites::kFramesStrip), 0, Strip(CMainViewMetaSprites::kAnimationStrip), 0);
    ASSERT_EQ("f0", Entries());
    ASSERT_TRUE(GetWorkspaceHistory().CanUndo());
    Tree().RootItem()->setExpanded(true);
    Rename(Item("Walk"), "Stroll");
    // The recorded drop names Walk, which no longer exists: undoing it could only fail.
    EXPECT_FALSE(GetWorkspaceHistory().CanUndo());
    EXPECT_EQ("f0", Entries());
}

TEST_F(AnimationTreeTest, AnimationsAreDraggedIntoAnotherCategory)
{
    NewAnimation("Walk");
    NewAnimation("Run");
    AnswerName("Heroes", CNewCategoryDialog::kIdName);
    QTreeWidgetItem* heroes = Tree().AddCategoryItem();
    ASSERT_NE(nullptr, heroes);
    struct Case
    {
        const char* item;
        const char* onto;
        std::string tree;
    };
    const Case cases[] = {
        {"Walk", "Heroes", "Global Animations\n  Run\nHeroes\n  Walk\n"},
        {"Run", "Walk", "Global Animations\n  Run\nHeroes\n  Walk\n"}, // not onto an animation
        {"Walk", "Global Animations", "Global Animations\n  Run\n  Walk\nHeroes\n"},
    };
    for (const Case& c : cases) {
        Tree().expandAll();
        const QPoint from = Tree().LabelRect(Item(c.item)).center();
        const QPoint to = Tree().LabelRect(Item(c.onto)).center();
        QTest::mousePress(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Straight from the item to the target, passing over no other item.
        for (QPoint at : {from + QPoint(QApplication::startDragDistance() + 1, 0), to}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Tree().viewport()->mapToGlobal(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Tree().viewport(), &move);
        }
        QTest::mouseRelease(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(c.tree, Describe()) << c.item << " onto " << c.onto;
    }
    // The bank keeps its animations whatever their category.
    EXPECT_EQ(2, bank->GetAnimationCount());
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace

namespace {

// The tree is the bank's categories and animations: every gesture on it changes the bank (and so
// marks the workspace modified), and the tree built again from the bank is the tree the gestures
// made.
TEST_F(AnimationTreeTest, EveryGestureChangesTheBankAndMarksTheWorkspace)
{
    bool modified = false;
    GetWorkspaceHistory().SetModifiedFlag(&modified);
    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        std::string tree;
    };
    const Case cases[] = {
        {"a new animation", [&] { NewAnimation("Walk"); }, "Global Animations\n  Walk\n"},
        {"a new category",
         [&] {
             AnswerName("Heroes", CNewCategoryDialog::kIdName);
             RightClickAt(Blank(), "Add new animation category...");
         },
         "Global Animations\n  Walk\nHeroes\n"},
        {"a new animation in the selected category",
         [&] {
             Tree().setCurrentItem(Item("Heroes"));
             NewAnimation("Run");
         },
         "Global Animations\n  Walk\nHeroes\n  Run\n"},
        {"an animation renamed", [&] { Rename(Item("Walk"), "Stroll"); }, "Global Animations\n  Stroll\nHeroes\n  Run\n"},
        {"a category renamed", [&] { Rename(Item("Heroes"), "Goodies"); }, "Global Animations\n  Stroll\nGoodies\n  Run\n"},
        {"an animation dragged into a category",
         [&] {
             Tree().expandAll();
             const QPoint from = Tree().LabelRect(Item("Stroll")).center();
             const QPoint to = Tree().LabelRect(Item("Goodies")).center();
             QTest::mousePress(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, from);
             for (QPoint at : {from + QPoint(QApplication::startDragDistance() + 1, 0), to}) {
                 QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Tree().viewport()->mapToGlobal(at)),
                                  Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                 QApplication::sendEvent(Tree().viewport(), &move);
             }
             QTest::mouseRelease(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, to);
         },
         "Global Animations\nGoodies\n  Run\n  Stroll\n"},
        {"another animation chosen", [&] { ClickLabel(Item("Run")); }, "Global Animations\nGoodies\n  Run\n  Stroll\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modified = false;
        c.gesture();
        EXPECT_TRUE(modified);
        EXPECT_EQ(Describe(), c.tree);
        Tree().RebuildFromBank();
        EXPECT_EQ(Describe(), c.tree) << "built again from the bank";
    }
    // Built again, the tree selects the current animation without making it current anew.
    EXPECT_EQ(Tree().currentItem(), Item("Run"));
    EXPECT_EQ(bank->GetCurrentAnimation(), bank->FindAnimation("Run"));
    modified = false;
    Tree().RebuildFromBank();
    EXPECT_FALSE(modified);
    EXPECT_TRUE(messages.Messages().empty());
    GetWorkspaceHistory().SetModifiedFlag(nullptr);
}

} // namespace

namespace {

// Choosing an animation in the tree leaves the keyboard there: Down goes on to the next animation,
// and F2 renames the one chosen.
TEST_F(AnimationTreeTest, TheKeyboardStaysInTheTreeWhenAnAnimationIsChosen)
{
    NewAnimation("Walk");
    NewAnimation("Run");
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    Tree().setFocus();
    ClickLabel(Item("Walk"));
    Deliver();
    EXPECT_EQ(bank->GetCurrentAnimation(), bank->FindAnimation("Walk"));
    EXPECT_TRUE(Tree().hasFocus());
    QTest::keyClick(&Tree(), Qt::Key_Down);
    Deliver();
    EXPECT_EQ(bank->GetCurrentAnimation(), bank->FindAnimation("Run"));
    EXPECT_TRUE(Tree().hasFocus());
}

} // namespace

namespace {

// A name is shown the same in the tree and the view, and one the workspace cannot store is refused
// with a message instead of being changed: in the new-animation dialog (which stays open) and in
// a rename (the old name stays).
TEST_F(AnimationTreeTest, NamesAreShownAlikeAndNamesThatCannotBeStoredAreRefused)
{
    const QString euro = QString::fromUtf8("A\xE2\x82\xAC");
    const QString check = QString::fromUtf8("A\xE2\x9C\x93");
    // The dialog refuses, stays open, and is then cancelled.
    dialogAnswers.push_back(TypeAndConfirm({{CNewAnimationDialog::kIdName, check}}));
    EXPECT_EQ(page->CreateNewAnimation(), nullptr);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, "ERROR : This name holds characters that a workspace cannot store : " +
                                        check.toStdString());
    EXPECT_EQ(bank->GetAnimationCount(), 0);
    dialogAnswers.push_back(TypeAndConfirm({{CNewAnimationDialog::kIdName, euro}}));
    CMetaSpriteAnimation* animation = page->CreateNewAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetName(), "A\x80");
    QTreeWidgetItem* item = Tree().RootItem()->child(0);
    EXPECT_EQ(item->text(0), euro);
    // Renamed to a name that cannot be stored: refused, the old name shown.
    messages.Clear();
    Tree().LabelEditEnded(item, check);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(animation->GetName(), "A\x80");
    EXPECT_EQ(Tree().RootItem()->child(0)->text(0), euro);
}

} // namespace
