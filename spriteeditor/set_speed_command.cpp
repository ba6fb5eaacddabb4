/*
 * Swaps the speed held by an entry's command frame. Execute saves the old speed in m_before, which
 * Undo writes back, so a successful Execute must come first.
 */
#include "spriteeditor/set_speed_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/set_speed_command_frame.h"

CSetSpeedCommand::CSetSpeedCommand(CMetaSpriteView* view, std::string animationName, int32_t entry, uint16_t speed,
                                   int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable), m_entry(entry), m_speed(speed)
{
}

bool CSetSpeedCommand::SetSpeed(uint16_t speed, uint16_t* before) const
{
    CMetaSpriteAnimation* animation = FindAnimation();
    const CAnimationEntry* entry = animation ? animation->Get(m_entry) : nullptr;
    // The cast gives null for a missing command frame and for one of another type, so one test
    // covers both.
    auto* command = entry ? dynamic_cast<CSetSpeedCommandFrame*>(entry->GetCommandFrame()) : nullptr;
    if (!command) return false;
    if (before) *before = command->GetSpeed();
    command->SetSpeed(speed);
    return true;
}

int32_t CSetSpeedCommand::Execute()
{
    return AfterEntryStep(SetSpeed(m_speed, &m_before) ? 1 : 0);
}

int32_t CSetSpeedCommand::Undo()
{
    return AfterEntryStep(SetSpeed(m_before, nullptr) ? 1 : 0);
}
