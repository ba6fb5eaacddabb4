#pragma once
#include "animexport/frame_image.h"

#include <cstdint>
#include <string>
#include <vector>

// Turns a picture into palette indices for a GIF: one index for the transparent pixels, if any,
// and the opaque colours exactly when there are at most 255 of them. A picture of more colours is
// reduced by libimagequant, which picks the palette for what the eye tells apart and dithers
// where that helps, so gradients and shading keep their look in 255 colours.
class CColourQuantiser
{
public:
    struct Indexed
    {
        std::vector<uint32_t> palette; // RGBA as in CFrameImage, at most 256 entries
        std::vector<uint8_t> indices;  // one a pixel, rows from the top
        int32_t transparentIndex = -1; // the entry transparent pixels take, -1 when there are none
        bool reduced = false;          // the quantiser chose the palette
    };

    // False with the reason in *error when the quantiser fails.
    static bool Index(const CFrameImage& picture, Indexed* out, std::string* error);

private:
    static bool IndexExactly(const CFrameImage& picture, Indexed* out);
    static bool Reduce(const CFrameImage& picture, Indexed* out, std::string* error);
};
