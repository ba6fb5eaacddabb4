/*
 * Expands one PackBits row by looping over its flag bytes, checking both buffers before each copy
 * so that corrupt data throws instead of overrunning.
 */
#include "picture/pict_packbits.h"

#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <cstring>

using namespace PictureReading;

size_t UnpackPictBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize, size_t unitBytes)
{
    size_t in = 0, written = 0;
    while (in < packedSize) {
        const uint8_t flag = packed[in++];
        if (flag == 128) continue;
        const bool run = flag > 128;
        // With one-byte units, flag 254 repeats the next byte 3 times, while flag 2 copies the 3
        // bytes that follow.
        const size_t units = run ? 257 - flag : size_t(flag) + 1;
        const size_t bytes = units * unitBytes;
        // `written` never exceeds `outSize`, so this subtraction cannot wrap.
        if (bytes > outSize - written) throw Corrupt("PICT", "a packed row runs past its row bytes.");
        const size_t source = run ? unitBytes : bytes;
        if (source > packedSize - in) throw Corrupt("PICT", "a packed row ends inside a run.");
        if (run && unitBytes == 1) {
            std::memset(out + written, packed[in], units);
        } else if (run) {
            for (size_t k = 0; k < units; ++k) std::memcpy(out + written + k * unitBytes, packed + in, unitBytes);
        } else {
            std::memcpy(out + written, packed + in, bytes);
        }
        in += source;
        written += bytes;
    }
    // May be less than `outSize`; the caller judges whether the row is too short.
    return written;
}
