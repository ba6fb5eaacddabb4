#pragma once
#include "foundation/string_table.h"
#include "history/edit_command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMetaSpriteAnimation;
class CMetaSpriteView;

// Base of the metasprite editor's commands: the pane that created the command and the name of the
// animation it works on. The animation is found again by name (ignoring case) in the bank at every
// Execute and Undo; when there is none of that name, the step fails without a message.
class CMetaSpriteCommand : public CEditCommand
{
protected:
    CMetaSpriteCommand(CMetaSpriteView* view, std::string commandName, std::string animationName, int32_t undoable);

    // The animation of the stored name now, or null.
    CMetaSpriteAnimation* FindAnimation() const;
    // Where an entry asked for at position goes: the end for a negative position or one past it.
    static int32_t InsertionIndex(const CMetaSpriteAnimation& animation, int32_t position);
    // True when first..last (inclusive) are entries of the animation.
    static bool IsEntryRange(const CMetaSpriteAnimation& animation, int32_t first, int32_t last);
    // True when the indices are entries of the animation, in strictly ascending order.
    static bool AreAscendingEntries(const CMetaSpriteAnimation& animation, const std::vector<int32_t>& indices);
    // The indices a command was given, copied (none for a null array).
    static std::vector<int32_t> CopyIndices(const int32_t* indices, int32_t count);
    const std::string& AnimationName() const { return m_animationName; }

    // After each step of an entry command, whatever its result: the page's panes hear that the
    // entries changed and the strip that created the command refreshes. Returns result.
    int32_t AfterEntryStep(int32_t result) const;
    // After each step of a hotspot command: with selectEntry (not -1) the page is first asked to
    // show that entry; then the animation view repaints. Returns result.
    int32_t AfterHotSpotStep(int32_t result, int32_t selectEntry = -1) const;

private:
    CMetaSpriteView* m_view;
    std::string m_animationName;
};

// What the pane that made a metasprite command reports when the history's Do returns 0, and after
// "ERROR : Not enough memory" when the command object could not be made (0: nothing).
struct CMetaSpriteCommandReport
{
    uint32_t whenFailed;
    uint32_t afterNoMemory;
};

// Runs a command the way the panes do: recorded through the application's history with Do. A null
// command (it could not be made) shows "ERROR : Not enough memory" and then report.afterNoMemory; a
// command that fails is deleted and report.whenFailed is shown. True when the command executed.
bool RunMetaSpriteCommand(std::unique_ptr<CEditCommand> command, const CMetaSpriteCommandReport& report);
