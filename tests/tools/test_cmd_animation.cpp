// Sprite work from scripts: qmtool sheet --into imports sheets into a workspace and saves it,
// qmtool animation makes or replaces an animation of it, qmtool info lists it and qmtool resave
// keeps it byte for byte.
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A scratch folder holding the test sheets, where workspaces are made.
class QmToolSpriteWork : public ::testing::Test
{
protected:
    QmToolSpriteWork()
    {
        for (const char* sheet : {"heroes.png", "wizard_bob.png"})
            std::filesystem::copy_file(TestDataPath(std::string("spriteeditor/") + sheet), dir.Path(sheet));
    }

    // Runs qmtool and expects it to succeed.
    ToolRun Succeed(const std::vector<std::string>& args)
    {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return run;
    }

    // The workspace with both sheets imported.
    std::string Imported()
    {
        Succeed({"sheet", dir.Path("heroes.png"), dir.Path("wizard_bob.png"), "--into", workspace});
        return ReadWholeFile(workspace);
    }

    // The part of qmtool info's listing from the sprite sheets to the animations.
    std::string SpriteListing()
    {
        const std::string out = Succeed({"info", workspace}).out;
        const size_t from = out.find("Sprite sheets:");
        const size_t to = out.find("Sections this version does not read");
        return from == std::string::npos || to == std::string::npos ? out : out.substr(from, to - from);
    }

    CTestTempDir dir;
    const std::string workspace = dir.Path("level.qmws");
};

TEST_F(QmToolSpriteWork, SheetsGoIntoANewWorkspaceAndStayThere)
{
    const std::string first = Imported();
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("level.bak"))) << "nothing to back up the first time";
    const std::string listing = SpriteListing();
    EXPECT_EQ(listing.substr(0, listing.find("Sprites:")),
              "Sprite sheets: 2\n  0: heroes.png  " + dir.Path("heroes.png") + "\n  1: wizard_bob.png  " +
                  dir.Path("wizard_bob.png") + "\n");
    EXPECT_NE(listing.find("Sprites: 11\n"), std::string::npos);
    EXPECT_NE(listing.find("  3: made for wizard_bob_1  layers wizard_bob_1@0,0  hotspots 0,0\n"), std::string::npos);

    // Importing a sheet again into the workspace saves it as the editor does, with a backup.
    Succeed({"sheet", dir.Path("heroes.png"), "--into", workspace});
    EXPECT_EQ(ReadWholeFile(dir.Path("level.bak")), first);
    EXPECT_NE(SpriteListing().find("  0: wizard_bob.png  "), std::string::npos) << "the sheet imported last goes last";
}

TEST_F(QmToolSpriteWork, AnimationsAreMadeReplacedAndListed)
{
    Imported();
    Succeed({"animation", workspace, "Walk", "--frames", "wizard_bob_1", "wizard_bob_2", "wizard_bob_1", "--speed", "50",
             "--category", "Heroes"});
    Succeed({"animation", workspace, "Idle", "--frames", "heroes_3"});
    const std::string listing = SpriteListing();
    EXPECT_NE(listing.find("Categories: 2\n  0: Global Animations\n  1: Heroes\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Animations: 2\n"
                           "  0: Walk  category Heroes  speed 100  entries 4\n"
                           "    0: <SetSpeed> 50 ms\n"
                           "    1: frame 3  anchor 0\n"
                           "    2: frame 4  anchor 0\n"
                           "    3: frame 3  anchor 0\n"
                           "  1: Idle  category Global Animations  speed 100  entries 1  (current)\n"
                           "    0: frame 2  anchor 0\n"),
              std::string::npos)
        << listing;

    // The same name in another case replaces the animation: its entries, name and category.
    Succeed({"animation", workspace, "WALK", "--frames", "heroes_1", "--category", "Global Animations"});
    const std::string replaced = SpriteListing();
    EXPECT_NE(replaced.find("Animations: 2\n"
                            "  0: Idle  category Global Animations  speed 100  entries 1\n"
                            "    0: frame 2  anchor 0\n"
                            "  1: WALK  category Global Animations  speed 100  entries 1  (current)\n"
                            "    0: frame 0  anchor 0\n"),
              std::string::npos)
        << replaced;

    // resave keeps the sprite work byte for byte.
    const std::string saved = ReadWholeFile(workspace);
    Succeed({"resave", workspace});
    EXPECT_EQ(ReadWholeFile(workspace), saved);
}

TEST_F(QmToolSpriteWork, BadRequestsLeaveTheFileAsItWas)
{
    const std::string saved = Imported();
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {"a sprite that is not there", {"Walk", "--frames", "heroes_1", "villain_1"}, 1,
         "Quillmere: ERROR : There is no sprite villain_1 in the workspace\n"},
        {"sprite names match case", {"Walk", "--frames", "HEROES_1"}, 1,
         "Quillmere: ERROR : There is no sprite HEROES_1 in the workspace\n"},
        {"a speed too small", {"Walk", "--frames", "heroes_1", "--speed", "15"}, 1,
         "Quillmere: ERROR : The speed must be a whole number of milliseconds from 16 to 65535 : 15\n"},
        {"a speed that is no number", {"Walk", "--frames", "heroes_1", "--speed", "fast"}, 1,
         "Quillmere: ERROR : The speed must be a whole number of milliseconds from 16 to 65535 : fast\n"},
        {"no frames", {"Walk"}, 2, ""},
        {"an empty name", {"", "--frames", "heroes_1"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"animation", workspace};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(ReadWholeFile(workspace), saved);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("level.bak")));
    }
    // A workspace that does not exist is not made by animation.
    EXPECT_EQ(RunQmTool({"animation", dir.Path("none.qmws"), "Walk", "--frames", "heroes_1"}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none.qmws")));
}

// A sheet that fails leaves the workspace file as it was.
TEST_F(QmToolSpriteWork, AFailingSheetLeavesTheWorkspaceAsItWas)
{
    const std::string saved = Imported();
    const std::string junk = dir.WriteFile("junk.png", "no picture here");
    const ToolRun run = RunQmTool({"sheet", junk, "--into", workspace});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ERROR : Can't import sprites"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(workspace), saved);
}

} // namespace
