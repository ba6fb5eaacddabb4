#include "picture/bmp_reader.h"

#include "picture/text_exception.h"

void ReadBmp(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "Windows bitmap pictures are not supported yet.");
}
