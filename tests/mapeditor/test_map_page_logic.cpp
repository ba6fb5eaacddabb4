// The Maps page's behaviour without a screen: selection setters, creating layers and maps, the tile
// import with its stop rules, the reset and the Maps menu.
#include "foundation/scripted_file_dialog_service.h"
#include "foundation/wait_cursor.h"
#include "history/workspace_history.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/layer_snapshot_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_page_logic.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QFile>

#include <deque>
#include <optional>

namespace {

// A page whose dialogs answer from queues; an empty queue cancels. Every dialog asked for is noted
// with the value it was opened with.
class CAnsweringPageLogic : public CMapPageLogic
{
public:
    std::deque<int32_t> choices;
    std::deque<std::string> layerNames;
    std::deque<std::string> mapNames;
    std::deque<LayerSize> layerSizes;
    // The new size and its anchor form one answer, because the canvas dialog hands back both or
    // neither.
    std::deque<std::pair<LayerSize, int32_t>> canvasSizes;
    std::vector<std::string> asked; // "Create new layer:Layer2", "Set Layer Size:32x32", ...

protected:
    // Hands out the oldest answer and removes it, so each answer serves one dialog. With an empty
    // queue it returns false and leaves the output alone, which the page sees as a cancelled
    // dialog.
    template <typename T>
    static bool Take(std::deque<T>& queue, T* out)
    {
        if (queue.empty()) return false;
        *out = queue.front();
        queue.pop_front();
        return true;
    }
    bool AskLayerOrMap(int32_t* choice) override
    {
        asked.push_back("Layer or Map");
        return Take(choices, choice);
    }
    bool AskNewLayerName(std::string* name) override
    {
        // The string comes in holding the proposed name, so it has to be noted before Take
        // overwrites it with the answer.
        asked.push_back("Create new layer:" + *name);
        return Take(layerNames, name);
    }
    bool AskNewMapName(std::string* name) override
    {
        asked.push_back("Create new map:" + *name);
        return Take(mapNames, name);
    }
    bool AskLayerSize(LayerSize* size) override
    {
        asked.push_back("Set Layer Size:" + std::to_string(size->width) + "x" + std::to_string(size->height));
        return Take(layerSizes, size);
    }
    bool AskCanvasSize(LayerSize* size, int32_t* anchor) override
    {
        asked.push_back("Canvas Size:" + std::to_string(size->width) + "x" + std::to_string(size->height));
        std::pair<LayerSize, int32_t> answer;
        // The pair is taken into a local first; on a cancel the caller's size and anchor keep
        // their values.
        if (!Take(canvasSizes, &answer)) return false;
        *size = answer.first;
        *anchor = answer.second;
        return true;
    }
};

// Kept outside the fixture because CountWaitBegin is a free function with no object to count in.
// SetUp sets it back to zero for each test.
int g_waitBegins = 0;
void CountWaitBegin() { ++g_waitBegins; }

// Joins a page with scripted answers, a scripted file dialog and the global registries. Since the
// workspace history, the snapshot histories and the wait cursor hooks outlive a test, they are
// reset on both sides of it.
class MapPageLogicTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        // Recorded commands go before the snapshot histories, in TearDown too, because creating a
        // brush command also creates a snapshot history for its layer.
        GetWorkspaceHistory().RemoveAll();
        g_layerSnapshotHistories.RemoveAll();
        previousModified = GetWorkspaceHistory().GetModifiedFlag();
        // The history now reports changes through this fixture's own bool. The earlier pointer is
        // kept, because TearDown must put it back before the fixture and its bool are destroyed.
        GetWorkspaceHistory().SetModifiedFlag(&modified);
        g_waitBegins = 0;
        CWaitCursor::SetHooks(CountWaitBegin, nullptr);
    }
    void TearDown() override
    {
        CWaitCursor::SetHooks(nullptr, nullptr);
        // Emptied while the flag pointer still refers to this fixture, so that clearing the test's
        // commands cannot touch the flag that was in place before.
        GetWorkspaceHistory().RemoveAll();
        GetWorkspaceHistory().SetModifiedFlag(previousModified);
        g_layerSnapshotHistories.RemoveAll();
        MapDisplayTest::TearDown();
    }

    // Puts a layer straight into the registry without going through the page, so it adds no step
    // to the workspace history. Tests can therefore prepare layers and still expect a history
    // count of zero. The registry holds the layer afterwards, and the returned pointer is only for
    // looking at it.
    CMapLayer* AddLayer(const char* name, const std::vector<std::string>& rows = {"."})
    {
        auto* layer = new CMapLayer();
        layer->SetName(name);
        FillLayer(*layer, rows);
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const UserMessage& message : messages.Messages()) texts.push_back(message.text);
        return texts;
    }
    static std::string Tiles(const char* name) { return TestDataPath(std::string("tiles/") + name); }
    // The exact text expected for a picture that does not load. The path is repeated as it was
    // passed in, so tests must build it from the same string they hand to the import.
    static std::string LoadFailure(const std::string& path)
    {
        return "ERROR : Can't load bitmap : " + path + "\nCheck that your bitmap uses 256 colors max.";
    }

    CAnsweringPageLogic page;
    CScriptedFileDialogService dialogs;
    // Declared after the dialog service it points to. Members are destroyed in reverse order, so
    // the scope ends while the service still exists.
    CScopedFileDialogService scopedDialogs{&dialogs};
    bool modified = false;
    bool* previousModified = nullptr;
};

// Builds an expected notice. Records are compared whole, so the fields after lParam are filled in
// as false and empty.
MapNoticeRecord Posted(int32_t message, int32_t wParam, int32_t lParam = 0)
{
    return {message, wParam, lParam, false, {}, {}};
}

// ---------------------------------------------------------------------------------------------
// Selection setters

TEST_F(MapPageLogicTest, SelectionSettersKeepTheSelectionWhenTheIndexNamesNothing)
{
    AddLayer("A");
    AddLayer("B");
    AddLayer("C");
    ASSERT_NE(nullptr, page.CreateNewMap(std::string("M0")));
    ASSERT_NE(nullptr, page.CreateNewMap(std::string("M1")));
    struct Case
    {
        const char* what;
        // The setters share one signature, so the table can hold them as member pointers and a
        // single loop can call them.
        void (CMapPageLogic::*select)(int);
        int index;
        int32_t kind;
        CMapLayer* layer;
        CTileMap* map;
        MapNoticeRecord notice;
    };
    // The cases run in order on one page, and each starts from what the last one left. After layer
    // 1 is selected, asking for layer 7 of three clears the element kind and posts -1, but the
    // active layer stays layer 1. Selecting a tile set or a tile size leaves the element kind
    // alone.
    const Case cases[] = {
        {"layer 1", &CMapPageLogic::SelectLayer, 1, kMapElementLayer, GetMapLayer(1), GetTileMap(0), Posted(WM_MAP_LAYER_SELECTED, 1)},
        {"layer 7 of three", &CMapPageLogic::SelectLayer, 7, kMapElementNone, GetMapLayer(1), GetTileMap(0), Posted(WM_MAP_LAYER_SELECTED, -1)},
        {"map 1", &CMapPageLogic::SelectMap, 1, kMapElementMap, GetMapLayer(1), GetTileMap(1), Posted(WM_MAP_MAP_SELECTED, 1)},
        {"map -1", &CMapPageLogic::SelectMap, -1, kMapElementNone, GetMapLayer(1), GetTileMap(1), Posted(WM_MAP_MAP_SELECTED, -1)},
        {"layer 0 after a map", &CMapPageLogic::SelectLayer, 0, kMapElementLayer, GetMapLayer(0), GetTileMap(1), Posted(WM_MAP_LAYER_SELECTED, 0)},
        {"tile set 0 of none", &CMapPageLogic::SelectTileSet, 0, kMapElementLayer, GetMapLayer(0), GetTileMap(1), Posted(WM_MAP_TILESET_SELECTED, -1)},
        {"tile size 32", &CMapPageLogic::SetTileSize, 32, kMapElementLayer, GetMapLayer(0), GetTileMap(1), Posted(WM_MAP_TILE_SIZE_CHANGED, 32)},
    };
    // Creating M1 made it the current map, so M0 is selected again to match the first case, which
    // expects map 0.
    page.SelectMap(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the notices of the previous case and of the setup; each call must post exactly
        // one.
        page.ClearRecordedNotices();
        (page.*c.select)(c.index);
        EXPECT_EQ(c.kind, g_currentElementKind);
        EXPECT_EQ(c.layer, g_activeLayer);
        EXPECT_EQ(c.map, g_currentMap);
        EXPECT_EQ(std::vector<MapNoticeRecord>{c.notice}, page.RecordedNotices());
    }
    EXPECT_EQ(32, g_tileSize);
}

TEST_F(MapPageLogicTest, AnEntryIsAnnouncedOnlyWhenItsMapHasIt)
{
    AddLayer("A");
    CTileMap* map = page.CreateNewMap(std::string("M"));
    ASSERT_NE(nullptr, map);
    // Field 0 gets two entries and field 1, appended below, gets one. The uneven counts let the
    // table tell a missing entry from a missing field.
    map->GetField(0)->AddEntry(true, 0, 0, "A");
    map->GetField(0)->AddEntry(true, 0, 0, "A");
    map->AppendField(new CMapField(), true);
    map->GetField(1)->AddEntry(true, 0, 0, "A");
    struct Case
    {
        int map;
        // Two indexes in one number, one per 16-bit half: a field and an entry. 0x00010001 asks
        // for entry 1 of field 1, which has only entry 0, so nothing is posted. A half of 2 lies
        // beyond both the fields and the entries of this map.
        int packed;
        bool posted;
    };
    const Case cases[] = {
        {0, 0x00000001, true}, {0, 0x00010000, true}, {0, 0x00000002, false},
        {0, 0x00010001, false}, {0, 0x00020000, false}, {1, 0x00000000, false}, {-1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        page.ClearRecordedNotices();
        page.SelectEntry(c.map, c.packed);
        std::vector<MapNoticeRecord> expected;
        // The notice passes the packed value on unchanged, so whoever receives it has to split it
        // again.
        if (c.posted) expected.push_back(Posted(WM_MAP_ENTRY_SELECTED, c.map, c.packed));
        EXPECT_EQ(expected, page.RecordedNotices());
    }
}

// ---------------------------------------------------------------------------------------------
// Creating layers and maps

TEST_F(MapPageLogicTest, CreateNewLayerAsksForWhatIsNotGiven)
{
    struct Case
    {
        const char* what;
        // An empty optional makes the page ask; a value is taken without a dialog. The size works
        // the same way, independently of the name.
        std::optional<std::string> name;
        std::optional<LayerSize> size;
        std::vector<std::string> typedNames;
        std::vector<LayerSize> typedSizes;
        std::vector<std::string> asked;
        const char* created; // null: nothing created
        LayerSize createdSize;
    };
    // Layer and Layer1 exist already, so the proposed name is Layer2. The name is asked for before
    // the size, and cancelling at either point must leave nothing behind.
    const Case cases[] = {
        {"everything given", "Ground", LayerSize{4, 3}, {}, {}, {}, "Ground", {4, 3}},
        {"nothing given", std::nullopt, std::nullopt, {"Sky"}, {{10, 2}}, {"Create new layer:Layer2", "Set Layer Size:32x32"}, "Sky", {10, 2}},
        {"the proposal kept", std::nullopt, LayerSize{1, 1}, {"Layer2"}, {}, {"Create new layer:Layer2"}, "Layer2", {1, 1}},
        {"only the name given", "Named", std::nullopt, {}, {{7, 8}}, {"Set Layer Size:32x32"}, "Named", {7, 8}},
        {"name dialog cancelled", std::nullopt, std::nullopt, {}, {}, {"Create new layer:Layer2"}, nullptr, {}},
        {"size dialog cancelled", std::nullopt, std::nullopt, {"Sky"}, {}, {"Create new layer:Layer2", "Set Layer Size:32x32"}, nullptr, {}},
        {"a name that exists", "Layer1", LayerSize{2, 2}, {}, {}, {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with no recorded commands and the same two layers, which is what makes
        // the counts below fixed numbers.
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        AddLayer("Layer");
        AddLayer("Layer1");
        page.asked.clear();
        // Assigning replaces answers that an earlier case may have left unused, so they cannot
        // slip into this one.
        page.layerNames.assign(c.typedNames.begin(), c.typedNames.end());
        page.layerSizes.assign(c.typedSizes.begin(), c.typedSizes.end());
        messages.Clear();

        CMapLayer* layer = page.CreateNewLayer(c.name, c.size);
        EXPECT_EQ(c.asked, page.asked);
        if (!c.created) {
            EXPECT_EQ(nullptr, layer);
            EXPECT_EQ(2, GetMapLayerCount());
            EXPECT_EQ(0, GetWorkspaceHistory().Count());
            continue;
        }
        ASSERT_NE(nullptr, layer);
        // The new layer goes to the end of the registry, at index 2 after the two prepared ones,
        // and becomes the active layer.
        EXPECT_EQ(GetMapLayer(2), layer);
        EXPECT_STREQ(c.created, layer->GetName());
        EXPECT_EQ(c.createdSize.width, layer->GetWidth());
        EXPECT_EQ(c.createdSize.height, layer->GetHeight());
        EXPECT_EQ(layer, g_activeLayer);
        EXPECT_EQ(1, GetWorkspaceHistory().Count()); // one undoable step
        EXPECT_TRUE(messages.Messages().empty());
    }
}

TEST_F(MapPageLogicTest, ALayerNameThatExistsIsRefusedWithTheMessage)
{
    AddLayer("Taken");
    EXPECT_EQ(nullptr, page.CreateNewLayer(std::string("Taken"), LayerSize{2, 2}));
    EXPECT_EQ((std::vector<std::string>{"ERROR : A Layer with this name already exist !"}), MessageTexts());
    EXPECT_EQ(1, GetMapLayerCount());
}

// An empty name typed by the user is refused with a message; one given by the caller (a workspace
// file of an earlier version may hold one) is taken, so that the file's content still loads.
TEST_F(MapPageLogicTest, AnEmptyNameFromTheUserCreatesNothingAndSaysWhy)
{
    struct Case
    {
        const char* what;
        bool map;
        bool given; // given by the caller, else handed back by the name dialog
        std::vector<std::string> asked;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"layer named by the caller", false, true, {}, {}},
        {"layer named by the dialog", false, false, {"Create new layer:Layer2"}, {"ERROR : A layer must have a name !"}},
        {"map named by the caller", true, true, {}, {}},
        {"map named by the dialog", true, false, {"Create new map:Map"}, {"ERROR : A map must have a name !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        RemoveAllTileMaps();
        AddLayer("Layer");
        AddLayer("Layer1");
        // A fresh page has empty trees and queues, so the tree size checked below counts only the
        // map made in this case.
        CAnsweringPageLogic fresh;
        // One answer that is an empty name, which differs from an empty queue: the user confirmed
        // the dialog instead of cancelling it.
        fresh.layerNames = {""};
        fresh.mapNames = {""};
        fresh.layerSizes = {LayerSize{2, 2}};
        messages.Clear();
        // Cleared only after the layers are prepared, so that a set flag can come from the
        // creation under test alone.
        modified = false;
        // The caller's empty name is a present optional holding "", whereas std::nullopt means no
        // name was given and brings up the dialog.
        const std::optional<std::string> name = c.given ? std::optional<std::string>("") : std::nullopt;

        const bool created = c.map ? fresh.CreateNewMap(name) != nullptr
                                   : fresh.CreateNewLayer(name, LayerSize{2, 2}) != nullptr;
        EXPECT_EQ(c.given, created);
        EXPECT_EQ(c.asked, fresh.asked);
        EXPECT_EQ(c.messages, MessageTexts());
        EXPECT_EQ(c.given && !c.map ? 3 : 2, GetMapLayerCount());
        EXPECT_EQ(c.given && c.map ? 1 : 0, GetTileMapCount());
        EXPECT_EQ(c.given && c.map ? 1u : 0u, fresh.TreeItems(MapTree::AvailableMaps).size());
        // Only a created layer is recorded as an undoable step. A created map leaves the history
        // empty, yet both set the modified flag, as the next check shows.
        EXPECT_EQ(c.given && !c.map ? 1 : 0, GetWorkspaceHistory().Count());
        EXPECT_EQ(c.given, modified);
    }
}

TEST_F(MapPageLogicTest, CreateNewMapProposesAFreeNameAndRefusesDuplicates)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> existing;
        std::optional<std::string> name;
        std::vector<std::string> typed;
        std::vector<std::string> asked;
        const char* created;
        std::vector<std::string> messages;
    };
    // The proposal is the first free name of Map, Map1, Map2 and so on. It does not continue after
    // the highest number: with only Map1 present, plain Map is proposed.
    const Case cases[] = {
        {"first map", {}, std::nullopt, {"Map"}, {"Create new map:Map"}, "Map", {}},
        {"after Map and Map1", {"Map", "Map1"}, std::nullopt, {"Map2"}, {"Create new map:Map2"}, "Map2", {}},
        {"only Map1 present", {"Map1"}, std::nullopt, {"Map"}, {"Create new map:Map"}, "Map", {}},
        {"a typed name", {"Map"}, std::nullopt, {"World"}, {"Create new map:Map1"}, "World", {}},
        {"a given name asks nothing", {}, "Given", {}, {}, "Given", {}},
        {"cancelled", {"Map"}, std::nullopt, {}, {"Create new map:Map1"}, nullptr, {}},
        {"typed a name that exists", {"Map", "Cave"}, std::nullopt, {"Cave"}, {"Create new map:Map1"}, nullptr,
         {"ERROR : A Map with this name already exist !"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllTileMaps();
        CAnsweringPageLogic fresh;
        // The existing maps are made with given names, so they open no dialog and the list of
        // asked dialogs stays empty for the real call.
        for (const char* name : c.existing) ASSERT_NE(nullptr, fresh.CreateNewMap(std::string(name)));
        fresh.mapNames.assign(c.typed.begin(), c.typed.end());
        // Making the existing maps posted selection notices too; they are dropped so that exactly
        // one is left to expect.
        fresh.ClearRecordedNotices();
        messages.Clear();
        modified = false;
        // The count before the call is also the index the new map will get, which the registry
        // check and the notice below rely on.
        const int32_t before = GetTileMapCount();

        CTileMap* map = fresh.CreateNewMap(c.name);
        EXPECT_EQ(c.asked, fresh.asked);
        EXPECT_EQ(c.messages, MessageTexts());
        if (!c.created) {
            EXPECT_EQ(nullptr, map);
            EXPECT_EQ(before, GetTileMapCount());
            // A cancelled dialog or a duplicate name must not make the workspace look changed.
            EXPECT_FALSE(modified);
            continue;
        }
        ASSERT_NE(nullptr, map);
        EXPECT_STREQ(c.created, map->GetName());
        EXPECT_EQ(GetTileMap(before), map);
        EXPECT_EQ(map, g_currentMap);
        EXPECT_EQ(kMapElementMap, g_currentElementKind);
        EXPECT_EQ(c.created, fresh.TreeItems(MapTree::AvailableMaps).back());
        EXPECT_EQ(std::vector<MapNoticeRecord>{Posted(WM_MAP_MAP_SELECTED, before)}, fresh.RecordedNotices());
        // Not an undoable command, yet the workspace has changed.
        EXPECT_EQ(0, GetWorkspaceHistory().Count());
        EXPECT_TRUE(modified);
    }
}

TEST_F(MapPageLogicTest, CreateNewMapElementCreatesWhatTheUserChose)
{
    struct Case
    {
        const char* what;
        // 0 asks for a layer and 1 for a map. Another number is reported with a message, and an
        // empty list cancels the dialog.
        std::vector<int32_t> choice;
        std::vector<std::string> asked;
        int32_t layers;
        int32_t maps;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"layer", {0}, {"Layer or Map", "Create new layer:Layer", "Set Layer Size:32x32"}, 1, 0, {}},
        {"map", {1}, {"Layer or Map", "Create new map:Map"}, 0, 1, {}},
        {"neither", {2}, {"Layer or Map"}, 0, 0, {"CMainViewMap::CreateNewMapElement() : case not handled yet."}},
        {"cancelled", {}, {"Layer or Map"}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        RemoveAllTileMaps();
        messages.Clear();
        CAnsweringPageLogic fresh;
        fresh.choices.assign(c.choice.begin(), c.choice.end());
        // Answers for both kinds are ready in every case; the list of asked dialogs then proves
        // that only the chosen kind was requested.
        fresh.layerNames = {"Layer"};
        fresh.layerSizes = {{3, 3}};
        fresh.mapNames = {"Map"};
        const int32_t repaintsBefore = fresh.InvalidateCount();
        fresh.CreateNewMapElement();
        EXPECT_EQ(c.asked, fresh.asked);
        EXPECT_EQ(c.layers, GetMapLayerCount());
        EXPECT_EQ(c.maps, GetTileMapCount());
        EXPECT_EQ(c.messages, MessageTexts());
        // Any confirmed choice repaints once, even the one that is not handled. Only cancelling
        // the first dialog leaves the view alone.
        EXPECT_EQ(c.choice.empty() ? 0 : 1, fresh.InvalidateCount() - repaintsBefore);
    }
}

// ---------------------------------------------------------------------------------------------
// Importing tiles

TEST_F(MapPageLogicTest, ImportAsksForPcxPicturesAndCancellingDoesNothing)
{
    // A null path makes the import open the file dialog. No answer is scripted, so the dialog
    // counts as cancelled.
    EXPECT_FALSE(page.ImportTiles(nullptr));
    ASSERT_EQ(1u, dialogs.requests.size());
    EXPECT_EQ("Select picture file(s).", dialogs.requests[0].title);
    EXPECT_NE(std::string::npos, dialogs.requests[0].filter.find("*.pcx"));
    EXPECT_EQ("*.pcx", dialogs.requests[0].initialName);
    // The wait cursor must not start before files have been chosen.
    EXPECT_EQ(0, g_waitBegins);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(page.RecordedNotices().empty());
    EXPECT_FALSE(modified);
}

TEST_F(MapPageLogicTest, ImportedPicturesBecomeTileSetsListedAndSelected)
{
    // The outer list holds one answer per dialog and the inner one the files picked in it, so this
    // is a single dialog with two files.
    dialogs.openAnswers = {{Tiles("tiles128.pcx"), Tiles("tiles256.pcx")}};
    EXPECT_TRUE(page.HandleCommand(kCmdImportTiles));
    ASSERT_EQ(2, GetTileSetCount());
    EXPECT_STREQ("tiles128", GetTileSet(0)->GetName().Text());
    EXPECT_STREQ("tiles256", GetTileSet(1)->GetName().Text());
    EXPECT_EQ(256u, GetTileSet(1)->getWidth());
    // The extra parentheses are needed: without them the macro would take the comma between the
    // two names as the end of its argument.
    EXPECT_EQ((std::vector<std::string>{"tiles128", "tiles256"}), page.TreeItems(MapTree::AvailableTiles));
    EXPECT_EQ(GetTileSet(1), g_currentTileSet);
    // Each picture is selected as it arrives, hence two notices in file order, and the last one
    // stays current.
    const std::vector<MapNoticeRecord> expected = {Posted(WM_MAP_TILESET_SELECTED, 0), Posted(WM_MAP_TILESET_SELECTED, 1)};
    EXPECT_EQ(expected, page.RecordedNotices());
    // One wait cursor covers the whole import instead of one per file, and a depth of zero
    // afterwards shows that it ended.
    EXPECT_EQ(1, g_waitBegins);
    EXPECT_EQ(0, CWaitCursor::Depth());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(modified);
}

TEST_F(MapPageLogicTest, ImportStopsAtTheFirstPictureThatDoesNotLoad)
{
    const std::string rgb = TestDataPath("display/rgb24_3planes.pcx");
    const std::string missing = TestDataPath("tiles/no_such_picture.pcx");
    struct Case
    {
        const char* what;
        std::vector<std::string> files;
        bool result;
        std::vector<std::string> imported;
        std::vector<std::string> messages;
    };
    // The import does not roll back. When the second of three files fails, tiles128 stays,
    // tiles256 is not tried, and the load failure is followed by one general message.
    const Case cases[] = {
        {"a 24-bit picture alone", {rgb}, false, {}, {LoadFailure(rgb), "ERROR : Can't load tiles"}},
        {"the second of three is 24-bit",
         {Tiles("tiles128.pcx"), rgb, Tiles("tiles256.pcx")},
         false,
         {"tiles128"},
         {LoadFailure(rgb), "ERROR : Can't load tiles"}},
        {"a missing file first", {missing, Tiles("tiles128.pcx")}, false, {}, {LoadFailure(missing), "ERROR : Can't load tiles"}},
        {"all good", {Tiles("tiles128_netpbm.pcx")}, true, {"tiles128_netpbm"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllTileSets();
        messages.Clear();
        CMapPageLogic fresh;
        dialogs.openAnswers = {c.files};
        EXPECT_EQ(c.result, fresh.ImportTiles(nullptr));
        std::vector<std::string> names;
        // Registry and tree are compared with the same list, so a tile set that reached only one
        // of them is caught.
        for (int32_t i = 0; i < GetTileSetCount(); ++i) names.push_back(GetTileSet(i)->GetName().Text());
        EXPECT_EQ(c.imported, names);
        EXPECT_EQ(c.imported, fresh.TreeItems(MapTree::AvailableTiles));
        EXPECT_EQ(c.messages, MessageTexts());
        // The wait cursor has to end on the failing path as well.
        EXPECT_EQ(0, CWaitCursor::Depth());
    }
}

TEST_F(MapPageLogicTest, ImportOfAGivenPathAsksNothing)
{
    EXPECT_TRUE(page.ImportTiles(Tiles("tiles256.pcx").c_str()));
    EXPECT_TRUE(dialogs.requests.empty());
    ASSERT_EQ(1, GetTileSetCount());
    EXPECT_EQ(GetTileSet(0), g_currentTileSet);
    // The workspace loader imports this way; the document decides about the modified flag then.
    EXPECT_FALSE(modified);
}

TEST_F(MapPageLogicTest, APictureOfAnImportedFileNameFromAnotherFolderIsRefused)
{
    // The copy has the same file name in another folder. Tile sets are named after the file
    // without its extension, so both pictures would be called tiles128.
    CTestTempDir other;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(Tiles("tiles128.pcx")), QString::fromStdString(other.Path("tiles128.pcx"))));
    // Two separate answers here, one for each of the two imports that follow.
    dialogs.openAnswers = {{Tiles("tiles128.pcx")}, {other.Path("tiles128.pcx")}};
    ASSERT_TRUE(page.ImportTiles(nullptr));
    EXPECT_FALSE(page.ImportTiles(nullptr));
    ASSERT_EQ(1, GetTileSetCount());
    EXPECT_EQ(GetTileSet(0), g_currentTileSet);
    EXPECT_EQ((std::vector<std::string>{"tiles128"}), page.TreeItems(MapTree::AvailableTiles));
    ASSERT_EQ(1u, messages.Count());
    // The message must name both the refused file and the one already imported, since their file
    // names alone look the same.
    EXPECT_NE(std::string::npos, messages.Last().text.find(other.Path("tiles128.pcx")));
    EXPECT_NE(std::string::npos, messages.Last().text.find(Tiles("tiles128.pcx")));
}

TEST_F(MapPageLogicTest, ASelectionLongerThanTheFileNameBufferIsRefusedWithAMessage)
{
    const std::string dir = "/pictures/";
    struct Case
    {
        // In a selection of several files this length includes the closing NUL: 95 letters and
        // ".pcx" make 99 characters. Nine names take 900 places and leave room for the short
        // directory, while ten take 1000 before the directory is counted. For a single file the
        // length excludes the NUL, so 999 just fits and 1000 is one too many.
        size_t nameLength;
        size_t files;
        bool refused;
    };
    // The buffer holds the directory and every name, each followed by a NUL, and a final NUL.
    const Case cases[] = {{100, 9, false}, {100, 10, true}, {1000, 1, true}, {999, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        messages.Clear();
        std::vector<std::string> files;
        for (size_t i = 0; i < c.files; ++i) files.push_back(dir + std::string(c.nameLength - 5, char('a' + i)) + ".pcx");
        if (c.files == 1) files[0] = std::string(c.nameLength - 4, 'p') + ".pcx"; // a full path alone
        dialogs.openAnswers = {files};
        // Every case returns false, since the files do not exist, so the result alone proves
        // nothing. The first message and the wait cursor count tell a refusal from a failed load.
        EXPECT_FALSE(page.ImportTiles(nullptr));
        // Refused before anything loads; otherwise the made-up files fail to load.
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(c.refused, messages.Messages()[0].text.find("1000 characters") != std::string::npos)
            << messages.Messages()[0].text;
        EXPECT_EQ(c.refused ? 0 : 1, g_waitBegins);
        // Set back here because SetUp runs once per test and not once per case.
        g_waitBegins = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Reset

TEST_F(MapPageLogicTest, ResetEmptiesTheEditorInOrder)
{
    ASSERT_TRUE(page.ImportTiles(Tiles("tiles128.pcx").c_str()));
    ASSERT_NE(nullptr, page.CreateNewLayer(std::string("L"), LayerSize{2, 2}));
    ASSERT_NE(nullptr, page.CreateNewMap(std::string("M")));
    // Creating the command is enough to start a snapshot history for "L"; it is never run. It
    // stays alive during the reset, which has to remove that history itself.
    auto stroke = std::make_unique<CApplyBrushCommand>(&page, "L", 1);
    ASSERT_EQ(1u, g_layerSnapshotHistories.Count());
    SelectBrush(0);
    FillLayer(*g_currentBrush, {"AB"});
    page.SetTileSize(64);
    // Set to something other than the starting value, or the check that the reset keeps the grip
    // would prove nothing.
    g_brushGrip = kBrushGripBottomRight;
    page.ClearRecordedNotices();

    page.ResetMapEditor();
    EXPECT_EQ(0, GetTileSetCount());
    EXPECT_EQ(0, GetMapLayerCount());
    EXPECT_EQ(0, GetTileMapCount());
    EXPECT_EQ(nullptr, g_currentTileSet);
    EXPECT_EQ(nullptr, g_activeLayer);
    EXPECT_EQ(nullptr, g_currentMap);
    EXPECT_EQ(kMapElementNone, g_currentElementKind);
    EXPECT_EQ(8, g_tileSize);
    EXPECT_EQ(kBrushGripBottomRight, g_brushGrip); // kept until the program ends
    // The brush is both deselected and emptied, so selecting brush 0 again does not bring back the
    // old cells.
    EXPECT_EQ(nullptr, g_currentBrush);
    EXPECT_EQ(0, g_brushes[0].GetWidth());
    EXPECT_EQ(0u, g_layerSnapshotHistories.Count());
    for (MapTree tree : {MapTree::AvailableLayers, MapTree::AvailableMaps, MapTree::AvailableTiles})
        EXPECT_TRUE(page.TreeItems(tree).empty());
    // The order is part of the check: tile set, layer, map, then tile size. An index of -1 tells
    // listeners that nothing is selected.
    const std::vector<MapNoticeRecord> expected = {Posted(WM_MAP_TILESET_SELECTED, -1), Posted(WM_MAP_LAYER_SELECTED, -1),
                                                   Posted(WM_MAP_MAP_SELECTED, -1), Posted(WM_MAP_TILE_SIZE_CHANGED, 8)};
    EXPECT_EQ(expected, page.RecordedNotices());
}

TEST_F(MapPageLogicTest, AfterResetANewLayerOfAnOldNameStartsWithoutOldStrokes)
{
    CMapLayer* layer = page.CreateNewLayer(std::string("L"), LayerSize{2, 1});
    FillLayer(*layer, {"AB"});
    // The command refers to its layer by name. A history left over from this "L" would therefore
    // be picked up by the new layer of the same name created after the reset.
    ASSERT_EQ(1, GetWorkspaceHistory().Do(new CApplyBrushCommand(&page, "L", 1), 1));
    page.ResetMapEditor();

    layer = page.CreateNewLayer(std::string("L"), LayerSize{2, 1});
    // The cells are changed directly and the command then records the layer as it stands. The two
    // strokes lead from ".." to "C." and on to "CD", so two undos have to arrive at "..".
    FillLayer(*layer, {"C."});
    ASSERT_EQ(1, GetWorkspaceHistory().Do(new CApplyBrushCommand(&page, "L", 1), 1));
    FillLayer(*layer, {"CD"});
    ASSERT_EQ(1, GetWorkspaceHistory().Do(new CApplyBrushCommand(&page, "L", 1), 1));
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    ASSERT_EQ(1, GetWorkspaceHistory().Undo());
    // Back to before the first stroke of this workspace, not to a stroke of the one before.
    EXPECT_EQ("..", Labels(*FindMapLayer("L")));
}

// ---------------------------------------------------------------------------------------------
// The Maps menu

TEST_F(MapPageLogicTest, MenuItemsAreEnabledAndCheckedFromTheEditorState)
{
    struct State
    {
        bool layer;
        bool map;
        int32_t tileSize;
        int32_t grip;
        int32_t mode;
    };
    struct Case
    {
        int32_t command;
        State state;
        bool enabled;
        bool checked;
    };
    // The two states differ in every field, so a check mark that followed the wrong value would
    // show. In the first, paint mode is checked though its item is disabled: the mark follows the
    // mode, while enabling depends on what is selected.
    const State none{false, false, 8, 1, kModePaint};
    const State both{true, true, 16, 2, kModeCut};
    const Case cases[] = {
        {kCmdImportTiles, none, true, false},      {kCmdCreateLayer, none, true, false},
        {kCmdCreateMap, none, true, false},        {kCmdTileSize8, none, true, true},
        {kCmdTileSize16, none, true, false},       {kCmdTileSize16, both, true, true},
        {kCmdTileSize64, both, true, false},       {kCmdMirrorHorizontally, none, true, false},
        {kCmdMirrorVertically, none, true, false}, {kCmdGripCenter, none, true, true},
        {kCmdGripBottomRight, none, true, false},  {kCmdGripBottomRight, both, true, true},
        {kCmdPaintMode, none, false, true},        {kCmdPaintMode, both, true, false},
        {kCmdCutMode, both, true, true},           {kCmdClearMode, both, true, false},
        {kCmdChangeLayerSize, none, false, false}, {kCmdChangeLayerSize, both, true, false},
        {kCmdViewMapPalette, none, false, false},  {kCmdViewMapPalette, both, true, false},
    };
    AddLayer("L");
    ASSERT_NE(nullptr, page.CreateNewMap(std::string("M")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The globals are written directly to skip the setters and their notices.
        g_activeLayer = c.state.layer ? GetMapLayer(0) : nullptr;
        g_currentMap = c.state.map ? GetTileMap(0) : nullptr;
        g_tileSize = c.state.tileSize;
        g_brushGrip = c.state.grip;
        // The mode belongs to the page and is set through its command. That has to work without a
        // layer or map too, although the menu item is disabled then.
        page.HandleCommand(c.state.mode == kModeCut ? kCmdCutMode : kCmdPaintMode);
        // Both start as the opposite of what is expected, so an output that UpdateCommand leaves
        // unset fails the test.
        bool enabled = !c.enabled;
        bool checked = !c.checked;
        ASSERT_TRUE(page.UpdateCommand(c.command, &enabled, &checked));
        EXPECT_EQ(c.enabled, enabled);
        EXPECT_EQ(c.checked, checked);
    }
}

TEST_F(MapPageLogicTest, CommandsThatAreNotMapsCommandsAreLeftToOthers)
{
    for (int32_t command : {0, 57643, 57644, 104, 106, 110, 32778, 32784}) {
        SCOPED_TRACE(command);
        bool enabled = false;
        bool checked = true;
        // False from both calls tells the caller to offer the command elsewhere.
        EXPECT_FALSE(page.UpdateCommand(command, &enabled, &checked));
        EXPECT_FALSE(page.HandleCommand(command));
    }
}

TEST_F(MapPageLogicTest, MenuCommandsChangeTheEditor)
{
    struct Case
    {
        int32_t command;
        int32_t tileSize;
        int32_t grip;
        int32_t mode;
        std::vector<MapNoticeRecord> notices;
    };
    // The cases share one page, and each row lists the complete state after its command. Tile
    // size, grip and mode therefore also have to stay put when another command runs. Only a tile
    // size command posts a notice.
    const Case cases[] = {
        {kCmdTileSize16, 16, 1, kModePaint, {Posted(WM_MAP_TILE_SIZE_CHANGED, 16)}},
        {kCmdTileSize32, 32, 1, kModePaint, {Posted(WM_MAP_TILE_SIZE_CHANGED, 32)}},
        {kCmdTileSize64, 64, 1, kModePaint, {Posted(WM_MAP_TILE_SIZE_CHANGED, 64)}},
        {kCmdTileSize8, 8, 1, kModePaint, {Posted(WM_MAP_TILE_SIZE_CHANGED, 8)}},
        {kCmdGripTopLeft, 8, 0, kModePaint, {}},
        {kCmdGripBottomRight, 8, 2, kModePaint, {}},
        {kCmdGripCenter, 8, 1, kModePaint, {}},
        {kCmdClearMode, 8, 1, kModeClear, {}},
        {kCmdCutMode, 8, 1, kModeCut, {}},
        {kCmdPaintMode, 8, 1, kModePaint, {}},
        {kCmdViewMapPalette, 8, 1, kModePaint, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        page.ClearRecordedNotices();
        EXPECT_TRUE(page.HandleCommand(c.command));
        EXPECT_EQ(c.tileSize, g_tileSize);
        EXPECT_EQ(c.grip, g_brushGrip);
        EXPECT_EQ(c.mode, page.GetMapViewMode());
        EXPECT_EQ(c.notices, page.RecordedNotices());
    }
}

TEST_F(MapPageLogicTest, AModeChangeDropsTheBrushButTheSameModeKeepsIt)
{
    SelectBrush(0);
    FillLayer(*g_currentBrush, {"AB"});
    // The page starts in paint mode, so this command changes nothing and the brush survives.
    page.HandleCommand(kCmdPaintMode);
    EXPECT_EQ(&g_brushes[0], g_currentBrush);
    page.HandleCommand(kCmdClearMode);
    EXPECT_EQ(nullptr, g_currentBrush);
    // Leaving the mode empties the brush as well as deselecting it.
    EXPECT_EQ(0, g_brushes[0].GetWidth());
}

TEST_F(MapPageLogicTest, MirrorCommandsFlipTheCurrentBrush)
{
    struct Case
    {
        int32_t command;
        std::vector<std::string> brush;
        const char* labels;
        bool mirrorX;
        bool mirrorY;
    };
    // In the last case the empty cell ends up at (0, 0), so the mirror bit checked there is that
    // of an empty cell.
    const Case cases[] = {
        {kCmdMirrorHorizontally, {"AB", "CD"}, "BA/DC", true, false},
        {kCmdMirrorVertically, {"AB", "CD"}, "CD/AB", false, true},
        {kCmdMirrorHorizontally, {"A."}, ".A", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        SelectBrush(0);
        // Filling again gives each case cells without the mirror bits left by the one before.
        FillLayer(*g_currentBrush, c.brush);
        const int32_t repaints = page.InvalidateCount();
        EXPECT_TRUE(page.HandleCommand(c.command));
        EXPECT_EQ(c.labels, Labels(*g_currentBrush));
        EXPECT_EQ(c.mirrorX, g_currentBrush->GetCell(0, 0).MirrorX());
        EXPECT_EQ(c.mirrorY, g_currentBrush->GetCell(0, 0).MirrorY());
        EXPECT_EQ(1, page.InvalidateCount() - repaints);
    }
    SelectBrush(-1);
    EXPECT_TRUE(page.HandleCommand(kCmdMirrorVertically)); // nothing to flip, nothing breaks
}

TEST_F(MapPageLogicTest, ChangeLayerSizeAsksWithTheActiveLayersSizeAndRecordsTheChange)
{
    struct Case
    {
        const char* what;
        // Holds at most one answer; an empty list cancels the dialog.
        std::vector<std::pair<LayerSize, int32_t>> answer;
        bool active;
        std::vector<std::string> asked;
        const char* labels;
        int32_t recorded;
    };
    // Anchor 8 keeps the old cells at the bottom right, so going from 2x2 to 3x3 adds a line above
    // and a column at the left. Without an active layer the dialog is not even opened, and the
    // queued answer stays unused.
    const Case cases[] = {
        {"grown at the bottom right", {{{3, 3}, 8}}, true, {"Canvas Size:2x2"}, ".../.AB/.CD", 1},
        {"cancelled", {}, true, {"Canvas Size:2x2"}, "AB/CD", 0},
        {"no active layer", {{{3, 3}, 8}}, false, {}, "AB/CD", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
        CMapLayer* layer = AddLayer("L", {"AB", "CD"});
        // Removing the layers above leaves none active and AddLayer does not select the new one,
        // so it has to be selected here.
        if (c.active) page.SelectLayer(0);
        page.asked.clear();
        page.canvasSizes.assign(c.answer.begin(), c.answer.end());
        // The command counts as handled even when it is cancelled or has no layer to work on; the
        // history count shows whether anything was done.
        EXPECT_TRUE(page.HandleCommand(kCmdChangeLayerSize));
        EXPECT_EQ(c.asked, page.asked);
        EXPECT_EQ(c.labels, Labels(*layer));
        EXPECT_EQ(c.recorded, GetWorkspaceHistory().Count());
    }
}

} // namespace
