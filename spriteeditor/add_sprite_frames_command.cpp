#include "spriteeditor/add_sprite_frames_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

#include <memory>
#include <new>

CAddSpriteFramesCommand::CAddSpriteFramesCommand(CMetaSpriteView* view, const int32_t* frameIndices, int32_t count,
                                                 std::string animationName, int32_t position, int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable), m_hasIndices(frameIndices || count <= 0),
      m_frameIndices(CopyIndices(frameIndices, count)), m_position(position)
{
}

int32_t CAddSpriteFramesCommand::Execute()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation || !m_hasIndices) return AfterEntryStep(0);
    // Every frame is looked up before anything is inserted, so a missing one changes nothing.
    std::vector<CMetaSpriteFrame*> frames;
    for (int32_t index : m_frameIndices) {
        CMetaSpriteFrame* frame = GetSpriteBank().GetFrame(index);
        if (!frame) return AfterEntryStep(0);
        frames.push_back(frame);
    }
    const int32_t at = InsertionIndex(*animation, m_position);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::unique_ptr<CAnimationEntry> entry(new (std::nothrow) CAnimationEntry());
        if (!entry) return AfterEntryStep(0);
        entry->SetFrame(frames[i]);
        if (!animation->Insert(entry.get(), 1, at + int32_t(i))) return AfterEntryStep(0);
        entry.release();
    }
    m_insertedAt = at;
    return AfterEntryStep(1);
}

int32_t CAddSpriteFramesCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return AfterEntryStep(0);
    for (size_t i = 0; i < m_frameIndices.size(); ++i)
        if (!animation->RemoveAt(m_insertedAt)) return AfterEntryStep(0);
    return AfterEntryStep(1);
}
