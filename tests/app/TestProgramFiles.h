#pragma once
// Help files and licence texts beside the test program, and a desktop of one viewer whose opener only writes down
// what it was asked to open. ctest runs tests as parallel processes that share the program's folder, so each user holds
// a lock on a file beside it for its whole life; the files are removed when taken and when given back.
#include "TestLangsFolder.h"
#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "zorUni_Lib_Program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

// A list as one readable text for comparisons.
inline std::string Joined(const QStringList &List) { return List.join(QStringLiteral(" | ")).toStdString(); }

class ProgramFilesTest : public LanguageStateTest {
protected:
    void SetUp() override
    {
        LanguageStateTest::SetUp();
        const QByteArray LockName = QFile::encodeName(GetExeFolder() + QStringLiteral(".program-files.lock"));
        FLock = open(LockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(FLock, 0);
        flock(FLock, LOCK_EX);
        RemoveProgramFiles(); // left by a test that crashed
        ASSERT_TRUE(FDesktop.isValid());
        FOpener = FDesktop.filePath(QStringLiteral("xdg-open"));
        WriteScript(FOpener, "printf '%s\\n' \"$1\" >> \"$0.log\"\n");
        SetNoViewerFor({});
        FPath = std::make_unique<EnvOverride>("PATH", QFile::encodeName(FDesktop.path()));
        // The desktop's records: its applications only, none of the system's but its types of files.
        const QString System = FDesktop.filePath(QStringLiteral("system"));
        QDir().mkpath(System);
        QFile::link(QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                           QStandardPaths::LocateDirectory),
                    System + QStringLiteral("/mime"));
        FData.emplace_back("XDG_DATA_HOME", QFile::encodeName(FDesktop.filePath(QStringLiteral("share"))));
        FData.emplace_back("XDG_DATA_DIRS", QFile::encodeName(System));
        FData.emplace_back("XDG_CONFIG_DIRS", QFile::encodeName(System));
    }
    void TearDown() override
    {
        FData.clear();
        FPath.reset();
        RemoveProgramFiles();
        if (FLock >= 0)
            close(FLock);
        LanguageStateTest::TearDown();
    }

    // A file beside the program, its folders made as needed.
    static void WriteFile(const QString &RelativePath, const QByteArray &Bytes = "x")
    {
        const QString Path = GetExeFolder() + RelativePath;
        QDir().mkpath(QFileInfo(Path).path());
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
        ASSERT_EQ(File.write(Bytes), Bytes.size());
    }

    // The desktop's one viewer opens the help's types but these.
    void SetNoViewerFor(const QStringList &Types)
    {
        QString Opens;
        for (const QString &Type : {QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("text/html")})
            if (!Types.contains(Type))
                Opens += Type + u';';
        const QString Entry = FDesktop.filePath(QStringLiteral("share/applications/viewer.desktop"));
        QDir().mkpath(QFileInfo(Entry).path());
        QFile File(Entry);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=" + Opens.toUtf8() + "\n");
    }

    // What the opener was given so far, one entry per start.
    QStringList Opened() const
    {
        QFile Log(FOpener + QStringLiteral(".log"));
        if (!Log.open(QIODevice::ReadOnly))
            return {};
        const QString Text = QString::fromUtf8(Log.readAll());
        QStringList Lines = Text.split(u'\n');
        Lines.removeLast(); // behind the last line's end, or an unfinished line
        return Lines;
    }
    // Waits, running the event loop, until the opener has been started Count times in all; the wait only guards
    // against a hang.
    QStringList WaitOpened(qsizetype Count) const
    {
        QElapsedTimer Timer;
        Timer.start();
        while (Opened().size() < Count && Timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        return Opened();
    }

    // Runs Check on the modal window once it is shown, then closes that window.
    static void OnModalWindow(std::function<void(QWidget *)> Check, int TriesLeft = 1000)
    {
        QTimer::singleShot(0, [Check, TriesLeft] {
            if (QWidget *Modal = QApplication::activeModalWidget()) {
                Check(Modal);
                Modal->close();
            } else if (TriesLeft > 0) {
                OnModalWindow(Check, TriesLeft - 1);
            }
        });
    }

private:
    static void WriteScript(const QString &Path, const QByteArray &Body)
    {
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("#!/bin/sh\n" + Body);
        File.close();
        File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static void RemoveProgramFiles()
    {
        QDir(GetExeFolder() + QStringLiteral("Docs")).removeRecursively();
        const QStringList Licences =
            QDir(GetExeFolder()).entryList({QStringLiteral("License*.txt")}, QDir::Files | QDir::Dirs);
        for (const QString &Name : Licences) {
            const QString Path = GetExeFolder() + Name;
            if (!QFile::remove(Path))
                QDir(Path).removeRecursively();
        }
    }

    int FLock = -1;
    QTemporaryDir FDesktop;
    QString FOpener;
    std::unique_ptr<EnvOverride> FPath;
    std::list<EnvOverride> FData;
};
