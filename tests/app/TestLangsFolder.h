#pragma once
// The language folder beside the test program, and a settings file of a test's own. ctest runs the tests
// as parallel processes that share that folder, so each user of it holds a lock on a file beside it for
// its whole life; the folder is emptied when taken and removed when given back.
#include "ScopedOverride.h"
#include "VorplexLng.h"
#include "VorplexLngs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Text as a language file holds it: UTF-16 little-endian, no byte-order mark.
inline QByteArray Utf16Le(const QString &Text)
{
    QByteArray Bytes;
    Bytes.reserve(Text.size() * 2);
    for (const QChar Ch : Text) {
        Bytes.append(char(Ch.unicode() & 0xFF));
        Bytes.append(char(Ch.unicode() >> 8));
    }
    return Bytes;
}

class TestLangsFolder {
public:
    TestLangsFolder()
    {
        const QByteArray LockName = QFile::encodeName(GetLangsFolder().chopped(1) + QStringLiteral(".lock"));
        FLock = open(LockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (FLock >= 0)
            flock(FLock, LOCK_EX);
        QDir(GetLangsFolder()).removeRecursively(); // left by a test that crashed
        QDir().mkpath(GetLangsFolder());
    }
    ~TestLangsFolder()
    {
        QDir(GetLangsFolder()).removeRecursively();
        if (FLock >= 0)
            close(FLock); // releases the lock
    }
    TestLangsFolder(const TestLangsFolder &) = delete;
    TestLangsFolder &operator=(const TestLangsFolder &) = delete;

    bool Locked() const { return FLock >= 0; }

    static void WriteBytes(const QString &FileName, const QByteArray &Bytes)
    {
        const QString Path = GetLangsFolder() + FileName;
        QDir().mkpath(QFileInfo(Path).path());
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
        ASSERT_EQ(File.write(Bytes), Bytes.size());
    }
    static void WriteText(const QString &FileName, const QString &Text) { WriteBytes(FileName, Utf16Le(Text)); }

private:
    int FLock = -1;
};

// Points the settings at an empty temporary folder and leaves the language state as a fresh program has it.
class LanguageStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfigHome.isValid());
        Forget();
    }
    void TearDown() override { Forget(); }
    // Back to the built-in English, Qt's own texts too.
    static void Forget()
    {
        CurLangCode.clear();
        LoadLangFile();
        ResetMesTexts();
    }

private:
    QTemporaryDir FConfigHome;
    EnvOverride FConfigHomeVariable{"XDG_CONFIG_HOME", QFile::encodeName(FConfigHome.path())};
};
