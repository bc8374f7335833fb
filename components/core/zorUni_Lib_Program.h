#pragma once
// The running program, environment variables, command lines, starting commands and opening documents, and the
// version note of a program file. Positions are 1-based; the path parts come with zorUni_Lib_Paths.h.
#include "WinTypes.h"
#include "zorUni_Lib_Paths.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// How RunCommand shows what it starts. The two console kinds open a terminal window; the others are hints that a
// program started on Linux cannot be given, so they all start it as it starts itself.
enum TRunWinType { rwtNormal, rwtMin, rwtMax, rwtCMD_NoExit, rwtCMD_WithExit, rwtHide };

// Program and environment.
QString GetExePath();   // the running program's full path; empty when it cannot be read
QString GetExeFolder(); // the folder of GetExePath with a trailing "/"
QString GetCurrentFolder();
QString GetEnvVar(const QString &Name);             // empty when not set
void ExpandEnvVars(QString &S);                     // "%Name%" by the variable's non-empty value, left to right, once
Integer GetProcessIdOfHandle(HANDLE ProcessHandle); // the process id behind a pidfd; 0 when unknown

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
void GetFileVersionParts(const QString &FileName, QString &VersionText, bool &IsDebug, Integer &Release, Integer &Build,
                         QString *ProductSuffix = nullptr);
