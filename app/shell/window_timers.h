#pragma once
#include <cstdint>

// The numbered timers of one window: starting a timer again under its number replaces it with the
// new period. The editor runs them on Qt timers (CQtWindowTimers); tests put a clock of their own
// in their place and deliver the ticks themselves.
class CWindowTimers
{
public:
    virtual ~CWindowTimers() = default;
    // Starts (or restarts) timer id with a period of ms milliseconds; false when it cannot run.
    virtual bool SetTimer(int32_t id, uint32_t ms) = 0;
    // Stops timer id; a timer that does not run is ignored.
    virtual void KillTimer(int32_t id) = 0;
};
