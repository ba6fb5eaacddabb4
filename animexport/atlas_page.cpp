/*
 * Collects the frames placed on one page and copies their pixels out row by row. It keeps pointers
 * into the plan's frames, so the plan must outlive the page unchanged.
 */
#include "animexport/atlas_page.h"

#include <algorithm>

CAtlasPage::CAtlasPage(const CAnimationExportPlan& plan, const CAtlasPacker& packer, int32_t page)
    : m_size(size_t(page) < packer.Pages().size() ? packer.Pages()[size_t(page)] : CAtlasPacker::Size{1, 1})
{
    for (size_t f = 0; f < plan.Frames().size(); ++f) {
        const CAtlasPacker::Placement& at = packer.Placements()[f];
        if (at.page == page) m_frames.push_back({&plan.Frames()[f].image, at.x, at.y});
    }
}

void CAtlasPage::FillRow(int32_t y, uint32_t* row) const
{
    std::fill_n(row, m_size.width, 0u);
    for (const Placed& frame : m_frames) {
        // A frame at y 10 of height 4 covers rows 10 to 13.
        if (y < frame.y || y >= frame.y + frame.image->Height()) continue;
        const uint32_t* from = frame.image->Row(y - frame.y);
        std::copy(from, from + frame.image->Width(), row + frame.x);
    }
}
