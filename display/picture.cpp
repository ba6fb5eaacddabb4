#include "display/picture.h"

#include <cstdlib>

void sdm_cPicture::freeAndReset()
{
    std::free(pixels);
    std::free(palette);
    *this = sdm_cPicture();
}
