/*
 * Compiles semicolon-separated file-mask lists into filter data and checks how names match them,
 * looking both at whole lists and at single compiled masks. One group of tests pins the compiled
 * form of each mask: its search type, start index, fixed-start flag and cuts. Another checks 20000
 * random wildcard masks against a small memoized matcher that is independent of the library. The
 * last makes sure a mask with many stars finishes quickly on a long text that almost matches.
 */
#include "zorFilterLib.h"

#include <QRandomGenerator>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The list is compiled with the whole-name flag set, then matched. The cases below expect a hit
// when any one mask of the list matches.
bool MatchesList(const QString &MaskList, const QString &Name)
{
    TFilterDatas filters;
    CompileFilters(MaskList, filters, true);
    return MatchFilters(Name, filters);
}

TEST(FileMasks, MaskListsAgainstNames)
{
    struct Case {
        QString masks, name;
        bool matches;
    };
    // An empty list and a list of only separators match every name, because CompileFilters turns
    // them into one entry that matches everything (see the next test).
    const Case cases[] = {
        {"*.txt;*.log", "Report.TXT", true},
        {"*.txt;*.log", "x.log", true},
        {"*.txt;*.log", "a.txtx", false},
        {"*.txt", "a.txt.txt", true},
        {"*.txt", "txt", false},
        {"abc", "xxabcyy", true},      // no dot: found anywhere in the name
        {"abc.d", "xxabcyy.d", false}, // split: name and extension compare exactly
        {"abc.d", "ABC.D", true},
        {"?b*", "ab", true},
        {"?b*", "abc", true},
        {"?b*", "b", false},
        {"a*", "a", true},
        {"*", "anything.at.all", true},
        {"", "anything", true},
        {";;", "anything", true},
        {"???", "abc", true},
        {"???", "ab", false},
        {"???", "abcd", false},
        {"???*", "abcd", true},
        {"???*", "ab", false},
        {"*.*", "README", true}, // a name without a dot has an empty extension, which "*" takes
        {"*.", "README", true},
        {"*.", "a.b", false},
        {"*.lng", "DE.LNG", true},
        {"*.bashrc", ".bashrc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"*?.txt", ".txt", false},
        {"*?.txt", "x.txt", true},
        {"ä*.TXT", "Äpfel.txt", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesList(c.masks, c.name), c.matches) << c.masks.toStdString() << " / " << c.name.toStdString();
}

TEST(FileMasks, EmptyListsWithAndWithoutClear)
{
    TFilterDatas filters;
    CompileFilters("", filters, true);
    // Plain CompileFilters still yields one match-all entry for an empty list.
    // CompileFiltersOrClear instead leaves no entries, so nothing matches, and it skips empty
    // pieces: "*.a;;*.b;" gives exactly two.
    ASSERT_EQ(filters.Datas.size(), 1);
    EXPECT_TRUE(MatchFilters("x", filters));
    CompileFiltersOrClear("", filters, true);
    EXPECT_TRUE(filters.Datas.isEmpty());
    EXPECT_FALSE(MatchFilters("x", filters));
    CompileFiltersOrClear("*.a;;*.b;", filters, true);
    EXPECT_EQ(filters.Datas.size(), 2);
}

TEST(FileMasks, CompiledForms)
{
    struct Case {
        QString mask;
        bool isWhole;
        TSearchType type;
        Integer startCharInd;
        bool isFixStart;
        int cuts;
    };
    // Each case pins the form chosen for a mask under both values of isWhole. For example, "abc"
    // is stSimple as a whole mask but stEqual otherwise, and "a*b?c" as a whole mask is stByArray
    // with three cuts.
    const Case cases[] = {
        {"", true, stAll, 1, true, 0},
        {"", false, stEqual, 1, true, 0},
        {"abc", true, stSimple, 1, true, 0},
        {"abc", false, stEqual, 1, true, 0},
        {"*", true, stAll, 1, false, 0},
        {"???", false, stMinLen, 4, true, 0},
        {"*??", false, stMinLen, 3, false, 0},
        {"?b*", true, stByArray, 2, true, 1},
        {"*.txt", false, stByArray, 1, false, 1},
        {"a*b?c", true, stByArray, 1, true, 3},
    };
    for (const Case &c : cases) {
        TFilterData data;
        CompileMask(c.mask, data, c.isWhole);
        EXPECT_EQ(data.SearchType, c.type) << c.mask.toStdString();
        EXPECT_EQ(data.StartCharInd, c.startCharInd) << c.mask.toStdString();
        EXPECT_EQ(data.IsFixStart, c.isFixStart) << c.mask.toStdString();
        EXPECT_EQ(data.Cuts.size(), c.cuts) << c.mask.toStdString();
    }
    TFilterData data;
    CompileMask("X*?Y??Z", data, true);
    ASSERT_EQ(data.Cuts.size(), 3);
    EXPECT_EQ(data.Cuts[0].LowStrW, "x");
    EXPECT_EQ(data.Cuts[0].SpaceLenAfter, 1);
    EXPECT_FALSE(data.Cuts[0].IsFixSpace);
    EXPECT_EQ(data.Cuts[1].SpaceLenAfter, 2);
    EXPECT_TRUE(data.Cuts[1].IsFixSpace);
    EXPECT_EQ(data.Cuts[2].LowStrW, "z");
    EXPECT_EQ(data.Cuts[2].SpaceLenAfter, 0);
}

// Plain wildcard matching of the whole text, case ignored: what every mask with a wildcard must agree with.
bool Reference(const QString &Mask, const QString &Text)
{
    // Both sides are lower-cased, so case is ignored. memo[i][j] holds -1 when unknown, else the
    // result for mask suffix i against text suffix j. Each pair is worked out once, so the cost is
    // bounded by (mask length + 1) × (text length + 1).
    const QString m = Mask.toLower(), t = Text.toLower();
    std::vector<std::vector<char>> memo(size_t(m.size() + 1), std::vector<char>(size_t(t.size() + 1), -1));
    std::function<bool(qsizetype, qsizetype)> match = [&](qsizetype i, qsizetype j) -> bool {
        char &r = memo[size_t(i)][size_t(j)];
        if (r >= 0)
            return r;
        bool ok;
        if (i == m.size())
            ok = j == t.size();
        else if (m[i] == u'*')
            ok = match(i + 1, j) || (j < t.size() && match(i, j + 1));
        else
            ok = j < t.size() && (m[i] == u'?' || m[i] == t[j]) && match(i + 1, j + 1);
        r = ok;
        return ok;
    };
    return match(0, 0);
}

TEST(FileMasks, AgreesWithPlainWildcardsOnRandomMasks)
{
    // Stars and question marks appear twice in the mask alphabet so wildcards come up more often.
    // Upper- and lower-case letters on both sides exercise case-insensitive matching.
    const QString maskChars = QStringLiteral("aAb*?*?"), textChars = QStringLiteral("abAB");
    // A fixed seed makes every run draw the same masks, so a failing mask/text pair can be
    // reproduced.
    QRandomGenerator random(424242);
    for (int round = 0; round < 20000; ++round) {
        QString mask, text;
        for (int i = 1 + random.bounded(7); i > 0; --i)
            mask += maskChars[random.bounded(maskChars.size())];
        // Masks without a wildcard get a trailing star. Plain masks follow other rules (found
        // anywhere, or split at the dot) that the reference matcher does not model.
        if (!mask.contains(u'*') && !mask.contains(u'?'))
            mask += u'*';
        for (int i = random.bounded(9); i > 0; --i)
            text += textChars[random.bounded(textChars.size())];
        TFilterData data;
        // The whole-name flag is drawn at random, so both compiled forms must agree with the
        // reference.
        CompileMask(mask, data, random.bounded(2) == 1);
        ASSERT_EQ(MatchMask(text, data), Reference(mask, text)) << mask.toStdString() << " / " << text.toStdString();
    }
}

// A mask with many stars over a long text that almost matches must not take exponential time.
TEST(FileMasks, ManyStarsFinish)
{
    TFilterData data;
    // Twelve "a"s between stars, then "b". On 250 "a"s with no "b" the match must fail, and adding
    // the "b" must make it succeed, both within the test's time.
    CompileMask("*a*a*a*a*a*a*a*a*a*a*a*a*b", data, true);
    EXPECT_FALSE(MatchMask(QString(250, u'a'), data));
    EXPECT_TRUE(MatchMask(QString(250, u'a') + u'b', data));
}

} // namespace
