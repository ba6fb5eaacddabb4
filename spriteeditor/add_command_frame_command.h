#pragma once
#include "spriteeditor/meta_sprite_command.h"

class CCommandFrame;

// Inserts an entry holding a command frame (a new <SetSpeed>) into an animation. The command frame
// is registered as a shared item, so undoing removes the entry but keeps the command frame for redo.
class CAddCommandFrameCommand : public CMetaSpriteCommand
{
public:
    static constexpr const char* kName = "MetaSpriteEditor : Add CommandFrame To Animation";
    static constexpr CMetaSpriteCommandReport kReport{0, 0};

    CAddCommandFrameCommand(CMetaSpriteView* view, CCommandFrame* commandFrame, std::string animationName,
                            int32_t position, int32_t undoable = 1);

    int32_t Execute() override;
    int32_t Undo() override;

private:
    CCommandFrame* m_commandFrame; // held by the shared-item registry once executed
    int32_t m_position;
    int32_t m_insertedAt = -1;
};
