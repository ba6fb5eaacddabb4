#pragma once
#include <cstdint>
#include <vector>

// A rectangle packer over one bin: the free space is kept as the list of maximal free rectangles,
// and each rectangle goes where it leaves the shortest side of a free rectangle's leftover least
// (the "best short side fit" rule, which packs sprite frames of a few sizes densely).
class CMaxRectsBin
{
public:
    struct Rect
    {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };

    CMaxRectsBin(int32_t width, int32_t height);

    // Places a width x height rectangle; false (nothing changed) when it does not fit.
    bool Insert(int32_t width, int32_t height, Rect* placed);

private:
    void Split(const Rect& used);
    void Prune();

    std::vector<Rect> m_free;
};
