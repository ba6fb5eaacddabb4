#include "display/drawing_context.h"

#include "display/surface.h"

#include <cstdint>
#include <cstring>

QImage sdm_cDrawingContext::Wrap(const sdm_cSurface& surface)
{
    const sdm_sSurfaceDesc& d = surface.Desc();
    const sdm_sPixelFormat& pf = d.pixelFormat;
    QImage::Format format = QImage::Format_Invalid;
    if (pf.bitCount == 16 && pf.redMask == kFormat565.redMask)
        format = QImage::Format_RGB16;
    else if (pf.bitCount == 16 && pf.redMask == kFormat555.redMask)
        format = QImage::Format_RGB555;
    else if (pf.bitCount == 32 && pf.redMask == kFormatRGB.redMask)
        format = QImage::Format_RGB32;
    else if (pf.bitCount == 32 && pf.redMask == kFormatBGR.redMask)
        format = QImage::Format_RGBX8888; // bytes R, G, B, X: red in the low bits of the 32-bit pixel
    if (format == QImage::Format_Invalid || (pf.flags & SDM_DDPF_ZBUFFER)) return QImage();
    return QImage(surface.Bits(), static_cast<int>(d.width), static_cast<int>(d.height),
                  static_cast<qsizetype>(d.pitch), format);
}

namespace {

// The high byte of every pixel of a row cleared, eight pixels at a time: every context clears the
// whole surface when it is released, so this runs over every pixel of a pane at each repaint.
// Built for AVX2 as well, which the loader picks where the processor has it.
__attribute__((target_clones("avx2", "default"))) void ClearAlphaRow(std::uint32_t* row, std::uint32_t n)
{
    typedef std::uint32_t Lanes __attribute__((vector_size(32)));
    std::uint32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        Lanes lanes;
        std::memcpy(&lanes, row + x, sizeof lanes);
        lanes &= 0x00FFFFFFu;
        std::memcpy(row + x, &lanes, sizeof lanes);
    }
    for (; x < n; ++x) row[x] &= 0x00FFFFFFu;
}

} // namespace

void sdm_cDrawingContext::ClearAlphaBits(const sdm_cSurface& surface, const std::optional<QRect>& area)
{
    const sdm_sSurfaceDesc& d = surface.Desc();
    const QRect whole(0, 0, static_cast<int>(d.width), static_cast<int>(d.height));
    const QRect part = area ? *area & whole : whole;
    if (d.pixelFormat.bitCount != 32 || part.isEmpty()) return;
    for (int y = part.top(); y <= part.bottom(); ++y)
        ClearAlphaRow(reinterpret_cast<std::uint32_t*>(surface.Bits() + static_cast<std::size_t>(y) * d.pitch) + part.left(),
                      static_cast<std::uint32_t>(part.width()));
}

void sdm_cDrawingContext::SetDrawingArea(const QRect& area)
{
    m_area = area;
    if (m_painter.isActive()) m_painter.setClipRect(area);
}

sdm_cDrawingContext::sdm_cDrawingContext(sdm_cSurface& surface) : m_surface(surface), m_image(Wrap(surface))
{
    if (!m_image.isNull()) m_painter.begin(&m_image);
}

sdm_cDrawingContext::~sdm_cDrawingContext()
{
    if (m_painter.isActive()) m_painter.end();
    ClearAlphaBits(m_surface, m_area);
}
