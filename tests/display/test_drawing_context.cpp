/*
 * Draws with a QPainter on a context borrowed from a pixel buffer and checks the raw pixels
 * afterwards. GetDC lends the buffer and ReleaseDC ends the loan; in between, other access such as
 * a copy or a second context is refused. The drawing is repeated in four pixel layouts, while the
 * loan rules need just one.
 */
#include "display/drawing_context.h"
#include "display/pixels_dx.h"
#include "tests/display/display_test_support.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

// Needs a device but neither a window nor a display, so the buffers stand alone.
class DrawingContextTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        CreateDevice();
    }
};

TEST_F(DrawingContextTest, LinesRectanglesFillsAndTextLandInThePixels)
{
    struct Case
    {
        const char* what;
        unsigned bits;
        std::uint32_t refusedRedMask;
    };
    // Refusing a red mask pushes the buffer to its second choice of layout: without 0xF800 a
    // 16-bit buffer becomes 5-5-5, and without 0x00FF0000 a 32-bit one becomes B8-G8-R8.
    const Case cases[] = {
        {"5-6-5", 16, 0},
        {"5-5-5", 16, 0xF800},
        {"R8-G8-B8", 32, 0},
        {"B8-G8-R8", 32, 0x00FF0000},
    };
    for (const Case& c : cases) {
        // Lifts the previous case's refusal before the next one is set.
        sdm_cTestSeams::Reset();
        sdm_cTestSeams::RefuseFormat(c.refusedRedMask);
        sdm_cPixelsDx p;
        ASSERT_TRUE(p.setGeometry(40, 30, c.bits)) << c.what;
        p.clear(0, 0, 0);
        sdm_cDrawingContext* dc = nullptr;
        ASSERT_EQ(p.m_pddSurface->GetDC(&dc), SDM_OK) << c.what;
        QPainter& painter = dc->Painter();
        // Covers columns 2 to 4 and rows 2 to 3, so (4, 3) is the last red pixel and (5, 3) stays
        // black.
        painter.fillRect(QRect(2, 2, 3, 2), QColor(255, 0, 0));               // solid fill
        painter.setPen(QColor(0, 255, 0));
        painter.drawLine(0, 10, 9, 10);                                       // line
        painter.setPen(QColor(0, 0, 255));
        painter.drawRect(QRect(20, 2, 4, 4));                                 // outline: 5x5 pixels
        painter.setPen(QColor(255, 255, 255));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        painter.drawText(QRect(0, 12, 40, 18), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("W"));
        EXPECT_FALSE(p.copy(&p, 0, 0, 1, 1, 1, 1, 1, 1)) << "the buffer is busy while lent";
        // Ends the loan before the raw pixels are read.
        EXPECT_EQ(p.m_pddSurface->ReleaseDC(dc), SDM_OK);

        // Expected colours are built in the buffer's own layout, so the same checks serve all four
        // formats.
        const std::uint32_t black = 0, red = p.makePixel(255, 0, 0), green = p.makePixel(0, 255, 0),
                            blue = p.makePixel(0, 0, 255);
        EXPECT_EQ(RawPixel(p, 2, 2), red) << c.what;
        EXPECT_EQ(RawPixel(p, 4, 3), red) << c.what;
        EXPECT_EQ(RawPixel(p, 5, 3), black) << c.what;
        EXPECT_EQ(RawPixel(p, 1, 2), black) << c.what;
        for (unsigned x = 0; x <= 9; ++x) EXPECT_EQ(RawPixel(p, x, 10), green) << c.what << " line at " << x;
        EXPECT_EQ(RawPixel(p, 10, 10), black) << c.what;
        EXPECT_EQ(RawPixel(p, 20, 2), blue) << c.what;
        EXPECT_EQ(RawPixel(p, 24, 6), blue) << c.what;
        EXPECT_EQ(RawPixel(p, 22, 4), black) << c.what << ": an outline leaves the inside";
        int textPixels = 0;
        // The area lies below the line and the outline, so only the letter can add to the count. A
        // minimum is enough, since the exact shape depends on the font.
        for (unsigned y = 12; y < 30; ++y)
            for (unsigned x = 0; x < 20; ++x) textPixels += RawPixel(p, x, y) != black;
        EXPECT_GT(textPixels, 10) << c.what << ": the letter is drawn";
        // Only 32-bit pixels have a spare top byte, which painting must leave at zero.
        if (c.bits == 32) {
            for (std::uint32_t v : RawPixels(p)) ASSERT_EQ(v >> 24, 0u) << c.what << ": no alpha bits";
        }
    }
}

TEST_F(DrawingContextTest, BusyWhileLentOut)
{
    sdm_cPixelsDx p, other;
    ASSERT_TRUE(p.setGeometry(4, 4, 32));
    ASSERT_TRUE(other.setGeometry(4, 4, 32));
    sdm_cDrawingContext* dc = nullptr;
    ASSERT_EQ(p.m_pddSurface->GetDC(&dc), SDM_OK);
    sdm_cDrawingContext* second = nullptr;
    EXPECT_EQ(p.m_pddSurface->GetDC(&second), DDERR_SURFACEBUSY);
    EXPECT_EQ(p.drawBegin(), nullptr);
    // The loan blocks the buffer both as a source and, in the next line, as a destination.
    EXPECT_FALSE(other.copy(&p, 0, 0, 4, 4, 0, 0, 4, 4));
    EXPECT_FALSE(p.copy(&other, 0, 0, 4, 4, 0, 0, 4, 4));
    p.m_pddSurface->ReleaseDC(dc);
    // The same copy that was refused above succeeds once the context is back.
    EXPECT_TRUE(other.copy(&p, 0, 0, 4, 4, 0, 0, 4, 4));
    EXPECT_NE(p.drawBegin(), nullptr);
    // Only a drawBegin() that returned memory is paired with drawEnd(); the refused one above
    // needs none.
    p.drawEnd();
}

} // namespace
