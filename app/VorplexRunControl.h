#pragma once
// One whole run on the user-interface thread: the priorities, the load threads created suspended and
// released in time-boxed batches, the wait until the time is up or the run flag clears, and the stop poll
// until every thread has ended. Nested message loops keep the window usable meanwhile. The window is
// reached only through TRunView, so the run also goes without one.
#include "VorplexRunSettings.h"
#include "VorplexStressThread.h"

#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <vector>

// Windows priority classes by the item index of the priority-class list.
inline constexpr DWORD PriorityClassTable[6] = {IDLE_PRIORITY_CLASS,   BELOW_NORMAL_PRIORITY_CLASS,
                                                NORMAL_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS,
                                                HIGH_PRIORITY_CLASS,   REALTIME_PRIORITY_CLASS};

// How one run ended: empty or one line of error text, already shown, and the number of threads released.
struct TRunOutcome {
    QString ErrorText;
    Integer Released = 0;
};

// Process times of one measurement: 100-ns units, ticks in ms.
struct TUsagePercent {
    HANDLE ProcessHandle = 0;
    uint64_t StartKernelTime = 0;
    uint64_t StartUserTime = 0;
    uint64_t AllStartKernelTime = 0;
    uint64_t AllStartUserTime = 0;
    DWORD dtPrevPercent = 0; // the tick of the last sample
    DWORD AllStartDt = 0;
};

// The stages of a run as its view learns of them, in this order. A run that stops early or cannot create its
// threads skips the stages it does not reach; every run ends with rpStopping and rpEnded.
enum TRunPhase : Byte {
    rpCreating,  // the threads are being created
    rpReleasing, // all are created; the releases begin
    rpWaiting,   // all are released
    rpStopping,  // the run flag is cleared; the stop poll waits for the threads to end
    rpEnded,     // every thread has ended, or the application is ending
};

// What the run control needs of its window.
class TRunView {
public:
    virtual ~TRunView() = default;
    virtual void RunPhase(TRunPhase Phase) = 0;
    // The status line, shown at once.
    virtual void ShowRunState(const QString &Text) = 0;
    // The run of TimeMs begins; then, once a second, Elapsed of it has passed.
    virtual void BeginRunProgress(DWORD TimeMs) = 0;
    virtual void ShowRunProgress(DWORD Elapsed, DWORD TimeMs) = 0;
    // The processor use: the measurement starts, and a sample is due (about once a second).
    virtual void InitUsage(TUsagePercent &UP) = 0;
    virtual void SampleUsage(TUsagePercent &UP) = 0;
    // Runs the pending events once; the user's Stop clears the run flag there. False once the application is
    // ending.
    virtual bool PumpEvents() = 0;
    // An error of the run, in a message box.
    virtual void ShowRunError(const QString &Text) = 0;
};

// The stop poll's pause between two passes over the threads' ends.
constexpr DWORD StopPollPauseMs = 50;

struct TStressThreadDesc {
    TStressThread *Thread = nullptr; // frees itself; never touched after release
    TThreadEndWatch Handle;          // outlives the self-freeing thread; closed once seen ended
};

class TRunControl {
public:
    explicit TRunControl(TRunView &View) : FView(View) {}
    TRunControl(const TRunControl &) = delete;
    TRunControl &operator=(const TRunControl &) = delete;

    // The run flag that every load thread reads: set for a run, cleared by every stop.
    void SetRunFlag(bool Run) { FIsRunEmulation->store(Run, std::memory_order_relaxed); }
    bool RunFlag() const { return FIsRunEmulation->load(std::memory_order_relaxed); }
    // From the start of RunStress until it returns.
    bool InRun() const { return FInRun; }
    // While the stop poll waits for the threads to end.
    bool Stopping() const { return FInStopPoll; }
    // The threads the current run has released so far; after the run, the last run's count.
    Integer ReleasedCount() const { return FReleasedCount; }

    // One whole run of S: its priority class for the process, its thread priority for this thread and the load,
    // its count of threads in its rhythm for its time (the list indices held to their tables, a time past the
    // 32-bit millisecond range held to it). Returns once every thread has ended and is gone from the process (or
    // the application is ending). An exception of the view, its event pump included, ends the run like a Stop
    // and becomes the error text; one of no standard kind is thrown on after the stop.
    TRunOutcome RunStress(const TRunSettings &S);

private:
    enum TCreateResult { crAll, crStopped, crRefused };
    TCreateResult CreateStressThreads(Integer Asked, Integer PriorityIndex, TStressStyle Style, DWORD StartTick,
                                      DWORD TimeMs, QString &ErrorText);
    void ResumeStressThreads(bool &Continue);
    void WaitStress(DWORD StartTick, DWORD TimeMs, bool Continue);
    void StopStressThreads(Integer FromIndex);
    bool PumpWhileBusy(int Row, Integer Number);
    bool Pump();
    // Stops the run for an exception of its view or its threads' creation: an Exception's or a standard
    // exception's message becomes the run's error text, any other exception is thrown on at the run's end.
    void NoteError(std::exception_ptr Error);
    // Runs a call of the view whose failure must not keep the stop from going on.
    template <typename Call>
    void Guarded(Call ViewCall);
    void ShowThreadNumber(int Row, Integer Number);
    void ShowThreadNumberIfChanged(int Row, Integer Number);

    TRunView &FView;
    // Shared with the run's threads; one that the application's end leaves running keeps it, and the run control
    // takes a new one.
    TRunFlag FIsRunEmulation = MakeRunFlag(false);
    std::vector<TStressThreadDesc> FStressThreads;
    // The threads' stacks, freed once the stop poll has seen every thread gone.
    std::unique_ptr<TThreadStackArena> FStacks;
    Integer FLastShowedThreadNumber = -1;
    Integer FReleasedCount = 0;
    DWORD FLastPumpTick = 0;
    DWORD FLastShowTick = 0;
    bool FAllReleased = false;
    bool FInRun = false;
    bool FInStopPoll = false;
    bool FAppEnding = false;
    QString FError;
    std::exception_ptr FForeignError;
    TUsagePercent FUP;
};
