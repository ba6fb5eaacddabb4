#include "tests/exporters/tiled_comparison.h"
#include "tests/exporters/tmx_file.h"
#include "tests/exporters/tmx_test_workspace.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

constexpr uint32_t kH = 0x80000000u, kV = 0x40000000u; // Tiled's flip flags

// The maps of TmxTestWorkspace and the files the export of level.qmws to out/level.tmx gives them.
struct MapFile
{
    const char* map;
    const char* file;
};
const MapFile kMapFiles[] = {
    {"World", "level.tmx"}, {"Cave/Deeper down", "level-Cave_Deeper_down.tmx"}, {"Corner", "level-Corner.tmx"}};

ToolRun Export(const std::string& workspace, const std::string& target)
{
    return RunQmTool({"export", workspace, "--plugin", "tmx", "-o", target});
}

// level.qmws exported to out/level.tmx.
class TmxExport : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(out);
        run = Export(workspace.path, out + "/level.tmx");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    TmxTestWorkspace workspace;
    const std::string out = workspace.dir.Path("out");
    ToolRun run;
};

TEST_F(TmxExport, TiledsRendererDrawsEveryMapAsTheEditorDoes)
{
    if (!HasTiledRenderer()) GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
    // Tiled cannot show the block off the 8-pixel grid: the editor's drawing without it is what it
    // must match.
    for (const MapFile& m : kMapFiles) {
        SCOPED_TRACE(m.map);
        ExpectTiledDrawsAsTheEditor(out + "/" + m.file, workspace.tiledViewPath, m.map, workspace.dir.Path());
    }
}

TEST(TmxExportSample, TheEditorDrawsTheOffGridBlockTiledCannotShow)
{
    // Guards the comparison of Tiled's rendering: the editor does draw the block Tiled leaves out.
    TmxTestWorkspace workspace;
    const QImage withBlock = EditorRendering(workspace.path, "World", workspace.dir.Path("with.png"));
    const QImage without = EditorRendering(workspace.tiledViewPath, "World", workspace.dir.Path("without.png"));
    ASSERT_EQ(withBlock.size(), without.size());
    EXPECT_NE(withBlock, without);
}

TEST_F(TmxExport, WritesOneOrthogonalMapOfEightPixelTilesPerMapWithItsSizeInBlocks)
{
    struct Case { MapFile map; int width, height; };
    // World's widest entry is Ground at 9 pixels (one block, truncated) + 4; Cave's the hidden
    // Ground at 16 + 4; Corner's offsets count toward zero.
    const Case cases[] = {{kMapFiles[0], 5, 5}, {kMapFiles[1], 6, 4}, {kMapFiles[2], 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map.map);
        TmxFile tmx;
        ASSERT_TRUE(tmx.Read(out + "/" + c.map.file));
        EXPECT_EQ(tmx.orientation, "orthogonal");
        EXPECT_EQ(tmx.tileWidth, 8);
        EXPECT_EQ(tmx.tileHeight, 8);
        EXPECT_EQ(tmx.width, c.width);
        EXPECT_EQ(tmx.height, c.height);
    }
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"level.tmx", "level-Cave_Deeper_down.tmx", "level-Corner.tmx",
                                            "level-tiles.png", "level-land_scape.png"}));
}

TEST_F(TmxExport, EmbedsEveryTileSetAsEightPixelTilesOfAPngWithBlackTransparent)
{
    struct Case { uint32_t firstId; int tileCount, columns; const char* image; int width, height; };
    const Case cases[] = {{1, 1024, 32, "level-tiles.png", 256, 256}, {1025, 512, 32, "level-land_scape.png", 256, 128}};
    for (const MapFile& m : kMapFiles) {
        TmxFile tmx;
        ASSERT_TRUE(tmx.Read(out + "/" + m.file));
        ASSERT_EQ(tmx.tileSets.size(), std::size(cases)) << m.map;
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << m.map << ", tile set " << i);
            const Case& c = cases[i];
            const TmxFile::TileSet& t = tmx.tileSets[i];
            EXPECT_EQ(t.firstId, c.firstId);
            EXPECT_EQ(t.tileWidth, 8);
            EXPECT_EQ(t.tileHeight, 8);
            EXPECT_EQ(t.tileCount, c.tileCount);
            EXPECT_EQ(t.columns, c.columns);
            EXPECT_EQ(t.imageSource, c.image);
            EXPECT_EQ(t.transparent, "000000");
            EXPECT_EQ(t.imageWidth, c.width);
            EXPECT_EQ(t.imageHeight, c.height);
            const QImage png(QString::fromStdString(out + "/" + c.image));
            EXPECT_EQ(png.size(), QSize(c.width, c.height));
        }
    }
}

TEST_F(TmxExport, WritesEveryEntryWithALayerAsATileLayerOfTheMapsSizeInFieldThenEntryOrder)
{
    // The layer's pixel offset is what is left of the entry's offset after whole blocks, counted
    // toward zero as the editor counts the map's size.
    struct LayerCase { const char* name; int x, y; bool visible; };
    struct Case { MapFile map; int width, height; std::vector<LayerCase> layers; };
    // The entries naming "Nowhere" and no layer at all are left out.
    const Case cases[] = {
        {kMapFiles[0], 5, 5,
         {{"Ground", 0, 0, true}, {"Rocks & <trees>", 5, 3, true}, {"Clouds", 0, 0, false}, {"Clouds", -3, -5, true},
          {"Ground", 1, 1, true}}},
        {kMapFiles[1], 6, 4, {{"Clouds", 0, 0, true}, {"Ground", 0, 0, false}, {"Rocks & <trees>", 0, 0, true}}},
        {kMapFiles[2], 1, 2, {{"Clouds", -3, -5, true}}},
    };
    for (const Case& c : cases) {
        TmxFile tmx;
        ASSERT_TRUE(tmx.Read(out + "/" + c.map.file));
        ASSERT_EQ(tmx.layers.size(), c.layers.size()) << c.map.map;
        for (size_t i = 0; i < c.layers.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.map.map << ", layer " << i);
            const LayerCase& expected = c.layers[i];
            const TmxFile::Layer& l = tmx.layers[i];
            EXPECT_EQ(l.name, expected.name);
            EXPECT_EQ(l.width, c.width);
            EXPECT_EQ(l.height, c.height);
            EXPECT_EQ(l.offsetX, expected.x);
            EXPECT_EQ(l.offsetY, expected.y);
            EXPECT_EQ(l.visible, expected.visible);
            EXPECT_EQ(l.encoding, "csv");
            EXPECT_EQ(l.cells.size(), size_t(c.width * c.height));
        }
    }
}

TEST_F(TmxExport, WritesCellsAsGlobalIdsWithTiledsFlipFlagsWhereTheEntryPlacesThem)
{
    TmxFile tmx;
    ASSERT_TRUE(tmx.Read(out + "/level.tmx"));
    ASSERT_GE(tmx.layers.size(), 2u);
    // tiles.pcx has 32 blocks a line from id 1, "land scape.pcx" 32 a line from id 1025. World is
    // 5x5 blocks; Ground (4x3) lies at its top-left corner.
    const std::vector<uint32_t> ground = {
        1,                              2 | kH,       1025 + 32 + 8, (1 + 2 * 32 + 3) | kV, 0,
        (1025 + 8 * 32 + 16) | kH | kV, 0,            1024,          1025 + 15 * 32 + 25,   0,
        1 + 5 * 32 + 5,                 (1025 + 32 + 1) | kH, 0,     (1 + 32 + 2) | kH,     0,
        0, 0, 0, 0, 0,
        0, 0, 0, 0, 0};
    // Rocks (3x2) at 13,3: one block right and 5,3 pixels more. Off the grid, outside its picture,
    // of a tile set that does not exist: all left empty.
    const std::vector<uint32_t> rocks = {0, 1025 | kV, 0, 0, 0,
                                         0, 0, (1025 + 15 * 32 + 31) | kH, 16, 0,
                                         0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0};
    EXPECT_EQ(tmx.layers[0].cells, ground);
    EXPECT_EQ(tmx.layers[1].cells, rocks);
    // One warning line for each map that has such cells (Rocks is in both), naming the count. In
    // Cave, Rocks lies a block left of the map, with its cell of a missing tile set: that cell is
    // not part of the map and is not counted.
    const std::string warning = "cells left empty";
    size_t lines = 0;
    for (size_t at = run.err.find(warning); at != std::string::npos; at = run.err.find(warning, at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << run.err;
    EXPECT_NE(run.err.find("map World: 3 cells left empty"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("map Cave/Deeper down: 2 cells left empty"), std::string::npos) << run.err;
}

} // namespace
