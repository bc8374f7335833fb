#pragma once
// The base of the library's worker threads: the platform thread plus a manual-reset suspend event that is
// signalled whenever the thread may run, and the remembered created-suspended flag.
#include "Thread.h"

#include <memory>
#include <utility>

class TZorThread : public TThread {
public:
    // A thread created suspended waits until its owner calls Resume. One created not suspended must be
    // made through CreateZorThread, which starts it once the whole constructor chain has finished; a
    // constructor cannot do that for its subclasses.
    explicit TZorThread(bool CreateSuspended, TThreadStack Stack = DefaultThreadStack);
    ~TZorThread() override;

    // Starts a thread created not suspended; CreateZorThread calls it.
    void AfterConstruction();
    // Signals the suspend event, then starts the thread. Starting a running thread again does nothing.
    void Resume();

protected:
    HANDLE FSuspendEvent = 0; // 0 when the event could not be made
    const bool FMyCreateSuspended;

private:
    // The event behind FSuspendEvent, signalled without a look-up in the handle table.
    std::shared_ptr<TEvent> FSuspendEventObject;
};

// Builds a thread of class T and runs its after-construction step: new T(args...) plus the start of a
// thread created not suspended. A thread that frees itself may be gone by the time this returns.
template <class T, class... Args>
T *CreateZorThread(Args &&...args)
{
    T *thread = new T(std::forward<Args>(args)...);
    thread->AfterConstruction();
    return thread;
}
