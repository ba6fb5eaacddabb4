/*
 * Reads a grey picture whose header and, in the text form, samples are decimal numbers. One number
 * parser serves both, and it consumes the white-space byte after the digits, which leaves a binary
 * file's reader on its first sample. Maximum values up to 255 give an 8-bit picture with a grey
 * palette; larger ones give 32-bit pixels with equal blue, green and red.
 */
#include "picture/pgm_reader.h"

#include "picture/byte_reader.h"
#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "PGM";

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next decimal number, after white space and '#' comments (which run to the end of the line).
uint32_t Number(CByteReader& in)
{
    uint8_t c = in.u8();
    while (IsSpace(c) || c == '#') {
        // Stops on the line end itself, which the read below then steps over.
        if (c == '#')
            while (c != '\n' && c != '\r') c = in.u8();
        c = in.u8();
    }
    if (c < '0' || c > '9') throw Corrupt(kFormat, "a number was expected.");
    uint64_t value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the number is.
        if (value > 0xFFFFFFFFu) throw Corrupt(kFormat, "a number is too large.");
        // The last number of a text file may end with the data, without white space after it.
        if (in.atEnd()) break;
        c = in.u8();
        if (c < '0' || c > '9') {
            if (!IsSpace(c) && c != '#') throw Corrupt(kFormat, "numbers must be separated by white space.");
            if (c == '#') in.seek(in.position() - 1); // leave the comment for the next number
        }
    }
    return uint32_t(value);
}

} // namespace

void ReadPgm(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    CByteReader in(data, size);
    in.skip(1);
    const bool ascii = in.u8() == '2';
    const uint32_t width = Number(in), height = Number(in), maxValue = Number(in);
    if (maxValue == 0 || maxValue > 65535) throw Corrupt(kFormat, "the maximum grey value must be 1 to 65535.");
    // One white-space byte ends the header of a binary file; Number() consumed it already.

    const bool wide = maxValue > 255;
    CheckPictureSize(kFormat, width, height);
    // Binary samples have a known length: 100 x 50 of two bytes need 10000 bytes, checked before
    // the bitmap is created.
    if (!ascii && uint64_t(width) * height * (wide ? 2 : 1) > in.remaining()) throw CTextException::EndOfFile();
    CreatePicture(out, kFormat, width, height, wide ? 32 : 8);
    if (!wide) GreyPalette(out);

    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = out.rows[y];
        for (int x = 0; x < out.width; ++x) {
            const uint32_t sample = ascii ? Number(in) : wide ? in.be16() : in.u8();
            if (sample > maxValue) throw Corrupt(kFormat, "a grey value exceeds the maximum.");
            const uint8_t grey = ScaleSample(sample, maxValue);
            if (wide) {
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = grey;
                row[4 * x + 3] = 255;
            } else {
                row[x] = grey;
            }
        }
    }
}
