/*
 * Rasterises lines and triangles in software straight into the memory of the target surface. A
 * draw is accepted only between BeginScene and EndScene; DrawPrimitive then has PrepareTarget
 * gather the pixel layout, drawable area and z-buffer into a Target, and DrawLine or DrawTriangle
 * passes its pixels to Target::Plot, which does the bounds check, depth test and packing. Render
 * states and viewport persist from draw to draw. The viewport starts with no area, so nothing
 * appears until SetViewport has succeeded.
 */
#include "display/raster_device.h"

#include "display/pixel_format.h"
#include "display/surface.h"
#include "display/test_seams.h"

#include <algorithm>
#include <cmath>

namespace {
// Rounds to the nearest 8-bit value, then keeps its top bits. For a 5-bit channel at shift 11,
// 200.4 becomes 200, then 200 >> 3 = 25, placed as 25 << 11. The clamp stops interpolation error
// from spilling into a neighbouring channel.
inline std::uint32_t Place(float v, const sdm_sChannel& c)
{
    const float clamped = std::clamp(v, 0.0f, 255.0f);
    const std::uint32_t eight = static_cast<std::uint32_t>(clamped + 0.5f);
    return c.bits >= 8 ? eight << c.shift : (eight >> (8 - c.bits)) << c.shift;
}

struct Colour
{
    float r, g, b;
};

// The top byte is ignored: 0xFFFF8000 gives 255, 128, 0.
Colour Components(std::uint32_t colour)
{
    return Colour{static_cast<float>((colour >> 16) & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
                  static_cast<float>(colour & 0xFF)};
}

// Computed in double because a float cannot hold 4294967295: it would round up to 2^32 and
// overflow the cast at z = 1. A z of 0.5 gives 2147483647.
inline std::uint32_t Depth(float z)
{
    const double d = std::clamp(static_cast<double>(z), 0.0, 1.0) * 4294967295.0;
    return static_cast<std::uint32_t>(d);
}
} // namespace

// Lives for one DrawPrimitive call and owns nothing: its pointers lead into the surfaces' own
// memory. A null zBits means no depth test.
struct sdm_cRasterDevice::Target
{
    std::uint8_t* bits = nullptr;
    std::uint32_t pitch = 0;
    unsigned bytesPerPixel = 0;
    sdm_sChannel red, green, blue;
    std::uint8_t* zBits = nullptr;
    std::uint32_t zPitch = 0;
    bool zWrite = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // drawable area, right and bottom exclusive

    void Plot(int x, int y, float z, const Colour& c) const
    {
        // Must come before the address arithmetic: DrawLine hands over pixels slightly outside the
        // area and relies on their being dropped here.
        if (x < x0 || y < y0 || x >= x1 || y >= y1) return;
        if (zBits) {
            std::uint32_t* zp = reinterpret_cast<std::uint32_t*>(zBits + static_cast<std::size_t>(y) * zPitch) + x;
            const std::uint32_t depth = Depth(z);
            // An equal depth passes, so of two primitives at the same depth the later one shows.
            if (depth > *zp) return;
            if (zWrite) *zp = depth;
        }
        const std::uint32_t v = Place(c.r, red) | Place(c.g, green) | Place(c.b, blue);
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
        if (bytesPerPixel == 2)
            reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(v);
        else
            reinterpret_cast<std::uint32_t*>(row)[x] = v;
    }
};

sdm_Result sdm_cRasterDevice::SetRenderState(sdm_eRenderState state, std::uint32_t value)
{
    m_states[static_cast<int>(state)] = value;
    return SDM_OK;
}

// The depth range is only checked for order and does not rescale z. A refused call leaves the
// former viewport in force. The area may exceed the surface, since PrepareTarget cuts it down at
// each draw.
sdm_Result sdm_cRasterDevice::SetViewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                                          float minZ, float maxZ)
{
    if (sdm_cTestSeams::Hit(sdm_eSeam::SetViewport) || minZ > maxZ) return DDERR_INVALIDPARAMS;
    m_vx = x;
    m_vy = y;
    m_vw = width;
    m_vh = height;
    return SDM_OK;
}

// Scenes do not nest: a second call fails and leaves the open scene as it was.
sdm_Result sdm_cRasterDevice::BeginScene()
{
    if (m_inScene || sdm_cTestSeams::Hit(sdm_eSeam::BeginScene)) return DDERR_GENERIC;
    m_inScene = true;
    return SDM_OK;
}

sdm_Result sdm_cRasterDevice::EndScene()
{
    if (!m_inScene) return DDERR_GENERIC;
    m_inScene = false;
    return SDM_OK;
}

bool sdm_cRasterDevice::PrepareTarget(Target& t) const
{
    const sdm_sSurfaceDesc& d = m_target->Desc();
    t.bits = m_target->Bits();
    t.pitch = d.pitch;
    t.bytesPerPixel = d.pixelFormat.bitCount / 8;
    t.red = sdm_MakeChannel(d.pixelFormat.redMask);
    t.green = sdm_MakeChannel(d.pixelFormat.greenMask);
    t.blue = sdm_MakeChannel(d.pixelFormat.blueMask);
    t.x0 = static_cast<int>(std::min(m_vx, d.width));
    t.y0 = static_cast<int>(std::min(m_vy, d.height));
    // Summed in 64 bits so that a huge viewport cannot wrap: x 10 with width 0xFFFFFFFF on a
    // 640-pixel surface ends at 640, where a 32-bit sum would give 9.
    t.x1 = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(m_vx) + m_vw, d.width));
    t.y1 = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(m_vy) + m_vh, d.height));
    sdm_cSurface* z = m_target->AttachedZBuffer();
    if (z && m_states[static_cast<int>(sdm_eRenderState::ZEnable)]) {
        // Plot checks coordinates against the colour surface alone, so a smaller z-buffer would be
        // accessed beyond its end.
        if (z->Desc().width < d.width || z->Desc().height < d.height) return false;
        t.zBits = z->Bits();
        t.zPitch = z->Desc().pitch;
        t.zWrite = m_states[static_cast<int>(sdm_eRenderState::ZWriteEnable)] != 0;
    }
    return true;
}

// Vertices left over after the last whole primitive are ignored: 7 vertices in a triangle list
// draw two triangles. A count of 0 draws nothing and succeeds.
sdm_Result sdm_cRasterDevice::DrawPrimitive(sdm_ePrimitive type, const sdm_sTLVertex* vertices, std::uint32_t count)
{
    if (!m_inScene || !vertices) return DDERR_INVALIDPARAMS;
    if (sdm_cTestSeams::Hit(sdm_eSeam::DrawPrimitive)) return DDERR_GENERIC;
    if (m_target->IsLost()) return DDERR_SURFACELOST;
    if (m_target->IsBusy()) return DDERR_SURFACEBUSY;
    Target t;
    if (!PrepareTarget(t)) return DDERR_INVALIDPARAMS;
    if (type == sdm_ePrimitive::LineList) {
        for (std::uint32_t i = 0; i + 1 < count; i += 2) DrawLine(t, vertices[i], vertices[i + 1]);
    } else {
        for (std::uint32_t i = 0; i + 2 < count; i += 3) DrawTriangle(t, vertices[i], vertices[i + 1], vertices[i + 2]);
    }
    return SDM_OK;
}

// Steps along the major axis from the first end, leaving out the last pixel so that joined lines
// do not draw their shared end twice. The part of the line far outside the target is cut off
// first (Liang-Barsky), so a line of any length costs at most the pixels it can touch.
void sdm_cRasterDevice::DrawLine(const Target& t, const sdm_sTLVertex& a, const sdm_sTLVertex& b) const
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p, double q) { // keeps the part where p * t <= q
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    // The window is a little wider than the drawable area, so rounding at the cut loses no visible
    // pixel. With an area of 0 to 50, a level line from x = -100 to 100 gets t0 = 0.49 and t1 =
    // 0.755, which keeps x = -2 to 51.
    if (!clip(-dx, a.x - (t.x0 - 2)) || !clip(dx, (t.x1 + 1) - a.x) || !clip(-dy, a.y - (t.y0 - 2)) ||
        !clip(dy, (t.y1 + 1) - a.y))
        return;
    // Steps of one pixel along the kept part; its far end is left out only when it is the line's own.
    const double sx = a.x + dx * t0, sy = a.y + dy * t0;
    const double ex = a.x + dx * t1, ey = a.y + dy * t1;
    const double steps = std::round(std::max(std::fabs(ex - sx), std::fabs(ey - sy)));
    // A line shorter than half a pixel rounds to 0 steps and draws nothing; this also keeps the
    // division by steps valid.
    if (!(steps >= 1)) return;
    const double lastStep = t1 < 1.0 ? steps : steps - 1;
    const Colour ca = Components(a.colour), cb = Components(b.colour);
    for (double k = 0; k <= lastStep; ++k) {
        const double u = k / steps;
        const double s = t0 + (t1 - t0) * u; // position along the whole line, for colour and depth
        // Adding 0.5 and flooring rounds halves the same way on both sides of zero. From (0,0) to
        // (4,2) the pixels are (0,0), (1,1), (2,1) and (3,2).
        const int x = static_cast<int>(std::floor(sx + (ex - sx) * u + 0.5));
        const int y = static_cast<int>(std::floor(sy + (ey - sy) * u + 0.5));
        const float f = static_cast<float>(s);
        const Colour c{ca.r + (cb.r - ca.r) * f, ca.g + (cb.g - ca.g) * f, ca.b + (cb.b - ca.b) * f};
        t.Plot(x, y, a.z + (b.z - a.z) * f, c);
    }
}

// Pixels are sampled at integer positions; a pixel on a shared edge belongs to the triangle for
// which that edge is a top or left edge, so adjacent triangles neither overlap nor leave gaps.
void sdm_cRasterDevice::DrawTriangle(const Target& t, const sdm_sTLVertex& v0, const sdm_sTLVertex& v1In,
                                     const sdm_sTLVertex& v2In) const
{
    // Twice the signed area of a, b and p; its sign tells on which side of the edge p lies. For
    // (0,0), (4,0), (0,4) it is 16.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const sdm_sTLVertex* p1 = &v1In;
    const sdm_sTLVertex* p2 = &v2In;
    double area = edge(v0.x, v0.y, p1->x, p1->y, p2->x, p2->y);
    // Collapsed triangles and those with NaN or infinite coordinates stop here, before area is
    // used as a divisor.
    if (!(std::fabs(area) > 0.0) || !std::isfinite(area)) return;
    if (area < 0) {
        std::swap(p1, p2); // culling is off: either winding draws
        area = -area;
    }
    const sdm_sTLVertex& v1 = *p1;
    const sdm_sTLVertex& v2 = *p2;
    // Holds only for the winding fixed by the swap above, with y growing downwards: top edges then
    // run to the right and left edges run upwards.
    auto topLeft = [](const sdm_sTLVertex& a, const sdm_sTLVertex& b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        return (dy == 0 && dx > 0) || dy < 0;
    };
    const bool tl0 = topLeft(v1, v2), tl1 = topLeft(v2, v0), tl2 = topLeft(v0, v1);
    // Clamped while still double, so far-off coordinates are inside the target before they are
    // cast to int.
    const double minX = std::max<double>(t.x0, std::ceil(std::min({v0.x, v1.x, v2.x})));
    const double maxX = std::min<double>(t.x1 - 1, std::floor(std::max({v0.x, v1.x, v2.x})));
    const double minY = std::max<double>(t.y0, std::ceil(std::min({v0.y, v1.y, v2.y})));
    const double maxY = std::min<double>(t.y1 - 1, std::floor(std::max({v0.y, v1.y, v2.y})));
    if (minX > maxX || minY > maxY) return;
    const Colour c0 = Components(v0.colour), c1 = Components(v1.colour), c2 = Components(v2.colour);
    for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y) {
        for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x) {
            // Each weight belongs to the vertex opposite its edge, and the three add up to area,
            // so dividing by area gives the shares for colour and depth.
            const double w0 = edge(v1.x, v1.y, v2.x, v2.y, x, y);
            const double w1 = edge(v2.x, v2.y, v0.x, v0.y, x, y);
            const double w2 = edge(v0.x, v0.y, v1.x, v1.y, x, y);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // In the triangle (0,0), (4,0), (0,4) the slanted edge is neither top nor left, so
            // (3,1) is left to the neighbour and ten pixels are drawn, those with x + y at most 3.
            if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
            const float l0 = static_cast<float>(w0 / area), l1 = static_cast<float>(w1 / area),
                        l2 = static_cast<float>(w2 / area);
            const Colour c{c0.r * l0 + c1.r * l1 + c2.r * l2, c0.g * l0 + c1.g * l1 + c2.g * l2,
                           c0.b * l0 + c1.b * l1 + c2.b * l2};
            t.Plot(x, y, v0.z * l0 + v1.z * l1 + v2.z * l2, c);
        }
    }
}
