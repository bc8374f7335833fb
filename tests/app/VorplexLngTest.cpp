/*
 * Tests the language-file parser, the name reader, the code comparison and the loading of language
 * files. Parsing cases pass text to ParseLangText through Parse. Parse flattens the rows into
 * index and text pairs, so gtest can compare them whole and print them through Show when a case
 * fails. The LangFiles tests derive from LanguageStateTest and use a TestLangsFolder. Each one
 * writes files, sets CurLangCode, calls LoadLangFile or LoadLanguage, and then checks GetMes and
 * LoadedLangCode. The order of these steps matters, because a code that is already loaded is not
 * read again.
 */
#include "VorplexLng.h"

#include "TestLangsFolder.h"
#include "VorplexLngs.h"
#include "VorplexSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<Integer, QString>>;

// Keeps the parser's order of rows, so an exact comparison also checks that rows come out in table
// order.
Rows Parse(const QString &Text)
{
    Rows Result;
    for (const TLangText &Row : ParseLangText(Text))
        Result.emplace_back(Row.Index, Row.Text);
    return Result;
}

// Renders rows only for failure messages, each as Index='Text' followed by a blank; {{15, "x"}}
// gives "15='x' ".
std::string Show(const Rows &R)
{
    std::string S;
    for (const auto &[Index, Text] : R)
        S += std::to_string(Index) + "='" + Text.toStdString() + "' ";
    return S;
}

// What names the case in gtest output. Expected holds MesTable indices, not the numbers written in
// the file, each paired with its parsed text.
struct ParseCase {
    const char *What;
    QString Text;
    Rows Expected;
};

// Lets gtest name each parameter by its What instead of dumping the raw QString members.
void PrintTo(const ParseCase &C, std::ostream *Out) { *Out << C.What; }

class LangTextParsing : public testing::TestWithParam<ParseCase> {};

// Equality of the whole vector means an extra, a missing or a reordered row fails the case.
TEST_P(LangTextParsing, SetsExactlyTheRowsTheLinesName)
{
    const Rows Got = Parse(GetParam().Text);
    EXPECT_EQ(Got, GetParam().Expected) << GetParam().What << ": got " << Show(Got);
}

// In the file a line names a row's Num, while Expected names its index: 150 is index 15, 156 is
// 21, 100 is 4, 700 is 95 and 800 is 96. In the first case 50 sets index 2, so the later 2 is
// skipped. 4294967446 minus 2^32 is 150. In "\\0/0", '/' sits one below '0', and 0·100 + (−1)·10 +
// 0 = −10 matches the expected 0xFFF6.
INSTANTIATE_TEST_SUITE_P(
    LangFile, LangTextParsing,
    testing::Values(
        ParseCase{"a number that comes after a higher one is ignored",
                  "Deutsch\r\n1=OK\r\n50=Start\r\n2=Abbrechen",
                  {{0, "OK"}, {2, "Start"}}},
        ParseCase{"apostrophes keep a trailing blank", "N\n100='%s - CPU '", {{4, "%s - CPU "}}},
        ParseCase{"\\n is CR LF", "N\n156=Clone\\nthe window", {{21, "Clone\r\nthe window"}}},
        ParseCase{"a doubled backslash is one", "N\n150=C:\\\\Temp", {{15, "C:\\Temp"}}},
        ParseCase{"three characters after a backslash are a code", "N\n150=\\065B", {{15, "AB"}}},
        ParseCase{"only digits directly before = make a row line",
                  "N\n 150=x\n150 =x\n-150=x\n+150=x\n\t150=x\n15a0=x\n0150=x",
                  {{15, "x"}}},
        ParseCase{"no other digits than 0 to 9", QStringView(u"N\n\u0661\u0665\u0660=x\n\uFF11=x").toString(), {}},
        ParseCase{"lines end with CR, LF or CR LF; empty lines are skipped",
                  "1=a\r2=b\n\n\r\r\n50=c\r\n\r\n51=d\n",
                  {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}}},
        ParseCase{
            "header lines and the name are no row lines", "1 Deutsch\ninfo=1|2\npicture=424D36\n=x\n1=OK", {{0, "OK"}}},
        ParseCase{"a byte-order mark belongs to the first line",
                  QStringView(u"\uFEFF1=OK\n2=Nein").toString(),
                  {{1, "Nein"}}},
        ParseCase{"an empty text is no row line, so the row is still open", "N\n150=\n150=x", {{15, "x"}}},
        ParseCase{"without = there is no row line", "N\n150\n150x\n150=y", {{15, "y"}}},
        ParseCase{"the text runs from the first = to the line's end, blanks and = included",
                  "N\n150== x =\n151=a=b",
                  {{15, "= x ="}, {16, "a=b"}}},
        ParseCase{"the number wraps at 32 bits", "N\n4294967446=wrapped", {{15, "wrapped"}}},
        ParseCase{"a number that wraps to 0 or below is ignored", "N\n4294967296=zero\n2147483648=neg\n0=x", {}},
        ParseCase{"a number without a row leaves the cursor", "N\n1=a\n3=gap\n195=gap\n2=b", {{0, "a"}, {1, "b"}}},
        ParseCase{"a row is set once", "N\n150=a\n150=b\n800=c\n800=d", {{15, "a"}, {96, "c"}}},
        ParseCase{"an emptied text still sets its row", "N\n150=''\n150=x", {{15, ""}}},
        ParseCase{"one apostrophe or an unmatched one stays",
                  "N\n150='\n151='a\n152=a'",
                  {{15, "'"}, {16, "'a"}, {17, "a'"}}},
        ParseCase{"apostrophes go after unescaping", "N\n150=\\039a\\039\n151=\\'b'", {{15, "a"}, {16, "\\'b'"}}},
        ParseCase{"other backslashes stay",
                  "N\n150=a\\\n151=\\06\n152=\\q\n153=\\\\n",
                  {{15, "a\\"}, {16, "\\06"}, {17, "\\q"}, {18, "\\n"}}},
        ParseCase{"a code keeps its low 16 bits and needs only its first digit",
                  "N\n150=\\9999\n151=\\0/0",
                  {{15, QString(QChar(char16_t(999))) + "9"}, {16, QString(QChar(char16_t(0xFFF6)))}}},
        ParseCase{"rows past the reserved ones are reached",
                  "N\n700=%s Lizenz\n800=Fehler",
                  {{95, "%s Lizenz"}, {96, "Fehler"}}},
        ParseCase{"an empty text", "", {}}));

// The name is the first line with a leading U+FEFF removed and with characters up to the blank
// trimmed from both ends, as the \t and \x01 cases show. A mark after a blank is no longer
// leading, so it stays.
TEST(LangName, IsTheFirstLineWithoutMarkAndOuterBlanks)
{
    struct Case {
        QString Text, Name;
    };
    const Case Cases[] = {
        {"Deutsch\r\n1=OK", "Deutsch"},
        {QStringView(u"\uFEFF \t Deutsch (Schweiz) \x01\r1=OK").toString(), "Deutsch (Schweiz)"},
        {"Fran\u00e7ais", QStringView(u"Fran\u00e7ais").toString()},
        {"\r\nDeutsch", ""}, // the first line is empty: the menu shows the code
        {QStringView(u"\uFEFF").toString(), ""},
        {"  \n", ""},
        {"", ""},
        {QStringView(u" \uFEFFX").toString(), QStringView(u"\uFEFFX").toString()}, // only a leading mark is one
    };
    for (const Case &C : Cases)
        EXPECT_EQ(ParseLangName(C.Text), C.Name) << C.Text.toStdString();
}

// Only A–Z and a–z fold. '[' and '{' differ by the same 0x20 as 'A' and 'a', which checks that
// nothing else folds with them.
TEST(LangCode, ComparesIgnoringOnlyAsciiCase)
{
    EXPECT_TRUE(SameLangCode("pt-BR", "PT-br"));
    EXPECT_TRUE(SameLangCode("", ""));
    EXPECT_FALSE(SameLangCode("de", "de-AT"));
    EXPECT_FALSE(SameLangCode(QStringView(u"\u00c4").toString(),
                              QStringView(u"\u00e4").toString())); // beyond ASCII the case counts
    EXPECT_FALSE(SameLangCode("[", "{"));                          // neighbours of the letters are no letters
}

// Every test of this fixture writes its files through TestLangsFolder and reads them back through
// GetLangsFolder.
class LangFiles : public LanguageStateTest {
protected:
    TestLangsFolder FLangs;
};

TEST_F(LangFiles, HeaderIsReadFromTheFileStartOnly)
{
    ASSERT_TRUE(FLangs.Locked());
    struct Case {
        const char *File;
        QByteArray Bytes;
        QString Name;
    };
    // 6000 UTF-16 characters are 12,000 bytes. The 10,240-byte limit keeps 5120 characters, so the
    // expected name is Long.left(5120).
    const QString Long(6000, u'L'); // 12,000 bytes: the name is cut at 10,240
    const Case Cases[] = {
        {"de.lng", Utf16Le(QStringView(u"\uFEFFDeutsch\r\n1=OK\r\n").toString()), "Deutsch"},
        {"odd.lng", Utf16Le("Dansk") + "\n", "Dansk"}, // the odd byte is dropped, not half a character
        {"long.lng", Utf16Le(Long + "\r\n1=OK"), Long.left(5120)},
        {"empty.lng", QByteArray(), ""},
        {"one.lng", QByteArray("A"), ""},
    };
    for (const Case &C : Cases) {
        TestLangsFolder::WriteBytes(C.File, C.Bytes);
        // The name starts as "stale", so each case shows that ReadLangFileHeader replaces it even
        // when it finds no name or no file.
        QString Name = "stale";
        ReadLangFileHeader(GetLangsFolder() + C.File, Name);
        EXPECT_EQ(Name, C.Name) << C.File;
    }
    QString Name = "stale";
    ReadLangFileHeader(GetLangsFolder() + "missing.lng", Name);
    EXPECT_EQ(Name, "");
}

// The second LoadLangFile keeps the old texts, because LoadedLangCode is still "de". Clearing the
// code empties every NewText. Loading "de" again reads the rewritten file. Row 50 (number 193)
// then falls back to "&Exit", because the new file lacks it.
TEST_F(LangFiles, TheSameCodeIsNotReadAgainAndEnglishComesBackAtOnce)
{
    TestLangsFolder::WriteText("de.lng", "Deutsch\n150=Lastdauer:\n193=&Beenden");
    CurLangCode = "de";
    LoadLangFile();
    EXPECT_EQ(LoadedLangCode, "de");
    EXPECT_EQ(GetMes(15), "Lastdauer:");
    EXPECT_EQ(GetMes(50), "&Beenden");
    EXPECT_EQ(GetMes(16), "Stress threads priorities:");

    TestLangsFolder::WriteText("de.lng", "Deutsch\n150=Neu");
    LoadLangFile();
    EXPECT_EQ(GetMes(15), "Lastdauer:"); // not read again
    EXPECT_EQ(GetMes(50), "&Beenden");

    CurLangCode.clear();
    LoadLangFile();
    for (const TMesString &Row : MesTable)
        EXPECT_TRUE(Row.NewText.isEmpty()) << Row.Num;

    CurLangCode = "de";
    LoadLangFile();
    EXPECT_EQ(GetMes(15), "Neu");
    EXPECT_EQ(GetMes(50), "&Exit"); // a new file replaces the old texts, it does not add to them
}

// LoadedLangCode becomes "xx" even though there is no file. Writing xx.lng afterwards therefore
// changes nothing until the code changes.
TEST_F(LangFiles, AMissingFileLeavesEnglishAndIsNotTriedAgain)
{
    TestLangsFolder::WriteText("de.lng", "Deutsch\n150=Lastdauer:");
    CurLangCode = "de";
    LoadLangFile();
    CurLangCode = "xx";
    LoadLangFile();
    EXPECT_EQ(LoadedLangCode, "xx");
    EXPECT_EQ(GetMes(15), "Stress time:");

    TestLangsFolder::WriteText("xx.lng", "X\n150=x");
    LoadLangFile();
    EXPECT_EQ(GetMes(15), "Stress time:");
}

// LimitChars halves the byte limit, as at two bytes per character. Head, Filler and RowStart end
// exactly at the limit, so "cd" and the 151 line lie past it. Row 15 gets "ab" and row 16 stays
// English.
TEST_F(LangFiles, TextsAreReadUpToTheSizeLimitAndAnOddByteIsDropped)
{
    // A row line crosses the limit: only its part inside counts, and nothing behind it.
    const qsizetype LimitChars = LangFileMaxBytes / 2;
    const QString Head = "Big\n";
    const QString RowStart = "\n150=ab";
    const QString Filler(LimitChars - Head.size() - RowStart.size(), u'x');
    const QString Big = Head + Filler + RowStart + "cd\n151=late\n";
    // Guards the arithmetic above: if it does not hold, the cut falls elsewhere and the
    // expectations below mean nothing.
    ASSERT_EQ(Head.size() + Filler.size() + RowStart.size(), LimitChars);
    TestLangsFolder::WriteText("big.lng", Big);
    CurLangCode = "big";
    LoadLangFile();
    EXPECT_EQ(GetMes(15), "ab");
    EXPECT_EQ(GetMes(16), "Stress threads priorities:");

    // The single byte "A" after the UTF-16 text leaves an odd length. That byte is dropped and row
    // 15 still reads "x".
    TestLangsFolder::WriteBytes("odd.lng", Utf16Le("Odd\n150=x") + "A");
    CurLangCode = "odd";
    LoadLangFile();
    EXPECT_EQ(GetMes(15), "x");
}

// "fr" and "FR" both find fr.LNG, so the extension's case is ignored too. With both de.lng and
// DE.lng present, each code picks the file of its own spelling. Codes with a slash or ".." load
// nothing, and GetLangFilePath returns "" for them. A plain code with no file still gets a path
// inside the folder.
TEST_F(LangFiles, ACodeNamesAFileOfTheFolderIgnoringAsciiCase)
{
    TestLangsFolder::WriteText("fr.LNG", "F\n150=fr");
    TestLangsFolder::WriteText("de.lng", "D\n150=de");
    TestLangsFolder::WriteText("DE.lng", "D\n150=DE");
    TestLangsFolder::WriteText("sub/x.lng", "S\n150=sub");
    struct Case {
        QString Code, Row15;
    };
    const Case Cases[] = {
        {"fr", "fr"},
        {"FR", "fr"},
        {"de", "de"},
        {"DE", "DE"},
        {"sub/x", "Stress time:"}, // a code never leads into another folder
        {"../tests/Langs/de", "Stress time:"},
    };
    for (const Case &C : Cases) {
        CurLangCode = C.Code;
        LoadLangFile();
        EXPECT_EQ(GetMes(15), C.Row15) << C.Code.toStdString();
    }
    EXPECT_EQ(GetLangFilePath("sub/x"), "");
    EXPECT_EQ(GetLangFilePath("none"), GetLangsFolder() + "none.lng");
}

// Qt's own texts (a text field's edit menu, the buttons of its dialogs) follow a language whose file is read.
TEST_F(LangFiles, QtsOwnTextsFollowTheLanguageFile)
{
    // Skipped rather than failed where the Qt translation file is absent, since no German text
    // could appear.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
        GTEST_SKIP() << "needs Qt's German translations (qt6-translations-l10n)";
    const auto Cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    TestLangsFolder::WriteText("de.lng", "Deutsch\n150=Lastdauer:");
    CurLangCode = "de";
    LoadLangFile();
    // Loading "fr", which has no file, puts Qt back to English. Clearing the code after "de" does
    // the same.
    EXPECT_EQ(Cancel(), "Abbrechen");
    CurLangCode = "fr"; // no such file: English, also for Qt
    LoadLangFile();
    EXPECT_EQ(Cancel(), "Cancel");
    CurLangCode = "de";
    LoadLangFile();
    CurLangCode.clear();
    LoadLangFile();
    EXPECT_EQ(Cancel(), "Cancel");
}

// LoadLanguage reads the "LangCode" setting into CurLangCode and loads it. A stored empty code
// gives the English texts.
TEST_F(LangFiles, LoadLanguageTakesTheStoredCode)
{
    TestLangsFolder::WriteText("de.lng", "Deutsch\n150=Lastdauer:");
    ASSERT_TRUE(WriteSettingStr("LangCode", "de"));
    LoadLanguage();
    EXPECT_EQ(CurLangCode, "de");
    EXPECT_EQ(GetMes(15), "Lastdauer:");

    ASSERT_TRUE(WriteSettingStr("LangCode", ""));
    LoadLanguage();
    EXPECT_EQ(CurLangCode, "");
    EXPECT_EQ(GetMes(15), "Stress time:");
}

} // namespace
