/*
 * Runs the qmtool decode command as a user would and checks its exit status, its output and the
 * PNG it writes. Pictures of four formats are decoded into a temporary directory, then compared
 * pixel by pixel with stored reference PNGs. Failures are split in two: a file that cannot be
 * decoded ends with status 1, wrong arguments with status 2 and the usage text.
 */
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(QmToolDecode, PrintsFormatSizeDepthAndWritesThePng)
{
    // The format is used only to tell whether the written PNG should have an alpha channel: ARGB32
    // expects one, the others do not.
    struct Case { const char* file; const char* line; QImage::Format format; };
    const Case cases[] = {
        {"bmp_4bit.bmp", "BMP 45x29 bpp=8\n", QImage::Format_Indexed8},
        {"png_rgba_8.png", "PNG 45x29 bpp=32\n", QImage::Format_ARGB32},
        {"tga_type2.tga", "TGA 45x29 bpp=32\n", QImage::Format_RGB32},
        {"gif_palette.gif", "GIF 45x29 bpp=8\n", QImage::Format_Indexed8},
    };
    CTestTempDir dir;
    for (const Case& c : cases) {
        const std::string out = dir.Path(std::string(c.file) + ".png");
        ToolRun run = RunQmTool({"decode", TestDataPath(std::string("picture/") + c.file), "-o", out});
        EXPECT_EQ(run.exitCode, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.out, c.line);
        QImage written(QString::fromStdString(out));
        QImage reference(QString::fromStdString(TestDataPath(std::string("picture/") + c.file + ".ref.png")));
        ASSERT_FALSE(written.isNull()) << c.file;
        EXPECT_EQ(written.hasAlphaChannel(), c.format == QImage::Format_ARGB32) << c.file;
        ASSERT_EQ(written.size(), reference.size());
        int wrong = 0;
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x) {
                const QRgb ours = written.pixel(x, y), theirs = reference.pixel(x, y);
                // Two fully transparent pixels count as equal whatever colours they hold, since
                // nothing of them is seen.
                if (ours != theirs && !(qAlpha(ours) == 0 && qAlpha(theirs) == 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.file;
    }
}

TEST(QmToolDecode, FailuresPrintTheTextAndBadUsageGivesStatusTwo)
{
    CTestTempDir dir;
    const std::string junk = dir.WriteFile("junk.bin", "nothing to see");
    ToolRun failed = RunQmTool({"decode", junk, "-o", dir.Path("x.png")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("Decoder error: Unknown file type."), std::string::npos) << failed.err;

    // Each list breaks the command line in one way: no input, no output option, no input before
    // the option, an option without its value, and an unknown option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"decode"}, {"decode", junk}, {"decode", "-o", "x.png"}, {"decode", junk, "-o"}, {"decode", junk, "-x", "y"}}) {
        ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qmtool decode"), std::string::npos);
    }
}

} // namespace
