/*
 * Tests the shell layer that starts programs and opens files and addresses, using recording
 * scripts from ProgramRecorder in place of real programs and Windows error codes as results. Each
 * test gets a fresh temporary root holding a folder whose name is full of shell syntax, and a bin
 * folder. Most tests point PATH at bin alone, so only scripts written there can be found.
 * ShellStartProgram is checked for passing arguments and folder through unchanged, searching PATH
 * and mapping failures to codes. ShellOpenDocument and ShellExecuteOpen are checked for handing
 * targets to an opener script named xdg-open in bin.
 */
#include "WinShell.h"

#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "WinError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ProgramRecorder;

namespace {

// A folder whose name a shell would split, expand and run; a bin folder that PATH points to alone.
class WinShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        // Quotes, $HOME, semicolon, ampersand, pipe and backticks in the name would be split,
        // expanded or run by any shell the launcher went through.
        FOdd = FRoot.filePath(QStringLiteral("odd dir \"q\" 'a' $HOME;&|`x`"));
        FBin = FRoot.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(FOdd));
        ASSERT_TRUE(QDir().mkpath(FBin));
    }

    QTemporaryDir FRoot;
    QString FOdd, FBin;
};

TEST_F(WinShellTest, ArgumentsAndFolderArriveUnchanged)
{
    const QString script = WriteScript(FOdd, QStringLiteral("rec 'it' \"now\".sh"));
    // The empty string must arrive as an argument of its own. The redirection, substitution,
    // quotes, backslash, tab and non-ASCII text must each arrive exactly as given.
    const QStringList args = {QStringLiteral("plain"),
                              QString(),
                              QStringLiteral("two words"),
                              QStringLiteral("$HOME `id` ;rm -rf x; | & > y"),
                              QStringLiteral("\"quoted\" 'single'"),
                              QStringLiteral("back\\slash"),
                              QStringLiteral("ünï\tcode")};
    DWORD pid = 0;
    HANDLE handle = 0;
    ASSERT_EQ(ShellStartProgram(QStringList{script} + args, FOdd, &pid, &handle), ERROR_SUCCESS);
    EXPECT_GT(pid, 0u);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(script), args);
    EXPECT_EQ(RecordedFolder(script), QFileInfo(FOdd).canonicalFilePath());
    // The '> y' argument would have created this file had a shell interpreted it.
    EXPECT_FALSE(QFile::exists(FOdd + QStringLiteral("/y"))) << "nothing may run the text as a command";
}

TEST_F(WinShellTest, NameWithoutSlashIsSearchedOnPathOnly)
{
    const QString onPath = WriteScript(FBin, QStringLiteral("tool-on-path"));
    WriteScript(FOdd, QStringLiteral("tool-in-folder"));
    // While path lives, PATH holds only the bin folder, so tool-on-path is found there and
    // tool-in-folder is on no PATH entry.
    const EnvOverride path("PATH", QFile::encodeName(FBin));

    HANDLE handle = 0;
    ASSERT_EQ(ShellStartProgram({QStringLiteral("tool-on-path"), QStringLiteral("x")}, FOdd, nullptr, &handle),
              ERROR_SUCCESS);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(onPath), QStringList{QStringLiteral("x")});

    // The working folder is no search place for programs.
    EXPECT_EQ(ShellStartProgram({QStringLiteral("tool-in-folder")}, FOdd), ERROR_FILE_NOT_FOUND);
    // A relative path is taken in the working folder.
    ASSERT_EQ(ShellStartProgram({QStringLiteral("./tool-in-folder")}, FOdd, nullptr, &handle), ERROR_SUCCESS);
    EXPECT_TRUE(WaitAndClose(handle));
}

TEST_F(WinShellTest, FailuresGiveWindowsCodes)
{
    const QString plain = FOdd + QStringLiteral("/not-executable");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString script = WriteScript(FOdd, QStringLiteral("ok.sh"));

    struct Case {
        QStringList argv;
        QString workDir;
        DWORD expected;
    };
    // Empty argv, empty name, missing path and unknown bare name give ERROR_FILE_NOT_FOUND. A
    // folder or a plain written file gives ERROR_ACCESS_DENIED, a missing working folder gives
    // ERROR_DIRECTORY, and a NUL inside an argument gives ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {{}, QString(), ERROR_FILE_NOT_FOUND},
        {{QString()}, QString(), ERROR_FILE_NOT_FOUND},
        {{FOdd + QStringLiteral("/missing")}, QString(), ERROR_FILE_NOT_FOUND},
        {{QStringLiteral("vorplex-no-such-program-anywhere")}, QString(), ERROR_FILE_NOT_FOUND},
        {{FOdd}, QString(), ERROR_ACCESS_DENIED},
        {{plain}, QString(), ERROR_ACCESS_DENIED},
        {{script}, FOdd + QStringLiteral("/no such folder"), ERROR_DIRECTORY},
        {{script, QStringLiteral("nul") + QChar(0) + QStringLiteral("inside")}, QString(), ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        // Both start at 7 so the checks below prove a failure zeroes them rather than leaving them
        // alone.
        DWORD pid = 7;
        HANDLE handle = 7;
        EXPECT_EQ(ShellStartProgram(c.argv, c.workDir, &pid, &handle), c.expected) << c.argv.join(u'|').toStdString();
        EXPECT_EQ(pid, 0u);
        EXPECT_EQ(handle, 0);
    }
    // The bad-folder and NUL cases named the script, yet it must not have started.
    EXPECT_FALSE(Ran(script));
}

TEST_F(WinShellTest, DocumentsAndAddressesGoToTheOpener)
{
    const QString opener = WriteScript(FBin, QStringLiteral("xdg-open"));
    const QString document = FOdd + QStringLiteral("/-looks like an option.txt");
    // Files planted under the names that two addresses have as relative paths.
    const QString planted = FOdd + QStringLiteral("/https:/example.com/update");
    ASSERT_TRUE(QDir().mkpath(FOdd + QStringLiteral("/https:/example.com")));
    for (const QString &name : {document, planted, FOdd + QStringLiteral("/mailto:someone@example.com")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const EnvOverride path("PATH", QFile::encodeName(FBin));

    struct Case {
        QString target;
        QString expectedArgument;
    };
    // A relative name starting with a dash becomes its full path in FOdd, and full paths and the
    // folder pass through. Addresses pass unchanged, spaces and & included, even where a file has
    // the same relative name. The planted file named by full path stays a path.
    const Case cases[] = {
        {QStringLiteral("-looks like an option.txt"), document}, // made a full path, never an option
        {document, document},
        {FOdd, FOdd},
        {QStringLiteral("https://example.com/a b?c=d&e"), QStringLiteral("https://example.com/a b?c=d&e")},
        {QStringLiteral("mailto:someone@example.com"), QStringLiteral("mailto:someone@example.com")},
        {QStringLiteral("https://example.com/update"), QStringLiteral("https://example.com/update")},
        {planted, planted},
    };
    for (const Case &c : cases) {
        Forget(opener);
        HANDLE handle = 0;
        ASSERT_EQ(ShellOpenDocument(c.target, FOdd, nullptr, &handle), ERROR_SUCCESS) << c.target.toStdString();
        ASSERT_TRUE(WaitAndClose(handle));
        EXPECT_EQ(RecordedArgs(opener), QStringList{c.expectedArgument}) << c.target.toStdString();
    }
    // Names that are neither files in FOdd nor addresses fail with ERROR_FILE_NOT_FOUND, the
    // option-like and empty ones included, instead of reaching the opener.
    EXPECT_EQ(ShellOpenDocument(QStringLiteral("no such file"), FOdd), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ShellOpenDocument(QStringLiteral("--help"), FOdd), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ShellOpenDocument(QString(), FOdd), ERROR_FILE_NOT_FOUND);
}

TEST_F(WinShellTest, NoOpenerMeansNoAssociation)
{
    const EnvOverride path("PATH", QFile::encodeName(FBin));
    // No xdg-open was written into this test's bin, so neither an address nor a folder finds an
    // opener.
    EXPECT_EQ(ShellOpenDocument(QStringLiteral("https://example.com"), QString()), ERROR_NO_ASSOCIATION);
    EXPECT_EQ(ShellExecuteOpen(FOdd, {}, QString()), ERROR_NO_ASSOCIATION);
}

TEST_F(WinShellTest, OpenRunsProgramsAndOpensEverythingElse)
{
    const QString opener = WriteScript(FBin, QStringLiteral("xdg-open"));
    const QString program = WriteScript(FOdd, QStringLiteral("prog"));
    const EnvOverride path("PATH", QFile::encodeName(FBin));
    const QStringList params = {QStringLiteral("a b"), QStringLiteral("c")};

    HANDLE handle = 0;
    ASSERT_EQ(ShellExecuteOpen(program, params, QString(), nullptr, &handle), ERROR_SUCCESS);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(program), params);
    EXPECT_FALSE(Ran(opener));

    // Named without a path, a program of the working folder is only opened, as any other file there.
    Forget(program);
    ASSERT_EQ(ShellExecuteOpen(QStringLiteral("prog"), params, FOdd, nullptr, &handle), ERROR_SUCCESS);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_FALSE(Ran(program));
    // The opener gets the program's full path alone; the parameters are dropped.
    EXPECT_EQ(RecordedArgs(opener), QStringList{program});

    // An address is opened, also where a program planted in the folder has its name as a relative path.
    ASSERT_TRUE(QDir().mkpath(FOdd + QStringLiteral("/https:/example.com")));
    const QString planted = WriteScript(FOdd + QStringLiteral("/https:/example.com"), QStringLiteral("x"));
    // Checked both without a working folder and with FOdd, where the planted script sits under the
    // address's relative name.
    for (const QString &folder : {QString(), FOdd}) {
        Forget(opener);
        ASSERT_EQ(ShellExecuteOpen(QStringLiteral("https://example.com/x"), params, folder, nullptr, &handle),
                  ERROR_SUCCESS);
        ASSERT_TRUE(WaitAndClose(handle));
        EXPECT_EQ(RecordedArgs(opener), QStringList{QStringLiteral("https://example.com/x")});
    }
    EXPECT_FALSE(Ran(planted));

    // A bare name with no file in FOdd and nothing on PATH fails rather than reaching the opener.
    EXPECT_EQ(ShellExecuteOpen(QStringLiteral("nothing-here"), params, FOdd), ERROR_FILE_NOT_FOUND);
}

} // namespace
