// Fuzz target: a PCX file in memory through the reader and the picture loader, with the palette
// merge and sort that tile imports can ask for. Nothing may read or write outside its buffers.
#include "display/pcx_file.h"
#include "display/picture_loader.h"

#include <cstddef>
#include <cstdint>

namespace {
// Pictures declared larger than this are skipped: decoding hundreds of megabytes of zeros would
// make every run slow and teach the fuzzer nothing (the size limits have their own tests).
constexpr std::int64_t kMaxFuzzedBytes = 1 << 20;

std::int64_t Word(const std::uint8_t* h, int at) { return static_cast<std::int16_t>(h[at] | h[at + 1] << 8); }

bool DeclaredSmall(const std::uint8_t* data, std::size_t size)
{
    if (size < 128) return true;
    const std::int64_t width = Word(data, 8) - Word(data, 4) + 1, height = Word(data, 10) - Word(data, 6) + 1;
    const std::int64_t line = std::int64_t(static_cast<std::uint16_t>(Word(data, 66))) * data[65];
    return height * line <= kMaxFuzzedBytes && height * width * 16 <= kMaxFuzzedBytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!DeclaredSmall(data, size)) return 0;
    sdm_cPcxFile pcx;
    if (pcx.decode(data, size) != 0) return 0;
    // The header's reserved byte 64 picks the loader's options, so they are fuzzed as well.
    const std::uint8_t options = size > 64 ? data[64] : 0;
    const std::uint32_t key = 0x00FF00FF;
    sdm_cPictureLoader loader;
    if (loader.fromPcx(pcx, options & 1, options & 2, (options & 4) ? &key : nullptr)) {
        sdm_cPicture& picture = loader.getPicture();
        // Every pixel must name a palette entry.
        for (std::int32_t i = 0; picture.bitsPerPixel == 8 && i < picture.pitch * picture.height; ++i)
            if (picture.pixels[i] >= picture.paletteCount) __builtin_trap();
        picture.freeAndReset();
    }
    return 0;
}
