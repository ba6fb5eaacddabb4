#include "tools/pixels_png.h"

#include "display/pixels_dx.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// 8-bit red, green and blue of a raw pixel, whatever the buffer's masks.
void Components(const sdm_cPixelsDx& pixels, uint32_t value, png_byte* out)
{
    const uint32_t masks[3] = {pixels.redToPixel(0xFF), pixels.greenToPixel(0xFF), pixels.blueToPixel(0xFF)};
    for (int c = 0; c < 3; ++c) {
        const unsigned shift = unsigned(__builtin_ctz(masks[c]));
        const unsigned bits = unsigned(__builtin_popcount(masks[c]));
        const uint32_t raw = (value & masks[c]) >> shift;
        out[c] = png_byte(bits >= 8 ? raw : (raw << (8 - bits)) | (raw >> (2 * bits - 8)));
    }
}

bool ReadRgb(sdm_cPixelsDx& pixels, std::vector<png_byte>* rgb)
{
    const unsigned width = pixels.getWidth(), height = pixels.getHeight();
    const auto* bits = static_cast<const uint8_t*>(pixels.drawBegin());
    if (!bits) return false;
    rgb->resize(size_t(width) * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t(y) * pixels.getPitch();
        for (unsigned x = 0; x < width; ++x) {
            const uint32_t value = pixels.getBitsPerPixel() == 32 ? reinterpret_cast<const uint32_t*>(row)[x]
                                                                   : reinterpret_cast<const uint16_t*>(row)[x];
            Components(pixels, value, &(*rgb)[(size_t(y) * width + x) * 3]);
        }
    }
    pixels.drawEnd();
    return true;
}

bool EncodePng(FILE* file, const std::vector<png_byte>& rgb, unsigned width, unsigned height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (unsigned y = 0; y < height; ++y) png_write_row(png, &rgb[size_t(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePixelsAsPng(sdm_cPixelsDx& pixels, const std::string& path, std::string* error)
{
    std::vector<png_byte> rgb;
    if (!ReadRgb(pixels, &rgb)) {
        *error = "the picture cannot be read back";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    bool ok = EncodePng(file, rgb, pixels.getWidth(), pixels.getHeight());
    errno = 0;
    ok = std::fflush(file) == 0 && ok;
    const int writeError = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        *error = writeError ? std::strerror(writeError) : "the PNG cannot be written";
        unlink(path.c_str());
    }
    return ok;
}
