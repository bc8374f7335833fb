#pragma once
// The taskbar's progress of the start pause, which ticks every few milliseconds: sent only when it has moved by
// a percent, and at most four times a second, so that the desktop is not flooded; the first value and the end
// go at once.
#include "WinTypes.h"

#include <functional>

class TTaskbarProgressPacer {
public:
    // Gets the progress in percent: Completed of 100.
    using TSend = std::function<void(Integer Completed, Integer Total)>;
    explicit TTaskbarProgressPacer(TSend Send) : FSend(std::move(Send)) {}

    static constexpr DWORD MinGapMs = 250;

    // Completed of Total at tick Now.
    void Update(DWORD Completed, DWORD Total, DWORD Now);
    // The next value goes at once.
    void Reset() { FLastPercent = -1; }

private:
    TSend FSend;
    Integer FLastPercent = -1;
    DWORD FLastTick = 0;
};
