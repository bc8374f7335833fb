/*
 * Tests the file helpers against real files in a temporary folder: bounded loading as bytes or
 * UTF-16 text, folder checks, byte-order-mark decoding, mask-based listing with prefixes, and
 * key=value lookup. Another group builds item ID lists from paths, walks, joins and splits them,
 * and parses item list blocks, including cut, randomly damaged and oversized ones that must be
 * refused. FileListTest fills each fresh folder with a fixed tree of files, links and folders.
 */
#include "zorUni_Lib_Files.h"

#include "ItemIdListData.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString Path(const QString &Name) const { return FDir.filePath(Name); }

    QString Write(const QString &Name, const QByteArray &Data)
    {
        const QString path = Path(Name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Data);
        return path;
    }

    QTemporaryDir FDir;
};

TEST_F(FilesTest, LoadFileToStrW)
{
    const QString three = Write("three", QByteArray("A\0B", 3));
    QString s = "junk";
    ASSERT_TRUE(LoadFileToStrW(s, three, 1000));
    // The three bytes hold one little-endian UTF-16 character plus one byte left over.
    EXPECT_EQ(s, "A"); // the odd byte is left out

    const QString text = Write("text", QByteArray("h\0i\0\xAC\x20!\0", 8));
    ASSERT_TRUE(LoadFileToStrW(s, text, 1000));
    EXPECT_EQ(s, QStringLiteral(u"hi\u20AC!"));
    // A limit of 5 bytes covers two whole characters; the half character in the fifth byte is
    // dropped.
    ASSERT_TRUE(LoadFileToStrW(s, text, 5));
    EXPECT_EQ(s, "hi");
    ASSERT_TRUE(LoadFileToStrW(s, text, 0));
    EXPECT_EQ(s, "");

    // On a missing file the text is still cleared to empty, and a folder cannot be loaded either.
    s = "junk";
    EXPECT_FALSE(LoadFileToStrW(s, Path("missing"), 1000));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(LoadFileToStrW(s, FDir.path(), 1000));
}

TEST_F(FilesTest, LoadFileToStrA)
{
    const QString ten = Write("ten", "0123456789");
    struct Case {
        Integer maxBytes;
        QByteArray bytes;
        bool isMore;
    };
    // A limit equal to the file size reads everything and reports nothing more, while a limit of 0
    // or below reads nothing and reports more.
    const Case cases[] = {
        {100, "0123456789", false}, {10, "0123456789", false}, {4, "0123", true}, {0, "", true}, {-1, "", true}};
    for (const Case &c : cases) {
        QByteArray bytes = "junk";
        // isMore starts opposite to the expected value, so each case proves that the call writes
        // it.
        bool isMore = !c.isMore;
        ASSERT_TRUE(LoadFileToStrA(bytes, ten, c.maxBytes, &isMore)) << c.maxBytes;
        EXPECT_EQ(bytes, c.bytes) << c.maxBytes;
        EXPECT_EQ(isMore, c.isMore) << c.maxBytes;
    }
    QByteArray bytes;
    bool isMore = true;
    ASSERT_TRUE(LoadFileToStrA(bytes, Write("empty", {}), 10, &isMore));
    EXPECT_FALSE(isMore);
    // A failed load also resets isMore to false.
    EXPECT_FALSE(LoadFileToStrA(bytes, Path("missing"), 10, &isMore));
    EXPECT_FALSE(isMore);
}

TEST_F(FilesTest, FilesOfFourGigabytes)
{
    const QString big = Path("big");
    const int fd = open(QFile::encodeName(big).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // ftruncate to 2^32 bytes makes a sparse file without writing data; file systems that refuse
    // it skip the test.
    const bool sparse = ftruncate(fd, off_t(1) << 32) == 0;
    close(fd);
    if (!sparse)
        GTEST_SKIP() << "no sparse file of 4 GiB here";
    QByteArray bytes;
    bool isMore = false;
    ASSERT_TRUE(LoadFileToStrA(bytes, big, 10, &isMore));
    EXPECT_EQ(bytes, QByteArray(10, '\0'));
    EXPECT_TRUE(isMore);
    QString s;
    // Unlike the small text file, where a limit of 0 gave nothing, here 0 loads 104857600 bytes,
    // half as many QChars.
    ASSERT_TRUE(LoadFileToStrW(s, big, 0));
    EXPECT_EQ(s.size(), 104857600 / 2); // the default limit for such files
}

TEST_F(FilesTest, FolderExists)
{
    const QString file = Write("f", "x");
    ASSERT_TRUE(QDir().mkpath(Path("d")));
    ASSERT_TRUE(QFile::link(Path("d"), Path("link-to-d")));
    EXPECT_TRUE(FolderExists(Path("d")));
    // A trailing slash and a link to a folder both count as a folder; a file, a missing path and
    // an empty path do not.
    EXPECT_TRUE(FolderExists(Path("d/")));
    EXPECT_TRUE(FolderExists(Path("link-to-d")));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(Path("missing")));
    EXPECT_FALSE(FolderExists(""));
}

TEST(TextBytes, DecodeTextBytes)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // A UTF-8 byte order mark is stripped and the rest decoded as UTF-8; text without the full
    // three-byte mark is decoded as local 8-bit.
    const Case cases[] = {
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF\xC3\xA4x", QStringLiteral(u"\u00E4x")},
        {"plain", "plain"},
        {"\xEF\xBB", QString::fromLocal8Bit("\xEF\xBB")}, // too short for a mark
    };
    for (const Case &c : cases) {
        QString s = "junk";
        DecodeTextBytes(c.bytes, s);
        EXPECT_EQ(s, c.text);
    }
}

// root: A.LNG b.lng c.txt DE.LNG link.lng -> b.lng, dangling.lng -> nowhere, loop -> root, sub/x.lng,
// sub/deeper/y.lng, sub/deeper/z.LNG, Zed/w.lng
class FileListTest : public FilesTest {
protected:
    // The tree holds a link to a file, a dangling link and a link back to the root, so the listing
    // tests can check how each kind is treated.
    void SetUp() override
    {
        FilesTest::SetUp();
        for (const char *name :
             {"A.LNG", "b.lng", "c.txt", "DE.LNG", "sub/x.lng", "sub/deeper/y.lng", "sub/deeper/z.LNG", "Zed/w.lng"})
            Write(name, "x");
        ASSERT_TRUE(QFile::link(Path("b.lng"), Path("link.lng")));
        ASSERT_TRUE(QFile::link(Path("nowhere"), Path("dangling.lng")));
        ASSERT_TRUE(QFile::link(FDir.path(), Path("loop")));
        FRoot = FDir.path() + u'/';
    }

    QStringList List(const QString &FileMask, const QString &FolderMask, Integer Mode, bool Recursive,
                     Integer MaxCount = 0, Cardinal Prefixes = 0)
    {
        QStringList list;
        FindFilesToList(list, FDir.path(), FileMask, FolderMask, Mode, Recursive, true, MaxCount, Prefixes);
        for (QString &entry : list)
            entry.replace(FRoot, "");
        return list;
    }

    QString FRoot;
};

TEST_F(FileListTest, FlatListKeepsRealNamesInSortedOrder)
{
    // Names sort ignoring case; the link to a file is listed under its own name, and
    // "dangling.lng", whose target is missing, is left out.
    EXPECT_EQ(List("*.lng", "*", fmFilesOnly, false), (QStringList{"A.LNG", "b.lng", "DE.LNG", "link.lng"}));
    EXPECT_EQ(List("*.txt;*.lng", "", fmFilesAndFolders, false),
              (QStringList{"A.LNG", "b.lng", "c.txt", "DE.LNG", "link.lng"}));
    EXPECT_EQ(List("", "*", fmFilesOnly, false), QStringList());
}

TEST_F(FileListTest, RecursiveListsFilesThenFoldersAndSkipsLinkedFolders)
{
    // Root files come first, then each folder in order with its own files before its subfolders;
    // "loop", a link back to the root, is never entered.
    EXPECT_EQ(List("*.lng", "*", fmFilesOnly, true),
              (QStringList{"A.LNG", "b.lng", "DE.LNG", "link.lng", "sub/x.lng", "sub/deeper/y.lng", "sub/deeper/z.LNG",
                           "Zed/w.lng"}));
    EXPECT_EQ(List("*.lng", "*", fmFilesAndFolders, true),
              (QStringList{"A.LNG", "b.lng", "DE.LNG", "link.lng", "sub", "sub/x.lng", "sub/deeper", "sub/deeper/y.lng",
                           "sub/deeper/z.LNG", "Zed", "Zed/w.lng"}));
    // Folders-only mode lists just the folders visited, none of the matching files.
    EXPECT_EQ(List("*.lng", "*", fmFoldersOnly, true), (QStringList{"sub", "sub/deeper", "Zed"}));
    EXPECT_EQ(List("*.lng", "s*", fmFilesOnly, true),
              (QStringList{"A.LNG", "b.lng", "DE.LNG", "link.lng", "sub/x.lng"}))
        << "only folders that pass the folder mask are entered";
    EXPECT_EQ(List("*.lng", "", fmFilesOnly, true), (QStringList{"A.LNG", "b.lng", "DE.LNG", "link.lng"}));
}

TEST_F(FileListTest, CountLimitHoldsAcrossFolders)
{
    struct Case {
        Integer maxCount;
        bool recursive;
        int expected;
    };
    // The limit is reached inside "sub"; "Zed" behind it must not add more.
    const Case cases[] = {{1, false, 1}, {3, false, 3}, {5, true, 5},  {6, true, 6},
                          {0, true, 8},  {-1, true, 8}, {100, true, 8}};
    for (const Case &c : cases)
        EXPECT_EQ(List("*.lng", "*", fmFilesOnly, c.recursive, c.maxCount).size(), c.expected) << c.maxCount;
    // Folders count toward the limit too: the four root files fill four places and the folder
    // "sub" takes the fifth.
    EXPECT_EQ(List("*.lng", "*", fmFilesAndFolders, true, 5).last(), "sub");
}

TEST_F(FileListTest, Prefixes)
{
    const QString file = Path("c.txt");
    // Sets only the modification time, leaving the access time as it is, then makes the file
    // read-only.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456700}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
    // The expected time counts 100-nanosecond steps since 1601: 11644473600 seconds move the Unix
    // time there, and 123456700 nanoseconds add 1234567 steps.
    const quint64 fileTime = (quint64(1700000000) + 11644473600ull) * 10000000ull + 1234567;
    QString time;
    // The 64-bit time is prefixed as four QChars, lowest 16 bits first.
    for (int i = 0; i < 4; ++i)
        time += QChar(char16_t(fileTime >> (16 * i)));

    EXPECT_EQ(List("*.txt", "", fmFilesOnly, false, 0, fpLastWriteTime), QStringList{time + "c.txt"});
    // The read-only prefix is "1" or "0" and comes before the time when both are asked for.
    EXPECT_EQ(List("*.txt", "", fmFilesOnly, false, 0, fpReadOnly), QStringList{"1c.txt"});
    EXPECT_EQ(List("*.txt", "", fmFilesOnly, false, 0, fpReadOnly | fpLastWriteTime),
              QStringList{"1" + time + "c.txt"});
    EXPECT_EQ(List("b.lng", "", fmFilesOnly, false, 0, fpReadOnly), QStringList{"0b.lng"});
}

TEST_F(FileListTest, AppendsAndIgnoresMissingFolders)
{
    QStringList list{"kept"};
    FindFilesToList(list, Path("missing"), "*", "*", fmFilesAndFolders, true, true, 0);
    EXPECT_EQ(list, QStringList{"kept"});
    // A folder given with a trailing slash still yields full paths without a doubled slash,
    // appended behind the earlier entry.
    FindFilesToList(list, FDir.path() + "/sub/", "*", "", fmFilesOnly, false, false, 0);
    EXPECT_EQ(list, (QStringList{"kept", FRoot + "sub/x.lng"}));
}

// ---- Item ID lists ----

TEST(ItemIdLists, BuiltFromPathsAndWalked)
{
    // Empty parts, "." and ".." are resolved before the items are built, so the path gives three
    // items.
    const QByteArray pidl = PathToPidl("/usr//lib/./x/../share");
    EXPECT_EQ(pidl, Item("usr") + Item("lib") + Item("share") + End);
    EXPECT_EQ(PidlItemCount(pidl), 3);
    EXPECT_EQ(PidlSize(pidl), pidl.size());
    // Each item takes two bytes more than its name, so the offsets run 0, 5, 10 and 17, where the
    // end mark gives -1.
    EXPECT_EQ(NextItemId(pidl, 0), 5);
    EXPECT_EQ(NextItemId(pidl, 5), 10);
    EXPECT_EQ(NextItemId(pidl, 10), 17);
    EXPECT_EQ(NextItemId(pidl, 17), -1);
    // The root is a list holding only the end mark, while a relative path gives no list at all.
    EXPECT_EQ(PathToPidl("/"), End);
    EXPECT_EQ(PathToPidl("relative/path"), QByteArray());
    EXPECT_EQ(CopyPidl(pidl + "trailing bytes"), pidl);
}

TEST(ItemIdLists, DamagedListsAreRefused)
{
    const QByteArray damaged[] = {
        QByteArray(),
        QByteArray(1, '\0'),
        Item("abc"),                       // no end mark
        QByteArray("\x01\x00\x00\x00", 4), // a count below 2
        QByteArray("\x10\x00"
                   "ab\x00\x00",
                   6), // an item running past the end
        QByteArray("\xFF\xFF", 2),
    };
    for (const QByteArray &pidl : damaged) {
        // Every function refuses damaged input the same way: size and count 0, an empty copy, an
        // empty name and no attributes.
        EXPECT_EQ(PidlSize(pidl), 0);
        EXPECT_EQ(PidlItemCount(pidl), 0);
        EXPECT_EQ(CopyPidl(pidl), QByteArray());
        QString name = "junk";
        PidlToDisplayName(pidl, SHGDN_FORPARSING, 0, name);
        EXPECT_EQ(name, "");
        DWORD attributes = ~0u;
        EXPECT_FALSE(GetPidlAttributes(pidl, attributes));
    }
    // Offsets outside the list, or a walk that never meets an end mark, give -1.
    EXPECT_EQ(NextItemId(Item("ab") + End, -1), -1);
    EXPECT_EQ(NextItemId(Item("ab") + End, 100), -1);
    EXPECT_EQ(NextItemId(Item("ab"), 0), -1);
    // Names that would leave their place in a path.
    for (const QByteArray &name : {QByteArray(".."), QByteArray("."), QByteArray("a/b"), QByteArray("a\0b", 3)}) {
        QString path = "junk";
        PidlToDisplayName(Item("tmp") + Item(name) + End, SHGDN_FORPARSING, 0, path);
        EXPECT_EQ(path, "") << name.toStdString();
    }
}

TEST(ItemIdLists, JoinAndSplit)
{
    const QByteArray a = Item("a") + Item("b") + End, c = Item("c") + End;
    // The third argument drops that many leading items of the first list before the second is
    // appended; dropping more than it holds leaves just the second list, and a first list without
    // end mark gives nothing.
    EXPECT_EQ(JoinPidls(a, c, 0), Item("a") + Item("b") + Item("c") + End);
    EXPECT_EQ(JoinPidls(a, c, 1), Item("b") + Item("c") + End);
    EXPECT_EQ(JoinPidls(a, c, 9), c);
    EXPECT_EQ(JoinPidls(a, QByteArray(), 0), a);
    EXPECT_EQ(JoinPidls(Item("x"), c, 0), QByteArray());

    QByteArray pidl = a, last;
    // SplitLastItem moves the last item into a list of its own, and with no item left it fails.
    ASSERT_TRUE(SplitLastItem(pidl, last));
    EXPECT_EQ(pidl, Item("a") + End);
    EXPECT_EQ(last, Item("b") + End);
    ASSERT_TRUE(SplitLastItem(pidl, last));
    EXPECT_EQ(pidl, Item("a") + End); // one item stays
    EXPECT_EQ(last, End);
    pidl = End;
    EXPECT_FALSE(SplitLastItem(pidl, last));
}

TEST(ItemIdLists, ItemListBlocks)
{
    TPidlArr pidls;
    ASSERT_TRUE(
        CidaToPidlArr(ItemListBlock({Item("home") + End, Item("a.txt") + End, Item("sub") + Item("b") + End}), pidls));
    ASSERT_EQ(pidls.size(), 2);
    QStringList paths;
    PidlsToStrings(pidls, paths);
    EXPECT_EQ(paths, (QStringList{"/home/a.txt", "/home/sub/b"}));

    // Four zero bytes, a count of 0, give an empty array and success; no bytes at all fail.
    EXPECT_TRUE(CidaToPidlArr(QByteArray(4, '\0'), pidls));
    EXPECT_TRUE(pidls.isEmpty());
    EXPECT_FALSE(CidaToPidlArr(QByteArray(), pidls));

    QByteArray lying = ItemListBlock({End, Item("x") + End});
    // The offset at byte 8 belongs to the first list after the parent.
    qToLittleEndian<quint32>(1000, lying.data() + 8); // an offset behind the block
    EXPECT_FALSE(CidaToPidlArr(lying, pidls));
    EXPECT_TRUE(pidls.isEmpty());
    QByteArray tooMany = ItemListBlock({End, Item("x") + End});
    // A count this large promises far more offsets than the block can hold.
    qToLittleEndian<quint32>(0x40000000, tooMany.data());
    EXPECT_FALSE(CidaToPidlArr(tooMany, pidls));
}

// A forged block may point every entry at one long list: what it may make is capped per list and in all.
TEST(ItemIdLists, BlocksThatWouldJoinIntoTooMuchAreRefused)
{
    // Builds a block whose parent and every entry point at one list of ParentItems items, placed
    // right after the offset table.
    const auto sharedList = [](int Entries, int ParentItems) {
        QByteArray parent;
        for (int i = 0; i < ParentItems; ++i)
            parent += Item("a");
        parent += End;
        QByteArray block(4 + 4 * (Entries + 1), '\0');
        qToLittleEndian<quint32>(quint32(Entries), block.data());
        for (int i = 0; i <= Entries; ++i)
            qToLittleEndian<quint32>(quint32(block.size()), block.data() + 4 + 4 * i);
        return block + parent;
    };
    TPidlArr pidls;
    ASSERT_TRUE(CidaToPidlArr(sharedList(1000, 40), pidls)); // 1000 entries of 40 items join into 240 KB
    EXPECT_EQ(pidls.size(), 1000);
    // Each joined path holds the parent's 40 items plus the entry's 40.
    EXPECT_EQ(PidlItemCount(pidls.last()), 80);
    EXPECT_FALSE(CidaToPidlArr(sharedList(1, 2000), pidls)); // a list longer than any path can be
    EXPECT_TRUE(pidls.isEmpty());
    EXPECT_FALSE(CidaToPidlArr(sharedList(4200, 680), pidls)); // 19 KB joining into 17 MB
    EXPECT_TRUE(pidls.isEmpty());
}

// Drag data comes from outside: every cut and random damage of a block gives an answer, never a crash.
TEST(ItemIdLists, DamagedBlocks)
{
    const QByteArray good = ItemListBlock({Item("p") + End, Item("one") + End, Item("two") + Item("three") + End});
    TPidlArr pidls;
    // Every length from zero up to one byte short is tried; each must fail and leave the array
    // empty, with no partial result.
    for (qsizetype length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(CidaToPidlArr(good.left(length), pidls)) << length; // the last list loses its end
        EXPECT_TRUE(pidls.isEmpty());
    }
    QRandomGenerator random(99);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bad = good;
        // One to three random bytes are overwritten; a block that still parses must give only
        // lists that PidlSize accepts.
        for (int flips = 1 + random.bounded(3); flips > 0; --flips)
            bad[random.bounded(int(bad.size()))] = char(random.bounded(256));
        if (CidaToPidlArr(bad, pidls)) {
            for (const QByteArray &pidl : pidls)
                EXPECT_GT(PidlSize(pidl), 0);
        }
    }
}

TEST_F(FilesTest, ItemAttributesAndDisplayNames)
{
    const QString file = Write("sub/.hidden.txt", "x");
    ASSERT_TRUE(QFile::link(file, Path("link")));
    const QString sub = Path("sub");

    const DWORD all = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_LINK | SFGAO_HIDDEN | SFGAO_READONLY |
                      SFGAO_FILESYSANCESTOR;
    DWORD attributes = all;
    ASSERT_TRUE(GetPidlAttributes(PathToPidl(sub), attributes));
    EXPECT_EQ(attributes, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
    attributes = all;
    ASSERT_TRUE(GetPidlAttributes(PathToPidl(file), attributes));
    // The leading dot makes the file hidden; it is a stream but neither a folder nor read-only.
    EXPECT_EQ(attributes, SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_HIDDEN);
    attributes = SFGAO_LINK | SFGAO_FOLDER;
    ASSERT_TRUE(GetPidlAttributes(PathToPidl(Path("link")), attributes));
    EXPECT_EQ(attributes, SFGAO_LINK); // only the wanted bits come back
    attributes = all;
    ASSERT_TRUE(GetPidlAttributes(End, attributes));
    EXPECT_TRUE(attributes & SFGAO_FOLDER);
    EXPECT_FALSE(GetPidlAttributes(PathToPidl(Path("missing")), attributes));

    // The path need not exist: "beyond" lies under a file and still becomes an item.
    const QByteArray pidl = PathToPidl(file + "/beyond");
    struct Case {
        DWORD flags;
        Integer mode;
        QString name;
    };
    const QString relative = file.mid(1); // the walk stops at the file, the first item that is no folder
    // Parsing names give the full path, normal or in-folder names give the last item only, and
    // modes 1 and 2 give the path up to the file without or with its leading slash.
    const Case cases[] = {
        {SHGDN_FORPARSING, 0, file + "/beyond"},
        {SHGDN_NORMAL, 0, "beyond"},
        {SHGDN_FORPARSING | SHGDN_INFOLDER, 0, "beyond"},
        {SHGDN_NORMAL, 1, relative},
        {SHGDN_NORMAL, 2, "/" + relative},
    };
    for (const Case &c : cases) {
        QString name;
        PidlToDisplayName(pidl, c.flags, c.mode, name);
        EXPECT_EQ(name, c.name) << c.flags << " " << c.mode;
    }
    QString name;
    PidlToDisplayName(End, SHGDN_NORMAL, 0, name);
    EXPECT_EQ(name, "/");
    PidlToDisplayName(QByteArray(), SHGDN_NORMAL, 0, name);
    EXPECT_EQ(name, "");
}

// ---- Key=value lists ----

TEST(KeyValueLists, FindsTrimmedKeysIgnoringCase)
{
    const QString list = "a=1; B = \"x y\" ;c=3;noequals;b=second";
    struct Case {
        QString key;
        bool keepRaw;
        QString value;
    };
    // Keys match trimmed and ignoring case, and the first match wins; values are trimmed and
    // unquoted unless kept raw, and a key without "=" or a missing key both give an empty value.
    const Case cases[] = {
        {"b", false, "x y"}, {"b", true, " \"x y\" "}, {"A", false, "1"},
        {"c", false, "3"},   {"noequals", false, ""},  {"missing", false, ""},
    };
    for (const Case &c : cases) {
        QString value = "junk";
        GetKeyValueFromList(list, c.key, false, u';', c.keepRaw, nullptr, value);
        EXPECT_EQ(value, c.value) << c.key.toStdString();
    }
}

TEST(KeyValueLists, PositionWalksThroughRepeatedKeys)
{
    const QString list = "b=first;a=x;b=second";
    // Pos is 1-based and, after a match, points just behind its separator: "b=first;" is eight
    // characters, so 9.
    Integer pos = 1;
    QString value;
    GetKeyValueFromList(list, "b", false, u';', false, &pos, value);
    EXPECT_EQ(value, "first");
    EXPECT_EQ(pos, 9);
    GetKeyValueFromList(list, "b", false, u';', false, &pos, value);
    EXPECT_EQ(value, "second");
    EXPECT_EQ(pos, list.size() + 1);
    GetKeyValueFromList(list, "b", false, u';', false, &pos, value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(pos, list.size() + 1); // unchanged when nothing is found
}

TEST(KeyValueLists, Escapes)
{
    struct Case {
        QString list, key;
        bool useEscapes;
        QString value;
    };
    // With escapes on, a backslash keeps the next separator or backslash as text; with them off,
    // the first separator ends the value.
    const Case cases[] = {
        {"k=a\\;b;z=1", "k", true, "a;b"},  {"k=a\\\\;z=1", "k", true, "a\\"}, {"k=a\\\\\\;b;z=1", "k", true, "a\\;b"},
        {"k=a\\;b;z=1", "k", false, "a\\"}, {"k=a\\b;z=1", "k", true, "a\\b"}, // an escape before anything else stays
        {"x=\\;k=2", "k", true, ""},                                           // the escaped separator hides the key
    };
    for (const Case &c : cases) {
        QString value;
        GetKeyValueFromList(c.list, c.key, c.useEscapes, u';', false, nullptr, value);
        EXPECT_EQ(value, c.value) << c.list.toStdString();
    }
}

} // namespace
