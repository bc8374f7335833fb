/*
 * Table-driven checks pin the exact results of the string helpers: searches, code pages, replacing
 * and quoting, token and line readers, '#' escapes, hex, byte insertion, multi-string buffers,
 * numbers, trimming and word delimiters. Positions are 1-based and 0 means "not found". Most loops
 * call the narrow (A) and wide (W) forms with the same Latin-1 text, so both widths must agree.
 * Tests that change the process-wide default QLocale run in the DefaultLocale fixture.
 */
#include "zorUni_Lib_Strings.h"

#include "ScopedOverride.h"

#include <QLocale>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The explicit size keeps embedded zero bytes, which a QByteArray built from a plain const char*
// would cut at the first zero.
QByteArray bytes(const char *text, qsizetype size) { return QByteArray(text, size); }

// ---- search ---------------------------------------------------------------------------------------

struct SubCase {
    // Sub is searched in S. Arg is a start or end position depending on the test, and Expected is
    // a 1-based position with 0 for no match.
    const char *Sub;
    const char *S;
    Integer Arg;
    Integer Expected;
};

TEST(StringSearch, LastPosAndLastPosBeforeBothWidths)
{
    // The last match's 1-based start is expected: "ab" in "abcab" starts at 4, and the overlapping
    // "aa" in "aaa" at 2. An empty Sub never matches.
    const SubCase last[] = {
        {"ab", "abcab", 0, 4}, {"x", "abc", 0, 0}, {"", "abc", 0, 0},     {"abc", "abc", 0, 1},
        {"aa", "aaa", 0, 2},   {"a", "", 0, 0},    {"abcd", "abc", 0, 0},
    };
    for (const auto &c : last) {
        EXPECT_EQ(LastPosA(c.Sub, c.S), c.Expected) << c.Sub << " in " << c.S;
        EXPECT_EQ(LastPosW(QString::fromLatin1(c.Sub), QString::fromLatin1(c.S)), c.Expected);
    }
    // Arg is EndPos: the match must end at or before it.
    const SubCase before[] = {
        {"bc", "abcabc", 6, 5}, {"bc", "abcabc", 5, 2},   {"bc", "abcabc", 3, 2}, {"bc", "abcabc", 2, 0},
        {"bc", "abcabc", 1, 0}, {"bc", "abcabc", 100, 5}, {"bc", "abcabc", 0, 0}, {"", "abcabc", 6, 0},
        {"bc", "", 5, 0},       {"a", "a", 1, 1},
    };
    // A match must end at or before Arg. In "abcabc" with Arg 5, the second "bc" ends at 6, so the
    // first one, at 2, is returned. Arg 100 acts like the full length.
    for (const auto &c : before) {
        EXPECT_EQ(LastPosBeforeA(c.Arg, c.Sub, c.S), c.Expected) << c.Sub << " before " << c.Arg;
        EXPECT_EQ(LastPosBeforeW(c.Arg, QString::fromLatin1(c.Sub), QString::fromLatin1(c.S)), c.Expected);
    }
}

TEST(StringSearch, PosFromBothWidths)
{
    // PosFrom searches forward from Arg. From 3 in "xabab", the match at 2 lies behind the start,
    // so 4 is returned. From 0 acts like 1, and from past the last possible start gives 0.
    const SubCase cases[] = {
        {"ab", "xabab", 1, 2}, {"ab", "xabab", 3, 4}, {"ab", "xabab", 4, 4}, {"ab", "xabab", 5, 0},
        {"ab", "xabab", 0, 2}, {"", "xabab", 1, 0},   {"ab", "", 1, 0},      {"abc", "ab", 1, 0},
        {"b", "ab", 2, 2},     {"b", "ab", 3, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PosFromA(c.Sub, c.S, c.Arg), c.Expected) << c.Sub << " in " << c.S << " from " << c.Arg;
        EXPECT_EQ(PosFromW(QString::fromLatin1(c.Sub), QString::fromLatin1(c.S), c.Arg), c.Expected);
    }
}

TEST(StringSearch, AnyCharSearches)
{
    // seps holds '/' and '\\', which sit at positions 2 and 4 of s.
    const QString s = u"a/b\\c"_s;
    const QStringView seps = u"/\\";
    const struct {
        Integer From, Expected;
    } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 0}, {6, 0}, {0, 2}, {-9, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(PosOfAnyCharW(c.From, seps, s), c.Expected) << c.From;
    EXPECT_EQ(LastPosOfAnyCharW(seps, s), 4);
    EXPECT_EQ(LastPosOfAnyCharW(seps, u"abc"_s), 0);
    // An empty character set never matches, whichever the direction.
    EXPECT_EQ(LastPosOfAnyCharW(u"", s), 0);
    EXPECT_EQ(PosOfAnyCharW(1, u"", s), 0);
}

TEST(StringSearch, StartsWithExact)
{
    // An empty prefix, null or not, matches any text including an empty one. The comparison is
    // case-sensitive.
    EXPECT_TRUE(StartsWithW(u""_s, u""_s));
    EXPECT_TRUE(StartsWithW(u""_s, QString()));
    EXPECT_TRUE(StartsWithW(QString(), u"abc"_s));
    EXPECT_TRUE(StartsWithW(u"@{"_s, u"@{shell}"_s));
    EXPECT_FALSE(StartsWithW(u"AB"_s, u"abc"_s));
    EXPECT_FALSE(StartsWithW(u"abcd"_s, u"abc"_s));

    const struct {
        QString Sub;
        Integer Index;
        bool Expected;
    } at[] = {
        {u"bc"_s, 2, true}, {u"c"_s, 3, true},  {u"c"_s, 4, false}, {u""_s, 4, true},
        {u""_s, 5, false},  {u"a"_s, 0, false}, {u"B"_s, 2, false}, {u"abc"_s, 1, true},
    };
    // Index is 1-based. An empty Sub matches at 4, one past "abc", but not at 5 or at 0.
    for (const auto &c : at)
        EXPECT_EQ(StartsWithAtW(c.Sub, u"abc"_s, c.Index), c.Expected) << c.Sub.toStdString() << " at " << c.Index;
}

// ---- code pages -----------------------------------------------------------------------------------

TEST(CodePages, DecodeInTheNamedCodePage)
{
    // Each case decodes A in CodePage and replaces "old". Malformed or truncated UTF-8 gives
    // U+FFFD, while an unknown code page or empty input leaves an empty string.
    const struct {
        QByteArray A;
        UINT CodePage;
        QString Expected;
    } cases[] = {
        {"caf\xE9 \x80", 1252, u"café €"_s},
        {"caf\xE9", CP_ACP, u"café"_s},
        {"\xC3\xA4", CP_UTF8, u"ä"_s},
        {"a\xFF", CP_UTF8, u"a\uFFFD"_s}, // malformed UTF-8
        {"a\xC3", CP_UTF8, u"a\uFFFD"_s}, // truncated UTF-8
        {"\xCF\xF0\xE8\xE2\xE5\xF2", 1251, u"Привет"_s},
        {"\xC0\xE1", 1250, u"Ŕá"_s},
        {"\xE9", 28591, u"é"_s},
        {"\x82\xA0", 932, u"あ"_s},
        {"abc", 12345, QString()}, // no such code page
        {"", 1252, QString()},
    };
    for (const auto &c : cases) {
        QString s = u"old"_s;
        AnsiToUnicodeCP(c.A, s, c.CodePage);
        EXPECT_EQ(s, c.Expected) << c.CodePage;
    }
    QString s = u"old"_s;
    // Exactly Len bytes are read, so 2 of "abc" gives "ab". A null buffer or a negative length
    // empties the result instead.
    BufToUnicodeCP("abc", 2, s, 1252);
    EXPECT_EQ(s, u"ab"_s);
    BufToUnicodeCP(nullptr, 3, s, 1252);
    EXPECT_TRUE(s.isEmpty());
    s = u"old"_s;
    BufToUnicodeCP("abc", -1, s, 1252);
    EXPECT_TRUE(s.isEmpty());
}

TEST(CodePages, EncodeWritesQuestionMarksOrFailsOnRequest)
{
    // With flags 0, each unmappable character becomes one '?', so the emoji's surrogate pair
    // yields a single '?'. WC_ERR_INVALID_CHARS makes the whole conversion fail with an empty
    // result and a count of 0.
    const struct {
        QString S;
        UINT CodePage;
        DWORD Flags;
        QByteArray Expected;
    } cases[] = {
        {u"aЯ"_s, 1252, 0, "a?"},
        {u"aЯ"_s, 1252, WC_ERR_INVALID_CHARS, ""},
        {u"café €"_s, CP_ACP, WC_ERR_INVALID_CHARS, "caf\xE9 \x80"},
        {u"aЯ"_s, 1251, 0, "a\xDF"},
        {u"a\U0001F600bЯ"_s, 1251, 0, "a?b\xDF"},
        {u"a\U0001F600b"_s, 1251, WC_ERR_INVALID_CHARS, ""},
        {u"ä"_s, CP_UTF8, 0, "\xC3\xA4"},
        {u"あ"_s, 932, 0, "\x82\xA0"},
        {u"aあ"_s, 1252, 0, "a?"},
        {u"abc"_s, 12345, 0, ""},
        {u""_s, 1252, 0, ""},
    };
    for (const auto &c : cases) {
        QByteArray a = "old";
        const Integer count = UnicodeToAnsiCP(c.S, c.CodePage, a, c.Flags);
        EXPECT_EQ(a, c.Expected) << c.S.toStdString() << " in " << c.CodePage;
        EXPECT_EQ(count, c.Expected.size());
    }
}

TEST(CodePages, LocaleAndThreadCodePages)
{
    // Locale identifiers with the ANSI code page expected for each, where 0 means none.
    const struct {
        Integer Locale, CodePage;
    } cases[] = {
        {0x0409, 1252}, {0x0407, 1252}, {0x040C, 1252}, {0x0419, 1251}, {0x0422, 1251}, {0x0415, 1250}, {0x0405, 1250},
        {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255}, {0x0401, 1256}, {0x0425, 1257}, {0x042A, 1258}, {0x041E, 874},
        {0x0411, 932},  {0x0412, 949},  {0x0804, 936},  {0x0404, 950},  {0x0C04, 950},  {0x041A, 1250}, {0x081A, 1250},
        {0x0C1A, 1251}, {0x042C, 1254}, {0x082C, 1251}, {0x0439, 0},    {0x0437, 0},    {0x0000, 0},    {0x03FF, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetLocaleAnsiCodePage(c.Locale), c.CodePage) << std::hex << c.Locale;
    // The test process expects 1252 as its thread's code page, which the CP_ACP cases elsewhere
    // rely on.
    EXPECT_EQ(GetThreadAnsiCodePage(), 1252);
}

TEST(CodePages, Utf8Conversions)
{
    // "ü" and "ß" take two UTF-8 bytes each, giving the six bytes checked for "Grü" plus "ß". The
    // emoji takes four bytes and a surrogate pair in the QString.
    const QString text = u"Grüße, Привет, \U0001F600 #\\"_s;
    QByteArray u;
    StrToUtf8(text, u);
    EXPECT_EQ(u.left(6), QByteArray("Gr\xC3\xBC\xC3\x9F"));
    QString back;
    Utf8ToStr(u, back);
    EXPECT_EQ(back, text);
    // A lone lead byte decodes to a single U+FFFD.
    Utf8ToStr("\xC3", back);
    EXPECT_EQ(back, u"\uFFFD"_s);
    StrToUtf8(QString(), u);
    EXPECT_TRUE(u.isEmpty());
}

// ---- replace, quote --------------------------------------------------------------------------------

TEST(StringReplace, ReplaceAllBothWidths)
{
    // Both widths run every case with Latin-1 text. "aaaa" with "aa" replaced by "a" gives "aa",
    // because the matches at 1 and 3 are each replaced once and an empty Old changes nothing.
    const struct {
        const char *S, *Old, *New, *Expected;
    } cases[] = {
        {"a.b.c", ".", "_", "a_b_c"},
        {"2.0.2", ".", "_", "2_0_2"},
        {"aaa", "a", "aa", "aaaaaa"}, // the search goes on behind each inserted text
        {"aaaa", "aa", "a", "aa"},
        {"aaa", "aa", "b", "ba"}, // left to right, no overlap
        {"abc", "", "x", "abc"},
        {"abc", "abc", "", ""},
        {"\r\nx\r\n", "\r\n", " ", " x "},
        {"ABC abc", "abc", "x", "ABC x"}, // case-sensitive
        {"", "a", "b", ""},
    };
    for (const auto &c : cases) {
        QByteArray a = c.S;
        ReplaceAllA(a, a, c.Old, c.New); // Dest may be S
        EXPECT_EQ(a, QByteArray(c.Expected)) << c.S;
        QString w;
        ReplaceAllW(w, QString::fromLatin1(c.S), QString::fromLatin1(c.Old), QString::fromLatin1(c.New));
        EXPECT_EQ(w, QString::fromLatin1(c.Expected)) << c.S;
    }
    QString s = u"a\\b\\"_s;
    // ReplaceCharW puts a string in place of each occurrence of one character, here doubling every
    // backslash. An empty replacement deletes the character.
    ReplaceCharW(s, s, u'\\', u"\\\\"_s);
    EXPECT_EQ(s, u"a\\\\b\\\\"_s);
    ReplaceCharW(s, u"abc"_s, u'x', u"y"_s);
    EXPECT_EQ(s, u"abc"_s);
    ReplaceCharW(s, u"a-b"_s, u'-', QString());
    EXPECT_EQ(s, u"ab"_s);
}

TEST(StringQuote, QuoteIfNeeded)
{
    // Quoting depends on the characters present. A space, a tab, '&', '(', ',', ';', '=' or '^'
    // triggers it, while ')' and '\'' do not. Text that already starts with a quote, and empty
    // text, come back unchanged.
    const struct {
        QString S, Expected;
    } cases[] = {
        {u"my file"_s, u"\"my file\""_s},
        {u"file"_s, u"file"_s},
        {u"\"my file"_s, u"\"my file"_s}, // already begins with a quote
        {u"/usr/bin/vorplex"_s, u"/usr/bin/vorplex"_s},
        {u"a&b"_s, u"\"a&b\""_s},
        {u"a(b"_s, u"\"a(b\""_s},
        {u"a,b"_s, u"\"a,b\""_s},
        {u"a;b"_s, u"\"a;b\""_s},
        {u"a=b"_s, u"\"a=b\""_s},
        {u"a^b"_s, u"\"a^b\""_s},
        {u"a\tb"_s, u"\"a\tb\""_s},
        {u"a)b"_s, u"a)b"_s},
        {u"a'b"_s, u"a'b"_s},
        {u""_s, u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuoteIfNeeded(c.S), c.Expected) << c.S.toStdString();
}

TEST(StringQuote, UnquoteAndStripAmpersand)
{
    const struct {
        // One pair of quotes is removed only when the text starts and ends with a quote and holds
        // no other. "\"a\"b\"" and a lone "\"" stay as they are.
        QString S, Expected;
    } unquote[] = {
        {u"\"ab\""_s, u"ab"_s}, {u"\"a b\""_s, u"a b"_s}, {u"\"a\"b\""_s, u"\"a\"b\""_s},
        {u"\"ab"_s, u"\"ab"_s}, {u"ab\""_s, u"ab\""_s},   {u"\""_s, u"\""_s},
        {u"\"\""_s, u""_s},     {u"ab"_s, u"ab"_s},       {u"x\"ab\""_s, u"x\"ab\""_s},
        {u""_s, u""_s},
    };
    for (const auto &c : unquote)
        EXPECT_EQ(UnquoteStr(c.S), c.Expected) << c.S.toStdString();

    // Only the first '&' is dropped, so in "Save && Exit" the second one stays, and a trailing '&'
    // simply disappears.
    EXPECT_EQ(StripFirstAmpersand(u"&Save the stress template ..."_s), u"Save the stress template ..."_s);
    EXPECT_EQ(StripFirstAmpersand(u"Save && Exit"_s), u"Save & Exit"_s);
    EXPECT_EQ(StripFirstAmpersand(u"a&"_s), u"a"_s);
    EXPECT_EQ(StripFirstAmpersand(u"none"_s), u"none"_s);
    EXPECT_EQ(StripFirstAmpersand(QString()), QString());
}

TEST(StringQuote, SysErrorTextIsTrimmed)
{
    // Two known error codes and one unknown code must each give non-empty text that ends in
    // neither a period nor a blank or control character.
    for (const DWORD code : {DWORD(ENOENT), DWORD(EACCES), DWORD(999999)}) {
        QString s;
        GetSysErrorText(code, s);
        ASSERT_FALSE(s.isEmpty()) << code;
        EXPECT_NE(s.back(), u'.');
        EXPECT_GT(s.back().unicode(), 32);
    }
}

// ---- tokens and lines ------------------------------------------------------------------------------

QStringList allEscTokens(const QString &s)
{
    // Reads all tokens with ';' as separator and '\\' as escape, including the one returned with
    // false. It then checks that pos stopped one past the text.
    QStringList tokens;
    Integer pos = 1;
    bool more;
    do {
        QString token;
        more = GetTokenEscW(token, s, pos, u';', u'\\');
        tokens << token;
    } while (more);
    EXPECT_EQ(pos, s.size() + 1);
    return tokens;
}

TEST(StringTokens, GetTokenEscW)
{
    QString token;
    Integer pos = 1;
    // The escaped ';' stays in the token without its backslash, while the plain ';' ends the token
    // and pos moves past it.
    EXPECT_TRUE(GetTokenEscW(token, u"a\\;b;c"_s, pos, u';', u'\\'));
    EXPECT_EQ(token, u"a;b"_s);
    EXPECT_EQ(pos, 6); // on the "c"

    const struct {
        QString S;
        QStringList Tokens;
    } cases[] = {
        {u"a\\\\;b"_s, {u"a\\"_s, u"b"_s}}, // an even run is halved and the Sep separates
        {u"a\\\\\\;b"_s, {u"a\\;b"_s}},     // an odd run: halved, and the Sep stays
        {u"a\\\\\\\\;b"_s, {u"a\\\\"_s, u"b"_s}},
        {u"a\\b;c"_s, {u"a\\b"_s, u"c"_s}}, // escape characters elsewhere are plain text
        {u"a\\\\b"_s, {u"a\\\\b"_s}},
        {u"end\\"_s, {u"end\\"_s}},
        {u"\\;"_s, {u";"_s}},
        {u";"_s, {u""_s, u""_s}},
        {u""_s, {u""_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(allEscTokens(c.S), c.Tokens) << c.S.toStdString();

    // The same character as separator and escape cannot escape: plain tokens.
    pos = 1;
    // "a;;b" gives "a" and leaves pos on the second ';', so the next token read is empty.
    EXPECT_TRUE(GetTokenEscW(token, u"a;;b"_s, pos, u';', u';'));
    EXPECT_EQ(token, u"a"_s);
    EXPECT_EQ(pos, 3);
}

TEST(StringLines, ReadLineA)
{
    // The text mixes CR LF, LF and lone CR breaks, and CR LF is consumed as one break (pos 1 to
    // 5).
    const QByteArray s = "ab\r\ncd\ne\rf";
    const struct {
        const char *Line;
        bool Result;
        Integer Pos;
    } steps[] = {{"ab", true, 5}, {"cd", true, 8}, {"e", true, 10}, {"f", false, 11}, {"", false, 11}};
    Integer pos = 1;
    for (const auto &step : steps) {
        QByteArray line = "old";
        // true means a break ended the line. The last line "f" comes with false, and a further
        // call returns false with an empty line and pos still at 11, one past the text.
        EXPECT_EQ(ReadLineA(line, s, pos), step.Result);
        EXPECT_EQ(line, QByteArray(step.Line));
        EXPECT_EQ(pos, step.Pos);
    }
    QByteArray line;
    // Position 0 is read as the start. After "x\r\n", pos is 4, past the end, so the next call
    // fails and leaves pos alone.
    pos = 0;
    EXPECT_TRUE(ReadLineA(line, "x\r\n", pos));
    EXPECT_EQ(line, QByteArray("x"));
    EXPECT_EQ(pos, 4);
    EXPECT_FALSE(ReadLineA(line, "x\r\n", pos));
    EXPECT_EQ(pos, 4);
}

TEST(StringLines, CountLinesAndTextToLines)
{
    // "\n\r" counts as two breaks, unlike "\r\n", so "a\n\rb" has an empty middle line. A trailing
    // break adds an empty line only to Count and to the kept-last list.
    const struct {
        QString S;
        Integer Count;
        QStringList Lines, LinesKeepLast;
    } cases[] = {
        {u""_s, 1, {}, {u""_s}},
        {u"a"_s, 1, {u"a"_s}, {u"a"_s}},
        {u"a\r\nb\r\n"_s, 3, {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s, u""_s}},
        {u"a\r\nb"_s, 2, {u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}},
        {u"a\n\rb"_s, 3, {u"a"_s, u""_s, u"b"_s}, {u"a"_s, u""_s, u"b"_s}},
        {u"a\rb\nc\r\nd"_s, 4, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        {u"\r\n"_s, 2, {u""_s}, {u""_s, u""_s}},
        {u"\r\r"_s, 3, {u""_s, u""_s}, {u""_s, u""_s, u""_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.S.toStdString());
        EXPECT_EQ(CountLinesW(c.S), c.Count);
        TStringArrayW lines{u"old"_s};
        // lines starts as {"old"}, so the expected lists prove that TextToLinesW replaces rather
        // than appends.
        TextToLinesW(lines, c.S, false);
        EXPECT_EQ(lines, c.Lines);
        TextToLinesW(lines, c.S, true);
        EXPECT_EQ(lines, c.LinesKeepLast);
    }
}

// ---- escapes --------------------------------------------------------------------------------------

struct BytesCase {
    QByteArray In, Out;
};

TEST(StringEscapes, EscapeCtrlCharsAndTrailingBlanks)
{
    // '#' becomes "##", and each byte below 32 becomes '#' plus two upper-case hex digits. The
    // space and bytes 127..255 stay as they are.
    const BytesCase ctrl[] = {
        {"a\tb", "a#09b"}, {"#", "##"},        {bytes("\0\x1F ", 3), "#00#1F "}, {"\x7F\x80\xFF", "\x7F\x80\xFF"},
        {"", ""},          {"a#\n", "a###0A"},
    };
    for (const auto &c : ctrl) {
        QByteArray out;
        EscapeCtrlCharsA(c.In, out);
        EXPECT_EQ(out, c.Out) << c.In.toHex().toStdString();
    }
    // Only the run of bytes up to 32 at the end is escaped, control bytes included: "a\x01 \n"
    // becomes a, #01, #20, #0A. A leading space and a trailing 0xA0 are untouched.
    const BytesCase trailing[] = {
        {"ab  ", "ab#20#20"},       {"ab", "ab"}, {"  ", "#20#20"},   {" a", " a"},
        {"a\x01 \n", "a#01#20#0A"}, {"", ""},     {"a\xA0", "a\xA0"},
    };
    for (const auto &c : trailing) {
        QByteArray out;
        EscapeTrailingBlanksA(c.In, out);
        EXPECT_EQ(out, c.Out) << c.In.toHex().toStdString();
    }
}

TEST(StringEscapes, UnescapeCtrlCharsA)
{
    // "#ZZ": no hex digit counts as -1: 16 x -1 - 1, low 8 bits.
    const BytesCase cases[] = {
        {"##", "#"}, {"#09", "\t"}, {"#0a", "\n"}, {"#20x", " x"},  {"#ZZ", "\xEF"}, {"#1#", "\x0F"},    {"#1", "#1"},
        {"#", "#"},  {"a#", "a#"},  {"###", "##"}, {"###41", "#A"}, {"", ""},        {"plain", "plain"},
    };
    // A '#' with fewer than two characters after it stays literal, and "###41" reads as "##"
    // followed by "#41". For "#1#", '1' gives 1 and '#' gives -1, so 16 x 1 - 1 = 15 = 0x0F.
    for (const auto &c : cases) {
        QByteArray out;
        UnescapeCtrlCharsA(c.In, out);
        EXPECT_EQ(out, c.Out) << c.In.toStdString();
    }
}

struct TextCase {
    QString In, Out;
};

TEST(StringEscapes, UnescapeCharsW)
{
    // '#' plus exactly four characters forms one UTF-16 unit; with fewer left, the text stays. For
    // "#00G1", 0 + 0 + 16 x (-1) + 1 = -15, whose low 16 bits are 0xFFF1.
    const TextCase cases[] = {
        {u"##"_s, u"#"_s},
        {u"#0041"_s, u"A"_s},
        {u"#0041x"_s, u"Ax"_s},
        {u"x#00e9"_s, u"xé"_s},
        {u"#004"_s, u"#004"_s},
        {u"#"_s, u"#"_s},
        {u"a#"_s, u"a#"_s},
        {u"##0041"_s, u"#0041"_s},
        {u"#00G1"_s, QString(QChar(0xFFF1))}, // G counts as -1
        {u"#ŁŁŁŁ"_s, QString(QChar(0xAAAA))}, // the low byte of U+0141 reads as "A"
        {u"#FFFF"_s, QString(QChar(0xFFFF))},
        {u"Arial#0020Narrow"_s, u"Arial Narrow"_s},
    };
    for (const auto &c : cases) {
        QString out;
        UnescapeCharsW(c.In, out);
        EXPECT_EQ(out, c.Out) << c.In.toStdString();
    }
}

TEST(StringEscapes, UnescapeHexCharsW)
{
    // The cases show that a single character U+0080..U+00FF after '#' gives that value minus 0x80
    // (U+00C1 gives 'A', U+00A3 gives '#'). Four hex digits also form one unit. Unlike
    // UnescapeCharsW, a non-digit, a character above U+00FF or only two digits leave the text as
    // it is.
    const TextCase cases[] = {
        {u"##"_s, u"#"_s},
        {u"#\u00A3"_s, u"#"_s},
        {u"#\u00C1x"_s, u"Ax"_s},
        {u"#\u0080"_s, QString(QChar(0))},
        {u"#0041x"_s, u"Ax"_s},
        {u"#0041"_s, u"A"_s}, // also at the very end
        {u"#00G1"_s, u"#00G1"_s},
        {u"#ŁŁŁŁ"_s, u"#ŁŁŁŁ"_s},
        {u"#\u0100"_s, u"#\u0100"_s},
        {u"#004"_s, u"#004"_s},
        {u"#"_s, u"#"_s},
        {u"a#7f"_s, u"a#7f"_s},
        {u"Bar#002FTwo"_s, u"Bar/Two"_s},
    };
    for (const auto &c : cases) {
        QString out;
        UnescapeHexCharsW(c.In, out);
        EXPECT_EQ(out, c.Out) << c.In.toStdString();
    }
}

// ---- hex ------------------------------------------------------------------------------------------

TEST(StringHex, HexRangeToIntBothWidths)
{
    // From and To are inclusive 1-based positions, and a reversed range reads nothing with ok
    // true. A range leaving the text clears ok but returns the digits read so far ("12" over 1..3
    // gives 0x12). Nine digits keep their low 32 bits, so 0x123456789 gives 0x23456789.
    const struct {
        const char *S;
        Integer From, To;
        Integer Value;
        bool Ok;
    } cases[] = {
        {"1F", 1, 2, 31, true}, {"x1Fx", 2, 3, 31, true},     {"ff", 1, 2, 255, true},
        {"1G", 1, 2, 1, false}, {"12", 1, 3, 0x12, false},    {"12", 0, 1, 0, false},
        {"12", 2, 1, 0, true},  {"FFFFFFFF", 1, 8, -1, true}, {"123456789", 1, 9, 0x23456789, true},
        {"", 1, 1, 0, false},   {"7", 1, INT_MAX, 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.S << " " << c.From << ".." << c.To);
        // Starting ok at the opposite of the expected value proves the call writes it in both
        // directions.
        bool ok = !c.Ok;
        EXPECT_EQ(HexRangeToIntA(c.S, c.From, c.To, ok), c.Value);
        EXPECT_EQ(ok, c.Ok);
        ok = !c.Ok;
        EXPECT_EQ(HexRangeToIntW(QString::fromLatin1(c.S), c.From, c.To, ok), c.Value);
        EXPECT_EQ(ok, c.Ok);
    }
    bool ok = true;
    EXPECT_EQ(HexRangeToIntW(u"1Ł"_s, 1, 2, ok), 1); // a character above 255 is no digit
    EXPECT_FALSE(ok);
}

TEST(StringHex, HexToIntDefAndStrToBitDef)
{
    // Any non-hex character, sign, prefix or blank yields the default 5, yet empty text gives 0.
    // Past eight digits only the low 32 bits remain, so "1FFFFFFFF" gives -1.
    const struct {
        const char *A;
        Integer Expected;
    } hex[] = {
        {"", 0},     {"FF", 255}, {"ff", 255},           {"0", 0},
        {"G", 5},    {"-1", 5},   {"FFFFFFFF", -1},      {"1FFFFFFFF", -1},
        {"0x10", 5}, {" 1", 5},   {"7fffffff", INT_MAX},
    };
    for (const auto &c : hex)
        EXPECT_EQ(HexToIntDefA(c.A, 5), c.Expected) << c.A;
    const struct {
        const char *A;
        Integer Expected;
    } bits[] = {{"1", 1}, {"0", 0}, {"", -1}, {"01", -1}, {"2", -1}, {" 1", -1}, {"1 ", -1}};
    // Only exactly "0" or "1" is accepted; blanks, "01" or other digits give the default.
    for (const auto &c : bits)
        EXPECT_EQ(StrToBitDefA(c.A, -1), c.Expected) << c.A;
}

TEST(StringHex, HexAndBinary)
{
    const struct {
        QByteArray Hex;
        bool Ok;
        QByteArray Bin;
    } cases[] = {
        {"", true, ""},     {"00ff7F", true, bytes("\0\xFF\x7F", 3)},
        {"abc", false, ""}, {"zz", false, ""},
        {"0G", false, ""},  {"4142", true, "AB"},
    };
    for (const auto &c : cases) {
        QByteArray bin = "old";
        // An odd digit count or any non-digit makes the call fail and leaves bin empty rather than
        // "old".
        EXPECT_EQ(HexToBinA(c.Hex, bin), c.Ok) << c.Hex.toStdString();
        EXPECT_EQ(bin, c.Bin);
        const QString wide = QString::fromLatin1(c.Hex);
        bin = "old";
        EXPECT_EQ(HexBufToBinW(wide.constData(), Integer(wide.size()), bin), c.Ok);
        EXPECT_EQ(bin, c.Bin);
    }
    QByteArray bin;
    const QString wide = u"4\u0141414243"_s;
    // wide holds '4', U+0141 and then "414243". The first two units contain a character above 255.
    // From offset 2, Len 4 reads only "4142".
    EXPECT_FALSE(HexBufToBinW(wide.constData(), 2, bin));    // above 255: no digit
    EXPECT_TRUE(HexBufToBinW(wide.constData() + 2, 4, bin)); // Len bounds the read
    EXPECT_EQ(bin, QByteArray("AB"));
    // A null buffer fails when a length is given but succeeds with length 0.
    EXPECT_FALSE(HexBufToBinW(nullptr, 2, bin));
    EXPECT_TRUE(HexBufToBinW(nullptr, 0, bin));

    QByteArray hex;
    BinToHexA(bytes("\0\xAB\x7F", 3), hex);
    // Two upper-case digits are written per byte.
    EXPECT_EQ(hex, QByteArray("00AB7F"));
    BinToHexA(QByteArray(), hex);
    EXPECT_TRUE(hex.isEmpty());

    const struct {
        Integer N;
        char Ch;
    } digits[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, '0'}, {-1, 'F'}};
    // Only the low four bits count: 16 gives '0' and -1 gives 'F'.
    for (const auto &d : digits)
        EXPECT_EQ(HexDigitChar(d.N), d.Ch) << d.N;
}

TEST(StringHex, NewGuidStr)
{
    QByteArray a, b;
    NewGuidStrA(a);
    NewGuidStrA(b);
    // A GUID is 32 upper-case hex digits without braces or dashes, and two successive calls must
    // differ.
    ASSERT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    for (const char c : a)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a.toStdString();
    EXPECT_EQ(a[12], '4'); // a random (version 4) GUID
}

// ---- bytes ------------------------------------------------------------------------------------------

TEST(StringBytes, InsertEvery)
{
    // Ins goes before the 1-based position From and then every Step positions of the original
    // text. From 3, Step 3 in "abcdefghij" inserts before c, f and i. From -1, Step 3 in "abcdef"
    // steps through -1, 2 and 5, so only the positions before b and e are used.
    const struct {
        const char *A, *Ins;
        Integer From, Step;
        const char *Expected;
    } cases[] = {
        {"abcdefghij", "-", 3, 3, "ab-cde-fgh-ij"},
        {"abcdefghij", "-", 1, 5, "-abcde-fghij"},
        {"abcdefghij", "-", 10, 5, "abcdefghi-j"},
        {"abcdefghij", "-", 11, 5, "abcdefghij"}, // beyond the length
        {"abc", "XY", 1, 1, "XYaXYbXYc"},
        {"abcdef", "-", -1, 3, "a-bcd-ef"}, // positions before the text are skipped
        {"abc", "-", 2, 0, "a-bc"},         // no step: once
        {"abc", "-", 2, -4, "a-bc"},
        {"abc", "", 1, 1, "abc"},
        {"", "-", 1, 1, ""},
    };
    for (const auto &c : cases) {
        QByteArray a = c.A;
        InsertEveryA(a, c.Ins, c.From, c.Step);
        EXPECT_EQ(a, QByteArray(c.Expected)) << c.A << " " << c.From << "/" << c.Step;
    }
    // Icon hex text: CR LF before the 5000th, 10000th ... digit.
    QByteArray digits(12000, '7');
    // CR LF goes before digits 5000 and 10000, giving 4999, 5000 and 2001 digits (12000 in all).
    // Splitting on LF leaves each of the first two lines with its CR.
    InsertEveryA(digits, "\r\n", 5000, 5000);
    const QList<QByteArray> lines = digits.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 4999 + 1); // with its CR
    EXPECT_EQ(lines[1].size(), 5000 + 1);
    EXPECT_EQ(lines[2].size(), 2001);
}

TEST(StringBytes, BufToStrAndMultiSz)
{
    QByteArray a = "old";
    // Exactly Len bytes are copied, embedded zeros included. A null buffer or zero length empties
    // the result.
    BufToStrA("a\0b", 3, a);
    EXPECT_EQ(a, bytes("a\0b", 3));
    BufToStrA("abc", 2, a);
    EXPECT_EQ(a, QByteArray("ab"));
    BufToStrA(nullptr, 3, a);
    EXPECT_TRUE(a.isEmpty());
    BufToStrA("abc", 0, a);
    EXPECT_TRUE(a.isEmpty());

    const struct {
        QByteArray Buf;
        UINT CodePage;
        QStringList Added;
    } multi[] = {
        {bytes("ab\0cd\0\0", 7), 1252, {u"ab"_s, u"cd"_s}},
        {bytes("ab\0\0cd\0\0", 8), 1252, {u"ab"_s}}, // the list ends at the double zero
        {bytes("\0\0", 2), 1252, {}},
        {bytes("\0x\0\0", 4), 1252, {u""_s, u"x"_s}}, // a leading empty string followed by another
        {bytes("\0", 1), 1252, {}},
        {bytes("ab\0cd", 5), 1252, {u"ab"_s, u"cd"_s}}, // no terminator: up to the buffer's end
        {"ab", 1252, {u"ab"_s}},
        {bytes("\xE9\0\0", 3), 1252, {u"é"_s}},
        {bytes("\xC0\0\0", 3), 1251, {u"А"_s}},
        {"", 1252, {}},
    };
    for (const auto &c : multi) {
        QStringList strings{u"kept"_s};
        // Entries are appended after "kept". Each zero-terminated string is decoded in CodePage,
        // and an empty string ends the list unless it is the first one and another follows.
        AddMultiSzA(c.Buf, strings, c.CodePage);
        EXPECT_EQ(strings, QStringList{u"kept"_s} + c.Added) << c.Buf.toHex().toStdString();
    }

    const struct {
        QStringView Buf;
        QStringList Added;
    } wide[] = {
        {QStringView(u"ab\0cd\0\0", 7), {u"ab"_s, u"cd"_s}},
        {QStringView(u"\0x\0\0", 4), {}},
        {QStringView(u"ab\0cд", 5), {u"ab"_s, u"cд"_s}}, // no terminator: up to the buffer's end
        {QStringView(), {}},
    };
    for (const auto &c : wide) {
        QStringList strings;
        // Unlike the narrow form, a leading empty string here ends the list at once, so "\0x\0\0"
        // adds nothing.
        AddMultiSzW(c.Buf, strings);
        EXPECT_EQ(strings, c.Added);
    }
}

// ---- numbers --------------------------------------------------------------------------------------

// Keeps the default locale of the test process as it was.
class DefaultLocale : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so this member spans exactly one test body.
    const ScopedSetting<QLocale> FSaved{QLocale(), QLocale::setDefault, QLocale()};
};

TEST_F(DefaultLocale, StrToFloatDotIgnoresTheLocaleAndChangesNothing)
{
    // The German default locale uses ',' as its decimal point, so a locale-bound parser would
    // accept "1,5". The C numeric locale is recorded so the test can check it is left unchanged
    // too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string numericBefore = std::setlocale(LC_NUMERIC, nullptr);
    const struct {
        QString S;
        bool Ok;
        double Value;
    } cases[] = {
        {u"1.5"_s, true, 1.5}, {u" 2.25 "_s, true, 2.25}, {u"-3e2"_s, true, -300},
        {u"7"_s, true, 7},     {u"1,5"_s, false, 0},      {u""_s, false, 0},
        {u"abc"_s, false, 0},  {u"1.5x"_s, false, 0},     {u"1,000.5"_s, false, 0},
    };
    for (const auto &c : cases) {
        // value starts at 99, which shows that a failed parse writes 0 rather than leaving the old
        // value.
        double value = 99;
        EXPECT_EQ(StrToFloatDot(c.S, value), c.Ok) << c.S.toStdString();
        EXPECT_DOUBLE_EQ(value, c.Value);
    }
    EXPECT_EQ(QLocale().decimalPoint(), u","_s);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numericBefore);
}

TEST_F(DefaultLocale, IntToStrThousandsUsesTheLocaleSeparator)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        Int64 N;
        const char *Expected;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {100000, "100,000"},
        {-1234567, "-1,234,567"},
        {INT_MAX, "2,147,483,647"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
    };
    for (const auto &c : cases) {
        QString s;
        IntToStrThousands(c.N, s);
        EXPECT_EQ(s, QString::fromLatin1(c.Expected)) << c.N;
    }
    QString s;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    IntToStrThousands(1234567, s);
    EXPECT_EQ(s, u"1.234.567"_s);
    // The expected separator is read from the same French locale, so the check follows whatever
    // character that locale reports.
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    IntToStrThousands(-1234, s);
    EXPECT_EQ(s, u"-1"_s + french.groupSeparator() + u"234"_s);
}

TEST(StringNumbers, PositionWalkers)
{
    const struct {
        Integer Pos;
        const char *S;
        Integer After;
    } blanks[] = {{1, "  ab", 3}, {3, "  ab", 3}, {1, "\t a", 1}, {0, " a", 2},
                  {5, "ab", 5},   {1, "   ", 4},  {1, "", 1}};
    // Only spaces are skipped: "\t a" stays at 1. A start of 0 acts like 1, and a start past the
    // end is kept.
    for (const auto &c : blanks) {
        Integer pos = c.Pos;
        SkipBlanksW(pos, QString::fromLatin1(c.S));
        EXPECT_EQ(pos, c.After) << c.S << " from " << c.Pos;
    }
    const struct {
        Integer Pos;
        const char *A;
        Integer Value, After;
    } numbers[] = {
        {1, "123ab", 123, 4},     {4, "123ab", 0, 4}, {2, "x42", 42, 4}, {0, "7", 7, 2},
        {1, "4294967297", 1, 11}, {1, "", 0, 1},      {9, "12", 0, 9},
    };
    // ReadNumberA and SkipDigitsA must leave pos at the same place. A non-digit at the start reads
    // 0 and keeps pos, and "4294967297" wraps to 1.
    for (const auto &c : numbers) {
        Integer pos = c.Pos;
        EXPECT_EQ(ReadNumberA(pos, c.A), c.Value) << c.A;
        EXPECT_EQ(pos, c.After);
        pos = c.Pos;
        SkipDigitsA(pos, c.A);
        EXPECT_EQ(pos, c.After);
    }
    const struct {
        Integer From;
        const char *A;
        Integer Expected;
    } digit[] = {{1, "ab3c", 3}, {3, "ab3c", 3}, {4, "ab3c", 5}, {0, "7", 1}, {1, "", 1}, {10, "ab", 3}};
    // The result is the first digit at or after From, or size + 1 when none is found. From 0 acts
    // like 1, and From 10 in "ab" gives 3.
    for (const auto &c : digit)
        EXPECT_EQ(FindDigitA(c.From, c.A), c.Expected) << c.A << " from " << c.From;
}

TEST(StringTrim, TrimBothWidths)
{
    const struct {
        QByteArray In, Out;
    } cases[] = {
        {"  a b \t\r\n", "a b"},  {"\x01x\x20", "x"}, {"", ""}, {"   ", ""}, {"\xA0x\xA0", "\xA0x\xA0"}, {"x", "x"},
        {bytes("\0x\0", 3), "x"},
    };
    // Bytes or characters up to 32 are cut from both ends, zeros included, while 0xA0 stays.
    for (const auto &c : cases) {
        QByteArray a = c.In;
        TrimA(a);
        EXPECT_EQ(a, c.Out) << c.In.toHex().toStdString();
        QString w = QString::fromLatin1(c.In);
        TrimW(w);
        EXPECT_EQ(w, QString::fromLatin1(c.Out));
    }
    QString w = u"\u3000x\u2028"_s; // Unicode blanks above 32 stay
    TrimW(w);
    EXPECT_EQ(w, u"\u3000x\u2028"_s);
}

TEST(StringWords, IsWordDelimiter)
{
    const struct {
        char16_t Ch;
        bool Delimiter;
    } cases[] = {
        {0, true},    {u' ', true},  {u'/', true},  {u'0', false}, {u'9', false}, {u':', true},
        {u'@', true}, {u'A', false}, {u'Z', false}, {u'[', true},  {u'^', true},  {u'_', false},
        {u'`', true}, {u'a', false}, {u'z', false}, {u'{', true},  {u'~', true},  {127, false},
        {167, true},  {176, true},   {u'é', false}, {u'я', false}, {u'ґ', false}, {u'中', false},
    };
    // The cases show that digits, letters, '_', 127 and letters beyond ASCII are not delimiters,
    // whereas zero, the space, the other ASCII punctuation, 167 and 176 are.
    for (const auto &c : cases)
        EXPECT_EQ(IsWordDelimiter(QChar(c.Ch)), c.Delimiter) << int(c.Ch);
}

} // namespace
