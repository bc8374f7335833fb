/*
 * Tests the event-handle functions declared in WinHandle.h: manual-reset events that are created,
 * set, reset, waited on, duplicated and closed. Only unnamed manual-reset events with no
 * attributes are accepted, and the other kinds give a null handle. Calls on closed or unknown
 * handles fail without side effects, and OpenHandleCount is compared before and after a test to
 * show that no handle leaks.
 */
#include "WinHandle.h"

#include <gtest/gtest.h>
#include <thread>

TEST(WinHandle, EventStartsInItsInitialStateAndFollowsSetAndReset)
{
    // Runs once with the event starting unsignalled and once with it starting signalled.
    for (const BOOL initial : {false, true}) {
        const HANDLE event = CreateEventW(nullptr, true, initial, nullptr);
        ASSERT_NE(event, 0);
        EXPECT_EQ(WaitForSingleObject(event, 0), initial ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_TRUE(SetEvent(event));
        // Manual reset: the wait does not consume the signal.
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(WinHandle, UnsupportedEventKindsGiveNoHandle)
{
    // Any non-null attributes pointer is refused, whatever it points to.
    const int attributes = 0;
    EXPECT_EQ(CreateEventW(nullptr, false, false, nullptr), 0); // auto-reset
    EXPECT_EQ(CreateEventW(&attributes, true, false, nullptr), 0);
    EXPECT_EQ(CreateEventW(nullptr, true, false, L"name"), 0);
}

TEST(WinHandle, ClosedOrUnknownHandlesAreRefused)
{
    // The count is taken first, so refused calls can be shown to open nothing.
    const size_t before = OpenHandleCount();
    const HANDLE event = CreateEventW(nullptr, true, false, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    // Checks a handle closed just before, the null value, -1 and a small number that was never
    // issued.
    for (const HANDLE handle : {event, HANDLE(0), HANDLE(-1), HANDLE(3)}) {
        SCOPED_TRACE(handle);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_FALSE(SetEvent(handle));
        EXPECT_FALSE(ResetEvent(handle));
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        HANDLE copy = 0;
        EXPECT_FALSE(DuplicateHandle(handle, &copy));
    }
    EXPECT_EQ(OpenHandleCount(), before);
}

TEST(WinHandle, DuplicateKeepsTheObjectAfterTheOriginalIsClosed)
{
    const size_t before = OpenHandleCount();
    const HANDLE event = CreateEventW(nullptr, true, false, nullptr);
    HANDLE copy = 0;
    ASSERT_TRUE(DuplicateHandle(event, &copy));
    // The copy is a new handle value that names the same event.
    EXPECT_NE(copy, event);
    // Closing the original leaves the event reachable through the copy.
    ASSERT_TRUE(CloseHandle(event));
    EXPECT_TRUE(SetEvent(copy));
    EXPECT_EQ(WaitForSingleObject(copy, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(copy));
    EXPECT_EQ(OpenHandleCount(), before);
}

TEST(WinHandle, WaitReturnsWhenAnotherThreadSetsTheEvent)
{
    const HANDLE event = CreateEventW(nullptr, true, false, nullptr);
    // The thread may set the event before or after the wait begins; a manual-reset event stays
    // signalled, so the wait returns either way.
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(event);
}
