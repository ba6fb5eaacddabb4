// The atlas packer: frames never overlap, keep their padding from each other and from the page's
// edges, pages never pass 4096 pixels a side, a page that is full starts the next, and the real
// test sheets pack into little more than their own area.
#include "animexport/atlas_packer.h"
#include "animexport/frame_image.h"
#include "spriteeditor/meta_sprite_frame.h"
#include "tests/animexport/export_test_bank.h"

#include <gtest/gtest.h>

namespace {

using Size = CAtlasPacker::Size;

// Everything a packing must hold, whatever the frames.
void ExpectSoundPacking(const CAtlasPacker& packer, const std::vector<Size>& frames)
{
    const auto& at = packer.Placements();
    ASSERT_EQ(at.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        ASSERT_GE(at[i].page, 0);
        ASSERT_LT(size_t(at[i].page), packer.Pages().size());
        const Size& page = packer.Pages()[size_t(at[i].page)];
        EXPECT_LE(page.width, CAtlasPacker::kMaxSide);
        EXPECT_LE(page.height, CAtlasPacker::kMaxSide);
        // One transparent pixel at least between the frame and the page's edges...
        EXPECT_GE(at[i].x, 1);
        EXPECT_GE(at[i].y, 1);
        EXPECT_LE(at[i].x + frames[i].width + 1, page.width);
        EXPECT_LE(at[i].y + frames[i].height + 1, page.height);
        // ... and between any two frames: grown by the padding, one never overlaps the other.
        for (size_t j = 0; j < i; ++j) {
            if (at[j].page != at[i].page) continue;
            const bool apart = at[i].x >= at[j].x + frames[j].width + 1 || at[j].x >= at[i].x + frames[i].width + 1 ||
                               at[i].y >= at[j].y + frames[j].height + 1 || at[j].y >= at[i].y + frames[i].height + 1;
            EXPECT_TRUE(apart) << "frames " << j << " and " << i << " touch";
        }
    }
}

std::vector<Size> Repeat(Size size, int count) { return std::vector<Size>(size_t(count), size); }

TEST(AtlasPacker, PacksEveryFrameApartAndInsideItsPage)
{
    struct Case
    {
        const char* what;
        std::vector<Size> frames;
        size_t pages;
    };
    std::vector<Size> mixed;
    for (int i = 0; i < 60; ++i) mixed.push_back({1 + (i * 37) % 90, 1 + (i * 53) % 70});
    const Case cases[] = {
        {"one pixel", {{1, 1}}, 1},
        {"one frame as large as a page takes", {{4094, 4094}}, 1},
        {"a row of slivers and a column of them", {{4094, 1}, {4094, 1}, {1, 4000}, {1, 4000}}, 1},
        {"many frames of many sizes", mixed, 1},
        {"two frames that cannot share a page", Repeat({2100, 2100}, 2), 2},
        {"five large frames, two a page", Repeat({2000, 4000}, 5), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAtlasPacker packer;
        std::string error;
        ASSERT_TRUE(packer.Pack(c.frames, &error)) << error;
        EXPECT_EQ(packer.Pages().size(), c.pages);
        ExpectSoundPacking(packer, c.frames);
    }
}

TEST(AtlasPacker, FramesStayOnPagesInTheOrderGiven)
{
    // A full page is closed and the next frames go on the next: frames used together stay together.
    const std::vector<Size> frames = {{3000, 3000}, {500, 500}, {3000, 3000}, {500, 500}};
    CAtlasPacker packer;
    std::string error;
    ASSERT_TRUE(packer.Pack(frames, &error)) << error;
    std::vector<int32_t> pages;
    for (const auto& at : packer.Placements()) pages.push_back(at.page);
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 0, 1, 1}));
}

TEST(AtlasPacker, RefusesAFrameNoPageCanHold)
{
    for (const Size& size : {Size{4095, 10}, Size{10, 4095}, Size{0, 10}}) {
        CAtlasPacker packer;
        std::string error;
        EXPECT_FALSE(packer.Pack({{10, 10}, size}, &error));
        EXPECT_NE(error.find("does not fit an atlas of at most 4096 pixels a side"), std::string::npos) << error;
    }
}

// The frames of both test sheets take at most 1.3 times their own area.
TEST_F(ExportTest, TheTestSheetsPackTightly)
{
    std::vector<Size> frames;
    int64_t area = 0;
    for (int32_t f = 0; f < bank.GetFrameCount(); ++f) {
        CFrameImage image;
        ASSERT_TRUE(image.Compose(*bank.GetFrame(f)));
        frames.push_back({image.Width(), image.Height()});
        area += int64_t(image.Width()) * image.Height();
    }
    ASSERT_EQ(frames.size(), 11u);
    CAtlasPacker packer;
    std::string error;
    ASSERT_TRUE(packer.Pack(frames, &error)) << error;
    ASSERT_EQ(packer.Pages().size(), 1u);
    ExpectSoundPacking(packer, frames);
    const int64_t atlas = int64_t(packer.Pages()[0].width) * packer.Pages()[0].height;
    EXPECT_LE(double(atlas), 1.3 * double(area)) << packer.Pages()[0].width << " x " << packer.Pages()[0].height;
}

} // namespace
