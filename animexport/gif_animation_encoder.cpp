/*
 * Turns a list of placed pictures into one looping GIF held in a string. The encoder is opened
 * only once the canvas and the frame positions pass their checks; giflib then needs the screen
 * description first, the loop block next, the frames in play order and the close last. Its output
 * reaches the caller's string through a write callback. There is no shared palette, so each frame
 * brings a colour table of its own.
 */
#include "animexport/gif_animation_encoder.h"

#include "animexport/colour_quantiser.h"

#include <gif_lib.h>

#include <algorithm>

namespace {

// giflib calls this for its output; UserData is the string given to EGifOpen. Returning fewer than
// length bytes would count as a failed write.
int Append(GifFileType* file, const GifByteType* data, int length)
{
    static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), size_t(length));
    return length;
}

// Closes the encoder (finishing the file) unless it was closed already.
class CGifFile
{
public:
    // The string must outlive this object, since closing still writes to it. A failed open shows
    // only as a null Get().
    explicit CGifFile(std::string* bytes)
    {
        int error = 0;
        m_file = EGifOpen(bytes, Append, &error);
    }
    ~CGifFile() { Close(); }
    CGifFile(const CGifFile&) = delete;
    CGifFile& operator=(const CGifFile&) = delete;

    GifFileType* Get() const { return m_file; }
    // The handle is dropped even when closing fails, so the destructor cannot hand it to giflib a
    // second time.
    bool Close()
    {
        int error = 0;
        const bool closed = !m_file || EGifCloseFile(m_file, &error) == GIF_OK;
        m_file = nullptr;
        return closed;
    }

private:
    GifFileType* m_file = nullptr;
};

// "NETSCAPE2.0" with a loop count of 0: the animation plays for ever.
bool PutLoop(GifFileType* file)
{
    // Spelled letter by letter so that sizeof gives exactly 11, without a terminating zero.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof kApplication, kApplication) == GIF_OK &&
           EGifPutExtensionBlock(file, sizeof kLoopForever, kLoopForever) == GIF_OK &&
           EGifPutExtensionTrailer(file) == GIF_OK;
}

// The graphics control extension applies to the image that follows it, so it must be written
// before the image descriptor.
bool PutFrame(GifFileType* file, const CGifAnimationEncoder::Frame& frame, std::string* error)
{
    // Declared out here because indexed may refer to it until the last row is written.
    CColourQuantiser::Indexed own;
    if (!frame.indexed && !CColourQuantiser::Index(*frame.picture, &own, error)) return false;
    const CColourQuantiser::Indexed& indexed = frame.indexed ? *frame.indexed : own;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = int(frame.delayCs);
    control.TransparentColor = indexed.transparentIndex >= 0 ? indexed.transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK) return false;

    // A colour table holds a power of two of at least two entries.
    int bits = 1;
    while ((size_t(1) << bits) < indexed.palette.size()) ++bits;
    // Five colours need 3 bits and so 8 entries, the last three staying black. An empty or
    // one-colour palette still gets 2.
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < indexed.palette.size(); ++i) {
        const auto* rgba = reinterpret_cast<const uint8_t*>(&indexed.palette[i]);
        colours[i] = GifColorType{rgba[0], rgba[1], rgba[2]};
    }
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    if (!map) return false;
    const bool described = EGifPutImageDesc(file, frame.left, frame.top, frame.picture->Width(),
                                            frame.picture->Height(), false, map) == GIF_OK;
    // giflib keeps its own copy of the table, so this one is freed whether or not the descriptor
    // was written.
    GifFreeMapObject(map);
    if (!described) return false;
    for (int32_t y = 0; y < frame.picture->Height(); ++y) {
        // giflib takes the row as writable but only reads it.
        auto* row = const_cast<GifPixelType*>(indexed.indices.data() + size_t(y) * size_t(frame.picture->Width()));
        if (EGifPutLine(file, row, frame.picture->Width()) != GIF_OK) return false;
    }
    return true;
}

} // namespace

uint32_t CGifAnimationEncoder::DelayCentiseconds(uint32_t durationMs)
{
    // Adding 5 rounds to the nearest: 124 ms gives 12 and 125 ms gives 13, while 14 ms gives 1 and
    // is raised to 2.
    return std::clamp<uint32_t>((durationMs + 5) / 10, kMinDelayCs, 65535);
}

bool CGifAnimationEncoder::Encode(int32_t canvasWidth, int32_t canvasHeight, const std::vector<Frame>& frames,
                                  std::string* gif, std::string* error)
{
    gif->clear();
    if (canvasWidth < 1 || canvasHeight < 1 || canvasWidth > kMaxSide || canvasHeight > kMaxSide) {
        *error = "a GIF of " + std::to_string(canvasWidth) + " x " + std::to_string(canvasHeight) +
                 " pixels cannot be made (at most " + std::to_string(kMaxSide) + " a side)";
        return false;
    }
    for (const Frame& frame : frames) {
        // Touching the edge is allowed: on a canvas 100 wide, a picture 40 wide fits at left 60
        // but not at 61.
        if (frame.left < 0 || frame.top < 0 || frame.left + frame.picture->Width() > canvasWidth ||
            frame.top + frame.picture->Height() > canvasHeight) {
            *error = "a GIF frame lies off its canvas";
            return false;
        }
    }
    CGifFile file(gif);
    if (!file.Get()) {
        *error = "giflib cannot start a GIF";
        return false;
    }
    // Must come before the screen description, which writes the version; the extensions used here
    // belong to GIF89a.
    EGifSetGifVersion(file.Get(), true);
    bool written = EGifPutScreenDesc(file.Get(), canvasWidth, canvasHeight, 8, 0, nullptr) == GIF_OK &&
                   PutLoop(file.Get());
    for (size_t i = 0; written && i < frames.size(); ++i) {
        // Emptied so that a reason found after a failed frame comes from the quantiser; if it is
        // still empty, the general giflib message is used.
        error->clear();
        written = PutFrame(file.Get(), frames[i], error);
    }
    // Closed here rather than left to the destructor because closing writes the end of the file
    // and can fail too.
    if (written && file.Close()) return true;
    if (error->empty()) *error = "giflib failed to write the GIF";
    gif->clear();
    return false;
}
