#include "zorUni_LibControls_TimerThread.h"

#include "EventLoopWait.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// Moves one millisecond per sleep, so a delay of N takes exactly N sleeps and no real time. HoldAtSleep
// makes the thread stop inside its N-th sleep until Release, so a test can act while a shot is waiting.
class TFakeClock : public TTimerClock {
public:
    explicit TFakeClock(DWORD Start = 0) : FNow(Start) {}

    DWORD TickCount() override
    {
        const std::lock_guard Lock(FLock);
        return FNow;
    }
    void Sleep(DWORD Milliseconds) override
    {
        std::unique_lock Lock(FLock);
        FNow += Milliseconds;
        ++FSleeps;
        FChanged.notify_all();
        FChanged.wait(Lock, [this] { return FSleeps != FHoldAt || FReleased; });
    }

    void Advance(DWORD Milliseconds)
    {
        const std::lock_guard Lock(FLock);
        FNow += Milliseconds;
    }
    int Sleeps()
    {
        const std::lock_guard Lock(FLock);
        return FSleeps;
    }
    void HoldAtSleep(int N)
    {
        const std::lock_guard Lock(FLock);
        FHoldAt = N;
    }
    // False when the thread never got there (a guard against hanging, not a timing check).
    bool WaitUntilHeld()
    {
        std::unique_lock Lock(FLock);
        return FChanged.wait_for(Lock, std::chrono::seconds(10), [this] { return FSleeps == FHoldAt; });
    }
    void Release()
    {
        const std::lock_guard Lock(FLock);
        FReleased = true;
        FChanged.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    DWORD FNow;
    int FSleeps = 0;
    int FHoldAt = -1;
    bool FReleased = false;
};

// A window that notes every message it receives.
class TReceiver : public QObject {
public:
    explicit TReceiver(TLog &Log) : FLog(Log) {}
    bool event(QEvent *E) override
    {
        if (const TMessageEvent *M = AsMessage(E)) {
            FLog.push_back("msg " + std::to_string(M->Msg()) + " " + std::to_string(M->WParam) + " " +
                           std::to_string(M->LParam));
            return true;
        }
        return QObject::event(E);
    }

private:
    TLog &FLog;
};

constexpr Integer Msg = WM_USER + 5;

class TimerThreadTest : public testing::Test {
protected:
    // Each shot holds two handles (its thread and its suspend event) until it is freed.
    void SetUp() override { FHandlesBefore = OpenHandleCount(); }
    bool AllFreed()
    {
        return ProcessEventsUntil([this] { return OpenHandleCount() == FHandlesBefore; });
    }
    // Lets any delivery that is still coming arrive.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    TTimerThread *Shot(DWORD Delay, std::shared_ptr<TFakeClock> Clock, bool Suspended = false,
                       QObject *Window = nullptr, const std::string &Name = "")
    {
        return CreateZorThread<TTimerThread>(
            Delay,
            [this, Name] {
                FLog.push_back(Name + "timer");
                FOnUiThread = FOnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            },
            [this, Name](TTimerThread *Sender) {
                FLog.push_back(Name + "end");
                FEndSender = Sender;
            },
            Suspended, Window, Msg, WPARAM(77), std::move(Clock));
    }

    size_t FHandlesBefore = 0;
    TLog FLog;
    bool FOnUiThread = true;
    TTimerThread *FEndSender = nullptr;
};

TEST_F(TimerThreadTest, FiresOnceOnTheInterfaceThreadAfterTheFullDelayThenEndsAndFreesItself)
{
    struct Case {
        DWORD Start, Delay;
    };
    // A delay of 0 fires without sleeping; a tick count that wraps during the wait still waits it all.
    for (const Case C : {Case{0, 0}, Case{1000, 25}, Case{0xFFFFFFF0u, 25}}) {
        SCOPED_TRACE(C.Start);
        FLog.clear();
        auto Clock = std::make_shared<TFakeClock>(C.Start);
        TTimerThread *Thread = Shot(C.Delay, Clock);
        ASSERT_TRUE(ProcessEventsUntil([&] { return FLog.size() == 2; }));
        EXPECT_EQ(FLog, (TLog{"timer", "end"}));
        EXPECT_EQ(FEndSender, Thread);
        EXPECT_TRUE(FOnUiThread);
        EXPECT_EQ(Clock->Sleeps(), int(C.Delay));
        EXPECT_TRUE(AllFreed());
    }
}

TEST_F(TimerThreadTest, ASuspendedShotCountsItsDelayFromItsResume)
{
    auto Clock = std::make_shared<TFakeClock>();
    TTimerThread *Thread = Shot(10, Clock, true);
    Clock->Advance(1000);
    Settle();
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(Clock->Sleeps(), 0);
    Thread->Resume();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FLog.size() == 2; }));
    EXPECT_EQ(FLog, (TLog{"timer", "end"}));
    EXPECT_EQ(Clock->Sleeps(), 10);
    EXPECT_TRUE(AllFreed());
}

TEST_F(TimerThreadTest, AWindowGetsTheMessageWithLParamZeroAndTheMethodIsNotCalled)
{
    TLog Messages;
    TReceiver Window(Messages);
    Shot(3, std::make_shared<TFakeClock>(), false, &Window);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Messages.empty() && !FLog.empty(); }));
    EXPECT_TRUE(AllFreed());
    Settle();
    EXPECT_EQ(Messages, TLog{"msg " + std::to_string(Msg) + " 77 0"});
    EXPECT_EQ(FLog, TLog{"end"});
}

TEST_F(TimerThreadTest, AWindowGoneDuringTheWaitGetsNothingAndNoMethodStandsIn)
{
    TLog Messages;
    auto *Window = new TReceiver(Messages);
    auto Clock = std::make_shared<TFakeClock>();
    Clock->HoldAtSleep(1);
    Shot(5, Clock, false, Window);
    ASSERT_TRUE(Clock->WaitUntilHeld());
    delete Window;
    Clock->Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !FLog.empty(); }));
    EXPECT_TRUE(AllFreed());
    Settle();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(FLog, TLog{"end"});
}

TEST_F(TimerThreadTest, DisconnectingDuringTheWaitDeliversNothingAtAll)
{
    for (const bool WithWindow : {false, true}) {
        SCOPED_TRACE(WithWindow);
        FLog.clear();
        TLog Messages;
        TReceiver Window(Messages);
        auto Clock = std::make_shared<TFakeClock>();
        Clock->HoldAtSleep(2);
        TTimerThread *Thread = Shot(5, Clock, false, WithWindow ? &Window : nullptr);
        ASSERT_TRUE(Clock->WaitUntilHeld());
        {
            const std::lock_guard Lock(TimerThreadLock());
            Thread->DisconnectTimer();
        }
        Clock->Release();
        EXPECT_TRUE(AllFreed());
        Settle();
        EXPECT_TRUE(FLog.empty());
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(Clock->Sleeps(), 2); // it ended at once, without waiting out its delay
    }
}

TEST_F(TimerThreadTest, DisconnectingAfterTheDelayPassedStopsWhatHasNotBeenDeliveredYet)
{
    // The thread has ended and handed the shot to the interface thread, which has not run it yet; until it
    // has, the object is still there.
    TTimerThread *Thread = Shot(0, std::make_shared<TFakeClock>());
    ASSERT_EQ(WaitForSingleObject(Thread->Handle(), 10000), WAIT_OBJECT_0);
    Thread->DisconnectTimer();
    EXPECT_TRUE(AllFreed());
    Settle();
    EXPECT_TRUE(FLog.empty());
}

TEST_F(TimerThreadTest, DisconnectingANeverStartedShotStillFreesIt)
{
    TTimerThread *Thread = Shot(0, std::make_shared<TFakeClock>(), true);
    Thread->DisconnectTimer();
    EXPECT_TRUE(AllFreed());
    Settle();
    EXPECT_TRUE(FLog.empty());
}

TEST_F(TimerThreadTest, TheApplicationQuittingDuringTheWaitEndsTheShotWithoutFiring)
{
    for (const bool WithWindow : {false, true}) {
        SCOPED_TRACE(WithWindow);
        FLog.clear();
        TLog Messages;
        TReceiver Window(Messages);
        auto Clock = std::make_shared<TFakeClock>();
        Clock->HoldAtSleep(1);
        Shot(1000, Clock, false, WithWindow ? &Window : nullptr);
        ASSERT_TRUE(Clock->WaitUntilHeld());
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        Clock->Release();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !FLog.empty(); }));
        EXPECT_TRUE(AllFreed());
        Settle();
        EXPECT_EQ(FLog, TLog{"end"});
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(Clock->Sleeps(), 1);
    }

    // Only the shots that were waiting saw the quit: the next one fires.
    FLog.clear();
    Shot(2, std::make_shared<TFakeClock>());
    ASSERT_TRUE(ProcessEventsUntil([&] { return FLog.size() == 2; }));
    EXPECT_EQ(FLog, (TLog{"timer", "end"}));
    EXPECT_TRUE(AllFreed());
}

TEST_F(TimerThreadTest, AnExceptionFromTheTimerCallStillLetsTheShotEnd)
{
    CreateZorThread<TTimerThread>(
        0, [] { throw Exception("owner failed"); }, [this](TTimerThread *) { FLog.push_back("end"); }, false, nullptr,
        0, 0, std::make_shared<TFakeClock>());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !FLog.empty(); }));
    EXPECT_TRUE(AllFreed());
    // The lock was released: another thread can take it.
    bool Taken = false;
    std::thread Other([&] {
        Taken = TimerThreadLock().try_lock();
        if (Taken)
            TimerThreadLock().unlock();
    });
    Other.join();
    EXPECT_TRUE(Taken);
}

// An owner as the tab control, the drop-down panel and the ribbon are: one reference to its pending shot,
// cancelled under TimerThreadLock before a new one starts and cleared by the end notification. With ByMessage it
// is the shot's window, as the ribbon is.
class TShotOwner : public QObject {
public:
    explicit TShotOwner(TLog &Log) : FLog(Log) {}

    void Start(const std::string &Name, DWORD Delay, std::shared_ptr<TTimerClock> Clock, bool ByMessage = false)
    {
        Cancel();
        FName = Name;
        FTimerThread = CreateZorThread<TTimerThread>(
            Delay, [this] { Fired(" timer"); },
            [this, Name](TTimerThread *Sender) {
                FLog.push_back(Name + " end");
                EXPECT_EQ(Sender, FTimerThread);
                FTimerThread = nullptr;
                if (OnEnd)
                    OnEnd();
            },
            false, ByMessage ? this : nullptr, Msg, 0, std::move(Clock));
    }
    bool event(QEvent *E) override
    {
        if (!AsMessage(E))
            return QObject::event(E);
        Fired(" msg");
        return true;
    }
    void Cancel()
    {
        const std::lock_guard Lock(TimerThreadLock());
        if (FTimerThread) {
            FTimerThread->DisconnectTimer();
            FTimerThread = nullptr;
        }
    }

    TTimerThread *FTimerThread = nullptr;
    std::function<void()> OnTimer, OnEnd;

private:
    void Fired(const char *How)
    {
        FLog.push_back(FName + How);
        if (OnTimer)
            OnTimer();
    }

    TLog &FLog;
    std::string FName;
};

TEST_F(TimerThreadTest, ANewShotCancelsThePendingOne)
{
    TShotOwner Owner(FLog);
    auto Held = std::make_shared<TFakeClock>();
    Held->HoldAtSleep(1);
    Owner.Start("first", 100, Held);
    ASSERT_TRUE(Held->WaitUntilHeld());
    Owner.Start("second", 3, std::make_shared<TFakeClock>());
    Held->Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Owner.FTimerThread == nullptr; }));
    EXPECT_TRUE(AllFreed());
    Settle();
    EXPECT_EQ(FLog, (TLog{"second timer", "second end"}));
}

// The message or the call comes while the owner still holds its shot, and the end after it: an owner that cancels
// there gets no end, and one that heard the end gets nothing more.
TEST_F(TimerThreadTest, TheShotArrivesWhileItsOwnerHoldsItAndTheEndComesAfter)
{
    struct Case {
        const char *Name;
        bool ByMessage, CancelThere;
        TLog Log;
    };
    const Case Cases[] = {
        {"the call", false, false, {"shot timer", "shot end"}},
        {"the message", true, false, {"shot msg", "shot end"}},
        {"the call, cancelled there", false, true, {"shot timer"}},
        {"the message, cancelled there", true, true, {"shot msg"}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        FLog.clear();
        TShotOwner Owner(FLog);
        bool Held = false;
        Owner.OnTimer = [&] {
            Held = Owner.FTimerThread != nullptr;
            if (C.CancelThere)
                Owner.Cancel();
        };
        Owner.Start("shot", 0, std::make_shared<TFakeClock>(), C.ByMessage);
        ASSERT_TRUE(ProcessEventsUntil([&] { return FLog.size() >= C.Log.size(); }));
        EXPECT_TRUE(AllFreed());
        Settle();
        EXPECT_EQ(FLog, C.Log);
        EXPECT_TRUE(Held) << "the owner had let go of its shot";
        EXPECT_EQ(Owner.FTimerThread, nullptr);
    }
}

TEST_F(TimerThreadTest, AnEndNotificationMayStartAndCancelShotsUnderTheSameLock)
{
    // Each end starts the next step, as the tab scroll buttons do; the start cancels under the lock that the
    // end notification already holds.
    TShotOwner Owner(FLog);
    int Steps = 0;
    Owner.OnEnd = [&] {
        if (++Steps < 3)
            Owner.Start("step" + std::to_string(Steps), 1, std::make_shared<TFakeClock>());
        else
            Owner.Cancel(); // nothing pending: a cancel that finds no reference does nothing
    };
    Owner.Start("step0", 1, std::make_shared<TFakeClock>());
    ASSERT_TRUE(ProcessEventsUntil([&] { return Steps == 3; }));
    EXPECT_TRUE(AllFreed());
    EXPECT_EQ(FLog, (TLog{"step0 timer", "step0 end", "step1 timer", "step1 end", "step2 timer", "step2 end"}));
}

} // namespace
