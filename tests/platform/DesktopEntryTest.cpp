/*
 * Tests ReadDesktopEntryIcon, which gives the Icon value of a file's [Desktop Entry] group as a
 * location, or an empty string. A table covers group and key matching, escapes, relative paths
 * resolved against the file's folder, and control characters. Further tests feed it special files
 * and oversized input. A fuzz loop of truncated and corrupted entries checks that no result holds
 * control characters and that any result with a slash is absolute.
 */
#include "DesktopEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <sys/stat.h>

namespace {

class DesktopEntry : public testing::Test {
protected:
    // Creates missing parent folders, writes the bytes under the temporary folder and returns the
    // full path; repeated calls reuse the same name.
    QString Write(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(DesktopEntry, IconEntryOfTheDesktopEntryGroup)
{
    const QString folder = dir.filePath("sub");
    const struct {
        const char *text;
        QString location;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nIcon=accessories-text-editor\n", "accessories-text-editor"},
        {"[Desktop Entry]\r\nIcon=/usr/share/pixmaps/a.png\r\n", "/usr/share/pixmaps/a.png"},
        {"[Desktop Entry]\nIcon  =  spaced  \n", "spaced"},
        {"# comment\n[Other]\nIcon=other\n[Desktop Entry]\nIcon=mine\n", "mine"},
        {"[Desktop Entry]\nIcon[de]=localised\nIcon=plain\n", "plain"},
        {"[Desktop Entry]\nIcon=first\nIcon=second\n", "first"},
        {"[Desktop Entry]\nicon=wrong-case\n", ""},               // names keep their case
        {"[Desktop Entry]\nName=x\n[Next]\nIcon=not-ours\n", ""}, // the group ends at the next one
        {"Icon=above-any-group\n[Desktop Entry]\n", ""},
        {"[desktop entry]\nIcon=wrong-group\n", ""},
        {"[Desktop Entry]\nIcon=\n", ""},
        {"[Desktop Entry]\nIcon=icons/own.ico\n", folder + "/icons/own.ico"}, // relative to the file's folder
        {"[Desktop Entry]\nIcon=../up/./x.png\n", dir.filePath("up/x.png")},
        {"[Desktop Entry]\nIcon=/a\\sb/c\\\\d\n", "/a b/c\\d"},
        {"[Desktop Entry]\nIcon=tab\\there\n", ""}, // a control character is no location
        {"[Desktop Entry]\nIcon=odd\\q\\\n", "odd\\q\\"},
        {"[Desktop Entry]\nIcon=\xC3\xA4pfel\n", QString::fromUtf8("\xC3\xA4pfel")},
        {"[Desktop Entry", ""},
    };
    // Every case overwrites sub/entry.desktop, so the relative cases resolve against dir/sub.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadDesktopEntryIcon(Write("sub/entry.desktop", c.text)), c.location);
    }
}

TEST_F(DesktopEntry, WhatIsNoDesktopEntryGivesNothingAndIsNotWaitedOn)
{
    // An empty path, a missing file and a folder all give nothing.
    EXPECT_EQ(ReadDesktopEntryIcon(QString()), QString());
    EXPECT_EQ(ReadDesktopEntryIcon(dir.filePath("missing.desktop")), QString());
    EXPECT_EQ(ReadDesktopEntryIcon(dir.path()), QString());

    const QString fifo = dir.filePath("pipe.desktop");
    // A FIFO with no writer: the call must return empty rather than block on opening or reading
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadDesktopEntryIcon(fifo), QString());

    // /dev/zero never ends, so the reader must stop at its size limit and give nothing.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.desktop")));
    EXPECT_EQ(ReadDesktopEntryIcon(dir.filePath("zero.desktop")), QString());

    // Two links pointing at each other, which no path resolution can end.
    ASSERT_TRUE(QFile::link(dir.filePath("loop2.desktop"), dir.filePath("loop1.desktop")));
    ASSERT_TRUE(QFile::link(dir.filePath("loop1.desktop"), dir.filePath("loop2.desktop")));
    EXPECT_EQ(ReadDesktopEntryIcon(dir.filePath("loop1.desktop")), QString());

    QByteArray big = "[Desktop Entry]\nIcon=big\n";
    // The padding brings the file to exactly MaxDesktopEntrySize bytes, which still reads; the
    // next file goes over by the header's length and gives nothing.
    EXPECT_EQ(ReadDesktopEntryIcon(Write("fits.desktop", big + QByteArray(MaxDesktopEntrySize - big.size(), '#'))),
              "big");
    EXPECT_EQ(ReadDesktopEntryIcon(Write("big.desktop", big + QByteArray(MaxDesktopEntrySize, '#'))), QString());

    // An absolute location of 5001 characters gives nothing.
    EXPECT_EQ(ReadDesktopEntryIcon(Write("long.desktop", "[Desktop Entry]\nIcon=/" + QByteArray(5000, 'a'))),
              QString());
}

TEST_F(DesktopEntry, RandomAndTruncatedFilesGiveALocationOrNothing)
{
    const QByteArray valid = "# entry\n[Desktop Entry]\nType=Link\nName=A\\sname\nIcon=dir/icon\\s1.png\n";
    // A fixed seed makes each failing round repeat.
    std::mt19937 random(126);
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes;
        // Rounds below valid.size() cut valid at every length from 0 up. Later rounds overwrite 1
        // to 8 bytes at random positions, and every third round also appends up to 63 copies of
        // one random byte.
        if (round < valid.size()) {
            bytes = valid.left(round);
        } else {
            bytes = valid;
            for (int i = 0; i < 1 + round % 8; ++i)
                bytes[random() % bytes.size()] = char(random());
            if (round % 3 == 0)
                bytes += QByteArray::fromStdString(std::string(random() % 64, char(random())));
        }
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString location = ReadDesktopEntryIcon(Write("fuzz.desktop", bytes));
        for (const QChar c : location)
            EXPECT_FALSE(c.unicode() < 0x20 || c.unicode() == 0x7F);
        // A bare name may stay relative, but anything with a slash must have been resolved to an
        // absolute path.
        if (location.contains(u'/')) {
            EXPECT_TRUE(QDir::isAbsolutePath(location));
        }
    }
    // The untouched entry still resolves against the folder, with \s turned into a space.
    EXPECT_EQ(ReadDesktopEntryIcon(Write("fuzz.desktop", valid)), dir.filePath("dir/icon 1.png"));
}

} // namespace
