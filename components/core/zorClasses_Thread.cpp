/*
 * Builds the thread with its suspend event signalled at once unless it was created suspended, and
 * registers that event as a handle. Starting is left to AfterConstruction, and Resume signals the
 * event before it starts the thread.
 */
#include "zorClasses_Thread.h"

#include "ThreadHeap.h"

TZorThread::TZorThread(bool CreateSuspended, TThreadStack Stack)
    : TThread(Stack), FMyCreateSuspended(CreateSuspended),
      FSuspendEventObject(std::allocate_shared<TEvent>(TThreadHeapAllocator<TEvent>()))
{
    // A manual-reset event, unnamed, signalled when the thread may run at once.
    if (!CreateSuspended)
        FSuspendEventObject->Set();
    FSuspendEvent = RegisterHandle(FSuspendEventObject);
}

TZorThread::~TZorThread() { CloseHandle(FSuspendEvent); }

void TZorThread::AfterConstruction()
{
    if (!FMyCreateSuspended)
        Resume();
}

void TZorThread::Resume()
{
    FSuspendEventObject->Set();
    TThread::Resume();
}
