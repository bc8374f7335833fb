// Random and truncated mark-up, run under the sanitizers: parsing never reads outside the text, never
// keeps a line break inside a cut, and keeps every size within the font range.
#include "zorColorText.h"
#include "zorVek_LibSpec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class MarkupFuzz : public testing::Test {
protected:
    // A fixed seed makes every run build the same texts, so a failing case comes back on the next
    // run.
    std::mt19937 FRandom{20240612u};

    // Returns a value from 0 to n - 1; n must be above zero, since zero would divide by zero.
    int below(int n) { return int(FRandom() % unsigned(n)); }

    // Text built mostly from the characters and tokens the mark-up gives a meaning to.
    QString randomMarkup(int maxParts = 12)
    {
        static const char *const parts[] = {
            "[f",
            ";",
            "]",
            "^",
            "^^",
            " ",
            "\r",
            "\n",
            "\r\n",
            "'",
            "$",
            "$FF00",
            "+",
            "-",
            "*",
            ".",
            "12",
            "1.5",
            "99999999999999999999",
            "1e999",
            "0",
            "B",
            "bi",
            "red",
            "Courier New",
            "x",
            "word ",
        };
        QString out;
        // Adds between none and maxParts pieces; about one piece in six is a random UTF-16 unit,
        // which can be a control character or a lone surrogate.
        for (int i = below(maxParts + 1); i > 0; --i) {
            if (below(6) == 0)
                out += QChar(char16_t(below(0x10000)));
            else
                out += QString::fromUtf8(parts[below(int(std::size(parts)))]);
        }
        return out;
    }

    // A failed ASSERT here returns only from this helper, so the calling loop goes on with the
    // next text after reporting it.
    static void ExpectSaneCuts(const TColorCuts &cuts, const QString &text)
    {
        for (Integer i = 0; i < cuts.Count(); ++i) {
            const TColorCut &cut = *cuts.GetItem(i);
            ASSERT_FALSE(cut.TextCut.contains(u'\r') || cut.TextCut.contains(u'\n')) << qPrintable(text);
            ASSERT_TRUE(cut.IsBreakLine || !cut.TextCut.isEmpty()) << "an empty cut only stands for an empty line";
            const TCutTextProp &p = cut.Prop;
            switch (p.SizeType) {
            case sctFixed:
                // Fixed sizes are kept doubled (12 points parses to 24 in the parse tests), so
                // this is 1 to 500 points.
                ASSERT_TRUE(p.Size >= 2 && p.Size <= 1000) << p.Size;
                break;
            case sctPlus:
                ASSERT_TRUE(p.Size >= -1000 && p.Size <= 1000) << p.Size;
                break;
            case sctMul:
                ASSERT_TRUE(p.Size >= 0 && p.Size <= 5000000) << p.Size;
                break;
            case sctNone:
                break;
            }
        }
    }
};

TEST_F(MarkupFuzz, RandomAndTruncatedMarkupParsesSafely)
{
    for (int round = 0; round < 1500; ++round) {
        const QString text = randomMarkup();
        // Tries prefixes whose lengths grow by 1 to 3, starting at the empty one, so mark-up cut
        // off mid-token is parsed; the full text is reached only when the steps land on its
        // length.
        for (qsizetype len = 0; len <= text.size(); len += 1 + below(3)) {
            const QString part = text.left(len);
            const std::unique_ptr<TColorCuts> cuts = ParseColorText(part);
            ExpectSaneCuts(*cuts, part);
            QString copy = part;
            // HasColorMarkup may rewrite its argument, so it gets a copy; its result is ignored
            // and only the call itself is exercised.
            HasColorMarkup(copy);
            // A search that starts one past the last character must find nothing and return 0.
            EXPECT_EQ(FindMarkupStart(part, Integer(len) + 1), 0);
        }
    }
}

TEST_F(MarkupFuzz, TextWithoutPiecesKeepsAllItsCharacters)
{
    for (int round = 0; round < 1500; ++round) {
        QString text = randomMarkup();
        // Replacing every "[f" leaves no piece start, so all the text is plain and one cut after
        // another must give it back.
        text.replace(QStringLiteral("[f"), QStringLiteral("[g"));
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
        QString joined;
        for (Integer i = 0; i < cuts->Count(); ++i)
            joined += cuts->GetItem(i)->TextCut;
        QString expected = text;
        UnescapeColorText(expected);
        // Line breaks become break flags on the cuts rather than characters, so they are dropped
        // from the expected text.
        expected.remove(u'\r').remove(u'\n');
        EXPECT_EQ(joined, expected) << qPrintable(text);
    }
}

TEST_F(MarkupFuzz, RandomFormatsKeepSizesInRange)
{
    for (int round = 0; round < 5000; ++round) {
        QString format = randomMarkup(6);
        // Semicolons are removed because in mark-up a format ends at its first ";", so a real
        // format never holds one.
        format.remove(u';');
        TCutTextProp prop;
        // Only checks that parsing returns; the sizes are checked through the cut that
        // AddColorCutW builds from the same format.
        ParseCutProp(prop, format);
        TColorCuts cuts;
        QString run = QStringLiteral("x");
        cuts.AddColorCutW(format, run);
        ExpectSaneCuts(cuts, format);
    }
}

} // namespace
