/*
 * Checks what CMapLayer::Draw leaves on a target pixel by pixel against pictures worked out by
 * other means. At zoom 1 the expected colour comes straight from the tile set's 8-bit pixels and
 * palette; at other zooms it comes from a buffer holding the whole layer, which the display
 * library scales onto an identical target. The fixture imports one small picture as tile set 0,
 * and the tests build layers over it, draw them and compare. Other tests count the tiles kept in
 * the shared CLayerTilePool under a budget, follow the dirty rectangle from a change to the next
 * draw, and reload the picture file under a layer that is already drawn.
 */
#include "display/test_seams.h"
#include "foundation/wait_cursor.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/tile_set_import.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/mapeditor/map_test_support.h"
#include "tests/support/temp_dir_helpers.h"

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace {

// Has the same components as makePixel(0x12, 0x34, 0x56), which the checks use to recognise a
// pixel that no cell has touched. It must not be a colour that a block shows, or a missing draw
// would pass unseen.
constexpr uint32_t kBackground = 0x123456;

// A cell as the tests describe it: the block at pixel (x, y) of tile set index, mirrored as asked.
CMapCell Cell(uint32_t index, uint32_t x, uint32_t y, bool mirrorX = false, bool mirrorY = false)
{
    // A cell fresh from Block() is unmirrored, so one toggle is enough to set a flag.
    CMapCell cell = CMapCell::Block(index, x, y);
    if (mirrorX) cell.ToggleMirrorX();
    if (mirrorY) cell.ToggleMirrorY();
    return cell;
}

// Gives each test a private copy of the picture in a temporary folder, already imported. The
// reload tests overwrite that copy, which they could not do with the shared fixture file.
class LayerRenderingTest : public MapDisplayTest
{
protected:
    void SetUp() override
    {
        MapDisplayTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may use tileSet
        // without checking it.
        ASSERT_TRUE(dir.IsValid());
        tilesPath = dir.Path("blocks.pcx");
        std::filesystem::copy_file(MapFixture("blocks32x16.pcx"), tilesPath);
        ASSERT_TRUE(ImportTileSetFiles({tilesPath}, nullptr));
        tileSet = GetTileSet(0);
    }

    // What a layer of cells drawn at zoom 1 at (x, y) with its first column and line (u, v) shows
    // at target pixel (tx, ty), worked out from the 8-bit picture and its palette: the cell's block
    // pixel, mirrored, unless it is black, the cell is empty, or its block is not in the picture.
    uint32_t ExpectedAtZoomOne(const CMapLayer& layer, sdm_cPixelsDx& target, int32_t x, int32_t y, int32_t u,
                               int32_t v, int32_t tx, int32_t ty, uint32_t background)
    {
        if (tx < x || ty < y) return background; // the copy starts at (x, y)
        // Turns a target pixel into a layer pixel. For the copy placed at (2, 1) with first column
        // 1, target pixel (2, 1) gives lx = 0 + 8 = 8 and ly = 0, the top left corner of column 1.
        const int32_t lx = tx - x + 8 * u, ly = ty - y + 8 * v;
        if (lx < 0 || ly < 0 || lx >= layer.GetWidth() * 8 || ly >= layer.GetHeight() * 8) return background;
        const CMapCell cell = layer.GetCell(lx / 8, ly / 8);
        // An index that no tile set has gives null here, and the cell then counts as empty.
        const CTileSet* source = cell.IsEmpty() ? nullptr : GetTileSet(int32_t(cell.TileSetIndex()));
        if (!source) return background;
        const sdm_cPicture picture = source->getPicture();
        // The block has to lie wholly inside the picture. In a picture 32 wide a block at x 24
        // ends at 32 and shows; one at x 28 would end at 36 and shows nothing, not even its left
        // half.
        if (int32_t(cell.SourceX()) + 8 > picture.width || int32_t(cell.SourceY()) + 8 > picture.height) return background;
        // Mirroring reads the block backwards: column 1 of a mirrored cell takes picture column 7
        // - 1 = 6.
        const int32_t i = cell.MirrorX() ? 7 - lx % 8 : lx % 8;
        const int32_t j = cell.MirrorY() ? 7 - ly % 8 : ly % 8;
        // The palette holds the first colour component in its low byte, while makePixel builds
        // whatever order the target uses, so the entry is taken apart byte by byte. The top byte
        // is masked off before the test for black, so its value does not matter.
        const uint32_t colour = picture.palette[picture.pixels[(cell.SourceY() + j) * picture.pitch + cell.SourceX() + i]];
        if ((colour & 0xFFFFFF) == 0) return background;
        return target.makePixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }

    // Compares the whole target, including the pixels around the layer, so drawing too much fails
    // as well as drawing too little.
    void ExpectZoomOne(const CMapLayer& layer, sdm_cPixelsDx& target, int32_t x, int32_t y, int32_t u, int32_t v,
                       const char* what)
    {
        const uint32_t background = target.makePixel(0x12, 0x34, 0x56);
        const std::vector<uint32_t> pixels = ReadPixels(target);
        int mismatches = 0;
        for (int32_t ty = 0; ty < int32_t(target.getHeight()); ++ty)
            for (int32_t tx = 0; tx < int32_t(target.getWidth()); ++tx) {
                const uint32_t expected = ExpectedAtZoomOne(layer, target, x, y, u, v, tx, ty, background);
                const uint32_t actual = pixels[size_t(ty) * target.getWidth() + tx];
                // Details are given for the first five wrong pixels; the rest are just counted, so
                // that one misplaced block does not flood the log.
                if (expected != actual && ++mismatches <= 5)
                    ADD_FAILURE() << what << ": pixel (" << tx << ", " << ty << ") is " << std::hex << actual
                                  << ", expected " << expected;
            }
        EXPECT_EQ(0, mismatches) << what;
    }

    // A whole-layer buffer drawn the plain way, through the display library: black, then every
    // cell's block copied onto it, black transparent when it is copied on.
    std::unique_ptr<sdm_cPixelsDx> WholeLayerBuffer(const CMapLayer& layer)
    {
        // The buffer is as large as the layer, so this suits only layers whose pixel size the
        // display library accepts. It starts black, which is what empty cells keep.
        auto whole = MakeBuffer(unsigned(layer.GetWidth()) * 8, unsigned(layer.GetHeight()) * 8, 0);
        for (int32_t l = 0; l < layer.GetHeight(); ++l)
            for (int32_t c = 0; c < layer.GetWidth(); ++c) {
                const CMapCell cell = layer.GetCell(c, l);
                // Skips cells whose tile set does not exist, since the copy below needs a source.
                if (cell.IsEmpty() || !GetTileSet(int32_t(cell.TileSetIndex()))) continue;
                whole->copy(GetTileSet(int32_t(cell.TileSetIndex())), float(c * 8), float(l * 8), 8, 8,
                            float(cell.SourceX()), float(cell.SourceY()), 8, 8, cell.MirrorX(), cell.MirrorY());
            }
        // The key acts when this buffer is itself copied onto a target: pixels left black, by an
        // empty cell or by a block's own black, then let the target show through.
        whole->setColorKey(0, 0, 0);
        return whole;
    }

    // A target whose every pixel differs, so that any pixel wrongly drawn or wrongly left shows.
    std::unique_ptr<sdm_cPixelsDx> PatternTarget(unsigned width, unsigned height)
    {
        auto target = MakeBuffer(width, height, 0);
        uint32_t* bits = static_cast<uint32_t*>(target->drawBegin());
        // The values stay distinct as long as the width is at most 977: two pixels could share one
        // only if their x differed by a multiple of 977. Rows are stepped by the pitch, which may
        // be larger than the width.
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) bits[y * target->getPitchInPixels() + x] = 0x010101 + y * 977 + x * 31;
        target->drawEnd();
        return target;
    }

    // A layer of width x height cells picked pseudo-randomly: blocks of the tile set (the black one
    // included), mirrors, empty cells, and now and then a block outside the picture.
    static void FillRandomly(CMapLayer& layer, int32_t width, int32_t height, uint32_t seed)
    {
        // An ASSERT in a helper returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(layer.Resize(width, height, 0));
        for (int32_t l = 0; l < height; ++l)
            for (int32_t c = 0; c < width; ++c) {
                // The same seed gives the same layer on every run. The low bits of such a
                // generator repeat after few steps, so the line below drops eight of them.
                seed = seed * 1103515245u + 12345u;
                // With r = 100, for example, the remainder by 7 is 2, so the cell is not empty; x
                // is 12 % 4 * 8 = 0, y is 3 % 2 * 8 = 8, the X mirror is on and the Y mirror is
                // off.
                const uint32_t r = seed >> 8;
                CMapCell cell = r % 7 == 0 ? CMapCell::Empty()
                                           : Cell(0, (r >> 3) % 4 * 8, (r >> 5) % 2 * 8, (r >> 6) & 1, (r >> 7) & 1);
                // Starts just past the right edge of the 32-pixel picture. It replaces whatever
                // was chosen above, an empty cell included.
                if (r % 53 == 0) cell = Cell(0, 32, 0);
                layer.GetLine(l)[c] = cell;
            }
        // The cells were written straight into the lines, so the layer has to be told that what it
        // has cached no longer holds.
        layer.MarkAllDirty();
    }

    CTestTempDir dir;
    // The file behind tile set 0; overwriting it is how the reload tests change the picture.
    std::string tilesPath;
    // Belongs to the registry. A reload changes this same object in place, so the pointer can be
    // used before and after.
    CTileSet* tileSet = nullptr;
};

TEST_F(LayerRenderingTest, EachCellShowsItsBlockPixelForPixel)
{
    CMapLayer layer;
    ASSERT_TRUE(layer.Resize(6, 3, 0));
    // Besides plain and mirrored blocks the grid holds the cells that must show nothing: the black
    // block (8, 0), one wholly past the right edge (32, 0), one half past it (28, 8), and one of
    // tile set 7, which does not exist.
    const CMapCell cells[3][6] = {
        {Cell(0, 0, 0), Cell(0, 16, 0, true), Cell(0, 24, 0, false, true), Cell(0, 0, 8, true, true), Cell(0, 8, 0),
         CMapCell::Empty()},
        {Cell(0, 32, 0), Cell(0, 28, 8), Cell(7, 0, 0), Cell(0, 8, 8), CMapCell::Empty(), Cell(0, 16, 8)},
        {CMapCell::Empty(), Cell(0, 24, 8, true), Cell(0, 0, 0), CMapCell::Empty(), Cell(0, 16, 0), Cell(0, 16, 8, false, true)},
    };
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t c = 0; c < 6; ++c) ASSERT_TRUE(layer.SetCell(c, l, cells[l][c]));

    // u and v are the first column and line expected to show. A scroll is rounded down to whole
    // blocks: -12 and -4 at zoom 1 give 12 / 8 = 1 and 4 / 8 = 0, and that block's corner lands
    // exactly on (x, y).
    struct Case
    {
        const char* what;
        int32_t x, y, scrollX, scrollY, u, v;
    } cases[] = {
        {"at the origin", 0, 0, 0, 0, 0, 0},
        {"moved", 3, 5, 0, 0, 0, 0},
        {"hanging over the top left", -5, -3, 0, 0, 0, 0},
        {"scrolled one column and two lines", 0, 0, -8, -16, 1, 2},
        {"scrolled by part of a block", 2, 1, -12, -4, 1, 0},
    };
    for (const Case& c : cases) {
        auto target = MakeBuffer(64, 40, kBackground);
        layer.Draw(target.get(), c.x, c.y, c.scrollX, c.scrollY, 1.0f);
        ExpectZoomOne(layer, *target, c.x, c.y, c.u, c.v, c.what);
    }
}

TEST_F(LayerRenderingTest, ARealTileSheetCapturedIntoABrushDrawsAsTheSheet)
{
    ASSERT_TRUE(ImportTileSetFiles({TestDataPath("tiles/tiles128.pcx")}, nullptr));
    // Index 0 is the fixture's own picture, so the sheet imported here is 1.
    CTileSet* sheet = GetTileSet(1);
    CMapLayer brush;
    ASSERT_TRUE(brush.FillFromTileSet(sheet, 0, 0, 128, 128));
    ASSERT_EQ(16, brush.GetWidth());
    ASSERT_EQ(16, brush.GetHeight());
    // The brush covers x 4 to 131 and y 2 to 129, so a margin at the left, top and right must keep
    // the background.
    auto target = MakeBuffer(140, 130, kBackground);
    brush.Draw(target.get(), 4, 2, 0, 0, 1.0f);
    ExpectZoomOne(brush, *target, 4, 2, 0, 0, "tiles128 at zoom 1");
}

TEST_F(LayerRenderingTest, EveryZoomGivesThePixelsOfTheWholeLayerBuffer)
{
    CMapLayer layer;
    FillRandomly(layer, 70, 40, 7); // 560 x 320 pixels: several tiles each way
    auto whole = WholeLayerBuffer(layer);
    const float zooms[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 1.5f, 3.0f};
    struct Place
    {
        int32_t x, y;
    } places[] = {{0, 0}, {-5, 7}, {300, -20}};
    struct Size
    {
        unsigned width, height;
    } sizes[] = {{203, 117}, {640, 400}};
    for (float zoom : zooms)
        for (int32_t blocks : {0, 5, 37})
            for (const Place& p : places)
                for (const Size& s : sizes) {
                    // Scrolls by whole blocks across and, for the odd counts, by a half block
                    // down. At zoom 1.5 with 5 blocks that is -60 and -30 pixels.
                    const int32_t scrollX = -int32_t(std::lround(blocks * 8 * zoom)), scrollY = -int32_t(std::lround(blocks * 4 * zoom));
                    auto drawn = PatternTarget(s.width, s.height);
                    auto expected = PatternTarget(s.width, s.height);
                    layer.Draw(drawn.get(), p.x, p.y, scrollX, scrollY, zoom);
                    const float step = 8.0f * zoom;
                    const float u = float(int32_t(float(-scrollX) / step)), v = float(int32_t(float(-scrollY) / step));
                    const float srcW = 560.0f - 8.0f * u, srcH = 320.0f - 8.0f * v;
                    expected->copy(whole.get(), float(p.x), float(p.y), srcW * zoom, srcH * zoom, 8.0f * u, 8.0f * v,
                                   srcW, srcH);
                    // Stops at the first difference, since each comparison covers a whole target
                    // and there are many combinations.
                    ASSERT_EQ(ReadPixels(*expected), ReadPixels(*drawn))
                        << "zoom " << zoom << ", scroll " << scrollX << "," << scrollY << ", at " << p.x << "," << p.y
                        << ", target " << s.width << "x" << s.height;
                }
}

TEST_F(LayerRenderingTest, ALayerWiderThanAnyBufferRendersOnlyTheTilesInView)
{
    CMapLayer layer;
    ASSERT_TRUE(layer.Resize(4200, 40, 0)); // 33600 pixels: more than one buffer may hold
    // Filled only near the right end, where the view will be, with mirrors that vary by column and
    // line so that a shifted tile would show.
    for (int32_t l = 0; l < 40; ++l)
        for (int32_t c = 4100; c < 4200; ++c) layer.GetLine(l)[c] = Cell(0, (c % 4) * 8, (l % 2) * 8, c % 3 == 0, l % 5 == 0);
    layer.MarkAllDirty();
    // Proves that the display library refuses a buffer this wide. WholeLayerBuffer could not serve
    // here, so the result is checked from the picture instead.
    sdm_cPixelsDx probe(false, nullptr, true);
    EXPECT_FALSE(probe.setGeometry(33600, 320, 32));

    auto target = MakeBuffer(300, 200, kBackground);
    layer.Draw(target.get(), 0, 0, -8 * 4150, -8 * 3, 1.0f);
    ExpectZoomOne(layer, *target, 0, 0, 4150, 3, "far right of a very wide layer");
    // The view spans layer pixels 33200 to 33499 across and 24 to 223 down. With tiles of 256
    // pixels that touches tile columns 129 and 130 in the first row, well within the limit.
    EXPECT_LE(layer.GetCache().GetTileCountInMemory(), 4u);
}

TEST_F(LayerRenderingTest, ASmallBudgetReusesTilesAndChangesNoPixel)
{
    CMapLayer layer;
    FillRandomly(layer, 100, 100, 99); // 4 x 4 tiles
    auto whole = WholeLayerBuffer(layer);
    auto expected = PatternTarget(800, 800);
    expected->copy(whole.get(), 0, 0, 800, 800, 0, 0, 800, 800);

    // Room for two tiles of 256 x 256 pixels at four bytes each, while the view needs all sixteen.
    // Tiles must therefore be given up and filled again in the middle of a single draw.
    CLayerTilePool::Instance().SetBudget(2 * 256 * 256 * 4);
    // The second pass starts with whatever tiles the first one left, which must not be mistaken
    // for those of another place.
    for (int pass = 0; pass < 2; ++pass) {
        auto drawn = PatternTarget(800, 800);
        layer.Draw(drawn.get(), 0, 0, 0, 0, 1.0f);
        EXPECT_EQ(ReadPixels(*expected), ReadPixels(*drawn)) << "pass " << pass;
        EXPECT_LE(CLayerTilePool::Instance().GetTileCount(), 2u);
        EXPECT_LE(CLayerTilePool::Instance().GetBytesInUse(), CLayerTilePool::Instance().GetBudget());
    }
}

TEST_F(LayerRenderingTest, ZoomedOutViewsUseReducedTilesThatFollowChanges)
{
    CMapLayer layer, brush;
    FillRandomly(layer, 256, 256, 31); // 2048 x 2048 pixels
    FillRandomly(brush, 5, 3, 32);
    // Level 1 halves the layer and level 2 quarters it. Either way the 512-pixel view is two
    // reduced tiles of 256 pixels wide and two high, hence four.
    struct Case
    {
        float zoom;
        uint32_t level, tiles; // reduced tiles a whole view of 512 x 512 needs
    } cases[] = {{0.25f, 2, 4}, {0.5f, 1, 4}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            auto drawn = PatternTarget(512, 512);
            layer.Draw(drawn.get(), 0, 0, 0, 0, c.zoom);
            auto whole = WholeLayerBuffer(layer);
            auto expected = PatternTarget(512, 512);
            expected->copy(whole.get(), 0, 0, 2048 * c.zoom, 2048 * c.zoom, 0, 0, 2048, 2048);
            ASSERT_EQ(ReadPixels(*expected), ReadPixels(*drawn)) << "zoom " << c.zoom << ", round " << round;
            EXPECT_EQ(c.tiles, layer.GetCache().GetTileCountInMemory(c.level));
            // Full-size tiles are not kept as a by-product of making the reduced ones.
            EXPECT_EQ(0u, layer.GetCache().GetTileCountInMemory(0));
            // Changes reach the reduced tiles already in memory.
            ASSERT_TRUE(layer.Paste(&brush, 100 + round * 50, 7, 0, 0, -1, -1, false));
        }
        // Gives back the tiles of this zoom, so that the next case counts from none.
        layer.Clear();
        FillRandomly(layer, 256, 256, 31);
    }
}

TEST_F(LayerRenderingTest, TheLeastRecentlyUsedTileIsTheOneTakenBack)
{
    // Three one-tile layers under a budget of two tiles.
    CMapLayer a, b, c;
    FillRandomly(a, 8, 8, 21);
    FillRandomly(b, 8, 8, 22);
    FillRandomly(c, 8, 8, 23);
    // Each layer is 64 x 64 pixels and so needs one tile; the third layer drawn has to take one
    // from another.
    CLayerTilePool::Instance().SetBudget(2 * 256 * 256 * 4);
    auto target = PatternTarget(64, 64);
    // Each step draws one layer and lists what must remain. Drawing c pushes out b, because a was
    // used after it; drawing b then pushes out a; c is drawn again from memory, which makes b the
    // older, so the last step takes b's tile for a.
    struct Step
    {
        CMapLayer* drawn;
        uint32_t a, b, c; // tiles in memory afterwards
    } steps[] = {
        {&a, 1, 0, 0}, {&b, 1, 1, 0}, {&a, 1, 1, 0}, // a used again: b is now the older
        {&c, 1, 0, 1}, {&b, 0, 1, 1}, {&c, 0, 1, 1}, {&a, 1, 0, 1},
    };
    for (const Step& s : steps) {
        s.drawn->Draw(target.get(), 0, 0, 0, 0, 1.0f);
        EXPECT_EQ(s.a, a.GetCache().GetTileCountInMemory());
        EXPECT_EQ(s.b, b.GetCache().GetTileCountInMemory());
        EXPECT_EQ(s.c, c.GetCache().GetTileCountInMemory());
        EXPECT_EQ(s.a + s.b + s.c, CLayerTilePool::Instance().GetTileCount());
    }
    // Lowering the budget takes effect at once, without waiting for a draw.
    CLayerTilePool::Instance().SetBudget(256 * 256 * 4); // room for one: the older, c's, goes
    EXPECT_EQ(1u, a.GetCache().GetTileCountInMemory());
    EXPECT_EQ(0u, c.GetCache().GetTileCountInMemory());
    a.Clear(); // a cleared layer gives its tiles back
    EXPECT_EQ(0u, CLayerTilePool::Instance().GetTileCount());
    EXPECT_EQ(0u, CLayerTilePool::Instance().GetBytesInUse());
}

TEST_F(LayerRenderingTest, ChangesMarkedBeforeARedrawAllAppear)
{
    CMapLayer layer, brush;
    FillRandomly(layer, 40, 40, 3);
    FillRandomly(brush, 3, 2, 11);
    auto target = PatternTarget(320, 320);
    // Fills the cache first, so that the later draw has old tiles to bring up to date rather than
    // building them all anew.
    layer.Draw(target.get(), 0, 0, 0, 0, 1.0f);
    ASSERT_TRUE(layer.IsCacheValid());

    ASSERT_TRUE(layer.Paste(&brush, 2, 3, 0, 0, -1, -1, false));
    EXPECT_EQ((CCellRect{2, 3, 4, 4}), layer.GetDirtyRect());
    ASSERT_TRUE(layer.Paste(&brush, 38, 38, 0, 0, -1, -1, false));
    EXPECT_EQ((CCellRect{2, 3, 39, 39}), layer.GetDirtyRect()); // both pastes stay marked, clipped to the layer
    layer.MarkDirty(-10, -10, 100, 0);
    EXPECT_EQ((CCellRect{0, 0, 39, 39}), layer.GetDirtyRect());

    auto drawn = PatternTarget(320, 320);
    auto expected = PatternTarget(320, 320);
    layer.Draw(drawn.get(), 0, 0, 0, 0, 1.0f);
    EXPECT_TRUE(layer.IsCacheValid());
    EXPECT_TRUE(layer.GetDirtyRect().IsEmpty());
    auto whole = WholeLayerBuffer(layer);
    expected->copy(whole.get(), 0, 0, 320, 320, 0, 0, 320, 320);
    EXPECT_EQ(ReadPixels(*expected), ReadPixels(*drawn));
}

TEST_F(LayerRenderingTest, AResizeMarksTheWholeLayerAndTheRebuildShowsTheWaitCursor)
{
    // The hooks are lambdas without captures, so the counters have to be static, and are therefore
    // set to zero by hand on each run.
    static int begins = 0, ends = 0;
    begins = ends = 0;
    CWaitCursor::SetHooks([] { ++begins; }, [] { ++ends; });
    CMapLayer layer;
    FillRandomly(layer, 10, 6, 5);
    layer.RebuildCache();
    EXPECT_TRUE(layer.IsCacheValid());
    EXPECT_EQ(1, begins);
    ASSERT_TRUE(layer.Resize(12, 7, 4));
    EXPECT_FALSE(layer.IsCacheValid());
    // Twelve columns and seven lines, given as inclusive last indexes. The cache already has the
    // new size of 96 x 56 pixels here, before its contents are rebuilt.
    EXPECT_EQ((CCellRect{0, 0, 11, 6}), layer.GetDirtyRect());
    EXPECT_TRUE(layer.GetCache().HasSize(96, 56));
    layer.RebuildCache();
    EXPECT_EQ(2, begins);
    EXPECT_EQ(2, ends);
    // The hooks are shared by the whole program and would otherwise go on counting in later tests.
    CWaitCursor::SetHooks(nullptr, nullptr);
}

TEST_F(LayerRenderingTest, ATargetOfAnotherFormatGetsTheCellsOneByOne)
{
    CMapLayer layer;
    ASSERT_TRUE(layer.Resize(3, 1, 0));
    layer.SetCell(0, 0, Cell(0, 0, 0));
    layer.SetCell(1, 0, Cell(0, 8, 0)); // the black block: drawn black, not see-through
    // A 16-bit target differs from the 32-bit buffers used elsewhere, and takes the path that
    // draws cells directly. At zoom 2 the two filled cells cover all 32 pixels of its width; the
    // third column falls outside.
    auto target = MakeBuffer(32, 16, kBackground, 16);
    layer.Draw(target.get(), 0, 0, 0, 0, 2.0f);
    const sdm_cPicture picture = tileSet->getPicture();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            uint32_t expected = target->makePixel(0x12, 0x34, 0x56);
            if (x < 16) {
                // Halving undoes the zoom: target pixel (5, 3) shows picture pixel (2, 1).
                const uint32_t colour = picture.palette[picture.pixels[(y / 2) * picture.pitch + x / 2]];
                expected = target->makePixel(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            } else if (x < 32) {
                expected = 0;
            }
            ASSERT_EQ(expected, ReadPixel(*target, unsigned(x), unsigned(y))) << x << "," << y;
        }
}

TEST_F(LayerRenderingTest, CellsOutsideAReloadedSmallerPictureDrawNothing)
{
    CMapLayer* layer = new CMapLayer();
    // The layer is registered because the reload has to reach it; a local one would not be known
    // to the program.
    ASSERT_TRUE(AddMapLayer(layer, true));
    ASSERT_TRUE(layer->Resize(4, 2, 0));
    for (int32_t c = 0; c < 4; ++c) {
        layer->SetCell(c, 0, Cell(0, uint32_t(c) * 8, 0));
        layer->SetCell(c, 1, Cell(0, uint32_t(c) * 8, 8));
    }
    auto before = MakeBuffer(32, 16, kBackground);
    layer->Draw(before.get(), 0, 0, 0, 0, 1.0f);

    std::filesystem::copy_file(MapFixture("blocks16x8_other.pcx"), tilesPath, std::filesystem::copy_options::overwrite_existing);
    // An explicit file time sets the new file apart from the old one, however quickly the copy
    // follows the import.
    timespec times[2] = {{424242, 0}, {424242, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, tilesPath.c_str(), times, 0));
    // Must be queued before the check, which has finished the reload by the time it returns: the
    // width is tested straight after.
    messages.QueueAnswer(true);
    ASSERT_EQ(1, watchList.CheckForChanges());
    ASSERT_EQ(16u, tileSet->getWidth());

    auto after = MakeBuffer(32, 16, kBackground);
    layer->Draw(after.get(), 0, 0, 0, 0, 1.0f);
    ExpectZoomOne(*layer, *after, 0, 0, 0, 0, "after the reload");
    EXPECT_NE(ReadPixels(*before), ReadPixels(*after));
    const uint32_t background = after->makePixel(0x12, 0x34, 0x56);
    // The picture is now 16 pixels wide, so the blocks at x 16 and 24 are past its edge, and the
    // columns that showed them must be plain background again.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 16; x < 32; ++x) ASSERT_EQ(background, ReadPixel(*after, unsigned(x), unsigned(y)));
}

// A picture that cannot be found keeps its place: every cell of it shows the missing-tile pattern
// (magenta with dark purple top-right and bottom-left quarters), whatever block and mirroring it names,
// through the cache, at every zoom, and cell by cell.
TEST_F(LayerRenderingTest, CellsOfAMissingPictureDrawTheMissingTilePattern)
{
    auto* missing = new CTileSet();
    ASSERT_TRUE(missing->MakeMissing("gone.pcx"));
    ASSERT_TRUE(AddTileSet(missing, true));
    EXPECT_EQ("gone.pcx", std::string(missing->GetFileName().TextOrEmpty()));
    EXPECT_EQ("gone", std::string(missing->GetName().TextOrEmpty()));
    CMapLayer* layer = new CMapLayer();
    ASSERT_TRUE(AddMapLayer(layer, true));
    ASSERT_TRUE(layer->Resize(2, 1, 0));
    // A position far beyond ordinary pictures, which must not matter, as there is no picture to
    // read from.
    layer->SetCell(0, 0, Cell(1, 4000, 808));
    layer->SetCell(1, 0, Cell(1, 0, 0, true, true));
    // The 32-bit cases go through the cache at full, enlarged and reduced size; the 16-bit one
    // draws cell by cell.
    struct Case { float zoom; unsigned depth; } cases[] = {{1.0f, 32}, {2.0f, 32}, {0.5f, 32}, {1.0f, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        auto target = MakeBuffer(32, 16, kBackground, c.depth);
        layer->Draw(target.get(), 0, 0, 0, 0, c.zoom);
        const uint32_t magenta = target->makePixel(0xFF, 0x00, 0xFF);
        const uint32_t purple = target->makePixel(0x3F, 0x00, 0x3F);
        const int32_t side = int32_t(8 * c.zoom);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < 2 * side; ++x) {
                // Purple is where exactly one of the two holds. At zoom 2 a cell is 16 pixels
                // wide, so pixel (9, 3) is right but not bottom and purple, while (17, 3) is back
                // in the left half of the second cell and magenta.
                const bool right = (x % side) >= side / 2, bottom = y >= side / 2;
                ASSERT_EQ(right != bottom ? purple : magenta, ReadPixel(*target, unsigned(x), unsigned(y))) << x << "," << y;
            }
    }
}

TEST_F(LayerRenderingTest, CellsOfAnyBitsDrawOnlyWhatTheyCanShow)
{
    // Cells as a damaged workspace file could hold them: any index, any position, stray bits.
    CMapLayer layer;
    ASSERT_TRUE(layer.Resize(40, 30, 0));
    uint32_t seed = 77;
    for (int32_t l = 0; l < 30; ++l)
        for (int32_t c = 0; c < 40; ++c) {
            seed = seed * 1664525u + 1013904223u;
            // Kept before the generator moves on, so that the two words of a cell come from two
            // separate steps.
            const uint32_t word0 = seed;
            seed = seed * 1664525u + 1013904223u;
            // Every third cell names tile set 0 at a small position, so that some blocks do show.
            layer.GetLine(l)[c] = c % 3 ? CMapCell{word0, seed} : CMapCell{(word0 & 0x00E00003u), seed & 0xE00F};
        }
    layer.MarkAllDirty();
    auto whole = WholeLayerBuffer(layer);
    for (float zoom : {1.0f, 0.25f, 2.0f}) {
        auto drawn = PatternTarget(200, 150);
        auto expected = PatternTarget(200, 150);
        layer.Draw(drawn.get(), 0, 0, 0, 0, zoom);
        expected->copy(whole.get(), 0, 0, 320 * zoom, 240 * zoom, 0, 0, 320, 240);
        EXPECT_EQ(ReadPixels(*expected), ReadPixels(*drawn)) << zoom;
    }
}

TEST_F(LayerRenderingTest, NothingIsDrawnForANullTargetOrAZoomThatIsNotPositive)
{
    CMapLayer layer;
    FillRandomly(layer, 4, 4, 1);
    layer.Draw(nullptr, 0, 0, 0, 0, 1.0f);
    auto target = MakeBuffer(32, 32, kBackground);
    const std::vector<uint32_t> untouched = ReadPixels(*target);
    // NaN fails every ordered comparison, so a plain test for zero or less would let it through;
    // infinity is positive and has to be refused separately.
    for (float zoom : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        layer.Draw(target.get(), 0, 0, 0, 0, zoom);
        EXPECT_EQ(untouched, ReadPixels(*target)) << zoom;
    }
}

TEST_F(LayerRenderingTest, FillFromTileSetCapturesBlocksByTheTileSetsRegisteredIndex)
{
    CMapLayer brush;
    ASSERT_TRUE(brush.FillFromTileSet(tileSet, 0, 0, 32, 16));
    ASSERT_EQ(4, brush.GetWidth());
    ASSERT_EQ(2, brush.GetHeight());
    EXPECT_TRUE(brush.GetCell(1, 0).IsEmpty()); // the black block
    EXPECT_EQ(CMapCell::Block(0, 24, 8), brush.GetCell(3, 1));
    // The raw words are pinned as well as the accessors: x 24 appears shifted left by 18 bits in
    // word0, and y 8 in the low bits of word1. A change of layout fails here even if reading and
    // writing still agree.
    EXPECT_EQ(0x00600000u, brush.GetCell(3, 1).word0);
    EXPECT_EQ(8u, brush.GetCell(3, 1).word1);

    // The edges are right and bottom, not width and height: 30 - 8 = 22 pixels hold two blocks,
    // and the six left over are dropped.
    ASSERT_TRUE(brush.FillFromTileSet(tileSet, 8, 8, 30, 16)); // 22 x 8 pixels: two blocks
    EXPECT_EQ(2, brush.GetWidth());
    EXPECT_EQ(1, brush.GetHeight());
    EXPECT_EQ(CMapCell::Block(0, 8, 8), brush.GetCell(0, 0));

    EXPECT_FALSE(brush.FillFromTileSet(tileSet, 0, 0, 4, 16)); // no whole block
    // The difference of these edges does not fit in 32 signed bits, so the width has to be worked
    // out without overflowing before it can be refused.
    EXPECT_FALSE(brush.FillFromTileSet(tileSet, INT32_MIN, 0, INT32_MAX, 8)); // wider than any layer
    // Sixteen pixels wide, so two cells, both empty because the picture does not reach that far.
    ASSERT_TRUE(brush.FillFromTileSet(tileSet, INT32_MAX - 16, 0, INT32_MAX, 8)); // far outside: empty
    EXPECT_EQ("..", Labels(brush));
    EXPECT_FALSE(brush.FillFromTileSet(nullptr, 0, 0, 8, 8));
    // Never registered, so it has no index that a cell could name.
    CTileSet stray;
    EXPECT_FALSE(brush.FillFromTileSet(&stray, 0, 0, 8, 8));

    // With equal names the cells take the index that a lookup by name finds: the last one. (The
    // file names differ: one file name from two folders is refused at the import.)
    const std::string second = dir.Path("again/blocks.PCX");
    std::filesystem::create_directories(dir.Path("again"));
    std::filesystem::copy_file(MapFixture("blocks16x8_other.pcx"), second);
    ASSERT_TRUE(ImportTileSetFiles({second}, nullptr));
    // The blocks are captured from the first tile set, yet the cells name index 1, because both
    // sets are called after the same file name without its extension.
    ASSERT_TRUE(brush.FillFromTileSet(tileSet, 0, 0, 16, 8));
    EXPECT_EQ(1u, brush.GetCell(0, 0).TileSetIndex());
}

} // namespace

TEST_F(LayerRenderingTest, ReducedZoomsShowThePictureAsItIsNowWhereverItsBlocksLie)
{
    // Blocks on the picture's 8-pixel grid and off it, mirrored every way; the layer is registered,
    // so that a reload has it drawn again.
    CMapLayer* layer = new CMapLayer();
    ASSERT_TRUE(AddMapLayer(layer, true));
    ASSERT_TRUE(layer->Resize(8, 4, 0));
    for (int32_t l = 0; l < 4; ++l)
        for (int32_t c = 0; c < 8; ++c) {
            const bool offGrid = (c + l) % 3 == 0;
            layer->SetCell(c, l, Cell(0, uint32_t(c % 2) * 8 + (offGrid ? 3 : 0), offGrid && l % 2 ? 5 : 0, c & 2, l & 1));
        }
    // Builds the whole-layer buffer afresh on each call, so the expectation follows the picture as
    // it is now while the layer draws with whatever it has kept.
    auto expectLikeTheLibrary = [&](const char* when) {
        const auto whole = WholeLayerBuffer(*layer);
        for (float zoom : {0.25f, 0.5f}) {
            auto drawn = PatternTarget(40, 24);
            auto expected = PatternTarget(40, 24);
            layer->Draw(drawn.get(), 3, 2, 0, 0, zoom);
            expected->copy(whole.get(), 3, 2, 64 * zoom, 32 * zoom, 0, 0, 64, 32);
            EXPECT_EQ(ReadPixels(*expected), ReadPixels(*drawn)) << when << ", zoom " << zoom;
        }
    };
    expectLikeTheLibrary("first");

    // Other pictures under the same name, of the same size (its pixels are written over the old
    // ones) and smaller: what the reduced blocks showed of the old picture is gone.
    const struct
    {
        const char* picture;
        unsigned width;
    } reloads[] = {{"blocks32x16_other.pcx", 32}, {"blocks16x8_other.pcx", 16}};
    for (const auto& reload : reloads) {
        std::filesystem::copy_file(MapFixture(reload.picture), tilesPath, std::filesystem::copy_options::overwrite_existing);
        // Rises with each reload, so no two files in a row carry the same time. The braces below
        // are evaluated from left to right, so both entries get the raised value.
        static int64_t stamp = 424242;
        const timespec times[2] = {{++stamp, 0}, {stamp, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, tilesPath.c_str(), times, 0));
        messages.QueueAnswer(true);
        ASSERT_EQ(1, watchList.CheckForChanges());
        ASSERT_EQ(reload.width, tileSet->getWidth());
        // Nothing marks the layer dirty in this test, so the reload itself has to make the reduced
        // blocks and tiles out of date.
        expectLikeTheLibrary(reload.picture);
    }
}
