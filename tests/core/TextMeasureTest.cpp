#include "zorUni_Lib_TextMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Letters five pixels wide, blanks and control characters three.
Integer FixedWidth(const QString &run)
{
    const auto add = [](Integer sum, QChar c) { return sum + (c.unicode() <= 32 ? 3 : 5); };
    return std::accumulate(run.begin(), run.end(), Integer(0), add);
}

struct FitCase {
    QString text;
    Integer fromIndex;
    bool trimBlanks;
    Integer extra;
    Integer limit;
    Integer expectedIndex;
    Integer expectedWidth;
};

void PrintTo(const FitCase &c, std::ostream *os)
{
    *os << '"' << c.text.toStdString() << "\" from " << c.fromIndex << " limit " << c.limit;
}

class FitText : public testing::TestWithParam<FitCase> {};

TEST_P(FitText, StopsAtTheFirstCharacterThatPassesTheLimit)
{
    const FitCase c = GetParam();
    Integer limit = c.limit;
    EXPECT_EQ(FitTextWidth(FixedWidth, c.text, c.fromIndex, c.trimBlanks, c.extra, limit), c.expectedWidth);
    EXPECT_EQ(limit, c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(
    FixedWidthFont, FitText,
    testing::Values(FitCase{"ab cd", 1, true, 2, 15, 4, 12},  // "c" does not fit; the blank before it is taken off
                    FitCase{"ab cd", 1, false, 2, 15, 4, 15}, // ... or kept
                    FitCase{"ab cd", 1, true, 2, 100, 0, 25}, // all fit
                    FitCase{"ab", 1, true, 0, 10, 0, 10},     // exactly at the limit still fits
                    FitCase{"abc", 1, true, 7, 4, 1, 0},      // nothing fits: no extra
                    FitCase{"a  cd", 3, true, 2, 4, 4, 0},    // trimming stops at the start index
                    FitCase{"a\t\tb", 1, true, 1, 9, 3, 6},   // control characters are blanks too
                    FitCase{"ab cd", 4, true, 1, 7, 5, 6},    // from the middle: "c" fits, "d" does not
                    FitCase{"abc", 5, true, 3, 10, 0, 0},     // a start past the end measures nothing
                    FitCase{"abc", 0, true, 0, 12, 3, 10},    // a start below 1 is the first character
                    FitCase{"", 1, true, 4, 10, 0, 0},
                    // narrow blanks first: the rest looks as if it fitted and does not, "f" passes the limit
                    FitCase{"        abcdefgh", 1, false, 0, 50, 14, 49}));

// What a run costs to measure is its length: a line that fits whole is measured about once, and a short one
// however long the rest of the text is.
TEST(FitTextWork, GrowsWithTheLineAndNotWithTheRestOfTheText)
{
    qsizetype measured = 0;
    const TTextWidthFunc counting = [&](const QString &run) {
        measured += run.size();
        return FixedWidth(run);
    };
    const QString word(100000, u'x');
    struct WorkCase {
        Integer limit;
        Integer expectedIndex;
        qsizetype mostMeasured;
    };
    for (const WorkCase c : {WorkCase{1000000000, 0, 110000}, WorkCase{500000, 0, 110000}, WorkCase{50, 11, 200},
                             WorkCase{2500, 501, 8000}}) {
        measured = 0;
        Integer limit = c.limit;
        const Integer width = FitTextWidth(counting, word, 1, true, 0, limit);
        EXPECT_EQ(limit, c.expectedIndex) << c.limit;
        EXPECT_EQ(width, FixedWidth(word.left(c.expectedIndex ? c.expectedIndex - 1 : word.size()))) << c.limit;
        EXPECT_LE(measured, c.mostMeasured) << c.limit;
    }
}

class TextMeasure : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFormFont(); }
    TextMeasure() : image(8, 8, QImage::Format_ARGB32), canvas(&image) {}
    Integer LineHeight() const { return canvas.Font.Metrics().tmHeight; }
    QImage image;
    TCanvas canvas;
};

TEST_F(TextMeasure, FitTextWidthOnACanvasMeasuresTheRunAsItIsDrawn)
{
    auto w = [&](const char *s) { return canvas.TextWidth(QString::fromLatin1(s)); };
    Integer limit = w("ab c") - 1;
    EXPECT_EQ(FitTextWidth(canvas, "ab cd", 1, true, 3, limit), w("ab") + 3);
    EXPECT_EQ(limit, 4);
    limit = 1000;
    EXPECT_EQ(FitTextWidth(canvas, "ab cd", 2, false, 0, limit), w("b cd"));
    EXPECT_EQ(limit, 0);

    // A run's drawn width is not the sum of its characters' rounded widths; every limit stops at the
    // first character whose run passes it, and the result is the width of the run before it.
    const QString text = "To start one more copy of the program (with the current settings) (";
    Integer sum = 0;
    for (QChar c : text)
        sum += canvas.TextWidth(QString(c));
    ASSERT_NE(sum, canvas.TextWidth(text)) << "the form font no longer shows the difference";
    for (Integer available = 0; available <= canvas.TextWidth(text) + 1; ++available) {
        Integer index = available;
        const Integer width = FitTextWidth(canvas, text, 1, false, 0, index);
        const qsizetype fitting = index == 0 ? text.size() : index - 1;
        ASSERT_EQ(width, canvas.TextWidth(text.left(fitting))) << available;
        ASSERT_LE(width, available);
        if (index > 0) {
            ASSERT_GT(canvas.TextWidth(text.left(index)), available) << available;
        }
    }
}

TEST_F(TextMeasure, CalcTextRectStartsAtTheOriginBreaksLinesAndKeepsAmpersands)
{
    EXPECT_EQ(CalcTextRect(canvas, "Hello"), (TRect{0, 0, canvas.TextWidth("Hello"), LineHeight()}));
    EXPECT_EQ(CalcTextRectWidth(canvas, "a&b"), canvas.TextWidth("a&b"));
    const QString twoLines = "short\nthe longer line";
    EXPECT_EQ(CalcTextRectHeight(canvas, twoLines), 2 * LineHeight());
    EXPECT_EQ(CalcTextHeight(canvas, twoLines), 2 * LineHeight());
    EXPECT_EQ(CalcTextRectWidth(canvas, twoLines), canvas.TextWidth("the longer line"));
    EXPECT_EQ(CalcTextRectWidth(canvas, "one two three four five six seven"),
              canvas.TextWidth("one two three four five six seven")); // no word wrap
    EXPECT_EQ(CalcTextRect(canvas, ""), TRect{});
}

TEST_F(TextMeasure, MeasureTextSizeIsTheExtentOfOneLineAndNothingForNoText)
{
    TSize size{7, 7};
    MeasureTextSize(canvas, "", size);
    EXPECT_EQ(size, (TSize{0, 0}));
    MeasureTextSize(canvas, "Wg", size);
    EXPECT_EQ(size, (TSize{canvas.TextWidth("Wg"), LineHeight()}));
    EXPECT_EQ(MeasureTextWidth(canvas, "Wg"), canvas.TextWidth("Wg"));
    EXPECT_EQ(MeasureTextWidth(canvas, ""), 0);
}

TEST_F(TextMeasure, TextExtentAbcGrowsByTheGlyphsThatLeanOutOfTheirCells)
{
    TSize size{9, 9};
    Integer overhang = 9;
    GetTextExtentABC(canvas, "", size, overhang);
    EXPECT_EQ(size, (TSize{0, 0}));
    EXPECT_EQ(overhang, 0);

    for (bool italic : {false, true}) {
        canvas.Font.SetStyle(italic ? TFontStyles{fsItalic} : TFontStyles{});
        for (const QString &text : {QString("Hf"), QString("fH"), QString("Vaf")}) {
            GetTextExtentABC(canvas, text, size, overhang);
            const Integer a = canvas.CharABCWidths(text.front()).abcA;
            const Integer c = canvas.CharABCWidths(text.back()).abcC;
            EXPECT_EQ(overhang, std::max(0, -a));
            EXPECT_EQ(size.cx, canvas.TextWidth(text) + std::max(0, -a) + std::max(0, -c));
            EXPECT_EQ(size.cy, LineHeight());
        }
    }
}

} // namespace
