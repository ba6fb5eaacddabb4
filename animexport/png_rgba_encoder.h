#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Encodes a picture as an 8-bit RGBA PNG in memory, for files that are staged before they are put
// in place. (The map editor's PNG writer writes RGB and indexed pictures straight to a file; an
// atlas needs its alpha channel.) The picture is asked for a row at a time and never held whole:
// the scanlines go unfiltered into one zlib stream whose bands are deflated in parallel, one a
// core, and joined as the map editor's writer joins them.
class CPngRgbaEncoder
{
public:
    // Writes row y of the picture (width pixels, bytes red, green, blue, alpha each) into row;
    // called from several threads at once, each for rows of its own.
    using RowSource = std::function<void(int32_t y, uint32_t* row)>;

    // False with the reason in *error (a picture larger than PNG or memory holds).
    static bool Encode(int32_t width, int32_t height, const RowSource& rows, std::string* png, std::string* error);
};
