/*
 * Checks the PCX decoder, which turns a file's bytes into a result code, scan line data and a
 * palette. The inputs are built from a PcxRecipe by BuildPcx, or are real files that get cut short
 * or altered. A result of 0 means success, and the data then has exactly the length the header
 * declares: surplus input is dropped and missing input becomes zeros. Headers that declare more
 * than the limits or the data allow are refused with separate codes.
 */
#include "display/pcx_file.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Decodes a file held in a string. Callers that need just the result code pass no object, and a
// temporary one is used.
int Decode(const std::string& file, sdm_cPcxFile* pcx = nullptr)
{
    sdm_cPcxFile local;
    sdm_cPcxFile& p = pcx ? *pcx : local;
    return p.decode(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

PcxRecipe Small(int width, int height, std::vector<std::uint8_t> lines)
{
    PcxRecipe s;
    // The PCX limits are inclusive, so a width of 2 gives xmax 1 when xmin is 0.
    s.xmax = static_cast<std::int16_t>(width - 1);
    s.ymax = static_cast<std::int16_t>(height - 1);
    s.lines = std::move(lines);
    return s;
}

TEST(PcxFile, ResultCodesFollowTheChecksInOrder)
{
    struct Case
    {
        const char* what;
        std::string file;
        int expected;
    };
    PcxRecipe good = Small(2, 2, {1, 2, 3, 4});
    // Applies one change to a copy of the valid picture, so each case differs from it just by that
    // change and cases cannot influence each other.
    auto with = [&](auto change) {
        PcxRecipe s = good;
        change(s);
        return BuildPcx(s);
    };
    // 0xC5 announces a run of 5, but the image data ends before its value byte. The three literals
    // before it are valid, so the decoder gets as far as the broken run.
    std::string runPastEnd = with([](PcxRecipe& s) { s.rawData = {1, 2, 3, 0xC5}; });
    // The header bytes for version and bits are read as signed: 0x88 is 136 - 256 = -120. Sizes
    // are inclusive, so xmax 16384 means 16385 columns, one too many. The padded case is 1 x
    // 16384, within the limits, but its lines take 65535 * 255 = 16711425 bytes each, so it fails
    // on size and not as too large. The 899 bytes of the last case are 128 for the header, 2 of
    // data and 769 for the palette block.
    const Case cases[] = {
        {"valid", BuildPcx(good), 0},
        {"empty file", "", sdm_cPcxFile::kBadHeader},
        {"header cut at 127 bytes", BuildPcx(good).substr(0, 127), sdm_cPcxFile::kBadHeader},
        {"manufacturer 9", with([](PcxRecipe& s) { s.manufacturer = 9; }), sdm_cPcxFile::kBadHeader},
        {"version 3", with([](PcxRecipe& s) { s.version = 3; }), sdm_cPcxFile::kUnsupported},
        {"version 4", with([](PcxRecipe& s) { s.version = 4; }), sdm_cPcxFile::kUnsupported},
        {"version byte 0xFF is -1", with([](PcxRecipe& s) { s.version = -1; }), sdm_cPcxFile::kUnsupported},
        {"4 bits per plane", with([](PcxRecipe& s) { s.bitsPerPixel = 4; }), sdm_cPcxFile::kUnsupported},
        {"bits byte 0x88 is negative", with([](PcxRecipe& s) { s.bitsPerPixel = -120; }), sdm_cPcxFile::kUnsupported},
        {"palette marker 11", with([](PcxRecipe& s) { s.paletteMarker = 11; }), sdm_cPcxFile::kNoPalette},
        {"no palette block", with([](PcxRecipe& s) { s.paletteBlock = false; }), sdm_cPcxFile::kNoPalette},
        {"run value past the end", runPastEnd, sdm_cPcxFile::kBadRunLength},
        {"xmax below xmin", with([](PcxRecipe& s) { s.xmin = 5; s.xmax = 1; }), sdm_cPcxFile::kBadSize},
        {"zero bytes per line", with([](PcxRecipe& s) { s.planes = 0; }), sdm_cPcxFile::kBadSize},
        {"lying size of gigabytes",
         with([](PcxRecipe& s) { s.xmin = -32768; s.xmax = 32767; s.ymin = -32768; s.ymax = 32767; s.bytesPerLine = 65535; }),
         sdm_cPcxFile::kTooLarge},
        {"one column past the limit", with([](PcxRecipe& s) { s.xmax = 16384; s.bytesPerLine = 16386; }), sdm_cPcxFile::kTooLarge},
        {"one row past the limit", with([](PcxRecipe& s) { s.xmax = 0; s.ymax = 16384; s.bytesPerLine = 2; }), sdm_cPcxFile::kTooLarge},
        {"scan lines padded past any picture",
         with([](PcxRecipe& s) { s.xmax = 0; s.ymax = 16383; s.bytesPerLine = 65535; s.planes = 255; s.paletteBlock = false; }),
         sdm_cPcxFile::kBadSize},
        {"16384 x 16384 in 899 bytes",
         with([](PcxRecipe& s) { s.xmax = 16383; s.ymax = 16383; s.rawData = {0xFF, 0}; }), sdm_cPcxFile::kBadSize},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.file), c.expected) << c.what;
}

TEST(PcxFile, ReadGivesMinusOneForWhatCannotBeOpened)
{
    CTestTempDir dir;
    sdm_cPcxFile pcx;
    EXPECT_EQ(pcx.read(dir.Path("missing.pcx").c_str()), sdm_cPcxFile::kMissing);
    EXPECT_EQ(pcx.read(dir.Path().c_str()), sdm_cPcxFile::kMissing) << "a directory";
    EXPECT_EQ(pcx.read(nullptr), sdm_cPcxFile::kMissing);
    const std::string path = dir.WriteFile("ok.pcx", BuildPcx(Small(2, 1, {7, 8})));
    EXPECT_EQ(pcx.read(path.c_str()), 0);
    // The file has 128 header bytes, one byte for each of the two literals, and 769 bytes of
    // palette block: the marker and 256 entries of three bytes.
    EXPECT_EQ(pcx.getFileSize(), 128u + 2u + 769u);
}

TEST(PcxFile, RunLengthDecodingRules)
{
    struct Case
    {
        const char* what;
        int width, height;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> expected;
    };
    // A byte with both top bits set is a run whose length is in its low six bits: 0xC4 means 4
    // copies of the next byte, and 0xFF means 63. Data values of 0xC0 and above therefore need a
    // run of one, such as 0xC1 0xC7. A run of length 0 still consumes its value byte, so in 0xC0,
    // 7, 5, 6 the 7 disappears.
    const Case cases[] = {
        {"literals", 3, 1, {1, 2, 3}, {1, 2, 3}},
        {"a run", 4, 1, {0xC4, 9}, {9, 9, 9, 9}},
        {"a run of C0 writes nothing", 2, 1, {0xC0, 7, 5, 6}, {5, 6}},
        {"a run of one for a byte above BF", 2, 1, {0xC1, 0xC7, 0xC1, 0xFF}, {0xC7, 0xFF}},
        {"runs cross scan lines", 2, 2, {0xC3, 4, 5}, {4, 4, 4, 5}},
        {"output past the end is dropped", 2, 1, {0xFF, 3, 0xC2, 9}, {3, 3}},
        {"bytes never reached are zero", 3, 2, {1, 2}, {1, 2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PcxRecipe s = Small(c.width, c.height, {});
        // Raw data replaces the encoded lines, so the test controls each byte the decoder sees.
        s.rawData = c.data;
        sdm_cPcxFile pcx;
        ASSERT_EQ(Decode(BuildPcx(s), &pcx), 0) << c.what;
        EXPECT_EQ(std::vector<std::uint8_t>(pcx.getData(), pcx.getData() + pcx.getDataSize()), c.expected) << c.what;
    }
}

// A run of two bytes gives at most 63 bytes, so n bytes of image data decode to at most
// 63 * ceil(n / 2) bytes, whatever the encoding: data that cannot hold the declared scan lines is
// no picture and nothing is reserved for it. Within that bound, data that ends early still leaves
// zeros, as truncated files always did.
TEST(PcxFile, ImageDataMustBeAbleToHoldTheDeclaredLines)
{
    struct Case
    {
        const char* what;
        std::uint8_t encoding;
        int width, height;
        std::vector<std::uint8_t> data;
        int expected;
        std::vector<std::uint8_t> decodedStart; // what the data gives before the zeros, when decoded
    };
    // Gives n bytes of value 7 followed by the bytes of then, to spell out what a run of sevens
    // decodes to.
    auto sevens = [](std::size_t n, std::vector<std::uint8_t> then = {}) {
        std::vector<std::uint8_t> v(n, 7);
        v.insert(v.end(), then.begin(), then.end());
        return v;
    };
    // Three data bytes allow 63 * 2 = 126 bytes at most, so a line of 126 is accepted and one of
    // 127 is not. The accepted one really yields 63 sevens and one 5, and the other 62 bytes are
    // zeros. The same bound holds for unencoded data, although two such bytes yield just two.
    const Case cases[] = {
        {"one run fills 63 bytes", 1, 63, 1, {0xFF, 7}, 0, sevens(63)},
        {"one run cannot fill 64 bytes", 1, 64, 1, {0xFF, 7}, sdm_cPcxFile::kBadSize, {}},
        {"three bytes may hold 126 bytes: the rest is zeros", 1, 126, 1, {0xFF, 7, 5}, 0, sevens(63, {5})},
        {"three bytes cannot hold 127 bytes", 1, 127, 1, {0xFF, 7, 5}, sdm_cPcxFile::kBadSize, {}},
        {"16384 x 16384 from two bytes", 1, 16384, 16384, {0xFF, 7}, sdm_cPcxFile::kBadSize, {}},
        {"unencoded: two bytes padded to 63", 0, 63, 1, {7, 7}, 0, sevens(2)},
        {"unencoded: two bytes cannot stand for 64", 0, 64, 1, {7, 7}, sdm_cPcxFile::kBadSize, {}},
    };
    for (const Case& c : cases) {
        PcxRecipe s = Small(c.width, c.height, {});
        s.encoding = c.encoding;
        s.rawData = c.data;
        sdm_cPcxFile pcx;
        ASSERT_EQ(Decode(BuildPcx(s), &pcx), c.expected) << c.what;
        // A refused picture must leave no data behind, and there are no bytes to compare.
        if (c.expected != 0) {
            EXPECT_EQ(pcx.getDataSize(), 0u) << c.what;
            continue;
        }
        std::vector<std::uint8_t> expected = c.decodedStart;
        // The rest of the declared picture is zeros. One line takes exactly width bytes here, also
        // for odd widths such as 63.
        expected.resize(std::size_t(c.width) * c.height, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(pcx.getData(), pcx.getData() + pcx.getDataSize()), expected) << c.what;
    }
}

TEST(PcxFile, PicturesAtTheSizeLimitDecode)
{
    // The limit of 16384 is itself allowed, for the width and for the height.
    for (auto [width, height] : {std::pair{16384, 1}, std::pair{1, 16384}}) {
        PcxRecipe s = Small(width, height, std::vector<std::uint8_t>(std::size_t(width) * height, 9));
        // Rounds the line length up to an even number: 16384 stays as it is, and 1 becomes 2.
        s.bytesPerLine = static_cast<std::uint16_t>(width + width % 2);
        // A padded line needs two bytes for its single pixel, so the 1 x 16384 picture carries
        // 32768 bytes of line data, and the decoder keeps the pad bytes.
        if (width % 2) s.lines = std::vector<std::uint8_t>(std::size_t(width + 1) * height, 9);
        sdm_cPcxFile pcx;
        ASSERT_EQ(Decode(BuildPcx(s), &pcx), 0) << width << "x" << height;
        EXPECT_EQ(pcx.getDataSize(), s.lines.size());
    }
}

TEST(PcxFile, UnencodedDataIsCutOrPaddedToTheLines)
{
    struct Case
    {
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> expected;
    };
    // Without encoding 0xC5 is a plain value and not a run of 5. Six bytes for a 2 x 2 picture are
    // cut to four, and two bytes are filled up with zeros.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {{0xC5, 2}, {0xC5, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        PcxRecipe s = Small(2, 2, {});
        s.encoding = 0;
        s.rawData = c.data;
        sdm_cPcxFile pcx;
        ASSERT_EQ(Decode(BuildPcx(s), &pcx), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(pcx.getData(), pcx.getData() + pcx.getDataSize()), c.expected);
    }
}

TEST(PcxFile, PaletteComesFromTheLast768Bytes)
{
    PcxRecipe s = Small(1, 1, {0});
    s.palette.assign(768, 0);
    s.palette[0] = 10;
    s.palette[1] = 20;
    s.palette[2] = 30;
    // Index 767 is the blue byte of entry 255 (3 * 255 + 2), the last byte of the file. Finding it
    // in place shows that the palette is taken from the end.
    s.palette[767] = 99;
    sdm_cPcxFile pcx;
    ASSERT_EQ(Decode(BuildPcx(s), &pcx), 0);
    EXPECT_EQ(pcx.getPalette()[0], 10);
    EXPECT_EQ(pcx.getPalette()[2], 30);
    EXPECT_EQ(pcx.getPalette()[767], 99);
    EXPECT_EQ(pcx.getDataSize(), 1u) << "the palette block is not image data";
}

TEST(PcxFile, EveryPrefixOfARealFileIsHandled)
{
    const std::string file = ReadWholeFile(TestDataPath("tiles/tiles128.pcx"));
    // The prefixes must go past 128 + 769 = 897 bytes, or the loop would never reach lengths that
    // can hold both a header and a palette block.
    ASSERT_GT(file.size(), 1000u);
    ASSERT_EQ(Decode(file), 0);
    for (std::size_t n = 0; n < file.size(); ++n) {
        sdm_cPcxFile pcx;
        const int result = Decode(file.substr(0, n), &pcx);
        // Below 897 bytes the header and the palette block do not both fit, so success is
        // impossible.
        if (n < 128 + 769) {
            EXPECT_NE(result, 0) << n;
        }
        // A shorter file can still end in a byte 12 at the right place; its data is then shorter.
        if (result == 0) {
            EXPECT_EQ(pcx.getDataSize(), 128u * 128u) << n;
        }
    }
}

TEST(PcxFile, CorruptedRealFilesNeverReadOutside)
{
    const std::string original = ReadWholeFile(TestDataPath("display/odd7x5_imagemagick.pcx"));
    // The fixed seed makes each run alter the same bytes, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string file = original;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            // Mostly the header and the first data bytes, where sizes and runs are.
            const std::size_t at = random() % 3 ? random() % 160 : random() % file.size();
            file[at] = static_cast<char>(random());
        }
        sdm_cPcxFile pcx;
        const int result = Decode(file, &pcx);
        // A refusal is an acceptable outcome for a damaged file. When decoding succeeds, the data
        // must be whole scan lines for the height the altered header gives.
        if (result == 0) {
            EXPECT_EQ(pcx.getDataSize(), pcx.getScanLineBytes() * static_cast<std::size_t>(pcx.getHeight()));
        }
    }
}

} // namespace
