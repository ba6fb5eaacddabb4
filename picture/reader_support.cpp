/*
 * Shared checks and bitmap set-up for the format readers, with failures thrown as CTextException
 * under the format's name. CreatePicture repeats the size check itself, so a reader that has
 * already called CheckPictureSize for an earlier test loses nothing.
 */
#include "picture/reader_support.h"

#include "picture/picture_bitmap.h"
#include "picture/text_exception.h"

namespace PictureReading {

CTextException Corrupt(const char* format, const std::string& reason)
{
    return CTextException::Decoder(CTextException::kCorruptData, std::string(format) + ": " + reason);
}

CTextException Unsupported(const char* format, const std::string& reason)
{
    return CTextException::Decoder(CTextException::kUnsupported, std::string(format) + ": " + reason);
}

void CheckPictureSize(const char* format, int64_t width, int64_t height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1) throw Corrupt(format, "picture size " + size + " is out of range.");
    // The product is evaluated only once both sides are known to be at most 16384, so it stays
    // within 2^28 and cannot overflow.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        throw Unsupported(format, "the picture is " + size + " pixels; pictures of more than " + std::to_string(kMaxPictureSide) +
                                      " pixels on a side or " + std::to_string(kMaxPicturePixels) + " pixels in all are not read.");
}

void CreatePicture(CPictureBitmap& out, const char* format, int64_t width, int64_t height, int bitsPerPixel, bool hasAlpha)
{
    CheckPictureSize(format, width, height);
    // The narrowing casts lose nothing, since the check above has limited both sides to 1..16384.
    out.create(int32_t(width), int32_t(height), bitsPerPixel, hasAlpha);
}

void CheckDataCanHold(const char* format, uint64_t dataBytes, uint64_t unitBytes, uint64_t unitYield, uint64_t needed,
                      const char* units)
{
    // A partial unit counts as a whole one, so the bound errs towards accepting: 10 bytes in units
    // of 4 that yield 128 give (2 + 1) * 128 = 384. unitBytes must not be zero.
    const uint64_t most = (dataBytes / unitBytes + (dataBytes % unitBytes != 0)) * unitYield;
    if (most < needed)
        throw Corrupt(format, std::to_string(dataBytes) + " bytes of compressed data hold at most " + std::to_string(most) + " " +
                                  units + ", not the " + std::to_string(needed) + " the picture needs.");
}

void ClearPalette(CPictureBitmap& out)
{
    for (int k = 0; k < 256; ++k) out.palette[k] = CPictureBitmap::RgbQuad{0, 0, 0, 255};
}

void GreyPalette(CPictureBitmap& out)
{
    for (int k = 0; k < 256; ++k) out.palette[k] = CPictureBitmap::RgbQuad{uint8_t(k), uint8_t(k), uint8_t(k), 255};
}

} // namespace PictureReading
