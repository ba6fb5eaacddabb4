#pragma once
#include "animexport/frame_image.h"

#include <string>

// Encodes a picture as an 8-bit RGBA PNG in memory, for files that are staged before they are put
// in place. (The map editor's PNG writer writes RGB and indexed pictures straight to a file; an
// atlas needs its alpha channel.)
class CPngRgbaEncoder
{
public:
    // False with libpng's reason in *error.
    static bool Encode(const CFrameImage& picture, std::string* png, std::string* error);
};
