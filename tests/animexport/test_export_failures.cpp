// What stops an export, said through qmtool's messages, and what it leaves: the folder exactly as
// it was (an earlier export's files with their bytes, modes and owners, no new or temporary file).
#include "tests/animexport/export_test_bank.h"
#include "tests/exporters/folder_snapshot.h"
#include "tests/exporters/raw_tool_run.h"
#include "spriteeditor/meta_sprite_frame.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Puts the subcommand and the workspace in front of the arguments in more, so a case lists only
// what differs; without options the tool runs under the defaults of RawRunOptions.
ToolRun ExportWithTool(const std::string& workspace, const std::vector<std::string>& more,
                       const RawRunOptions& options = {})
{
    std::vector<std::string> args = {"animations", workspace};
    args.insert(args.end(), more.begin(), more.end());
    return RunQmToolRaw(args, options);
}

// Replaces the file an earlier export left at path, if there is one, with a folder. The file
// inside keeps the folder from being empty, so a plain remove or rename cannot quietly clear it
// away.
void PutFolderInTheWay(const std::string& path)
{
    fs::remove(path);
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "kept";
}

TEST_F(ExportTest, AFailedExportSaysWhyAndLeavesTheFolderAsItWas)
{
    BuildAnimations();
    const std::string workspace = dir.Path("level.qmws");
    ASSERT_TRUE(SaveWorkspace(workspace));
    // Run as nobody, qmtool must reach the workspace and its sheets.
    ::chmod(dir.Path().c_str(), 0755);
    // The workspace lies beside this folder, not in it, so emptying the folder for each case
    // leaves the workspace in place.
    const std::string out = dir.Path("out");
    struct Case
    {
        std::string what;
        std::function<void()> arrange;
        std::vector<std::string> args;
        std::string message;
        RawRunOptions options{};
    };
    // The arrange lambdas run later, inside the loop, once the folder has been rebuilt. The long
    // name is 251 + 5 = 256 bytes with its extension, one more than the usual limit of 255.
    std::vector<Case> cases = {
        {"an animation that is not there", [] {}, {"-o", out + "/anim.json", "--animation", "Run"},
         "There is no animation Run in the workspace"},
        {"the chosen folder is missing", [] {}, {"-o", out + "/missing/anim.json"}, "No such file or directory"},
        {"the chosen path names a folder", [] {}, {"-o", out + "/"}, "names a folder, not a file"},
        {"a name longer than a folder takes", [] {}, {"-o", out + "/" + std::string(251, 'x') + ".json"},
         "longer than a folder takes"},
        {"a name that is not UTF-8", [] {}, {"-o", out + "/\xff.json"}, "not UTF-8"},
        {"a folder in the way of the atlas", [&] { PutFolderInTheWay(out + "/anim.png"); }, {"-o", out + "/anim.json"},
         "a folder is in the way"},
        {"a folder in the way of the last GIF", [&] { PutFolderInTheWay(out + "/anim-Hop__up___.gif"); },
         {"-o", out + "/anim.json", "--gif"}, "a folder is in the way"},
        {"the disk full at the first byte", [] {}, {"-o", out + "/anim.json", "--gif"}, "File too large", {1}},
    };
    // Mode bits do not hold back root, so these cases join only where a refusal can really happen.
    if (PermissionsCanBeTested()) {
        cases.push_back({"a read-only folder", [&] { ::chmod(out.c_str(), 0555); }, {"-o", out + "/anim.json"},
                         "Permission denied", {0, true}});
        // The folder itself stays 0777 here, so only the mode of this one GIF can cause the
        // refusal, and the writable files around it must still come out unchanged.
        cases.push_back({"a read-only earlier GIF among writable files",
                         [&] { ::chmod((out + "/anim-Rose.gif").c_str(), 0444); }, {"-o", out + "/anim.json", "--gif"},
                         "Permission denied", {0, true}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last case arranged, such as a blocking folder or a read-only GIF.
        fs::remove_all(out);
        fs::create_directory(out);
        ::chmod(out.c_str(), 0777);
        // An earlier export's files, writable by anyone, which a failed export must leave alone.
        ASSERT_EQ(ExportWithTool(workspace, {"-o", out + "/anim.json", "--gif"}).exitCode, 0);
        for (const auto& entry : fs::directory_iterator(out)) ::chmod(entry.path().c_str(), 0666);
        // Comes after the chmod loop, which would turn a 0444 file back to 0666, and before the
        // snapshot, so that the obstacle itself counts as part of the earlier state.
        c.arrange();
        const CFolderSnapshot before(dir.Path());
        const ToolRun run = ExportWithTool(workspace, c.args, c.options);
        // A failed export exits with 1, unlike a usage mistake, which exits with 2.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("ERROR : Can't export animations : "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(CFolderSnapshot(dir.Path()), before);
        ::chmod(out.c_str(), 0777);
    }
}

// A frame whose sprites lie too far apart for one picture: the export says so once, in its own words.
TEST_F(ExportTest, AFrameThatCannotBeComposedStopsTheExportWithOneMessage)
{
    BuildAnimations();
    CMetaSpriteFrame* walk = Frame("wizard_bob_3");
    ASSERT_TRUE(walk->AddPlacement(walk->FindSpriteByName("wizard_bob_3"), -1));
    // The added placement is the last one, hence count - 1. At this offset a single picture would
    // need some 60000 x 60000 pixels, about 3.6 billion.
    walk->SetPlacementPosition(walk->GetPlacementCount() - 1, QPoint(60000, 60000));
    const CFolderSnapshot before(dir.Path());
    EXPECT_FALSE(Export(dir.Path("anim.json"), true));
    // Comparing the whole list also catches a second message about the same failure.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"ERROR : Can't export animations : A frame of animation Walk cannot be composed"});
    EXPECT_EQ(CFolderSnapshot(dir.Path()), before);
}

TEST_F(ExportTest, AWorkspaceWithoutAnimationsSaysSoAndWritesNothing)
{
    // BuildAnimations is not called, so the saved bank has frames but no animation.
    const std::string workspace = dir.Path("level.qmws");
    ASSERT_TRUE(SaveWorkspace(workspace));
    const CFolderSnapshot before(dir.Path());
    const ToolRun run = ExportWithTool(workspace, {"-o", dir.Path("anim.json"), "--gif"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Quillmere: ERROR : Can't export animations : The workspace holds no animation to export\n");
    EXPECT_EQ(CFolderSnapshot(dir.Path()), before);
}

} // namespace
