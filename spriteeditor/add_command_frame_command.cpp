/*
 * Puts a command frame into an animation as a new entry and takes that entry out again on undo.
 * Both steps look the animation up through FindAnimation and report 1 or 0 through AfterEntryStep.
 * The index Execute stores is what Undo works from.
 */
#include "spriteeditor/add_command_frame_command.h"

#include "foundation/message_service.h"
#include "foundation/shared_item_registry.h"
#include "foundation/string_table.h"
#include "spriteeditor/command_frame.h"
#include "spriteeditor/meta_sprite_animation.h"

#include <memory>
#include <new>

CAddCommandFrameCommand::CAddCommandFrameCommand(CMetaSpriteView* view, CCommandFrame* commandFrame,
                                                 std::string animationName, int32_t position, int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable), m_commandFrame(commandFrame),
      m_position(position)
{
}

int32_t CAddCommandFrameCommand::Execute()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation || !m_commandFrame) return AfterEntryStep(0);
    // A registration that fails has said so already.
    if (!RegisterSharedItem(m_commandFrame)) return AfterEntryStep(0);
    std::unique_ptr<CAnimationEntry> entry(new (std::nothrow) CAnimationEntry());
    const int32_t at = InsertionIndex(*animation, m_position);
    if (entry) entry->SetCommandFrame(m_commandFrame);
    if (!entry || !animation->Insert(entry.get(), 1, at)) {
        GetMessageService().ShowString(IDS_NOT_ENOUGH_MEMORY);
        return AfterEntryStep(0);
    }
    // After a successful Insert the animation holds the entry, so the pointer must let go; on
    // failure it still deletes the entry.
    entry.release();
    m_insertedAt = at;
    return AfterEntryStep(1);
}

int32_t CAddCommandFrameCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    const CAnimationEntry* entry = animation ? animation->Get(m_insertedAt) : nullptr;
    // Removes only if the stored index still holds this very command frame, so another entry there
    // makes the undo report 0.
    const bool removed = entry && entry->GetCommandFrame() == m_commandFrame && animation->RemoveAt(m_insertedAt);
    return AfterEntryStep(removed ? 1 : 0);
}
