#pragma once
#include "foundation/owned_ptr_array.h"
#include "spriteeditor/animation_entry.h"
#include "spriteeditor/meta_sprite_command.h"

#include <vector>

// Removes entries of an animation; undo puts copies of them, made when the command was created,
// back at their indices.
class CDeleteAnimationFramesCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Delete Animation Frames";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_REMOVE_FRAMES, IDS_CANT_REMOVE_FRAMES};

    // entryIndices: count entry indices in ascending order, copied.
    CDeleteAnimationFramesCommand(CMetaSpriteView* view, const int32_t* entryIndices, int32_t count,
                                  std::string animationName, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    std::vector<int32_t> m_entryIndices;
    COwnedPtrArray<CAnimationEntry> m_savedEntries;
};
