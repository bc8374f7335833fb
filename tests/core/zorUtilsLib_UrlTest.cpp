#include "zorUtilsLib_Url.h"

#include "ProgramRecorder.h"
#include "ScopedOverride.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace ProgramRecorder;

namespace {

TEST(Accelerators, PositionAndCharacter)
{
    struct Case {
        QString caption;
        Integer pos;
        QChar ch;
    };
    const Case cases[] = {
        {"&File", 2, u'F'},
        {"Save && Exit", 0, QChar()},
        {"A&B&C", 5, u'C'},
        {"Trailing&", 0, QChar()},
        {"E&xit&", 3, u'x'}, // a last "&" with nothing behind marks nothing
        {"&&&x", 4, u'x'},
        {"&&", 0, QChar()},
        {"", 0, QChar()},
        {"No marks", 0, QChar()},
        {QStringLiteral(u"&\u0424\u0430\u0439\u043B"), 2, QChar(u'\u0424')},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetAccelCharPos(c.caption), c.pos) << c.caption.toStdString();
        EXPECT_EQ(GetAccelChar(c.caption), c.ch) << c.caption.toStdString();
    }
}

TEST(Accelerators, TypedKeyIgnoresCase)
{
    struct Case {
        QChar key;
        QString caption;
        bool matches;
    };
    const Case cases[] = {
        {u'f', "&File", true},
        {u'F', "&file", true},
        {u'x', "&File", false},
        {u'f', "File", false},
        {u'&', "Save && Exit", false},
        {QChar(u'\u0444'), QStringLiteral(u"&\u0424\u0430\u0439\u043B"), true}, // Cyrillic, any layout
        {QChar(u'\u00E4'), QStringLiteral(u"&\u00C4nderung"), true},
        {u'a', QStringLiteral(u"&\u00C4nderung"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAccelKey(c.key, c.caption), c.matches) << c.caption.toStdString();
}

TEST(ImageExtensions, KnownExtensionsInAnyCase)
{
    for (const char *ext : {"jpg", "JPG", "bmp", "Png", "gif", "tif"})
        EXPECT_TRUE(IsImageFileExt(ext)) << ext;
    for (const char *ext : {"jpeg", "", "jp", "pg|bm", "tiff", ".jpg"})
        EXPECT_FALSE(IsImageFileExt(ext)) << ext;
}

TEST(UrlEncoding, QueryText)
{
    struct Case {
        QString text, encoded;
    };
    const Case cases[] = {
        {"a b&c", "a+b%26c"},
        {QStringLiteral(u"\u00E4"), "%C3%A4"},
        {"2_0_2~179", "2_0_2~179"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"/?=%+\n", "%2F%3F%3D%25%2B%0A"},
        {"", ""},
        {QStringLiteral(u"\U0001F600"), "%F0%9F%98%80"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeUrlQueryText(c.text), c.encoded) << c.text.toStdString();
    EXPECT_EQ(EncodeUrlBytes(QByteArray("\x00\xFF\x7F", 3)), "%00%FF%7F");
}

TEST(OpenUrl, SchemePrefixOnlyWhereMissing)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = WriteScript(bin.path(), "xdg-open");
    const EnvOverride path("PATH", QFile::encodeName(bin.path()));
    struct Case {
        QString url;
        bool isAddHttp;
        QString opened;
    };
    const Case cases[] = {
        {"www.example.com/vx/checkupdate/2_0_2~179", true, "http://www.example.com/vx/checkupdate/2_0_2~179"},
        {"HTTP://Example.com/", true, "HTTP://Example.com/"},
        {"https://example.com/a", true, "https://example.com/a"},
        {"ftp://example.com/f", true, "ftp://example.com/f"},
        {"example.com:8080/a", true, "http://example.com:8080/a"},
        {"https://example.com/a", false, "https://example.com/a"},
    };
    for (const Case &c : cases) {
        Forget(opener);
        OpenUrlInBrowser(c.url, c.isAddHttp);
        ASSERT_TRUE(WaitForRecord(opener)) << c.url.toStdString();
        EXPECT_EQ(RecordedArgs(opener), QStringList{c.opened}) << c.url.toStdString();
    }
}

TEST(FileTests, IsFileExist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("locked");
    const int fd = open(QFile::encodeName(file).constData(), O_CREAT | O_RDWR | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(IsFileExist(file)); // held exclusively, still there
    close(fd);
    ASSERT_TRUE(QFile::link(file, dir.filePath("link")));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("folder-link")));
    EXPECT_TRUE(IsFileExist(dir.filePath("link")));
    EXPECT_FALSE(IsFileExist(dir.filePath("folder-link")));
    EXPECT_FALSE(IsFileExist(dir.path()));
    EXPECT_FALSE(IsFileExist(dir.filePath("missing")));
    EXPECT_FALSE(IsFileExist(""));
}

} // namespace
