#include "WinTime.h"

#include <cerrno>
#include <sched.h>
#include <time.h>

DWORD GetTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return DWORD(ms);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec req{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left into req, so a wait cut short by a signal goes on for
    // the rest only.
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
}

bool QueryPerformanceCounter(Int64 *count)
{
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    *count = Int64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}
