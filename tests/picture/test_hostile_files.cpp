/*
 * Feeds CPictureDecoder broken, contradictory and oversized pictures and checks that it refuses
 * them with a CTextException and leaves the caller's bitmap alone. Small builders assemble the
 * files field by field, so a case can state one false value and keep the rest consistent. Decode
 * turns the outcome into an error code, with 0 for success, which lets one table mix refusals with
 * pictures that must decode. Cases on both sides of a limit pin down where it lies, and a last
 * sweep damages the fixtures themselves.
 */
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// A BMP with a 40-byte header and the given fields, then `body`.
std::string Bmp(int32_t width, int32_t height, int bits, uint32_t compression, const std::string& palette, const std::string& body)
{
    // Pixels begin after the 14-byte file header, the 40-byte info header and the palette: at 62
    // with a two-entry palette.
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    // Width and height go through uint32_t, so -5 is stored in two's complement as the format has
    // it. The colour count is the palette size divided by 4. An empty palette writes 0, which in a
    // BMP stands for the full count of the depth, 256 at 8 bits. The case with a palette cut short
    // relies on that.
    return "BM" + Le32(offset + uint32_t(body.size())) + Le32(0) + Le32(offset) + Le32(40) + Le32(uint32_t(width)) +
           Le32(uint32_t(height)) + Le16(1) + Le16(bits) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(uint32_t(palette.size() / 4)) +
           Le32(0) + palette + body;
}

// Writes the 18-byte header with no ID and no colour map, so a type 1 picture from here lacks the
// map it needs. The two zero words are the origin.
std::string Tga(int type, int width, int height, int bits, int descriptor, const std::string& body)
{
    return std::string{0, 0, char(type)} + std::string(5, '\0') + Le16(0) + Le16(0) + Le16(width) + Le16(height) +
           std::string{char(bits), char(descriptor)} + body;
}

// The window starts at 0,0 and its maxima are inclusive: xMax 99 means 100 columns.
std::string Pcx(int bits, int planes, int xMax, int yMax, int bytesPerLine, const std::string& body)
{
    std::string h = std::string{10, 5, 1, char(bits)} + Le16(0) + Le16(0) + Le16(xMax) + Le16(yMax);
    // Pads up to offset 65, where the plane count belongs, with the line length right after it.
    // The second resize completes the 128-byte header.
    h.resize(65, '\0');
    h += std::string{char(planes)} + Le16(bytesPerLine);
    h.resize(128, '\0');
    return h + body;
}

// A GIF with a two-colour table and one image of w x h pixels at (left, top) on a screen of
// screenW x screenH; its LZW data holds a single pixel.
std::string Gif(int screenW, int screenH, int left, int top, int w, int h)
{
    // Pieces with zero bytes are given explicit lengths, since a plain literal would end at the
    // first zero. The total is 35 bytes whatever size is claimed.
    return "GIF89a" + Le16(screenW) + Le16(screenH) + std::string("\x80\0\0", 3) + std::string(3, '\0') + std::string(3, '\xFF') +
           "," + Le16(left) + Le16(top) + Le16(w) + Le16(h) + std::string("\0\x02\x02\x44\x01\0;", 7);
}

// The length field counts the data alone, while the checksum covers type and data. A wrong
// checksum could get the file refused for a reason other than the one under test.
std::string PngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    return Be32(uint32_t(data.size())) + body + Be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An 8-bit grey PNG header with a token of image data (enough to be refused by its size).
std::string Png(uint32_t width, uint32_t height)
{
    // The header chunk holds 13 bytes: two 4-byte dimensions and five single-byte fields. Those
    // five need the explicit length because four of them are zero.
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", Be32(width) + Be32(height) + std::string("\x08\0\0\0\0", 5)) +
           PngChunk("IDAT", std::string(8, '\0')) + PngChunk("IEND", "");
}

// An uncompressed 8-bit grey TIFF in one strip.
std::string Tiff(uint32_t width, uint32_t height, const std::string& pixels)
{
    struct Entry
    {
        int tag, type;
        // Held in the directory entry itself, as a single value of either type fits into its four
        // bytes.
        uint32_t value;
    };
    constexpr int kShort = 3, kLong = 4;
    // Tags stand in ascending order, as TIFF requires. The strip offset is 8 for the header, 2 for
    // the entry count, 9 * 12 for the entries and 4 for the link to the next directory, 122 in
    // all. Adding an entry means changing the 9 both here and in the count written below.
    const Entry entries[] = {{256, kLong, width}, {257, kLong, height}, {258, kShort, 8}, {259, kShort, 1}, {262, kShort, 1},
                             {273, kLong, 8 + 2 + 9 * 12 + 4}, {277, kShort, 1}, {278, kLong, height}, {279, kLong, uint32_t(pixels.size())}};
    std::string t = std::string("II*\0", 4) + Le32(8) + Le16(9);
    // A short fills the first two of the four value bytes, and the zero word after it keeps the
    // entry at 12 bytes.
    for (const Entry& e : entries) t += Le16(e.tag) + Le16(e.type) + Le32(1) + (e.type == kShort ? Le16(int(e.value)) + Le16(0) : Le32(e.value));
    return t + Le32(0) + pixels;
}

// A DOS EPS file whose only part is the TIFF preview.
std::string Eps(const std::string& tiff)
{
    // The header is 4 + 16 + 4 + 4 + 2 = 30 bytes, hence the preview's offset of 30. The 16 zeros
    // leave the PostScript and metafile parts empty, and FFFF means that no checksum is given.
    return std::string("\xC5\xD0\xD3\xC6", 4) + std::string(16, '\0') + Le32(30) + Le32(uint32_t(tiff.size())) + Le16(0xFFFF) + tiff;
}

// A JPEG fixture whose frame header claims another size; its scans still hold the old one.
std::string JpegClaiming(const char* fixture, int width, int height)
{
    std::string jpeg = ReadWholeFile(TestDataPath(std::string("picture/") + fixture));
    // Looks for the first baseline (C0) or progressive (C2) frame header. After the marker come
    // two bytes of length and one of precision, so height and width start at offset 5, height
    // first and big-endian. The loop bound ensures that all nine bytes exist.
    for (size_t at = 0; at + 9 <= jpeg.size(); ++at)
        if (uint8_t(jpeg[at]) == 0xFF && (uint8_t(jpeg[at + 1]) == 0xC0 || uint8_t(jpeg[at + 1]) == 0xC2))
            return jpeg.replace(at + 5, 4, Be16(height) + Be16(width));
    // The unchanged file is returned, but the test has already been marked as failed.
    ADD_FAILURE() << fixture << " has no frame header";
    return jpeg;
}

// A 256-colour palette block closing a PCX file.
std::string PcxPalette() { return "\x0C" + std::string(768, '\0'); }

const std::string kGrey2(8, '\0'); // a two-entry BMP palette

// Returns the error instead of throwing it, with code 0 when the picture was decoded. Any other
// kind of exception passes through and fails the test. The default name has no extension, so the
// content decides the format.
CTextException Decode(const std::string& bytes, CPictureBitmap& bitmap, const std::string& name = "picture")
{
    try {
        CPictureDecoder().decodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, bitmap);
    } catch (const CTextException& e) {
        return e;
    }
    return CTextException(0, "");
}

struct HostileCase
{
    const char* what;
    std::string bytes;
    // The CTextException code, or 0 for a picture that must decode.
    int code;
};

TEST(HostileFiles, RefusedWithAClearErrorAndNothingLost)
{
    const std::string grey2(8, '\0');
    // Each row breaks one rule. In the RLE8 rows a run of 10 meets a row of 4 pixels, or a move
    // goes 9 rows up in a picture of 2. The TGA packet 0x85 stands for 6 pixels where only 4
    // exist. The inverted PCX window gets xMin 9 and xMax 5, written over the finished header.
    // 16000 x 16000 is 256,000,000 pixels, under the limit of 268,435,456, so that file fails for
    // its absent data and not for its size.
    const std::vector<HostileCase> cases = {
        {"BMP header only", Bmp(4, 4, 24, 0, "", "").substr(0, 20), CTextException::kEndOfFile},
        {"BMP pixels cut short", Bmp(4, 4, 24, 0, "", std::string(20, 'x')), CTextException::kEndOfFile},
        {"BMP huge size", Bmp(1 << 30, 1 << 30, 24, 0, "", ""), CTextException::kUnsupported},
        {"BMP huge but allowed size, no data", Bmp(16000, 16000, 32, 0, "", ""), CTextException::kEndOfFile},
        {"BMP negative width", Bmp(-5, 4, 24, 0, "", ""), CTextException::kCorruptData},
        {"BMP depth 7", Bmp(4, 4, 7, 0, "", std::string(64, 0)), CTextException::kUnsupported},
        {"BMP RLE8 run past the row", Bmp(4, 2, 8, 1, grey2, std::string{10, 5, 0, 1}), CTextException::kCorruptData},
        {"BMP RLE8 literal past the row", Bmp(4, 2, 8, 1, grey2, std::string{0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}), CTextException::kCorruptData},
        {"BMP RLE8 move out of the picture", Bmp(4, 2, 8, 1, grey2, std::string{0, 2, 1, 9, 0, 1}), CTextException::kCorruptData},
        {"BMP RLE8 rows past the top", Bmp(2, 1, 8, 1, grey2, std::string{0, 0, 0, 0, 2, 7, 0, 1}), CTextException::kCorruptData},
        {"BMP RLE8 without end", Bmp(4, 2, 8, 1, grey2, std::string{4, 5}), CTextException::kEndOfFile},
        {"BMP RLE top-down", Bmp(4, -2, 8, 1, grey2, std::string{0, 1}), CTextException::kCorruptData},
        {"BMP RLE4 at 8 bits", Bmp(4, 2, 8, 2, grey2, std::string{0, 1}), CTextException::kCorruptData},
        {"BMP palette cut short", Bmp(4, 2, 8, 0, "", "").substr(0, 54) + std::string(10, 0), CTextException::kEndOfFile},
        {"TGA huge RLE picture from a few bytes", Tga(10, 65535, 65535, 32, 0, std::string{char(0xFF), 1, 2, 3, 4}), CTextException::kUnsupported},
        {"TGA RLE packet past the last pixel", Tga(10, 2, 2, 24, 0, std::string{char(0x85), 1, 2, 3}), CTextException::kCorruptData},
        {"TGA zero width", Tga(2, 0, 4, 24, 0, ""), CTextException::kCorruptData},
        {"TGA no picture", Tga(0, 4, 4, 24, 0, ""), CTextException::kCorruptData},
        {"TGA colour-mapped without a map", Tga(1, 4, 4, 8, 0, std::string(16, 0)), CTextException::kUnsupported},
        {"TGA pixels cut short", Tga(2, 4, 4, 24, 0, std::string(10, 0)), CTextException::kEndOfFile},
        {"PCX lines shorter than the width", Pcx(8, 1, 99, 0, 10, std::string(10, 0)), CTextException::kCorruptData},
        {"PCX inverted window", Pcx(8, 1, 0, 0, 2, "").replace(8, 2, Le16(5)).replace(4, 2, Le16(9)), CTextException::kCorruptData},
        {"PCX 3 bits", Pcx(3, 1, 3, 3, 2, ""), CTextException::kUnsupported},
        {"PCX data runs out", Pcx(8, 1, 3, 3, 4, std::string{char(0xC5), 1}), CTextException::kEndOfFile},
        {"PGM maximum too large", "P5 2 2 70000\n", CTextException::kCorruptData},
        {"PGM value above the maximum", "P2 2 1 10\n3 11\n", CTextException::kCorruptData},
        {"PGM dimension overflows", "P5 99999999999 2 255\n", CTextException::kCorruptData},
        {"PGM no numbers", "P2 x", CTextException::kCorruptData},
        {"PGM pixels cut short", "P5 4 4 255\nabc", CTextException::kEndOfFile},
        {"PNG signature only", "\x89PNG\r\n\x1a\n", CTextException::kEndOfFile},
        {"JPEG markers only", "\xFF\xD8\xFF\xE0", CTextException::kEndOfFile},
        {"GIF header only", "GIF89a", CTextException::kEndOfFile},
        {"TIFF with a bad directory", std::string("II*\0", 4) + Le32(9999), CTextException::kCorruptData},
        {"EPS preview offset past the end", std::string("\xC5\xD0\xD3\xC6", 4) + std::string(16, 0) + Le32(500) + Le32(10), CTextException::kEndOfFile},
    };
    CTestTempDir dir;
    for (const HostileCase& c : cases) {
        // The name carries no extension, so recognition rests on the bytes.
        const std::string path = dir.WriteFile("hostile", c.bytes);
        CPictureBitmap bitmap;
        bitmap.create(2, 2, 8, false);
        // Marks the bitmap, so that the checks after the decode notice changed pixels as well as a
        // changed size.
        bitmap.rows[0][1] = 42;
        try {
            CPictureDecoder().decodeFile(path, bitmap);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const CTextException& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what << ": " << e.getText();
            EXPECT_FALSE(e.getText().empty()) << c.what;
        }
        EXPECT_EQ(bitmap.getSize(), QSize(2, 2)) << c.what;
        EXPECT_EQ(bitmap.rows[0][1], 42) << c.what;
    }
}

// A header may claim any size; beyond 16384 pixels on a side (or 2^28 pixels) every reader
// refuses the picture before reserving anything, and says where the limit lies.
TEST(HostileFiles, PicturesBeyondTheSizeLimitAreRefusedWithTheLimitInTheText)
{
    struct LimitCase
    {
        // The reader's name as the error text must give it. An EPS preview is listed as TIFF,
        // since the TIFF reader is the one that refuses it.
        const char* format;
        const char* what;
        std::string bytes;
    };
    // Several rows bring all the pixel data they claim, which leaves the size as the only ground
    // for refusal. BMP rows are padded to 4 bytes, so 16385 columns take 16388 bytes and a
    // one-pixel row takes 4. The GIF screen is 1 x 1, but an image of width 1 at column 16384
    // reaches 16385 columns. PCX needs only xMax 16384, as its maximum is inclusive.
    const std::vector<LimitCase> cases = {
        {"BMP", "one column too many", Bmp(16385, 1, 8, 0, kGrey2, std::string(16388, '\0'))},
        {"BMP", "one row too many", Bmp(1, 16385, 8, 0, kGrey2, std::string(16385 * 4, '\0'))},
        {"BMP", "1 KB of RLE8 claiming 32768x32768", Bmp(32768, 32768, 8, 1, kGrey2, std::string(1000, '\0') + std::string("\0\1", 2))},
        {"TGA", "one column too many", Tga(2, 16385, 1, 24, 0, std::string(3 * 16385, '\0'))},
        {"TIFF", "one column too many", Tiff(16385, 1, std::string(16385, '\0'))},
        {"TIFF", "EPS preview with one row too many", Eps(Tiff(1, 16385, std::string(16385, '\0')))},
        {"GIF", "35 bytes claiming a 32768x32768 screen", Gif(32768, 32768, 0, 0, 1, 1)},
        {"GIF", "first image reaching one column past the limit", Gif(1, 1, 16384, 0, 1, 1)},
        {"JPEG", "one column too many", JpegClaiming("jpeg_rgb.jpg", 16385, 45)},
        {"PNG", "one row too many", Png(1, 16385)},
        {"PNG", "width beyond libpng's own default limit", Png(2000000, 1)},
        {"PCX", "one column too many", Pcx(8, 1, 16384, 0, 16386, std::string("\xFF\0", 2) + PcxPalette())},
        {"PGM", "one row too many", "P5 1 16385 255\n" + std::string(16385, '\0')},
        {"PGM", "a huge size without data", "P5 100000 100000 255\n"},
    };
    for (const LimitCase& c : cases) {
        CPictureBitmap bitmap;
        const CTextException e = Decode(c.bytes, bitmap);
        const std::string what = std::string(c.format) + ", " + c.what + ": " + e.getText();
        EXPECT_EQ(e.getCode(), CTextException::kUnsupported) << what;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(e.getText().rfind(std::string("Decoder error: ") + c.format + ": ", 0), 0u) << what;
        // 268435456 is 16384 * 16384, so a square picture meets both limits at the same point.
        EXPECT_NE(e.getText().find("more than 16384 pixels on a side or 268435456 pixels"), std::string::npos) << what;
        // 16 x 16 is what a new CPictureBitmap measures, so nothing was made for the refused
        // picture.
        EXPECT_EQ(bitmap.getSize(), QSize(16, 16)) << what;
    }
}

// The counterpart of the test above: a limit that was off by one, refusing 16384 itself, would
// fail here.
TEST(HostileFiles, PicturesAtTheSizeLimitStillDecode)
{
    struct AtLimitCase
    {
        const char* what;
        std::string bytes;
        QSize size;
    };
    // 16384 is a multiple of 4, so the wide BMP row needs no padding, while each row of the tall
    // one takes 4 bytes. In the PCX a byte of 1 is below the run codes and stands for itself,
    // giving one line per byte.
    const std::vector<AtLimitCase> cases = {
        {"BMP 16384 wide", Bmp(16384, 1, 8, 0, kGrey2, std::string(16384, '\1')), QSize(16384, 1)},
        {"BMP 16384 tall", Bmp(1, 16384, 8, 0, kGrey2, std::string(16384 * 4, '\1')), QSize(1, 16384)},
        {"PGM 16384 wide", "P5 16384 1 255\n" + std::string(16384, '\1'), QSize(16384, 1)},
        {"PCX 16384 tall", Pcx(8, 1, 0, 16383, 1, std::string(16384, '\1') + PcxPalette()), QSize(1, 16384)},
    };
    for (const AtLimitCase& c : cases) {
        CPictureBitmap bitmap;
        const CTextException e = Decode(c.bytes, bitmap);
        EXPECT_EQ(e.getCode(), 0) << c.what << ": " << e.getText();
        EXPECT_EQ(bitmap.getSize(), c.size) << c.what;
    }
}

// Where each byte of compressed pixels can give only so much picture (63 bytes for a PCX run of
// two bytes, 255 pixels for an RLE8/RLE4 run of two, 128 pixels for a TGA repeat packet), a file
// too short for the size it claims is refused before the picture is made. Within that bound a file
// that is merely cut short fails as it always did, where its data runs out.
TEST(HostileFiles, CompressedPixelsTooFewForTheirSizeAreRefusedBeforeThePictureIsMade)
{
    // The two top bits of the first byte mark a run and the lower six hold its length, at most 63.
    const std::string pcxRun = std::string("\xFF\x07", 2); // 63 times 7
    // The top bit marks a repeat packet and the other seven hold the count less one, so 0xFF gives
    // 128 pixels.
    const std::string tgaPacket = std::string("\xFF\x01\x02\x03", 4); // 128 times one colour
    // Most rows come in pairs around the bound: one PCX run fills 63 bytes but not 64, one RLE8
    // run 255 pixels but not 256, one TGA packet 128 pixels but not 129. In the two rows that are
    // cut short, one stray byte after the run is enough to pass the size test, so they fail later,
    // when the data ends, and with kEndOfFile.
    const std::vector<HostileCase> cases = {
        {"PCX of 16384x16384 in 899 bytes", Pcx(8, 1, 16383, 16383, 16384, pcxRun + PcxPalette()), CTextException::kCorruptData},
        {"PCX of 64 bytes from one run", Pcx(8, 1, 63, 0, 64, pcxRun), CTextException::kCorruptData},
        {"PCX of 63 bytes from one run", Pcx(8, 1, 62, 0, 63, pcxRun), 0},
        {"PCX cut short within the bound", Pcx(8, 1, 63, 0, 64, pcxRun + "\xC1"), CTextException::kEndOfFile},
        {"BMP RLE8 of 16384x16384 that ends at once", Bmp(16384, 16384, 8, 1, kGrey2, std::string("\0\1", 2)), CTextException::kCorruptData},
        {"BMP RLE4 of 16384x16384 that ends at once", Bmp(16384, 16384, 4, 2, kGrey2, std::string("\0\1", 2)), CTextException::kCorruptData},
        {"BMP RLE8 of 256 pixels from one run", Bmp(256, 1, 8, 1, kGrey2, std::string("\xFF\x01", 2)), CTextException::kCorruptData},
        {"BMP RLE8 of 255 pixels from one run and the end", Bmp(255, 1, 8, 1, kGrey2, std::string("\xFF\x01\0\1", 4)), 0},
        {"TGA RLE of 16384x16384 from one packet", Tga(10, 16384, 16384, 24, 0, tgaPacket), CTextException::kCorruptData},
        {"TGA RLE of 129 pixels from one packet", Tga(10, 129, 1, 24, 0, tgaPacket), CTextException::kCorruptData},
        {"TGA RLE of 128 pixels from one packet", Tga(10, 128, 1, 24, 0, tgaPacket), 0},
        {"TGA RLE cut short within the bound", Tga(10, 128, 2, 24, 0, tgaPacket + "\x81"), CTextException::kEndOfFile},
    };
    for (const HostileCase& c : cases) {
        CPictureBitmap bitmap;
        const CTextException e = Decode(c.bytes, bitmap);
        EXPECT_EQ(e.getCode(), c.code) << c.what << ": " << e.getText();
        // Only the early refusal has this text and is checked for an untouched bitmap. The rows
        // with kEndOfFile or 0 are judged by their code.
        if (c.code == CTextException::kCorruptData) {
            EXPECT_NE(e.getText().find("bytes of compressed data hold at most"), std::string::npos) << c.what << ": " << e.getText();
            EXPECT_EQ(bitmap.getSize(), QSize(16, 16)) << c.what;
        }
    }
}

// The scans of these files end long before the pixels their headers claim; libjpeg would fill
// the rest with grey and call it a picture.
TEST(HostileFiles, AJpegClaimingMorePixelsThanItsScansHoldIsRefused)
{
    for (const char* fixture : {"jpeg_rgb.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg"}) {
        CPictureBitmap bitmap;
        // The intact fixture has to decode first: it shows that the later refusal is due to the
        // changed header, and it supplies the true size.
        EXPECT_EQ(Decode(ReadWholeFile(TestDataPath(std::string("picture/") + fixture)), bitmap).getCode(), 0) << fixture;
        // Eight times each side makes 64 times the pixels. The claim is built before Decode runs,
        // so it uses the size from the first decode.
        const CTextException e = Decode(JpegClaiming(fixture, 8 * bitmap.width, 8 * bitmap.height), bitmap);
        EXPECT_EQ(e.getCode(), CTextException::kEndOfFile) << fixture << ": " << e.getText();
    }
}

// Every fixture cut at many lengths, and with bytes flipped, either decodes or throws
// CTextException; the sanitizer build checks that no read or write leaves its buffer.
TEST(HostileFiles, DamagedFixturesNeverEscapeTheDecoder)
{
    // The *.png pattern also matches the .ref.png references, so they are damaged along with the
    // fixtures.
    const QStringList files = QDir(QString::fromStdString(TestDataPath("picture"))).entryList({"*.bmp", "*.pcx", "*.tga", "*.pgm", "*.png", "*.jpg", "*.tif", "*.gif", "*.eps"});
    // Without this, a wrong path would give an empty list and the test would pass without having
    // decoded anything.
    ASSERT_GT(files.size(), 40);
    CTestTempDir dir;
    for (const QString& file : files) {
        const std::string whole = ReadWholeFile(TestDataPath("picture/" + file.toStdString()));
        std::vector<std::string> damaged;
        // The short cuts fall in or near the headers, the others in the data. A file of 300 bytes
        // is cut to 1, 17, 60, 100, 150 and 299. A cut longer than the file does no harm, as
        // substr stops at the end.
        for (size_t cut : {size_t(1), size_t(17), size_t(60), whole.size() / 3, whole.size() / 2, whole.size() - 1}) damaged.push_back(whole.substr(0, cut));
        // One flipped byte per copy, at offsets 0, 97, 194 and so on: 11 copies for a file of 1000
        // bytes. Offset 0 is always among them, so recognition is disturbed too.
        for (size_t at = 0; at < whole.size(); at += 97) {
            std::string flipped = whole;
            // Inverts all eight bits, so the byte is sure to change: 0x42 becomes 0xBD.
            flipped[at] = char(~flipped[at]);
            damaged.push_back(flipped);
        }
        for (const std::string& bytes : damaged) {
            CPictureBitmap bitmap;
            try {
                // The result is not looked at, because a damaged file may still decode to
                // something. Only the way the call ends counts.
                CPictureDecoder().decodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file.toStdString(), bitmap);
            } catch (const CTextException&) {
            } catch (...) {
                // Does not stop the loop, so the remaining damaged copies are still tried.
                ADD_FAILURE() << file.toStdString() << ": an exception other than CTextException";
            }
        }
    }
}

} // namespace
