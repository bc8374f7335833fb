#pragma once
// Reading a thread's scheduling level from the kernel and giving up the right to raise it, for tests that
// run in a forked child (ChildProcess.h).
#include "WinPriorityLevels.h"

#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

inline TSchedLevel KernelLevel(pid_t tid = 0)
{
    const int policy = sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK;
    if (policy == SCHED_IDLE)
        return {TSchedLevel::skIdle, 0};
    if (policy == SCHED_RR || policy == SCHED_FIFO) {
        sched_param param{};
        sched_getparam(tid, &param);
        return {TSchedLevel::skRoundRobin, param.sched_priority};
    }
    return {TSchedLevel::skNice, getpriority(PRIO_PROCESS, id_t(tid))};
}

inline std::string LevelText(const TSchedLevel &level)
{
    switch (level.Kind) {
    case TSchedLevel::skIdle:
        return "idle";
    case TSchedLevel::skNice:
        return "nice " + std::to_string(level.Value);
    case TSchedLevel::skRoundRobin:
        return "rr " + std::to_string(level.Value);
    }
    return "?";
}

// Drops CAP_SYS_NICE for good; as root, the process then raises priorities only within its limits.
inline bool DropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned index = CAP_TO_INDEX(CAP_SYS_NICE);
    const unsigned mask = CAP_TO_MASK(CAP_SYS_NICE);
    data[index].effective &= ~mask;
    data[index].permitted &= ~mask;
    data[index].inheritable &= ~mask;
    return syscall(SYS_capset, &header, data) == 0;
}

// Sets both limits (soft and hard); False when the process may not raise them that far.
inline bool SetRaiseLimits(rlim_t nice, rlim_t rtPriority)
{
    const rlimit niceLimit{nice, nice};
    const rlimit rtLimit{rtPriority, rtPriority};
    return setrlimit(RLIMIT_NICE, &niceLimit) == 0 && setrlimit(RLIMIT_RTPRIO, &rtLimit) == 0;
}

// A child starts its checks from normal: SCHED_OTHER at nice 0.
inline bool StartsAtNormalLevel() { return KernelLevel() == TSchedLevel{TSchedLevel::skNice, 0}; }
