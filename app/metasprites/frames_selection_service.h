#pragma once
#include <cstdint>

// Asks which entries of an animation a hotspot edit applies to: the "Frames selection" dialog in
// the editor; tests script the answer, so nothing waits for a person.
class CFramesSelectionService
{
public:
    // The choices, as the dialog remembers them.
    enum Choice : int32_t { kAllFrames = 0, kAllNextFrames = 1, kAllPreviousFrames = 2, kNoneChecked = 3 };

    virtual ~CFramesSelectionService() = default;
    // Shows choice checked and lets the user change it; on OK, true with the choice made (possibly
    // kNoneChecked); on Cancel, false with choice unchanged.
    virtual bool AskTargetFrames(int32_t& choice) = 0;
};
