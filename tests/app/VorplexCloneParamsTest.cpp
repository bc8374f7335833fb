/*
 * Tests how the eleven command-line values a cloned window starts with are read and written.
 * ReadCloneParams takes the list only when it has exactly that many entries. It then puts a
 * default in place of each unreadable number, clamps the list indexes, the thread count and the
 * position into the given limits, and treats a switch as on only for the text 1. FormatCloneParams
 * writes the values back as plain decimals, and a round trip and a random test check the two
 * together.
 */
#include "VorplexMain_CloneParams.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Lists of 7, 6 and 7 items, as in the main window; a second monitor right of a first one of 1920 x 1080.
TCloneLimits Limits()
{
    // With these limits a position ranges over 1920 to 3195 and 100 to 1119, five less than the
    // far edges, so 3200 reads as 3195.
    TCloneLimits L;
    L.PriorityCount = 7;
    L.PriorClassCount = 6;
    L.StyleCount = 7;
    L.ThreadsMax = 100000;
    L.Monitor = Rect(1920, 100, 3200, 1124);
    return L;
}

QStringList Args(const char *Text)
{
    // This splits on each single blank, so two blanks in a row, or one at the end, give an empty
    // argument.
    return QString::fromUtf8(Text).split(u' ');
}

TCloneParams Params(Integer Pause, Integer Time, Integer Priority, Integer PriorClass, Integer Style, Integer Threads,
                    bool Compact, bool AutoPin, bool Pin, Integer X, Integer Y)
{
    return {Pause, Time, Priority, PriorClass, Style, Threads, Compact, AutoPin, Pin, X, Y};
}

struct ReadCase {
    const char *Name;
    const char *Line;
    TCloneParams Expected;
};

void PrintTo(const ReadCase &C, std::ostream *Out) { *Out << C.Name << ": " << C.Line; }

class ReadCloneParamsTest : public testing::TestWithParam<ReadCase> {};

// Pause and time have no range, so NegativesKeptOrClamped keeps -5 and the smallest Integer while
// the list indexes rise to 0 and the threads to 1. A plus sign is accepted for numbers, as
// OnlyPlainDecimals reads +7, yet SwitchesOnlyWhenOne turns both +1 and 01 off.
TEST_P(ReadCloneParamsTest, ReadsDefaultsAndRanges)
{
    // Every field starts at -9 or true, so a match with Expected shows that the reader wrote each
    // field rather than keeping it.
    TCloneParams P = Params(-9, -9, -9, -9, -9, -9, true, true, true, -9, -9);
    ASSERT_TRUE(ReadCloneParams(Args(GetParam().Line), Limits(), P));
    EXPECT_EQ(P, GetParam().Expected);
}

// Traced from UnreadableAndTooLarge: x and y fall back to 3 and 20, each 99 becomes its list's
// last index (6, 5, 6), 0 threads becomes 1, yes leaves the switch off, and 0,0 moves to the
// corner 1920,100. In PastThirtyTwoBits, -4294967295 would wrap to 1 in 32 bits, yet the default 3
// is expected, and 99999999999 threads gives the default 1 rather than the clamp 100000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCloneParamsTest,
    testing::Values(
        ReadCase{"InRange", "3 20 5 3 0 1 1 1 0 2000 200", Params(3, 20, 5, 3, 0, 1, true, true, false, 2000, 200)},
        ReadCase{"UnreadableAndTooLarge", "x y 99 99 99 0 yes 1 1 0 0",
                 Params(3, 20, 6, 5, 6, 1, false, true, true, 1920, 100)},
        ReadCase{"BeforeTheMonitorsEdges", "3 20 5 3 0 1 1 1 0 -50 -50",
                 Params(3, 20, 5, 3, 0, 1, true, true, false, 1920, 100)},
        ReadCase{"PastTheMonitorsFarEdges", "3 20 5 3 0 1 0 0 0 3200 1124",
                 Params(3, 20, 5, 3, 0, 1, false, false, false, 3195, 1119)},
        ReadCase{"FarEdgesLessFive", "3 20 5 3 0 1 0 0 0 3195 1119",
                 Params(3, 20, 5, 3, 0, 1, false, false, false, 3195, 1119)},
        ReadCase{"TooManyThreads", "3 20 5 3 0 250000 0 0 0 2000 200",
                 Params(3, 20, 5, 3, 0, 100000, false, false, false, 2000, 200)},
        ReadCase{"NegativesKeptOrClamped", "-5 -2147483648 -2 -1 -7 -4 0 0 0 2000 200",
                 Params(-5, std::numeric_limits<Integer>::min(), 0, 0, 0, 1, false, false, false, 2000, 200)},
        ReadCase{"ListEnds", "0 2147483647 6 5 6 100000 0 0 0 2000 200",
                 Params(0, std::numeric_limits<Integer>::max(), 6, 5, 6, 100000, false, false, false, 2000, 200)},
        ReadCase{"PastThirtyTwoBits", "2147483648 -2147483649 4294967301 -4294967295 1 99999999999 0 0 0 2000 200",
                 Params(3, 20, 5, 3, 1, 1, false, false, false, 2000, 200)},
        ReadCase{"OnlyPlainDecimals", "+7 0x10 1e3 4.0 ٣ 12a 0 0 0 2000 200",
                 Params(7, 20, 5, 3, 0, 1, false, false, false, 2000, 200)},
        ReadCase{"SwitchesOnlyWhenOne", "3 20 5 3 0 1 01 +1 true 2000 200",
                 Params(3, 20, 5, 3, 0, 1, false, false, false, 2000, 200)},
        ReadCase{"EmptyArguments", "3 20 5 3 0 1 1 1 1  ", Params(3, 20, 5, 3, 0, 1, true, true, true, 1920, 100)}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.Name); });

// Ten, twelve, one and no arguments are each refused, and the values passed in stay exactly as
// they were.
TEST(ReadCloneParams, AnyOtherCountLeavesTheValuesAlone)
{
    const TCloneParams Before = Params(1, 2, 3, 4, 5, 6, true, false, true, 7, 8);
    for (const char *Line : {"3 20 5 3 0 1 1 1 0 147", "3 20 5 3 0 1 1 1 0 147 248 1", "3"}) {
        TCloneParams P = Before;
        EXPECT_FALSE(ReadCloneParams(Args(Line), Limits(), P)) << Line;
        EXPECT_EQ(P, Before) << Line;
    }
    TCloneParams P = Before;
    EXPECT_FALSE(ReadCloneParams({}, Limits(), P));
    EXPECT_EQ(P, Before);
}

TEST(ReadCloneParams, BlankInsideAnArgumentMakesItUnreadable)
{
    QStringList A = Args("3 20 5 3 0 1 1 1 0 2000 200");
    // Nothing is trimmed: a blank before or after the digits makes the number fall back to its
    // default (3 for the pause, 1 for the threads) and makes the switch read as off.
    A[0] = QStringLiteral(" 8");
    A[5] = QStringLiteral("8 ");
    A[6] = QStringLiteral("1 ");
    TCloneParams P;
    ASSERT_TRUE(ReadCloneParams(A, Limits(), P));
    EXPECT_EQ(P, Params(3, 20, 5, 3, 0, 1, false, true, false, 2000, 200));
}

TEST(ReadCloneParams, ListsWithoutItemsSelectNothing)
{
    TCloneLimits L = Limits();
    // The upper bound is the count less one and it wins over the lower bound, so an empty priority
    // list turns 5 into -1, and a list of one turns 4 into 0.
    L.PriorityCount = 0;
    L.StyleCount = 1;
    TCloneParams P;
    ASSERT_TRUE(ReadCloneParams(Args("3 20 5 3 4 1 0 0 0 2000 200"), L, P));
    EXPECT_EQ(P.Priority, -1);
    EXPECT_EQ(P.Style, 0);
}

TEST(FormatCloneParams, ElevenPlainDecimalsInOrder)
{
    // Switches are written as 1 or 0, and the numbers are written as given, since no limits are
    // passed in; -1200 stays -1200.
    EXPECT_EQ(FormatCloneParams(Params(3, 20, 5, 3, 0, 1, true, true, false, 147, 248)),
              Args("3 20 5 3 0 1 1 1 0 147 248"));
    EXPECT_EQ(FormatCloneParams(Params(-1, std::numeric_limits<Integer>::min(), 0, 5, 6, 100000, false, true, true,
                                       -1200, -8)),
              Args("-1 -2147483648 0 5 6 100000 0 1 1 -1200 -8"));
}

TEST(FormatCloneParams, WhatIsWrittenReadsBackTheSame)
{
    // Every case lies inside Limits(), so the reader has nothing to clamp and each case reads back
    // equal.
    const TCloneParams Cases[] = {
        Params(3, 20, 5, 3, 0, 1, true, true, false, 2000, 200),
        Params(0, 0, 0, 0, 0, 1, false, false, false, 1920, 100),
        Params(-7, std::numeric_limits<Integer>::max(), 6, 5, 6, 100000, true, false, true, 3195, 1119),
        Params(std::numeric_limits<Integer>::min(), -1, 2, 1, 3, 77777, false, true, true, 2500, 600),
    };
    for (const TCloneParams &Written : Cases) {
        TCloneParams Read;
        ASSERT_TRUE(ReadCloneParams(FormatCloneParams(Written), Limits(), Read));
        EXPECT_EQ(Read, Written);
    }
}

// Every command line that reads at all gives values inside their ranges, and switches that are on only for "1".
void ExpectWithinLimits(const QStringList &A, const TCloneLimits &L, const TCloneParams &P)
{
    // These bounds hold only for counts above zero, as in Limits(); an empty list would give -1.
    EXPECT_TRUE(P.Priority >= 0 && P.Priority < L.PriorityCount);
    EXPECT_TRUE(P.PriorClass >= 0 && P.PriorClass < L.PriorClassCount);
    EXPECT_TRUE(P.Style >= 0 && P.Style < L.StyleCount);
    EXPECT_TRUE(P.Threads >= 1 && P.Threads <= L.ThreadsMax);
    EXPECT_EQ(P.Compact, A[6] == u"1");
    EXPECT_EQ(P.AutoPin, A[7] == u"1");
    EXPECT_EQ(P.Pin, A[8] == u"1");
    EXPECT_TRUE(P.X >= L.Monitor.Left && P.X <= L.Monitor.Right - 5);
    EXPECT_TRUE(P.Y >= L.Monitor.Top && P.Y <= L.Monitor.Bottom - 5);
}

TEST(ReadCloneParams, RandomAndTruncatedCommandLines)
{
    // A fixed seed makes every run draw the same command lines.
    std::mt19937 rng(20260315);
    // Digits, signs and other characters, among them lone surrogates.
    const char16_t Alphabet[] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'-', u'+', u' ',
                                 u'x', u'.', u'\t', u'"', u'\\', 0x0663, 0xD800, 0xDC00, 0xFFFF};
    // Pick(n) draws from 0 to n-1, so an argument holds up to 13 characters and an even round up
    // to 13 arguments.
    const auto Pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const auto RandomArg = [&] {
        QString s;
        const size_t len = Pick(14);
        for (size_t i = 0; i < len; ++i)
            s += QChar(Alphabet[Pick(std::size(Alphabet))]);
        return s;
    };
    const TCloneLimits L = Limits();
    const QStringList Valid = FormatCloneParams(Params(4, 30, 2, 1, 3, 500, true, false, true, 2100, 300));
    for (int round = 0; round < 4000; ++round) {
        QStringList A;
        if (round % 2 == 0) {
            const size_t count = Pick(14);
            for (size_t i = 0; i < count; ++i)
                A << RandomArg();
        } else {
            // A valid command line with its arguments cut, swapped for random ones, or dropped.
            A = Valid;
            // Cutting keeps anywhere from none to all of an argument's characters, and mid keeps
            // the first 0 to 11 arguments, so a line of full length can also be drawn.
            const size_t at = Pick(A.size());
            switch (Pick(3)) {
            case 0: A[at].truncate(qsizetype(Pick(size_t(A[at].size()) + 1))); break;
            case 1: A[at] = RandomArg(); break;
            default: A = A.mid(0, qsizetype(Pick(A.size() + 1))); break;
            }
        }
        TCloneParams P;
        const bool Read = ReadCloneParams(A, L, P);
        // Reading succeeds exactly when the count is right, whatever the arguments hold, and only
        // then are the values checked against the limits.
        ASSERT_EQ(Read, A.size() == CloneParamsCount) << A.join(u'|').toStdString();
        if (Read)
            ExpectWithinLimits(A, L, P);
    }
}

} // namespace
