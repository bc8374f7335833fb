/*
 * Checks that GetTickCount, as WinTime provides it, advances by about the time Sleep waits.
 */
#include "WinTime.h"

#include <gtest/gtest.h>

TEST(WinTime, TickCountAdvancesBySleep)
{
    const DWORD before = GetTickCount();
    Sleep(30);
    const DWORD elapsed = GetTickCount() - before; // unsigned difference survives a wrap
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 2000u);
}
