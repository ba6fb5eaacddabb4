#pragma once
#include <cstdint>

class CPictureBitmap;

// One layer of a composite: a picture drawn with its top-left corner at (x, y) in frame pixels. Layer
// 0 is the composite's canvas, which the placement owns; the other layers show sprites of the bank,
// which they do not own.
struct CSpritePlacement
{
    CSpritePlacement(CPictureBitmap* picture, uint8_t ownsPicture) : picture(picture), ownsPicture(ownsPicture) {}
    ~CSpritePlacement();
    CSpritePlacement(const CSpritePlacement&) = delete;
    CSpritePlacement& operator=(const CSpritePlacement&) = delete;

    CPictureBitmap* picture = nullptr;
    uint8_t ownsPicture = 0; // 1: deleting the placement deletes the picture
    uint8_t hidden = 0;      // nonzero: the layer is not drawn
    int32_t x = 0;
    int32_t y = 0;
};
