// Feeds arbitrary bytes to the PICT reader: it must throw CTextException or succeed, never read or
// write outside its buffers (the sanitizers watch) or allocate without bound.
#include "picture/pict_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/text_exception.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPictureBitmap bitmap;
    try {
        ReadPict(data, size, bitmap);
    } catch (const CTextException&) {
    }
    return 0;
}
