#pragma once
#include <QColor>
#include <QRect>

class sdm_cDrawingContext;

// A checkerboard over a drawing area: cells of trunc(scale x cell width) by trunc(scale x cell
// height) pixels counted from the area's top-left corner, colour A where the cell's column and line
// numbers are both even or both odd, colour B elsewhere. Nothing is drawn when a cell size is not
// positive. The canvases show it behind what is transparent.
class CCheckerPainter
{
public:
    CCheckerPainter(QColor colourA, QColor colourB, int cellWidth, int cellHeight, float scale = 1.0f)
        : m_colourA(colourA), m_colourB(colourB), m_cellWidth(cellWidth), m_cellHeight(cellHeight), m_scale(scale)
    {
    }
    virtual ~CCheckerPainter() = default;

    // Only the part of area inside clip is painted (a null clip: all of it); the cells stay counted
    // from area's corner.
    virtual void Paint(sdm_cDrawingContext& dc, const QRect& area, const QRect& clip = QRect()) const;

    // Where position lies within a period of period pixels counted from 0: 0 to period - 1, for
    // positions before 0 as well.
    static int Phase(int position, int period)
    {
        const int r = position % period;
        return r < 0 ? r + period : r;
    }

    float GetScale() const { return m_scale; }
    void SetScale(float scale) { m_scale = scale; }

private:
    QColor m_colourA;
    QColor m_colourB;
    int m_cellWidth;
    int m_cellHeight;
    float m_scale;
};
