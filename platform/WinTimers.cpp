#include "WinTimers.h"

#include <QTimerEvent>

void TWindowTimers::SetTimer(int id, int intervalMs)
{
    KillTimer(id);
    FQtIds[id] = {startTimer(intervalMs, Qt::PreciseTimer), intervalMs};
}

void TWindowTimers::KillTimer(int id)
{
    auto it = FQtIds.find(id);
    if (it == FQtIds.end())
        return;
    killTimer(it->second.QtId);
    FQtIds.erase(it);
}

void TWindowTimers::timerEvent(QTimerEvent *event)
{
    for (const auto &[id, running] : FQtIds)
        if (running.QtId == event->timerId()) {
            // A copy: the owner may free this object, and with it the handler, from inside the call.
            const std::function<void(int)> OnTimer = FOnTimer;
            OnTimer(id);
            return;
        }
}
