#pragma once
#include <QImage>
#include <QPainter>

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
    QImage& Image() { return m_image; }

    // A QImage over a surface's memory (no copy), or a null image for a format Qt cannot wrap.
    static QImage Wrap(const sdm_cSurface& surface);
    // The 32-bit formats never carry alpha bits: clears the byte Qt fills with 0xFF.
    static void ClearAlphaBits(const sdm_cSurface& surface);

private:
    sdm_cSurface& m_surface;
    QImage m_image;
    QPainter m_painter;
};
