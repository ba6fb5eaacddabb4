/*
 * Tests the PICT reader on fixture files, on small pictures assembled in memory and on damaged
 * input. PictV2 wraps drawing records in the file header, frame and end opcode, while Indexed,
 * Direct and Square build the bitmap records from PixMap and ColourTable. Decoded results are
 * compared with a reference image, as rows of letters through Letters, or as raw palette indices.
 * UnpackPictBits is also tested alone, with guard bytes after its output. The bad-input tests
 * patch and cut at byte offsets that follow from the field order in these builders, so a field
 * added to one of them moves those offsets.
 */
#include "picture/pict_packbits.h"
#include "picture/pict_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Real pictures: ImageMagick's PICT files and variants assembled from the same pictures, each
// beside its reference decoding (see tests/data/picture/pict/make_fixtures.sh).

struct FixtureCase
{
    const char* file;
    // The depth expected after decoding, not the depth in the file: fixtures of 1, 2 and 4 bits
    // are expected as 8, and 16-bit ones as 32.
    int bitsPerPixel;
};

// The length of this list is also the least number of files that the damage test at the end has to
// find in the fixture directory.
const FixtureCase kFixtures[] = {
    {"pict_rose_direct32.pict", 32},          // DirectBitsRect, packing type 4, one-byte counts
    {"pict_logo_direct32.pict", 32},          // the same with two-byte counts
    {"pict_rose_indexed8.pict", 8},           // PackBitsRect, 16 colours
    {"pict_netscape_indexed8.pict", 8},
    {"pict_logo_indexed8.pict", 8},           // two-byte counts
    {"pict_packbits_8bit_device_table.pict", 8}, // colour table entries by position
    {"pict_packbits_1bit.pict", 8},
    {"pict_packbits_2bit.pict", 8},
    {"pict_packbits_4bit.pict", 8},
    {"pict_bitsrect_8bit.pict", 8},
    {"pict_bitsrgn_4bit.pict", 8},
    {"pict_packbitsrgn_8bit.pict", 8},
    {"pict_direct16_runs.pict", 32},          // packing type 3: runs of 16-bit pixels
    {"pict_direct16_raw.pict", 32},           // packing type 1
    {"pict_direct32_raw.pict", 32},           // packing type 1
    {"pict_direct32_nopad.pict", 32},         // packing type 2
    {"pict_direct32_alpha_planes.pict", 32},  // packing type 0 (so 4), four components
    {"pict_direct32_narrow.pict", 32},        // rows under 8 bytes are stored unpacked
    {"pict_directrgn_32.pict", 32},
    {"pict_drawing_before.pict", 8},          // text, lines, shapes, patterns, comments first
    {"pict_v1_bitsrect.pict", 8},
    {"pict_v1_nop_packbits.pict", 8},
    {"pict_v1_drawing_before.pict", 8},
    {"pict_placed_in_frame.pict", 8},         // frame at (100, 200), margins the bitmap leaves
    {"pict_placed_direct.pict", 32},          // negative coordinates
    {"pict_two_bands.pict", 8},               // two bitmaps sharing a colour table
};

// Makes GoogleTest name the file when it prints a case.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class PictFixtures : public ::testing::TestWithParam<FixtureCase>
{
};

TEST_P(PictFixtures, MatchesTheReferenceExactly)
{
    const FixtureCase& c = GetParam();
    const std::string path = TestDataPath(std::string("picture/pict/") + c.file);
    // The reference lies beside the fixture, under the same name with ".ref.png" added.
    QImage reference(QString::fromStdString(path + ".ref.png"));
    ASSERT_FALSE(reference.isNull()) << "missing reference for " << c.file;
    reference = reference.convertToFormat(QImage::Format_ARGB32);

    CPictureBitmap bitmap;
    try {
        EXPECT_EQ(CPictureDecoder().decodeFile(path, bitmap), CPictureDecoder::kPict);
    } catch (const CTextException& e) {
        FAIL() << c.file << ": code " << e.getCode() << ", " << e.getText();
    }
    // Has to hold before the loop below reads both images at the same coordinates.
    ASSERT_EQ(bitmap.getSize(), reference.size());
    EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel);
    EXPECT_FALSE(bitmap.hasAlpha);
    if (bitmap.palette) {
        // Covers all 256 entries, so entries that no pixel uses have to be opaque too.
        for (int k = 0; k < 256; ++k) ASSERT_EQ(bitmap.palette[k].alpha, 255) << "palette entry " << k;
    }

    // Mismatches are counted and only the first is described, so a wrong picture gives one message
    // and not one for each pixel.
    int wrong = 0;
    std::string first;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x) {
            const CPictureBitmap::RgbQuad ours = bitmap.pixelAt(x, y);
            const QRgb theirs = reference.pixel(x, y);
            const QRgb mine = qRgba(ours.red, ours.green, ours.blue, ours.alpha);
            // The reference is made opaque first, so its alpha is ignored while ours has to be
            // 255. The counter is raised only after a mismatch, because the right side of && is
            // skipped otherwise.
            if (mine != (theirs | 0xFF000000u) && wrong++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") " + QString::number(mine, 16).toStdString() +
                        " against " + QString::number(theirs, 16).toStdString();
        }
    EXPECT_EQ(wrong, 0) << c.file << ", first at " << first;
}

// The names made from the files have to be unique and free of dots, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Pictures, PictFixtures, ::testing::ValuesIn(kFixtures), [](const auto& info) { return TestNameOfFile(info.param.file); });

// ---------------------------------------------------------------------------------------------
// Small pictures assembled here, for what the fixtures cannot show on their own.

struct R
{
    // The order is top, left, bottom, right, as in the file, and not x before y: {10, 20, 14, 25}
    // is 4 rows high and 5 columns wide. Bottom and right lie just past the last row and column.
    int top, left, bottom, right;
    std::string bytes() const { return Be16(top) + Be16(left) + Be16(bottom) + Be16(right); }
};

struct Rgb
{
    uint8_t r, g, b;
};

// A version 2 opcode with its data, padded to an even length.
std::string Op(int opcode, const std::string& data = "")
{
    // Opcodes of version 2 start at even offsets. Five bytes of data get one zero byte after them;
    // an even number gets none.
    return Be16(opcode) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

// A version 2 picture with an extended header giving `native` as the picture's own rectangle.
std::string PictV2(R frame, const std::string& ops, R native)
{
    // The resolutions are fixed-point numbers with 16 fraction bits, so 72 << 16 is 72 dots per
    // inch. The data is 24 bytes long.
    const std::string header = Be16(-2) + Be16(0) + Be32(72 << 16) + Be32(72 << 16) + native.bytes() + Be32(0);
    // After 512 bytes of file header come the size word (2), the frame (8), the version opcode
    // with its value (4) and the extended header record (26), so `ops` starts at byte 552. The
    // bad-input tests cut at 518, inside the frame, and at 560, inside the first record's pixel
    // map. The size word is left at 0, so the reader cannot rely on it.
    return std::string(512, '\0') + Be16(0) + frame.bytes() + Be16(0x0011) + Be16(0x02FF) + Op(0x0C00, header) + ops + Op(0x00FF);
}
// With the same rectangle twice, one unit of the frame is one pixel of the result.
std::string PictV2(R frame, const std::string& ops) { return PictV2(frame, ops, frame); }

std::string PixMap(int rowBytes, R bounds, int packType, int pixelSize, int components)
{
    // The high bit of the row bytes marks a pixel map as opposed to a one-bit bitmap. Depths above
    // 8 are described as direct pixels with components of 8 bits; up to 8, a pixel is one
    // component that is as wide as the pixel itself. The whole map takes 46 bytes, with the pixel
    // size at offset 28.
    return Be16(rowBytes | 0x8000) + bounds.bytes() + Be16(0) + Be16(packType) + Be32(0) + Be32(72 << 16) + Be32(72 << 16) +
           Be16(pixelSize > 8 ? 16 : 0) + Be16(pixelSize) + Be16(components) + Be16(pixelSize > 8 ? 8 : pixelSize) +
           Be32(0) + Be32(0) + Be32(0);
}

std::string ColourTable(const std::vector<Rgb>& colours)
{
    // The file stores the number of colours less one, so five colours are written as 4. The list
    // must not be empty, as that would write -1.
    std::string t = Be32(0) + Be16(0) + Be16(int(colours.size()) - 1);
    // Each entry is its index and three 16-bit channels, 8 bytes in all. Multiplying by 257
    // repeats the byte in both halves: 255 becomes 65535 and 10 becomes 0x0A0A, so the high byte
    // is the 8-bit value.
    for (size_t k = 0; k < colours.size(); ++k)
        t += Be16(int(k)) + Be16(colours[k].r * 257) + Be16(colours[k].g * 257) + Be16(colours[k].b * 257);
    return t;
}

// A BitsRect or PackBitsRect record of 8-bit pixels, `pixels` as stored.
std::string Indexed(int opcode, int rowBytes, R bounds, const std::vector<Rgb>& colours, R source, R destination,
                    const std::string& pixels)
{
    // The record's order is fixed: pixel map, colour table, source and destination rectangles,
    // transfer mode 0, and then the rows. Op pads the whole, so `pixels` may have an odd length.
    return Op(opcode, PixMap(rowBytes, bounds, 0, 8, 1) + ColourTable(colours) + source.bytes() + destination.bytes() +
                          Be16(0) + pixels);
}

// A DirectBitsRect of 32-bit pixels stored unpacked (packing type 1), `pixels` as xRGB.
std::string Direct(R bounds, R destination, const std::string& pixels)
{
    // Direct pixels have a 4-byte base address before the pixel map and no colour table after it.
    // The bounds also serve as the source rectangle, so the whole bitmap is drawn. With xRGB,
    // Be32(0xFFFF00) is one yellow pixel.
    return Op(0x9A, Be32(0xFF) + PixMap((bounds.right - bounds.left) * 4, bounds, 1, 32, 3) + bounds.bytes() +
                        destination.bytes() + Be16(0) + pixels);
}

const std::vector<Rgb> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}};
// Differs from kColours in its first four entries, so index 0 means another colour in each table
// and bitmaps using both cannot share one palette unchanged.
const std::vector<Rgb> kOtherColours = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {255, 255, 255}};
// Capitals A to D are entries 0 to 3 of kColours, and small a and d are entries 0 and 3 of
// kOtherColours. The colours must stay distinct, or Letters could not tell them apart.
const std::map<char, Rgb> kLetters = {{'A', {255, 0, 0}}, {'B', {0, 255, 0}}, {'C', {0, 0, 255}}, {'D', {0, 0, 0}},
                                      {'W', {255, 255, 255}}, {'a', {10, 20, 30}}, {'d', {100, 110, 120}},
                                      {'y', {255, 255, 0}}, {'m', {255, 0, 255}}};

// The 2x2 picture A B / C D of kColours (index 4, white, drawn nowhere), rows stored unpacked.
std::string Square(R source, R destination)
{
    // The opcode is the packing one, but rows of 2 bytes are below the 8 from which packing
    // starts, so the four indices follow without byte counts.
    return Indexed(0x98, 2, {0, 0, 2, 2}, kColours, source, destination, std::string{0, 1, 2, 3});
}

std::string Repeated(const std::string& record, int times)
{
    std::string all;
    for (int k = 0; k < times; ++k) all += record;
    return all;
}

void Decode(const std::string& bytes, CPictureBitmap& bitmap)
{
    // Calls the reader directly, so what the decoder does to recognise a format plays no part.
    ReadPict(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bitmap);
}

// The picture as rows of letters of kLetters ('?' for a colour not among them).
std::vector<std::string> Letters(const CPictureBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int x = 0; x < bitmap.width; ++x) {
            const CPictureBitmap::RgbQuad p = bitmap.pixelAt(x, y);
            // Stays '?' when no colour matches, which makes an unexpected colour visible in the
            // compared rows. Alpha is not looked at.
            char letter = '?';
            for (const auto& [l, c] : kLetters)
                if (c.r == p.red && c.g == p.green && c.b == p.blue) letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

struct PlacementCase
{
    const char* what;
    std::string picture;
    int bitsPerPixel;
    std::vector<std::string> expected;
};

TEST(PictReader, PlacesEachBitmapInThePictureFrame)
{
    const R square{0, 0, 2, 2};
    // A second band for rows 2 and 3, holding index 0 twice and then index 3 twice, which reads as
    // "aa" and "dd".
    const std::string otherColours = Indexed(0x98, 2, {2, 0, 4, 2}, kOtherColours, {2, 0, 4, 2}, {2, 0, 4, 2}, std::string{0, 0, 3, 3});
    // One column of two pixels, yellow above magenta, placed over column 1, so it replaces B and D
    // of the square.
    const std::string yellowMagenta = Direct({0, 0, 2, 1}, {0, 1, 2, 2}, Be32(0xFFFF00) + Be32(0xFF00FF));
    // A destination of {-1, -1, 1, 1} moves the square up and left by one, so only D stays in the
    // frame, at its top left corner, and the rest is white. A source of {1, 1, 3, 3} leaves the
    // same picture for another reason: only D exists inside the bitmap. In the larger frame, {11,
    // 22, 13, 24} less the frame's origin (10, 20) starts at row 1, column 2. Scaling down to one
    // pixel keeps A and does not mix the four colours. Sixteen bitmaps on one spot are accepted
    // here, and seventeen are refused further below.
    const std::vector<PlacementCase> cases = {
        {"as it is", PictV2(square, Square(square, square)), 8, {"AB", "CD"}},
        {"inside a larger frame that does not start at 0", PictV2({10, 20, 14, 25}, Square(square, {11, 22, 13, 24})), 8,
         {"WWWWW", "WWABW", "WWCDW", "WWWWW"}},
        {"scaled up", PictV2({0, 0, 4, 4}, Square(square, {0, 0, 4, 4})), 8, {"AABB", "AABB", "CCDD", "CCDD"}},
        {"scaled down", PictV2({0, 0, 1, 1}, Square(square, {0, 0, 1, 1})), 8, {"A"}},
        {"partly outside the frame", PictV2(square, Square(square, {-1, -1, 1, 1})), 8, {"DW", "WW"}},
        {"a part of the bitmap", PictV2(square, Square({1, 0, 2, 2}, {0, 0, 1, 2})), 8, {"CD", "WW"}},
        {"source rectangle beyond the bitmap", PictV2(square, Square({1, 1, 3, 3}, square)), 8, {"DW", "WW"}},
        {"extended header at twice the frame's resolution", PictV2({0, 0, 1, 1}, Square(square, square), square), 8, {"AB", "CD"}},
        {"two bands with one colour table", PictV2({0, 0, 4, 2}, Square(square, square) + Indexed(0x98, 2, {2, 0, 4, 2}, kColours, {2, 0, 4, 2}, {2, 0, 4, 2}, std::string{3, 2, 1, 0})),
         8, {"AB", "CD", "DC", "BA"}},
        {"two bands with different colour tables", PictV2({0, 0, 4, 2}, Square(square, square) + otherColours), 32, {"AB", "CD", "aa", "dd"}},
        {"indexed and direct bitmaps", PictV2(square, Square(square, square) + yellowMagenta), 32, {"Ay", "Cm"}},
        {"sixteen bitmaps over one another", PictV2(square, Repeated(Square(square, square), 16)), 8, {"AB", "CD"}},
        {"a bitmap without columns draws nothing", PictV2(square, Square(square, square) + Indexed(0x98, 0, {0, 0, 2, 0}, kColours, square, square, "")), 8, {"AB", "CD"}},
        {"later bitmaps cover earlier ones", PictV2(square, Square(square, square) + Square({0, 1, 2, 2}, {0, 0, 2, 1})), 8, {"BB", "DD"}},
    };
    for (const PlacementCase& c : cases) {
        try {
            CPictureBitmap bitmap;
            Decode(c.picture, bitmap);
            EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel) << c.what;
            EXPECT_EQ(Letters(bitmap), c.expected) << c.what;
        } catch (const CTextException& e) {
            ADD_FAILURE() << c.what << ": " << e.getText();
        }
    }
}

struct StorageCase
{
    const char* what;
    int opcode;
    // Equals the width in each case, as pixels take one byte, and it decides between packed and
    // unpacked rows.
    int rowBytes;
    int width;
    std::string stored;
    std::vector<uint8_t> expected; // indices of the first row, or empty when the picture must be refused
};

// How rows are stored: BitsRect never packs, PackBitsRect packs rows of 8 bytes or more, and the
// byte count before a packed row takes two bytes when rows are longer than 250 bytes.
TEST(PictReader, ReadsRowsAsTheyAreStored)
{
    // A flag byte above 128 repeats the next byte 257 less flag times: 0x81 is 129 and gives 128,
    // 0x87 is 135 and gives 122. Both strings are 4 bytes long, which is the count written before
    // them in the cases.
    const std::string run250 = std::string{char(0x81), 1, char(0x87), 1}; // 128 + 122 times index 1
    const std::string run251 = std::string{char(0x81), 1, char(0x86), 1}; // 128 + 123 times index 1
    // In the packed 8-byte row, the count 4 is followed by 0xFE for three times 1 and 0xFC for
    // five times 3. The unpacked rows begin with 0x81 or 0xFE on purpose: taken as a flag, either
    // would turn the row into a run. A 250-byte row with a two-byte count has to fail because its
    // first byte, 0, is read as the whole count. In the run past the row, 3 + 6 makes 9 bytes for
    // a row of 8.
    const std::vector<StorageCase> cases = {
        {"BitsRect with long rows, unpacked", 0x90, 8, 8, std::string{char(0x81), 1, 2, 3, 4, 0, 1, 2}, {0x81, 1, 2, 3, 4, 0, 1, 2}},
        {"PackBitsRect with rows under 8 bytes, unpacked", 0x98, 6, 6, std::string{char(0xFE), 1, 2, 3, 4, 0}, {0xFE, 1, 2, 3, 4, 0}},
        {"PackBitsRect with 8-byte rows, packed", 0x98, 8, 8, std::string{4, char(0xFE), 1, char(0xFC), 3}, {1, 1, 1, 3, 3, 3, 3, 3}},
        {"250-byte rows: one-byte count", 0x98, 250, 250, std::string{4} + run250, std::vector<uint8_t>(250, 1)},
        {"251-byte rows: two-byte count", 0x98, 251, 251, std::string{0, 4} + run251, std::vector<uint8_t>(251, 1)},
        {"250-byte rows given a two-byte count", 0x98, 250, 250, std::string{0, 4} + run250, {}},
        {"a row that unpacks short of its pixels", 0x98, 8, 8, std::string{2, char(0xFE), 1}, {}},
        {"a run past the row", 0x98, 8, 8, std::string{4, char(0xFE), 1, char(0xFB), 3}, {}},
        {"a literal past the packed bytes", 0x98, 8, 8, std::string{2, 7, 1}, {}},
    };
    for (const StorageCase& c : cases) {
        const R bounds{0, 0, 1, c.width};
        // Six entries, although some rows hold indices as high as 0xFE. The test expects such
        // indices to come through unchanged.
        const std::vector<Rgb> colours = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 1, 1}};
        const std::string picture = PictV2(bounds, Indexed(c.opcode, c.rowBytes, bounds, colours, bounds, bounds, c.stored));
        try {
            CPictureBitmap bitmap;
            Decode(picture, bitmap);
            // A case without expected indices must have thrown before this point. The assertion
            // also keeps the row comparison from running on such a case.
            ASSERT_FALSE(c.expected.empty()) << c.what << ": decoded";
            // Compares the stored indices and not the colours, so a palette put in another order
            // would fail here.
            EXPECT_EQ(std::vector<uint8_t>(bitmap.rows[0], bitmap.rows[0] + bitmap.width), c.expected) << c.what;
        } catch (const CTextException& e) {
            EXPECT_TRUE(c.expected.empty()) << c.what << ": " << e.getText();
        }
    }
}

struct PackBitsCase
{
    const char* what;
    std::vector<uint8_t> packed;
    // The size of what a run repeats and a literal counts: 1 for bytes, 2 for 16-bit pixels.
    size_t unitBytes;
    // The output space in bytes, whatever the unit is.
    size_t room;
    std::vector<uint8_t> expected; // empty: refused
};

TEST(PictPackBits, UnpacksRunsAndLiteralsAndRefusesOverruns)
{
    // A flag below 128 copies flag + 1 units, one above 128 repeats a unit 257 less flag times,
    // and 128 itself does nothing. So 0xFD repeats four times and fills a room of 4 exactly, while
    // 0xFC needs five and is refused. With two-byte units, 0xFF writes 2 x 2 = 4 bytes and 0xFE
    // writes 6, too many for a room of 4. The longest literal is the flag 127 with 128 bytes after
    // it, hence the resize to 129.
    const std::vector<PackBitsCase> cases = {
        {"literal", {2, 7, 8, 9}, 1, 8, {7, 8, 9}},
        {"run", {0xFD, 5}, 1, 8, {5, 5, 5, 5}},
        {"128 is skipped", {0x80, 0xFF, 6, 0x80}, 1, 8, {6, 6}},
        {"longest run", {0x81, 4}, 1, 128, std::vector<uint8_t>(128, 4)},
        {"longest literal", [] { std::vector<uint8_t> v{127}; v.resize(129, 9); return v; }(), 1, 128, std::vector<uint8_t>(128, 9)},
        {"word run", {0xFF, 1, 2}, 2, 8, {1, 2, 1, 2}},
        {"word literal", {1, 1, 2, 3, 4}, 2, 8, {1, 2, 3, 4}},
        {"run fills the room exactly", {0xFD, 5}, 1, 4, {5, 5, 5, 5}},
        {"run past the room", {0xFC, 5}, 1, 4, {}},
        {"literal past the room", {4, 1, 2, 3, 4, 5}, 1, 4, {}},
        {"word run past the room", {0xFE, 1, 2}, 2, 4, {}},
        {"literal cut short", {3, 1, 2}, 1, 8, {}},
        {"run without its byte", {0xFD}, 1, 8, {}},
        {"word run with half a word", {0xFF, 1}, 2, 8, {}},
    };
    for (const PackBitsCase& c : cases) {
        std::vector<uint8_t> out(c.room + 4, 0xEE); // guard bytes beyond the room stay untouched
        try {
            // The buffer is longer than the room passed here, so a write past the room lands in
            // the guard bytes and is seen.
            const size_t written = UnpackPictBits(c.packed.data(), c.packed.size(), out.data(), c.room, c.unitBytes);
            ASSERT_FALSE(c.expected.empty()) << c.what << ": unpacked";
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(written)), c.expected) << c.what;
        } catch (const CTextException& e) {
            EXPECT_TRUE(c.expected.empty()) << c.what << ": " << e.getText();
            EXPECT_EQ(e.getCode(), CTextException::kCorruptData) << c.what;
        }
        // Placed after the try block, so that the guard bytes are checked for refused input as
        // well.
        for (size_t k = c.room; k < out.size(); ++k) EXPECT_EQ(out[k], 0xEE) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Bad input

struct HostileCase
{
    const char* what;
    std::string bytes;
    int code;
};

TEST(PictReader, RefusesBadPicturesWithAClearError)
{
    const R square{0, 0, 2, 2};
    const std::string good = PictV2(square, Square(square, square));
    const std::string squareRecord = Square(square, square);
    auto withRecord = [&](const std::string& record) { return PictV2(square, record); };
    // The square's record with bytes replaced at an offset from the start of its pixel map.
    auto patched = [&](size_t at, const std::string& bytes) {
        // Works on a copy of the record; the 2 skips the opcode. The offsets used below are 0 for
        // the row bytes, 2 for the bounds, 28 for the pixel size, 52 for the colour count less one
        // and 54 for the first entry's index.
        std::string r = squareRecord;
        return withRecord(r.replace(2 + at, bytes.size(), bytes));
    };
    // Names packing type 3, runs of 16-bit pixels, for pixels of 32 bits. The pixel data is added
    // where the case is built.
    const std::string direct2x2 = Op(0x9A, Be32(0xFF) + PixMap(8, square, 3, 32, 3) + square.bytes() + square.bytes() + Be16(0));
    // Each case breaks one thing, so that the code it expects can come from one cause. The good
    // picture ends with 4 pixel bytes and the 2-byte end opcode: cutting 4 bytes leaves half the
    // pixels, cutting 2 only removes the opcode. A stored count of 299 means 300 colours, more
    // than an 8-bit index can address, while 200 means 201 entries of 8 bytes, 1608 in all, more
    // than the file has left. The mask region and the clip region give sizes of 4 and 2, but a
    // region begins with a size word and a rectangle, 10 bytes.
    const std::vector<HostileCase> cases = {
        {"header only", std::string(512, '\0'), CTextException::kEndOfFile},
        {"cut inside the frame", good.substr(0, 518), CTextException::kEndOfFile},
        {"cut inside the pixel map", good.substr(0, 560), CTextException::kEndOfFile},
        {"cut inside the pixels", good.substr(0, good.size() - 4), CTextException::kEndOfFile},
        {"no end opcode", good.substr(0, good.size() - 2), CTextException::kEndOfFile},
        {"no version", std::string(512, '\0') + Be16(0) + square.bytes() + Be16(0x0C00), CTextException::kCorruptData},
        {"version 3", std::string(512, '\0') + Be16(0) + square.bytes() + "\x11\x03", CTextException::kUnsupported},
        {"version 2 without FF", std::string(512, '\0') + Be16(0) + square.bytes() + Be16(0x0011) + Be16(0x0200), CTextException::kCorruptData},
        {"upside-down frame", PictV2({2, 0, 0, 2}, squareRecord), CTextException::kCorruptData},
        {"empty frame", PictV2({0, 0, 0, 0}, squareRecord), CTextException::kCorruptData},
        {"huge frame", PictV2({-32768, -32768, 32767, 32767}, squareRecord), CTextException::kUnsupported},
        {"frame of 32639x32639", PictV2({0, 0, 32639, 32639}, squareRecord), CTextException::kUnsupported},
        {"frame one column past the limit", PictV2({0, 0, 1, 16385}, squareRecord), CTextException::kUnsupported},
        {"only drawing", PictV2(square, Op(0x0020, R{0, 0, 2, 2}.bytes())), CTextException::kUnsupported},
        {"rows too short for the width", patched(0, Be16(0x8001)), CTextException::kCorruptData},
        {"upside-down bounds", patched(2, R{2, 0, 0, 2}.bytes()), CTextException::kCorruptData},
        {"3-bit pixels", patched(28, Be16(3)), CTextException::kUnsupported},
        {"32-bit pixels in a PackBitsRect", patched(28, Be16(32)), CTextException::kUnsupported},
        {"colour table of 300 entries", patched(52, Be16(299)), CTextException::kCorruptData},
        {"colour table entry 256", patched(54, Be16(256)), CTextException::kCorruptData},
        {"colour table longer than the file", patched(52, Be16(200)), CTextException::kEndOfFile},
        {"8-bit pixels in a DirectBitsRect", withRecord(Op(0x9A, Be32(0xFF) + PixMap(2, square, 0, 8, 1) + square.bytes() + square.bytes() + Be16(0) + std::string(4, 0))), CTextException::kUnsupported},
        {"32-bit pixels with 16-bit runs", withRecord(direct2x2 + std::string(4, 0)), CTextException::kUnsupported},
        {"two components", withRecord(Op(0x9A, Be32(0xFF) + PixMap(8, square, 4, 32, 2) + square.bytes() + square.bytes() + Be16(0) + std::string(4, 0))), CTextException::kCorruptData},
        {"mask region shorter than its header", withRecord(Op(0x99, squareRecord.substr(2, squareRecord.size() - 6) + Be16(4) + std::string{0, 1, 2, 3})), CTextException::kCorruptData},
        {"long comment past the end", PictV2(square, Op(0x00A1, Be16(1) + Be16(60000))), CTextException::kEndOfFile},
        {"QuickTime data past the end", PictV2(square, Op(0x8200, Be32(0xFFFFFFF0))), CTextException::kEndOfFile},
        {"clip region shorter than its header", PictV2(square, Op(0x0001, Be16(2)) + squareRecord), CTextException::kCorruptData},
        {"pattern of unknown type", PictV2(square, Op(0x0012, Be16(7) + std::string(8, 0)) + squareRecord), CTextException::kCorruptData},
        {"seventeen bitmaps over one another", PictV2(square, Repeated(squareRecord, 17)), CTextException::kCorruptData},
        {"packed rows longer than the file", withRecord(Indexed(0x98, 8, {0, 0, 2, 8}, kColours, square, square, std::string{char(200), 0})), CTextException::kEndOfFile},
    };
    for (const HostileCase& c : cases) {
        CPictureBitmap bitmap;
        try {
            ReadPict(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), bitmap);
            ADD_FAILURE() << c.what << ": decoded";
        } catch (const CTextException& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what << ": " << e.getText();
            // For these two codes the text has to start with the reader's prefix; rfind with
            // position 0 matches at the start only. Errors for data that ends early are checked by
            // code alone.
            if (c.code == CTextException::kCorruptData || c.code == CTextException::kUnsupported) {
                EXPECT_EQ(e.getText().rfind("Decoder error: PICT: ", 0), 0u) << c.what << ": " << e.getText();
            }
        }
    }
}

// A packed row's byte count bounds its pixels (a run gives at most 128 units for a flag and one
// unit), so rows whose counts cannot hold their width are refused while the picture is first read,
// before its frame is made and painted white.
TEST(PictReader, PackedRowsTooShortForTheirWidthAreRefusedBeforeThePictureIsMade)
{
    struct RowsCase
    {
        const char* what;
        int width, height;
        std::string row; // every row as stored, byte count included
        bool refused;
    };
    const std::string run128 = std::string{char(0x81), 1};
    // Rows of 16000 pixels have two-byte counts, so 16000 empty rows are 32000 bytes that claim
    // 256 million pixels. In the other cases a count of 2 covers one flag and one byte, which give
    // at most 128 pixels: too few for 200, just enough for 128. The frame of 16000 stays below the
    // size limit, so the refusal cannot come from there.
    const std::vector<RowsCase> cases = {
        {"16000 rows of 16000 pixels with empty counts", 16000, 16000, Be16(0), true},
        {"rows of 200 pixels from one run of 128", 200, 2, std::string{2} + run128, true},
        {"rows of 128 pixels from one run of 128", 128, 2, std::string{2} + run128, false},
    };
    for (const RowsCase& c : cases) {
        const R bounds{0, 0, c.height, c.width};
        const std::string picture = PictV2(bounds, Indexed(0x98, c.width, bounds, kColours, bounds, bounds, Repeated(c.row, c.height)));
        CPictureBitmap bitmap;
        try {
            Decode(picture, bitmap);
            EXPECT_FALSE(c.refused) << c.what << ": decoded";
        } catch (const CTextException& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.getText();
            EXPECT_EQ(e.getCode(), CTextException::kCorruptData) << c.what;
            // The code alone would not tell this check from an error met later while unpacking, so
            // the text is compared too.
            EXPECT_NE(e.getText().find("bytes of compressed data hold at most"), std::string::npos) << c.what << ": " << e.getText();
        }
    }
}

// Through the decoder a refused picture leaves the caller's bitmap as it was.
TEST(PictReader, ARefusedPictureLosesNothing)
{
    const R square{0, 0, 2, 2};
    // The square before the comment is complete, so the reader meets the error only after a bitmap
    // that it could have drawn.
    std::string bytes = PictV2(square, Square(square, square) + Op(0x00A1, Be16(1) + Be16(60000)));
    bytes += std::string(600, '\0'); // long enough to be recognised, too short for the comment
    CPictureBitmap bitmap;
    // A size unlike the picture's 2x2 and a marked last pixel show whether the size or the
    // contents were touched.
    bitmap.create(3, 1, 8, false);
    bitmap.rows[0][2] = 42;
    EXPECT_THROW(CPictureDecoder().decodeMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "x.pict", bitmap),
                 CTextException);
    EXPECT_EQ(bitmap.getSize(), QSize(3, 1));
    EXPECT_EQ(bitmap.rows[0][2], 42);
}

// Every fixture cut at many lengths and with bytes changed either decodes or throws
// CTextException; the sanitizer build checks that nothing is read or written outside its buffer.
TEST(PictReader, DamagedFixturesNeverEscapeTheReader)
{
    const QStringList files = QDir(QString::fromStdString(TestDataPath("picture/pict"))).entryList({"*.pict"});
    // Without this, an empty or wrong directory would let the loop below pass without testing
    // anything.
    ASSERT_GE(files.size(), int(std::size(kFixtures)));
    for (const QString& file : files) {
        const std::string whole = ReadWholeFile(TestDataPath("picture/pict/" + file.toStdString()));
        std::vector<std::string> damaged;
        // The first 512 bytes stay whole, as cuts start after the file header. The step grows with
        // the file, so there are at most about 40 cuts: 4512 bytes give a step of 113 and 36 cuts.
        for (size_t cut = 512; cut < whole.size(); cut += 1 + whole.size() / 40) damaged.push_back(whole.substr(0, cut));
        // An odd step reaches both the high and the low bytes of the 16-bit fields. A file of 4512
        // bytes has 572 such positions and, with four values each, 2288 changed copies. These are
        // all held in memory until the file is done, so large fixtures cost much more than their
        // size.
        for (size_t at = 512; at < whole.size(); at += 7) {
            // The extremes of a signed byte. As packing flags, 0x7F starts the longest literal,
            // 0x80 is skipped and 0xFF repeats a unit twice.
            for (const char value : {char(0x00), char(0x7F), char(0x80), char(0xFF)}) {
                std::string changed = whole;
                changed[at] = value;
                damaged.push_back(changed);
            }
        }
        for (const std::string& bytes : damaged) {
            CPictureBitmap bitmap;
            try {
                // Both a decoded picture and a CTextException are accepted, so the first handler
                // is empty on purpose. A changed byte may well leave the picture readable.
                ReadPict(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bitmap);
            } catch (const CTextException&) {
            } catch (...) {
                ADD_FAILURE() << file.toStdString() << ": an exception other than CTextException";
            }
        }
    }
}

} // namespace
