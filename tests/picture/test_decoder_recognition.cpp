/*
 * Checks how CPictureDecoder tells formats apart, how it reports failure and which depth it
 * delivers. Recognition is tested on byte arrays in memory, where zeros are overlaid with just the
 * bytes that matter. The other tests go through decodeFile, with fixtures or with files written to
 * a temporary directory. Where a decode must fail, the bitmap is filled beforehand so that a
 * change to it would show.
 */
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/support/temp_dir_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Works on its own copy, so calls can be nested and one base array can serve several variants, as
// the EPS ones below do.
Bytes WithAt(Bytes bytes, size_t offset, const Bytes& put)
{
    // Grows the array with zeros when the patch reaches past the end, and never shortens it: 10
    // bytes patched with 4 at offset 8 become 12.
    if (bytes.size() < offset + put.size()) bytes.resize(offset + put.size());
    std::copy(put.begin(), put.end(), bytes.begin() + long(offset));
    return bytes;
}

// The parentheses matter: in braces the two values would be taken as a list of elements.
Bytes Zeros(size_t n) { return Bytes(n, 0); }

struct RecognitionCase
{
    const char* what;
    Bytes bytes;
    // Mostly "a", which has no extension, so that the bytes alone decide. The other names
    // contradict the content or ask for a metafile.
    std::string name;
    CPictureDecoder::Format expected;
};

// Order shows only where two tests would both accept the input, so some arrays satisfy two formats
// at once, and the expected value says which one wins.
TEST(DecoderRecognition, FirstBytesDecideInTheDescribedOrder)
{
    // A TGA header whose first bytes also pass the PCX test (0A, any, 01).
    Bytes tgaAndPcx = WithAt(Zeros(32), 0, {0x0A, 0x00, 0x01});
    // Offset 16 is the pixel depth in a TGA header. With 8 there, the leading 0A 00 01 reads as a
    // 10-byte ID, no colour map and image type 1.
    tgaAndPcx[16] = 8;
    Bytes pcxOnly = tgaAndPcx;
    pcxOnly[16] = 7; // no longer a TGA depth
    // The DOS EPS header keeps the TIFF preview's offset at byte 20 and its length at 24,
    // little-endian: here 32 and 16. That range ends at 48, past the 40 bytes given, and the file
    // still counts as EPS.
    Bytes eps = WithAt(WithAt(Zeros(40), 0, {0xC5, 0xD0, 0xD3, 0xC6}), 20, {0x20, 0, 0, 0, 0x10, 0, 0, 0});
    Bytes epsReversed = WithAt(eps, 0, {0xC6, 0xD3, 0xD0, 0xC5});
    // Clears the length and leaves the offset at 32: an offset alone does not make a preview.
    Bytes epsWithoutTiff = WithAt(eps, 24, {0, 0, 0, 0});
    // A PICT file has 512 free bytes, then a 2-byte size and an 8-byte frame, which puts its
    // version at 522. The JPEG marker fits into the free part.
    Bytes jpegAndPict = WithAt(WithAt(Zeros(541), 0, {0xFF, 0xD8, 0xFF}), 522, {0x00, 0x11, 0x02, 0xFF});

    // The two PICT lengths mark a boundary: 541 bytes can be PICT, 540 with the same version bytes
    // cannot. A metafile extension is matched without regard to case and gives kWmf, unless " EMF"
    // stands at offset 40.
    const std::vector<RecognitionCase> cases = {
        {"BM", WithAt(Zeros(64), 0, {'B', 'M'}), "a.png", CPictureDecoder::kBmp},
        {"TGA before PCX", tgaAndPcx, "a", CPictureDecoder::kTga},
        {"PCX", pcxOnly, "a", CPictureDecoder::kPcx},
        {"TIFF little-endian", WithAt(Zeros(16), 0, {0x49, 0x49, 0x2A, 0x00}), "a", CPictureDecoder::kTiff},
        {"TIFF big-endian", WithAt(Zeros(16), 0, {0x4D, 0x4D, 0x00, 0x2A}), "a", CPictureDecoder::kTiff},
        {"GIF8", WithAt(Zeros(16), 0, {'G', 'I', 'F', '8'}), "a", CPictureDecoder::kGif},
        {"PICT v2 before JPEG", jpegAndPict, "a", CPictureDecoder::kPict},
        {"PICT v1", WithAt(Zeros(541), 522, {0x00, 0x11, 0x01, 0x77}), "a", CPictureDecoder::kPict},
        {"PICT v1 short form", WithAt(Zeros(541), 522, {0x11, 0x01, 0x01, 0x00}), "a", CPictureDecoder::kPict},
        {"540 bytes are never PICT", WithAt(Zeros(540), 522, {0x00, 0x11, 0x02, 0xFF}), "a", CPictureDecoder::kUnknown},
        {"JPEG", WithAt(Zeros(16), 0, {0xFF, 0xD8, 0xFF}), "a", CPictureDecoder::kJpeg},
        {"PNG", WithAt(Zeros(16), 0, {0x89, 'P', 'N', 'G'}), "a.bmp", CPictureDecoder::kPng},
        {"EPS with TIFF", eps, "a", CPictureDecoder::kEps},
        {"EPS reversed magic", epsReversed, "a", CPictureDecoder::kEps},
        {"EPS without TIFF", epsWithoutTiff, "a", CPictureDecoder::kUnknown},
        {"P2", WithAt(Zeros(8), 0, {'P', '2'}), "a", CPictureDecoder::kPgm},
        {"P5", WithAt(Zeros(8), 0, {'P', '5'}), "a", CPictureDecoder::kPgm},
        {"P6 is no PGM", WithAt(Zeros(8), 0, {'P', '6'}), "a", CPictureDecoder::kUnknown},
        {"empty", Bytes(), "a", CPictureDecoder::kUnknown},
        {"one byte", Bytes{0x42}, "a", CPictureDecoder::kUnknown},
        {"metafile name beats content", WithAt(Zeros(64), 0, {'B', 'M'}), "/x/drawing.wmf", CPictureDecoder::kWmf},
        {"upper-cased name", Zeros(64), "DRAWING.Emf", CPictureDecoder::kWmf},
        {"EMF signature", WithAt(Zeros(64), 40, {' ', 'E', 'M', 'F'}), "a.emf", CPictureDecoder::kEmf},
        {"only the file name counts", WithAt(Zeros(16), 0, {0x89, 'P', 'N', 'G'}), "/d.wmf/a.png", CPictureDecoder::kPng},
    };
    for (const RecognitionCase& c : cases)
        EXPECT_EQ(CPictureDecoder::Recognize(c.bytes.data(), c.bytes.size(), c.name), c.expected) << c.what;
}

struct FailureCase
{
    const char* what;
    std::string path;
    // Written as a plain number, so that a changed value fails here even if its name stays the
    // same.
    int code;
    // Compared as a whole, including the closing newline.
    std::string text;
};

TEST(DecoderRecognition, FailuresCarryTheFixedCodesAndTexts)
{
    CTestTempDir dir;
    const std::string unknown = dir.WriteFile("notes.txt", "just some words, no picture here");
    // 500 bytes are enough to be recognised as a BMP but not to complete the picture, so the
    // failure comes from within the decoding.
    const std::string truncated = dir.WriteFile("cut.bmp", ReadWholeFile(TestDataPath("picture/bmp_24bit.bmp")).substr(0, 500));
    const std::string missing = dir.Path("missing.png");
    // Neither the directory nor the file exists. The text has the same form as for a missing file,
    // and only the code (3 instead of 4) tells them apart.
    const std::string noDirectory = dir.Path("no-such-dir/a.png");
    const std::vector<FailureCase> cases = {
        {"missing file", missing, 4, "Decoder error: Opening " + missing + " failed\n"},
        {"missing directory", noDirectory, 3, "Decoder error: Opening " + noDirectory + " failed\n"},
        {"a directory", dir.Path(), 5, "Decoder error: Opening " + dir.Path() + " failed\n"},
        {"unknown content", unknown, 8, "Decoder error: Unknown file type.\n"},
        {"truncated", truncated, 11, "End of file reached while decoding.\n"},
    };
    for (const FailureCase& c : cases) {
        CPictureBitmap bitmap;
        bitmap.create(3, 2, 32, true);
        // A marker byte: the size alone would not reveal a bitmap that was made anew with the same
        // dimensions.
        bitmap.rows[1][0] = 77;
        try {
            CPictureDecoder().decodeFile(c.path, bitmap);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const CTextException& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what;
            EXPECT_EQ(e.getText(), c.text) << c.what;
        }
        // A failed decode loses nothing: the bitmap is as it was.
        EXPECT_EQ(bitmap.getSize(), QSize(3, 2)) << c.what;
        EXPECT_EQ(bitmap.bitsPerPixel, 32) << c.what;
        EXPECT_EQ(bitmap.rows[1][0], 77) << c.what;
    }
}

TEST(DecoderRecognition, ContentDecidesNotTheExtension)
{
    CTestTempDir dir;
    // PNG bytes under a BMP name, so trusting the extension would pick the wrong reader.
    const std::string path = dir.WriteFile("picture.bmp", ReadWholeFile(TestDataPath("picture/png_rgb_8.png")));
    CPictureBitmap bitmap;
    EXPECT_EQ(CPictureDecoder().decodeFile(path, bitmap), CPictureDecoder::kPng);
    EXPECT_EQ(bitmap.getSize(), QSize(45, 29));
}

// A wanted depth of 0 leaves the choice to the file, and 32 widens an 8-bit picture. Asking for 8
// works for a picture that is 8-bit anyway and throws for a 24-bit one, as does asking for 16.
TEST(DecoderRecognition, DepthFollowsTheFileUnlessThirtyTwoBitsAreWanted)
{
    struct Case { const char* file; int wanted; int bits; };
    const Case cases[] = {
        {"bmp_4bit.bmp", 0, 8}, {"bmp_24bit.bmp", 0, 32}, {"bmp_4bit.bmp", 32, 32}, {"bmp_1bit.bmp", 8, 8},
    };
    for (const Case& c : cases) {
        // The first is decoded without a wanted depth and serves as the yardstick for the second.
        CPictureBitmap natural, bitmap;
        CPictureDecoder().decodeFile(TestDataPath(std::string("picture/") + c.file), natural);
        CPictureDecoder().decodeFile(TestDataPath(std::string("picture/") + c.file), bitmap, c.wanted);
        EXPECT_EQ(bitmap.bitsPerPixel, c.bits) << c.file << " wanted " << c.wanted;
        // Converting changes the layout, never the colours.
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                // pixelAt gives colours for either layout, so an 8-bit and a 32-bit bitmap can be
                // compared directly. Alpha is left out.
                const auto a = natural.pixelAt(x, y), b = bitmap.pixelAt(x, y);
                ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << c.file << " at " << x << "," << y;
            }
    }
    CPictureBitmap bitmap;
    EXPECT_THROW(CPictureDecoder().decodeFile(TestDataPath("picture/bmp_24bit.bmp"), bitmap, 8), CTextException);
    EXPECT_THROW(CPictureDecoder().decodeFile(TestDataPath("picture/bmp_24bit.bmp"), bitmap, 16), CTextException);
}

} // namespace
