// Sprite sheets: where the frames are, how they become sprites and frames of the bank, and the
// import command of the main frame.
#include "foundation/wait_cursor.h"
#include "picture/picture_decoder.h"
#include "spriteeditor/sprite_sheet.h"
#include "spriteeditor/sprite_sheet_import.h"
#include "tests/spriteeditor/sprite_test_support.h"

#include <QImage>

namespace {

// Puts all rectangles into one string, so a single comparison checks their number, order and
// edges, and a failure prints them all. Each one ends with a space, which the expected strings
// must have too; no frames give an empty string.
std::string Rects(const std::vector<CSheetFrameRect>& rects)
{
    std::string text;
    for (const CSheetFrameRect& r : rects)
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ") ";
    return text;
}

// Goes through a real picture file and the decoder, so the cases cover reading palette indices
// from disk as well as the search itself.
std::vector<CSheetFrameRect> FramesOf(const std::string& path)
{
    CPictureBitmap sheet;
    CPictureDecoder().decodeFile(path, sheet);
    return FindSheetFrames(sheet);
}

// A pixel of index 16 with 0 or the sheet's edge above it starts a frame. The run of non-zero
// pixels to its right gives the width and the run below it gives the height. The scan then goes on
// after the top run, so another 16 inside that run starts nothing.
TEST(SheetFrames, FoundByTheirCornersAndRuns)
{
    struct Case
    {
        const char* what;
        SheetRows rows;
        std::string expected; // rectangles in ordinal order, right and bottom exclusive
    };
    // Two cases traced: the 16 at (2,3) inside a frame has a 1 on its left but 0 above, so it
    // counts; its run covers columns 2 and 3 and a single row, giving (2,3)-(4,4). In "...X1X1."
    // the second 16 lies in the run of the first, so that row gives one frame, from column 3 up to
    // 7.
    const Case cases[] = {
        {"a 3x3 frame surrounded by 0",
         {"......", ".X12..", ".345..", ".678..", "......"}, "(1,1)-(4,4) "},
        {"only the top row and left column decide the size",
         {".....", ".X1..", ".2.9.", ".....", "....."}, "(1,1)-(3,3) "},
        {"a corner on the top row needs nothing above it",
         {"X1.", "1..", "..."}, "(0,0)-(2,2) "},
        {"16 under a non-zero pixel starts nothing",
         {".....", ".1...", ".X1..", ".1...", "....."}, ""},
        {"two frames in a row: left one first",
         {".......", ".X1.X2.", ".1..3..", "......."}, "(1,1)-(3,3) (4,1)-(6,3) "},
        {"a lower frame further left comes after both",
         {"........", "...X1X1.", "...1.1..", ".X1.....", ".1......", "........"},
         "(3,1)-(7,3) (1,3)-(3,5) "},
        {"16 under 0 inside a frame starts an extra frame",
         {"......", ".X111.", ".1.1..", ".1X1..", ".1....", "......"}, "(1,1)-(5,5) (2,3)-(4,4) "},
        {"the scan goes on past the pixel that ended the run",
         {"........", ".X1X1...", ".1......", "........"}, "(1,1)-(5,3) "},
        {"a run reaching the right edge ends there",
         {"....", "..X1", "..1.", "...."}, "(2,1)-(4,3) "},
        {"a run reaching the bottom edge ends there",
         {"....", ".X1.", ".1..", ".1.."}, "(1,1)-(3,4) "},
        {"no 16 anywhere", {"123", "456"}, ""},
    };
    CTestTempDir dir;
    // Each case overwrites s.bmp, which works because a sheet is decoded before the next one is
    // written.
    for (const Case& c : cases)
        EXPECT_EQ(Rects(FramesOf(WriteSheet(dir, "s.bmp", c.rows))), c.expected) << c.what;
}

using SheetImportTest = SpriteBankTest;

// A sprite is named after the file without its extension plus a number counted from 1, and keeps
// its size and its place in the sheet. The 16 at column 2, row 2 with runs of three therefore
// gives "hero_1 3x3@2,2".
TEST_F(SheetImportTest, HeroFrameBecomesOneSpriteAndOneFrame)
{
    const std::string path = WriteSheet(dir, "hero.bmp", {
        "..........", "..........", "..X12.....", "..345.....", "..678.....",
        "..........", "..........", "..........", "..........", "..........",
    });
    ASSERT_TRUE(bank.ImportSpriteSheet(path.c_str()));
    EXPECT_EQ(SpriteList(bank), "hero_1 3x3@2,2\n");
    const CSprite* sprite = bank.GetSprite(0);
    EXPECT_EQ(sprite->GetSheetFileName(), "hero.bmp");
    EXPECT_EQ(sprite->bitsPerPixel, 8);
    EXPECT_TRUE(sprite->hasAlpha);
    // The sheet's pixels, and its palette with entry 16 cleared.
    const char* const expected[] = {"X12", "345", "678"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(sprite->rows[y][x], SheetIndex(expected[y][x])) << x << "," << y;
    // Every entry is compared in all four channels, because just entry 16 may differ from the
    // sheet. The marker pixel keeps its index in the rows and turns transparent through the zero
    // alpha here.
    for (int i = 0; i < 256; ++i) {
        const CPictureBitmap::RgbQuad want = i == 16 ? CPictureBitmap::RgbQuad{0, 0, 0, 0} : SheetColour(i);
        const CPictureBitmap::RgbQuad got = sprite->palette[i];
        EXPECT_TRUE(got.blue == want.blue && got.green == want.green && got.red == want.red && got.alpha == want.alpha)
            << "palette entry " << i;
    }
    // Its frame shows just that sprite at (0, 0) and has the hotspot (0, 0).
    ASSERT_EQ(bank.GetFrameCount(), 1);
    CMetaSpriteFrame* frame = bank.GetFrame(0);
    // The sprite sits at index 1, not 0, so a frame showing one sprite counts two placements.
    EXPECT_EQ(frame->GetPlacementCount(), 2);
    EXPECT_EQ(frame->GetPlacementSprite(1), sprite);
    EXPECT_EQ(frame->GetPlacementPosition(1), QPoint(0, 0));
    // Starting from -1 makes the zeros below prove that GetHotSpot wrote both values.
    int32_t x = -1, y = -1;
    ASSERT_EQ(frame->GetHotSpotCount(), 1);
    ASSERT_TRUE(frame->GetHotSpot(0, &x, &y));
    EXPECT_EQ(QPoint(x, y), QPoint(0, 0));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(SheetImportTest, SheetsThatFailKeepWhatCameBefore)
{
    struct Case
    {
        const char* what;
        // A plain function pointer accepts just lambdas without captures, so the folder is passed
        // as an argument.
        std::string (*write)(const CTestTempDir&);
        bool imported;
        std::string sprites;
        const char* message; // a part of the one message shown, or null for none
    };
    // The sheet's edge ends a run as a 0 would. In edge.bmp the 16 at (3,3) runs to column 4, the
    // last, so the sprite is 2 wide; in low.bmp the one at (3,2) runs down to row 4, the last, so
    // it is 3 high.
    const Case cases[] = {
        {"a frame whose top run reaches the right edge is cut up to it",
         [](const CTestTempDir& d) { return WriteSheet(d, "edge.bmp", {".....", ".X1..", ".1...", "...X1", "...1.", "....."}); },
         true, "edge_1 2x2@1,1\nedge_2 2x2@3,3\n", nullptr},
        {"a frame whose left column reaches the bottom edge too",
         [](const CTestTempDir& d) { return WriteSheet(d, "low.bmp", {"......", ".X1...", ".1.X1.", "...1..", "...1.."}); },
         true, "low_1 2x2@1,1\nlow_2 2x3@3,2\n", nullptr},
        {"a frame in the sheet's bottom right corner, one pixel square",
         [](const CTestTempDir& d) { return WriteSheet(d, "corner.bmp", {"...", "...", "..X"}); }, true,
         "corner_1 1x1@2,2\n", nullptr},
        {"a 24-bit sheet imports nothing, silently",
         [](const CTestTempDir& d) { return WriteTrueColourSheet(d, "true.bmp", 8, 8); }, false, "", nullptr},
        {"a sheet without 16 succeeds with nothing",
         [](const CTestTempDir& d) { return WriteSheet(d, "plain.bmp", {"123", "456"}); }, true, "", nullptr},
        {"a file that is no picture shows the decoder's text",
         [](const CTestTempDir& d) { return d.WriteFile("junk.png", "not a picture at all"); }, false, "",
         "Decoder error: Unknown file type.\n"},
        {"a missing file shows the decoder's text",
         [](const CTestTempDir& d) { return d.Path("missing.png"); }, false, "", "missing.png"},
    };
    for (const Case& c : cases) {
        // A new bank for each case keeps the sprites of one case out of the next one's list.
        CSpriteBank fresh;
        messages.Clear();
        const std::string path = c.write(dir);
        EXPECT_EQ(fresh.ImportSpriteSheet(path.c_str()), c.imported) << c.what;
        EXPECT_EQ(SpriteList(fresh), c.sprites) << c.what;
        // An import makes one frame for each new sprite, so the counts agree even when both are
        // zero after a failure.
        EXPECT_EQ(fresh.GetFrameCount(), fresh.GetSpriteCount()) << c.what;
        // This has to stop the test on a mismatch, because Last() below needs a recorded message.
        ASSERT_EQ(messages.Count(), c.message ? 1u : 0u) << c.what;
        if (c.message) {
            EXPECT_NE(messages.Last().text.find(c.message), std::string::npos) << messages.Last().text;
        }
    }
    EXPECT_FALSE(bank.ImportSpriteSheet(nullptr));
}

// Sprites are matched by name, and the name leaves out the folder. The existing object is cut
// again rather than replaced, so frames that point to it stay valid. The second sheet has a single
// 16, so hero_1 changes while hero_2 keeps its old size and place.
TEST_F(SheetImportTest, ReimportCutsSpritesOfTheSameNameInPlace)
{
    const std::string first = WriteSheet(dir, "hero.bmp", {".......", ".X1.X1.", ".2..2..", "......."});
    ASSERT_TRUE(bank.ImportSpriteSheet(first.c_str()));
    ASSERT_EQ(bank.GetSpriteCount(), 2);
    CSprite* hero1 = bank.GetSprite(0);
    CMetaSpriteFrame* shows1 = bank.GetFrame(0);
    CMetaSpriteFrame* shows2 = bank.GetFrame(1);
    // A frame of the user's that shows hero_1 as a second layer is invalidated too.
    auto* mixed = new CMetaSpriteFrame();
    ASSERT_TRUE(mixed->AddPlacement(bank.GetSprite(1), -1));
    ASSERT_TRUE(mixed->AddPlacement(hero1, -1));
    ASSERT_TRUE(bank.InsertFrame(mixed, 1, -1));
    // Asking for the pictures composes all three frames, so a stale composite further down can be
    // put down to the second import.
    for (CMetaSpriteFrame* f : {shows1, shows2, mixed}) ASSERT_NE(f->GetPicture(), nullptr);

    // hero.png in another folder: the same names, so the same sprites, cut anew.
    CTestTempDir other;
    const std::string second = WriteSheet(other, "hero.bmp", {"X77..", "7.7..", "7....", "....."});
    ASSERT_TRUE(bank.ImportSpriteSheet(second.c_str()));
    EXPECT_EQ(SpriteList(bank), "hero_1 3x3@0,0\nhero_2 2x2@4,1\n");
    EXPECT_EQ(bank.GetSprite(0), hero1);
    // Two frames from the first import and the mixed one: cutting a sprite again adds no frame.
    EXPECT_EQ(bank.GetFrameCount(), 3);
    EXPECT_EQ(hero1->rows[0][1], 7);
    EXPECT_FALSE(shows1->Composite().IsUpToDate());
    // This frame shows hero_2 alone, which was not cut again, so its composite must survive.
    EXPECT_TRUE(shows2->Composite().IsUpToDate());
    EXPECT_FALSE(mixed->Composite().IsUpToDate());
    // Recomposed from the new pixels: (1, 0) is now index 7, blended at full alpha.
    const CPictureBitmap* picture = shows1->GetPicture();
    ASSERT_NE(picture, nullptr);
    const CPictureBitmap::RgbQuad composed = reinterpret_cast<const CPictureBitmap::RgbQuad*>(picture->rows[0])[1];
    // Blending at alpha 255 multiplies by 255 and divides by 256, so a non-zero channel ends one
    // lower: 200 * 255 = 51000, and 51000 >> 8 = 199.
    EXPECT_EQ(composed.green, SheetColour(7).green * 255 >> 8);
    EXPECT_EQ(composed.red, SheetColour(7).red * 255 >> 8);
}

TEST_F(SheetImportTest, FramesUsingASpriteAreFoundByName)
{
    const std::string path = WriteSheet(dir, "a.bmp", {".......", ".X1.X1.", ".2..2..", "......."});
    ASSERT_TRUE(bank.ImportSpriteSheet(path.c_str()));
    auto* both = new CMetaSpriteFrame();
    // The new frame starts with a_2 from frame 1 and then gains a_1, so it must be found although
    // a_1 is not its first sprite.
    ASSERT_TRUE(both->CopyPlacements(bank.GetFrame(1)));
    ASSERT_TRUE(both->AddPlacement(bank.GetSprite(0), -1));
    ASSERT_TRUE(bank.InsertFrame(both, 1, -1));
    COwnedPtrArray<CMetaSpriteFrame> found;
    ASSERT_TRUE(bank.FindFramesUsingSprite("a_1", found));
    ASSERT_EQ(found.Count(), 2u);
    // Matches come in bank order; frame 1 shows just a_2 and is left out.
    EXPECT_EQ(found.Get(0), bank.GetFrame(0));
    EXPECT_EQ(found.Get(1), both);
    // The array only borrows the frames. If it owned them, it would delete frames that the bank
    // still holds.
    EXPECT_EQ(found.IsOwned(0), 0);
    // Names match by case. Finding nothing still succeeds, and the two earlier matches are cleared
    // from the array.
    ASSERT_TRUE(bank.FindFramesUsingSprite("A_1", found));
    EXPECT_EQ(found.Count(), 0u);
    EXPECT_FALSE(bank.FindFramesUsingSprite(nullptr, found));
}

// The real sheets: two photographs' worth of colours, quantised and framed (see make_sheets.py).
TEST_F(SheetImportTest, RealSheetsGiveNamedSpritesWithThePicturesColours)
{
    const QImage rose(QString::fromStdString(TestDataPath("spriteeditor/rose.ref.png")));
    const QImage wizard(QString::fromStdString(TestDataPath("spriteeditor/wizard.ref.png")));
    ASSERT_FALSE(rose.isNull());
    ASSERT_FALSE(wizard.isNull());
    for (const char* file : {"heroes.png", "heroes.bmp"}) {
        CSpriteBank fresh;
        ASSERT_TRUE(fresh.ImportSpriteSheet(TestDataPath(std::string("spriteeditor/") + file).c_str())) << file;
        EXPECT_EQ(SpriteList(fresh), "heroes_1 71x47@1,1\nheroes_2 31x41@73,1\nheroes_3 71x47@4,50\n") << file;
        struct Expected
        {
            const QImage& picture;
            bool flipped;
        };
        const Expected expected[] = {{rose, false}, {wizard, false}, {rose, true}};
        for (int i = 0; i < 3; ++i) {
            const CSprite& sprite = *fresh.GetSprite(i);
            EXPECT_EQ(sprite.GetSheetFileName(), file);
            const QImage& picture = expected[i].picture;
            // Mismatches are counted, so a bad sprite gives one failure instead of one for each of
            // its thousands of pixels.
            int wrong = 0;
            for (int y = 0; y < sprite.height; ++y) {
                for (int x = 0; x < sprite.width; ++x) {
                    const CPictureBitmap::RgbQuad c = sprite.palette[sprite.rows[y][x]];
                    if (x == 0 || y == 0) {
                        wrong += c.alpha != 0; // the marker row and column are transparent
                        continue;
                    }
                    // Row 0 and column 0 of the sprite hold the markers, so the picture starts at
                    // (1, 1). For the flipped copy of a 46-row picture, y = 1 reads row 45 and y =
                    // 46 reads row 0.
                    const int py = expected[i].flipped ? picture.height() - y : y - 1;
                    const QRgb want = picture.pixel(x - 1, py);
                    wrong += c.alpha != 255 || c.red != qRed(want) || c.green != qGreen(want) || c.blue != qBlue(want);
                }
            }
            EXPECT_EQ(wrong, 0) << file << " sprite " << i;
        }
        // Each frame composes its sprite blended at full alpha; the marker pixels stay transparent.
        const CPictureBitmap* mask = nullptr;
        const CPictureBitmap* picture = fresh.GetFrame(1)->GetPicture(&mask);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getSize(), QSize(31, 41));
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(mask->rows[0])[0], 0xFFFFFFFFu);
        // Row 5, column 7 of the sprite is the picture's pixel (6, 4), one less each way for the
        // markers.
        const CPictureBitmap::RgbQuad blended = reinterpret_cast<const CPictureBitmap::RgbQuad*>(picture->rows[5])[7];
        const QRgb source = wizard.pixel(6, 4);
        EXPECT_EQ(blended.red, qRed(source) * 255 >> 8);
        EXPECT_EQ(blended.green, qGreen(source) * 255 >> 8);
        EXPECT_EQ(blended.blue, qBlue(source) * 255 >> 8);
    }
    // The quantised picture itself has 24 bits per pixel: not a sheet.
    CSpriteBank fresh;
    EXPECT_FALSE(fresh.ImportSpriteSheet(TestDataPath("spriteeditor/rose.ref.png").c_str()));
    EXPECT_EQ(fresh.GetSpriteCount(), 0);
}

TEST_F(SheetImportTest, ImportCommandAsksForFilesAndStopsAtTheFirstFailure)
{
    const std::string good = WriteSheet(dir, "good.bmp", {"....", ".X1.", ".1..", "...."});
    const std::string other = WriteSheet(dir, "other.bmp", {"....", ".X1.", ".1..", "...."});
    const std::string flat = WriteTrueColourSheet(dir, "flat.bmp", 4, 4);
    struct Case
    {
        const char* what;
        std::vector<std::string> chosen; // empty: cancelled
        bool result;
        std::string sprites;
        std::vector<std::string> messages;
        // The strips are refreshed once for a whole command, not once for each file, and not at
        // all when it is cancelled.
        int stripUpdates;
    };
    const Case cases[] = {
        {"cancelled", {}, false, "", {}, 0},
        {"every file in order", {good, other}, true, "good_1 2x2@1,1\nother_1 2x2@1,1\n", {}, 1},
        {"a failing file stops the rest, says which and why; the strips show what came before", {good, flat, other},
         false, "good_1 2x2@1,1\n", {"ERROR : Can't import sprites : " + flat + "\nnot an 8-bit picture"}, 1},
    };
    for (const Case& c : cases) {
        CSpriteBank fresh(&page);
        SetApplicationSpriteBank(&fresh);
        messages.Clear();
        page.stripUpdates = 0;
        dialogs.requests.clear();
        // One scripted answer for one dialog: all the files are chosen together, and the request
        // count below confirms it.
        dialogs.openAnswers = {c.chosen};
        EXPECT_EQ(RunImportSpriteSheetsCommand(), c.result) << c.what;
        // The application's bank is put back at once, because fresh is destroyed at the end of
        // this turn and must not stay reachable.
        SetApplicationSpriteBank(&bank);
        EXPECT_EQ(SpriteList(fresh), c.sprites) << c.what;
        EXPECT_EQ(MessageTexts(), c.messages) << c.what;
        EXPECT_EQ(page.stripUpdates, c.stripUpdates) << c.what;
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].title, "Select picture file(s).");
        EXPECT_EQ(dialogs.requests[0].initialName, "*.png");
        EXPECT_EQ(dialogs.requests[0].filter, "*.png");
        // The wait cursor must be released on every way out: cancelled, finished or stopped by a
        // failure.
        EXPECT_EQ(CWaitCursor::Depth(), 0);
    }
}

} // namespace

namespace {

// A sheet of a few bytes can mark more frames than any real sheet: past the limits the sheet is
// refused before anything is cut, saying which limit, and the bank keeps what it had.
TEST_F(SheetImportTest, ASheetMarkingMoreThanASheetMayGiveIsRefusedWhole)
{
    // A good sheet goes in first, so there is something the refused one could damage.
    ASSERT_TRUE(bank.ImportSpriteSheet(WriteSheet(dir, "good.bmp", {"....", ".X1.", ".1..", "...."}).c_str()));
    const std::string before = SpriteList(bank);
    // Every other row "X.X.X." under a row of index 0: 512 one-pixel frames a row, 66,560 in all.
    SheetRows rows;
    // Each x adds two characters, so the rows are 1024 pixels wide. The 130 odd rows are the
    // marked ones; 128 of them would give exactly 65536 frames, which is not yet too many.
    for (int y = 0; y < 260; ++y) {
        std::string row;
        for (int x = 0; x < 512; ++x) row += y % 2 ? "X." : "..";
        rows.push_back(row);
    }
    const std::string hostile = WriteSheet(dir, "hostile.bmp", rows);
    std::string why;
    EXPECT_FALSE(bank.ImportSpriteSheet(hostile.c_str(), &why));
    EXPECT_EQ(why, "it marks more than 65536 frames, the most one sheet may give");
    EXPECT_EQ(SpriteList(bank), before);
    // The refused sheet must not be listed either, not just its sprites.
    EXPECT_EQ(bank.FindSheet("hostile.bmp"), -1);

    // The same through the import command: one message with the file and the limit.
    messages.Clear();
    EXPECT_FALSE(ImportSpriteSheetFiles(bank, {hostile}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ERROR : Can't import sprites : " + hostile + "\n" + why});

    // The bytes of the sprites count too.
    CPictureBitmap sheet;
    sheet.create(64, 64, 8, false);
    for (int y = 0; y < 64; ++y) std::fill_n(sheet.rows[y], 64, uint8_t(1));
    sheet.rows[0][0] = 16; // one frame of 64 x 64 and its palette
    bool over = false;
    // The byte limit is inclusive. The frame needs 64 * 64 = 4096 bytes plus 256 palette entries
    // of 4 bytes, 5120 in all, so 5120 passes and 5119 below is exceeded.
    EXPECT_EQ(FindSheetFrames(sheet, CSheetFrameLimits{10, 64 * 64 + 1024}, &over).size(), 1u);
    EXPECT_FALSE(over);
    FindSheetFrames(sheet, CSheetFrameLimits{10, 64 * 64 + 1023}, &over);
    EXPECT_TRUE(over);
}

} // namespace
