#include "WholeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const QByteArray &Path)
{
    struct stat Info {};
    return ::stat(Path.constData(), &Info) == 0 ? Info.st_mode & 07777 : 0;
}

TEST(WholeFile, ReplacementKeepsAnExistingFilesModeAndLeavesItAloneOnFailure)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QByteArray Path = QFile::encodeName(Dir.filePath("f.txt"));

    ASSERT_EQ(ReplaceFileDurably(Path, "one", Path + ".tmp", 0600), 0);
    EXPECT_EQ(ModeOf(Path), 0600u);
    ASSERT_EQ(::chmod(Path.constData(), 0640), 0);
    ASSERT_EQ(ReplaceFileDurably(Path, "two", Path + ".tmp", 0600), 0);
    EXPECT_EQ(ModeOf(Path), 0640u);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(Path + ".tmp")));

    EXPECT_EQ(ReplaceFileDurably(Path, "three", QFile::encodeName(Dir.filePath("missing/t")), 0600), ENOENT);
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
    ASSERT_EQ(ReplaceFileDurably(Path, "12345", Path + ".tmp", 0600), 0);
    EXPECT_EQ(ReadWholeFile(Path, 5).State, FileState::Read);
    const FileContents TooLarge = ReadWholeFile(Path, 4);
    EXPECT_EQ(TooLarge.State, FileState::Unreadable);
    EXPECT_EQ(TooLarge.Error, EFBIG);
    EXPECT_EQ(ReadWholeFile(QFile::encodeName(Dir.path()), 100).State, FileState::Unreadable);
}

} // namespace
