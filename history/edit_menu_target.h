#pragma once
#include <cstdint>
#include <string>

// A menu that shows the Undo and Redo texts of an edit history: the item with the given command id
// keeps its other state, gets the new text and is enabled or greyed.
class CEditMenuTarget
{
public:
    virtual ~CEditMenuTarget() = default;
    virtual void SetMenuItem(int32_t commandId, const std::string& text, bool enabled) = 0;
};
