/*
 * Fuzzes the INI reader and writer. Each step writes arbitrary or truncated bytes to one file in
 * the fixture's temporary folder and reads everything back through the listings. It then writes,
 * deletes and erases one name, checking that the content changed by exactly that edit. ContentOf
 * builds the case-folded map of sections and keys, and CheckEdits compares it before and after
 * each step.
 */
#include "zorWIni.h"

#include "zorUni_LibArrStr.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

// Section -> key -> value, names lower-cased as the library compares them, as the listings show the file.
using TContent = QMap<QString, QMap<QString, QString>>;

QString Folded(const QString &Name)
{
    QString Lower;
    LowerCaseTableW(Lower, Name);
    return Lower;
}

// Lists each section and its key=value lines. The "\x01" default makes a listed key that
// ReadString cannot find show up as a mismatch.
TContent ContentOf(const TIniFileW &Ini)
{
    TContent Content;
    QStringList Sections, Values;
    Ini.ReadSections(Sections);
    for (const QString &Section : Sections) {
        Ini.ReadSectionValues(Section, Values);
        QMap<QString, QString> &Keys = Content[Folded(Section)];
        for (const QString &Line : Values) {
            const qsizetype Equals = Line.indexOf(u'=');
            // A listed line must have a non-empty key before its first "=", since the value may
            // itself hold "=".
            EXPECT_GT(Equals, 0) << Line.toStdString();
            Keys[Folded(Line.left(Equals))] = Line.mid(Equals + 1);
            EXPECT_EQ(Ini.ReadString(Section, Line.left(Equals), "\x01"), Line.mid(Equals + 1));
        }
    }
    return Content;
}

void Put(const QString &Path, const QByteArray &Bytes)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(F.write(Bytes), Bytes.size());
}

// Whatever the bytes, every read works, and each edit changes what it names and nothing else.
void CheckEdits(const QString &Path, const QByteArray &Bytes, const QString &Section, const QString &Key)
{
    Put(Path, Bytes);
    TIniFileW Ini(Path);
    const TContent Before = ContentOf(Ini);
    const QString S = Folded(Section), K = Folded(Key);

    ASSERT_TRUE(Ini.WriteString(Section, Key, " written value "));
    TContent Expected = Before;
    // The expected value is trimmed, as reads return values without their outer blanks.
    Expected[S][K] = "written value";
    ASSERT_EQ(ContentOf(Ini), Expected);

    Ini.DeleteKey(Section, Key);
    Expected[S].remove(K); // a new section's header stays
    ASSERT_EQ(ContentOf(Ini), Expected);

    Ini.EraseSection(Section);
    Expected.remove(S);
    ASSERT_EQ(ContentOf(Ini), Expected);
    EXPECT_FALSE(Ini.SectionExists(Section));
}

class IniFuzzTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path() const { return FDir.filePath("fuzz.ini"); }
    QTemporaryDir FDir;
};

TEST_F(IniFuzzTest, RandomBytesInEitherEncoding)
{
    // Mostly the characters that carry the structure, so the bytes make many sections and keys.
    const QByteArray Alphabet("[]=;  \t\r\n\r\nabcAB\x00\xE9\xFF\xFE", 21);
    const QString Names[] = {"a", "AB", "new section", QString("é")};
    // A fixed seed makes a failing round reproducible from its traced bytes.
    std::mt19937 Random(1234);
    for (int Round = 0; Round < 300; ++Round) {
        QByteArray Bytes;
        const int Length = int(Random() % 200);
        for (int i = 0; i < Length; ++i)
            Bytes += Random() % 8 == 0 ? char(Random()) : Alphabet[int(Random() % Alphabet.size())];
        // Rounds cycle through no mark, the UTF-16 little-endian mark and the big-endian one.
        if (Round % 3 == 1)
            Bytes.prepend("\xFF\xFE");
        else if (Round % 3 == 2)
            Bytes.prepend("\xFE\xFF");
        SCOPED_TRACE(Bytes.toHex().toStdString());
        // Section and key names step through all 16 pairs of the four names.
        CheckEdits(Path(), Bytes, Names[Round % 4], Names[(Round / 4) % 4]);
        // Stopping at the first fatal failure keeps its trace from being buried by later rounds.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(IniFuzzTest, EveryCutOfAFileInEitherEncoding)
{
    const QString Text("\r\n; comment\r\n[Main]\r\nName = Value é\r\nOther=2\r\n\r\n[Ω Second]\nx=\n[Main]\ry=3");
    QByteArray Ansi, Utf16("\xFF\xFE");
    for (const QChar Ch : Text) {
        // Ω does not fit one byte, so it becomes "?" in the ANSI copy; the UTF-16 copy is
        // little-endian after its mark.
        Ansi += Ch.unicode() < 256 ? char(Ch.unicode()) : '?';
        Utf16 += char(Ch.unicode() & 0xFF);
        Utf16 += char(Ch.unicode() >> 8);
    }
    for (const QByteArray &Whole : {Ansi, Utf16}) {
        // Every prefix is tried, from the empty file to the whole. This includes cuts inside a
        // line break, inside the mark and between the two bytes of a UTF-16 unit.
        for (qsizetype Cut = 0; Cut <= Whole.size(); ++Cut) {
            SCOPED_TRACE(Whole.left(Cut).toHex().toStdString());
            // "main" names a section given twice in the text; "Added" names a new one.
            CheckEdits(Path(), Whole.left(Cut), "main", "name");
            CheckEdits(Path(), Whole.left(Cut), "Added", "k");
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
