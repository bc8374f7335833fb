/*
 * Text helpers over QString and QByteArray with 1-based positions, where 0 means not found:
 * searching, code-page conversion, quoting, tokenizing, line splitting, hex and "#" escapes,
 * multi-string buffers and number parsing. Windows-1252 is converted through its own table so that
 * every byte round-trips, while other code pages go through Qt's converters under the names
 * codePageName builds. The A and W variants of a function share one template or loop. Most
 * functions that take a Dest build the result in a local first, so Dest may be the same object as
 * the source.
 */
#include "zorUni_Lib_Strings.h"

#include "zorUni_LibArrStr.h"
#include "zorUni_LibSimple.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

// ---- positions -------------------------------------------------------------------------------------

// 0-based start for a 1-based position that may be below 1.
qsizetype startIndex(Integer pos) { return qsizetype(std::max<Integer>(pos, 1)) - 1; }

template <class Str>
Integer lastPos(const Str &sub, const Str &s)
{
    // An empty SubStr gives 0 instead of the position lastIndexOf would report for it.
    return sub.isEmpty() ? 0 : Integer(s.lastIndexOf(sub) + 1);
}

template <class Str>
Integer lastPosBefore(Integer endPos, const Str &sub, const Str &s)
{
    // A match must end at or before EndPos: for "abcabc", "bc" and EndPos 4 the last allowed start
    // is 4 - 2 = 2, so the match at index 1 gives position 2.
    if (sub.isEmpty() || endPos < sub.size())
        return 0;
    const qsizetype lastStart = std::min<qsizetype>(endPos, s.size()) - sub.size();
    return lastStart < 0 ? 0 : Integer(s.lastIndexOf(sub, lastStart) + 1);
}

template <class Str>
Integer posFrom(const Str &sub, const Str &s, Integer offset)
{
    const qsizetype from = startIndex(offset);
    // A start past the last place where SubStr fits gives 0 before indexOf runs, and so does an
    // empty SubStr.
    if (sub.isEmpty() || s.isEmpty() || from > s.size() - sub.size())
        return 0;
    return Integer(s.indexOf(sub, from) + 1);
}

// ---- code pages ------------------------------------------------------------------------------------

// Windows-1252 bytes 0x80..0x9F; the five bytes that have no character there keep their C1 code, as the
// system's own conversion does, so every byte survives a round trip.
constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F each byte is the same code as the character, so only that range needs the
// table.
char16_t cp1252ToChar(uchar b) { return b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b); }

// The byte of c in Windows-1252, or -1.
int charToCp1252(char16_t c)
{
    // ASCII and 0xA0..0xFF map to themselves; the rest is searched in the table, so a C1 code kept
    // there maps back to its own byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    const auto *at = std::find(std::begin(Cp1252High), std::end(Cp1252High), c);
    return at == std::end(Cp1252High) ? -1 : int(0x80 + (at - std::begin(Cp1252High)));
}

// CP_ACP stands for AnsiCodePage, the value GetThreadAnsiCodePage also reports.
UINT resolveCodePage(UINT codePage) { return codePage == CP_ACP ? AnsiCodePage : codePage; }

// The name under which Qt converts a Windows code page.
QByteArray codePageName(UINT codePage)
{
    switch (codePage) {
    case CP_UTF8:
        return "UTF-8";
    case 20127:
        return "US-ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    default:
        break;
    }
    // 28591..28606 become ISO-8859-1..16, so 28595 gives "ISO-8859-5"; any other number becomes
    // "cp" and the number, such as "cp1251", which may name no converter Qt has.
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return "cp" + QByteArray::number(codePage);
}

constexpr auto StatelessFlags = QStringConverter::Flag::Stateless;

// Encodes code point by code point, writing "?" for each one the encoder cannot hold.
QByteArray encodeWithDefaultChar(const QByteArray &name, QStringView s)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size();) {
        // A surrogate pair is encoded as one unit, so an unmappable pair gives a single "?".
        const qsizetype len = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringEncoder encoder(name.constData(), StatelessFlags); // a fresh one: the error flag never resets
        const QByteArray bytes = encoder.encode(s.mid(i, len));
        out += encoder.hasError() ? QByteArray("?") : bytes;
        i += len;
    }
    return out;
}

// ---- hex -------------------------------------------------------------------------------------------

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void appendHexByte(QByteArray &out, uchar b)
{
    out += HexDigitChar(b >> 4);
    out += HexDigitChar(b);
}

// Hex value of a character; UTF-16 characters above 255 are no hex digit, whatever their low byte.
int hexOfChar(char c) { return hexValue(uchar(c)); }
int hexOfChar(QChar c) { return c.unicode() > 0xFF ? -1 : hexValue(c.unicode()); }

template <class Str>
Integer hexRangeToInt(const Str &s, Integer fromIndex, Integer toIndex, bool &ok)
{
    ok = true;
    uint32_t value = 0; // more than eight digits keep the low 32 bits
    // Positions are 1-based and inclusive, and the Int64 counter cannot overflow at the top of the
    // Integer range. A position outside S or a non-digit clears ok and returns the digits read so
    // far: "1A" over 1..2 gives 26, and an empty range gives 0 with ok True.
    for (Int64 p = fromIndex; p <= toIndex; ++p) {
        const int digit = (p >= 1 && p <= s.size()) ? hexOfChar(s[qsizetype(p - 1)]) : -1;
        if (digit < 0) {
            ok = false;
            break;
        }
        value = (value << 4) | uint32_t(digit);
    }
    return Integer(value);
}

template <class Ch>
bool hexToBin(const Ch *buf, qsizetype len, QByteArray &bytes)
{
    // Bytes is cleared first and replaced only on success, so an odd length or a non-hex digit
    // leaves it empty.
    bytes.clear();
    if (len % 2 != 0)
        return false;
    QByteArray out(len / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < len; i += 2) {
        const int hi = hexOfChar(buf[i]);
        const int lo = hexOfChar(buf[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out[i / 2] = char((hi << 4) | lo);
    }
    bytes = out;
    return true;
}

// ---- misc ------------------------------------------------------------------------------------------

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// Default ANSI code pages of the Windows languages that have one; Sub 0 matches every sublanguage,
// and entries with a sublanguage come before the language's general entry.
struct TLangCodePage {
    uint16_t Lang;
    uint16_t Sub;
    uint16_t CodePage;
};
// GetLocaleAnsiCodePage takes the first matching entry, so placing sublanguage entries before
// their language's general entry decides the result.
constexpr TLangCodePage LangCodePages[] = {
    // Chinese: simplified (PRC, Singapore) and traditional (Taiwan, Hong Kong, Macao)
    {0x04, 2, 936},
    {0x04, 4, 936},
    {0x04, 1, 950},
    {0x04, 3, 950},
    {0x04, 5, 950},
    // Croatian, Serbian and Bosnian share a language number; the Cyrillic forms use 1251
    {0x1A, 3, 1251},
    {0x1A, 7, 1251},
    {0x1A, 8, 1251},
    {0x1A, 10, 1251},
    {0x1A, 12, 1251},
    {0x1A, 0, 1250},
    {0x2C, 2, 1251},
    {0x2C, 0, 1254}, // Azerbaijani: Cyrillic, Latin
    {0x43, 2, 1251},
    {0x43, 0, 1254}, // Uzbek: Cyrillic, Latin
    {0x05, 0, 1250},
    {0x0E, 0, 1250},
    {0x15, 0, 1250},
    {0x18, 0, 1250},
    {0x1B, 0, 1250},
    {0x1C, 0, 1250},
    {0x24, 0, 1250},
    {0x42, 0, 1250},
    {0x02, 0, 1251},
    {0x19, 0, 1251},
    {0x22, 0, 1251},
    {0x23, 0, 1251},
    {0x28, 0, 1251},
    {0x2F, 0, 1251},
    {0x3F, 0, 1251},
    {0x40, 0, 1251},
    {0x44, 0, 1251},
    {0x50, 0, 1251},
    {0x6D, 0, 1251},
    {0x85, 0, 1251},
    {0x08, 0, 1253},
    {0x1F, 0, 1254},
    {0x0D, 0, 1255},
    {0x01, 0, 1256},
    {0x20, 0, 1256},
    {0x29, 0, 1256},
    {0x80, 0, 1256},
    {0x8C, 0, 1256},
    {0x25, 0, 1257},
    {0x26, 0, 1257},
    {0x27, 0, 1257},
    {0x2A, 0, 1258},
    {0x1E, 0, 874},
    {0x11, 0, 932},
    {0x12, 0, 949},
    {0x03, 0, 1252},
    {0x06, 0, 1252},
    {0x07, 0, 1252},
    {0x09, 0, 1252},
    {0x0A, 0, 1252},
    {0x0B, 0, 1252},
    {0x0C, 0, 1252},
    {0x0F, 0, 1252},
    {0x10, 0, 1252},
    {0x13, 0, 1252},
    {0x14, 0, 1252},
    {0x16, 0, 1252},
    {0x17, 0, 1252},
    {0x1D, 0, 1252},
    {0x21, 0, 1252},
    {0x2D, 0, 1252},
    {0x2E, 0, 1252},
    {0x32, 0, 1252},
    {0x34, 0, 1252},
    {0x35, 0, 1252},
    {0x36, 0, 1252},
    {0x38, 0, 1252},
    {0x3B, 0, 1252},
    {0x3C, 0, 1252},
    {0x3E, 0, 1252},
    {0x41, 0, 1252},
    {0x52, 0, 1252},
    {0x56, 0, 1252},
    {0x62, 0, 1252},
    {0x64, 0, 1252},
    {0x68, 0, 1252},
    {0x6A, 0, 1252},
    {0x6B, 0, 1252},
    {0x6C, 0, 1252},
    {0x6E, 0, 1252},
    {0x6F, 0, 1252},
    {0x70, 0, 1252},
    {0x7A, 0, 1252},
    {0x7C, 0, 1252},
    {0x7E, 0, 1252},
    {0x82, 0, 1252},
    {0x83, 0, 1252},
    {0x84, 0, 1252},
    {0x87, 0, 1252},
    {0x88, 0, 1252},
    {0x91, 0, 1252},
};

} // namespace

Integer LastPosA(const QByteArray &SubStr, const QByteArray &S) { return lastPos(SubStr, S); }
Integer LastPosW(const QString &SubStr, const QString &S) { return lastPos(SubStr, S); }
Integer LastPosBeforeA(Integer EndPos, const QByteArray &SubStr, const QByteArray &S)
{
    return lastPosBefore(EndPos, SubStr, S);
}
Integer LastPosBeforeW(Integer EndPos, const QString &SubStr, const QString &S)
{
    return lastPosBefore(EndPos, SubStr, S);
}

// Positions below 1 start at the beginning; the result is 0 when no character of Chars occurs from
// there on.
Integer PosOfAnyCharW(Integer FromIndex, QStringView Chars, const QString &S)
{
    for (qsizetype i = startIndex(FromIndex); i < S.size(); ++i)
        if (Chars.contains(S[i]))
            return Integer(i + 1);
    return 0;
}

Integer LastPosOfAnyCharW(QStringView Chars, const QString &S)
{
    for (qsizetype i = S.size() - 1; i >= 0; --i)
        if (Chars.contains(S[i]))
            return Integer(i + 1);
    return 0;
}

Integer PosFromA(const QByteArray &SubStr, const QByteArray &S, Integer Offset) { return posFrom(SubStr, S, Offset); }
Integer PosFromW(const QString &SubStr, const QString &S, Integer Offset) { return posFrom(SubStr, S, Offset); }

bool StartsWithW(const QString &Prefix, const QString &S) { return StartsWithAtW(Prefix, S, 1); }

bool StartsWithAtW(const QString &Sub, const QString &S, Integer Index)
{
    // An Index past the last start where Sub fits gives False; an empty Sub matches at every
    // position from 1 to Length(S) + 1.
    if (Index < 1 || Index - 1 > S.size() - Sub.size())
        return false;
    return std::equal(Sub.begin(), Sub.end(), S.begin() + (Index - 1));
}

void AnsiToUnicodeCP(const QByteArray &A, QString &S, UINT CodePage)
{
    BufToUnicodeCP(A.constData(), Integer(A.size()), S, CodePage);
}

void BufToUnicodeCP(const char *Buf, Integer Len, QString &S, UINT CodePage)
{
    S.clear();
    // A null buffer or a length of 0 or less gives an empty text.
    if (!Buf || Len <= 0)
        return;
    const UINT codePage = resolveCodePage(CodePage);
    // Windows-1252 is decoded byte by byte through the table, one character per byte.
    if (codePage == 1252) {
        S.resize(Len);
        QChar *out = S.data();
        for (Integer i = 0; i < Len; ++i)
            out[i] = QChar(cp1252ToChar(uchar(Buf[i])));
        return;
    }
    QStringDecoder decoder(codePageName(codePage).constData(), StatelessFlags);
    // An unknown code page leaves S empty.
    if (decoder.isValid())
        S = decoder.decode(QByteArrayView(Buf, Len));
}

// Returns the number of bytes written; 0 with A empty means failure, but an empty S also returns
// 0.
Integer UnicodeToAnsiCP(const QString &S, UINT CodePage, QByteArray &A, DWORD Flags)
{
    A.clear();
    // With WC_ERR_INVALID_CHARS any unmappable character fails the whole call; without it each one
    // becomes "?".
    const bool failOnMissing = (Flags & WC_ERR_INVALID_CHARS) != 0;
    const UINT codePage = resolveCodePage(CodePage);
    if (codePage == 1252) {
        QByteArray out;
        out.reserve(S.size());
        for (qsizetype i = 0; i < S.size(); ++i) {
            int b = charToCp1252(S[i].unicode());
            if (b < 0) {
                if (failOnMissing)
                    return 0;
                if (S[i].isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate())
                    ++i; // one "?" for the whole pair
                b = '?';
            }
            out += char(b);
        }
        A = out;
        return Integer(A.size());
    }
    const QByteArray name = codePageName(codePage);
    QStringEncoder encoder(name.constData(), StatelessFlags);
    if (!encoder.isValid())
        return 0;
    QByteArray out = encoder.encode(S);
    // The encoder only reports that some character failed, so the whole text is encoded again,
    // code point by code point, to put "?" at just the failed places.
    if (encoder.hasError()) {
        if (failOnMissing)
            return 0;
        out = encodeWithDefaultChar(name, S);
    }
    A = out;
    return Integer(A.size());
}

void ReplaceAllA(QByteArray &Dest, const QByteArray &S, const QByteArray &OldSub, const QByteArray &NewSub)
{
    QByteArray result = S;
    // An empty OldSub leaves the text unchanged; building result first lets Dest be the same
    // object as S.
    if (!OldSub.isEmpty())
        result.replace(OldSub, NewSub);
    Dest = result;
}

void ReplaceAllW(QString &Dest, const QString &S, const QString &OldSub, const QString &NewSub)
{
    QString result = S;
    if (!OldSub.isEmpty())
        result.replace(OldSub, NewSub);
    Dest = result;
}

void ReplaceCharW(QString &Dest, const QString &S, QChar Ch, const QString &NewText)
{
    QString result = S;
    result.replace(Ch, NewText);
    Dest = result;
}

QString QuoteIfNeeded(const QString &S)
{
    // A text that already starts with a quote is returned as it is, even when the quote is not
    // closed.
    if (S.startsWith(u'"'))
        return S;
    // Blanks, control characters and any of &(,;=^ make quoting needed: "a b" becomes "\"a b\"".
    const bool needed = std::any_of(S.begin(), S.end(),
                                    [](QChar c) { return c.unicode() <= 32 || QStringView(u"&(,;=^").contains(c); });
    return needed ? QLatin1Char('"') + S + QLatin1Char('"') : S;
}

QString UnquoteStr(const QString &S)
{
    // Only a text with exactly two quotes, one at each end, is unquoted; "\"a\"b\"" stays as it
    // is.
    if (S.size() >= 2 && S.startsWith(u'"') && S.endsWith(u'"') && S.count(u'"') == 2)
        return S.mid(1, S.size() - 2);
    return S;
}

void GetSysErrorText(DWORD Code, QString &S)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which may be a static string instead of buffer;
    // trailing blanks and dots are then cut.
    S = QString::fromLocal8Bit(strerror_r(int(Code), buffer, sizeof buffer));
    while (!S.isEmpty() && (S.back().unicode() <= 32 || S.back() == u'.'))
        S.chop(1);
}

QString StripFirstAmpersand(const QString &S)
{
    QString result = S;
    const qsizetype at = result.indexOf(u'&');
    // Only the first "&" is removed, so "&&x" becomes "&x".
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

bool GetTokenEscW(QString &Token, const QString &S, Integer &Pos, QChar Sep, QChar EscChar)
{
    if (Sep == EscChar) // nothing could escape a separator
        return GetTokenW(Token, S, Pos, Sep);
    QString token;
    const qsizetype n = S.size();
    // Pos is the 1-based start. It is set behind the separator that ends the token, or to
    // Length(S) + 1 with a False result when the text runs out.
    qsizetype i = startIndex(Pos);
    while (i < n) {
        const QChar c = S[i];
        if (c == Sep) {
            Token = token;
            Pos = Integer(i + 2);
            return true;
        }
        if (c != EscChar) {
            token += c;
            ++i;
            continue;
        }
        // A run of escape characters counts only right before a separator: each pair gives one
        // escape character, and an odd run escapes the separator. With separator "," and escape
        // "^", "a^,b,c" gives "a,b" and Pos 6, while "a^^,b" gives "a^" ending at that comma.
        qsizetype runEnd = i;
        while (runEnd < n && S[runEnd] == EscChar)
            ++runEnd;
        const qsizetype run = runEnd - i;
        if (runEnd == n || S[runEnd] != Sep) { // escape characters elsewhere are plain text
            token += QStringView(S).mid(i, run);
            i = runEnd;
            continue;
        }
        token += QString(run / 2, EscChar);
        if (run % 2 == 0) {
            Token = token;
            Pos = Integer(runEnd + 2);
            return true;
        }
        token += Sep;
        i = runEnd + 1;
    }
    Token = token;
    Pos = Integer(n + 1);
    return false;
}

bool ReadLineA(QByteArray &Line, const QByteArray &S, Integer &Pos)
{
    const qsizetype from = startIndex(Pos);
    qsizetype at = from;
    // CR, LF and CRLF each end a line, and the break is not part of Line.
    while (at < S.size() && S[at] != '\r' && S[at] != '\n')
        ++at;
    Line = from < S.size() ? S.mid(from, at - from) : QByteArray();
    // False means no break was found; Line then holds the rest, and a Pos already past the end
    // gives an empty Line. For "ab\r\ncd" from 1, Line is "ab" and Pos becomes 5, and the next
    // call gives "cd", False and Pos 7.
    if (at >= S.size()) {
        Pos = Integer(S.size() + 1);
        return false;
    }
    if (S[at] == '\r' && at + 1 < S.size() && S[at + 1] == '\n')
        ++at;
    Pos = Integer(at + 2);
    return true;
}

Integer CountLinesW(const QString &S)
{
    // Counts the breaks plus one, with CRLF as one break: an empty text has 1 line and "a\r\n" has
    // 2.
    Integer lines = 1;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (!isLineBreak(S[i]))
            continue;
        if (S[i] == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n')
            ++i;
        ++lines;
    }
    return lines;
}

void TextToLinesW(TStringArrayW &Lines, const QString &S, bool KeepLastEmpty)
{
    TStringArrayW lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (!isLineBreak(S[i]))
            continue;
        lines.append(S.mid(start, i - start));
        if (S[i] == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final empty line after a trailing break, or the single line of an empty text, is kept only
    // with KeepLastEmpty: "a\nb\n" gives two lines, or three with it.
    if (start < S.size() || KeepLastEmpty)
        lines.append(S.mid(start));
    Lines = lines;
}

void StrToUtf8(const QString &S, QByteArray &U) { U = S.toUtf8(); }
void Utf8ToStr(const QByteArray &U, QString &S) { S = QString::fromUtf8(U); }

Integer GetLocaleAnsiCodePage(Integer Locale)
{
    // The low 10 bits are the primary language and bits 10..15 the sublanguage. 0x0804 gives
    // language 0x04 and sublanguage 2, and so 936; 0x041A finds no sublanguage entry and falls to
    // 1250. Unlisted languages give 0.
    const auto lang = uint16_t(Locale & 0x3FF);
    const auto sub = uint16_t((Locale >> 10) & 0x3F);
    for (const TLangCodePage &entry : LangCodePages)
        if (entry.Lang == lang && (entry.Sub == 0 || entry.Sub == sub))
            return entry.CodePage;
    return 0;
}

Integer GetThreadAnsiCodePage() { return Integer(AnsiCodePage); }

void EscapeCtrlCharsA(const QByteArray &A, QByteArray &Dest)
{
    QByteArray out;
    out.reserve(A.size());
    for (const char c : A) {
        // Bytes below 32 become "#" and two upper-case hex digits, and "#" is doubled, so "\t#"
        // becomes "#09##"; UnescapeCtrlCharsA reverses this.
        if (uchar(c) < 32) {
            out += '#';
            appendHexByte(out, uchar(c));
        } else if (c == '#') {
            out += "##";
        } else {
            out += c;
        }
    }
    Dest = out;
}

void UnescapeCtrlCharsA(const QByteArray &A, QByteArray &Dest)
{
    QByteArray out;
    out.reserve(A.size());
    const qsizetype n = A.size();
    for (qsizetype i = 0; i < n;) {
        if (A[i] != '#') {
            out += A[i++];
        } else if (i + 1 < n && A[i + 1] == '#') {
            out += '#';
            i += 2;
        } else if (i + 2 < n) {
            out += char(16 * hexOfChar(A[i + 1]) + hexOfChar(A[i + 2])); // low 8 bits
            i += 3;
        } else {
            out += A[i++];
        }
    }
    Dest = out;
}

void UnescapeCharsW(const QString &S, QString &Dest)
{
    QString out;
    out.reserve(S.size());
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
        if (S[i] != u'#') {
            out += S[i++];
        } else if (i + 1 < n && S[i + 1] == u'#') {
            out += u'#';
            i += 2;
        } else if (i + 4 < n) {
            int code = 0;
            for (qsizetype k = 1; k <= 4; ++k)
                code = code * 16 + hexValue(S[i + k].unicode() & 0xFF);
            out += QChar(char16_t(code)); // low 16 bits, also for a code below 0
            i += 5;
        } else {
            out += S[i++];
        }
    }
    Dest = out;
}

void UnescapeHexCharsW(const QString &S, QString &Dest)
{
    QString out;
    out.reserve(S.size());
    const qsizetype n = S.size();
    for (qsizetype i = 0; i < n;) {
        if (S[i] != u'#' || i + 1 == n) {
            out += S[i++];
            continue;
        }
        const char16_t next = S[i + 1].unicode();
        if (next == u'#') {
            out += u'#';
            i += 2;
            continue;
        }
        // A "#" before a character in 128..255 gives that character without its top bit: "#"
        // followed by U+00C1 becomes "A".
        if (next >= 128 && next <= 255) {
            out += QChar(char16_t(next & 0x7F));
            i += 2;
            continue;
        }
        int code = 0;
        // Four hex digits after "#" give one UTF-16 unit; otherwise the "#" is copied and what
        // follows is read as text.
        bool isHex = i + 4 < n;
        for (qsizetype k = 1; isHex && k <= 4; ++k) {
            const int digit = hexOfChar(S[i + k]);
            isHex = digit >= 0;
            code = code * 16 + digit;
        }
        if (isHex) {
            out += QChar(char16_t(code));
            i += 5;
        } else {
            out += S[i++];
        }
    }
    Dest = out;
}

void EscapeTrailingBlanksA(const QByteArray &A, QByteArray &Dest)
{
    qsizetype keep = A.size();
    // Only the trailing run of bytes at or below 32 is escaped, each as "#" and two hex digits:
    // "ab \t" becomes "ab#20#09". A "#" elsewhere is left unchanged.
    while (keep > 0 && uchar(A[keep - 1]) <= 32)
        --keep;
    QByteArray out = A.left(keep);
    for (qsizetype i = keep; i < A.size(); ++i) {
        out += '#';
        appendHexByte(out, uchar(A[i]));
    }
    Dest = out;
}

Integer HexRangeToIntA(const QByteArray &S, Integer FromIndex, Integer ToIndex, bool &OK)
{
    return hexRangeToInt(S, FromIndex, ToIndex, OK);
}

Integer HexRangeToIntW(const QString &S, Integer FromIndex, Integer ToIndex, bool &OK)
{
    return hexRangeToInt(S, FromIndex, ToIndex, OK);
}

Integer HexToIntDefA(const QByteArray &A, Integer Default)
{
    // Each digit shifts the value left by 4, so only the last eight digits count; an empty text
    // gives 0, not Default.
    uint32_t value = 0;
    for (const char c : A) {
        const int digit = hexOfChar(c);
        if (digit < 0)
            return Default;
        value = (value << 4) | uint32_t(digit);
    }
    return Integer(value);
}

Integer StrToBitDefA(const QByteArray &A, Integer Default)
{
    if (A == "1")
        return 1;
    if (A == "0")
        return 0;
    return Default;
}

// Id128 is the 32 hex digits without braces or dashes.
void NewGuidStrA(QByteArray &A) { A = QUuid::createUuid().toByteArray(QUuid::Id128).toUpper(); }

void InsertEveryA(QByteArray &A, const QByteArray &Ins, Integer FromPos, Integer Step)
{
    const Int64 step = Step >= 1 ? Step : Int64(A.size()) + 1; // below 1: only the first position
    Int64 pos = FromPos;
    if (pos < 1) // skip the positions before the text
        pos += (1 - pos + step - 1) / step * step;
    if (Ins.isEmpty() || pos > A.size())
        return;
    QByteArray out;
    out.reserve(A.size() + (A.size() / step + 1) * Ins.size());
    qsizetype copied = 0;
    // Ins goes before the character at each position and never after the last character: "abcdef"
    // with "-", FromPos 3 and Step 2 gives "ab-cd-ef".
    for (; pos <= A.size(); pos += step) {
        out.append(A.constData() + copied, qsizetype(pos - 1) - copied);
        out += Ins;
        copied = qsizetype(pos - 1);
    }
    out.append(A.constData() + copied, A.size() - copied);
    A = out;
}

void BufToStrA(const char *Buf, Integer Len, QByteArray &A)
{
    A = (Buf && Len > 0) ? QByteArray(Buf, Len) : QByteArray();
}

void AddMultiSzA(QByteArrayView Buf, QStringList &Strings, UINT CodePage)
{
    // Strings are appended, and the list is not cleared. Each string ends at a zero and the list
    // ends at an empty string: "a\0b\0\0" adds "a" and "b", and a text without a final zero still
    // adds its last string.
    const qsizetype n = Buf.size();
    for (qsizetype p = 0; p < n;) {
        const auto *zero = static_cast<const char *>(std::memchr(Buf.data() + p, 0, size_t(n - p)));
        const qsizetype end = zero ? zero - Buf.data() : n;
        if (end == p) {
            // Behind a string this is the second zero of the end mark; a leading empty string counts
            // only when another string follows it.
            if (p > 0 || p + 1 >= n || Buf[p + 1] == 0)
                return;
            Strings.append(QString());
        } else {
            QString s;
            BufToUnicodeCP(Buf.data() + p, Integer(end - p), s, CodePage);
            Strings.append(s);
        }
        p = end + 1;
    }
}

void AddMultiSzW(QStringView Buf, QStringList &Strings)
{
    for (qsizetype p = 0; p < Buf.size();) {
        qsizetype end = Buf.indexOf(QChar(0), p);
        if (end < 0)
            end = Buf.size();
        // Unlike AddMultiSzA, any empty string ends the list, including a leading one.
        if (end == p)
            return;
        Strings.append(Buf.mid(p, end - p).toString());
        p = end + 1;
    }
}

bool HexToBinA(const QByteArray &A, QByteArray &Bytes) { return hexToBin(A.constData(), A.size(), Bytes); }

bool HexBufToBinW(const QChar *Buf, Integer Len, QByteArray &Bytes)
{
    // A length of 0 is a valid, empty hex text; a negative length or a null buffer fails.
    if (Len <= 0 || !Buf) {
        Bytes.clear();
        return Len == 0;
    }
    return hexToBin(Buf, Len, Bytes);
}

void BinToHexA(const QByteArray &Bytes, QByteArray &A) { A = Bytes.toHex().toUpper(); }

// Only the low 4 bits of N choose the digit.
char HexDigitChar(Integer N) { return "0123456789ABCDEF"[N & 15]; }

bool StrToFloatDot(const QString &S, double &Value)
{
    // The C locale makes "." the decimal point, and rejecting group separators makes "1,000" fail;
    // on failure Value is 0.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    Value = c.toDouble(S.trimmed(), &ok);
    if (!ok)
        Value = 0;
    return ok;
}

void IntToStrThousands(Int64 N, QString &S)
{
    // Negating in unsigned arithmetic keeps the most negative Int64 representable.
    const uint64_t magnitude = N < 0 ? 0 - uint64_t(N) : uint64_t(N);
    const QString digits = QString::number(magnitude);
    const QString separator = QLocale().groupSeparator();
    QString out;
    out.reserve(digits.size() * (1 + separator.size()) + 1);
    if (N < 0)
        out += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of following digits is a multiple of 3:
        // 1234567 becomes "1,234,567" where the locale's separator is ",".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    S = out;
}

void SkipBlanksW(Integer &Pos, const QString &S)
{
    qsizetype i = startIndex(Pos);
    // Only the blank character is skipped; Pos ends on the first other character, or at Length +
    // 1.
    while (i < S.size() && S[i] == u' ')
        ++i;
    Pos = Integer(i + 1);
}

void SkipDigitsA(Integer &Pos, const QByteArray &A)
{
    qsizetype i = startIndex(Pos);
    while (i < A.size() && A[i] >= '0' && A[i] <= '9')
        ++i;
    Pos = Integer(i + 1);
}

Integer ReadNumberA(Integer &Pos, const QByteArray &A)
{
    qsizetype i = startIndex(Pos);
    uint32_t value = 0;
    // The value is kept modulo 2^32, since uint32_t arithmetic wraps on long digit runs.
    for (; i < A.size() && A[i] >= '0' && A[i] <= '9'; ++i)
        value = value * 10u + uint32_t(A[i] - '0');
    Pos = Integer(i + 1);
    return Integer(value);
}

Integer FindDigitA(Integer FromPos, const QByteArray &A)
{
    qsizetype i = startIndex(FromPos);
    while (i < A.size() && (A[i] < '0' || A[i] > '9'))
        ++i;
    // Gives Length(A) + 1 when no digit follows FromPos.
    return Integer(std::min<qsizetype>(i, A.size()) + 1);
}

void TrimA(QByteArray &S)
{
    qsizetype from = 0, to = S.size();
    while (from < to && uchar(S[from]) <= 32)
        ++from;
    while (to > from && uchar(S[to - 1]) <= 32)
        --to;
    // Bytes at or below 32 count as blanks; S is reassigned only when something was cut.
    if (from > 0 || to < S.size())
        S = S.mid(from, to - from);
}

void TrimW(QString &S)
{
    qsizetype from = 0, to = S.size();
    while (from < to && S[from].unicode() <= 32)
        ++from;
    while (to > from && S[to - 1].unicode() <= 32)
        --to;
    if (from > 0 || to < S.size())
        S = S.mid(from, to - from);
}

bool IsWordDelimiter(QChar Ch)
{
    const char16_t c = Ch.unicode();
    // All codes up to 47 count, as do the ASCII punctuation ranges and the codes 167 and 176; "_"
    // (95), letters, digits and other codes above 126 do not.
    return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 || (c >= 123 && c <= 126) || c == 167 ||
           c == 176;
}
