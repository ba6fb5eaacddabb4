#include "picture/metafile_reader.h"

#include "picture/text_exception.h"

// Placeholder until the metafile reader lands.
void ReadMetafile(const uint8_t*, size_t, bool, CPictureBitmap&)
{
    throw CTextException::Decoder(CTextException::kUnsupported, "Windows metafiles are not supported.");
}
