#pragma once
#include "display/pixels_dx.h"
#include "display/surface.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMapRenderer;

// Draws what a map renderer shows at a zoom as a picture of horizontal bands, top to bottom, by the
// renderer the map view uses: every band is, pixel for pixel, those rows of the whole picture drawn
// at once. Memory stays bounded by one band and the cache tiles the band reads, whatever the size
// of the picture: the layers' caches let go of what lies above each band as the bands move on, and
// of everything once the picture is done. Exports that need a picture of a map take it from here.
class CMapBandRenderer
{
public:
    // One band as its consumer sees it: rows x width 32-bit pixels of the band's pixel format
    // (see the masks), rows pitch pixels apart, showing rows top .. top + rows - 1 of the picture. Valid during the call.
    struct Band
    {
        const uint32_t* pixels = nullptr;
        size_t pitch = 0;
        uint32_t width = 0;
        uint32_t top = 0;
        uint32_t rows = 0;
    };
    // Takes a band; false stops the picture.
    using Sink = std::function<bool(const Band& band)>;

    // Pixels of one band, about: bands are as many whole rows as fit, but at least kMinBandRows, for
    // every band costs a little for each entry whatever its height.
    static constexpr size_t kBandPixels = size_t(1) << 19;
    static constexpr uint32_t kMinBandRows = 64;
    // Pictures larger than this many pixels either way are refused. The largest layer (8192 blocks)
    // at the largest zoom (4) is a quarter of it, and positions in float are exact pixels far beyond.
    static constexpr uint64_t kMaxSide = uint64_t(1) << 20;
    // Pictures of more pixels than this are refused at once: the largest layer (8192 x 8192 blocks)
    // at the largest zoom (4) has this many, and a map whose entries lie far apart (a hostile file)
    // would otherwise be drawn for hours into a picture no disk holds.
    static constexpr uint64_t kMaxPixels = uint64_t(8192 * 8 * 4) * (8192 * 8 * 4);
    // A band is one drawing surface, so it is never higher than a surface may be.
    static constexpr uint32_t kMaxBandRows = sdm_cSurface::kMaxSide;

    // Why a picture of width x height pixels cannot be drawn ("nothing to draw", "the picture would
    // be too large : WxH"), or empty when it can.
    static std::string WhyNotDrawable(uint64_t width, uint64_t height);

    // renderer must outlive this object and keep showing the same content.
    CMapBandRenderer(const CMapRenderer& renderer, float zoom);
    CMapBandRenderer(const CMapBandRenderer&) = delete;
    CMapBandRenderer& operator=(const CMapBandRenderer&) = delete;

    uint64_t GetWidth() const { return m_width; }
    uint64_t GetHeight() const { return m_height; }
    // Rows per band: 0 (the default) picks them from kBandPixels.
    void SetBandRows(uint32_t rows) { m_bandRows = rows; }
    uint32_t GetBandRows() const;

    // Draws the picture band by band onto black and hands every band to sink, in order. False,
    // with the reason in *error when it is not the sink's refusal, when the picture has no size or
    // is too large, or a band buffer cannot be made.
    bool Render(const Sink& sink, std::string* error);

    // Raw values of the band's pixel format (red, green and blue masks of 8 bits each).
    uint32_t GetRedMask() const { return m_redMask; }
    uint32_t GetGreenMask() const { return m_greenMask; }
    uint32_t GetBlueMask() const { return m_blueMask; }

    // Every raw value a band can hold: black and the pixels of every tile set, for there is no other
    // source of colour and scaled copies make none. False when there are more than maxCount of them,
    // or a tile set's pixels are not in the bands' format (its colours are then converted on copy).
    bool CollectColours(size_t maxCount, std::vector<uint32_t>* colours) const;

private:
    // Drawing buffers are at most this wide.
    static constexpr uint32_t kMaxPieceWidth = 32768;

    // Draws rows top .. top + rows - 1 of the picture into pixels (width pixels a row), through
    // piece, the drawing buffer kept from band to band.
    bool DrawBand(uint32_t top, uint32_t rows, sdm_cPixelsDx& piece, std::vector<uint32_t>* pixels,
                  std::string* error) const;

    const CMapRenderer& m_renderer;
    float m_zoom;
    uint64_t m_width;
    uint64_t m_height;
    uint32_t m_bandRows = 0;
    uint32_t m_redMask = 0, m_greenMask = 0, m_blueMask = 0;
};
