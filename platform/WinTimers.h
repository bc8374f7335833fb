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
    // The interval the timer runs with; -1 when it does not run.
    int Interval(int id) const
    {
        const auto it = FQtIds.find(id);
        return it == FQtIds.end() ? -1 : it->second.Interval;
    }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::function<void(int)> FOnTimer;
    struct TRunning {
        int QtId;
        int Interval;
    };
    std::map<int, TRunning> FQtIds; // own id -> Qt's timer
};
