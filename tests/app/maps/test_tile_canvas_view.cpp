// The canvas both drawing panes of the Maps page share, driven through the current tiles view on
// the 256 x 256 tile picture: snapping, the brush's grip, zoom, scrolling by keys, bars and the
// middle button, the rubber band, the viewport it draws into and the order of what it draws.
#include "tests/app/maps/canvas_fixture.h"

#include "display/test_seams.h"

#include <QWheelEvent>

namespace {

using namespace CanvasPictures;

class TileCanvasTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        Import("tiles/tiles256.pcx");
    }
    void TearDown() override
    {
        sdm_cTestSeams::Reset();
        CanvasFixture::TearDown();
    }

    // Zoom, then the pointer at a point of the pane, as the keypad keys and the wheel see it.
    void ZoomTo(float zoom)
    {
        Tiles().SetZoom(zoom);
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(TileCanvasTest, TheRubberBandCoversTheTileSizeSquaresOfBothCornersWhicheverWayItIsDrawn)
{
    struct Case
    {
        float zoom;
        int tileSize;
        QPoint a, b;
        CCanvasRect expected;
    };
    const Case cases[] = {
        {1.0f, 16, {5, 5}, {20, 3}, {0, 0, 32, 16}},
        {1.0f, 16, {20, 3}, {5, 5}, {0, 0, 32, 16}},
        {2.0f, 8, {17, 3}, {1, 40}, {0, 0, 16, 24}},
        {0.5f, 8, {9, 9}, {9, 9}, {16, 16, 24, 24}},
        {4.0f, 32, {0, 200}, {127, 0}, {0, 0, 32, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.tileSize));
        g_tileSize = c.tileSize;
        ZoomTo(c.zoom);
        EXPECT_EQ(c.expected, Tiles().SelectionRect(c.a, c.b));
    }
}

TEST_F(TileCanvasTest, TheBrushFollowsTheMouseByItsGrip)
{
    CMapBrush brush;
    ASSERT_TRUE(brush.Resize(4, 2, 0));
    struct Case
    {
        int grip;
        float zoom;
        QPoint expected;
    };
    const Case cases[] = {
        {kBrushGripTopLeft, 2.0f, {0, 0}},
        {kBrushGripCenter, 2.0f, {32, 16}},
        {kBrushGripBottomRight, 2.0f, {64, 32}},
        {kBrushGripCenter, 0.25f, {4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        g_brushGrip = c.grip;
        ZoomTo(c.zoom);
        EXPECT_EQ(c.expected, Tiles().BrushGripOffset(brush));
    }
    g_brushGrip = kBrushGripCenter;
}

TEST_F(TileCanvasTest, TheKeypadZoomsBetweenAQuarterAndFourTimesAndOnlyWithContent)
{
    for (int i = 0; i < 4; ++i) Key(Tiles(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(4.0f, Tiles().GetZoom());
    Key(Tiles(), Qt::Key_Plus); // not the keypad's
    EXPECT_EQ(4.0f, Tiles().GetZoom());
    ZoomTo(1.0f);
    for (int i = 0; i < 5; ++i) Key(Tiles(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(0.25f, Tiles().GetZoom());
    EXPECT_EQ(2, Tiles().GetGridPainter().GetSpacing()); // the grid follows the step

    // Without a picture the keys do nothing; the page's wheel zooms all the same.
    ZoomTo(1.0f);
    page->SelectTileSet(-1);
    g_currentTileSet = nullptr;
    page->SelectTileSet(-1);
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(Tiles().HasContent());
    Key(Tiles(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(1.0f, Tiles().GetZoom());
    const QPoint centre = Tiles().geometry().center();
    QWheelEvent wheel(QPointF(Tiles().mapFromParent(centre)), QPointF(page->mapToGlobal(centre)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&Tiles(), &wheel);
    EXPECT_EQ(2.0f, Tiles().GetZoom());
}

TEST_F(TileCanvasTest, ZoomingKeepsThePointUnderThePointerWhereItIs)
{
    // 256 pixels at zoom 2 are 512: the pane scrolls sideways; at zoom 4 both ways.
    ZoomTo(2.0f);
    Tiles().HorizontalBar()->setValue(48);
    ASSERT_EQ(48, Tiles().GetScrollPosition().x());
    const QPoint pointer(100, 60);
    QCursor::setPos(Tiles().mapToGlobal(pointer));
    Tiles().ZoomIn(); // content point (148, 60) at zoom 2 is (296, 120) at zoom 4: scroll p + 2s
    EXPECT_EQ(4.0f, Tiles().GetZoom());
    const QPoint limit = Tiles().GetScrollLimit();
    auto expected = [](int p, int limit) { return std::min(p, limit) / 32 * 32; };
    const QPoint s(expected(196, limit.x()), expected(60, limit.y()));
    EXPECT_EQ(QPoint(192, 32), s);
    EXPECT_EQ(s, Tiles().GetScrollPosition());

    Tiles().ZoomOut(); // back at zoom 2: s - floor((p + s) / 2)
    EXPECT_EQ(2.0f, Tiles().GetZoom());
    const QPoint back(s.x() - (pointer.x() + s.x()) / 2, s.y() - (pointer.y() + s.y()) / 2);
    const QPoint newLimit = Tiles().GetScrollLimit();
    EXPECT_EQ(QPoint(std::clamp(back.x(), 0, newLimit.x()) / 16 * 16, std::clamp(back.y(), 0, newLimit.y()) / 16 * 16),
              Tiles().GetScrollPosition());
}

TEST_F(TileCanvasTest, TheScrollRangeIsTheZoomedContentInWholeStepsWithRoomForOneMorePixel)
{
    struct Case
    {
        float zoom;
        int tileSize;
        int range; // d x trunc((trunc(256 x zoom) + d + 1) / d), d the step
    };
    const Case cases[] = {
        {1.0f, 8, 264}, {4.0f, 8, 1056}, {0.25f, 8, 66}, {1.0f, 64, 320}, {2.0f, 16, 544},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.tileSize));
        g_tileSize = c.tileSize;
        ZoomTo(c.zoom);
        EXPECT_EQ(QSize(c.range, c.range), Tiles().GetScrollRange());
        // The limit is the range less the client area, raised to a whole step like every position.
        const QRect view = Tiles().ViewRect();
        const int d = Tiles().Step();
        auto limit = [d](int rest) { return (std::max(0, rest) + d - 1) / d * d; };
        EXPECT_EQ(QPoint(limit(c.range - view.width()), limit(c.range - view.height())), Tiles().GetScrollLimit());
    }
}

TEST_F(TileCanvasTest, EveryScrollBarActionMovesOneStepAndStopsOnWholeSteps)
{
    ZoomTo(4.0f); // step 32, range 1056 over a 365-pixel-wide pane
    QScrollBar* bar = Tiles().HorizontalBar();
    ASSERT_TRUE(bar->isVisibleTo(&Tiles()));
    const int limit = bar->maximum();
    ASSERT_GT(limit, 96);
    auto raise = [](int v) { return v <= 0 ? (v / 32) * 32 : (v + 31) / 32 * 32; };
    struct Case
    {
        const char* what;
        int from;
        QAbstractSlider::SliderAction action;
        int expected;
    };
    const Case cases[] = {
        {"line right", 64, QAbstractSlider::SliderSingleStepAdd, 96},
        {"page right: one step too", 64, QAbstractSlider::SliderPageStepAdd, 96},
        {"to the end: one step", 0, QAbstractSlider::SliderToMaximum, 32},
        {"line right at the end", limit, QAbstractSlider::SliderSingleStepAdd, std::min(limit, raise(limit + 1 - 32))},
        {"line left", 96, QAbstractSlider::SliderSingleStepSub, 64},
        {"page left from the first step", 32, QAbstractSlider::SliderPageStepSub, 0},
        {"to the start: one step", 128, QAbstractSlider::SliderToMinimum, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setValue(c.from);
        bar->triggerAction(c.action);
        EXPECT_EQ(c.expected, bar->value());
    }
    // Dragging the thumb lands on the step at or after it.
    bar->setValue(0);
    bar->setSliderDown(true);
    bar->setSliderPosition(70);
    EXPECT_EQ(96, bar->value());
    bar->setSliderPosition(limit);
    EXPECT_EQ(std::min(limit, raise(limit + 1 - 32)), bar->value());
    bar->setSliderDown(false);
}

TEST_F(TileCanvasTest, ArrowKeysScrollByWholeSteps)
{
    ZoomTo(4.0f);
    struct Case
    {
        Qt::Key key;
        QPoint from;
        QPoint expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, {0, 0}, {32, 0}},
        {Qt::Key_Right, {40, 0}, {96, 0}}, // step x trunc((p + 2 step - 1) / step)
        {Qt::Key_Down, {0, 64}, {0, 96}},
        {Qt::Key_Left, {64, 0}, {32, 0}},
        {Qt::Key_Left, {40, 0}, {32, 0}}, // step x trunc((p - 1) / step)
        {Qt::Key_Up, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Tiles().HorizontalBar()->setValue(c.from.x());
        Tiles().VerticalBar()->setValue(c.from.y());
        Key(Tiles(), c.key);
        EXPECT_EQ(c.expected, Tiles().GetScrollPosition());
    }
}

TEST_F(TileCanvasTest, TheMiddleButtonPansInWholeSteps)
{
    ZoomTo(4.0f);
    Tiles().HorizontalBar()->setValue(128);
    Tiles().VerticalBar()->setValue(128);
    Hover(Tiles(), {200, 200});
    QTest::mousePress(&Tiles(), Qt::MiddleButton, Qt::NoModifier, {200, 200});
    QTest::mouseMove(&Tiles(), {220, 200}); // less than a step: nothing moves yet
    EXPECT_EQ(QPoint(128, 128), Tiles().GetScrollPosition());
    QTest::mouseMove(&Tiles(), {270, 130}); // (70, -70) from the pan point: two steps each way
    EXPECT_EQ(QPoint(64, 192), Tiles().GetScrollPosition());
    QTest::mouseMove(&Tiles(), {280, 130}); // the pan point moved with the last step
    EXPECT_EQ(QPoint(64, 192), Tiles().GetScrollPosition());
    QTest::mouseRelease(&Tiles(), Qt::MiddleButton, Qt::NoModifier, {280, 130});
}

TEST_F(TileCanvasTest, ARubberBandDraggedPastTheEdgeScrollsAlong)
{
    ZoomTo(4.0f);
    const QRect view = Tiles().ViewRect();
    Hover(Tiles(), {10, 10});
    QTest::mousePress(&Tiles(), Qt::LeftButton, Qt::NoModifier, {10, 10});
    ASSERT_TRUE(Tiles().IsSelecting());
    QTest::mouseMove(&Tiles(), {view.width() + 20, 10});
    // step x trunc((x + step + p - right) / step) with p = 0
    EXPECT_EQ((20 + 32) / 32 * 32, Tiles().GetScrollPosition().x());
    QTest::mouseRelease(&Tiles(), Qt::LeftButton, Qt::NoModifier, {view.width() + 20, 10});
    EXPECT_FALSE(Tiles().IsSelecting());
}

TEST_F(TileCanvasTest, ANewTileSizeMovesTheGridAndTheScrollingToItsStepAndDropsTheBrush)
{
    ZoomTo(2.0f);
    Tiles().HorizontalBar()->setValue(48);
    SelectBrush(0);
    ASSERT_TRUE(g_currentBrush->Resize(1, 1, 0));
    page->SetTileSize(32);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(64, Tiles().GetGridPainter().GetSpacing());
    EXPECT_EQ(nullptr, g_currentBrush);
    EXPECT_EQ(std::min(64, Tiles().GetScrollLimit().x()), Tiles().GetScrollPosition().x());
}

TEST_F(TileCanvasTest, EachPaintDrawsIntoAViewportAtThePanesPlaceOnTheScreenAndPresentsIt)
{
    const QImage shown = Shown(Tiles());
    sdm_cViewportDx* viewport = Tiles().GetViewport();
    ASSERT_NE(nullptr, viewport);
    const QPoint at = Tiles().mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(at.x(), viewport->getX());
    EXPECT_EQ(at.y(), viewport->getY());
    // It covers the client area, reaching to the next multiple of 4 pixels each way.
    const QSize area = Tiles().ViewRect().size();
    EXPECT_EQ(QSize((area.width() + 3) / 4 * 4, (area.height() + 3) / 4 * 4), shown.size());
    // Presented: the display's front image holds the picture at the pane's place.
    const sdm_sRect client = window.ClientRectOnScreen();
    EXPECT_EQ(shown.pixel(20, 30), window.LastFront().pixel(at.x() - client.left + 20, at.y() - client.top + 30));
    EXPECT_EQ(TilePixel(0, 20, 30), shown.pixel(20, 30));
    // The pane shows what it presented.
    EXPECT_EQ(shown.pixel(20, 30), Tiles().grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(20, 30));

    // The display lets go of its viewports when it is bound again; the next paint makes a new one.
    ASSERT_TRUE(display.attach(&window));
    EXPECT_EQ(nullptr, Tiles().GetViewport());
    EXPECT_EQ(TilePixel(0, 20, 30), Shown(Tiles()).pixel(20, 30));
    EXPECT_NE(nullptr, Tiles().GetViewport());
    EXPECT_TRUE(messages.Messages().empty());

    // A pane gives its viewport back when it goes.
    const unsigned before = display.getNbViewports();
    auto other = std::make_unique<CCurrentTilesView>(*page);
    other->resize(50, 40);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    other->repaint();
    ASSERT_NE(nullptr, other->GetViewport());
    EXPECT_EQ(before + 1, display.getNbViewports());
    other.reset();
    EXPECT_EQ(before, display.getNbViewports());
}

TEST_F(TileCanvasTest, ADisplayThatRefusesTheViewportIsReportedOnceAndThePaneStaysBlack)
{
    ASSERT_TRUE(display.attach(&window)); // no viewport yet
    sdm_cTestSeams::Fail(sdm_eSeam::AllocateObject);
    for (int i = 0; i < 3; ++i) {
        Tiles().repaint();
        EXPECT_EQ(nullptr, Tiles().GetViewport());
    }
    ASSERT_EQ(1u, messages.Count());
    EXPECT_EQ("ERROR : Can't add viewport", messages.Last().text);
    EXPECT_EQ(kBlack, Tiles().grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(20, 30));

    // Without a display bound to a window nothing is said: there is no screen to draw on.
    sdm_cTestSeams::Reset();
    messages.Clear();
    display.releaseDevice();
    Tiles().repaint();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(kBlack, Tiles().grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(20, 30));
}

TEST_F(TileCanvasTest, ContentThenFrameOrPreviewThenGridThenTitle)
{
    g_tileSize = 16;
    ZoomTo(2.0f); // step 32
    Tiles().ToggleGrid();
    // No brush: the frame of the square under the pointer, magenta, black, magenta from outside in.
    // The square under (70, 40) spans (64, 32) - (96, 64); the grid line x 64 lies over its left edge.
    Hover(Tiles(), {70, 40});
    QImage shown = Shown(Tiles());
    EXPECT_EQ(kGrid, shown.pixel(64, 40));
    EXPECT_EQ(kBlack, shown.pixel(65, 40));
    EXPECT_EQ(kMagenta, shown.pixel(66, 40));
    EXPECT_EQ(TilePixel(0, 67 / 2, 40 / 2), shown.pixel(67, 40));
    EXPECT_EQ(kMagenta, shown.pixel(95, 40));
    EXPECT_EQ(kGrid, shown.pixel(96, 40));

    // With a brush: its preview where a click would stamp it, and the grid over it.
    SelectBrush(0);
    ASSERT_TRUE(g_currentBrush->FillFromTileSet(GetTileSet(0), 64, 64, 96, 96)); // 4 x 4 blocks, 64 x 64 at zoom 2
    g_brushGrip = kBrushGripTopLeft;
    Hover(Tiles(), {70, 40});
    shown = Shown(Tiles());
    EXPECT_EQ(TilePixel(0, 64 + 1, 64 + 3), shown.pixel(64 + 2, 32 + 6)); // preview at (64, 32)
    EXPECT_EQ(kGrid, shown.pixel(96, 40));
    EXPECT_EQ(kGrid, shown.pixel(70, 64));

    // The title sits over the grid, in a black box at the top-left corner.
    g_brushGrip = kBrushGripCenter;
    SelectBrush(-1);
    g_currentTileSet = nullptr;
    page->SelectTileSet(-1);
    Hover(Tiles(), {300, 300});
    shown = Shown(Tiles());
    EXPECT_EQ(kBlack, shown.pixel(32, 1)); // on a grid column, inside the title box
    bool letters = false;
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 40; ++x) letters |= qGray(shown.pixel(x, y)) > 200;
    EXPECT_TRUE(letters);
    EXPECT_EQ(kGrid, shown.pixel(32, 200));
}

} // namespace
