/*
 * Checks helpers for menu accelerators, image file extensions, URL encoding, opening a URL in the
 * browser and telling whether a path is a file, each through tables of inputs and expected
 * results. For the browser test, a recording script named xdg-open is placed first on PATH. The
 * call under test therefore starts that script, and the test reads back the arguments it received.
 */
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
        // pos is the 1-based index of the character after the marking "&". For "&File", F is
        // second, so 2. Both pos and ch are 0 when nothing is marked.
        Integer pos;
        char32_t ch;
    };
    // "&&" is a literal ampersand and the last real mark wins. In "&&&x" the first pair is literal
    // and the third "&" marks x at index 4. In "A&B&C", C at 5 beats B.
    const Case cases[] = {
        {"&File", 2, U'F'},
        {"Save && Exit", 0, 0},
        {"A&B&C", 5, U'C'},
        {"Trailing&", 0, 0},
        {"E&xit&", 3, U'x'}, // a last "&" with nothing behind marks nothing
        {"&&&x", 4, U'x'},
        {"&&", 0, 0},
        {"", 0, 0},
        {"No marks", 0, 0},
        {QStringLiteral(u"&\u0424\u0430\u0439\u043B"), 2, U'\u0424'},
        // A character past the 16-bit range, written as a pair of surrogates, is one character.
        {QStringLiteral(u"&\U0001D400bc"), 2, U'\U0001D400'},
        {QStringLiteral(u"a&\U0001F600"), 3, U'\U0001F600'},
        {QStringLiteral(u"x&\xD835"), 3, U'\xD835'}, // a lone high surrogate at the end stays what it is
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetAccelCharPos(c.caption), c.pos) << c.caption.toStdString();
        EXPECT_EQ(GetAccelChar(c.caption), c.ch) << c.caption.toStdString();
    }
}

TEST(Accelerators, TypedKeyIgnoresCase)
{
    struct Case {
        char32_t key;
        QString caption;
        bool matches;
    };
    // A typed key matches when it equals the marked character ignoring case, for letters outside
    // ASCII too. The literal "&" of "&&" is never marked, so typing "&" matches nothing.
    const Case cases[] = {
        {U'f', "&File", true},
        {U'F', "&file", true},
        {U'x', "&File", false},
        {U'f', "File", false},
        {U'&', "Save && Exit", false},
        {U'\u0444', QStringLiteral(u"&\u0424\u0430\u0439\u043B"), true}, // Cyrillic, any layout
        {U'\u00E4', QStringLiteral(u"&\u00C4nderung"), true},
        {U'a', QStringLiteral(u"&\u00C4nderung"), false},
        // Beyond the 16-bit range: the whole character counts, not the half it shares with its neighbours.
        {U'\U0001D400', QStringLiteral(u"&\U0001D400"), true},
        {U'\U0001D401', QStringLiteral(u"&\U0001D400"), false},
        {U'\xD835', QStringLiteral(u"&\U0001D400"), false},
        {U'\U00010428', QStringLiteral(u"&\U00010400"), true}, // Deseret: case is ignored there too
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsAccelKey(c.key, c.caption), c.matches) << c.caption.toStdString();
}

TEST(ImageExtensions, KnownExtensionsInAnyCase)
{
    // Only the bare extension is accepted, in any letter case; a leading dot, an empty string or a
    // longer spelling such as tiff fails.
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
    // Text is taken as UTF-8. Every byte outside letters, digits and "-._~" becomes % and two
    // capital hex digits, except the blank, which becomes "+". For example, ä is the two bytes C3
    // A4.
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
    // The explicit length of 3 keeps the leading zero byte, where a plain C string would end.
    EXPECT_EQ(EncodeUrlBytes(QByteArray("\x00\xFF\x7F", 3)), "%00%FF%7F");
}

TEST(OpenUrl, SchemePrefixOnlyWhereMissing)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = WriteScript(bin.path(), "xdg-open");
    // With the script's folder as PATH, the recording script is the opener that gets started.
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
        // Forget clears the script's earlier record, so each round waits for and reads its own
        // call.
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
    // A link to a file counts as a file, while a link to a folder, a folder itself, a missing name
    // and an empty path do not.
    EXPECT_TRUE(IsFileExist(dir.filePath("link")));
    EXPECT_FALSE(IsFileExist(dir.filePath("folder-link")));
    EXPECT_FALSE(IsFileExist(dir.path()));
    EXPECT_FALSE(IsFileExist(dir.filePath("missing")));
    EXPECT_FALSE(IsFileExist(""));
}

} // namespace
