/*
 * Turns what is left of the time limit into the timeout of a single Pump call.
 */
#include "plugins/blocking_plugin_wait.h"

#include "plugins/plugin_child.h"

#include <algorithm>

bool CBlockingPluginWait::Wait(CPluginChild& child)
{
    if (m_limit.count() <= 0) return child.Pump(-1);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_limit - child.Age());
    // Clamped because Pump takes a negative timeout as no limit.
    return child.Pump(int(std::max<long long>(left.count(), 0)));
}
