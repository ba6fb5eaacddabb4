#pragma once
#include <QColor>
#include <QRect>

class sdm_cDrawingContext;

// Lines of a grid over a drawing area: one-pixel solid lines, vertical ones at every multiple of
// the spacing across the area's width and horizontal ones down its height, counted from the area's
// top-left corner (the lines on its left and top edges are not drawn). A spacing of 1 or less
// draws nothing. The canvases of both editors draw their grids with it.
class CGridPainter
{
public:
    explicit CGridPainter(QColor colour = QColor(0x44, 0x44, 0x44), int spacing = 1)
        : m_colour(colour), m_spacing(spacing)
    {
    }
    virtual ~CGridPainter() = default;

    virtual void Paint(sdm_cDrawingContext& dc, const QRect& area) const;

    QColor GetColour() const { return m_colour; }
    void SetColour(QColor colour) { m_colour = colour; }
    int GetSpacing() const { return m_spacing; }
    void SetSpacing(int spacing) { m_spacing = spacing; }

private:
    QColor m_colour;
    int m_spacing;
};
