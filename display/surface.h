#pragma once
#include "display/error_codes.h"
#include "display/pixel_format.h"

#include <cstddef>
#include <cstdint>

class sdm_cDrawingContext;

// Integer rectangle, right and bottom exclusive.
struct sdm_sRect
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Effects of a transfer between surfaces.
struct sdm_sBltFx
{
    bool colorKey = false;  // skip source pixels whose raw value equals keyValue
    std::uint32_t keyValue = 0;
    bool mirrorX = false;   // source read right to left
    bool mirrorY = false;   // source read bottom to top
};

// A surface: a block of memory with width, height, pitch and a pixel format given by three masks.
// It stands in for a DirectDraw surface, with the same results: a surface can be lost (when the
// display mode changes, or on a test's request) and restored, locked for direct access, or lent
// out as a drawing context; while locked or lent it refuses transfers.
class sdm_cSurface
{
public:
    ~sdm_cSurface();
    sdm_cSurface(const sdm_cSurface&) = delete;
    sdm_cSurface& operator=(const sdm_cSurface&) = delete;

    // The most pixels a surface has on either side; larger ones are refused (invalid parameters).
    static constexpr std::uint32_t kMaxSide = 1u << 15;

    // Only the device makes surfaces (see sdm_cDevice::CreateSurface).
    static sdm_Result Create(const sdm_sSurfaceDesc& desc, sdm_cSurface** out);

    sdm_Result GetSurfaceDesc(sdm_sSurfaceDesc* desc) const;
    const sdm_sSurfaceDesc& Desc() const { return m_desc; }

    sdm_Result Lock(void** firstPixel);
    sdm_Result Unlock();
    bool IsLost() const;
    sdm_Result Restore();
    // This surface loses its contents' validity until restored (a test's lost surface).
    void Lose() { m_lost = true; }
    // Every surface made so far is lost (the display mode changed).
    static void LoseAll();

    // Fills the rectangle (null: the whole surface) with the raw value; z-buffers take depths.
    sdm_Result ColorFill(const sdm_sRect* rect, std::uint32_t value);
    // Nearest-pixel scaled transfer of srcRect of src onto dstRect (null: whole surfaces).
    sdm_Result Blt(const sdm_sRect* dstRect, sdm_cSurface* src, const sdm_sRect* srcRect, const sdm_sBltFx& fx);

    sdm_Result AddAttachedSurface(sdm_cSurface* zBuffer);
    sdm_Result DeleteAttachedSurface(sdm_cSurface* zBuffer);
    sdm_cSurface* AttachedZBuffer() const { return m_zBuffer; }

    // A drawing context over the pixels; the surface is busy until ReleaseDC.
    sdm_Result GetDC(sdm_cDrawingContext** context);
    sdm_Result ReleaseDC(sdm_cDrawingContext* context);

    // Screen position of pixel (0, 0). Only the primary surface of a windowed display has one:
    // it covers the window's client area only.
    std::int32_t OriginX() const { return m_originX; }
    std::int32_t OriginY() const { return m_originY; }
    void SetOrigin(std::int32_t x, std::int32_t y)
    {
        m_originX = x;
        m_originY = y;
    }

    // The memory itself, for the library's own rasteriser and drawing context (no lock taken).
    std::uint8_t* Bits() const { return m_bits; }
    bool IsBusy() const { return m_locked || m_dcOut; }

private:
    explicit sdm_cSurface(const sdm_sSurfaceDesc& desc);
    bool RectInside(const sdm_sRect& r) const;

    sdm_sSurfaceDesc m_desc;
    std::uint8_t* m_bits = nullptr;
    std::size_t m_bytes = 0;
    bool m_locked = false;
    bool m_lost = false;
    bool m_dcOut = false;
    std::uint32_t m_generation = 0;
    sdm_cSurface* m_zBuffer = nullptr;
    std::int32_t m_originX = 0, m_originY = 0;
};
