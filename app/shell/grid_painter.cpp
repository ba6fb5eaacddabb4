/*
 * Fills one-pixel strips at multiples of the spacing: a spacing of 10 over a width of 30 gives
 * lines at offsets 10 and 20.
 */
#include "app/shell/grid_painter.h"

#include "display/drawing_context.h"

void CGridPainter::Paint(sdm_cDrawingContext& dc, const QRect& area) const
{
    // A spacing of 0 would keep the loops below from ever ending.
    if (m_spacing <= 1 || area.isEmpty()) return;
    QPainter& painter = dc.Painter();
    if (!painter.isActive()) return;
    for (int x = m_spacing; x < area.width(); x += m_spacing)
        painter.fillRect(area.left() + x, area.top(), 1, area.height(), m_colour);
    for (int y = m_spacing; y < area.height(); y += m_spacing)
        painter.fillRect(area.left(), area.top() + y, area.width(), 1, m_colour);
}
