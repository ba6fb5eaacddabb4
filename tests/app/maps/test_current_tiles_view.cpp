// The current tiles view: the tile picture at the canvas's zoom, and the brush made from the blocks
// of a rectangle dragged over it.
#include "tests/app/maps/canvas_fixture.h"

#include "foundation/string_table.h"

namespace {

using namespace CanvasPictures;

// The tests drive the view with mouse and keys and read the outcome from process-wide state:
// g_currentBrush is null while there is no brush, and g_tileSize sets the squares a rectangle
// snaps to.
class CurrentTilesViewTest : public CanvasFixture
{
protected:
    // The brush's cells, line by line.
    static std::vector<CMapCell> BrushCells()
    {
        // Cell (c, l) ends up at index l * width + c. The brush is dereferenced unchecked, so one
        // must exist.
        std::vector<CMapCell> cells;
        for (int l = 0; l < g_currentBrush->GetHeight(); ++l)
            for (int c = 0; c < g_currentBrush->GetWidth(); ++c) cells.push_back(g_currentBrush->GetCell(c, l));
        return cells;
    }
};

TEST_F(CurrentTilesViewTest, ADraggedRectangleBecomesTheBrushOfTheBlocksItCovers)
{
    Import("tiles/tiles128.pcx");
    struct Case
    {
        const char* what;
        int tileSize;
        float zoom;
        QPoint from, to; // client positions
        QSize brush;     // in blocks
        QPoint firstSource;
    };
    // Both corners widen to whole squares, then count in 8-pixel blocks. In the last case zoom 2
    // turns (40, 5) and (70, 40) into picture pixels (20, 2) and (35, 20). These lie in 16-pixel
    // squares 1 to 2 across and 0 to 1 down, which is 32 x 32 pixels from (16, 0), or 4 x 4
    // blocks.
    const Case cases[] = {
        {"one block onto itself", 8, 1.0f, {58, 27}, {60, 30}, {1, 1}, {56, 24}},
        {"the whole picture", 8, 1.0f, {1, 1}, {127, 127}, {16, 16}, {0, 0}},
        {"right to left, bottom to top", 8, 1.0f, {20, 20}, {3, 9}, {3, 2}, {0, 8}},
        {"past the picture's edge", 8, 1.0f, {120, 120}, {300, 300}, {1, 1}, {120, 120}},
        {"16-pixel squares at zoom 2", 16, 2.0f, {40, 5}, {70, 40}, {4, 4}, {16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_tileSize = c.tileSize;
        Tiles().SetZoom(c.zoom);
        Drag(Tiles(), Qt::LeftButton, {c.from, c.to});
        ASSERT_NE(nullptr, g_currentBrush);
        EXPECT_EQ(c.brush, QSize(g_currentBrush->GetWidth(), g_currentBrush->GetHeight()));
        EXPECT_EQ(CMapCell::Block(0, uint32_t(c.firstSource.x()), uint32_t(c.firstSource.y())), g_currentBrush->GetCell(0, 0));
        // A press always starts a new rectangle, brush or not.
        Hover(Tiles(), {5, 5});
        // Pressed without a release, to look at the state in the middle of a drag: the old brush
        // is gone before a new one is made.
        QTest::mousePress(&Tiles(), Qt::LeftButton, Qt::NoModifier, {5, 5});
        EXPECT_EQ(nullptr, g_currentBrush);
        EXPECT_TRUE(Tiles().IsSelecting());
        Key(Tiles(), Qt::Key_Escape); // and Esc drops it
        // The release after Esc must not turn the dropped rectangle into a brush.
        QTest::mouseRelease(&Tiles(), Qt::LeftButton, Qt::NoModifier, {5, 5});
        EXPECT_FALSE(Tiles().IsSelecting());
        EXPECT_EQ(nullptr, g_currentBrush);
    }
}

TEST_F(CurrentTilesViewTest, BlackBlocksMakeEmptyBrushCells)
{
    // Block (1, 0) of this 32 x 16 picture is black all over.
    Import("mapeditor/blocks32x16.pcx");
    // Both corners lie inside pixels 8 to 15 across and 0 to 7 down, so only the black block is
    // covered.
    Drag(Tiles(), Qt::LeftButton, {{9, 1}, {14, 6}});
    ASSERT_NE(nullptr, g_currentBrush);
    EXPECT_EQ(std::vector<CMapCell>{CMapCell::Empty()}, BrushCells());
    // Pixels 1 to 17 touch block columns 0, 1 and 2, putting the black block between two filled
    // ones.
    Drag(Tiles(), Qt::LeftButton, {{1, 1}, {17, 1}});
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ((std::vector<CMapCell>{CMapCell::Block(0, 0, 0), CMapCell::Empty(), CMapCell::Block(0, 16, 0)}), BrushCells());
}

TEST_F(CurrentTilesViewTest, WithoutAPictureItSaysCurrentTilesAndADragOnlyDropsTheBrush)
{
    SelectBrush(0);
    // Gives the drag a brush to drop; without it the null check below would prove nothing.
    ASSERT_TRUE(g_currentBrush->Resize(2, 2, 0));
    Drag(Tiles(), Qt::LeftButton, {{10, 10}, {40, 40}});
    EXPECT_EQ(nullptr, g_currentBrush);
    const QImage shown = Shown(Tiles());
    // Looks for bright pixels in the top-left corner instead of comparing glyphs, so the check
    // does not depend on the font.
    bool letters = false;
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 60; ++x) letters |= qGray(shown.pixel(x, y)) > 200;
    EXPECT_TRUE(letters);
    EXPECT_EQ(kBlack, shown.pixel(200, 300));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(CurrentTilesViewTest, ItShowsThePictureAtItsZoomFromTheScrollPosition)
{
    Import("tiles/tiles256.pcx");
    struct Case
    {
        float zoom;
        QPoint scroll;
    };
    // Scroll positions count zoomed pixels: 64 at zoom 2 starts the view at picture pixel 32.
    const Case cases[] = {{1.0f, {0, 0}}, {2.0f, {64, 0}}, {4.0f, {128, 96}}, {0.5f, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Tiles().SetZoom(c.zoom);
        Tiles().HorizontalBar()->setValue(c.scroll.x());
        Tiles().VerticalBar()->setValue(c.scroll.y());
        // The expected pixels are computed from this position, so a bar that clamped or rounded
        // its value must stop the test here.
        ASSERT_EQ(c.scroll, Tiles().GetScrollPosition());
        Hover(Tiles(), {360, 590}); // the cursor frame out of the way
        const QImage shown = Shown(Tiles());
        int wrong = 0;
        // Steps of 7 and 5 share no factor with 8, so the samples reach each row and column offset
        // within a block.
        for (int y = 20; y < 300; y += 7)
            for (int x = 0; x < 300; x += 5) {
                // Nearest pixel: destination pixel i of a copy at zoom z shows source floor((i + 0.5) / z).
                const int px = int((x + 0.5) / c.zoom) + int(c.scroll.x() / c.zoom);
                // Scroll and offset can be truncated separately because each scroll here divides
                // evenly by its zoom. At zoom 4 and scroll 96, row 20 shows int(20.5 / 4) + 24 =
                // 29.
                const int py = int((y + 0.5) / c.zoom) + int(c.scroll.y() / c.zoom);
                const QRgb expected = px < 256 && py < 256 ? TilePixel(0, px, py) : kBlack;
                // Counts each mismatch but reports only the first three of a case, so a shifted
                // picture does not flood the log.
                if (shown.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << shown.pixel(x, y) << " not " << expected;
            }
    }
}

TEST_F(CurrentTilesViewTest, ChoosingAnotherPictureResizesTheScrollRange)
{
    Import("tiles/tiles128.pcx");
    Import("tiles/tiles256.pcx");
    EXPECT_EQ(QSize(256, 256), Tiles().GetContentSize());
    page->SelectTileSet(0);
    // Delivers what the selection posted, so that the view has taken the new size before it is
    // read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(QSize(128, 128), Tiles().GetContentSize());
    // The range is 8 pixels longer than the picture each way: 128 + 8 = 136.
    EXPECT_EQ(QSize(136, 136), Tiles().GetScrollRange());
}

TEST_F(CurrentTilesViewTest, ItsPopupImportsTilesAndTogglesTheGrid)
{
    using Item = CanvasFixture::MenuItem;
    // The returned items show the menu as it opened, before the chosen entry acted, so the grid is
    // still unchecked in them.
    const std::vector<Item> menu = RightClick(Tiles(), {30, 30}, QString::fromLatin1(LoadText(IDS_DISPLAY_GRID)));
    EXPECT_EQ((std::vector<Item>{{"Import new tiles...", true, false}, {"Display Grid\tG", true, false}}), menu);
    EXPECT_TRUE(Tiles().IsGridOn());
    // With no entry named, the popup is only read; item 1 is the grid, now checked.
    EXPECT_TRUE(RightClick(Tiles(), {30, 30})[1].checked);
    Key(Tiles(), Qt::Key_G);
    EXPECT_FALSE(Tiles().IsGridOn());

    // The import is the page's: it asks for pictures (and the test's dialog cancels).
    RightClick(Tiles(), {30, 30}, "Import new tiles...");
    ASSERT_EQ(1u, dialogs.requests.size());
    EXPECT_EQ("Select picture file(s).", dialogs.requests[0].title);
}

} // namespace
