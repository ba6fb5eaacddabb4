/*
 * Decodes the first image of a GIF held in memory into an 8-bit picture with a palette, using
 * giflib. ReadGif opens the data through a read callback, moves past the extensions to the first
 * image, creates the picture, sets palette and background, and then decodes row by row. The
 * callback and the error path share one GifSource, which tells data that ended too soon from data
 * that is damaged. Later images are not read.
 */
#include "picture/gif_reader.h"

#include "picture/picture_bitmap.h"
#include "picture/reader_support.h"
#include "picture/text_exception.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace PictureReading;

namespace {

constexpr const char* kFormat = "GIF";

struct GifSource
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    // Set once giflib asks for more bytes than remain; Fail then reports the end of the file
    // instead of giflib's own error.
    bool endOfData = false;
};

int ReadProc(GifFileType* gif, GifByteType* to, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    const size_t n = std::min<size_t>(size_t(std::max(count, 0)), source->size - source->position);
    if (n < size_t(std::max(count, 0))) source->endOfData = true;
    std::memcpy(to, source->data + source->position, n);
    source->position += n;
    return int(n);
}

struct GifCloser
{
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

[[noreturn]] void Fail(const GifSource& source, int error)
{
    if (source.endOfData) throw CTextException::EndOfFile();
    const char* text = GifErrorString(error);
    throw Corrupt(kFormat, std::string(text ? text : "unknown error") + ".");
}

// Skips extension blocks (and anything else) up to the first image descriptor.
void SeekFirstImage(GifFileType* gif, const GifSource& source)
{
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) Fail(source, gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) return;
        if (type == TERMINATE_RECORD_TYPE) throw Corrupt(kFormat, "the file holds no image.");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(source, gif->Error);
            // The extension's blocks must be read until giflib returns null, or the next record
            // type would be read from the middle of them.
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(source, gif->Error);
        }
    }
}

// Top-down row of the n-th row stored in an interlaced image (passes of every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1).
int InterlacedRow(int n, int height)
{
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rounded up, so a partly filled step counts. A height of 10 gives passes of 2, 1, 2 and 5
        // rows; stored row 3 passes over the first two and becomes row 2.
        const int rowsInPass = height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (n < rowsInPass) return kStart[pass] + n * kStep[pass];
        n -= rowsInPass;
    }
    return height - 1;
}

} // namespace

void ReadGif(const uint8_t* data, size_t size, CPictureBitmap& out)
{
    GifSource source{data, size, 0, false};
    int error = 0;
    // The handle points at source, which is declared first and so outlives it. The deleter closes
    // it on the throws below too.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadProc, &error));
    if (!gif) Fail(source, error);
    SeekFirstImage(gif.get(), source);
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(source, gif->Error);

    const GifImageDesc& image = gif->Image;
    if (image.Width <= 0 || image.Height <= 0 || image.Left < 0 || image.Top < 0) throw Corrupt(kFormat, "the first image has no size.");
    // The picture is the logical screen, grown if the first image reaches past it.
    const int64_t width = std::max<int64_t>(gif->SWidth, int64_t(image.Left) + image.Width);
    const int64_t height = std::max<int64_t>(gif->SHeight, int64_t(image.Top) + image.Height);
    CreatePicture(out, kFormat, width, height, 8);

    // The image's own colours take precedence over the screen's.
    const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
    if (map) {
        ClearPalette(out);
        for (int k = 0; k < std::min(map->ColorCount, 256); ++k)
            out.palette[k] = {map->Colors[k].Blue, map->Colors[k].Green, map->Colors[k].Red, 255};
    }
    // Needed only where the image leaves part of the picture uncovered.
    if (gif->SBackGroundColor > 0 && (image.Width < width || image.Height < height))
        for (int y = 0; y < out.height; ++y) std::memset(out.rows[y], gif->SBackGroundColor, size_t(out.width));

    std::vector<GifPixelType> line(size_t(image.Width));
    for (int n = 0; n < image.Height; ++n) {
        if (DGifGetLine(gif.get(), line.data(), image.Width) == GIF_ERROR) Fail(source, gif->Error);
        // Image rows count from the image's top. The picture was sized to hold Left + Width and
        // Top + Height, so the copy below stays within its rows.
        const int y = image.Top + (image.Interlace ? InterlacedRow(n, image.Height) : n);
        std::memcpy(out.rows[y] + image.Left, line.data(), line.size());
    }
}
