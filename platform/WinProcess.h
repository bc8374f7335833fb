#pragma once
// The Windows process calls the load emulator makes: priority classes and thread priorities, the process's
// processor times, and ending the own process.
//
// Linux keeps a nice value and a scheduling policy per thread, not per process, so a class and a thread
// priority together pick one level for each thread from one table (WinPriorityLevels.h), applied with
// setpriority(PRIO_PROCESS, tid) or sched_setscheduler; a class change re-applies it to every thread of the
// process. Raising a level needs CAP_SYS_NICE or room in RLIMIT_NICE / RLIMIT_RTPRIO; a refused change returns
// False and leaves the thread as it was. Without that right a lowered thread could never come back, so a
// lowering that could not be undone is not made at all (False as well): a thread never gets stuck low.
#include "WinTypes.h"

constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
constexpr DWORD REALTIME_PRIORITY_CLASS = 0x100;

constexpr Integer THREAD_PRIORITY_IDLE = -15;
constexpr Integer THREAD_PRIORITY_LOWEST = -2;
constexpr Integer THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr Integer THREAD_PRIORITY_NORMAL = 0;
constexpr Integer THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr Integer THREAD_PRIORITY_HIGHEST = 2;
constexpr Integer THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr Integer THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Pseudo-handles that stand for the caller's process and thread; they need no closing.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();

// Only the own process. False for another handle, an unknown class, or when a thread refused its new level
// (the class then stays as it was, and the threads that accepted keep their new level). The class the
// process already has, after a change that reached every thread, walks no thread again.
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
// 0 for a handle other than the own process.
DWORD GetPriorityClass(HANDLE process);
// Only the calling thread (GetCurrentThread()) and the seven THREAD_PRIORITY_ values. A new thread starts at
// the level of the thread that made it, as threads do on Linux, and counts as THREAD_PRIORITY_NORMAL.
BOOL SetThreadPriority(HANDLE thread, Integer priority);
// The calling thread's priority as last set, THREAD_PRIORITY_ERROR_RETURN for any other handle.
Integer GetThreadPriority(HANDLE thread);

// Windows lifts a thread that wakes for window input above threads that only burn; Linux has no such
// boost, and among thousands of busy threads at its own level a window's thread gets a thousandth of a
// core. While an object of this class lives, every thread the process had when it was made runs ahead of
// every level of the table where the rights allow (round-robin 17; without CAP_SYS_NICE the highest
// round-robin priority or nice value the limits give; without any right nothing changes). Priority
// changes of those threads meanwhile are judged and recorded as usual and take effect when it ends.
// Threads and processes they start meanwhile begin at the normal level, not ahead. One at a time: a
// second object made while one lives changes nothing.
class TOwnThreadsAhead {
public:
    TOwnThreadsAhead();
    ~TOwnThreadsAhead();
    TOwnThreadsAhead(const TOwnThreadsAhead &) = delete;
    TOwnThreadsAhead &operator=(const TOwnThreadsAhead &) = delete;

private:
    bool FActive = false;
};

// Counts of 100-nanosecond units.
using FILETIME = uint64_t;
// The own process's processor time in kernel and user mode (all its threads). The creation and exit
// times are not kept and are written as 0; every pointer may be null.
BOOL GetProcessTimes(HANDLE process, FILETIME *creationTime, FILETIME *exitTime, FILETIME *kernelTime,
                     FILETIME *userTime);
// Ends the own process at once with the exit code, running no destructors or exit handlers; False for
// another handle.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
