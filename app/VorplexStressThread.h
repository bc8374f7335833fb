#pragma once
// The load threads: each spins on the tick counter in one of seven rhythms until its end tick has passed
// or the main window clears the shared run flag, then frees itself.
#include "WinProcess.h"
#include "WinTypes.h"
#include "zorClasses_Thread.h"

#include <atomic>
#include <memory>

enum TStressStyle : Byte {
    ssMono,                 // constant busy loop
    ssSlightlyBrokenRhythm, // the priority drops to normal at random moments
    ssQuiteBrokenRhythm,    // the priority drops to a random lower level at random moments
    ssRollerCoasterRhythm,  // busy loop broken by sleeps of random length
    ssCombRhythm,           // 1000 ms asleep, 1000 ms busy, in turn
    ssLongCombRhythm,       // 4000 ms asleep, 4000 ms busy, in turn
    ssDownUp,               // each second d ms asleep, the rest busy; d steps 200 .. 1000 .. 0 and again
};
constexpr int StressStyleCount = ssDownUp + 1;

// The thread priorities of the priority list, lowest first.
inline constexpr Integer ThreadPriorityTable[7] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
};
constexpr Integer ThreadPriorityCount = 7;

// What one load thread runs with, fixed when it is made.
struct TStressSettings {
    const std::atomic<bool> *FPIsRunEmulation = nullptr; // the run flag; only read
    Integer FMainPriority = THREAD_PRIORITY_NORMAL;      // a value of ThreadPriorityTable
    Integer FCurMainPriorityIndex = 3;                   // its index there, 0 to 6
    TStressStyle FStyle = ssMono;
    DWORD FStressStartTime = 0; // the run's start tick
    DWORD FStressLastTime = 0;  // the end tick: start + run time, modulo 2^32

    // Ticks wrap after 2^32 ms. Measured from the start tick, a run that straddles the wrap neither ends at
    // once nor runs for 49 days: the end has passed once the unsigned distance from the start exceeds the
    // run time.
    bool PastEnd(DWORD now) const { return DWORD(now - FStressStartTime) > DWORD(FStressLastTime - FStressStartTime); }
};

// The rhythm state of one run of the thread body.
struct TRhythmState {
    DWORD NextTick = 0; // the tick after which the next step is due
    bool PhaseFlag = false;
    Integer DownUpDelay = 0; // ms asleep in the current ssDownUp second
    bool DownUpFalling = false;
};

// The thread body over an injected world, so tests can drive it without a clock or sleeps. World gives:
//   DWORD Tick(); void Sleep(DWORD ms); Integer Random(Integer n) (0 <= r < n, 0 for n <= 0);
//   void SeedRandom(); void SetPriority(Integer threadPriority); bool Terminated().
template <class World>
class TStressBody {
public:
    TStressBody(const TStressSettings &settings, World &world) : FSettings(settings), FWorld(world) {}

    void Execute()
    {
        if (FWorld.Terminated() || !RunFlag() || FSettings.PastEnd(FWorld.Tick()))
            return;
        FWorld.SetPriority(FSettings.FMainPriority);
        FWorld.SeedRandom();
        State = TRhythmState{};
        // One before now, so that the first step is due at once.
        State.NextTick = FWorld.Tick() - 1;
        for (;;) {
            if (FSettings.FStyle != ssMono && StepDue(FWorld.Tick()))
                Step();
            if (FWorld.Terminated() || !RunFlag())
                return;
            if (FSettings.PastEnd(FWorld.Tick()))
                return;
        }
    }

    // Strictly after NextTick; the distance is signed so that a NextTick just before the wrap is passed by
    // the ticks just after it.
    bool StepDue(DWORD now) const { return int32_t(now - State.NextTick) > 0; }

    void Step()
    {
        switch (FSettings.FStyle) {
        case ssMono:
            break;
        case ssSlightlyBrokenRhythm:
        case ssQuiteBrokenRhythm:
            StepPriorityRhythm(FSettings.FStyle == ssQuiteBrokenRhythm);
            break;
        case ssRollerCoasterRhythm:
            StepRollerCoaster();
            break;
        case ssCombRhythm:
        case ssLongCombRhythm:
            StepComb(FSettings.FStyle == ssLongCombRhythm);
            break;
        case ssDownUp:
            StepDownUp();
            break;
        }
    }

    // The run's priority and a lower one in turn, each for 0 to 2999 ms.
    void StepPriorityRhythm(bool IsQuite)
    {
        State.PhaseFlag = !State.PhaseFlag;
        if (State.PhaseFlag)
            FWorld.SetPriority(FSettings.FMainPriority);
        else if (IsQuite)
            FWorld.SetPriority(ThreadPriorityTable[FWorld.Random(FSettings.FCurMainPriorityIndex)]);
        else
            FWorld.SetPriority(THREAD_PRIORITY_NORMAL);
        const Integer span = FWorld.Random(3000);
        State.NextTick = DWORD(span) + FWorld.Tick();
    }

    // Two busy spans of 0 to 999 ms, then a sleep of 0 to 999 ms; the very first span is a single one.
    void StepRollerCoaster()
    {
        State.PhaseFlag = !State.PhaseFlag;
        if (!State.PhaseFlag)
            FWorld.Sleep(DWORD(FWorld.Random(1000)));
        const Integer span = FWorld.Random(1000);
        State.NextTick = DWORD(span) + FWorld.Tick();
    }

    // Asleep T, busy T, in turn, starting asleep; the first call of each pair leaves the step due, so the
    // next pass sleeps at once.
    void StepComb(bool IsLong)
    {
        const DWORD T = IsLong ? 4000 : 1000;
        State.PhaseFlag = !State.PhaseFlag;
        if (State.PhaseFlag)
            return;
        FWorld.Sleep(T);
        State.NextTick = FWorld.Tick() + T;
    }

    // Sleeps 200, 400, .. 1000, 800, .. 0 ms, one step a second, then again from 200.
    void StepDownUp()
    {
        if (State.DownUpFalling) {
            State.DownUpDelay -= 200;
            if (State.DownUpDelay < 0) {
                State.DownUpDelay = 200;
                State.DownUpFalling = false;
            }
        } else {
            State.DownUpDelay += 200;
            if (State.DownUpDelay > 1000) {
                State.DownUpDelay = 800;
                State.DownUpFalling = true;
            }
        }
        if (State.DownUpDelay > 0)
            FWorld.Sleep(DWORD(State.DownUpDelay));
        State.NextTick = FWorld.Tick() + DWORD(1000 - State.DownUpDelay);
    }

    TRhythmState State;

private:
    bool RunFlag() const { return FSettings.FPIsRunEmulation->load(std::memory_order_relaxed); }

    const TStressSettings &FSettings;
    World &FWorld;
};

// The run flag of one run, which its load threads share: a thread left running when the application ends may
// outlive the window that set it, and the last of them to end frees it, without a lock of the heap.
using TRunFlag = std::shared_ptr<std::atomic<bool>>;
TRunFlag MakeRunFlag(bool Run);

class TStressThread : public TZorThread {
public:
    // Always created suspended, frees itself when it ends; the run control starts it with Resume exactly
    // once. An index outside 0..6 is held to the nearest end. Raises EThread when the system refuses
    // another thread. Stack is a small one, the system's own or one of an arena. The thread only reads the flag.
    TStressThread(TRunFlag IsRunEmulation, Integer iMainPriority, Integer iCurMainPriorityIndex, TStressStyle iStyle,
                  DWORD iStressStartTime, DWORD iTime, TThreadStack Stack = SmallThreadStack);

protected:
    void Execute() override;

private:
    class TWorld;
    const TRunFlag FRunFlag;
    const TStressSettings FSettings;
};
