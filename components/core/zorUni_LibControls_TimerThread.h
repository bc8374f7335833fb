#pragma once
// A one-shot delay on a thread of its own: after a number of milliseconds it posts a message to a window or
// calls its owner back, tells the owner that it has ended, and frees itself.
//
// Everything the owner sees happens on the user-interface thread (the application object's), in this order:
// the message or the call, then the end notification; the object is freed there right after its end. So an
// owner's reference stays valid until the end notification has run, or until the owner disconnects.
// Create, Resume and DisconnectTimer belong to that thread too; without an application object nothing is
// delivered.
//
// Owners keep one reference to their pending shot. To cancel it: hold TimerThreadLock; when the reference is
// set, call DisconnectTimer and clear it. The end notification clears the same reference. A new shot first
// cancels the pending one.
#include "WinMessages.h"
#include "WinTypes.h"
#include "zorClasses_Thread.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QThread;

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Held by owners while they cancel a shot and clear their reference, and while an end notification runs.
// Recursive: an end notification may start the owner's next shot, which cancels under the same lock.
std::recursive_mutex &TimerThreadLock();

// Calls that worker threads hand to the user-interface thread. EnsureDispatcher makes the receiver; call it
// on that thread while the application object exists. PostToUserInterface queues Call there from any
// thread; false when there is no application object (any more) to run it.
void EnsureDispatcher();
bool PostToUserInterface(std::function<void()> Call);

// Where the wait reads the time: the system's tick count and sleep unless a shot is given another.
class TTimerClock {
public:
    virtual ~TTimerClock() = default;
    virtual DWORD TickCount() = 0; // milliseconds, wrapping at 2^32
    virtual void Sleep(DWORD Milliseconds) = 0;
};

class TTimerThread : public TZorThread {
public:
    using TProcOfObj = std::function<void()>;
    using TNotifyEvent = std::function<void(TTimerThread *Sender)>;

    // When the delay has passed: with a window iHandleOnTimer (any QObject of the user-interface thread),
    // message iMesNumOnTimer arrives at it through the event loop with wParam iMesWParam and lParam 0, and
    // iOnTimer is not called; a window that is gone by then gets nothing. Without one, iOnTimer is called.
    // Then iOnTerminate gets the end, with this thread as Sender. A shot not created suspended is made with
    // CreateZorThread; one created suspended starts counting when its owner calls Resume.
    TTimerThread(DWORD iDelay, TProcOfObj iOnTimer, TNotifyEvent iOnTerminate, bool iIsCreateSuspended,
                 QObject *iHandleOnTimer, Integer iMesNumOnTimer, WPARAM iMesWParam,
                 std::shared_ptr<TTimerClock> iClock = nullptr);

    // Cancels the shot: no message, no call and no end notification follow, also when the delay has just
    // passed. The thread ends and frees itself (one never started is started for that); the owner must not
    // touch the object afterwards.
    void DisconnectTimer();
    // DisconnectTimer, then waits until the thread has handed its end to the user-interface thread: for an
    // owner that is going away, so that no shot of its own outlives it on a thread.
    void DisconnectTimerAndWait();

protected:
    void Execute() override;

private:
    ~TTimerThread() override;
    bool Stopping() const;
    // On the user-interface thread, once Execute has returned: delivers the shot unless it was stopped,
    // then the end, then frees the object.
    void Finish(bool Fire);
    void CallOnTimer(); // the message or the method
    void CallOutOnTerminate();
    // The posted end; when the call is thrown away unrun (the application object goes first), it frees the
    // shot all the same.
    struct TPostedEnd;

    const DWORD FDelay;
    TNotifyEvent FOutOnTerminate;
    TProcOfObj FOnTimer;
    const bool FHasHandleOnTimer;
    const QPointer<QObject> FHandleOnTimer; // read on the user-interface thread only
    Integer FMesNumOnTimer;
    const WPARAM FMesWParam;
    const std::shared_ptr<TTimerClock> FClock;
    std::atomic<bool> FApplicationQuitting{false};
    QMetaObject::Connection FQuitWatch;
    QThread *FUserInterfaceThread = nullptr;
};
