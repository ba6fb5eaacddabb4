#pragma once
#include "animexport/frame_image.h"

#include <string>

// Encodes a picture as an 8-bit RGBA PNG in memory, for files that are staged before they are put
// in place. (The map editor's PNG writer writes RGB and indexed pictures straight to a file; an
// atlas needs its alpha channel.) The scanlines go unfiltered into one zlib stream whose bands are
// deflated in parallel, one a core, and joined as the map editor's writer joins them.
class CPngRgbaEncoder
{
public:
    // False with the reason in *error (a picture larger than PNG or memory holds).
    static bool Encode(const CFrameImage& picture, std::string* png, std::string* error);
};
