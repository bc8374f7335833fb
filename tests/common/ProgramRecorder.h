#pragma once
// Tests that start programs: small shell scripts that write down the arguments and the folder they were started
// with.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace ProgramRecorder {

// Writes the executable script Folder/Name. Started, it writes its argument count and arguments (each ended by
// NUL) to "<script>.args" and its working folder to "<script>.cwd", marks "<script>.done", then runs Then (shell
// text, for example "shift; exec \"$@\"" to pass on what follows its first argument). Only shell built-ins are used,
// so the script runs with any PATH.
inline QString WriteScript(const QString &Folder, const QString &Name, const QString &Then = {})
{
    const QString path = QDir(Folder).absoluteFilePath(Name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write("#!/bin/sh\n"
               "printf '%s\\0' \"$#\" \"$@\" > \"$0.args\"\n"
               "pwd -P > \"$0.cwd\"\n"
               ": > \"$0.done\"\n");
    file.write(Then.toUtf8() + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    return path;
}

inline bool Ran(const QString &Script) { return QFile::exists(Script + QStringLiteral(".done")); }

// The arguments the script was started with (its own name left out); nothing when it did not run.
inline std::optional<QStringList> RecordedArgs(const QString &Script)
{
    QFile file(Script + QStringLiteral(".args"));
    if (!Ran(Script) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> parts = file.readAll().split('\0');
    if (parts.isEmpty() || !parts.last().isEmpty())
        return std::nullopt;
    parts.removeLast();
    bool ok = false;
    const int count = parts.isEmpty() ? -1 : parts.takeFirst().toInt(&ok);
    if (!ok || count != parts.size())
        return std::nullopt;
    QStringList args;
    for (const QByteArray &p : parts)
        args << QString::fromUtf8(p);
    return args;
}

inline QString RecordedFolder(const QString &Script)
{
    QFile file(Script + QStringLiteral(".cwd"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

inline void Forget(const QString &Script)
{
    for (const char *ext : {".args", ".cwd", ".done"})
        QFile::remove(Script + QString::fromLatin1(ext));
}

// Waits until the process behind a pidfd has ended and closes the pidfd. The wait is only a guard against a test
// that would hang; nothing is measured.
inline bool WaitAndClose(intptr_t Pidfd)
{
    if (Pidfd <= 0)
        return false;
    pollfd p{int(Pidfd), POLLIN, 0};
    const bool ended = poll(&p, 1, 60000) == 1;
    close(int(Pidfd));
    return ended;
}

// For starts that hand back no process: waits until the script has marked its record.
inline bool WaitForRecord(const QString &Script)
{
    QElapsedTimer timer;
    timer.start();
    while (!Ran(Script)) {
        if (timer.elapsed() > 60000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace ProgramRecorder
