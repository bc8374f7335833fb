// One run: creating, releasing, waiting for and stopping the load threads.
#include "VorplexRunControl.h"

#include "SysUtils.h"
#include "VorplexLngs.h"
#include "WinTime.h"
#include "zorScopedFlag.h"
#include "zorUni_Lib_Strings.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

QString Thousands(Int64 n)
{
    QString s;
    IntToStrThousands(n, s);
    return s;
}

} // namespace

TRunOutcome TRunControl::RunStress(const TRunSettings &S)
{
    const TScopedFlag InRun(FInRun);
    FAppEnding = false;
    FError.clear();
    FForeignError = nullptr;
    FStressThreads.clear();
    FReleasedCount = 0;
    const Integer PriorityIndex = std::clamp(S.Priority, 0, ThreadPriorityCount - 1);
    const DWORD PriorityClass = PriorityClassTable[std::clamp(S.PriorClass, 0, int(std::size(PriorityClassTable)) - 1)];
    const auto Style = TStressStyle(std::clamp(S.Style, 0, int(ssDownUp)));
    // Negative times count as 0.
    const DWORD TimeMs = DWORD(std::clamp<Int64>(S.Time, 0, std::numeric_limits<DWORD>::max() / 1000)) * 1000;
    FUP.ProcessHandle = GetCurrentProcess();
    const DWORD StartTick = GetTickCount();
    // Without this the window and Stop would wait seconds for a turn among thousands of load threads.
    const TOwnThreadsAhead WindowAheadOfLoad;
    TRunOutcome Outcome;
    // Whatever fails from here on, the threads made so far are stopped and waited for before the run returns.
    Guarded([&] {
        FView.BeginRunProgress(TimeMs);
        FView.InitUsage(FUP);
        SetPriorityClass(GetCurrentProcess(), PriorityClass);
        SetThreadPriority(GetCurrentThread(), ThreadPriorityTable[PriorityIndex]);
        SetRunFlag(true);
        const TCreateResult Created =
            CreateStressThreads(S.Threads, PriorityIndex, Style, StartTick, TimeMs, Outcome.ErrorText);
        if (Created == crAll)
            WaitStress(StartTick, TimeMs, true);
    });
    SetRunFlag(false);
    StopStressThreads(FReleasedCount);
    Outcome.Released = FReleasedCount;
    QString &ErrorText = Outcome.ErrorText;
    if (ErrorText.isEmpty())
        ErrorText = FError;
    if (!ErrorText.isEmpty()) {
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r\n"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\n"), QStringLiteral(" "));
        FView.ShowRunError(ErrorText);
    }
    if (FForeignError)
        std::rethrow_exception(std::exchange(FForeignError, nullptr));
    return Outcome;
}

template <typename Call>
void TRunControl::Guarded(Call ViewCall)
{
    try {
        ViewCall();
    } catch (...) {
        NoteError(std::current_exception());
    }
}

void TRunControl::NoteError(std::exception_ptr Error)
{
    SetRunFlag(false);
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &e) {
        if (FError.isEmpty())
            FError = e.Message();
    } catch (const std::exception &e) {
        if (FError.isEmpty())
            FError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        // Not ours to show: it goes on once every thread is stopped.
        if (!FForeignError)
            FForeignError = Error;
    }
}

// A refused thread ends the creation with the threads made so far; the caller releases them only so that
// they end, and nothing of the window is touched before they have. The array holds only threads that exist,
// whatever ends the creation.
TRunControl::TCreateResult TRunControl::CreateStressThreads(Integer Asked, Integer PriorityIndex, TStressStyle Style,
                                                            DWORD StartTick, DWORD TimeMs, QString &ErrorText)
{
    ErrorText.clear();
    FReleasedCount = 0;
    FLastPumpTick = FLastShowTick = GetTickCount();
    FStressThreads.clear();
    try {
        FStressThreads.reserve(size_t(Asked));
        FStacks = std::make_unique<TThreadStackArena>(size_t(Asked));
    } catch (const std::exception &) {
        SetRunFlag(false);
        return crStopped;
    }
    FView.RunPhase(rpCreating);
    const Integer Priority = ThreadPriorityTable[PriorityIndex];
    for (Integer i = 0; i < Asked; ++i) {
        try {
            auto *Thread = new TStressThread(FIsRunEmulation, Priority, PriorityIndex, Style, StartTick, TimeMs,
                                             FStacks->Stack(size_t(i)));
            FStressThreads.push_back({Thread, TThreadEndWatch(*Thread)});
        } catch (const Exception &) {
            ErrorText = FormatMes(12, Integer(FStressThreads.size()));
            SetRunFlag(false);
            return crRefused;
        }
        if (!PumpWhileBusy(9, i + 1))
            return crStopped;
    }
    return crAll;
}

bool TRunControl::Pump()
{
    // A failure of the events run here stops the run as the user's Stop would, and is shown at its end.
    Guarded([&] {
        if (!FView.PumpEvents())
            FAppEnding = true;
    });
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
    const TScopedFlag InStopPoll(FInStopPoll);
    // The never-released threads first: nothing that could fail may keep them waiting at their start.
    for (size_t i = size_t(FromIndex); i < FStressThreads.size(); ++i)
        FStressThreads[i].Thread->Resume();
    Integer Left = Integer(FStressThreads.size());
    Guarded([&] {
        FView.RunPhase(rpStopping);
        FView.ShowRunState(FormatMes(11, Thousands(Left)));
    });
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
                // The process is ending with threads that may still run on their stacks and read their flag
                // after the window is gone; a later run gets a flag of its own.
                if (FStacks)
                    FStacks->Abandon();
                FIsRunEmulation = MakeRunFlag(false);
                Guarded([&] { FView.RunPhase(rpEnded); });
                return;
            }
        }
        Guarded([&] { FView.ShowRunState(FormatMes(11, Thousands(Left))); });
        if (!AnyAlive)
            break;
        Sleep(StopPollPauseMs);
    }
    FStressThreads.clear();
    FStacks.reset();
    Guarded([&] { FView.RunPhase(rpEnded); });
}
