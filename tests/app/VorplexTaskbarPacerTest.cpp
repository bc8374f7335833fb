/*
 * Tests TTaskbarProgressPacer, which turns pause progress into percent callbacks and throttles
 * them. The fixture records each callback together with the fake clock Now, starting at 5000 ms.
 * Pause drives Update every 15 ms, as a pause timer would, and ends with one update at the full
 * total.
 */
#include "VorplexTaskbarPacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TSent {
    DWORD Tick;
    Integer Percent;
};

class TaskbarPacer : public testing::Test {
protected:
    std::vector<TSent> Sent;
    DWORD Now = 5000;
    TTaskbarProgressPacer Pacer{[this](Integer Completed, Integer Total) {
        // Completed is read as a percent, so the total passed on is always 100.
        ASSERT_EQ(Total, 100);
        Sent.push_back({Now, Completed});
    }};

    // A pause of Total ms, ticking every 15 ms as the pause timer does, and its last tick at the end.
    void Pause(DWORD Total)
    {
        for (DWORD Elapsed = 0; Elapsed < Total; Elapsed += 15, Now += 15)
            Pacer.Update(Elapsed, Total, Now);
        Pacer.Update(Total, Total, Now);
    }
};

TEST_F(TaskbarPacer, APauseSendsOnlyChangesAFewTimesASecondFromItsStartToItsEnd)
{
    Pause(3000);
    ASSERT_GE(Sent.size(), 2u);
    EXPECT_EQ(Sent.front().Percent, 0) << "the first value at once";
    EXPECT_EQ(Sent.front().Tick, 5000u);
    EXPECT_EQ(Sent.back().Percent, 100) << "the end at once";
    // Three seconds at no more than four sends a second, plus the immediate first and final
    // values, gives at most 14.
    EXPECT_LE(Sent.size(), 3u * 4 + 2);
    for (size_t i = 1; i < Sent.size(); ++i) {
        EXPECT_GT(Sent[i].Percent, Sent[i - 1].Percent);
        if (Sent[i].Percent < 100) {
            // The closing 100 may follow the previous send sooner than MinGapMs.
            EXPECT_GE(Sent[i].Tick - Sent[i - 1].Tick, TTaskbarProgressPacer::MinGapMs);
        }
    }
}

TEST_F(TaskbarPacer, AfterAResetTheNextPauseStartsAtOnceAndLongPausesDoNotOverflow)
{
    Pause(600);
    Pacer.Reset();
    Sent.clear();
    // With a total of 0xF0000000, the halfway value 0x78000000 times 100 does not fit in 32 bits.
    // The expected 50 therefore checks that the percent is found without that overflow.
    Pacer.Update(0, 0xF0000000u, Now);
    Pacer.Update(0x78000000u, 0xF0000000u, Now + 1000);
    ASSERT_EQ(Sent.size(), 2u);
    EXPECT_EQ(Sent[0].Percent, 0);
    EXPECT_EQ(Sent[1].Percent, 50);
    // A zero total sends nothing, even though time has passed.
    Pacer.Update(1, 0, Now + 5000); // no pause at all: nothing to show
    EXPECT_EQ(Sent.size(), 2u);
}

} // namespace
