#pragma once
#include <QRect>
#include <QRegion>
#include <QScrollBar>

// The canvases' scroll bars. When only the position changes, a bar repaints where its slider's ends
// and middle were and are, not the whole bar: along the rest, groove and slider look the same
// wherever the slider lies. At 4K a whole bar costs milliseconds in some styles (Fusion hands the
// fills of its long lines to Qt's threads a few pixels at a time), which a scroll step pays each
// time. Any other change (range, page step, orientation, style, size) repaints the whole bar.
// Whole, a bar is drawn with the painter clipped to it, which in Fusion is many times faster and
// gives the same pixels (see CClippedBarStyle).
class CCanvasScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    // In the application's style, drawn clipped (CClippedBarStyle).
    CCanvasScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Where the slider lies now, in the bar's coordinates.
    QRect SliderRect() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a move of the slider from before to after changes: strips across the bar over each end
    // and over the middle, from where it was to where it is.
    QRegion MoveRegion(const QRect& before, const QRect& after) const;

    // Where the slider was last drawn or asked to be drawn; null when not known.
    QRect m_slider;
};
