// Decode speed of Apple PICT pictures of 2048x2048 pixels: 32-bit (DirectBitsRect, component
// planes packed row by row) and 8-bit (PackBitsRect with a colour table). References in the same
// run: ImageMagick's `convert FILE rgba:-` of the same file (a separate process, as a user would
// run it) and memcpy of the 16 MiB of decoded pixels. The pictures are made once, with
// ImageMagick, in a scratch folder.
#include "bench/support/picture_bench.h"

namespace {

const CMadePicture kVariants[] = {
    {"pict32", "-type TrueColor PICT:"},
    {"pict8", "-colors 256 PICT:"},
};

const bool kRegistered = RegisterMadePictureBenchmarks(kVariants);

} // namespace
