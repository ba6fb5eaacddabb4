// The four trees of the Maps page driven headless through the real widgets: clicks,
// in-place renames, popup menus, layers dropped from the layers tree, entries dragged inside the
// current map tree, the eyes, and what every notice does to them.
#include "app/maps/available_layers_view.h"
#include "app/maps/available_maps_view.h"
#include "app/maps/available_tiles_tree_view.h"
#include "app/maps/current_map_tree_view.h"
#include "app/maps/layers_view.h"
#include "app/maps/main_view_map.h"
#include "app/maps/map_notice_event.h"
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "history/workspace_history.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/app/maps/map_editor_state.h"
#include "tests/app/paint_counter.h"
#include "tests/support/service_scope_helpers.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The texts of a tree, one line per item, indented by depth; "*" marks a bold item, "(o)" an open
// eye and "(-)" a closed one.
std::string Describe(const QTreeWidget& tree)
{
    std::string text;
    // The lambda is held in a std::function because it calls itself by name. It writes an item
    // before its children, so the text follows the order on screen, and an item at depth 2 such as
    // "Ground" under a field gets four leading spaces.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        text += std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString();
        if (item->font(0).bold()) text += " *";
        // Only the current map tree has eyes, so for the other trees the cast gives null and no
        // marker is written even if an item has an icon.
        const auto* current = dynamic_cast<const CCurrentMapTreeView*>(&tree);
        if (current && !item->icon(0).isNull()) {
            const qint64 key = item->icon(0).cacheKey();
            // QIcon has no equality operator, so pictures are compared by cache key, which copies
            // of one icon share. An icon that is neither eye prints "(?)", which makes the text
            // comparison fail instead of hiding the surprise.
            text += key == current->EyeIcon(true).cacheKey() ? " (o)" : key == current->EyeIcon(false).cacheKey() ? " (-)" : " (?)";
        }
        text += "\n";
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
    return text;
}

// The names of a map's entries field by field, "name" or "name(hidden)" and "@x,y" for an offset.
std::string Entries(const CTileMap* map)
{
    // This reads the map itself and no tree, so a test can check the data and its display
    // separately. A map with Ground and a hidden Props in field 0 and Sky in field 1 gives "0:
    // Ground Props(hidden);1: Sky;", and an empty field gives "0:;".
    std::string text;
    for (int32_t f = 0; f < map->GetFieldCount(); ++f) {
        text += std::to_string(f) + ":";
        const CMapField* field = map->GetField(f);
        for (int32_t e = 0; e < field->GetEntryCount(); ++e) {
            const CMapFieldEntry* entry = field->GetEntry(e);
            text += std::string(" ") + entry->GetLayerName();
            if (!entry->visible) text += "(hidden)";
            // One non-zero coordinate is enough to print both, so an entry at 8,0 shows as "@8,0"
            // while one at 0,0 shows no offset at all.
            if (entry->x || entry->y) text += "@" + std::to_string(entry->x) + "," + std::to_string(entry->y);
        }
        text += ";";
    }
    return text;
}

// Remembers the map notices one pane received.
class CNoticeLog : public QObject
{
public:
    struct Notice
    {
        // What the two parameters carry depends on the message. For WM_MAP_ENTRY_SELECTED the
        // tests expect the field index and then the entry index; for WM_MAP_MAP_SELECTED and
        // WM_MAP_TILESET_SELECTED they expect an index and then 0.
        int32_t message;
        int32_t wParam;
        int32_t lParam;
        // The memberwise comparison lets a test compare a whole vector of notices at once, which
        // checks their number and order as well as their values.
        bool operator==(const Notice&) const = default;
    };
    std::vector<Notice> notices;

    // Picks out one kind of notice in order of arrival, for tests where other notices may reach
    // the same pane and do not matter.
    std::vector<Notice> Of(int32_t message) const
    {
        std::vector<Notice> found;
        for (const Notice& n : notices)
            if (n.message == message) found.push_back(n);
        return found;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A zero message number stands for an event that is no map notice. The cast below is valid
        // only after this check, since every event of the watched pane passes through here.
        if (int32_t message = CMapNoticeEvent::MessageOf(event)) {
            auto* notice = static_cast<CMapNoticeEvent*>(event);
            notices.push_back({message, notice->WParam(), notice->LParam()});
        }
        // Returning false lets the event go on to the pane. Returning true would swallow the
        // notice, and the pane under test would no longer react to it.
        return false;
    }
};

// Records messages as the test service does and runs onPresent the moment each one would come up.
class CWatchingMessageService : public CRecordingMessageService
{
public:
    // May be left empty, in which case the class only records. The callback runs inside the code
    // that reports the message, so it sees the widgets in the middle of that operation.
    std::function<void()> onPresent;
    bool Present(const UserMessage& message) override
    {
        // The callback comes before the recording, so while it runs Count() does not yet include
        // the message being presented.
        if (onPresent) onPresent();
        return CRecordingMessageService::Present(message);
    }
};

// What a popup menu showed, and which entry the test picked (by text; empty: none).
struct PopupRecord
{
    QPoint at;
    // Taken from the menu's size hint, because the menu is never shown and has no real width on
    // screen. The test of the popup position needs it to work out the centring.
    int width = 0;
    std::vector<std::pair<std::string, bool>> items; // text, enabled
};

// Puts a shown page under test and replaces the two steps that would otherwise wait for a user:
// running a popup menu and running a drag. Both replacements answer at once, so a click or a mouse
// move in a test returns only after the chosen command or the drop has been carried out. Tests
// steer them through pick, dropTarget and dropPoint, and read back popups, dragActions,
// dragPayload and highlightedWhileOver.
class MapTreesTest : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        // The registries, the g_ variables and the workspace history are shared by all tests of
        // the process, so they are emptied before the page is built. Layer and map indices in the
        // tests count from 0 because of this.
        EmptyMapEditorState();
        GetWorkspaceHistory().RemoveAll();
        ASSERT_TRUE(display.attach(&window)); // tile pictures are loaded onto the display
        page = std::make_unique<CAnsweringMapPage>();
        page->resize(1200, 800);
        page->show();
        // The tests click on positions computed from label and icon rectangles. Those need a
        // laid-out window, hence the fixed size, the show and the wait before anything else
        // touches the trees.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->GetPane(CMainViewMap::kLayersView)->installEventFilter(&mapViewNotices);
        // The setter hands back the runner it replaces, which is kept for TearDown. The new one
        // notes each entry's text and enabled state and returns the action whose text equals pick,
        // or null when none matches. It does not look at the enabled state, so a test that expects
        // a greyed entry leaves pick empty.
        previousPopup = CElementTreeView::SetPopupRunner([this](QMenu& menu, QPoint at) -> QAction* {
            PopupRecord record{at, menu.sizeHint().width(), {}};
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                record.items.emplace_back(action->text().toStdString(), action->isEnabled());
                if (action->text() == pick) chosen = action;
            }
            popups.push_back(record);
            return chosen;
        });
        // The allowed actions and the payload are noted before anything is delivered, so they can
        // be checked even when the drag finds no target. With dropTarget set, the whole drop runs
        // inside this call and its result goes back to the tree that started the drag.
        previousDrag = CElementTreeView::SetDragRunner([this](QDrag& drag, Qt::DropActions actions) {
            dragActions = actions;
            dragPayload = drag.mimeData()->data(QString::fromLatin1(CAvailableLayersView::kLayerIndexMimeType));
            if (!dropTarget) return Qt::IgnoreAction;
            return Deliver(drag.mimeData(), dropPoint);
        });
    }

    void TearDown() override
    {
        // Both runners capture this fixture, so they must be taken out before it is destroyed. The
        // page goes before the registries are emptied, so no tree is left displaying layers or
        // maps that have been removed.
        CElementTreeView::SetPopupRunner(previousPopup);
        CElementTreeView::SetDragRunner(previousDrag);
        GetWorkspaceHistory().RemoveAll();
        page.reset();
        QCoreApplication::sendPostedEvents();
        EmptyMapEditorState();
    }

    // These four accessors dereference page and hand out widgets that belong to it, so they may be
    // used only between SetUp and TearDown.
    CCurrentMapTreeView& Current() const { return *page->CurrentMapTree(); }
    CAvailableLayersView& Layers() const { return *page->LayersTree(); }
    CAvailableMapsView& Maps() const { return *page->MapsTree(); }
    CAvailableTilesTreeView& Tiles() const { return *page->TilesTree(); }

    // Handles the posted notices.
    static void Flush() { QCoreApplication::sendPostedEvents(); }

    // Two layers, and a map "World" with field 0: Ground, Props and field 1: Sky (the last one is
    // the active entry by default).
    CTileMap* MakeWorld()
    {
        // The creation order fixes the indices other tests rely on: Ground is layer 0, Props 1 and
        // Sky 2, so the next layer created gets index 3.
        for (const char* name : {"Ground", "Props", "Sky"})
            EXPECT_NE(nullptr, page->CreateNewLayer(std::string(name), LayerSize{4, 4}));
        CTileMap* world = page->CreateNewMap(std::string("World"));
        // EXPECT is used here and in the helpers below that return a value, because the ASSERT
        // macros return without one and compile only in void functions.
        EXPECT_NE(nullptr, world);
        // The entries go straight into the map, which posts nothing. The trees still show them
        // because the notices from creating the map are handled only by the Flush at the end, when
        // the map is already filled. A test that changes the map directly later on has to call
        // BuildFromMap itself.
        world->GetField(0)->AddEntry(true, 0, 0, "Ground");
        world->GetField(0)->AddEntry(true, 0, 0, "Props");
        world->AppendField(new CMapField, true);
        world->GetField(1)->AddEntry(true, 0, 0, "Sky");
        Flush();
        return world;
    }

    // The item of a tree with that text (depth-first), failing the test when there is none.
    static QTreeWidgetItem* Item(const CElementTreeView& tree, const char* text)
    {
        // The search stops at the first match from the top. Where one layer is used twice in a
        // map, as Sky is in some tests, the item is reached by its child index instead.
        QTreeWidgetItem* item = tree.FindItemByText(QString::fromLatin1(text));
        EXPECT_NE(nullptr, item) << text;
        return item;
    }
    static QPoint OnLabel(const CElementTreeView& tree, const QTreeWidgetItem* item)
    {
        // An item inside a collapsed branch or scrolled out of view has no usable rectangle. The
        // check reports that here, rather than letting the test click at a meaningless point.
        const QRect label = tree.LabelRect(item);
        EXPECT_FALSE(label.isEmpty());
        return label.center();
    }
    static QPoint OnIcon(const CElementTreeView& tree, const QTreeWidgetItem* item)
    {
        const QRect icon = tree.IconRect(item);
        EXPECT_FALSE(icon.isEmpty());
        return icon.center();
    }
    // A point of the viewport right of every label, on no item.
    static QPoint Blank(const CElementTreeView& tree)
    {
        // The bottom right corner is empty only while the tree has few and short items, which
        // holds for the small trees built in these tests.
        return QPoint(tree.viewport()->width() - 3, tree.viewport()->height() - 3);
    }

    static void Click(CElementTreeView& tree, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A scroll area receives its mouse input through its viewport, so events go there and all
        // points in these helpers are viewport coordinates.
        QTest::mouseClick(tree.viewport(), button, modifiers, at);
    }
    // A move with buttons held, as the window system delivers it.
    static void MoveWith(CElementTreeView& tree, QPoint at, Qt::MouseButtons buttons)
    {
        // In a move event the button that caused it is always Qt::NoButton, and the held ones
        // stand in the separate buttons argument, which is what the tree can test for a drag. The
        // event is sent, not posted, so its effect is complete on return.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(tree.viewport()->mapToGlobal(at)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    }
    // Presses on from, moves to to in steps with the left button held and releases there.
    static void DragInside(CElementTreeView& tree, QPoint from, QPoint to, int steps = 4)
    {
        QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing keeps the points evenly spaced and makes the last one land
        // exactly on the target: 40 pixels in 4 steps gives 10, 20, 30 and 40. With steps set to 1
        // the mouse jumps there and passes over none of the items in between.
        for (int step = 1; step <= steps; ++step) MoveWith(tree, from + (to - from) * step / steps, Qt::LeftButton);
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // Delivers a drag's payload to the current map tree as the window system would: enter, move,
    // then the drop when the move was accepted (else leave). The action the drop took.
    Qt::DropAction Deliver(const QMimeData* data, QPoint at)
    {
        QWidget* target = Current().viewport();
        QDragEnterEvent enter(at, Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A widget that refuses the enter gets no move and no drop, so the delivery ends here.
        // Data of a foreign type is turned away at this point.
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(at, Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // The highlight has to be read between the move and the drop, since the tree has cleared
        // it by the time the drop is done. An empty string means that nothing was highlighted.
        highlightedWhileOver = Current().DropHighlight() ? Current().DropHighlight()->text(0).toStdString() : "";
        if (!move.isAccepted()) {
            // After a refused move the tree still needs the leave event, its signal that the drag
            // is over and that no drop will follow.
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(QPointF(at), Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // An accepted drop reports its action even if the map did not change, so callers check the
        // entries as well as the returned action.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    // Renames the item in place: selects it, F2, types the text and presses Enter.
    static void RenameInPlace(CElementTreeView& tree, const char* from, const char* to)
    {
        // A failed ASSERT in this helper leaves only the helper and not the calling test, so the
        // test's own expectations still run afterwards.
        QTreeWidgetItem* item = Item(tree, from);
        ASSERT_NE(nullptr, item);
        tree.setCurrentItem(item);
        tree.setFocus();
        // F2 edits the current item of the tree that gets the key, which is why the item is made
        // current and the tree focused first.
        QTest::keyClick(&tree, Qt::Key_F2);
        QLineEdit* edit = Editor(tree);
        ASSERT_NE(nullptr, edit) << "no editor opened";
        edit->selectAll();
        // The old text is deleted explicitly, so an empty new name really commits an empty text.
        // Without this step, typing nothing would commit the old name.
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (*to) QTest::keyClicks(edit, QString::fromLatin1(to));
        QTest::keyClick(edit, Qt::Key_Return);
        Flush();
        // The closed editor is only scheduled for deletion, and a plain sendPostedEvents outside
        // an event loop leaves such deletions waiting. Asking for that event type by name removes
        // the editor now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    }
    // The open in-place editor of a tree, or null.
    static QLineEdit* Editor(const CElementTreeView& tree)
    {
        // An editor that was closed but not yet deleted is still a child of the viewport. The
        // visibility test keeps it from being taken for an open one.
        for (QLineEdit* edit : tree.viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }

    std::vector<std::string> MessageTexts() const
    {
        // Copies only the texts, so a test can compare against a plain list of strings, which also
        // checks how many messages there were.
        std::vector<std::string> texts;
        for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
        return texts;
    }

    // Members are destroyed in reverse order of declaration, so the window outlives the display
    // that was attached to it, and both outlive the page.
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    std::unique_ptr<CAnsweringMapPage> page;
    CNoticeLog mapViewNotices;
    std::vector<PopupRecord> popups;
    // Compared with the full text of each entry. It keeps its value between clicks, so a test has
    // to change or clear it before a popup that should stay unanswered.
    QString pick;
    CElementTreeView::PopupRunner previousPopup;
    CElementTreeView::DragRunner previousDrag;
    // When false, the drag runner reports Qt::IgnoreAction, as for a drag released where nothing
    // takes it.
    bool dropTarget = false;
    // In viewport coordinates of the current map tree, whichever tree the drag starts from.
    QPoint dropPoint;
    Qt::DropActions dragActions;
    QByteArray dragPayload;
    std::string highlightedWhileOver;
};

// ---------------------------------------------------------------------------------------------
// Roots, items, reset

TEST_F(MapTreesTest, EachTreeStartsWithItsRootAndListsWhatThePageAdds)
{
    EXPECT_EQ("Current Map : None\n", Describe(Current()));
    EXPECT_EQ("Available layers\n", Describe(Layers()));
    EXPECT_EQ("Available maps\n", Describe(Maps()));
    EXPECT_EQ("Available tiles\n", Describe(Tiles()));
    EXPECT_TRUE(Current().isHeaderHidden());
    EXPECT_EQ(QSize(10, 10), Current().iconSize());

    MakeWorld();
    ASSERT_TRUE(page->ImportTiles(QM_TEST_DATA_DIR "/tiles/tiles128.pcx"));
    Flush();
    EXPECT_EQ("Available layers\n  Ground\n  Props\n  Sky\n", Describe(Layers()));
    EXPECT_EQ("Available maps\n  World\n", Describe(Maps()));
    EXPECT_EQ("Available tiles\n  tiles128\n", Describe(Tiles()));
    EXPECT_TRUE(Layers().RootItem()->isExpanded());
    // Creating the map selected it: the current map tree shows it, the active entry in bold.
    EXPECT_EQ("Current Map : World\n"
              "  Used layers : Field 0\n"
              "    Ground (o)\n"
              "    Props (o)\n"
              "  Used layers : Field 1\n"
              "    Sky * (o)\n"
              "  Attached elements\n"
              "    Map's palette\n",
              Describe(Current()));
    EXPECT_EQ(FindMapLayer("Sky"), g_activeLayer); // asking the map for its active entry

    // The command's undo removes the layer's item again.
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ("Available layers\n  Ground\n  Props\n", Describe(Layers()));

    page->ResetMapEditor();
    Flush();
    EXPECT_EQ("Current Map : None\n", Describe(Current()));
    EXPECT_EQ("Available layers\n", Describe(Layers()));
    EXPECT_EQ("Available maps\n", Describe(Maps()));
    EXPECT_EQ("Available tiles\n", Describe(Tiles()));
    // The widget page keeps no second copy of the items.
    EXPECT_TRUE(page->TreeItems(MapTree::AvailableMaps).empty());
}

TEST_F(MapTreesTest, FindItemByTextSearchesDepthFirstAndCopiesKeepTextIconAndData)
{
    MakeWorld();
    CCurrentMapTreeView& tree = Current();
    EXPECT_EQ(nullptr, tree.FindItemByText("Nothing"));
    EXPECT_EQ(tree.RootItem()->child(0)->child(1), tree.FindItemByText("Props"));
    QTreeWidgetItem* props = tree.FindItemByText("Props");
    // Only Props gets a value, so the later checks can tell that data is copied item by item: the
    // copied Props has 7 and its copied parent still has 0.
    CElementTreeView::SetItemData(props, 7);
    // The field item with its two children is copied to position 0 under the root, which moves the
    // original to position 1. The original items stay where they were created, so props remains
    // usable for the icon comparison.
    QTreeWidgetItem* copy = tree.CopyItemTree(tree.RootItem()->child(0), tree.RootItem(), 0);
    EXPECT_EQ(tree.RootItem()->child(0), copy);
    ASSERT_EQ(2, copy->childCount());
    EXPECT_EQ("Props", copy->child(1)->text(0).toStdString());
    EXPECT_EQ(7, CElementTreeView::ItemData(copy->child(1)));
    EXPECT_EQ(props->icon(0).cacheKey(), copy->child(1)->icon(0).cacheKey());
    EXPECT_EQ(0, CElementTreeView::ItemData(copy));
}

// ---------------------------------------------------------------------------------------------
// Selection and highlight

TEST_F(MapTreesTest, ChoosingAnotherMapInTheMapsTreeShowsItEverywhere)
{
    CTileMap* world = MakeWorld();
    CTileMap* cave = page->CreateNewMap(std::string("Cave"));
    ASSERT_NE(nullptr, cave);
    // A hidden entry at an offset, and the last in its map. It is therefore the active entry as
    // well, and shows later as bold with a closed eye.
    cave->GetField(0)->AddEntry(false, 8, 16, "Props");
    Flush();
    EXPECT_EQ(cave, g_currentMap);
    // Creating the maps posted selections too. They are dropped here so that the log holds only
    // what the click causes.
    mapViewNotices.notices.clear();

    Click(Maps(), OnLabel(Maps(), Item(Maps(), "World")));
    Flush();
    EXPECT_EQ(world, g_currentMap);
    EXPECT_EQ(kMapElementMap, g_currentElementKind);
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_MAP_SELECTED, 0, 0}}), mapViewNotices.Of(WM_MAP_MAP_SELECTED));
    EXPECT_EQ("Current Map : World", Current().RootItem()->text(0).toStdString());
    EXPECT_EQ(Item(Maps(), "World"), Maps().SelectedItem());
    // Selecting a map highlights two trees, the one it was chosen in and the one that shows its
    // content, while the layers tree keeps its initial colour.
    EXPECT_EQ(CElementTreeView::kHighlightColour, Maps().Background());
    EXPECT_EQ(CElementTreeView::kHighlightColour, Current().Background());
    EXPECT_EQ(Layers().InitialBackground(), Layers().Background());

    Click(Maps(), OnLabel(Maps(), Item(Maps(), "Cave")));
    Flush();
    EXPECT_EQ(cave, g_currentMap);
    EXPECT_EQ("Current Map : Cave\n"
              "  Used layers : Field 0\n"
              "    Props * (-)\n"
              "  Attached elements\n"
              "    Map's palette\n",
              Describe(Current()));

    // Beside a label nothing is chosen; the root is no map.
    mapViewNotices.notices.clear();
    Click(Maps(), Blank(Maps()));
    Click(Maps(), OnLabel(Maps(), Maps().RootItem()));
    Flush();
    EXPECT_TRUE(mapViewNotices.Of(WM_MAP_MAP_SELECTED).empty());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(MapTreesTest, ClickingALayerSelectsItAndMovesTheHighlight)
{
    MakeWorld();
    EXPECT_EQ(CElementTreeView::kHighlightColour, Maps().Background());
    Click(Layers(), OnLabel(Layers(), Item(Layers(), "Props")));
    Flush();
    EXPECT_EQ(FindMapLayer("Props"), g_activeLayer);
    EXPECT_EQ(kMapElementLayer, g_currentElementKind);
    // Such a value keeps red in its lowest byte: 0xF8 is red 248, 0xD0 is green 208, and the next
    // byte is blue 0.
    const QColor highlight(248, 208, 0); // 0x00D0F8 as a Windows colour value
    EXPECT_EQ(highlight, Layers().Background());
    EXPECT_EQ(Maps().InitialBackground(), Maps().Background());
    EXPECT_EQ(Current().InitialBackground(), Current().Background());
    EXPECT_EQ(Item(Layers(), "Props"), Layers().SelectedItem());

    // A Shift-click or a click beside the label selects no layer.
    Click(Layers(), OnLabel(Layers(), Item(Layers(), "Ground")), Qt::LeftButton, Qt::ShiftModifier);
    Click(Layers(), Blank(Layers()));
    Flush();
    EXPECT_EQ(FindMapLayer("Props"), g_activeLayer);

    // Selecting a layer from elsewhere selects its item.
    page->SelectLayer(FindMapLayerIndex("Sky"));
    Flush();
    EXPECT_EQ(Item(Layers(), "Sky"), Layers().SelectedItem());
}

TEST_F(MapTreesTest, TheTilesTreeSelectsTheTileSetOfTheSelectedItem)
{
    ASSERT_TRUE(page->ImportTiles(QM_TEST_DATA_DIR "/tiles/tiles128.pcx"));
    ASSERT_TRUE(page->ImportTiles(QM_TEST_DATA_DIR "/tiles/tiles256.pcx"));
    Flush();
    EXPECT_EQ(GetTileSet(1), g_currentTileSet);
    // Installed after the imports, so the selections they caused are not in the log and the whole
    // list can be compared. It is destroyed before the page, and Qt drops a destroyed filter
    // object from the pane by itself.
    CNoticeLog tilesNotices;
    page->GetPane(CMainViewMap::kCurrentTilesView)->installEventFilter(&tilesNotices);

    Click(Tiles(), OnLabel(Tiles(), Item(Tiles(), "tiles128")));
    Flush();
    EXPECT_EQ(GetTileSet(0), g_currentTileSet);
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_TILESET_SELECTED, 0, 0}}), tilesNotices.notices);
    // The keyboard moves the selection too.
    QTest::keyClick(&Tiles(), Qt::Key_Down);
    Flush();
    EXPECT_EQ(GetTileSet(1), g_currentTileSet);
    // The root is no tile set: -1, and the current one stays.
    tilesNotices.notices.clear();
    Click(Tiles(), OnLabel(Tiles(), Tiles().RootItem()));
    Flush();
    // The pane is told -1 when the root is selected, so a receiver must not use the first
    // parameter as an index without checking it.
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_TILESET_SELECTED, -1, 0}}), tilesNotices.notices);
    EXPECT_EQ(GetTileSet(1), g_currentTileSet);
    // Tile sets are not renamed in place.
    Tiles().setCurrentItem(Item(Tiles(), "tiles128"));
    QTest::keyClick(&Tiles(), Qt::Key_F2);
    EXPECT_EQ(nullptr, Editor(Tiles()));
}

// ---------------------------------------------------------------------------------------------
// Renaming in place

TEST_F(MapTreesTest, RenamingALayerInPlaceRelabelsEveryMapThatUsesIt)
{
    CTileMap* world = MakeWorld();
    CTileMap* cave = page->CreateNewMap(std::string("Cave"));
    // Cave uses the same layers in the opposite order and in a single field, so the relabelling
    // passes only if entries are found by layer name and not by position.
    cave->GetField(0)->AddEntry(true, 0, 0, "Props");
    cave->GetField(0)->AddEntry(true, 0, 0, "Ground");
    page->SelectMap(0); // World
    Flush();
    // Taken after the setup so that the later comparison covers the rename alone: however many
    // maps it relabels, it adds one command.
    const int32_t commands = GetWorkspaceHistory().Count();

    RenameInPlace(Layers(), "Props", "Trees");
    // The streamed text is evaluated only when the assertion fails, and then there is at least one
    // message, so taking element 0 is valid.
    ASSERT_TRUE(messages.Messages().empty()) << MessageTexts()[0];
    EXPECT_STREQ("Trees", GetMapLayer(1)->GetName());
    EXPECT_EQ("Available layers\n  Ground\n  Trees\n  Sky\n", Describe(Layers()));
    EXPECT_EQ("0: Ground Trees;1: Sky;", Entries(world));
    EXPECT_EQ("0: Trees Ground;", Entries(cave));
    EXPECT_EQ("Current Map : World\n"
              "  Used layers : Field 0\n"
              "    Ground (o)\n"
              "    Trees (o)\n"
              "  Used layers : Field 1\n"
              "    Sky * (o)\n"
              "  Attached elements\n"
              "    Map's palette\n",
              Describe(Current()));
    EXPECT_EQ(commands + 1, GetWorkspaceHistory().Count());

    // Undo renames back, and the maps follow.
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    EXPECT_EQ("Available layers\n  Ground\n  Props\n  Sky\n", Describe(Layers()));
    EXPECT_EQ("0: Props Ground;", Entries(cave));
    EXPECT_NE(nullptr, Current().FindItemByText("Props"));
}

TEST_F(MapTreesTest, ARenameToAnotherLayersNameOrToNothingIsRefused)
{
    MakeWorld();
    const int32_t commands = GetWorkspaceHistory().Count();
    RenameInPlace(Layers(), "Props", "Sky");
    EXPECT_EQ(std::vector<std::string>{"ERROR : A Layer with this name already exist !"}, MessageTexts());
    EXPECT_EQ("Available layers\n  Ground\n  Props\n  Sky\n", Describe(Layers()));
    EXPECT_NE(-1, FindMapLayerIndex("Props"));

    // Cleared to tell the two refusals apart: a name already taken is reported, while an empty one
    // is dropped without a message.
    messages.Clear();
    RenameInPlace(Layers(), "Props", "");
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ("Available layers\n  Ground\n  Props\n  Sky\n", Describe(Layers()));
    // A refused rename must leave no command behind, or the next undo would appear to do nothing.
    EXPECT_EQ(commands, GetWorkspaceHistory().Count());

    // The same name again is no rename; the root is not renamed at all.
    RenameInPlace(Layers(), "Props", "Props");
    EXPECT_EQ(commands, GetWorkspaceHistory().Count());
    Layers().setCurrentItem(Layers().RootItem());
    QTest::keyClick(&Layers(), Qt::Key_F2);
    EXPECT_EQ(nullptr, Editor(Layers()));
}

TEST_F(MapTreesTest, WhileARefusedRenameIsReportedTheTreeShowsTheOldName)
{
    MakeWorld();
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("Cave")));
    Flush();
    struct Case
    {
        CElementTreeView* tree;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {&Layers(), "Props", "Sky", "ERROR : A Layer with this name already exist !"},
        {&Maps(), "World", "Cave", "ERROR : A Map with this name already exist !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string before = Describe(*c.tree);
        // What the user sees at the item at the moment the box comes up: the in-place editor while
        // it is shown, else the item's own text.
        CWatchingMessageService watching;
        // From here to the end of this round the messages go to the watching service instead of
        // the fixture's. It is declared after the service it points to, so it is destroyed first
        // and puts the former one back while both still exist.
        CScopedMessageService scoped(&watching);
        std::vector<std::string> shownWhileUp;
        watching.onPresent = [&] {
            // The editor has priority because it covers the item. If it were still open with the
            // refused text, the user would read that text next to the error box, even with the
            // item itself already back to its old name.
            const QLineEdit* edit = Editor(*c.tree);
            const QTreeWidgetItem* item = c.tree->currentItem();
            shownWhileUp.push_back((edit ? edit->text() : item ? item->text(0) : QString()).toStdString());
        };
        RenameInPlace(*c.tree, c.from, c.to);
        ASSERT_EQ(1u, watching.Count());
        EXPECT_EQ(c.message, watching.Last().text);
        // Comparing the whole vector also proves that the box came up exactly once.
        EXPECT_EQ(std::vector<std::string>{c.from}, shownWhileUp);
        EXPECT_EQ(nullptr, Editor(*c.tree));
        EXPECT_EQ(before, Describe(*c.tree));
        // The tree can be renamed in place again at once.
        c.tree->setCurrentItem(Item(*c.tree, c.from));
        QTest::keyClick(c.tree, Qt::Key_F2);
        EXPECT_NE(nullptr, Editor(*c.tree));
        // Escape closes the editor without committing, so this second editing session adds no
        // message and no rename. The deletion that follows leaves no old editor behind.
        QTest::keyClick(Editor(*c.tree), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MapTreesTest, RenamingAMapInPlaceRenamesItAndTheCurrentMapTree)
{
    MakeWorld();
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("Cave")));
    page->SelectMap(0);
    Flush();
    const int32_t commands = GetWorkspaceHistory().Count();
    RenameInPlace(Maps(), "World", "Cave");
    EXPECT_EQ(std::vector<std::string>{"ERROR : A Map with this name already exist !"}, MessageTexts());
    RenameInPlace(Maps(), "World", "");
    // The one message is still that of the duplicate name, so the empty name was refused silently,
    // as it is for layers.
    EXPECT_EQ(1u, messages.Count());
    EXPECT_EQ("Available maps\n  World\n  Cave\n", Describe(Maps()));

    RenameInPlace(Maps(), "World", "Overworld");
    EXPECT_EQ(1u, messages.Count());
    EXPECT_STREQ("Overworld", GetTileMap(0)->GetName());
    EXPECT_EQ("Available maps\n  Overworld\n  Cave\n", Describe(Maps()));
    EXPECT_EQ("Current Map : Overworld", Current().RootItem()->text(0).toStdString());

    // Renaming a map that is not the current one leaves the current map shown.
    RenameInPlace(Maps(), "Cave", "Den");
    EXPECT_EQ("Current Map : Overworld", Current().RootItem()->text(0).toStdString());
    // Only the renames to Overworld and Den count. The two refused attempts before them added
    // nothing.
    EXPECT_EQ(commands + 2, GetWorkspaceHistory().Count());
}

// ---------------------------------------------------------------------------------------------
// Popup menus

TEST_F(MapTreesTest, ARightClickBesideTheLabelsOffersToCreateOrImport)
{
    const QPoint blank = Blank(Layers());
    pick = "Create new layer...";
    // The answers are queued before the click because the popup, the command and its dialogs all
    // run inside it. Creating a layer uses two answers, one that types the name and one that
    // confirms without changes; creating a map below uses one.
    page->answers.push_back(TypeAndConfirm({{1050, "Water"}}));
    page->answers.push_back(TypeAndConfirm({}));
    Click(Layers(), blank, Qt::RightButton);
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Create new layer...", true}}), popups[0].items);
    // Centred on the click point.
    const QPoint global = Layers().viewport()->mapToGlobal(blank);
    // The menu's left edge is half its width to the left of the click and its top is at the
    // click's height. The halving is in whole pixels.
    EXPECT_EQ(QPoint(global.x() - popups[0].width / 2, global.y()), popups[0].at);
    EXPECT_NE(-1, FindMapLayerIndex("Water"));
    EXPECT_EQ("Available layers\n  Water\n", Describe(Layers()));

    pick = "Create new map...";
    page->answers.push_back(TypeAndConfirm({}));
    Click(Maps(), Blank(Maps()), Qt::RightButton);
    ASSERT_EQ(2u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Create new map...", true}}), popups[1].items);
    // The dialog was confirmed without typing, so the map gets the name it proposed.
    EXPECT_EQ("Available maps\n  Map\n", Describe(Maps()));

    pick = "Import new tiles...";
    dialogs.openAnswers.push_back({QM_TEST_DATA_DIR "/tiles/tiles128.pcx"});
    Click(Tiles(), Blank(Tiles()), Qt::RightButton);
    ASSERT_EQ(3u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Import new tiles...", true}}), popups[2].items);
    EXPECT_EQ("Available tiles\n  tiles128\n", Describe(Tiles()));

    // On a label there is no popup, and the selection stays.
    pick.clear();
    // With nothing selected beforehand, a right click that selected the item under it would show
    // up in the check below.
    Layers().setCurrentItem(nullptr);
    Click(Layers(), OnLabel(Layers(), Item(Layers(), "Water")), Qt::RightButton);
    Click(Maps(), OnLabel(Maps(), Maps().RootItem()), Qt::RightButton);
    EXPECT_EQ(3u, popups.size());
    EXPECT_EQ(nullptr, Layers().SelectedItem());
    // A popup closed without a choice does nothing.
    Click(Layers(), blank, Qt::RightButton);
    EXPECT_EQ(4u, popups.size());
    EXPECT_EQ(1, GetMapLayerCount());
}

TEST_F(MapTreesTest, SetAsActiveLayerIsOfferedOnEntriesAndGreyedForTheActiveOne)
{
    CTileMap* world = MakeWorld();
    mapViewNotices.notices.clear();
    // Sky is the active entry: greyed.
    Click(Current(), OnLabel(Current(), Item(Current(), "Sky")), Qt::RightButton);
    ASSERT_EQ(1u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Set as active layer", false}}), popups[0].items);

    pick = "Set as active layer";
    // Hidden directly in the map, followed by a rebuild so that the tree shows it. The entry
    // starts hidden so that the test can see that making it active also makes it visible.
    world->GetField(0)->GetEntry(0)->visible = 0;
    Current().BuildFromMap(world);
    Click(Current(), OnLabel(Current(), Item(Current(), "Ground")), Qt::RightButton);
    ASSERT_EQ(2u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"Set as active layer", true}}), popups[1].items);
    // Starting both at -1 makes an output that was never written stand out, since 0 is a valid
    // index for each.
    int32_t field = -1;
    int32_t entry = -1;
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    EXPECT_EQ(0, field);
    EXPECT_EQ(0, entry);
    EXPECT_EQ(FindMapLayer("Ground"), g_activeLayer);
    EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world)); // made visible
    EXPECT_NE(std::string::npos, Describe(Current()).find("    Ground * (o)\n"));
    Flush();
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_ENTRY_SELECTED, 0, 0}}), mapViewNotices.Of(WM_MAP_ENTRY_SELECTED));

    // The palette item has its own popup, which shows nothing; other items have none.
    pick = "View map's palette";
    Click(Current(), OnLabel(Current(), Item(Current(), "Map's palette")), Qt::RightButton);
    // The count rises by one for the palette and then stays at 3 after the clicks on a field item
    // and on the root, which open no popup.
    ASSERT_EQ(3u, popups.size());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"View map's palette", true}}), popups[2].items);
    Click(Current(), OnLabel(Current(), Item(Current(), "Used layers : Field 0")), Qt::RightButton);
    Click(Current(), OnLabel(Current(), Current().RootItem()), Qt::RightButton);
    EXPECT_EQ(3u, popups.size());
    // The Maps menu's "View map's palette" reaches the tree, which does nothing with it.
    EXPECT_TRUE(page->HandleCommand(kCmdViewMapPalette));
    EXPECT_TRUE(messages.Messages().empty());
}

// ---------------------------------------------------------------------------------------------
// The current map tree: clicks and eyes

TEST_F(MapTreesTest, ClickingAnEntryMakesItActiveAndSelectsTheMapAgain)
{
    CTileMap* world = MakeWorld();
    mapViewNotices.notices.clear();
    Click(Current(), OnLabel(Current(), Item(Current(), "Props")));
    int32_t field = -1;
    int32_t entry = -1;
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    EXPECT_EQ(0, field);
    EXPECT_EQ(1, entry);
    EXPECT_EQ(FindMapLayer("Props"), g_activeLayer);
    Flush();
    // The whole log is compared because the order matters: the map is selected first, and only
    // then the entry, given as field 0 and entry 1.
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_MAP_SELECTED, 0, 0}, {WM_MAP_ENTRY_SELECTED, 0, 1}}),
              mapViewNotices.notices);
    EXPECT_NE(std::string::npos, Describe(Current()).find("    Props * (o)\n"));
    EXPECT_EQ(CElementTreeView::kHighlightColour, Current().Background());

    // A field item only selects the map again.
    mapViewNotices.notices.clear();
    Click(Current(), OnLabel(Current(), Item(Current(), "Used layers : Field 1")));
    Flush();
    EXPECT_EQ((std::vector<CNoticeLog::Notice>{{WM_MAP_MAP_SELECTED, 0, 0}}), mapViewNotices.notices);
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    // The active entry is still Props, entry 1 of field 0, so clicking another field's item does
    // not move it there.
    EXPECT_EQ(1, entry);
}

TEST_F(MapTreesTest, ClickingTheEyeOfAnEntryShowsOrHidesItAndRepaintsTheMap)
{
    CTileMap* world = MakeWorld();
    world->GetField(0)->GetEntry(0)->visible = 0;
    Current().BuildFromMap(world);
    EXPECT_NE(std::string::npos, Describe(Current()).find("    Ground (-)\n"));
    // The repaint count is compared only as greater than before, because the exact number of
    // invalidations is not part of what the test fixes.
    const int32_t repaints = page->InvalidateCount();
    Click(Current(), OnIcon(Current(), Item(Current(), "Ground")));
    EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world));
    EXPECT_NE(std::string::npos, Describe(Current()).find("    Ground (o)\n"));
    EXPECT_GT(page->InvalidateCount(), repaints);
    // The eye does not change the active entry.
    int32_t field = -1;
    int32_t entry = -1;
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    EXPECT_EQ(1, field);

    Click(Current(), OnIcon(Current(), Item(Current(), "Props")));
    EXPECT_EQ("0: Ground Props(hidden);1: Sky;", Entries(world));
    Flush();
    EXPECT_NE(std::string::npos, Describe(Current()).find("    Props (-)\n"));
}

TEST_F(MapTreesTest, AnEntryNamingAMissingLayerHasNoItemAndTheOthersStillFindTheirEntries)
{
    CTileMap* world = MakeWorld();
    // The last argument is the position, so "Gone" is put in front and pushes Props from entry 1
    // to entry 2. Without an item for "Gone", Props is still the second child of its field, and
    // its click works only if the tree does not take the child index for the entry index.
    world->GetField(0)->AddEntry(true, 0, 0, "Gone", 0);
    Current().BuildFromMap(world);
    EXPECT_EQ("Current Map : World\n"
              "  Used layers : Field 0\n"
              "    Ground (o)\n"
              "    Props (o)\n"
              "  Used layers : Field 1\n"
              "    Sky * (o)\n"
              "  Attached elements\n"
              "    Map's palette\n",
              Describe(Current()));
    Click(Current(), OnIcon(Current(), Item(Current(), "Props")));
    EXPECT_EQ("0: Gone Ground Props(hidden);1: Sky;", Entries(world));
}

// ---------------------------------------------------------------------------------------------
// Layers dropped from the layers tree

TEST_F(MapTreesTest, ALayerDroppedOnAFieldIsAppendedAndOnAnEntryInsertedBeforeIt)
{
    CTileMap* world = MakeWorld();
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Clouds"), LayerSize{2, 2}));
    // Puts World back as the selected element after the new layer, so that the later check of
    // g_currentElementKind can tell whether the drag selected a layer.
    page->SelectMap(0);
    Flush();
    const int32_t repaints = page->InvalidateCount();

    dropTarget = true;
    dropPoint = OnLabel(Current(), Item(Current(), "Used layers : Field 1"));
    const QPoint from = OnLabel(Layers(), Item(Layers(), "Clouds"));
    QTest::mousePress(Layers().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // One pixel more than the drag distance is enough to start the drag. The drag runner then
    // delivers the drop inside this call, so the checks can follow directly without a release or a
    // Flush.
    MoveWith(Layers(), from + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);
    EXPECT_EQ(Qt::DropActions(Qt::LinkAction), dragActions);
    // The payload is the layer index as four bytes with the lowest first, so 3 is 03 00 00 00. The
    // length has to be given because the array would otherwise end at the first zero byte.
    const QByteArray index("\x03\x00\x00\x00", 4); // Clouds is layer 3
    EXPECT_EQ(index, dragPayload);
    EXPECT_EQ("Used layers : Field 1", highlightedWhileOver);
    EXPECT_EQ("0: Ground Props;1: Sky Clouds;", Entries(world));
    EXPECT_EQ("Current Map : World\n"
              "  Used layers : Field 0\n"
              "    Ground (o)\n"
              "    Props (o)\n"
              "  Used layers : Field 1\n"
              "    Sky * (o)\n"
              "    Clouds (o)\n"
              "  Attached elements\n"
              "    Map's palette\n",
              Describe(Current()));
    EXPECT_EQ(nullptr, Current().DropHighlight());
    EXPECT_GT(page->InvalidateCount(), repaints);
    // A drop is no click: the layer was not selected.
    Flush();
    EXPECT_EQ(kMapElementMap, g_currentElementKind);

    // On an entry: before it.
    dropPoint = OnLabel(Current(), Item(Current(), "Props"));
    QTest::mousePress(Layers().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // This time the mouse moves downwards, so the drag distance is shown to count in either
    // direction.
    MoveWith(Layers(), from + QPoint(0, QApplication::startDragDistance() + 1), Qt::LeftButton);
    EXPECT_EQ("0: Ground Clouds Props;1: Sky Clouds;", Entries(world));
    // Clouds is now in both fields. The depth-first search finds the one in field 0 first, which
    // is the one just dropped.
    EXPECT_EQ("Used layers : Field 0", Current().FindItemByText("Clouds")->parent()->text(0).toStdString());
    EXPECT_EQ(1, Current().RootItem()->child(0)->indexOfChild(Current().FindItemByText("Clouds")));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(MapTreesTest, ALayerDroppedIntoAnEmptyMapGivesTheMapViewItsExtentAndRepaintsIt)
{
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Ground"), LayerSize{48, 40}));
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("World")));
    page->SelectMap(0);
    Flush();
    auto& mapView = *static_cast<CLayersView*>(page->GetPane(CMainViewMap::kLayersView));
    ASSERT_EQ(QSize(0, 0), mapView.GetContentSize());
    CPaintCounter paints;
    mapView.installEventFilter(&paints);

    dropTarget = true;
    dropPoint = OnLabel(Current(), Item(Current(), "Used layers : Field 0"));
    const QPoint from = OnLabel(Layers(), Item(Layers(), "Ground"));
    QTest::mousePress(Layers().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    MoveWith(Layers(), from + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);
    Flush();
    // Flush handles the notices that enlarge the view and ask for a repaint; processEvents then
    // gives the pending paint its turn so that the counter can see it.
    QApplication::processEvents();
    EXPECT_EQ("0: Ground;", Entries(GetTileMap(0)));
    // A cell is 8 pixels wide and high here, so a layer of 48 by 40 cells gives 384 by 320 pixels.
    EXPECT_EQ(QSize(48 * 8, 40 * 8), mapView.GetContentSize());
    EXPECT_GT(paints.paints, 0);
    // The counter is a local object, so it is taken off the view before it goes out of scope.
    mapView.removeEventFilter(&paints);
}

TEST_F(MapTreesTest, ALayerDroppedOnAttachedElementsOrBesideTheLabelsChangesNothing)
{
    CTileMap* world = MakeWorld();
    const std::string before = Describe(Current());
    for (const char* target : {"Attached elements", "Map's palette"}) {
        SCOPED_TRACE(target);
        // Here no QDrag takes ownership of the data, so the test has to delete it itself.
        auto data = std::unique_ptr<QMimeData>(CAvailableLayersView::MakeLayerMimeData(0));
        EXPECT_EQ(Qt::LinkAction, Deliver(data.get(), OnLabel(Current(), Item(Current(), target))));
        EXPECT_EQ(target, highlightedWhileOver); // accepted while over it
        EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world));
        EXPECT_EQ(before, Describe(Current()));
        EXPECT_EQ(nullptr, Current().DropHighlight());
    }
    // Beside a label, on the root or with no current map: refused.
    auto data = std::unique_ptr<QMimeData>(CAvailableLayersView::MakeLayerMimeData(0));
    EXPECT_EQ(Qt::IgnoreAction, Deliver(data.get(), Blank(Current())));
    EXPECT_EQ(Qt::IgnoreAction, Deliver(data.get(), OnLabel(Current(), Current().RootItem())));
    // Other data is refused from the start.
    QMimeData text;
    text.setText("Ground");
    EXPECT_EQ(Qt::IgnoreAction, Deliver(&text, OnLabel(Current(), Item(Current(), "Used layers : Field 0"))));
    page->SelectMap(-1);
    // The tree has not been rebuilt and still shows World's fields, so the drop point below lies
    // on a real field item. The refusal can therefore come only from the missing current map.
    g_currentMap = nullptr;
    EXPECT_EQ(Qt::IgnoreAction, Deliver(data.get(), OnLabel(Current(), Item(Current(), "Used layers : Field 0"))));
    EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world));
}

TEST_F(MapTreesTest, ALayerDraggedButNotDroppedIsSelectedAsAClickWouldSelectIt)
{
    MakeWorld();
    dropTarget = false;
    const QPoint from = OnLabel(Layers(), Item(Layers(), "Ground"));
    QTest::mousePress(Layers().viewport(), Qt::LeftButton, Qt::NoModifier, from);
    MoveWith(Layers(), from + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);
    Flush();
    EXPECT_EQ(FindMapLayer("Ground"), g_activeLayer);
    EXPECT_EQ(kMapElementLayer, g_currentElementKind);
    // A Ctrl-press starts no drag.
    dragActions = {};
    QTest::mousePress(Layers().viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    MoveWith(Layers(), from + QPoint(QApplication::startDragDistance() + 1, 0), Qt::LeftButton);
    QTest::mouseRelease(Layers().viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    EXPECT_EQ(Qt::DropActions(), dragActions);
}

// ---------------------------------------------------------------------------------------------
// Entries dragged inside the current map tree

TEST_F(MapTreesTest, DraggingTheThirdEntryOntoTheFirstMovesItFirstWithItsVisibilityAndOffset)
{
    CTileMap* world = MakeWorld();
    // This Sky differs from the one in field 1 by being hidden and having an offset, so the result
    // shows that the entry itself moved with its properties and was not made anew from its layer
    // name.
    world->GetField(0)->AddEntry(false, 16, 24, "Sky");
    Current().BuildFromMap(world);
    const int32_t repaints = page->InvalidateCount();
    QTreeWidgetItem* field0 = Current().RootItem()->child(0);
    DragInside(Current(), OnLabel(Current(), field0->child(2)), OnLabel(Current(), field0->child(0)));
    EXPECT_EQ("0: Sky(hidden)@16,24 Ground Props;1: Sky;", Entries(world));
    // Fetched again because moving an entry changes the tree, and an item pointer taken before the
    // drag must not be relied on after it.
    field0 = Current().RootItem()->child(0);
    ASSERT_EQ(3, field0->childCount());
    EXPECT_EQ("Sky", field0->child(0)->text(0).toStdString());
    EXPECT_EQ(Current().EyeIcon(false).cacheKey(), field0->child(0)->icon(0).cacheKey());
    EXPECT_EQ(field0->child(0), Current().currentItem());
    EXPECT_GT(page->InvalidateCount(), repaints);
    EXPECT_FALSE(Current().IsDragging());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, CElementTreeView::ItemData(field0->child(i)));
    // The active entry (Sky of field 1) is not touched.
    int32_t field = -1;
    int32_t entry = -1;
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    EXPECT_EQ(1, field);
    EXPECT_EQ(0, entry);
}

TEST_F(MapTreesTest, TheActiveEntryStaysTheSameEntryWhenEntriesMoveOrLayersAreLinkedBeforeIt)
{
    CTileMap* world = MakeWorld();
    world->GetField(0)->AddEntry(true, 0, 0, "Sky");
    ASSERT_TRUE(world->SetActiveEntry(0, 1)); // Props
    Current().BuildFromMap(world);
    // Gives position and name together, such as "0,2 Props", so that a check fails both when the
    // index is stale and when it points at another entry.
    auto active = [world] {
        int32_t field = -1;
        int32_t entry = -1;
        world->GetActiveEntry(field, entry);
        const CMapFieldEntry* found = world->GetActiveEntryObject();
        return std::to_string(field) + "," + std::to_string(entry) + " " + (found ? found->GetLayerName() : "none");
    };
    // Looks the field item up on each call, since every drag in this test changes the tree.
    auto field = [this](int i) { return Current().RootItem()->child(i); };
    // Another entry moved over it.
    DragInside(Current(), OnLabel(Current(), field(0)->child(2)), OnLabel(Current(), field(0)->child(0)));
    EXPECT_EQ("0: Sky Ground Props;1: Sky;", Entries(world));
    EXPECT_EQ("0,2 Props", active());
    EXPECT_EQ(FindMapLayer("Props"), g_activeLayer);
    // The active entry itself moved, to the other field: still bold there.
    DragInside(Current(), OnLabel(Current(), field(0)->child(2)), OnLabel(Current(), field(1)->child(0)));
    EXPECT_EQ("0: Sky Ground;1: Props Sky;", Entries(world));
    EXPECT_EQ("1,0 Props", active());
    EXPECT_TRUE(field(1)->child(0)->font(0).bold());
    EXPECT_FALSE(field(1)->child(1)->font(0).bold());
    // A layer linked before it.
    auto data = std::unique_ptr<QMimeData>(CAvailableLayersView::MakeLayerMimeData(FindMapLayerIndex("Ground")));
    EXPECT_EQ(Qt::LinkAction, Deliver(data.get(), OnLabel(Current(), field(1)->child(0))));
    EXPECT_EQ("0: Sky Ground;1: Ground Props Sky;", Entries(world));
    EXPECT_EQ("1,1 Props", active());
    EXPECT_TRUE(Current().FindItemByText("Props")->font(0).bold());
}

TEST_F(MapTreesTest, AnEntryDraggedDownOrOntoAnotherFieldLandsWhereItWasDropped)
{
    CTileMap* world = MakeWorld();
    world->GetField(0)->AddEntry(true, 0, 0, "Sky");
    Current().BuildFromMap(world);
    auto field = [this](int i) { return Current().RootItem()->child(i); };
    // Down: Ground dropped on Sky goes before it.
    DragInside(Current(), OnLabel(Current(), field(0)->child(0)), OnLabel(Current(), field(0)->child(2)));
    EXPECT_EQ("0: Props Ground Sky;1: Sky;", Entries(world));
    // Onto field 1's item: appended there.
    DragInside(Current(), OnLabel(Current(), field(0)->child(0)), OnLabel(Current(), field(1)));
    EXPECT_EQ("0: Ground Sky;1: Sky Props;", Entries(world));
    EXPECT_EQ("Props", field(1)->child(1)->text(0).toStdString());
    // The same entry of the same layer twice in one field: the one dragged is the one moved.
    world->GetField(1)->GetEntry(0)->visible = 0;
    // Field 1 is now a hidden Sky, Props and a visible Sky at 8,8. The differing visibility and
    // offset are the only way to tell which of the two was moved.
    world->GetField(1)->AddEntry(true, 8, 8, "Sky");
    Current().BuildFromMap(world);
    DragInside(Current(), OnLabel(Current(), field(1)->child(2)), OnLabel(Current(), field(1)->child(0)));
    EXPECT_EQ("0: Ground Sky;1: Sky@8,8 Sky(hidden) Props;", Entries(world));
}

TEST_F(MapTreesTest, ADragDroppedOnItselfOrNowhereChangesNothingAndAShortMoveIsAClick)
{
    CTileMap* world = MakeWorld();
    QTreeWidgetItem* ground = Item(Current(), "Ground");
    // Released on itself.
    DragInside(Current(), OnLabel(Current(), ground), OnLabel(Current(), ground) + QPoint(12, 0));
    EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world));
    // Straight onto "Map's palette", which takes nothing: the drop has no target.
    ground = Item(Current(), "Ground");
    // A single step takes the mouse from Ground to the palette directly, so no entry or field on
    // the way can become the drop target.
    DragInside(Current(), OnLabel(Current(), ground), OnLabel(Current(), Item(Current(), "Map's palette")), 1);
    EXPECT_EQ("0: Ground Props;1: Sky;", Entries(world));
    EXPECT_EQ(nullptr, Current().DropHighlight());
    // A move shorter than the drag distance is a click: Ground becomes the active entry.
    const QPoint at = OnLabel(Current(), Item(Current(), "Ground"));
    QTest::mousePress(Current().viewport(), Qt::LeftButton, Qt::NoModifier, at);
    MoveWith(Current(), at + QPoint(1, 0), Qt::LeftButton);
    EXPECT_FALSE(Current().IsDragging());
    QTest::mouseRelease(Current().viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(1, 0));
    int32_t field = -1;
    int32_t entry = -1;
    ASSERT_TRUE(world->GetActiveEntry(field, entry));
    EXPECT_EQ(0, field);
    EXPECT_EQ(0, entry);
}

TEST_F(MapTreesTest, TheCurrentMapTreeFollowsEveryUndoAndRedoOfCreatingALayerAtOnce)
{
    // A layer created from the layers tree, linked into the map and made its active entry; then
    // the creations are undone and redone. Each step shows at once, without a click.
    CTileMap* world = MakeWorld();
    pick = "Create new layer...";
    page->answers.push_back(TypeAndConfirm({{1050, "Clouds"}}));
    // The second answer confirms the layer's remaining dialog without changes, so two queued
    // answers serve one popup choice.
    page->answers.push_back(TypeAndConfirm({}));
    Click(Layers(), Blank(Layers()), Qt::RightButton);
    ASSERT_NE(nullptr, FindMapLayer("Clouds"));
    page->SelectMap(0);
    Flush();
    auto data = std::unique_ptr<QMimeData>(CAvailableLayersView::MakeLayerMimeData(FindMapLayerIndex("Clouds")));
    // Linking the layer and then making its entry active add nothing to the history: the first
    // undo below already removes the layer itself.
    ASSERT_EQ(Qt::LinkAction, Deliver(data.get(), OnLabel(Current(), Item(Current(), "Used layers : Field 1"))));
    Click(Current(), OnLabel(Current(), Item(Current(), "Clouds")));
    Flush();

    // Only the lines of field 1 change during the steps, so the rest of the expected text is
    // written once and each step supplies those lines.
    auto tree = [](const char* field1) {
        return std::string("Current Map : World\n"
                           "  Used layers : Field 0\n"
                           "    Ground (o)\n"
                           "    Props (o)\n"
                           "  Used layers : Field 1\n") +
               field1 +
               "  Attached elements\n"
               "    Map's palette\n";
    };
    ASSERT_EQ(tree("    Sky (o)\n    Clouds * (o)\n"), Describe(Current()));
    struct Step
    {
        const char* what;
        bool undo;
        const char* field1;
    };
    // The steps go back two creations and forward again: Clouds off, on and off, then Sky off,
    // then Sky on and Clouds on. The fourth leaves field 1 without any item, so the argument there
    // is empty.
    const Step steps[] = {
        {"undo: the active entry's layer is gone, no item is bold", true, "    Sky (o)\n"},
        {"redo: it is back, bold", false, "    Sky (o)\n    Clouds * (o)\n"},
        {"undo again", true, "    Sky (o)\n"},
        {"undo the layer before it too", true, ""},
        {"redo that one", false, "    Sky (o)\n"},
        {"redo the last", false, "    Sky (o)\n    Clouds * (o)\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(1, step.undo ? GetWorkspaceHistory().Undo() : GetWorkspaceHistory().Redo());
        // Compared before and after the Flush. The first check proves that the tree is current as
        // soon as the undo returns, and the second that notices still waiting do not change it to
        // something else.
        EXPECT_EQ(tree(step.field1), Describe(Current()));
        Flush();
        EXPECT_EQ(tree(step.field1), Describe(Current()));
    }
    // The map itself kept naming both all along.
    EXPECT_EQ("0: Ground Props;1: Sky Clouds;", Entries(world));
    EXPECT_TRUE(messages.Messages().empty());
}

// ---------------------------------------------------------------------------------------------
// Notices

TEST_F(MapTreesTest, RenamedLayersAreRelabelledInEveryMapEvenWithoutACurrentMap)
{
    CTileMap* world = MakeWorld();
    CTileMap* cave = page->CreateNewMap(std::string("Cave"));
    cave->GetField(0)->AddEntry(true, 0, 0, "Sky");
    Flush();
    // The pointer is cleared and the tree rebuilt from null, so that neither offers a way to the
    // maps. The relabelling has to go through every registered map on its own.
    g_currentMap = nullptr;
    Current().BuildFromMap(nullptr);
    RenameInPlace(Layers(), "Sky", "Heaven");
    EXPECT_EQ("0: Ground Props;1: Heaven;", Entries(world));
    EXPECT_EQ("0: Heaven;", Entries(cave));
    EXPECT_EQ("Current Map : None\n", Describe(Current()));
}

TEST_F(MapTreesTest, TheMapsMenuReachesTheCurrentMapTree)
{
    MakeWorld();
    // Starts as false, so a true value afterwards must have been written by UpdateCommand.
    bool enabled = false;
    ASSERT_TRUE(page->UpdateCommand(kCmdViewMapPalette, &enabled, nullptr));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(page->HandleCommand(kCmdViewMapPalette));
    EXPECT_TRUE(messages.Messages().empty());
}

} // namespace
