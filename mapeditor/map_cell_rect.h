#pragma once
#include <algorithm>
#include <cstdint>

// A rectangle of cells, right and bottom inclusive. Empty when right < left or bottom < top.
struct CCellRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    bool IsEmpty() const { return right < left || bottom < top; }

    // The smallest rectangle holding both (an empty one adds nothing).
    CCellRect United(const CCellRect& other) const
    {
        if (other.IsEmpty()) return *this;
        if (IsEmpty()) return other;
        return CCellRect{std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                         std::max(bottom, other.bottom)};
    }

    CCellRect Intersected(const CCellRect& other) const
    {
        return CCellRect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                         std::min(bottom, other.bottom)};
    }

    friend bool operator==(const CCellRect& a, const CCellRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};
