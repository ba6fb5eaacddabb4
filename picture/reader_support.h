#pragma once
#include <cstdint>
#include <string>

class CPictureBitmap;
class CTextException;

// Small pieces every format reader needs, so that they all fail and fill bitmaps the same way.
namespace PictureReading {

// "Decoder error: <format>: <reason>\n" with code 12 (corrupt data).
CTextException Corrupt(const char* format, const std::string& reason);
// The same with code 13 (a valid variant the kit does not read).
CTextException Unsupported(const char* format, const std::string& reason);

// Checks the declared size (1 .. 2^24 each way) before making the bitmap, so a hostile header is
// refused with a clear text instead of an attempt at a huge allocation.
void CreatePicture(CPictureBitmap& out, const char* format, int64_t width, int64_t height, int bitsPerPixel,
                   bool hasAlpha = false);

// For an 8-bit bitmap: every entry black with alpha 255, ready for the file's own colours.
void ClearPalette(CPictureBitmap& out);
// For an 8-bit bitmap: entry k = (k, k, k, 255).
void GreyPalette(CPictureBitmap& out);

// Scales a sample of 0..maxValue to 0..255, rounding to nearest.
inline uint8_t ScaleSample(uint32_t value, uint32_t maxValue)
{
    return uint8_t((uint64_t(value) * 255 + maxValue / 2) / maxValue);
}

} // namespace PictureReading
