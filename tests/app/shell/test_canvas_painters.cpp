// The canvases' painters on a display buffer's drawing context: the grid's lines and the
// checkerboard's cells, wherever the area lies.
#include "app/shell/checker_painter.h"
#include "app/shell/grid_painter.h"
#include "display/display_dx.h"
#include "display/drawing_context.h"
#include "display/offscreen_host_window.h"
#include "display/pixels_dx.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Opaque, with three different channel values (16, 32 and 48), so a swapped or lost channel shows
// up as a wrong pixel.
constexpr QRgb kGround = 0xFF102030;
const QColor kA(0x33, 0x33, 0x33);
const QColor kB(0x66, 0x66, 0x66);

class CanvasPaintersTest : public ::testing::Test
{
protected:
    // The display is attached to the window before the buffer gets its size. A failed ASSERT here
    // keeps the test body from running on a half-prepared buffer.
    void SetUp() override
    {
        ASSERT_TRUE(display.attach(&window));
        ASSERT_TRUE(buffer.setGeometry(40, 24, 32));
    }

    // The buffer filled with the ground colour, then painted; what it holds afterwards.
    QImage PaintOnGround(const std::function<void(sdm_cDrawingContext&)>& paint)
    {
        buffer.clear(float(qRed(kGround)) / 255.0f, float(qGreen(kGround)) / 255.0f, float(qBlue(kGround)) / 255.0f);
        // Starts as null so that a failed GetDC is recorded as a failure and the painting is
        // skipped, instead of paint running on a bad pointer.
        sdm_cDrawingContext* dc = nullptr;
        EXPECT_EQ(SDM_OK, buffer.m_pddSurface->GetDC(&dc));
        if (dc) {
            paint(*dc);
            buffer.m_pddSurface->ReleaseDC(dc);
        }
        // In RGB32, pixel() reports alpha as 0xFF, so pixels can be compared as whole values with
        // kGround and with the painters' opaque colours.
        return sdm_cDrawingContext::Wrap(*buffer.m_pddSurface).convertToFormat(QImage::Format_RGB32);
    }

    // Members are destroyed in reverse order: the buffer goes first, then the display, and last
    // the window the display is attached to.
    sdm_cOffscreenHostWindow window{sdm_sRect{0, 0, 64, 64}};
    sdm_cDisplayDx display{2, nullptr, false};
    sdm_cPixelsDx buffer{false, nullptr, true};
};

TEST_F(CanvasPaintersTest, GridLinesFallOnEveryMultipleOfTheSpacingInsideTheArea)
{
    struct Case
    {
        int spacing;
        QRect area;
        std::function<bool(int x, int y)> onLine; // in buffer pixels
    };
    // Lines are counted from the area's corner, and the corner's own edges carry none. With
    // spacing 10 in an area from (5, 3) to (30, 17), the lines fall on x = 15 and 25 and on y =
    // 13; x = 35 and y = 23 would lie outside. Spacings 1 and 0 draw nothing.
    const Case cases[] = {
        {4, QRect(0, 0, 40, 24), [](int x, int y) { return (x > 0 && x % 4 == 0) || (y > 0 && y % 4 == 0); }},
        {10, QRect(5, 3, 26, 15),
         [](int x, int y) {
             const bool inside = x >= 5 && x < 31 && y >= 3 && y < 18;
             return inside && ((x == 15 || x == 25) || y == 13);
         }},
        {1, QRect(0, 0, 40, 24), [](int, int) { return false; }},
        {0, QRect(0, 0, 40, 24), [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        const CGridPainter grid(QColor(0x44, 0x44, 0x44), c.spacing);
        const QImage shown = PaintOnGround([&](sdm_cDrawingContext& dc) { grid.Paint(dc, c.area); });
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb expected = c.onLine(x, y) ? 0xFF444444 : kGround;
                // The counter rises only for a wrong pixel, and only the first three are reported,
                // so a wholly wrong picture of 960 pixels does not flood the log.
                if (shown.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << shown.pixel(x, y);
            }
    }
}

TEST_F(CanvasPaintersTest, CheckerCellsAlternateFromTheAreasCorner)
{
    struct Case
    {
        const char* what;
        int cell;
        float scale;
        QRect area;
        int side; // cell side in pixels; 0 draws nothing
    };
    // The side is the cell size times the scale, truncated: 8 * 0.25 gives 2, 8 * 3 gives 24, and
    // 3 * 0.3 = 0.9 gives 0.
    const Case cases[] = {
        {"8-pixel cells", 8, 1.0f, QRect(0, 0, 40, 24), 8},
        {"a quarter: 2-pixel cells", 8, 0.25f, QRect(0, 0, 37, 23), 2},
        {"twice: cells as large as the buffer's height", 8, 3.0f, QRect(0, 0, 40, 24), 24},
        {"an area starting inside the buffer", 4, 1.0f, QRect(3, 5, 30, 10), 4},
        {"an area starting left of and above the buffer", 6, 1.0f, QRect(-7, -2, 50, 30), 6},
        {"cells that truncate to nothing", 3, 0.3f, QRect(0, 0, 40, 24), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CCheckerPainter checker(kA, kB, c.cell, c.cell, c.scale);
        const QImage shown = PaintOnGround([&](sdm_cDrawingContext& dc) { checker.Paint(dc, c.area); });
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                QRgb expected = kGround;
                // The test for a side above 0 also protects the divisions below from dividing by
                // zero.
                if (c.side > 0 && c.area.contains(x, y)) {
                    const int column = (x - c.area.left()) / c.side, line = (y - c.area.top()) / c.side;
                    expected = (column + line) % 2 == 0 ? kA.rgb() : kB.rgb();
                }
                if (shown.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << std::hex << shown.pixel(x, y) << " not " << expected;
            }
    }
}

} // namespace
