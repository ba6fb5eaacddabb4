#pragma once
#include "spriteeditor/meta_sprite_command.h"

// Anchors a sprite-frame entry of an animation on one of its frame's hotspots (the set-anchor
// tool); undo puts back the anchor the entry had.
class CSetAnchorCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Set Anchor";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_EXECUTE_COMMAND, 0};

    CSetAnchorCommand(CMetaSpriteView* view, std::string animationName, int32_t entry, int32_t anchor,
                      int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    // Anchors the entry on anchor; false when it is not a sprite-frame entry of the animation.
    bool Anchor(int32_t anchor, int32_t* before) const;

    int32_t m_entry;
    int32_t m_anchor;
    int32_t m_before = 0;
};
