#include "Thread.h"

#include "SysUtils.h"

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <system_error>

// The end of a thread: set by the thread itself as its very last step, after a self-freeing thread has been
// destroyed, so whoever holds the handle learns of the end only once nothing of the object is left.
class TThreadEnd : public TWaitableObject {
public:
    std::atomic<DWORD> ExitCode{STILL_ACTIVE};
};

TThread::TThread(TThreadStack Stack) : FEnd(std::allocate_shared<TThreadEnd>(TThreadHeapAllocator<TThreadEnd>()))
{
    FHandle = RegisterHandle(FEnd);

    // Detached in every case: an owned thread is waited for through its end, a self-freeing one by nobody.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (Stack.Size != 0)
        pthread_attr_setstacksize(&attr, std::max<size_t>(Stack.Size, PTHREAD_STACK_MIN));
    if (!Stack.GuardPage)
        pthread_attr_setguardsize(&attr, 0);
    pthread_t id;
    const int error = pthread_create(&id, &attr, ThreadProc, this);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        CloseHandle(FHandle);
        throw EThread(QStringLiteral("Thread creation error: %1")
                          .arg(QString::fromStdString(std::generic_category().message(error))));
    }
}

TThread::~TThread()
{
    if (!FFreesItself) {
        uint32_t closed = gClosed;
        if (FGate.compare_exchange_strong(closed, gSkip, std::memory_order_release))
            FGate.notify_one();
        else
            Terminate();
        FEnd->Wait(INFINITE);
    }
    CloseHandle(FHandle);
}

void TThread::Resume()
{
    uint32_t closed = gClosed;
    if (FGate.compare_exchange_strong(closed, gRun, std::memory_order_release))
        FGate.notify_one();
}

DWORD TThread::WaitFor()
{
    FEnd->Wait(INFINITE);
    return FEnd->ExitCode.load();
}

void *TThread::ThreadProc(void *arg)
{
    TThread *self = static_cast<TThread *>(arg);
    const std::shared_ptr<TThreadEnd> end = self->FEnd;
    uint32_t gate;
    while ((gate = self->FGate.load(std::memory_order_acquire)) == gClosed)
        self->FGate.wait(gClosed, std::memory_order_acquire);
    if (gate == gRun) {
        try {
            self->Execute();
        } catch (...) {
            // A body's failure ends its thread and nothing else.
        }
        if (self->FreeOnTerminate) {
            self->FFreesItself = true;
            delete self;
        }
    }
    end->ExitCode.store(0);
    end->Set();
    return nullptr;
}

TThreadEndWatch::TThreadEndWatch(const TThread &Thread) : FEnd(Thread.FEnd) {}

bool TThreadEndWatch::GetExitCode(DWORD &Code) const
{
    if (!FEnd)
        return false;
    Code = FEnd->IsSet() ? FEnd->ExitCode.load() : STILL_ACTIVE;
    return true;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode)
{
    const std::shared_ptr<TThreadEnd> end = ObjectOfHandleAs<TThreadEnd>(thread);
    if (!end || !exitCode)
        return false;
    *exitCode = end->IsSet() ? end->ExitCode.load() : STILL_ACTIVE;
    return true;
}
