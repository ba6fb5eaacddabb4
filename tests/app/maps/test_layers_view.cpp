// The map view ("LayersView"): what it shows of the selected layer or map, and every edit the user
// makes in it with the mouse and the keys: strokes, cut and clear rectangles, brushes captured from
// the layer, lines and columns inserted and deleted under the pointer, the canvas size, the modes.
#include "tests/app/maps/canvas_fixture.h"

#include "tests/app/paint_counter.h"
#include "tests/app/paint_regions.h"

#include "app/maps/canvas_size_dialog.h"
#include "app/maps/current_map_tree_view.h"
#include "foundation/string_table.h"
#include "mapeditor/map_field.h"
#include "mapeditor/tile_map.h"
#include "mapeditor/tile_map_registry.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {

using namespace CanvasPictures;

// A layer placed in the picture: its cells from offset (pixels) on.
struct Placed
{
    std::string layer;
    QPoint offset;
};

class LayersViewTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        Import("tiles/tiles128.pcx");
    }

    // What the view should show at client pixel (x, y): the uppermost non-black pixel of the layers
    // (given top down) at that point of the map, else the checkerboard over the map's area
    // (mapSize blocks), its cells on the map's blocks, else black.
    QRgb Expected(const std::vector<Placed>& topDown, QSize mapSize, int x, int y) const
    {
        const double zoom = Map().GetZoom();
        const QPoint scroll = Map().GetScrollPosition();
        // Nearest pixel: client pixel i shows map pixel floor((i + 0.5) / zoom).
        const int mx = int(std::floor((x + scroll.x() + 0.5) / zoom));
        const int my = int(std::floor((y + scroll.y() + 0.5) / zoom));
        for (const Placed& p : topDown) {
            const CMapLayer* layer = FindMapLayer(p.layer.c_str());
            const int lx = mx - p.offset.x(), ly = my - p.offset.y();
            if (lx < 0 || ly < 0) continue;
            const CMapCell cell = layer->GetCell(lx / 8, ly / 8);
            if (cell.IsEmpty()) continue;
            const QRgb colour = CellPixel(cell, lx % 8, ly % 8);
            if (colour != kBlack) return colour;
        }
        const int side = int(8 * zoom);
        const QRect view = Map().ViewRect();
        int w = int(mapSize.width() * 8 * zoom), h = int(mapSize.height() * 8 * zoom);
        if (view.width() < w) w = std::min(w - scroll.x(), view.width() - 1);
        if (view.height() < h) h = std::min(h - scroll.y(), view.height() - 1);
        if (x >= w || y >= h) return kBlack;
        return ((x + scroll.x()) / side + (y + scroll.y()) / side) % 2 == 0 ? kCheckerA : kCheckerB;
    }

    // Compares the view below its title with the expected picture.
    void ExpectShows(const std::vector<Placed>& topDown, QSize mapSize, const std::string& what)
    {
        PointerAway();
        const QImage shown = Shown(Map());
        const QRect view = Map().ViewRect();
        int wrong = 0;
        for (int y = 24; y < view.height(); y += 3)
            for (int x = 0; x < view.width(); x += 3) {
                const QRgb expected = Expected(topDown, mapSize, x, y);
                if (shown.pixel(x, y) != expected && ++wrong <= 4)
                    ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << std::hex << shown.pixel(x, y)
                                  << ", expected " << expected;
            }
    }

    // The title as the view writes it: white on an opaque black box at the top-left corner.
    QImage TitleBox(const QString& title) const
    {
        const QFontMetrics metrics(Map().font());
        QImage box(metrics.horizontalAdvance(title) + 4, metrics.height() + 2, QImage::Format_RGB32);
        box.fill(Qt::black);
        QPainter painter(&box);
        painter.setFont(Map().font());
        painter.setPen(Qt::white);
        painter.drawText(box.rect().adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter, title);
        return box;
    }
    bool ShowsTitle(const QString& title)
    {
        PointerAway();
        const QImage box = TitleBox(title);
        return Shown(Map()).copy(QRect(QPoint(1, 1), box.size())) == box;
    }

    // The pointer leaves the view: no cursor frame or brush preview is drawn.
    void PointerAway()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&Map(), &leave);
    }

    // Captures the blocks of the tile picture between pixels (x1, y1) and (x2, y2) into the brush
    // by dragging over them in the current tiles view at zoom 1.
    void CaptureBrush(int x1, int y1, int x2, int y2)
    {
        Tiles().SetZoom(1.0f);
        Drag(Tiles(), Qt::LeftButton, {{x1 + 1, y1 + 1}, {x2 - 1, y2 - 1}});
        ASSERT_NE(nullptr, g_currentBrush);
    }

    static std::string CommandName(int32_t index)
    {
        const CEditCommand* command = GetWorkspaceHistory().CommandAt(index);
        return command ? command->GetName() : std::string();
    }
};

TEST_F(LayersViewTest, ItShowsTheLayerOrTheMapSelectedLastAndNamesIt)
{
    // Every block has a black last column and line, so stacked layers show through each other.
    ASSERT_NE(nullptr, MakeLayer("Ground", 60, 80, [](int c, int l) { return (c + 3 * l) % 40; }));
    ASSERT_NE(nullptr, MakeLayer("Hidden", 4, 4, [](int, int) { return 200; }));
    ASSERT_NE(nullptr, MakeLayer("Top", 5, 3, [](int c, int l) { return c == l ? -1 : 100 + c + 16 * l; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 16, "Ground"), 0);
    ASSERT_GE(world->GetField(0)->AddEntry(false, 8, 16, "Hidden"), 0);     // not visible: not drawn
    ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "NoSuchLayer"), 0); // names nothing: skipped
    auto* upper = new CMapField;
    ASSERT_TRUE(world->AppendField(upper, true));
    ASSERT_GE(upper->AddEntry(true, 20, 36, "Top"), 0); // a later field lies over the earlier ones
    ASSERT_TRUE(world->SetActiveEntry(0, 0));
    const std::vector<Placed> worldPicture = {{"Top", {20, 36}}, {"Ground", {0, 16}}};
    const QSize worldSize(60, 82); // 16 pixels down: two blocks more

    struct Step
    {
        const char* what;
        std::function<void()> act;
        QString title;
        std::vector<Placed> picture;
        QSize size;
    };
    const int top = FindMapLayerIndex("Top");
    const Step steps[] = {
        {"nothing", [&] { page->SelectLayer(-1); }, "Map and Layers view", {}, {0, 0}},
        {"the map", [&] { page->SelectMap(0); }, "Ground", worldPicture, worldSize},
        {"zoomed in and scrolled",
         [&] {
             Map().SetZoom(2.0f);
             Map().HorizontalBar()->setValue(48);
             Map().VerticalBar()->setValue(96);
         },
         "Ground", worldPicture, worldSize},
        {"zoomed out", [&] { Map().SetZoom(0.5f); }, "Ground", worldPicture, worldSize},
        {"a layer alone", [&] { Map().SetZoom(1.0f); page->SelectLayer(top); }, "Top", {{"Top", {}}}, {5, 3}},
        {"no layer", [&] { page->SelectLayer(7); }, "Map and Layers view", {}, {0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::sendPostedEvents();
        ExpectShows(step.picture, step.size, step.what);
        EXPECT_TRUE(ShowsTitle(step.title));
    }
    EXPECT_TRUE(messages.Messages().empty());

    // A map whose active entry names no layer shows no title: the board shows at the corner.
    world->SetActiveEntry(0, 2);
    page->SelectMap(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ShowsTitle("Ground"));
    EXPECT_EQ(kCheckerA, Shown(Map()).pixel(1, 1));
}

TEST_F(LayersViewTest, TheNoticesOfThePageChangeWhatItShows)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 6, 5, [](int c, int) { return c; }));
    ASSERT_NE(nullptr, MakeLayer("Sky", 3, 9, [](int, int) { return 7; }));
    ASSERT_NE(nullptr, page->CreateNewMap(std::string("World")));
    ASSERT_GE(GetTileMap(0)->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        QSize content; // unzoomed pixels
        const CTileMap* shown;
    };
    const Step steps[] = {
        {"layer selected", [&] { page->SelectLayer(1); }, {24, 72}, nullptr},
        {"map selected", [&] { page->SelectMap(0); }, {48, 40}, GetTileMap(0)},
        {"no map: the size stays", [&] { page->SelectMap(-1); }, {48, 40}, nullptr},
        {"a layer's size changed", [&] { page->NotifyLayerChanged(1); }, {24, 72}, nullptr},
        {"no layer", [&] { page->SelectLayer(-1); }, {0, 0}, nullptr},
    };
    CPaintCounter counter;
    Map().installEventFilter(&counter);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QCoreApplication::processEvents();
        counter.paints = 0;
        step.act();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(step.content, Map().GetContentSize());
        if (step.shown) {
            EXPECT_EQ(step.shown, Map().GetShownMap());
        }
        QCoreApplication::processEvents();
        EXPECT_GE(counter.paints, 1); // and it repainted
    }
    Map().removeEventFilter(&counter);
    EXPECT_EQ(nullptr, Map().GetShownMap());

    // A renamed layer keeps showing alone under its new name.
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();
    const CStringBuf names[2] = {CStringBuf("Ground"), CStringBuf("Floor")};
    ASSERT_TRUE(FindMapLayer("Ground")->SetName("Floor"));
    page->NotifyLayerName(0, names);
    EXPECT_TRUE(ShowsTitle("Floor"));
    ExpectShows({{"Floor", {}}}, {6, 5}, "renamed");
}

TEST_F(LayersViewTest, AnEntryDraggedInTheCurrentMapTreeShowsTheMapInItsNewOrderAtOnce)
{
    // Top covers the left half of Ground; dragging Top's entry before Ground's puts Ground on top.
    // Whether the map was shown or a layer alone was (chosen in the layers tree), the view shows
    // the map in its new order right after the release, without a click.
    ASSERT_NE(nullptr, MakeLayer("Ground", 10, 10, [](int c, int l) { return 20 + (c + l) % 8; }));
    ASSERT_NE(nullptr, MakeLayer("Top", 10, 10, [](int c, int) { return c < 5 ? 100 + c : -1; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    CCurrentMapTreeView& tree = *page->CurrentMapTree();
    struct Case
    {
        const char* what;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"the map shown", [] {}},
        {"a layer shown alone", [this] { page->SelectLayer(FindMapLayerIndex("Top")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (world->GetField(0)->GetEntryCount() > 0) world->GetField(0)->RemoveEntry(0);
        ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Ground"), 0);
        ASSERT_GE(world->GetField(0)->AddEntry(true, 0, 0, "Top"), 0);
        page->SelectMap(0);
        QCoreApplication::sendPostedEvents();
        ExpectShows({{"Top", {}}, {"Ground", {}}}, {10, 10}, "before");
        c.before();
        QCoreApplication::sendPostedEvents();

        const QTreeWidgetItem* field = tree.RootItem()->child(0);
        const QPoint from = tree.LabelRect(field->child(1)).center();
        const QPoint onto = tree.LabelRect(field->child(0)).center();
        QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (onto - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(tree.viewport()->mapToGlobal(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree.viewport(), &move);
        }
        QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::NoModifier, onto);
        QCoreApplication::sendPostedEvents();

        EXPECT_STREQ("Top", world->GetField(0)->GetEntry(0)->GetLayerName());
        EXPECT_EQ(world, Map().GetShownMap());
        ExpectShows({{"Ground", {}}, {"Top", {}}}, {10, 10}, "after");
    }
}

TEST_F(LayersViewTest, AStrokeStampsTheBrushWhereThePointerLeadsItByItsGripAndIsOneUndoStep)
{
    struct Case
    {
        const char* what;
        float zoom;
        int tileSize;
        int grip;
        std::vector<QPoint> path;
        std::vector<QPoint> stamps; // the brush's top-left cell at each
    };
    const Case cases[] = {
        {"centre grip, along a line", 1.0f, 8, kBrushGripCenter, {{40, 40}, {56, 40}, {57, 41}}, {{4, 4}, {6, 4}}},
        {"top-left grip at zoom 2 on 16-pixel squares", 2.0f, 16, kBrushGripTopLeft, {{70, 40}}, {{4, 2}}},
        {"bottom-right grip", 1.0f, 8, kBrushGripBottomRight, {{40, 40}}, {{3, 3}}},
        {"left of the layer: toward zero", 1.0f, 8, kBrushGripCenter, {{2, 30}}, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_tileSize = c.tileSize;
        g_brushGrip = c.grip;
        ASSERT_NE(nullptr, MakeLayer(c.what, 20, 20, [](int, int) { return -1; }));
        page->SelectLayer(GetMapLayerCount() - 1);
        QCoreApplication::sendPostedEvents();
        Map().SetZoom(c.zoom);
        CaptureBrush(0, 0, 16, 16); // 2 x 2 blocks
        const int32_t before = HistoryCount();
        Drag(Map(), Qt::LeftButton, c.path);
        EXPECT_EQ(before + 1, HistoryCount());
        EXPECT_EQ("MapEditor : Apply brush onto current map layer", CommandName(HistoryCount() - 1));
        const CMapLayer* layer = FindMapLayer(c.what);
        for (int l = 0; l < 20; ++l)
            for (int col = 0; col < 20; ++col) {
                CMapCell expected = CMapCell::Empty();
                for (const QPoint& s : c.stamps)
                    if (col >= s.x() && col < s.x() + 2 && l >= s.y() && l < s.y() + 2)
                        expected = CMapCell::Block(0, uint32_t((col - s.x()) * 8), uint32_t((l - s.y()) * 8));
                EXPECT_EQ(expected, layer->GetCell(col, l)) << col << ", " << l;
            }
    }
    g_brushGrip = kBrushGripCenter;
}

TEST_F(LayersViewTest, StrokesUndoAndRedoOneAtATimeInTheOrderTheyWerePainted)
{
    // A drag, then a click elsewhere: each is one undo step, and every undo and redo gives back
    // exactly the cells the layer held at that step.
    ASSERT_NE(nullptr, MakeLayer("Ground", 20, 20, [](int, int) { return -1; }));
    page->SelectLayer(GetMapLayerCount() - 1);
    QCoreApplication::sendPostedEvents();
    Map().SetZoom(1.0f);
    CaptureBrush(0, 0, 16, 16); // 2 x 2 blocks
    const CMapLayer* layer = FindMapLayer("Ground");
    auto cells = [layer] {
        std::vector<CMapCell> all;
        for (int l = 0; l < 20; ++l)
            for (int c = 0; c < 20; ++c) all.push_back(layer->GetCell(c, l));
        return all;
    };
    const std::vector<CMapCell> empty = cells();
    const int32_t before = HistoryCount();
    Drag(Map(), Qt::LeftButton, {{40, 40}, {56, 40}, {72, 40}});
    const std::vector<CMapCell> afterDrag = cells();
    Drag(Map(), Qt::LeftButton, {{40, 100}});
    const std::vector<CMapCell> afterClick = cells();
    ASSERT_EQ(before + 2, HistoryCount());
    ASSERT_NE(empty, afterDrag);
    ASSERT_NE(afterDrag, afterClick);

    struct Step
    {
        const char* what;
        bool undo;
        const std::vector<CMapCell>* expected;
    };
    const Step steps[] = {
        {"undo the click", true, &afterDrag},  {"undo the drag", true, &empty},
        {"redo the drag", false, &afterDrag},  {"redo the click", false, &afterClick},
        {"undo the click again", true, &afterDrag},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(1, step.undo ? GetWorkspaceHistory().Undo() : GetWorkspaceHistory().Redo());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(*step.expected == cells());
        ExpectShows({{"Ground", QPoint(0, 0)}}, QSize(20, 20), step.what);
    }
}

TEST_F(LayersViewTest, ThePreviewShowsTheBrushWhereAClickWouldStampIt)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 20, 20, [](int, int) { return -1; }));
    page->SelectLayer(0);
    CaptureBrush(16, 16, 32, 24); // 2 x 1 blocks
    Hover(Map(), {45, 50});       // centre grip: (45 - 8, 50 - 4) lands on (32, 40)
    QImage shown = Shown(Map());
    EXPECT_EQ(TilePixel(0, 16 + 2, 16 + 3), shown.pixel(32 + 2, 40 + 3));
    EXPECT_EQ(kCheckerA, shown.pixel(32 + 2, 40 + 8 + 3)); // below the brush: the board
    QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, {45, 50});
    EXPECT_EQ(CMapCell::Block(0, 16, 16), FindMapLayer("Ground")->GetCell(4, 5));
    EXPECT_EQ(CMapCell::Block(0, 24, 16), FindMapLayer("Ground")->GetCell(5, 5));
}

TEST_F(LayersViewTest, AtTheRightAndBottomEdgesThePreviewStaysOnTheCellsAClickStamps)
{
    // Scrolled to the end of a 100 x 100 layer by keys or bars, then zoomed, resized or given a new
    // tile size: the positions and their limits are whole steps, the last cells can still be
    // reached, and the cell a click stamps is drawn exactly where the preview showed the brush. (At
    // zoom 1 the limit used to be 382, the grid, frame and preview then lying 2 pixels off the cells.)
    auto toTheEnd = [this] {
        for (int i = 0; i < 200; ++i) {
            Key(Map(), Qt::Key_Right);
            Key(Map(), Qt::Key_Down);
        }
    };
    struct Case
    {
        const char* what;
        float zoom;
        int tileSize;
        std::function<void()> act;
        bool atTheEnd = true;
    };
    const Case cases[] = {
        {"arrow keys at zoom 1", 1.0f, 8, toTheEnd},
        {"arrow keys at zoom 4", 4.0f, 8, toTheEnd},
        {"arrow keys on 16-pixel squares at zoom 2", 2.0f, 16, toTheEnd},
        {"the bars to their ends",
         1.0f, 8,
         [this] {
             for (int i = 0; i < 200; ++i)
                 for (QScrollBar* bar : {Map().HorizontalBar(), Map().VerticalBar()})
                     bar->triggerAction(QAbstractSlider::SliderToMaximum);
         }},
        {"zoomed in at the end", 1.0f, 8, [&] { toTheEnd(); Map().SetZoom(2.0f); }, false},
        {"zoomed out at the end", 4.0f, 8, [&] { toTheEnd(); Map().SetZoom(2.0f); }},
        {"the pane resized at the end",
         1.0f, 8,
         [&] {
             toTheEnd();
             page->resize(page->width() + 7, page->height() + 5);
             QCoreApplication::sendPostedEvents();
         }},
        {"a larger tile size at the end",
         2.0f, 8,
         [&] {
             toTheEnd();
             page->SetTileSize(32);
             QCoreApplication::sendPostedEvents();
         }},
    };
    const QSize pageSize = page->size();
    g_brushGrip = kBrushGripTopLeft;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->resize(pageSize);
        page->SetTileSize(c.tileSize);
        ASSERT_NE(nullptr, MakeLayer("Ground", 100, 100, [](int col, int l) { return (col + l) % 40; }));
        page->SelectLayer(0);
        QCoreApplication::sendPostedEvents();
        Map().SetZoom(c.zoom);
        c.act();

        const int step = Map().Step();
        const QPoint position = Map().GetScrollPosition();
        const QPoint limit = Map().GetScrollLimit();
        if (c.atTheEnd) {
            EXPECT_EQ(limit, position);
        }
        EXPECT_EQ(QPoint(0, 0), QPoint(position.x() % step, position.y() % step));
        EXPECT_EQ(QPoint(0, 0), QPoint(limit.x() % step, limit.y() % step));
        const int zoomed = int(800 * Map().GetZoom());
        const QRect view = Map().ViewRect();
        EXPECT_GE(limit.x() + view.width(), zoomed);
        EXPECT_GE(limit.y() + view.height(), zoomed);

        // The pointer over the last tile-size square of the layer in the view, a one-block brush
        // under it.
        auto last = [step, zoomed](int scrolled, int length) {
            return std::min(zoomed - scrolled, length / step * step) - step / 2;
        };
        const QPoint pointer(last(position.x(), view.width()), last(position.y(), view.height()));
        const QPoint corner(pointer.x() / step * step, pointer.y() / step * step);
        SelectBrush(0);
        ASSERT_TRUE(g_currentBrush->Resize(1, 1, 0));
        ASSERT_TRUE(g_currentBrush->SetCell(0, 0, CMapCell::Block(0, 40, 56)));
        Hover(Map(), pointer);
        const QImage preview = Shown(Map());
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, pointer);
        PointerAway();
        const QImage stamped = Shown(Map());
        const int z = int(Map().GetZoom());
        int compared = 0;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const QRgb colour = TilePixel(0, 40 + i, 56 + j);
                if (colour == kBlack) continue; // black is transparent
                const QPoint at = corner + QPoint(i * z, j * z);
                EXPECT_EQ(colour, preview.pixel(at)) << "preview " << i << ", " << j;
                EXPECT_EQ(colour, stamped.pixel(at)) << "stamped " << i << ", " << j;
                ++compared;
            }
        EXPECT_GT(compared, 20);

        SelectBrush(-1);
        Map().HorizontalBar()->setValue(0);
        Map().VerticalBar()->setValue(0);
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
    }
    page->resize(pageSize);
    g_brushGrip = kBrushGripCenter;
}

TEST_F(LayersViewTest, EditsLandInTheActiveLayersCellUnderThePointerWhateverItsOffset)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 10, 10, [](int, int) { return -1; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_GE(world->GetField(0)->AddEntry(true, 20, 8, "Ground"), 0);
    page->SelectMap(0);
    QCoreApplication::sendPostedEvents();
    g_brushGrip = kBrushGripTopLeft;
    CaptureBrush(0, 0, 8, 8);
    Drag(Map(), Qt::LeftButton, {{44, 40}}); // map pixel (40, 40) is the layer's (20, 32): cell (2, 4)
    EXPECT_EQ(CMapCell::Block(0, 0, 0), FindMapLayer("Ground")->GetCell(2, 4));
    ExpectShows({{"Ground", {20, 8}}}, {12, 11}, "stamped"); // 20 pixels count as 2 blocks
    // The line under the pointer is the layer's line 4 too.
    Hover(Map(), {44, 40});
    EXPECT_EQ(QPoint(2, 4), Map().GetCursorCell());
    g_brushGrip = kBrushGripCenter;
}

TEST_F(LayersViewTest, CutModeCutsTheBlockIntoTheBrushAndClearModeEmptiesIt)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 8, 8, [](int c, int l) { return c + 16 * l; }));
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();

    Key(Map(), Qt::Key_F6);
    EXPECT_EQ(kModeCut, Map().GetMode());
    EXPECT_EQ(Qt::BitmapCursor, Map().cursor().shape());
    EXPECT_EQ(QPoint(4, 0), Map().cursor().hotSpot());
    const int32_t before = HistoryCount();
    Drag(Map(), Qt::LeftButton, {{9, 17}, {30, 38}}); // cells (1, 2) to (3, 4)
    const CMapLayer* ground = FindMapLayer("Ground");
    for (int l = 2; l < 5; ++l)
        for (int c = 1; c < 4; ++c) {
            EXPECT_TRUE(ground->GetCell(c, l).IsEmpty()) << c << ", " << l;
            EXPECT_EQ(CMapCell::Block(0, uint32_t(c * 8), uint32_t(l * 8)), g_currentBrush->GetCell(c - 1, l - 2));
        }
    EXPECT_EQ(CMapCell::Block(0, 0, 16), ground->GetCell(0, 2));
    EXPECT_EQ(Qt::CrossCursor, Map().cursor().shape()); // a brush to stamp: the cross
    ASSERT_EQ(before + 2, HistoryCount());
    EXPECT_EQ("MapEditor : Cut layer portion", CommandName(before));
    EXPECT_EQ("MapEditor : Apply brush onto current map layer", CommandName(before + 1));

    // Clear mode drops the brush; a click with a brush (from the tiles) does nothing, a drag without
    // one empties the blocks it covers.
    Key(Map(), Qt::Key_F7);
    EXPECT_EQ(nullptr, g_currentBrush);
    EXPECT_EQ(QPoint(3, 3), Map().cursor().hotSpot());
    CaptureBrush(0, 0, 8, 8);
    const int32_t beforeClear = HistoryCount();
    Drag(Map(), Qt::LeftButton, {{3, 3}});
    EXPECT_EQ(CMapCell::Block(0, 0, 0), ground->GetCell(0, 0));
    EXPECT_EQ(beforeClear, HistoryCount());
    SelectBrush(-1);
    Drag(Map(), Qt::LeftButton, {{50, 60}, {41, 57}}); // cells (5, 7) and (6, 7)
    EXPECT_TRUE(ground->GetCell(5, 7).IsEmpty());
    EXPECT_TRUE(ground->GetCell(6, 7).IsEmpty());
    EXPECT_EQ(CMapCell::Block(0, 7 * 8, 7 * 8), ground->GetCell(7, 7));
    EXPECT_EQ("MapEditor : Clear layer portion", CommandName(HistoryCount() - 1));
    // A rectangle off the layer changes nothing and records nothing.
    const int32_t afterClear = HistoryCount();
    Drag(Map(), Qt::LeftButton, {{300, 300}, {310, 310}});
    EXPECT_EQ(afterClear, HistoryCount());
    EXPECT_EQ(nullptr, g_currentBrush);
}

TEST_F(LayersViewTest, APaintModeRectangleCopiesTheBlockIntoTheBrushEmptyCellsIncluded)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 8, 8, [](int c, int l) { return c == 2 && l == 1 ? -1 : c + 16 * l; }));
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();
    CaptureBrush(64, 64, 96, 96); // a 4 x 4 brush of other blocks, to be replaced whole
    SelectBrush(-1);
    SelectBrush(0);
    ASSERT_TRUE(g_currentBrush->Resize(4, 4, 0));
    ASSERT_TRUE(g_currentBrush->FillFromTileSet(GetTileSet(0), 64, 64, 96, 96));
    SelectBrush(-1); // a left press without a brush draws a rectangle
    Drag(Map(), Qt::LeftButton, {{9, 1}, {20, 12}}); // cells (1, 0) to (2, 1)
    ASSERT_NE(nullptr, g_currentBrush);
    EXPECT_EQ(QSize(2, 2), QSize(g_currentBrush->GetWidth(), g_currentBrush->GetHeight()));
    EXPECT_EQ(CMapCell::Block(0, 8, 0), g_currentBrush->GetCell(0, 0));
    EXPECT_EQ(CMapCell::Block(0, 8, 8), g_currentBrush->GetCell(0, 1));
    EXPECT_TRUE(g_currentBrush->GetCell(1, 1).IsEmpty());
    EXPECT_EQ(0, HistoryCount() - GetWorkspaceHistory().Count()); // capturing records nothing
}

TEST_F(LayersViewTest, CAndLInsertAndDeleteTheColumnAndLineUnderThePointer)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint pointer;
        QSize size;
        std::string command;
        QPoint movedCell; // where the cell that was at (3, 2) is now; (-1, -1): it was deleted
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::NoModifier, {26, 20}, {7, 5}, "MapEditor : Insert new column in layer", {4, 2}},
        {Qt::Key_C, Qt::ShiftModifier, {26, 20}, {5, 5}, "MapEditor : Delete Column in layer", {-1, -1}},
        {Qt::Key_L, Qt::NoModifier, {26, 20}, {6, 6}, "MapEditor : Insert new line in layer", {3, 3}},
        {Qt::Key_L, Qt::ShiftModifier, {26, 20}, {6, 4}, "MapEditor : Delete line in layer", {-1, -1}},
        {Qt::Key_C, Qt::NoModifier, {100, 20}, {6, 5}, "", {3, 2}}, // off the layer: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.pointer.x()));
        ASSERT_NE(nullptr, MakeLayer("Ground", 6, 5, [](int col, int l) { return col + 16 * l; }));
        page->SelectLayer(0);
        QCoreApplication::sendPostedEvents();
        const int32_t before = HistoryCount();
        Hover(Map(), c.pointer);
        Key(Map(), c.key, c.modifiers);
        const CMapLayer* ground = FindMapLayer("Ground");
        EXPECT_EQ(c.size, QSize(ground->GetWidth(), ground->GetHeight()));
        EXPECT_EQ(c.command, CommandName(before));
        if (c.movedCell.x() >= 0) {
            EXPECT_EQ(CMapCell::Block(0, 24, 16), ground->GetCell(c.movedCell.x(), c.movedCell.y()));
        }
        EXPECT_EQ(QSize(ground->GetWidth() * 8, ground->GetHeight() * 8), Map().GetContentSize());
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
    }
}

TEST_F(LayersViewTest, LetterKeysWithCtrlOrAltAreShortcutsAndEditNothing)
{
    // Only the plain letters and the Shift forms of C and L act; Ctrl+C over the view used to
    // insert a column.
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QSize size; // of the 6 x 5 layer afterwards
        bool gridOn;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::NoModifier, {7, 5}, false},
        {Qt::Key_C, Qt::ShiftModifier, {5, 5}, false},
        {Qt::Key_C, Qt::ControlModifier, {6, 5}, false},
        {Qt::Key_C, Qt::AltModifier, {6, 5}, false},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {6, 5}, false},
        {Qt::Key_C, Qt::MetaModifier, {6, 5}, false},
        {Qt::Key_L, Qt::NoModifier, {6, 6}, false},
        {Qt::Key_L, Qt::ShiftModifier, {6, 4}, false},
        {Qt::Key_L, Qt::ControlModifier, {6, 5}, false},
        {Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier, {6, 5}, false},
        {Qt::Key_G, Qt::NoModifier, {6, 5}, true},
        {Qt::Key_G, Qt::ShiftModifier, {6, 5}, false}, // G has no Shift form
        {Qt::Key_G, Qt::ControlModifier, {6, 5}, false},
        {Qt::Key_G, Qt::AltModifier, {6, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
        ASSERT_NE(nullptr, MakeLayer("Ground", 6, 5, [](int col, int l) { return col + 16 * l; }));
        page->SelectLayer(0);
        QCoreApplication::sendPostedEvents();
        const int32_t before = HistoryCount();
        const bool gridBefore = Map().IsGridOn();
        Hover(Map(), {26, 20}); // cell (3, 2)
        Key(Map(), c.key, c.modifiers);
        const CMapLayer* ground = FindMapLayer("Ground");
        EXPECT_EQ(c.size, QSize(ground->GetWidth(), ground->GetHeight()));
        EXPECT_EQ(c.size == QSize(6, 5) ? before : before + 1, HistoryCount());
        EXPECT_EQ(c.gridOn, Map().IsGridOn() != gridBefore);
        if (Map().IsGridOn()) Map().ToggleGrid();
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
    }
    // The tiles view shares the canvas keys: G toggles its grid only when pressed alone.
    Key(Tiles(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(Tiles().IsGridOn());
    Key(Tiles(), Qt::Key_G);
    EXPECT_TRUE(Tiles().IsGridOn());
}

TEST_F(LayersViewTest, TheCanvasSizeDialogResizesTheLayerAroundTheChosenAnchor)
{
    for (int anchor = 0; anchor < 9; ++anchor) {
        SCOPED_TRACE(anchor);
        ASSERT_NE(nullptr, MakeLayer("Ground", 2, 2, [](int c, int l) { return c + 16 * l; }));
        page->SelectLayer(0);
        QCoreApplication::sendPostedEvents();
        page->answers.push_back([anchor](QDialog& dialog) {
            EXPECT_EQ("2", FindControl<QLineEdit>(dialog, 1051)->text());
            FindControl<QLineEdit>(dialog, 1051)->setText("3");
            FindControl<QLineEdit>(dialog, 1052)->setText("4");
            FindControl<QPushButton>(dialog, CCanvasSizeDialog::kAnchorIds[size_t(anchor)])->setChecked(true);
            FindControl<QPushButton>(dialog, 1)->click();
            return dialog.result() == QDialog::Accepted;
        });
        ASSERT_TRUE(page->HandleCommand(kCmdChangeLayerSize));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(std::vector<QString>{"Canvas Size"}, page->dialogTitles);
        const CMapLayer* ground = FindMapLayer("Ground");
        ASSERT_EQ(QSize(3, 4), QSize(ground->GetWidth(), ground->GetHeight()));
        const QPoint shift(anchor % 3 == 0 ? 0 : anchor % 3 == 1 ? 0 : 1, anchor / 3 == 0 ? 0 : anchor / 3 == 1 ? 1 : 2);
        for (int l = 0; l < 2; ++l)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(CMapCell::Block(0, uint32_t(c * 8), uint32_t(l * 8)), ground->GetCell(c + shift.x(), l + shift.y()));
        EXPECT_EQ(QSize(24, 32), Map().GetContentSize());
        page->dialogTitles.clear();
        GetWorkspaceHistory().RemoveAll();
        RemoveAllMapLayers();
    }
}

TEST_F(LayersViewTest, ThePopupMenuOffersWhatTheClickPointAllows)
{
    using Item = CanvasFixture::MenuItem;
    auto menu = [](bool layer, bool overCell, int mode, bool grid) {
        return std::vector<Item>{
            {"Paint mode\tF5", layer, mode == 0},
            {"Cut mode\tF6", layer, mode == 1},
            {"Clear mode\tF7", layer, mode == 2},
            {"Change layer size...", layer, false},
            {"Insert line under cursor\tL", overCell, false},
            {"Insert column under cursor\tC", overCell, false},
            {"Delete line under cursor\tShift+L", overCell, false},
            {"Delete column under cursor\tShift+C", overCell, false},
            {"Create new layer...", true, false},
            {"Display Grid\tG", true, grid},
        };
    };
    EXPECT_EQ(menu(false, false, 0, false), RightClick(Map(), {20, 20}));
    ASSERT_NE(nullptr, MakeLayer("Ground", 4, 4, [](int c, int) { return c; }));
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(menu(true, false, 0, false), RightClick(Map(), {40, 20})); // right of the layer
    EXPECT_EQ(menu(true, true, 0, false), RightClick(Map(), {20, 20}, "Cut mode\tF6"));
    EXPECT_EQ(kModeCut, Map().GetMode());
    EXPECT_EQ(menu(true, true, 1, false), RightClick(Map(), {20, 20}, "Display Grid\tG"));
    EXPECT_EQ(menu(true, true, 1, true), RightClick(Map(), {10, 28}, "Insert column under cursor\tC"));
    EXPECT_EQ(5, FindMapLayer("Ground")->GetWidth());
    EXPECT_TRUE(FindMapLayer("Ground")->GetCell(1, 0).IsEmpty());
    RightClick(Map(), {10, 28}, "Create new layer...");
    EXPECT_EQ(std::vector<QString>{"Create new layer"}, page->dialogTitles);
}

TEST_F(LayersViewTest, TheModesFollowTheMapsMenuAndTheKeysAndEachChangeDropsTheBrush)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 4, 4, [](int c, int) { return c; }));
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();
    struct Step
    {
        std::function<void()> act;
        int mode;
        Qt::CursorShape shape;
    };
    const Step steps[] = {
        {[&] { page->HandleCommand(kCmdClearMode); }, kModeClear, Qt::BitmapCursor},
        {[&] { Key(Map(), Qt::Key_F6); }, kModeCut, Qt::BitmapCursor},
        {[&] { page->HandleCommand(kCmdPaintMode); }, kModePaint, Qt::CrossCursor},
        {[&] { Key(Map(), Qt::Key_F7); }, kModeClear, Qt::BitmapCursor},
        {[&] { Key(Map(), Qt::Key_F5); }, kModePaint, Qt::CrossCursor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        SelectBrush(0);
        step.act();
        EXPECT_EQ(step.mode, Map().GetMode());
        EXPECT_EQ(step.mode, page->GetMapViewMode());
        EXPECT_EQ(step.shape, Map().cursor().shape());
        EXPECT_EQ(nullptr, g_currentBrush);
        for (int command : {kCmdPaintMode, kCmdCutMode, kCmdClearMode}) {
            bool enabled = false, checked = false;
            ASSERT_TRUE(page->UpdateCommand(command, &enabled, &checked));
            EXPECT_TRUE(enabled);
            EXPECT_EQ(command == (step.mode == 0 ? kCmdPaintMode : step.mode == 1 ? kCmdCutMode : kCmdClearMode), checked);
        }
    }
    // The same mode again keeps the brush.
    SelectBrush(0);
    page->HandleCommand(kCmdPaintMode);
    EXPECT_NE(nullptr, g_currentBrush);
}

TEST_F(LayersViewTest, StampingWithoutALayerToPaintAsksForANewOne)
{
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    page->SelectMap(0);
    QCoreApplication::sendPostedEvents();
    CaptureBrush(0, 0, 8, 8);
    Drag(Map(), Qt::LeftButton, {{20, 20}}); // the dialogs are cancelled
    EXPECT_EQ(std::vector<QString>{"Create new layer"}, page->dialogTitles);
    EXPECT_EQ(0, GetMapLayerCount());
    EXPECT_EQ(0, world->GetField(0)->GetEntryCount());

    page->answers.push_back(TypeAndConfirm({{1050, "Fresh"}}));
    page->answers.push_back(TypeAndConfirm({{1051, "6"}, {1052, "6"}}));
    Drag(Map(), Qt::LeftButton, {{20, 20}});
    ASSERT_NE(nullptr, FindMapLayer("Fresh"));
    ASSERT_EQ(1, world->GetField(0)->GetEntryCount());
    EXPECT_STREQ("Fresh", world->GetField(0)->GetEntry(0)->GetLayerName());
}

TEST_F(LayersViewTest, TheWheelOverTheMapViewZoomsItAroundThePointer)
{
    ASSERT_NE(nullptr, MakeLayer("Ground", 100, 100, [](int c, int l) { return (c + l) % 200; }));
    page->SelectLayer(0);
    QCoreApplication::sendPostedEvents();
    const QPoint pointer(100, 80);
    QCursor::setPos(Map().mapToGlobal(pointer));
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(pointer), QPointF(Map().mapToGlobal(pointer)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&Map(), &event);
    };
    wheel(120);
    EXPECT_EQ(2.0f, Map().GetZoom());
    EXPECT_EQ(QPoint(96, 80), Map().GetScrollPosition()); // p + 2s, lowered to whole steps of 16
    wheel(-120);
    EXPECT_EQ(1.0f, Map().GetZoom());
    EXPECT_EQ(QPoint(0, 0), Map().GetScrollPosition());
}

// Where two pictures of one size first differ, or "" when they are the same.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return "the sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 0, 16).arg(b.pixel(x, y), 0, 16).toStdString();
    return "";
}

} // namespace

TEST_F(LayersViewTest, AStrokeRepaintsOnlyAroundTheBrushAndLeavesWhatAWholeRepaintShows)
{
    // Three layers, the upper two with holes, at offsets over the view's edges; the middle one active.
    ASSERT_NE(nullptr, MakeLayer("Low", 60, 40, [](int c, int l) { return (c * 7 + l * 3) % 64; }));
    ASSERT_NE(nullptr, MakeLayer("Mid", 50, 30, [](int c, int l) { return (c + l) % 3 ? -1 : (c * 5 + l) % 64; }));
    ASSERT_NE(nullptr, MakeLayer("High", 30, 30, [](int c, int l) { return (c * l) % 4 ? -1 : (c + 2 * l) % 64; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_EQ(0, world->GetField(0)->AddEntry(true, 0, 0, "Low"));
    ASSERT_EQ(1, world->GetField(0)->AddEntry(true, 24, -16, "Mid"));
    ASSERT_EQ(2, world->GetField(0)->AddEntry(true, -40, 8, "High"));
    ASSERT_TRUE(world->SetActiveEntry(0, 1));
    page->SelectMap(0);
    QCoreApplication::sendPostedEvents();
    const QPoint corner = Map().mapTo(page.get(), QPoint(0, 0));
    const std::vector<QPoint> path = {{100, 100}, {140, 110}, {150, 150}, {230, 170}, {260, 300}};
    for (float zoom : {0.25f, 0.5f, 1.0f, 2.0f, 4.0f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        Map().SetZoom(zoom);
        Map().HorizontalBar()->setValue(3 * Map().Step());
        Map().VerticalBar()->setValue(2 * Map().Step());
        // The scroll bars the zoom shows take their part of the pane.
        const QRect view = Map().ViewRect();
        CaptureBrush(0, 0, 16, 16);
        Hover(Map(), path.front());
        QCoreApplication::processEvents(); // what the capture and the hover asked to repaint
        Shown(Map());
        CPaintRegions paints;
        Map().installEventFilter(&paints);
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, path.front());
        for (const QPoint& at : path) {
            QTest::mouseMove(&Map(), at);
            QCoreApplication::sendPostedEvents();
        }
        Map().removeEventFilter(&paints);
        // Each move repaints the preview's two places and the cells stamped, nothing more.
        ASSERT_FALSE(paints.regions.empty());
        const int brush = int(16 * zoom) + 1;
        for (size_t i = 0; i < paints.regions.size(); ++i) {
            const QRegion& region = paints.regions[i];
            EXPECT_LE(region.boundingRect().width(), 2 * brush + 110) << "paint " << i << " of " << paints.regions.size();
            EXPECT_LT(qint64(region.boundingRect().width()) * region.boundingRect().height(),
                      qint64(view.width()) * view.height() / 4);
        }
        // What the view, the display's front and so the window show is what painting it all shows.
        const QImage painted = CanvasPictures::ViewportImage(Map()).copy(view);
        const QImage front = window.LastFront().convertToFormat(QImage::Format_RGB32).copy(view.translated(corner));
        const QImage whole = Shown(Map()).copy(view);
        EXPECT_EQ("", FirstDifference(painted, whole)) << "the viewport";
        EXPECT_EQ("", FirstDifference(front, whole)) << "the display's front";
        const int32_t before = HistoryCount();
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, path.back());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(before + 1, HistoryCount()) << "the stroke painted";
    }
}

TEST_F(LayersViewTest, ScrollingMovesWhatIsShownAndDrawsOnlyWhatCameIntoViewAndWhatStaysInPlace)
{
    // A map larger than the view at every zoom, with holes in the upper layer over the checkerboard.
    ASSERT_NE(nullptr, MakeLayer("Low", 320, 320, [](int c, int l) { return (c + l) % 5 ? (c * 7 + l * 3) % 64 : -1; }));
    ASSERT_NE(nullptr, MakeLayer("High", 200, 200, [](int c, int l) { return (c + l) % 3 ? -1 : (c * 5 + l) % 64; }));
    CTileMap* world = page->CreateNewMap(std::string("World"));
    ASSERT_NE(nullptr, world);
    ASSERT_EQ(0, world->GetField(0)->AddEntry(true, 0, 0, "Low"));
    ASSERT_EQ(1, world->GetField(0)->AddEntry(true, 24, -16, "High"));
    ASSERT_TRUE(world->SetActiveEntry(0, 1));
    page->SelectMap(0);
    QCoreApplication::sendPostedEvents();
    CaptureBrush(0, 0, 16, 16); // its preview stays under the pointer while the map scrolls
    const QPoint corner = Map().mapTo(page.get(), QPoint(0, 0));
    const QRect view = Map().ViewRect();
    for (float zoom : {0.25f, 0.5f, 1.0f, 2.0f, 4.0f})
        for (bool grid : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (grid ? ", grid" : ""));
            Map().SetZoom(zoom);
            if (Map().IsGridOn() != grid) Map().ToggleGrid();
            const int step = Map().Step();
            Map().HorizontalBar()->setValue(3 * step);
            Map().VerticalBar()->setValue(2 * step);
            Hover(Map(), QPoint(100, 120));
            QCoreApplication::processEvents();
            ASSERT_EQ(view, Map().ViewRect());
            Shown(Map());
            CPaintRegions paints;
            Map().installEventFilter(&paints);
            for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
                window.ForgetPaintedParts();
                QTest::keyClick(&Map(), key);
                QCoreApplication::processEvents();
                // and only that is drawn and presented, in a few parts that leave the rest out
                qint64 presented = 0;
                for (const sdm_sRect& part : window.PaintedParts())
                    presented += qint64(part.right - part.left) * (part.bottom - part.top);
                EXPECT_GT(presented, 0);
                EXPECT_LT(presented, qint64(view.width()) * view.height() / 4) << "after key " << key;
            }
            Map().removeEventFilter(&paints);
            EXPECT_EQ(QPoint(4 * step, 3 * step), Map().GetScrollPosition());
            // One paint of the client area for each key (the others are behind the scroll bars), of
            // a strip a step wide, the title, the preview and the edges.
            size_t shown = 0;
            for (const QRegion& region : paints.regions) {
                qint64 area = 0;
                for (const QRect& rect : region & view) area += qint64(rect.width()) * rect.height();
                if (area == 0) continue;
                ++shown;
                EXPECT_LT(area, qint64(view.width()) * view.height() / 4);
            }
            EXPECT_EQ(6u, shown);
            // What the window shows is what painting it all shows.
            const QImage screen = page->screen()->grabWindow(page->winId()).toImage().convertToFormat(
                QImage::Format_RGB32).copy(view.translated(corner));
            EXPECT_EQ("", FirstDifference(screen, Shown(Map()).copy(view)));
        }
}
