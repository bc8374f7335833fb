#pragma once
#include "WinTypes.h"

// Milliseconds of a monotonic clock, truncated to 32 bits: differences wrap like the system tick counter.
DWORD GetTickCount();
// Suspends the calling thread; 0 only yields.
void Sleep(DWORD milliseconds);
// A high-resolution counter (nanoseconds of the monotonic clock); used to seed random generators.
bool QueryPerformanceCounter(Int64 *count);
