#include "picture/pict_reader.h"

#include "picture/text_exception.h"

// Placeholder until the PICT reader lands.
void ReadPict(const uint8_t*, size_t, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "Apple PICT pictures are not supported.");
}
