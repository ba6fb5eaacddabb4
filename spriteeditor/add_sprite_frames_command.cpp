/*
 * Inserts a run of entries into an animation, takes it out again and puts it back. Execute
 * resolves the bank indices to frames, settles the insertion index and passes both to
 * InsertEntries. Undo removes that run and keeps copies of it, which the next Execute uses in
 * place of fresh entries. Undo works from the index a successful Execute recorded, so it has to
 * follow one.
 */
#include "spriteeditor/add_sprite_frames_command.h"

#include "spriteeditor/meta_sprite_animation.h"
#include "spriteeditor/sprite_bank.h"

#include <algorithm>
#include <memory>
#include <new>

// A count of 0 or less passes even with a null array: such a command inserts nothing and still
// succeeds if the animation exists.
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
    // Worked out anew at each Execute: with 5 entries, position -1 or 9 becomes 5, while 2 stays
    // 2.
    const int32_t at = InsertionIndex(*animation, m_position);
    if (!InsertEntries(*animation, frames, at)) return AfterEntryStep(0);
    m_insertedAt = at;
    return AfterEntryStep(1);
}

bool CAddSpriteFramesCommand::InsertEntries(CMetaSpriteAnimation& animation, const std::vector<CMetaSpriteFrame*>& frames,
                                            int32_t at)
{
    // A redo gives back what the undo took out; an entry it could not keep makes fresh ones.
    const bool redo = m_undone.size() == frames.size() &&
                      std::all_of(m_undone.begin(), m_undone.end(), [](const auto& entry) { return entry != nullptr; });
    for (size_t i = 0; i < frames.size(); ++i) {
        std::unique_ptr<CAnimationEntry> entry(new (std::nothrow) CAnimationEntry());
        if (!entry) return false;
        if (redo) {
            entry->CopyFrom(m_undone[i].get());
        } else {
            entry->SetFrame(frames[i]);
        }
        // Entry i goes to at + i, so three entries inserted at 2 fill 2, 3 and 4 in order. The
        // unique_ptr lets go only after Insert succeeds, since from then on the animation owns the
        // entry.
        if (!animation.Insert(entry.get(), 1, at + int32_t(i))) return false;
        entry.release();
    }
    m_undone.clear();
    return true;
}

int32_t CAddSpriteFramesCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return AfterEntryStep(0);
    m_undone.clear();
    // Each removal moves the rest of the run down by one, so the same index is read and removed
    // every time.
    for (size_t i = 0; i < m_frameIndices.size(); ++i) {
        // Kept as they are now, for the redo.
        if (const CAnimationEntry* entry = animation->Get(m_insertedAt)) {
            std::unique_ptr<CAnimationEntry> kept(new (std::nothrow) CAnimationEntry());
            if (kept) kept->CopyFrom(entry);
            m_undone.push_back(std::move(kept));
        }
        if (!animation->RemoveAt(m_insertedAt)) return AfterEntryStep(0);
    }
    return AfterEntryStep(1);
}
