#pragma once
#include <cstdint>

// Surface description flags, capabilities and pixel-format flags, with the values of DirectDraw 7.
constexpr std::uint32_t SDM_DDSD_CAPS = 0x1;
constexpr std::uint32_t SDM_DDSD_HEIGHT = 0x2;
constexpr std::uint32_t SDM_DDSD_WIDTH = 0x4;
constexpr std::uint32_t SDM_DDSD_PITCH = 0x8;
constexpr std::uint32_t SDM_DDSD_BACKBUFFERCOUNT = 0x20;
constexpr std::uint32_t SDM_DDSD_PIXELFORMAT = 0x1000;

constexpr std::uint32_t SDM_DDSCAPS_COMPLEX = 0x8;
constexpr std::uint32_t SDM_DDSCAPS_FLIP = 0x10;
constexpr std::uint32_t SDM_DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr std::uint32_t SDM_DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr std::uint32_t SDM_DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr std::uint32_t SDM_DDSCAPS_3DDEVICE = 0x2000;
constexpr std::uint32_t SDM_DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr std::uint32_t SDM_DDSCAPS_ZBUFFER = 0x20000;

constexpr std::uint32_t SDM_DDPF_RGB = 0x40;
constexpr std::uint32_t SDM_DDPF_ZBUFFER = 0x400;
constexpr std::uint32_t SDM_DDPF_STENCILBUFFER = 0x4000;

// Layout of DirectDraw's DDPIXELFORMAT (32 bytes).
struct sdm_sPixelFormat
{
    std::uint32_t size = 32;
    std::uint32_t flags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
};
static_assert(sizeof(sdm_sPixelFormat) == 32);

// The fields of DirectDraw's surface description that the library uses.
struct sdm_sSurfaceDesc
{
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t pitch = 0;
    std::uint32_t backBufferCount = 0;
    sdm_sPixelFormat pixelFormat;
    std::uint32_t caps[4] = {0, 0, 0, 0};
};

// One of the four pixel formats a buffer can have: masks and the shifts that place an 8-bit
// component (component >> right << left).
struct sdm_sFormatChoice
{
    std::uint32_t bitCount;
    std::uint32_t redMask, greenMask, blueMask;
    std::uint32_t redRight, redLeft, greenRight, greenLeft, blueRight, blueLeft;
    const char* name;
};

constexpr sdm_sFormatChoice kFormat565 = {16, 0xF800, 0x07E0, 0x001F, 3, 11, 2, 5, 3, 0, "5-6-5"};
constexpr sdm_sFormatChoice kFormat555 = {16, 0x7C00, 0x03E0, 0x001F, 3, 10, 3, 5, 3, 0, "5-5-5"};
constexpr sdm_sFormatChoice kFormatRGB = {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 16, 0, 8, 0, 0, "R8-G8-B8"};
constexpr sdm_sFormatChoice kFormatBGR = {32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, 0, 0, 8, 0, 16, "B8-G8-R8"};
// No format yet: components stay where they are.
constexpr sdm_sFormatChoice kNoPlacement = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "none"};

// Preferred format of a depth (null for depths other than 16 and 32) and its fallback.
inline const sdm_sFormatChoice* sdm_PreferredFormat(unsigned bits)
{
    return bits == 16 ? &kFormat565 : bits == 32 ? &kFormatRGB : nullptr;
}
inline const sdm_sFormatChoice* sdm_FallbackFormat(unsigned bits)
{
    return bits == 16 ? &kFormat555 : bits == 32 ? &kFormatBGR : nullptr;
}

inline sdm_sPixelFormat sdm_MakePixelFormat(const sdm_sFormatChoice& f)
{
    sdm_sPixelFormat pf;
    pf.flags = SDM_DDPF_RGB;
    pf.bitCount = f.bitCount;
    pf.redMask = f.redMask;
    pf.greenMask = f.greenMask;
    pf.blueMask = f.blueMask;
    return pf;
}

inline unsigned sdm_CountBits(std::uint32_t mask)
{
    return static_cast<unsigned>(__builtin_popcount(mask));
}

// Where one colour component sits in a pixel: its mask, the position of its lowest bit and its width.
struct sdm_sChannel
{
    std::uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;
};

inline sdm_sChannel sdm_MakeChannel(std::uint32_t mask)
{
    return sdm_sChannel{mask, mask ? static_cast<unsigned>(__builtin_ctz(mask)) : 0u, sdm_CountBits(mask)};
}
