/*
 * Decodes picture fixtures and holds the result against reference images, one parameterized test
 * for each row of a table. The test loads the reference through QImage, decodes the fixture with
 * CPictureDecoder, compares format, size, depth and alpha flag, and then walks the pixels. The
 * sizes have to agree before the walk begins, because the bitmap's coordinates also index the
 * reference. Colour differences are gathered on the way and reported in one message at the end.
 */
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A fixture under tests/data/picture, its reference (ImageMagick's decoding, FILE.ref.png), what
// the decoder must make of it, and how far a colour may stray: JPEG is lossy, and samples of other
// than 8 bits (5-bit TGA channels, 16-bit samples and colour maps, odd PGM maxima) are scaled to
// 8 bits with rounding where ImageMagick goes through its 16-bit quantum, which can differ by one.
struct FormatCase
{
    // Also the source of two other names: the reference is this plus ".ref.png", and the test name
    // is this with the punctuation replaced. Two files that differ only in punctuation would
    // therefore clash, as gtest wants unique parameter names.
    const char* file;
    CPictureDecoder::Format format;
    // Depth of the decoded bitmap, not of the file: a 1-bit BMP gives 8, a 16-bit one gives 32.
    int bitsPerPixel;
    // False for 8-bit results, even where the file's palette has transparency
    // (png_palette_trns.png).
    bool hasAlpha;
    // Largest difference accepted in a single channel, inclusive: with 1, a red of 100 against 101
    // passes and 100 against 102 fails.
    int tolerance;
};

// A new fixture needs its reference beside it and a row here. Depth follows the samples as well as
// the kind of picture: png_grey_8.png stays at 8 bits, while png_grey_16.png is expected at 32.
// Transparency likewise: png_rgb_trns.png gains an alpha channel, png_palette_trns.png does not.
const FormatCase kCases[] = {
    {"bmp_1bit.bmp", CPictureDecoder::kBmp, 8, false, 0},
    {"bmp_4bit.bmp", CPictureDecoder::kBmp, 8, false, 0},
    {"bmp_8bit.bmp", CPictureDecoder::kBmp, 8, false, 0},
    {"bmp_rle8.bmp", CPictureDecoder::kBmp, 8, false, 0},
    {"bmp_rle4.bmp", CPictureDecoder::kBmp, 8, false, 0},
    {"bmp_16bit_565.bmp", CPictureDecoder::kBmp, 32, false, 0},
    {"bmp_16bit_555.bmp", CPictureDecoder::kBmp, 32, false, 0},
    {"bmp_24bit.bmp", CPictureDecoder::kBmp, 32, false, 0},
    {"bmp_24bit_topdown.bmp", CPictureDecoder::kBmp, 32, false, 0},
    {"bmp_32bit_alpha.bmp", CPictureDecoder::kBmp, 32, true, 0},
    {"pcx_1bit.pcx", CPictureDecoder::kPcx, 8, false, 0},
    {"pcx_4bit_planar.pcx", CPictureDecoder::kPcx, 8, false, 0},
    {"pcx_4bit_packed.pcx", CPictureDecoder::kPcx, 8, false, 0},
    {"pcx_8bit.pcx", CPictureDecoder::kPcx, 8, false, 0},
    {"pcx_24bit.pcx", CPictureDecoder::kPcx, 32, false, 0},
    {"tga_type1.tga", CPictureDecoder::kTga, 8, false, 0},
    {"tga_type9.tga", CPictureDecoder::kTga, 8, false, 0},
    {"tga_type1_topleft.tga", CPictureDecoder::kTga, 8, false, 0},
    {"tga_type2.tga", CPictureDecoder::kTga, 32, false, 0},
    {"tga_type10.tga", CPictureDecoder::kTga, 32, false, 0},
    {"tga_type2_topleft.tga", CPictureDecoder::kTga, 32, false, 0},
    {"tga_type2_alpha.tga", CPictureDecoder::kTga, 32, true, 0},
    {"tga_type3.tga", CPictureDecoder::kTga, 8, false, 0},
    {"tga_type11.tga", CPictureDecoder::kTga, 8, false, 0},
    {"tga_16bit.tga", CPictureDecoder::kTga, 32, false, 1},
    {"pgm_p2.pgm", CPictureDecoder::kPgm, 8, false, 0},
    {"pgm_p5.pgm", CPictureDecoder::kPgm, 8, false, 0},
    {"pgm_p5_16bit.pgm", CPictureDecoder::kPgm, 32, false, 1},
    {"pgm_p2_max1000.pgm", CPictureDecoder::kPgm, 32, false, 1},
    {"png_grey_1.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_grey_2.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_grey_4.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_grey_8.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_grey_16.png", CPictureDecoder::kPng, 32, false, 1},
    {"png_palette_1.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_palette_2.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_palette_4.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_palette_8.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_palette_interlaced.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_palette_trns.png", CPictureDecoder::kPng, 8, false, 0},
    {"png_rgb_8.png", CPictureDecoder::kPng, 32, false, 0},
    {"png_rgb_16.png", CPictureDecoder::kPng, 32, false, 1},
    {"png_rgb_interlaced.png", CPictureDecoder::kPng, 32, false, 0},
    {"png_rgb_trns.png", CPictureDecoder::kPng, 32, true, 0},
    {"png_greyalpha_8.png", CPictureDecoder::kPng, 32, true, 0},
    {"png_greyalpha_16.png", CPictureDecoder::kPng, 32, true, 1},
    {"png_rgba_8.png", CPictureDecoder::kPng, 32, true, 0},
    {"png_rgba_16.png", CPictureDecoder::kPng, 32, true, 1},
    {"jpeg_rgb.jpg", CPictureDecoder::kJpeg, 32, false, 3},
    {"jpeg_grey.jpg", CPictureDecoder::kJpeg, 8, false, 3},
    {"jpeg_progressive.jpg", CPictureDecoder::kJpeg, 32, false, 3},
    {"jpeg_cmyk.jpg", CPictureDecoder::kJpeg, 32, false, 3},
    {"tiff_rgb_strips.tif", CPictureDecoder::kTiff, 32, false, 0},
    {"tiff_rgb_lzw.tif", CPictureDecoder::kTiff, 32, false, 0},
    {"tiff_rgb_tiles.tif", CPictureDecoder::kTiff, 32, false, 0},
    {"tiff_rgb_planar.tif", CPictureDecoder::kTiff, 32, false, 0},
    {"tiff_rgb_16bit.tif", CPictureDecoder::kTiff, 32, false, 1},
    {"tiff_rgba.tif", CPictureDecoder::kTiff, 32, true, 0},
    {"tiff_palette.tif", CPictureDecoder::kTiff, 8, false, 0},
    {"tiff_palette_8bit.tif", CPictureDecoder::kTiff, 8, false, 1},
    {"tiff_palette_tiles.tif", CPictureDecoder::kTiff, 8, false, 0},
    {"tiff_grey.tif", CPictureDecoder::kTiff, 8, false, 0},
    {"tiff_bilevel_g4.tif", CPictureDecoder::kTiff, 8, false, 0},
    {"gif_palette.gif", CPictureDecoder::kGif, 8, false, 0},
    {"gif_interlaced.gif", CPictureDecoder::kGif, 8, false, 0},
    {"gif_animated.gif", CPictureDecoder::kGif, 8, false, 0},
    {"eps_preview.eps", CPictureDecoder::kEps, 8, false, 1},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FormatCase.
// Without it a failing case would be printed as raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.file; }

class DecoderFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DecoderFormats, MatchesTheIndependentDecoder)
{
    const FormatCase& c = GetParam();
    const std::string path = TestDataPath(std::string("picture/") + c.file);
    QImage reference(QString::fromStdString(path + ".ref.png"));
    ASSERT_FALSE(reference.isNull()) << "missing reference for " << c.file;
    // Brings the reference to 8 bits a channel, not premultiplied, whatever the PNG stores, so
    // that its channels compare directly with the decoder's.
    reference = reference.convertToFormat(QImage::Format_ARGB32);

    CPictureBitmap bitmap;
    CPictureDecoder decoder;
    // Catching here puts the decoder's code and text into the report. FAIL also leaves the test,
    // so a bitmap that was never filled is not compared.
    try {
        EXPECT_EQ(decoder.decodeFile(path, bitmap), c.format);
    } catch (const CTextException& e) {
        FAIL() << c.file << ": code " << e.getCode() << ", " << e.getText();
    }
    // Fatal, unlike the two checks that follow: with another size, the loops below would read
    // outside the reference.
    ASSERT_EQ(bitmap.getSize(), reference.size());
    EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(bitmap.hasAlpha != 0, c.hasAlpha);
    // All 256 entries must be opaque, including those beyond what the file defines, such as
    // entries 16 to 255 of a 4-bit picture.
    if (bitmap.palette) {
        for (int k = 0; k < 256; ++k) ASSERT_EQ(bitmap.palette[k].alpha, 255) << "palette entry " << k;
    }

    // Counting instead of asserting on each pixel keeps a wholly wrong picture down to one
    // message.
    int worst = 0, wrongPixels = 0;
    std::string first;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const CPictureBitmap::RgbQuad ours = bitmap.pixelAt(x, y);
            const QRgb theirs = reference.pixel(x, y);
            // An 8-bit picture drops palette transparency: the sprite code makes its own.
            const bool alpha = bitmap.bitsPerPixel == 32 && bitmap.hasAlpha;
            if (alpha && qAlpha(theirs) == 0) continue; // no colour to compare under full transparency
            // The pixel's error is its worst channel, not a sum. Ours (10,20,30) against
            // (10,23,29) gives 3: accepted for a JPEG, wrong where the tolerance is 0. Without
            // alpha the fourth term is 0 and cannot decide.
            const int d = std::max({std::abs(ours.red - qRed(theirs)), std::abs(ours.green - qGreen(theirs)),
                                    std::abs(ours.blue - qBlue(theirs)), alpha ? std::abs(ours.alpha - qAlpha(theirs)) : 0});
            // Taken over all compared pixels, those within the tolerance too.
            worst = std::max(worst, d);
            // The counter moves only when the first condition holds, and the old value is 0 just
            // once, so the text describes the first wrong pixel in row order.
            if (d > c.tolerance && wrongPixels++ == 0)
                first = "first at (" + std::to_string(x) + "," + std::to_string(y) + "): ours " + std::to_string(ours.red) + "," +
                        std::to_string(ours.green) + "," + std::to_string(ours.blue) + "," + std::to_string(ours.alpha) +
                        " theirs " + std::to_string(qRed(theirs)) + "," + std::to_string(qGreen(theirs)) + "," +
                        std::to_string(qBlue(theirs)) + "," + std::to_string(qAlpha(theirs));
        }
    EXPECT_EQ(wrongPixels, 0) << c.file << ": largest difference " << worst << ", " << first;
}

// gtest accepts only letters, digits and underscores in a parameter name, hence the conversion:
// bmp_1bit.bmp runs as bmp_1bit_bmp.
INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderFormats, ::testing::ValuesIn(kCases), [](const auto& info) { return TestNameOfFile(info.param.file); });

} // namespace
