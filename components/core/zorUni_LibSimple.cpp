/*
 * Implements the 1-based text helpers of the header. Each A and W routine either forwards to one
 * template over QByteArray or QString, or loops over the characters itself, turning 1-based
 * positions into Qt's 0-based indexes and back. UnescapeTextW, ReadLineW and the number readers
 * work alone, and DecimalToIntDef only wraps TryDecimalToInt.
 */
#include "zorUni_LibSimple.h"

#include <algorithm>
#include <limits>

namespace {

template <class Str, class Ch>
Integer findCharFrom(Ch c, const Str &s, Integer startIndex)
{
    // Index 3 becomes 0-based 2; a hit at 0-based 4 is returned as 5, and indexOf's -1 for no hit
    // becomes 0.
    const qsizetype from = std::max<Integer>(startIndex, 1) - 1;
    if (from >= s.size())
        return 0;
    return Integer(s.indexOf(c, from) + 1);
}

template <class Str>
void replaceRange(Str &s, const Str &newText, Integer fromIndex, Integer toIndex)
{
    // Example with S = "abcdef": From 2, To 4 gives from 1 and to 4, so "bcd" is replaced; To 1
    // clamps to from and inserts before 'b'; From 9 clamps to 6, the end, and appends.
    const qsizetype from = std::clamp<qsizetype>(fromIndex, 1, s.size() + 1) - 1;
    const qsizetype to = std::clamp<qsizetype>(toIndex, from, s.size()); // exclusive, 0-based
    s.replace(from, to - from, newText);
}

template <class Str, class Ch>
bool getToken(Str &token, const Str &s, Integer &pos, Ch sep)
{
    const qsizetype from = std::max<Integer>(pos, 1) - 1;
    // Checked first so indexOf is never asked to start beyond the text; a Pos past the end yields
    // an empty token and False.
    const qsizetype at = from < s.size() ? s.indexOf(sep, from) : -1;
    if (at < 0) {
        token = from < s.size() ? s.mid(from) : Str();
        pos = Integer(s.size() + 1);
        return false;
    }
    token = s.mid(from, at - from);
    // The separator at 0-based at is 1-based at + 1, so the next token starts at at + 2. Example:
    // S = "ab,cd", Pos 1: at = 2, Token "ab", Pos 4; the next call gives "cd", Pos 6 and False.
    pos = Integer(at + 2);
    return true;
}

} // namespace

Integer FindCharA(char Ch, const QByteArray &S) { return Integer(S.indexOf(Ch) + 1); }
Integer FindCharW(QChar Ch, const QString &S) { return Integer(S.indexOf(Ch) + 1); }
Integer FindCharFromA(char Ch, const QByteArray &S, Integer StartIndex) { return findCharFrom(Ch, S, StartIndex); }
Integer FindCharFromW(QChar Ch, const QString &S, Integer StartIndex) { return findCharFrom(Ch, S, StartIndex); }

void ReplaceRangeA(QByteArray &S, const QByteArray &NewText, Integer FromIndex, Integer ToIndex)
{
    replaceRange(S, NewText, FromIndex, ToIndex);
}

void ReplaceRangeW(QString &S, const QString &NewText, Integer FromIndex, Integer ToIndex)
{
    replaceRange(S, NewText, FromIndex, ToIndex);
}

void UnescapeTextW(QString &S)
{
    // Text without a backslash keeps its storage untouched.
    if (!S.contains(u'\\'))
        return;
    const qsizetype n = S.size();
    QString out;
    out.reserve(n + 8);
    qsizetype i = 0;
    // Every escape shortens the text and the scan goes on behind what it produced, so writing the
    // result forwards gives the same text as rewriting in place.
    while (i < n) {
        const QChar c = S[i];
        // A backslash as the last character has nothing to escape and is copied as it is.
        if (c != u'\\' || i == n - 1) {
            out += c;
            ++i;
            continue;
        }
        const QChar next = S[i + 1];
        if (next.unicode() >= '0' && next.unicode() <= '9') {
            if (n - i - 1 < 3) { // too short for a code: the rest stays as it is
                out += QStringView(S).mid(i);
                break;
            }
            // Only the first of the three characters is checked as a digit: "\065" gives 65, while
            // other characters in the last two places still add their code minus 48.
            const int code = 100 * (next.unicode() - 48) + 10 * (S[i + 2].unicode() - 48) + (S[i + 3].unicode() - 48);
            out += QChar(char16_t(code)); // low 16 bits, also for a code below 0
            i += 4;
        } else if (next == u'\\') {
            out += u'\\';
            i += 2;
        } else if (next == u'n') {
            out += u"\r\n";
            i += 2;
        } else {
            // An unknown escape keeps the backslash, and the following character is read on the
            // next pass, so "\t" stays two characters.
            out += c;
            ++i;
        }
    }
    S = out;
}

Integer ReadLineW(const QChar *&Cursor, const QChar *BufEnd)
{
    if (Cursor >= BufEnd)
        return -1;
    const QChar *p = Cursor;
    while (p < BufEnd && *p != u'\r' && *p != u'\n')
        ++p;
    // The length counts characters times two: a five-character line returns 10.
    const Integer bytes = Integer((p - Cursor) * Integer(sizeof(QChar)));
    if (p < BufEnd) {
        // CR LF is consumed as one break; a lone CR or LF is consumed alone, so the next call
        // starts on the following line.
        if (*p == u'\r' && p + 1 < BufEnd && p[1] == u'\n')
            ++p;
        ++p;
    }
    Cursor = p;
    return bytes;
}

bool GetTokenA(QByteArray &Token, const QByteArray &S, Integer &Pos, char Sep) { return getToken(Token, S, Pos, Sep); }
bool GetTokenW(QString &Token, const QString &S, Integer &Pos, QChar Sep) { return getToken(Token, S, Pos, Sep); }

Integer DigitsToIntDef(const QString &S, Integer Default)
{
    if (S.isEmpty())
        return Default;
    uint32_t value = 0;
    for (const QChar c : S) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return Default;
        // uint32_t arithmetic wraps without undefined behaviour; the cast to Integer then gives
        // the signed view of the low 32 bits.
        value = value * 10u + uint32_t(c.unicode() - '0');
    }
    return Integer(value);
}

bool TryDecimalToInt(QStringView S, Integer &Value)
{
    qsizetype i = 0;
    const bool negative = !S.isEmpty() && S[0] == u'-';
    if (!S.isEmpty() && (S[0] == u'-' || S[0] == u'+'))
        ++i;
    // A lone sign or empty text is no number.
    if (i == S.size())
        return false;
    // The negative limit is one larger: "-2147483648" is accepted while "2147483648" fails.
    // Checking after each digit keeps n within 2^31, so the Int64 never overflows.
    const Int64 limit = negative ? -Int64(std::numeric_limits<Integer>::min()) : std::numeric_limits<Integer>::max();
    Int64 n = 0;
    for (; i < S.size(); ++i) {
        const char16_t c = S[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
        if (n > limit)
            return false;
    }
    Value = Integer(negative ? -n : n);
    return true;
}

Integer DecimalToIntDef(QStringView S, Integer Default)
{
    Integer value;
    return TryDecimalToInt(S, value) ? value : Default;
}
