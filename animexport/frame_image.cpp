#include "animexport/frame_image.h"

#include "picture/picture_bitmap.h"
#include "spriteeditor/meta_sprite_frame.h"

#include <cstring>

CFrameImage::CFrameImage(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), 0u)
{
}

uint32_t CFrameImage::Rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    const unsigned char bytes[4] = {red, green, blue, alpha};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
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
        const auto* clear = mask ? reinterpret_cast<const uint32_t*>(mask->rows[y]) : nullptr;
        uint32_t* to = m_pixels.data() + size_t(y) * size_t(m_width);
        for (int32_t x = 0; x < m_width; ++x) {
            const CPictureBitmap::RgbQuad& p = from[x];
            const bool transparent = clear ? clear[x] != 0 : (p.red | p.green | p.blue | p.alpha) == 0;
            to[x] = transparent ? 0u : Rgba(p.red, p.green, p.blue, 255);
        }
    }
    return true;
}
