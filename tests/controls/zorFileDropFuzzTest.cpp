// Drag data comes from other programs: the decoders and the drop target answer any bytes without a crash.
#include "zorFileDrop.h"

#include <QMimeData>
#include <QRandomGenerator>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Each case pairs a raw list with the names expected: CR LF and bare LF both end lines, comment
// and blank lines are skipped, only file URLs with no host or localhost in any case count, and the
// scheme's case does not matter.
TEST(UriListToFileNames, ReadsFileUrlsOnly)
{
    struct Case {
        const char *List;
        QStringList Names;
    };
    const Case cases[] = {
        {"file:///a/b\r\nfile:///c%20d\r\n", {"/a/b", "/c d"}},
        {"file:///x\nfile:///y", {"/x", "/y"}},
        {"# a comment\r\n\r\nfile:///gr%C3%BC%C3%9Fe\r\n", {"/grüße"}},
        {"https://example.org/f\r\nfile://otherhost/f\r\nfile://LOCALHOST/h\r\nFILE:///u\r\n", {"/h", "/u"}},
        {"", {}},
        {"file:///ok\r\nfile:///a%00b\r\n", {}}, // one damaged line spoils the list
        {"file:relative/path", {}},
        {"no scheme at all", {}},
        {"file:///tab\there", {}},
        {"file:///raw\xc3\xbc", {}},
        {"file:///bad%zz", {}},
        {"http://[::1", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UriListToFileNames(QByteArray(c.List)), c.Names) << c.List;
}

// Checks only what any decoded name must satisfy, whatever bytes produced it: absolute, and
// without NUL.
void ExpectSoundNames(const QStringList &Names)
{
    for (const QString &n : Names) {
        EXPECT_TRUE(n.startsWith(u'/')) << n.toStdString();
        EXPECT_FALSE(n.contains(QChar(0)));
    }
}

TEST(UriListToFileNames, RandomAndTruncatedInput)
{
    const QByteArray good = "file:///home/u/a%20b.txt\r\n#c\r\nfile://localhost/tmp/%E6%97%A5\r\nhttp://h/x\r\n";
    // Every prefix of a valid list, the empty one included, so lines cut inside an escape are
    // exercised.
    for (int n = 0; n <= good.size(); ++n)
        ExpectSoundNames(UriListToFileNames(good.left(n)));
    // A fixed seed makes every failure repeatable.
    QRandomGenerator random(20240611);
    const QByteArray alphabet = "file:/%0aA9#\r\n \x00\xc3\xff[]@?";
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(random.bounded(1, 80), '\0');
        for (char &c : bytes)
            c = round % 2 ? char(random.bounded(256)) : alphabet[random.bounded(alphabet.size())];
        ExpectSoundNames(UriListToFileNames(bytes));
        // The prefix carries random bytes past the scheme check into path decoding.
        ExpectSoundNames(UriListToFileNames("file:///" + bytes));
        ExpectSoundNames(ShellIdListToFileNames(bytes));
    }
}

// Random blocks of both file formats reach the drop handler as names or as nothing.
TEST(FileDropTargetFuzz, RandomDropData)
{
    QWidget w;
    w.resize(50, 50);
    int drops = 0;
    auto *target = new TFileDropTarget(
        &w,
        [&drops](Word, std::unique_ptr<TDragDropInfo> &DDI, const QByteArray &, TPoint, bool, Integer &) {
            ++drops;
            ASSERT_TRUE(DDI);
            ExpectSoundNames(*DDI);
        },
        nullptr, nullptr, nullptr, 1252, CF_HDROP, true, true);
    QRandomGenerator random(7);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes(random.bounded(0, 64), '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        QMimeData data;
        // Odd rounds send a file list, even rounds an item-list block under the MIME type made for
        // that format.
        data.setData(round % 2 ? "text/uri-list" : ClipboardFormatMimeType(ShellIDListFormat), bytes);
        Integer effect = DROPEFFECT_COPY;
        target->DragEnter(&data, MK_LBUTTON, {}, effect);
        // Drop must answer DRAGDROP_S_DROP for every block, whether or not names came out.
        EXPECT_EQ(target->Drop(&data, 0, {}, effect), DRAGDROP_S_DROP);
    }
    EXPECT_GT(drops, 0); // item-list blocks are offered whatever they hold, and then give no names
    target->UnLockAndDestroy();
}

} // namespace
