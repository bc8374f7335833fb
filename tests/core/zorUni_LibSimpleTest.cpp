/*
 * Table tests for the character search, range replacement, escape decoding, line reading, token
 * splitting and decimal parsing routines, fed edge positions and odd inputs. Most rows run through
 * both the byte ("A") and wide ("W") variant, and the expected values keep 1-based positions with
 * 0 meaning "not found".
 */
#include "zorUni_LibSimple.h"

#include <QStringList>
#include <climits>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The "A" and "W" forms share their rules, so every table row runs through both.
struct FindFromCase {
    char Ch;
    const char *S;
    Integer StartIndex;
    Integer Expected;
};

TEST(LibSimple, FindCharAndFindCharFromBothWidths)
{
    // Positions are 1-based and 0 means no match: a start below 1 searches from the first
    // character, so -5 and 0 find the 'a' at 1, while a start past the length, such as 7 or
    // INT_MAX on a six-character text, finds nothing rather than overflowing.
    const FindFromCase cases[] = {
        {'a', "abcabc", -5, 1},      {'a', "abcabc", 0, 1}, {'a', "abcabc", 1, 1}, {'a', "abcabc", 2, 4},
        {'a', "abcabc", 4, 4},       {'a', "abcabc", 5, 0}, {'c', "abcabc", 6, 6}, {'c', "abcabc", 7, 0},
        {'c', "abcabc", INT_MAX, 0}, {'z', "abcabc", 1, 0}, {'a', "", 1, 0},       {'a', "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.S << " from " << c.StartIndex);
        EXPECT_EQ(FindCharFromA(c.Ch, c.S, c.StartIndex), c.Expected);
        EXPECT_EQ(FindCharFromW(QChar(c.Ch), QString::fromLatin1(c.S), c.StartIndex), c.Expected);
    }
    EXPECT_EQ(FindCharA('l', "hello"), 3);
    EXPECT_EQ(FindCharW(u'l', "hello"), 3);
    EXPECT_EQ(FindCharA('x', "hello"), 0);
    EXPECT_EQ(FindCharW(u'x', QString()), 0);
    // The wide form counts UTF-16 units, so the last of four Cyrillic letters is found at 4.
    EXPECT_EQ(FindCharW(u'я', u"Вася"_s), 4);
}

struct RangeCase {
    const char *S;
    const char *NewText;
    Integer From;
    Integer To;
    const char *Expected;
};

TEST(LibSimple, ReplaceRangeShorterLongerAndAtTheEdges)
{
    // From and To are 1-based and inclusive; a From beyond the text appends, a To below From
    // inserts before From, and a To past the end is cut back, so 5..100 replaces "ef".
    const RangeCase cases[] = {
        {"abcdef", "XY", 2, 3, "aXYdef"}, // as long
        {"abcdef", "", 2, 3, "adef"},     // shorter
        {"abcdef", "LONGER", 1, 1, "LONGERbcdef"},
        {"abcdef", "Z", 6, 6, "abcdeZ"},  // last character
        {"abcdef", "Z", 7, 7, "abcdefZ"}, // Length + 1 appends
        {"abcdef", "Z", 10, 12, "abcdefZ"},
        {"abcdef", "Z", 3, 2, "abZcdef"}, // empty range inserts
        {"abcdef", "Z", 0, 1, "Zbcdef"},  // From below 1 counts as 1
        {"abcdef", "Z", 5, 100, "abcdZ"}, // To cut to the text
        {"abcdef", "Z", 1, 6, "Z"},
        {"", "Z", 1, 1, "Z"},
        {"", "", 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.S << " " << c.From << ".." << c.To);
        QByteArray a = c.S;
        ReplaceRangeA(a, c.NewText, c.From, c.To);
        EXPECT_EQ(a, QByteArray(c.Expected));
        QString w = QString::fromLatin1(c.S);
        ReplaceRangeW(w, QString::fromLatin1(c.NewText), c.From, c.To);
        EXPECT_EQ(w, QString::fromLatin1(c.Expected));
    }
}

struct UnescapeCase {
    QString In;
    QString Expected;
};

TEST(LibSimple, UnescapeTextWDecodesLanguageFileEscapes)
{
    // The expected codes are hundreds, tens and units of the three characters after the backslash,
    // each less '0' and never checked as a digit: "\1ab" gives 100 + 49*10 + 50 = 640, and "\0  "
    // gives 0 - 160 - 16 = -176, kept as 0xFF50.
    const UnescapeCase cases[] = {
        {u"a\\065b"_s, u"aAb"_s},
        {u"x\\\\y"_s, u"x\\y"_s},
        {u"1\\n2"_s, u"1\r\n2"_s},
        {u"\\06"_s, u"\\06"_s}, // fewer than three characters after the backslash
        {u"x\\12"_s, u"x\\12"_s},
        {u"\\n\\12"_s, u"\r\n\\12"_s}, // the scan ends at the short code, the rest stays
        {u"end\\"_s, u"end\\"_s},      // a last backslash is not looked at
        {u"\\\\n"_s, u"\\n"_s},        // the kept backslash is not looked at again
        {u"\\\\\\n"_s, u"\\\r\n"_s},
        {u"\\\\065"_s, u"\\065"_s},
        {u"\\N\\q"_s, u"\\N\\q"_s}, // other backslashes stay
        {u"a\\065"_s, u"aA"_s},     // a code that ends the text
        {u"\\999"_s, QString(QChar(999))},
        {u"\\1ab"_s, QString(QChar(640))}, // only the first character must be a digit
        {u"\\9zz"_s, QString(QChar(1714))},
        {u"\\0  "_s, QString(QChar(0xFF50))}, // a code below 0 keeps its low 16 bits
        {u"\\1\\n"_s, QString(QChar(602))},   // the code swallows what looks like "\n"
        {u"\\06\\065"_s, u"h065"_s},          // '0', '6', '\' make 104; the scan goes on behind
        {u"\\065\\066"_s, u"AB"_s},
        {QString(), QString()},
        {u"plain"_s, u"plain"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.In.toStdString());
        QString s = c.In;
        UnescapeTextW(s);
        EXPECT_EQ(s, c.Expected);
    }
}

// Reads a whole text through ReadLineW, turning each byte count back into QChars, and checks that
// the cursor stops exactly at the end once -1 comes back.
QStringList readAllLinesW(const QString &text)
{
    QStringList lines;
    const QChar *cursor = text.constData();
    const QChar *end = cursor + text.size();
    for (;;) {
        const QChar *start = cursor;
        const Integer bytes = ReadLineW(cursor, end);
        if (bytes < 0)
            break;
        EXPECT_EQ(bytes % 2, 0);
        lines << QString(start, bytes / 2);
    }
    EXPECT_EQ(cursor, end);
    return lines;
}

TEST(LibSimple, ReadLineWSplitsAtEveryKindOfBreak)
{
    // A break that ends the text adds no empty line after it: "f\r" gives "f" alone.
    EXPECT_EQ(readAllLinesW(u"ab\r\ncd\ne\rf\r"_s), (QStringList{"ab", "cd", "e", "f"}));
    EXPECT_EQ(readAllLinesW(u"x"_s), QStringList{"x"});
    EXPECT_EQ(readAllLinesW(u"\r\n\r\n"_s), (QStringList{"", ""}));
    EXPECT_EQ(readAllLinesW(u"\n\r"_s), (QStringList{"", ""})); // LF then a CR at the very end
    EXPECT_EQ(readAllLinesW(u"\r\r\n"_s), (QStringList{"", ""}));
    EXPECT_EQ(readAllLinesW(QString()), QStringList());

    // The result counts bytes, and a cursor at or past the end reads nothing.
    const QString text = u"abc"_s;
    const QChar *cursor = text.constData();
    // Three characters give 6 bytes and move the cursor to the end, so the next call returns -1.
    EXPECT_EQ(ReadLineW(cursor, text.constData() + 3), 6);
    EXPECT_EQ(ReadLineW(cursor, text.constData() + 3), -1);
    const QChar *past = text.constData() + 3;
    EXPECT_EQ(ReadLineW(past, text.constData() + 1), -1);
}

struct TokenCase {
    const char *S;
    Integer Pos;
    const char *Token;
    Integer NewPos;
    bool Result;
};

TEST(LibSimple, GetTokenBothWidths)
{
    // Pos is 1-based and moves past the separator; the result is true only when a separator ended
    // the token, so the last token "c" returns false with Pos at length + 1, Pos 0 reads from 1,
    // and Pos 40 is cut to 8 with an empty token.
    const TokenCase cases[] = {
        {"a;bb;;c", 1, "a", 3, true},  {"a;bb;;c", 3, "bb", 6, true}, {"a;bb;;c", 6, "", 7, true},
        {"a;bb;;c", 7, "c", 8, false}, {"a;bb;;c", 8, "", 8, false},  {"a;bb;;c", 0, "a", 3, true},
        {"a;bb;;c", 40, "", 8, false}, {"a;", 1, "a", 3, true},       {"a;", 3, "", 3, false},
        {"", 1, "", 1, false},         {";", 1, "", 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.S << " at " << c.Pos);
        // The token starts as "old" to show that each call overwrites it, even when it returns
        // false.
        QByteArray tokenA = "old";
        Integer posA = c.Pos;
        EXPECT_EQ(GetTokenA(tokenA, c.S, posA, ';'), c.Result);
        EXPECT_EQ(tokenA, QByteArray(c.Token));
        EXPECT_EQ(posA, c.NewPos);
        QString tokenW = u"old"_s;
        Integer posW = c.Pos;
        EXPECT_EQ(GetTokenW(tokenW, QString::fromLatin1(c.S), posW, u';'), c.Result);
        EXPECT_EQ(tokenW, QString::fromLatin1(c.Token));
        EXPECT_EQ(posW, c.NewPos);
    }
}

TEST(LibSimple, DigitsToIntDefTakesPlainDigitsOnlyAndWraps)
{
    // The -7 default marks refused inputs: only ASCII digits are taken, with no sign or spaces,
    // while overflow wraps modulo 2^32 instead of failing, so 4294967301 gives 5.
    const struct {
        QString S;
        Integer Expected;
    } cases[] = {
        {u"123"_s, 123},
        {u"0150"_s, 150},
        {u"0"_s, 0},
        {u""_s, -7},
        {QString(), -7},
        {u"-5"_s, -7},
        {u"+5"_s, -7},
        {u" 5"_s, -7},
        {u"5 "_s, -7},
        {u"12a"_s, -7},
        {u"1.5"_s, -7},
        {u"\u0663"_s, -7}, // a digit of another script
        {u"\uFF11"_s, -7}, // a full-width digit
        {u"2147483647"_s, INT_MAX},
        {u"2147483648"_s, INT_MIN}, // wraps like a signed 32-bit accumulator
        {u"4294967296"_s, 0},
        {u"4294967301"_s, 5},
        {u"99999999999999999999"_s, 1661992959},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.S.toStdString());
        EXPECT_EQ(DigitsToIntDef(c.S, -7), c.Expected);
    }
}

TEST(LibSimple, TryDecimalToIntTakesSignedThirtyTwoBitDecimalsOnly)
{
    struct Case {
        const char16_t *Text;
        bool Ok;
        Integer Value;
    };
    // Leading zeros do not count toward overflow, so a 23-digit text worth 42 is accepted while
    // any value past the 32-bit range is refused.
    const Case Cases[] = {
        {u"0", true, 0},
        {u"-0", true, 0},
        {u"+12", true, 12},
        {u"007", true, 7},
        {u"2147483647", true, 2147483647},
        {u"-2147483648", true, INT_MIN},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"00000000000000000000042", true, 42},
        {u"99999999999999999999999", false, 0},
        {u"", false, 0},
        {u"-", false, 0},
        {u"+-1", false, 0},
        {u"1-", false, 0},
        {u" 1", false, 0},
        {u"1 ", false, 0},
        {u"\uFF11", false, 0}, // a full-width digit
    };
    for (const Case &c : Cases) {
        // The odd start value shows that a failed parse leaves Value untouched and that
        // DecimalToIntDef returns the same value or its default.
        Integer Value = -12345;
        EXPECT_EQ(TryDecimalToInt(QStringView(c.Text), Value), c.Ok) << QString::fromUtf16(c.Text).toStdString();
        EXPECT_EQ(Value, c.Ok ? c.Value : -12345) << QString::fromUtf16(c.Text).toStdString();
        EXPECT_EQ(DecimalToIntDef(QStringView(c.Text), -12345), Value) << QString::fromUtf16(c.Text).toStdString();
    }
}

} // namespace
