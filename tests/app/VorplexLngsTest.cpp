/*
 * Tests the global message table MesTable and its accessors GetMes, FormatMes and ResetMesTexts.
 * Each row holds Num (the number that language files use), an English Text and a NewText
 * translation. GetMes returns NewText when it is not empty and Text otherwise. The MessageTable
 * fixture resets every translation in TearDown, so a text set by one test never reaches the next.
 * The parameterized rows fix the index-to-number mapping that the parser tests depend on.
 */
#include "VorplexLngs.h"

#include <QSet>
#include <gtest/gtest.h>

#include <optional>

namespace {

// The table is global: every test leaves it English.
class MessageTable : public testing::Test {
protected:
    // MesTable is shared by all tests. Without this reset, a translation left by one test would
    // change GetMes results in a later test.
    void TearDown() override { ResetMesTexts(); }
};

// Index is the position in MesTable, Num the number used in language files, and Text the expected
// English text, read as Latin-1.
struct RowCase {
    Integer Index;
    Integer Num;
    const char *Text;
};

void PrintTo(const RowCase &C, std::ostream *Out) { *Out << "row " << C.Index; }

class MessageRows : public MessageTable, public testing::WithParamInterface<RowCase> {};

// Also checks that GetMes falls back to Text while no translation is set.
TEST_P(MessageRows, HoldTheirNumberAndEnglishText)
{
    const TMesString &Row = MesTable[size_t(GetParam().Index)];
    EXPECT_EQ(Row.Num, GetParam().Num);
    EXPECT_EQ(Row.Text, QString::fromLatin1(GetParam().Text));
    EXPECT_TRUE(Row.NewText.isEmpty());
    EXPECT_EQ(GetMes(GetParam().Index), Row.Text);
}

INSTANTIATE_TEST_SUITE_P(
    MessageTable, MessageRows,
    testing::Values(RowCase{0, 1, "Ok"}, RowCase{1, 2, "Cancel"}, RowCase{2, 50, "Run CPU Stressing!"},
                    RowCase{4, 100, "%s - Emulator of CPU load"}, RowCase{11, 107, "Threads left stop: %s"},
                    RowCase{12, 120, "Too many threads!\rCreated: %d."}, RowCase{14, 122, "threads"},
                    RowCase{15, 150, "Stress time:"},
                    RowCase{21, 156, "To start one more copy of the program (with the current settings) ([fB;F5])"},
                    RowCase{31, 166, "6 - HIGH"}, RowCase{33, 168, "6 - HIGH"},
                    RowCase{41, 176, "4 - Rhythm \"Roller Coaster\""},
                    RowCase{46, 181,
                            "Base priority of all stress threads of the program.\rIncreases or lowers CPU loading."},
                    RowCase{48, 191, "&Run CPU Stressing!        "}, RowCase{50, 193, "&Exit"},
                    RowCase{54, 197, "&Settings"}, RowCase{57, 200, "&Stress templates"}, RowCase{58, 202, "&Language"},
                    RowCase{63, 207, "Ca&utions!"}, RowCase{65, 209, "&Compact window during stressing"},
                    RowCase{70, 214, "Choose a template to remove:"}, RowCase{71, 300, "CPU loading chart"},
                    RowCase{73, 302, "[fB;Too many threads!] The number will be limited to [fB;%s]."},
                    RowCase{74, 303, "[fB;Enter] - Run Stressing\r[fB;Esc] - Stop Stressing"},
                    RowCase{76, 305, "Esc - Stop Stressing"}, RowCase{77, 306, "Emergency closing"},
                    RowCase{79, 501, "build"}, RowCase{95, 700, "%s License"}, RowCase{96, 800, "Save error!"},
                    RowCase{97, 900, "Cannot open file \"%s\". No application on this desktop shows such a file."},
                    RowCase{98, 901, "Cannot open file \"%s\". No such file or directory"}));

// Reserved indices (51–53, 64, 72, 75 and 80–94) must hold Num 0 and no text. Previous skips over
// them, so rising numbers are checked across the gaps. Each group's count shows how densely its
// range is used. 150–181 has 32 rows, so every number in it is used. 100–122 has only 11 of its 23
// numbers.
TEST_F(MessageTable, NumbersRiseAndFallIntoTheirGroups)
{
    struct Group {
        Integer First, Last, Rows;
    };
    const Group Groups[] = {{1, 2, 2},     {50, 51, 2},   {100, 122, 11}, {150, 181, 32}, {190, 214, 20},
                            {300, 306, 5}, {500, 501, 2}, {700, 700, 1},  {800, 800, 1},  {900, 901, 2}};
    QSet<size_t> Reserved{51, 52, 53, 64, 72, 75};
    for (size_t I = 80; I <= 94; ++I)
        Reserved << I;

    Integer Previous = 0;
    int Counted[std::size(Groups)] = {};
    for (size_t I = 0; I < MesTable.size(); ++I) {
        const TMesString &Row = MesTable[I];
        if (Reserved.contains(I)) {
            EXPECT_EQ(Row.Num, 0) << I;
            EXPECT_TRUE(Row.Text.isEmpty()) << I;
            continue;
        }
        EXPECT_GT(Row.Num, Previous) << I;
        EXPECT_FALSE(Row.Text.isEmpty()) << I;
        Previous = Row.Num;
        bool InGroup = false;
        for (size_t G = 0; G < std::size(Groups); ++G)
            if (Row.Num >= Groups[G].First && Row.Num <= Groups[G].Last) {
                ++Counted[G];
                InGroup = true;
            }
        EXPECT_TRUE(InGroup) << "row " << I << " number " << Row.Num;
    }
    for (size_t G = 0; G < std::size(Groups); ++G)
        EXPECT_EQ(Counted[G], Groups[G].Rows) << "group from " << Groups[G].First;
}

// Clearing NewText of row 3 brings "Stop" back. Text of row 1 stays "Cancel", so translating never
// overwrites the English.
TEST_F(MessageTable, GetMesPrefersTheTranslationWhenThereIsOne)
{
    MesTable[1].NewText = "Abbrechen";
    MesTable[3].NewText = "Halt";
    EXPECT_EQ(GetMes(1), "Abbrechen");
    EXPECT_EQ(GetMes(2), "Run CPU Stressing!");
    EXPECT_EQ(GetMes(3), "Halt");
    MesTable[3].NewText.clear();
    EXPECT_EQ(GetMes(3), "Stop");
    EXPECT_EQ(MesTable[1].Text, "Cancel");
}

// A NewText of nullopt leaves the English text in place. Args go to FormatMes as a QVariantList,
// so their types count.
struct FormatMesCase {
    Integer Index;
    std::optional<QString> NewText;
    QVariantList Args;
    QString Expected;
};

void PrintTo(const FormatMesCase &C, std::ostream *Out)
{
    *Out << "row " << C.Index << " as '" << C.NewText.value_or(QStringLiteral("(English)")).toStdString() << "'";
}

class FormatMesCases : public MessageTable, public testing::WithParamInterface<FormatMesCase> {};

// Any translation set here is undone by the fixture's TearDown.
TEST_P(FormatMesCases, FormatOrGiveTheFailureText)
{
    const FormatMesCase &C = GetParam();
    if (C.NewText)
        MesTable[size_t(C.Index)].NewText = *C.NewText;
    EXPECT_EQ(FormatMes(C.Index, C.Args), C.Expected);
}

// Index 9 has number 105, and the failure text quotes the number.
const QString Bad105 = "#105. !Bad format string!";

// The argument's type must suit its specifier: the string "5" with %d fails, and so does "7" with
// %d. Fewer specifiers than arguments are accepted, but a specifier with no argument fails, as do
// %1:s with one argument, a trailing %, %f, an oversized width and a lone surrogate. %5d pads 42
// to "   42".
INSTANTIATE_TEST_SUITE_P(
    MessageTable, FormatMesCases,
    testing::Values(
        // English texts with the arguments the program passes
        FormatMesCase{4, {}, {"X"}, "X - Emulator of CPU load"},
        FormatMesCase{12, {}, {5}, "Too many threads!\rCreated: 5."},
        FormatMesCase{73, {}, {"100,000"}, "[fB;Too many threads!] The number will be limited to [fB;100,000]."},
        FormatMesCase{95, {}, {"Vorplex"}, "Vorplex License"},
        // the failure text carries the row's number, not its index
        FormatMesCase{12, {}, {"5"}, "#120. !Bad format string!"},
        FormatMesCase{4, {}, {}, "#100. !Bad format string!"},
        // translations that fit, also ones that use fewer arguments or an index
        FormatMesCase{9, "Vorbereitet: %s", {"7"}, "Vorbereitet: 7"},
        FormatMesCase{9, "Vorbereitet", {"7"}, "Vorbereitet"}, FormatMesCase{9, "%0:s / %0:s", {"7"}, "7 / 7"},
        FormatMesCase{12, "Zu viele: %5d", {42}, "Zu viele:    42"},
        // translations that do not fit
        FormatMesCase{9, "%d threads", {"7"}, Bad105}, FormatMesCase{9, "%s of %s", {"7"}, Bad105},
        FormatMesCase{9, "%1:s", {"7"}, Bad105}, FormatMesCase{9, "100%", {"7"}, Bad105},
        FormatMesCase{9, "%f", {"7"}, Bad105}, FormatMesCase{9, "%99999999999s", {"7"}, Bad105},
        FormatMesCase{9, QString("%") + QChar(0xD800), {"7"}, Bad105}));

// The "%" inside the argument "12 %" is not read as a specifier. A row without placeholders
// formats with no arguments.
TEST_F(MessageTable, FormatMesTakesPlainArguments)
{
    EXPECT_EQ(FormatMes(12, 42), "Too many threads!\rCreated: 42.");
    EXPECT_EQ(FormatMes(7, QStringLiteral("12 %")), "CPU now: 12 %");
    EXPECT_EQ(FormatMes(14), "threads");
}

// Reserved rows are filled too, so the reset is checked on every row, not only the numbered ones.
TEST_F(MessageTable, ResetBringsBackEveryEnglishText)
{
    for (size_t I = 0; I < MesTable.size(); ++I)
        MesTable[I].NewText = QStringLiteral("T%1").arg(I);
    EXPECT_EQ(GetMes(96), "T96");
    ResetMesTexts();
    for (size_t I = 0; I < MesTable.size(); ++I) {
        EXPECT_TRUE(MesTable[I].NewText.isEmpty());
        EXPECT_EQ(GetMes(Integer(I)), MesTable[I].Text);
    }
}

} // namespace
