/*
 * Reads a GIF with giflib into plain vectors that stay valid after the library's data is freed.
 * ReadGif copies each saved image with its control block and colour map, and Pixel looks indices
 * up in those copies. Frames are not drawn over one another: each keeps its own rectangle and
 * disposal mode.
 */
#include "tests/animexport/decoded_gif.h"

#include <gif_lib.h>

#include <cstring>

namespace {

uint32_t Opaque(const GifColorType& c)
{
    // Copying bytes keeps the order red, green, blue, alpha in memory on any machine.
    const uint8_t bytes[4] = {c.Red, c.Green, c.Blue, 255};
    uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

bool IsLoopForever(const SavedImage& first)
{
    // The loop count lies in the block after the application name, so blocks are tested in pairs.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& application = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (application.Function == APPLICATION_EXT_FUNC_CODE && application.ByteCount == 11 &&
            std::memcmp(application.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
            data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

} // namespace

uint32_t DecodedGif::Frame::Pixel(int32_t x, int32_t y) const
{
    const uint8_t index = indices[size_t(y) * size_t(width) + size_t(x)];
    // With transparent at -1 no index matches, and the frame has no transparent pixel.
    if (index == transparent) return 0;
    // The value for an index past the palette has no 255 in its first or last byte, so it cannot
    // equal an opaque colour.
    return index < palette.size() ? palette[index] : 0xDEADBEEF;
}

DecodedGif ReadGif(const std::string& path)
{
    DecodedGif decoded;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return decoded;
    // When this fails read stays false, and the file is still closed below.
    if (DGifSlurp(gif) == GIF_OK) {
        decoded.read = true;
        decoded.width = gif->SWidth;
        decoded.height = gif->SHeight;
        decoded.loopsForever = gif->ImageCount > 0 && IsLoopForever(gif->SavedImages[0]);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            DecodedGif::Frame frame;
            frame.left = image.ImageDesc.Left;
            frame.top = image.ImageDesc.Top;
            frame.width = image.ImageDesc.Width;
            frame.height = image.ImageDesc.Height;
            GraphicsControlBlock control{};
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
                frame.delayCs = control.DelayTime;
                frame.disposal = control.DisposalMode;
                frame.transparent = control.TransparentColor;
            }
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            for (int c = 0; map && c < map->ColorCount; ++c) frame.palette.push_back(Opaque(map->Colors[c]));
            frame.indices.assign(image.RasterBits, image.RasterBits + size_t(frame.width) * size_t(frame.height));
            decoded.frames.push_back(std::move(frame));
        }
    }
    DGifCloseFile(gif, &error);
    return decoded;
}
