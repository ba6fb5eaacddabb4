#pragma once
#include <cstdint>

// d[i] = s[i] for the n pixels of a row wherever s[i] is not black (0 in every pixel format): one
// picture over another with black transparent, a vector of pixels at a time. bytesPerPixel is 2 or 4.
void BlendPixelRow(void* d, const void* s, uint32_t n, uint32_t bytesPerPixel);

// d[i] = s[i] where s[i] is not black, g[i] (the ground s lies on) elsewhere: BlendPixelRow onto a
// copy of g, without reading d.
void BlendPixelRowOnto(void* d, const void* s, const void* g, uint32_t n, uint32_t bytesPerPixel);
