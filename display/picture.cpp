/*
 * Checks picture dimensions against the limits and releases a picture's two arrays, leaving it
 * empty.
 */
#include "display/picture.h"

#include <cstdlib>

bool sdm_cPicture::isTooLarge(std::int64_t width, std::int64_t height)
{
    return width > kMaxSide || height > kMaxSide || width * height > kMaxPixels;
}

void sdm_cPicture::freeAndReset()
{
    std::free(pixels);
    std::free(palette);
    *this = sdm_cPicture();
}
