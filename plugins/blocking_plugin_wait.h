#pragma once
#include "plugins/plugin_wait.h"

#include <chrono>

// Waits without a window. With a limit, gives up once the child has run that long (counted from its
// start, whatever it said meanwhile); without one, waits as long as it takes, which leaves Ctrl+C
// to the user: it ends this process, and the child dies with it.
class CBlockingPluginWait : public CPluginWait
{
public:
    // A zero limit is none.
    explicit CBlockingPluginWait(std::chrono::milliseconds limit = std::chrono::milliseconds(0)) : m_limit(limit) {}
    bool Wait(CPluginChild& child) override;

private:
    std::chrono::milliseconds m_limit;
};
