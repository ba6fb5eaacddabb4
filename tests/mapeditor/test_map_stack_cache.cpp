// The map's stacked picture shows, pixel for pixel, what drawing the visible layers one by one
// shows (CMapRenderer::DrawScrolled, the map view's own drawing), at every zoom it serves and every
// scroll position, and stays so through every kind of change made while pieces of it are in memory.
#include "display/pixels_dx.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/map_stack_cache.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_import.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The client area the comparisons draw: small, and a multiple of the largest zoom as the view's is.
constexpr unsigned kWidth = 100, kHeight = 76;
constexpr uint32_t kGround = 0x123456; // what lies under the map: it shows where every layer is transparent
const float kZooms[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

struct Scroll
{
    int32_t columns, lines; // in steps of one block at the zoom
};
// From the corner to past the first pieces, with entries hanging over the left and top edges
// at some of them.
const Scroll kScrolls[] = {{0, 0}, {1, 1}, {2, 3}, {5, 4}, {9, 2}, {33, 40}};

class MapStackCacheTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        stack.ShowMap(nullptr);
        map.Reset();
        tiles = dir.Path("blocks.pcx");
        std::filesystem::copy_file(MapFixture("blocks32x16.pcx"), tiles, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(ImportTileSetFiles({tiles}, nullptr));
        // Every block of the 4 x 2 blocks of the picture, mirrored every way; some cells empty, some
        // of a tile set that does not exist.
        AddLayer("Ground", 40, 30, 0, false);
        AddLayer("Props", 20, 14, 3, true);
        AddLayer("Top", 9, 9, 5, true);
        CMapField* field = map.GetField(0);
        ASSERT_EQ(0, field->AddEntry(true, 0, 0, "Ground"));
        ASSERT_EQ(1, field->AddEntry(true, 13, -5, "Props"));   // over the top edge, at odd pixels
        ASSERT_EQ(2, field->AddEntry(false, 50, 20, "Props"));  // hidden
        ASSERT_EQ(3, field->AddEntry(true, -11, 37, "Top"));    // over the left edge
        ASSERT_EQ(4, field->AddEntry(true, 7, 3, "No such layer"));
    }

    void AddLayer(const char* name, int32_t width, int32_t height, uint32_t seed, bool holes)
    {
        auto* layer = new CMapLayer();
        ASSERT_TRUE(layer->SetName(name));
        ASSERT_TRUE(layer->Resize(width, height, 0));
        for (int32_t l = 0; l < height; ++l)
            for (int32_t c = 0; c < width; ++c) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = seed >> 8;
                CMapCell cell = CMapCell::Block(r % 13 == 0 ? 1 : 0, (r % 4) * 8, ((r >> 2) % 2) * 8);
                if (r & 16) cell.ToggleMirrorX();
                if (r & 32) cell.ToggleMirrorY();
                if (holes && (r >> 6) % 3 == 0) cell = CMapCell::Empty();
                ASSERT_TRUE(layer->SetCell(c, l, cell));
            }
        ASSERT_TRUE(AddMapLayer(layer, true));
    }

    // The picture's part at the scroll against the layers drawn one by one onto the same ground.
    void ExpectSameAsLayers(float zoom, Scroll scroll)
    {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", scrolled " << scroll.columns << ", "
                                        << scroll.lines << " blocks");
        const int64_t step = int64_t(8.0f * zoom);
        const int64_t x = scroll.columns * step, y = scroll.lines * step;
        auto expected = MakeBuffer(kWidth, kHeight, kGround);
        CMapRenderer::DrawScrolled(map, *expected, zoom, -x, -y);
        auto drawn = MakeBuffer(kWidth, kHeight, kGround);
        ASSERT_TRUE(stack.Draw(*drawn, 0, 0, CContentRect{x, y, x + kWidth, y + kHeight}, zoom));
        const std::vector<uint32_t> want = ReadPixels(*expected), got = ReadPixels(*drawn);
        ASSERT_EQ(want.size(), got.size());
        size_t differing = 0, first = 0;
        for (size_t i = want.size(); i-- > 0;)
            if (want[i] != got[i]) {
                ++differing;
                first = i;
            }
        EXPECT_EQ(0u, differing) << "first at (" << first % kWidth << ", " << first / kWidth << "): 0x" << std::hex
                                 << got[first] << " instead of 0x" << want[first];
    }

    void ExpectSameEverywhere(float zoom)
    {
        stack.Update(zoom);
        for (const Scroll& scroll : kScrolls) ExpectSameAsLayers(zoom, scroll);
    }

    void TearDown() override
    {
        stack.ShowMap(nullptr);
        MapDisplayTest::TearDown();
    }

    CTestTempDir dir;
    std::string tiles;
    CTileMap map;
    CMapStackCache stack;
};

TEST_F(MapStackCacheTest, ShowsWhatTheLayersDrawnOneByOneShowAtEveryZoomAndScroll)
{
    stack.ShowMap(&map);
    for (float zoom : kZooms) ExpectSameEverywhere(zoom);
    // The comparisons compare pictures of the layers, not two empty grounds.
    auto ground = MakeBuffer(kWidth, kHeight, kGround), drawn = MakeBuffer(kWidth, kHeight, kGround);
    ASSERT_TRUE(stack.Draw(*drawn, 0, 0, CContentRect{0, 0, kWidth, kHeight}, 1.0f));
    EXPECT_NE(ReadPixels(*ground), ReadPixels(*drawn));
    // Each zoom keeps its own pieces.
    for (float zoom : kZooms) EXPECT_GT(stack.GetTileCountInMemory(zoom), 0u) << zoom;
    EXPECT_EQ(-1, CMapStackCache::ZoomIndex(1.5f));
    auto buffer = MakeBuffer(kWidth, kHeight, kGround);
    EXPECT_FALSE(stack.Draw(*buffer, 0, 0, CContentRect{0, 0, kWidth, kHeight}, 1.5f));
}

TEST_F(MapStackCacheTest, ChangesMadeWhileCachedAreRedrawnWhereTheyLie)
{
    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"cells painted", [] {
             CMapLayer* props = FindMapLayer("Props");
             for (int32_t c = 2; c < 6; ++c) ASSERT_TRUE(props->SetCell(c, 3, CMapCell::Block(0, 16, 8)));
         }},
        {"cells cleared under another layer", [] {
             CMapLayer* ground = FindMapLayer("Ground");
             for (int32_t l = 0; l < 6; ++l) ASSERT_TRUE(ground->SetCell(3, l, CMapCell::Empty()));
         }},
        {"more marks than the layer remembers", [] {
             CMapLayer* top = FindMapLayer("Top");
             for (uint32_t i = 0; i < 2 * CMapLayer::kChangeLogSize; ++i)
                 ASSERT_TRUE(top->SetCell(int32_t(i % 9), int32_t(i / 9 % 9), CMapCell::Block(0, 8 * (i % 4), 0)));
         }},
        {"entry hidden", [this] { map.GetField(0)->GetEntry(1)->visible = false; }},
        {"hidden entry shown", [this] { map.GetField(0)->GetEntry(2)->visible = true; }},
        {"entry moved across the edge", [this] {
             map.GetField(0)->GetEntry(3)->x = 21;
             map.GetField(0)->GetEntry(3)->y = -30;
         }},
        {"entries reordered", [this] {
             CMapField* field = map.GetField(0);
             ASSERT_TRUE(field->RemoveEntry(1));
             ASSERT_EQ(3, field->AddEntry(true, 13, -5, "Props", 3));
         }},
        {"entry added", [this] { ASSERT_EQ(5, map.GetField(0)->AddEntry(true, 30, 9, "Top")); }},
        {"entry removed", [this] { ASSERT_TRUE(map.GetField(0)->RemoveEntry(0)); }},
        {"layer made smaller", [] { ASSERT_TRUE(FindMapLayer("Ground")->Resize(17, 11, 4)); }},
        {"layer removed", [] { ASSERT_TRUE(RemoveMapLayer(FindMapLayer("Props"))); }},
        {"layer cleared", [] { FindMapLayer("Top")->Clear(); }},
        {"tile set reloaded smaller", [this] {
             // Blocks outside the reloaded picture draw nothing.
             std::filesystem::copy_file(MapFixture("blocks16x8_other.pcx"), tiles,
                                        std::filesystem::copy_options::overwrite_existing);
             messages.QueueAnswer(true);
             GetTileSet(0)->OnFileChanged(GetTileSet(0)->GetWatchId());
         }},
    };
    for (const Change& change : changes) {
        for (float zoom : kZooms) {
            SCOPED_TRACE(testing::Message() << change.what << " at zoom " << zoom);
            TearDown();
            SetUp();
            stack.ShowMap(&map);
            ExpectSameEverywhere(zoom);
            change.make();
            EXPECT_FALSE(stack.Update(zoom).empty());
            for (const Scroll& scroll : kScrolls) ExpectSameAsLayers(zoom, scroll);
            EXPECT_TRUE(stack.Update(zoom).empty()) << "the change is reported once";
        }
    }
}

TEST_F(MapStackCacheTest, AnEditRedrawsOnlyTheCellsItChanged)
{
    struct Case
    {
        float zoom;
        int32_t column, line; // a cell of Props, whose entry lies at (13, -5)
        CContentRect changed;
    };
    const Case cases[] = {
        {1.0f, 2, 3, CContentRect{13 + 16, -5 + 24, 13 + 24, -5 + 32}},
        {4.0f, 2, 3, CContentRect{52 + 64, -20 + 96, 52 + 96, -20 + 128}},
        // 13 x 0.25 is placed at 3, -5 x 0.25 at -1 (toward zero, as the renderer places them).
        {0.25f, 2, 3, CContentRect{3 + 4, -1 + 6, 3 + 6, -1 + 8}},
        // A cell across the content's top edge changes only what lies below the edge.
        {1.0f, 4, 0, CContentRect{13 + 32, 0, 13 + 40, 3}},
    };
    stack.ShowMap(&map);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " cell " << c.column << ", " << c.line);
        stack.Update(c.zoom);
        ASSERT_TRUE(FindMapLayer("Props")->SetCell(c.column, c.line, CMapCell::Block(0, 24, 8)));
        const std::vector<CContentRect> changed = stack.Update(c.zoom);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(c.changed, changed[0]);
    }
}

TEST_F(MapStackCacheTest, ManyPiecesAreDrawnAtOnceFromTheCellsAlone)
{
    // A view of several pieces with none in memory: they are drawn on every core at once, each
    // straight from the entries' cells, and no layer makes a rendering of its own for them.
    constexpr unsigned kWide = 700, kTall = 560;
    auto layerTiles = [] {
        uint32_t count = 0;
        for (const char* name : {"Ground", "Props", "Top"}) count += FindMapLayer(name)->GetCache().GetTileCountInMemory();
        return count;
    };
    stack.ShowMap(&map);
    for (float zoom : kZooms) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        stack.DropAll();
        const uint32_t before = layerTiles();
        auto drawn = MakeBuffer(kWide, kTall, kGround);
        ASSERT_TRUE(stack.Draw(*drawn, 0, 0, CContentRect{0, 0, kWide, kTall}, zoom));
        EXPECT_EQ(before, layerTiles());
        EXPECT_GE(stack.GetTileCountInMemory(zoom), 2u);
        auto expected = MakeBuffer(kWide, kTall, kGround);
        CMapRenderer::DrawScrolled(map, *expected, zoom, 0, 0);
        EXPECT_TRUE(ReadPixels(*expected) == ReadPixels(*drawn));
    }
}

TEST_F(MapStackCacheTest, AnotherMapDropsThePicture)
{
    stack.ShowMap(&map);
    ExpectSameEverywhere(1.0f);
    EXPECT_GT(CLayerTilePool::Instance().GetTileCount(), 0u);
    CTileMap other;
    stack.ShowMap(&other);
    EXPECT_EQ(0u, stack.GetTileCountInMemory(1.0f));
    auto buffer = MakeBuffer(kWidth, kHeight, kGround);
    ASSERT_TRUE(stack.Draw(*buffer, 0, 0, CContentRect{0, 0, kWidth, kHeight}, 1.0f));
    EXPECT_EQ(std::vector<uint32_t>(kWidth * kHeight, kGround), ReadPixels(*buffer)) << "an empty map shows nothing";
}

} // namespace
