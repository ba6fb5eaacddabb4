#pragma once
#include <cstdint>

// A numbered point of a metasprite frame, in pixels of the frame's composed picture counted from its
// top-left corner, y downwards.
struct CHotSpot
{
    int16_t x = 0;
    int16_t y = 0;
};
