/*
 * Tests ReadMetafile on metafiles put together in memory and on fixture pictures. The builders at
 * the top turn record strings into whole byte strings, with Wmf and Emf adding the headers and the
 * end record, and the case tables pair such strings with expected pixels, a canvas size or an
 * error code. The tests play the bytes into a CPictureBitmap and compare; the fixture pictures go
 * through qmtool instead and are measured against a reference image. The bad-input tests patch and
 * cut at fixed offsets that follow from the header lengths written by the builders, so both must
 * change together.
 */
#include "picture/metafile_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tests/picture/metafile_records.h"
#include "tests/support/temp_dir_helpers.h"
#include "tests/support/tool_run_helpers.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// ---- small metafiles built record by record

// A placeable Windows metafile framed by (left, top, right, bottom) at `inch` units per inch.
std::string Wmf(const std::vector<std::string>& records, std::vector<int> box = {0, 0, 40, 30}, int inch = 96)
{
    std::string body;
    for (const std::string& r : records) body += r;
    // The end record is three 16-bit words long, its size field included, and has function number
    // 0.
    body += Le32(3) + Le16(0);
    // The placeable header takes 22 bytes and the header after it 18, so the first record starts
    // at byte 40. Tests below drop the first 22 bytes to get a plain metafile and patch byte 40 to
    // change a record's size. The checksum at the end stays 0 whatever the box is, so these tests
    // need a reader that accepts that.
    const std::string placeable = Le32(0x9AC6CDD7) + Le16(0) + Le16(box[0]) + Le16(box[1]) + Le16(box[2]) + Le16(box[3]) +
                                  Le16(inch) + Le32(0) + Le16(0);
    // Sizes here count 16-bit words, not bytes. A body of 20 bytes, one rectangle of 14 and the
    // end record of 6, gives 9 + 10 = 19 words.
    const std::string header = Le16(1) + Le16(9) + Le16(0x300) + Le32(uint32_t(9 + body.size() / 2)) + Le16(8) + Le32(0) + Le16(0);
    return placeable + header + body;
}

// Colour references as the two words of a Windows metafile parameter.
std::vector<int> Color(int r, int g, int b) { return {r | g << 8, b}; }
// Takes the first list by value, so that it can be extended and returned without touching the
// caller's list.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Style 5 draws no outline, so a filled shape shows its own edges. The record has the same five
// words as that of WmfPen, where the style is 0.
const std::string kNullPen = WmfRecord(0x02FA, {5, 0, 0, 0, 0});
// The colour adds two words to the style and the two words of the width: a blue pen of width 1
// becomes {0, 1, 0, 0, 255}.
std::string WmfPen(int width, int r, int g, int b) { return WmfRecord(0x02FA, Join({0, width, 0}, Color(r, g, b))); }
std::string WmfBrush(int r, int g, int b) { return WmfRecord(0x02FC, Join(Join({0}, Color(r, g, b)), {0})); }
// Creation records carry no index in this format: a new object takes the lowest free slot. In the
// cases below the pen created first is therefore 0 and the brush after it 1, and reordering the
// records changes what an index selects.
std::string WmfSelect(int index) { return WmfRecord(0x012D, {index}); }
// Windows metafile records store their parameters last to first, so the bottom edge comes first
// and the left edge last.
std::string WmfRectangle(int l, int t, int r, int b) { return WmfRecord(0x041B, {b, r, t, l}); }

// An enhanced metafile with the given bounds (inclusive pixels) and frame (0.01 mm; empty: none),
// on a reference device of exactly 96 dots per inch.
std::string Emf(const std::vector<std::string>& records, std::vector<int32_t> bounds = {0, 0, 39, 29},
                std::vector<int32_t> frame = {0, 0, 0, 0})
{
    std::string body;
    for (const std::string& r : records) body += r;
    // The end record is 20 bytes long, 8 for type and size and 12 for its three values, and its
    // last value repeats that size.
    body += EmfRecord(14, {0, 0, 20});
    std::string header = Le32(1) + Le32(88);
    for (int32_t v : bounds) header += Le32(uint32_t(v));
    for (int32_t v : frame) header += Le32(uint32_t(v));
    // The record count adds two for the header and the end record. The device is 960 pixels across
    // 254 mm, which is ten inches and so 96 pixels per inch. All fields together fill the 88 bytes
    // announced at the start, which puts the first record at byte 88.
    header += " EMF" + Le32(0x10000) + Le32(uint32_t(88 + body.size())) + Le32(uint32_t(records.size() + 2)) + Le16(8) + Le16(0) +
              Le32(0) + Le32(0) + Le32(0) + Le32(960) + Le32(960) + Le32(254) + Le32(254);
    return header + body;
}

// Unlike the Windows metafile records, this one names its own slot in the object table, and the
// colour fits into one 32-bit value with red in the lowest byte.
std::string EmfBrush(int index, int r, int g, int b) { return EmfRecord(39, {index, 0, r | g << 8 | b << 16, 0}); }
std::string EmfSelect(uint32_t index) { return EmfRecord(37, {int32_t(index)}); }
// The high bit marks a stock object, which needs no creation record and takes no slot in the
// table.
const std::string kEmfNullPen = EmfSelect(0x80000008);
std::string EmfRectangle(int l, int t, int r, int b) { return EmfRecord(43, {l, t, r, b}); }

// A 2x2 24-bit bitmap: red, green on top; blue, yellow below (stored bottom row first).
std::string Dib2x2Header() { return Le32(40) + Le32(2) + Le32(2) + Le16(1) + Le16(24) + std::string(24, '\0'); }
std::string Dib2x2Bits()
{
    // Each pixel is stored as blue, green, red, and a row of two pixels (6 bytes) is padded to 8.
    // The lengths are given because the literals contain zero bytes, at which a plain C string
    // would end.
    return std::string("\xFF\x00\x00\x00\xFF\xFF\x00\x00", 8) + std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
}

QRgb Pixel(const CPictureBitmap& b, int x, int y)
{
    const CPictureBitmap::RgbQuad q = b.pixelAt(x, y);
    // qRgb sets the alpha to 255, so the result can be compared with the constants below, while
    // the bitmap's own alpha plays no part in the comparison.
    return qRgb(q.red, q.green, q.blue);
}

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
               kYellow = 0xFFFFFF00;

struct PixelCheck
{
    int x, y;
    QRgb color;
};

struct ExactCase
{
    const char* what;
    std::string bytes;
    // Passed on to ReadMetafile to choose the format; it has to agree with the builder that made
    // the bytes.
    bool enhanced;
    int width, height;
    std::vector<PixelCheck> pixels;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.what; }

// Unless a case gives its own frame or bounds, the canvas is 40x30 and one unit is one pixel. The
// checked pixels lie mostly in pairs on both sides of an edge, so that a shape shifted or grown by
// one pixel fails: a rectangle from x 10 to 30 has to colour 10 and 29 but neither 9 nor 30.
std::vector<ExactCase> ExactCases()
{
    // Read backwards, the parameters put the 2x2 bitmap at (10, 10) with a size of 20x20. Each
    // source pixel covers 10x10 pixels, so red ends at 19 and green begins at 20.
    const std::string stretchDib = WmfRecord(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 10, 10}, Dib2x2Header() + Dib2x2Bits());
    // The 18 values and the 8 bytes of type and size take 80 bytes. That is why the bitmap header
    // is announced at offset 80 with 40 bytes and the pixels at 120 with 16.
    const std::string emfStretchDib = EmfRecord(81, {0, 0, 39, 29, 10, 10, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0x00CC0020, 20, 20},
                                                Dib2x2Header() + Dib2x2Bits());
    // In the scaled window, 1000 units at 1000 per inch give 96 pixels for a window of 100, so the
    // rectangle from 50 to 100 starts at pixel 48. In the anisotropic case, a frame of 2540
    // hundredths of a millimetre is one inch, so a window 10 wide spans 96 pixels and x 5 also
    // falls on 48. In the saved-state case, 0xFFFF is -1, the most recent save, which brings back
    // the red brush in slot 1 after the blue one in slot 2 was selected.
    return {
        {"WMF rectangle without outline covers left/top, not right/bottom",
         Wmf({kNullPen, WmfSelect(0), WmfBrush(255, 0, 0), WmfSelect(1), WmfRectangle(10, 5, 30, 25)}), false, 40, 30,
         {{10, 5, kRed}, {29, 24, kRed}, {20, 15, kRed}, {9, 5, kWhite}, {30, 5, kWhite}, {10, 4, kWhite}, {10, 25, kWhite}}},
        {"WMF rectangle outline on its outermost pixels",
         Wmf({WmfPen(0, 0, 0, 0), WmfSelect(0), WmfBrush(0, 0, 255), WmfSelect(1), WmfRectangle(10, 5, 30, 25)}), false, 40, 30,
         {{10, 15, kBlack}, {29, 15, kBlack}, {20, 5, kBlack}, {20, 24, kBlack}, {11, 6, kBlue}, {28, 23, kBlue}, {30, 15, kWhite}}},
        {"WMF ellipse inscribed in its box",
         Wmf({kNullPen, WmfSelect(0), WmfBrush(255, 0, 0), WmfSelect(1), WmfRecord(0x0418, {30, 40, 0, 0})}), false, 40, 30,
         {{20, 15, kRed}, {1, 15, kRed}, {20, 1, kRed}, {0, 0, kWhite}, {39, 29, kWhite}, {3, 3, kWhite}}},
        {"WMF pie from 0 to 90 degrees, counter-clockwise",
         Wmf({kNullPen, WmfSelect(0), WmfBrush(0, 0, 255), WmfSelect(1), WmfRecord(0x081A, {0, 20, 15, 40, 30, 40, 0, 0})}), false, 40,
         30, {{30, 8, kBlue}, {22, 13, kBlue}, {10, 8, kWhite}, {30, 22, kWhite}, {10, 22, kWhite}}},
        {"WMF line of a one-pixel pen",
         Wmf({WmfPen(1, 0, 0, 0), WmfSelect(0), WmfRecord(0x0214, {5, 2}), WmfRecord(0x0213, {5, 30})}), false, 40, 30,
         {{2, 5, kBlack}, {20, 5, kBlack}, {29, 5, kBlack}, {20, 4, kWhite}, {20, 6, kWhite}, {1, 5, kWhite}}},
        {"WMF StretchDIB doubles a bottom-up bitmap into place", Wmf({stretchDib}), false, 40, 30,
         {{10, 10, kRed}, {19, 19, kRed}, {20, 10, kGreen}, {10, 20, kBlue}, {29, 29, kYellow}, {9, 10, kWhite}, {30, 29, kWhite}}},
        {"WMF window scaled onto the frame (1000 units per inch)",
         Wmf({WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {100, 100}), kNullPen, WmfSelect(0), WmfBrush(0, 255, 0), WmfSelect(1),
              WmfRectangle(50, 50, 100, 100)},
             {0, 0, 1000, 1000}, 1000),
         false, 96, 96, {{48, 48, kGreen}, {95, 95, kGreen}, {47, 48, kWhite}, {48, 47, kWhite}}},
        {"WMF saved state restored: the brush selected before the save",
         Wmf({kNullPen, WmfSelect(0), WmfBrush(255, 0, 0), WmfBrush(0, 0, 255), WmfSelect(1), WmfRecord(0x001E, {}), WmfSelect(2),
              WmfRecord(0x0127, {0xFFFF}), WmfRectangle(0, 0, 40, 30)}),
         false, 40, 30, {{0, 0, kRed}, {39, 29, kRed}}},
        {"WMF unknown record skipped by its size",
         Wmf({kNullPen, WmfSelect(0), WmfRecord(0x0777, {1, 2, 3, 4, 5}), WmfBrush(255, 0, 0), WmfSelect(1), WmfRectangle(0, 0, 10, 10)}),
         false, 40, 30, {{5, 5, kRed}, {15, 5, kWhite}}},
        {"EMF rectangle on a canvas from the bounds", Emf({kEmfNullPen, EmfBrush(1, 255, 0, 0), EmfSelect(1), EmfRectangle(10, 5, 30, 25)}),
         true, 40, 30, {{10, 5, kRed}, {29, 24, kRed}, {9, 5, kWhite}, {30, 24, kWhite}, {10, 25, kWhite}}},
        {"EMF frame at 96 dpi and an anisotropic mapping",
         Emf({EmfRecord(17, {8}), EmfRecord(9, {10, 10}), EmfRecord(11, {96, 48}), kEmfNullPen, EmfBrush(1, 0, 0, 255), EmfSelect(1),
              EmfRectangle(5, 0, 10, 10)},
             {0, 0, 95, 47}, {0, 0, 2540, 1270}),
         true, 96, 48, {{48, 0, kBlue}, {95, 47, kBlue}, {47, 20, kWhite}}},
        {"EMF StretchDIBits doubles a bottom-up bitmap into place", Emf({emfStretchDib}), true, 40, 30,
         {{10, 10, kRed}, {20, 10, kGreen}, {10, 20, kBlue}, {29, 29, kYellow}, {9, 10, kWhite}}},
        {"EMF filled path of a closed figure",
         Emf({kEmfNullPen, EmfBrush(1, 0, 255, 0), EmfSelect(1), EmfRecord(59, {}), EmfRecord(27, {4, 4}), EmfRecord(54, {14, 4}),
              EmfRecord(54, {14, 14}), EmfRecord(54, {4, 14}), EmfRecord(61, {}), EmfRecord(60, {}), EmfRecord(62, {0, 0, 0, 0})}),
         true, 40, 30, {{4, 4, kGreen}, {13, 13, kGreen}, {14, 4, kWhite}, {20, 20, kWhite}}},
        {"EMF clip rectangle limits a fill",
         Emf({EmfRecord(30, {10, 10, 20, 20}), kEmfNullPen, EmfBrush(1, 255, 0, 0), EmfSelect(1), EmfRectangle(0, 0, 40, 30)}), true, 40,
         30, {{10, 10, kRed}, {19, 19, kRed}, {9, 15, kWhite}, {20, 15, kWhite}, {0, 0, kWhite}}},
        {"EMF stock black brush after a deleted one",
         Emf({kEmfNullPen, EmfBrush(1, 255, 0, 0), EmfSelect(1), EmfRecord(40, {1}), EmfSelect(0x80000004), EmfRectangle(0, 0, 8, 8),
              EmfSelect(1), EmfRectangle(10, 0, 18, 8)}),
         true, 40, 30, {{4, 4, kBlack}, {14, 4, kBlack}}},
    };
}

class MetafileExact : public ::testing::TestWithParam<ExactCase>
{
};

TEST_P(MetafileExact, DrawsTheStatedPixels)
{
    const ExactCase& c = GetParam();
    CPictureBitmap bitmap;
    // The exception is caught here so that a failing case reports its code and text.
    try {
        ReadMetafile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.enhanced, bitmap);
    } catch (const CTextException& e) {
        FAIL() << "code " << e.getCode() << ": " << e.getText();
    }
    // An assertion, because the pixel positions below only make sense on a canvas of this size.
    ASSERT_EQ(bitmap.getSize(), QSize(c.width, c.height));
    EXPECT_EQ(bitmap.bitsPerPixel, 32);
    EXPECT_FALSE(bitmap.hasAlpha);
    for (const PixelCheck& p : c.pixels)
        EXPECT_EQ(Pixel(bitmap, p.x, p.y), p.color) << "at (" << p.x << "," << p.y << ")";
}

// No name generator is given, so the tests are numbered, and PrintTo is what ties a number to its
// case.
INSTANTIATE_TEST_SUITE_P(Records, MetafileExact, ::testing::ValuesIn(ExactCases()));

// ---- canvas size from the header

struct SizeCase
{
    const char* what;
    std::string bytes;
    bool enhanced;
    QSize size;
};

TEST(MetafileSize, ComesFromTheHeaderAtNinetySixDpiAndIsCapped)
{
    // Without the first 22 bytes there is no frame, so the size has to come from the window
    // records. Their parameters are y before x, so {50, 120} is 120 wide and 50 high.
    const std::string unplaced = Wmf({WmfRecord(0x020B, {0, 0}), WmfRecord(0x020C, {50, 120})}).substr(22);
    // The expected sizes are inches times 96: 5080 hundredths of a millimetre are two inches, so
    // 192 pixels. The huge placeable frame is 64000 by 16000 units at 10 per inch, or 614400 by
    // 153600 pixels; the longer side is cut to the cap and the other keeps the 4:1 ratio.
    // Inclusive bounds from 10 to 59 count both ends and give 50.
    const std::vector<SizeCase> cases = {
        {"placeable, 1440 units per inch", Wmf({}, {0, 0, 1440, 720}, 1440), false, QSize(96, 48)},
        {"placeable with reversed corners", Wmf({}, {1440, 720, 0, 0}, 1440), false, QSize(96, 48)},
        {"placeable, huge: scaled to the cap", Wmf({}, {-32000, 0, 32000, 16000}, 10), false, QSize(kMaxMetafileSide, kMaxMetafileSide / 4)},
        {"no placeable header: the window extent (x 120, y 50)", unplaced, false, QSize(120, 50)},
        {"EMF frame in 0.01 mm", Emf({}, {0, 0, 9, 9}, {0, 0, 5080, 2540}), true, QSize(192, 96)},
        {"EMF without frame: inclusive bounds", Emf({}, {10, 10, 59, 29}), true, QSize(50, 20)},
        {"EMF frame huge: scaled to the cap", Emf({}, {0, 0, 9, 9}, {0, 0, 2000000000, 1000000000}), true,
         QSize(kMaxMetafileSide, kMaxMetafileSide / 2)},
    };
    for (const SizeCase& c : cases) {
        // A new bitmap for each case, so that a size left by the case before cannot make this one
        // pass.
        CPictureBitmap bitmap;
        try {
            ReadMetafile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.enhanced, bitmap);
        } catch (const CTextException& e) {
            ADD_FAILURE() << c.what << ": " << e.getText();
            continue;
        }
        EXPECT_EQ(bitmap.getSize(), c.size) << c.what;
        // None of these metafiles draws anything, so the corner shows the background.
        EXPECT_EQ(Pixel(bitmap, 0, 0), kWhite) << c.what;
    }
}

TEST(MetafileSize, DecoderRecognisesMetafilesByNameThenSignature)
{
    const std::string wmf = Wmf({}), emf = Emf({});
    CPictureDecoder decoder;
    CPictureBitmap bitmap;
    // The extension is in capitals and follows a directory, and it still has to lead to the right
    // format.
    EXPECT_EQ(decoder.decodeMemory(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size(), "dir/picture.WMF", bitmap), CPictureDecoder::kWmf);
    EXPECT_EQ(bitmap.bitsPerPixel, 32);
    // Here the name and the bytes disagree, and the signature in the bytes has to win.
    EXPECT_EQ(decoder.decodeMemory(reinterpret_cast<const uint8_t*>(emf.data()), emf.size(), "picture.wmf", bitmap), CPictureDecoder::kEmf);
    EXPECT_EQ(bitmap.getSize(), QSize(40, 30));
}

// ---- real files, compared with an independent renderer

// Fixtures written by LibreOffice and Inkscape (make_metafiles.sh), decoded through qmtool (which
// has the GUI application text needs) and compared with another program's rendering. The two
// renderers anti-alias and ours does not, and fonts are hinted differently, so edges and glyphs
// differ by up to a pixel: the bound is on how many pixels may stray far and on the mean error,
// which a missing shape, a wrong colour or a shifted picture would blow through.
struct RealCase
{
    const char* file;
    // The word qmtool is expected to print first, compared below together with the space after it.
    const char* format;
};

class MetafileReal : public ::testing::TestWithParam<RealCase>
{
};

TEST_P(MetafileReal, MatchesAnIndependentRenderer)
{
    const RealCase& c = GetParam();
    const std::string path = TestDataPath(std::string("picture/metafile/") + c.file);
    // Each fixture has its reference beside it, under the same name with ".ref.png" added.
    QImage reference(QString::fromStdString(path + ".ref.png"));
    ASSERT_FALSE(reference.isNull());
    CTestTempDir dir;
    const std::string out = dir.Path("out.png");
    const ToolRun run = RunQmTool({"decode", path, "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 4), std::string(c.format) + " ");
    QImage ours(QString::fromStdString(out));
    // Checked before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(ours.size(), reference.size());
    // Both images are brought to the same format without alpha, so that only colours are compared.
    ours = ours.convertToFormat(QImage::Format_RGB32);
    reference = reference.convertToFormat(QImage::Format_RGB32);

    int64_t far = 0, total = 0;
    double sum = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
            // The error of a pixel is its largest channel difference, not the sum: (200, 200, 200)
            // against (190, 210, 180) counts as 20.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            // Adds 1 for a difference of 65 or more; exactly 64 still counts as near.
            far += d > 64;
            sum += d;
            ++total;
        }
    const double farShare = double(far) / double(total), mean = sum / double(total);
    // Both figures go into the test report even when the test passes, so a slow drift towards the
    // bounds can be seen.
    RecordProperty("far_share", std::to_string(farShare));
    RecordProperty("mean_error", std::to_string(mean));
    // On a picture of 100x100 pixels this lets 400 of them lie far off.
    EXPECT_LE(farShare, 0.04) << c.file << ": share of pixels more than 64 apart; mean error " << mean;
    EXPECT_LE(mean, 8.0) << c.file << ": mean largest-channel error";
}

// GoogleTest accepts only letters, digits and underscores in a test name and needs each name to be
// unique, so TestNameOfFile has to keep lo_scene.wmf and lo_scene.emf apart.
INSTANTIATE_TEST_SUITE_P(Fixtures, MetafileReal,
                         ::testing::Values(RealCase{"lo_scene.wmf", "WMF"}, RealCase{"lo_scene.emf", "EMF"},
                                           RealCase{"ink_scene.wmf", "WMF"}, RealCase{"ink_scene.emf", "EMF"}),
                         [](const auto& info) { return TestNameOfFile(info.param.file); });

// ---- bad input

struct HostileCase
{
    const char* what;
    std::string bytes;
    bool enhanced;
    int code; // 0: plays safely
};

// Plays each damaged metafile and expects either the given error code or, for code 0, no exception
// at all.
TEST(MetafileHostile, RefusedWithAClearErrorOrPlayedSafely)
{
    const std::string rect = WmfRectangle(0, 0, 10, 10);
    const std::string good = Wmf({rect});
    // A record's size is its first field, 4 bytes at offset 40. A size of zero would keep a walk
    // from record to record on the same spot.
    std::string zeroSize = good;
    zeroSize.replace(40, 4, Le32(0)); // the first record's size
    // Sizes count words, so this one doubled in 32 bits would wrap to 0xFFFFFFFE instead of
    // passing 8 GB.
    std::string hugeSize = good;
    hugeSize.replace(40, 4, Le32(0xFFFFFFFF));
    // The header promises 1000x1000 pixels of 24 bits, which is 3000000 bytes, and four follow.
    const std::string lyingDib = WmfRecord(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 10, 10},
                                           Le32(40) + Le32(1000) + Le32(1000) + Le16(1) + Le16(24) + std::string(24, '\0') + "tiny");
    // The record is 80 + 40 + 16 = 136 bytes long but places 4000 bytes of pixels at offset 120,
    // so they would end at 4120.
    const std::string emfLyingDib = EmfRecord(81, {0, 0, 39, 29, 0, 0, 0, 0, 2, 2, 80, 40, 120, 4000, 0, 0x00CC0020, 2, 2},
                                              Dib2x2Header() + Dib2x2Bits());
    const std::string emfGood = Emf({EmfRectangle(0, 0, 10, 10)});
    // The first record starts at byte 88 with its type, so its size is at 92.
    std::string emfZero = emfGood;
    emfZero.replace(92, 4, Le32(0)); // the first record after the header
    // Bytes 4 to 7 hold the header's own size. With 40 the header would end just where its
    // signature begins.
    std::string emfBadHeader = emfGood;
    emfBadHeader.replace(4, 4, Le32(40));
    // The cuts are counted from the builders' layout. The good Windows metafile has 60 bytes with
    // its rectangle at 40 to 53, so taking off 10 ends inside that record. In the enhanced one the
    // rectangle fills bytes 88 to 111, so 100 does the same. The poly-polygon announces two points
    // in total but a million for its one polygon, so the two counts have to be checked against
    // each other.
    const std::vector<HostileCase> cases = {
        {"empty", "", false, CTextException::kEndOfFile},
        {"placeable header only", good.substr(0, 22), false, CTextException::kEndOfFile},
        {"not a metafile header", std::string(64, 'x'), false, CTextException::kCorruptData},
        {"no size at all", Wmf({}).substr(22), false, CTextException::kUnsupported},
        {"record cut short", good.substr(0, good.size() - 10), false, CTextException::kEndOfFile},
        {"record of size zero", zeroSize, false, CTextException::kCorruptData},
        {"record size past the end", hugeSize, false, CTextException::kEndOfFile},
        {"rectangle without parameters", Wmf({WmfRecord(0x041B, {})}), false, CTextException::kCorruptData},
        {"polygon counting more points than it has", Wmf({WmfRecord(0x0324, {30000, 1, 1})}), false, CTextException::kCorruptData},
        {"object indices out of range", Wmf({WmfSelect(9999), WmfRecord(0x01F0, {65535}), rect}), false, 0},
        {"restore without save", Wmf({WmfRecord(0x0127, {0xFFFF}), WmfRecord(0x0127, {5}), rect}), false, 0},
        {"extents that divide by zero or explode",
         Wmf({WmfRecord(0x0103, {8}), WmfRecord(0x020C, {0, 0}), WmfRecord(0x020C, {1, 1}), WmfRecord(0x020E, {32767, 32767}),
              WmfPen(32767, 0, 0, 0), WmfSelect(0), rect, WmfRecord(0x0214, {-32768, -32768}), WmfRecord(0x0213, {32767, 32767}),
              WmfRecord(0x0418, {32767, 32767, -32768, -32768})}),
         false, 0},
        {"bitmap larger than its bytes", Wmf({lyingDib}), false, CTextException::kCorruptData},
        {"EMF header too small", emfBadHeader, true, CTextException::kCorruptData},
        {"EMF record of size zero", emfZero, true, CTextException::kCorruptData},
        {"EMF cut inside a record", emfGood.substr(0, 100), true, CTextException::kEndOfFile},
        {"EMF bitmap pointing outside its record", Emf({emfLyingDib}), true, CTextException::kCorruptData},
        {"EMF poly-polygon lying about its counts", Emf({EmfRecord(8, {0, 0, 0, 0, 1, 2, 1000000, 0, 0, 5, 5})}), true,
         CTextException::kCorruptData},
        {"EMF text offset outside the record",
         Emf({EmfRecord(84, {0, 0, 0, 0, 1, 0, 0, 5, 5, 100, 100000, 0, 0, 0, 0, 0, 0})}), true, CTextException::kCorruptData},
        {"EMF world transform that cannot be inverted, then drawing",
         Emf({EmfRecord(35, {0, 0, 0, 0, 0, 0}), EmfRectangle(0, 0, 10, 10)}), true, 0},
        {"EMF selecting unknown objects and stock objects past the table",
         Emf({EmfSelect(70000), EmfSelect(0x800000FF), EmfRecord(40, {-1}), EmfRectangle(0, 0, 10, 10)}), true, 0},
    };
    for (const HostileCase& c : cases) {
        CPictureBitmap bitmap;
        try {
            ReadMetafile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), c.enhanced, bitmap);
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            EXPECT_EQ(c.code, 0) << c.what << ": played, but should have failed";
        } catch (const CTextException& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.what << ": " << e.getText();
            EXPECT_FALSE(e.getText().empty()) << c.what;
        }
    }
}

// A metafile whose data ends inside its 18-byte header (with or without the placeable header
// before it) has no records to walk: the end of the data, not a read past it. Each cut is held in
// a buffer of exactly its size, so that the sanitizers see any byte read beyond it.
TEST(MetafileHostile, AHeaderCutShortIsTheEndOfTheData)
{
    // The length is given because the header contains zero bytes.
    const std::string header("\x01\x00\x09\x00\x01\x00\x09\x00\x32\x00\x0a\x01\x00\x09\x00\x32\xf7\x0a", 18);
    const std::string placeable = Wmf({}).substr(0, 22) + header;
    struct CutCase
    {
        const char* what;
        std::string whole;
        // Cuts start one byte after this offset, so the placeable header is complete in each of
        // them.
        size_t headerStart;
    };
    for (const CutCase& c : {CutCase{"plain", header, 0}, CutCase{"placeable", placeable, 22}}) {
        // Runs through the 17 lengths that leave the header incomplete: 1 to 17 for the plain one
        // and 23 to 39 for the placeable one.
        for (size_t cut = c.headerStart + 1; cut < c.whole.size(); ++cut) {
            const std::vector<uint8_t> bytes(c.whole.begin(), c.whole.begin() + long(cut));
            CPictureBitmap bitmap;
            try {
                ReadMetafile(bytes.data(), bytes.size(), false, bitmap);
                ADD_FAILURE() << c.what << " cut at " << cut << ": played";
            } catch (const CTextException& e) {
                EXPECT_EQ(e.getCode(), CTextException::kEndOfFile) << c.what << " cut at " << cut << ": " << e.getText();
            }
        }
    }
    // Whole, the plain header is a metafile without records, so without a size.
    const std::vector<uint8_t> whole(header.begin(), header.end());
    CPictureBitmap bitmap;
    try {
        ReadMetafile(whole.data(), whole.size(), false, bitmap);
        ADD_FAILURE() << "played";
    } catch (const CTextException& e) {
        EXPECT_EQ(e.getCode(), CTextException::kUnsupported) << e.getText();
    }
}

TEST(MetafileHostile, AFailedDecodeLeavesTheBitmapAsItWas)
{
    // A rectangle without parameters fails only after the headers were read and a canvas size was
    // known.
    const std::string bad = Wmf({WmfRecord(0x041B, {})});
    CPictureDecoder decoder;
    CPictureBitmap bitmap;
    // Size and depth differ from the 40x30 pixels at 32 bits that this metafile's frame would
    // give, so a partial result would show below.
    bitmap.create(3, 2, 8, false);
    EXPECT_THROW(decoder.decodeMemory(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), "bad.wmf", bitmap), CTextException);
    EXPECT_EQ(bitmap.getSize(), QSize(3, 2));
    EXPECT_EQ(bitmap.bitsPerPixel, 8);
}

} // namespace
