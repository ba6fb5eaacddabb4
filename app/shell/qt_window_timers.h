#pragma once
#include "app/shell/window_timers.h"

#include <QBasicTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

// Window timers on Qt's event loop: each tick of timer id calls the handler with id.
class CQtWindowTimers : public QObject, public CWindowTimers
{
public:
    explicit CQtWindowTimers(std::function<void(int32_t)> handler, QObject* parent = nullptr);

    bool SetTimer(int32_t id, uint32_t ms) override;
    void KillTimer(int32_t id) override;
    bool IsActive(int32_t id) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::function<void(int32_t)> m_handler;
    std::map<int32_t, QBasicTimer> m_timers;
};
