#include "animexport/png_rgba_encoder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace {

struct Output
{
    std::string* bytes;
    std::string error;
};

void Write(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    out->bytes->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

void Fail(png_structp png, png_const_charp message)
{
    auto* out = static_cast<Output*>(png_get_error_ptr(png));
    out->error = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

} // namespace

bool CPngRgbaEncoder::Encode(const CFrameImage& picture, std::string* png, std::string* error)
{
    png->clear();
    Output out{png, {}};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, Fail, Warn);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        *error = "not enough memory for the PNG encoder";
        return false;
    }
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        *error = "PNG encoding failed: " + out.error;
        png->clear();
        return false;
    }
    png_set_write_fn(writer, &out, Write, Flush);
    // Sprite frames are flat areas and hard edges: the sub filter and a fast level keep the files
    // small at a fraction of the time of the thorough settings.
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(writer, Z_BEST_SPEED);
    png_set_IHDR(writer, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (int32_t y = 0; y < picture.Height(); ++y)
        png_write_row(writer, reinterpret_cast<png_const_bytep>(picture.Row(y)));
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return true;
}
