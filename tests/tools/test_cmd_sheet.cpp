/*
 * Runs qmtool sheet on sprite sheets from the test data and compares its output with fixed text,
 * character for character except for the usage message. The listing of heroes.png is shared by the
 * plain listing and the failing import, so a change of the output format touches both tests. Exit
 * code 0 stands for a complete import, 1 for a sheet that was refused and 2 for bad usage.
 */
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <gtest/gtest.h>

namespace {

// One frame follows from each sprite, composed at that sprite's size: heroes_2 is 31x41, and so is
// frame 1.
const std::string kHeroesText = "Sprites: 3\n"
                                "  0: heroes_1  sheet heroes.png  at 1,1  size 71x47\n"
                                "  1: heroes_2  sheet heroes.png  at 73,1  size 31x41\n"
                                "  2: heroes_3  sheet heroes.png  at 4,50  size 71x47\n"
                                "Frames: 3\n"
                                "  0: sprite heroes_1  composed 71x47\n"
                                "  1: sprite heroes_2  composed 31x41\n"
                                "  2: sprite heroes_3  composed 71x47\n";

TEST(QmToolSheet, ListsTheSpritesAndFramesOfTheSheets)
{
    const ToolRun run = RunQmTool({"sheet", TestDataPath("spriteeditor/heroes.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kHeroesText);
    EXPECT_EQ(run.err, "");
}

TEST(QmToolSheet, JsonHoldsTheSameFacts)
{
    // The same sheet twice: the second import cuts the same sprites again.
    const std::string sheet = TestDataPath("spriteeditor/heroes.bmp");
    const ToolRun run = RunQmTool({"sheet", "--json", sheet, sheet});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three sprites and three frames, not six: the repeated import adds nothing, and the frame
    // indexes still run from 0 to 2.
    EXPECT_EQ(run.out, "{\"imported\":true,\"sprites\":["
                       "{\"name\":\"heroes_1\",\"sheet\":\"heroes.bmp\",\"left\":1,\"top\":1,\"width\":71,\"height\":47},"
                       "{\"name\":\"heroes_2\",\"sheet\":\"heroes.bmp\",\"left\":73,\"top\":1,\"width\":31,\"height\":41},"
                       "{\"name\":\"heroes_3\",\"sheet\":\"heroes.bmp\",\"left\":4,\"top\":50,\"width\":71,\"height\":47}],"
                       "\"frames\":[{\"index\":0,\"sprite\":\"heroes_1\",\"width\":71,\"height\":47},"
                       "{\"index\":1,\"sprite\":\"heroes_2\",\"width\":31,\"height\":41},"
                       "{\"index\":2,\"sprite\":\"heroes_3\",\"width\":71,\"height\":47}]}\n");
}

TEST(QmToolSheet, AFailingSheetStopsTheImportAfterListingWhatCameBefore)
{
    CTestTempDir dir;
    // The name ends in .png but the content is plain text, so the refusal has to come from
    // decoding.
    const std::string junk = dir.WriteFile("junk.png", "no picture here");
    struct Case
    {
        const char* what;
        std::string failing;
        std::string err;
    };
    const Case cases[] = {
        {"a sheet that is not 8-bit", TestDataPath("spriteeditor/rose.ref.png"),
         "Quillmere: ERROR : Can't import sprites : " + TestDataPath("spriteeditor/rose.ref.png") +
             "\nnot an 8-bit picture\n"},
        {"a file that is no picture", junk,
         "Quillmere: ERROR : Can't import sprites : " + junk + "\nDecoder error: Unknown file type.\n"},
    };
    for (const Case& c : cases) {
        // The failing sheet stands between two good ones, so the output shows both what is kept
        // and where the import ends.
        const ToolRun run = RunQmTool({"sheet", TestDataPath("spriteeditor/heroes.png"), c.failing,
                                       TestDataPath("spriteeditor/heroes.bmp")});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, kHeroesText) << c.what; // heroes.bmp after the failure is not imported
        EXPECT_EQ(run.err, c.err) << c.what;
    }
}

TEST(QmToolSheet, UsageErrors)
{
    // Naming the type of the first list lets the compiler deduce the element type for the bare
    // lists after it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"sheet"}, {"sheet", "--json"}, {"sheet", "a.png", "-x"}}) {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_NE(run.err.find("Usage: qmtool sheet FILE... [--json]"), std::string::npos) << run.err;
    }
}

} // namespace
