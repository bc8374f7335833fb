/*
 * Tests the file helpers from WholeFile.h: ReplaceFileDurably writes a whole file and returns 0 or
 * an errno value, ReadWholeFile reads one up to a size limit and sorts the outcome into Read,
 * Missing or Unreadable, and RemoveLeftoverTemporaries deletes what an interrupted replacement
 * left behind. Each test works in its own QTemporaryDir, and ReplaceFileDurably is used both to
 * set up files and as the subject under test. Directory listings check that a replacement leaves
 * no extra entries, and that a clean-up removes only the temporary file it should.
 */
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Masks with 07777 so the permission, setuid, setgid and sticky bits stay and the file-type bits
// are dropped; a failed stat gives 0, so a missing file never matches a real mode.
mode_t ModeOf(const QByteArray &Path)
{
    struct stat Info {};
    return ::stat(Path.constData(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

// Includes hidden and system entries, so a leftover counts here whatever its name or kind,
// including links and pipes.
QStringList EntriesOf(const QTemporaryDir &Dir)
{
    return QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

TEST(WholeFile, ReplacementKeepsAnExistingFilesModeAndLeavesItAloneOnFailure)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QByteArray Path = QFile::encodeName(Dir.filePath("f.txt"));

    // The mode argument applies when the file is created, so the new file is 0600.
    ASSERT_EQ(ReplaceFileDurably(Path, "one", 0600), 0);
    EXPECT_EQ(ModeOf(Path), 0600u);
    ASSERT_EQ(::chmod(Path.constData(), 0640), 0);
    // The file already exists, so its 0640 wins over the 0600 passed here.
    ASSERT_EQ(ReplaceFileDurably(Path, "two", 0600), 0);
    EXPECT_EQ(ModeOf(Path), 0640u);
    // A successful replacement leaves no temporary beside the file.
    EXPECT_EQ(EntriesOf(Dir), QStringList{"f.txt"});

    // A missing parent folder fails with ENOENT, and the existing file keeps "two".
    EXPECT_EQ(ReplaceFileDurably(QFile::encodeName(Dir.filePath("missing/f.txt")), "three", 0600), ENOENT);
    const FileContents Contents = ReadWholeFile(Path, 100);
    EXPECT_EQ(Contents.State, FileState::Read);
    EXPECT_EQ(Contents.Bytes, "two");
}

TEST(WholeFile, ReadingTellsMissingFromUnreadable)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QByteArray Path = QFile::encodeName(Dir.filePath("f.txt"));
    EXPECT_EQ(ReadWholeFile(Path, 100).State, FileState::Missing);
    ASSERT_EQ(ReplaceFileDurably(Path, "12345", 0600), 0);
    // The limit is inclusive: five bytes read with a limit of 5 but fail with 4, reported as
    // EFBIG.
    EXPECT_EQ(ReadWholeFile(Path, 5).State, FileState::Read);
    const FileContents TooLarge = ReadWholeFile(Path, 4);
    EXPECT_EQ(TooLarge.State, FileState::Unreadable);
    EXPECT_EQ(TooLarge.Error, EFBIG);
    // A folder counts as Unreadable, not Missing.
    EXPECT_EQ(ReadWholeFile(QFile::encodeName(Dir.path()), 100).State, FileState::Unreadable);
}

// A replacement whose process is ended while it writes (here by the limit on the size of its files) leaves the file
// as it was and its temporary beside it, which a later clean-up removes; what is named like a temporary but is no
// file of this user's (a link, a pipe, a folder) stays.
TEST(WholeFile, TheTemporaryOfAnEndedReplacementIsRemovedAndNothingElse)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QByteArray Path = QFile::encodeName(Dir.filePath("f.txt"));
    ASSERT_EQ(ReplaceFileDurably(Path, "old", 0600), 0);
    const pid_t Child = fork();
    if (Child == 0) {
        // Files may grow to only 2 bytes, so writing the 16-byte contents raises SIGXFSZ and kills
        // the child; the zero core limit keeps it from writing a core file.
        const rlimit Small{2, 2}, NoCore{0, 0};
        setrlimit(RLIMIT_CORE, &NoCore);
        setrlimit(RLIMIT_FSIZE, &Small);
        ReplaceFileDurably(Path, "the new contents", 0600);
        // Reached only if the write was not stopped, which the check on the exit status then
        // reports.
        _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGXFSZ) << Status;
    EXPECT_EQ(ReadWholeFile(Path, 100).Bytes, "old");
    QStringList Entries = EntriesOf(Dir);
    Entries.removeOne("f.txt");
    // Exactly one entry is left besides the file: the temporary of the ended replacement.
    ASSERT_EQ(Entries.size(), 1) << Entries.join(' ').toStdString();
    const QString Leftover = Entries.first();

    // Names as the temporaries have, with other digits.
    QString Link = Leftover, Pipe = Leftover, Folder = Leftover;
    // Index of the last character before the ".tmp" suffix; for a 14-character name it is 14 - 4 -
    // 1 = 9.
    const qsizetype Digit = Leftover.size() - QStringLiteral(".tmp").size() - 1;
    // The pairs a/b, c/d and e/f share no letter, so the three new names differ from the leftover
    // and from each other.
    Link[Digit] = Leftover[Digit] == u'a' ? u'b' : u'a';
    Pipe[Digit] = Leftover[Digit] == u'c' ? u'd' : u'c';
    Folder[Digit] = Leftover[Digit] == u'e' ? u'f' : u'e';
    ASSERT_EQ(::symlink(Path.constData(), QFile::encodeName(Dir.filePath(Link)).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Dir.filePath(Pipe)).constData(), 0600), 0);
    ASSERT_TRUE(QDir(Dir.path()).mkdir(Folder));
    // Only the leftover regular file should go; the link, the pipe and the folder stay.
    RemoveLeftoverTemporaries(Path);
    // entryList sorts by name by default, so the expected list is sorted the same way.
    QStringList Expected = {"f.txt", Link, Pipe, Folder};
    Expected.sort();
    EXPECT_EQ(EntriesOf(Dir), Expected);
    EXPECT_EQ(ReadWholeFile(Path, 100).Bytes, "old");
}

} // namespace
