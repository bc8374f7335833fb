// Main window: one whole run on the user-interface thread, with nested message loops that keep
// the window usable while threads are created, released, waited for and reaped.
#include "VorplexMain.h"

#include "SysUtils.h"
#include "Thread.h"
#include "VclApplication.h"
#include "VorplexLngs.h"
#include "WinTime.h"
#include "zorTaskbarList.h"
#include "zorUni_Lib_Strings.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QProgressBar>

QString TfmMain::Thousands(Int64 n)
{
    QString s;
    IntToStrThousands(n, s);
    return s;
}

void TfmMain::RunStress(DWORD PriorityClass, Integer ThreadsCount, Integer PriorityIndex, DWORD TimeMs,
                        TStressStyle Style, QString &ErrorText, Integer &ReleasedCount)
{
    FUP.ProcessHandle = GetCurrentProcess();
    const DWORD StartTick = GetTickCount();
    FReleasedCount = 0;
    ReleasedCount = 0;
    // The bar counts seconds: a millisecond maximum could pass what the bar holds. A range of 0 .. 0 would make
    // it Qt's busy indicator, which stays animated when idle.
    pbTime->setRange(0, std::max(1, int(TimeMs / 1000)));
    pbTime->setValue(0);
    InitUsage(FUP);
    SetPriorityClass(GetCurrentProcess(), PriorityClass);
    SetThreadPriority(GetCurrentThread(), ThreadPriorityTable[PriorityIndex]);
    // Without this the window and Stop would wait seconds for a turn among thousands of load threads.
    const TOwnThreadsAhead WindowAheadOfLoad;
    FIsRunEmulation.store(true, std::memory_order_relaxed);
    FRealThreadsCount = ThreadsCount;
    const bool Continue =
        CreateStressThreads(ThreadPriorityTable[PriorityIndex], PriorityIndex, Style, StartTick, TimeMs, ErrorText);
    try {
        if (Continue)
            WaitStress(StartTick, TimeMs, Continue);
        FIsRunEmulation.store(false, std::memory_order_relaxed);
    } catch (const Exception &e) {
        FIsRunEmulation.store(false, std::memory_order_relaxed);
        if (ErrorText.isEmpty())
            ErrorText = e.Message();
    }
    StopStressThreads(FReleasedCount);
    ReleasedCount = FReleasedCount;
    if (!ErrorText.isEmpty()) {
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r\n"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\r"), QStringLiteral(" "));
        ReplaceAllW(ErrorText, ErrorText, QStringLiteral("\n"), QStringLiteral(" "));
        ShowMessage(ErrorText);
    }
}

bool TfmMain::CreateStressThreads(Integer Priority, Integer PriorityIndex, TStressStyle Style, DWORD StartTick,
                                  DWORD TimeMs, QString &ErrorText)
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
        bGoButClick_Stop();
        return false;
    }
    for (size_t i = 0; i < FStressThreads.size(); ++i) {
        try {
            auto *Thread = new TStressThread(&FIsRunEmulation, Priority, PriorityIndex, Style, StartTick, TimeMs);
            ++Created;
            HANDLE Handle = 0;
            DuplicateHandle(Thread->Handle(), &Handle);
            FStressThreads[i] = {Thread, Handle};
        } catch (const Exception &) {
            FRealThreadsCount = Created;
            FStressThreads.resize(size_t(Created));
            ErrorText = FormatMes(12, Created);
            bGoButClick_Stop();
            return false;
        }
        if (!PumpWhileBusy(9, Integer(i + 1))) {
            FRealThreadsCount = Created;
            FStressThreads.resize(size_t(Created));
            return false;
        }
    }
    return true;
}

bool TfmMain::PumpWhileBusy(int Row, Integer Number)
{
    const DWORD Now = GetTickCount();
    if (Now - FLastPumpTick <= 100)
        return true;
    if (Number != FLastShowedThreadNumber && Now - FLastShowTick > 175) {
        ShowThreadNumber(Row, Number);
        FLastShowTick = Now;
    }
    ProcessMessages();
    if (ApplicationTerminated() || !FIsRunEmulation.load(std::memory_order_relaxed))
        return false;
    FLastPumpTick = Now;
    return true;
}

void TfmMain::ShowThreadNumber(int Row, Integer Number)
{
    ShowState(FormatMes(Row, Thousands(Number)));
    FLastShowedThreadNumber = Number;
}

void TfmMain::ShowThreadNumberIfChanged(int Row, Integer Number)
{
    if (Number != FLastShowedThreadNumber)
        ShowThreadNumber(Row, Number);
}

void TfmMain::ResumeStressThreads(bool &Continue)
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
    if (FReleasedCount > Before && size_t(FReleasedCount) == FStressThreads.size())
        ShowState(GetMes(5));
}

void TfmMain::WaitStress(DWORD StartTick, DWORD TimeMs, bool Continue)
{
    FLastPumpTick = FLastShowTick = GetTickCount();
    FReleasedCount = 0;
    FLastShowedThreadNumber = -1;
    ResumeStressThreads(Continue);
    if (size_t(FReleasedCount) < FStressThreads.size())
        ShowState(FormatMes(10, Thousands(FReleasedCount)));
    DWORD LastSecond = GetTickCount();
    while (Continue && !ApplicationTerminated()) {
        ResumeStressThreads(Continue);
        Sleep(10);
        ProcessMessages();
        const DWORD Now = GetTickCount();
        const DWORD Elapsed = Now - StartTick;
        if (Elapsed >= TimeMs || ApplicationTerminated() || !FIsRunEmulation.load(std::memory_order_relaxed))
            break;
        if (Now - LastSecond > 1000) {
            pbTime->setValue(int(Elapsed / 1000));
            TaskbarSetProgress(this, Elapsed, TimeMs);
            const uint64_t Percent = std::min<uint64_t>(uint64_t(Elapsed) * 100 / TimeMs, 100);
            setWindowIconText(QString::number(Percent) + QLatin1Char('%'));
            ShowThreadNumberIfChanged(10, FReleasedCount);
            LastSecond = GetTickCount();
        }
        if (Now - FUP.dtPrevPercent >= 1000)
            SampleUsage(FUP);
    }
}

void TfmMain::StopStressThreads(Integer FromIndex)
{
    FInStopPoll = true;
    Integer Left = FRealThreadsCount;
    ShowState(FormatMes(11, Thousands(Left)));
    for (size_t i = size_t(FromIndex); i < FStressThreads.size(); ++i)
        FStressThreads[i].Thread->Resume();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DWORD StopStart = GetTickCount();
    for (;;) {
        bool AnyAlive = false;
        for (TStressThreadDesc &Desc : FStressThreads) {
            if (!Desc.Handle)
                continue;
            DWORD Code = 0;
            if (GetExitCodeThread(Desc.Handle, &Code) && Code == STILL_ACTIVE)
                AnyAlive = true;
            else {
                CloseHandle(Desc.Handle);
                Desc.Handle = 0;
                --Left;
            }
            if (GetTickCount() - StopStart > 1000) {
                ProcessMessages();
                if (ApplicationTerminated()) {
                    QApplication::restoreOverrideCursor();
                    FInStopPoll = false;
                    return;
                }
            }
        }
        ShowState(FormatMes(11, Thousands(Left)));
        if (!AnyAlive)
            break;
        Sleep(50);
    }
    QApplication::restoreOverrideCursor();
    FStressThreads.clear();
    FInStopPoll = false;
}
