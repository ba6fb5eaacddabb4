#pragma once
#include "animexport/animation_export_plan.h"
#include "animexport/gif_animation_encoder.h"

#include <string>
#include <vector>

// The GIF preview of one exported animation: every shown entry in play order, placed so that the
// entries' anchor hotspots all fall on one point of the canvas (the character stays where it
// stands), on a transparent canvas just large enough for all of them; each shows for its duration.
class CGifPreview
{
public:
    // Lays the animation out; an animation showing no frame has no preview (false). indexed, when
    // given, holds the palette and indices of each of the plan's frames.
    bool Layout(const CAnimationExportPlan& plan, const CAnimationExportPlan::Animation& animation,
                const std::vector<CColourQuantiser::Indexed>* indexed = nullptr);

    int32_t CanvasWidth() const { return m_width; }
    int32_t CanvasHeight() const { return m_height; }
    // Where the anchors lie on the canvas.
    int32_t AnchorX() const { return m_anchorX; }
    int32_t AnchorY() const { return m_anchorY; }
    const std::vector<CGifAnimationEncoder::Frame>& Frames() const { return m_frames; }

    // Layout, then the GIF; false with the reason in *error.
    static bool Encode(const CAnimationExportPlan& plan, const CAnimationExportPlan::Animation& animation,
                       const std::vector<CColourQuantiser::Indexed>* indexed, std::string* gif, std::string* error);

private:
    int32_t m_width = 0, m_height = 0, m_anchorX = 0, m_anchorY = 0;
    std::vector<CGifAnimationEncoder::Frame> m_frames;
};
