#pragma once
#include <cstddef>
#include <cstdint>

// Unpacks one row of PackBits data: a flag byte n of 0..127 is followed by n+1 literal units, a
// flag of 129..255 by one unit repeated 257-n times, and 128 is ignored. A unit is one byte, or
// two for the 16-bit pixel runs of direct pictures.
//
// Returns the number of bytes written to `out`. Throws CTextException (corrupt data) when a run
// or literal would pass the end of `out` or the packed data ends inside one; never reads outside
// `packed` nor writes outside `out`.
size_t UnpackPictBits(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t outSize, size_t unitBytes);
