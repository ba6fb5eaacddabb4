/*
 * Checks the loader that turns a PCX file into a picture record with tightly packed pixels and a
 * palette of 32-bit entries. Tests go in through a path, which also covers the name and opening
 * checks, or through bytes decoded first by sdm_cPcxFile. On the way the loader removes line
 * padding, cuts the palette to the entries in use, and can merge or sort entries or put a key
 * colour in entry 0. Pixels are renumbered along with the palette, so the tests compare both. A
 * refused load gives an error text and no pixels.
 */
#include "display/pcx_file.h"
#include "display/picture_loader.h"
#include "tests/display/display_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A loader whose record is freed when the test ends.
struct Loaded
{
    sdm_cPictureLoader loader;
    bool ok = false;
    // The record's memory is released here and not by each test, so it is also freed when an
    // ASSERT ends a test early.
    ~Loaded() { loader.getPicture().freeAndReset(); }
    const sdm_cPicture& picture() { return loader.getPicture(); }
    // Copies pitch * height bytes out of the record. The record has no pixels after a failed load,
    // so check ok first.
    std::vector<std::uint8_t> pixels()
    {
        const sdm_cPicture& p = picture();
        return std::vector<std::uint8_t>(p.pixels, p.pixels + static_cast<std::size_t>(p.pitch) * p.height);
    }
    // Returns just the entries that are in use, with the top byte masked off so that comparisons
    // see red, green and blue alone. A picture without a palette has count 0 and gives an empty
    // list.
    std::vector<std::uint32_t> palette()
    {
        const sdm_cPicture& p = picture();
        std::vector<std::uint32_t> out;
        for (unsigned k = 0; k < p.paletteCount; ++k) out.push_back(p.palette[k] & 0xFFFFFF);
        return out;
    }
};

void LoadFile(Loaded& l, const std::string& path, bool sort = false, bool merge = false, const std::uint32_t* key = nullptr)
{
    // Takes the full route, in which the file name and the opening of the file are checked before
    // the contents.
    l.ok = l.loader.load(path.c_str(), sort, merge, key);
}

void LoadBytes(Loaded& l, const std::string& bytes, bool sort = false, bool merge = false, const std::uint32_t* key = nullptr)
{
    sdm_cPcxFile pcx;
    // A failed ASSERT leaves this helper but not the calling test. Since ok then stays false,
    // callers check it before they use the picture.
    ASSERT_EQ(pcx.decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    // The decoder object is gone once this helper returns, and tests read the picture afterwards,
    // so the record must hold its own pixels and palette.
    l.ok = l.loader.fromPcx(pcx, sort, merge, key);
}

// An 8-bit picture with these pixels (one row per string of indices) and palette entries.
std::string Picture(const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint32_t>& colours)
{
    // The width is taken from the first row, so there must be at least one row and the others must
    // have the same length.
    PcxRecipe s;
    s.xmax = static_cast<std::int16_t>(rows[0].size() - 1);
    s.ymax = static_cast<std::int16_t>(rows.size() - 1);
    for (const auto& r : rows) s.lines.insert(s.lines.end(), r.begin(), r.end());
    // Entries without a given colour stay black; a PCX palette block has room for 256 entries of 3
    // bytes.
    s.palette.assign(768, 0);
    for (std::size_t k = 0; k < colours.size(); ++k) {
        // The shift binds tighter than the mask, so this isolates one byte: 0x123456 is stored as
        // 0x12, 0x34, 0x56, with red first.
        s.palette[3 * k] = colours[k] >> 16 & 0xFF; // colours written as 0xRRGGBB
        s.palette[3 * k + 1] = colours[k] >> 8 & 0xFF;
        s.palette[3 * k + 2] = colours[k] & 0xFF;
    }
    return BuildPcx(s);
}

// Palette entry (red low) of a 0xRRGGBB colour.
std::uint32_t Entry(std::uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }

TEST(PictureLoader, ErrorTextsInTheOrderTheyAreTested)
{
    CTestTempDir dir;
    const std::string pcx = ReadWholeFile(TestDataPath("display/odd7x5_imagemagick.pcx"));
    PcxRecipe version3;
    version3.version = 3;
    version3.lines = {1};
    struct Case
    {
        const char* path; // null: no path at all
        std::string bytes; // written to the named file unless empty
        const char* expected;
    };
    // The files with a wrong extension hold a valid picture, so it is the name that gets them
    // refused. In tiles.pcx.bak the last extension counts. The 60-byte file is shorter than the
    // 128-byte header. The rgb24 file gets past the decoder and is refused afterwards by the
    // loader, hence its different text.
    const Case cases[] = {
        {nullptr, "", "Invalid parameter"},
        {"missing.pcx", "", "Can't open file"},
        {"tiles.bmp", pcx, "Unknown file format"},
        {"tiles.pcx.bak", pcx, "Unknown file format"},
        {"noextension", pcx, "Unknown file format"},
        {"version3.pcx", BuildPcx(version3), "Can't load as pcx file"},
        {"short.pcx", pcx.substr(0, 60), "Can't load as pcx file"},
        {"two_bits.pcx", ReadWholeFile(TestDataPath("display/four_colours_2bit.pcx")), "Can't load as pcx file"},
        {"planar.pcx", ReadWholeFile(TestDataPath("display/four_colours_1bit_2planes.pcx")), "Can't load as pcx file"},
        {"rgb24.pcx", ReadWholeFile(TestDataPath("display/rgb24_3planes.pcx")), "Pcx format not handled"},
    };
    for (const Case& c : cases) {
        Loaded l;
        EXPECT_STREQ(l.loader.getErrorText(), "No error");
        std::string path;
        // With empty bytes the path is formed but no file is written, which is how the missing
        // file stays missing.
        if (c.path) path = c.bytes.empty() ? dir.Path(c.path) : dir.WriteFile(c.path, c.bytes);
        l.ok = l.loader.load(c.path ? path.c_str() : nullptr, false, false, nullptr);
        EXPECT_FALSE(l.ok) << (c.path ? c.path : "null");
        EXPECT_STREQ(l.loader.getErrorText(), c.expected) << (c.path ? c.path : "null");
        // A refused load must not leave pixels in the record.
        EXPECT_EQ(l.picture().pixels, nullptr);
    }
}

TEST(PictureLoader, ExtensionOnlyHasToContainPcx)
{
    CTestTempDir dir;
    const std::string pcx = ReadWholeFile(TestDataPath("display/odd7x5_imagemagick.pcx"));
    // Upper and lower case are treated alike, and letters around "pcx" do no harm, as in .xpcx.
    // With several dots the text after the last one decides.
    for (const char* name : {"tiles.pcx", "tiles.PCX", "tiles.Pcx", "tiles.xpcx", "archive.v2.pcx"}) {
        Loaded l;
        LoadFile(l, dir.WriteFile(name, pcx));
        EXPECT_TRUE(l.ok) << name << ": " << l.loader.getErrorText();
    }
}

// Pictures written by painting programs load with the pixels those programs see in them.
TEST(PictureLoader, RealPicturesMatchTheirReferenceImages)
{
    struct Case
    {
        const char* pcx;
        const char* reference;
        int width, height;
    };
    const Case cases[] = {
        {"display/odd7x5_imagemagick.pcx", "display/odd7x5_imagemagick.reference.png", 7, 5},
        {"display/odd7x5_netpbm.pcx", "display/odd7x5_netpbm.reference.png", 7, 5},
        {"display/eighteen_colours.pcx", "display/eighteen_colours.reference.png", 18, 4},
        {"tiles/tiles128.pcx", "display/tiles128.reference.png", 128, 128},
        {"tiles/tiles128_netpbm.pcx", "display/tiles128_netpbm.reference.png", 128, 128},
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadFile(l, TestDataPath(c.pcx));
        ASSERT_TRUE(l.ok) << c.pcx << ": " << l.loader.getErrorText();
        const sdm_cPicture& p = l.picture();
        ASSERT_EQ(p.width, c.width) << c.pcx;
        ASSERT_EQ(p.height, c.height) << c.pcx;
        // The pitch equals the width even for the 7-pixel pictures, so no padding of scan lines is
        // left in the record.
        EXPECT_EQ(p.pitch, c.width) << c.pcx;
        EXPECT_EQ(p.bitsPerPixel, 8);
        const QImage reference(QString::fromStdString(TestDataPath(c.reference)));
        // An image that cannot be read has width 0 in Qt, so this check also catches a missing
        // reference file before its pixels are read.
        ASSERT_EQ(reference.width(), c.width) << c.reference;
        // Counting the differences gives one message for each picture instead of one for each
        // wrong pixel.
        int wrong = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t index = p.pixels[y * p.pitch + x];
                // Guards the palette lookup below: a pixel value must be smaller than the count of
                // entries in use.
                ASSERT_LT(index, p.paletteCount);
                const QRgb want = reference.pixel(x, y);
                // QRgb has red in bits 16 to 23 while a palette entry has red in the low byte, so
                // Entry swaps the reference colour before the comparison.
                if ((p.palette[index] & 0xFFFFFF) != Entry(want & 0xFFFFFF)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.pcx;
    }
}

TEST(PictureLoader, PaletteCountIsLargestPixelValuePlusOne)
{
    Loaded l;
    LoadFile(l, TestDataPath("display/eighteen_colours.pcx"));
    ASSERT_TRUE(l.ok);
    // The pixel values run up to 17, which gives 18 entries.
    EXPECT_EQ(l.picture().paletteCount, 18) << "the file's palette block has 256 entries";

    Loaded single;
    // A picture made up of zeros still uses entry 0, so the count is 1 and not 0.
    LoadBytes(single, Picture({{0, 0}, {0, 0}}, {0x123456}));
    ASSERT_TRUE(single.ok);
    EXPECT_EQ(single.picture().paletteCount, 1);
    EXPECT_EQ(single.palette(), (std::vector<std::uint32_t>{Entry(0x123456)}));
}

TEST(PictureLoader, PaddedScanLinesLoseTheirPadBytes)
{
    struct Case
    {
        int width;
        std::uint16_t bytesPerLine;
    };
    // The widths 5 and 7 are padded by one byte to an even length, and 3 by seven bytes, so
    // padding of more than one byte is covered too.
    for (Case c : {Case{5, 6}, Case{7, 8}, Case{3, 10}}) {
        PcxRecipe s;
        s.xmax = static_cast<std::int16_t>(c.width - 1);
        s.ymax = 2;
        s.bytesPerLine = c.bytesPerLine;
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.bytesPerLine; ++x) {
                const bool pad = x >= c.width;
                // The pad value 0xEE is 238, far above any pixel here. If it were counted as a
                // pixel, the palette count would be 239.
                s.lines.push_back(pad ? 0xEE : static_cast<std::uint8_t>(x + y));
                if (!pad) expected.push_back(static_cast<std::uint8_t>(x + y));
            }
        Loaded l;
        LoadBytes(l, BuildPcx(s));
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.picture().pitch, c.width);
        EXPECT_EQ(l.pixels(), expected) << c.width;
        // The largest pixel is x + y at the last column and row, (width - 1) + 2. Adding one gives
        // width + 2, which is 7 for a width of 5.
        EXPECT_EQ(l.picture().paletteCount, c.width + 2) << "pad bytes take no part in the palette count";
    }
}

TEST(PictureLoader, ScanLinesShorterThanTheWidthLeaveTheRestBlack)
{
    PcxRecipe s;
    s.xmax = 5; // 6 wide
    s.ymax = 1;
    s.bytesPerLine = 2; // but only 2 bytes per line in the data
    s.lines = {1, 2, 3, 4};
    Loaded l;
    LoadBytes(l, BuildPcx(s));
    ASSERT_TRUE(l.ok);
    // Each short line fills the start of its own row and the rest becomes index 0. The values 3
    // and 4 have to start the second row instead of filling up the first.
    EXPECT_EQ(l.pixels(), (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0}));
}

// Beyond 16384 pixels on a side the loader refuses a picture with a text that gives the limits;
// a header claiming more than its data can hold is no PCX picture. Nothing is left allocated.
TEST(PictureLoader, PicturesTooLargeOrTooLargeForTheirDataAreRefused)
{
    struct Case
    {
        const char* what;
        std::int16_t min, xmax, ymax; // min: both xmin and ymin
        std::uint16_t bytesPerLine;
        std::vector<std::uint8_t> data;
        const char* expected; // null: loads
    };
    // The first case is 32767 + 32768 + 1 = 65536 pixels on a side and is refused for that,
    // however short its lines. In the last case 16384 / 63 is 260, so the data has 522 bytes, or
    // 261 runs of 63. They cover 16443 bytes, enough for the 16384 needed, while 260 runs would
    // give just 16380.
    const Case cases[] = {
        {"65536 x 65536 over scan lines of one byte", -32768, 32767, 32767, 1, {0xFF, 1}, sdm_cPictureLoader::kTooLargeText},
        {"one column past the limit", 0, 16384, 0, 16386, {0xFF, 1}, sdm_cPictureLoader::kTooLargeText},
        {"16384 x 16384 from two bytes of data", 0, 16383, 16383, 16384, {0xFF, 1}, "Can't load as pcx file"},
        {"16384 x 1 within its data", 0, 16383, 0, 16384, std::vector<std::uint8_t>(16384 / 63 * 2 + 2, 0xFF), nullptr},
    };
    // The second figure is the product of the first with itself: 16384 * 16384 = 268435456.
    EXPECT_NE(std::string(sdm_cPictureLoader::kTooLargeText).find("16384 pixels on a side or 268435456 pixels"), std::string::npos);
    CTestTempDir dir;
    for (const Case& c : cases) {
        PcxRecipe s;
        s.xmin = c.min;
        s.xmax = c.xmax;
        s.ymin = c.min;
        s.ymax = c.ymax;
        s.bytesPerLine = c.bytesPerLine;
        s.rawData = c.data;
        Loaded l;
        LoadFile(l, dir.WriteFile("tiles.pcx", BuildPcx(s)));
        EXPECT_EQ(l.ok, c.expected == nullptr) << c.what;
        EXPECT_STREQ(l.loader.getErrorText(), c.expected ? c.expected : "No error") << c.what;
        if (c.expected) EXPECT_EQ(l.picture().pixels, nullptr) << c.what;
        else EXPECT_EQ(l.picture().width, c.xmax - c.min + 1) << c.what;
    }
}

TEST(PictureLoader, KeyColourReplacesEntryZero)
{
    struct Case
    {
        std::uint32_t key;
        std::uint32_t entry0; // red | green << 8 | blue << 16
    };
    // The key is written as 0xRRGGBB and has to be turned round for the palette: 0x123456 becomes
    // 0x563412, with red 0x12 in the low byte. The top byte of the key is ignored, so 0xFF000000
    // gives black.
    for (Case c : {Case{0x00FF00FF, 0x00FF00FF}, Case{0x00123456, 0x00563412}, Case{0xFF000000, 0}}) {
        Loaded l;
        LoadBytes(l, Picture({{0, 1}}, {0xAAAAAA, 0xBBBBBB}), false, false, &c.key);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.picture().palette[0] & 0xFFFFFF, c.entry0) << std::hex << c.key;
        // The key affects entry 0 alone, and the other entry keeps its colour from the file.
        EXPECT_EQ(l.picture().palette[1] & 0xFFFFFF, Entry(0xBBBBBB));
    }
}

TEST(PictureLoader, SortOrdersEntriesByBrightnessAndRenumbersPixels)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint32_t> colours;
        std::vector<std::uint8_t> sortedPixels;
        std::vector<std::uint32_t> sortedColours;
    };
    // Brightness counts green twice and red and blue once: 0x00B000 weighs 352, while 0xB00000 and
    // 0x0000B0 weigh 176 each and keep their order. Entry 0 stays in place even when it is white.
    // In the first case white moves from 1 to 2 and black from 2 to 1, so the pixels 0, 1, 2, 1
    // become 0, 2, 1, 2.
    const Case cases[] = {
        {"white and black swap", {0, 1, 2, 1}, {0x777777, 0xFFFFFF, 0x000000}, {0, 2, 1, 2},
         {0x777777, 0x000000, 0xFFFFFF}},
        {"entry 0 never moves", {0, 1, 2}, {0xFFFFFF, 0x202020, 0x101010}, {0, 2, 1}, {0xFFFFFF, 0x101010, 0x202020}},
        {"green weighs twice", {1, 2, 3, 0}, {0, 0x00B000, 0xB00000, 0x0000B0}, {3, 1, 2, 0},
         {0, 0xB00000, 0x0000B0, 0x00B000}},
        {"equal brightness keeps its order", {1, 2, 3}, {0, 0x300000, 0x000030, 0x100000}, {2, 3, 1},
         {0, 0x100000, 0x300000, 0x000030}},
        {"two entries: nothing happens", {1, 0}, {0xFFFFFF, 0x000000}, {1, 0}, {0xFFFFFF, 0x000000}},
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadBytes(l, Picture({c.pixels}, c.colours), true, false);
        ASSERT_TRUE(l.ok) << c.what;
        std::vector<std::uint32_t> want;
        for (std::uint32_t rgb : c.sortedColours) want.push_back(Entry(rgb));
        // The list holds just the entries in use, so this also checks that sorting leaves their
        // number unchanged.
        EXPECT_EQ(l.palette(), want) << c.what;
        EXPECT_EQ(l.pixels(), c.sortedPixels) << c.what;
    }
}

TEST(PictureLoader, MergeJoinsDuplicatesAndDropsUnusedEntries)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint32_t> colours;
        std::vector<std::uint8_t> mergedPixels;
        std::vector<std::uint32_t> mergedColours;
    };
    // In the first case entry 3 equals entry 1, so its pixels become 1, and entry 2 disappears
    // because no pixel uses it. In the second case entry 0 is unused and the others move down by
    // one. In the third case entries 1 and 2 are joined, but entry 0 stays apart although it has
    // the same colour, so two equal entries remain.
    const Case cases[] = {
        {"entries 1 and 3 alike, 2 unused", {0, 1, 3, 3}, {0x000000, 0x336699, 0x777777, 0x336699}, {0, 1, 1, 1},
         {0x000000, 0x336699}},
        {"entry 0 unused is dropped too", {1, 2, 2}, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 1}, {0x00FF00, 0x0000FF}},
        {"entry 0 takes no part in duplicates", {0, 1, 2}, {0x101010, 0x101010, 0x101010}, {0, 1, 1},
         {0x101010, 0x101010}},
        {"nothing to merge", {0, 1, 2}, {0x010101, 0x020202, 0x030303}, {0, 1, 2}, {0x010101, 0x020202, 0x030303}},
    };
    for (const Case& c : cases) {
        Loaded l;
        LoadBytes(l, Picture({c.pixels}, c.colours), false, true);
        ASSERT_TRUE(l.ok) << c.what;
        std::vector<std::uint32_t> want;
        for (std::uint32_t rgb : c.mergedColours) want.push_back(Entry(rgb));
        EXPECT_EQ(l.palette(), want) << c.what;
        EXPECT_EQ(l.pixels(), c.mergedPixels) << c.what;
        // The entries past the new count are white.
        for (unsigned k = l.picture().paletteCount; k < c.colours.size(); ++k)
            EXPECT_EQ(l.picture().palette[k] & 0xFFFFFF, 0xFFFFFFu) << c.what;
    }
}

TEST(PictureLoader, MergeRunsBeforeSort)
{
    Loaded l;
    // Merging turns pixel value 3 into 1, since both entries are white, and leaves black, white,
    // grey with pixels 0, 1, 1, 2. Sorting then swaps white and grey, which gives 0, 2, 2, 1.
    LoadBytes(l, Picture({{0, 3, 1, 2}}, {0x000000, 0xFFFFFF, 0x808080, 0xFFFFFF}), true, true);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.palette(), (std::vector<std::uint32_t>{Entry(0), Entry(0x808080), Entry(0xFFFFFF)}));
    EXPECT_EQ(l.pixels(), (std::vector<std::uint8_t>{0, 2, 2, 1}));
}

TEST(PictureLoader, ThirtyTwoBitPicturesHaveNoPalette)
{
    PcxRecipe s;
    s.bitsPerPixel = 32;
    s.xmax = 1;
    s.ymax = 0;
    s.bytesPerLine = 8;
    // A 32-bit picture is accepted without a palette block, while an 8-bit one would be refused by
    // the decoder.
    s.paletteBlock = false;
    s.lines = {1, 2, 3, 4, 5, 6, 7, 8};
    Loaded l;
    LoadBytes(l, BuildPcx(s));
    ASSERT_TRUE(l.ok) << l.loader.getErrorText();
    EXPECT_EQ(l.picture().bitsPerPixel, 32);
    // Two pixels of four bytes make 8 bytes a row; the pitch counts bytes and not pixels.
    EXPECT_EQ(l.picture().pitch, 8);
    EXPECT_EQ(l.picture().paletteCount, 0);
    EXPECT_EQ(l.picture().palette, nullptr);
    EXPECT_EQ(l.pixels(), s.lines);
}

} // namespace
