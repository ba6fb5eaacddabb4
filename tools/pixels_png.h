#pragma once
#include <string>

class sdm_cPixelsDx;

// Writes the buffer as an 8-bit RGB PNG at path through the PNG band writer, whatever the buffer's
// pixel format (each component widened to 8 bits); on failure no file is left there and the
// result is false with the reason in *error.
bool WritePixelsAsPng(sdm_cPixelsDx& pixels, const std::string& path, std::string* error);
