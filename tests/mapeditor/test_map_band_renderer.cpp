// A picture drawn band by band, or any window of it, is pixel for pixel the picture drawn at once,
// at every zoom and wherever the band edges fall; the layers' caches let go of what the bands have
// passed.
#include "display/pixels_dx.h"
#include "mapeditor/map_band_renderer.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_renderer.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set_import.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Three layers are built before each test, Tall being high enough to need many bands. The tests
// draw the same content in two ways and compare the results, so no expected pictures are stored;
// DrawWhole supplies the reference for bands and windows.
class MapBandRendererTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        // A real tile picture (tile set 0) and a small sheet of distinct blocks (tile set 1).
        const std::string landscape = dir.Path("landscape.pcx"), blocks = dir.Path("blocks.pcx");
        std::filesystem::copy_file(TestDataPath("tiles/landscape.pcx"), landscape);
        std::filesystem::copy_file(MapFixture("blocks32x16.pcx"), blocks);
        // The order of this list settles the indices AddLayer relies on: landscape.pcx becomes
        // tile set 0 and blocks.pcx tile set 1.
        ASSERT_TRUE(ImportTileSetFiles({landscape, blocks}, nullptr));
        ground = AddLayer("Ground", 13, 11, 0, 32, 16, 0);
        props = AddLayer("Props", 5, 4, 1, 4, 2, 3);
        tall = AddLayer("Tall", 40, 200, 0, 32, 16, 0);
    }

    // A layer of width x height cells picked pseudo-randomly from the columns x rows blocks of tile
    // set index, a third of them mirrored one way or both, and one cell in emptyEvery empty (0: none).
    CMapLayer* AddLayer(const char* name, int32_t width, int32_t height, uint32_t index, uint32_t columns,
                        uint32_t rows, uint32_t emptyEvery)
    {
        auto* layer = new CMapLayer();
        EXPECT_TRUE(layer->SetName(name));
        EXPECT_TRUE(layer->Resize(width, height, 0));
        // The seed depends on the size alone, so a layer of a given size has the same cells in
        // every run and a failure can be repeated.
        uint32_t seed = uint32_t(width * 31 + height);
        for (int32_t l = 0; l < height; ++l)
            for (int32_t c = 0; c < width; ++c) {
                seed = seed * 1103515245u + 12345u;
                // Dropping the low 8 bits skips the least random part of such a generator and
                // leaves 24. Bits 16 and 17 choose the two mirrors independently, and the top 6
                // bits decide emptiness: with emptyEvery 3, 22 of the 64 values 0 to 63 leave a
                // cell empty.
                const uint32_t r = seed >> 8;
                CMapCell cell = CMapCell::Block(index, (r % columns) * 8, ((r / columns) % rows) * 8);
                if (r & 0x10000) cell.ToggleMirrorX();
                if (r & 0x20000) cell.ToggleMirrorY();
                if (emptyEvery && (r >> 18) % emptyEvery == 0) cell = CMapCell::Empty();
                layer->SetCell(c, l, cell);
            }
        EXPECT_TRUE(AddMapLayer(layer, true));
        return layer;
    }

    // Ground, then Props at offsets off the block grid so that it straddles band edges, a hidden
    // entry, an entry of no layer and, in a second field, Props again partly beyond the left edge.
    void FillWorld(CTileMap& map)
    {
        map.GetField(0)->AddEntry(true, 0, 0, "Ground");
        map.GetField(0)->AddEntry(true, 37, 21, "Props");
        map.GetField(0)->AddEntry(false, 3, 50, "Props");
        map.GetField(0)->AddEntry(true, 9, 9, "Nowhere");
        auto* second = new CMapField();
        second->AddEntry(true, -13, 61, "Props");
        ASSERT_TRUE(map.AppendField(second, true));
    }

    // The target starts black, so uncovered pixels read as 0. The result holds the rows one after
    // another without padding, which the window test counts on when it finds a pixel at y * width
    // + left.
    std::vector<uint32_t> DrawWhole(const CMapRenderer& renderer, float zoom)
    {
        sdm_cPixelsDx whole(false, nullptr, true);
        EXPECT_TRUE(CMapRenderer::PrepareBlackTarget(whole, unsigned(renderer.GetWidth(zoom)),
                                                     unsigned(renderer.GetHeight(zoom))));
        renderer.Draw(whole, zoom);
        return ReadPixels(whole);
    }

    CTestTempDir dir;
    CMapLayer* ground = nullptr;
    CMapLayer* props = nullptr;
    CMapLayer* tall = nullptr;
};

// An 8 pixel block is 2 rows high at 0.25, 6 at 0.75 and 32 at 4, so the band heights tried below
// cut through blocks at many different places.
const float kZooms[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f};

TEST_F(MapBandRendererTest, BandsAreThePictureDrawnAtOnce)
{
    CTileMap world;
    FillWorld(world);
    struct Content { const char* what; bool map; };
    const Content contents[] = {{"map", true}, {"layer alone", false}};
    const uint32_t bandRows[] = {1, 5, 8, 13, 64, 0};
    for (const Content& content : contents)
        for (float zoom : kZooms) {
            CMapRenderer renderer;
            if (content.map)
                renderer.ShowMap(&world);
            else
                ASSERT_TRUE(renderer.ShowLayer("Props"));
            const std::vector<uint32_t> whole = DrawWhole(renderer, zoom);
            // Two black pictures would match whatever the renderer did, so at least one pixel must
            // differ from 0 for the comparison to mean anything.
            ASSERT_NE(std::count(whole.begin(), whole.end(), 0u), ptrdiff_t(whole.size())) << "something shows";
            for (uint32_t rows : bandRows) {
                SCOPED_TRACE(testing::Message() << content.what << " zoom " << zoom << " bands of " << rows << " rows");
                CMapBandRenderer bands(renderer, zoom);
                bands.SetBandRows(rows);
                std::vector<uint32_t> banded;
                uint32_t nextTop = 0;
                std::string error;
                ASSERT_TRUE(bands.Render(
                    [&](const CMapBandRenderer::Band& band) {
                        // Bands must come from top to bottom with neither gap nor overlap; only
                        // then does appending their rows in order of arrival give the picture.
                        // nextTop has to end at the full height, which shows up a render that
                        // stops early.
                        EXPECT_EQ(band.top, nextTop);
                        nextTop += band.rows;
                        // Rows are copied one at a time because pitch, the step from one row to
                        // the next, need not equal width.
                        for (uint32_t r = 0; r < band.rows; ++r)
                            banded.insert(banded.end(), band.pixels + r * band.pitch, band.pixels + r * band.pitch + band.width);
                        return true;
                    },
                    &error))
                    << error;
                EXPECT_EQ(nextTop, bands.GetHeight());
                EXPECT_TRUE(banded == whole);
            }
        }
}

TEST_F(MapBandRendererTest, AnyWindowOfThePictureIsThatPartOfIt)
{
    CTileMap world;
    FillWorld(world);
    CMapRenderer renderer;
    renderer.ShowMap(&world);
    for (float zoom : {0.25f, 0.75f, 1.0f, 1.5f, 3.0f}) {
        const unsigned width = unsigned(renderer.GetWidth(zoom)), height = unsigned(renderer.GetHeight(zoom));
        const std::vector<uint32_t> whole = DrawWhole(renderer, zoom);
        struct Window { unsigned left, top, width, height; };
        // The windows must lie inside the picture. The one starting at width / 2 is 13 wide and so
        // needs 26 columns, which Ground provides even at 0.25, being 13 cells or 104 pixels wide.
        const Window windows[] = {{0, 0, width, height}, {0, 0, 1, 1}, {7, 3, 10, 9}, {width / 2, height / 3, 13, 6},
                                  {width - 5, height - 4, 5, 4}, {1, height / 2, width - 1, 1}};
        for (const Window& w : windows) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " window " << w.left << "," << w.top << " " << w.width
                                            << "x" << w.height);
            sdm_cPixelsDx part(false, nullptr, true);
            ASSERT_TRUE(CMapRenderer::PrepareBlackTarget(part, w.width, w.height));
            // The target has the size of the window, while the band names the window's top left
            // corner and the size of the full zoomed picture it belongs to.
            renderer.Draw(part, zoom, CPictureBand{w.left, w.top, width, height});
            std::vector<uint32_t> expected;
            for (unsigned y = w.top; y < w.top + w.height; ++y)
                expected.insert(expected.end(), whole.begin() + y * width + w.left, whole.begin() + y * width + w.left + w.width);
            EXPECT_TRUE(ReadPixels(part) == expected);
        }
    }
}

TEST_F(MapBandRendererTest, CachesLetGoOfWhatTheBandsHavePassed)
{
    // Tall is 320 pixels (two tiles) wide and 1600 (seven tiles) tall: bands of 64 rows read at most
    // two rows of tiles at a time.
    ASSERT_TRUE(tall->GetCache().GetTileCountInMemory() == 0);
    for (float zoom : {1.0f, 0.5f, 0.25f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        CMapRenderer renderer;
        ASSERT_TRUE(renderer.ShowLayer("Tall"));
        CMapBandRenderer bands(renderer, zoom);
        bands.SetBandRows(64);
        uint32_t most = 0, count = 0;
        std::string error;
        ASSERT_TRUE(bands.Render(
            [&](const CMapBandRenderer::Band&) {
                // The count is taken inside the sink, while the picture is still being drawn,
                // because after Render the cache is empty again.
                most = std::max(most, tall->GetCache().GetTileCountInMemory());
                ++count;
                return true;
            },
            &error));
        EXPECT_GT(count, 1u);
        EXPECT_GE(most, 1u);
        // Two columns by two rows of tiles. At 0.25 a band of 64 rows covers 256 of the layer's
        // 1600 rows, against 64 at zoom 1, so that zoom reads the most at a time.
        EXPECT_LE(most, 4u);
        EXPECT_EQ(tall->GetCache().GetTileCountInMemory(), 0u) << "everything goes once the picture is done";
    }
}

TEST_F(MapBandRendererTest, ColoursAreEveryValueABandCanHold)
{
    CTileMap world;
    FillWorld(world);
    CMapRenderer renderer;
    renderer.ShowMap(&world);
    CMapBandRenderer bands(renderer, 1.5f);
    std::vector<uint32_t> colours;
    // The real picture's palette and the blocks' colours together.
    ASSERT_TRUE(bands.CollectColours(1024, &colours));
    EXPECT_TRUE(std::is_sorted(colours.begin(), colours.end()));
    EXPECT_TRUE(std::binary_search(colours.begin(), colours.end(), 0u)) << "black, the ground";
    size_t outside = 0;
    std::string error;
    ASSERT_TRUE(bands.Render(
        [&](const CMapBandRenderer::Band& band) {
            for (uint32_t r = 0; r < band.rows; ++r)
                for (uint32_t x = 0; x < band.width; ++x)
                    outside += !std::binary_search(colours.begin(), colours.end(), band.pixels[r * band.pitch + x]);
            return true;
        },
        &error));
    EXPECT_EQ(outside, 0u);
    std::vector<uint32_t> few;
    // The limit of 1024 was enough above; a limit one below the number found must make the call
    // fail rather than cut the list short.
    EXPECT_FALSE(bands.CollectColours(colours.size() - 1, &few)) << "one colour too many";
}

TEST_F(MapBandRendererTest, ASinkThatRefusesStopsThePicture)
{
    CMapRenderer renderer;
    ASSERT_TRUE(renderer.ShowLayer("Tall"));
    CMapBandRenderer bands(renderer, 1.0f);
    bands.SetBandRows(100);
    int calls = 0;
    std::string error;
    // The sink accepts bands 1 and 2 and refuses the third. Of the 16 bands of 100 rows in 1600,
    // the remaining 13 must never reach it, and the tiles loaded so far must be let go just as
    // after a full run.
    EXPECT_FALSE(bands.Render([&](const CMapBandRenderer::Band&) { return ++calls < 3; }, &error));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(tall->GetCache().GetTileCountInMemory(), 0u);
}

} // namespace
