#pragma once
#include <QProxyStyle>

// The application's style for the canvases' scroll bars, drawing them with the painter clipped to
// the bar. The pixels are the style's own; but unclipped, Qt 6's raster engine hands the fills of a
// bar's long one-pixel lines to its thread pool a few pixels at a time, which at 4K makes a Fusion
// bar cost a millisecond or more to paint, and clipped it does not.
class CClippedBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over base, which it owns.
    explicit CClippedBarStyle(QStyle* base) : QProxyStyle(base) {}
    // Over a new instance of the style the application uses; null when the application's style
    // cannot be made again by name: the bars then keep the application's own.
    static CClippedBarStyle* ForApplication();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
