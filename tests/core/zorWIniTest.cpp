/*
 * Tests the INI file class against files written byte for byte in code page 1252 or UTF-16 of
 * either byte order. It covers reads, writes, listings and deletions, and how read-only,
 * over-long, linked and non-regular files are handled. Each test writes the starting bytes with
 * Put, works through one or more TIniFileW objects on that path, and compares the file's bytes
 * afterwards with Get. Any layout the library keeps or changes therefore shows up exactly.
 * FolderEntries checks after writes that the folder holds only the file.
 */
#include "zorWIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Enc { Ansi, Utf16LE, Utf16BE };

// The text as a file in that encoding: 1252 bytes, or UTF-16 with its byte-order mark.
QByteArray Encoded(const QString &Text, Enc E)
{
    // Code page 1252 is built by hand: other characters map to the byte of the same value, which
    // holds for the Latin-1 letters these tests use.
    if (E == Enc::Ansi) {
        QByteArray Bytes;
        for (const QChar Ch : Text) {
            const char16_t U = Ch.unicode();
            // The few characters these tests use outside Latin-1.
            Bytes += U == u'€' ? '\x80' : U == u'Œ' ? '\x8C' : char(U);
        }
        return Bytes;
    }
    // The mark comes first, then each UTF-16 unit, low byte first for little-endian or high byte
    // first for big-endian. A character beyond 16 bits is already two units in QString.
    QByteArray Bytes = E == Enc::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar Ch : Text) {
        const char Hi = char(Ch.unicode() >> 8), Lo = char(Ch.unicode() & 0xFF);
        Bytes += E == Enc::Utf16LE ? Lo : Hi;
        Bytes += E == Enc::Utf16LE ? Hi : Lo;
    }
    return Bytes;
}

class IniTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    QString PathOf(const QString &Name) const { return FDir.filePath(Name); }
    static void Put(const QString &Path, const QByteArray &Bytes)
    {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(F.write(Bytes), Bytes.size());
    }
    static QByteArray Get(const QString &Path)
    {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
    }
    // Only the file itself is left in the folder: no temporary file stays behind.
    QStringList FolderEntries() const
    {
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir FDir;
};

TEST_F(IniTest, WritesKeepTheEncodingAndEveryOtherLine)
{
    // Comments, blank lines, a line without "=", a key above the first section, all three line breaks and a
    // last line without one: only the lines a write touches may change.
    const QString Before("top=1\r\n; comment é\r\n[First]\r\nName = old value \r\n\r\n"
                         "no equals sign\n[Second]\rKey=v\r\n; tail comment");
    // The key line keeps "Name =" and loses the old value's blanks. The added key goes after the
    // section's last key but before its blank line. The new section follows the last line once a
    // "\r\n" is added to it.
    const QString After("top=1\r\n; comment é\r\n[First]\r\nName =new\r\nAdded=€ Œ\r\n\r\n"
                        "no equals sign\n[Second]\rKey=v\r\n; tail comment\r\n[Third]\r\nK=3\r\n");
    for (const Enc E : {Enc::Ansi, Enc::Utf16LE, Enc::Utf16BE}) {
        SCOPED_TRACE(int(E));
        const QString Path = PathOf("mixed.ini");
        Put(Path, Encoded(Before, E));
        TIniFileW Ini(Path);
        EXPECT_TRUE(Ini.WriteString("first", "NAME", "new"));
        EXPECT_TRUE(Ini.WriteString("First", "Added", QString("€ Œ")));
        EXPECT_TRUE(Ini.WriteString("Third", "K", "3"));
        EXPECT_EQ(Get(Path), Encoded(After, E));
        EXPECT_EQ(FolderEntries(), QStringList{"mixed.ini"});

        TIniFileW Again(Path);
        EXPECT_EQ(Again.ReadString("FIRST", "added", "-"), QString("€ Œ"));
        EXPECT_EQ(Again.ReadString("First", "Name", "-"), "new");
        EXPECT_EQ(Again.ReadString("Second", "Key", "-"), "v");
        EXPECT_EQ(Again.ReadString("First", "top", "-"), "-"); // above every section: no key of any
    }
}

TEST_F(IniTest, UnicodeValuesRoundTripInUtf16Files)
{
    // Besides a surrogate pair, the value holds a lone high surrogate followed by plain text, and
    // both must come back unchanged.
    const QString Value = QString("Ωμέγα ") + QString::fromUcs4(U"\U0001F600") + QChar(0xD800) + "end";
    for (const Enc E : {Enc::Utf16LE, Enc::Utf16BE}) {
        const QString Path = PathOf(E == Enc::Utf16LE ? "le.ini" : "be.ini");
        Put(Path, Encoded("[S]\r\n", E));
        // Σ/σ and ключ/КЛЮЧ show that Greek and Cyrillic names also match without case. The new
        // section is added at the end in the file's own encoding.
        EXPECT_TRUE(TIniFileW(Path).WriteString(QString("Σ"), QString("ключ"), Value));
        EXPECT_EQ(TIniFileW(Path).ReadString(QString("σ"), QString("КЛЮЧ"), "-"), Value);
        EXPECT_EQ(Get(Path), Encoded(QString("[S]\r\n[Σ]\r\nключ=") + Value + "\r\n", E));
    }
}

TEST_F(IniTest, AnAnsiFileIsReadInCodePage1252AndRefusesTextItCannotHold)
{
    QByteArray AllBytes;
    for (int B = 0x80; B <= 0xFF; ++B)
        AllBytes += char(B);
    const QByteArray Before = "[Caf\xE9]\r\nPrice=5 \x80\r\n;" + AllBytes + "\r\n";
    const QString Path = PathOf("ansi.ini");
    Put(Path, Before);
    TIniFileW Ini(Path);
    // 0xE9 and 0x80 are read as é and €, and "CAFÉ" matches [Café] without case.
    EXPECT_EQ(Ini.ReadString(QString("CAFÉ"), "price", "-"), QString("5 €"));
    // Ω has no byte in 1252, so the write is refused and the file stays byte for byte as it was.
    EXPECT_FALSE(Ini.WriteString(QString("Café"), "Price", QString("5 Ω")));
    EXPECT_EQ(Get(Path), Before);
    // Every byte of the untouched comment survives a write elsewhere, the five unassigned ones included.
    EXPECT_TRUE(Ini.WriteString(QString("Café"), "Price", QString("6 €")));
    EXPECT_EQ(Get(Path), "[Caf\xE9]\r\nPrice=6 \x80\r\n;" + AllBytes + "\r\n");
}

TEST_F(IniTest, ANewFileIsUtf16WithItsMark)
{
    const QString Path = PathOf("new.ini");
    TIniFileW Ini(Path);
    // Reading a missing file gives defaults; the first write creates it as UTF-16 little-endian
    // with its mark.
    EXPECT_EQ(Ini.ReadString("S", "K", "dflt"), "dflt");
    EXPECT_FALSE(Ini.SectionExists("S"));
    EXPECT_TRUE(Ini.WriteString("S", "K", QString("Ω")));
    EXPECT_EQ(Get(Path), Encoded(QString("[S]\r\nK=Ω\r\n"), Enc::Utf16LE));
    // A write whose folder does not exist returns false.
    EXPECT_FALSE(TIniFileW(PathOf("no such folder/x.ini")).WriteString("S", "K", "v"));
}

TEST_F(IniTest, NamesCompareWithoutCaseAndValuesAreTrimmed)
{
    const QString Path = PathOf("case.ini");
    // Header and key names are trimmed, and text after "]" is ignored. So "[ Main Section ]
    // trailing text" names Main Section and "\tColor Key " names Color Key. The value loses its
    // tabs and blanks too.
    Put(Path, "[ Main Section ]  trailing text\r\n\tColor Key =\t blue sky  \r\n"
              "[main section]\r\ncolor key=second\r\nOther=x\r\n[\xC4RGER]\r\nK=1\r\n");
    TIniFileW Ini(Path);
    struct Case {
        QString Section, Key, Expected;
    };
    const Case Cases[] = {
        {"main section", "COLOR KEY", "blue sky"}, // the first of two equal names counts
        {"  MAIN SECTION ", " color key\t", "blue sky"},
        {"Main Section", "Other", "-"}, // in the second section of that name only
        {QString("ärger"), "k", "1"},   // through the case tables, not only ASCII
        {"Main", "Color Key", "-"},
        {"Main Section", "Color", "-"},
    };
    for (const Case &C : Cases)
        EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "-"), C.Expected)
            << C.Section.toStdString() << "/" << C.Key.toStdString();

    // Writing by another spelling changes the existing line, keeping its spelling and layout.
    EXPECT_TRUE(Ini.WriteString("MAIN SECTION", "color KEY", "red"));
    // Only the text after "=" is replaced. The tab and blank around the key and the second section
    // of the same name stay as they were.
    EXPECT_EQ(Get(Path), "[ Main Section ]  trailing text\r\n\tColor Key =red\r\n"
                         "[main section]\r\ncolor key=second\r\nOther=x\r\n[\xC4RGER]\r\nK=1\r\n");
}

TEST_F(IniTest, IntegersTakeDigitsOnlyAndBooleansFollow)
{
    const QString Path = PathOf("num.ini");
    TIniFileW Ini(Path);
    ASSERT_TRUE(Ini.WriteString("N", "Text", "yes"));
    ASSERT_TRUE(Ini.WriteString("N", "Padded", "  12  "));
    ASSERT_TRUE(Ini.WriteString("N", "Mixed", "1x"));
    ASSERT_TRUE(Ini.WriteString("N", "Empty", ""));
    Ini.WriteInteger("N", "Minus", -5);
    Ini.WriteInteger("N", "Answer", 42);
    ASSERT_TRUE(Ini.WriteBool("N", "On", true));
    ASSERT_TRUE(Ini.WriteBool("N", "Off", false));
    ASSERT_TRUE(Ini.WriteString("N", "Two", "2"));
    EXPECT_EQ(Ini.ReadString("N", "Minus", ""), "-5");

    struct Case {
        const char *Key;
        Integer Int;   // ReadInteger with the default 7
        bool BoolDflt; // ReadBool with the default False
    };
    // ReadInteger accepts only digits after trimming, so "-5", "1x", "" and "yes" give the default
    // 7. Each ReadBool here equals ReadInteger with 0 or 1 as default, tested for nonzero. "Text"
    // gives false with default false and true with default true, while "Off" gives false either
    // way.
    const Case Cases[] = {
        {"Minus", 7, false}, {"Answer", 42, true}, {"Padded", 12, true}, {"Mixed", 7, false}, {"Empty", 7, false},
        {"Text", 7, false},  {"On", 1, true},      {"Off", 0, false},    {"Two", 2, true},    {"Missing", 7, false},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(Ini.ReadInteger("N", C.Key, 7), C.Int) << C.Key;
        EXPECT_EQ(Ini.ReadBool("N", C.Key, false), C.BoolDflt) << C.Key;
    }
    EXPECT_TRUE(Ini.ReadBool("N", "Text", true));
    EXPECT_FALSE(Ini.ReadBool("N", "Off", true));
}

TEST_F(IniTest, ListingsNameEverySectionAndKeyOnce)
{
    const QString Path = PathOf("list.ini");
    Put(Path, "[A]\r\nx=1\r\nY = two = 2\r\n; c=3\r\nX=dup\r\n[Empty]\r\n; "
              "nothing\r\n[b]\r\nz=\r\n[a]\r\nw=9\r\n[]\r\nq=0\r\n");
    TIniFileW Ini(Path);
    // The list starts filled, so the test shows every listing clears its output first.
    QStringList L{"stale"};
    Ini.ReadSections(L);
    // [A] and [a] differ only in case and are listed once under the first spelling. "[]" gives an
    // empty name that ReadString can still use.
    EXPECT_EQ(L, (QStringList{"A", "Empty", "b", ""}));
    Ini.ReadSection("a", L);
    // Keys come from the first section of that name only. The comment line and the duplicate X are
    // skipped, and "Y = two = 2" splits at its first "=", trimming both sides.
    EXPECT_EQ(L, (QStringList{"x", "Y"}));
    Ini.ReadSectionValues("A", L);
    EXPECT_EQ(L, (QStringList{"x=1", "Y=two = 2"}));
    Ini.ReadSectionValues("B", L);
    EXPECT_EQ(L, QStringList{"z="});
    Ini.ReadSection("Missing", L);
    EXPECT_TRUE(L.isEmpty());
    EXPECT_EQ(Ini.ReadString("", "q", "-"), "0");

    EXPECT_TRUE(Ini.SectionExists("A"));
    EXPECT_TRUE(Ini.SectionExists("B")); // a key with an empty value is still a key
    // A section holding only a comment is listed but does not count as existing.
    EXPECT_FALSE(Ini.SectionExists("Empty"));
    EXPECT_FALSE(Ini.SectionExists("Missing"));

    TIniFileW Missing(PathOf("missing.ini"));
    L = QStringList{"stale"};
    Missing.ReadSections(L);
    EXPECT_TRUE(L.isEmpty());
}

TEST_F(IniTest, DeletingKeysAndErasingSections)
{
    const QString Path = PathOf("del.ini");
    Put(Path, "; head\r\n[A]\r\nk=1\r\nK=2\r\nm=3\r\n\r\n[B]\r\nk=4\r\n; about C\r\n[C]\r\nc=5\r\n[a]\r\nk=6\r\n");
    TIniFileW Ini(Path);
    // Every key of that name in the first [A] goes, both k and K. The k=6 under the later [a]
    // stays.
    Ini.DeleteKey("a", "K");
    EXPECT_EQ(Get(Path), "; head\r\n[A]\r\nm=3\r\n\r\n[B]\r\nk=4\r\n; about C\r\n[C]\r\nc=5\r\n[a]\r\nk=6\r\n");
    EXPECT_EQ(Ini.ReadString("A", "k", "-"), "-");
    EXPECT_EQ(Ini.ReadString("B", "k", "-"), "4");

    // A section goes with every line up to the next section, and every section of that name goes.
    Ini.EraseSection("A");
    // The blank line after m=3 counted as part of [A] and went with it.
    EXPECT_EQ(Get(Path), "; head\r\n[B]\r\nk=4\r\n; about C\r\n[C]\r\nc=5\r\n");
    Ini.EraseSection("B");
    // "; about C" lies below [B]'s last key, so it went with [B] even though it precedes [C].
    EXPECT_EQ(Get(Path), "; head\r\n[C]\r\nc=5\r\n");

    // Deletes that match nothing must leave the file's bytes untouched.
    const QByteArray Now = Get(Path);
    Ini.DeleteKey("C", "missing");
    Ini.DeleteKey("Missing", "c");
    Ini.EraseSection("Missing");
    EXPECT_EQ(Get(Path), Now);
    EXPECT_FALSE(QFile::exists(PathOf("none.ini")));
    TIniFileW(PathOf("none.ini")).EraseSection("X"); // nothing to erase: no file is made
    EXPECT_FALSE(QFile::exists(PathOf("none.ini")));
}

// A file of more lines than an INI file of ours holds is treated as one too large: defaults, and left alone.
TEST_F(IniTest, AFileOfOverAMillionLinesGivesDefaultsAndIsLeftAlone)
{
    const QString Path = PathOf("lines.ini");
    // 1,100,000 line breaks put the file over the cap, while 200,000 below keep it under.
    const QByteArray Bytes = "[S]\r\nK=v\r\n" + QByteArray(1100000, '\n');
    Put(Path, Bytes);
    TIniFileW Ini(Path);
    EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d");
    QStringList Sections;
    Ini.ReadSections(Sections);
    EXPECT_TRUE(Sections.isEmpty());
    EXPECT_FALSE(Ini.WriteString("S", "K", "w"));
    EXPECT_EQ(Get(Path), Bytes);

    // Below the cap the same file reads, and one write grows it by that line only.
    const QByteArray Fewer = "[S]\r\nK=v\r\n" + QByteArray(200000, '\n');
    Put(Path, Fewer);
    // The same object reads the replaced file, so each call reads the file as it now is.
    EXPECT_EQ(Ini.ReadString("S", "K", "d"), "v");
    EXPECT_TRUE(Ini.WriteString("S", "New", "n"));
    // The new key goes straight after K=v, ahead of the blank lines.
    EXPECT_EQ(Get(Path), "[S]\r\nK=v\r\nNew=n\r\n" + QByteArray(200000, '\n'));
}

TEST_F(IniTest, AReadOnlyFileRefusesEveryWriteAndStaysAsItWas)
{
    const QString Path = PathOf("ro.ini");
    const QByteArray Bytes = "[S]\r\nK=1\r\n";
    Put(Path, Bytes);
    ASSERT_EQ(::chmod(QFile::encodeName(Path).constData(), 0444), 0);
    TIniFileW Ini(Path);
    EXPECT_FALSE(Ini.WriteString("S", "K", "2"));
    EXPECT_FALSE(Ini.WriteBool("S", "New", true));
    // WriteInteger and DeleteKey give no result to check; the bytes compared below show they
    // changed nothing. EraseSection instead reports the failure by throwing.
    Ini.WriteInteger("S", "K", 3);
    Ini.DeleteKey("S", "K");
    try {
        Ini.EraseSection("S");
        ADD_FAILURE() << "EraseSection did not raise";
    } catch (const EIniFileException &E) {
        EXPECT_EQ(E.Message(), "Unable to write to " + Path);
    }
    EXPECT_EQ(Ini.ReadString("S", "K", "-"), "1");
    EXPECT_EQ(Get(Path), Bytes);
    EXPECT_EQ(FolderEntries(), QStringList{"ro.ini"});
}

TEST_F(IniTest, NamesAndValuesThatWouldNotReadBackAreRefused)
{
    const QString Path = PathOf("bad.ini");
    const QByteArray Bytes = "[S]\r\nK=1\r\n";
    Put(Path, Bytes);
    struct Case {
        QString Section, Key, Value;
    };
    // Refused keys are those holding "=", those empty or only blanks, those starting with "[" or
    // ";", and those holding a line break. Sections holding "]" or a line break are refused, as
    // are values holding a line break.
    const Case Cases[] = {
        {"S", "a=b", "v"},  {"S", "", "v"},    {"S", " \t", "v"},  {"S", "[x", "v"},   {"S", ";x", "v"},
        {"S", "a\nb", "v"}, {"a]b", "K", "v"}, {"a\rb", "K", "v"}, {"S", "K", "x\ny"}, {"S", "K", "x\ry"},
    };
    TIniFileW Ini(Path);
    for (const Case &C : Cases)
        EXPECT_FALSE(Ini.WriteString(C.Section, C.Key, C.Value))
            << C.Section.toStdString() << "/" << C.Key.toStdString();
    EXPECT_EQ(Get(Path), Bytes);
    // Inner blanks, "[" and "]" in a key, "=" and ";" in a value are all fine.
    EXPECT_TRUE(Ini.WriteString("[S", "a [b] c", "=;x"));
    EXPECT_EQ(Ini.ReadString("[s", "A [B] C", "-"), "=;x");
}

TEST_F(IniTest, WritesGoThroughALinkAndKeepThePermissions)
{
    const QString Target = PathOf("real.ini"), Link = PathOf("link.ini");
    Put(Target, "[S]\nK=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Target, Link));
    // Writing through the link keeps it a link to the same target. It changes the target's bytes,
    // keeping their "\n" line breaks, and leaves its 0640 permissions.
    EXPECT_TRUE(TIniFileW(Link).WriteString("S", "K", "2"));
    EXPECT_EQ(QFileInfo(Link).symLinkTarget(), Target);
    EXPECT_EQ(Get(Target), "[S]\nK=2\n");
    struct stat Info {};
    ASSERT_EQ(::stat(QFile::encodeName(Target).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
}

TEST_F(IniTest, WhatIsNoFileGivesDefaultsAndRefusesWrites)
{
    const QString Folder = PathOf("folder.ini");
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QString Fifo = PathOf("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0644), 0);
    // A folder and a named pipe are not regular files: reads give the default, writes are refused,
    // and the folder is still there afterwards.
    for (const QString &Path : {Folder, Fifo}) {
        TIniFileW Ini(Path);
        EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d");
        EXPECT_FALSE(Ini.WriteString("S", "K", "v")); // never replaced: a pipe is not waited on
    }
    EXPECT_TRUE(QFileInfo(Folder).isDir());
}

} // namespace
