/*
 * Renders maps and layers with qmtool's render command and compares the PNG files with pictures
 * the test draws itself. Compose builds the expected picture from a copy of the sample's cells and
 * from reference decodings of the tile pictures, so the check doesn't rely on the tool's own
 * drawing. Other tests cover output sizes, extreme offsets, failed writes, the progress bar and
 * wrong usage. Their common rule is that a failed render exits with 1, or 2 for bad usage, and
 * leaves no picture behind.
 */
#include "tests/support/tool_run_helpers.h"
#include "tests/tools/test_cmd_support.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace qmws;

// One cell as the sample workspace stores it: tile set (0 grass, 1 rocks, -1 empty), block corner
// and mirroring.
struct CellSpec
{
    int tileSet;
    // Pixel coordinates within the tile picture, not block numbers: a block covers x to x + 7 and
    // y to y + 7.
    int x, y;
    // The defaults let a plain cell be written with three values, as in {0, 8, 0}.
    bool mirrorX = false, mirrorY = false;
};

// The height isn't stored, since it follows from the number of cells: six cells at width 3 make
// two lines.
struct LayerSpec
{
    int width;
    std::vector<CellSpec> cells; // line by line
};

// The sample workspace's layers, as written by SampleWorkspace.
const LayerSpec kGround{3, {{0, 0, 0}, {0, 8, 0}, {1, 16, 8, true}, {-1, 0, 0}, {1, 120, 120}, {0, 24, 16, false, true}}};
// These two layers repeat data that SampleWorkspace writes, so a change there has to be made here
// as well, or the comparisons fail.
const LayerSpec kTrees{2, {{1, 40, 40}, {1, 48, 40}}};

// Draws a layer at (left, top) onto picture from the reference decodings of the tile pictures,
// leaving black pixels out (black is transparent).
void Compose(QImage* picture, const LayerSpec& layer, int left, int top)
{
    for (size_t i = 0; i < layer.cells.size(); ++i) {
        const CellSpec& cell = layer.cells[i];
        // An empty cell leaves the picture as it is, so a layer drawn earlier shows through.
        if (cell.tileSet < 0) continue;
        const QImage& source = cell.tileSet == 0 ? GrassReference() : RocksReference();
        const int column = int(i) % layer.width, line = int(i) / layer.width;
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx) {
                // Mirroring changes which source pixel is read, not where it is written. For
                // Ground's third cell, at x 16 and mirrored in x, dx 0 reads column 23 and dx 7
                // reads column 16.
                const QRgb colour = source.pixel(cell.x + (cell.mirrorX ? 7 - dx : dx), cell.y + (cell.mirrorY ? 7 - dy : dy));
                const int x = left + column * 8 + dx, y = top + line * 8 + dy;
                // The mask drops the alpha byte, without which opaque black, 0xFF000000, would not
                // count as zero. Pixels outside the picture are skipped, so a layer may stick out
                // on any side.
                if ((colour & 0xFFFFFF) != 0 && picture->valid(x, y)) picture->setPixel(x, y, colour);
            }
    }
}

QImage Black(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it must be filled before Compose leaves pixels
    // untouched.
    picture.fill(Qt::black);
    return picture;
}

// Pixels that differ, compared on their 24 colour bits.
int CountDifferences(const QImage& a, const QImage& b)
{
    // Pictures of different size give -1, so a caller that expects 0 also catches a wrong size,
    // and the loops below never read outside b.
    if (a.size() != b.size()) return -1;
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) wrong += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return wrong;
}

TEST(QmToolRender, DrawsLayersAndMapsWithThePicturesOwnColours)
{
    // Compose reads from both references. If either failed to load, the expected pictures would be
    // wrong and the mismatch would be blamed on the tool.
    ASSERT_FALSE(GrassReference().isNull());
    ASSERT_FALSE(RocksReference().isNull());
    SampleWorkspace sample;
    QImage ground = Black(24, 16);
    Compose(&ground, kGround, 0, 0);
    QImage trees = Black(16, 8);
    Compose(&trees, kTrees, 0, 0);
    // World: Ground, then Trees over it one block right and down; the hidden entry and the entry
    // naming no layer draw nothing. Three blocks by two, as wide as its widest field.
    QImage world = Black(24, 16);
    Compose(&world, kGround, 0, 0);
    // At (8, 8) the 16x8 pixels of Trees fill x 8 to 23 and y 8 to 15, which ends exactly at the
    // corner of the 24x16 picture.
    Compose(&world, kTrees, 8, 8);

    struct Case { const char* what; std::vector<std::string> options; QImage expected; std::string line; };
    // The last member is the size that the tool prints. The fast transformation repeats pixels
    // without blending, so at zoom 2 each pixel becomes a 2x2 square and the comparison can be
    // exact.
    const Case cases[] = {
        {"layer", {"--layer", "Ground"}, ground, "24x16\n"},
        {"other layer", {"--layer", "Trees"}, trees, "16x8\n"},
        {"map", {"--map", "World"}, world, "24x16\n"},
        {"map at zoom 1 given", {"--map", "World", "--zoom", "1"}, world, "24x16\n"},
        {"layer at zoom 2", {"--layer", "Ground", "--zoom", "2"},
         ground.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation), "48x32\n"},
        // The same map, only larger: offsets grow with the layers.
        {"map at zoom 2", {"--map", "World", "--zoom", "2"},
         world.scaled(48, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation), "48x32\n"},
    };
    for (const Case& c : cases) {
        const std::string out = sample.dir.Path("out.png");
        // The rows share one file name, so the old picture is removed lest it stand in for one
        // that wasn't written.
        std::filesystem::remove(out);
        std::vector<std::string> args = {"render", sample.path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-o", out});
        const ToolRun run = RunQmTool(args);
        ASSERT_EQ(run.exitCode, 0) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.line) << c.what;
        const QImage png(QString::fromStdString(out));
        ASSERT_FALSE(png.isNull()) << c.what;
        EXPECT_EQ(CountDifferences(png, c.expected), 0) << c.what;
    }
}

TEST(QmToolRender, OutputSizeIsTheMapInBlocksTimesEightTimesTheZoom)
{
    SampleWorkspace sample;
    struct Case { const char* zoom; int width, height; };
    // World is 3x2 blocks, or 24x16 pixels: zoom 0.25 gives 6x4 and 1.5 gives 36x24. Only the size
    // is checked here, because the pixels at a fractional zoom depend on how the scaling is done.
    const Case cases[] = {{"0.25", 6, 4}, {"0.5", 12, 8}, {"1.5", 36, 24}, {"4", 96, 64}};
    for (const Case& c : cases) {
        const std::string out = sample.dir.Path("zoom.png");
        const ToolRun run = RunQmTool({"render", sample.path, "--map", "World", "--zoom", c.zoom, "-o", out});
        ASSERT_EQ(run.exitCode, 0) << c.zoom << "\n" << run.err;
        const QImage png(QString::fromStdString(out));
        EXPECT_EQ(png.width(), c.width) << c.zoom;
        EXPECT_EQ(png.height(), c.height) << c.zoom;
    }
}

TEST(QmToolRender, AnEntryAtTheFarthestOffsetsIsLeftOutOrRefusedCleanly)
{
    // World with its Trees entry moved by one field of the file to the ends of the 32-bit range.
    // Toward the left or the top it lies out of sight and World draws as Ground alone; toward the
    // right or the bottom it makes World too large to draw.
    SampleWorkspace sample;
    // The entry as it is stored: visible, x, y and layer name. World's other use of Trees is
    // hidden and lies at 0,0, so its bytes differ.
    const std::string trees = I32(1) + I32(8) + I32(8) + Str("Trees");
    // The first and the last match must be the same place, otherwise the replacement below might
    // change some other entry.
    ASSERT_EQ(sample.bytes.find(trees), sample.bytes.rfind(trees));
    const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    struct Case { int32_t x, y; const char* zoom; bool drawn; };
    // These offsets overflow 32-bit arithmetic easily: the highest, 2147483647, does so once the
    // 16 pixels of Trees are added, and the lowest does when multiplied by 4. The zoom is varied
    // because the multiplication can hide or cause such an overflow.
    const Case cases[] = {
        {lowest, 8, "0.25", true}, {lowest, 8, "1", true}, {lowest, 8, "4", true},
        {8, lowest, "0.25", true}, {8, lowest, "1", true}, {8, lowest, "4", true},
        {lowest, lowest, "4", true},
        {highest, 8, "0.25", false}, {highest, 8, "1", false}, {highest, 8, "4", false},
        {8, highest, "0.25", false}, {8, highest, "4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Trees at (" << c.x << ", " << c.y << ") zoom " << c.zoom);
        std::string bytes = sample.bytes;
        // Numbers are replaced by numbers of the same width, so the length of the file and the
        // sizes stored in it stay right.
        bytes.replace(bytes.find(trees), trees.size(), I32(1) + I32(c.x) + I32(c.y) + Str("Trees"));
        const std::string path = sample.dir.WriteFile("far.qmws", bytes);
        const std::string out = sample.dir.Path("far.png"), groundOut = sample.dir.Path("ground.png");
        std::filesystem::remove(out);
        const ToolRun run = RunQmTool({"render", path, "--map", "World", "--zoom", c.zoom, "-o", out});
        if (!c.drawn) {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("ERROR : The picture would be too large : "), std::string::npos) << run.err;
            // The earlier row's file was removed above, so a file found here would come from the
            // refused render.
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The expected picture is the tool's own render of Ground at the same zoom. Both go
        // through the same scaling, so they can be compared exactly even at 0.25.
        const ToolRun ground = RunQmTool({"render", sample.path, "--layer", "Ground", "--zoom", c.zoom, "-o", groundOut});
        ASSERT_EQ(ground.exitCode, 0) << ground.err;
        EXPECT_EQ(run.out, ground.out);
        const QImage png(QString::fromStdString(out));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(CountDifferences(png, QImage(QString::fromStdString(groundOut))), 0);
    }
}

TEST(QmToolRender, FailuresExitOneAndWriteNothing)
{
    SampleWorkspace sample;
    const std::string out = sample.dir.Path("never.png");
    struct Case { const char* what; std::vector<std::string> args; std::string message; };
    // Empty exists but has no entries, so it gets a message of its own instead of the one for an
    // unknown map. The last row writes to a different path, whose directory is missing.
    const Case cases[] = {
        {"no such map", {"--map", "Nowhere", "-o", out}, "ERROR : This map doesn't exist : Nowhere"},
        {"no such layer", {"--layer", "Nowhere", "-o", out}, "ERROR : This layer doesn't exist : Nowhere"},
        {"map names are case-sensitive", {"--map", "world", "-o", out}, "ERROR : This map doesn't exist : world"},
        {"map with nothing drawable", {"--map", "Empty", "-o", out}, "ERROR : Nothing to draw : Empty is empty"},
        {"output directory missing", {"--map", "World", "-o", sample.dir.Path("no/dir/out.png")},
         "ERROR : Can't write " + sample.dir.Path("no/dir/out.png") + " : No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", sample.path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
        // No row may create this file. As it is never removed, one that appeared would also fail
        // the rows after it.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    const ToolRun unreadable = RunQmTool({"render", sample.dir.Path("missing.qmws"), "--map", "World", "-o", out});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

size_t EntriesIn(const std::string& dir)
{
    // A default-constructed iterator marks the end. Hidden files are counted too, but
    // subdirectories aren't entered.
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

TEST(QmToolRender, AWriteThatFailsPartWayLeavesNoFile)
{
    SampleWorkspace sample;
    const std::string outDir = sample.dir.Path("out");
    std::filesystem::create_directory(outDir);
    const std::string out = outDir + "/world.png";
    struct Case { const char* what; std::string output; uint64_t fileSizeLimit; std::string reason; };
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all, so a
    // limit of 60 stops the write part way and a limit of 1 stops it almost at once. The last row
    // uses the workspace file as if it were a directory.
    const Case cases[] = {
        // The signature and the header fit, the pixels do not.
        {"file size limit", out, 60, "File too large"},
        {"file size limit before anything", out, 1, "File too large"},
        {"full disk", "/dev/full", 0, "No space left on device"},
        {"a directory in the way", sample.path + "/world.png", 0, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunQmTool({"render", sample.path, "--map", "World", "--zoom", "4", "-o", c.output}, {},
                                      c.fileSizeLimit);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("ERROR : Can't write " + c.output + " : " + c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        // Counting the directory's entries instead of looking for the picture also catches a
        // temporary file left under another name.
        EXPECT_EQ(EntriesIn(outDir), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device written in place stays";
    // The same render with room enough succeeds.
    const ToolRun run = RunQmTool({"render", sample.path, "--map", "World", "--zoom", "4", "-o", out}, {}, 1 << 20);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // One entry is the picture itself, with nothing left beside it.
    EXPECT_EQ(EntriesIn(outDir), 1u);
}

TEST(QmToolRender, ProgressIsShownOnRequestOnly)
{
    SampleWorkspace sample;
    const std::string out = sample.dir.Path("out.png");
    struct Case { std::vector<std::string> options; bool bar; };
    // Standard error is no terminal here, so there is no bar unless asked for.
    const Case cases[] = {{{}, false}, {{"--progress"}, true}, {{"--no-progress"}, false}, {{"--no-progress", "--progress"}, true}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", sample.path, "--map", "World", "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = RunQmTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "24x16\n");
        // The two checks belong together: with a bar, standard error must contain its finished
        // line, and without one it must be empty. Standard output stays the same either way.
        EXPECT_EQ(run.err.find("] 100%\n") != std::string::npos, c.bar) << run.err;
        EXPECT_EQ(run.err.empty(), !c.bar) << run.err;
    }
}

TEST(QmToolRender, BadUsageGivesStatusTwo)
{
    // The test writes no w.qmws, so status 2 instead of 1 shows that the arguments are judged
    // before the workspace is opened. The value 2x must not be read as 2, and nan needs care
    // because each comparison with it is false, so a test for "too small or too large" would let
    // it through.
    const std::vector<std::vector<std::string>> cases = {
        {"render", "w.qmws", "-o", "out.png"},                                   // neither map nor layer
        {"render", "w.qmws", "--map", "A", "--layer", "B", "-o", "out.png"},      // both
        {"render", "w.qmws", "--map", "A"},                                        // no output
        {"render", "--map", "A", "-o", "out.png"},                                 // no workspace
        {"render", "w.qmws", "--map", "A", "--zoom", "0", "-o", "out.png"},        // zoom outside 0.25..4
        {"render", "w.qmws", "--map", "A", "--zoom", "8", "-o", "out.png"},
        {"render", "w.qmws", "--map", "A", "--zoom", "2x", "-o", "out.png"},
        {"render", "w.qmws", "--map", "A", "--zoom", "nan", "-o", "out.png"},
        {"render", "w.qmws", "--map"},                                             // option without its value
    };
    for (const auto& args : cases) {
        const ToolRun run = RunQmTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qmtool render W.qmws (--map NAME | --layer NAME) [--zoom Z] [--progress | --no-progress] -o OUT.png"),
                  std::string::npos)
            << run.err;
    }
}

} // namespace

namespace {

// Bounds that hold whatever the file says: a map whose entry lies a million pixels away is refused
// at once, before a band is drawn, and a tall narrow layer (its bands higher than a drawing surface
// may be, before bands were cut to a surface's height) renders.
TEST(QmToolRender, HostileSizesAreRefusedAtOnceAndTallNarrowLayersRender)
{
    SampleWorkspace sample;
    const std::string trees = I32(1) + I32(8) + I32(8) + Str("Trees");
    std::string bytes = sample.bytes;
    bytes.replace(bytes.find(trees), trees.size(), I32(1) + I32(1000000) + I32(1000000) + Str("Trees"));
    const std::string far = sample.dir.WriteFile("far.qmws", bytes);
    const std::string out = sample.dir.Path("far.png");
    const ToolRun refused = RunQmTool({"render", far, "--map", "World", "-o", out});
    EXPECT_EQ(refused.exitCode, 1);
    // The size follows from the offset plus the 16x8 pixels of Trees: 1000000 + 16 by 1000000 + 8.
    // Comparing the whole text also rules out a second message.
    EXPECT_EQ(refused.err, "Quillmere: ERROR : The picture would be too large : 1000016x1000008\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    // 4097 blocks of 8 pixels make 32776, just past 32767, the largest value a signed 16-bit
    // coordinate can hold.
    const std::vector<std::string> cells(4097, kEmptyCell);
    // The other chunks are present but hold nothing. The cells are all empty as well, yet the
    // layer has a size and must be drawn, unlike a map without entries, which is refused.
    const std::string tall = sample.dir.WriteFile(
        "tall.qmws", File({Chunk(kDirectories, I32(0)), Chunk(kTileSets, I32(0)),
                           Chunk(kLayers, I32(1) + Layer("Tall", 1, 4097, cells)), Chunk(kMaps, I32(0))}));
    const std::string tallOut = sample.dir.Path("tall.png");
    const ToolRun drawn = RunQmTool({"render", tall, "--layer", "Tall", "-o", tallOut});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    const QImage png(QString::fromStdString(tallOut));
    // A picture that can't be read has width and height 0, so these two checks also catch a
    // damaged file.
    EXPECT_EQ(png.width(), 8);
    EXPECT_EQ(png.height(), 8 * 4097);
}

} // namespace
