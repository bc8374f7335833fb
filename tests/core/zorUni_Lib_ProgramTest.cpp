/*
 * Tests the path, environment and command-line helpers and RunCommand's process start with its
 * console and document fallbacks. Most tests feed a table of inputs to a helper and compare every
 * output. A random test checks that FindBlankOutsideQuotes and SplitCommandArgs agree.
 * RunCommandTest writes a recording script into a folder whose name needs quoting. Each start then
 * reads back, through ProgramRecorder, the arguments and working folder that the script saw.
 * EnvOverride limits PATH and SHELL for a scope, so that terminal and opener lookup find only the
 * scripts written into the bin folder.
 */
#include "zorUni_Lib_Program.h"

#include "ProgramRecorder.h"
#include "ScopedOverride.h"
#include "WinError.h"
#include "zorUni_Lib_Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProgramRecorder;

namespace {

// Converts to std::string so that a failing check prints the input it was run on.
std::string Show(const QString &S) { return S.toStdString(); }

TEST(ProgramPaths, ExeAndCurrentFolder)
{
    const QString exe = GetExePath();
    EXPECT_TRUE(QFileInfo(exe).isExecutable()) << Show(exe);
    EXPECT_EQ(QFileInfo(exe).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // The folder keeps its trailing '/', so the folder plus the bare file name must rebuild the
    // executable path exactly.
    const QString folder = GetExeFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_EQ(folder + GetPathFileName(exe), exe);
    EXPECT_EQ(GetCurrentFolder(), QDir::currentPath());
}

TEST(ProgramPaths, PartsOfAPath)
{
    struct Case {
        QString path, folder, fileName, title, ext, extNoDot;
    };
    // Columns hold the folder with its trailing '/', the file name, the title (name without its
    // last extension), the extension with and without its dot. A leading-dot name such as
    // ".bashrc" is all extension with an empty title. A trailing dot gives the extension "." and
    // an empty bare extension. A backslash is no delimiter.
    const Case cases[] = {
        {"/a/b.tar.gz", "/a/", "b.tar.gz", "b.tar", ".gz", "gz"},
        {"/a.b/c", "/a.b/", "c", "c", "", ""},
        {"x.txt", "", "x.txt", "x", ".txt", "txt"},
        {"C:file", "", "C:file", "C:file", "", ""}, // ":" is an ordinary character here
        {"/a/b/", "/a/b/", "", "", "", ""},
        {"/", "/", "", "", "", ""},
        {"", "", "", "", "", ""},
        {"/home/u/.bashrc", "/home/u/", ".bashrc", "", ".bashrc", "bashrc"},
        {"/a/name.", "/a/", "name.", "name", ".", ""},
        {"back\\slash.d/f", "back\\slash.d/", "f", "f", "", ""},
        {"/Mixed/CaSe.TXT", "/Mixed/", "CaSe.TXT", "CaSe", ".TXT", "TXT"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetPathFolder(c.path), c.folder) << Show(c.path);
        EXPECT_EQ(GetPathFileName(c.path), c.fileName) << Show(c.path);
        EXPECT_EQ(GetPathFileTitle(c.path), c.title) << Show(c.path);
        EXPECT_EQ(GetPathExt(c.path), c.ext) << Show(c.path);
        EXPECT_EQ(GetPathExtNoDot(c.path), c.extNoDot) << Show(c.path);
        // The delimiter position is 1-based and equals the folder's length: "/a/b.tar.gz" has the
        // folder "/a/" of length 3, and its last '/' sits at position 3. With no delimiter it is
        // 0.
        EXPECT_EQ(LastPathDelimiterPos(c.path), c.folder.size()) << Show(c.path);
    }
}

TEST(ProgramPaths, SplitAtLastDot)
{
    struct Case {
        QString s, name, ext;
    };
    const Case cases[] = {
        {"a.b.c", "a.b", "c"}, {"noext", "noext", ""}, {".x", "", "x"}, {"y.", "y", ""}, {"", "", ""},
    };
    for (const Case &c : cases) {
        // Both outputs start as "junk" to prove SplitAtLastDot overwrites each one, even when the
        // result is empty.
        QString name = "junk", ext = "junk";
        SplitAtLastDot(c.s, name, ext);
        EXPECT_EQ(name, c.name) << Show(c.s);
        EXPECT_EQ(ext, c.ext) << Show(c.s);
    }
}

TEST(ProgramPaths, TrailingDelimiter)
{
    struct Case {
        QString s, with, dir, without;
    };
    // DirWithBackslash differs from WithTrailingBackslash only for the empty path, which it leaves
    // empty.
    const Case cases[] = {
        {"", "/", "", ""},      // an empty path becomes the delimiter, but stays empty as a folder
        {"/", "//", "//", "/"}, // position 1 never counts as a trailing delimiter
        {"/a", "/a/", "/a/", "/a"}, {"/a/", "/a/", "/a/", "/a"}, {"a//", "a//", "a//", "a/"}, // only one is cut
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WithTrailingBackslash(c.s), c.with) << Show(c.s);
        EXPECT_EQ(DirWithBackslash(c.s), c.dir) << Show(c.s);
        EXPECT_EQ(WithoutTrailingBackslash(c.s), c.without) << Show(c.s);
    }
    // Positions are 1-based. Position 0, any position past the end and the leading '/' at position
    // 1 all give false.
    EXPECT_FALSE(IsBackslashAt("/", 1));
    EXPECT_TRUE(IsBackslashAt("a/", 2));
    EXPECT_FALSE(IsBackslashAt("a/", 3));
    EXPECT_FALSE(IsBackslashAt("a/", 0));
}

TEST(ProgramPaths, MakeValidFileName)
{
    struct Case {
        QString in, out;
        bool unchanged;
    };
    const Case cases[] = {
        {"Plain name-1.txt", "Plain name-1.txt", true},
        {"a*b/c:d<e>f?g\\h|i", "a b c d e f g h i", false},
        {"say \"hi\"", "say 'hi'", false},
        {QString("tab\there") + QChar(1), "tab here ", false},
        {"", "", true},
    };
    for (const Case &c : cases) {
        QString s = c.in;
        EXPECT_EQ(MakeValidFileName(s), c.unchanged) << Show(c.in);
        EXPECT_EQ(s, c.out) << Show(c.in);
    }
}

TEST(ProgramEnvironment, ExpandEnvVars)
{
    // Each EnvOverride sets the variable, or unsets it for std::nullopt, for the rest of the test.
    const EnvOverride a("VORPLEX_TEST_A", QByteArray("val"));
    const EnvOverride empty("VORPLEX_TEST_EMPTY", QByteArray(""));
    const EnvOverride nested("VORPLEX_TEST_NESTED", QByteArray("%VORPLEX_TEST_A%"));
    const EnvOverride nope("VORPLEX_TEST_NOPE", std::nullopt);
    struct Case {
        QString in, out;
    };
    // A reference to an unset or empty variable stays as written, and scanning goes on, so a
    // following reference is still replaced.
    const Case cases[] = {
        {"%VORPLEX_TEST_NOPE%/%VORPLEX_TEST_A%", "%VORPLEX_TEST_NOPE%/val"},
        {"%VORPLEX_TEST_NESTED%", "%VORPLEX_TEST_A%"}, // an inserted value is not expanded again
        {"%VORPLEX_TEST_EMPTY%%VORPLEX_TEST_A%", "%VORPLEX_TEST_EMPTY%val"},
        {"%VORPLEX_TEST_A%%VORPLEX_TEST_A%", "valval"},
        {"x%VORPLEX_TEST_A%y%", "xvaly%"}, // a "%" without partner ends the work
        {"100%", "100%"},
        {"%%", "%%"},
        {"", ""},
    };
    for (const Case &c : cases) {
        QString s = c.in;
        ExpandEnvVars(s);
        EXPECT_EQ(s, c.out) << Show(c.in);
    }
    // GetEnvVar gives an empty string for a missing variable, an empty name and a name holding
    // '='.
    EXPECT_EQ(GetEnvVar("VORPLEX_TEST_A"), "val");
    EXPECT_EQ(GetEnvVar("VORPLEX_TEST_NOPE"), "");
    EXPECT_EQ(GetEnvVar(""), "");
    EXPECT_EQ(GetEnvVar("A=B"), "");
}

TEST(CommandLines, FindBlankOutsideQuotes)
{
    struct Case {
        QString s;
        Integer from, expected;
    };
    // Positions are 1-based. The result is the first code-32 blank at or after from that lies
    // outside double quotes, or length+1 when there is none. For example, "prog a" from 1 gives 5
    // and "prog" gives 5. A start past the end is clamped: "a b" from 9 gives 4.
    const Case cases[] = {
        {"\"/opt/my app/prog\" -x", 1, 19},
        {"prog a", 1, 5},
        {"prog", 1, 5},
        {"", 1, 1},
        {"\"a b", 1, 5},       // an open quote runs to the end
        {"\"a b\" c d", 7, 8}, // counting starts at FromPos
        {"\"a b\" c", 3, 3},   // quotes before FromPos do not count
        {"a\"\"b c", 1, 5},
        {"a b", 9, 4},
        {"a\tb c", 1, 4}, // only code 32 is a blank
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindBlankOutsideQuotes(c.s, c.from), c.expected) << Show(c.s) << " from " << c.from;
}

TEST(CommandLines, ExtractCommandPath)
{
    struct Case {
        QString s, expected;
    };
    // Leading and trailing white space is cut. A quoted first part loses its quotes when a blank,
    // a comma and blank, or the end follows it. Otherwise the whole trimmed text comes back
    // unchanged, as with "\"/opt/x\",1" or the unquoted "/usr/bin/x %1".
    const Case cases[] = {
        {"  \"/opt/my app/x\" --flag", "/opt/my app/x"},
        {"\"/opt/x\", \"%1\"", "/opt/x"},
        {"\"/opt/x\",1", "\"/opt/x\",1"}, // no blank behind the comma
        {"  /usr/bin/x %1 \t", "/usr/bin/x %1"},
        {"\"/opt/a b/x\"", "/opt/a b/x"},
        {"\"a\"b\" c", "\"a\"b\" c"},
        {"\"\"", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractCommandPath(c.s), c.expected) << Show(c.s);
}

TEST(CommandLines, SplitCommandArgs)
{
    struct Case {
        QString s;
        QStringList args;
    };
    // Double quotes group blanks into one argument, and a doubled quote inside quotes yields one
    // literal quote. A lone "" word is an empty argument, but "" glued to other text adds nothing.
    // An unclosed quote runs to the end. Backslash, apostrophe, $, ;, & and backtick carry no
    // meaning, and only blanks split, not tabs.
    const Case cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"\"\" a", {"", "a"}},
        {"a\"\" b", {"a", "b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"a\"\"\"", {"a\""}},
        {"\"open to the end", {"open to the end"}},
        {"  ", {}},
        {"", {}},
        {"a\\b \"c\\\"", {"a\\b", "c\\"}},           // backslashes are plain characters
        {"'single quoted'", {"'single", "quoted'"}}, // so are apostrophes
        {"$HOME ;&| `id`", {"$HOME", ";&|", "`id`"}},
        {"tab\tinside", {"tab\tinside"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommandArgs(c.s), c.args) << Show(c.s);
}

// The program part cut at the first blank outside quotes is exactly the first argument, whatever the text.
TEST(CommandLines, CutAndSplitAgreeOnRandomText)
{
    // Quotes and blanks appear twice in the alphabet, so random strings often hold open, doubled
    // and nested quotes.
    const QString alphabet = QStringLiteral("ab \"\"  '\\");
    // A fixed seed makes the same 5000 strings each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 5000; ++round) {
        QString s;
        const int length = random.bounded(14);
        for (int i = 0; i < length; ++i)
            s += alphabet[random.bounded(alphabet.size())];
        // The blank is 1-based, so left(blank - 1) is the text before it and the 0-based
        // mid(blank) starts right after it. For "ab c", blank is 3, giving "ab" and "c".
        const Integer blank = FindBlankOutsideQuotes(s, 1);
        const QStringList program = SplitCommandArgs(s.left(blank - 1));
        ASSERT_LE(program.size(), 1) << Show(s);
        // Splitting the two halves apart must give the same list as splitting the whole string.
        ASSERT_EQ(program + SplitCommandArgs(s.mid(blank)), SplitCommandArgs(s)) << Show(s);
    }
}

// A command line that names Program and passes Args, each quoted with doubled inner quotes.
QString CommandLine(const QString &Program, const QStringList &Args)
{
    // Doubled inner quotes are what SplitCommandArgs turns back into one quote. An empty part
    // becomes "" and so stays an empty argument.
    QStringList parts;
    for (const QString &part : QStringList{Program} + Args)
        parts << u'"' + QString(part).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return parts.join(u' ');
}

// FRoot is a temporary tree. FOdd's name holds quotes, apostrophes, $(...), ; & and |, so any
// shell reading of the path would change what gets started. FArgs mixes blanks, quotes, shell
// signs, an empty argument and a backslash.
class RunCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRoot.isValid());
        FOdd = FRoot.filePath(QStringLiteral("my \"odd\" dir 'x' $(id);&|"));
        FBin = FRoot.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(FOdd));
        ASSERT_TRUE(QDir().mkpath(FBin));
        // FProgram is the recording script inside the odd folder. Its name again needs quoting.
        FProgram = WriteScript(FOdd, QStringLiteral("the \"prog\" 'v1'.sh"));
    }

    QTemporaryDir FRoot;
    QString FOdd, FBin, FProgram;
    const QStringList FArgs = {QStringLiteral("1"), QStringLiteral("two words"), QStringLiteral("\"q\" 'a' $HOME ;|&"),
                               QString(), QStringLiteral("back\\slash")};
};

TEST_F(RunCommandTest, StartsAProgramWhosePathNeedsQuoting)
{
    // The program waits for a line on a pipe, so that it still runs while its handle is asked for its process id
    // (a process that has ended and been reaped has none).
    const QByteArray go = QFile::encodeName(FProgram + ".go");
    // A named pipe beside the script. The script below blocks reading it until the test writes a
    // line.
    ASSERT_EQ(mkfifo(go.constData(), 0600), 0);
    // Writes the script again with an added line that reads from the pipe.
    WriteScript(FOdd, QFileInfo(FProgram).fileName(), "read line < \"$0.go\"");
    DWORD pid = 0;
    HANDLE handle = 0;
    // RunCommand returns 0 on success and fills in the process id and handle.
    ASSERT_EQ(RunCommand({}, CommandLine(FProgram, FArgs), FOdd, 0, 0, false, rwtNormal, rwtNormal, &pid, &handle), 0);
    // The script is still blocked on the pipe here, so the handle still names a running process.
    EXPECT_EQ(DWORD(GetProcessIdOfHandle(handle)), pid);
    // Opening for writing waits until the script has opened the pipe for reading. The single
    // newline then lets it finish.
    const int pipe = ::open(go.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    ASSERT_EQ(::write(pipe, "\n", 1), 1);
    ::close(pipe);
    // WaitAndClose waits for the exit and releases the handle. The record is only complete
    // afterwards.
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(FProgram), FArgs);
    // The recorded folder is compared with FOdd's canonical path.
    EXPECT_EQ(RecordedFolder(FProgram), QFileInfo(FOdd).canonicalFilePath());
}

TEST_F(RunCommandTest, EmptyWorkDirIsTheCurrentFolder)
{
    HANDLE handle = 0;
    // No work folder is given, so the start uses the process's current folder.
    ASSERT_EQ(RunCommand({}, CommandLine(FProgram, {}), QString(), 0, 0, false, rwtMax, rwtNormal, nullptr, &handle),
              0);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(FProgram), QStringList());
    EXPECT_EQ(RecordedFolder(FProgram), QDir::current().canonicalPath());
}

TEST_F(RunCommandTest, VerbsWithoutDesktopCounterpartFail)
{
    for (Integer verb : {1, 2, 3}) {
        // pid starts nonzero to show that a refused verb clears it.
        DWORD pid = 5;
        EXPECT_EQ(RunCommand({}, CommandLine(FProgram, {}), FOdd, 0, verb, false, rwtNormal, rwtNormal, &pid),
                  Integer(ERROR_NOT_SUPPORTED));
        EXPECT_EQ(pid, 0u);
    }
    // None of the refused verbs started the script.
    EXPECT_FALSE(Ran(FProgram));
}

TEST_F(RunCommandTest, MissingProgramWithoutFallback)
{
    // With rwtNormal as the fallback there is no console retry, so the failed lookup comes back as
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RunCommand({}, "vorplex-no-such-program a", FOdd, 0, 0, false, rwtNormal, rwtNormal),
              Integer(ERROR_FILE_NOT_FOUND));
}

TEST_F(RunCommandTest, ConsoleFallbackTriesTerminalsInTurn)
{
    // PATH holds only FBin, so only terminals written there can be found.
    const EnvOverride path("PATH", QFile::encodeName(FBin));
    const QString command = "vorplex-no-such-program \"a b\" c";

    // No terminal at all: the error comes back; the fallback does not fall back again.
    EXPECT_EQ(RunCommand({}, command, FOdd, 0, 0, false, rwtNormal, rwtCMD_WithExit), Integer(ERROR_FILE_NOT_FOUND));

    // With only xterm present, it is used. It receives "-e" and then the split command, with
    // quotes removed.
    const QString second = WriteScript(FBin, QStringLiteral("xterm"));
    HANDLE handle = 0;
    ASSERT_EQ(RunCommand({}, command, FOdd, 0, 0, false, rwtNormal, rwtCMD_WithExit, nullptr, &handle), 0);
    ASSERT_TRUE(WaitAndClose(handle));
    const QStringList expected = {"-e", "vorplex-no-such-program", "a b", "c"};
    EXPECT_EQ(RecordedArgs(second), expected);

    const QString first = WriteScript(FBin, QStringLiteral("x-terminal-emulator"));
    // Clearing xterm's record shows afterwards that x-terminal-emulator, once present, is chosen
    // first and xterm does not run.
    Forget(second);
    ASSERT_EQ(RunCommand({}, command, FOdd, 0, 0, false, rwtNormal, rwtCMD_WithExit, nullptr, &handle), 0);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(first), expected);
    EXPECT_FALSE(Ran(second));
}

TEST_F(RunCommandTest, ConsoleRunsTheProgramWithItsArguments)
{
    // A terminal that runs what follows its "-e".
    const QString terminal = WriteScript(FBin, QStringLiteral("x-terminal-emulator"), "shift; exec \"$@\"");
    const EnvOverride path("PATH", QFile::encodeName(FBin));
    // Both console kinds must hand the program and its arguments through the terminal unchanged.
    const EnvOverride shell("SHELL", QByteArray("/bin/true")); // the shell that keeps the console open ends at once

    for (TRunWinType type : {rwtCMD_WithExit, rwtCMD_NoExit}) {
        Forget(terminal);
        Forget(FProgram);
        HANDLE handle = 0;
        ASSERT_EQ(RunCommand({}, CommandLine(FProgram, FArgs), FOdd, 0, 0, false, type, rwtNormal, nullptr, &handle),
                  0);
        ASSERT_TRUE(WaitAndClose(handle));
        EXPECT_EQ(RecordedArgs(FProgram), FArgs) << type;
        // value_or and value(0) turn a missing record into an empty string, so the check fails
        // instead of crashing.
        EXPECT_EQ(RecordedArgs(terminal).value_or(QStringList()).value(0), "-e");
    }
    // A console start that fails hands its error back.
    const EnvOverride noTerminal("PATH", QFile::encodeName(FOdd));
    EXPECT_EQ(RunInConsole(CommandLine(FProgram, FArgs), FOdd, 0, rwtCMD_NoExit), Integer(ERROR_FILE_NOT_FOUND));
}

TEST_F(RunCommandTest, DocumentsWithoutOpener)
{
    const QString document = FOdd + "/notes.txt";
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const EnvOverride path("PATH", QFile::encodeName(FBin));
    // Without xdg-open on PATH a document has no opener, so the result is ERROR_NO_ASSOCIATION.
    EXPECT_EQ(RunCommand({}, "notes.txt", FOdd, 0, 0, false, rwtNormal, rwtNormal), Integer(ERROR_NO_ASSOCIATION));
    // Open With is the shell's answer to a missing association; it has no desktop counterpart.
    EXPECT_EQ(RunCommand({}, "notes.txt", FOdd, 0, 0, true, rwtNormal, rwtNormal), Integer(ERROR_NOT_SUPPORTED));

    const QString opener = WriteScript(FBin, QStringLiteral("xdg-open"));
    HANDLE handle = 0;
    // Text after the document name is dropped. The opener gets only the document's full path in
    // the work folder.
    ASSERT_EQ(RunCommand({}, "notes.txt ignored", FOdd, 0, 0, false, rwtNormal, rwtNormal, nullptr, &handle), 0);
    ASSERT_TRUE(WaitAndClose(handle));
    EXPECT_EQ(RecordedArgs(opener), QStringList{document});
}

TEST_F(RunCommandTest, ItemListNamesWhatToStart)
{
    // Handle and pid start nonzero to show that both are set to 0.
    HANDLE handle = 7;
    DWORD pid = 7;
    // The item list from PathToPidl names the script. The first word of the command line is
    // dropped and the rest become its arguments.
    ASSERT_EQ(
        RunCommand(PathToPidl(FProgram), "anything \"a b\" c", FOdd, 0, 0, false, rwtNormal, rwtNormal, &pid, &handle),
        0);
    EXPECT_EQ(handle, 0); // an item is opened without a process to hand back
    EXPECT_EQ(pid, 0u);
    // There is no handle to wait on, so WaitForRecord waits until the script has left its record.
    ASSERT_TRUE(WaitForRecord(FProgram));
    EXPECT_EQ(RecordedArgs(FProgram), (QStringList{"a b", "c"}));

    const QByteArray damaged("\x05\x00..\x00\x00", 7);
    // A malformed item list is refused with ERROR_INVALID_PARAMETER, and the console fallback does
    // not take over.
    EXPECT_EQ(RunCommand(damaged, "x", FOdd, 0, 0, false, rwtNormal, rwtCMD_WithExit),
              Integer(ERROR_INVALID_PARAMETER));
}

TEST(ProcessHandles, UnknownHandlesGiveZero)
{
    // Zero, a negative value, a large number and descriptor 1, which is open but no pidfd, all
    // give 0.
    EXPECT_EQ(GetProcessIdOfHandle(0), 0);
    EXPECT_EQ(GetProcessIdOfHandle(-1), 0);
    EXPECT_EQ(GetProcessIdOfHandle(1 << 30), 0);
    EXPECT_EQ(GetProcessIdOfHandle(1), 0); // an open descriptor that is no pidfd
}

} // namespace
