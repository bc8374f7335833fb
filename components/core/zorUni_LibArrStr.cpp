/*
 * Case tables are built lazily in function-local statics, and every comparison maps code units
 * through them one by one in runsEqual, with findMapped doing the searches. Public positions are
 * 1-based: each search turns its start to 0-based and adds 1 to the 0-based result, so the -1 of
 * "not found" becomes 0. Arguments already in the wanted case (UpperS, LowerS, LowerPrefix) are
 * compared as they are, so only the other side passes through a table.
 */
#include "zorUni_LibArrStr.h"

#include "zorUni_Lib_Strings.h"

#include <algorithm>

namespace {

// Built in place in static storage: the wide table is 128 KiB, too big for a small thread stack.
struct TAnsiCaseTables {
    TAnsiCaseTable Upper;
    TAnsiCaseTable Lower;

    // Each byte goes to Unicode and, when it makes exactly one character, its cased forms go back
    // to bytes; a byte that converts to nothing or to several characters keeps itself in both
    // tables. For example byte 0x61 'a' gives Upper 0x41 and Lower 0x61.
    TAnsiCaseTables()
    {
        for (int i = 0; i < 256; ++i) {
            Upper[i] = Lower[i] = Byte(i);
            QString ch;
            AnsiToUnicodeCP(QByteArray(1, char(i)), ch, AnsiCodePage);
            if (ch.size() == 1) {
                Upper[i] = toAnsi(ch[0].toUpper(), Byte(i));
                Lower[i] = toAnsi(ch[0].toLower(), Byte(i));
            }
        }
    }

private:
    // The byte of c in the ANSI code page; Fallback when the code page has none.
    static Byte toAnsi(QChar c, Byte fallback)
    {
        QByteArray bytes;
        // The conversion must yield exactly one byte; otherwise the byte keeps itself.
        return UnicodeToAnsiCP(QString(c), AnsiCodePage, bytes, WC_ERR_INVALID_CHARS) == 1 ? Byte(bytes[0]) : fallback;
    }
};

struct TWideCaseTables {
    TWideCaseTable Lower;

    TWideCaseTables()
    {
        for (uint32_t i = 0; i < 0xFFFF; ++i)
            Lower[i] = QChar(char16_t(i)).toLower().unicode();
        Lower[0xFFFF] = 0xFFFF;
    }
};

const TAnsiCaseTables &ansiTables()
{
    static const TAnsiCaseTables tables;
    return tables;
}

uint unit(char c) { return uchar(c); }
uint unit(QChar c) { return c.unicode(); }

// n code units at a and b agree after mapping a through mapA and b through mapB.
template <class Ch, class MapA, class MapB>
bool runsEqual(const Ch *a, MapA mapA, const Ch *b, MapB mapB, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (mapA(unit(a[i])) != mapB(unit(b[i])))
            return false;
    return true;
}

// 0-based start of the first match of sub in s at from..lastStart (cut so that the match fits), or -1.
template <class Str, class Map>
qsizetype findMapped(const Str &sub, const Str &s, qsizetype from, qsizetype lastStart, Map map)
{
    if (sub.isEmpty())
        return -1;
    // The last start is cut so that the whole of sub fits: for s of 10 units and sub of 3, no
    // start beyond 7; when sub is longer than s this goes negative and the loop never runs.
    lastStart = std::min(lastStart, s.size() - sub.size());
    for (qsizetype i = std::max<qsizetype>(from, 0); i <= lastStart; ++i)
        if (runsEqual(s.constData() + i, map, sub.constData(), map, sub.size()))
            return i;
    return -1;
}

auto ansiLower()
{
    // The lambda keeps a reference to the static table, which is built on the first call and lives
    // to the end of the program.
    return [&table = AnsiLowerTable()](uint c) { return table[c]; };
}

auto ansiUpper()
{
    return [&table = AnsiUpperTable()](uint c) { return table[c]; };
}

auto wideLower()
{
    return [&table = WideLowerTable()](uint c) { return table[c]; };
}

auto asIs()
{
    return [](uint c) { return c; };
}

// Mapped holds Target mapped through map, code unit by code unit, over Mapped's length.
template <class Str, class Map>
bool startsMapped(const Str &mapped, const typename Str::value_type *target, qsizetype targetLen, Map map)
{
    // Only target is mapped: mapped is already in the wanted case, so asIs leaves its units
    // unchanged.
    return targetLen >= mapped.size() && runsEqual(mapped.constData(), asIs(), target, map, mapped.size());
}

template <class Str, class Map>
bool equalMapped(const Str &mapped, const Str &s, Map map)
{
    return mapped.size() == s.size() && startsMapped(mapped, s.constData(), s.size(), map);
}

template <class Str, class Map>
bool equalBothMapped(const Str &s1, const Str &s2, Map map)
{
    return s1.size() == s2.size() && runsEqual(s1.constData(), map, s2.constData(), map, s1.size());
}

template <class Str, class Map>
bool startsBothMapped(const Str &prefix, const Str &s, Map map)
{
    return s.size() >= prefix.size() && runsEqual(prefix.constData(), map, s.constData(), map, prefix.size());
}

} // namespace

const TAnsiCaseTable &AnsiUpperTable() { return ansiTables().Upper; }
const TAnsiCaseTable &AnsiLowerTable() { return ansiTables().Lower; }

const TWideCaseTable &WideLowerTable()
{
    static const TWideCaseTables tables;
    return tables.Lower;
}

Integer PosNoCaseFromA(const QByteArray &SubStr, const QByteArray &S, Integer StartIndex)
{
    const qsizetype from = qsizetype(std::max<Integer>(StartIndex, 1)) - 1;
    return Integer(findMapped(SubStr, S, from, S.size(), ansiLower()) + 1);
}

Integer PosInRangeW(const QString &SubStr, const QString &S, Integer FromIndex, Integer ToIndex, bool CaseSensitive)
{
    // FromIndex 3 and ToIndex 5 search 0-based starts 2..4, further cut by findMapped so that the
    // match ends inside S.
    const qsizetype from = qsizetype(std::max<Integer>(FromIndex, 1)) - 1;
    const qsizetype lastStart = qsizetype(ToIndex) - 1;
    const qsizetype at = CaseSensitive ? findMapped(SubStr, S, from, lastStart, asIs())
                                       : findMapped(SubStr, S, from, lastStart, wideLower());
    return Integer(at + 1);
}

bool EqualNoCaseA(const QByteArray &S1, const QByteArray &S2) { return equalBothMapped(S1, S2, ansiLower()); }
bool EqualNoCaseW(const QString &S1, const QString &S2) { return equalBothMapped(S1, S2, wideLower()); }
bool EqualUpperA(const QByteArray &UpperS, const QByteArray &S) { return equalMapped(UpperS, S, ansiUpper()); }
bool EqualLowerA(const QByteArray &LowerS, const QByteArray &S) { return equalMapped(LowerS, S, ansiLower()); }
bool EqualLowerW(const QString &LowerS, const QString &S) { return equalMapped(LowerS, S, wideLower()); }

bool StartsUpperA(const QByteArray &UpperPrefix, const QByteArray &S)
{
    return startsMapped(UpperPrefix, S.constData(), S.size(), ansiUpper());
}

bool StartsLowerBufW(const QString &LowerPrefix, const QChar *Buf, Integer BufLen)
{
    // An empty prefix matches any buffer, even a null one; otherwise a null Buf never matches.
    if (LowerPrefix.isEmpty())
        return true;
    return Buf && startsMapped(LowerPrefix, Buf, BufLen, wideLower());
}

bool StartsLowerAtW(const QString &LowerPrefix, const QString &S, Integer Index)
{
    // Index may be one past the end: then the rest of S is empty and only an empty prefix matches.
    if (Index < 1 || Index > S.size() + 1)
        return false;
    return startsMapped(LowerPrefix, S.constData() + (Index - 1), S.size() - (Index - 1), wideLower());
}

bool StartsNoCaseA(const QByteArray &Prefix, const QByteArray &S) { return startsBothMapped(Prefix, S, ansiLower()); }
bool StartsNoCaseW(const QString &Prefix, const QString &S) { return startsBothMapped(Prefix, S, wideLower()); }

void LowerCaseTableW(QString &Dest, const QString &S)
{
    const TWideCaseTable &table = WideLowerTable();
    // The result is built in a separate string and assigned last, so Dest may be the same string
    // as S.
    QString out(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i)
        out[i] = QChar(table[S[i].unicode()]);
    Dest = out;
}

Integer CountNoCaseW(const QString &SubStr, const QString &S)
{
    Integer count = 0;
    // Each search resumes just past the previous match, so matches never overlap: "aa" in "AaA"
    // counts 1, since after the match at 0 the next start, 2, leaves no room.
    for (qsizetype at = findMapped(SubStr, S, 0, S.size(), wideLower()); at >= 0;
         at = findMapped(SubStr, S, at + SubStr.size(), S.size(), wideLower()))
        ++count;
    return count;
}

void AcpToUnicode(const QByteArray &A, QString &S) { AnsiToUnicodeCP(A, S, AnsiCodePage); }

void UnicodeToAcp(const QString &S, QByteArray &A) { UnicodeToAnsiCP(S, AnsiCodePage, A, 0); }
