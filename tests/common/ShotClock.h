#pragma once
// Time that moves only when a test says; each delay waits in real 1 ms sleeps.
#include "zorUni_LibControls_TimerThread.h"

#include <atomic>
#include <chrono>
#include <thread>

class ManualClock : public TTimerClock {
public:
    DWORD TickCount() override
    {
        thread_local const ManualClock *counted = nullptr;
        if (counted != this) {
            counted = this;
            ++Started;
        }
        return Now;
    }
    void Sleep(DWORD) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    std::atomic<DWORD> Now{1000};
    std::atomic<int> Started{0}; // threads that have read the time (delays: their start)
};
