#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CPictureBitmap;

// Where a frame lies in a sprite sheet: columns left..right-1, rows top..bottom-1.
struct CSheetFrameRect
{
    int32_t left, top, right, bottom;
    bool operator==(const CSheetFrameRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// Colour index 0 separates the frames of an 8-bit sprite sheet; index 16 marks a frame's corner.
constexpr uint8_t kSheetSeparatorIndex = 0;
constexpr uint8_t kSheetCornerIndex = 16;

// The frames of an 8-bit sheet in ordinal order (row by row, left to right). Every pixel of index 16
// that lies on the top row or under a pixel of index 0 starts a frame, also inside a larger one.
// The frame reaches right along its top row and down its left column, each up to the first pixel
// of index 0 or the sheet's edge; its other pixels do not matter. After a frame the scan goes on in
// the same row past the pixel that ended its top row.
std::vector<CSheetFrameRect> FindSheetFrames(const CPictureBitmap& sheet);

// How much one sheet may give: a sheet of a hostile file can mark millions of frames in a few
// bytes. Pixels are those of the frames' rectangles, each with a palette of 256 four-byte entries.
struct CSheetFrameLimits
{
    size_t maxFrames;
    uint64_t maxBytes;
};
// FindSheetFrames, stopping as soon as the frames found pass a limit (*overLimit is then true and
// the frames found so far are returned).
std::vector<CSheetFrameRect> FindSheetFrames(const CPictureBitmap& sheet, const CSheetFrameLimits& limits,
                                             bool* overLimit);
