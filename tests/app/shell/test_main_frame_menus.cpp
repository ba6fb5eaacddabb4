/*
 * Switches the main frame between its pages, runs commands by id and compares what the menu bar
 * then shows with tables of expected rows. MenuItems turns the live menu bar into plain ItemView
 * rows and FindItem picks a row by command id. A snapshot does not follow later changes, so a test
 * takes a new one after the page switch or command it wants to observe. Tables that spell ids as
 * numbers pin those values, so renumbering a command breaks them. Some tests also read globals
 * such as g_tileSize and g_brushGrip to show that a command acted or was refused.
 */
#include "tests/app/editor_fixture.h"

#include "app/shell/command_ids.h"
#include "app/shell/menu_resources.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_selection.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// One item as a menu shows it.
struct ItemView
{
    QString menu; // the top-level menu's title
    QString text;
    // Never 0 in a collected row, because MenuItems drops actions whose command id is 0.
    int id;
    bool enabled;
    bool checked;
};

// Null when the frame has no menu widget or when that widget is not a QMenuBar, so callers test
// the result before using it.
QMenuBar* CurrentMenuBar(const CMainFrame& frame) { return qobject_cast<QMenuBar*>(frame.menuWidget()); }

// Every command item of the frame's menu bar, after each menu was about to show.
std::vector<ItemView> MenuItems(const CMainFrame& frame)
{
    // The rows hold copies of the texts and states, so they stay readable after a page switch
    // replaces the menus.
    std::vector<ItemView> items;
    QMenuBar* bar = CurrentMenuBar(frame);
    if (!bar) return items;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        // No menu is opened on screen here, so the signal is sent by hand. It gives its listeners
        // the chance to refresh texts, enabled states and check marks before they are read, as a
        // real opening would.
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            // Id 0 means the action stands for no command. Only the menu's direct actions are
            // visited, so an item inside a nested submenu would not be listed.
            const int id = MenuResources::CommandIdOf(action);
            if (id != 0) items.push_back({menu->title(), action->text(), id, action->isEnabled(), action->isChecked()});
        }
    }
    return items;
}

// Returns the first row with this id, or null. The pointer leads into the caller's vector and is
// good only as long as that vector lives.
const ItemView* FindItem(const std::vector<ItemView>& items, int id)
{
    for (const ItemView& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

// Titles come back in bar order with their & mnemonics. Without a menu bar the list is empty,
// which then fails the comparison instead of crashing.
QStringList MenuTitles(const CMainFrame& frame)
{
    QStringList titles;
    if (QMenuBar* bar = CurrentMenuBar(frame))
        for (QAction* top : bar->actions()) titles << top->text();
    return titles;
}

// What one page must bring up: the id of its menu and the top-level titles from left to right.
struct PageMenu
{
    int pageId;
    int menuId;
    QStringList titles;
};

// Three pages share menu 128, whose titles equal those of 129, so the titles alone cannot tell
// these menus apart and the id is compared as well.
const PageMenu kPageMenus[] = {
    {CQuillmereView::kMapsPageId, 130,
     {"&File", "&Edit", "&View", "&Map", "&Layer", "&Tiles and Brushes", "&Help"}},
    {CQuillmereView::kMetaSpritesPageId, 129, {"&File", "&Edit", "&View", "&Help"}},
    {CQuillmereView::kHeroControlsPageId, 128, {"&File", "&Edit", "&View", "&Help"}},
    {CQuillmereView::kPathsPageId, 128, {"&File", "&Edit", "&View", "&Help"}},
    {CQuillmereView::kStoryboardPageId, 128, {"&File", "&Edit", "&View", "&Help"}},
};

using FrameMenuTest = EditorFixture;

TEST_F(FrameMenuTest, EachPageHasItsMenu)
{
    EXPECT_EQ(frame->CurrentMenuId(), 130); // the first activation shows the Maps page
    for (const PageMenu& row : kPageMenus) {
        SCOPED_TRACE(row.menuId);
        SelectPage(row.pageId);
        EXPECT_EQ(frame->CurrentMenuId(), row.menuId);
        EXPECT_EQ(MenuTitles(*frame), row.titles);
    }
    // The loop ended on another page. Going through menu 129 and back to Maps shows that menu 130
    // also returns when its page is revisited.
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    SelectPage(CQuillmereView::kMapsPageId);
    EXPECT_EQ(frame->CurrentMenuId(), 130);
}

// Runs the same table against the menu of each page, so an item missing from a single menu is
// reported with that menu's id.
TEST_F(FrameMenuTest, EveryMenuHasTheCommonItemsWithTheirIdsAndShortcuts)
{
    struct Common
    {
        const char* menu;
        const char* text;
        int id;
    };
    // The part after \t is the shortcut text that Qt draws in its own column. The Recent File row
    // depends on an empty recent list, since the first entry replaces that text.
    const Common common[] = {
        {"&File", "Reset...", 32787},         {"&File", "&Open...\tCtrl+O", 57601}, {"&File", "&Save\tCtrl+S", 57603},
        {"&File", "Save &As...", 57604},      {"&File", "Export...", 32786},        {"&File", "Recent File", 57616},
        {"&File", "E&xit", 57665},            {"&Edit", "&Undo\tCtrl+Z", 57643},    {"&Edit", "&Redo\tCtrl+Y", 57644},
        {"&View", "&Toolbar", 59392},         {"&View", "&Status Bar", 59393},      {"&Help", "&Help Topics", 57667},
        {"&Help", "&About Quillmere...", 57664},
    };
    for (const PageMenu& row : kPageMenus) {
        SelectPage(row.pageId);
        const std::vector<ItemView> items = MenuItems(*frame);
        for (const Common& expected : common) {
            SCOPED_TRACE(testing::Message() << row.menuId << " " << expected.text);
            const ItemView* item = FindItem(items, expected.id);
            // Fatal on purpose: the next lines dereference the item, so a missing one has to end
            // the test here.
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->menu, QString::fromLatin1(expected.menu));
            EXPECT_EQ(item->text, QString::fromLatin1(expected.text));
        }
    }
}

// Looks up each row on each page. On a page with the row's menu the item must exist with its exact
// text, and on the others it must be absent. No row names menu 128, so the three pages that share
// it must show none of these items.
TEST_F(FrameMenuTest, PageItemsAppearOnlyInTheirPagesMenu)
{
    struct Row
    {
        int id;
        const char* text;
        int menuId; // the only menu that has it
    };
    const Row rows[] = {
        {103, "Import new tiles...", 130},
        {32772, "Import sprites sheets...", 129},
        {32800, "Export animations...", 129},
        {32801, "Export current animation...", 129},
        {105, "Create new layer...", 130},
        {32783, "Create new map...", 130},
        {32792, "Change layer size...", 130},
        {32791, "View map's palette", 130},
        {111, "Paint mode\tF5", 130},
        {32793, "Cut mode\tF6", 130},
        {112, "Clear mode\tF7", 130},
        {32776, "8x8", 130},
        {32777, "16x16", 130},
        {32779, "32x32", 130},
        {32780, "64x64", 130},
        {32781, "Horizontal\tX", 130},
        {32782, "Vertical\tY", 130},
        {32788, "Top Left\tAlt+X", 130},
        {32789, "Center\tAlt+C", 130},
        {32790, "Bottom Right\tAlt+Y", 130},
    };
    for (const PageMenu& menu : kPageMenus) {
        SelectPage(menu.pageId);
        const std::vector<ItemView> items = MenuItems(*frame);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << menu.menuId << " " << row.text);
            const ItemView* item = FindItem(items, row.id);
            if (menu.menuId != row.menuId) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text, QString::fromLatin1(row.text));
        }
        // "Create new element" is Ctrl+N everywhere but named after the page.
        const ItemView* create = FindItem(items, 32775);
        if (menu.menuId == 128) {
            EXPECT_EQ(create, nullptr);
        } else {
            ASSERT_NE(create, nullptr);
            EXPECT_EQ(create->text, menu.menuId == 130 ? "Create new element...\tCtrl+N"
                                                       : "Create new sprite animation...\tCtrl+N");
        }
    }
}

// Looks shortcuts up in the frame's own action list, not in the menus, and compares the command id
// behind each key. No key is pressed here. Two keys may lead to one command: Ctrl+Z and
// Alt+Backspace both give 57643.
TEST_F(FrameMenuTest, AcceleratorsSendTheirCommands)
{
    struct Row
    {
        QKeySequence key;
        int id;
    };
    const Row rows[] = {
        {QKeySequence("Ctrl+N"), 32775},    {QKeySequence("Ctrl+O"), 57601},         {QKeySequence("Ctrl+S"), 57603},
        {QKeySequence("Ctrl+Z"), 57643},    {QKeySequence("Alt+Backspace"), 57643},  {QKeySequence("Ctrl+Y"), 57644},
        {QKeySequence("Ctrl+Shift+Z"), 57644}, {QKeySequence("X"), 32781},           {QKeySequence("Y"), 32782},
        {QKeySequence("Alt+X"), 32788},     {QKeySequence("Alt+C"), 32789},          {QKeySequence("Alt+Y"), 32790},
        {QKeySequence("F1"), 57670},        {QKeySequence("Shift+F1"), 57669},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key.toString().toStdString());
        // Stays 0 when no action has the key, and 0 matches no row. If several actions had the
        // key, the last one would count.
        int found = 0;
        for (QAction* action : frame->actions())
            if (action->shortcuts().contains(row.key)) found = MenuResources::CommandIdOf(action);
        EXPECT_EQ(found, row.id);
    }
}

// Walks the history through two recorded commands, one undo, a second undo and a redo, and
// compares both items after each step. The name Counting appears only on the side that has
// something to undo or redo.
TEST_F(FrameMenuTest, UndoAndRedoFollowTheHistoryAndNameTheirCommand)
{
    struct State
    {
        bool undo, redo;
        QString undoText, redoText;
    };
    // Takes a fresh snapshot on each call, because the texts and enabled states change with every
    // step of the history.
    auto expect = [this](const State& want) {
        const std::vector<ItemView> items = MenuItems(*frame);
        const ItemView* undo = FindItem(items, 57643);
        const ItemView* redo = FindItem(items, 57644);
        EXPECT_EQ(undo->enabled, want.undo);
        EXPECT_EQ(redo->enabled, want.redo);
        EXPECT_EQ(undo->text, want.undoText);
        EXPECT_EQ(redo->text, want.redoText);
    };
    const State nothing{false, false, "&Undo\tCtrl+Z", "&Redo\tCtrl+Y"};
    expect(nothing);

    RecordCommand();
    RecordCommand();
    expect({true, false, "&Undo Counting\tCtrl+Z", "&Redo\tCtrl+Y"});

    // One of the two commands is undone, so one is left on each side and both items are enabled
    // and named.
    EXPECT_TRUE(frame->ExecuteCommand(57643));
    expect({true, true, "&Undo Counting\tCtrl+Z", "&Redo Counting\tCtrl+Y"});
    // The second undo empties the undo side: its item goes grey and loses the command name, while
    // redo stays available.
    EXPECT_TRUE(frame->ExecuteCommand(57643));
    expect({false, true, "&Undo\tCtrl+Z", "&Redo Counting\tCtrl+Y"});
    EXPECT_FALSE(frame->ExecuteCommand(57643)); // disabled: nothing happens
    EXPECT_TRUE(frame->ExecuteCommand(57644));
    expect({true, true, "&Undo Counting\tCtrl+Z", "&Redo Counting\tCtrl+Y"});

    // A page switch empties the history.
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    expect(nothing);
}

TEST_F(FrameMenuTest, MapsCommandsActOnlyOnTheMapsPage)
{
    struct Row
    {
        int pageId;
        bool acts;
    };
    const Row rows[] = {
        {CQuillmereView::kMapsPageId, true},         {CQuillmereView::kMetaSpritesPageId, false},
        {CQuillmereView::kHeroControlsPageId, false}, {CQuillmereView::kPathsPageId, false},
        {CQuillmereView::kStoryboardPageId, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pageId);
        // Each round first sets tile size 8 and grip 1 on the Maps page, where the commands work.
        // A refusal on the row's page then leaves exactly 8 and 1, while an accepted command gives
        // 32 and 2.
        SelectPage(CQuillmereView::kMapsPageId);
        ASSERT_TRUE(frame->ExecuteCommand(kCmdTileSize8));
        ASSERT_TRUE(frame->ExecuteCommand(kCmdGripCenter));
        SelectPage(row.pageId);
        EXPECT_EQ(frame->ExecuteCommand(kCmdTileSize32), row.acts);
        EXPECT_EQ(frame->ExecuteCommand(kCmdGripBottomRight), row.acts);
        EXPECT_EQ(g_tileSize, row.acts ? 32 : 8);
        EXPECT_EQ(g_brushGrip, row.acts ? 2 : 1);
    }
}

// The items of a group exclude each other: after the command for size 16, the 16x16 item is
// checked and those for 8, 32 and 64 are not. The second number in each pair is the value the
// command stands for.
TEST_F(FrameMenuTest, TileSizeAndGripItemsCarryTheCheckMark)
{
    const int sizes[][2] = {{kCmdTileSize8, 8}, {kCmdTileSize16, 16}, {kCmdTileSize32, 32}, {kCmdTileSize64, 64}};
    const int grips[][2] = {{kCmdGripTopLeft, 0}, {kCmdGripCenter, 1}, {kCmdGripBottomRight, 2}};
    for (const auto& size : sizes) {
        ASSERT_TRUE(frame->ExecuteCommand(size[0]));
        const std::vector<ItemView> items = MenuItems(*frame);
        for (const auto& other : sizes) EXPECT_EQ(FindItem(items, other[0])->checked, other[1] == size[1]) << size[1];
    }
    for (const auto& grip : grips) {
        ASSERT_TRUE(frame->ExecuteCommand(grip[0]));
        const std::vector<ItemView> items = MenuItems(*frame);
        for (const auto& other : grips) EXPECT_EQ(FindItem(items, other[0])->checked, other[1] == grip[1]) << grip[1];
    }
}

TEST_F(FrameMenuTest, ToolbarAndStatusBarItemsToggleTheirBars)
{
    const int ids[] = {kCmdViewToolbar, kCmdViewStatusBar};
    for (int id : ids) {
        SCOPED_TRACE(id);
        // The temporary vector lives until the end of the full expression, so the pointer from
        // FindItem can still be read here. Both bars start out visible, and the two toggles leave
        // them that way.
        EXPECT_TRUE(FindItem(MenuItems(*frame), id)->checked);
        EXPECT_TRUE(frame->ExecuteCommand(id));
        EXPECT_FALSE(FindItem(MenuItems(*frame), id)->checked);
        EXPECT_TRUE(frame->ExecuteCommand(id));
        EXPECT_TRUE(FindItem(MenuItems(*frame), id)->checked);
    }
}

// Sends real key presses to the frame. X must mirror the brush and Alt+X must move the grip to 0
// on the Maps page, and neither may do anything on the other two pages.
TEST_F(FrameMenuTest, KeysReachTheMapsPageOnlyWhileItIsCurrent)
{
    frame->activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before activation could be lost
    // and the Maps row would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    SelectBrush(0);
    // One cell is enough, since its MirrorX flag is what the X key changes.
    ASSERT_TRUE(g_currentBrush->Resize(1, 1, 0));
    ASSERT_TRUE(g_currentBrush->SetCell(0, 0, CMapCell::Block(0, 8, 16)));

    struct Row
    {
        int pageId;
        bool mirrored;
        int grip;
    };
    const Row rows[] = {
        {CQuillmereView::kPathsPageId, false, 1},
        {CQuillmereView::kStoryboardPageId, false, 1},
        {CQuillmereView::kMapsPageId, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pageId);
        g_brushGrip = 1;
        SelectPage(row.pageId);
        // The test compares with the state before the key instead of a fixed value, because what
        // counts is whether the flag changed.
        const bool before = g_currentBrush->GetCell(0, 0).MirrorX();
        QTest::keyClick(frame.get(), Qt::Key_X);
        QTest::keyClick(frame.get(), Qt::Key_X, Qt::AltModifier);
        EXPECT_EQ(g_currentBrush->GetCell(0, 0).MirrorX() != before, row.mirrored);
        EXPECT_EQ(g_brushGrip, row.grip);
    }
    // The current brush and the grip are globals that outlive this test, so they are put back for
    // the tests that follow.
    SelectBrush(-1);
    g_brushGrip = 1;
}

TEST_F(FrameMenuTest, RecentFilesFillTheFileMenu)
{
    // The vector is kept in a variable because none points into it for the next few lines.
    const std::vector<ItemView> empty = MenuItems(*frame);
    const ItemView* none = FindItem(empty, kCmdRecentFile1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text, "Recent File");
    EXPECT_FALSE(none->enabled);

    // The newest file comes first: two.qmws was added last and takes number 1, pushing one.qmws to
    // the next id. With two entries, the id after them has no item.
    recent->Add("/w/one.qmws");
    recent->Add("/w/two.qmws");
    const std::vector<ItemView> items = MenuItems(*frame);
    ASSERT_NE(FindItem(items, kCmdRecentFile1), nullptr);
    EXPECT_EQ(FindItem(items, kCmdRecentFile1)->text, "&1 /w/two.qmws");
    ASSERT_NE(FindItem(items, kCmdRecentFile1 + 1), nullptr);
    EXPECT_EQ(FindItem(items, kCmdRecentFile1 + 1)->text, "&2 /w/one.qmws");
    EXPECT_TRUE(FindItem(items, kCmdRecentFile1 + 1)->enabled);
    EXPECT_EQ(FindItem(items, kCmdRecentFile1 + 2), nullptr);
}

TEST_F(FrameMenuTest, HelpAndUnbuiltCommandsAreGreyed)
{
    SelectPage(CQuillmereView::kMetaSpritesPageId);
    const std::vector<ItemView> items = MenuItems(*frame);
    EXPECT_FALSE(FindItem(items, kCmdHelpTopics)->enabled);
    EXPECT_FALSE(frame->ExecuteCommand(kCmdHelp));
    EXPECT_FALSE(frame->ExecuteCommand(kCmdContextHelp));
    // A greyed command is refused through its return value alone, with no message to the user.
    EXPECT_EQ(messages.Count(), 0u);
}

} // namespace
