#pragma once
#include "display/pixels_dx.h"

#include <cstdint>

class CLayerCache;

// One square piece of a layer's cached rendering, in the pool's recently-used order.
struct CLayerCacheTile
{
    CLayerCacheTile() : pixels(false, nullptr, true) {}

    sdm_cPixelsDx pixels;
    CLayerCache* owner = nullptr;
    uint32_t level = 0; // of reduction: the tile holds every (1 << level)-th pixel each way
    uint32_t slot = 0;
    size_t bytes = 0;
    CLayerCacheTile* newer = nullptr;
    CLayerCacheTile* older = nullptr;
};
