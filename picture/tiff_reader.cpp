#include "picture/tiff_reader.h"

#include "picture/text_exception.h"

void ReadTiff(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "TIFF pictures are not supported yet.");
}
