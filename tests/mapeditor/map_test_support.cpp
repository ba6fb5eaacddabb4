/*
 * Fixtures and helpers that put the map editor into a known state, turn layers into text and back,
 * and read pixels for comparison. The editor's state is global, so the model fixture empties it
 * both before and after a test, with its own message service and watch list in place throughout.
 * The display fixture nests inside that, attaching its display after the base setup and dropping
 * it after the base teardown.
 */
#include "tests/mapeditor/map_test_support.h"

#include "display/test_seams.h"
#include "foundation/heap.h"
#include "mapeditor/layer_tile_pool.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map_registry.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/support/temp_dir_helpers.h"

void FillLayer(CMapLayer& layer, const std::vector<std::string>& rows)
{
    ASSERT_FALSE(rows.empty());
    // The width comes from the first row alone, so no later row may be longer: its extra
    // characters would index past the line.
    ASSERT_TRUE(layer.Resize(int32_t(rows[0].size()), int32_t(rows.size()), 0));
    for (size_t l = 0; l < rows.size(); ++l)
        for (size_t c = 0; c < rows[l].size(); ++c)
            layer.GetLine(int32_t(l))[c] = rows[l][c] == '.' ? CMapCell::Empty() : CMapCell::Block(1, 0, uint32_t(rows[l][c]));
    layer.MarkAllDirty();
}

std::string Labels(const CMapLayer& layer)
{
    std::string text;
    for (int32_t l = 0; l < layer.GetHeight(); ++l) {
        if (l) text += '/';
        for (int32_t c = 0; c < layer.GetWidth(); ++c) {
            const CMapCell cell = layer.GetCell(c, l);
            // FillLayer stores the character code as the source line, so 'A' goes in as 65 and
            // comes back as char(65).
            text += cell.IsEmpty() ? '.' : char(cell.SourceY());
        }
    }
    return text;
}

namespace {

void EmptyMapEditor()
{
    RemoveAllTileSets();
    RemoveAllMapLayers();
    RemoveAllTileMaps();
    SelectBrush(-1);
    for (CMapBrush& brush : g_brushes) brush.Clear();
    g_currentElementKind = kMapElementNone;
    g_tileSize = 8;
    g_brushGrip = kBrushGripCenter;
}

} // namespace

void MapModelTest::SetUp()
{
    m_messageScope = std::make_unique<CScopedMessageService>(&messages);
    m_watchScope = std::make_unique<CScopedFileWatchList>(&watchList);
    EmptyMapEditor();
}

void MapModelTest::TearDown()
{
    // Comes first, so that a heap failure a test left armed can't hit the cleanup below.
    QmHeapFailAfter(-1);
    EmptyMapEditor();
    CLayerTilePool::Instance().SetBudget(CLayerTilePool::kDefaultBudget);
    // The scopes end in reverse order and only after the emptying, which still runs with the
    // test's own watch list and messages.
    m_watchScope.reset();
    m_messageScope.reset();
}

void MapDisplayTest::SetUp()
{
    MapModelTest::SetUp();
    sdm_cTestSeams::Reset();
    display = std::make_unique<sdm_cDisplayDx>(2, nullptr, false);
    ASSERT_TRUE(display->attach(&window));
    ASSERT_EQ(32u, display->getBitsPerPixel());
}

void MapDisplayTest::TearDown()
{
    // The base teardown goes first, so tile sets and layers are removed while the display still
    // exists.
    MapModelTest::TearDown();
    display.reset();
    sdm_cTestSeams::Reset();
}

std::unique_ptr<sdm_cPixelsDx> MapDisplayTest::MakeBuffer(unsigned width, unsigned height, uint32_t colour, unsigned depth)
{
    // The checks below are EXPECT because ASSERT can't be used in a function that returns a value.
    auto buffer = std::make_unique<sdm_cPixelsDx>(false, nullptr, true);
    EXPECT_TRUE(buffer->setGeometry(width, height, depth));
    EXPECT_TRUE(buffer->clear(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                              float(colour & 0xFF) / 255.0f));
    return buffer;
}

std::vector<uint32_t> ReadPixels(sdm_cPixelsDx& pixels)
{
    std::vector<uint32_t> values;
    const uint8_t* bits = static_cast<const uint8_t*>(pixels.drawBegin());
    if (!bits) return values;
    for (unsigned y = 0; y < pixels.getHeight(); ++y)
        for (unsigned x = 0; x < pixels.getWidth(); ++x) {
            // Rows are found by the pitch in bytes, which may exceed the width times the pixel
            // size.
            const uint8_t* row = bits + size_t(y) * pixels.getPitch();
            values.push_back(pixels.getBitsPerPixel() == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                            : reinterpret_cast<const uint32_t*>(row)[x]);
        }
    pixels.drawEnd();
    return values;
}

uint32_t ReadPixel(sdm_cPixelsDx& pixels, unsigned x, unsigned y)
{
    // Reads the whole buffer for one value: in a width of 64, (3, 2) is entry 2 * 64 + 3 = 131.
    // Neither the position nor an empty result is checked, so direct access must work and (x, y)
    // must lie inside.
    return ReadPixels(pixels)[size_t(y) * pixels.getWidth() + x];
}

std::string MapFixture(const std::string& name) { return TestDataPath("mapeditor/" + name); }
