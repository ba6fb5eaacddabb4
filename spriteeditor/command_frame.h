#pragma once
#include "foundation/shared_item_registry.h"

#include <cstdint>

class QPainter;

// A command that an animation entry holds instead of a frame. Command frames are shared: the
// command that inserts one registers it with the shared-item registry, which deletes it once no
// animation is left, so that undo and redo can take it out and put it back.
class CCommandFrame : public CSharedItem
{
public:
    ~CCommandFrame() override = default;

    // The command's type number.
    virtual int32_t GetType() const = 0;
    // Lets the user change the command's parameters; true when they changed. By default the
    // command has none and says "No parameters.".
    virtual bool EditParameters();
    // Draws the command into the cell (x, y, w, h).
    virtual void Draw(QPainter& dc, int x, int y, int w, int h) const = 0;
};
