// The map renderer draws entries at any offset a workspace can hold: what lies within the target is
// drawn, what lies beyond any reach of it is left out, and no position is ever computed outside the
// range of its type.
#include "display/pixels_dx.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set_import.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr unsigned kTargetWidth = 100;
constexpr unsigned kTargetHeight = 80;

class MapRendererTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        const std::string tiles = dir.Path("blocks.pcx");
        std::filesystem::copy_file(MapFixture("blocks32x16.pcx"), tiles);
        ASSERT_TRUE(ImportTileSetFiles({tiles}, nullptr));
        near = AddLayer("Near", 2, 2, 0);
        far = AddLayer("Far", 3, 2, 8);
    }

    // A layer of width x height blocks of the tile set, each a different block starting at column first.
    CMapLayer* AddLayer(const char* name, int32_t width, int32_t height, uint32_t first)
    {
        auto* layer = new CMapLayer();
        EXPECT_TRUE(layer->SetName(name));
        EXPECT_TRUE(layer->Resize(width, height, 0));
        for (int32_t l = 0; l < height; ++l)
            for (int32_t c = 0; c < width; ++c)
                layer->SetCell(c, l, CMapCell::Block(0, (first + uint32_t(c) * 8) % 32, uint32_t(l % 2) * 8));
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }

    CTestTempDir dir;
    CMapLayer* near = nullptr;
    CMapLayer* far = nullptr;
};

TEST_F(MapRendererTest, EntriesAtAnyOffsetDrawWhatIsInRange)
{
    struct Case
    {
        int32_t x, y;   // the far entry's offset
        float zoom;
        bool farShows;  // whether any of the far layer lies on the target
        int32_t farX, farY; // where it lands, in target pixels
    };
    const Case cases[] = {
        {kMin, 0, 0.25f, false, 0, 0},   {kMin, 0, 1.0f, false, 0, 0},   {kMin, 0, 4.0f, false, 0, 0},
        {0, kMin, 0.25f, false, 0, 0},   {0, kMin, 1.0f, false, 0, 0},   {0, kMin, 4.0f, false, 0, 0},
        {kMax, 0, 0.25f, false, 0, 0},   {kMax, 0, 1.0f, false, 0, 0},   {kMax, 0, 4.0f, false, 0, 0},
        {0, kMax, 0.25f, false, 0, 0},   {0, kMax, 1.0f, false, 0, 0},   {0, kMax, 4.0f, false, 0, 0},
        {kMin, kMax, 4.0f, false, 0, 0}, {kMax, kMin, 4.0f, false, 0, 0},
        // Within reach, hanging over an edge or not.
        {-8, 4, 0.25f, true, -2, 1},     {-8, 4, 1.0f, true, -8, 4},     {-8, 4, 4.0f, true, -32, 16},
        {-20, 0, 4.0f, true, -80, 0},    {90, 70, 1.0f, true, 90, 70},   {22, 6, 0.25f, true, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "far at (" << c.x << ", " << c.y << ") zoom " << c.zoom);
        CTileMap map;
        ASSERT_EQ(0, map.GetField(0)->AddEntry(true, 0, 0, "Near"));
        ASSERT_EQ(1, map.GetField(0)->AddEntry(true, c.x, c.y, "Far"));
        CMapRenderer renderer;
        renderer.ShowMap(&map);
        sdm_cPixelsDx drawn(false, nullptr, true);
        ASSERT_TRUE(CMapRenderer::PrepareBlackTarget(drawn, kTargetWidth, kTargetHeight));
        renderer.Draw(drawn, c.zoom);

        // The near layer alone, then the far one where it lands, each drawn by its layer.
        auto expected = MakeBuffer(kTargetWidth, kTargetHeight, 0);
        near->Draw(expected.get(), 0, 0, 0, 0, c.zoom);
        const std::vector<uint32_t> nearOnly = ReadPixels(*expected);
        if (c.farShows) far->Draw(expected.get(), c.farX, c.farY, 0, 0, c.zoom);
        ASSERT_NE(nearOnly, std::vector<uint32_t>(nearOnly.size(), 0u)) << "the near layer shows";
        EXPECT_EQ(c.farShows, ReadPixels(*expected) != nearOnly) << "the case says whether the far layer shows";
        EXPECT_EQ(ReadPixels(*expected), ReadPixels(drawn));
    }
}

TEST_F(MapRendererTest, SizesAtAnyOffsetAndZoomStayInRange)
{
    struct Case
    {
        int32_t farX;
        float zoom;
        uint64_t width, height; // of the map (Near and Far, two blocks tall) in pixels at zoom
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const uint64_t most = std::numeric_limits<uint64_t>::max();
    const Case cases[] = {
        {0, 1.0f, 24, 16},
        {0, 4.0f, 96, 64},
        {kMin, 1.0f, 16, 16}, // an entry far to the left adds nothing
        {kMax, 1.0f, (uint64_t(kMax) / 8 + 3) * 8, 16},
        {kMax, 4.0f, (uint64_t(kMax) / 8 + 3) * 32, 64},
        {kMax, 0.25f, (uint64_t(kMax) / 8 + 3) * 2, 4},
        {0, 0.0f, 0, 0},
        {0, -1.0f, 0, 0},
        {0, nan, 0, 0},
        {0, infinity, 0, 0},
        {0, 1e30f, most, most}, // larger than any picture: the size saturates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "far at " << c.farX << " zoom " << c.zoom);
        CTileMap map;
        map.GetField(0)->AddEntry(true, 0, 0, "Near");
        map.GetField(0)->AddEntry(true, c.farX, 0, "Far");
        CMapRenderer renderer;
        renderer.ShowMap(&map);
        EXPECT_EQ(c.width, renderer.GetWidth(c.zoom));
        EXPECT_EQ(c.height, renderer.GetHeight(c.zoom));
    }
}

TEST_F(MapRendererTest, AZoomThatIsNoSizeDrawsNothing)
{
    CTileMap map;
    map.GetField(0)->AddEntry(true, 3, 5, "Near");
    CMapRenderer renderer;
    renderer.ShowMap(&map);
    for (float zoom : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(zoom);
        sdm_cPixelsDx target(false, nullptr, true);
        ASSERT_TRUE(CMapRenderer::PrepareBlackTarget(target, kTargetWidth, kTargetHeight));
        renderer.Draw(target, zoom);
        EXPECT_EQ(std::vector<uint32_t>(kTargetWidth * kTargetHeight, 0u), ReadPixels(target));
    }
}

TEST_F(MapRendererTest, CellByCellDrawingAtExtremeZoomsAndScrollsStaysInRange)
{
    // A 16-bit target is not of the rendering's format: the layer draws it cell by cell.
    struct Case
    {
        float zoom;
        int32_t x, y, scrollX, scrollY;
        bool drawsSomething;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 0, 0, true},
        {1e-30f, 0, 0, 0, 0, false},        // blocks of no size: countless of them would fit
        {1e-30f, 0, 0, kMin, kMin, false},
        {1.0f, 0, 0, kMin, kMin, false},    // scrolled beyond the layer
        {4.0f, kMin, kMin, 0, 0, false},
        {4.0f, kMax, kMax, 0, 0, false},
        {10.0f, 0, 0, 0, 0, true},          // one block covers most of the target
        {1e30f, 0, 0, 0, 0, false},         // one block covers it all, but the share of it in view is no pixel
        {1e30f, kMin, kMin, kMin, kMin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at (" << c.x << ", " << c.y << ") scrolled ("
                                        << c.scrollX << ", " << c.scrollY << ")");
        auto target = MakeBuffer(kTargetWidth, kTargetHeight, 0, 16);
        near->Draw(target.get(), c.x, c.y, c.scrollX, c.scrollY, c.zoom);
        const std::vector<uint32_t> pixels = ReadPixels(*target);
        EXPECT_EQ(c.drawsSomething, pixels != std::vector<uint32_t>(pixels.size(), 0u));
    }
}

} // namespace
