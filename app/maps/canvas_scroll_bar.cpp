/*
 * Limits the repainting of a scroll bar to narrow strips while its slider moves. The remembered
 * slider rectangle links the handlers: sliderChange compares it with the new one, paintEvent
 * refreshes it after drawing, and resizeEvent clears it so that the next change repaints
 * everything.
 */
#include "app/maps/canvas_scroll_bar.h"

#include "app/maps/clipped_bar_style.h"

#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// Beyond the slider's edges a style may draw an outline or a shadow; at its middle, a grip.
constexpr int kEdgeMargin = 8;
constexpr int kMiddleMargin = 16;

} // namespace

CCanvasScrollBar::CCanvasScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    if (CClippedBarStyle* style = CClippedBarStyle::ForApplication()) {
        // setStyle() does not take ownership, so the bar becomes the parent and deletes the style
        // with itself.
        style->setParent(this);
        setStyle(style);
    }
}

QRect CCanvasScrollBar::SliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

QRegion CCanvasScrollBar::MoveRegion(const QRect& before, const QRect& after) const
{
    const bool across = orientation() == Qt::Horizontal;
    auto strip = [&](int from, int to, int margin) {
        // A left end that moves from 40 to 55 with margin 8 gives 32 to 63. Both edges are
        // included, hence the + 1 for a width of 32.
        const int low = std::min(from, to) - margin, high = std::max(from, to) + margin;
        return across ? QRect(low, 0, high - low + 1, height()) : QRect(0, low, width(), high - low + 1);
    };
    auto first = [across](const QRect& r) { return across ? r.left() : r.top(); };
    auto last = [across](const QRect& r) { return across ? r.right() : r.bottom(); };
    auto middle = [across](const QRect& r) { return across ? r.center().x() : r.center().y(); };
    return QRegion(strip(first(before), first(after), kEdgeMargin)) | strip(last(before), last(after), kEdgeMargin) |
           strip(middle(before), middle(after), kMiddleMargin);
}

void CCanvasScrollBar::sliderChange(SliderChange change)
{
    const QRect before = m_slider;
    m_slider = SliderRect();
    // Strips are enough only for a slider of known place and unchanged size; otherwise the base
    // class repaints the bar.
    if (change != SliderValueChange || before.isNull() || before.size() != m_slider.size()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Near the ends the margins reach past the bar, so the region is cut to it. A value step too
    // small to move the slider by a pixel repaints nothing.
    if (before != m_slider) update(MoveRegion(before, m_slider) & rect());
}

void CCanvasScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    m_slider = SliderRect();
}

void CCanvasScrollBar::resizeEvent(QResizeEvent* event)
{
    QScrollBar::resizeEvent(event);
    m_slider = QRect(); // the whole bar is repainted at its new size
}
