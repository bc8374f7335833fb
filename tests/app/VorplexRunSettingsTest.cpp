/*
 * Tests the conversions of run settings and the number edits. ReadCloneParams takes a clone
 * command line of exactly CloneParamsCount arguments in a fixed order: pause, time, priority,
 * priority class, style, threads, three switches, X and Y. It replaces each unreadable field with
 * a default and clamps list indexes, threads and the window position into a TRunLimits.
 * FormatCloneParams writes the same order back, so values within the limits survive a round trip.
 * The edit tests compare one text read three ways, and the store tests redirect XDG_CONFIG_HOME
 * into a temporary directory so that every test starts from an empty store.
 */
#include "VorplexRunSettings.h"

#include "CloneArgs.h"
#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "SettingsStore.h"
#include "WinRegistry.h"
#include "VorplexSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Lists of 7, 6 and 7 items, as in the main window; a second monitor right of a first one of 1920 x 1080.
TRunLimits Limits()
{
    TRunLimits L;
    L.PriorityCount = 7;
    L.PriorClassCount = 6;
    L.StyleCount = 7;
    L.ThreadsMax = 100000;
    // The position rectangle is read as Left 1920, Top 100, Right 3200, Bottom 1124. Positions are
    // clamped to Left..Right-5 and Top..Bottom-5, which is 1920..3195 for X and 100..1119 for Y.
    L.Monitor = Rect(1920, 100, 3200, 1124);
    return L;
}

// The arguments follow the command line's order, so each expected value lines up with the argument
// in the same place in its Line.
TRunSettings Params(Integer Pause, Integer Time, Integer Priority, Integer PriorClass, Integer Style, Integer Threads,
                    bool Compact, bool AutoPin, bool Pin, Integer X, Integer Y)
{
    return {Pause, Time, Priority, PriorClass, Style, Threads, Compact, AutoPin, Pin, X, Y};
}

// Args splits Line at each single blank, so the two trailing blanks in EmptyArguments give two
// empty arguments for X and Y.
struct ReadCase {
    const char *Name;
    const char *Line;
    TRunSettings Expected;
};

// gtest prints a failing parameter with this function, showing the case name and its command line
// instead of raw bytes.
void PrintTo(const ReadCase &C, std::ostream *Out) { *Out << C.Name << ": " << C.Line; }

class ReadCloneParamsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCloneParamsTest, ReadsDefaultsAndRanges)
{
    // Every field starts at -9 and every switch starts on, so a field the reader skipped would
    // show up. Unreadable pause and time come back as the defaults 3 and 20, not -9. Values within
    // 32 bits but past a list's end are clamped, for example 99 becomes 6 with 7 items. Values
    // past 32 bits fall back to the defaults, for example 4294967301 gives priority 5. Pause and
    // time keep negative values, while list indexes go to 0 and threads to 1. A leading plus is
    // accepted, but hex, exponent, fraction, non-ASCII digit and trailing-letter forms are not.
    TRunSettings P = Params(-9, -9, -9, -9, -9, -9, true, true, true, -9, -9);
    ASSERT_TRUE(ReadCloneParams(Args(GetParam().Line), Limits(), P));
    EXPECT_EQ(P, GetParam().Expected);
}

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

// The argument count alone decides success: ten, twelve, one or no arguments return false and
// leave every field exactly as it was, with nothing partly written.
TEST(ReadCloneParams, AnyOtherCountLeavesTheValuesAlone)
{
    const TRunSettings Before = Params(1, 2, 3, 4, 5, 6, true, false, true, 7, 8);
    for (const char *Line : {"3 20 5 3 0 1 1 1 0 147", "3 20 5 3 0 1 1 1 0 147 248 1", "3"}) {
        TRunSettings P = Before;
        EXPECT_FALSE(ReadCloneParams(Args(Line), Limits(), P)) << Line;
        EXPECT_EQ(P, Before) << Line;
    }
    TRunSettings P = Before;
    EXPECT_FALSE(ReadCloneParams({}, Limits(), P));
    EXPECT_EQ(P, Before);
}

// Unlike the edit boxes, the reader trims nothing. " 8" falls back to pause 3, "8 " falls back to
// threads 1, and "1 " is not the switch value "1", so Compact is off.
TEST(ReadCloneParams, BlankInsideAnArgumentMakesItUnreadable)
{
    QStringList A = Args("3 20 5 3 0 1 1 1 0 2000 200");
    A[0] = QStringLiteral(" 8");
    A[5] = QStringLiteral("8 ");
    A[6] = QStringLiteral("1 ");
    TRunSettings P;
    ASSERT_TRUE(ReadCloneParams(A, Limits(), P));
    EXPECT_EQ(P, Params(3, 20, 5, 3, 0, 1, false, true, false, 2000, 200));
}

// The clamp ends at Count - 1 even for an empty list, so a PriorityCount of 0 yields -1. A
// single-item style list turns 4 into 0.
TEST(ReadCloneParams, ListsWithoutItemsSelectNothing)
{
    TRunLimits L = Limits();
    L.PriorityCount = 0;
    L.StyleCount = 1;
    TRunSettings P;
    ASSERT_TRUE(ReadCloneParams(Args("3 20 5 3 4 1 0 0 0 2000 200"), L, P));
    EXPECT_EQ(P.Priority, -1);
    EXPECT_EQ(P.Style, 0);
}

// Each switch is written as "1" or "0", and negatives keep their minus sign, down to the smallest
// Integer.
TEST(FormatCloneParams, ElevenPlainDecimalsInOrder)
{
    EXPECT_EQ(FormatCloneParams(Params(3, 20, 5, 3, 0, 1, true, true, false, 147, 248)),
              Args("3 20 5 3 0 1 1 1 0 147 248"));
    EXPECT_EQ(FormatCloneParams(
                  Params(-1, std::numeric_limits<Integer>::min(), 0, 5, 6, 100000, false, true, true, -1200, -8)),
              Args("-1 -2147483648 0 5 6 100000 0 1 1 -1200 -8"));
}

// All four cases are already inside Limits(). A value outside them would be clamped on reading and
// would not compare equal.
TEST(FormatCloneParams, WhatIsWrittenReadsBackTheSame)
{
    const TRunSettings Cases[] = {
        Params(3, 20, 5, 3, 0, 1, true, true, false, 2000, 200),
        Params(0, 0, 0, 0, 0, 1, false, false, false, 1920, 100),
        Params(-7, std::numeric_limits<Integer>::max(), 6, 5, 6, 100000, true, false, true, 3195, 1119),
        Params(std::numeric_limits<Integer>::min(), -1, 2, 1, 3, 77777, false, true, true, 2500, 600),
    };
    for (const TRunSettings &Written : Cases) {
        TRunSettings Read;
        ASSERT_TRUE(ReadCloneParams(FormatCloneParams(Written), Limits(), Read));
        EXPECT_EQ(Read, Written);
    }
}

// Every command line that reads at all gives values inside their ranges, and switches that are on only for "1".
void ExpectWithinLimits(const QStringList &A, const TRunLimits &L, const TRunSettings &P)
{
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
    // A fixed seed makes every run draw the same lines, so a failing line can be reproduced.
    std::mt19937 rng(20260315);
    // Digits, signs and other characters, among them lone surrogates.
    const char16_t Alphabet[] = {u'0', u'1', u'2', u'3', u'4',  u'5', u'6',  u'7',   u'8',   u'9',   u'-',
                                 u'+', u' ', u'x', u'.', u'\t', u'"', u'\\', 0x0663, 0xD800, 0xDC00, 0xFFFF};
    // The draw is uniform over 0..n-1, so n must be at least 1. The calls below pass 14, the
    // alphabet size and the argument count of Valid.
    const auto Pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const auto RandomArg = [&] {
        QString s;
        // Lengths run from 0 to 13, so empty arguments are drawn as well.
        const size_t len = Pick(14);
        for (size_t i = 0; i < len; ++i)
            s += QChar(Alphabet[Pick(std::size(Alphabet))]);
        return s;
    };
    const TRunLimits L = Limits();
    const QStringList Valid = FormatCloneParams(Params(4, 30, 2, 1, 3, 500, true, false, true, 2100, 300));
    // Even rounds build 0 to 13 random arguments. Odd rounds damage one argument of a valid line,
    // or shorten the line.
    for (int round = 0; round < 4000; ++round) {
        QStringList A;
        if (round % 2 == 0) {
            const size_t count = Pick(14);
            for (size_t i = 0; i < count; ++i)
                A << RandomArg();
        } else {
            // A valid command line with its arguments cut, swapped for random ones, or dropped.
            A = Valid;
            const size_t at = Pick(A.size());
            switch (Pick(3)) {
            case 0:
                // The new length is anywhere from 0 up to the full size, so the argument may
                // become empty or stay whole.
                A[at].truncate(qsizetype(Pick(size_t(A[at].size()) + 1)));
                break;
            case 1:
                A[at] = RandomArg();
                break;
            default:
                // Keeping all 11 arguments leaves a valid line, which must then read successfully.
                A = A.mid(0, qsizetype(Pick(A.size() + 1)));
                break;
            }
        }
        TRunSettings P;
        const bool Read = ReadCloneParams(A, L, P);
        // Content never makes reading fail; only the count does. The joined line appears in the
        // failure message.
        ASSERT_EQ(Read, A.size() == CloneParamsCount) << A.join(u'|').toStdString();
        if (Read)
            ExpectWithinLimits(A, L, P);
    }
}

// --- The number edits ---

struct EditCase {
    // The text of an edit box, paired with what ReadEditNumber, EditSeconds and EditThreads (with
    // a maximum of 100000) make of it.
    const char *Text;
    std::optional<qint64> Number;
    Integer Seconds, Threads;
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << '"' << c.Text << '"'; }

class EditNumbers : public testing::TestWithParam<EditCase> {};

TEST_P(EditNumbers, OneReadingForPauseTimeAndThreads)
{
    const EditCase &c = GetParam();
    // Decoding from UTF-8 turns the two-byte case into one non-ASCII digit character.
    const QString Text = QString::fromUtf8(c.Text);
    EXPECT_EQ(ReadEditNumber(Text), c.Number);
    EXPECT_EQ(EditSeconds(Text), c.Seconds);
    // Surrounding blanks are trimmed here, unlike on the command line. EditSeconds gives 0 when
    // there is no number or it does not fit in an Integer. EditThreads clamps into 1..100000 and
    // gives 1 when there is no number.
    EXPECT_EQ(EditThreads(Text, 100000), c.Threads);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditNumbers,
                         testing::Values(EditCase{"12", 12, 12, 12}, EditCase{" 12 ", 12, 12, 12},
                                         EditCase{"+7", 7, 7, 7}, EditCase{"-30", -30, -30, 1}, EditCase{"0", 0, 0, 1},
                                         EditCase{"200000", 200000, 200000, 100000},
                                         // Past 32 bits it is still a number of threads, but no pause or time to store.
                                         EditCase{"2147483648", 2147483648LL, 0, 100000},
                                         EditCase{"-2147483648", -2147483648LL, std::numeric_limits<Integer>::min(), 1},
                                         EditCase{"9223372036854775807", std::numeric_limits<qint64>::max(), 0, 100000},
                                         EditCase{"9223372036854775808", std::nullopt, 0, 1},
                                         EditCase{"", std::nullopt, 0, 1}, EditCase{"-", std::nullopt, 0, 1},
                                         EditCase{"1.5", std::nullopt, 0, 1}, EditCase{"1 2", std::nullopt, 0, 1},
                                         EditCase{"0x10", std::nullopt, 0, 1}, EditCase{"\xd9\xa3", std::nullopt, 0, 1},
                                         EditCase{"--1", std::nullopt, 0, 1}));

// --- Settings store ---

class RunSettingsStore : public testing::Test {
protected:
    // Members are built in declaration order, so Dir exists before ConfigHome reads its path. They
    // are destroyed in reverse order, so the variable is restored before the directory goes.
    QTemporaryDir Dir;
    EnvOverride ConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(Dir.path())};
    // Writes a raw integer under SettingsKey plus SubKey, bypassing WriteRunSettings, to set up
    // values the writer would never store.
    static void StoreInt(const QString &Name, Integer Value, const QString &SubKey = QString())
    {
        ASSERT_EQ(SettingsStore::CurrentUser().WriteInteger(SettingsKey + SubKey, Name, Value), ERROR_SUCCESS);
    }
};

TEST_F(RunSettingsStore, EmptyStoreGivesTheDefaults)
{
    // A missing template key reads the same as an empty store.
    EXPECT_EQ(ReadRunSettings(QString(), Limits()), TRunSettings{});
    EXPECT_EQ(ReadRunSettings(QStringLiteral("\\Templates\\none"), Limits()), TRunSettings{});
}

TEST_F(RunSettingsStore, TemplateHoldsTheSixValuesAndTheSwitchesStayTheSettingsKeys)
{
    // WriteRunSettings stores only the six numbers under the template. The switches are read from
    // the settings key itself, and X and Y come back as 0.
    const QString Templ = QStringLiteral("\\Templates\\t");
    StoreInt("Compact", 0);
    StoreInt("AutoPin", 0x100); // only the lowest byte counts
    const TRunSettings Written = Params(-4, 90, 6, 0, 5, 100000, true, true, true, 7, 8);
    ASSERT_TRUE(WriteRunSettings(Written, Templ));
    const TRunSettings Read = ReadRunSettings(Templ, Limits());
    // The switches come from the settings key, where Compact is 0, the low byte of AutoPin's 0x100
    // is 0 and Pin was never stored. So all three read as off even though Written had them on.
    EXPECT_EQ(Read, Params(-4, 90, 6, 0, 5, 100000, false, false, false, 0, 0));
    // The settings key holds none of the template's numbers, so all six fall back to 3, 20, 5, 3,
    // 0 and 1.
    EXPECT_EQ(ReadRunSettings(QString(), Limits()), Params(3, 20, 5, 3, 0, 1, false, false, false, 0, 0));

    // Stored values past the lists' ends and the thread maximum come back within them.
    StoreInt("Priority", 70, Templ);
    StoreInt("Threads", -1, Templ);
    TRunLimits Fewer = Limits();
    Fewer.PriorityCount = 3;
    Fewer.ThreadsMax = 50;
    // The value stored as "Rhythm" is read into Style and clamped from 9 to 6, the last of
    // StyleCount 7. Priority is clamped from 70 to 2 with three items, and threads from -1 to 1.
    StoreInt("Rhythm", 9, Templ);
    const TRunSettings Clamped = ReadRunSettings(Templ, Fewer);
    EXPECT_EQ(Clamped.Priority, 2);
    EXPECT_EQ(Clamped.Style, 6);
    EXPECT_EQ(Clamped.Threads, 1);
}

} // namespace
