/*
 * Runs qmtool's info command and checks its exit status, standard output and standard error. The
 * tests put a workspace into a temporary directory, either the ready-made SampleWorkspace or one
 * assembled from chunks, hand its path to RunQmTool and examine the returned ToolRun. The status
 * keeps three outcomes apart: 0 for a complete listing, 1 for a workspace that can't be read or
 * loads only in part, 2 for a wrong command line. The text and JSON listings of the sample are
 * compared whole, so a change to the sample or to either format has to be repeated here.
 */
#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <gtest/gtest.h>

namespace {

using namespace qmws;

// The listing is compared as one string, so section order, spacing and counts all matter. Ground,
// for instance, has 3x2 = 6 cells of which one is empty, hence 5 non-empty cells. World's field 1
// holds the odd cases: a hidden entry and an entry naming a layer that doesn't exist.
TEST(QmToolInfo, ListsEverythingTheWorkspaceHolds)
{
    // The stored directory doesn't have to exist: it is listed as stored, which makes two search
    // directories together with the sample's own.
    SampleWorkspace sample({"/no/longer/here/"});
    const std::string dir = sample.dir.Path() + "/";
    const ToolRun run = RunQmTool({"info", sample.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The workspace's own directory comes first: opening adds it before the stored ones.
    EXPECT_EQ(run.out, "Workspace: " + sample.path + "\n"
                       "Search directories: 2\n"
                       "  " + dir + "\n"
                       "  /no/longer/here/\n"
                       "Tile sets: 2\n"
                       "  0: grass.pcx  " + dir + "grass.pcx  128x128\n"
                       "  1: rocks.pcx  " + dir + "rocks.pcx  128x128\n"
                       "Layers: 2\n"
                       "  0: Ground  3x2  non-empty cells 5\n"
                       "  1: Trees  2x1  non-empty cells 2\n"
                       "Maps: 2\n"
                       "  0: World  fields 2  active field 0 entry 1\n"
                       "    field 0: entries 2\n"
                       "      0: visible  at 0,0  layer Ground\n"
                       "      1: visible  at 8,8  layer Trees\n"
                       "    field 1: entries 2\n"
                       "      0: hidden  at 0,0  layer Trees\n"
                       "      1: visible  at 0,0  layer Nowhere  (no such layer)\n"
                       "  1: Empty  fields 1  active field 0 entry -1\n"
                       "    field 0: entries 0\n"
                       "Sprite sheets: 0\n"
                       "Sprites: 0\n"
                       "Frames: 0\n"
                       "Categories: 1\n"
                       "  0: Global Animations\n"
                       "Animations: 0\n"
                       "Sections this version does not read: 0\n");
}

TEST(QmToolInfo, JsonHoldsTheSameFacts)
{
    SampleWorkspace sample;
    const std::string dir = sample.dir.Path() + "/";
    const ToolRun run = RunQmTool({"info", sample.path, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The JSON is compared as text, not parsed, so key order and the lack of spaces count. A
    // dangling layer name shows as layerExists false, and Empty's one field without entries as
    // [[]], an inner list for the field with nothing in it.
    EXPECT_EQ(run.out,
              "{\"workspace\":\"" + sample.path + "\","
              "\"searchDirectories\":[\"" + dir + "\"],"
              "\"tileSets\":[{\"fileName\":\"grass.pcx\",\"path\":\"" + dir + "grass.pcx\",\"missing\":false,\"width\":128,\"height\":128},"
              "{\"fileName\":\"rocks.pcx\",\"path\":\"" + dir + "rocks.pcx\",\"missing\":false,\"width\":128,\"height\":128}],"
              "\"layers\":[{\"name\":\"Ground\",\"width\":3,\"height\":2,\"nonEmptyCells\":5},"
              "{\"name\":\"Trees\",\"width\":2,\"height\":1,\"nonEmptyCells\":2}],"
              "\"maps\":[{\"name\":\"World\",\"activeField\":0,\"activeEntry\":1,\"fields\":["
              "[{\"visible\":true,\"x\":0,\"y\":0,\"layer\":\"Ground\",\"layerExists\":true},"
              "{\"visible\":true,\"x\":8,\"y\":8,\"layer\":\"Trees\",\"layerExists\":true}],"
              "[{\"visible\":false,\"x\":0,\"y\":0,\"layer\":\"Trees\",\"layerExists\":true},"
              "{\"visible\":true,\"x\":0,\"y\":0,\"layer\":\"Nowhere\",\"layerExists\":false}]]},"
              "{\"name\":\"Empty\",\"activeField\":0,\"activeEntry\":-1,\"fields\":[[]]}],"
              "\"spriteSheets\":[],\"sprites\":[],\"frames\":[],\"categories\":[\"Global Animations\"],"
              "\"animations\":[],"
              "\"unreadSections\":[]}\n");
}

TEST(QmToolInfo, JsonEscapesNamesFromTheFile)
{
    CTestTempDir dir;
    struct Case { const char* what; std::string name; std::string json; };
    // Each row gives a name as stored and the text expected between the JSON quotes. Valid UTF-8
    // passes through unchanged. In the last two rows the bytes aren't valid UTF-8 and are taken
    // one by one as Latin-1: E9 becomes C3 A9, and the cut sequence E2 82 becomes two characters,
    // C3 A2 and C2 82.
    const Case cases[] = {
        {"quote and backslash", "say \"hi\"\\now", "say \\\"hi\\\"\\\\now"},
        {"control characters", "tab\there\x01", "tab\\u0009here\\u0001"},
        {"UTF-8 kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Windows-1252 byte taken as Latin-1", "Caf\xE9", "Caf\xC3\xA9"},
        {"cut UTF-8 sequence", "x\xE2\x82", "x\xC3\xA2\xC2\x82"},
    };
    for (const Case& c : cases) {
        // The file holds a single chunk with one 1x1 layer, so only the name differs between rows.
        // Each row overwrites the file of the row before.
        const std::string path =
            dir.WriteFile("names.qmws", File({Chunk(kLayers, I32(1) + Layer(c.name, 1, 1, {kEmptyCell}))}));
        const ToolRun run = RunQmTool({"info", path, "--json"});
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << run.err;
        // The pattern reaches from the opening quote to the width key, so a name that is cut short
        // or has something added at its end fails too.
        EXPECT_NE(run.out.find("{\"name\":\"" + c.json + "\",\"width\":1"), std::string::npos) << c.what << "\n" << run.out;
    }
}

TEST(QmToolInfo, FilesThatCannotBeReadExitOneAndSayWhy)
{
    SampleWorkspace sample;
    const std::string dir = sample.dir.Path() + "/";
    struct Case { const char* what; std::string bytes; std::string message; };
    // The second row takes the last 5 bytes off a good workspace, so the file begins like a valid
    // one and breaks off at its end.
    const Case cases[] = {
        {"not a workspace", "GIF89a", "not a Quillmere workspace"},
        {"cut short", sample.bytes.substr(0, sample.bytes.size() - 5), "the file is truncated or damaged"},
    };
    for (const Case& c : cases) {
        const std::string path = sample.dir.WriteFile("bad.qmws", c.bytes);
        const ToolRun run = RunQmTool({"info", path});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        // Unlike a workspace that loads part way, these files give no listing at all.
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    }
    const ToolRun missing = RunQmTool({"info", dir + "missing.qmws"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

// A workspace that loads only part way is listed as far as it loaded; the status still says it
// did not load completely.
TEST(QmToolInfo, APartlyLoadedWorkspaceIsListedAsFarAsItLoadedAndExitsOne)
{
    SampleWorkspace sample;
    // The maps chunk announces two maps but holds one whole map, World, and then three bytes that
    // can't make up a second. Loading therefore fails when Ground and World are already in, and
    // both must appear in the listing.
    const std::string path = sample.dir.WriteFile(
        "partly.qmws", File({Chunk(kLayers, I32(1) + Layer("Ground", 1, 1, {kEmptyCell})),
                             Chunk(kMaps, I32(2) + Map("World", {{{true, 0, 0, "Ground"}}}, 0, 0) + "cut")}));
    const ToolRun run = RunQmTool({"info", path});
    EXPECT_EQ(run.exitCode, 1);
    // Both messages are required, one for the damage and one naming the file that is incomplete;
    // their order isn't checked.
    EXPECT_NE(run.err.find("ERROR : The workspace file is damaged : "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ERROR : The workspace did not load completely : " + path), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Workspace: " + path + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  0: Ground  1x1  non-empty cells 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  0: World  fields 1  active field 0 entry 0\n"), std::string::npos) << run.out;
    const ToolRun json = RunQmTool({"info", path, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("\"layers\":[{\"name\":\"Ground\""), std::string::npos) << json.out;
    // The closing newline shows that the JSON was written to its end in spite of status 1.
    EXPECT_EQ(json.out.back(), '\n');
}

// What the workspace keeps without reading it is listed: a picture that is not found (its cells
// are kept) and the sections this version does not read.
TEST(QmToolInfo, MissingPicturesAndUnreadSectionsAreListed)
{
    CTestTempDir dir;
    // The tile set names a picture that is never written to the directory, while the layer's cell
    // still uses a block of it. The middle chunk's payload is 5 bytes long, which is the size
    // expected in the listing.
    const std::string path = dir.WriteFile(
        "kept.qmws", File({Chunk(kTileSets, I32(1) + Str("gone.pcx")), Chunk(0x12345678, "later"),
                           Chunk(kLayers, I32(1) + Layer("Ground", 1, 1, {Block(0, 8, 8)}))}));
    const ToolRun run = RunQmTool({"info", path});
    // A missing picture is reported as an error but leaves the status at 0, because the workspace
    // itself loaded completely.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ERROR : This file doesn't exist : gone.pcx"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Tile sets: 1\n  0: gone.pcx  (missing: its cells are kept)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Sections this version does not read: 1\n  0x12345678  5 bytes\n"), std::string::npos)
        << run.out;
    const ToolRun json = RunQmTool({"info", path, "--json"});
    // Without a picture there is neither path nor size, so the path is null and both dimensions
    // are 0.
    EXPECT_NE(json.out.find("{\"fileName\":\"gone.pcx\",\"path\":null,\"missing\":true,\"width\":0,\"height\":0}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"unreadSections\":[{\"id\":\"0x12345678\",\"size\":5}]}\n"), std::string::npos) << json.out;
}

// Without a runtime directory (cron, CI, root without a session) Qt would warn on stderr, which
// carries the tool's own messages; no run says anything but those.
TEST(QmToolInfo, NoRunWarnsAboutTheRuntimeDirectory)
{
    SampleWorkspace sample;
    const ToolRun run = RunQmTool({"info", sample.path}, {"XDG_RUNTIME_DIR"});
    EXPECT_EQ(run.exitCode, 0);
    // Comparing with the empty string instead of searching for one warning makes any other stray
    // message fail as well.
    EXPECT_EQ(run.err, "");
}

TEST(QmToolInfo, BadUsageGivesStatusTwo)
{
    // The test creates none of the workspaces named here. Status 2 instead of 1 therefore also
    // shows that the arguments are judged before a file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {"info"},
        {"info", "--json"},
        {"info", "a.qmws", "b.qmws"},
        {"info", "a.qmws", "--yaml"},
    };
    for (const auto& args : cases) {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qmtool info W.qmws [--json]"), std::string::npos) << run.err;
    }
}

} // namespace
