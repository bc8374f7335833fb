/*
 * Tests TStressBody, the loop a stress thread runs. The body is a template over a world type that
 * supplies ticks, sleeps, random numbers, priority changes and termination. TFakeWorld scripts all
 * of these and records what the body did, so each rhythm step can be checked tick by tick. Each
 * step sets State.NextTick, StepDue compares ticks across the 32-bit wrap, and Execute stops at
 * the end tick, at a cleared run flag or at termination. The later tests run TStressThread on real
 * threads. The last test uses TPriorityWorld in a child process to check the scheduling level the
 * kernel is left at.
 */
#include "ChildProcess.h"
#include "SchedTestSupport.h"
#include "VorplexStressThread.h"
#include "WinHandle.h"
#include "WinTime.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// A clock that moves one millisecond per reading and by every sleep, scripted random numbers, and a record
// of what the body did. A body that never ends runs into MaxReads.
struct TFakeWorld {
    // DWORD wraps past 0xFFFFFFFF as a real tick counter does. Tick returns the current value and
    // then advances it by one.
    DWORD Now = 0;
    long Reads = 0;
    // Tick throws after two million reads, so a body that never ends fails the test instead of
    // hanging it.
    long MaxReads = 2000000;
    std::map<Integer, std::deque<Integer>> RandomAnswers; // by range; n / 2 when none is scripted
    // Every range passed to Random is recorded, including ranges of 0 that consume no scripted
    // answer.
    std::vector<Integer> RandomRanges;
    std::vector<DWORD> Sleeps;
    // SleepStarts runs parallel to Sleeps, holding the tick at which each sleep began.
    std::vector<DWORD> SleepStarts;
    std::vector<Integer> Priorities;
    int Seeds = 0;
    bool IsTerminated = false;
    // OnTick sees the tick about to be returned, so a test can clear the flag or terminate exactly
    // at a chosen tick.
    std::function<void(DWORD now)> OnTick;

    DWORD Tick()
    {
        if (++Reads > MaxReads)
            throw std::runtime_error("the body does not end");
        if (OnTick)
            OnTick(Now);
        return Now++;
    }
    void Sleep(DWORD ms)
    {
        Sleeps.push_back(ms);
        SleepStarts.push_back(Now);
        Now += ms;
    }
    Integer Random(Integer n)
    {
        RandomRanges.push_back(n);
        if (n <= 0)
            return 0;
        std::deque<Integer> &answers = RandomAnswers[n];
        if (answers.empty())
            return n / 2;
        const Integer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SeedRandom() { ++Seeds; }
    void SetPriority(Integer priority) { Priorities.push_back(priority); }
    bool Terminated() const { return IsTerminated; }
};

// The settings keep a pointer to flag, so the caller's flag must outlive them. The end tick is
// start + time and may wrap, for example 0xFFFFFFFF + 6000 gives 5999. Index 3 is the default
// table level.
TStressSettings StressSettings(const std::atomic<bool> &flag, TStressStyle style, DWORD start, DWORD time,
                               Integer priorityIndex = 3)
{
    TStressSettings settings;
    settings.FPIsRunEmulation = &flag;
    settings.FMainPriority = ThreadPriorityTable[priorityIndex];
    settings.FCurMainPriorityIndex = priorityIndex;
    settings.FStyle = style;
    settings.FStressStartTime = start;
    settings.FStressLastTime = start + time;
    return settings;
}

// Makes up to 10000 waits of 1 ms each and returns false if the thread is still running after
// them.
bool WaitUntilEnded(HANDLE handle)
{
    for (int i = 0; i < 10000; ++i)
        if (WaitForSingleObject(handle, 1) == WAIT_OBJECT_0)
            return true;
    return false;
}

} // namespace

TEST(StressBody, ReleasedTooLateReturnsWithoutTouchingItsPriority)
{
    const struct {
        const char *name;
        bool flag;
        bool terminated;
        DWORD nowAfterStart;
    } cases[] = {
        {"run flag cleared", false, false, 0},
        {"terminated", true, true, 0},
        {"after the end tick", true, false, 1001},
        {"long after the end tick", true, false, 50000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::atomic<bool> flag{c.flag};
        const TStressSettings settings = StressSettings(flag, ssSlightlyBrokenRhythm, 5000, 1000);
        TFakeWorld world;
        // Case three puts Now at 6001, one tick past the end tick 5000 + 1000.
        world.Now = 5000 + c.nowAfterStart;
        world.IsTerminated = c.terminated;
        TStressBody<TFakeWorld>(settings, world).Execute();
        EXPECT_TRUE(world.Priorities.empty());
        EXPECT_EQ(world.Seeds, 0);
        EXPECT_TRUE(world.Sleeps.empty());
        // A body released this way may read the tick once, to compare it with the end tick, and
        // does nothing else.
        EXPECT_LE(world.Reads, 1);
    }
}

TEST(StressBody, EveryRhythmEndsAtItsEndTickAlsoAcrossTheTickWrap)
{
    // These starts put the end tick before, at and past the tick wrap, and a time of 0 checks an
    // end tick equal to the start.
    const DWORD starts[] = {1000, 0xFFFFF000, 0xFFFFFFFF};
    const DWORD times[] = {0, 1, 6000};
    for (int style = 0; style < StressStyleCount; ++style)
        for (const DWORD start : starts)
            for (const DWORD time : times) {
                SCOPED_TRACE(testing::Message() << "style " << style << " start " << start << " time " << time);
                const std::atomic<bool> flag{true};
                const TStressSettings settings = StressSettings(flag, TStressStyle(style), start, time);
                TFakeWorld world;
                world.Now = start;
                ASSERT_NO_THROW(TStressBody<TFakeWorld>(settings, world).Execute());
                const DWORD ran = world.Now - start; // unsigned: counts across the wrap
                // The run must end strictly past its end tick, because StepDue is false while the
                // tick equals NextTick.
                EXPECT_GT(ran, time);
                // At most one step's sleep (4000 ms in the long comb) past the end.
                EXPECT_LE(ran, time + 4000 + 10);
                // The main priority is the first one set, and the random numbers are seeded once
                // per run.
                EXPECT_EQ(world.Priorities.front(), settings.FMainPriority);
                EXPECT_EQ(world.Seeds, 1);
            }
}

TEST(StressBody, ClearedFlagOrTerminationEndsTheLoopOnTheNextPass)
{
    for (const bool byTermination : {false, true}) {
        SCOPED_TRACE(byTermination ? "terminated" : "flag cleared");
        std::atomic<bool> flag{true};
        const TStressSettings settings = StressSettings(flag, ssMono, 0, 60000);
        TFakeWorld world;
        world.OnTick = [&](DWORD now) {
            if (now == 500) {
                if (byTermination)
                    world.IsTerminated = true;
                else
                    flag = false;
            }
        };
        TStressBody<TFakeWorld>(settings, world).Execute();
        // The flag or termination changes at tick 500, and the loop must end within three more
        // readings. ssMono sets the priority only once, at the start.
        EXPECT_LE(world.Now, 503u);
        EXPECT_EQ(world.Priorities.size(), 1u);
    }
}

TEST(StressBody, StepIsDueOnlyWhenTheTickIsPastNextTick)
{
    const std::atomic<bool> flag{true};
    const TStressSettings settings = StressSettings(flag, ssDownUp, 0, 1000);
    TFakeWorld world;
    TStressBody<TFakeWorld> body(settings, world);
    const struct {
        DWORD next;
        DWORD now;
        bool due;
    } cases[] = {
        {1000, 999, false},    {1000, 1000, false},   {1000, 1001, true},     {0xFFFFFFFF, 0xFFFFFFFF, false},
        {0xFFFFFFFF, 0, true}, {0xFFFFFFF0, 5, true}, {5, 0xFFFFFFF0, false},
    };
    for (const auto &c : cases) {
        // Cases are consistent with now - next taken as a signed 32-bit difference. Next
        // 0xFFFFFFF0 and now 5 differ by +21, so the step is due. Next 5 and now 0xFFFFFFF0 differ
        // by -21, so it is not.
        body.State.NextTick = c.next;
        EXPECT_EQ(body.StepDue(c.now), c.due) << c.next << " vs " << c.now;
    }
}

TEST(StressBody, PriorityRhythmAlternatesTheRunsLevelWithALowerOne)
{
    const struct {
        const char *name;
        bool isQuite;
        Integer index;
        std::deque<Integer> lowDraws; // answers of Random(index)
        std::vector<Integer> expected;
    } cases[] = {
        {"slightly: normal in the low phase",
         false,
         5,
         {},
         {THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_NORMAL}},
        {"quite at index 0 stays idle",
         true,
         0,
         {},
         {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_IDLE}},
        {"quite at index 1 drops to idle",
         true,
         1,
         {0, 0},
         {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE}},
        {"quite at index 6 drops to any lower level",
         true,
         6,
         {5, 0},
         {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_IDLE}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::atomic<bool> flag{true};
        const TStressSettings settings =
            StressSettings(flag, c.isQuite ? ssQuiteBrokenRhythm : ssSlightlyBrokenRhythm, 0, 100000, c.index);
        TFakeWorld world;
        world.Now = 700;
        // Each step draws its span from Random(3000): 1234, 0, 2999 and 17, where 2999 is the
        // largest possible draw. High phases use the main priority. Low phases use normal in the
        // slightly broken rhythm, and ThreadPriorityTable[Random(index)] in the quite broken one.
        // By these expectations, table entries 0, 1, 5 and 6 are idle, lowest, highest and time
        // critical.
        world.RandomAnswers[3000] = {1234, 0, 2999, 17};
        if (c.index > 0)
            world.RandomAnswers[c.index] = c.lowDraws;
        TStressBody<TFakeWorld> body(settings, world);
        const DWORD spans[] = {1234, 0, 2999, 17};
        for (const DWORD span : spans) {
            const DWORD tickRead = world.Now;
            body.StepPriorityRhythm(c.isQuite);
            // The span counts from the tick read inside the step, which equals Now just before the
            // call, because the fake clock returns the value and then advances.
            EXPECT_EQ(body.State.NextTick, tickRead + span);
        }
        EXPECT_EQ(world.Priorities, c.expected);
        if (c.isQuite && c.index == 0) {
            // At index 0 each of the two low phases calls Random(0), which returns 0 without any
            // scripted answer.
            EXPECT_EQ(std::count(world.RandomRanges.begin(), world.RandomRanges.end(), 0), 2);
        }
        EXPECT_TRUE(world.Sleeps.empty());
    }
}

TEST(StressBody, RollerCoasterSleepsEverySecondStepAfterTheFirstSpan)
{
    const std::atomic<bool> flag{true};
    const TStressSettings settings = StressSettings(flag, ssRollerCoasterRhythm, 0, 100000);
    TFakeWorld world;
    world.Now = 100;
    // Spans and sleeps come from the same draws of Random(1000), in call order.
    world.RandomAnswers[1000] = {100, 300, 200, 999, 0, 0};
    TStressBody<TFakeWorld> body(settings, world);

    body.StepRollerCoaster(); // first span, no sleep
    EXPECT_TRUE(world.Sleeps.empty());
    EXPECT_EQ(body.State.NextTick, 100u + 100u);

    body.StepRollerCoaster(); // second span after a sleep
    EXPECT_EQ(world.Sleeps, std::vector<DWORD>{300});
    // After the first tick read, Now is 101. The sleep moves it to 401, and the span is added to
    // the tick read after that sleep.
    EXPECT_EQ(body.State.NextTick, 101u + 300u + 200u); // the tick is read after the sleep

    body.StepRollerCoaster();
    body.StepRollerCoaster();
    // A sleep of 0 is still a call and is recorded.
    EXPECT_EQ(world.Sleeps, (std::vector<DWORD>{300, 0}));
}

TEST(StressBody, CombStartsAsleepAndThenAlternatesBusyAndAsleep)
{
    for (const bool isLong : {false, true}) {
        SCOPED_TRACE(isLong ? "long comb" : "comb");
        const DWORD T = isLong ? 4000 : 1000;
        const std::atomic<bool> flag{true};
        // A run time of 6T - 10 fits three sleeps and three busy stretches, so exactly three
        // sleeps of T are expected.
        const TStressSettings settings = StressSettings(flag, isLong ? ssLongCombRhythm : ssCombRhythm, 0, 6 * T - 10);
        TFakeWorld world;
        TStressBody<TFakeWorld>(settings, world).Execute();
        ASSERT_EQ(world.Sleeps.size(), 3u);
        EXPECT_LE(world.SleepStarts[0], 5u); // the first step sleeps
        for (size_t i = 0; i < world.Sleeps.size(); ++i) {
            EXPECT_EQ(world.Sleeps[i], T);
            if (i > 0) {
                // Busy for T between two sleeps; a few ticks go to the loop's own readings.
                const DWORD busy = world.SleepStarts[i] - (world.SleepStarts[i - 1] + T);
                EXPECT_GE(busy, T);
                EXPECT_LE(busy, T + 5) << i;
            }
        }
    }
}

TEST(StressBody, DownUpWalksItsTenStepCycle)
{
    const std::atomic<bool> flag{true};
    const TStressSettings settings = StressSettings(flag, ssDownUp, 0, 100000);
    TFakeWorld world;
    TStressBody<TFakeWorld> body(settings, world);
    // The delay climbs by 200 up to 1000, falls back to 0 and then starts over. Each step sleeps
    // for the delay and stays busy for 1000 - delay, counted from the tick read after the sleep.
    // So every step spans 1000 ticks, for example a 400 sleep followed by 600 busy.
    const Integer delays[] = {200, 400, 600, 800, 1000, 800, 600, 400, 200, 0, 200, 400};
    std::vector<DWORD> expectedSleeps;
    for (const Integer delay : delays) {
        const DWORD before = world.Now;
        body.StepDownUp();
        EXPECT_EQ(body.State.DownUpDelay, delay);
        EXPECT_EQ(body.State.NextTick, before + DWORD(delay) + 1000u - DWORD(delay));
        // A delay of 0 makes no sleep call at all.
        if (delay > 0)
            expectedSleeps.push_back(DWORD(delay));
    }
    EXPECT_EQ(world.Sleeps, expectedSleeps); // the full busy second sleeps not at all
}

TEST(StressThread, ThreadBurnsUntilItsEndTickAndFreesItself)
{
    const size_t handlesBefore = OpenHandleCount();
    // The thread starts suspended until Resume, runs ssMono for 100 ms and is never deleted here.
    // The duplicate handle is the only way to wait for it.
    auto *thread = new TStressThread(MakeRunFlag(true), THREAD_PRIORITY_NORMAL, 3, ssMono, GetTickCount(), 100);
    HANDLE handle = 0;
    ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
    thread->Resume();
    EXPECT_TRUE(WaitUntilEnded(handle));
    CloseHandle(handle);
    // An equal handle count after closing the duplicate shows that the thread released its own
    // handles.
    EXPECT_EQ(OpenHandleCount(), handlesBefore);
}

TEST(StressThread, ThreadsStopWhenTheFlagClearsOrWhenReleasedAfterIt)
{
    const TRunFlag flag = MakeRunFlag(true);
    std::vector<HANDLE> handles;
    const auto start = [&](TStressStyle style) {
        // A run time of 600 s means only the shared flag can end these threads within
        // WaitUntilEnded's limit.
        auto *thread = new TStressThread(flag, THREAD_PRIORITY_NORMAL, 3, style, GetTickCount(), 600000);
        HANDLE handle = 0;
        DuplicateHandle(thread->Handle(), &handle);
        handles.push_back(handle);
        return thread;
    };
    start(ssMono)->Resume();
    start(ssSlightlyBrokenRhythm)->Resume();
    TStressThread *late = start(ssMono);
    // The first two threads get time to start running. The third is resumed only after the flag
    // clears and must return at once.
    Sleep(30);
    flag->store(false);
    late->Resume();
    for (const HANDLE handle : handles) {
        EXPECT_TRUE(WaitUntilEnded(handle));
        CloseHandle(handle);
    }
}

namespace {

// The real priority calls under a fake clock: what the priority rhythms leave behind in the kernel.
struct TPriorityWorld : TFakeWorld {
    // TStressBody is instantiated with this type, so it calls this SetPriority. The call hides the
    // base one; it is not virtual. As a result, Priorities stays empty and the thread's real level
    // changes.
    void SetPriority(Integer priority) { SetThreadPriority(GetCurrentThread(), priority); }
};

} // namespace

TEST(StressBody, PriorityRhythmsNeverLeaveTheThreadLowered)
{
    for (const bool privileged : {false, true}) {
        SCOPED_TRACE(privileged ? "with the right to raise" : "without the right to raise");
        // The child process confines the rights changes, such as dropping the nice capability and
        // zeroing the raise limits, to itself. A "SKIP" report means the setup failed.
        EXPECT_CHILD_PASSES(RunInChild([privileged](std::string &report) {
            if (!StartsAtNormalLevel() ||
                (privileged ? !ReadRaiseRights().CapSysNice : !(DropNiceCapability() && SetRaiseLimits(0, 0)))) {
                report = "SKIP: cannot set up the rights";
                return;
            }
            for (Integer index = 0; index < ThreadPriorityCount; ++index)
                for (const bool isQuite : {false, true}) {
                    const std::string what = "index " + std::to_string(index) + (isQuite ? " quite" : " slightly");
                    // Each combination starts from normal, so no level left by the previous case
                    // carries over.
                    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
                    const std::atomic<bool> flag{true};
                    const TStressSettings settings =
                        StressSettings(flag, isQuite ? ssQuiteBrokenRhythm : ssSlightlyBrokenRhythm, 0, 100000, index);
                    TPriorityWorld world;
                    // The two low phases draw table index 0 and then index - 1. At index 0,
                    // Random(0) returns 0 either way.
                    world.RandomAnswers[index] = {0, index > 0 ? index - 1 : 0};
                    TStressBody<TPriorityWorld> body(settings, world);
                    SetThreadPriority(GetCurrentThread(), settings.FMainPriority);
                    // The level at the main priority is the reference that every high phase must
                    // return to.
                    const TSchedLevel mainLevel = KernelLevel();
                    for (int step = 0; step < 4; ++step) {
                        body.StepPriorityRhythm(isQuite);
                        const TSchedLevel level = KernelLevel();
                        // A set PhaseFlag after a step marks a high phase.
                        const bool highPhase = body.State.PhaseFlag;
                        if (highPhase && !(level == mainLevel))
                            report += what + ": back at " + LevelText(level) + ", not " + LevelText(mainLevel) + "\n";
                        // Unprivileged, the thread cannot go below where it started.
                        if (!privileged && !(level == TSchedLevel{TSchedLevel::skNice, 0}))
                            report += what + ": moved to " + LevelText(level) + "\n";
                    }
                }
            // The child ends at the normal level it started from.
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        }));
    }
}
