#pragma once
// Help files and licence texts beside the test program, and a desktop whose opener only writes down what it was
// asked to open. ctest runs tests as parallel processes that share the program's folder, so each user holds a lock
// on a file beside it for its whole life; the files are removed when taken and when given back.
#include "TestLangsFolder.h"
#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "zorUni_Lib_Program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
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
    }
    void TearDown() override
    {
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

    // The desktop's type lookup answers that no application opens these types.
    void SetNoViewerFor(const QStringList &Types)
    {
        QString Cases;
        for (const QString &Type : Types)
            Cases += QStringLiteral("  %1) ;;\n").arg(Type);
        WriteScript(FDesktop.filePath(QStringLiteral("xdg-mime")),
                    "case \"$3\" in\n" + Cases.toUtf8() + "  *) echo viewer.desktop ;;\nesac\n");
    }

    // The desktop's type lookup holds its answer (that an application opens the type) until ReleaseLookup; each
    // start writes its process id to Lookup().pid first.
    void HoldLookup()
    {
        WriteScript(LookupPath(),
                    "echo $$ > \"$0.pid\"\n"
                    "i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 6000 ]; do /bin/sleep 0.01; i=$((i+1)); done\n"
                    "echo viewer.desktop\n");
    }
    void ReleaseLookup() const
    {
        QFile Go(LookupPath() + QStringLiteral(".go"));
        ASSERT_TRUE(Go.open(QIODevice::WriteOnly));
    }
    QString LookupPath() const { return FDesktop.filePath(QStringLiteral("xdg-mime")); }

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
};
