/*
 * Checks what a plugin sees of the editor's data through CPluginHost. The fixture fills the global
 * registries of tile sets, layers and maps, and a reader plugin writes all it can fetch to a text
 * file that is compared with an expected listing. The same export is run in this process and in a
 * child, and both files have to agree. Two tests call the host directly, for a picture that can no
 * longer be found and for a record whose name is already set. The registries outlive a test, so
 * TearDown has to empty them.
 */
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/test_seams.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "plugins/plugin_host.h"
#include "plugins/plugin_loader.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

// A workspace in the editor's registries: a real tile picture and one that is missing, three layers
// (two called "ground"), a map with two fields (offset, hidden and dangling entries) and a map left
// as new.
class PluginHostTest : public ::testing::Test, protected CTestServices
{
protected:
    // A failed ASSERT in here skips the test body, but TearDown still runs and so has to cope with
    // a workspace that is only half built.
    void SetUp() override
    {
        sdm_cTestSeams::Reset();
        display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
        ASSERT_TRUE(display->attach(&window));
        // Loaded pictures are looked up again through the search directories, so the host can
        // serve tiles128.pcx only while this directory is listed.
        ASSERT_TRUE(watchList.AddSearchDirectory(CStringBuf(TestDataPath("tiles/").c_str())));

        auto* tiles = new CTileSet;
        ASSERT_TRUE(tiles->Load(TestDataPath("tiles/tiles128.pcx").c_str()));
        ASSERT_TRUE(AddTileSet(tiles, true));
        // Becomes tile set 1, which the host has to refuse, though a cell of the first layer
        // refers to it.
        auto* gone = new CTileSet;
        ASSERT_TRUE(gone->MakeMissing("gone.pcx"));
        ASSERT_TRUE(AddTileSet(gone, true));

        AddLayer("ground", 3, {{0, CMapCell::Block(0, 8, 16)}, {2, Mirrored(CMapCell::Block(0, 120, 0), true, false)},
                               {4, Mirrored(CMapCell::Block(1, 0, 8), false, true)}});
        AddLayer("trees", 2, {{1, CMapCell::Block(0, 40, 40)}});
        AddLayer("ground", 1, {{0, CMapCell::Block(0, 0, 0)}});

        auto* world = new CTileMap;
        world->SetName("world");
        // Field 0 is there without being appended, as a new map starts with one field; the map
        // called "fresh" is listed with that single empty field.
        world->GetField(0)->AddEntry(true, 0, 0, "ground");
        world->GetField(0)->AddEntry(false, 8, -16, "trees");
        auto* upper = new CMapField;
        // No layer has this name. The entry must still be listed with its name, since entries hold
        // names and not layers.
        upper->AddEntry(true, 4, 4, "nothing");
        ASSERT_TRUE(world->AppendField(upper, true));
        ASSERT_TRUE(AddTileMap(world, true));
        auto* fresh = new CTileMap;
        fresh->SetName("fresh");
        ASSERT_TRUE(AddTileMap(fresh, true));
    }
    // Empties the registries from maps through layers to tile sets, so that what refers to
    // something goes before what it refers to. The display goes last, before the seams are reset.
    void TearDown() override
    {
        RemoveAllTileMaps();
        RemoveAllMapLayers();
        RemoveAllTileSets();
        UnloadPlugin();
        display.reset();
        sdm_cTestSeams::Reset();
    }

    // Toggles instead of setting, so it gives the wanted mirroring only for cells that start
    // unmirrored, as those from CMapCell::Block do here.
    static CMapCell Mirrored(CMapCell cell, bool x, bool y)
    {
        if (x) cell.ToggleMirrorX();
        if (y) cell.ToggleMirrorY();
        return cell;
    }
    // A layer of width x 2 cells, empty but for the cells given by their index line by line.
    void AddLayer(const char* name, int32_t width, const std::vector<std::pair<int, CMapCell>>& cells)
    {
        // An ASSERT that fails in this helper leaves only the helper; SetUp goes on with its next
        // call, though the test is already marked as failed.
        auto* layer = new CMapLayer;
        ASSERT_TRUE(layer->SetName(name));
        ASSERT_TRUE(layer->Resize(width, 2, 0));
        for (const auto& [index, cell] : cells) ASSERT_TRUE(layer->SetCell(index % width, index / width, cell));
        ASSERT_TRUE(AddMapLayer(layer, true));
    }

    // Declared before the display that is attached to it, so the window is destroyed after the
    // display even without the reset in TearDown.
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    std::unique_ptr<sdm_cDisplayDx> display;
    CTestTempDir temp;
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so callers cannot tell it from an empty
    // file.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hash the reader plugin writes of a picture's pixels.
std::string PixelHash(const sdm_cPicture& picture)
{
    // Each pixel enters as sum * 31 + value, wrapping in unsigned arithmetic: pixels 1 and 2 give
    // 33, printed as 00000021. Rows are found by the pitch while only width pixels are read, so
    // padding at the end of a row does not count.
    unsigned sum = 0;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) sum = sum * 31 + picture.pixels[y * picture.pitch + x];
    char text[16];
    std::snprintf(text, sizeof text, "%08X", sum);
    return text;
}

TEST_F(PluginHostTest, APluginReadsTheWholeWorkspaceThroughTheNineRoutines)
{
    const std::string target = temp.Path("seen.txt");
    std::string reader = QM_TEST_PLUGIN_DIR;
    reader += "readers/host_reader.so";
    // With the target given, the export needs no save dialog.
    ASSERT_TRUE(ExportWithPlugin(reader.c_str(), target.c_str()));

    // The expected numbers come from the loaded picture itself, so the listing follows the test
    // picture and not constants copied from it.
    const sdm_cPicture picture = GetTileSet(0)->getPicture();
    char tileSetLine[512];
    std::snprintf(tileSetLine, sizeof tileSetLine, "tileset 0 %s %dx%d pitch %d palette %d first %06X last %06X pixels %s\n",
                  TestDataPath("tiles/tiles128.pcx").c_str(), picture.width, picture.height, picture.pitch,
                  picture.paletteCount, picture.palette[0], picture.palette[picture.paletteCount - 1],
                  PixelHash(picture).c_str());
    // Each list is also asked for index -1 and for the index just past its end, and both must be
    // refused. A cell reads as tile set, then source x and y, so "0:120,0h" is block 120,0 of set
    // 0 mirrored in x, "v" marks y, "." is an empty cell and "/" parts the lines.
    std::string expected = "tilesets 2\n"
                           "tileset -1 refused kept\n";
    expected += tileSetLine;
    expected += "tileset 1 refused kept\n" // the missing picture
                "tileset 2 refused kept\n"
                "layers 3\n"
                "layer -1 refused kept\n"
                "layer 0 ground 3x2 0:8,16 . 0:120,0h/. 1:0,8v .\n"
                "  by name ground 1x2 0:0,0/.\n" // the later of two layers of one name
                "layer 1 trees 2x2 . 0:40,40/. .\n"
                "  by name trees 2x2 . 0:40,40/. .\n"
                "layer 2 ground 1x2 0:0,0/.\n"
                "  by name ground 1x2 0:0,0/.\n"
                "layer 3 refused kept\n"
                "by name unknown refused, no text refused\n"
                "maps 2\n"
                "map -1 refused kept\n"
                "map 0 world fields 2\n"
                "  field -1 refused kept\n"
                "  field 0 entries 2\n"
                "    entry 0 visible 1 at 0,0 layer ground\n"
                "    entry 1 visible 0 at 8,-16 layer trees\n"
                "    entry 2 refused kept\n"
                "  field 1 entries 1\n"
                "    entry 0 visible 1 at 4,4 layer nothing\n"
                "    entry 1 refused kept\n"
                "  field 2 refused kept\n"
                "map 1 fresh fields 1\n"
                "  field -1 refused kept\n"
                "  field 0 entries 0\n"
                "    entry 0 refused kept\n"
                "  field 1 refused kept\n"
                "map 2 refused kept\n"
                "unknown map refused\n";
    EXPECT_EQ(ReadFile(target), expected);
    // Refusing a request must stay silent towards the user.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(PluginHostTest, TheChildProcessWritesWhatAnExportInThisProcessWrites)
{
    const std::string reader = std::string(QM_TEST_PLUGIN_DIR) + "readers/host_reader.so";
    const std::string here = temp.Path("here.txt"), child = temp.Path("child.txt");
    QmPlugin::CQMPluginDescriptor* descriptor = LoadPlugin(reader.c_str());
    ASSERT_NE(descriptor, nullptr);
    ASSERT_TRUE(RunPluginExport(descriptor, here.c_str()));
    // The plugin is unloaded first, so the second export starts from nothing loaded in this
    // process.
    UnloadPlugin();
    ASSERT_TRUE(ExportWithPlugin(reader.c_str(), child.c_str()));
    // Makes sure that there is real content: two empty files would also compare equal.
    EXPECT_NE(ReadFile(here).find("layer 1 trees 2x2"), std::string::npos);
    EXPECT_EQ(ReadFile(child), ReadFile(here));
}

TEST_F(PluginHostTest, APictureTheSearchDirectoriesNoLongerFindIsRefused)
{
    // Takes the place of the fixture's list while the scope lasts. The tile set is still
    // registered and loaded, so the refusal comes from the search alone.
    CFileWatchList emptyList; // no search directory finds tiles128.pcx
    CScopedFileWatchList scope(&emptyList);
    CPluginHost host;
    QmPlugin::CQMTileSetInfo info{};
    EXPECT_FALSE(host.GetTileSetInfo(0, &info));
    // A refused request must not leave a path behind in the record.
    EXPECT_EQ(info.filePath.Text(), nullptr);
}

TEST_F(PluginHostTest, TheHostReplacesTheTextOfTheRecordsName)
{
    CPluginHost host;
    QmPlugin::CQMLayerInfo info{};
    // The old name is longer than "trees", so text that was overwritten in place without a new end
    // would show its remainder.
    ASSERT_TRUE(info.name.Assign("a much longer name the plugin had put there"));
    ASSERT_TRUE(host.GetLayerInfo(1, &info));
    EXPECT_STREQ(info.name.Text(), "trees");
    EXPECT_EQ(info.lines[0][1].SourceX(), 40u);
}

} // namespace
