// Decode speed of each format on a 2048x2048 picture. References in the same run: ImageMagick's
// `convert FILE rgba:-` of the same file (a separate process, as a user would run it) and memcpy of
// the 16 MiB of decoded pixels. The pictures are made once, with ImageMagick, in a scratch folder.
#include "bench/support/picture_bench.h"

namespace {

const CMadePicture kFormats[] = {
    {"bmp", "-type truecolor BMP3:"},          {"bmp8", "-colors 256 -compress none BMP3:"},
    {"pcx", "PCX:"},                            {"tga", "TGA:"},
    {"tga_rle", "-compress RLE TGA:"},          {"pgm", "-colorspace gray PGM:"},
    {"png", "PNG24:"},                          {"jpeg", "-quality 90 JPEG:"},
    {"tiff", "-compress lzw TIFF:"},            {"gif", "GIF:"},
};

const bool kRegistered = RegisterMadePictureBenchmarks(kFormats);

} // namespace
