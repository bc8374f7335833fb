#pragma once
// How a Windows priority class and thread priority become a Linux scheduling level for one thread, and the
// kernel's rules for whether a lowered thread could be raised again.
#include "WinTypes.h"

#include <sys/resource.h>

// One Linux scheduling level: SCHED_IDLE, SCHED_OTHER at a nice value, or SCHED_RR at a priority.
struct TSchedLevel {
    enum TKind : Byte { skIdle, skNice, skRoundRobin };
    TKind Kind = skNice;
    Integer Value = 0; // the nice value (skNice) or the round-robin priority (skRoundRobin)
    friend bool operator==(const TSchedLevel &, const TSchedLevel &) = default;
};
// The level a thread of that priority in a process of that class runs at; False for an unknown class or
// priority.
bool SchedLevelFor(DWORD priorityClass, Integer threadPriority, TSchedLevel &level);

// What the kernel reports of one thread: its policy (SCHED_*), nice value and real-time priority.
struct TThreadSched {
    int Policy = 0;
    int Nice = 0;
    int RtPriority = 0;
};
// One scale for "runs before": SCHED_IDLE below every nice value, nice 19 up to -20, then real time.
int SchedRank(const TThreadSched &sched);
int SchedRank(const TSchedLevel &level);

// What decides whether a level may be raised: CAP_SYS_NICE (in the initial user namespace), and the soft
// limits RLIMIT_NICE and RLIMIT_RTPRIO.
struct TRaiseRights {
    bool CapSysNice = false;
    rlim_t NiceLimit = 0;
    rlim_t RtPriorityLimit = 0;
};
TRaiseRights ReadRaiseRights();
// Whether a thread now at `now`, once moved down to `target`, could be brought back to `now`.
bool CanUndoLowering(const TThreadSched &now, const TSchedLevel &target, const TRaiseRights &rights);
