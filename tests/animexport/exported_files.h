#pragma once
// Reading back what an animation export wrote, with the libraries a game engine's tools use:
// libpng for the atlas, Qt's JSON reader for the description.
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

class CMetaSpriteFrame;

// A PNG decoded to 8-bit RGBA, rows from the top; empty when it could not be read.
struct DecodedPng
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // bytes red, green, blue, alpha in memory
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
DecodedPng ReadPng(const std::string& path);

// The JSON file's top object (empty when it is not JSON).
QJsonObject ReadJson(const std::string& path);

// What the animation view draws for frame at (x, y): the composed colour, opaque, or all zero
// where the frame's mask is set. Taken straight from the composition the view draws.
uint32_t ViewPixel(CMetaSpriteFrame& frame, int32_t x, int32_t y);
// The composed picture's size.
void ViewSize(CMetaSpriteFrame& frame, int32_t* width, int32_t* height);

// The names of the entries in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
