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

// The largest picture any reader makes: no side longer than kMaxPictureSide pixels and no more
// than kMaxPicturePixels pixels in all (1 GiB at 32 bits per pixel). Sprite sheets are far smaller;
// a header claiming more is refused before anything is reserved for it.
constexpr int64_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t(1) << 28;

// Throws unless a picture of width x height may be made: corrupt data (code 12) for a side below
// 1, code 13 with a text that gives the limits for a picture larger than they allow.
void CheckPictureSize(const char* format, int64_t width, int64_t height);

// Checks the declared size (CheckPictureSize) before making the bitmap.
void CreatePicture(CPictureBitmap& out, const char* format, int64_t width, int64_t height, int bitsPerPixel,
                   bool hasAlpha = false);

// For compressed pixels in which every `unitBytes` bytes of the file give at most `unitYield`
// units of the picture (bytes or pixels, `units` names them): throws corrupt data when `dataBytes`
// could not give the `needed` units of the declared picture even at best. Readers call it before
// making the bitmap, so that a few bytes cannot make the kit reserve and fill a huge picture.
void CheckDataCanHold(const char* format, uint64_t dataBytes, uint64_t unitBytes, uint64_t unitYield, uint64_t needed,
                      const char* units);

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
