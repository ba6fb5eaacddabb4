/*
 * Checks that a canvas scroll bar repaints little when only its value moves, repaints whole when
 * its range, page step or size changes, and looks right both ways. The fixture shows one window
 * and builds a bar in it; a test installs a paint recorder as event filter, changes the bar, runs
 * the event loop and checks the recorded regions. The screen is then compared with what a forced
 * full repaint shows. The last test compares the clipped style with the plain one on bars of its
 * own.
 */
#include "app/maps/canvas_scroll_bar.h"
#include "app/maps/clipped_bar_style.h"
#include "tests/app/paint_regions.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rectangles of a QRegion do not overlap, so their areas add up without counting a pixel
// twice.
qint64 Area(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region) area += qint64(rect.width()) * rect.height();
    return area;
}

// A 4K-wide window with one bar along its bottom or right edge, as the map view has them.
class CanvasScrollBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1600, 900);
        window.show();
        // Shown() reads the screen, so the window has to be exposed before a bar is drawn or
        // grabbed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    CCanvasScrollBar& MakeBar(Qt::Orientation orientation, const char* styleName)
    {
        style.reset(QStyleFactory::create(QString::fromLatin1(styleName)));
        bar = std::make_unique<CCanvasScrollBar>(orientation, &window);
        // setStyle() takes no ownership, so the fixture keeps the style alive; for an unknown
        // style name the bar keeps its own.
        if (style) bar->setStyle(style.get());
        bar->setGeometry(orientation == Qt::Horizontal ? QRect(0, 884, 1584, 16) : QRect(1584, 0, 16, 884));
        bar->setRange(0, 4000);
        bar->setPageStep(1500);
        bar->setValue(1000);
        bar->show();
        // Drawn whole once before the moves, what its showing asked for included.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return *bar;
    }
    // What the window shows of the bar.
    QImage Shown() const
    {
        // Grabs the screen instead of rendering the widget, since a fresh rendering would hide
        // stale pixels left by a partial repaint.
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(
            bar->geometry());
    }

    // Members are destroyed in reverse order: the bar goes first, while its style and parent
    // window still exist.
    QWidget window;
    std::unique_ptr<QStyle> style;
    std::unique_ptr<CCanvasScrollBar> bar;
};

TEST_F(CanvasScrollBarTest, AMoveRepaintsAroundTheSlidersEndsAndMiddleAndShowsWhatAWholeRepaintShows)
{
    for (const char* styleName : {"Fusion", "Windows"})
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            SCOPED_TRACE(testing::Message() << styleName << (orientation == Qt::Horizontal ? " across" : " down"));
            CCanvasScrollBar& scrollBar = MakeBar(orientation, styleName);
            const qint64 whole = qint64(scrollBar.width()) * scrollBar.height();
            CPaintRegions paints;
            scrollBar.installEventFilter(&paints);
            // Steps of a few pixels each way, then jumps longer than the slider.
            for (int move : {8, 8, -8, 16, -24, 8}) {
                scrollBar.setValue(scrollBar.value() + move);
                // Delivered after each move, or Qt would merge the updates and fewer than six
                // paints would be recorded.
                QCoreApplication::processEvents();
            }
            ASSERT_EQ(6u, paints.regions.size());
            // The bar covers 1584 x 16 = 25344 pixels, so each paint must stay below 6336.
            for (size_t i = 0; i < paints.regions.size(); ++i) EXPECT_LT(Area(paints.regions[i]), whole / 4) << "paint " << i;
            for (int move : {2500, -3000, 1200}) {
                scrollBar.setValue(scrollBar.value() + move);
                QCoreApplication::processEvents();
            }
            scrollBar.removeEventFilter(&paints);
            const QImage moved = Shown();
            // Comes after the grab: repaint() redraws the whole bar at once and would wipe out
            // leftovers of the partial paints.
            scrollBar.repaint();
            EXPECT_EQ(Shown(), moved);
        }
}

TEST_F(CanvasScrollBarTest, OtherChangesRepaintTheWholeBar)
{
    CCanvasScrollBar& scrollBar = MakeBar(Qt::Horizontal, "Fusion");
    // The changes add up on one bar: the page step is changed with the range already at 9000.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"range", [&] { scrollBar.setRange(0, 9000); }},
        {"page step", [&] { scrollBar.setPageStep(700); }},
        {"size", [&] { scrollBar.resize(1200, 16); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        CPaintRegions paints;
        scrollBar.installEventFilter(&paints);
        change();
        scrollBar.setValue(scrollBar.value() + 8); // a move right after: the whole bar still repaints
        QCoreApplication::processEvents();
        scrollBar.removeEventFilter(&paints);
        ASSERT_FALSE(paints.regions.empty());
        // The rectangle is read after the change, so the resize case expects 1200 x 16.
        EXPECT_EQ(QRegion(scrollBar.rect()), paints.regions.front());
        const QImage changed = Shown();
        scrollBar.repaint();
        EXPECT_EQ(Shown(), changed);
    }
}

TEST_F(CanvasScrollBarTest, TheClippedStyleDrawsTheBarsWithTheStylesOwnPixels)
{
    EXPECT_NE(nullptr, dynamic_cast<CClippedBarStyle*>(CCanvasScrollBar(Qt::Horizontal).style()));
    for (const char* styleName : {"Fusion", "Windows"})
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
            for (int value : {0, 1700, 4000}) {
                SCOPED_TRACE(testing::Message() << styleName << (orientation == Qt::Horizontal ? " across" : " down")
                                                << " at " << value);
                const std::unique_ptr<QStyle> plainStyle(QStyleFactory::create(QString::fromLatin1(styleName)));
                ASSERT_NE(nullptr, plainStyle);
                // Declared after plainStyle, so the plain bar is destroyed before the style it
                // uses.
                QScrollBar plain(orientation, &window), clipped(orientation, &window);
                plain.setStyle(plainStyle.get());
                auto* clipping = new CClippedBarStyle(QStyleFactory::create(QString::fromLatin1(styleName)));
                // The bar becomes the style's owner, which setStyle() alone would not make it.
                clipping->setParent(&clipped);
                clipped.setStyle(clipping);
                for (QScrollBar* bar : {&plain, &clipped}) {
                    bar->setGeometry(orientation == Qt::Horizontal ? QRect(0, 884, 1584, 16) : QRect(1584, 0, 16, 884));
                    bar->setRange(0, 4000);
                    bar->setPageStep(1500);
                    bar->setValue(value);
                }
                EXPECT_EQ(plain.grab().toImage(), clipped.grab().toImage());
            }
}

} // namespace
