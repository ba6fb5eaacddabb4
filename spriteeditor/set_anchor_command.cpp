/*
 * Swaps the anchor of one sprite-frame entry. Execute saves the old anchor in m_before while
 * setting the new one, so Undo is meaningful only after an Execute that succeeded.
 */
#include "spriteeditor/set_anchor_command.h"

#include "spriteeditor/meta_sprite_animation.h"

CSetAnchorCommand::CSetAnchorCommand(CMetaSpriteView* view, std::string animationName, int32_t entry, int32_t anchor,
                                     int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable), m_entry(entry), m_anchor(anchor)
{
}

bool CSetAnchorCommand::Anchor(int32_t anchor, int32_t* before) const
{
    CMetaSpriteAnimation* animation = FindAnimation();
    CAnimationEntry* entry = animation ? animation->Get(m_entry) : nullptr;
    if (!entry || entry->GetKind() != CAnimationEntry::kSpriteFrame) return false;
    // Read before SetAnchor overwrites it.
    if (before) *before = entry->GetAnchor();
    entry->SetAnchor(anchor);
    return true;
}

int32_t CSetAnchorCommand::Execute()
{
    return AfterHotSpotStep(Anchor(m_anchor, &m_before) ? 1 : 0, m_entry);
}

int32_t CSetAnchorCommand::Undo()
{
    // Null keeps m_before as it is while the old anchor goes back.
    return AfterHotSpotStep(Anchor(m_before, nullptr) ? 1 : 0, m_entry);
}
