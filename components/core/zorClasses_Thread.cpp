#include "zorClasses_Thread.h"

TZorThread::TZorThread(bool CreateSuspended, TThreadStack Stack)
    : TThread(Stack),
      FSuspendEvent(CreateEventW(nullptr, true, !CreateSuspended, nullptr)),
      FMyCreateSuspended(CreateSuspended)
{
}

TZorThread::~TZorThread()
{
    CloseHandle(FSuspendEvent);
}

void TZorThread::AfterConstruction()
{
    if (!FMyCreateSuspended)
        Resume();
}

void TZorThread::Resume()
{
    SetEvent(FSuspendEvent);
    TThread::Resume();
}
