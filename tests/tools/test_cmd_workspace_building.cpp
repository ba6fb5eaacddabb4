// Maps and hotspots from scripts: qmtool tiles imports tile pictures into a workspace, qmtool paint
// paints layers with brushes captured from them, qmtool map stacks layers into a map and qmtool
// hotspot adds a hotspot to an animation's frames and anchors them on it. What they make is read
// back with qmtool info and drawn with qmtool render; what they refuse leaves the file as it was.
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives each test a scratch directory of its own with a tile picture and a sprite sheet. The
// workspace is only a path at first: the first command that succeeds in writing to it creates the
// file.
class QmToolWorkspaceBuilding : public ::testing::Test
{
protected:
    QmToolWorkspaceBuilding()
    {
        std::filesystem::copy_file(TestDataPath("tiles/tiles128.pcx"), dir.Path("grass.pcx"));
        std::filesystem::copy_file(TestDataPath("spriteeditor/wizard_bob.png"), dir.Path("wizard_bob.png"));
    }

    ToolRun Succeed(const std::vector<std::string>& args)
    {
        const ToolRun run = RunQmTool(args);
        // A failing command is recorded with its error output and the test goes on, since the
        // ASSERT macros can't be used in a function that returns a value.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    // A 4x3 layer Ground with the picture's blocks (1,0) and (2,0) at cells (1,1) and (2,1), and
    // block (0,1) at cell (3,2); a map World of it alone.
    void BuildMap()
    {
        // The order matters: paint takes its blocks from an imported tile picture, and map accepts
        // only layers that exist.
        Succeed({"tiles", workspace, dir.Path("grass.pcx")});
        // A brush is given in pixels as left, top, right, bottom, with the last two exclusive.
        // 8,0,24,8 is 16x8 pixels, so it holds two blocks; put down at cell 1,1 it fills the cells
        // (1,1) and (2,1).
        Succeed({"paint", workspace, "Ground", "--size", "4x3", "--brush", "8,0,24,8", "--at", "1,1", "--brush",
                 "0,8,8,16", "--at", "3,2"});
        Succeed({"map", workspace, "World", "--layers", "Ground"});
    }

    QImage Render(const std::vector<std::string>& what, const std::string& name)
    {
        std::vector<std::string> args{"render", workspace};
        args.insert(args.end(), what.begin(), what.end());
        args.insert(args.end(), {"-o", dir.Path(name)});
        Succeed(args);
        // Brought to one format, because QImage takes images of different formats as unequal even
        // when they look the same.
        return QImage(QString::fromStdString(dir.Path(name))).convertToFormat(QImage::Format_RGB32);
    }

    CTestTempDir dir;
    // Initialised from dir, so it has to be declared after it.
    const std::string workspace = dir.Path("level.qmws");
};

TEST_F(QmToolWorkspaceBuilding, PaintedLayersAndMapsAreSavedAndDrawn)
{
    BuildMap();
    const std::string info = Succeed({"info", workspace}).out;
    EXPECT_NE(info.find("Tile sets: 1\n  0: grass.pcx  "), std::string::npos) << info;
    EXPECT_NE(info.find("Layers: 1\n  0: Ground  4x3  non-empty cells 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Maps: 1\n  0: World  fields 1  active field 0 entry 0\n    field 0: entries 1\n"
                        "      0: visible  at 0,0  layer Ground\n"),
              std::string::npos)
        << info;

    // Each painted cell shows the picture's block the brush took there; the others stay black.
    Succeed({"pcx", dir.Path("grass.pcx"), "-o", dir.Path("picture.png")});
    // The expected pixels come from the tool's own conversion of the picture, so the comparison is
    // about which block lands in which cell.
    const QImage picture = QImage(QString::fromStdString(dir.Path("picture.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage map = Render({"--map", "World"}, "world.png");
    // 4x3 cells of 8x8 pixels. The size is asserted first because QImage::copy fills whatever lies
    // outside the image instead of failing.
    ASSERT_EQ(map.size(), QSize(32, 24));
    struct Block { int column, line, sourceX, sourceY; };
    // The last one, for example, compares the map at pixel 24,16, which is cell (3,2), with the
    // picture at 0,8.
    for (const Block b : {Block{1, 1, 8, 0}, Block{2, 1, 16, 0}, Block{3, 2, 0, 8}})
        EXPECT_EQ(map.copy(b.column * 8, b.line * 8, 8, 8), picture.copy(b.sourceX, b.sourceY, 8, 8)) << b.column;
    QImage empty(8, 8, QImage::Format_RGB32);
    empty.fill(Qt::black);
    EXPECT_EQ(map.copy(0, 0, 8, 8), empty);
    EXPECT_EQ(Render({"--layer", "Ground"}, "ground.png"), map) << "the map shows its one layer as it is";

    // Painting again changes only the cells painted.
    Succeed({"paint", workspace, "Ground", "--brush", "0,8,8,16", "--at", "0,0"});
    const QImage repainted = Render({"--map", "World"}, "world2.png");
    EXPECT_EQ(repainted.copy(0, 0, 8, 8), picture.copy(0, 8, 8, 8));
    EXPECT_EQ(repainted.copy(8, 8, 24, 16), map.copy(8, 8, 24, 16));
}

TEST_F(QmToolWorkspaceBuilding, MapsStackLayersFirstAtTheBottom)
{
    BuildMap();
    Succeed({"paint", workspace, "Top", "--size", "2x2", "--brush", "0,8,8,16", "--at", "1,1"});
    Succeed({"map", workspace, "Stack", "--layers", "Ground", "Top@8,0"});
    const std::string info = Succeed({"info", workspace}).out;
    // The offset after @ is in pixels, and a layer without one lies at 0,0. The active entry is
    // the last one stacked, so it is 1 here and 0 in World.
    EXPECT_NE(info.find("  1: Stack  fields 1  active field 0 entry 1\n    field 0: entries 2\n"
                        "      0: visible  at 0,0  layer Ground\n      1: visible  at 8,0  layer Top\n"),
              std::string::npos)
        << info;
    // Top's block lands one cell right of its place in the layer, over Ground's cell (2,1).
    const QImage stack = Render({"--map", "Stack"}, "stack.png");
    const QImage world = Render({"--map", "World"}, "world.png");
    ASSERT_EQ(stack.size(), world.size());
    // Top's cell (1,1) starts at pixel 8,8 of the layer; moved by 8,0 it lands at 16,8.
    EXPECT_EQ(stack.copy(16, 8, 8, 8), world.copy(24, 16, 8, 8)) << "block (0,1) of the picture, as at cell (3,2)";
    // Top's empty cell (0,1) lies here, so Ground's block has to show through it.
    EXPECT_EQ(stack.copy(8, 8, 8, 8), world.copy(8, 8, 8, 8));
}

TEST_F(QmToolWorkspaceBuilding, HotspotsAreAddedToEveryFrameAndAnchored)
{
    Succeed({"sheet", dir.Path("wizard_bob.png"), "--into", workspace});
    Succeed({"animation", workspace, "Walk", "--frames", "wizard_bob_1", "wizard_bob_2", "--speed", "50"});
    Succeed({"animation", workspace, "Idle", "--frames", "wizard_bob_3"});
    Succeed({"hotspot", workspace, "Walk", "24,63", "--anchor"});
    Succeed({"hotspot", workspace, "Idle", "-3,2"});
    const std::string info = Succeed({"info", workspace}).out;
    // Every frame starts with the hotspot 0,0, and the added one goes behind it with index 1. Only
    // the frames of the named animation get it: wizard_bob_3 belongs to Idle and has -3,2 instead
    // of 24,63.
    EXPECT_NE(info.find("  0: made for wizard_bob_1  layers wizard_bob_1@0,0  hotspots 0,0 24,63\n"
                        "  1: made for wizard_bob_2  layers wizard_bob_2@0,0  hotspots 0,0 24,63\n"
                        "  2: made for wizard_bob_3  layers wizard_bob_3@0,0  hotspots 0,0 -3,2\n"),
              std::string::npos)
        << info;
    // The speed takes entry 0, so Walk's frames begin at entry 1. Anchor 1 is the index of the
    // hotspot 24,63 in both frames.
    EXPECT_NE(info.find("    0: <SetSpeed> 50 ms\n    1: frame 0  anchor 1\n    2: frame 1  anchor 1\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("    0: frame 2  anchor 0\n"), std::string::npos) << "without --anchor the anchor stays";
}

TEST_F(QmToolWorkspaceBuilding, WhatIsRefusedIsSaidAndLeavesTheFileAsItWas)
{
    BuildMap();
    Succeed({"sheet", dir.Path("wizard_bob.png"), "--into", workspace});
    // Taken once after the setup; since every case must leave these bytes alone, the cases don't
    // depend on their order.
    const std::string before = ReadWholeFile(workspace);
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string said; // in the error output
    };
    // Status 1 is for a well-formed command that the workspace or a picture can't satisfy, 2 for
    // arguments that are wrong in themselves. The arguments are judged first: a hotspot of "1"
    // gives 2 although the animation Nowhere doesn't exist either. A command is refused as a
    // whole: with cells 0,0 and 4,0 the first lies inside the 4x3 layer, yet nothing is painted.
    // Likewise the brush 120,0,136,8 is refused for reaching past the 128 pixels of the picture,
    // although its left half is a whole block.
    const Case cases[] = {
        {{"paint", workspace, "Trees", "--brush", "0,0,8,8", "--at", "0,0"}, 1, "There is no layer Trees (--size makes one)"},
        {{"paint", workspace, "Ground", "--size", "2x2"}, 1, "There is a layer Ground already"},
        {{"paint", workspace, "Ground", "--brush", "120,0,136,8", "--at", "0,0"}, 1,
         "The brush 120,0,136,8 holds no whole block of grass.pcx (128x128)"},
        {{"paint", workspace, "Ground", "--brush", "0,0,4,8", "--at", "0,0"}, 1, "holds no whole block"},
        {{"paint", workspace, "Ground", "--brush", "0,0,8,8", "--at", "0,0", "4,0"}, 1,
         "The cell 4,0 is outside layer Ground (4x3)"},
        {{"paint", workspace, "Ground", "--tiles", "rocks.pcx", "--brush", "0,0,8,8", "--at", "0,0"}, 1,
         "There is no tile picture rocks.pcx in the workspace"},
        {{"paint", workspace, "Ground", "--at", "0,0"}, 2, "Usage: qmtool paint"},
        {{"paint", workspace, "Ground", "--brush", "0,0,8,8"}, 2, "Usage: qmtool paint"},
        {{"paint", workspace, "Ground", "--brush", "0,0,8,8", "--at", "1,2,3"}, 2, "Usage: qmtool paint"},
        {{"paint", workspace, "Ground", "--size", "0x3"}, 2, "Usage: qmtool paint"},
        {{"map", workspace, "Other", "--layers", "Ground", "Nowhere"}, 1, "There is no layer Nowhere in the workspace"},
        {{"map", workspace, "World", "--layers", "Ground"}, 1, "ERROR"},
        {{"map", workspace, "Other", "--layers", "Ground@1"}, 2, "Usage: qmtool map"},
        {{"map", workspace, "Other"}, 2, "Usage: qmtool map"},
        {{"hotspot", workspace, "Nowhere", "1,1"}, 1, "There is no animation Nowhere in the workspace"},
        {{"hotspot", workspace, "Nowhere", "1"}, 2, "Usage: qmtool hotspot"},
        {{"hotspot", workspace, "Nowhere", "1,40000"}, 2, "Usage: qmtool hotspot"},
        {{"tiles", workspace, dir.Path("wizard_bob.png")}, 1, "ERROR"},
        {{"tiles", workspace}, 2, "Usage: qmtool tiles"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        // Names the command in the message of any check that fails below.
        SCOPED_TRACE(line);
        const ToolRun run = RunQmTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(ReadWholeFile(workspace), before);
    }
    // A refused command on a workspace that did not exist yet writes none.
    const std::string fresh = dir.Path("fresh.qmws");
    // With --size the missing layer is no obstacle, so the refusal is about the missing tile
    // picture.
    const ToolRun noTiles = RunQmTool({"paint", fresh, "Ground", "--size", "2x2", "--brush", "0,0,8,8", "--at", "0,0"});
    EXPECT_EQ(noTiles.exitCode, 1);
    EXPECT_NE(noTiles.err.find("The workspace has no tile picture"), std::string::npos) << noTiles.err;
    EXPECT_EQ(RunQmTool({"map", fresh, "World", "--layers", "Ground"}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // A workspace that does not open completely is not built on.
    const std::string damaged = dir.WriteFile("damaged.qmws", before.substr(0, before.size() / 2));
    // Held as std::string so that the comparisons below compare text and not pointers. Each
    // command gets well-formed arguments, so that it fails with 1 and not with the usage status 2.
    for (const std::string command : {"tiles", "paint", "map"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, damaged};
        if (command == "tiles") args.push_back(dir.Path("grass.pcx"));
        if (command == "paint") args.insert(args.end(), {"Ground", "--brush", "0,0,8,8", "--at", "0,0"});
        if (command == "map") args.insert(args.end(), {"Other", "--layers", "Ground"});
        EXPECT_EQ(RunQmTool(args).exitCode, 1);
        EXPECT_EQ(ReadWholeFile(damaged), before.substr(0, before.size() / 2));
    }
}

} // namespace
