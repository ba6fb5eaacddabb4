#include "picture/tga_reader.h"

#include "picture/text_exception.h"

void ReadTga(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "Truevision TGA pictures are not supported yet.");
}
