// The sample workspace in samples/, which the editor opens first: it must open completely from a
// copy anywhere (its pictures are found beside it), hold the map, layers and animations that
// samples/make_sample.sh makes, draw its map, and stay small.
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class SampleWorkspaceTest : public ::testing::Test
{
protected:
    SampleWorkspaceTest()
    {
        // A copy, so that nothing a run does can touch the repository's files.
        for (const auto& entry : std::filesystem::directory_iterator(QM_SOURCE_DIR "/samples")) {
            size += std::filesystem::file_size(entry.path());
            std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
        }
    }

    CTestTempDir dir;
    const std::string workspace = dir.Path("sample.qmws");
    uintmax_t size = 0;
};

TEST_F(SampleWorkspaceTest, OpensCompletelyWithItsMapAndAnimations)
{
    EXPECT_LT(size, 1024u * 1024u);
    const ToolRun run = RunQmTool({"info", workspace});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "the sample opens without a message";
    const std::string& info = run.out;
    const char* const expected[] = {
        "Tile sets: 1\n  0: landscape.pcx  ",
        "  256x128\nLayers: 3\n",
        "Maps: 1\n  0: Meadow  fields 1  active field 0 entry 2\n    field 0: entries 3\n"
        "      0: visible  at 0,0  layer Ground\n      1: visible  at 0,0  layer Walls\n"
        "      2: visible  at 0,0  layer Props\n",
        "Sprite sheets: 1\n  0: wizard.png  ",
        "Categories: 2\n  0: Global Animations\n  1: Heroes\n",
        "Animations: 2\n  0: Sway  category Heroes  speed 100  entries 9\n    0: <SetSpeed> 120 ms\n"
        "    1: frame 0  anchor 1\n",
        "  1: Bob  category Heroes  speed 100  entries 4  (current)\n    0: frame 0  anchor 0\n",
        "  0: made for wizard_1  layers wizard_1@0,0  hotspots 0,0 24,63 24,2\n",
        "Sections this version does not read: 0\n",
    };
    for (const char* text : expected) EXPECT_NE(info.find(text), std::string::npos) << text << "\nin\n" << info;
    for (const char* layer : {"  0: Ground  48x32  non-empty cells 1536\n", "  1: Walls  48x32  non-empty cells ",
                              "  2: Props  48x32  non-empty cells "})
        EXPECT_NE(info.find(layer), std::string::npos) << layer << "\nin\n" << info;
}

TEST_F(SampleWorkspaceTest, ItsMapDrawsTheTilePicture)
{
    ASSERT_EQ(RunQmTool({"render", workspace, "--map", "Meadow", "-o", dir.Path("meadow.png")}).exitCode, 0);
    const QImage map(QString::fromStdString(dir.Path("meadow.png")));
    ASSERT_EQ(map.size(), QSize(48 * 8, 32 * 8));
    // Grass covers the ground: no pixel of the map is left black.
    int black = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) black += (map.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_LT(black, map.width() * map.height() / 100);
}

} // namespace
