// Random and truncated input for the parsers and unescapers, run under the sanitizers: none may read
// outside its text, and the round trips must give back what went in.
#include "ScopedOverride.h"
#include "zorUni_LibArrStr.h"
#include "zorUni_LibSimple.h"
#include "zorUni_Lib_Strings.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>

namespace {

// Number of random inputs each test draws. Each round builds fresh input from the fixture's
// generator.
constexpr int Rounds = 3000;

class Fuzz : public testing::Test {
protected:
    // The seed is fixed, so every run replays the same inputs and a failure seen under the
    // sanitizers can be repeated. gtest builds a new fixture for each TEST_F, so each test starts
    // from this same seed.
    std::mt19937 FRandom{20240611u};

    // Draws a value in 0..n-1 by taking the generator's output modulo n, so n must be positive.
    // For example, below(3) yields 0, 1 or 2, which makes `below(3) ? special : any` pick a
    // special character two times in three.
    int below(int n) { return int(FRandom() % unsigned(n)); }

    // Bytes drawn mostly from the characters the formats give a meaning to.
    QByteArray randomBytes(int maxLen = 40)
    {
        // sizeof counts the terminating zero, hence the "- 1" in the draw. Characters written
        // twice, such as '#', '\\' and ';', are drawn twice as often.
        static const char special[] = "##\\\\0123456789aAfFgGnN;;\r\n \t=\"";
        QByteArray out;
        // The length is drawn from 0..maxLen inclusive, so empty input is produced too.
        for (int i = below(maxLen + 1); i > 0; --i)
            out += below(3) ? special[below(int(sizeof special) - 1)] : char(below(256));
        return out;
    }

    // UTF-16 text of the same kind, with lone surrogates and characters whose low byte is a hex digit.
    QString randomText(int maxLen = 40, bool validUtf16 = false)
    {
        // std::size also counts the terminating u'\0', which is why the index draw subtracts one.
        static const char16_t special[] = u"##\\\\0123456789aAfFgGnN;;\r\n \u0141\u00C1\u00A3\u0100\u0430";
        QString out;
        for (int i = below(maxLen + 1); i > 0; --i) {
            // Kinds 0..2 (three in five) pick a special character. Kind 3 adds any 16-bit unit,
            // lone surrogates included, unless validUtf16 asks for well-formed text. Kind 4, and
            // kind 3 when validUtf16 is set, add a whole code point.
            const int kind = below(5);
            if (kind < 3)
                out += QChar(special[below(int(std::size(special)) - 1)]);
            else if (kind == 3 && !validUtf16)
                out += QChar(char16_t(below(0x10000)));
            else {
                // Picks either a code point below the surrogate range or one in 0x10000..0x10FFFF,
                // which fromUcs4 stores as a surrogate pair. This branch therefore always adds
                // well-formed UTF-16.
                const char32_t codePoint = below(2) ? char32_t(below(0xD800)) : char32_t(0x10000 + below(0x100000));
                out += QString::fromUcs4(&codePoint, 1);
            }
        }
        return out;
    }
};

TEST_F(Fuzz, UnescapersNeverGrowTheirTextAndSurviveTruncation)
{
    for (int round = 0; round < Rounds; ++round) {
        const QString text = randomText();
        // Cuts grow by 1 to 4 units from 0 up to the full size, so the empty prefix, the whole
        // text and escapes broken off at the end are all tried.
        for (qsizetype cut = 0; cut <= text.size(); cut += 1 + below(4)) {
            const QString piece = text.left(cut);
            QString s = piece;
            UnescapeTextW(s);
            EXPECT_LE(s.size(), piece.size());
            QString dest;
            UnescapeCharsW(piece, dest);
            EXPECT_LE(dest.size(), piece.size());
            // dest still holds the previous call's output. The size check can only hold if each
            // unescaper replaces dest rather than appending to it.
            UnescapeHexCharsW(piece, dest);
            EXPECT_LE(dest.size(), piece.size());
        }
        const QByteArray bytes = randomBytes();
        QByteArray dest;
        UnescapeCtrlCharsA(bytes, dest);
        EXPECT_LE(dest.size(), bytes.size());
    }
}

TEST_F(Fuzz, ControlCharEscapesRoundTrip)
{
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray original = randomBytes();
        QByteArray escaped, stored, back;
        EscapeCtrlCharsA(original, escaped);
        // The trailing-blank escape runs on text that has already been escaped, yet
        // UnescapeCtrlCharsA alone must restore the original from it.
        EscapeTrailingBlanksA(escaped, stored);
        for (const char c : stored)
            ASSERT_GE(uchar(c), 32) << original.toHex().toStdString();
        if (!stored.isEmpty()) {
            // The last stored byte must be above 32, so a space at the very end has to be escaped
            // as well.
            ASSERT_GT(uchar(stored.back()), 32);
        }
        UnescapeCtrlCharsA(stored, back);
        ASSERT_EQ(back, original) << original.toHex().toStdString();
        // Truncated stored text is only run, not checked; the sanitizers report any read past the
        // end.
        for (qsizetype cut = 0; cut < stored.size(); ++cut) // truncated stored text
            UnescapeCtrlCharsA(stored.left(cut), back);
    }
}

TEST_F(Fuzz, HexTextRoundTripsAndRejectsGarbage)
{
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray original = randomBytes();
        QByteArray hex, back;
        BinToHexA(original, hex);
        // BinToHexA writes upper-case digits, so lower-casing the hex text checks that the reader
        // also accepts lower case.
        ASSERT_TRUE(HexToBinA(hex.toLower(), back));
        ASSERT_EQ(back, original);
        const QString wide = QString::fromLatin1(hex);
        // The wide reader takes a pointer and a length, so it is fed the same digits widened
        // through Latin-1.
        ASSERT_TRUE(HexBufToBinW(wide.constData(), Integer(wide.size()), back));
        ASSERT_EQ(back, original);

        const QByteArray junk = randomBytes(12);
        const bool allHex = std::all_of(junk.begin(), junk.end(), [](char c) { return std::isxdigit(uchar(c)); });
        // Reading succeeds exactly when every byte is a hex digit and the count is even. For
        // example, "abc" fails and the empty text succeeds.
        EXPECT_EQ(HexToBinA(junk, back), allHex && junk.size() % 2 == 0) << junk.toHex().toStdString();
        if (allHex && junk.size() <= 8) {
            // Up to eight digits fit in 32 bits, so the unsigned result must match stoul. The "0"
            // prefix lets stoul accept the empty junk, which gives 0. All-hex text longer than
            // eight digits is not checked.
            EXPECT_EQ(uint32_t(HexToIntDefA(junk, -1)), uint32_t(std::stoul("0" + junk.toStdString(), nullptr, 16)));
        } else if (!allHex) {
            EXPECT_EQ(HexToIntDefA(junk, -1), -1);
        }
        bool ok = false;
        // from and to each range over -2..13. This covers positions before the text, past its end
        // and reversed ranges.
        const Integer from = below(16) - 2, to = below(16) - 2;
        HexRangeToIntA(junk, from, to, ok);
        bool expectOk = true;
        // Reference model: ok holds only if every 1-based position from..to lies inside the text
        // and holds a hex digit. An empty range (from > to) leaves ok true.
        for (Integer p = from; p <= to; ++p)
            expectOk = expectOk && p >= 1 && p <= junk.size() && std::isxdigit(uchar(junk[p - 1]));
        EXPECT_EQ(ok, expectOk) << junk.toHex().toStdString() << " " << from << ".." << to;
    }
}

TEST_F(Fuzz, DecimalReadersAgreeWithWideArithmetic)
{
    for (int round = 0; round < Rounds; ++round) {
        std::string digits;
        // At most 19 digits keep the value below 10^19, which always fits unsigned long long for
        // stoull.
        for (int i = 1 + below(19); i > 0; --i)
            digits += char('0' + below(10));
        // The readers are expected to wrap at 32 bits. For example, "4294967297" is 2^32 + 1,
        // whose low 32 bits give 1.
        const auto wrapped = Integer(uint32_t(std::stoull(digits) & 0xFFFFFFFFu));
        EXPECT_EQ(DigitsToIntDef(QString::fromStdString(digits), -1), wrapped) << digits;
        // Non-digits frame the digits, so the reader starts at position 2 and must stop on the
        // "y", one past the last digit, at size + 2.
        const QByteArray text = "x" + QByteArray::fromStdString(digits) + "y";
        Integer pos = 2;
        EXPECT_EQ(ReadNumberA(pos, text), wrapped);
        EXPECT_EQ(pos, Integer(digits.size()) + 2);

        const QByteArray junk = randomBytes(12);
        const bool allDigits =
            !junk.isEmpty() && std::all_of(junk.begin(), junk.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!allDigits) {
            EXPECT_EQ(DigitsToIntDef(QString::fromLatin1(junk), -77), -77) << junk.toHex().toStdString();
        }
        // Start positions range over -1..size+1, including positions outside the text. Afterwards
        // pos must lie within 1..size+2.
        pos = below(int(junk.size()) + 3) - 1;
        ReadNumberA(pos, junk);
        EXPECT_GE(pos, 1);
        EXPECT_LE(pos, junk.size() + 2);
        // When no digit follows, FindDigitA may at most return size + 1, the position just past
        // the end.
        EXPECT_LE(FindDigitA(below(20) - 2, junk), junk.size() + 1);
    }
}

TEST_F(Fuzz, FloatAndThousandsTexts)
{
    // Pins the default locale to US English, so the group separator split on below is a comma.
    const ScopedSetting<QLocale> english(QLocale(), QLocale::setDefault,
                                         QLocale(QLocale::English, QLocale::UnitedStates));
    for (int round = 0; round < Rounds; ++round) {
        // A random signed 32-bit value scaled by 2^-100..2^99 gives tiny, huge, negative and zero
        // values.
        const double d = std::ldexp(double(FRandom()) - 2147483648.0, below(200) - 100);
        double back = 0;
        // 17 significant digits always print a double so that it reads back to the same value,
        // which is why the check below is exact.
        ASSERT_TRUE(StrToFloatDot(QString::number(d, 'g', 17), back));
        EXPECT_EQ(back, d);
        // Random bytes only have to be parsed without reading outside their text.
        StrToFloatDot(QString::fromLatin1(randomBytes(12)), back); // must only return

        // A random 64-bit value shifted right by 0..63 bits gives numbers of every digit count.
        const Int64 n = Int64((uint64_t(FRandom()) << 32) | FRandom()) >> below(64);
        QString s;
        IntToStrThousands(n, s);
        EXPECT_EQ(s.split(u',').join(QString()), QString::number(n));
        // After the first group, which holds 1 to 3 digits and any minus sign, every group must
        // hold exactly three digits.
        const QStringList groups = s.split(u',');
        for (qsizetype g = 1; g < groups.size(); ++g)
            EXPECT_EQ(groups[g].size(), 3) << s.toStdString();
    }
}

TEST_F(Fuzz, TokenReadersCoverTheWholeText)
{
    for (int round = 0; round < Rounds; ++round) {
        const QString text = randomText(30);
        QStringList tokens;
        Integer pos = 1;
        QString token;
        // GetTokenW returns true while a separator ends the token. The last token is left in token
        // when it returns false, so it is appended after the loop.
        while (GetTokenW(token, text, pos, u';'))
            tokens << token;
        tokens << token;
        // Rejoining with ';' must rebuild the text, and pos must end one past it, so no character
        // is skipped or read twice.
        EXPECT_EQ(tokens.join(u';'), text);
        EXPECT_EQ(pos, text.size() + 1);

        int escTokens = 0;
        pos = 1;
        bool more;
        // Escapes change token contents, so the escaping reader is only checked for progress and
        // bounds: at most one token per ';' plus one.
        do {
            const Integer before = pos;
            more = GetTokenEscW(token, text, pos, u';', u'\\');
            if (more) {
                EXPECT_GT(pos, before); // a token ended by a separator moves on
            }
            EXPECT_LE(token.size(), text.size());
            ++escTokens;
        } while (more);
        EXPECT_LE(escTokens, text.count(u';') + 1);
    }
}

TEST_F(Fuzz, LineReadersAgree)
{
    for (int round = 0; round < Rounds; ++round) {
        const QString text = randomText(30);
        TStringArrayW lines, linesKeepLast;
        TextToLinesW(lines, text, false);
        TextToLinesW(linesKeepLast, text, true);
        // CountLinesW also counts an empty line after a final break, as TextToLinesW does when its
        // last argument is true.
        EXPECT_EQ(CountLinesW(text), linesKeepLast.size());

        QStringList viaCursor;
        const QChar *cursor = text.constData();
        const QChar *end = cursor + text.size();
        for (;;) {
            const QChar *start = cursor;
            // ReadLineW moves the cursor past one line and its break. It returns the line's length
            // in bytes (two per UTF-16 unit) and a negative value when nothing is left, so bytes /
            // 2 gives the character count.
            const Integer bytes = ReadLineW(cursor, end);
            if (bytes < 0)
                break;
            viaCursor << QString(start, bytes / 2);
        }
        EXPECT_EQ(viaCursor, lines);

        const QByteArray bytes = randomBytes(30);
        QStringList viaPos;
        QByteArray line;
        Integer pos = 1;
        // ReadLineA returns false for the last line, which is kept only when non-empty, as
        // TextToLinesW with false drops an empty final line.
        while (ReadLineA(line, bytes, pos))
            viaPos << QString::fromLatin1(line);
        if (!line.isEmpty())
            viaPos << QString::fromLatin1(line);
        // Latin-1 maps each byte to one character, so the wide splitter sees the same text as the
        // narrow reader.
        TextToLinesW(lines, QString::fromLatin1(bytes), false);
        EXPECT_EQ(viaPos, lines) << bytes.toHex().toStdString();
    }
}

TEST_F(Fuzz, CodePageConversions)
{
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray bytes = randomBytes();
        QString s;
        QByteArray back;
        AcpToUnicode(bytes, s);
        // The ACP round trip must give every input byte back exactly, for all 256 byte values.
        UnicodeToAcp(s, back);
        ASSERT_EQ(back, bytes);

        const QString text = randomText();
        // The thread's ANSI code page, 1251, the double-byte 932 and UTF-8.
        for (const UINT codePage : {UINT(CP_ACP), UINT(1251), UINT(932), UINT(CP_UTF8)}) {
            // With flags 0, unmappable characters are written as '?' rather than failing the call,
            // so back always matches the returned count.
            const Integer written = UnicodeToAnsiCP(text, codePage, back, 0);
            EXPECT_EQ(written, back.size());
            if (codePage != CP_UTF8) {
                // UTF-8 can use up to four bytes for a character, so no size bound is checked for
                // it.
                EXPECT_LE(back.size(), 2 * text.size()); // at most two bytes per character here
            }
            AnsiToUnicodeCP(back, s, codePage);
            // Random bytes are decoded in each code page only to show that no read leaves the
            // buffer.
            AnsiToUnicodeCP(bytes, s, codePage); // arbitrary bytes in every code page
        }

        const QString valid = randomText(40, true);
        QByteArray utf8;
        StrToUtf8(valid, utf8);
        Utf8ToStr(utf8, s);
        ASSERT_EQ(s, valid);
        // Cuts step by 1 to 3 bytes, so many fall inside multi-byte sequences.
        for (qsizetype cut = 0; cut < utf8.size(); cut += 1 + below(3))
            Utf8ToStr(utf8.left(cut), s); // truncated UTF-8

        QStringList strings;
        AddMultiSzA(bytes, strings, CP_ACP);
        AddMultiSzW(text, strings);
        qsizetype total = 0;
        for (const QString &entry : strings)
            total += entry.size();
        // Entries are pieces of their zero-separated buffers, so their combined length cannot
        // exceed the two inputs together.
        EXPECT_LE(total, bytes.size() + text.size());
    }
}

TEST_F(Fuzz, CaseInsensitiveSearchMatchesLowerCasedSearch)
{
    for (int round = 0; round < Rounds; ++round) {
        const QString text = randomText(30);
        // sub is cut from the text itself at from, 0 to 3 characters long, so a non-empty sub
        // always has a match.
        const qsizetype from = below(int(text.size()) + 1);
        const QString sub = text.mid(from, below(4));
        QString lowerText, lowerSub;
        LowerCaseTableW(lowerText, text);
        LowerCaseTableW(lowerSub, sub);
        const Integer start = below(int(text.size()) + 3) - 1;
        // Reference model: search the lower-cased copies from the 1-based start, where values
        // below 1 are clamped to 1. Adding one converts back to 1-based positions, so a miss (-1)
        // becomes 0.
        const qsizetype expected = sub.isEmpty() ? -1 : lowerText.indexOf(lowerSub, std::max(start, 1) - 1);
        EXPECT_EQ(PosInRangeW(sub, text, start, INT32_MAX, false), Integer(expected + 1));
        if (!sub.isEmpty()) {
            EXPECT_GE(CountNoCaseW(sub, text), 1);
        }
        // Lower-casing must not change the text as far as the case-insensitive comparisons are
        // concerned.
        EXPECT_TRUE(EqualNoCaseW(text, lowerText));
        EXPECT_TRUE(EqualLowerW(lowerText, text));
        EXPECT_TRUE(StartsLowerAtW(lowerSub, text, Integer(from + 1)));
    }
}

TEST_F(Fuzz, InsertEveryKeepsTheText)
{
    for (int round = 0; round < Rounds; ++round) {
        // With '<' and '>' removed from the input, every "<>" in the result was inserted.
        // Stripping them must therefore give the input back, and each two-byte insertion keeps the
        // size's parity.
        const QByteArray original = randomBytes(30).replace('<', "").replace('>', "");
        QByteArray a = original;
        // from spans -10..29 and step spans -2..5, covering starts before and after the text and
        // steps of zero or below.
        InsertEveryA(a, "<>", below(40) - 10, below(8) - 2);
        EXPECT_EQ(a.size() % 2, original.size() % 2);
        EXPECT_EQ(QByteArray(a).replace("<>", ""), QByteArray(original).replace("<>", ""));
    }
}

} // namespace
