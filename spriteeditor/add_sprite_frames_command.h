#pragma once
#include "spriteeditor/meta_sprite_command.h"

#include <memory>
#include <vector>

class CAnimationEntry;
class CMetaSpriteAnimation;
class CMetaSpriteFrame;

// Inserts entries showing frames of the bank (by their indices in the bank's frame list) into an
// animation, the first at position and the others after it in the given order. Undo keeps the
// entries it takes out, so that redo gives them back exactly as they were (their anchors included).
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
    // Inserts a copy of entries[i] (or, before the first undo, a new entry showing frames[i]).
    bool InsertEntries(CMetaSpriteAnimation& animation, const std::vector<CMetaSpriteFrame*>& frames, int32_t at);

    bool m_hasIndices;
    std::vector<int32_t> m_frameIndices;
    int32_t m_position;
    int32_t m_insertedAt = -1;
    // The entries the last undo took out, in order.
    std::vector<std::unique_ptr<CAnimationEntry>> m_undone;
};
