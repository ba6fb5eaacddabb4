#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A BMP with a 40-byte header and the given fields, then `body`.
std::string Bmp(int32_t width, int32_t height, int bits, uint32_t compression, const std::string& palette, const std::string& body)
{
    const uint32_t offset = 14 + 40 + uint32_t(palette.size());
    return "BM" + Le32(offset + uint32_t(body.size())) + Le32(0) + Le32(offset) + Le32(40) + Le32(uint32_t(width)) +
           Le32(uint32_t(height)) + Le16(1) + Le16(bits) + Le32(compression) + Le32(0) + Le32(0) + Le32(0) + Le32(uint32_t(palette.size() / 4)) +
           Le32(0) + palette + body;
}

std::string Tga(int type, int width, int height, int bits, int descriptor, const std::string& body)
{
    return std::string{0, 0, char(type)} + std::string(5, '\0') + Le16(0) + Le16(0) + Le16(width) + Le16(height) +
           std::string{char(bits), char(descriptor)} + body;
}

std::string Pcx(int bits, int planes, int xMax, int yMax, int bytesPerLine, const std::string& body)
{
    std::string h = std::string{10, 5, 1, char(bits)} + Le16(0) + Le16(0) + Le16(xMax) + Le16(yMax);
    h.resize(65, '\0');
    h += std::string{char(planes)} + Le16(bytesPerLine);
    h.resize(128, '\0');
    return h + body;
}

struct HostileCase
{
    const char* what;
    std::string bytes;
    int code;
};

TEST(HostileFiles, RefusedWithAClearErrorAndNothingLost)
{
    const std::string grey2(8, '\0');
    const std::vector<HostileCase> cases = {
        {"BMP header only", Bmp(4, 4, 24, 0, "", "").substr(0, 20), CTextException::kEndOfFile},
        {"BMP pixels cut short", Bmp(4, 4, 24, 0, "", std::string(20, 'x')), CTextException::kEndOfFile},
        {"BMP huge size", Bmp(1 << 30, 1 << 30, 24, 0, "", ""), CTextException::kCorruptData},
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
        {"TGA huge RLE picture from a few bytes", Tga(10, 65535, 65535, 32, 0, std::string{char(0xFF), 1, 2, 3, 4}), CTextException::kOutOfMemory},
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
        const std::string path = dir.WriteFile("hostile", c.bytes);
        CPictureBitmap bitmap;
        bitmap.create(2, 2, 8, false);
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

// Every fixture cut at many lengths, and with bytes flipped, either decodes or throws
// CTextException; the sanitizer build checks that no read or write leaves its buffer.
TEST(HostileFiles, DamagedFixturesNeverEscapeTheDecoder)
{
    const QStringList files = QDir(QString::fromStdString(TestDataPath("picture"))).entryList({"*.bmp", "*.pcx", "*.tga", "*.pgm", "*.png", "*.jpg", "*.tif", "*.gif", "*.eps"});
    ASSERT_GT(files.size(), 40);
    CTestTempDir dir;
    for (const QString& file : files) {
        const std::string whole = ReadWholeFile(TestDataPath("picture/" + file.toStdString()));
        std::vector<std::string> damaged;
        for (size_t cut : {size_t(1), size_t(17), size_t(60), whole.size() / 3, whole.size() / 2, whole.size() - 1}) damaged.push_back(whole.substr(0, cut));
        for (size_t at = 0; at < whole.size(); at += 97) {
            std::string flipped = whole;
            flipped[at] = char(~flipped[at]);
            damaged.push_back(flipped);
        }
        for (const std::string& bytes : damaged) {
            CPictureBitmap bitmap;
            try {
                CPictureDecoder().decodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file.toStdString(), bitmap);
            } catch (const CTextException&) {
            } catch (...) {
                ADD_FAILURE() << file.toStdString() << ": an exception other than CTextException";
            }
        }
    }
}

} // namespace
