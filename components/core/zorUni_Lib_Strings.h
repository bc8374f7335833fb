#pragma once
// The library's general text routines: search, replace, quote, tokens and lines, code pages and UTF-8,
// the "#" escape formats of the tool texts, hexadecimal text, numbers and trimming.
// Positions are 1-based and 0 means "not found"; "A" routines take bytes, "W" routines UTF-16 text.
#include "WinTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

using TStringArray = QList<QByteArray>;
using TStringArrayW = QList<QString>;
using TIntArray = QList<Integer>;

// Code page numbers as the library passes them: 0 is the process's ANSI code page (AnsiCodePage).
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;
// UnicodeToAnsiCP flag: fail instead of writing "?" for a character the code page cannot hold.
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// Last occurrence of SubStr in S; 0 for an empty SubStr.
Integer LastPosA(const QByteArray &SubStr, const QByteArray &S);
Integer LastPosW(const QString &SubStr, const QString &S);
// Last occurrence of SubStr that ends at or before EndPos (cut to Length(S)); 0 when EndPos is
// shorter than SubStr.
Integer LastPosBeforeA(Integer EndPos, const QByteArray &SubStr, const QByteArray &S);
Integer LastPosBeforeW(Integer EndPos, const QString &SubStr, const QString &S);
// First position at or after FromIndex (below 1 counts as 1) holding any of Chars.
Integer PosOfAnyCharW(Integer FromIndex, QStringView Chars, const QString &S);
// Last position of S holding any of Chars.
Integer LastPosOfAnyCharW(QStringView Chars, const QString &S);
// First exact occurrence of SubStr at or after Offset (below 1 counts as 1); 0 for an empty SubStr or
// S and when Offset lies beyond the last possible start.
Integer PosFromA(const QByteArray &SubStr, const QByteArray &S, Integer Offset);
Integer PosFromW(const QString &SubStr, const QString &S, Integer Offset);
// S begins with Prefix (exact); True for an empty Prefix.
bool StartsWithW(const QString &Prefix, const QString &S);
// S holds Sub at Index (exact); False for an Index outside 1..Length(S) + 1.
bool StartsWithAtW(const QString &Sub, const QString &S, Integer Index);

// Bytes in CodePage (CP_ACP, CP_UTF8, 1252, or any code page Qt can convert, such as 1250, 1251, 932,
// 28595) to UTF-16. Bytes without a character become U+FFFD or the code page's own substitute; an
// unknown code page gives an empty S.
void AnsiToUnicodeCP(const QByteArray &A, QString &S, UINT CodePage);
void BufToUnicodeCP(const char *Buf, Integer Len, QString &S, UINT CodePage);
// UTF-16 to bytes in CodePage; a character the code page cannot hold becomes "?" (never a look-alike),
// or with WC_ERR_INVALID_CHARS in Flags fails the whole call. Returns the byte count; 0 and an empty A
// when nothing converts.
Integer UnicodeToAnsiCP(const QString &S, UINT CodePage, QByteArray &A, DWORD Flags);

// Dest := S with every OldSub replaced by NewSub, left to right, the search going on behind each
// inserted text (case-sensitive; an empty OldSub replaces nothing). Dest may be S.
void ReplaceAllA(QByteArray &Dest, const QByteArray &S, const QByteArray &OldSub, const QByteArray &NewSub);
void ReplaceAllW(QString &Dest, const QString &S, const QString &OldSub, const QString &NewSub);
// Dest := S with every Ch replaced by NewText. Dest may be S.
void ReplaceCharW(QString &Dest, const QString &S, QChar Ch, const QString &NewText);

// S in double quotes when it does not begin with one and holds a control character, a blank or one
// of & ( , ; = ^; else S.
QString QuoteIfNeeded(const QString &S);
// S without its enclosing double quotes when it begins and ends with one and holds no other; else S.
QString UnquoteStr(const QString &S);
// The system's text for the error number Code (an errno value here), without trailing characters of
// code 32 or below and trailing ".".
void GetSysErrorText(DWORD Code, QString &S);
// S without its first "&".
QString StripFirstAmpersand(const QString &S);

// Like GetTokenW, but a Sep after an odd run of EscChar belongs to the token: a run of EscChar before
// a Sep is halved, and with an odd run the last EscChar escapes the Sep.
bool GetTokenEscW(QString &Token, const QString &S, Integer &Pos, QChar Sep, QChar EscChar);
// The line of S at Pos (below 1 counts as 1), ended by CR, LF or CR LF; Pos moves behind the break.
// Without a break: the rest of S, Pos := Length(S) + 1 and False.
bool ReadLineA(QByteArray &Line, const QByteArray &S, Integer &Pos);
// 1 for an empty S; else the number of lines, a final line break adding one empty line.
Integer CountLinesW(const QString &S);
// Splits S at CR, LF and CR LF; the text after the last break is a last line when it is not empty or
// when KeepLastEmpty.
void TextToLinesW(TStringArrayW &Lines, const QString &S, bool KeepLastEmpty);

// UTF-8 conversion; malformed UTF-8 decodes to U+FFFD.
void StrToUtf8(const QString &S, QByteArray &U);
void Utf8ToStr(const QByteArray &U, QString &S);

// Default ANSI code page of a Windows locale id (language and sublanguage); 0 for a locale without
// one (Unicode-only languages) or an unknown id.
Integer GetLocaleAnsiCodePage(Integer Locale);
// The calling thread's ANSI code page: threads have no locale of their own here, so AnsiCodePage.
Integer GetThreadAnsiCodePage();

// Each byte below 32 becomes "#" and two upper-case hex digits; "#" becomes "##".
void EscapeCtrlCharsA(const QByteArray &A, QByteArray &Dest);
// Reverses EscapeCtrlCharsA and EscapeTrailingBlanksA: "##" is "#"; "#" and two more bytes are one byte,
// the low 8 bits of 16 x first + second (a byte that is no hex digit counts as -1); other "#" stay.
void UnescapeCtrlCharsA(const QByteArray &A, QByteArray &Dest);
// "##" is "#"; "#" and four more characters are the character with that hex code (the low byte of each
// is read; no hex digit counts as -1); other "#" stay.
void UnescapeCharsW(const QString &S, QString &Dest);
// "##" is "#"; "#" and a character 128..255 is that character with bit 7 cleared; "#" and four hex
// digits is the character of that code, also at the very end of S; other "#" stay.
void UnescapeHexCharsW(const QString &S, QString &Dest);
// Each trailing byte of code 32 or below becomes "#" and two upper-case hex digits.
void EscapeTrailingBlanksA(const QByteArray &A, QByteArray &Dest);

// Characters FromIndex..ToIndex as hex digits (0-9, A-F, a-f); OK is False at the first other
// character or position outside S, and the result is then the value read so far. More than eight
// digits keep the low 32 bits.
Integer HexRangeToIntA(const QByteArray &S, Integer FromIndex, Integer ToIndex, bool &OK);
Integer HexRangeToIntW(const QString &S, Integer FromIndex, Integer ToIndex, bool &OK);
// All of A as hex (an empty A gives 0; more than eight digits keep the low 32 bits), or Default when a
// character is no hex digit.
Integer HexToIntDefA(const QByteArray &A, Integer Default);
// "1" gives 1, "0" gives 0, anything else Default.
Integer StrToBitDefA(const QByteArray &A, Integer Default);
// A new random GUID as 32 upper-case hex digits, without braces and dashes.
void NewGuidStrA(QByteArray &A);
// Inserts Ins before the bytes at FromPos, FromPos + Step, FromPos + 2 Step ... as they stood before
// the call (only positions 1..Length(A)); a Step below 1 inserts once, before FromPos.
void InsertEveryA(QByteArray &A, const QByteArray &Ins, Integer FromPos, Integer Step);
// A := copy of Len bytes at Buf (empty for a nil Buf or Len below 1).
void BufToStrA(const char *Buf, Integer Len, QByteArray &A);
// Adds each string of a double-zero-terminated list of 8-bit strings, converted with CodePage, to
// Strings; a leading empty string is added only when another follows. Reading stops at the end of
// Buf also when the list lacks its terminator.
void AddMultiSzA(QByteArrayView Buf, QStringList &Strings, UINT CodePage);
// Adds each string of a double-zero-terminated UTF-16 list up to the first empty one; reading stops
// at the end of Buf also when the list lacks its terminator.
void AddMultiSzW(QStringView Buf, QStringList &Strings);
// Two hex digits per byte, either case; False (and empty Bytes) on an odd length or a non-hex
// character; an empty A gives empty Bytes and True.
bool HexToBinA(const QByteArray &A, QByteArray &Bytes);
// The same from Len UTF-16 characters at Buf (characters above 255 are no hex digits).
bool HexBufToBinW(const QChar *Buf, Integer Len, QByteArray &Bytes);
// Two upper-case hex digits per byte.
void BinToHexA(const QByteArray &Bytes, QByteArray &A);
// "0".."9", "A".."F" for the low four bits of N.
char HexDigitChar(Integer N);

// Reads a floating-point number with "." as the decimal separator whatever the locale (blanks around
// it allowed, no group separators). False and Value 0 when S is no number.
bool StrToFloatDot(const QString &S, double &Value);
// Decimal text of N with the thousands separator of the default locale (QLocale(), the user's unless
// the program set another) before every group of three digits counted from the right; the sign stays
// in front.
void IntToStrThousands(Int64 N, QString &S);

// Moves Pos (below 1 counts as 1) over blanks (code 32 only).
void SkipBlanksW(Integer &Pos, const QString &S);
// Moves Pos (below 1 counts as 1) over decimal digits.
void SkipDigitsA(Integer &Pos, const QByteArray &A);
// The decimal digits at Pos as a number (0 when none; too many digits wrap modulo 2^32); Pos moves
// behind them.
Integer ReadNumberA(Integer &Pos, const QByteArray &A);
// First decimal digit at or after FromPos; Length(A) + 1 when none.
Integer FindDigitA(Integer FromPos, const QByteArray &A);
// Remove leading and trailing characters of code 32 or below.
void TrimA(QByteArray &S);
void TrimW(QString &S);
// True for the codes 0-47, 58-64, 91-94, 96, 123-126, 167 and 176; letters, digits and "_" are word
// characters.
bool IsWordDelimiter(QChar Ch);
