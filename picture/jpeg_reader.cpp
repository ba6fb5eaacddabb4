#include "picture/jpeg_reader.h"

#include "picture/text_exception.h"

void ReadJpeg(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "JPEG pictures are not supported yet.");
}
