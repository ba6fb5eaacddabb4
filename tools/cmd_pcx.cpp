// qmtool pcx: loads a PCX tile picture the way the map editor does and writes it as a PNG.
#include "display/display_dx.h"
#include "display/offscreen_host_window.h"
#include "display/win32_pixels.h"
#include "foundation/message_service.h"
#include "tools/pixels_png.h"
#include "tools/tool_command_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Takes exactly six characters, read as one base-16 number: FF8000 gives 0xFF8000, or 16744448.
// The key is written only on success, so a refused text leaves the caller's value as it was.
bool ParseKey(const char* text, std::uint32_t* key)
{
    if (std::strlen(text) != 6) return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (*end != '\0') return false;
    *key = static_cast<std::uint32_t>(value);
    return true;
}

// A --key with a missing or malformed value matches no later branch, since it starts with a dash,
// and so ends in the usage text. A second input name is refused too, while a repeated -o replaces
// the earlier output.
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
            // Skips the value, which ParseKey has read from the next argument without moving the
            // index.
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

// Strips the line ends that would otherwise trail the shown message; a null message becomes an
// empty string.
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
    // Declared after the window and before the pixels: locals are destroyed in reverse order, so
    // the pixels go first and the window outlives the display attached to it.
    sdm_cDisplayDx display(2, nullptr, false);
    if (!display.attach(&window)) {
        GetMessageService().ShowText(Trimmed(display.getMessage()).c_str());
        return 1;
    }
    sdm_cWin32Pixels pixels;
    // The null pointer tells "no key given" from --key 000000, whose value is also 0.
    if (!pixels.loadPicture(o.input.c_str(), true, o.sort, o.merge, o.hasKey ? &o.key : nullptr)) {
        GetMessageService().ShowText(Trimmed(pixels.getMessage()).c_str());
        return 1;
    }
    std::string error;
    if (!WritePixelsAsPng(pixels, o.output, &error)) {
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
