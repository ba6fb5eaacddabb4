// Frames: their hotspots, their layers and the picture composed from them.
#include "foundation/recording_message_service.h"
#include "picture/picture_bitmap.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "spriteeditor/sprite.h"
#include "tests/support/service_scope_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Joins the hot spots in index order with no separator, so one string comparison checks count,
// order and values together: a new frame gives "(0,0)". The check inside is an EXPECT because the
// ASSERT macros need a function that returns void.
std::string HotSpots(const CMetaSpriteFrame& frame)
{
    std::string text;
    for (int32_t i = 0; i < frame.GetHotSpotCount(); ++i) {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(frame.GetHotSpot(i, &x, &y));
        text += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    return text;
}

// A sprite of width x height pixels, every pixel of palette entry `index` (colour (r, g, b) =
// (index, 2 index, 3 index)), entry 16 transparent, as a sheet import leaves it.
std::unique_ptr<CSprite> SolidSprite(int width, int height, uint8_t index, const char* name = "s_1")
{
    auto sprite = std::make_unique<CSprite>("s.png", name);
    sprite->create(width, height, 8, true);
    // The initialiser runs blue, green, red, alpha, so entry 9 is {27, 18, 9, 255}. The uint8_t
    // casts wrap once 3 * i passes 255, from entry 86 on; Blended does not wrap, so the tests must
    // keep to lower indices for the two to agree.
    for (int i = 0; i < 256; ++i)
        sprite->palette[i] = {uint8_t(3 * i), uint8_t(2 * i), uint8_t(i), uint8_t(i == 16 ? 0 : 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sprite->rows[y][x] = index;
    return sprite;
}

// Here x counts 32-bit pixels, not bytes, so the picture must have 32 bits per pixel. Nothing
// checks x or y against its size.
uint32_t PixelAt(const CPictureBitmap& picture, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(picture.rows[y])[x];
}

// The composed colour of a full-alpha palette entry k over a black canvas: each channel c becomes
// c * 255 >> 8; the canvas's alpha byte stays 0.
uint32_t Blended(int k)
{
    // For a channel from 1 to 255 this gives c - 1, and 0 stays 0. Entry 9 therefore becomes 26,
    // 17 and 8, packed as 0x08111A with blue in the lowest byte.
    auto channel = [](int c) { return uint32_t(c * 255 >> 8); };
    return channel(3 * k) | channel(2 * k) << 8 | channel(k) << 16;
}

TEST(FrameHotSpots, FirstHotSpotLivesInTheFrameAndOneAlwaysStays)
{
    CMetaSpriteFrame frame;
    EXPECT_EQ(HotSpots(frame), "(0,0)");
    EXPECT_FALSE(frame.RemoveHotSpotAt(0));
    EXPECT_FALSE(frame.RemoveHotSpot(0, 0));

    // The list is now (0,0)(3,4). Removing index 0 moves the next hot spot into the frame's own
    // storage, which leaves (3,4) as the last one, and that one is refused again.
    ASSERT_TRUE(frame.AddHotSpot(3, 4));
    EXPECT_TRUE(frame.RemoveHotSpotAt(0));
    EXPECT_EQ(HotSpots(frame), "(3,4)");
    EXPECT_FALSE(frame.RemoveHotSpotAt(0));

    // The steps are lambdas without captures, which convert to plain function pointers. `result`
    // is what the step returns and `after` is the whole list once it has run, so a refused step
    // must also show an unchanged list.
    struct Case
    {
        const char* what;
        bool (*step)(CMetaSpriteFrame&);
        bool result;
        const char* after;
    };
    const Case cases[] = {
        {"index past the end", [](CMetaSpriteFrame& f) { return f.RemoveHotSpotAt(3); }, false, "(0,0)(5,5)(7,8)"},
        {"negative index", [](CMetaSpriteFrame& f) { return f.RemoveHotSpotAt(-1); }, false, "(0,0)(5,5)(7,8)"},
        {"by position skips the frame's own storage",
         [](CMetaSpriteFrame& f) { return f.AddHotSpot(0, 0) && f.RemoveHotSpot(0, 0); }, true, "(0,0)(5,5)(7,8)"},
        {"by position: the first owned match", [](CMetaSpriteFrame& f) { return f.RemoveHotSpot(7, 8); }, true, "(0,0)(5,5)"},
        {"by position without a match", [](CMetaSpriteFrame& f) { return f.RemoveHotSpot(9, 9); }, false, "(0,0)(5,5)(7,8)"},
        {"set stores 16 bits, read back signed", [](CMetaSpriteFrame& f) { return f.SetHotSpot(1, 32768, -5); }, true,
         "(0,0)(-32768,-5)(7,8)"},
        {"set on index 0 writes the frame's storage", [](CMetaSpriteFrame& f) { return f.SetHotSpot(0, 65537, 2); }, true,
         "(1,2)(5,5)(7,8)"},
        {"set past the end", [](CMetaSpriteFrame& f) { return f.SetHotSpot(3, 1, 1); }, false, "(0,0)(5,5)(7,8)"},
        {"insert puts a hotspot at its number", [](CMetaSpriteFrame& f) { return f.InsertHotSpot(1, 9, 9); }, true,
         "(0,0)(9,9)(5,5)(7,8)"},
        {"insert past the end", [](CMetaSpriteFrame& f) { return f.InsertHotSpot(4, 9, 9); }, false, "(0,0)(5,5)(7,8)"},
    };
    // A new frame per row keeps the rows independent: every step starts from (0,0)(5,5)(7,8). In
    // the 16-bit rows, 32768 reads back as -32768, and 65537 keeps its low 16 bits, which are 1.
    for (const Case& c : cases) {
        CMetaSpriteFrame f;
        ASSERT_TRUE(f.AddHotSpot(5, 5));
        ASSERT_TRUE(f.AddHotSpot(7, 8));
        EXPECT_EQ(c.step(f), c.result) << c.what;
        EXPECT_EQ(HotSpots(f), c.after) << c.what;
    }

    // Searching by position includes index 0, unlike removal by position, and returns the lowest
    // index among duplicates: (2,3) is stored at 1 and 2, and 1 is reported.
    CMetaSpriteFrame found;
    ASSERT_TRUE(found.AddHotSpot(2, 3));
    ASSERT_TRUE(found.AddHotSpot(2, 3));
    int32_t index = -1;
    EXPECT_TRUE(found.FindHotSpot(0, 0, &index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(found.FindHotSpot(2, 3, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(found.FindHotSpot(4, 4, &index));
}

TEST(FramePlacements, LayersAboveTheCanvas)
{
    CTestServices services;
    auto a = SolidSprite(2, 2, 1, "a_1");
    auto b = SolidSprite(2, 2, 2, "b_1");
    CMetaSpriteFrame frame;
    // The canvas counts as placement 0, so sprite layers start at index 1.
    EXPECT_EQ(frame.GetPlacementCount(), 1);
    EXPECT_EQ(frame.GetPlacementSprite(0), nullptr); // the canvas is not a sprite layer
    // An index of -1 appends. The following insert at 0 is moved up to 1, which pushes the first
    // sprite to 2.
    ASSERT_TRUE(frame.AddPlacement(a.get(), -1));
    ASSERT_TRUE(frame.AddPlacement(b.get(), 0)); // never below the canvas
    EXPECT_EQ(frame.GetPlacementSprite(1), b.get());
    EXPECT_EQ(frame.GetPlacementSprite(2), a.get());
    EXPECT_FALSE(frame.AddPlacement(nullptr, -1));
    EXPECT_EQ(frame.FindSpriteByName("a_1"), a.get());
    EXPECT_EQ(frame.FindSpriteByName("A_1"), nullptr);
    EXPECT_EQ(frame.FindSpriteByName(nullptr), nullptr);
    EXPECT_FALSE(frame.RemovePlacementAt(0));

    struct Case
    {
        int32_t index;
        bool valid;
    };
    // A bad index gets a neutral answer instead of a failure: null from the setters, hidden, and
    // position (0,0). The canvas at index 0 is treated as one. The valid rows leave layers 1 and 2
    // visible at (4,-2), which the copy checks below depend on.
    for (const Case& c : {Case{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}}) {
        EXPECT_EQ(frame.SetPlacementHidden(c.index, false) != nullptr, c.valid) << c.index;
        EXPECT_EQ(frame.IsPlacementHidden(c.index), !c.valid) << c.index;
        EXPECT_EQ(frame.SetPlacementPosition(c.index, QPoint(4, -2)) != nullptr, c.valid) << c.index;
        EXPECT_EQ(frame.GetPlacementPosition(c.index), c.valid ? QPoint(4, -2) : QPoint(0, 0)) << c.index;
    }

    // The target starts with a layer of its own, so a count of 3 instead of 4 shows that copying
    // replaces the layers. A null source returns true and leaves the count as it was.
    CMetaSpriteFrame copy;
    ASSERT_TRUE(copy.AddPlacement(a.get(), -1));
    ASSERT_TRUE(frame.SetPlacementHidden(2, true));
    ASSERT_TRUE(copy.CopyPlacements(&frame));
    ASSERT_EQ(copy.GetPlacementCount(), 3);
    EXPECT_EQ(copy.GetPlacementSprite(1), b.get());
    EXPECT_FALSE(copy.IsPlacementHidden(1));
    EXPECT_TRUE(copy.IsPlacementHidden(2));
    EXPECT_EQ(copy.GetPlacementPosition(2), QPoint(4, -2));
    EXPECT_TRUE(copy.CopyPlacements(nullptr));
    EXPECT_EQ(copy.GetPlacementCount(), 3);
    copy.ClearPlacements();
    EXPECT_EQ(copy.GetPlacementCount(), 1);
    // The refused calls above, including the null sprite, are reported through their return values
    // and post no message.
    EXPECT_TRUE(services.messages.Messages().empty());
}

TEST(FrameComposition, CanvasSizeAndSpritePositions)
{
    struct Case
    {
        const char* what;
        QPoint position;
        bool hidden;
        QSize canvas;
        QPoint spriteAt; // where the sprite's top-left lands (hidden: nothing drawn)
    };
    // The canvas spans the origin as well as the sprite. At (5,2) it reaches from 0 to 21 and from
    // 0 to 10. At (-4,2) it runs from -4 to 12, still 16 wide, and drawing shifts right by 4, so
    // the sprite lands at (0,2).
    const Case cases[] = {
        {"at the origin", {0, 0}, false, {16, 8}, {0, 0}},
        {"moved right and down", {5, 2}, false, {21, 10}, {5, 2}},
        {"left of the origin: the minimum corner stays at (0, 0)", {-4, 2}, false, {16, 10}, {0, 2}},
        {"hidden: counted for the size, not drawn", {0, 0}, true, {16, 8}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto sprite = SolidSprite(16, 8, 9);
        sprite->rows[0][0] = 16; // its transparent corner
        CMetaSpriteFrame frame;
        ASSERT_TRUE(frame.AddPlacement(sprite.get(), -1));
        frame.SetPlacementPosition(1, c.position);
        frame.SetPlacementHidden(1, c.hidden);
        const CPictureBitmap* mask = nullptr;
        const CPictureBitmap* picture = frame.GetPicture(&mask);
        ASSERT_NE(picture, nullptr) << c.what;
        ASSERT_NE(mask, nullptr) << c.what;
        EXPECT_EQ(picture->getSize(), c.canvas) << c.what;
        EXPECT_EQ(picture->bitsPerPixel, 32) << c.what;
        EXPECT_EQ(mask->getSize(), c.canvas) << c.what;
        // Mismatches are counted and checked once per case, so a broken composition gives one
        // failure instead of one for each pixel.
        int drawn = 0, wrong = 0;
        for (int y = 0; y < picture->height; ++y) {
            for (int x = 0; x < picture->width; ++x) {
                const QPoint inSprite = QPoint(x, y) - c.spriteAt;
                const bool covered = !c.hidden && inSprite.x() >= 0 && inSprite.x() < 16 && inSprite.y() >= 0 &&
                                     inSprite.y() < 8 && inSprite != QPoint(0, 0);
                const uint32_t want = covered ? Blended(9) : 0;
                drawn += covered;
                wrong += PixelAt(*picture, x, y) != want;
                // The mask is the inverse of coverage: all bits set where nothing was drawn, zero
                // under an opaque pixel. Testing `want` against 0 works because Blended(9) is not
                // 0.
                wrong += PixelAt(*mask, x, y) != (want == 0 ? 0xFFFFFFFFu : 0u);
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        // This confirms that the whole sprite fits on the canvas: 128 pixels less the transparent
        // corner, so 127.
        EXPECT_EQ(drawn, c.hidden ? 0 : 16 * 8 - 1) << c.what;
    }
}

TEST(FrameComposition, LaterLayersOverEarlierOnesAndOnlyWhenOutOfDate)
{
    auto under = SolidSprite(4, 4, 1, "under_1");
    auto over = SolidSprite(2, 2, 2, "over_1");
    // With the sprite placed at (1,1), this transparent pixel falls on canvas pixel (2,2).
    over->rows[1][1] = 16;
    CMetaSpriteFrame frame;
    ASSERT_TRUE(frame.AddPlacement(under.get(), -1));
    ASSERT_TRUE(frame.AddPlacement(over.get(), -1));
    frame.SetPlacementPosition(2, QPoint(1, 1));
    const CPictureBitmap* picture = frame.GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PixelAt(*picture, 0, 0), Blended(1));
    EXPECT_EQ(PixelAt(*picture, 1, 1), Blended(2)); // at full alpha nothing below shows through
    // The over sprite's transparent pixel (alpha 0) leaves the one below, each channel d as d * 255 >> 8.
    EXPECT_EQ(Blended(1), 0x000102u);
    // The lower layer left 0x000102 here. Blending with alpha 0 scales it once more, so 2 becomes
    // 1 and 1 becomes 0.
    EXPECT_EQ(PixelAt(*picture, 2, 2), 0x000001u);
    EXPECT_TRUE(frame.Composite().IsUpToDate());

    // Without a change the canvas is left alone; an invalidation recomposes it.
    const_cast<CPictureBitmap*>(picture)->rows[0][0] = 0x5A;
    // The byte poked in above serves as a marker: it survives while the composite is up to date
    // and is overwritten by the next real composition. Invalidating changes just the state; the
    // work waits for GetPicture, which reuses the same bitmap.
    EXPECT_EQ(frame.GetPicture(), picture);
    EXPECT_EQ(picture->rows[0][0], 0x5A);
    frame.Invalidate();
    EXPECT_FALSE(frame.Composite().IsUpToDate());
    ASSERT_EQ(frame.GetPicture(), picture);
    EXPECT_EQ(PixelAt(*picture, 0, 0), Blended(1));

    // The canvas grows only: a smaller sprite keeps the larger canvas, cleared.
    ASSERT_TRUE(frame.RemovePlacementAt(1));
    EXPECT_FALSE(frame.Composite().IsUpToDate());
    // The remaining sprite at (1,1) needs just 3 x 3 pixels. Pixel (3,3) belonged to the removed
    // layer, so a zero there proves that the kept canvas was cleared before drawing.
    picture = frame.GetPicture();
    EXPECT_EQ(picture->getSize(), QSize(4, 4));
    EXPECT_EQ(PixelAt(*picture, 3, 3), 0u);
}

TEST(FrameComposition, ACanvasThatCannotGrowGivesNoPicture)
{
    CTestServices services;
    auto sprite = SolidSprite(2, 2, 3);
    CMetaSpriteFrame frame;
    ASSERT_TRUE(frame.AddPlacement(sprite.get(), -1));
    // Far apart layers would need a canvas beyond what a bitmap may hold.
    ASSERT_TRUE(frame.AddPlacement(sprite.get(), -1));
    // Layer 2 would end at 60002 in both directions. Both layers use the same sprite, which the
    // test owns and the frame merely refers to.
    frame.SetPlacementPosition(2, QPoint(60000, 60000));
    EXPECT_EQ(frame.GetPicture(), nullptr);
    EXPECT_EQ(services.messages.Last().text, "ERROR : Unable to create frame");
    // A failed attempt must not count as up to date, or the next GetPicture would not try again
    // after the layer has moved back.
    EXPECT_FALSE(frame.Composite().IsUpToDate());
    frame.SetPlacementPosition(2, QPoint(2, 0));
    ASSERT_NE(frame.GetPicture(), nullptr);
    EXPECT_EQ(frame.GetPicture()->getSize(), QSize(4, 4)); // the first canvas was large enough
}

} // namespace
