#include "picture/pcx_reader.h"

#include "picture/text_exception.h"

void ReadPcx(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "ZSoft PCX pictures are not supported yet.");
}
