#pragma once
// The parts of a path. Paths use "/" as their only delimiter; positions are 1-based. The "Backslash" names are
// kept from the original API: on Linux they mean the "/" delimiter.
#include "WinTypes.h"
#include <QString>

inline constexpr QChar PathDelim = u'/';

QString GetPathFolder(const QString &S);    // up to and including the last "/"; empty when none
QString GetPathFileName(const QString &S);  // behind the last "/"
QString GetPathFileTitle(const QString &S); // the file name without its last extension
QString GetPathExt(const QString &S);       // ".ext" of the file name, empty when it has none
QString GetPathExtNoDot(const QString &S);  // "ext" of the file name, empty when it has none
void SplitAtLastDot(const QString &S, QString &Name, QString &Ext);
bool IsBackslashAt(const QString &S, Integer Index); // Index >= 2 and S holds "/" there
void AddTrailingBackslash(QString &S);               // appends "/" unless IsBackslashAt(S, Length(S))
QString WithTrailingBackslash(const QString &S);
QString DirWithBackslash(const QString &S); // empty for an empty S
void CutTrailingBackslash(QString &S);
QString WithoutTrailingBackslash(const QString &S);
Integer LastPathDelimiterPos(const QString &S); // 0 when none
bool MakeValidFileName(QString &S);             // True when S needed no change
