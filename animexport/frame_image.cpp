#include "animexport/frame_image.h"

#include "picture/picture_bitmap.h"
#include "spriteeditor/meta_sprite_frame.h"

CFrameImage::CFrameImage(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), 0u)
{
}

bool CFrameImage::Compose(CMetaSpriteFrame& frame)
{
    const CPictureBitmap* mask = nullptr;
    const CPictureBitmap* picture = frame.ComposePicture(&mask);
    if (!picture || picture->bitsPerPixel != 32) return false;
    // The mask is made with the canvas; one of another size is left from an earlier composition.
    if (mask && (mask->width != picture->width || mask->height != picture->height || mask->bitsPerPixel != 32))
        mask = nullptr;
    *this = CFrameImage(picture->width, picture->height);
    for (int32_t y = 0; y < m_height; ++y) {
        const auto* from = reinterpret_cast<const CPictureBitmap::RgbQuad*>(picture->rows[y]);
        uint32_t* to = m_pixels.data() + size_t(y) * size_t(m_width);
        for (int32_t x = 0; x < m_width; ++x) to[x] = Rgba(from[x].red, from[x].green, from[x].blue, 255);
        // Transparent where the mask is set, or without one where the canvas was left 0.
        if (mask) {
            const auto* clear = reinterpret_cast<const uint32_t*>(mask->rows[y]);
            for (int32_t x = 0; x < m_width; ++x) to[x] = clear[x] ? 0u : to[x];
        } else {
            const auto* canvas = reinterpret_cast<const uint32_t*>(picture->rows[y]);
            for (int32_t x = 0; x < m_width; ++x) to[x] = canvas[x] ? to[x] : 0u;
        }
    }
    return true;
}
