#pragma once
#include "spriteeditor/meta_sprite_command.h"

#include <vector>

// Moves entries of an animation, keeping their order, as one block to a target entry index. Moving
// backwards (target before the first selected entry) the block starts at the target; moving forwards
// it ends at the target (at the last entry for a target past it), so dropping on the empty cell after
// the last entry moves the block to the end. A target among the moved entries moves nothing. Undo
// puts every entry back where it was.
class CMoveAnimationFramesCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Move Animation Frames";
    static constexpr CMetaSpriteCommandReport kReport{0, IDS_CANT_DROP_CONTENT};

    // entryIndices: count entry indices in ascending order, copied.
    CMoveAnimationFramesCommand(CMetaSpriteView* view, const int32_t* entryIndices, int32_t count,
                                std::string animationName, int32_t target, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    // Nothing to do: no entries, or the target is one of them (a selection dropped onto itself).
    bool IsNoMove() const;
    // The index the moved block starts at in an animation of entryCount entries.
    int32_t BlockStart(int32_t entryCount) const;
    // Moves the entries one way or the other (undo: backwards) with the checks both steps share.
    int32_t Step(bool backwards);

    std::vector<int32_t> m_entryIndices;
    int32_t m_target;
};
