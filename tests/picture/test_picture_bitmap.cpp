/*
 * Checks CPictureBitmap with GoogleTest: creation and memory layout, copying, palette lookup,
 * blending into another bitmap and scaled drawing through a QPainter. Tests mostly build small
 * bitmaps by writing through rows and palette, call one operation, then compare single pixels with
 * values worked out by hand or by a plain reference formula. Two vertical directions matter
 * throughout: rows[0] is the top row of the picture although memory holds the bottom row first,
 * while alphaBlit counts its y from the bottom. Each test makes its own bitmaps, so nothing is
 * shared and the order of the tests does not matter.
 */
#include "picture/picture_bitmap.h"
#include "picture/text_exception.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Quad = CPictureBitmap::RgbQuad;

// Alpha takes part in the comparison, so an expected colour must also name the right fourth byte,
// such as 255 for the grey palettes or the untouched 9 in the blending cases.
bool Same(const Quad& a, const Quad& b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.alpha == b.alpha;
}

// A 32-bit bitmap whose every pixel is `fill`.
void Fill32(CPictureBitmap& b, int w, int h, Quad fill, bool alpha = false)
{
    // create must come first because it sets the size and depth that the row writes below rely on.
    // The alpha flag only goes to create; the alpha byte stored in the pixels comes from fill.
    b.create(w, h, 32, alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<Quad*>(b.rows[y])[x] = fill;
}

// Valid only for a 32-bit bitmap, since the row bytes are read as four-byte pixels. Neither
// coordinate is checked, and y counts down from the top row.
Quad At32(const CPictureBitmap& b, int x, int y) { return reinterpret_cast<const Quad*>(b.rows[y])[x]; }

TEST(PictureBitmap, NewBitmapIsSixteenSquareGreyEightBits)
{
    // create is deliberately not called: the constructor alone has to give a usable bitmap.
    CPictureBitmap b;
    EXPECT_EQ(b.getSize(), QSize(16, 16));
    EXPECT_EQ(b.bitsPerPixel, 8);
    // ASSERT leaves the test at the first wrong entry, so a broken palette gives one message with
    // its index instead of up to 256.
    for (int k = 0; k < 256; ++k) ASSERT_TRUE(Same(b.palette[k], Quad{uint8_t(k), uint8_t(k), uint8_t(k), 255})) << k;
}

TEST(PictureBitmap, HeaderPaletteAndRowsFollowTheWindowsLayout)
{
    struct Case { int width, height, bits, stride; };
    // The last number is the row size in bytes, rounded up to a multiple of four. 33 one-bit
    // pixels need 5 bytes and so take 8, 5 eight-bit pixels also take 8, and 45 pixels of 32 bits
    // need exactly 180 with no padding.
    const Case cases[] = {{1, 3, 1, 4}, {8, 2, 1, 4}, {33, 2, 1, 8}, {3, 2, 8, 4}, {5, 3, 8, 8}, {45, 2, 32, 180}, {1, 1, 32, 4}};
    for (const Case& c : cases) {
        CPictureBitmap b;
        b.create(c.width, c.height, c.bits, false);
        // Fields are read at fixed byte offsets, not through a struct, so the test fails if a
        // member moves or padding creeps in. memcpy avoids reading through a pointer of the wrong
        // type.
        const uint8_t* header = reinterpret_cast<const uint8_t*>(b.getInfoHeader());
        int32_t size, width, height;
        uint16_t planes, bitCount;
        uint32_t compression;
        std::memcpy(&size, header, 4);
        std::memcpy(&width, header + 4, 4);
        std::memcpy(&height, header + 8, 4);
        std::memcpy(&planes, header + 12, 2);
        std::memcpy(&bitCount, header + 14, 2);
        std::memcpy(&compression, header + 16, 4);
        EXPECT_EQ(size, 40);
        EXPECT_EQ(width, c.width);
        // In this format a positive height means that rows are stored bottom-up, which agrees with
        // the row addresses checked below.
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(planes, 1);
        EXPECT_EQ(bitCount, c.bits);
        EXPECT_EQ(compression, 0u);
        // Image size, resolution and colour counts all stay zero. For an uncompressed bitmap this
        // is valid, and a zero colour count means the full palette of the depth.
        for (int offset = 20; offset < 40; ++offset) EXPECT_EQ(header[offset], 0) << "offset " << offset;
        // The palette follows the header directly; 32-bit bitmaps have none.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(b.palette), c.bits == 32 ? nullptr : header + 40);
        EXPECT_EQ(b.bytesPerRow(), c.stride) << c.width << "x" << c.bits;
        // Bottom-up: rows[i] is stored row height-1-i.
        for (int i = 0; i < c.height; ++i) EXPECT_EQ(b.rows[i], b.pixelMemory() + (c.height - 1 - i) * c.stride);
    }
}

TEST(PictureBitmap, CreateMakesTheGreyPaletteOfItsDepth)
{
    CPictureBitmap one, eight;
    one.create(4, 4, 1, false);
    eight.create(4, 4, 8, false);
    // The greys span the whole range at either depth: with one bit, index 1 is already white,
    // while with eight bits the index is itself the grey level.
    EXPECT_TRUE(Same(one.palette[0], Quad{0, 0, 0, 255}));
    EXPECT_TRUE(Same(one.palette[1], Quad{255, 255, 255, 255}));
    EXPECT_TRUE(Same(eight.palette[200], Quad{200, 200, 200, 255}));
}

TEST(PictureBitmap, CreateRefusesWhatCannotBeMadeAndKeepsTheOldContents)
{
    struct Case { int width, height, bits, code; };
    // The two groups fail differently: a negative width or a depth of 24 is a bad argument, while
    // the large sizes are well-formed requests too big to serve. 65536 x 65536 pixels of 4 bytes
    // is 2^34 bytes, which would wrap to 0 in 32-bit arithmetic, so the size must be worked out
    // without overflow.
    const Case cases[] = {
        {-1, 4, 8, CTextException::kBadArgument}, {4, 4, 24, CTextException::kBadArgument},
        {1 << 16, 1 << 16, 32, CTextException::kOutOfMemory}, {INT32_MAX, 1, 32, CTextException::kOutOfMemory},
    };
    for (const Case& c : cases) {
        CPictureBitmap b;
        b.create(2, 2, 8, false);
        // A marker in the old contents. It must survive the failed call, so create may not release
        // or resize anything before it knows that it can succeed.
        b.rows[0][0] = 9;
        try {
            b.create(c.width, c.height, c.bits, false);
            ADD_FAILURE() << "no exception for " << c.width << "x" << c.height << "x" << c.bits;
        } catch (const CTextException& e) {
            EXPECT_EQ(e.getCode(), c.code);
            if (c.code == CTextException::kOutOfMemory) {
                EXPECT_EQ(e.getText(), "Out of memory creating bitmap.");
            }
        }
        // Checked after the handler, so the old state has to hold whichever exception code was
        // raised.
        EXPECT_EQ(b.getSize(), QSize(2, 2));
        EXPECT_EQ(b.rows[0][0], 9);
    }
}

TEST(PictureBitmap, CopyRectTakesTopDownRowsAndKeepsAGreyPalette)
{
    CPictureBitmap sheet;
    sheet.create(20, 10, 8, false);
    // The largest value is 9 * 20 + 19 = 199, so every pixel of the sheet has its own byte value
    // and a copy shifted by even one row or column shows up.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) sheet.rows[y][x] = uint8_t(y * 20 + x);
    // Every entry is made the same non-grey colour, so a part that took over the sheet's palette
    // would be noticed below.
    for (int k = 0; k < 256; ++k) sheet.palette[k] = Quad{1, 2, 3, 255};

    struct Case { int left, right, top, bottom; };
    // right and bottom are exclusive: {3, 7, 2, 10} gives 4 x 8 pixels and {19, 20, 9, 10} just
    // the last pixel. {5, 5, 0, 0} is an empty rectangle, which is accepted and gives a 0 x 0
    // bitmap.
    const Case cases[] = {{0, 16, 0, 8}, {3, 7, 2, 10}, {19, 20, 9, 10}, {5, 5, 0, 0}};
    for (const Case& c : cases) {
        CPictureBitmap part;
        part.copyRect(sheet, c.left, c.right, c.top, c.bottom);
        // This must stop the test on failure, because the loops below take their limits from the
        // part and use them to index the sheet.
        ASSERT_EQ(part.getSize(), QSize(c.right - c.left, c.bottom - c.top));
        EXPECT_EQ(part.bitsPerPixel, 8);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x) ASSERT_EQ(part.rows[y][x], sheet.rows[c.top + y][c.left + x]);
        if (part.width > 0) {
            EXPECT_TRUE(Same(part.palette[7], Quad{7, 7, 7, 255})); // not the sheet's
        }
    }

    CPictureBitmap part;
    // One bad edge each: left below 0, right past the width of 20, bottom past the height of 10,
    // and right smaller than left.
    for (const Case& bad : {Case{-1, 4, 0, 4}, Case{0, 21, 0, 4}, Case{0, 4, 0, 11}, Case{5, 4, 0, 4}})
        EXPECT_THROW(part.copyRect(sheet, bad.left, bad.right, bad.top, bad.bottom), CTextException);
}

TEST(PictureBitmap, CopyRectOfThirtyTwoAndOneBitPictures)
{
    CPictureBitmap deep;
    Fill32(deep, 5, 4, Quad{0, 0, 0, 0}, true);
    // Pixel (3, 2) of the source becomes (1, 1) of the part, as the rectangle starts at column 2
    // and row 1.
    reinterpret_cast<Quad*>(deep.rows[2])[3] = Quad{10, 20, 30, 40};
    CPictureBitmap part;
    part.copyRect(deep, 2, 5, 1, 4);
    EXPECT_EQ(part.hasAlpha, 1);
    EXPECT_TRUE(Same(At32(part, 1, 1), Quad{10, 20, 30, 40}));

    CPictureBitmap bits;
    bits.create(12, 1, 1, false);
    bits.rows[0][0] = 0b10110000;
    bits.rows[0][1] = 0b01000000; // pixels 0, 2, 3 and 9 set
    // Column 2 is not on a byte boundary, so the bits have to be shifted and not just copied as
    // bytes. The highest bit is the leftmost pixel, and source pixels 2, 3 and 9 become 0, 1 and
    // 7. The part held a 32-bit picture until now, so this also covers reusing a bitmap at another
    // depth.
    part.copyRect(bits, 2, 11, 0, 1);
    const bool expected[] = {1, 1, 0, 0, 0, 0, 0, 1, 0};
    // pixelAt gives the palette colour, so a red of 255 stands for a set bit in the black and
    // white palette.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(part.pixelAt(x, 0).red == 255, expected[x]) << x;
}

TEST(PictureBitmap, DuplicateCopiesEverythingAndIgnoresItself)
{
    CPictureBitmap source;
    source.create(3, 2, 8, true);
    source.rows[1][2] = 5;
    source.palette[5] = Quad{1, 2, 3, 4};
    CPictureBitmap copy;
    copy.duplicate(source);
    EXPECT_EQ(copy.getSize(), QSize(3, 2));
    EXPECT_EQ(copy.hasAlpha, 1);
    EXPECT_EQ(copy.rows[1][2], 5);
    EXPECT_TRUE(Same(copy.palette[5], Quad{1, 2, 3, 4}));

    // Copying a bitmap onto itself must leave it intact; releasing the destination before reading
    // the source would lose the pixels.
    copy.duplicate(copy);
    EXPECT_EQ(copy.rows[1][2], 5);

    CPictureBitmap deep;
    // With a depth given, the indices are turned into colours: pixel (2, 1) holds index 5 and so
    // becomes palette entry 5, alpha included.
    deep.duplicate(source, 32);
    EXPECT_EQ(deep.bitsPerPixel, 32);
    EXPECT_TRUE(Same(At32(deep, 2, 1), Quad{1, 2, 3, 4}));
}

TEST(PictureBitmap, NearestColourPrefersTheLowerIndexOnTies)
{
    CPictureBitmap b;
    b.create(1, 1, 8, false);
    // Black everywhere first, so that the entries set below are the only other colours. Entry 0 is
    // then overwritten, which makes entry 1 the first black one.
    for (int k = 0; k < 256; ++k) b.palette[k] = Quad{0, 0, 0, 255};
    b.palette[0] = Quad{200, 200, 200, 255};
    b.palette[10] = Quad{0, 0, 100, 255};  // red 100
    b.palette[20] = Quad{0, 0, 120, 255};  // red 120
    b.palette[30] = Quad{50, 60, 70, 255};
    b.palette[40] = Quad{50, 60, 70, 255}; // same colour later
    struct Case { uint32_t colour; int index; };
    // Colours are written as 0xRRGGBB, while Quad lists blue first, so 0x463C32 is red 70, green
    // 60, blue 50. Red 110 is 10 away from both 100 and 120 and the lower index wins; red 112 is
    // 12 away from one and 8 from the other.
    const Case cases[] = {
        {0x6E0000, 10},  // red 110: as near to 10 as to 20
        {0x700000, 20},  // red 112: nearer to 20
        {0x463C32, 30},  // exactly 30 (and 40)
        {0xC8C8C8, 0},   // the grey of entry 0
        {0x000000, 1},   // black: the first all-black entry
    };
    for (const Case& c : cases) EXPECT_EQ(b.nearestColorIndex(c.colour), c.index) << std::hex << c.colour;

    CPictureBitmap deep;
    deep.create(1, 1, 32, false);
    // A 32-bit bitmap has no palette, so both searching and replacing it must throw.
    EXPECT_THROW(deep.nearestColorIndex(0), CTextException);
    EXPECT_THROW(deep.setPalette(b.palette), CTextException);
}

TEST(PictureBitmap, AlphaBlitBlendsWithTheExactIntegerRule)
{
    struct Case { const char* what; Quad source; bool alpha; uint8_t dest; Quad expected; };
    // Each colour byte becomes (source * alpha + dest * (255 - alpha)) >> 8. Shifting divides by
    // 256, not 255, hence the small losses: 200 * 255 >> 8 is 199 and 255 * 255 >> 8 is 254.
    // Blending leaves the destination's alpha byte at 9, whereas a source without the alpha flag
    // replaces all four bytes.
    const Case cases[] = {
        {"alpha 0 darkens by one", Quad{255, 255, 255, 0}, true, 200, Quad{199, 199, 199, 9}},
        {"alpha 0 keeps zero", Quad{255, 255, 255, 0}, true, 0, Quad{0, 0, 0, 9}},
        {"alpha 255 of white", Quad{255, 255, 255, 255}, true, 0, Quad{254, 254, 254, 9}},
        {"half", Quad{100, 0, 200, 128}, true, 50, Quad{(100 * 128 + 50 * 127) >> 8, (50 * 127) >> 8, (200 * 128 + 50 * 127) >> 8, 9}},
        {"no alpha copies", Quad{1, 2, 3, 4}, false, 50, Quad{1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // The same colour comes once from a palette entry and once straight from the pixel, and
        // both ways must give identical results.
        for (int bits : {8, 32}) {
            CPictureBitmap source;
            if (bits == 8) {
                source.create(1, 1, 8, c.alpha);
                source.palette[3] = c.source;
                source.rows[0][0] = 3;
            } else {
                Fill32(source, 1, 1, c.source, c.alpha);
            }
            CPictureBitmap dest;
            Fill32(dest, 1, 1, Quad{c.dest, c.dest, c.dest, 9});
            dest.alphaBlit(source, 0, 0);
            EXPECT_TRUE(Same(At32(dest, 0, 0), c.expected)) << c.what << " from " << bits << " bits";
        }
    }
}

// Rows of an 8-bit source are blended two pixels at a time: every palette alpha over every kind of
// destination byte, odd widths and clipped columns (a last pixel on its own, a pair starting at an
// odd column) give what the rule gives pixel by pixel.
TEST(PictureBitmap, AlphaBlitOfWideEightBitRowsFollowsTheRuleAtEveryPixel)
{
    CPictureBitmap source;
    source.create(37, 3, 8, true);
    for (int k = 0; k < 256; ++k) source.palette[k] = Quad{uint8_t(k * 7), uint8_t(255 - k), uint8_t(k * 13), uint8_t(k)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) source.rows[y][x] = uint8_t(x * 29 + y * 101);
    // The offsets vary both the starting column and the number of pixels drawn: 0 draws all 37, -1
    // draws 36 from source column 1, -4 draws 33 from column 4, and 3 draws 37 that end exactly at
    // the right edge of the destination.
    for (int left : {0, -1, -4, 3}) {
        CPictureBitmap dest;
        dest.create(40, 3, 32, false);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 40; ++x)
                reinterpret_cast<Quad*>(dest.rows[y])[x] = Quad{uint8_t(x * 11 + y), uint8_t(255 - x), uint8_t(x * 53), uint8_t(y * 90)};
        // alphaBlit changes dest in place, so the old pixels are kept here as input for the
        // reference formula.
        CPictureBitmap before;
        before.create(40, 3, 32, false);
        for (int y = 0; y < 3; ++y) std::memcpy(before.rows[y], dest.rows[y], 40 * 4);
        dest.alphaBlit(source, left, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 40; ++x) {
                const Quad d = reinterpret_cast<const Quad*>(before.rows[y])[x];
                // Starting from the old pixel covers two rules at once: columns outside the source
                // stay unchanged, and so does the alpha byte of blended pixels.
                Quad expected = d;
                const int column = x - left;
                if (column >= 0 && column < 37) {
                    const Quad s = source.palette[source.rows[y][column]];
                    expected.blue = uint8_t((s.blue * s.alpha + d.blue * (255 - s.alpha)) >> 8);
                    expected.green = uint8_t((s.green * s.alpha + d.green * (255 - s.alpha)) >> 8);
                    expected.red = uint8_t((s.red * s.alpha + d.red * (255 - s.alpha)) >> 8);
                }
                EXPECT_TRUE(Same(reinterpret_cast<const Quad*>(dest.rows[y])[x], expected)) << "at " << x << "," << y << " placed at " << left;
            }
    }
}

TEST(PictureBitmap, AlphaBlitAddressesStoredRowsFromTheBottomAndClips)
{
    // Source 2x2, top row (1,2), bottom row (3,4) as blue values.
    CPictureBitmap source;
    source.create(2, 2, 32, false);
    const uint8_t values[2][2] = {{1, 2}, {3, 4}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) reinterpret_cast<Quad*>(source.rows[y])[x] = Quad{values[y][x], 0, 0, 255};

    struct Case { int x, y; std::vector<std::vector<int>> expected; }; // destination 3x3, top-down blue values
    // With (1, 1) the source's bottom row lands one row above the destination's bottom, in
    // rows[1], and its top row in rows[0]. With (-1, -1) the bottom row and left column fall
    // outside, which leaves just the value 2 in the bottom left corner.
    const Case cases[] = {
        {0, 0, {{0, 0, 0}, {1, 2, 0}, {3, 4, 0}}},   // y = 0: the bottom rows meet
        {1, 1, {{0, 1, 2}, {0, 3, 4}, {0, 0, 0}}},
        {2, 2, {{0, 0, 3}, {0, 0, 0}, {0, 0, 0}}},   // clipped at the right and at the top
        {-1, -1, {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}}}, // negative positions skip the first stored row and column
        {5, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        CPictureBitmap dest;
        Fill32(dest, 3, 3, Quad{0, 0, 0, 255});
        dest.alphaBlit(source, c.x, c.y);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(At32(dest, x, y).blue, c.expected[y][x]) << c.x << "," << c.y << " at " << x << "," << y;
    }
    // A new bitmap has eight bits per pixel, and such a destination is refused.
    CPictureBitmap eight;
    EXPECT_THROW(eight.alphaBlit(source, 0, 0), CTextException);
}

TEST(PictureBitmap, StretchDrawScalesWithEachRasterOperation)
{
    // 2x1 picture: red, green.
    CPictureBitmap b;
    b.create(2, 1, 8, false);
    b.palette[1] = Quad{0, 0, 255, 255};
    b.palette[2] = Quad{0, 255, 0, 255};
    b.rows[0][0] = 1;
    b.rows[0][1] = 2;

    struct Case { uint32_t op; QRgb background; QRgb left, right; };
    // SRCCOPY replaces the background, SRCAND keeps the bits set in both, and SRCPAINT the bits
    // set in either. Red 0xFF0000 over 0x0FF033 gives 0x0F0000 with AND and 0xFFF033 with OR.
    const Case cases[] = {
        {CPictureBitmap::SRCCOPY, qRgb(9, 9, 9), qRgb(255, 0, 0), qRgb(0, 255, 0)},
        {CPictureBitmap::SRCAND, qRgb(0x0F, 0xF0, 0x33), qRgb(0x0F, 0, 0), qRgb(0, 0xF0, 0)},
        {CPictureBitmap::SRCPAINT, qRgb(0x0F, 0xF0, 0x33), qRgb(0xFF, 0xF0, 0x33), qRgb(0x0F, 0xFF, 0x33)},
    };
    for (const Case& c : cases) {
        QImage canvas(8, 4, QImage::Format_RGB32);
        canvas.fill(c.background);
        QPainter painter(&canvas);
        // The target covers columns 2 to 5 and rows 1 to 2, so each source pixel becomes a 2 x 2
        // block: red in columns 2 and 3, green in 4 and 5. Columns 1 and 6 are the nearest ones
        // that must stay untouched.
        EXPECT_EQ(b.stretchDraw(painter, 2, 1, 4, 2, c.op), 1);
        // The painter is finished before the canvas is read, so that all drawing has reached the
        // image.
        painter.end();
        EXPECT_EQ(canvas.pixel(1, 1), c.background) << "outside";
        EXPECT_EQ(canvas.pixel(2, 1) & 0xFFFFFF, c.left & 0xFFFFFF) << std::hex << c.op;
        EXPECT_EQ(canvas.pixel(3, 2) & 0xFFFFFF, c.left & 0xFFFFFF) << std::hex << c.op;
        EXPECT_EQ(canvas.pixel(5, 2) & 0xFFFFFF, c.right & 0xFFFFFF) << std::hex << c.op;
        EXPECT_EQ(canvas.pixel(6, 1), c.background) << "outside";
    }
}

TEST(PictureBitmap, StretchDrawByFactorTruncatesAndRefusesUnknownOperations)
{
    CPictureBitmap b;
    Fill32(b, 3, 3, Quad{0, 0, 255, 255});
    struct Case { double factor; int size; };
    // The drawn size is 3 * factor with the fraction dropped: 4.5 gives 4, 1.5 gives 1 and 8.97
    // gives 8, where rounding would give 9 for the last.
    for (const Case& c : {Case{1.5, 4}, Case{1.0, 3}, Case{0.5, 1}, Case{2.99, 8}}) {
        QImage canvas(12, 12, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        b.stretchDraw(painter, 0, 0, c.factor, CPictureBitmap::SRCCOPY);
        painter.end();
        // The last diagonal pixel inside the expected square must be red and the next one still
        // black, which fixes the size from both sides.
        EXPECT_EQ(qRed(canvas.pixel(c.size - 1, c.size - 1)), 255) << c.factor;
        EXPECT_EQ(qRed(canvas.pixel(c.size, c.size)), 0) << c.factor;
    }
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // An unknown operation and a zero width are reported by returning 0, not by an exception. Only
    // the return value is checked, so the canvas needs no fill.
    EXPECT_EQ(b.stretchDraw(painter, 0, 0, 4, 4, 0x12345678u), 0);
    EXPECT_EQ(b.stretchDraw(painter, 0, 0, 0, 4, CPictureBitmap::SRCCOPY), 0);
}

} // namespace
