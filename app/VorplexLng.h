#pragma once
// Language files: the folder "Langs/" beside the program holds one UTF-16 LE file per language code
// ("de" for Langs/de.lng). Line 1 is the language's name; every line "<number>=<text>" puts a translation
// into the message-table row with that number. Row lines must follow the table's order: each number is
// looked up only behind the row set last.
#include "WinTypes.h"

#include <QList>
#include <QString>

// The chosen language's code; empty for the built-in English.
extern QString CurLangCode;
// The code whose texts the message table holds now.
extern QString LoadedLangCode;

// Only this much of a language file is read for its texts, and this much for its name.
inline constexpr Cardinal LangFileMaxBytes = 10485760;
inline constexpr Cardinal LangHeaderMaxBytes = 10240;

// The program's folder + "Langs/".
QString GetLangsFolder();
// The file of a language code: Langs/<code>.lng, or another file of the folder whose name differs from it
// only in the case of ASCII letters. Empty for a code that cannot name a file in that folder.
QString GetLangFilePath(const QString &Code);
// Codes are equal ignoring the case of the ASCII letters A to Z.
bool SameLangCode(const QString &Code1, const QString &Code2);

// CurLangCode := the stored "LangCode", then LoadLangFile.
void LoadLanguage();
// Puts CurLangCode's translations into the message table, unless its texts are there already; with them Qt's
// own translations for that code, where they are installed.
void LoadLangFile();
// Name := the name line of a language file, read from its first LangHeaderMaxBytes bytes; empty when the
// file cannot be read or is empty.
void ReadLangFileHeader(const QString &FileName, QString &Name);

// One translation a language file gives: the message-table index and its text.
struct TLangText {
    Integer Index;
    QString Text;
};
// The translations of a language file's text, in table order. Reads nothing but the table's numbers.
QList<TLangText> ParseLangText(const QString &Text);
// The language's name from the start of a language file's text.
QString ParseLangName(const QString &Text);
