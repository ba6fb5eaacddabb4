#include "display/copy_geometry.h"

#include "display/pixels_dx.h"

namespace {
// Clips one axis of a copy to 0 .. limit: the side cut off the destination (pos, len) takes the
// same share off the source (srcPos, srcLen).
void ClipAxis(float& pos, float& len, float& srcPos, float& srcLen, float limit)
{
    if (pos < 0) {
        const float t = -(pos / len) * srcLen;
        srcPos = srcPos + t;
        srcLen = srcLen - t;
        len = pos + len;
        pos = 0;
    }
    if (limit < pos + len) {
        const float k = (limit - pos) / len;
        srcLen = srcLen * k;
        len = limit - pos;
    }
}
} // namespace

bool sdm_ClipCopy(const sdm_sCopyRequest& request, unsigned targetWidth, unsigned targetHeight, bool round,
                  sdm_sCopyRects& rects)
{
    // Every step stays in float, in this order: callers that draw the same request another way
    // must land on the very same pixels.
    float x = request.x, y = request.y, w = request.w, h = request.h;
    float srcX = request.srcX, srcY = request.srcY, srcW = request.srcW, srcH = request.srcH;
    const float width = static_cast<float>(targetWidth), height = static_cast<float>(targetHeight);
    if (width <= x || height <= y || w == 0 || h == 0 || x + w <= 0 || y + h <= 0) return false;
    ClipAxis(x, w, srcX, srcW, width);
    ClipAxis(y, h, srcY, srcH, height);
    const float half = round ? 0.5f : 0.0f;
    rects.src = sdm_sRect{sdm_Truncate(srcX + half), sdm_Truncate(srcY + half), sdm_Truncate(srcX + half + srcW),
                          sdm_Truncate(srcY + half + srcH)};
    rects.dst = sdm_sRect{sdm_Truncate(x + half), sdm_Truncate(y + half), sdm_Truncate(x + half + w),
                          sdm_Truncate(y + half + h)};
    return true;
}

bool sdm_RectInside(const sdm_sRect& r, unsigned width, unsigned height)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
           static_cast<std::int64_t>(r.right) <= static_cast<std::int64_t>(width) &&
           static_cast<std::int64_t>(r.bottom) <= static_cast<std::int64_t>(height);
}

void sdm_MapSourcePixels(std::vector<std::uint32_t>& map, std::uint32_t first, std::uint32_t n, std::uint32_t m,
                         bool mirror)
{
    map.resize(m);
    for (std::uint32_t i = 0; i < m; ++i) map[i] = first + sdm_SourceIndex(i, n, m, mirror);
}
