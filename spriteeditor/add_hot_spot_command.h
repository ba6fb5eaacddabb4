#pragma once
#include "spriteeditor/meta_sprite_command.h"

// Adds the hotspot (x, y) to the frame of every sprite-frame entry of an animation, so hotspot n
// stands for the same point in every frame. A frame shown by two entries gets it twice; undo removes
// the last hotspot once per entry.
class CAddHotSpotCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Add HotSpot";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_EXECUTE_COMMAND, 0};

    CAddHotSpotCommand(CMetaSpriteView* view, std::string animationName, int32_t x, int32_t y, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    int32_t m_x;
    int32_t m_y;
};
