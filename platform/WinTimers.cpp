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
            FOnTimer(id);
            return;
        }
}
