#include "WinTime.h"
#include "zorClasses_Thread.h"

#include <gtest/gtest.h>

namespace {

// Records what the body saw: whether the subclass's own constructor had finished when the body began.
class TRecordingThread : public TZorThread {
public:
    // The owner's handle is taken here, while the thread cannot have ended yet.
    TRecordingThread(bool createSuspended, std::atomic<int> &runs, std::atomic<bool> &sawBuilt, HANDLE &handle)
        : TZorThread(createSuspended), FRuns(runs), FSawBuilt(sawBuilt)
    {
        FreeOnTerminate = true;
        DuplicateHandle(Handle(), &handle);
        Sleep(20); // a slow subclass constructor: the body must not start before it ends
        FBuilt = true;
    }
    HANDLE SuspendEvent() const { return FSuspendEvent; }

protected:
    void Execute() override
    {
        FSawBuilt = FBuilt;
        ++FRuns;
    }

private:
    std::atomic<int> &FRuns;
    std::atomic<bool> &FSawBuilt;
    bool FBuilt = false;
};

bool WaitUntilEnded(HANDLE handle)
{
    for (int i = 0; i < 10000; ++i) {
        if (WaitForSingleObject(handle, 1) == WAIT_OBJECT_0)
            return true;
    }
    return false;
}

} // namespace

TEST(ZorThread, SuspendedThreadWaitsForResumeWhichSignalsTheEvent)
{
    const size_t handlesBefore = OpenHandleCount();
    std::atomic<int> runs{0};
    std::atomic<bool> sawBuilt{false};
    HANDLE handle = 0, event = 0;
    auto *thread = CreateZorThread<TRecordingThread>(true, runs, sawBuilt, handle);
    ASSERT_TRUE(DuplicateHandle(thread->SuspendEvent(), &event));
    Sleep(20);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    thread->Resume();
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(WaitUntilEnded(handle)); // the thread has freed itself, and its event handle with it
    EXPECT_EQ(runs.load(), 1);
    CloseHandle(handle);
    CloseHandle(event);
    EXPECT_EQ(OpenHandleCount(), handlesBefore);
}

TEST(ZorThread, NotSuspendedThreadStartsOnceTheWholeConstructionHasFinished)
{
    std::atomic<int> runs{0};
    std::atomic<bool> sawBuilt{false};
    HANDLE handle = 0;
    CreateZorThread<TRecordingThread>(false, runs, sawBuilt, handle); // may be gone already
    ASSERT_TRUE(WaitUntilEnded(handle));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(sawBuilt.load());
    CloseHandle(handle);
}

TEST(ZorThread, NotSuspendedThreadHasItsEventSignalled)
{
    std::atomic<int> runs{0};
    std::atomic<bool> sawBuilt{false};
    HANDLE handle = 0;
    // Built without the after-construction step, so it stays at the gate and can be examined.
    auto *thread = new TRecordingThread(false, runs, sawBuilt, handle);
    EXPECT_EQ(WaitForSingleObject(thread->SuspendEvent(), 0), WAIT_OBJECT_0);
    delete thread; // never started: ends without running its body
    EXPECT_EQ(runs.load(), 0);
    CloseHandle(handle);
}
