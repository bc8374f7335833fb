#include "zorUni_LibControls_TimerThread.h"

#include "WinTime.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace {

class TSystemClock : public TTimerClock {
public:
    DWORD TickCount() override { return GetTickCount(); }
    void Sleep(DWORD Milliseconds) override { ::Sleep(Milliseconds); }
};

std::mutex &DispatchLock()
{
    static std::mutex Lock;
    return Lock;
}

// The user-interface thread's receiver of finished shots. It is a child of the application object and goes
// with it; a worker posts to it only under DispatchLock, which its destructor takes too, so no post ever
// reaches an object that is being destroyed.
class TTimerDispatcher : public QObject {
public:
    ~TTimerDispatcher() override
    {
        const std::lock_guard Lock(DispatchLock());
        Current = nullptr;
    }
    static TTimerDispatcher *Current; // guarded by DispatchLock
};
TTimerDispatcher *TTimerDispatcher::Current = nullptr;

} // namespace

void EnsureDispatcher()
{
    const std::lock_guard Lock(DispatchLock());
    QCoreApplication *App = QCoreApplication::instance();
    if (TTimerDispatcher::Current || !App)
        return;
    auto *Dispatcher = new TTimerDispatcher;
    Dispatcher->moveToThread(App->thread());
    Dispatcher->setParent(App);
    TTimerDispatcher::Current = Dispatcher;
}

bool PostToUserInterface(std::function<void()> Call)
{
    const std::lock_guard Lock(DispatchLock());
    return TTimerDispatcher::Current &&
           QMetaObject::invokeMethod(TTimerDispatcher::Current, std::move(Call), Qt::QueuedConnection);
}

std::recursive_mutex &TimerThreadLock()
{
    static std::recursive_mutex Lock;
    return Lock;
}

TTimerThread::TTimerThread(DWORD iDelay, TProcOfObj iOnTimer, TNotifyEvent iOnTerminate, bool iIsCreateSuspended,
                           QObject *iHandleOnTimer, Integer iMesNumOnTimer, WPARAM iMesWParam,
                           std::shared_ptr<TTimerClock> iClock)
    : TZorThread(iIsCreateSuspended), FDelay(iDelay), FOutOnTerminate(std::move(iOnTerminate)),
      FOnTimer(std::move(iOnTimer)), FHasHandleOnTimer(iHandleOnTimer != nullptr), FHandleOnTimer(iHandleOnTimer),
      FMesNumOnTimer(iMesNumOnTimer), FMesWParam(iMesWParam),
      FClock(iClock ? std::move(iClock) : std::make_shared<TSystemClock>())
{
    EnsureDispatcher();
    if (QCoreApplication *App = QCoreApplication::instance()) {
        FUserInterfaceThread = App->thread();
        FQuitWatch = QObject::connect(App, &QCoreApplication::aboutToQuit,
                                      [this] { FApplicationQuitting.store(true, std::memory_order_relaxed); });
    }
}

TTimerThread::~TTimerThread()
{
    // Execute posted the end as its last step and may not have returned yet.
    WaitFor();
}

void TTimerThread::DisconnectTimer()
{
    FOnTimer = nullptr;
    FOutOnTerminate = nullptr;
    FMesNumOnTimer = 0;
    Terminate();
    // A shot that never ran would never end, and so never be freed.
    Resume();
}

void TTimerThread::DisconnectTimerAndWait()
{
    DisconnectTimer();
    // The end is only run on this (the user-interface) thread, so the object lives through the wait.
    WaitFor();
}

struct TTimerThread::TPostedEnd {
    TTimerThread *Shot;
    ~TPostedEnd()
    {
        // Thrown away unrun, as when the application object goes first: the shot ends without firing. Only
        // the user-interface thread ends shots; a post that failed leaves the shot alone.
        if (Shot && QThread::currentThread() == Shot->FUserInterfaceThread)
            Shot->Finish(false);
    }
};

bool TTimerThread::Stopping() const { return Terminated() || FApplicationQuitting.load(std::memory_order_relaxed); }

void TTimerThread::Execute()
{
    const DWORD Start = FClock->TickCount();
    while (!Stopping() && DWORD(FClock->TickCount() - Start) < FDelay)
        FClock->Sleep(1);
    const bool Fire = !Stopping();
    // Without an application object the shot cannot be delivered, nor freed safely: an owner may still hold
    // it, so it is left alone.
    auto End = std::make_shared<TPostedEnd>(TPostedEnd{this});
    PostToUserInterface([End = std::move(End), Fire] { std::exchange(End->Shot, nullptr)->Finish(Fire); });
}

void TTimerThread::Finish(bool Fire)
{
    QObject::disconnect(FQuitWatch);
    if (Fire)
        CallOnTimer();
    CallOutOnTerminate();
    delete this;
}

void TTimerThread::CallOnTimer()
{
    // The message arrives here, in the turn of the loop that the shot's end came to, and not in a later one: so
    // the end notification follows it, and an owner that disconnects before then gets neither. A disconnected
    // shot has the message number 0 and no method.
    const TProcOfObj OnTimer = FOnTimer; // a copy: the owner may disconnect from inside its own handler
    try {
        if (!FHasHandleOnTimer) {
            if (OnTimer)
                OnTimer();
        } else if (FHandleOnTimer && FMesNumOnTimer != 0) {
            SendMessage(FHandleOnTimer, UINT(FMesNumOnTimer), FMesWParam, 0);
        }
    } catch (...) {
        // Qt's event loop cannot carry an exception; the owner's failure ends with its handler.
    }
}

void TTimerThread::CallOutOnTerminate()
{
    const std::lock_guard Lock(TimerThreadLock());
    const TNotifyEvent OutOnTerminate = FOutOnTerminate;
    if (!OutOnTerminate)
        return;
    try {
        OutOnTerminate(this);
    } catch (...) {
        // As for the timer call; the lock is released all the same.
    }
}
