/*
 * Takes four consecutive 16-bit values from the reader and refuses them when opposite edges are
 * reversed.
 */
#include "picture/pict_rect.h"

#include "picture/byte_reader.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <string>

using namespace PictureReading;

CPictRect CPictRect::Read(CByteReader& in)
{
    CPictRect r;
    // The int16_t cast restores the sign before widening, so 0xFFF6 becomes -10.
    r.top = int16_t(in.be16());
    r.left = int16_t(in.be16());
    r.bottom = int16_t(in.be16());
    r.right = int16_t(in.be16());
    // Equal edges pass, giving zero width or height.
    if (r.bottom < r.top || r.right < r.left)
        throw Corrupt("PICT", "a rectangle (" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " +
                                   std::to_string(r.bottom) + ", " + std::to_string(r.right) + ") is upside down.");
    return r;
}
