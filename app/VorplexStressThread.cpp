// The load thread over the real clock, sleep, random numbers and priority.
#include "VorplexStressThread.h"

#include "ThreadHeap.h"
#include "WinTime.h"

#include <algorithm>
#include <utility>

namespace {

// A small generator of the thread's own (splitmix64): a few bytes of state, nothing shared.
class TStressRandom {
public:
    // Any seed works, 0 included, because Next first advances the state by a fixed odd constant.
    void Seed(uint64_t seed) { FState = seed; }
    // 0 <= r < n; 0 for n <= 0.
    Integer Next(Integer n)
    {
        if (n <= 0)
            return 0;
        FState += 0x9E3779B97F4A7C15u;
        uint64_t z = FState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        // The top 32 bits of the mixed value times n, shifted down by 32, map it onto 0 .. n - 1
        // without a division: top bits 0x80000000 with n = 1000 give 500.
        return Integer(((z >> 32) * uint64_t(n)) >> 32);
    }

private:
    uint64_t FState = 0;
};

} // namespace

// The world a real load thread acts on: the system tick, real sleeps and its own priority.
class TStressThread::TWorld {
public:
    explicit TWorld(const TStressThread &thread) : FThread(thread) {}
    DWORD Tick() { return GetTickCount(); }
    void Sleep(DWORD milliseconds) { ::Sleep(milliseconds); }
    Integer Random(Integer n) { return FRandom.Next(n); }
    void SeedRandom()
    {
        Int64 counter = 0;
        // When the performance counter cannot be read, the tick count seeds the generator instead.
        if (!QueryPerformanceCounter(&counter))
            counter = GetTickCount();
        FRandom.Seed(uint64_t(counter));
    }
    void SetPriority(Integer threadPriority) { SetThreadPriority(GetCurrentThread(), threadPriority); }
    bool Terminated() { return FThread.Terminated(); }

private:
    // Read only by Terminated; the world lives on Execute's stack, so it never outlives the
    // thread.
    const TStressThread &FThread;
    TStressRandom FRandom;
};

namespace {

TStressSettings MakeSettings(const std::atomic<bool> *pIsRunEmulation, Integer iMainPriority,
                             Integer iCurMainPriorityIndex, TStressStyle iStyle, DWORD iStressStartTime, DWORD iTime)
{
    TStressSettings settings;
    settings.FPIsRunEmulation = pIsRunEmulation;
    settings.FMainPriority = iMainPriority;
    // The quite-broken rhythm draws a table index below this one, so it is held to 0 .. 6: 9
    // becomes 6, and the draws stay within indices 0 .. 5.
    settings.FCurMainPriorityIndex = std::clamp<Integer>(iCurMainPriorityIndex, 0, ThreadPriorityCount - 1);
    settings.FStyle = iStyle;
    settings.FStressStartTime = iStressStartTime;
    // The sum may wrap past 2^32; PastEnd measures from the start tick, so a wrapped end tick
    // still works.
    settings.FStressLastTime = iStressStartTime + iTime;
    return settings;
}

} // namespace

TRunFlag MakeRunFlag(bool Run)
{
    // The flag and its shared count come from the thread heap's allocator in one block.
    return std::allocate_shared<std::atomic<bool>>(TThreadHeapAllocator<std::atomic<bool>>(), Run);
}

TStressThread::TStressThread(TRunFlag IsRunEmulation, Integer iMainPriority, Integer iCurMainPriorityIndex,
                             TStressStyle iStyle, DWORD iStressStartTime, DWORD iTime, TThreadStack Stack)
    : TZorThread(true, Stack), FRunFlag(std::move(IsRunEmulation)),
      FSettings(MakeSettings(FRunFlag.get(), iMainPriority, iCurMainPriorityIndex, iStyle, iStressStartTime, iTime))
{
    // No one waits for the thread; it frees itself once Execute returns.
    FreeOnTerminate = true;
}

void TStressThread::Execute()
{
    // The body holds references to FSettings and to world, and both outlive the body's run.
    TWorld world(*this);
    TStressBody<TWorld>(FSettings, world).Execute();
}
