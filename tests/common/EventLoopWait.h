#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the event loop until the condition holds; False when it still does not after a generous
// deadline (a guard against hanging, not a timing check).
template <class Condition>
bool ProcessEventsUntil(Condition condition, int deadlineMs = 10000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
