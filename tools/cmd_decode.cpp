/*
 * Turns one picture file into a PNG: RunDecode reads the arguments, has the decoder fill a bitmap,
 * saves that through QImage and only then prints the summary line, so standard output stays empty
 * on failure. Bad arguments give status 2, a failed decode or write gives 1. The object at the end
 * registers RunDecode under its command name.
 */
#include "picture/picture_bitmap.h"
#include "picture/picture_decoder.h"
#include "picture/text_exception.h"
#include "tools/tool_command_registry.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kSynopsis = "FILE -o OUT.png";

int Usage()
{
    std::fprintf(stderr, "Usage: qmtool decode %s\n  Decodes a picture and writes it as PNG.\n", kSynopsis);
    return 2;
}

// qmtool decode FILE -o OUT.png: prints "FORMAT WIDTHxHEIGHT bpp=B" and writes the picture as PNG
// (8-bit pictures through their palette, 32-bit ones with alpha when they carry it).
int RunDecode(int argc, char** argv)
{
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        // A second -o, or one with nothing after it, fails this test and, beginning with a dash,
        // the next one too, so it ends in the usage text.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc && output.empty())
            output = argv[++i];
        else if (argv[i][0] != '-' && input.empty())
            input = argv[i];
        else
            return Usage();
    }
    if (input.empty() || output.empty()) return Usage();

    CPictureBitmap bitmap;
    CPictureDecoder decoder;
    CPictureDecoder::Format format;
    try {
        format = decoder.decodeFile(input, bitmap);
    } catch (const CTextException& e) {
        std::fprintf(stderr, "%s", e.getText().c_str());
        if (e.getText().empty() || e.getText().back() != '\n') std::fputc('\n', stderr);
        return 1;
    }
    if (!bitmap.toImage().save(QString::fromStdString(output), "PNG")) {
        std::fprintf(stderr, "Writing %s failed\n", output.c_str());
        return 1;
    }
    std::printf("%s %dx%d bpp=%d\n", CPictureDecoder::FormatName(format), bitmap.width, bitmap.height, bitmap.bitsPerPixel);
    return 0;
}

const CToolCommandRegistration kRegistration({"decode", kSynopsis, "decode a picture file and write it as PNG", RunDecode});

} // namespace
