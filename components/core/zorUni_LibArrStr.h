#pragma once
// The case tables and the routines that compare through them, and conversion with the ANSI code page.
// "Ignoring case" always means: both sides mapped through the lower-case table of their width, code
// unit by code unit, with no locale rules beyond the tables. Positions are 1-based; 0 is "not found".
#include "WinTypes.h"

#include <QByteArray>
#include <QString>
#include <array>

// The ANSI code page of this process. Linux has none, so the library settles on Windows-1252 (Western
// European), which gives every one of the 256 bytes a character and so converts any bytes both ways.
inline constexpr UINT AnsiCodePage = 1252;

using TAnsiCaseTable = std::array<Byte, 256>;
using TWideCaseTable = std::array<char16_t, 65536>;

// Built once, on first use from any thread, and never changed afterwards.
// Entry i is byte i upper- or lower-cased in the ANSI code page (a byte whose other case has no byte
// there stays itself).
const TAnsiCaseTable &AnsiUpperTable();
const TAnsiCaseTable &AnsiLowerTable();
// Entry i is UTF-16 code unit i lower-cased by the simple Unicode mapping; entry 65535 stays itself.
const TWideCaseTable &WideLowerTable();

// First position at or after StartIndex (below 1 counts as 1) where SubStr matches S ignoring case,
// wholly inside S; 0 for an empty SubStr.
Integer PosNoCaseFromA(const QByteArray &SubStr, const QByteArray &S, Integer StartIndex);
// First position i, FromIndex <= i <= ToIndex (ToIndex cut to Length(S)), where SubStr starts, exactly
// or ignoring case; the match lies wholly inside S; 0 for an empty SubStr.
Integer PosInRangeW(const QString &SubStr, const QString &S, Integer FromIndex, Integer ToIndex, bool CaseSensitive);

// Same length and equal ignoring case.
bool EqualNoCaseA(const QByteArray &S1, const QByteArray &S2);
bool EqualNoCaseW(const QString &S1, const QString &S2);
// UpperS (already upper case) equals S mapped through AnsiUpperTable.
bool EqualUpperA(const QByteArray &UpperS, const QByteArray &S);
// LowerS (already lower case) equals S mapped through the lower-case table.
bool EqualLowerA(const QByteArray &LowerS, const QByteArray &S);
bool EqualLowerW(const QString &LowerS, const QString &S);

// S begins with UpperPrefix, S mapped through AnsiUpperTable.
bool StartsUpperA(const QByteArray &UpperPrefix, const QByteArray &S);
// The BufLen code units at Buf begin with LowerPrefix, Buf mapped through WideLowerTable; False when
// BufLen is shorter than the prefix.
bool StartsLowerBufW(const QString &LowerPrefix, const QChar *Buf, Integer BufLen);
// S from Index on begins with LowerPrefix, S mapped through WideLowerTable; False for an Index
// outside 1..Length(S) + 1.
bool StartsLowerAtW(const QString &LowerPrefix, const QString &S, Integer Index);
// S begins with Prefix ignoring case (True for an empty Prefix).
bool StartsNoCaseA(const QByteArray &Prefix, const QByteArray &S);
bool StartsNoCaseW(const QString &Prefix, const QString &S);

// Dest := S mapped through WideLowerTable (Dest may be S).
void LowerCaseTableW(QString &Dest, const QString &S);
// Non-overlapping occurrences of SubStr in S ignoring case; 0 for an empty SubStr.
Integer CountNoCaseW(const QString &SubStr, const QString &S);

// Conversion with AnsiCodePage.
void AcpToUnicode(const QByteArray &A, QString &S);
void UnicodeToAcp(const QString &S, QByteArray &A);
