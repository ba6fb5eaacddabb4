/*
 * Maps the caller's timer ids to QBasicTimers and translates Qt's own ids back on each tick.
 */
#include "app/shell/qt_window_timers.h"

#include <QTimerEvent>

#include <limits>

CQtWindowTimers::CQtWindowTimers(std::function<void(int32_t)> handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

bool CQtWindowTimers::SetTimer(int32_t id, uint32_t ms)
{
    if (ms > uint32_t(std::numeric_limits<int>::max())) return false;
    // A known id reuses its entry, so setting it again restarts that timer with the new interval.
    QBasicTimer& timer = m_timers[id];
    timer.start(int(ms), Qt::PreciseTimer, this);
    return timer.isActive();
}

void CQtWindowTimers::KillTimer(int32_t id)
{
    // The entry stays in the map, so a handler can kill its own timer during the loop in
    // timerEvent.
    if (auto it = m_timers.find(id); it != m_timers.end()) it->second.stop();
}

bool CQtWindowTimers::IsActive(int32_t id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.isActive();
}

void CQtWindowTimers::timerEvent(QTimerEvent* event)
{
    for (auto& [id, timer] : m_timers) {
        if (timer.timerId() != event->timerId()) continue;
        if (m_handler) m_handler(id);
        return;
    }
    QObject::timerEvent(event);
}
