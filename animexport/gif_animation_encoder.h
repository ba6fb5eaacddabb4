#pragma once
#include "animexport/colour_quantiser.h"
#include "animexport/frame_image.h"

#include <cstdint>
#include <string>
#include <vector>

// Encodes pictures as a looping animated GIF with giflib, in memory. Each picture is drawn at its
// own place on a transparent canvas and cleared again before the next one shows, so transparent
// pixels show what lies behind the GIF, never an earlier picture. A picture of more than 255
// colours is reduced by CColourQuantiser.
class CGifAnimationEncoder
{
public:
    // GIF counts delays in hundredths of a second.
    static constexpr uint32_t kMinDelayCs = 2; // the shortest delay viewers honour, 20 ms
    static constexpr int32_t kMaxSide = 65535;

    struct Frame
    {
        const CFrameImage* picture = nullptr;
        int32_t left = 0, top = 0; // on the canvas
        uint32_t delayCs = kMinDelayCs;
        // The picture's palette and indices when they were made already (a frame shown by many
        // animations is indexed once); null: they are made here.
        const CColourQuantiser::Indexed* indexed = nullptr;
    };

    // durationMs to the nearest 10 ms, never below kMinDelayCs (and never above what GIF holds).
    static uint32_t DelayCentiseconds(uint32_t durationMs);

    // False with the reason in *error (a canvas or picture larger than GIF holds, a frame off the
    // canvas, giflib or the quantiser failing).
    static bool Encode(int32_t canvasWidth, int32_t canvasHeight, const std::vector<Frame>& frames, std::string* gif,
                       std::string* error);
};
