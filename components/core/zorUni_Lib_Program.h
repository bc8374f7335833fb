#pragma once
// The running program, environment variables, the parts of a path, command lines, starting commands and opening
// documents, and the version note of a program file. Paths use "/" as their only delimiter; positions are 1-based.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// How RunCommand shows what it starts. The two console kinds open a terminal window; the others are hints that a
// program started on Linux cannot be given, so they all start it as it starts itself.
enum TRunWinType { rwtNormal, rwtMin, rwtMax, rwtCMD_NoExit, rwtCMD_WithExit, rwtHide };

inline constexpr QChar PathDelim = u'/';

// Program and environment.
QString GetExePath();   // the running program's full path; empty when it cannot be read
QString GetExeFolder(); // the folder of GetExePath with a trailing "/"
QString GetCurrentFolder();
QString GetEnvVar(const QString &Name); // empty when not set
void ExpandEnvVars(QString &S);         // "%Name%" by the variable's non-empty value, left to right, once
Integer GetProcessIdOfHandle(HANDLE ProcessHandle); // the process id behind a pidfd; 0 when unknown

// Path parts.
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

// Command lines: the program is cut from its parameters at the first blank outside double quotes. Inside a quoted
// stretch "" stands for one double quote, so that the toggling of FindBlankOutsideQuotes still holds.
Integer FindBlankOutsideQuotes(const QString &S, Integer FromPos); // Length(S) + 1 when none
QString ExtractCommandPath(const QString &S);
QStringList SplitCommandArgs(const QString &S); // the arguments of a parameter text, quotes resolved

// Starts or opens CmdLine ("program parameters" or a document or address). VerbKind 0 opens; 1 (Open With),
// 2 (properties) and 3 (print) have no common desktop counterpart and give ERROR_NOT_SUPPORTED. A non-empty Pidl
// names the item to open instead of the program part. Returns 0 or a Windows error code; ProcessId and
// ProcessHandle (a pidfd, closed with close()) are filled on success where wanted.
Integer RunCommand(const QByteArray &Pidl, const QString &CmdLine, const QString &WorkDir, HWND OwnerWnd,
                   Integer VerbKind, bool OpenWithWhenNoAssoc, TRunWinType ShowType, TRunWinType ConsoleFallback,
                   DWORD *ProcessId = nullptr, HANDLE *ProcessHandle = nullptr);
// Runs CmdLine in a terminal window that stays open afterwards for rwtCMD_NoExit.
Integer RunInConsole(const QString &CmdLine, const QString &WorkDir, HWND OwnerWnd, TRunWinType ShowType,
                     DWORD *ProcessId = nullptr, HANDLE *ProcessHandle = nullptr);

// The version note of an ELF file: VersionText "major.minor", Release and Build the third and fourth part. A file
// without one gives "CRASH", IsDebug True, Release 0 and Build -1. The note carries no debug flag and no product
// text, so IsDebug is False and ProductSuffix empty for a file that has one.
void GetFileVersionParts(const QString &FileName, QString &VersionText, bool &IsDebug, Integer &Release,
                         Integer &Build, QString *ProductSuffix = nullptr);
