#include "picture/gif_reader.h"

#include "picture/text_exception.h"

void ReadGif(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "GIF pictures are not supported yet.");
}
