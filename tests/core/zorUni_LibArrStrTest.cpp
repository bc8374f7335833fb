/*
 * Checks the case tables and the string helpers built on them: single-byte upper and lower tables
 * for code page 1252, a wide lowercase table built once, and search, compare, prefix, count and
 * conversion functions over byte strings and QStrings. The expected positions are 1-based, with 0
 * for not found. A start of 0 or below counts as 1 in the cases that use one. The one-sided Equal
 * and Starts forms take their first argument as already being in the target case and convert only
 * the second.
 */
#include "zorUni_LibArrStr.h"
#include "zorUni_Lib_Strings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CaseTables, AnsiTablesFollowWindows1252)
{
    const TAnsiCaseTable &up = AnsiUpperTable();
    const TAnsiCaseTable &lo = AnsiLowerTable();
    // Every expected byte below assumes code page 1252, so the page is checked first.
    EXPECT_EQ(AnsiCodePage, 1252u);
    const struct {
        Byte Ch, Upper, Lower;
    } entries[] = {
        {'a', 'A', 'a'},    {'z', 'Z', 'z'},    {'A', 'A', 'a'}, {'Z', 'Z', 'z'}, {'@', '@', '@'},
        {'[', '[', '['},    {'`', '`', '`'},    {'{', '{', '{'}, {'0', '0', '0'}, {0xE9, 0xC9, 0xE9}, // e acute
        {0xC9, 0xC9, 0xE9}, {0xFF, 0x9F, 0xFF}, // y diaeresis: its capital lives at 0x9F in this code page
        {0x9F, 0x9F, 0xFF}, {0x9A, 0x8A, 0x9A}, // s caron
        {0x8C, 0x8C, 0x9C},                     // OE ligature
        {0xDF, 0xDF, 0xDF},                     // sharp s has no single capital
        {0xB5, 0xB5, 0xB5},                     // micro sign: its capital (Greek Mu) is not in the code page
        {0xF7, 0xF7, 0xF7},                     // division sign
        {0xD7, 0xD7, 0xD7},                     // multiplication sign
        {0x81, 0x81, 0x81},                     // a byte without a character
        {0x00, 0x00, 0x00},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(int(e.Ch));
        EXPECT_EQ(up[e.Ch], e.Upper);
        EXPECT_EQ(lo[e.Ch], e.Lower);
    }
    // Case pairs go both ways: a changed byte maps back through the other table.
    for (int i = 0; i < 256; ++i) {
        if (up[i] != i) {
            EXPECT_EQ(lo[up[i]], i) << i;
        }
        if (lo[i] != i) {
            EXPECT_EQ(up[lo[i]], i) << i;
        }
    }
}

TEST(CaseTables, WideLowerTableKeyEntries)
{
    const TWideCaseTable &lo = WideLowerTable();
    const struct {
        char16_t Ch, Lower;
    } entries[] = {
        {u'A', u'a'},     {u'Z', u'z'},     {u'a', u'a'},     {u'@', u'@'},
        {0x00C0, 0x00E0}, {0x00DE, 0x00FE}, {0x00D7, 0x00D7}, // Latin-1, the multiplication sign stays
        {0x0178, 0x00FF}, {0x0410, 0x0430}, {0x042F, 0x044F}, // Cyrillic A and YA
        {0x0401, 0x0451}, {0x044F, 0x044F}, {0x0391, 0x03B1}, // Cyrillic IO, Greek Alpha
        {0xFF21, 0xFF41}, {0x212A, u'k'},   {0x1E9E, 0x00DF}, // full-width A, Kelvin sign, capital sharp s
        {0xD800, 0xD800}, {0xDFFF, 0xDFFF}, {0x0000, 0x0000}, // surrogates and 0 stay
        {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF},
    };
    for (const auto &e : entries)
        EXPECT_EQ(lo[e.Ch], e.Lower) << int(e.Ch);
    // Two calls must return the same table address, which shows it is not rebuilt.
    EXPECT_EQ(&lo, &WideLowerTable()); // built once
}

struct PosCaseA {
    const char *Sub;
    const char *S;
    Integer Start;
    Integer Expected;
};

// "Lo" in "hello" from 1 gives 4. A start past the end, such as 6, gives 0, and -3 counts as 1. An
// empty substring never matches. The 1252 table lets "\xC9" find "\xE9" at 4.
TEST(CaseTables, PosNoCaseFromA)
{
    const PosCaseA cases[] = {
        {"Lo", "hello", 1, 4},     {"LO", "hello", 4, 4}, {"lo", "hello", 5, 0},    {"o", "hello", 5, 5},
        {"o", "hello", 6, 0},      {"H", "hello", 0, 1},  {"H", "hello", -3, 1},    {"", "hello", 1, 0},
        {"hello!", "hello", 1, 0}, {"x", "", 1, 0},       {"HELLO", "hello", 1, 1}, {"\xC9", "caf\xE9", 1, 4},
        {"AB", "xabAB", 3, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosNoCaseFromA(c.Sub, c.S, c.Start), c.Expected) << c.Sub << " in " << c.S << " from " << c.Start;
}

TEST(CaseTables, PosInRangeW)
{
    const QString s = u"abcABCabc"_s;
    // Within "abcABCabc", To limits where a match may start, not where it ends: "bc" at 5 is found
    // with To 5 but not with To 4. A To of 100 is clamped to the string, a From above To gives 0,
    // and a From of 0 counts as 1.
    const struct {
        QString Sub;
        Integer From, To;
        bool CaseSensitive;
        Integer Expected;
    } cases[] = {
        {u"bc"_s, 1, 9, true, 2},  {u"bc"_s, 3, 9, true, 8},          {u"bc"_s, 3, 9, false, 5},
        {u"bc"_s, 3, 4, false, 0}, {u"bc"_s, 3, 5, false, 5},         {u"bc"_s, 8, 100, true, 8},
        {u"bc"_s, 9, 9, true, 0},  {u"bc"_s, 0, 2, true, 2},          {u"bc"_s, 2, 1, true, 0},
        {u""_s, 1, 9, true, 0},    {u"abcABCabcX"_s, 1, 1, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosInRangeW(c.Sub, s, c.From, c.To, c.CaseSensitive), c.Expected)
            << c.Sub.toStdString() << " " << c.From << ".." << c.To << " " << c.CaseSensitive;
    // Case folding goes beyond Latin-1: lowercase Cyrillic finds its uppercase form only when case
    // is ignored.
    EXPECT_EQ(PosInRangeW(u"привет"_s, u"ну ПРИВЕТ"_s, 1, 9, false), 4);
    EXPECT_EQ(PosInRangeW(u"привет"_s, u"ну ПРИВЕТ"_s, 1, 9, true), 0);
}

TEST(CaseTables, EqualFamilies)
{
    const struct {
        QString S1, S2;
        bool Expected;
    } noCase[] = {
        {u"ABC"_s, u"abc"_s, true}, {u"ABC"_s, u"abcd"_s, false},     {u""_s, u""_s, true},
        {QString(), u""_s, true},   {u"ЯБЛОКО"_s, u"яблоко"_s, true}, {u"Straße"_s, u"STRASSE"_s, false},
        {u"ÀÉ"_s, u"àé"_s, true},   {u"a"_s, u"b"_s, false},          {u"ǅ"_s, u"ǆ"_s, true},
    };
    // Each pair is also checked in reverse order, since the comparison must not depend on which
    // side is passed first. "Straße" against "STRASSE" is false because folding never changes the
    // length.
    for (const auto &c : noCase) {
        EXPECT_EQ(EqualNoCaseW(c.S1, c.S2), c.Expected) << c.S1.toStdString() << " / " << c.S2.toStdString();
        EXPECT_EQ(EqualNoCaseW(c.S2, c.S1), c.Expected);
    }
    EXPECT_TRUE(EqualNoCaseA("CAF\xC9", "caf\xE9"));
    // The pairs 0x8A/0x9A and 0x9F/0xFF from the table above compare equal like any letter pair.
    EXPECT_TRUE(EqualNoCaseA("\x8A\x9F", "\x9A\xFF"));
    EXPECT_FALSE(EqualNoCaseA("abc", "ab"));
    EXPECT_TRUE(EqualNoCaseA(QByteArray(), ""));

    // The one-sided forms expect their first argument already in the target case.
    EXPECT_TRUE(EqualUpperA("ABC", "abC"));
    // "abc" on the left is not uppercase, and only the right side is converted, so the comparison
    // fails.
    EXPECT_FALSE(EqualUpperA("abc", "abc"));
    EXPECT_TRUE(EqualUpperA("\x9F", "\xFF"));
    EXPECT_FALSE(EqualUpperA("AB", "abc"));
    EXPECT_TRUE(EqualLowerA("abc", "ABC"));
    EXPECT_FALSE(EqualLowerA("ABC", "ABC"));
    // Lowercasing leaves ß as it is, so it must match ß on both sides.
    EXPECT_TRUE(EqualLowerW(u"straße"_s, u"STRAßE"_s));
    EXPECT_FALSE(EqualLowerW(u"Abc"_s, u"abc"_s));
    EXPECT_TRUE(EqualLowerW(u""_s, QString()));
}

TEST(CaseTables, StartsFamilies)
{
    EXPECT_TRUE(StartsUpperA("HEL", "hello"));
    EXPECT_FALSE(StartsUpperA("HEL", "he"));
    EXPECT_FALSE(StartsUpperA("hel", "hello"));
    // An empty prefix starts any string.
    EXPECT_TRUE(StartsUpperA("", "x"));

    const QString buf = u"ABC"_s;
    EXPECT_TRUE(StartsLowerBufW(u"ab"_s, buf.constData(), 3));
    EXPECT_TRUE(StartsLowerBufW(u"ab"_s, buf.constData(), 2));
    EXPECT_FALSE(StartsLowerBufW(u"ab"_s, buf.constData(), 1)); // the buffer is shorter than the prefix
    EXPECT_FALSE(StartsLowerBufW(u"AB"_s, buf.constData(), 3));
    // An empty prefix matches even a null buffer of length 0, so the buffer is never read.
    EXPECT_TRUE(StartsLowerBufW(u""_s, nullptr, 0));

    const struct {
        QString Prefix;
        Integer Index;
        bool Expected;
    } at[] = {
        {u"bc"_s, 2, true}, {u"c"_s, 3, true}, {u"bc"_s, 3, false}, {u"a"_s, 0, false},
        {u""_s, 4, true},   {u""_s, 5, false}, {u"abc"_s, 1, true}, {u"abcd"_s, 1, false},
    };
    for (const auto &c : at)
        EXPECT_EQ(StartsLowerAtW(c.Prefix, buf, c.Index), c.Expected) << c.Prefix.toStdString() << " at " << c.Index;

    EXPECT_TRUE(StartsNoCaseA("tool=", "TOOL=0,Button,1"));
    EXPECT_TRUE(StartsNoCaseA("TOOL=", "tool="));
    EXPECT_FALSE(StartsNoCaseA("Tool=", "Too"));
    EXPECT_TRUE(StartsNoCaseA("", ""));
    EXPECT_TRUE(StartsNoCaseW(u"пРи"_s, u"Привет"_s));
    EXPECT_FALSE(StartsNoCaseW(u"Привет!"_s, u"Привет"_s));
}

TEST(CaseTables, LowerCaseTableWAndCountNoCaseW)
{
    QString s = u"ÀB Я"_s;
    // Source and destination may be the same string.
    LowerCaseTableW(s, s);
    EXPECT_EQ(s, u"àb я"_s);
    QString dest = u"old"_s;
    LowerCaseTableW(dest, QString());
    EXPECT_TRUE(dest.isEmpty());

    const struct {
        QString Sub, S;
        Integer Expected;
    } cases[] = {
        {u"aa"_s, u"AAAA"_s, 2}, {u"aa"_s, u"AAAAA"_s, 2}, {u"ab"_s, u"xAbaBab"_s, 3}, {u""_s, u"abc"_s, 0},
        {u"x"_s, u""_s, 0},      {u"abc"_s, u"ab"_s, 0},   {u"я"_s, u"ЯяЯ"_s, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountNoCaseW(c.Sub, c.S), c.Expected) << c.Sub.toStdString() << " in " << c.S.toStdString();
}

TEST(CaseTables, AnsiConversionRoundTripsEveryByte)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QString s;
    AcpToUnicode(all, s);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(s[0x80], QChar(0x20AC));
    // Byte 0x81 has no character in the page, yet it maps to U+0081, so the round trip below stays
    // lossless for all 256 bytes.
    EXPECT_EQ(s[0x81], QChar(0x81));
    EXPECT_EQ(s[0x9F], QChar(0x0178));
    EXPECT_EQ(s[0xE9], QChar(0xE9));
    QByteArray back;
    UnicodeToAcp(s, back);
    EXPECT_EQ(back, all);

    // What the code page cannot hold is lost as "?": one per character, a surrogate pair included.
    UnicodeToAcp(u"aЯ€\U0001F600\xD800z"_s, back);
    EXPECT_EQ(back, QByteArray("a?\x80??z"));
}

} // namespace
