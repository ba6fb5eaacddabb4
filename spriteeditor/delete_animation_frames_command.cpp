/*
 * Removes chosen entries from an animation and restores them from copies. The constructor takes
 * the copies, so the animation must already hold the entries at the given indices by then. Execute
 * removes from the top down and Undo inserts from the bottom up, and both refresh the panes
 * whether or not they succeed.
 */
#include "spriteeditor/delete_animation_frames_command.h"

#include "spriteeditor/meta_sprite_animation.h"

#include <memory>
#include <new>

CDeleteAnimationFramesCommand::CDeleteAnimationFramesCommand(CMetaSpriteView* view, const int32_t* entryIndices,
                                                             int32_t count, std::string animationName,
                                                             int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable),
      m_entryIndices(CopyIndices(entryIndices, count))
{
    const CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return;
    for (int32_t index : m_entryIndices) {
        const CAnimationEntry* entry = animation->Get(index);
        // A skipped entry leaves fewer copies than indices, which makes Undo refuse to run.
        if (!entry) continue;
        std::unique_ptr<CAnimationEntry> copy(new (std::nothrow) CAnimationEntry());
        if (!copy) continue;
        copy->CopyFrom(entry);
        if (m_savedEntries.Insert(copy.get(), 1)) copy.release();
    }
}

int32_t CDeleteAnimationFramesCommand::Execute()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    // Indices are checked first: a step that cannot remove them all removes none.
    if (!animation || !AreAscendingEntries(*animation, m_entryIndices)) return AfterEntryStep(0);
    // From the highest index down, so the lower ones stay valid.
    for (auto index = m_entryIndices.rbegin(); index != m_entryIndices.rend(); ++index)
        if (!animation->RemoveAt(*index)) return AfterEntryStep(0);
    return AfterEntryStep(1);
}

int32_t CDeleteAnimationFramesCommand::Undo()
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation || m_savedEntries.Count() != m_entryIndices.size()) return AfterEntryStep(0);
    // In ascending order every entry goes back to its old index.
    for (size_t i = 0; i < m_entryIndices.size(); ++i) {
        std::unique_ptr<CAnimationEntry> entry(new (std::nothrow) CAnimationEntry());
        if (!entry) return AfterEntryStep(0);
        // A copy of the copy goes into the animation, so the saved one remains for later undos.
        // With B and D deleted from A B C D E, inserting at 1 gives A B C E and then at 3 gives A
        // B C D E.
        entry->CopyFrom(m_savedEntries.Get(uint32_t(i)));
        if (!animation->Insert(entry.get(), 1, m_entryIndices[i])) return AfterEntryStep(0);
        entry.release();
    }
    return AfterEntryStep(1);
}
