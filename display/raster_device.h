#pragma once
#include "display/error_codes.h"

#include <cstdint>

class sdm_cSurface;

// A transformed-and-lit vertex, 32 bytes, in the layout of Direct3D's D3DTLVERTEX.
struct sdm_sTLVertex
{
    float x, y, z;
    float rhw;                // 0 for lines and flat triangles, 1 / z for Gouraud triangles
    std::uint32_t colour;     // 0xFF000000 | red << 16 | green << 8 | blue
    std::uint32_t specular;   // 0
    float tu, tv;             // 0
};
static_assert(sizeof(sdm_sTLVertex) == 32);

enum class sdm_ePrimitive
{
    LineList,
    TriangleList
};

enum class sdm_eRenderState
{
    CullMode,
    ShadeMode,
    SpecularEnable,
    AlphaBlendEnable,
    ZEnable,
    ZWriteEnable,
    Count
};

// The 3D device: our own software rasteriser drawing into a surface. Lines and triangles take the
// colours of their vertices, interpolated linearly across the primitive; with a z-buffer attached
// to the surface and the z test on, a pixel is drawn where its depth is less than or equal to the
// stored one (the z-buffer is cleared to the far value 0xFFFFFFFF; depth 0.0 to 1.0 maps onto it).
class sdm_cRasterDevice
{
public:
    explicit sdm_cRasterDevice(sdm_cSurface* target) : m_target(target) {}

    sdm_Result SetRenderState(sdm_eRenderState state, std::uint32_t value);
    sdm_Result SetViewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, float minZ,
                           float maxZ);
    sdm_Result BeginScene();
    sdm_Result EndScene();
    sdm_Result DrawPrimitive(sdm_ePrimitive type, const sdm_sTLVertex* vertices, std::uint32_t count);

private:
    struct Target;
    bool PrepareTarget(Target& t) const;
    void DrawLine(const Target& t, const sdm_sTLVertex& a, const sdm_sTLVertex& b) const;
    void DrawTriangle(const Target& t, const sdm_sTLVertex& a, const sdm_sTLVertex& b, const sdm_sTLVertex& c) const;

    sdm_cSurface* m_target;
    std::uint32_t m_states[static_cast<int>(sdm_eRenderState::Count)] = {};
    std::uint32_t m_vx = 0, m_vy = 0, m_vw = 0, m_vh = 0;
    bool m_inScene = false;
};
