/*
 * Checks the drag-form animation code at three levels: the arithmetic that turns a TAnimationStep
 * into a frame count, a progress curve and an interpolated rectangle and alpha; the Build*
 * starters that fill TAnimationParams and TAnimationSteps; and playback by TAniThread, with or
 * without a window. The playback tests give the thread a clock that moves only when the thread
 * sleeps, and record every shown frame under a mutex. They collect the finished and destroyed
 * messages in a QObject receiver, which sees them only after ProcessEventsUntil pumps events. The
 * thread's id and handle come back through out-parameters of its constructor, and tests duplicate
 * the handle before Resume so they can wait on it after the thread ends.
 */
#include "zorDragForm.h"

#include "EventLoopWait.h"
#include "WinHandle.h"

#include <QApplication>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ---- Frame counts and progress ----

struct TCountCase {
    // Used as the gtest case name by the name generator and by PrintTo, so it must be a valid
    // identifier and unique within the suite.
    std::string Name;
    TAnimationStep Step;
    // Expected frame count; the test compares PrepareAnimationStep's result with Frames * 1000.
    Integer Frames;
    // The ZeroSpeed case shows the field may stay 0 even though the frame count was worked out
    // with the default speed.
    Integer Speed; // after preparing
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const TCountCase &C, std::ostream *Out) { *Out << C.Name; }

// Slides a 10 x 10 rectangle Distance pixels to the right, so the distance travelled equals
// Distance; a SpeedTime of 0 leaves the duration to the speed, as the BySpeed case shows.
TAnimationStep Moving(Integer Distance, DWORD SpeedTime, Integer Speed = 1000, Integer Max = 30)
{
    TAnimationStep s = DefAnimationStep;
    s.RFrom = Rect(0, 0, 10, 10);
    s.RTo = Rect(Distance, 0, Distance + 10, 10);
    s.SpeedTime = SpeedTime;
    s.Speed = Speed;
    s.MaxStepCount = Max;
    return s;
}

// Changes only alpha and keeps DefAnimationStep's rectangle; Max defaults to 1000 so long fades
// are not cut to the 30 frames Moving uses.
TAnimationStep Fading(Integer From, Integer To, DWORD SpeedTime, Integer Max = 1000)
{
    TAnimationStep s = DefAnimationStep;
    s.AlphaFrom = From;
    s.AlphaTo = To;
    s.SpeedTime = SpeedTime;
    s.MaxStepCount = Max;
    return s;
}

class StepFrames : public testing::TestWithParam<TCountCase> {};

TEST_P(StepFrames, CountFromDistanceAndSpeed)
{
    TAnimationStep step = GetParam().Step;
    // PrepareAnimationStep writes derived fields into the step it is given (its Speed is read back
    // on the next line) and returns the frame count scaled by 1000.
    EXPECT_EQ(PrepareAnimationStep(step), GetParam().Frames * 1000);
    EXPECT_EQ(step.Speed, GetParam().Speed);
}

// Fade: 245 alpha units in 0.17 s is 1441.2 a second, kept as 1441, and 170 ms at 15 ms a frame
// gives 11. SlowFade: 12000 / 15 = 800 frames, within the default cap of 1000. SlowerFade: 20000 /
// 15 = 1333, which is why its cap is raised to 2000; otherwise it would be shortened like the
// Shortened case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepFrames,
    testing::Values(
        // Nothing to travel: the minimum.
        TCountCase{"StandingStill", DefAnimationStep, 5, 1000},
        // 150 px in 150 ms: 10 frames of 15 ms.
        TCountCase{"ByTime", Moving(150, 150), 10, 1000},
        // 300 px at 1000 px/s: 300 ms, 20 frames.
        TCountCase{"BySpeed", Moving(300, 0), 20, 1000},
        // 3000 px in 3 s would take 200 frames: shortened to the maximum.
        TCountCase{"Shortened", Moving(3000, 3000), 30, 1000},
        // Alpha 255 to 10 in 170 ms: speed 1441, 170 ms, 11 frames.
        TCountCase{"Fade", Fading(255, 10, 170), 11, 1441},
        // 10 alpha steps in 12 s or 20 s: the speed rounds up to 1 a second, the time still stands.
        TCountCase{"SlowFade", Fading(20, 10, 12000), 800, 1},
        TCountCase{"SlowerFade", Fading(20, 10, 20000, 2000), 1333, 1},
        // A zero speed cannot divide: the default speed stands in.
        TCountCase{"ZeroSpeed", Moving(300, 0, 0), 20, 0}),
    [](const testing::TestParamInfo<TCountCase> &info) { return info.param.Name; });

// CalcProgress(step, n, K) maps position K of n to the distance covered on the same scale. Density
// 25 at K = 10000: (10000 / 20000)^2 × 20000 = 5000; density 75: (1 − 0.5^2) × 20000 = 15000. With
// two densities each half of n has its own curve, so 25/75 at 5000 is the slow start over the
// first 10000: (5000 / 10000)^2 × 10000 = 2500.
TEST(CalcProgress, CurvesOfTheDensities)
{
    TAnimationStep s = DefAnimationStep;
    const Integer n = 20000;
    struct TPoint3 {
        Integer Density, Density2, K, P;
    };
    // Each non-zero density has a row at K = 20000, checking that the curve ends exactly at n.
    for (const TPoint3 &c :
         std::vector<TPoint3>{{50, 0, 1000, 1000},
                              {50, 0, 10000, 10000},
                              {50, 0, 20000, 20000},
                              // Slow start, exponent 2: half of the frames cover a quarter of the way.
                              {25, 0, 10000, 5000},
                              {25, 0, 20000, 20000},
                              // Slow end, exponent 2: half of the frames cover three quarters.
                              {75, 0, 10000, 15000},
                              {75, 0, 20000, 20000},
                              // 100 is the slow-end formula with exponent 1: linear.
                              {100, 0, 5000, 5000},
                              // Two halves: slow start to the middle, then slow end from just past it.
                              {25, 75, 5000, 2500},
                              {25, 75, 10000, 10000},
                              {25, 75, 10001, 10001},
                              {25, 75, 20000, 20000},
                              // A density of 0 cannot be computed: the phase's start.
                              {0, 0, 7000, 0},
                              {25, 0, 0, 0}}) {
        // One step object serves all rows, so each row sets both densities; otherwise a
        // SpeedDensity2 left from the two-half rows would reshape the rows after them.
        s.SpeedDensity = c.Density;
        s.SpeedDensity2 = c.Density2;
        EXPECT_EQ(CalcProgress(s, n, c.K), c.P) << c.Density << "/" << c.Density2 << " at " << c.K;
    }
}

TEST(CalcAnimationFrame, InterpolatesRectangleAndAlpha)
{
    TAnimationStep s = DefAnimationStep;
    s.RFrom = Rect(0, 0, 10, 10);
    s.RTo = Rect(100, 50, 130, 90);
    s.AlphaFrom = 250;
    s.AlphaTo = 10;
    TRect r;
    Integer alpha;
    // Position 2000 of 4000 is the midpoint: each edge moves half way, e.g. the bottom from 10 to
    // 90 gives 50, and alpha from 250 to 10 gives 130.
    CalcAnimationFrame(s, 4000, 2000, r, alpha);
    EXPECT_EQ(r, Rect(50, 25, 70, 50));
    EXPECT_EQ(alpha, 130);
    // At the final position the target rectangle and alpha are reached exactly, with nothing left
    // over from rounding.
    CalcAnimationFrame(s, 4000, 4000, r, alpha);
    EXPECT_EQ(r, s.RTo);
    EXPECT_EQ(alpha, 10);
    // Products beyond 32 bits still interpolate.
    s.RTo = Rect(2000000000, 0, 2000000010, 10);
    // 2000000000 × 15000 does not fit 32 bits, yet half the way must come out as exactly
    // 1000000000.
    CalcAnimationFrame(s, 30000, 15000, r, alpha);
    EXPECT_EQ(r.Left, 1000000000);
}

// ---- The starters' steps ----

TEST(StarterSteps, FadeOutHoldsThenFades)
{
    TAnimationParams params;
    TAnimationSteps steps;
    // Arguments as the checks read them: top-left (10, 20), width 30, height 8, hold 300 ms, fade
    // 170 ms, alpha 200, transparent colour; hence the rectangle (10, 20, 40, 28) in both steps.
    BuildFadeOutAnimation(Point(10, 20), 30, 8, 300, 170, 200, clFuchsia, params, steps);
    EXPECT_FALSE(params.IsOuterWin);
    EXPECT_TRUE(params.IsDirectly_RedrawAllWindow_OnChangeSize);
    ASSERT_EQ(steps.size(), 2u);
    const TRect r = Rect(10, 20, 40, 28);
    for (const TAnimationStep &s : steps) {
        EXPECT_EQ(s.RFrom, r);
        EXPECT_EQ(s.RTo, r);
        EXPECT_EQ(s.AlphaFrom, 200);
        EXPECT_EQ(s.MaxStepCount, 1000);
        EXPECT_EQ(s.TransColor, clFuchsia);
    }
    // The hold step keeps alpha 200 and takes no time itself, the wait coming from its PauseAfter;
    // the fade then ends at alpha 10, which is not one of the arguments.
    EXPECT_EQ(steps[0].AlphaTo, 200);
    EXPECT_EQ(steps[0].SpeedTime, 0u);
    EXPECT_EQ(steps[0].PauseAfter, 300u);
    EXPECT_EQ(steps[1].AlphaTo, 10);
    EXPECT_EQ(steps[1].SpeedTime, 170u);
    EXPECT_EQ(steps[1].PauseAfter, 0u);
}

TEST(StarterSteps, WaveGrowsAroundTheCentre)
{
    TAnimationParams params;
    TAnimationSteps steps;
    // Centre (100, 50) with radius 20 growing to 30 gives the square 80..120 × 30..70 growing to
    // 70..130 × 20..80, over 1000 ms, alpha 255 fading to 10, after a 40 ms pause.
    BuildWaveAnimation(Point(100, 50), 20, 30, 1000, 255, 40, clAqua, params, steps);
    EXPECT_FALSE(params.IsOuterWin);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].RFrom, Rect(80, 30, 120, 70));
    EXPECT_EQ(steps[0].RTo, Rect(70, 20, 130, 80));
    EXPECT_EQ(steps[0].AlphaFrom, 255);
    EXPECT_EQ(steps[0].AlphaTo, 10);
    EXPECT_EQ(steps[0].SpeedTime, 1000u);
    EXPECT_EQ(steps[0].MaxStepCount, 1000);
    EXPECT_EQ(steps[0].TransColor, clAqua);
    EXPECT_EQ(steps[0].PauseBefore, 40u);

    // A bitmap 60 pixels wide; clAqua, also the steps' TransColor, fills the corner and the
    // centre, while the ring at row 4 of the middle column is clWhite.
    const std::unique_ptr<TBitmap> ring = CreateRingBitmap(60, 9, clAqua, clWhite);
    EXPECT_EQ(ring->Width(), 60);
    EXPECT_EQ(ring->Canvas().Pixels(30, 30), clAqua); // the inside stays open
    EXPECT_EQ(ring->Canvas().Pixels(0, 0), clAqua);
    EXPECT_EQ(ring->Canvas().Pixels(30, 4), clWhite);
}

struct TPulseCase {
    std::string Name;
    TRect R;
    Integer Count;
    bool GrowAndBack;
    // GrowV and GrowH are passed straight to BuildPulseAnimation; with GrowSameAsV the sideways
    // growth follows the vertical one, as the expected rectangles show. A non-zero LastGrow
    // replaces the growth of the final pulse only.
    Integer GrowV, GrowH, LastGrow;
    // Its size is also the expected pulse count, so NoPulses expects no steps at all.
    std::vector<TRect> Grown; // per pulse
};

void PrintTo(const TPulseCase &C, std::ostream *Out) { *Out << C.Name; }

class PulseSteps : public testing::TestWithParam<TPulseCase> {};

TEST_P(PulseSteps, GrowAndShrinkPerPulse)
{
    const TPulseCase &c = GetParam();
    QObject receiver;
    TAnimationParams params;
    TAnimationSteps steps;
    // Arguments as the checks read them: rectangle, pulse count, grow-and-back flag, colour,
    // vertical growth, 150 ms to grow, 600 ms back, last growth, 25 ms first pause, end receiver
    // and message, sideways growth, outputs.
    BuildPulseAnimation(c.R, c.Count, c.GrowAndBack, clLime, c.GrowV, 150, 600, c.LastGrow, 25, &receiver, 0x500,
                        c.GrowH, params, steps);
    EXPECT_EQ(params.OnFinishedHandle, &receiver);
    EXPECT_EQ(params.OnFinishedMesNum, 0x500);
    // With grow-and-back each pulse is a grow step followed by a back step; without it only the
    // back step, which starts from the grown rectangle. Pulse i's back step is therefore at 2i + 1
    // or at i.
    const size_t perPulse = c.GrowAndBack ? 2 : 1;
    ASSERT_EQ(steps.size(), c.Grown.size() * perPulse);
    for (size_t i = 0; i < c.Grown.size(); ++i) {
        const TAnimationStep &back = steps[i * perPulse + perPulse - 1];
        EXPECT_EQ(back.RFrom, c.Grown[i]) << "pulse " << i;
        EXPECT_EQ(back.RTo, c.R);
        EXPECT_EQ(back.SpeedTime, 600u);
        if (c.GrowAndBack) {
            const TAnimationStep &grow = steps[i * 2];
            EXPECT_EQ(grow.RFrom, c.R);
            EXPECT_EQ(grow.RTo, c.Grown[i]);
            EXPECT_EQ(grow.SpeedTime, 150u);
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].MinStepCount, 1);
        EXPECT_EQ(steps[i].MaxStepCount, 30);
        EXPECT_EQ(steps[i].TransColor, clLime);
        // Only the very first step waits; the pulses follow each other without pause.
        EXPECT_EQ(steps[i].PauseBefore, i == 0 ? 25u : 0u);
    }
}

const TRect Bar = Rect(0, 0, 100, 16);
const TRect Dot = Rect(10, 10, 13, 13);

// WideBarCappedAtFifty: the smaller side of 200 × 90 is 90, cut to 50. OwnSidewaysGrowth: 4
// vertically and 7 sideways give (−7, −4, 107, 20). LastPulseSmaller: LastGrow 2 shrinks only the
// third pulse to 2 on each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, PulseSteps,
    testing::Values(
        // Growth from the smaller side: 16 for a 100 x 16 bar, at least 5 for a 3 x 3 dot.
        TPulseCase{
            "BarGrowsBySmallerSide", Bar, 2, true, 0, GrowSameAsV, 0, {{-16, -16, 116, 32}, {-16, -16, 116, 32}}},
        TPulseCase{"DotGrowsByFive", Dot, 1, true, 0, GrowSameAsV, 0, {{5, 5, 18, 18}}},
        TPulseCase{"WideBarCappedAtFifty", Rect(0, 0, 200, 90), 1, true, -1, GrowSameAsV, 0, {{-50, -50, 250, 140}}},
        TPulseCase{"OwnSidewaysGrowth", Bar, 1, true, 4, 7, 0, {{-7, -4, 107, 20}}},
        TPulseCase{"LastPulseSmaller",
                   Bar,
                   3,
                   true,
                   4,
                   GrowSameAsV,
                   2,
                   {{-4, -4, 104, 20}, {-4, -4, 104, 20}, {-2, -2, 102, 18}}},
        TPulseCase{"OnlyBack", Bar, 2, false, 4, GrowSameAsV, 0, {{-4, -4, 104, 20}, {-4, -4, 104, 20}}},
        TPulseCase{"NoPulses", Bar, 0, true, 4, GrowSameAsV, 0, {}}),
    [](const testing::TestParamInfo<TPulseCase> &info) { return info.param.Name; });

// ---- Playing ----

// Moves by each sleep and never waits.
class TInstantClock : public TTimerClock {
public:
    DWORD TickCount() override { return FNow.load(); }
    void Sleep(DWORD Milliseconds) override { FNow += Milliseconds; }

private:
    // Starts at 1000, so a first frame at 1050 in PausesBeforeAndAfterSteps means 50 ms of sleep
    // before it. Atomic because the animation thread moves it while other code may read it.
    std::atomic<DWORD> FNow{1000};
};

struct TShown {
    DWORD Tick;
    TRect Rect;
    Integer Alpha;
};

struct TFrameLog {
    // The animation thread appends in ShowNextBmp and the test thread copies Frames; both hold
    // this lock.
    std::mutex Lock;
    std::vector<TShown> Frames;
    // Stops the animation at this many frames (0: never).
    size_t StopAt = 0;
};

// Notes every frame with the clock's time.
class TRecordingAniThread : public TAniThread {
public:
    // The clock goes both to the base thread and to FClock, which stamps each recorded frame with
    // the time the thread sees.
    TRecordingAniThread(TAnimationParams &Params, const TAnimationSteps &Steps, bool IsInWin, const TBitmap &Bmp,
                        DWORD &Id, HANDLE &Handle, std::shared_ptr<TTimerClock> Clock, std::shared_ptr<TFrameLog> Log)
        : TAniThread(Params, Steps, IsInWin, true, true, Bmp, Id, Handle, Clock), FClock(Clock), FLog(Log)
    {
    }

protected:
    // When the count reaches StopAt the thread asks to stop itself by its own id and handle, so
    // RepeatedStepRunsUntilStopped can expect exactly StopAt frames. The lock is released before
    // the base shows the frame.
    void ShowNextBmp(const TRect &iNewRect, Integer iAlpha) override
    {
        {
            const std::lock_guard Lock(FLog->Lock);
            FLog->Frames.push_back({FClock->TickCount(), iNewRect, iAlpha});
            if (FLog->StopAt != 0 && FLog->Frames.size() == FLog->StopAt)
                RequestAnimationStop(FId, Handle());
        }
        TAniThread::ShowNextBmp(iNewRect, iAlpha);
    }

public:
    // Set by Play right after construction, because the id only exists once the base constructor
    // has filled it.
    DWORD FId = 0;

private:
    std::shared_ptr<TTimerClock> FClock;
    std::shared_ptr<TFrameLog> FLog;
};

// Notes the window messages it gets.
class TReceiver : public QObject {
public:
    struct TGot {
        UINT Msg;
        WPARAM WParam;
        LPARAM LParam;
    };
    std::vector<TGot> Got;
    // Counts received messages with the given number; used as the condition for
    // ProcessEventsUntil.
    size_t Count(UINT Msg) const
    {
        return size_t(std::count_if(Got.begin(), Got.end(), [Msg](const TGot &g) { return g.Msg == Msg; }));
    }

protected:
    // Message events are recorded and consumed by returning true; every other event goes on to
    // QObject.
    bool event(QEvent *e) override
    {
        if (TMessageEvent *m = AsMessage(e)) {
            Got.push_back({m->Msg(), m->WParam, m->LParam});
            return true;
        }
        return QObject::event(e);
    }
};

constexpr UINT MsgFinished = WM_USER + 10;
constexpr UINT MsgStep = WM_USER + 11;

// Animation windows are found among the top-level widgets by type, so a test learns whether a
// thread's window exists without holding a pointer to it.
std::vector<TAniWindow *> AniWindows()
{
    std::vector<TAniWindow *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = dynamic_cast<TAniWindow *>(w))
            found.push_back(a);
    return found;
}

class Playing : public testing::Test {
protected:
    // Starts the steps without a window and waits for the end; the thread's handle has ended by then.
    void Play(TAnimationSteps Steps, bool IsInWin = false)
    {
        // No window of its own (IsOuterWin false), and the fixture's receiver gets the end
        // message.
        TAnimationParams params = DefAnimationParams;
        params.IsOuterWin = false;
        params.OnFinishedMesNum = MsgFinished;
        params.OnFinishedHandle = &Receiver;
        DWORD id = 0;
        HANDLE handle = 0;
        auto *thread = new TRecordingAniThread(params, Steps, IsInWin, Picture, id, handle, Clock, Log);
        thread->FId = id;
        HANDLE watch = 0;
        // Waits on a duplicate of the handle, which stays usable after the thread ends, and closes
        // it afterwards.
        ASSERT_TRUE(DuplicateHandle(handle, &watch));
        ThreadId = id;
        thread->Resume();
        EXPECT_EQ(WaitForSingleObject(watch, 10000), WAIT_OBJECT_0);
        CloseHandle(watch);
        // The end message is queued to the receiver on this thread, so events must be processed
        // before Count can see it.
        EXPECT_TRUE(ProcessEventsUntil([this] { return Receiver.Count(MsgFinished) == 1; }));
    }
    std::vector<TShown> Frames()
    {
        const std::lock_guard Lock(Log->Lock);
        return Log->Frames;
    }

    TBitmap Picture{8, 8};
    std::shared_ptr<TInstantClock> Clock = std::make_shared<TInstantClock>();
    std::shared_ptr<TFrameLog> Log = std::make_shared<TFrameLog>();
    TReceiver Receiver;
    DWORD ThreadId = 0;
};

TEST_F(Playing, FramesFollowAFifteenMillisecondSchedule)
{
    TAnimationStep step = Moving(150, 150);
    step.OnStepFinishedMesNum = MsgStep;
    step.OnStepFinishedHandle = &Receiver;
    Play({step});
    const std::vector<TShown> frames = Frames();
    ASSERT_EQ(frames.size(), 11u); // the start and 10 frames
    EXPECT_EQ(frames.front().Rect, step.RFrom);
    EXPECT_EQ(frames.back().Rect, step.RTo);
    for (size_t i = 1; i < frames.size(); ++i) {
        // Frame 1 appears at the same tick as the start frame and each later one 15 ms on, while
        // Left grows 15 px a frame: 150 px over 10 frames.
        EXPECT_EQ(frames[i].Tick - frames[0].Tick, DWORD(15 * (i - 1))) << i;
        EXPECT_EQ(frames[i].Rect.Left, Integer(15 * i)) << i;
    }
    ASSERT_EQ(Receiver.Count(MsgStep), 1u);
    // The step-finished message arrives first and carries the thread id in LParam, as does the
    // final end message.
    EXPECT_EQ(Receiver.Got.front().LParam, LPARAM(ThreadId));
    EXPECT_EQ(Receiver.Got.back().Msg, MsgFinished);
    EXPECT_EQ(Receiver.Got.back().LParam, LPARAM(ThreadId));
}

TEST_F(Playing, PausesBeforeAndAfterSteps)
{
    TAnimationParams params;
    TAnimationSteps steps;
    // An 8 × 8 square at the origin: hold 300 ms, fade 170 ms from alpha 255.
    BuildFadeOutAnimation(Point(0, 0), 8, 8, 300, 170, 255, clNone, params, steps);
    steps[0].PauseBefore = 50;
    Play(steps);
    const std::vector<TShown> frames = Frames();
    // The hold step shows its picture unchanged in 5 frames, the fade in 11.
    ASSERT_EQ(frames.size(), 6u + 12u);
    // The clock starts at 1000, so the 50 ms pause before the first step puts its first frame at
    // 1050 or later.
    EXPECT_GE(frames[0].Tick, 1050u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(frames[i].Alpha, 255);
    // Between the hold's last frame and the fade's first lies the 300 ms PauseAfter plus at most
    // one 15 ms frame interval.
    EXPECT_GE(frames[6].Tick - frames[5].Tick, 300u);
    EXPECT_LE(frames[6].Tick - frames[5].Tick, 300u + 15u);
    EXPECT_EQ(frames.back().Alpha, 10);
}

TEST_F(Playing, RepeatedStepRunsUntilStopped)
{
    TAnimationStep step = Moving(30, 30);
    // ShiftStepInd 0 sends playback back to step 0 when it ends, so the 300 px second step is
    // never reached and no frame passes Left 30.
    step.ShiftStepInd = 0;
    // The recorder requests the stop at the 50th frame, and no frame may follow it.
    Log->StopAt = 50;
    Play({step, Moving(300, 300)});
    const std::vector<TShown> frames = Frames();
    EXPECT_EQ(frames.size(), 50u);
    for (const TShown &f : frames)
        EXPECT_LE(f.Rect.Left, 30);
}

TEST_F(Playing, StopDuringTheFirstPausePlaysNothing)
{
    TAnimationStep step = Moving(30, 30);
    // A pause of 100 s, far past the stop point, so the stop lands inside it.
    step.PauseBefore = 100000;
    // Play sets the id before the thread starts.
    struct TStopper : TInstantClock {
        const DWORD *Id = nullptr;
        // Requests the stop once the thread's sleeps bring the clock to exactly 1500, 500 ms into
        // the pause.
        void Sleep(DWORD Ms) override
        {
            TInstantClock::Sleep(Ms);
            if (TickCount() == 1500)
                RequestAnimationStop(*Id, 0);
        }
    };
    auto stopper = std::make_shared<TStopper>();
    stopper->Id = &ThreadId;
    // Replaces the fixture's clock before Play passes Clock to the thread.
    Clock = stopper;
    Play({step});
    // Not even the start frame is shown when the stop arrives in the pause before the first step.
    EXPECT_TRUE(Frames().empty());
}

// ---- Windows ----

TEST(AniWindow, ShowsTheFramesAndGoesAtTheEnd)
{
    TBitmap picture(10, 10);
    picture.Canvas().Brush.Color = clRed;
    picture.Canvas().FillRect({0, 0, 10, 10});
    // Open handles before the animation; once window and thread are gone the count must fall back
    // to this.
    const size_t before = OpenHandleCount();
    TReceiver receiver;
    StartPulseAnimation(picture, Rect(100, 100, 110, 110), 1, true, clNone, 5, 30, 30, 0, 0, &receiver, MsgFinished);
    EXPECT_TRUE(ProcessEventsUntil([&] { return receiver.Count(MsgFinished) == 1; }));
    EXPECT_TRUE(AniWindows().empty());
    EXPECT_TRUE(ProcessEventsUntil([&] { return OpenHandleCount() == before; }));
}

TEST(AniWindow, FadeOutIsOnTheScreenWhenTheStarterReturns)
{
    TBitmap picture(12, 6);
    StartFadeOutAnimation(picture, Point(40, 50), 0, 60, 1000, 255, clNone);
    const std::vector<TAniWindow *> windows = AniWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FALSE(windows[0]->isHidden());
    // The window is already visible at the picture's 12 × 6 size when the starter returns, and
    // mouse input passes through it by either Qt mechanism.
    EXPECT_EQ(windows[0]->geometry(), QRect(40, 50, 12, 6));
    EXPECT_TRUE(windows[0]->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                windows[0]->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(ProcessEventsUntil([] { return AniWindows().empty(); }));
}

TEST(AniWindow, ClosingTheWindowEndsTheAnimation)
{
    TBitmap picture(10, 10);
    TReceiver receiver;
    TAnimationParams params;
    TAnimationSteps steps;
    // A pulse that would take minutes.
    BuildPulseAnimation(Rect(0, 0, 10, 10), 1000, true, clNone, 5, 450, 450, 0, 0, &receiver, MsgFinished, GrowSameAsV,
                        params, steps);
    DWORD id = 0;
    HANDLE handle = 0;
    auto *thread = new TAniThread(params, steps, true, true, true, picture, id, handle);
    HANDLE watch = 0;
    ASSERT_TRUE(DuplicateHandle(handle, &watch));
    thread->Resume();
    ASSERT_TRUE(ProcessEventsUntil([] { return !AniWindows().empty(); }));
    // Closing the window from outside must end the thread and send the end message, though 1000
    // pulses of 450 + 450 ms would run for 900 s.
    AniWindows().front()->close();
    EXPECT_TRUE(ProcessEventsUntil([&] { return receiver.Count(MsgFinished) == 1; }));
    EXPECT_EQ(WaitForSingleObject(watch, 10000), WAIT_OBJECT_0);
    CloseHandle(watch);
    EXPECT_TRUE(AniWindows().empty());
}

// The end names the window by its number, which outlives it: the animation's own window is gone by then, a
// host's window is left to it.
TEST(AniWindow, TheEndMessageNamesTheWindowByItsNumber)
{
    constexpr UINT MsgGone = WM_USER + 12;
    for (const bool IsOuterWin : {false, true}) {
        TBitmap picture(10, 10);
        TReceiver receiver;
        TAnimationParams params = DefAnimationParams;
        params.IsOuterWin = IsOuterWin;
        params.OnDestroyMesNum = MsgGone;
        params.OnDestroyHandle = &receiver;
        DWORD id = 0;
        HANDLE handle = 0;
        auto *thread = new TAniThread(params, {Moving(30, 100000)}, true, true, true, picture, id, handle);
        thread->Resume();
        // For a host window the number comes from params.HWin, which the thread fills; otherwise
        // the thread's own top-level window is looked up.
        ASSERT_TRUE(ProcessEventsUntil([&] { return IsOuterWin ? params.HWin != nullptr : !AniWindows().empty(); }));
        // A QPointer turns null when its widget is deleted, so it stays usable after the thread
        // removes its own window.
        const QPointer<QWidget> window = IsOuterWin ? params.HWin : AniWindows().front();
        // WindowId gives a non-zero number that WindowOfId maps back to the widget while it lives.
        const uintptr_t number = WindowId(window);
        EXPECT_NE(number, 0u);
        EXPECT_EQ(WindowOfId(number), window.data());
        RequestAnimationStop(id, handle);
        ASSERT_TRUE(ProcessEventsUntil([&] { return receiver.Count(MsgGone) == 1; })) << IsOuterWin;
        const auto message = std::find_if(receiver.Got.begin(), receiver.Got.end(),
                                          [&](const TReceiver::TGot &m) { return m.Msg == MsgGone; });
        // The destroyed message carries that number in WParam and 0 in LParam.
        EXPECT_EQ(message->WParam, number) << IsOuterWin;
        EXPECT_EQ(message->LParam, 0) << IsOuterWin;
        // Only the host's window still resolves after the end; deleting it here must clear the
        // mapping as well.
        EXPECT_EQ(WindowOfId(number), IsOuterWin ? window.data() : nullptr) << IsOuterWin;
        delete window.data();
        EXPECT_EQ(WindowOfId(number), nullptr) << IsOuterWin;
    }
}

TEST(AniWindow, StopRequestEndsTheWaveAndItsWindow)
{
    TReceiver receiver;
    TAnimationParams params;
    TAnimationSteps steps;
    // A wave lasting 100000 ms, so only the stop request can end it within the test's wait.
    BuildWaveAnimation(Point(50, 50), 5, 20, 100000, 255, 0, clBlack, params, steps);
    params.OnFinishedMesNum = MsgFinished;
    params.OnFinishedHandle = &receiver;
    const std::unique_ptr<TBitmap> ring = CreateRingBitmap(40, 3, clBlack, clWhite);
    DWORD id = 0;
    HANDLE handle = 0;
    auto *thread = new TAniThread(params, steps, true, true, true, *ring, id, handle);
    thread->Resume();
    ASSERT_TRUE(ProcessEventsUntil([] { return !AniWindows().empty(); }));
    RequestAnimationStop(id, handle);
    EXPECT_TRUE(ProcessEventsUntil([&] { return receiver.Count(MsgFinished) == 1; }));
    EXPECT_TRUE(AniWindows().empty());
}

TEST(AniWindow, OuterWindowIsMovedAndLeftToItsOwner)
{
    TBitmap picture(10, 10);
    TReceiver receiver;
    TAnimationParams params = DefAnimationParams;
    params.OnFinishedMesNum = MsgFinished;
    params.OnFinishedHandle = &receiver;
    TAnimationSteps steps{Moving(30, 60)};
    DWORD id = 0;
    HANDLE handle = 0;
    // With these flags the constructor itself creates params.HWin on the calling thread, before
    // Resume.
    auto *thread = new TAniThread(params, steps, false, true, false, picture, id, handle);
    // Made for the caller on this thread.
    ASSERT_NE(params.HWin, nullptr);
    const QPointer<QWidget> window = params.HWin;
    thread->Resume();
    EXPECT_TRUE(ProcessEventsUntil([&] { return receiver.Count(MsgFinished) == 1; }));
    ASSERT_FALSE(window.isNull());
    // The 30 px move leaves the 10 × 10 window at x 30, still alive; the test deletes it itself.
    EXPECT_EQ(window->geometry(), QRect(30, 0, 10, 10));
    delete window.data();
}

} // namespace
