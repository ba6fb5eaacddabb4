#pragma once
#include "animexport/animation_export_plan.h"
#include "animexport/atlas_packer.h"

#include <cstdint>
#include <vector>

// One page of the atlas, drawn a row at a time from the frames placed on it: transparent wherever
// no frame lies. The picture of a page is never held whole, only the row being written.
class CAtlasPage
{
public:
    CAtlasPage(const CAnimationExportPlan& plan, const CAtlasPacker& packer, int32_t page);

    int32_t Width() const { return m_size.width; }
    int32_t Height() const { return m_size.height; }
    // Writes row y (Width() pixels, as CFrameImage holds them) into row. Safe from several
    // threads at once.
    void FillRow(int32_t y, uint32_t* row) const;

private:
    struct Placed
    {
        const CFrameImage* image;
        int32_t x, y;
    };

    CAtlasPacker::Size m_size;
    std::vector<Placed> m_frames;
};
