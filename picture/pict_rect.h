#pragma once
#include <cstdint>

class CByteReader;

// A QuickDraw rectangle as pictures store it: top, left, bottom, right, each a signed 16-bit value.
struct CPictRect
{
    int32_t top = 0, left = 0, bottom = 0, right = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    // Reads the four values; an upside-down rectangle (bottom above top, right left of left) is
    // corrupt data.
    static CPictRect Read(CByteReader& in);
};
