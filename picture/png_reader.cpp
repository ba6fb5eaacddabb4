#include "picture/png_reader.h"

#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "PNG";

// Everything libpng's callbacks touch. libpng reports errors by longjmp, so the functions that call
// it below hold nothing that needs a destructor; this state lives outside them.
struct PngState
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    bool endOfData = false;
    char message[256] = {};
};

void ReadData(png_structp png, png_bytep to, size_t count)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (count > state->size - state->position) {
        state->endOfData = true;
        png_error(png, "end of data");
    }
    std::memcpy(to, state->data + state->position, count);
    state->position += count;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message ? message : "unknown error", sizeof state->message - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

struct PngLayout
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    bool hasTransparency = false;
    bool indexed = false; // palette or grey of 8 bits or fewer: decoded to 8-bit indices
    png_colorp colors = nullptr;
    int colorCount = 0;
};

// Reads the header. Returns false after a libpng error.
bool ReadLayout(png_structp png, png_infop info, PngLayout* layout)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &layout->width, &layout->height, &layout->bitDepth, &layout->colorType, nullptr, nullptr, nullptr);
    layout->hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    layout->indexed = layout->colorType == PNG_COLOR_TYPE_PALETTE || (layout->colorType == PNG_COLOR_TYPE_GRAY && layout->bitDepth <= 8);
    return true;
}

// Sets up the transformations to 8-bit indices or blue, green, red, alpha; libpng makes its row
// buffers here. Returns false after a libpng error.
bool PrepareRows(png_structp png, png_infop info, PngLayout* layout)
{
    if (setjmp(png_jmpbuf(png))) return false;
    const bool palette = layout->colorType == PNG_COLOR_TYPE_PALETTE;
    if (palette) {
        png_get_PLTE(png, info, &layout->colors, &layout->colorCount);
        png_set_packing(png);
    } else if (layout->indexed) {
        png_set_expand_gray_1_2_4_to_8(png);
    } else {
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

struct PngGuard
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngGuard() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void Fail(const PngState& state)
{
    if (state.endOfData) throw CTextException::EndOfFile();
    throw Corrupt(kFormat, std::string(state.message) + ".");
}

} // namespace

void ReadPng(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    PngState state;
    state.data = data;
    state.size = size;
    PngGuard guard;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (!guard.png) throw CTextException::OutOfMemory();
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) throw CTextException::OutOfMemory();
    png_set_read_fn(guard.png, &state, ReadData);
    // The kit's own size limit speaks for every picture, once the header is read and before
    // libpng makes its rows; libpng's narrower default would refuse some with its own words.
    png_set_user_limits(guard.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(guard.png, 64u << 20);

    PngLayout layout;
    if (!ReadLayout(guard.png, guard.info, &layout)) Fail(state);
    CheckPictureSize(kFormat, layout.width, layout.height);
    if (!PrepareRows(guard.png, guard.info, &layout)) Fail(state);
    const bool alpha = !layout.indexed && ((layout.colorType & PNG_COLOR_MASK_ALPHA) || layout.hasTransparency);
    CreatePicture(out, kFormat, layout.width, layout.height, layout.indexed ? 8 : 32, alpha);
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) {
        ClearPalette(out);
        for (int k = 0; k < layout.colorCount && k < 256; ++k)
            out.palette[k] = {layout.colors[k].blue, layout.colors[k].green, layout.colors[k].red, 255};
    } else if (layout.indexed) {
        GreyPalette(out);
    }
    if (png_get_rowbytes(guard.png, guard.info) != size_t(out.width) * (layout.indexed ? 1 : 4))
        throw Corrupt(kFormat, "unexpected row layout after conversion.");
    if (!ReadRows(guard.png, out.rows)) Fail(state);
}
