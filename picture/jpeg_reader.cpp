#include "picture/jpeg_reader.h"

#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "JPEG";

// libjpeg reports errors through error_exit, which must not return: it longjmps back into the
// function that called libjpeg. Those functions hold nothing that needs a destructor.
struct JpegState
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr errors {};
    std::jmp_buf jump {};
    bool created = false;
    bool endOfData = false;
    char message[JMSG_LENGTH_MAX] = {};
};

JpegState& StateOf(j_common_ptr cinfo) { return *reinterpret_cast<JpegState*>(cinfo->client_data); }

void OnErrorExit(j_common_ptr cinfo)
{
    JpegState& state = StateOf(cinfo);
    cinfo->err->format_message(cinfo, state.message);
    std::longjmp(state.jump, 1);
}

// Warnings are ignored, except running out of data: a truncated file is an error, not a picture
// whose bottom is grey. The data runs out at the end of the file or at a marker met inside a scan
// (a header claiming more pixels than the scans hold), where libjpeg would go on with zeros.
void OnMessage(j_common_ptr cinfo, int level)
{
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        StateOf(cinfo).endOfData = true;
        std::longjmp(StateOf(cinfo).jump, 1);
    }
}

bool ReadHeader(JpegState* state, const uint8_t* data, size_t size)
{
    if (setjmp(state->jump)) return false;
    jpeg_create_decompress(&state->cinfo);
    state->created = true;
    state->cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&state->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&state->cinfo, TRUE);
    switch (state->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: state->cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: state->cinfo.out_color_space = JCS_CMYK; break;
    default: state->cinfo.out_color_space = JCS_EXT_BGRA; break;
    }
    jpeg_calc_output_dimensions(&state->cinfo);
    return true;
}

bool Start(JpegState* state)
{
    if (setjmp(state->jump)) return false;
    jpeg_start_decompress(&state->cinfo);
    return true;
}

// Reads every scan line into rows[] (or through `scratch`, one line at a time, for CMYK).
bool ReadLines(JpegState* state, uint8_t** rows, uint8_t* scratch, void (*convert)(const uint8_t*, uint8_t*, int, bool))
{
    if (setjmp(state->jump)) return false;
    jpeg_decompress_struct& cinfo = state->cinfo;
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = rows[cinfo.output_scanline];
        JSAMPROW target = scratch ? scratch : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return false;
        if (scratch) convert(scratch, row, int(cinfo.output_width), cinfo.saw_Adobe_marker);
    }
    return true;
}

// CMYK as Adobe writes it is stored inverted (0 = full ink); plain CMYK is not.
void CmykToBgra(const uint8_t* cmyk, uint8_t* bgra, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgra[4 * x] = uint8_t((y * k + 127) / 255);
        bgra[4 * x + 1] = uint8_t((m * k + 127) / 255);
        bgra[4 * x + 2] = uint8_t((c * k + 127) / 255);
        bgra[4 * x + 3] = 255;
    }
}

struct JpegGuard
{
    JpegState& state;
    ~JpegGuard()
    {
        if (state.created) jpeg_destroy_decompress(&state.cinfo);
    }
};

[[noreturn]] void Fail(const JpegState& state)
{
    if (state.endOfData) throw CTextException::EndOfFile();
    throw Corrupt(kFormat, std::string(state.message) + ".");
}

} // namespace

void ReadJpeg(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    auto state = std::make_unique<JpegState>();
    JpegGuard guard{*state};
    state->cinfo.err = jpeg_std_error(&state->errors);
    state->errors.error_exit = OnErrorExit;
    state->errors.emit_message = OnMessage;
    state->cinfo.client_data = state.get();

    if (!ReadHeader(state.get(), data, size)) Fail(*state);
    const jpeg_decompress_struct& cinfo = state->cinfo;
    const bool grey = cinfo.out_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    // Checked before libjpeg allocates anything for the picture.
    CreatePicture(out, kFormat, cinfo.output_width, cinfo.output_height, grey ? 8 : 32);
    if (grey) GreyPalette(out);
    if (!Start(state.get())) Fail(*state);

    std::vector<uint8_t> scratch(cmyk ? size_t(out.width) * 4 : 0);
    if (!ReadLines(state.get(), out.rows, cmyk ? scratch.data() : nullptr, CmykToBgra)) Fail(*state);
}
