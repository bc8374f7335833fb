#include "WinProcess.h"

#include "WinPriorityLevels.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <limits>
#include <pthread.h>
#include <mutex>
#include <shared_mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace {

constexpr HANDLE CurrentProcessHandle = -1;
constexpr HANDLE CurrentThreadHandle = -2;

constexpr DWORD PriorityClasses[] = {IDLE_PRIORITY_CLASS,         BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                     ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS,         REALTIME_PRIORITY_CLASS};
constexpr Integer ThreadPriorities[] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};

constexpr TSchedLevel Idle{TSchedLevel::skIdle, 0};
constexpr TSchedLevel Nice(Integer value) { return {TSchedLevel::skNice, value}; }
constexpr TSchedLevel RoundRobin(Integer value) { return {TSchedLevel::skRoundRobin, value}; }

// Rows follow PriorityClasses, columns ThreadPriorities. Each entry is the Windows base priority level of
// that pair in Linux terms: level 1 is SCHED_IDLE; levels 2 to 15 are nice 3 x (8 - level), held to -20
// (so normal/normal is nice 0 and each level about doubles a thread's share against the level below);
// the real-time levels 16 to 31 are SCHED_RR at level - 15, below the kernel's own real-time threads.
constexpr TSchedLevel LevelTable[6][7] = {
    {Idle, Nice(18), Nice(15), Nice(12), Nice(9), Nice(6), Nice(-20)},
    {Idle, Nice(12), Nice(9), Nice(6), Nice(3), Nice(0), Nice(-20)},
    {Idle, Nice(6), Nice(3), Nice(0), Nice(-3), Nice(-6), Nice(-20)},
    {Idle, Nice(0), Nice(-3), Nice(-6), Nice(-9), Nice(-12), Nice(-20)},
    {Idle, Nice(-9), Nice(-12), Nice(-15), Nice(-18), Nice(-20), Nice(-20)},
    {RoundRobin(1), RoundRobin(7), RoundRobin(8), RoundRobin(9), RoundRobin(10), RoundRobin(11), RoundRobin(16)},
};

template <class T, size_t N>
int IndexOf(const T (&values)[N], T value)
{
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    return -1;
}

bool IsRealTime(int policy) { return policy == SCHED_RR || policy == SCHED_FIFO; }

bool InInitialUserNamespace()
{
    static const bool initial = [] {
        const int fd = open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true; // no user namespaces in this kernel
        char text[128] = {};
        const ssize_t size = read(fd, text, sizeof text - 1);
        close(fd);
        if (size <= 0)
            return false;
        unsigned long inside = 1, outside = 1, count = 0;
        return sscanf(text, "%lu %lu %lu", &inside, &outside, &count) == 3 && inside == 0 && outside == 0 &&
               count == 4294967295UL;
    }();
    return initial;
}

// The kernel's test for lowering a nice value to `nice` (a raise of priority).
bool CanNice(const TRaiseRights &rights, int nice)
{
    return rights.CapSysNice || rights.NiceLimit == RLIM_INFINITY || rlim_t(20 - nice) <= rights.NiceLimit;
}

} // namespace

bool SchedLevelFor(DWORD priorityClass, Integer threadPriority, TSchedLevel &level)
{
    const int row = IndexOf(PriorityClasses, priorityClass);
    const int column = IndexOf(ThreadPriorities, threadPriority);
    if (row < 0 || column < 0)
        return false;
    level = LevelTable[row][column];
    return true;
}

int SchedRank(const TThreadSched &sched)
{
    if (sched.Policy == SCHED_IDLE)
        return 0;
    if (IsRealTime(sched.Policy))
        return 40 + sched.RtPriority;
    if (sched.Policy == SCHED_OTHER || sched.Policy == SCHED_BATCH)
        return 20 - sched.Nice;
    return 1000; // deadline: above anything this table sets
}

int SchedRank(const TSchedLevel &level)
{
    switch (level.Kind) {
    case TSchedLevel::skIdle:
        return 0;
    case TSchedLevel::skNice:
        return 20 - level.Value;
    case TSchedLevel::skRoundRobin:
        return 40 + level.Value;
    }
    return 0;
}

TRaiseRights ReadRaiseRights()
{
    TRaiseRights rights;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // The capability counts only against the initial namespace, which is where the scheduler checks it.
    if (syscall(SYS_capget, &header, data) == 0)
        rights.CapSysNice =
            (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0 && InInitialUserNamespace();
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) == 0)
        rights.NiceLimit = limit.rlim_cur;
    if (getrlimit(RLIMIT_RTPRIO, &limit) == 0)
        rights.RtPriorityLimit = limit.rlim_cur;
    return rights;
}

bool CanUndoLowering(const TThreadSched &now, const TSchedLevel &target, const TRaiseRights &rights)
{
    if (rights.CapSysNice)
        return true;
    const int niceAfter = target.Kind == TSchedLevel::skNice ? target.Value : now.Nice;
    const bool idleAfter = target.Kind == TSchedLevel::skIdle;
    if (IsRealTime(now.Policy)) {
        const bool rtAllowed =
            rights.RtPriorityLimit == RLIM_INFINITY || rlim_t(now.RtPriority) <= rights.RtPriorityLimit;
        // Leaving SCHED_IDLE is judged by the nice value the thread has while idle.
        return rtAllowed && (!idleAfter || CanNice(rights, niceAfter));
    }
    if (now.Policy == SCHED_OTHER || now.Policy == SCHED_BATCH) {
        // Back means setting the old nice value, then leaving SCHED_IDLE at that value.
        if ((now.Nice < niceAfter || idleAfter) && !CanNice(rights, now.Nice))
            return false;
        return true;
    }
    return false;
}

namespace {

// False when the thread is gone or cannot be read.
bool ReadSched(pid_t tid, TThreadSched &sched, bool *resetOnFork = nullptr)
{
    const int policy = sched_getscheduler(tid);
    if (policy < 0)
        return false;
    sched.Policy = policy & ~SCHED_RESET_ON_FORK;
    if (resetOnFork)
        *resetOnFork = (policy & SCHED_RESET_ON_FORK) != 0;
    errno = 0;
    sched.Nice = getpriority(PRIO_PROCESS, id_t(tid));
    if (sched.Nice == -1 && errno != 0)
        return false;
    sched_param param{};
    if (sched_getparam(tid, &param) != 0)
        return false;
    sched.RtPriority = param.sched_priority;
    return true;
}

TSchedLevel LevelOf(const TThreadSched &sched)
{
    if (sched.Policy == SCHED_IDLE)
        return Idle;
    if (IsRealTime(sched.Policy))
        return RoundRobin(sched.RtPriority);
    return Nice(sched.Nice);
}

// `resetOnFork` sets the kernel's flag that starts the thread's new threads and processes at the normal
// level instead of its own. A thread without CAP_SYS_NICE may not clear the flag again, so it is kept.
bool Apply(pid_t tid, const TSchedLevel &target, bool resetOnFork = false)
{
    TThreadSched now;
    bool hadReset = false;
    if (!ReadSched(tid, now, &hadReset))
        return false;
    const int flag = resetOnFork || hadReset ? SCHED_RESET_ON_FORK : 0;
    sched_param param{};
    switch (target.Kind) {
    case TSchedLevel::skIdle:
        return sched_setscheduler(tid, SCHED_IDLE | flag, &param) == 0;
    case TSchedLevel::skRoundRobin:
        param.sched_priority = target.Value;
        return sched_setscheduler(tid, SCHED_RR | flag, &param) == 0;
    case TSchedLevel::skNice:
        // The nice value first: leaving SCHED_IDLE or real time is then judged at the new value, and a
        // refused nice value leaves the thread untouched.
        if (setpriority(PRIO_PROCESS, id_t(tid), target.Value) != 0)
            return false;
        return (now.Policy == SCHED_OTHER && flag == (hadReset ? SCHED_RESET_ON_FORK : 0)) ||
               sched_setscheduler(tid, SCHED_OTHER | flag, &param) == 0;
    }
    return false;
}

// True when the thread runs at the level afterwards or has ended meanwhile. `own` judges the change from
// the level the thread has of its own while it is raised ahead (and is updated); null: from the kernel's.
bool ChangeThread(pid_t tid, const TSchedLevel &target, const TRaiseRights &rights, TThreadSched *own = nullptr)
{
    TThreadSched now;
    if (!ReadSched(tid, now))
        return errno == ESRCH;
    const TThreadSched &from = own ? *own : now;
    if (SchedRank(from) == SchedRank(target))
        return true;
    if (SchedRank(target) < SchedRank(from) && !CanUndoLowering(from, target, rights))
        return false;
    if (!own)
        return Apply(tid, target) || errno == ESRCH;
    // The kernel judges the change at the thread's own level; the caller puts the thread ahead again.
    if (!Apply(tid, LevelOf(*own)))
        return errno == ESRCH;
    if (!Apply(tid, target)) {
        const bool gone = errno == ESRCH;
        Apply(tid, LevelOf(*own));
        return gone;
    }
    ReadSched(tid, *own);
    return true;
}

// The priorities the threads last set, by thread id, in blocks made on first use. An entry is cleared as its
// thread ends, so a thread that reuses the id starts afresh. No lock and no heap on a thread's way in or
// out: thousands of load threads start and end at once.
class TPriorityRecords {
public:
    static constexpr Integer None = std::numeric_limits<Integer>::min();
    Integer Get(pid_t tid) const
    {
        const std::atomic<Integer> *block = Block(tid, false);
        return block ? block[size_t(tid) % BlockSize].load(std::memory_order_relaxed) : None;
    }
    void Set(pid_t tid, Integer priority)
    {
        if (std::atomic<Integer> *block = Block(tid, true))
            block[size_t(tid) % BlockSize].store(priority, std::memory_order_relaxed);
    }

private:
    static constexpr size_t BlockSize = 4096;
    static constexpr size_t MaxThreadId = size_t(1) << 22; // the kernel's largest pid_max
    std::atomic<Integer> *Block(pid_t tid, bool make) const
    {
        if (tid <= 0 || size_t(tid) >= MaxThreadId)
            return nullptr;
        std::atomic<std::atomic<Integer> *> &slot = FBlocks[size_t(tid) / BlockSize];
        std::atomic<Integer> *block = slot.load(std::memory_order_acquire);
        if (block || !make)
            return block;
        auto *fresh = new std::atomic<Integer>[BlockSize];
        for (size_t i = 0; i < BlockSize; ++i)
            fresh[i].store(None, std::memory_order_relaxed);
        if (slot.compare_exchange_strong(block, fresh, std::memory_order_acq_rel))
            return fresh;
        delete[] fresh;
        return block;
    }
    mutable std::atomic<std::atomic<Integer> *> FBlocks[MaxThreadId / BlockSize] = {};
};

// Class and per-thread priorities as last set. A class change holds Lock alone, so that it and a thread's
// own change cannot cross; threads change their own priorities side by side under a shared hold, since each
// touches only itself. Never destroyed: threads clear their record as they exit, also while the process
// ends.
struct TPriorityState {
    std::shared_mutex Lock;
    DWORD PriorityClass = NORMAL_PRIORITY_CLASS;
    // Every thread runs at the level its recorded priority has in PriorityClass: the last class change
    // reached them all. A change to the class they already have then has nothing to do. Not known at
    // start (the process may have been started at another level).
    bool AllAtClass = false;
    TPriorityRecords Records;
    // While own threads run ahead: the level they run at, and each one's own level beneath it.
    bool AheadActive = false;
    TSchedLevel AheadLevel;
    std::unordered_map<pid_t, TThreadSched> Ahead;
};

TPriorityState &State()
{
    static TPriorityState *state = new TPriorityState;
    return *state;
}

Integer RecordedPriority(const TPriorityState &state, pid_t tid)
{
    const Integer priority = state.Records.Get(tid);
    return priority == TPriorityRecords::None ? THREAD_PRIORITY_NORMAL : priority;
}

// The own level of a thread that runs ahead, or null. A new thread that reuses the id of one that ended
// starts at the normal level and so is not taken for it.
TThreadSched *AheadOwnLevel(TPriorityState &state, pid_t tid)
{
    const auto it = state.Ahead.find(tid);
    TThreadSched now;
    if (it == state.Ahead.end() || !ReadSched(tid, now) || !(LevelOf(now) == state.AheadLevel))
        return nullptr;
    return &it->second;
}

bool ChangeThreadOf(TPriorityState &state, pid_t tid, const TSchedLevel &target, const TRaiseRights &rights)
{
    TThreadSched *own = AheadOwnLevel(state, tid);
    const bool done = ChangeThread(tid, target, rights, own);
    if (own)
        Apply(tid, state.AheadLevel, true);
    return done;
}

// The highest level the rights allow for threads that must run ahead of the table's levels: round-robin
// above its highest entry, else the highest round-robin priority or nice value within the limits.
bool LevelAhead(const TRaiseRights &rights, TSchedLevel &level)
{
    constexpr Integer aboveTable = 17;
    if (rights.CapSysNice || rights.RtPriorityLimit == RLIM_INFINITY || rights.RtPriorityLimit >= rlim_t(aboveTable))
        level = RoundRobin(aboveTable);
    else if (rights.RtPriorityLimit > 0)
        level = RoundRobin(Integer(rights.RtPriorityLimit));
    else if (rights.NiceLimit > 20)
        level = Nice(std::max(-20, 20 - int(std::min<rlim_t>(rights.NiceLimit, 40))));
    else
        return false;
    return true;
}

template <class F>
bool ForEachThread(F &&each)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return false;
    while (const dirent *entry = readdir(tasks)) {
        char *end = nullptr;
        const long tid = strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && tid > 0)
            each(pid_t(tid));
    }
    closedir(tasks);
    return true;
}

// Clears the record of a thread as it ends. A thread-specific key, which needs neither a lock nor the heap
// at the thread's end; its value is the thread's id.
pthread_key_t RecordKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, [](void *tid) {
            State().Records.Set(pid_t(reinterpret_cast<uintptr_t>(tid)), TPriorityRecords::None);
        });
        return k;
    }();
    return key;
}

} // namespace

HANDLE GetCurrentProcess() { return CurrentProcessHandle; }

HANDLE GetCurrentThread() { return CurrentThreadHandle; }

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass)
{
    if (process != CurrentProcessHandle || IndexOf(PriorityClasses, priorityClass) < 0)
        return false;
    const TRaiseRights rights = ReadRaiseRights();
    TPriorityState &state = State();
    std::unique_lock lock(state.Lock);
    if (priorityClass == state.PriorityClass && state.AllAtClass)
        return true;
    bool allAccepted = true;
    const bool listed = ForEachThread([&](pid_t tid) {
        TSchedLevel level;
        SchedLevelFor(priorityClass, RecordedPriority(state, tid), level);
        if (!ChangeThreadOf(state, tid, level, rights))
            allAccepted = false;
    });
    state.AllAtClass = listed && allAccepted;
    if (!listed)
        return false;
    if (allAccepted)
        state.PriorityClass = priorityClass;
    return allAccepted;
}

TOwnThreadsAhead::TOwnThreadsAhead()
{
    const TRaiseRights rights = ReadRaiseRights();
    TPriorityState &state = State();
    std::unique_lock lock(state.Lock);
    if (state.AheadActive || !LevelAhead(rights, state.AheadLevel))
        return;
    state.AheadActive = FActive = true;
    ForEachThread([&](pid_t tid) {
        TThreadSched own;
        if (ReadSched(tid, own) && SchedRank(own) < SchedRank(state.AheadLevel) && Apply(tid, state.AheadLevel, true))
            state.Ahead[tid] = own;
    });
}

TOwnThreadsAhead::~TOwnThreadsAhead()
{
    if (!FActive)
        return;
    TPriorityState &state = State();
    std::unique_lock lock(state.Lock);
    for (const auto &[tid, own] : state.Ahead)
        if (AheadOwnLevel(state, tid))
            Apply(tid, LevelOf(own));
    state.Ahead.clear();
    state.AheadActive = false;
}

DWORD GetPriorityClass(HANDLE process)
{
    if (process != CurrentProcessHandle)
        return 0;
    TPriorityState &state = State();
    std::shared_lock lock(state.Lock);
    return state.PriorityClass;
}

BOOL SetThreadPriority(HANDLE thread, Integer priority)
{
    if (thread != CurrentThreadHandle)
        return false;
    const TRaiseRights rights = ReadRaiseRights();
    TPriorityState &state = State();
    std::shared_lock lock(state.Lock);
    TSchedLevel level;
    if (!SchedLevelFor(state.PriorityClass, priority, level))
        return false;
    const pid_t tid = gettid();
    if (!ChangeThreadOf(state, tid, level, rights))
        return false;
    const pthread_key_t key = RecordKey();
    if (!pthread_getspecific(key))
        pthread_setspecific(key, reinterpret_cast<void *>(uintptr_t(tid)));
    state.Records.Set(tid, priority);
    return true;
}

Integer GetThreadPriority(HANDLE thread)
{
    if (thread != CurrentThreadHandle)
        return THREAD_PRIORITY_ERROR_RETURN;
    // The caller's own record, which only the caller writes.
    return RecordedPriority(State(), gettid());
}

BOOL GetProcessTimes(HANDLE process, FILETIME *creationTime, FILETIME *exitTime, FILETIME *kernelTime,
                     FILETIME *userTime)
{
    if (process != CurrentProcessHandle)
        return false;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    const auto units = [](const timeval &time) {
        return FILETIME(time.tv_sec) * 10000000u + FILETIME(time.tv_usec) * 10u;
    };
    if (creationTime)
        *creationTime = 0;
    if (exitTime)
        *exitTime = 0;
    if (kernelTime)
        *kernelTime = units(usage.ru_stime);
    if (userTime)
        *userTime = units(usage.ru_utime);
    return true;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    if (process != CurrentProcessHandle)
        return false;
    _exit(int(exitCode));
}
