#include "app/shell/checker_painter.h"

#include "display/drawing_context.h"
#include "display/pixels_dx.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Fills bytes [0, total) of line with period repeated: the period's first `length` bytes, copied in
// doubling runs so that a wide line costs a few large copies.
void RepeatBytes(uchar* line, size_t total, const uchar* period, size_t length)
{
    const size_t first = std::min(total, length);
    std::memcpy(line, period, first);
    for (size_t filled = first; filled < total; filled *= 2)
        std::memcpy(line + filled, line, std::min(filled, total - filled));
}

} // namespace

void CCheckerPainter::Paint(sdm_cDrawingContext& dc, const QRect& area, const QRect& clip) const
{
    // Beyond this size a cell covers any buffer all the same; the limit keeps the positions in range.
    constexpr int kLargestCell = 1 << 24;
    const int cellWidth = std::min(sdm_Truncate(m_scale * float(m_cellWidth)), kLargestCell);
    const int cellHeight = std::min(sdm_Truncate(m_scale * float(m_cellHeight)), kLargestCell);
    QImage& image = dc.Image();
    const QRect target = area & image.rect() & (clip.isNull() ? area : clip);
    if (cellWidth <= 0 || cellHeight <= 0 || target.isEmpty() || !dc.Painter().isActive()) return;
    if (2 * cellWidth > image.width() || 2 * cellHeight > image.height()) {
        // Cells this large: the few that show are filled one by one.
        for (int line = (target.top() - area.top()) / cellHeight; line <= (target.bottom() - area.top()) / cellHeight; ++line)
            for (int column = (target.left() - area.left()) / cellWidth;
                 column <= (target.right() - area.left()) / cellWidth; ++column)
                dc.Painter().fillRect(QRect(area.left() + column * cellWidth, area.top() + line * cellHeight, cellWidth,
                                            cellHeight) & target,
                                      (column + line) % 2 == 0 ? m_colourA : m_colourB);
        return;
    }

    // One period of the pattern, two cells each way, in the buffer's own pixel format; the buffer's
    // lines are then made of copies of its lines, in phase with the area's corner.
    QImage period(2 * cellWidth, 2 * cellHeight, image.format());
    period.fill(m_colourA);
    {
        QPainter painter(&period);
        painter.fillRect(cellWidth, 0, cellWidth, cellHeight, m_colourB);
        painter.fillRect(0, cellHeight, cellWidth, cellHeight, m_colourB);
    }
    const size_t pixelBytes = size_t(image.depth() / 8);
    const size_t lineBytes = size_t(target.width()) * pixelBytes;
    const size_t phaseX = size_t(Phase(target.left() - area.left(), period.width())) * pixelBytes;
    const size_t periodBytes = size_t(period.width()) * pixelBytes;
    std::vector<uchar> shifted(periodBytes);
    for (int y = target.top(); y <= target.bottom(); ++y) {
        uchar* line = image.scanLine(y) + size_t(target.left()) * pixelBytes;
        if (y - target.top() >= period.height()) {
            // Same phase as the line one period up, already drawn.
            std::memcpy(line, image.constScanLine(y - period.height()) + size_t(target.left()) * pixelBytes, lineBytes);
            continue;
        }
        const uchar* source = period.constScanLine(Phase(y - area.top(), period.height()));
        std::memcpy(shifted.data(), source + phaseX, periodBytes - phaseX);
        std::memcpy(shifted.data() + (periodBytes - phaseX), source, phaseX);
        RepeatBytes(line, lineBytes, shifted.data(), periodBytes);
    }
}
