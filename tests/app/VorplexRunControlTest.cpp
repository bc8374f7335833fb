#include "ChildProcess.h"
#include "ChildTests.h"
#include "SysUtils.h"
#include "ThreadLimit.h"
#include "VorplexRunControl.h"
#include "WinTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/syscall.h>

void PrintTo(TRunPhase Phase, std::ostream *os)
{
    static const char *const Names[] = {"creating", "releasing", "waiting", "stopping", "ended"};
    *os << (Phase < std::size(Names) ? Names[Phase] : "?");
}

namespace {

// A view that records what a run shows and lets a test act at its pumps.
class TRecordingView : public TRunView {
public:
    std::vector<TRunPhase> Phases;
    QStringList States;
    QStringList Errors;
    int Pumps = 0;
    int Samples = 0;
    int Seconds = 0;
    // Runs at each pump; False ends the application.
    std::function<bool()> OnPump;
    std::function<void(TRunPhase)> OnPhase;
    std::function<void(const QString &)> OnState;
    std::function<void()> OnSecond;

    void RunPhase(TRunPhase Phase) override
    {
        Phases.push_back(Phase);
        if (OnPhase)
            OnPhase(Phase);
    }
    void ShowRunState(const QString &Text) override
    {
        States << Text;
        if (OnState)
            OnState(Text);
    }
    void BeginRunProgress(DWORD) override {}
    void ShowRunProgress(DWORD, DWORD) override
    {
        ++Seconds;
        if (OnSecond)
            OnSecond();
    }
    void InitUsage(TUsagePercent &UP) override { UP.dtPrevPercent = GetTickCount(); }
    void SampleUsage(TUsagePercent &UP) override
    {
        ++Samples;
        UP.dtPrevPercent = GetTickCount();
    }
    bool PumpEvents() override
    {
        ++Pumps;
        return OnPump ? OnPump() : true;
    }
    void ShowRunError(const QString &Text) override { Errors << Text; }
};

// The number in a status text, whatever separates its thousands.
int ShownNumber(const QString &Text)
{
    QString Digits;
    for (const QChar C : Text)
        if (C.isDigit())
            Digits += C;
    return Digits.toInt();
}

// How many of the process's load threads sleep in the system now (not at their start gate, not yet running).
int LoadThreadsAsleep()
{
    int Asleep = 0;
    const QString Tasks = QStringLiteral("/proc/self/task/");
    for (const QString &Tid : QDir(Tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Comm(Tasks + Tid + "/comm"), Call(Tasks + Tid + "/syscall");
        if (!Comm.open(QIODevice::ReadOnly) || !Comm.readAll().startsWith("vorplex #") ||
            !Call.open(QIODevice::ReadOnly))
            continue;
        const long Number = Call.readAll().split(' ').value(0).toLong();
        Asleep += Number == SYS_clock_nanosleep || Number == SYS_nanosleep;
    }
    return Asleep;
}

// A run of Threads threads in Style at the normal priority class and thread priority.
TRunSettings RunOf(Integer Threads, Integer Seconds, TStressStyle Style = ssMono)
{
    TRunSettings S;
    S.Threads = Threads;
    S.Time = Seconds;
    S.Priority = 3;
    S.PriorClass = 2;
    S.Style = Style;
    return S;
}

class RunControl : public testing::Test {
protected:
    TRecordingView View;
    TRunControl Run{View};
    const size_t HandlesBefore = OpenHandleCount();

    TRunOutcome RunFor(Integer Threads, Integer Seconds, TStressStyle Style = ssMono)
    {
        return Run.RunStress(RunOf(Threads, Seconds, Style));
    }
    // Every thread has ended and the run keeps no handle.
    void ExpectAllReaped()
    {
        EXPECT_FALSE(Run.RunFlag());
        EXPECT_FALSE(Run.InRun());
        EXPECT_EQ(OpenHandleCount(), HandlesBefore);
    }
};

using Phases = std::vector<TRunPhase>;

TEST_F(RunControl, TimeZeroReleasesTheFirstBatchAndReapsEveryThread)
{
    const TRunOutcome R = RunFor(3, 0);
    EXPECT_EQ(R.Released, 3);
    EXPECT_EQ(R.ErrorText, "");
    EXPECT_EQ(View.Phases, (Phases{rpCreating, rpReleasing, rpWaiting, rpStopping, rpEnded}));
    EXPECT_TRUE(View.States.contains("CPU STRESSING!!!"));
    EXPECT_EQ(View.States.last(), "Threads left stop: 0");
    EXPECT_TRUE(View.Errors.isEmpty());
    ExpectAllReaped();
}

TEST_F(RunControl, TheReleasedCountFollowsTheStagesAndStaysAfterTheRun)
{
    std::vector<std::pair<TRunPhase, Integer>> Seen;
    View.OnPhase = [&](TRunPhase Phase) { Seen.emplace_back(Phase, Run.ReleasedCount()); };
    const TRunOutcome R = RunFor(5, 0);
    EXPECT_EQ(Seen, (std::vector<std::pair<TRunPhase, Integer>>{
                        {rpCreating, 0}, {rpReleasing, 0}, {rpWaiting, 5}, {rpStopping, 5}, {rpEnded, 5}}));
    EXPECT_EQ(Run.ReleasedCount(), R.Released);
    // A second run counts from nothing again.
    Seen.clear();
    RunFor(2, 0);
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen.front(), std::make_pair(rpCreating, Integer(0)));
    EXPECT_EQ(Run.ReleasedCount(), 2);
}

TEST_F(RunControl, TheBusyTextStaysOnceEveryThreadIsReleased)
{
    View.OnSecond = [&] { Run.SetRunFlag(false); }; // the user stops after the once-a-second update
    const TRunOutcome R = RunFor(1, 60);
    ASSERT_EQ(View.Seconds, 1);
    const qsizetype Busy = View.States.indexOf("CPU STRESSING!!!");
    ASSERT_GE(Busy, 0);
    for (qsizetype i = Busy + 1; i < View.States.size(); ++i)
        EXPECT_FALSE(View.States[i].startsWith("Threads started")) << View.States[i].toStdString();
    EXPECT_EQ(R.Released, 1);
    EXPECT_EQ(View.Samples, 1);
}

TEST_F(RunControl, WithoutThreadsTheWaitRunsItsWholeTime)
{
    const DWORD Start = GetTickCount();
    const TRunOutcome R = RunFor(0, 1);
    EXPECT_GE(GetTickCount() - Start, 1000u);
    EXPECT_EQ(R.Released, 0);
    EXPECT_GT(View.Pumps, 0);
    EXPECT_EQ(View.Phases, (Phases{rpCreating, rpReleasing, rpWaiting, rpStopping, rpEnded}));
    ExpectAllReaped();
}

TEST_F(RunControl, StopWhileCreatingKeepsTheThreadsMadeReleasesThemToEndAndReportsNoError)
{
    // A slow start lets the first pump (and the first count shown) fall due after the first thread; the
    // user stops there.
    View.OnPhase = [](TRunPhase Phase) {
        if (Phase == rpCreating)
            Sleep(180);
    };
    View.OnPump = [&] {
        Run.SetRunFlag(false);
        return true;
    };
    const TRunOutcome R = RunFor(100000, 60);
    EXPECT_EQ(R.Released, 0);
    EXPECT_EQ(R.ErrorText, "");
    EXPECT_EQ(View.Phases, (Phases{rpCreating, rpStopping, rpEnded}));
    EXPECT_TRUE(View.States.contains("Threads prepared: 1"));
    EXPECT_EQ(View.States.last(), "Threads left stop: 0");
    ExpectAllReaped();
}

TEST_F(RunControl, StopWhileReleasingCountsOnlyTheThreadsReleasedBeforeIt)
{
    // The status line is slow to show 100 released threads, so the pump right after falls due; the user stops
    // there.
    View.OnState = [&](const QString &Text) {
        if (Text == "Threads started: 100")
            Sleep(110);
    };
    View.OnPump = [&] {
        if (View.Phases.back() == rpReleasing && View.States.contains("Threads started: 100"))
            Run.SetRunFlag(false);
        return true;
    };
    const TRunOutcome R = RunFor(300, 60);
    EXPECT_EQ(R.Released, 100);
    EXPECT_EQ(View.Phases, (Phases{rpCreating, rpReleasing, rpStopping, rpEnded}));
    EXPECT_TRUE(View.States.contains("Threads left stop: 300"));
    EXPECT_EQ(View.States.last(), "Threads left stop: 0");
    ExpectAllReaped();
}

TEST_F(RunControl, AnExceptionDuringTheWaitBecomesTheErrorText)
{
    View.OnPump = [&]() -> bool { throw Exception("lost the chart\r\nat once"); };
    const TRunOutcome R = RunFor(2, 60);
    EXPECT_EQ(R.ErrorText, "lost the chart at once");
    EXPECT_EQ(View.Errors, QStringList{"lost the chart at once"});
    EXPECT_EQ(R.Released, 2);
    ExpectAllReaped();
}

// Whatever the pump throws, and wherever in the run (creating, waiting or polling the stop), the run stops what it
// made, waits until every thread is gone and shows the error; an exception of no standard kind goes on after that.
struct PumpFailureCase {
    const char *What;
    TRunPhase Phase;    // the pump throws in this phase
    TStressStyle Style; // the long comb keeps the stop poll pumping
    std::function<void()> Throw;
    const char *Expected; // the error text; null: the exception goes on
    Phases Seen;
};

void PrintTo(const PumpFailureCase &C, std::ostream *os) { *os << C.What; }

class PumpFailures : public RunControl, public testing::WithParamInterface<PumpFailureCase> {};

TEST_P(PumpFailures, StopWhatWasMadeAndAreShown)
{
    const PumpFailureCase &C = GetParam();
    const int TasksBefore = TaskCountBefore();
    // A slow start lets the first pump of the creation fall due after its first thread.
    View.OnPhase = [](TRunPhase Phase) {
        if (Phase == rpCreating)
            Sleep(180);
    };
    View.OnPump = [&] {
        // The user stops once both threads sleep the comb's first sleep, so that the poll waits for it; a thread
        // that a loaded machine had not run yet would see the stop before it and end at once.
        if (View.Phases.back() == rpWaiting && C.Phase == rpStopping && LoadThreadsAsleep() == 2)
            Run.SetRunFlag(false);
        if (View.Phases.back() == C.Phase)
            C.Throw();
        return true;
    };
    TRunOutcome R;
    if (C.Expected) {
        R = RunFor(C.Phase == rpCreating ? 100000 : 2, 60, C.Style);
        EXPECT_EQ(R.ErrorText, C.Expected);
        EXPECT_EQ(View.Errors, QStringList{C.Expected});
    } else {
        EXPECT_THROW(RunFor(100000, 60, C.Style), int);
        EXPECT_TRUE(View.Errors.isEmpty());
    }
    EXPECT_EQ(View.Phases, C.Seen);
    EXPECT_EQ(View.States.last(), "Threads left stop: 0");
    EXPECT_LE(TaskCount(), TasksBefore);
    ExpectAllReaped();
}

INSTANTIATE_TEST_SUITE_P(
    RunControl, PumpFailures,
    testing::Values(PumpFailureCase{"an Exception while creating", rpCreating, ssMono,
                                    [] { throw Exception("no more\nwindow"); }, "no more window",
                                    Phases{rpCreating, rpStopping, rpEnded}},
                    PumpFailureCase{"a standard exception while creating", rpCreating, ssMono,
                                    [] { throw std::runtime_error("out of luck"); }, "out of luck",
                                    Phases{rpCreating, rpStopping, rpEnded}},
                    PumpFailureCase{"an Exception in the stop poll", rpStopping, ssLongCombRhythm,
                                    [] { throw Exception("chart gone"); }, "chart gone",
                                    Phases{rpCreating, rpReleasing, rpWaiting, rpStopping, rpEnded}},
                    PumpFailureCase{"something else while creating", rpCreating, ssMono, [] { throw 42; }, nullptr,
                                    Phases{rpCreating, rpStopping, rpEnded}}));

// A thread counts as left until it is gone from the process, not merely once its body has returned: until then it
// fills a slot that a new run needs. The count shown never says fewer, and the run ends only at none.
TEST_F(RunControl, CountsAThreadAsLeftUntilItIsGoneFromTheProcess)
{
    const int TasksBefore = TaskCountBefore();
    int MostUnder = 0; // how many more threads there were than the count shown said, at most
    View.OnState = [&](const QString &Text) {
        if (Text.startsWith("Threads left stop: "))
            MostUnder = std::max(MostUnder, TaskCount() - TasksBefore - ShownNumber(Text));
    };
    int TasksAtTheEnd = -1;
    View.OnPhase = [&](TRunPhase Phase) {
        if (Phase == rpWaiting) // every thread released, however long the machine took: the user stops
            Run.SetRunFlag(false);
        if (Phase == rpEnded)
            TasksAtTheEnd = TaskCount();
    };
    const TRunOutcome R = RunFor(2000, 60);
    EXPECT_LE(MostUnder, 0);
    EXPECT_LE(TasksAtTheEnd, TasksBefore);
    EXPECT_EQ(R.Released, 2000);
    EXPECT_EQ(View.States.last(), "Threads left stop: 0");
    ExpectAllReaped();
}

TEST_F(RunControl, AnEndingApplicationEndsTheWait)
{
    // The application ends once the run waits, and stays ending.
    bool Ending = false;
    View.OnPump = [&] {
        Ending = Ending || View.Phases.back() == rpWaiting;
        return !Ending;
    };
    const TRunOutcome R = RunFor(2, 60);
    EXPECT_EQ(R.Released, 2);
    EXPECT_EQ(View.Phases.back(), rpEnded);
    ExpectAllReaped();
}

// The process's mapped memory, in KiB.
long MappedKiB()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmSize:"))
            return Line.mid(7).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The threads' stacks go once every thread is gone: a run leaves no more memory mapped than it found.
TEST_F(RunControl, TheThreadsStacksGoWithTheThreads)
{
    constexpr Integer Threads = 1000;
    constexpr long StacksKiB = Threads * long(SmallThreadStack.Size / 1024);
    RunFor(Threads, 0); // what the first run of the process maps for good
    const long Before = MappedKiB();
    long During = -1; // the stacks are mapped before the creation starts
    View.OnPhase = [&](TRunPhase Phase) {
        if (Phase == rpCreating)
            During = MappedKiB();
    };
    const TRunOutcome R = RunFor(Threads, 0);
    View.OnPhase = nullptr;
    EXPECT_EQ(R.Released, Threads);
    const long After = MappedKiB();
    EXPECT_LT(After - Before, StacksKiB / 4);
    EXPECT_GT(During - After, StacksKiB * 3 / 4) << "the run's stacks stayed mapped after it";
    ExpectAllReaped();
}

// An application that ends while a thread sleeps in its rhythm leaves the stop poll at once. The thread wakes later
// and ends on its stack and by its own run's flag, whatever came meanwhile: another run, then the end of the window
// and its run control, whose memory may hold anything by then.
TEST(RunControlLeftBehind, AnApplicationEndingInTheStopPollLeavesASleepingThreadItsStackAndFlag)
{
    const int TasksBefore = TaskCountBefore();
    TRecordingView View;
    // The run control's memory is the test's own, so that a thread reading it after the run control is gone reads
    // what the test wrote there, and nothing freed.
    struct alignas(TRunControl) TPlace {
        std::byte Bytes[sizeof(TRunControl)];
    };
    auto Place = std::make_unique<TPlace>();
    auto *Run = new (Place.get()) TRunControl(View);
    bool Stopping = false;
    View.OnPump = [&] {
        if (Run->RunFlag() && LoadThreadsAsleep() == 1)
            Run->SetRunFlag(false);
        return !Stopping;
    };
    View.OnPhase = [&](TRunPhase Phase) { Stopping = Stopping || Phase == rpStopping; };
    Run->RunStress(RunOf(1, 60, ssLongCombRhythm));
    EXPECT_EQ(View.Phases.back(), rpEnded);
    EXPECT_EQ(LoadThreadsAsleep(), 1) << "the poll waited for the sleeping thread";
    View.OnPump = nullptr;
    View.OnPhase = nullptr;
    EXPECT_EQ(Run->RunStress(RunOf(1, 0)).Released, 1);
    Run->~TRunControl();
    std::memset(Place.get(), 1, sizeof(TPlace)); // here a set flag
    const bool Ended = WaitForTaskCount(TasksBefore);
    EXPECT_TRUE(Ended) << "the sleeping thread did not wake and end";
    if (!Ended)
        Place.release(); // it reads there still
}

// Where the libraries loaded at start need more static thread-local storage than a load thread's small stack holds
// (a profiler's or a sanitizer's runtime), a run still makes every thread it asks for.
TEST(RunControlWithBigStaticTls, ARunMakesEveryThreadItAsksFor)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the RunControlWithBigStaticTlsChild tests";
    ExpectChildTestsPassPreloading("RunControlWithBigStaticTlsChild.*", VORPLEX_BIG_STATIC_TLS_LIBRARY);
}

TEST(RunControlWithBigStaticTlsChild, ARunMakesEveryThreadItAsksFor)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside RunControlWithBigStaticTls";
    TRecordingView View;
    TRunControl Run(View);
    const TRunOutcome R = Run.RunStress(RunOf(50, 0));
    EXPECT_EQ(R.ErrorText.toStdString(), "");
    EXPECT_EQ(R.Released, 50);
    EXPECT_TRUE(View.Errors.isEmpty());
}

TEST(RunControlAtTheThreadLimit, ARefusedThreadEndsTheRunWithItsCountAndEveryThreadReaped)
{
    EXPECT_CHILD_PASSES(RunInChild([](std::string &report) {
        const int TasksBefore = TaskCountBefore();
        report = LowerThreadLimit(20);
        if (!report.empty())
            return;
        TRecordingView View;
        TRunControl Run(View);
        const size_t HandlesBefore = OpenHandleCount();
        const auto [ErrorText, Released] = Run.RunStress(RunOf(200, 60));
        bool ok = false;
        const int Created = ErrorText.section(u' ', -1).chopped(1).toInt(&ok);
        if (!ErrorText.startsWith("Too many threads! Created: ") || !ok || Created < 1 || Created >= 200)
            report += "error text: " + ErrorText.toStdString() + "\n";
        if (View.Errors != QStringList{ErrorText})
            report += "the error was not shown once\n";
        if (Released != 0)
            report += "released: " + std::to_string(Released) + "\n";
        if (View.Phases != Phases{rpCreating, rpStopping, rpEnded})
            report += "the run went on after the refusal\n";
        if (OpenHandleCount() != HandlesBefore)
            report += "handles left open\n";
        if (!WaitForTaskCount(TasksBefore))
            report += "threads left: " + std::to_string(TaskCount() - TasksBefore) + "\n";
    }));
}

} // namespace
