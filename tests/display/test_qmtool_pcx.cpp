/*
 * Runs the qmtool pcx command on stored and generated PCX files and checks what its caller can
 * see: exit status, output, error text and the PNG it writes. Each test hands its arguments to
 * RunQmTool, which returns the status and both texts, and the successful runs are then read back
 * through QImage. Status 0 goes with a one-line description of the picture, 1 with a failed load
 * and 2 with the usage text.
 */
#include "tests/display/display_test_support.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(QmToolPcx, WritesThePictureAsPngAndDescribesIt)
{
    CTestTempDir dir;
    struct Case
    {
        const char* input;
        std::vector<std::string> options;
        const char* line;
        const char* reference; // PNG the output must equal, or null
    };
    // The last two rows load the same picture. Sorted, it is compared pixel by pixel; with a key
    // colour it has no reference, so only its status, its line and a readable PNG are checked.
    const Case cases[] = {
        {"tiles/tiles128.pcx", {}, "128x128 bpp=8 palette=201\n", "display/tiles128.reference.png"},
        {"tiles/tiles128_netpbm.pcx", {}, "128x128 bpp=8 palette=201\n", "display/tiles128_netpbm.reference.png"},
        {"display/odd7x5_netpbm.pcx", {}, "7x5 bpp=8 palette=35\n", "display/odd7x5_netpbm.reference.png"},
        {"display/eighteen_colours.pcx", {"--sort"}, "18x4 bpp=8 palette=18\n", "display/eighteen_colours.reference.png"},
        {"display/eighteen_colours.pcx", {"--merge", "--key", "FF00FF"}, "18x4 bpp=8 palette=18\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::string out = dir.Path("out.png");
        std::vector<std::string> args = {"pcx", TestDataPath(c.input)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", out});
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 0) << c.input << "\n" << run.err;
        EXPECT_EQ(run.out, c.line) << c.input;
        const QImage png(QString::fromStdString(out));
        ASSERT_FALSE(png.isNull()) << c.input;
        if (!c.reference) continue;
        const QImage reference(QString::fromStdString(TestDataPath(c.reference)));
        ASSERT_EQ(png.size(), reference.size());
        // Counting gives one failure per picture instead of one per pixel. The mask drops the
        // alpha byte, so 0xFF102030 and 0x00102030 count as equal.
        int wrong = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) wrong += (png.pixel(x, y) & 0xFFFFFF) != (reference.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0) << c.input;
    }
}

TEST(QmToolPcx, KeyColourReplacesEntryZeroInTheOutput)
{
    CTestTempDir dir;
    PcxRecipe s;
    // xmax is the last column, not the width, so this row holds two pixels with indices 0 and 1.
    // The key replaces entry 0 alone, and pixel 1 keeps its grey 0x010101.
    s.xmax = 1;
    s.lines = {0, 1};
    const std::string input = dir.WriteFile("two.pcx", BuildPcx(s));
    const ToolRun run = RunQmTool({"pcx", input, "--key", "12AB34", "-o", dir.Path("two.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage png(QString::fromStdString(dir.Path("two.png")));
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0x12AB34u);
    EXPECT_EQ(png.pixel(1, 0) & 0xFFFFFF, 0x010101u);
}

TEST(QmToolPcx, FailuresPrintTheLoadersTextAndExitOne)
{
    CTestTempDir dir;
    struct Case
    {
        std::string input;
        const char* text;
    };
    const Case cases[] = {
        {dir.Path("missing.pcx"), "Can't open file"},
        {TestDataPath("display/rgb24_3planes.pcx"), "Pcx format not handled"},
        {TestDataPath("display/four_colours_2bit.pcx"), "Can't load as pcx file"},
        {TestDataPath("display/odd7x5_netpbm.reference.png"), "Unknown file format"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunQmTool({"pcx", c.input, "-o", dir.Path("x.png")});
        EXPECT_EQ(run.exitCode, 1) << c.input;
        EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ReadWholeFile(dir.Path("x.png")).empty()) << "no output for a failed load";
    }
}

TEST(QmToolPcx, BadUsageGivesUsageAndStatusTwo)
{
    // No a.pcx is made here: a missing input would end with status 1, so status 2 shows the
    // arguments were refused first. A key needs six hex digits, which rules out both GGGGGG and
    // 12345.
    const std::vector<std::vector<std::string>> cases = {
        {"pcx"},
        {"pcx", "a.pcx"},
        {"pcx", "-o", "out.png"},
        {"pcx", "a.pcx", "-o"},
        {"pcx", "a.pcx", "--key", "GGGGGG", "-o", "out.png"},
        {"pcx", "a.pcx", "--key", "12345", "-o", "out.png"},
        {"pcx", "a.pcx", "--bogus", "-o", "out.png"},
        {"pcx", "a.pcx", "b.pcx", "-o", "out.png"},
    };
    for (const auto& args : cases) {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qmtool pcx FILE [--sort] [--merge] [--key RRGGBB] -o OUT.png"), std::string::npos);
    }
}

} // namespace
