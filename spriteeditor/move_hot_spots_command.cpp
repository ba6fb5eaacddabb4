/*
 * Moves the chosen hotspots of a range of entries by an offset. Execute and Undo both run Shift,
 * with opposite signs; it first gathers the distinct frames, then changes them, and reports
 * through AfterHotSpotStep on success and failure alike. The frames are changed in place, so other
 * entries that show them see the shift too.
 */
#include "spriteeditor/move_hot_spots_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"

#include <algorithm>
#include <vector>

CMoveHotSpotsCommand::CMoveHotSpotsCommand(CMetaSpriteView* view, const int32_t* hotSpotIndices, int32_t count,
                                           int32_t dx, int32_t dy, std::string animationName, int32_t firstEntry,
                                           int32_t lastEntry, int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable),
      m_hotSpotIndices(CopyIndices(hotSpotIndices, count)), m_dx(dx), m_dy(dy), m_firstEntry(firstEntry),
      m_lastEntry(lastEntry)
{
}

int32_t CMoveHotSpotsCommand::Execute()
{
    return Shift(m_dx, m_dy);
}

int32_t CMoveHotSpotsCommand::Undo()
{
    // The negated offset also restores a wrapped coordinate: 32767 moved by 1 is stored as -32768,
    // and -32769 is stored as 32767 again.
    return Shift(-m_dx, -m_dy);
}

int32_t CMoveHotSpotsCommand::Shift(int32_t dx, int32_t dy) const
{
    // A range of one entry passes its index on, a longer one -1: 3..3 gives 3, 3..5 gives -1.
    const int32_t selected = m_firstEntry == m_lastEntry ? m_firstEntry : -1;
    CMetaSpriteAnimation* animation = FindAnimation();
    // The range must be checked first, because the loop below uses its entries without a null
    // test.
    if (!animation || !IsEntryRange(*animation, m_firstEntry, m_lastEntry)) return AfterHotSpotStep(0, selected);
    // A frame shown by several entries of the range is shifted once, as deleting acts once per frame.
    std::vector<CMetaSpriteFrame*> frames;
    for (int32_t i = m_firstEntry; i <= m_lastEntry; ++i) {
        const CAnimationEntry* entry = animation->Get(i);
        CMetaSpriteFrame* frame = entry->GetFrame();
        if (entry->GetKind() == CAnimationEntry::kSpriteFrame && frame &&
            std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    for (CMetaSpriteFrame* frame : frames) {
        for (int32_t index : m_hotSpotIndices) {
            int32_t x = 0, y = 0;
            if (!frame->GetHotSpot(index, &x, &y)) continue;
            // Hotspots are 16-bit: the sum wraps as the stored value does, and undo wraps it back.
            if (!frame->SetHotSpot(index, int32_t(uint32_t(x) + uint32_t(dx)), int32_t(uint32_t(y) + uint32_t(dy)))) return AfterHotSpotStep(0, selected);
        }
    }
    return AfterHotSpotStep(1, selected);
}
