// The names of the files a Tiled export writes beside the chosen one: the same bytes on disk and
// in the TMX that refers to them, whatever bytes the chosen name holds, and short enough for the
// folder however long it is.
#include "tests/exporters/raw_tool_run.h"
#include "tests/exporters/tiled_comparison.h"
#include "tests/exporters/tmx_file.h"
#include "tests/exporters/tmx_test_workspace.h"

#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(TmxFileNames, TheOtherFilesAreNamedWithAFormOfTheChosenNameThatTheTmxHoldsAsItIs)
{
    if (!HasTiledRenderer()) GTEST_SKIP() << "tmxrasterizer (Debian package tiled) is not installed";
    struct Case { const char* what; std::string stem, prefix; };
    // The workspace's maps and pictures add up to "-Cave_Deeper_down.tmx"; a prefix of at most 139
    // bytes leaves room for the longest name the workspace's part and a number may make.
    const Case cases[] = {
        {"not UTF-8", "lev\xE9l", "lev_l"},
        {"a control character", "lev\x01l", "lev_l"},
        {"a colon, which makes Tiled read a name as a URL", "level:2", "level_2"},
        {"UTF-8 kept", "niveau-\xC3\xA9t\xC3\xA9", "niveau-\xC3\xA9t\xC3\xA9"},
        {"240 bytes", std::string(240, 'n'), std::string(139, 'n')},
        {"240 bytes of two-byte characters, cut between characters", Repeat("\xC3\xA9", 120),
         Repeat("\xC3\xA9", 69)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmxTestWorkspace workspace;
        const std::string out = workspace.dir.Path("out");
        std::filesystem::create_directory(out);
        const std::string chosen = c.stem + ".tmx";
        const ToolRun run = RunQmToolRaw({"export", workspace.tiledViewPath, "--plugin", "tmx", "-o", out + "/" + chosen});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::set<std::string> expected = {chosen, c.prefix + "-tiles.png", c.prefix + "-land_scape.png",
                                                c.prefix + "-Cave_Deeper_down.tmx", c.prefix + "-Corner.tmx"};
        ASSERT_EQ(FilesIn(out), expected);
        // Tiled is handed the chosen file under a name it can be given; the TMX names the pictures
        // beside it as they are on disk, or Tiled would draw them missing.
        ASSERT_EQ(::link((out + "/" + chosen).c_str(), (out + "/first.tmx").c_str()), 0);
        const std::pair<std::string, std::string> maps[] = {
            {"first.tmx", "World"}, {c.prefix + "-Cave_Deeper_down.tmx", "Cave/Deeper down"},
            {c.prefix + "-Corner.tmx", "Corner"}};
        for (const auto& [file, map] : maps) {
            SCOPED_TRACE(map);
            TmxFile tmx;
            ASSERT_TRUE(tmx.Read(out + "/" + file));
            ASSERT_EQ(tmx.tileSets.size(), 2u);
            EXPECT_EQ(tmx.tileSets[0].imageSource, c.prefix + "-tiles.png");
            EXPECT_EQ(tmx.tileSets[1].imageSource, c.prefix + "-land_scape.png");
            ExpectTiledDrawsAsTheEditor(out + "/" + file, workspace.tiledViewPath, map, workspace.dir.Path());
        }
    }
}

} // namespace
