#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class CMetaSpriteFrame;

// A frame's picture exactly as the animation view shows it, as straight 8-bit RGBA: the colours of
// the composed canvas, opaque, and fully transparent (all four bytes 0) where the composition left
// the pixel 0, which is where the frame's mask is set. Pixels run row by row from the top; each is
// one uint32_t whose bytes in memory are red, green, blue and alpha, the order PNG, GIF quantisers
// and game engines take.
class CFrameImage
{
public:
    CFrameImage() = default;
    CFrameImage(int32_t width, int32_t height);

    // Composes frame (as the view does) and copies its picture; false, saying nothing (the export
    // says why it stops), when the frame cannot be composed.
    bool Compose(CMetaSpriteFrame& frame);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint32_t At(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    uint32_t& At(int32_t x, int32_t y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    const uint32_t* Row(int32_t y) const { return m_pixels.data() + size_t(y) * size_t(m_width); }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }

    // One pixel from its bytes.
    static constexpr uint32_t Rgba(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    {
        return std::endian::native == std::endian::little
                   ? uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(alpha) << 24
                   : uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | uint32_t(alpha);
    }
    static uint8_t Alpha(uint32_t pixel) { return uint8_t(Bytes(pixel)[3]); }

private:
    static const unsigned char* Bytes(const uint32_t& pixel) { return reinterpret_cast<const unsigned char*>(&pixel); }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
};
