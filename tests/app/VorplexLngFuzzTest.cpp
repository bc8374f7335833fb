// Random and truncated language-file text: the parser must stay inside its input and its table.
#include "VorplexLng.h"

#include "TestLangsFolder.h"
#include "VorplexLngs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// A copy of Text in a heap block of exactly its size, so that reading past its end trips the address
// sanitizer (a QString would have its terminating zero there).
class ExactText {
public:
    explicit ExactText(QStringView Text) : FData(std::make_unique<char16_t[]>(size_t(Text.size()) + 1))
    {
        std::copy(Text.utf16(), Text.utf16() + Text.size(), FData.get() + 1);
        // The block starts one code unit early only to give an empty text a valid address.
        FText = QString::fromRawData(reinterpret_cast<const QChar *>(FData.get() + 1), Text.size());
    }
    const QString &Text() const { return FText; }

private:
    std::unique_ptr<char16_t[]> FData;
    QString FText;
};

void ExpectRowsInTableOrder(const QList<TLangText> &Rows)
{
    Integer Previous = -1;
    for (const TLangText &Row : Rows) {
        ASSERT_GT(Row.Index, Previous);
        ASSERT_LT(Row.Index, Integer(MesTable.size()));
        ASSERT_GT(MesTable[size_t(Row.Index)].Num, 0);
        Previous = Row.Index;
    }
}

QString RandomText(std::mt19937 &Random)
{
    // Mostly the characters the format gives a meaning, now and then any code unit at all.
    static const char16_t Alphabet[] = u"0123456789=\\'\r\n n'x1=\\0";
    std::uniform_int_distribution<int> Length(0, 120);
    std::uniform_int_distribution<int> Pick(0, int(std::size(Alphabet)) - 2);
    std::uniform_int_distribution<int> AnyUnit(0, 0xFFFF);
    std::uniform_int_distribution<int> Percent(0, 99);
    QString S;
    const int N = Length(Random);
    for (int i = 0; i < N; ++i)
        S += Percent(Random) < 10 ? QChar(char16_t(AnyUnit(Random))) : QChar(Alphabet[Pick(Random)]);
    return S;
}

TEST(LangFileFuzz, RandomTextGivesRowsInTableOrderOnly)
{
    std::mt19937 Random(20240607);
    for (int i = 0; i < 20000; ++i) {
        const ExactText T(RandomText(Random));
        ExpectRowsInTableOrder(ParseLangText(T.Text()));
        const QString Name = ParseLangName(T.Text());
        if (!Name.isEmpty()) {
            EXPECT_GT(Name.front().unicode(), 32);
            EXPECT_GT(Name.back().unicode(), 32);
        }
        if (testing::Test::HasFailure())
            FAIL() << "input " << i << ": " << T.Text().toStdString();
    }
}

TEST(LangFileFuzz, ACutFileGivesTheRowsBeforeTheCut)
{
    // Every row of the table, with escapes, apostrophes and all three line ends.
    const char *const Ends[] = {"\r\n", "\n", "\r"};
    QString Full = QStringView(u"\uFEFFProbe\r\ninfo=a|b\r\n").toString();
    int n = 0;
    for (const TMesString &Row : MesTable)
        if (Row.Num > 0)
            Full += QString::number(Row.Num) + "='\\065 " + Row.Text + "\\n'" + Ends[n++ % 3];
    const QList<TLangText> All = ParseLangText(Full);
    ASSERT_EQ(All.size(), n);

    for (qsizetype Cut = 0; Cut <= Full.size(); ++Cut) {
        const ExactText T(QStringView(Full).left(Cut));
        const QList<TLangText> Got = ParseLangText(T.Text());
        ASSERT_LE(Got.size(), All.size()) << Cut;
        for (qsizetype i = 0; i + 1 < Got.size(); ++i) {
            ASSERT_EQ(Got[i].Index, All[i].Index) << Cut;
            ASSERT_EQ(Got[i].Text, All[i].Text) << Cut;
        }
        // The line cut in two may have lost part of its text, never its row.
        if (!Got.isEmpty()) {
            ASSERT_EQ(Got.back().Index, All[Got.size() - 1].Index) << Cut;
        }
        ParseLangName(T.Text());
    }
}

class LangFileFuzzFiles : public LanguageStateTest {
protected:
    TestLangsFolder FLangs;
};

TEST_F(LangFileFuzzFiles, RandomBytesLoadWithoutHarm)
{
    std::mt19937 Random(77);
    std::uniform_int_distribution<int> Length(0, 301);
    std::uniform_int_distribution<int> Byte(0, 255);
    for (int i = 0; i < 40; ++i) {
        QByteArray Bytes;
        const int N = Length(Random);
        for (int k = 0; k < N; ++k)
            Bytes += char(i % 2 ? Byte(Random) : "0123456789=\\'\r\n"[Byte(Random) % 15]);
        const QString Code = "f" + QString::number(i);
        TestLangsFolder::WriteBytes(Code + ".lng", Bytes);
        CurLangCode = Code;
        LoadLangFile();
        QString Name;
        ReadLangFileHeader(GetLangsFolder() + Code + ".lng", Name);
        for (const TMesString &Row : MesTable) {
            if (Row.Num <= 0) {
                ASSERT_TRUE(Row.NewText.isEmpty()); // a reserved row is never reached
            }
        }
    }
}

} // namespace
