// Feeds arbitrary bytes to the metafile player, as a Windows metafile and as an enhanced one
// (the first byte chooses): it must throw CTextException or play, never read or write outside its
// buffers (the sanitizers watch) or allocate without bound.
#include "picture/metafile_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/text_exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    CPictureBitmap bitmap;
    try {
        ReadMetafile(data + 1, size - 1, (data[0] & 1) != 0, bitmap);
    } catch (const CTextException&) {
    }
    return 0;
}
