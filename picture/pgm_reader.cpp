#include "picture/pgm_reader.h"

#include "picture/text_exception.h"

void ReadPgm(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "PGM pictures are not supported yet.");
}
