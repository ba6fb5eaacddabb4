// qmtool pcx: loads a PCX tile picture the way the map editor does and writes it as a PNG.
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/win32_pixels.h"
#include "foundation/message_service.h"
#include "tools/tool_command_registry.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSynopsis = "FILE [--sort] [--merge] [--key RRGGBB] -o OUT.png";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool pcx %s\n", kSynopsis);
    return 2;
}

struct Options
{
    std::string input;
    std::string output;
    bool sort = false;
    bool merge = false;
    bool hasKey = false;
    std::uint32_t key = 0;
};

bool ParseKey(const char* text, std::uint32_t* key)
{
    if (std::strlen(text) != 6) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    *key = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseArguments(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sort")
            o->sort = true;
        else if (a == "--merge")
            o->merge = true;
        else if (a == "--key" && i + 1 < argc && ParseKey(argv[i + 1], &o->key)) {
            o->hasKey = true;
            ++i;
        } else if (a == "-o" && i + 1 < argc)
            o->output = argv[++i];
        else if (!a.empty() && a[0] != '-' && o->input.empty())
            o->input = a;
        else
            return false;
    }
    return !o->input.empty() && !o->output.empty();
}

struct PngWriter
{
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter()
    {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

// 8-bit red, green and blue of a raw pixel in the buffer's format.
void Components(const sdm_cPixelsDx& px, std::uint32_t v, png_byte* out)
{
    const std::uint32_t masks[3] = {px.redToPixel(0xFF), px.greenToPixel(0xFF), px.blueToPixel(0xFF)};
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t mask = masks[c];
        const unsigned shift = static_cast<unsigned>(__builtin_ctz(mask));
        const unsigned bits = static_cast<unsigned>(__builtin_popcount(mask));
        const std::uint32_t raw = (v & mask) >> shift;
        out[c] = static_cast<png_byte>(bits >= 8 ? raw : (raw << (8 - bits)) | (raw >> (2 * bits - 8)));
    }
}

bool WritePng(const std::string& path, sdm_cWin32Pixels& px)
{
    const unsigned w = px.getWidth(), h = px.getHeight();
    const std::uint8_t* bits = static_cast<const std::uint8_t*>(px.drawBegin());
    if (!bits) return false;
    std::vector<png_byte> rgb(static_cast<std::size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const std::uint8_t* row = bits + static_cast<std::size_t>(y) * px.getPitch();
            const std::uint32_t v = px.getBitsPerPixel() == 32 ? reinterpret_cast<const std::uint32_t*>(row)[x]
                                                                : reinterpret_cast<const std::uint16_t*>(row)[x];
            Components(px, v, &rgb[(static_cast<std::size_t>(y) * w + x) * 3]);
        }
    px.drawEnd();

    PngWriter writer;
    writer.file = std::fopen(path.c_str(), "wb");
    if (!writer.file) return false;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer.png) return false;
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info) return false;
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, writer.file);
    png_set_IHDR(writer.png, writer.info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    for (unsigned y = 0; y < h; ++y) png_write_row(writer.png, &rgb[static_cast<std::size_t>(y) * w * 3]);
    png_write_end(writer.png, nullptr);
    return std::fflush(writer.file) == 0;
}

std::string Trimmed(const char* line)
{
    std::string s = line ? line : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

int Run(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, &o)) return Usage();

    // Buffers take their format from the display, as in the editor; this one shows nothing.
    sdm_cOffscreenHostWindow window;
    sdm_cDisplayDx display(2, nullptr, false);
    if (!display.attach(&window)) {
        GetMessageService().ShowText(Trimmed(display.getMessage()).c_str());
        return 1;
    }
    sdm_cWin32Pixels pixels;
    if (!pixels.loadPicture(o.input.c_str(), true, o.sort, o.merge, o.hasKey ? &o.key : nullptr)) {
        GetMessageService().ShowText(Trimmed(pixels.getMessage()).c_str());
        return 1;
    }
    if (!WritePng(o.output, pixels)) {
        GetMessageService().ShowText(("Can't write " + o.output).c_str());
        return 1;
    }
    const sdm_cPicture picture = pixels.getPicture();
    std::printf("%dx%d bpp=%d palette=%u\n", picture.width, picture.height, picture.bitsPerPixel,
                static_cast<unsigned>(picture.paletteCount));
    return 0;
}

const CToolCommandRegistration kRegistration(ToolCommand{
    "pcx", kSynopsis, "load a PCX tile picture as the map editor does and write it as a PNG", Run});

} // namespace
