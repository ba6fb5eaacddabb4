#include "spriteeditor/move_animation_frames_command.h"

#include "spriteeditor/meta_sprite_animation.h"

#include <algorithm>

CMoveAnimationFramesCommand::CMoveAnimationFramesCommand(CMetaSpriteView* view, const int32_t* entryIndices,
                                                         int32_t count, std::string animationName, int32_t target,
                                                         int32_t undoable)
    : CMetaSpriteCommand(view, kName, std::move(animationName), undoable),
      m_entryIndices(CopyIndices(entryIndices, count)), m_target(target)
{
}

bool CMoveAnimationFramesCommand::IsNoMove() const
{
    return m_entryIndices.empty() || std::binary_search(m_entryIndices.begin(), m_entryIndices.end(), m_target);
}

int32_t CMoveAnimationFramesCommand::BlockStart(int32_t entryCount) const
{
    const int32_t count = int32_t(m_entryIndices.size());
    if (m_target < m_entryIndices.front()) return std::max(m_target, 0);
    return std::max(std::min(m_target, entryCount - 1) - count + 1, 0);
}

// Both steps go through the same two stages: the selected entries, taken in order, are moved to the
// end of the animation (each one's index is lowered by the entries before it that already left), and
// the block at the end is moved to its start index. Undo runs the same moves backwards.
int32_t CMoveAnimationFramesCommand::Execute()
{
    return Step(false);
}

int32_t CMoveAnimationFramesCommand::Undo()
{
    return Step(true);
}

int32_t CMoveAnimationFramesCommand::Step(bool backwards)
{
    CMetaSpriteAnimation* animation = FindAnimation();
    if (!animation) return AfterEntryStep(0);
    if (IsNoMove()) return AfterEntryStep(1);
    if (!AreAscendingEntries(*animation, m_entryIndices)) return AfterEntryStep(0);
    const int32_t entries = animation->GetEntryCount();
    const int32_t count = int32_t(m_entryIndices.size());
    const int32_t start = BlockStart(entries);
    bool moved = true;
    if (!backwards) {
        for (int32_t i = 0; i < count; ++i) moved = animation->Move(m_entryIndices[size_t(i)] - i, entries - 1) && moved;
        for (int32_t i = 0; i < count; ++i) moved = animation->Move(entries - count + i, start + i) && moved;
    } else {
        for (int32_t i = count - 1; i >= 0; --i) moved = animation->Move(start + i, entries - count + i) && moved;
        for (int32_t i = count - 1; i >= 0; --i) moved = animation->Move(entries - 1, m_entryIndices[size_t(i)] - i) && moved;
    }
    return AfterEntryStep(moved ? 1 : 0);
}
