#pragma once
#include "spriteeditor/meta_sprite_command.h"

#include <cstdint>

// Gives the <SetSpeed> entry of an animation a new speed (the Set speed dialog of the animation
// strip); undo puts back the speed it had.
class CSetSpeedCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Set Speed";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_EXECUTE_COMMAND, 0};

    CSetSpeedCommand(CMetaSpriteView* view, std::string animationName, int32_t entry, uint16_t speed,
                     int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    // Sets the entry's speed; false when it is not a <SetSpeed> entry of the animation.
    bool SetSpeed(uint16_t speed, uint16_t* before) const;

    int32_t m_entry;
    uint16_t m_speed;
    uint16_t m_before = 0;
};
