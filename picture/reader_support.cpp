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

void CreatePicture(CPictureBitmap& out, const char* format, int64_t width, int64_t height, int bitsPerPixel, bool hasAlpha)
{
    constexpr int64_t kLargest = int64_t(1) << 24;
    if (width < 1 || height < 1 || width > kLargest || height > kLargest)
        throw Corrupt(format, "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range.");
    out.create(int32_t(width), int32_t(height), bitsPerPixel, hasAlpha);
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
