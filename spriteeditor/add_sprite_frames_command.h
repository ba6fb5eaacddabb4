#pragma once
#include "spriteeditor/meta_sprite_command.h"

#include <vector>

// Inserts entries showing frames of the bank (by their indices in the bank's frame list) into an
// animation, the first at position and the others after it in the given order.
class CAddSpriteFramesCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Add SpriteFrames To Animation";
    static constexpr CMetaSpriteCommandReport kReport{IDS_CANT_DROP_CONTENT, IDS_CANT_DROP_CONTENT};

    // frameIndices: count indices, copied; a null array with a count above 0 makes every step fail.
    CAddSpriteFramesCommand(CMetaSpriteView* view, const int32_t* frameIndices, int32_t count,
                            std::string animationName, int32_t position, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    bool m_hasIndices;
    std::vector<int32_t> m_frameIndices;
    int32_t m_position;
    int32_t m_insertedAt = -1;
};
