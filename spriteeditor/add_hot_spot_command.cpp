/*
 * Adds one hot spot at the same position to the sprite frames of an animation, and undo takes the
 * last hot spot off each. Undo therefore relies on the added one being last, with later additions
 * already undone.
 */
#include "spriteeditor/add_hot_spot_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/meta_sprite_frame.h"

CAddHotSpotCommand::CAddHotSpotCommand(CMetaSpriteView* view, std::string animationName, int32_t x, int32_t y,
                                       int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable), m_x(x), m_y(y)
{
}

int32_t CAddHotSpotCommand::Execute()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return AfterHotSpotStep(0);
    for (int32_t i = 0; i < animation->GetEntryCount(); ++i) {
        const CAnimationEntry* entry = animation->Get(i);
        // Other entry kinds are skipped, so an animation without sprite frames still reports 1.
        if (entry->GetKind() != CAnimationEntry::kSpriteFrame) continue;
        CMetaSpriteFrame* frame = entry->GetFrame();
        // Coordinates must fit 16 bits, -32768 to 32767, to arrive unchanged.
        if (!frame || !frame->AddHotSpot(int16_t(m_x), int16_t(m_y))) return AfterHotSpotStep(0);
    }
    return AfterHotSpotStep(1);
}

int32_t CAddHotSpotCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return AfterHotSpotStep(0);
    for (int32_t i = 0; i < animation->GetEntryCount(); ++i) {
        const CAnimationEntry* entry = animation->Get(i);
        if (entry->GetKind() != CAnimationEntry::kSpriteFrame) continue;
        CMetaSpriteFrame* frame = entry->GetFrame();
        // With three hot spots this removes index 2.
        if (!frame || !frame->RemoveHotSpotAt(frame->GetHotSpotCount() - 1)) return AfterHotSpotStep(0);
    }
    return AfterHotSpotStep(1);
}
