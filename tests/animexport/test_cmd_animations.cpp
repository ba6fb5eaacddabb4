// qmtool animations runs the editor's exporter on a saved workspace: the same files, byte for
// byte, named on stdout; --animation picks one (its name matched ignoring case); a new export
// replaces an earlier one; usage mistakes get the usage line.
#include "tests/animexport/export_test_bank.h"
#include "tests/animexport/exported_files.h"
#include "tests/support/tool_run_helpers.h"

#include <QJsonArray>

#include <filesystem>

namespace {

class QmToolAnimations : public ExportTest
{
protected:
    void SetUp() override
    {
        BuildAnimations();
        ASSERT_TRUE(SaveWorkspace(workspace));
        std::filesystem::create_directory(dir.Path("out"));
    }
    const std::string workspace = dir.Path("level.qmws");
};

TEST_F(QmToolAnimations, WritesWhatTheEditorWritesAndNamesEachFile)
{
    const ToolRun run = RunQmTool({"animations", workspace, "-o", dir.Path("out/anim.json"), "--gif"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = dir.Path("out") + "/";
    EXPECT_EQ(run.out, out + "anim.json\n" + out + "anim.png\n" + out + "anim-Walk.gif\n" + out + "anim-Rose.gif\n" +
                           out + "anim-Hop__up___.gif\n");
    EXPECT_EQ(run.err, "");
    // The bank this process holds, exported in process, gives the same bytes.
    std::filesystem::create_directory(dir.Path("here"));
    ASSERT_TRUE(Export(dir.Path("here/anim.json"), true));
    for (const char* file : {"anim.json", "anim.png", "anim-Walk.gif", "anim-Rose.gif", "anim-Hop__up___.gif"}) {
        SCOPED_TRACE(file);
        const std::string written = ReadWholeFile(out + file);
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, ReadWholeFile(dir.Path(std::string("here/") + file)));
    }
}

TEST_F(QmToolAnimations, ExportsOneAnimationByNameAndReplacesAnEarlierExport)
{
    ASSERT_EQ(RunQmTool({"animations", workspace, "-o", dir.Path("out/anim.json")}).exitCode, 0);
    const ToolRun run = RunQmTool({"animations", workspace, "-o", dir.Path("out/anim.json"), "--animation", "walk"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadJson(dir.Path("out/anim.json"))["animations"].toObject().keys(), QStringList{"Walk"});
    EXPECT_EQ(FolderEntries(dir.Path("out")), (std::vector<std::string>{"anim.json", "anim.png"}));
    // A name typed in UTF-8 finds the animation stored in the workspace's code page.
    const ToolRun hop = RunQmTool({"animations", workspace, "-o", dir.Path("hop.json"), "--animation",
                                   "HOP \"UP\"/\xc3\x96", "--gif"});
    ASSERT_EQ(hop.exitCode, 0) << hop.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path("hop-Hop__up___.gif")));
}

TEST_F(QmToolAnimations, UsageMistakesGetTheUsageLine)
{
    const std::vector<std::vector<std::string>> mistakes = {
        {"animations", workspace},
        {"animations", "-o", dir.Path("a.json")},
        {"animations", workspace, "-o", dir.Path("a.json"), "--animation"},
        {"animations", workspace, "-o", dir.Path("a.json"), "--frames"},
        {"animations", workspace, workspace, "-o", dir.Path("a.json")},
        {"animations", workspace, "-o", dir.Path("a.json"), "-o", dir.Path("b.json")},
    };
    for (const auto& args : mistakes) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "Usage: qmtool animations W.qmws -o OUT.json [--animation NAME] [--gif]\n");
    }
    EXPECT_EQ(FolderEntries(dir.Path("out")), std::vector<std::string>{});
}

} // namespace

namespace {

// An animation that shows no frame (only a <SetSpeed>) is listed without frames and has no GIF,
// which is said; the others are exported as usual.
TEST_F(ExportTest, AnAnimationShowingNoFrameIsListedEmptyAndGetsNoGif)
{
    AddAnimation("Pause", 100, {{nullptr, 0, 50}});
    AddAnimation("Rose", 40, {{Frame("heroes_1"), 0, 0}});
    ASSERT_TRUE(SaveWorkspace(dir.Path("level.qmws")));
    const ToolRun run = RunQmTool({"animations", dir.Path("level.qmws"), "-o", dir.Path("anim.json"), "--gif"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, dir.Path("anim.json") + "\n" + dir.Path("anim.png") + "\n" + dir.Path("anim-Rose.gif") + "\n");
    EXPECT_EQ(run.err, "Quillmere: Animation Pause shows no frame: it has no GIF.\n");
    const QJsonObject animations = ReadJson(dir.Path("anim.json"))["animations"].toObject();
    EXPECT_EQ(animations["Pause"].toArray(), QJsonArray{});
    EXPECT_EQ(animations["Rose"].toArray(), QJsonArray{"Rose/0"});
}

} // namespace
