#pragma once
// A GIF read back with giflib, as a viewer reads it.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedGif
{
    struct Frame
    {
        int32_t left = 0, top = 0, width = 0, height = 0;
        int32_t delayCs = -1;      // from the graphics control block, -1 without one
        int32_t disposal = -1;
        int32_t transparent = -1;  // the transparent index, -1 without one
        std::vector<uint32_t> palette; // the frame's colour map as opaque RGBA (the screen's when it has none)
        std::vector<uint8_t> indices;
        // The frame's pixel at (x, y) of the frame as RGBA, 0 when transparent.
        uint32_t Pixel(int32_t x, int32_t y) const;
    };
    bool read = false;
    int32_t width = 0, height = 0;
    bool loopsForever = false; // a NETSCAPE2.0 block with loop count 0 before the first frame
    std::vector<Frame> frames;
};

DecodedGif ReadGif(const std::string& path);
