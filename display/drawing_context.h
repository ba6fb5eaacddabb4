#pragma once
#include <QImage>
#include <QPainter>

#include <optional>

class sdm_cSurface;

// The drawing context a surface lends out (surface GetDC / ReleaseDC): a QPainter on a QImage that
// wraps the surface's own memory, so lines, rectangle outlines, fills and text land in the pixels,
// in any of the four pixel formats. Made and deleted only by the surface.
class sdm_cDrawingContext
{
public:
    explicit sdm_cDrawingContext(sdm_cSurface& surface);
    ~sdm_cDrawingContext();
    sdm_cDrawingContext(const sdm_cDrawingContext&) = delete;
    sdm_cDrawingContext& operator=(const sdm_cDrawingContext&) = delete;

    QPainter& Painter() { return m_painter; }
    // Whoever draws promises to draw within area only from now on: the painter is clipped to it,
    // and releasing the context puts right the pixels of area alone (a repaint of a small part of
    // a large buffer then costs what the part costs).
    void SetDrawingArea(const QRect& area);
    QImage& Image() { return m_image; }

    // A QImage over a surface's memory (no copy), or a null image for a format Qt cannot wrap.
    static QImage Wrap(const sdm_cSurface& surface);
    // The 32-bit formats never carry alpha bits: clears the byte Qt fills with 0xFF (within area
    // when one is given).
    static void ClearAlphaBits(const sdm_cSurface& surface, const std::optional<QRect>& area = std::nullopt);

private:
    sdm_cSurface& m_surface;
    QImage m_image;
    QPainter m_painter;
    std::optional<QRect> m_area;
};
