/*
 * Cuts an 8-bit sheet into frame rectangles by looking for corner pixels row by row and measuring
 * each frame along its top row and left column. A sheet of another depth gives no frames. The
 * overload without limits runs the same scan with limits at the top of their types.
 */
#include "spriteeditor/sprite_sheet.h"

#include "picture/picture_bitmap.h"

#include <cstdint>
#include <cstring>

std::vector<CSheetFrameRect> FindSheetFrames(const CPictureBitmap& sheet)
{
    bool overLimit = false;
    return FindSheetFrames(sheet, CSheetFrameLimits{SIZE_MAX, UINT64_MAX}, &overLimit);
}

std::vector<CSheetFrameRect> FindSheetFrames(const CPictureBitmap& sheet, const CSheetFrameLimits& limits,
                                             bool* overLimit)
{
    constexpr uint64_t kPaletteBytes = 256 * 4;
    std::vector<CSheetFrameRect> frames;
    *overLimit = false;
    uint64_t bytes = 0;
    if (sheet.bitsPerPixel != 8) return frames;
    const int32_t width = sheet.width;
    const int32_t height = sheet.height;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = sheet.rows[y];
        const uint8_t* above = y > 0 ? sheet.rows[y - 1] : nullptr;
        for (int32_t x = 0; x < width;) {
            // Most pixels are no corner: memchr finds the next candidate at memory speed.
            const void* corner = std::memchr(row + x, kSheetCornerIndex, size_t(width - x));
            if (!corner) break;
            x = int32_t(static_cast<const uint8_t*>(corner) - row);
            // A corner index under anything but a separator is ordinary picture content.
            if (above && above[x] != kSheetSeparatorIndex) {
                ++x;
                continue;
            }
            int32_t right = x + 1;
            while (right < width && row[right] != kSheetSeparatorIndex) ++right;
            int32_t bottom = y + 1;
            while (bottom < height && sheet.rows[bottom][x] != kSheetSeparatorIndex) ++bottom;
            frames.push_back({x, y, right, bottom});
            // A 17 x 17 frame counts 289 + 1024 = 1313 bytes.
            bytes += uint64_t(right - x) * uint64_t(bottom - y) + kPaletteBytes;
            // Tested after the push, so the frame that passes the limit is returned too: maxFrames
            // 2 can give three.
            if (frames.size() > limits.maxFrames || bytes > limits.maxBytes) {
                *overLimit = true;
                return frames;
            }
            // May become width + 1, which ends the row.
            x = right + 1;
        }
    }
    return frames;
}
