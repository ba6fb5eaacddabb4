#include "picture/png_reader.h"

#include "picture/text_exception.h"

void ReadPng(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "PNG pictures are not supported yet.");
}
