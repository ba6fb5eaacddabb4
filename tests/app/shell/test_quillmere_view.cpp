/*
 * Drives a CQuillmereView and checks that the tab bar, the pages and the undo history stay in
 * step. The selected tab's stored id picks the page, one page shows at a time, and moving to
 * another page empties the history. One table of expected tabs and pages feeds most of the loops.
 * Tests on the fixture run inside a whole editor frame. The others build a bare view, and since
 * the history is shared by the process, they end by resetting it so that no command reaches the
 * next test.
 */
#include "tests/app/editor_fixture.h"

#include "app/maps/available_maps_view.h"
#include "app/maps/layer_or_map_dialog.h"
#include "app/shell/quillmere_view.h"

#include <QImage>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace {

// What one tab must carry: tab is the index in the tab bar, and id must be found both as the tab's
// data and as the page widget's window id property.
struct PageRow
{
    int tab;
    const char* text;
    const char* windowName;
    int id;
};

// The ids are written out as numbers instead of using the view's constants, so a changed id fails
// the test instead of changing the expectation with it.
const PageRow kPages[] = {
    {0, "Maps", "MapsMainView", 627726012},
    {1, "MetaSprites", "MetaSpritesMainView", 1162213891},
    {2, "Hero controls", "HeroControlsMainView", 2005511117},
    {3, "Paths", "PathsMainView", 1443889056},
    {4, "Storyboard", "StoryBoardMainView", 305695133},
};

// The pages of the view that are shown, by window name.
QStringList VisiblePages(const CQuillmereView& view)
{
    QStringList shown;
    for (const PageRow& row : kPages) {
        QWidget* page = view.FindPage(row.id);
        // isVisibleTo tells whether the page would show if the view itself did, so the result does
        // not depend on the window being on screen. It takes a non-const parent, hence the cast.
        if (page && page->isVisibleTo(const_cast<CQuillmereView*>(&view))) shown << page->objectName();
    }
    return shown;
}

using ViewTest = EditorFixture;

TEST_F(ViewTest, EachTabCarriesItsTextAndPageIdAndFindsItsPage)
{
    QTabBar* tabs = View().TabBar();
    ASSERT_EQ(tabs->count(), 5);
    for (const PageRow& row : kPages) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(tabs->tabText(row.tab), QString::fromLatin1(row.text));
        EXPECT_EQ(tabs->tabData(row.tab).toInt(), row.id);
        QWidget* page = View().FindPage(row.id);
        // Stops the test here, because the next checks dereference the page.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QString::fromLatin1(row.windowName));
        EXPECT_EQ(page->property(CQuillmereView::kWindowIdProperty).toInt(), row.id);
    }
    EXPECT_EQ(View().FindPage(0x12345678), nullptr);
}

TEST_F(ViewTest, AfterStartTheMapsPageIsTheOnlyVisiblePage)
{
    EXPECT_EQ(View().GetCurrentPageId(), CQuillmereView::kMapsPageId);
    EXPECT_EQ(VisiblePages(View()), QStringList{"MapsMainView"});
    EXPECT_EQ(static_cast<QWidget*>(View().MapPage()), View().FindPage(CQuillmereView::kMapsPageId));
}

TEST_F(ViewTest, SelectingATabShowsOnlyItsPageAndEmptiesTheUndoList)
{
    // Every page after every other, so each switch hides a different page.
    for (const PageRow& to : kPages) {
        for (const PageRow& from : kPages) {
            // Skips a page paired with itself, which leaves 5 x 4 = 20 switches.
            if (from.id == to.id) continue;
            SCOPED_TRACE(std::string(from.text) + " -> " + to.text);
            SelectPage(from.id);
            // Has to follow the first SelectPage, whose own switch would empty the history. The
            // assertion below proves there is something for the second switch to discard.
            RecordCommand();
            ASSERT_NE(GetWorkspaceHistory().CanUndo(), 0);
            SelectPage(to.id);
            EXPECT_EQ(VisiblePages(View()), QStringList{QString::fromLatin1(to.windowName)});
            EXPECT_EQ(GetWorkspaceHistory().CanUndo(), 0);
            EXPECT_EQ(GetWorkspaceHistory().Count(), 0);
        }
    }
}

TEST_F(ViewTest, HideCurrentPageHidesTheSelectedPageOnly)
{
    SelectPage(CQuillmereView::kPathsPageId);
    // Hiding leaves the tab selected, which is how ShowCurrentPage finds the same page again.
    EXPECT_TRUE(View().HideCurrentPage());
    EXPECT_TRUE(VisiblePages(View()).isEmpty());
    EXPECT_TRUE(View().ShowCurrentPage());
    EXPECT_EQ(VisiblePages(View()), QStringList{"PathsMainView"});
}

TEST(ViewWithoutTabsTest, NoSelectedTabGivesNoPageAndLeavesTheHistory)
{
    CQuillmereView view;
    while (view.TabBar()->count() > 0) view.TabBar()->removeTab(0);
    // Recorded only once the tabs are gone, so that no change of selection during their removal
    // can empty the history first.
    ASSERT_EQ(GetWorkspaceHistory().Do(new CCountingCommand, 1), 1);

    EXPECT_EQ(view.GetCurrentPageId(), -1);
    EXPECT_FALSE(view.HideCurrentPage());
    EXPECT_FALSE(view.ShowCurrentPage());
    EXPECT_NE(GetWorkspaceHistory().CanUndo(), 0); // not reset by a failed show
    GetWorkspaceHistory().Reset();

    // A tab whose id names no page finds nothing either.
    EXPECT_TRUE(view.AddPageTab("Lost", 0x0BADF00D));
    view.TabBar()->setCurrentIndex(0);
    // The id is read from the selected tab's data, so it is reported even though no page answers
    // to it.
    EXPECT_EQ(view.GetCurrentPageId(), 0x0BADF00D);
    EXPECT_FALSE(view.ShowCurrentPage());
}

TEST(ViewLayoutTest, PagesCoverTheViewBelowA25PixelStrip)
{
    struct Row
    {
        int width, height;
        QRect page;
    };
    // The page height is the view height less 25: 300 gives 275, 26 gives 1, and 25 gives an empty
    // page.
    const Row rows[] = {
        {400, 300, QRect(0, 25, 400, 275)},
        {1000, 700, QRect(0, 25, 1000, 675)},
        {320, 26, QRect(0, 25, 320, 1)},
        {200, 25, QRect(0, 25, 200, 0)},
    };
    CQuillmereView view;
    // Qt holds back resize events while a widget is hidden, so the view must be shown before its
    // layout can follow resize.
    view.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        view.resize(row.width, row.height);
        // Covers the hidden pages too: each must already have its new size before its tab is
        // selected.
        for (const PageRow& page : kPages) EXPECT_EQ(view.FindPage(page.id)->geometry(), row.page) << page.text;
        EXPECT_EQ(view.TabBar()->geometry(), QRect(0, 0, row.width, 25));
    }
    GetWorkspaceHistory().Reset();
}

TEST_F(ViewTest, CtrlNOnThePlainPagesOnlyShowsItsNotice)
{
    frame->activateWindow();
    // Keyboard shortcuts fire only in the active window, so the key press has to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    struct Row
    {
        int pageId;
        const char* notice;
    };
    const Row rows[] = {
        {CQuillmereView::kHeroControlsPageId, "Create new hero control element"},
        {CQuillmereView::kPathsPageId, "Create new path element"},
        {CQuillmereView::kStoryboardPageId, "Create new story board element"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.notice);
        SelectPage(row.pageId);
        // Recorded after the page switch, which empties the history. The count of 1 checked below
        // then shows that Ctrl+N neither added a command nor reset the history.
        RecordCommand();
        messages.Clear();
        QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, row.notice);
        EXPECT_EQ(messages.Last().caption, "Quillmere");
        EXPECT_FALSE(messages.Last().IsQuestion());
        // Nothing else happened: no command, no dialog, the same page.
        EXPECT_EQ(GetWorkspaceHistory().Count(), 1);
        EXPECT_TRUE(page->dialogTitles.empty());
        EXPECT_EQ(View().GetCurrentPageId(), row.pageId);
    }
}

TEST_F(ViewTest, CreateNewElementOnTheMapsPageAsksLayerOrMap)
{
    // Queued before the call because the dialogs open and are answered inside CreateNewElement, in
    // this order: the choice of a map, then its name.
    page->answers.push_back(ChooseAndConfirm(CLayerOrMapDialog::kIdMap));
    page->answers.push_back(TypeAndConfirm({}));     // the proposed name
    View().CreateNewElement();
    ASSERT_EQ(page->dialogTitles.size(), 2u);
    EXPECT_EQ(page->dialogTitles[0], "Layer or Map");
    QTreeWidgetItem* root = page->MapsTree()->RootItem();
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "Map");
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(ViewHostWindowTest, TheViewIsTheDisplaysWindow)
{
    CQuillmereView view;
    view.resize(300, 200);
    view.show();
    const sdm_sRect client = view.ClientRectOnScreen();
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(client.left, origin.x());
    EXPECT_EQ(client.top, origin.y());
    // right and bottom lie one past the last pixel, so the plain difference is the width, unlike
    // QRect::right().
    EXPECT_EQ(client.right - client.left, 300);
    EXPECT_EQ(client.bottom - client.top, 200);

    // The front image is copied: the display's memory may change right after the call.
    QImage memory(4, 3, QImage::Format_RGB32);
    memory.fill(Qt::red);
    view.PaintFront(memory);
    memory.fill(Qt::blue);
    EXPECT_EQ(view.FrontImage().pixelColor(1, 1), QColor(Qt::red));

    EXPECT_TRUE(view.Move(origin.x() + 10, origin.y() + 5, 120, 80, true));
    EXPECT_EQ(view.size(), QSize(120, 80));
    GetWorkspaceHistory().Reset();
}

// A canvas's present reaches the front where the canvas lies, under the page that holds it: the view
// keeps (and repaints) only what no child covers, whether the whole front or a part changed.
TEST(ViewHostWindowTest, OnlyWhatNoChildCoversIsTakenFromLaterFronts)
{
    CQuillmereView view;
    view.resize(300, 200);
    view.show();
    view.TabBar()->hide(); // the pages and the tab bar cover the view whole: leave some of it uncovered
    // Starts as the whole view and loses the rectangle of each visible child. With the page at
    // 0,25 and 300x175 in size, the top 25 rows remain, so shown is 0,0 while 150,100 lies under
    // the page.
    QRegion exposed(view.rect());
    for (QObject* child : view.children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible()) exposed -= widget->geometry();
    ASSERT_FALSE(exposed.isEmpty());
    const QPoint shown = exposed.begin()->topLeft(), covered(150, 100);
    ASSERT_FALSE(exposed.contains(covered));

    QImage front(300, 200, QImage::Format_RGB32);
    front.fill(Qt::red);
    view.PaintFront(front); // the first front is kept whole
    struct Case
    {
        const char* name;
        std::function<void()> paint;
    };
    const Case cases[] = {
        {"whole front", [&] { view.PaintFront(front); }},
        {"part around both points", [&] { view.PaintFrontPart(front, sdm_sRect{0, 0, 300, 200}); }},
    };
    QColor colour = Qt::red;
    for (const Case& c : cases) {
        // Gives each case a colour the view does not hold yet: blue first, then green. Without the
        // change, the second case would pass even if it painted nothing.
        colour = colour == QColor(Qt::blue) ? QColor(Qt::green) : QColor(Qt::blue);
        front.fill(colour);
        c.paint();
        EXPECT_EQ(view.FrontImage().pixelColor(shown), colour) << c.name;
        // Still red from the first front, since later fronts must not reach a point under a child.
        EXPECT_EQ(view.FrontImage().pixelColor(covered), QColor(Qt::red)) << c.name;
    }
    // A part that lies under the page alone changes nothing the view keeps.
    front.fill(Qt::yellow);
    // The rectangle surrounds 150,100 but stays clear of the uncovered area, so shown keeps the
    // green of the last case.
    view.PaintFrontPart(front, sdm_sRect{140, 90, 160, 110});
    EXPECT_EQ(view.FrontImage().pixelColor(covered), QColor(Qt::red));
    EXPECT_NE(view.FrontImage().pixelColor(shown), QColor(Qt::yellow));
    GetWorkspaceHistory().Reset();
}

} // namespace
