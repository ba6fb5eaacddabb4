// The GIF previews: one looping GIF per animation, a frame per shown entry with its duration as
// the delay (to 10 ms, never below 20 ms), every frame placed so that its anchor hotspot falls on
// one point of a canvas just large enough, its pixels as the animation view shows them; a frame
// of more than 255 colours reduced by a real quantiser. Writes the README's frame strip.
#include "animexport/gif_animation_encoder.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "tests/animexport/decoded_gif.h"
#include "tests/animexport/export_test_bank.h"
#include "tests/animexport/exported_files.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

struct ExpectedFrame
{
    std::string sprite;
    int32_t delayCs;
    CHotSpot anchor;
};

class GifPreviewTest : public ExportTest
{
protected:
    // Checks one exported GIF against the frames it should show; returns it.
    DecodedGif ExpectGif(const std::string& path, const std::vector<ExpectedFrame>& expected)
    {
        const DecodedGif gif = ReadGif(path);
        EXPECT_TRUE(gif.read) << path;
        EXPECT_TRUE(gif.loopsForever);
        EXPECT_EQ(gif.frames.size(), expected.size());
        if (gif.frames.size() != expected.size()) return gif;
        std::set<std::pair<int32_t, int32_t>> anchorPoints;
        int32_t minLeft = INT32_MAX, minTop = INT32_MAX, right = 0, bottom = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i << " (" << expected[i].sprite << ")");
            const DecodedGif::Frame& f = gif.frames[i];
            CMetaSpriteFrame* frame = Frame(expected[i].sprite);
            int32_t w = 0, h = 0;
            ViewSize(*frame, &w, &h);
            EXPECT_EQ(f.delayCs, expected[i].delayCs);
            EXPECT_EQ(f.disposal, DISPOSE_BACKGROUND_MODE);
            EXPECT_EQ(f.width, w);
            EXPECT_EQ(f.height, h);
            if (f.width != w || f.height != h) continue;
            anchorPoints.insert({f.left + expected[i].anchor.x, f.top + expected[i].anchor.y});
            minLeft = std::min(minLeft, f.left);
            minTop = std::min(minTop, f.top);
            right = std::max(right, f.left + f.width);
            bottom = std::max(bottom, f.top + f.height);
            int mismatches = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) mismatches += f.Pixel(x, y) != ViewPixel(*frame, x, y);
            EXPECT_EQ(mismatches, 0);
        }
        EXPECT_EQ(anchorPoints.size(), 1u) << "the anchors must fall on one canvas point";
        // Just large enough: some frame touches every edge of the canvas.
        EXPECT_EQ(minLeft, 0);
        EXPECT_EQ(minTop, 0);
        EXPECT_EQ(right, gif.width);
        EXPECT_EQ(bottom, gif.height);
        return gif;
    }

    static constexpr int32_t DISPOSE_BACKGROUND_MODE = 2;
};

TEST_F(GifPreviewTest, EachAnimationPlaysAnchoredAtItsSpeeds)
{
    BuildAnimations();
    ASSERT_TRUE(Export(dir.Path("anim.json"), true)) << testing::PrintToString(MessageTexts());
    // 120 ms, then 60 ms after the first <SetSpeed>, then 16 ms, which GIF viewers would not honour.
    const DecodedGif walk = ExpectGif(dir.Path("anim-Walk.gif"), {{"wizard_bob_1", 12, Feet(1)},
                                                                  {"wizard_bob_2", 12, Feet(2)},
                                                                  {"wizard_bob_3", 6, Feet(3)},
                                                                  {"wizard_bob_4", 6, Feet(4)},
                                                                  {"wizard_bob_2", 6, Feet(2)},
                                                                  {"wizard_bob_5", 2, Feet(5)}});
    ExpectGif(dir.Path("anim-Rose.gif"), {{"heroes_1", 4, {0, 0}}, {"heroes_3", 4, {0, 0}}});
    // The name is made safe for a file as the Tiled exporter makes it.
    ExpectGif(dir.Path("anim-Hop__up___.gif"),
              {{"heroes_2", 10, {0, 0}}, {"heroes_2", 10, {0, 0}}, {"wizard_bob_1", 10, Feet(1)}});

    // The README's strip: the walk's frames side by side, each on the whole canvas, as a viewer
    // shows them in turn.
    ASSERT_EQ(walk.frames.size(), 6u);
    QImage strip(walk.width * 6 + 5 * 4, walk.height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    for (size_t i = 0; i < walk.frames.size(); ++i) {
        const DecodedGif::Frame& f = walk.frames[i];
        for (int32_t y = 0; y < f.height; ++y) {
            for (int32_t x = 0; x < f.width; ++x) {
                const uint32_t p = f.Pixel(x, y);
                const auto* b = reinterpret_cast<const uint8_t*>(&p);
                if (b[3]) strip.setPixel(int(i) * (walk.width + 4) + f.left + x, f.top + y, qRgba(b[0], b[1], b[2], b[3]));
            }
        }
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(QM_BINARY_DIR "/docs")));
    // To refresh docs/animation-walk.png: run this test, then
    //   cp <build directory>/docs/animation-walk.png docs/animation-walk.png
    ASSERT_TRUE(strip.scaled(strip.size() * 2).save(QStringLiteral(QM_BINARY_DIR "/docs/animation-walk.png"), "PNG"));
}

TEST(GifDelay, IsTheDurationToTenMillisecondsNeverBelowTwenty)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{16, 2},  {20, 2},   {24, 2},   {25, 3},
                                                   {104, 10}, {105, 11}, {120, 12}, {65535, 6554}};
    for (const auto& [ms, cs] : cases) EXPECT_EQ(CGifAnimationEncoder::DelayCentiseconds(ms), cs) << ms << " ms";
}

// A frame of two sheets of 254 colours each holds about 500: the quantiser keeps it close and its
// transparency exact.
TEST_F(GifPreviewTest, AFrameOfMoreThan255ColoursIsQuantisedCloseToTheOriginal)
{
    for (const std::string& sheet : WriteManyColourSheets(dir)) ASSERT_TRUE(bank.ImportSpriteSheet(sheet.c_str()));
    CMetaSpriteFrame* frame = Frame("many_a_1");
    frame->AddPlacement(Frame("many_b_1")->FindSpriteByName("many_b_1"), -1);
    frame->SetPlacementPosition(2, QPoint(17, 3));
    int32_t w = 0, h = 0;
    ViewSize(*frame, &w, &h);
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) colours.insert(ViewPixel(*frame, x, y));
    ASSERT_GT(colours.size(), 400u);
    AddAnimation("Many", 100, {{frame, 0, 0}});
    ASSERT_TRUE(Export(dir.Path("many.json"), true, "Many")) << testing::PrintToString(MessageTexts());

    const DecodedGif gif = ReadGif(dir.Path("many-Many.gif"));
    ASSERT_EQ(gif.frames.size(), 1u);
    const DecodedGif::Frame& f = gif.frames[0];
    ASSERT_EQ(f.width, w);
    ASSERT_LE(f.palette.size(), 256u);
    double error = 0;
    int opaque = 0, transparencyWrong = 0;
    std::set<uint8_t> used;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t want = ViewPixel(*frame, x, y), got = f.Pixel(x, y);
            transparencyWrong += (want == 0) != (got == 0);
            if (want == 0 || got == 0) continue;
            used.insert(f.indices[size_t(y) * size_t(w) + size_t(x)]);
            const auto* a = reinterpret_cast<const uint8_t*>(&want);
            const auto* b = reinterpret_cast<const uint8_t*>(&got);
            for (int c = 0; c < 3; ++c) error += std::abs(int(a[c]) - int(b[c]));
            ++opaque;
        }
    }
    EXPECT_EQ(transparencyWrong, 0);
    EXPECT_GT(used.size(), 200u) << "the palette is the picture's own, not a few fixed colours";
    EXPECT_LT(error / (3.0 * opaque), 6.0) << "mean error per channel";
}

} // namespace
