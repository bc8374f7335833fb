/*
 * Tests how Windows priority classes and thread priorities are emulated with Linux scheduling.
 * SchedLevelFor maps each class and priority pair to a nice, idle or round-robin level.
 * CanUndoLowering decides, from a thread's current policy and the process's raise rights, whether
 * a lowering could later be reversed. The tests that really change priorities run inside
 * RunInChild, so changed levels, limits and dropped capabilities stay in that child and do not
 * reach the test runner. Each check appends to a report string, and a child that lacks the rights
 * it needs writes a SKIP report instead.
 */
#include "ChildProcess.h"
#include "SchedTestSupport.h"
#include "WinPriorityLevels.h"
#include "WinProcess.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <time.h>

namespace {

// Listed from the lowest class to the highest; the ordering checks compare neighbours in this
// array.
constexpr DWORD Classes[] = {IDLE_PRIORITY_CLASS,         BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                             ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS,         REALTIME_PRIORITY_CLASS};
// Listed from idle up to time critical, again in rising order for the neighbour checks.
constexpr Integer Priorities[] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};

// Records a test failure when a pair has no level, and returns whatever level then holds.
TSchedLevel LevelFor(DWORD priorityClass, Integer priority)
{
    TSchedLevel level;
    EXPECT_TRUE(SchedLevelFor(priorityClass, priority, level));
    return level;
}

// The level for normal class at normal priority, which the children start from and return to.
const TSchedLevel NiceZero{TSchedLevel::skNice, 0};

// Adds one line per failed check, so an empty report means every check held.
void Check(std::string &report, bool ok, const std::string &what)
{
    if (!ok)
        report += what + "\n";
}

// KernelLevel reads the level that the kernel has for the thread; a tid of 0 is used for the
// calling thread throughout.
void CheckLevel(std::string &report, pid_t tid, const TSchedLevel &expected, const std::string &what)
{
    const TSchedLevel level = KernelLevel(tid);
    if (!(level == expected))
        report += what + ": " + LevelText(level) + " instead of " + LevelText(expected) + "\n";
}

} // namespace

TEST(WinProcess, LevelTableRisesWithThreadPriorityAndClass)
{
    for (const DWORD priorityClass : Classes) {
        SCOPED_TRACE(priorityClass);
        for (size_t i = 1; i < std::size(Priorities); ++i) {
            // SchedRank places nice, idle and round-robin levels on one scale, so levels of
            // different kinds can be compared.
            const int lower = SchedRank(LevelFor(priorityClass, Priorities[i - 1]));
            const int higher = SchedRank(LevelFor(priorityClass, Priorities[i]));
            // Only time critical may share the top level with highest (nice is capped at -20).
            if (Priorities[i] == THREAD_PRIORITY_TIME_CRITICAL)
                EXPECT_LE(lower, higher);
            else
                EXPECT_LT(lower, higher) << "priority " << Priorities[i];
        }
    }
    for (const Integer priority : Priorities) {
        SCOPED_TRACE(priority);
        // Neighbouring classes may share a level at the same priority, so across classes the rank
        // only has to stay the same or rise.
        for (size_t i = 1; i < std::size(Classes); ++i)
            EXPECT_LE(SchedRank(LevelFor(Classes[i - 1], priority)), SchedRank(LevelFor(Classes[i], priority)));
    }
}

TEST(WinProcess, LevelTableKeepsWithinLinuxRanges)
{
    EXPECT_EQ(LevelFor(NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_NORMAL), NiceZero);
    for (const DWORD priorityClass : Classes)
        for (const Integer priority : Priorities) {
            const TSchedLevel level = LevelFor(priorityClass, priority);
            SCOPED_TRACE(LevelText(level));
            const bool realTimeClass = priorityClass == REALTIME_PRIORITY_CLASS;
            // Round-robin is used for the real-time class and nowhere else; idle is used only for
            // idle priority outside the real-time class.
            EXPECT_EQ(level.Kind == TSchedLevel::skRoundRobin, realTimeClass);
            EXPECT_EQ(level.Kind == TSchedLevel::skIdle, !realTimeClass && priority == THREAD_PRIORITY_IDLE);
            if (level.Kind == TSchedLevel::skNice) {
                EXPECT_GE(level.Value, -20);
                EXPECT_LE(level.Value, 19);
            }
            if (level.Kind == TSchedLevel::skRoundRobin) {
                EXPECT_GE(level.Value, 1);
                EXPECT_LT(level.Value, 50); // below the kernel's own real-time threads
            }
        }
    TSchedLevel level;
    // An unknown class, and a thread priority missing from the table such as 3, give no level.
    EXPECT_FALSE(SchedLevelFor(0x12345, THREAD_PRIORITY_NORMAL, level));
    EXPECT_FALSE(SchedLevelFor(NORMAL_PRIORITY_CLASS, 3, level));
}

TEST(WinProcess, LoweringCountsAsUndoableOnlyWhereTheKernelWouldAllowTheWayBack)
{
    // TThreadSched holds policy, nice value and real-time priority. TRaiseRights holds
    // CAP_SYS_NICE, the nice limit and the real-time limit. A nice limit L lets the nice value
    // come back down to 20 - L: for example, a limit of 20 reaches 0, a limit of 19 stops at 1,
    // and a limit of 14 reaches 6. Leaving round-robin priority 9 needs a real-time limit of at
    // least 9.
    const TThreadSched other0{SCHED_OTHER, 0, 0}, other6{SCHED_OTHER, 6, 0}, rr9{SCHED_RR, 0, 9};
    const TSchedLevel idle{TSchedLevel::skIdle, 0}, nice6{TSchedLevel::skNice, 6}, nice12{TSchedLevel::skNice, 12},
        rr7{TSchedLevel::skRoundRobin, 7};
    const struct {
        const char *name;
        TThreadSched now;
        TSchedLevel target;
        TRaiseRights rights;
        bool undoable;
    } cases[] = {
        {"no rights, nice 0 to 6", other0, nice6, {false, 0, 0}, false},
        {"capability", other0, nice6, {true, 0, 0}, true},
        {"unlimited nice", other0, nice6, {false, RLIM_INFINITY, 0}, true},
        {"nice limit reaches 0", other0, nice6, {false, 20, 0}, true},
        {"nice limit stops at 1", other0, nice6, {false, 19, 0}, false},
        {"idle and back to 0", other0, idle, {false, 20, 0}, true},
        {"idle, limit stops at 1", other0, idle, {false, 19, 0}, false},
        {"nice 6 to 12, limit reaches 6", other6, nice12, {false, 14, 0}, true},
        {"nice 6 to 12, limit stops at 7", other6, nice12, {false, 13, 0}, false},
        {"nice 6 to idle, limit reaches 6", other6, idle, {false, 14, 0}, true},
        {"rr 9 to nice, rt limit 9", rr9, NiceZero, {false, 0, 9}, true},
        {"rr 9 to nice, rt limit 8", rr9, NiceZero, {false, 0, 8}, false},
        {"rr 9 to 7, rt limit 9", rr9, rr7, {false, 0, 9}, true},
        {"rr 9 to idle needs the nice limit too", rr9, idle, {false, 0, 9}, false},
        {"rr 9 to idle with both limits", rr9, idle, {false, 20, 9}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CanUndoLowering(c.now, c.target, c.rights), c.undoable) << c.name;
}

TEST(WinProcess, EveryClassAndPriorityReachesItsLevelAndComesBack)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        // Reaching every level needs CAP_SYS_NICE, and the level checks assume the child starts at
        // nice 0.
        if (!ReadRaiseRights().CapSysNice || !StartsAtNormalLevel()) {
            report = "SKIP: needs CAP_SYS_NICE and a normal start";
            return;
        }
        for (const DWORD priorityClass : Classes)
            for (const Integer priority : Priorities) {
                const std::string what =
                    "class " + std::to_string(priorityClass) + " priority " + std::to_string(priority);
                Check(report, SetPriorityClass(GetCurrentProcess(), priorityClass), what + ": class refused");
                Check(report, SetThreadPriority(GetCurrentThread(), priority), what + ": priority refused");
                // The kernel level must match the table entry for the pair that was just set.
                CheckLevel(report, 0, LevelFor(priorityClass, priority), what);
                Check(report, GetPriorityClass(GetCurrentProcess()) == priorityClass, what + ": class read");
                Check(report, GetThreadPriority(GetCurrentThread()) == priority, what + ": priority read");
            }
        Check(report, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "back to normal class");
        Check(report, SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), "back to normal");
        // The last pair leaves the child at real-time class and time critical, so it is set back
        // to normal and checked.
        CheckLevel(report, 0, NiceZero, "back to normal");
    }));
}

TEST(WinProcess, ClassChangeReachesEveryThreadAtItsOwnPriority)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        if (!ReadRaiseRights().CapSysNice || !StartsAtNormalLevel()) {
            report = "SKIP: needs CAP_SYS_NICE and a normal start";
            return;
        }
        // Both tids are atomics because the helper threads publish them while this thread polls
        // them.
        std::atomic<pid_t> lowestTid{0}, plainTid{0};
        std::atomic<bool> done{false};
        std::thread lowest([&] {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
            lowestTid = gettid();
            // Polls so the thread stays alive until the class changes below have been checked.
            while (!done)
                usleep(1000);
        });
        std::thread plain([&] {
            plainTid = gettid();
            while (!done)
                usleep(1000);
        });
        // Waits until both threads have published their tids, so both exist before the first class
        // change.
        while (lowestTid == 0 || plainTid == 0)
            usleep(1000);
        // Goes through real time and idle, then ends at normal, which leaves every thread back at
        // its normal-class level.
        for (const DWORD priorityClass :
             {HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS, IDLE_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS}) {
            const std::string what = "class " + std::to_string(priorityClass);
            Check(report, SetPriorityClass(GetCurrentProcess(), priorityClass), what + " refused");
            // Each thread keeps its own priority within the new class, so the lowest thread gets
            // the class's lowest level rather than the caller's level.
            CheckLevel(report, gettid(), LevelFor(priorityClass, THREAD_PRIORITY_NORMAL), what + ", caller");
            CheckLevel(report, plainTid, LevelFor(priorityClass, THREAD_PRIORITY_NORMAL), what + ", plain");
            CheckLevel(report, lowestTid, LevelFor(priorityClass, THREAD_PRIORITY_LOWEST), what + ", lowest");
        }
        done = true;
        lowest.join();
        plain.join();
    }));
}

TEST(WinProcess, TheClassTheProcessHasWalksNoThreadAgain)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        if (!ReadRaiseRights().CapSysNice || !StartsAtNormalLevel()) {
            report = "SKIP: needs CAP_SYS_NICE and a normal start";
            return;
        }
        Check(report, SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS), "high");
        Check(report, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "normal");
        // A level changed behind the class's back shows whether a thread is walked.
        setpriority(PRIO_PROCESS, 0, 5);
        // Setting the class the process already has leaves the threads alone, so the nice 5 set
        // behind its back is still there.
        Check(report, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "normal again");
        CheckLevel(report, 0, TSchedLevel{TSchedLevel::skNice, 5}, "the same class again");
        Check(report, SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS), "idle");
        // A real change of class sets the threads again, which wipes out the nice 5.
        Check(report, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "back to normal");
        CheckLevel(report, 0, NiceZero, "after a change of class");
    }));
}

TEST(WinProcess, WithoutTheRightToRaiseNothingIsLoweredForGood)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        // Runs only when the child can give up CAP_SYS_NICE and set both raise limits to 0.
        if (!StartsAtNormalLevel() || !DropNiceCapability() || !SetRaiseLimits(0, 0)) {
            report = "SKIP: cannot give up the right to raise priorities";
            return;
        }
        // Every step is refused, whether a raise or a lowering that could not be undone.
        const struct {
            bool isClass;
            Integer value;
        } steps[] = {
            {false, THREAD_PRIORITY_LOWEST}, {false, THREAD_PRIORITY_IDLE},       {false, THREAD_PRIORITY_HIGHEST},
            {true, IDLE_PRIORITY_CLASS},     {true, BELOW_NORMAL_PRIORITY_CLASS}, {true, HIGH_PRIORITY_CLASS},
            {true, REALTIME_PRIORITY_CLASS},
        };
        for (const auto &step : steps) {
            const std::string what = (step.isClass ? "class " : "priority ") + std::to_string(step.value);
            // The Windows calls return a BOOL, so one variable holds the result of either call.
            const BOOL done = step.isClass ? SetPriorityClass(GetCurrentProcess(), DWORD(step.value))
                                           : SetThreadPriority(GetCurrentThread(), step.value);
            Check(report, !done, what + " was reported as done");
            CheckLevel(report, 0, NiceZero, what);
            Check(report, GetPriorityClass(GetCurrentProcess()) == NORMAL_PRIORITY_CLASS, what + ": class changed");
            Check(report, GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_NORMAL, what + ": priority changed");
        }
        // Asking for the priority the thread already has is accepted, even with no rights.
        Check(report, SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), "normal is always allowed");
    }));
}

TEST(WinProcess, WithinTheLimitsLoweringIsMadeAndUndone)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        // Limits that allow nice 0 and round-robin up to 10, but no capability.
        if (!StartsAtNormalLevel() || !SetRaiseLimits(20, 10) || !DropNiceCapability()) {
            report = "SKIP: cannot raise the priority limits";
            return;
        }
        const struct {
            bool isClass;
            Integer value;
            bool done;
            TSchedLevel level;
        } steps[] = {
            {false, THREAD_PRIORITY_LOWEST, true, {TSchedLevel::skNice, 6}},
            {false, THREAD_PRIORITY_NORMAL, true, NiceZero},
            {false, THREAD_PRIORITY_IDLE, true, {TSchedLevel::skIdle, 0}},
            {false, THREAD_PRIORITY_NORMAL, true, NiceZero},
            {false, THREAD_PRIORITY_ABOVE_NORMAL, false, NiceZero},
            {true, BELOW_NORMAL_PRIORITY_CLASS, true, {TSchedLevel::skNice, 6}},
            {true, REALTIME_PRIORITY_CLASS, true, {TSchedLevel::skRoundRobin, 9}},
            {false, THREAD_PRIORITY_TIME_CRITICAL, false, {TSchedLevel::skRoundRobin, 9}},
            {false, THREAD_PRIORITY_LOWEST, true, {TSchedLevel::skRoundRobin, 7}},
            {false, THREAD_PRIORITY_NORMAL, true, {TSchedLevel::skRoundRobin, 9}},
            {true, NORMAL_PRIORITY_CLASS, true, NiceZero},
        };
        for (const auto &step : steps) {
            const std::string what = (step.isClass ? "class " : "priority ") + std::to_string(step.value);
            const BOOL done = step.isClass ? SetPriorityClass(GetCurrentProcess(), DWORD(step.value))
                                           : SetThreadPriority(GetCurrentThread(), step.value);
            Check(report, bool(done) == step.done, what + (step.done ? " was refused" : " was reported as done"));
            CheckLevel(report, 0, step.level, what);
        }
    }));
}

namespace {
// The round-robin level that TOwnThreadsAhead gives to every thread in the process while it is in
// effect.
const TSchedLevel Ahead{TSchedLevel::skRoundRobin, 17};

// A thread that waits until told to end, and says its id.
class TWaitingThread {
public:
    // Blocks until the new thread has published its tid. FStartLevel is written before the atomic
    // FTid, so once FTid reads non-zero both Tid() and StartLevel() are valid.
    explicit TWaitingThread(Integer priority = THREAD_PRIORITY_NORMAL)
        : FThread([this, priority] {
              // Records the level the new thread inherits, before it sets its own priority.
              FStartLevel = KernelLevel();
              SetThreadPriority(GetCurrentThread(), priority);
              FTid = gettid();
              while (!FDone)
                  usleep(1000);
          })
    {
        while (FTid == 0)
            usleep(1000);
    }
    // Tells the thread to end and waits for it, so the thread never outlives the flags it reads.
    ~TWaitingThread()
    {
        FDone = true;
        FThread.join();
    }
    pid_t Tid() const { return FTid; }
    TSchedLevel StartLevel() const { return FStartLevel; }

private:
    TSchedLevel FStartLevel;
    std::atomic<pid_t> FTid{0};
    std::atomic<bool> FDone{false};
    // Declared last: members are built in declaration order, so FTid and FDone already exist when
    // the thread starts using them.
    std::thread FThread;
};
} // namespace

TEST(WinProcess, OwnThreadsRunAheadAndComeBackToTheirRecordedLevels)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        if (!ReadRaiseRights().CapSysNice || !StartsAtNormalLevel()) {
            report = "SKIP: needs CAP_SYS_NICE and a normal start";
            return;
        }
        // Caller at high class and lowest priority, so the later checks can see what
        // TOwnThreadsAhead restores.
        SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        TWaitingThread helper; // exists before: runs ahead too
        {
            // While this object lives, the caller and every thread that already exists run at
            // Ahead.
            const TOwnThreadsAhead ahead;
            CheckLevel(report, 0, Ahead, "caller while ahead");
            CheckLevel(report, helper.Tid(), Ahead, "earlier thread while ahead");
            {
                // A thread started meanwhile is not ahead and takes its own level.
                TWaitingThread later(THREAD_PRIORITY_HIGHEST);
                // Not the caller's nice -9 either: reset to normal as a new thread leaves real time.
                Check(report, later.StartLevel() == NiceZero,
                      "later thread starts at " + LevelText(later.StartLevel()));
                // The later thread takes the table level for its own class and priority.
                CheckLevel(report, later.Tid(), LevelFor(HIGH_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST), "later thread");
                Check(report, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "class refused");
                // A class change made while running ahead still reaches the later thread.
                CheckLevel(report, later.Tid(), LevelFor(NORMAL_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST),
                           "later thread after the class change");
            }
            // Accepted and reported back, yet the caller's kernel level stays at Ahead.
            Check(report, SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), "priority refused");
            Check(report, GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_NORMAL, "priority read");
            CheckLevel(report, 0, Ahead, "caller stays ahead");
            CheckLevel(report, helper.Tid(), Ahead, "earlier thread stays ahead");
            const TOwnThreadsAhead second; // changes nothing, and its end ends nothing
        }
        // Threads come back to levels that include the changes made while ahead. The class is now
        // normal and the caller's priority normal, so both the caller and the helper come back to
        // nice 0, not to the high-class levels they had before.
        CheckLevel(report, 0, NiceZero, "caller after");
        CheckLevel(report, helper.Tid(), NiceZero, "earlier thread after");
    }));
}

TEST(WinProcess, RunningAheadKeepsWithinTheLimits)
{
    // The level that lowest priority gives at normal class.
    const TSchedLevel NiceSix{TSchedLevel::skNice, 6};
    // Lowest (nice 6) is judged at the thread's own level, nice 0, as it is when not ahead: allowed only
    // where the limits let it come back.
    const struct {
        const char *what;
        rlim_t nice, rtPriority;
        TSchedLevel ahead;
        bool lowestAllowed;
    } cases[] = {
        {"no right", 0, 0, NiceZero, false},
        {"round-robin limit", 0, 10, {TSchedLevel::skRoundRobin, 10}, false},
        {"nice limit", 30, 0, {TSchedLevel::skNice, -10}, true},
    };
    // Each case runs in its own child, so the limits and the dropped capability of one case do not
    // carry into the next.
    for (const auto &c : cases)
        EXPECT_CHILD_PASSES(RunInChild([&](std::string &report) {
            if (!StartsAtNormalLevel() || !SetRaiseLimits(c.nice, c.rtPriority) || !DropNiceCapability()) {
                report = "SKIP: cannot set the priority limits";
                return;
            }
            std::string failures;
            {
                const TOwnThreadsAhead ahead;
                CheckLevel(failures, 0, c.ahead, "ahead");
                // Lowest is allowed only in the nice-limit case, where limit 30 lets nice return
                // to 0.
                Check(failures, bool(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST)) == c.lowestAllowed,
                      "Lowest judged wrongly");
                CheckLevel(failures, 0, c.ahead, "still ahead");
            }
            // A lowering accepted while ahead takes effect when running ahead ends.
            CheckLevel(failures, 0, c.lowestAllowed ? NiceSix : NiceZero, "after");
            Check(failures, SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL), "normal refused");
            // A reset-on-fork flag kept from running ahead does not block later changes within the limits.
            if (c.rtPriority >= 9) {
                // Only the round-robin case has a limit that reaches the real-time class's
                // round-robin 9.
                Check(failures, SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS), "real time refused");
                CheckLevel(failures, 0, LevelFor(REALTIME_PRIORITY_CLASS, THREAD_PRIORITY_NORMAL), "real time");
                Check(failures, SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS), "normal class refused");
                CheckLevel(failures, 0, NiceZero, "back to normal");
            }
            // The case name is put in front of the failures, so the report shows which limits
            // failed.
            if (!failures.empty())
                report = std::string(c.what) + ":\n" + failures;
        }));
}

TEST(WinProcess, OnlyTheOwnProcessAndThreadAndKnownValuesAreAccepted)
{
    // Any handle other than the process's or thread's own is refused; 4 is one such handle.
    const HANDLE other = 4;
    EXPECT_FALSE(SetPriorityClass(other, NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x12345));
    EXPECT_EQ(GetPriorityClass(other), 0u);
    EXPECT_FALSE(SetThreadPriority(other, THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 3));
    // A refused read gives THREAD_PRIORITY_ERROR_RETURN, not a priority.
    EXPECT_EQ(GetThreadPriority(other), THREAD_PRIORITY_ERROR_RETURN);
    FILETIME kernel = 0, user = 0;
    EXPECT_FALSE(GetProcessTimes(other, nullptr, nullptr, &kernel, &user));
    EXPECT_FALSE(TerminateProcess(other, 1));
    // None of the refused calls changed the class of this process.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
}

TEST(WinProcess, ProcessTimesCountHundredsOfNanoseconds)
{
    const auto processCpu = [] {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        // Converts to 100-ns units: one second is 10,000,000 units, and each 100 ns of the
        // nanosecond part is one unit.
        return uint64_t(ts.tv_sec) * 10000000u + uint64_t(ts.tv_nsec) / 100u;
    };
    // Creation and exit times start at 1, so the checks below show that GetProcessTimes writes 0
    // to them.
    FILETIME creation = 1, exit = 1, kernelBefore = 0, userBefore = 0, kernelAfter = 0, userAfter = 0;
    const uint64_t cpuBefore = processCpu();
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernelBefore, &userBefore));
    // Volatile keeps the busy loop from being optimized away.
    volatile uint64_t sink = 0;
    while (processCpu() - cpuBefore < 500000) // 50 ms of work
        sink = sink + 1;
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), nullptr, nullptr, &kernelAfter, &userAfter));
    const uint64_t cpuSpent = processCpu() - cpuBefore;
    // Both times only grow, so the sums of the differences are the CPU time spent between the two
    // calls.
    const uint64_t reported = (kernelAfter - kernelBefore) + (userAfter - userBefore);
    // The kernel splits user and system time by sampling, so only the scale is checked: 100-ns units.
    EXPECT_GT(double(reported), double(cpuSpent) * 0.5);
    EXPECT_LT(double(reported), double(cpuSpent) * 2.0);
    // Creation and exit times come back as 0.
    EXPECT_EQ(creation, 0u);
    EXPECT_EQ(exit, 0u);
}

TEST(WinProcessDeathTest, TerminateProcessEndsTheOwnProcessWithItsCode)
{
    // EXPECT_EXIT runs the statement in a separate death-test process, so ending that process with
    // code 7 leaves the test runner running.
    EXPECT_EXIT(TerminateProcess(GetCurrentProcess(), 7), testing::ExitedWithCode(7), "");
}
