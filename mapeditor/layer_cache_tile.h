#pragma once
#include "display/pixels_dx.h"

#include <cstdint>

class CLayerTileOwner;

// One square piece of a layer's cached rendering (or of another owner's picture), in the pool's recently-used order.
struct CLayerCacheTile
{
    CLayerCacheTile() : pixels(false, nullptr, true) {}

    sdm_cPixelsDx pixels;
    CLayerTileOwner* owner = nullptr;
    uint32_t level = 0; // of reduction: the tile holds every (1 << level)-th pixel each way
    uint32_t slot = 0;
    size_t bytes = 0;
    CLayerCacheTile* newer = nullptr;
    CLayerCacheTile* older = nullptr;
};
