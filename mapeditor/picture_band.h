#pragma once
#include <cstdint>

// Which part of a whole picture a drawing target holds: the target's pixel (0, 0) is the picture's
// (left, top). Drawing code clips and scales against the whole picture, as if the target were all
// of it, and then writes only the pixels the target holds: a picture drawn band by band is, pixel
// for pixel, the picture drawn at once, at every zoom. The default band is the target itself.
struct CPictureBand
{
    uint32_t left = 0;
    uint32_t top = 0;
    // Size of the whole picture; 0: the target's own (the target is the whole picture).
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;

    uint32_t PictureWidth(uint32_t targetWidth) const { return pictureWidth ? pictureWidth : targetWidth; }
    uint32_t PictureHeight(uint32_t targetHeight) const { return pictureHeight ? pictureHeight : targetHeight; }
};
