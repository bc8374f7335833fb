#pragma once
// Starting programs and opening documents the way the Windows shell does. Programs always get an argument vector;
// nothing is ever handed to a command interpreter as one string.
#include "WinTypes.h"

#include <QString>
#include <QStringList>

// Starts the program Argv[0] with the arguments Argv[1..] in WorkDir (the current folder when empty). A name
// without "/" is searched on PATH, one with "/" is taken relative to WorkDir. The program runs in a session of its
// own and is reaped when it ends. ProcessId, when given, gets its process id and ProcessHandle a pidfd of it (the
// caller closes it with close()); both stay 0 on failure. Returns 0 or a Windows error code.
DWORD ShellStartProgram(const QStringList &Argv, const QString &WorkDir, DWORD *ProcessId = nullptr,
                        HANDLE *ProcessHandle = nullptr);

// Opens an address ("scheme:...", never taken for a file) or an existing file or folder (relative to WorkDir) with
// the desktop's opener.
// ERROR_FILE_NOT_FOUND when Target is neither, ERROR_NO_ASSOCIATION when there is no opener. The process values
// are those of the opener.
DWORD ShellOpenDocument(const QString &Target, const QString &WorkDir, DWORD *ProcessId = nullptr,
                        HANDLE *ProcessHandle = nullptr);

// The shell's "open" verb: a program (found on PATH, or named with a "/" and executable) is started with Params;
// any other existing file, a folder or an address goes to the desktop's opener, which takes no parameters.
DWORD ShellExecuteOpen(const QString &File, const QStringList &Params, const QString &WorkDir,
                       DWORD *ProcessId = nullptr, HANDLE *ProcessHandle = nullptr);
