#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace qmws;

// The sample workspace as the editor writes it: the directories the watch list holds (the
// workspace's own first), then the sections in their order.
std::string Canonical(const SampleWorkspace& sample, const std::vector<std::string>& directories)
{
    std::string section = I32(int32_t(directories.size()));
    for (const std::string& d : directories) section += Str(d);
    std::string bytes = sample.bytes;
    // The sample's own directory section is its first chunk; replace it.
    const size_t first = 16;
    const uint32_t size = uint32_t(uint8_t(bytes[first + 4])) | uint32_t(uint8_t(bytes[first + 5])) << 8 |
                          uint32_t(uint8_t(bytes[first + 6])) << 16 | uint32_t(uint8_t(bytes[first + 7])) << 24;
    return bytes.substr(0, first) + Chunk(kDirectories, section) + bytes.substr(first + 8 + size);
}

TEST(QmToolResave, SavesInPlaceWithABackupOfThePreviousFile)
{
    SampleWorkspace sample({"/old/place/"});
    const std::string dir = sample.dir.Path() + "/";
    const ToolRun run = RunQmTool({"resave", sample.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, sample.path + "\n");
    EXPECT_EQ(ReadWholeFile(sample.dir.Path("level.bak")), sample.bytes);
    EXPECT_EQ(ReadWholeFile(sample.path), Canonical(sample, {dir, "/old/place/"}));

    // A second resave rotates the backups and changes nothing more: the directory is not stored twice.
    const std::string once = ReadWholeFile(sample.path);
    ASSERT_EQ(RunQmTool({"resave", sample.path}).exitCode, 0);
    EXPECT_EQ(ReadWholeFile(sample.path), once);
    EXPECT_EQ(ReadWholeFile(sample.dir.Path("level.bak")), once);
    EXPECT_EQ(ReadWholeFile(sample.dir.Path("level.ba1")), sample.bytes);
}

TEST(QmToolResave, WithANewNameLeavesTheOriginalAlone)
{
    SampleWorkspace sample;
    CTestTempDir elsewhere;
    const std::string copy = elsewhere.Path("copy.qmws");
    const ToolRun run = RunQmTool({"resave", sample.path, "-o", copy});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, copy + "\n");
    EXPECT_EQ(ReadWholeFile(sample.path), sample.bytes);
    EXPECT_FALSE(std::filesystem::exists(sample.dir.Path("level.bak")));
    // The copy still finds the pictures through the directory it stores.
    EXPECT_EQ(ReadWholeFile(copy), Canonical(sample, {sample.dir.Path() + "/"}));
    const ToolRun info = RunQmTool({"info", copy});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("  0: grass.pcx  " + sample.dir.Path("grass.pcx") + "  128x128\n"), std::string::npos)
        << info.out;
}

TEST(QmToolResave, FindsPicturesThatMovedBesideTheWorkspace)
{
    // The file names a directory where the pictures were; they now lie beside the workspace.
    SampleWorkspace sample({"/where/the/pictures/were/"});
    ASSERT_EQ(RunQmTool({"resave", sample.path}).exitCode, 0);
    const ToolRun info = RunQmTool({"info", sample.path});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Tile sets: 2\n"), std::string::npos) << info.out;
}

TEST(QmToolResave, FailuresExitOneAndLeaveTheFileAsItWas)
{
    SampleWorkspace sample;
    struct Case { const char* what; std::string bytes; std::vector<std::string> extra; std::string message; };
    const Case cases[] = {
        {"layers damaged: a partial workspace is never saved",
         File({Chunk(kLayers, I32(2) + Layer("L", 1, 1, {kEmptyCell}) + "cut"), Chunk(kMaps, I32(0))}), {},
         "ERROR : The workspace file is damaged"},
        {"not a workspace", "just some text", {}, "not a Quillmere workspace"},
        {"target directory missing", sample.bytes, {"-o", sample.dir.Path("no/such/dir/out.qmws")},
         "ERROR : Can't save the workspace " + sample.dir.Path("no/such/dir/out.qmws") + " : No such file or directory"},
    };
    for (const Case& c : cases) {
        const std::string path = sample.dir.WriteFile("case.qmws", c.bytes);
        std::vector<std::string> args = {"resave", path};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_EQ(ReadWholeFile(path), c.bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(sample.dir.Path("case.bak"))) << c.what;
    }
}

// A picture that is not found keeps its place and name: the workspace is whole and saves as it was.
TEST(QmToolResave, AMissingPictureIsWrittenBackByName)
{
    SampleWorkspace sample;
    const std::string bytes =
        File({Chunk(kDirectories, I32(1) + Str(sample.dir.Path() + "/")), Chunk(kTileSets, I32(1) + Str("gone.pcx")),
              Chunk(kLayers, I32(1) + Layer("L", 1, 1, {Block(0, 8, 8)})), Chunk(kMaps, I32(0))});
    const std::string path = sample.dir.WriteFile("case.qmws", bytes);
    const ToolRun run = RunQmTool({"resave", path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ERROR : This file doesn't exist : gone.pcx"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(ReadWholeFile(sample.dir.Path("case.bak")), bytes);
}

TEST(QmToolResave, BackupThatCannotBeMadeIsAnsweredNo)
{
    SampleWorkspace sample;
    // Every backup name is taken by a directory that is not empty: nothing can be removed, moved or
    // copied over (this holds for root too).
    for (const char* name : {"level.bak/inside", "level.ba1/inside", "level.ba2/inside"})
        std::filesystem::create_directories(sample.dir.Path(name));
    const ToolRun run = RunQmTool({"resave", sample.path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ERROR : Can't create backup file ! Save anyway ?"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWholeFile(sample.path), sample.bytes);
}

TEST(QmToolResave, BadUsageGivesStatusTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {"resave"},
        {"resave", "-o", "out.qmws"},
        {"resave", "a.qmws", "-o"},
        {"resave", "a.qmws", "b.qmws"},
        {"resave", "a.qmws", "--force"},
    };
    for (const auto& args : cases) {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qmtool resave W.qmws [-o OUT.qmws]"), std::string::npos) << run.err;
    }
}

} // namespace
