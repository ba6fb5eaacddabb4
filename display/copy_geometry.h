#pragma once
#include "display/surface.h"

#include <cstdint>
#include <vector>

// The geometry of a scaled copy between pixel buffers: which integer rectangles a float request
// becomes, and which source pixel each destination pixel shows. The buffers' own copy uses it, and
// so does any code that must produce the same pixels without going through a surface (the map
// layer cache reads its tiles directly); sharing it is what keeps the two pixel-identical.

// A copy as callers ask for it, in pixels: the source rectangle (srcX, srcY, srcW, srcH) is scaled
// onto the destination rectangle (x, y, w, h).
struct sdm_sCopyRequest
{
    float x = 0, y = 0, w = 0, h = 0;
    float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
};

// The integer rectangles a copy request becomes.
struct sdm_sCopyRects
{
    sdm_sRect dst;
    sdm_sRect src;
};

// Clips request to a target of width x height pixels, cutting the source rectangle in the same
// proportion as each side of the destination is cut, then makes integer rectangles of both: with
// round each edge goes to the nearest pixel (+0.5, then truncated toward zero), without it each
// edge is truncated (mirrored copies). False when the request draws nothing: it lies wholly outside
// the target or has no width or no height. The rectangles are not checked against the buffers:
// a transfer refuses those that are not sdm_RectInside its surfaces.
bool sdm_ClipCopy(const sdm_sCopyRequest& request, unsigned width, unsigned height, bool round,
                  sdm_sCopyRects& rects);

// True when r is not inverted and lies within a buffer of width x height pixels (it may be empty).
bool sdm_RectInside(const sdm_sRect& r, unsigned width, unsigned height);

// The nearest-pixel rule of scaled copies. When n source pixels are spread over m destination
// pixels, destination pixel i (0 <= i < m) shows the source pixel under its centre,
// floor((i + 0.5) * n / m), which at an exact boundary is the later one; mirrored, the rule counts
// from the far end. Integer zoom factors therefore repeat or skip pixels evenly.
inline std::uint32_t sdm_SourceIndex(std::uint32_t i, std::uint32_t n, std::uint32_t m, bool mirror = false)
{
    const std::uint32_t k = static_cast<std::uint32_t>(((2ull * i + 1) * n) / (2ull * m));
    return mirror ? n - 1 - k : k;
}

// map[i] = first + sdm_SourceIndex(i, n, m, mirror) for each of the m destination pixels.
void sdm_MapSourcePixels(std::vector<std::uint32_t>& map, std::uint32_t first, std::uint32_t n, std::uint32_t m,
                         bool mirror = false);
