#pragma once
// Character search, range replace, the backslash unescaper of language files, line and token readers,
// decimal numbers.
// Positions are 1-based; 0 means "not found". "A" routines take bytes, "W" routines UTF-16 text.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// First Ch in S.
Integer FindCharA(char Ch, const QByteArray &S);
Integer FindCharW(QChar Ch, const QString &S);
// First Ch at or after StartIndex (below 1 counts as 1); 0 when StartIndex is beyond the end.
Integer FindCharFromA(char Ch, const QByteArray &S, Integer StartIndex);
Integer FindCharFromW(QChar Ch, const QString &S, Integer StartIndex);

// Characters FromIndex..ToIndex (inclusive) of S become NewText. The range is cut to the text:
// FromIndex below 1 counts as 1, beyond the end appends; ToIndex below FromIndex inserts before FromIndex.
void ReplaceRangeA(QByteArray &S, const QByteArray &NewText, Integer FromIndex, Integer ToIndex);
void ReplaceRangeW(QString &S, const QString &NewText, Integer FromIndex, Integer ToIndex);

// Undoes the backslash escapes of language files: "\n" is CR LF, "\\" one backslash, "\ddd" (three
// characters after the backslash, the first a digit) the character 100 x d1 + 10 x d2 + d3 (low 16 bits).
void UnescapeTextW(QString &S);

// The UTF-16 line at Cursor: returns its length in bytes (-1 when Cursor is at or beyond BufEnd) and
// moves Cursor behind its CR, LF or CR LF, or to BufEnd when the text ends without one.
Integer ReadLineW(const QChar *&Cursor, const QChar *BufEnd);

// Token := S from Pos up to the next Sep; Pos moves behind the Sep and the result is True. Without a
// following Sep, Token := the rest, Pos := Length(S) + 1 and the result is False. Pos below 1 counts as 1.
bool GetTokenA(QByteArray &Token, const QByteArray &S, Integer &Pos, char Sep);
bool GetTokenW(QString &Token, const QString &S, Integer &Pos, QChar Sep);

// Decimal value of a non-empty run of digits (no sign, no blanks), else Default. Too many digits wrap
// modulo 2^32, as a signed 32-bit accumulator would.
Integer DigitsToIntDef(const QString &S, Integer Default);
// A decimal integer with an optional sign that fits 32 bits, nothing else (no blanks, no other base):
// True with Value set, else False with Value untouched.
bool TryDecimalToInt(QStringView S, Integer &Value);
// That number, or Default when S is none.
Integer DecimalToIntDef(QStringView S, Integer Default);
