// The German language file that ships beside the program.
#include "VorplexLng.h"

#include "VorplexLngs.h"
#include "zorUni_Lib_Files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace {

class GermanFile : public testing::Test {
protected:
    void SetUp() override
    {
        const QString FileName = QFileInfo(QStringLiteral(VORPLEX_APP_PATH)).path() + "/Langs/de.lng";
        ASSERT_TRUE(LoadFileToStrW(FText, FileName, LangFileMaxBytes)) << FileName.toStdString();
        for (const TLangText &Row : ParseLangText(FText))
            MesTable[size_t(Row.Index)].NewText = Row.Text;
    }
    void TearDown() override { ResetMesTexts(); }

    // The pieces of a text that code or the mark-up reads: placeholders, mark-up openings and closings,
    // accelerators and line breaks.
    static QStringList Pieces(const QString &Text)
    {
        static const QRegularExpression Piece(QStringLiteral(R"(%[sd]|\[f[^;\]]*;|\]|&|\r|\n)"));
        QStringList Found;
        for (const QRegularExpressionMatch &M : Piece.globalMatch(Text))
            Found << M.captured();
        return Found;
    }

    QString FText;
};

TEST_F(GermanFile, IsNamedAndTranslatesEveryRow)
{
    EXPECT_EQ(ParseLangName(FText), "Deutsch");
    EXPECT_FALSE(FText.startsWith(QChar(0xFEFF)));
    for (const TMesString &Row : MesTable) {
        if (Row.Num <= 0)
            continue;
        EXPECT_FALSE(Row.NewText.isEmpty()) << Row.Num;
        EXPECT_EQ(Pieces(Row.NewText), Pieces(Row.Text)) << Row.Num << ": " << Row.NewText.toStdString();
    }
    EXPECT_EQ(GetMes(15), "Lastdauer:");
    EXPECT_EQ(GetMes(77), QStringView(u"Notfall-Schlie\u00dfen").toString()); // the UTF-8 source became UTF-16
    EXPECT_TRUE(GetMes(48).endsWith("!        "));                            // the apostrophes kept the blanks
}

TEST_F(GermanFile, FormatsWithTheArgumentsTheCodePasses)
{
    const QString Bad = "!Bad format string!";
    EXPECT_EQ(FormatMes(12, 7), QStringView(u"Zu viele Threads!\rErstellt: 7.").toString());
    for (const int Row : {4, 7, 8, 9, 10, 11, 13, 73, 95, 97, 98})
        EXPECT_FALSE(FormatMes(Row, QStringLiteral("x")).contains(Bad)) << Row;
}

} // namespace
