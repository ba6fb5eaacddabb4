// Produces the README's picture of the editor: the main window offscreen at 1280 x 800 on the Maps
// page, with a real tile picture imported, two layers painted with brushes captured from it and a
// map stacking them, selected so that the map view shows it. The picture is written to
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
    ASSERT_TRUE(page->ImportTiles(TestDataPath("tiles/tiles128.pcx").c_str()));
    page->SelectTileSet(0);

    // The ground: 4 x 4 block brushes laid row by row, one stroke per row and a new brush every
    // few rows, then a band of a 3 x 3 brush drawn across it.
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Ground"), LayerSize{72, 90}));
    for (int line = 0; line < 90; line += 4) {
        const int zone = line / 24;
        CaptureBrush(32 * zone, 32 * zone, 32 * zone + 32, 32 * zone + 32);
        std::vector<QPoint> row;
        for (int column = 0; column < 72; column += 4) row.emplace_back(column, line);
        Stroke("Ground", row);
    }
    CaptureBrush(64, 0, 88, 24);
    std::vector<QPoint> band;
    for (int step = 0; step < 40; ++step) band.emplace_back(4 + step * 2 - step / 3, 6 + step * 2);
    Stroke("Ground", band);

    // A second layer of scattered 4 x 2 pieces, laid over the ground by the map.
    ASSERT_NE(nullptr, page->CreateNewLayer(std::string("Props"), LayerSize{72, 90}));
    CaptureBrush(96, 112, 128, 128);
    std::vector<QPoint> props;
    for (int i = 0; i < 30; ++i) props.emplace_back((i * 37) % 66, 3 + (i * 23) % 84);
    Stroke("Props", props);

    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Props"), 0);
    ASSERT_TRUE(world->SetActiveEntry(0, 0));
    page->SelectMap(0);
    SelectBrush(-1);

    frame->resize(1280, 800);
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
    QWidget* view = page->GetPane(CMainViewMap::kLayersView);
    const QRect area(view->mapTo(frame.get(), QPoint(0, 0)), view->size());
    ASSERT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(area));
    ASSERT_GT(area.width(), 400);
    ASSERT_GT(area.height(), 400);
    struct Cell
    {
        int column;
        int line;
    };
    const Cell cells[] = {{2, 5}, {9, 16}, {20, 33}, {41, 7}, {50, 48}, {66, 60}, {12, 70}};
    int checked = 0;
    for (const Cell& c : cells) {
        const QPoint at = area.topLeft() + QPoint(c.column * 8 + 3, c.line * 8 + 3);
        if (!area.contains(at)) continue;
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.line));
        const QRgb expected = ColourInCell({"Props", "Ground"}, c.column, c.line);
        EXPECT_NE(qRgb(0, 0, 0), expected);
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
