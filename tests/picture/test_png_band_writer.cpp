// The PNG band writer's files decode, in libpng and in Qt, to the very pixels given, indexed or RGB,
// however the picture was cut into bands; a failure leaves nothing behind. Made in memory, with or
// without an alpha channel, they decode the same, and a failure leaves the memory empty.
#include "picture/png_band_writer.h"
#include "tests/support/temp_dir_helpers.h"

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <random>

namespace {

// Channel masks handed to Open to say where red, green and blue sit in a pixel.
// EitherChannelOrderGivesTheSamePixels passes the red and blue ones exchanged, so they must stay
// single-byte masks at the top and bottom of 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0xFF00, kBlue = 0xFF;

// width x height pixels (0xRRGGBB) taking colours, in runs and changes like tile art.
std::vector<uint32_t> Picture(uint32_t width, uint32_t height, const std::vector<uint32_t>& colours)
{
    // One factor is widened first, so the product is formed in size_t and cannot wrap in 32 bits.
    std::vector<uint32_t> pixels(size_t(width) * height);
    // On row 0 the x * y term is zero, so x / 3 gives runs of three equal pixels; lower rows break
    // the runs. With 4 colours, x = 3 on row 0 takes index 7 % 4 = 3, and x = 4 on row 1 takes (7
    // + 13 + 4) % 4 = 0. An empty colour list would divide by zero.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = colours[((x / 3) * 7 + y * 13 + (x * y) % 5) % colours.size()];
    return pixels;
}

// Builds a repeatable list of distinct colours. The multiplier is odd, so multiplying keeps
// different indices different in the low 24 bits: index 0 gives 0x000000, 1 gives 0x3779B1 and 2
// gives 0x6EF362. The palette cases rely on this, since repeated colours would make the real
// number smaller than the count asked for.
std::vector<uint32_t> Colours(size_t count)
{
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < count; ++i) colours.push_back(uint32_t(i * 2654435761u) & 0xFFFFFF);
    return colours;
}

// A file Qt cannot load gives a null image of height 0, hence an empty list that matches no
// picture here. The conversion brings indexed and RGB files to one layout, and the mask drops the
// alpha byte that QRgb carries.
std::vector<uint32_t> DecodeWithQt(const std::string& path)
{
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// Decodes through libpng's simplified API, with an empty list standing for failure. The order
// matters: the begin call fills in the size, and the format has to be set before PNG_IMAGE_SIZE,
// which depends on both. A row stride of 0 asks for rows packed without gaps, as the loop over
// triples expects.
std::vector<uint32_t> DecodeWithLibpng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) pixels.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return pixels;
}

// width x height pixels 0xAARRGGBB: the picture's colours under alphas that change along each row.
std::vector<uint32_t> PictureWithAlpha(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels = Picture(width, height, Colours(50));
    // Picture leaves the top byte zero, so OR is enough to set it. As 37 is odd, 256 consecutive
    // pixels take 256 different alphas; pixel 0 gets 0 and pixel 7 gets 259 % 256 = 3. Fully
    // transparent pixels keep their colours, so a writer that dropped those colours would be
    // noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] |= uint32_t((i * 37) % 256) << 24;
    return pixels;
}

// The PNG's pixels as 0xAARRGGBB (opaque where it has no alpha), or nothing when libpng refuses it.
std::vector<uint32_t> DecodeRgbaWithLibpng(const std::string& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    std::vector<uint32_t> pixels;
    // libpng delivers the bytes as R, G, B, A, so the alpha comes from the fourth byte and moves
    // to the top. The cast before the shift by 24 keeps a high alpha from running into the sign
    // bit of an int.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    return pixels;
}

// The colour type byte of the file's header: 3 indexed, 2 RGB, 6 RGBA.
int ColourType(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The signature takes 8 bytes, the chunk length and name 4 each, width and height 4 each and
    // the bit depth 1, which puts the colour type at offset 25. A file that is absent or too short
    // gives -1, which equals no real type.
    return bytes.size() > 25 ? bytes[25] : -1;
}

// Feeds the picture from top to bottom and then finishes it. The last band is cut to what remains:
// 29 rows in bands of 10 go as 10, 10 and 9, and a band of 1000 takes the whole picture at once. A
// refused band returns at once without calling Finish. bandRows must not be 0, or the loop would
// never advance.
bool WriteInBands(CPngBandWriter& writer, const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height,
                  uint32_t bandRows, std::string* error)
{
    for (uint32_t top = 0; top < height; top += bandRows)
        if (!writer.WriteRows(pixels.data() + size_t(top) * width, width, std::min(bandRows, height - top), error))
            return false;
    return writer.Finish(error);
}

// Counts every entry directly in the directory, so a leftover under whatever name shows up.
size_t FilesIn(const std::string& dir)
{
    return size_t(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

TEST(PngBandWriter, FilesDecodeToThePixelsGiven)
{
    CTestTempDir dir;
    struct Case { const char* what; size_t colours; bool indexed; uint32_t width, height; };
    // The last case has only 3 colours yet expects RGB: an empty palette asks for RGB, however few
    // colours the picture holds.
    const Case cases[] = {
        {"two colours indexed", 2, true, 37, 29},
        {"a full palette", 256, true, 61, 40},
        {"many colours as RGB", 1000, false, 61, 40},
        {"few colours as RGB", 3, false, 1, 7},
    };
    for (const Case& c : cases)
        for (uint32_t bandRows : {1u, 4u, 10u, 1000u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", bands of " << bandRows << " rows");
            const std::vector<uint32_t> colours = Colours(c.colours);
            const std::vector<uint32_t> pixels = Picture(c.width, c.height, colours);
            std::vector<uint32_t> palette;
            if (c.indexed) {
                // The writer gets the palette in ascending order while the pixels were drawn from
                // the unsorted list, so an index has to be found by colour and not by the order in
                // which the colours were made.
                palette = colours;
                std::sort(palette.begin(), palette.end());
            }
            // The same path serves each pass, so from the second pass on the writer has to replace
            // an existing file, and the count of one below still holds.
            const std::string path = dir.Path("out.png");
            CPngBandWriter writer;
            std::string error;
            ASSERT_TRUE(writer.Open(path, c.width, c.height, kRed, kGreen, kBlue, palette, &error)) << error;
            ASSERT_TRUE(WriteInBands(writer, pixels, c.width, c.height, bandRows, &error)) << error;
            EXPECT_EQ(ColourType(path), c.indexed ? 3 : 2);
            // Comparing inside EXPECT_TRUE reports a mismatch as a plain false instead of printing
            // the pixel lists.
            EXPECT_TRUE(DecodeWithLibpng(path) == pixels);
            EXPECT_TRUE(DecodeWithQt(path) == pixels);
            EXPECT_EQ(FilesIn(dir.Path("")), 1u) << "no temporary file is left";
        }
}

TEST(PngBandWriter, AFailureLeavesNoFile)
{
    CTestTempDir dir;
    const std::string path = dir.Path("out.png");
    const std::vector<uint32_t> colours = Colours(4);
    const std::vector<uint32_t> pixels = Picture(20, 12, colours);
    struct Case { const char* what; std::vector<uint32_t> palette; uint32_t rowsGiven; bool abort; };
    // The first case fails on its first band: x = 3 on row 0 takes colours[3], which the two-entry
    // palette lacks. The other two hand over 8 of the 12 rows; one then calls Finish, which has to
    // refuse, the other Abort.
    const Case cases[] = {
        {"a colour outside the palette", {colours[0], colours[1]}, 12, false},
        {"rows missing at the end", {}, 8, false},
        {"abandoned", {}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> palette = c.palette;
        std::sort(palette.begin(), palette.end());
        {
            // The writer is destroyed before the directory is checked, so removal by the failing
            // call or by the destructor satisfies the test.
            CPngBandWriter writer;
            std::string error;
            ASSERT_TRUE(writer.Open(path, 20, 12, kRed, kGreen, kBlue, palette, &error)) << error;
            bool ok = true;
            for (uint32_t top = 0; ok && top < c.rowsGiven; top += 4) ok = writer.WriteRows(pixels.data() + top * 20, 20, 4, &error);
            // The short circuit accepts a refusal from either WriteRows or Finish, and Finish is
            // not called once a band has been refused.
            if (c.abort)
                writer.Abort();
            else
                EXPECT_FALSE(ok && writer.Finish(&error));
        }
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(FilesIn(dir.Path("")), 0u);
    }
}

TEST(PngBandWriter, PicturesMadeInMemoryDecodeToThePixelsGiven)
{
    constexpr uint32_t kAlpha = 0xFF000000, kWidth = 23, kHeight = 17;
    const std::vector<uint32_t> pixels = PictureWithAlpha(kWidth, kHeight);
    // An alpha mask of 0 asks for a file with no alpha channel, which turns the expected colour
    // type from 6 into 2.
    struct Case { const char* what; uint32_t alphaMask; char colourType; };
    const Case cases[] = {
        {"with its alpha channel", kAlpha, 6},
        {"without, opaque", 0, 2},
    };
    for (const Case& c : cases)
        for (uint32_t bandRows : {1u, 7u, 1000u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", bands of " << bandRows << " rows");
            // The string starts with text so that output appended to it, instead of replacing it,
            // would fail to decode.
            std::string png = "what the string held before";
            CPngBandWriter writer;
            std::string error;
            ASSERT_TRUE(writer.Open(&png, kWidth, kHeight, kRed, kGreen, kBlue, c.alphaMask, &error)) << error;
            ASSERT_TRUE(WriteInBands(writer, pixels, kWidth, kHeight, bandRows, &error)) << error;
            ASSERT_GT(png.size(), 25u);
            EXPECT_EQ(png[25], c.colourType);
            // The input carries varying alphas in both cases. Without an alpha mask they have to
            // be ignored, and the decoder then reports each pixel as opaque.
            std::vector<uint32_t> expected = pixels;
            if (!c.alphaMask)
                for (uint32_t& pixel : expected) pixel |= kAlpha;
            EXPECT_TRUE(DecodeRgbaWithLibpng(png) == expected);
        }
}

// Pixels that do not compress at all come out a little larger than they went in: bands far larger
// than a stored block of the format, and small ones, still decode to what was given.
TEST(PngBandWriter, NoiseThatDoesNotCompressDecodes)
{
    constexpr uint32_t kWidth = 301, kHeight = 257;
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t& pixel : pixels) pixel = uint32_t(random());
    // A stored deflate block holds at most 65535 bytes. At 301 * 4 = 1204 bytes a row, 3 rows stay
    // far below that, 64 rows (77056 bytes) just pass it, and 1000 means the whole picture of
    // 309428 bytes.
    for (uint32_t bandRows : {3u, 64u, 1000u}) {
        SCOPED_TRACE(testing::Message() << "bands of " << bandRows << " rows");
        std::string png;
        CPngBandWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(&png, kWidth, kHeight, kRed, kGreen, kBlue, 0xFF000000, &error)) << error;
        ASSERT_TRUE(WriteInBands(writer, pixels, kWidth, kHeight, bandRows, &error)) << error;
        // Guards the premise of the test: a result no larger than the 309428 bytes of raw pixels
        // would mean that the noise had been compressed after all.
        EXPECT_GT(png.size(), pixels.size() * 4) << "noise does not compress";
        EXPECT_TRUE(DecodeRgbaWithLibpng(png) == pixels);
    }
}

// The same colours held with red in the low byte (R, G, B, A in memory, as the animation export
// holds them) or in the third (0xAARRGGBB) make the same PNG pixels.
TEST(PngBandWriter, EitherChannelOrderGivesTheSamePixels)
{
    constexpr uint32_t kAlpha = 0xFF000000, kWidth = 19, kHeight = 11;
    const std::vector<uint32_t> argb = PictureWithAlpha(kWidth, kHeight);
    std::vector<uint32_t> rgbaBytes = argb;
    // Exchanges red and blue and leaves green and alpha in place: 0x80112233 becomes 0x80332211.
    for (uint32_t& pixel : rgbaBytes)
        pixel = (pixel & 0xFF00FF00) | (pixel >> 16 & 0xFF) | (pixel & 0xFF) << 16;
    // The second case exchanges the masks along with the bytes, so both describe the same colours
    // and are compared with the same argb list.
    struct Case { const char* what; const std::vector<uint32_t>* pixels; uint32_t red, blue; };
    const Case cases[] = {
        {"0xAARRGGBB", &argb, kRed, kBlue},
        {"R, G, B, A bytes", &rgbaBytes, kBlue, kRed},
    };
    for (const Case& c : cases)
        for (uint32_t bandRows : {1u, 4u, 1000u}) {
            SCOPED_TRACE(testing::Message() << c.what << ", bands of " << bandRows << " rows");
            std::string png;
            CPngBandWriter writer;
            std::string error;
            ASSERT_TRUE(writer.Open(&png, kWidth, kHeight, c.red, kGreen, c.blue, kAlpha, &error)) << error;
            ASSERT_TRUE(WriteInBands(writer, *c.pixels, kWidth, kHeight, bandRows, &error)) << error;
            EXPECT_TRUE(DecodeRgbaWithLibpng(png) == argb);
        }
}

TEST(PngBandWriter, AFailureEmptiesAPictureInMemory)
{
    const std::vector<uint32_t> pixels = PictureWithAlpha(20, 12);
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abandoned" : "rows missing at the end");
        std::string png;
        CPngBandWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(&png, 20, 12, kRed, kGreen, kBlue, 0xFF000000, &error)) << error;
        ASSERT_TRUE(writer.WriteRows(pixels.data(), 20, 8, &error)) << error;
        if (abort)
            writer.Abort();
        else
            EXPECT_FALSE(writer.Finish(&error));
        // The writer is still alive here, so Finish or Abort has to empty the string itself; its
        // destructor has not run yet.
        EXPECT_TRUE(png.empty());
    }
}

TEST(PngBandWriter, AnUnwritablePlaceIsRefusedAtOnce)
{
    CTestTempDir dir;
    CPngBandWriter writer;
    std::string error;
    // The parent directory does not exist, so the refusal has to come from Open, before a row is
    // given, with the system's own text as the reason.
    EXPECT_FALSE(writer.Open(dir.Path("missing/out.png"), 4, 4, kRed, kGreen, kBlue, {}, &error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
