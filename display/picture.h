#pragma once
#include <cstdint>

// A loaded picture: rows of pitch bytes, top row first, and for 8-bit pictures a palette whose
// entries hold red in bits 0-7, green in bits 8-15 and blue in bits 16-23. Copied by value; only
// the buffer that loaded it owns (and frees with std::free) its two arrays.
struct sdm_cPicture
{
    static constexpr std::int32_t kEmptyBitsPerPixel = 0xFFFF;

    // The largest picture the library loads: no side longer than kMaxSide pixels and no more than
    // kMaxPixels pixels in all. Tile pictures are far smaller; a header claiming more must not make
    // the program reserve gigabytes. kMaxBytes is such a picture's size at 32 bits per pixel.
    static constexpr std::int64_t kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
    static constexpr std::int64_t kMaxBytes = kMaxPixels * 4;
    static bool isTooLarge(std::int64_t width, std::int64_t height);

    std::int32_t width = 0;
    std::int32_t pitch = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerPixel = kEmptyBitsPerPixel;
    std::uint8_t* pixels = nullptr;
    std::uint16_t paletteCount = 0;
    std::uint32_t* palette = nullptr;

    // Frees both arrays and empties the record.
    void freeAndReset();
};
