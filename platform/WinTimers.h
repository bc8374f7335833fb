#pragma once
// Window timers: small ids chosen by the owner, each firing the owner's handler until killed.
#include <QObject>
#include <functional>
#include <map>

class TWindowTimers : public QObject {
public:
    explicit TWindowTimers(QObject *owner, std::function<void(int id)> onTimer)
        : QObject(owner), FOnTimer(std::move(onTimer))
    {
    }
    // Starts or restarts the timer with this id.
    void SetTimer(int id, int intervalMs);
    void KillTimer(int id);
    bool IsActive(int id) const { return FQtIds.count(id) != 0; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::function<void(int)> FOnTimer;
    std::map<int, int> FQtIds; // own id -> Qt's timer id
};
