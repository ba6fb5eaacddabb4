// The MetaSprites page driven headless: its seven panes and their rectangles, the bar between the
// upper and lower panes, new animations with their proposed names, the page's notices, and Ctrl+N
// on the page in the editor.
#include "app/shell/command_ids.h"
#include "app/metasprites/meta_sprite_animation_view.h"
#include "app/metasprites/meta_sprite_layers_view.h"
#include "app/metasprites/meta_sprite_splitter_view.h"
#include "tests/app/editor_fixture.h"
#include "tests/app/metasprites/meta_sprite_fixture.h"

#include <QLineEdit>

namespace {

using MetaSpritePageTest = MetaSpriteFixture;

// A pane's enum value doubles as its position among the page's child widgets and as its index into
// the name table, so a new or reordered pane has to change all three together.
TEST_F(MetaSpritePageTest, PanesAreMadeInOrderWithTheirWindowNames)
{
    const char* names[] = {"AvailableSprites", "AvailableFrames", "CurrentAnimation", "LayersView",
                           "AnimListView",     "VSplitterView",   "AnimationView"};
    EXPECT_EQ("MetaSpritesMainView", page->objectName().toStdString());
    // Qt lists children in the order they were created, but raising or lowering a widget moves it
    // within that list. Objects that are not widgets are skipped so that the index matches the
    // pane number.
    QList<QWidget*> children;
    for (QObject* child : page->children())
        if (child->isWidgetType()) children.append(static_cast<QWidget*>(child));
    // An assertion that ends the test, because the loop below indexes the list up to the pane
    // count.
    ASSERT_EQ(children.size(), CMainViewMetaSprites::kPaneCount);
    for (int i = 0; i < CMainViewMetaSprites::kPaneCount; ++i) {
        EXPECT_EQ(names[i], children[i]->objectName().toStdString()) << i;
        EXPECT_EQ(children[i], page->GetPane(Pane(i))) << i;
    }
    // The first three panes are strips of one kind, told apart only by their mode, which equals
    // the pane index.
    const int32_t modes[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(modes[i], Strip(Pane(i)).GetMode());
    EXPECT_NE(nullptr, qobject_cast<CMetaSpriteLayersView*>(page->GetPane(CMainViewMetaSprites::kLayersView)));
    EXPECT_NE(nullptr, qobject_cast<CMetaSpriteVSplitterView*>(page->GetPane(CMainViewMetaSprites::kSplitter)));
    EXPECT_NE(nullptr, qobject_cast<CMetaSpriteAnimationView*>(page->GetPane(CMainViewMetaSprites::kAnimationView)));
}

TEST_F(MetaSpritePageTest, PanesArePlacedInPercentOfTheClientArea)
{
    // Neighbours share their edges without gap or overlap. At 1000x800 the upper row runs 179 +
    // 150 = 329 and 329 + 670 = 999, one pixel short of the page width, as in the other sizes.
    // Downwards, 489 + 16 = 505, then 98, 98 and 99 reach 800. Rounding makes the strips differ by
    // a pixel, and which one is odd depends on the size.
    struct Case
    {
        QSize client;
        // tree, layers, animation view, splitter, animation strip, frames strip, sprites strip
        QRect rects[7];
    };
    const Case cases[] = {
        {{1000, 800},
         {{0, 0, 179, 489}, {179, 0, 150, 489}, {329, 0, 670, 489}, {0, 489, 999, 16}, {0, 505, 999, 98},
          {0, 603, 999, 98}, {0, 701, 999, 99}}},
        {{640, 480},
         {{0, 0, 115, 293}, {115, 0, 96, 293}, {211, 0, 428, 293}, {0, 293, 639, 10}, {0, 303, 639, 59},
          {0, 362, 639, 59}, {0, 421, 639, 59}}},
        {{1280, 1024},
         {{0, 0, 230, 626}, {230, 0, 192, 626}, {422, 0, 857, 626}, {0, 626, 1279, 21}, {0, 647, 1279, 125},
          {0, 772, 1279, 126}, {0, 898, 1279, 125}}},
        {{333, 257},
         {{0, 0, 59, 157}, {59, 0, 50, 157}, {109, 0, 223, 157}, {0, 157, 332, 5}, {0, 162, 332, 31},
          {0, 193, 332, 32}, {0, 225, 332, 32}}},
    };
    // Listed in the order of the rectangles above, from the upper row down to the lowest strip,
    // which is not the order of the enum.
    const Pane panes[] = {CMainViewMetaSprites::kAnimationTree, CMainViewMetaSprites::kLayersView,
                          CMainViewMetaSprites::kAnimationView,  CMainViewMetaSprites::kSplitter,
                          CMainViewMetaSprites::kAnimationStrip, CMainViewMetaSprites::kFramesStrip,
                          CMainViewMetaSprites::kSpritesStrip};
    for (const Case& c : cases) {
        page->resize(c.client);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(c.rects[i], page->GetPane(panes[i])->geometry())
                << c.client.width() << "x" << c.client.height() << " pane " << i;
    }
}

// The split is a percentage of the page height that gives the top of the bar. With the page 800
// high, the limits 49 and 89 put the bar at 392 and 712.
TEST_F(MetaSpritePageTest, DraggingTheBarStaysBetween49And89Percent)
{
    struct Case
    {
        // Vertical pointer position in page coordinates. It may lie outside the page, as with -50
        // and 2000, and the result is then the nearer limit. Inside the range, 560 is 70 % of 800
        // but yields a split of 69, so the top of the bar lands at 552, slightly above the
        // pointer.
        int y;
        float split;
        QRect splitter;
    };
    const Case cases[] = {
        {0, 49.0f, {0, 392, 999, 15}},    // the very top
        {-50, 49.0f, {0, 392, 999, 15}},  // above the page
        {560, 69.0f, {0, 552, 999, 15}},  // 70 %
        {800, 89.0f, {0, 712, 999, 15}},  // the very bottom
        {2000, 89.0f, {0, 712, 999, 15}}, // below the page
    };
    QWidget* bar = page->GetPane(CMainViewMetaSprites::kSplitter);
    // The cases run on the same page, each starting where the previous one left the bar, so the
    // press point is taken afresh every time.
    for (const Case& c : cases) {
        const QPoint onBar = bar->rect().center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, onBar);
        EXPECT_TRUE(page->IsDraggingSplitter());
        // The bar receives the mouse events in its own coordinates, which shift whenever it moves.
        // Going through global coordinates turns the wanted page position into the bar's system
        // for its present place.
        const QPoint to = bar->mapFromGlobal(page->mapToGlobal(QPoint(500, c.y)));
        // Built by hand to look like a move during a drag: no button changed state, yet the left
        // one is held down.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(bar->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_FALSE(page->IsDraggingSplitter()) << c.y;
        EXPECT_FLOAT_EQ(c.split, page->GetSplitPosition()) << c.y;
        EXPECT_EQ(c.splitter, bar->geometry()) << c.y;
        // The three strips share what lies below the bar.
        const int heights[] = {Strip(CMainViewMetaSprites::kAnimationStrip).height(),
                               Strip(CMainViewMetaSprites::kFramesStrip).height(),
                               Strip(CMainViewMetaSprites::kSpritesStrip).height()};
        // The space below the bar rarely divides by three, so heights may differ by one pixel but
        // no more.
        EXPECT_LE(*std::max_element(heights, heights + 3) - *std::min_element(heights, heights + 3), 1) << c.y;
    }
    // A move without a press on the bar moves nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 100), QPointF(page->mapToGlobal(QPoint(10, 100))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // The split is still 89 from the last case. Had this move counted as a drag, y = 100 would be
    // 12.5 % of the height and the split would have dropped to the lower limit of 49.
    QApplication::sendEvent(page.get(), &move);
    EXPECT_FLOAT_EQ(89.0f, page->GetSplitPosition());
}

// The base name itself is tried first, then the base with 1, 2 and so on until no animation has it
// in any letter case. With walk, WALK1 and Walk2 present, Walk becomes Walk3, while Anim1 alone
// leaves Anim free. A null base gives an empty name and 300 characters are cut to 255.
TEST_F(MetaSpritePageTest, ProposedNamesAreFreeIgnoringCase)
{
    const std::string longName(300, 'x');
    struct Case
    {
        std::vector<const char*> existing;
        const char* base;
        std::string proposal;
    };
    const Case cases[] = {
        {{}, "Anim", "Anim"},
        {{"Anim", "Anim1"}, "Anim", "Anim2"},
        {{"ANIM"}, "Anim", "Anim1"},
        {{"Anim1"}, "Anim", "Anim"},
        {{"walk", "WALK1", "Walk2"}, "Walk", "Walk3"},
        {{}, nullptr, ""},
        {{"x"}, longName.c_str(), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        CSpriteBank fresh;
        // The name search looks in the application's bank and takes no bank as argument, so each
        // case swaps in one holding just its own names.
        SetApplicationSpriteBank(&fresh);
        for (const char* name : c.existing) fresh.InsertAnimation(new CMetaSpriteAnimation(name), 1, -1);
        EXPECT_EQ(c.proposal, CMainViewMetaSprites::MakeUniqueAnimationName(c.base)) << c.proposal;
        // Must come before the end of the loop body, where the local bank is destroyed and the
        // application would be left pointing at it.
        SetApplicationSpriteBank(bank.get());
    }
}

TEST_F(MetaSpritePageTest, NewAnimationsAreNamedRefusedOrCancelled)
{
    CMetaSpriteNoticeLog log;
    Strip(CMainViewMetaSprites::kAnimationStrip).installEventFilter(&log);
    // The cases build on each other in one bank. After the first creates Anim, the proposal is
    // Anim1 for all the rest, since Anim1 itself is never created, and Walk from the second case
    // is what makes WALK a duplicate.
    struct Case
    {
        const char* typed; // null: cancel
        const char* proposal;
        bool created;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"Anim", "Anim", true, {}},
        {"Walk", "Anim1", true, {}},
        {"anim", "Anim1", false, {"ERROR : An animation with this name already exist !"}},
        {"WALK", "Anim1", false, {"ERROR : An animation with this name already exist !"}},
        {nullptr, "Anim1", false, {}},
        {"", "Anim1", false, {"Please enter a name."}}, // the dialog stays open, then is cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(cancel)");
        messages.Clear();
        log.notices.clear();
        CMetaSpriteAnimation* before = bank->GetCurrentAnimation();
        const int32_t count = bank->GetAnimationCount();
        std::string proposed;
        // The answer runs inside CreateNewAnimation, in the same pass of the loop, so capturing
        // the locals by reference is sound. The proposal is read before typing overwrites it, and
        // returning false cancels the dialog.
        dialogAnswers.push_back([&](QDialog& dialog) {
            proposed = FindControl<QLineEdit>(dialog, CNewAnimationDialog::kIdName)->text().toStdString();
            if (!c.typed) return false;
            return TypeAndConfirm({{CNewAnimationDialog::kIdName, QString::fromLatin1(c.typed)}})(dialog);
        });
        // Puts something in the undo history, so that the checks can tell a creation, which
        // empties it, from a refusal or cancel, which must leave it alone.
        RecordCommandForUndo();
        CMetaSpriteAnimation* made = page->CreateNewAnimation();
        // The change notice is posted, not sent, so it reaches the strip's log only once the event
        // loop has run.
        Deliver();
        EXPECT_EQ("Create new sprite animation", dialogTitles.back());
        EXPECT_EQ(c.proposal, proposed);
        EXPECT_EQ(c.messages, MessageTexts());
        EXPECT_EQ(c.created, made != nullptr);
        EXPECT_EQ(count + (c.created ? 1 : 0), bank->GetAnimationCount());
        if (c.created) {
            // It is current at once, empty, in the tree under "Global Animations", and nothing
            // before it can be undone.
            EXPECT_EQ(made, bank->GetCurrentAnimation());
            EXPECT_EQ(c.typed, made->GetName());
            EXPECT_EQ(0, made->GetEntryCount());
            EXPECT_EQ(CMetaSpriteAnimation::kDefaultSpeed, made->GetSpeed());
            QTreeWidgetItem* global = Tree().topLevelItem(0);
            EXPECT_EQ(c.typed, global->child(global->childCount() - 1)->text(0).toStdString());
            EXPECT_FALSE(GetWorkspaceHistory().CanUndo());
            EXPECT_EQ(std::vector<CMetaSpriteNoticeLog::Notice>({{WM_SPRITE_ANIMATION_CHANGED, 0}}), log.notices);
        } else {
            EXPECT_EQ(before, bank->GetCurrentAnimation());
            EXPECT_TRUE(GetWorkspaceHistory().CanUndo());
            EXPECT_TRUE(log.notices.empty());
        }
    }
    // Only the first two cases may leave an entry in the tree.
    EXPECT_EQ(2, Tree().topLevelItem(0)->childCount());
}

TEST_F(MetaSpritePageTest, NoticesReachEveryWindowBelowThePageInOrder)
{
    std::vector<std::pair<std::string, CMetaSpriteNoticeLog::Notice>> received;
    struct Recorder : QObject
    {
        std::vector<std::pair<std::string, CMetaSpriteNoticeLog::Notice>>* received;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The notice id is zero for ordinary events, so the cast is reached only for notice
            // events.
            if (const int32_t id = CMetaSpriteNoticeEvent::NoticeOf(event))
                received->push_back({watched->objectName().toStdString(),
                                     {id, static_cast<CMetaSpriteNoticeEvent*>(event)->WParam()}});
            // Returning false lets the event travel on, so recording does not alter what the panes
            // do with it.
            return false;
        }
    } recorder;
    recorder.received = &received;
    for (int i = 0; i < CMainViewMetaSprites::kPaneCount; ++i) page->GetPane(Pane(i))->installEventFilter(&recorder);
    // The page is watched as well, though its name is missing from the expected order: a notice
    // delivered to the page itself would add an entry and fail the comparison.
    page->installEventFilter(&recorder);

    struct Case
    {
        bool send;
        int32_t notice;
        int32_t wParam;
    };
    const Case cases[] = {
        {false, WM_SPRITE_ANIMATION_CHANGED, 0},
        {false, WM_SPRITE_CONTENT_CHANGED, 0},
        {false, WM_SPRITE_SELECT_ENTRY, 4},
        {true, WM_SPRITE_SELECT_ENTRY, 2},
    };
    for (const Case& c : cases) {
        received.clear();
        if (c.send) {
            // Sending delivers before it returns, so this branch checks the results without
            // running the event loop.
            page->SendToPanes(c.notice, c.wParam);
        } else {
            page->PostToPanes(c.notice, c.wParam);
            EXPECT_TRUE(received.empty()) << "a posted notice waits for the event loop";
            Deliver();
        }
        std::vector<std::string> order;
        for (const auto& [name, notice] : received) {
            EXPECT_EQ(c.notice, notice.id);
            EXPECT_EQ(c.wParam, notice.wParam);
            order.push_back(name);
        }
        EXPECT_EQ(std::vector<std::string>({"AvailableSprites", "AvailableFrames", "CurrentAnimation", "LayersView",
                                            "AnimListView", "VSplitterView", "AnimationView"}),
                  order);
    }
    // The strips' own windows below them hear it too.
    CMetaSpriteNoticeLog log;
    Strip(CMainViewMetaSprites::kFramesStrip).viewport()->installEventFilter(&log);
    page->PostToPanes(WM_SPRITE_CONTENT_CHANGED, 0);
    Deliver();
    EXPECT_EQ(1u, log.notices.size());
}

TEST_F(MetaSpritePageTest, ThePageCarriesOutTheTreesCommands)
{
    struct Case
    {
        int32_t command;
        bool handled;
        std::string dialog;
        int categories;
        int animations;
    };
    const Case cases[] = {
        {CMainViewMetaSprites::kCmdCreateAnimation, true, "Create new sprite animation", 1, 1},
        {CMainViewMetaSprites::kCmdAddCategory, true, "Create new category", 2, 1},
        {CMainViewMetaSprites::kCmdAddCategory, true, "Create new category", 2, 1}, // cancelled
        {32775, false, "", 2, 1},
    };
    // Two answers are queued for three dialogs. The animation takes the first, the category the
    // second, and the repeated category command finds none left and is cancelled. It still counts
    // as handled, but the tree stays at two top-level items.
    AnswerName("Walk");
    AnswerName("Heroes", CNewCategoryDialog::kIdName);
    for (const Case& c : cases) {
        dialogTitles.clear();
        EXPECT_EQ(c.handled, page->HandleCommand(c.command)) << c.command;
        EXPECT_EQ(c.dialog, dialogTitles.empty() ? "" : dialogTitles.back()) << c.command;
        EXPECT_EQ(c.categories, Tree().topLevelItemCount()) << c.command;
        EXPECT_EQ(c.animations, bank->GetAnimationCount()) << c.command;
    }
    // Index 0 is the built-in "Global Animations" item, so the first added category is at 1.
    EXPECT_EQ("Heroes", Tree().topLevelItem(1)->text(0).toStdString());
}

TEST_F(MetaSpritePageTest, ImportedSheetsFillTheSpriteAndFrameStrips)
{
    ImportHeroes();
    for (Pane strip : {CMainViewMetaSprites::kSpritesStrip, CMainViewMetaSprites::kFramesStrip}) {
        EXPECT_EQ(3, Strip(strip).CellCount());
        const QSize client = Strip(strip).viewport()->size();
        // Three cells fit in the client area: one cell more than it is wide.
        EXPECT_EQ(QSize(client.width() + client.height(), client.height()), Strip(strip).ScrollSize());
        // The scroll range is the content width less the visible width: (width + height) - width =
        // height.
        EXPECT_EQ(client.height(), Strip(strip).horizontalScrollBar()->maximum());
    }
    // Importing sheets creates no animation, so this strip has nothing to show.
    EXPECT_EQ(0, Strip(CMainViewMetaSprites::kAnimationStrip).CellCount());
}

// The page in the editor: the MetaSprites tab holds it and Ctrl+N there creates an animation.
class MetaSpritesInEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The bank is built on the editor's own page, so the base set-up has to run first.
        bank = std::make_unique<CSpriteBank>(View().MetaSpritesPage());
        SetApplicationSpriteBank(bank.get());
        previous = SetModalDialogRunner([this](QDialog& dialog) {
            titles.push_back(dialog.windowTitle().toStdString());
            return TypeAndConfirm({{CNewAnimationDialog::kIdName, "Run"}})(dialog);
        });
    }
    // The history is emptied while the bank and the editor still exist. The bank is a member and
    // is destroyed after this method, by which time the application no longer points to it.
    void TearDown() override
    {
        GetWorkspaceHistory().Reset();
        // The runner installed in SetUp captures this fixture and must not outlive it.
        SetModalDialogRunner(previous);
        EditorFixture::TearDown();
        SetApplicationSpriteBank(nullptr);
    }
    std::unique_ptr<CSpriteBank> bank;
    std::vector<std::string> titles;
    ModalDialogRunner previous;
};

TEST_F(MetaSpritesInEditorTest, CtrlNOnTheMetaSpritesPageCreatesAnAnimation)
{
    CMainViewMetaSprites* metaSprites = View().MetaSpritesPage();
    ASSERT_NE(nullptr, metaSprites);
    EXPECT_EQ(metaSprites, View().FindPage(CQuillmereView::kMetaSpritesPageId));
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    EXPECT_TRUE(metaSprites->isVisible());
    EXPECT_EQ(View().height() - CQuillmereView::kTabStripHeight, metaSprites->height());
    frame->activateWindow();
    // Keyboard shortcuts fire only in the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(std::vector<std::string>({"Create new sprite animation"}), titles);
    ASSERT_EQ(1, bank->GetAnimationCount());
    EXPECT_EQ("Run", bank->GetCurrentAnimation()->GetName());
    // The same command without the keyboard. The runner types Run again, so the dialog opens a
    // second time and the name is refused: the command counts as carried out, but the bank keeps
    // one animation.
    EXPECT_TRUE(frame->ExecuteCommand(kCmdCreateNewElement));
    EXPECT_EQ(1, bank->GetAnimationCount());
    EXPECT_EQ("ERROR : An animation with this name already exist !", messages.Last().text);
    // The Maps page's Ctrl+N is still its own.
    SelectPage(CQuillmereView::kMapsPageId);
    View().CreateNewElement();
    // Still the two dialogs from the MetaSprites page. The Maps page asks through its own dialog,
    // recorded by the base fixture's page and not by this runner.
    EXPECT_EQ(2u, titles.size());
    EXPECT_EQ("Layer or Map", page->dialogTitles.back().toStdString());
}

} // namespace
