#include "VorplexRunControl.h"

#include "SysUtils.h"
#include "VorplexLngs.h"
#include "WinTime.h"
#include "zorUni_Lib_Strings.h"

#include <algorithm>

namespace {

QString Thousands(Int64 n)
{
    QString s;
    IntToStrThousands(n, s);
    return s;
}

// Set for the length of a scope, cleared however it is left.
class TFlagScope {
public:
    explicit TFlagScope(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;

private:
    bool &FFlag;
};

} // namespace

void TRunControl::RunStress(DWORD PriorityClass, Integer ThreadsCount, Integer PriorityIndex, DWORD TimeMs,
                            TStressStyle Style, QString &ErrorText, Integer &ReleasedCount)
{
    const TFlagScope InRun(FInRun);
    FAppEnding = false;
    PriorityIndex = std::clamp(PriorityIndex, 0, ThreadPriorityCount - 1);
    FUP.ProcessHandle = GetCurrentProcess();
    const DWORD StartTick = GetTickCount();
    FReleasedCount = 0;
    ReleasedCount = 0;
    FView.BeginRunProgress(TimeMs);
    FView.InitUsage(FUP);
    SetPriorityClass(GetCurrentProcess(), PriorityClass);
    SetThreadPriority(GetCurrentThread(), ThreadPriorityTable[PriorityIndex]);
    // Without this the window and Stop would wait seconds for a turn among thousands of load threads.
    const TOwnThreadsAhead WindowAheadOfLoad;
    SetRunFlag(true);
    FRealThreadsCount = ThreadsCount;
    const TCreateResult Created =
        CreateStressThreads(ThreadPriorityTable[PriorityIndex], PriorityIndex, Style, StartTick, TimeMs, ErrorText);
    try {
        if (Created == crAll)
            WaitStress(StartTick, TimeMs, true);
        SetRunFlag(false);
    } catch (const Exception &e) {
        SetRunFlag(false);
        if (ErrorText.isEmpty())
            ErrorText = e.Message();
    }
    StopStressThreads(FReleasedCount);
    ReleasedCount = FReleasedCount;
    if (!ErrorText.isEmpty()) {
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r\n"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\n"), QStringLiteral(" "));
        FView.ShowRunError(ErrorText);
    }
}

// A refused thread ends the creation with the threads made so far; the caller releases them only so that
// they end, and nothing of the window is touched before they have.
TRunControl::TCreateResult TRunControl::CreateStressThreads(Integer Priority, Integer PriorityIndex, TStressStyle Style,
                                                            DWORD StartTick, DWORD TimeMs, QString &ErrorText)
{
    ErrorText.clear();
    FReleasedCount = 0;
    Integer Created = 0;
    FLastPumpTick = FLastShowTick = GetTickCount();
    FStressThreads.clear();
    try {
        FStressThreads.resize(size_t(FRealThreadsCount));
    } catch (const std::exception &) {
        FStressThreads.clear();
        FRealThreadsCount = 0;
        SetRunFlag(false);
        return crStopped;
    }
    FView.RunPhase(rpCreating);
    for (size_t i = 0; i < FStressThreads.size(); ++i) {
        try {
            auto *Thread = new TStressThread(&FIsRunEmulation, Priority, PriorityIndex, Style, StartTick, TimeMs);
            ++Created;
            FStressThreads[i] = {Thread, TThreadEndWatch(*Thread)};
        } catch (const Exception &) {
            FRealThreadsCount = Created;
            FStressThreads.resize(size_t(Created));
            ErrorText = FormatMes(12, Created);
            SetRunFlag(false);
            return crRefused;
        }
        if (!PumpWhileBusy(9, Integer(i + 1))) {
            FRealThreadsCount = Created;
            FStressThreads.resize(size_t(Created));
            return crStopped;
        }
    }
    return crAll;
}

bool TRunControl::Pump()
{
    if (!FView.PumpEvents())
        FAppEnding = true;
    return !FAppEnding;
}

bool TRunControl::PumpWhileBusy(int Row, Integer Number)
{
    const DWORD Now = GetTickCount();
    if (Now - FLastPumpTick <= 100)
        return true;
    if (Number != FLastShowedThreadNumber && Now - FLastShowTick > 175) {
        ShowThreadNumber(Row, Number);
        FLastShowTick = Now;
    }
    if (!Pump() || !RunFlag())
        return false;
    FLastPumpTick = Now;
    return true;
}

void TRunControl::ShowThreadNumber(int Row, Integer Number)
{
    FView.ShowRunState(FormatMes(Row, Thousands(Number)));
    FLastShowedThreadNumber = Number;
}

void TRunControl::ShowThreadNumberIfChanged(int Row, Integer Number)
{
    if (Number != FLastShowedThreadNumber)
        ShowThreadNumber(Row, Number);
}

void TRunControl::ResumeStressThreads(bool &Continue)
{
    const Integer Before = FReleasedCount;
    const DWORD BatchStart = GetTickCount();
    while (size_t(FReleasedCount) < FStressThreads.size()) {
        TStressThread *Thread = FStressThreads[size_t(FReleasedCount)].Thread;
        ++FReleasedCount;
        Thread->Resume();
        if (FReleasedCount > FLastShowedThreadNumber + 100)
            ShowThreadNumber(10, FReleasedCount);
        if (!PumpWhileBusy(10, FReleasedCount)) {
            Continue = false;
            break;
        }
        if (GetTickCount() - BatchStart > 200)
            break;
    }
    if (FAllReleased || size_t(FReleasedCount) < FStressThreads.size())
        return;
    FAllReleased = true;
    if (FReleasedCount > Before) {
        FView.ShowRunState(GetMes(5));
        // Counted as shown, so that the once-a-second update leaves the busy text.
        FLastShowedThreadNumber = FReleasedCount;
    }
    FView.RunPhase(rpWaiting);
}

void TRunControl::WaitStress(DWORD StartTick, DWORD TimeMs, bool Continue)
{
    FLastPumpTick = FLastShowTick = GetTickCount();
    FReleasedCount = 0;
    FLastShowedThreadNumber = -1;
    FAllReleased = false;
    FView.RunPhase(rpReleasing);
    ResumeStressThreads(Continue);
    if (size_t(FReleasedCount) < FStressThreads.size())
        FView.ShowRunState(FormatMes(10, Thousands(FReleasedCount)));
    DWORD LastSecond = GetTickCount();
    while (Continue && !FAppEnding) {
        ResumeStressThreads(Continue);
        Sleep(10);
        Pump();
        const DWORD Now = GetTickCount();
        const DWORD Elapsed = Now - StartTick;
        if (Elapsed >= TimeMs || FAppEnding || !RunFlag())
            break;
        if (Now - LastSecond > 1000) {
            FView.ShowRunProgress(Elapsed, TimeMs);
            ShowThreadNumberIfChanged(10, FReleasedCount);
            LastSecond = GetTickCount();
        }
        if (Now - FUP.dtPrevPercent >= 1000)
            FView.SampleUsage(FUP);
    }
}

void TRunControl::StopStressThreads(Integer FromIndex)
{
    const TFlagScope InStopPoll(FInStopPoll);
    FView.RunPhase(rpStopping);
    Integer Left = FRealThreadsCount;
    FView.ShowRunState(FormatMes(11, Thousands(Left)));
    for (size_t i = size_t(FromIndex); i < FStressThreads.size(); ++i)
        FStressThreads[i].Thread->Resume();
    const DWORD StopStart = GetTickCount();
    for (;;) {
        bool AnyAlive = false;
        for (TStressThreadDesc &Desc : FStressThreads) {
            if (!Desc.Handle)
                continue;
            DWORD Code = 0;
            if (Desc.Handle.GetExitCode(Code) && Code == STILL_ACTIVE)
                AnyAlive = true;
            else {
                Desc.Handle.Close();
                --Left;
            }
            if (GetTickCount() - StopStart > 1000 && !Pump()) {
                FView.RunPhase(rpEnded);
                return;
            }
        }
        FView.ShowRunState(FormatMes(11, Thousands(Left)));
        if (!AnyAlive)
            break;
        Sleep(50);
    }
    FStressThreads.clear();
    FView.RunPhase(rpEnded);
}
