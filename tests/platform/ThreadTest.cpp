#include "ChildProcess.h"
#include "ChildTests.h"
#include "SysUtils.h"
#include "Thread.h"
#include "ThreadLimit.h"
#include "WinTime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Waits (with a bound, so a fault fails instead of hanging) until the thread behind a handle has ended.
bool WaitUntilEnded(HANDLE handle)
{
    for (int i = 0; i < 10000; ++i) {
        DWORD code = 0;
        if (!GetExitCodeThread(handle, &code) || code != STILL_ACTIVE)
            return true;
        Sleep(1);
    }
    return false;
}

// A body that records that it ran and, when held, waits until the test lets it go or it is terminated.
class TProbeThread : public TThread {
public:
    TProbeThread(std::atomic<int> &runs, std::atomic<bool> *destroyed = nullptr, bool hold = false,
                 TThreadStack stack = DefaultThreadStack)
        : TThread(stack), FRuns(runs), FDestroyed(destroyed), FHold(hold)
    {
    }
    ~TProbeThread() override
    {
        if (FDestroyed)
            FDestroyed->store(true);
    }
    std::atomic<bool> Release{false};

protected:
    void Execute() override
    {
        ++FRuns;
        while (FHold && !Release.load() && !Terminated())
            Sleep(1);
    }

private:
    std::atomic<int> &FRuns;
    std::atomic<bool> *FDestroyed;
    const bool FHold;
};

// Touches nothing of its own class, so the base destructor may stop it after the subclass is gone.
std::atomic<bool> UntilTerminatedStarted{false};
class TUntilTerminatedThread : public TThread {
protected:
    void Execute() override
    {
        UntilTerminatedStarted.store(true);
        while (!Terminated())
            Sleep(1);
    }
};

class TThrowingThread : public TThread {
protected:
    void Execute() override { throw Exception("body failed"); }
};

} // namespace

TEST(Thread, CreatedThreadRunsNothingUntilResumed)
{
    std::atomic<int> runs{0};
    auto *thread = new TProbeThread(runs);
    Sleep(20);
    EXPECT_EQ(runs.load(), 0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread->Handle(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    thread->Resume();
    thread->Resume(); // a second start changes nothing
    EXPECT_EQ(thread->WaitFor(), 0u);
    EXPECT_EQ(runs.load(), 1);
    ASSERT_TRUE(GetExitCodeThread(thread->Handle(), &code));
    EXPECT_EQ(code, 0u);
    delete thread;
}

TEST(Thread, ExitStatusOutlivesASelfFreeingThread)
{
    const size_t handlesBefore = OpenHandleCount();
    std::atomic<int> runs{0};
    std::atomic<bool> destroyed{false};
    auto *thread = new TProbeThread(runs, &destroyed, true, SmallThreadStack);
    thread->FreeOnTerminate = true;
    HANDLE handle = 0;
    ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
    thread->Resume();
    while (runs.load() == 0)
        Sleep(1);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_FALSE(destroyed.load());

    thread->Release.store(true); // the object may be gone from here on
    ASSERT_TRUE(WaitUntilEnded(handle));
    // The end is reported only once the object has been destroyed.
    EXPECT_TRUE(destroyed.load());
    ASSERT_TRUE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(GetExitCodeThread(handle, &code));
    EXPECT_EQ(OpenHandleCount(), handlesBefore);
}

// Waits at a gate that opens for all at once, without burning the processor meanwhile.
class TGateThread : public TThread {
public:
    TGateThread(std::atomic<bool> &gate) : TThread(SmallThreadStack), FGate(gate) { FreeOnTerminate = true; }

protected:
    void Execute() override { FGate.wait(false); }

private:
    std::atomic<bool> &FGate;
};

// The system takes an ended thread down after its body has returned, which takes a while when thousands end at
// once; until it is gone from the process its slot counts against the thread limits. An end is reported only then.
TEST(Thread, AnEndIsReportedOnceTheThreadIsGoneFromTheProcess)
{
    constexpr int Count = 2000;
    const int TasksBefore = TaskCount();
    std::atomic<bool> gate{false};
    std::vector<TThreadEndWatch> ends;
    for (int i = 0; i < Count; ++i) {
        auto *thread = new TGateThread(gate);
        ends.emplace_back(*thread);
        thread->Resume();
    }
    gate.store(true);
    gate.notify_all(); // the threads and their objects may be gone from here on
    for (int left = Count; left > 0;) {
        left = 0;
        for (const TThreadEndWatch &end : ends) {
            DWORD code = 0;
            ASSERT_TRUE(end.GetExitCode(code));
            left += code == STILL_ACTIVE;
        }
        ASSERT_LE(TaskCount(), TasksBefore + left) << "threads reported ended while still in the process";
    }
}

namespace {

// Runs on the stack it is given, counts itself when that stack lies in [Low, High), and waits at a gate.
class TStackedThread : public TThread {
public:
    TStackedThread(TThreadStack stack, std::atomic<bool> &gate, std::atomic<int> &inRange, const char *low,
                   const char *high)
        : TThread(stack), FGate(gate), FInRange(inRange), FLow(low), FHigh(high)
    {
        FreeOnTerminate = true;
    }

protected:
    void Execute() override
    {
        volatile char used[512] = {1};
        const char *here = const_cast<const char *>(used);
        if (here >= FLow && here < FHigh)
            ++FInRange;
        FGate.wait(false);
    }

private:
    std::atomic<bool> &FGate;
    std::atomic<int> &FInRange;
    const char *const FLow, *const FHigh;
};

} // namespace

// Threads run on the stacks of an arena, and the arena may go as soon as every one of their ends is reported: a
// thread still on its way out would crash on its unmapped stack.
TEST(Thread, AnArenasStacksMayGoOnceEveryThreadOnThemIsReportedEnded)
{
    constexpr int Count = 1000;
    for (int round = 0; round < 3; ++round) {
        auto arena = std::make_unique<TThreadStackArena>(Count);
        const char *low = static_cast<const char *>(arena->Stack(0).Memory);
        ASSERT_NE(low, nullptr);
        const char *high = static_cast<const char *>(arena->Stack(Count - 1).Memory) + SmallThreadStack.Size;
        EXPECT_EQ(arena->Stack(Count).Memory, nullptr) << "a stack past the arena's room";
        std::atomic<bool> gate{false};
        std::atomic<int> inArena{0};
        std::vector<TThreadEndWatch> ends;
        for (int i = 0; i < Count; ++i) {
            auto *thread = new TStackedThread(arena->Stack(i), gate, inArena, low, high);
            ends.emplace_back(*thread);
            thread->Resume();
        }
        gate.store(true);
        gate.notify_all();
        const QDeadlineTimer limit(60000);
        for (bool anyLeft = true; anyLeft;) {
            anyLeft = false;
            for (const TThreadEndWatch &end : ends) {
                DWORD code = 0;
                anyLeft |= end.GetExitCode(code) && code == STILL_ACTIVE;
            }
            ASSERT_FALSE(anyLeft && limit.hasExpired());
            Sleep(1);
        }
        arena.reset();
        EXPECT_EQ(inArena.load(), Count);
    }
}

namespace {

// Lingers in the process after its end is set, as a thread the system has not yet taken down, until the test
// lets it go; on the test's word it first takes another name, as a new thread of this process that got the
// same id after the first was gone would have.
struct TLingerControl {
    std::atomic<bool> Rename{false}, Renamed{false}, Leave{false};
    std::atomic<pid_t> Tid{0};
};

// The thread of this id is in the process. Only this test's own thread is looked for: other tests' threads
// may still be leaving, so the number of threads tells nothing.
bool TaskPresent(pid_t Tid) { return QFileInfo::exists(QStringLiteral("/proc/self/task/%1").arg(Tid)); }

bool WaitUntilTaskGone(pid_t Tid)
{
    const QDeadlineTimer limit(20000);
    while (TaskPresent(Tid) && !limit.hasExpired())
        Sleep(2);
    return !TaskPresent(Tid);
}

// The control of one lingering thread, which the thread holds too: it never reads the stack of a test that is
// over, be it one that failed before it let the thread go, or one whose end a checker cannot see ordered after the
// thread's last reads (only the system's list of threads orders them). However a test ends, it lets the thread go.
class TLetLingererGo {
public:
    TLetLingererGo() : Control(std::make_shared<TLingerControl>()) {}
    ~TLetLingererGo()
    {
        Control->Rename.store(true);
        Control->Leave.store(true);
        WaitUntilTaskGone(Control->Tid.load());
    }
    TLetLingererGo(const TLetLingererGo &) = delete;
    TLetLingererGo &operator=(const TLetLingererGo &) = delete;
    const std::shared_ptr<TLingerControl> Control;
};

class TLingeringThread : public TThread {
public:
    explicit TLingeringThread(std::shared_ptr<TLingerControl> control)
        : TThread(SmallThreadStack), FControl(std::move(control))
    {
        FreeOnTerminate = true;
    }

protected:
    // Its destructor runs as the thread exits, after the end is set.
    struct TLinger {
        const std::shared_ptr<TLingerControl> Control;
        ~TLinger()
        {
            while (!Control->Rename.load())
                Sleep(1);
            prctl(PR_SET_NAME, "not the same");
            Control->Renamed.store(true);
            while (!Control->Leave.load())
                Sleep(1);
        }
    };
    void Execute() override
    {
        FControl->Tid.store(gettid());
        thread_local TLinger linger{FControl};
    }

private:
    const std::shared_ptr<TLingerControl> FControl;
};

} // namespace

// Its id is all the system tells of a thread; a thread of the same id but another name is not the one watched.
// The name is read only once a thread is seen staying, and then only now and then, which must still see the change
// in time.
TEST(Thread, AnIdTakenByAnotherThreadCountsAsTheWatchedThreadsEnd)
{
    for (const bool seenStayingFirst : {false, true}) {
        SCOPED_TRACE(seenStayingFirst ? "seen staying before the id changes hands" : "first polled after it");
        const TLetLingererGo lingerer;
        TLingerControl &control = *lingerer.Control;
        auto *thread = new TLingeringThread(lingerer.Control);
        HANDLE handle = 0;
        ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
        const TThreadEndWatch end(*thread);
        thread->Resume();
        ASSERT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0); // the end is set; the thread lingers
        DWORD code = 0;
        if (seenStayingFirst)
            for (int i = 0; i < 20; ++i) {
                ASSERT_TRUE(end.GetExitCode(code));
                EXPECT_EQ(code, STILL_ACTIVE);
                Sleep(5);
            }
        control.Rename.store(true);
        while (!control.Renamed.load())
            Sleep(1);
        EXPECT_TRUE(WaitUntilEnded(handle)) << "a thread of another name was taken for the watched one";
        EXPECT_TRUE(TaskPresent(control.Tid.load())) << "it did linger meanwhile";
        control.Leave.store(true);
        EXPECT_TRUE(WaitUntilTaskGone(control.Tid.load()));
        CloseHandle(handle);
    }
}

// A thread whose name cannot be read for want of a free descriptor may still run on a stack its owner frees
// once it is reported gone, however often it is asked.
TEST(Thread, AThreadWhoseNameCannotBeReadIsNotReportedEnded)
{
    const TLetLingererGo lingerer;
    auto *thread = new TLingeringThread(lingerer.Control);
    HANDLE handle = 0;
    ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
    const TThreadEndWatch end(*thread);
    thread->Resume();
    ASSERT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0); // the end is set; the thread lingers
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = saved;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    DWORD codes[3] = {};
    bool read = true;
    for (DWORD &code : codes)
        read = end.GetExitCode(code) && read;
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(read);
    for (const DWORD code : codes)
        EXPECT_EQ(code, STILL_ACTIVE);
    CloseHandle(handle);
}

// The libraries loaded at start put their static thread-local storage on every thread's stack. Where they need more
// of it than a small stack holds (a profiler's or a sanitizer's runtime), the system refuses the stack.
TEST(Thread, AThreadWhoseSmallStackCannotHoldTheStaticTlsRunsOnASystemStack)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the ThreadWithBigStaticTlsChild tests";
    ExpectChildTestsPassPreloading("ThreadWithBigStaticTlsChild.*", VORPLEX_BIG_STATIC_TLS_LIBRARY);
}

TEST(ThreadWithBigStaticTlsChild, SmallStacksGiveWayToTheSystemsOwn)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside Thread.AThreadWhoseSmallStackCannotHoldTheStaticTlsRunsOnASystemStack";
    TThreadStackArena arena(2);
    // The preload does make a small stack too small.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, arena.Stack(1).Memory, arena.Stack(1).Size);
    pthread_t id;
    void *(*const nothing)(void *) = [](void *) -> void * { return nullptr; };
    EXPECT_EQ(pthread_create(&id, &attr, nothing, nullptr), EINVAL);
    pthread_attr_destroy(&attr);

    for (const TThreadStack &stack : {arena.Stack(0), SmallThreadStack}) {
        SCOPED_TRACE(stack.Memory ? "a stack of an arena" : "a small stack the system allocates");
        std::atomic<int> runs{0};
        std::unique_ptr<TProbeThread> thread;
        ASSERT_NO_THROW(thread = std::make_unique<TProbeThread>(runs, nullptr, false, stack));
        thread->Resume();
        EXPECT_EQ(thread->WaitFor(), 0u);
        EXPECT_EQ(runs.load(), 1);
    }
}

TEST(Thread, DestroyingANeverStartedThreadSkipsItsBody)
{
    const size_t handlesBefore = OpenHandleCount();
    for (const bool freeOnTerminate : {false, true}) {
        std::atomic<int> runs{0};
        std::atomic<bool> destroyed{false};
        auto *thread = new TProbeThread(runs, &destroyed);
        thread->FreeOnTerminate = freeOnTerminate;
        HANDLE handle = 0;
        ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
        delete thread;
        EXPECT_EQ(runs.load(), 0);
        EXPECT_TRUE(destroyed.load());
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
        CloseHandle(handle);
    }
    EXPECT_EQ(OpenHandleCount(), handlesBefore);
}

TEST(Thread, DestroyingARunningThreadTerminatesItAndWaits)
{
    UntilTerminatedStarted.store(false); // an earlier run of this test left it set
    auto *thread = new TUntilTerminatedThread;
    HANDLE handle = 0;
    ASSERT_TRUE(DuplicateHandle(thread->Handle(), &handle));
    thread->Resume();
    while (!UntilTerminatedStarted.load())
        Sleep(1);
    delete thread; // returns only after the body saw Terminated and returned
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    CloseHandle(handle);
}

TEST(Thread, AnExceptionInTheBodyEndsOnlyThatThread)
{
    auto *thread = new TThrowingThread;
    thread->Resume();
    EXPECT_EQ(thread->WaitFor(), 0u);
    delete thread;
}

TEST(Thread, GetExitCodeThreadRefusesHandlesThatAreNotThreads)
{
    DWORD code = 1;
    const HANDLE event = CreateEventW(nullptr, true, true, nullptr);
    EXPECT_FALSE(GetExitCodeThread(event, &code));
    EXPECT_FALSE(GetExitCodeThread(0, &code));
    EXPECT_EQ(code, 1u);
    CloseHandle(event);
}

// The thousands of load threads of a run ask for no handle: a thread enters the handle table at the first call
// for its handle, which stays the same until the object goes.
TEST(Thread, AThreadEntersTheHandleTableOnlyWhenItsHandleIsAskedFor)
{
    // In a child: threads that other tests left ending close their handles whenever they go.
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        const size_t before = OpenHandleCount();
        std::atomic<int> runs{0};
        auto thread = std::make_unique<TProbeThread>(runs);
        if (OpenHandleCount() != before)
            report += "a handle was opened before it was asked for\n";
        const HANDLE handle = thread->Handle();
        if (OpenHandleCount() != before + 1)
            report += "the handle asked for is not in the table\n";
        if (thread->Handle() != handle)
            report += "a second call gave another handle\n";
        thread.reset(); // never started: its body is skipped
        if (OpenHandleCount() != before)
            report += "the handle outlived the object\n";
    }));
}

TEST(Thread, ARefusedThreadRaisesEThreadAndLeavesNoHandle)
{
    // The system refuses new threads once the user's process limit is reached, as it does at pid_max.
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            report = "SKIP: cannot switch to an unprivileged user";
            return;
        }
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) {
            report = "SKIP: cannot lower the process limit";
            return;
        }
        const size_t handlesBefore = OpenHandleCount();
        std::atomic<int> runs{0};
        try {
            delete new TProbeThread(runs);
            report += "the thread was created despite the limit\n";
        } catch (const EThread &error) {
            if (!error.Message().startsWith("Thread creation error: "))
                report += "unexpected message: " + error.Message().toStdString() + "\n";
        }
        if (OpenHandleCount() != handlesBefore)
            report += "a handle was left open\n";
    }));
}
