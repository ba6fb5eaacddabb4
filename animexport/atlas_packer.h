#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Packs frames into atlas pages of at most kMaxSide pixels a side, every frame with at least
// kPadding transparent pixels between it and its neighbours and the page's edges, so that a
// renderer sampling a frame's edge never reads another frame. Each page is made as small as the
// packing allows: several page widths are tried and the one giving the least area is kept.
// Frames go onto pages in the order given, a new page starting when one is full, so that frames
// used together stay together.
class CAtlasPacker
{
public:
    static constexpr int32_t kMaxSide = 4096;
    static constexpr int32_t kPadding = 1;

    struct Size
    {
        int32_t width = 0, height = 0;
    };
    // Where a frame's pixels start on which page.
    struct Placement
    {
        int32_t page = 0, x = 0, y = 0;
    };

    // False with the reason in *error when a frame cannot fit a page even on its own.
    bool Pack(const std::vector<Size>& frames, std::string* error);

    const std::vector<Placement>& Placements() const { return m_placements; }
    const std::vector<Size>& Pages() const { return m_pages; }

private:
    // Packs the frames of one page (indices into frames) as tightly as it can; false when no page
    // width holds them all.
    bool PackPage(const std::vector<Size>& frames, const std::vector<size_t>& members, int32_t page);

    std::vector<Placement> m_placements;
    std::vector<Size> m_pages;
};
