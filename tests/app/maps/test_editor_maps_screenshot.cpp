// Produces the README's picture of the editor: the main window offscreen at 1280 x 800 on the Maps
// page, with a real tile picture imported (tests/data/tiles/landscape.pcx), two layers painted with
// brushes captured from it, a map stacking them, selected so that the map view shows it, and the
// pointer over the map carrying a brush. The picture is written to
// <build directory>/docs/editor-maps.png.
//
// To regenerate docs/editor-maps.png:
//   cmake --build <build directory> --target app_tests
//   (cd <build directory> && ctest -R EditorMapsScreenshotTest)
//   cp <build directory>/docs/editor-maps.png docs/editor-maps.png
#include "tests/app/editor_fixture.h"

#include "display/picture.h"
#include "mapeditor/apply_brush_command.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_field.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

class EditorMapsScreenshotTest : public EditorFixture
{
protected:
    // Makes the brush the blocks of the tile picture between pixels (x1, y1) and (x2, y2), as a
    // rectangle dragged in the current tiles view does.
    static void CaptureBrush(int x1, int y1, int x2, int y2)
    {
        SelectBrush(0);
        ASSERT_TRUE(g_currentBrush->FillFromTileSet(g_currentTileSet, x1, y1, x2, y2));
    }

    // One stroke of the mouse: the brush stamped at each cell, its empty cells leaving the layer's
    // alone, then recorded as one undo step holding the layer as painted.
    void Stroke(const char* layerName, const std::vector<QPoint>& cells)
    {
        CMapLayer* layer = FindMapLayer(layerName);
        ASSERT_NE(nullptr, layer);
        for (const QPoint& cell : cells) ASSERT_TRUE(layer->Paste(g_currentBrush, cell.x(), cell.y(), 0, 0, -1, -1, true));
        ASSERT_EQ(1, GetWorkspaceHistory().Do(new CApplyBrushCommand(page, layerName, 1), 1));
    }

    // The colour the map shows at pixel (3, 3) of cell (column, line): that pixel of the block of
    // the uppermost layer that has one there.
    static QRgb ColourInCell(const std::vector<const char*>& layersTopDown, int column, int line)
    {
        const sdm_cPicture picture = GetTileSet(0)->getPicture();
        for (const char* name : layersTopDown) {
            const CMapCell cell = FindMapLayer(name)->GetCell(column, line);
            if (cell.IsEmpty()) continue;
            const uint32_t colour = picture.palette[picture.pixels[(int(cell.SourceY()) + 3) * picture.pitch + int(cell.SourceX()) + 3]];
            return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
        }
        return qRgb(0, 0, 0);
    }
};

TEST_F(EditorMapsScreenshotTest, TheMapsPageShowsAPaintedMap)
{
    // A real tile picture of eight 64 x 64 tiles (8 x 8 blocks each): bricks, grass, water, stone
    // on the first row; the wizard, the rose, sand and the logo on the second.
    ASSERT_TRUE(page->ImportTiles(TestDataPath("tiles/landscape.pcx").c_str()));
    page->SelectTileSet(0);
    auto captureTile = [this](int column, int row) { CaptureBrush(64 * column, 64 * row, 64 * column + 64, 64 * row + 64); };

    // The ground: grass laid row by row, one stroke per row, then a river of water with sandy
    // banks winding across it and a stone road.
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Ground"), LayerSize{72, 90}));
    captureTile(1, 0);
    for (int line = 0; line < 90; line += 8) {
        std::vector<QPoint> row;
        for (int column = 0; column < 72; column += 8) row.emplace_back(column, line);
        Stroke("Ground", row);
    }
    std::vector<QPoint> river, banks;
    for (int step = 0; step < 12; ++step) {
        const QPoint at(step * 6, 30 + int(8 * std::sin(step * 0.8)));
        river.push_back(at);
        banks.push_back(at + QPoint(0, 8));
    }
    captureTile(2, 1);
    Stroke("Ground", banks);
    captureTile(2, 0);
    Stroke("Ground", river);
    captureTile(3, 0);
    std::vector<QPoint> road;
    for (int line = 44; line < 90; line += 8) road.emplace_back(40, line);
    Stroke("Ground", road);

    // A second layer laid over the ground by the map: a brick wall, the wizard and the logo.
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Props"), LayerSize{72, 90}));
    captureTile(0, 0);
    Stroke("Props", {{8, 4}, {16, 4}, {24, 4}});
    captureTile(0, 1);
    Stroke("Props", {{12, 60}});
    captureTile(3, 1);
    Stroke("Props", {{56, 62}});

    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Props"), 0);
    ASSERT_TRUE(world->SetActiveEntry(0, 1));
    page->SelectMap(0);
    // The rose is the brush in hand.
    captureTile(1, 1);

    frame->resize(1280, 800);
    QCoreApplication::processEvents();
    QWidget* view = page->GetPane(CMainViewMap::kLayersView);
    // The pointer rests over the map, right of the checked cells: the brush follows it.
    QTest::mouseMove(view, QPoint(400, 300));
    QCoreApplication::processEvents();
    const QPixmap shot = frame->grab();
    ASSERT_EQ(QSize(1280, 800), shot.size());
    const QString directory = QStringLiteral(QM_BINARY_DIR "/docs");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString file = directory + QStringLiteral("/editor-maps.png");
    ASSERT_TRUE(shot.save(file, "PNG"));
    const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(QSize(1280, 800), picture.size());

    // The map view's part of the picture shows the painted cells, not black.
    const QRect area(view->mapTo(frame.get(), QPoint(0, 0)), view->size());
    ASSERT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(area));
    ASSERT_GT(area.width(), 400);
    ASSERT_GT(area.height(), 400);
    struct Cell
    {
        int column;
        int line;
    };
    const Cell cells[] = {{2, 50}, {10, 5}, {20, 33}, {3, 30}, {30, 12}, {14, 62}, {42, 50}};
    int checked = 0;
    for (const Cell& c : cells) {
        const QPoint at = area.topLeft() + QPoint(c.column * 8 + 3, c.line * 8 + 3);
        if (!area.contains(at)) continue;
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.line));
        const QRgb expected = ColourInCell({"Props", "Ground"}, c.column, c.line);
        EXPECT_EQ(expected, picture.pixel(at)) << std::hex << expected << " " << picture.pixel(at);
        ++checked;
    }
    EXPECT_GE(checked, 5);
    int lit = 0;
    for (int y = area.top() + area.height() / 8; y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) lit += picture.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, area.width() * area.height() / 2); // the ground covers the pane
}

} // namespace
