// How the Tiled exporter lays an entry's layer into its map, checked against Tiled's own renderer:
// every layer of the map's size, cells at the entry's offset in whole blocks, the rest of the
// offset as the layer's pixel offset, and what the editor does not draw left out.
#include "tests/exporters/tiled_comparison.h"
#include "tests/exporters/tmx_file.h"
#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace qmws;

struct LayerCase
{
    std::string name;
    int offsetX, offsetY;
};
struct MapCase
{
    std::string what, map, file;
    std::vector<std::vector<Entry>> fields;
    std::vector<LayerCase> layers; // what the TMX holds, in order
};

// A (3x2) and B (2x2) show blocks of tiles.pcx, none empty; Ground (2x1) sits under the others.
std::string Layers()
{
    return I32(3) +
           Layer("A", 3, 2,
                 {Block(0, 0, 0), Block(0, 8, 0, true), Block(0, 16, 8), Block(0, 64, 64), Block(0, 72, 64, false, true),
                  Block(0, 80, 64)}) +
           Layer("B", 2, 2, {Block(0, 40, 40), Block(0, 48, 40), Block(0, 40, 48, true, true), Block(0, 48, 48)}) +
           Layer("Ground", 2, 1, {Block(0, 120, 120), Block(0, 128, 120)});
}

const std::vector<MapCase>& Cases()
{
    static const std::vector<MapCase> cases = {
        {"a layer narrower and lower than its map at a whole-block offset", "Narrow", "level.tmx",
         {{{true, 0, 0, "A"}, {true, 16, 8, "B"}}}, {{"A", 0, 0}, {"B", 0, 0}}},
        {"offsets to the right and down, not whole blocks", "RightDown", "level-RightDown.tmx",
         {{{true, 0, 0, "A"}}, {{true, 13, 5, "B"}, {true, 3, 9, "Ground"}}},
         {{"A", 0, 0}, {"B", 5, 5}, {"Ground", 3, 1}}},
        {"offsets to the left and up, not whole blocks", "LeftUp", "level-LeftUp.tmx",
         {{{true, 0, 0, "A"}, {true, -3, -13, "B"}, {true, -9, 12, "Ground"}}},
         {{"A", 0, 0}, {"B", -3, -5}, {"Ground", -1, 4}}},
        // Entries that lie wholly left of or above the map, however far, show nothing of it.
        {"entries far outside the map", "Far", "level-Far.tmx",
         {{{true, -2147483647, 0, "B"}, {true, 0, 0, "A"}, {false, 0, -2147483647, "B"}, {true, 2, -2147483647, "A"}}},
         {{"A", 0, 0}}},
        {"entries that end at the map's left or top edge, or one pixel past it", "Edges", "level-Edges.tmx",
         {{{true, 0, 0, "A"}, {true, -16, 0, "B"}, {true, 0, -16, "B"}, {true, -15, 0, "B"}, {true, 8, -15, "B"}}},
         {{"A", 0, 0}, {"B", -7, 0}, {"B", 0, -7}}},
    };
    return cases;
}

std::string Workspace()
{
    std::string maps = I32(int32_t(Cases().size()));
    for (const MapCase& c : Cases()) maps += Map(c.map, c.fields, 0, 0);
    return File({Chunk(kDirectories, I32(0)), Chunk(kTileSets, I32(1) + Str("tiles.pcx")), Chunk(kLayers, Layers()),
                 Chunk(kMaps, maps)});
}

TEST(TmxLayers, EachLayerHasTheMapsSizeAndTiledDrawsItAsTheEditorDoes)
{
    if (!HasTiledRenderer()) GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
    CTestTempDir dir;
    std::filesystem::copy_file(TestDataPath("tiles/tiles256.pcx"), dir.Path("tiles.pcx"));
    const std::string workspace = dir.WriteFile("level.qmws", Workspace());
    std::filesystem::create_directory(dir.Path("out"));
    const ToolRun run = RunQmTool({"export", workspace, "--plugin", "tmx", "-o", dir.Path("out/level.tmx")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const MapCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::string tmxPath = dir.Path("out/" + c.file);
        TmxFile tmx;
        ASSERT_TRUE(tmx.Read(tmxPath));
        ASSERT_EQ(tmx.layers.size(), c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "layer " << i);
            EXPECT_EQ(tmx.layers[i].name, c.layers[i].name);
            EXPECT_EQ(tmx.layers[i].offsetX, c.layers[i].offsetX);
            EXPECT_EQ(tmx.layers[i].offsetY, c.layers[i].offsetY);
        }
        ExpectTiledDrawsAsTheEditor(tmxPath, workspace, c.map, dir.Path());
    }
}

} // namespace
