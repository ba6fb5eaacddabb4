#pragma once
// The Maps page with its two canvases on a display bound to a window without a screen, so that
// every paint draws into a real viewport and presents it: the tests drive the canvases with Qt
// Test's mouse and keys and read what they show from the viewports' pixels.
#include "app/maps/current_tiles_view.h"
#include "app/maps/layers_view.h"
#include "app/maps/main_view_map.h"
#include "display/display_dx.h"
#include "display/drawing_context.h"
#include "display/offscreen_host_window.h"
#include "display/picture.h"
#include "display/viewport_dx.h"
#include "history/workspace_history.h"
#include "mapeditor/map_brush.h"
#include "mapeditor/map_layer.h"
#include "mapeditor/map_layer_registry.h"
#include "mapeditor/map_selection.h"
#include "mapeditor/tile_set.h"
#include "mapeditor/tile_set_registry.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/app/maps/map_editor_state.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the canvases show, as pictures to compare.
namespace CanvasPictures {

// The viewport's pixels as the canvas last drew them (a null image without a viewport).
inline QImage ViewportImage(const CTileCanvasView& view)
{
    sdm_cViewportDx* viewport = view.GetViewport();
    if (!viewport || !viewport->pixels().m_pddSurface) return QImage();
    return sdm_cDrawingContext::Wrap(*viewport->pixels().m_pddSurface).convertToFormat(QImage::Format_RGB32);
}

// The canvas paints now; what its viewport holds afterwards.
inline QImage Shown(CTileCanvasView& view)
{
    QCoreApplication::sendPostedEvents();
    view.repaint();
    return ViewportImage(view);
}

// Pixel (x, y) of tile set index's picture as the screen shows it.
inline QRgb TilePixel(int32_t index, int x, int y)
{
    const sdm_cPicture picture = GetTileSet(index)->getPicture();
    const uint32_t colour = picture.palette[picture.pixels[y * picture.pitch + x]];
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// Pixel (i, j) of the 8x8 block a cell shows, mirrored as the cell says.
inline QRgb CellPixel(const CMapCell& cell, int i, int j)
{
    const int x = cell.MirrorX() ? 7 - i : i;
    const int y = cell.MirrorY() ? 7 - j : j;
    return TilePixel(int32_t(cell.TileSetIndex()), int(cell.SourceX()) + x, int(cell.SourceY()) + y);
}

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kCheckerA = 0xFF333333;
constexpr QRgb kCheckerB = 0xFF666666;
constexpr QRgb kGrid = 0xFF444444;
constexpr QRgb kMagenta = 0xFFFF00FF;

} // namespace CanvasPictures

class CanvasFixture : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        EmptyMapEditorState();
        GetWorkspaceHistory().RemoveAll();
        page = std::make_unique<CAnsweringMapPage>();
        // The tiles view gets 365 x 600 pixels at x 185, the map view 440 x 600 at x 560.
        page->resize(1000, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // The display's window covers the page on the screen.
        const QPoint corner = page->mapToGlobal(QPoint(0, 0));
        window.SetClientRect(sdm_sRect{corner.x(), corner.y(), corner.x() + page->width(), corner.y() + page->height()});
        ASSERT_TRUE(display.attach(&window));
        QCoreApplication::sendPostedEvents();
    }
    void TearDown() override
    {
        if (page) QTest::mouseRelease(&Map(), Qt::LeftButton); // no button stays down for the next test
        GetWorkspaceHistory().RemoveAll();
        page.reset();
        QCoreApplication::sendPostedEvents();
        EmptyMapEditorState();
    }

    CLayersView& Map() const { return *static_cast<CLayersView*>(page->GetPane(CMainViewMap::kLayersView)); }
    CCurrentTilesView& Tiles() const
    {
        return *static_cast<CCurrentTilesView*>(page->GetPane(CMainViewMap::kCurrentTilesView));
    }

    // Imports a picture of tests/data and delivers the page's notices.
    void Import(const std::string& relative)
    {
        ASSERT_TRUE(page->ImportTiles(TestDataPath(relative).c_str()));
        QCoreApplication::sendPostedEvents();
    }
    // A layer of width x height blocks whose cell (c, l) is block pick(c, l) of the 16-block-wide
    // tiles128 picture (-1: empty), selected so that the map view shows it alone.
    CMapLayer* MakeLayer(const std::string& name, int width, int height, const std::function<int(int, int)>& pick)
    {
        CMapLayer* layer = page->CreateNewLayer(name, LayerSize{width, height});
        if (!layer) return nullptr;
        for (int l = 0; l < height; ++l)
            for (int c = 0; c < width; ++c)
                if (const int block = pick(c, l); block >= 0)
                    layer->SetCell(c, l, CMapCell::Block(0, uint32_t(block % 16 * 8), uint32_t(block / 16 * 8)));
        QCoreApplication::sendPostedEvents();
        return layer;
    }

    // The mouse as the user moves it: hovering (no button), dragging with a button through points.
    static void Hover(QWidget& view, QPoint at) { QTest::mouseMove(&view, at); }
    static void Drag(QWidget& view, Qt::MouseButton button, const std::vector<QPoint>& path,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Hover(view, path.front());
        QTest::mousePress(&view, button, modifiers, path.front());
        for (size_t i = 1; i < path.size(); ++i) QTest::mouseMove(&view, path[i]);
        QTest::mouseRelease(&view, button, modifiers, path.back());
        QCoreApplication::sendPostedEvents();
    }
    static void Key(QWidget& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, key, modifiers);
        QCoreApplication::sendPostedEvents();
    }

    // The popup menu a right click at a point opens, with the texts, enabled and checked states of
    // its items; chooses the item with text `choose` (none when empty) and closes the menu.
    struct MenuItem
    {
        QString text;
        bool enabled;
        bool checked;
        bool operator==(const MenuItem&) const = default;
    };
    static std::vector<MenuItem> RightClick(QWidget& view, QPoint at, const QString& choose = QString())
    {
        Hover(view, at);
        QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, at);
        std::vector<MenuItem> items;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return items;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            items.push_back({action->text(), action->isEnabled(), action->isChecked()});
            if (action->text() == choose) chosen = action;
        }
        menu->close();
        if (chosen) chosen->trigger();
        QCoreApplication::sendPostedEvents();
        return items;
    }

    static int32_t HistoryCount() { return GetWorkspaceHistory().Count(); }

    sdm_cOffscreenHostWindow window;
    sdm_cDisplayDx display{2, nullptr, false};
    std::unique_ptr<CAnsweringMapPage> page;
};
