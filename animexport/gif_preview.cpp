#include "animexport/gif_preview.h"

#include <algorithm>

namespace {

CHotSpot AnchorOf(const CAnimationExportPlan& plan, const CAnimationExportPlan::Entry& entry)
{
    const CAnimationExportPlan::Frame& frame = plan.Frames()[size_t(entry.frame)];
    return entry.anchor >= 0 ? frame.hotSpots[size_t(entry.anchor)] : CHotSpot{};
}

} // namespace

bool CGifPreview::Layout(const CAnimationExportPlan& plan, const CAnimationExportPlan::Animation& animation,
                         const std::vector<CColourQuantiser::Indexed>* indexed)
{
    m_frames.clear();
    if (animation.entries.empty()) return false;
    // The common anchor point lies right and below of every anchor, so that no frame starts left of
    // or above the canvas; the canvas then reaches to the furthest frame edge.
    int64_t anchorX = INT32_MIN, anchorY = INT32_MIN, right = 0, bottom = 0;
    for (const CAnimationExportPlan::Entry& entry : animation.entries) {
        const CHotSpot anchor = AnchorOf(plan, entry);
        anchorX = std::max<int64_t>(anchorX, anchor.x);
        anchorY = std::max<int64_t>(anchorY, anchor.y);
    }
    for (const CAnimationExportPlan::Entry& entry : animation.entries) {
        const CHotSpot anchor = AnchorOf(plan, entry);
        const CFrameImage& picture = plan.Frames()[size_t(entry.frame)].image;
        const int64_t left = anchorX - anchor.x, top = anchorY - anchor.y;
        right = std::max<int64_t>(right, left + picture.Width());
        bottom = std::max<int64_t>(bottom, top + picture.Height());
        m_frames.push_back({&picture, int32_t(std::min<int64_t>(left, INT32_MAX)), int32_t(std::min<int64_t>(top, INT32_MAX)),
                            CGifAnimationEncoder::DelayCentiseconds(entry.durationMs),
                            indexed ? &(*indexed)[size_t(entry.frame)] : nullptr});
    }
    // A canvas too large for a GIF is refused by the encoder, which says so.
    m_width = int32_t(std::min<int64_t>(right, INT32_MAX));
    m_height = int32_t(std::min<int64_t>(bottom, INT32_MAX));
    m_anchorX = int32_t(anchorX);
    m_anchorY = int32_t(anchorY);
    return true;
}

bool CGifPreview::Encode(const CAnimationExportPlan& plan, const CAnimationExportPlan::Animation& animation,
                         const std::vector<CColourQuantiser::Indexed>* indexed, std::string* gif, std::string* error)
{
    CGifPreview preview;
    if (!preview.Layout(plan, animation, indexed)) {
        *error = "animation " + animation.nameUtf8 + " shows no frame";
        return false;
    }
    return CGifAnimationEncoder::Encode(preview.CanvasWidth(), preview.CanvasHeight(), preview.Frames(), gif, error);
}
