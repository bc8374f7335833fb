// Laying out and drawing cuts, on a fixed-width device: a character is half as wide as its font is
// high; ascent and descent are three quarters and one quarter of the height. At the default 15 points
// (20 pixels) a character is 10 pixels wide, the ascent 15 and the descent 5.
#include "FixedWidthTextDevice.h"
#include "zorColorText.h"
#include "zorUtilsLib_Colors.h"
#include "zorVek_LibSpec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr TColor DefColor = 0x112233;
constexpr Integer DefPoints = 15;

struct Options {
    bool wordWrap = true;
    bool enabled = true;
    TTextEffect effect = teNone;
    TAlignment alignment = taLeftJustify;
    Integer addSize = 0;
    bool calcRect = false;
};

class Layout : public testing::Test {
protected:
    QImage FImage{4, 4, QImage::Format_ARGB32};
    TCanvas FCanvas{&FImage};
    FixedWidthDevice FDevice;

    TRect Draw(const QString &text, TRect r, Options o)
    {
        FDevice.draws.clear();
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
        cuts->SetDevice(&FDevice);
        cuts->DrawColorText(FCanvas, r, o.wordWrap, o.enabled, 0x808080, DefColor, QStringLiteral("Sans"), DefPoints,
                            {}, o.effect, 0x0000FF, 40, o.alignment, o.addSize, o.calcRect);
        return r;
    }
    TRect Draw(const QString &text, Integer width, Options o = {}) { return Draw(text, TRect{0, 0, width, 1000}, o); }

    // The drawn texts, one line of the result per line of the layout, cuts joined by "|".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        Integer lastBottom = -1;
        for (const Drawn &d : FDevice.draws) {
            const Integer lineKey = d.y + d.pixelHeight; // cuts of one line share a baseline, not a top
            if (lines.empty() || lineKey != lastBottom)
                lines.push_back(d.text.toStdString());
            else
                lines.back() += "|" + d.text.toStdString();
            lastBottom = lineKey;
        }
        return lines;
    }
};

TEST_F(Layout, WordWrapBreaksAtTheLastBlankThatFits)
{
    const struct {
        const char *text;
        Integer width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bbb ccc", 75, {"aaa bbb", "ccc"}},      // the first character that does not fit is a blank
        {"aaa bbb ccc", 55, {"aaa ", "bbb ", "ccc"}}, // the blank stays on its line
        {"aaa   bbb", 35, {"aaa", "bbb"}},            // a run of blanks at the break is dropped
        {"aaa bbb ccc", 1000, {"aaa bbb ccc"}},
        {"abcdefgh", 35, {"abc", "def", "gh"}}, // a word longer than the line is split
        {"abc", 5, {"a", "b", "c"}},            // at least one character per line
        {"abc", 0, {"a", "b", "c"}},
        {"aa bbbbbbbbbb", 45, {"aa ", "bbbb", "bbbb", "bb"}}, // no return to the blank of the line before
        {"xx abc[fred;def]ghi", 75, {"xx abc", "def|ghi"}},   // a piece inside a word moves with the rest of it
        {"ab[fred;cd]", 1000, {"ab|cd"}},
        {"one\r\ntwo", 1000, {"one", "two"}},
        {"abc def\r\nx", 35, {"abc", "def", "x"}}, // a wrap at the end of a line adds no empty line
        {"abcd\r\nx", 35, {"abc", "d", "x"}},
    };
    for (const auto &c : cases) {
        Draw(QString::fromUtf8(c.text), c.width);
        EXPECT_EQ(Lines(), c.lines) << c.text << " in " << c.width;
    }
}

TEST_F(Layout, WithoutWordWrapOnlyTheFirstLineIsDrawnUpToTheCharacterThatDoesNotFit)
{
    Draw(QStringLiteral("abcdef[fred;gh]\r\nnext"), 35, {.wordWrap = false});
    EXPECT_EQ(Lines(), std::vector<std::string>{"abcd"});
    Draw(QStringLiteral("ab[fred;cd]\r\nnext"), 1000, {.wordWrap = false});
    EXPECT_EQ(Lines(), std::vector<std::string>{"ab|cd"});
}

TEST_F(Layout, CutsOfMixedSizesShareOneBaseline)
{
    // 15 points is 20 pixels (ascent 15, descent 5); 30 points is 40 pixels (ascent 30, descent 10).
    for (const char *big : {"[f30;B]", "[f+15;B]", "[f*2;B]"}) {
        const QString text = QStringLiteral("a") + QString::fromUtf8(big) + QStringLiteral("c\r\nd");
        const TRect used = Draw(text, TRect{5, 7, 500, 1000}, {});
        ASSERT_EQ(FDevice.draws.size(), 4u) << big;
        const Drawn &a = FDevice.draws[0], &b = FDevice.draws[1], &c = FDevice.draws[2], &d = FDevice.draws[3];
        EXPECT_EQ(b.pixelHeight, 40) << big;
        EXPECT_EQ(a.y + 15, 7 + 30) << "baseline of the small cut, " << big;
        EXPECT_EQ(b.y + 30, 7 + 30) << "baseline of the big cut, " << big;
        EXPECT_EQ(c.y, a.y);
        EXPECT_EQ((std::vector<Integer>{a.x, b.x, c.x}), (std::vector<Integer>{5, 15, 35})) << big;
        EXPECT_EQ(d.y, 7 + 40) << "the next line starts below the larger ascent plus the larger descent";
        EXPECT_EQ(used, (TRect{5, 7, 500, 1000}));
    }
}

TEST_F(Layout, LinesAreAlignedByTheirWidth)
{
    const struct {
        TAlignment alignment;
        Integer first, second;
    } cases[] = {{taLeftJustify, 10, 10}, {taCenter, 50, 40}, {taRightJustify, 90, 70}};
    for (const auto &c : cases) {
        Draw(QStringLiteral("ab\r\nabcd"), TRect{10, 0, 110, 100}, {.alignment = c.alignment});
        ASSERT_EQ(FDevice.draws.size(), 2u);
        EXPECT_EQ(FDevice.draws[0].x, c.first) << c.alignment;
        EXPECT_EQ(FDevice.draws[1].x, c.second) << c.alignment;
    }
}

TEST_F(Layout, MeasuringReturnsTheUsedRectangle)
{
    const struct {
        const char *text;
        TRect in;
        Integer addSize;
        TRect out;
    } cases[] = {
        {"", {3, 4, 100, 100}, 0, {3, 4, 3, 4}},
        {"ab\r\nabcd", {0, 0, 100, 100}, 0, {0, 0, 40, 40}},
        {"ab\r\nabcd", {0, 0, 100, 100}, 2, {0, 0, 42, 40}},   // the added size widens every non-empty cut
        {"a\r\n\r\nb", {0, 0, 100, 100}, 0, {0, 0, 10, 60}},   // an empty line has its font's height
        {"a[f30;\r\n]b", {0, 0, 100, 100}, 0, {0, 0, 10, 40}}, // a break in a piece ends the line before it
        {"abcdefgh", {0, 0, 35, 100}, 0, {0, 0, 30, 60}},
        {"aaaaa", {10, 10, 0, 0}, 0, {10, 10, 60, 30}}, // Right and Bottom 0: up to 2048 pixels
    };
    for (const auto &c : cases) {
        const TRect r = Draw(QString::fromUtf8(c.text), c.in, {.addSize = c.addSize, .calcRect = true});
        EXPECT_EQ(r, c.out) << c.text;
        EXPECT_TRUE(FDevice.draws.empty()) << "measuring draws nothing";
    }
}

TEST_F(Layout, LinesStopAtTheBottom)
{
    Draw(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"), TRect{0, 0, 100, 50}, {});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "2", "3"})) << "the third line starts above the bottom";

    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("x\r\n");
    const TRect r = Draw(many, TRect{0, 0, 0, 0}, {.calcRect = true});
    EXPECT_EQ(r.Bottom, 2060) << "lines start while above 2048 pixels";
}

TEST_F(Layout, ColoursAndEffectsOfEachCut)
{
    const QString text = QStringLiteral("a[fred;b][fnosuchcolour;c]");
    Draw(text, 1000);
    ASSERT_EQ(FDevice.draws.size(), 3u);
    EXPECT_EQ(FDevice.draws[0].color, DefColor);
    EXPECT_EQ(FDevice.draws[1].color, clRed);
    EXPECT_EQ(FDevice.draws[2].color, DefColor) << "a cut without a colour keeps the default one";
    EXPECT_EQ(FDevice.draws[0].effect, teNone);

    Draw(text, 1000, {.effect = teShadow});
    ASSERT_EQ(FDevice.draws.size(), 3u);
    EXPECT_EQ(FDevice.draws[1].effect, teShadow);
    EXPECT_EQ(FDevice.draws[1].color, clRed) << "the text keeps its colour over the shadow";
    EXPECT_EQ(FDevice.draws[1].color1, 0x0000FFu);
    EXPECT_EQ(FDevice.draws[1].opaque, 40);

    Draw(text, 1000, {.effect = teCloud});
    EXPECT_EQ(FDevice.draws[1].effect, teCloud);
    EXPECT_EQ(FDevice.draws[1].color, 0x0000FFu) << "the halo colour";

    Draw(text, 1000, {.enabled = false, .effect = teCloud});
    for (const Drawn &d : FDevice.draws) {
        EXPECT_EQ(d.effect, teShadow) << "disabled text is embossed whatever the effect";
        EXPECT_EQ(d.color, OffsetColor(0x808080, -40));
        EXPECT_EQ(d.color1, OffsetColor(0x808080, 40));
        EXPECT_EQ(d.opaque, 100);
    }
}

TEST(ColorCutSize, EverySizeReachesTheFontWithinRange)
{
    const struct {
        TSizeChangeType type;
        Integer size;
        Integer defaultPoints;
        Integer height;
    } cases[] = {
        {sctFixed, 24, 10, -16},          // 12 points
        {sctPlus, 4, 10, -16},            // 10 + 2 points
        {sctPlus, -40, 10, -1},           // never below one point
        {sctMul, 15000, 8, -16},          // 1.5 x 8 points
        {sctFixed, 0, 10, -1},            // a zero size never reaches the font
        {sctFixed, 2147483647, 10, -666}, // at most 500 points
        {sctMul, 2147483647, 2147483647, -666},
        {sctPlus, 2147483647, 2147483647, -666},
    };
    QImage image(4, 4, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    for (const auto &c : cases) {
        TColorCuts cuts;
        cuts.FDefaultProp.Size = c.defaultPoints;
        TColorCut &cut = *static_cast<TColorCut *>(cuts.Add());
        cut.Prop.SizeType = c.type;
        cut.Prop.Size = c.size;
        cut.SetCanvasSizeProps(canvas);
        EXPECT_EQ(canvas.Font.Height(), c.height) << c.type << " " << c.size;
    }
}

TEST(ColorCutSize, NameAndStyleComeFromTheCutOverTheDefault)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    TColorCuts cuts;
    cuts.FDefaultProp = TCutTextProp{clDefault, QStringLiteral("Serif"), sctNone, 12, true, {fsItalic}};
    TColorCut &plain = *static_cast<TColorCut *>(cuts.Add());
    plain.SetCanvasSizeProps(canvas);
    EXPECT_EQ(canvas.Font.Name(), QStringLiteral("Serif"));
    EXPECT_EQ(canvas.Font.Style(), TFontStyles{fsItalic});
    EXPECT_EQ(canvas.Font.Size(), 12);
    TColorCut &own = *static_cast<TColorCut *>(cuts.Add());
    ParseCutProp(own.Prop, QStringLiteral("'Mono' B"));
    own.SetCanvasSizeProps(canvas);
    EXPECT_EQ(canvas.Font.Name(), QStringLiteral("Mono"));
    EXPECT_EQ(canvas.Font.Style(), TFontStyles{fsBold});
}

TEST(ColorTextWrappers, MeasureInTheCanvasFont)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    TSize size{7, 7};
    GetColorTextSize(QString(), canvas, size);
    EXPECT_EQ(size, (TSize{0, 0}));

    GetColorTextSize(QStringLiteral("ab"), canvas, size);
    EXPECT_EQ(size.cx, canvas.TextWidth(QStringLiteral("ab")));
    EXPECT_EQ(size.cy, canvas.Font.Metrics().tmHeight);

    const TFont font = canvas.Font;
    TRect r{0, 0, 0, 0};
    CalcColorTextRect(QStringLiteral("ab\r\n[f*2;ab]"), canvas, true, r);
    EXPECT_EQ(r.Left, 0);
    EXPECT_GT(r.Right, size.cx) << "the doubled line is the wider one";
    EXPECT_GT(r.Bottom, 2 * size.cy);
    canvas.Font = font;

    // Drawing puts pixels of the default colour on the image.
    QImage big(200, 40, QImage::Format_ARGB32);
    big.fill(Qt::white);
    TCanvas bigCanvas(&big);
    TRect area{0, 0, 200, 40};
    DrawColorTextSimple(QStringLiteral("[fB;HHHH]"), bigCanvas, area, false, clBlack, false);
    bool dark = false;
    for (int y = 0; y < big.height() && !dark; ++y)
        for (int x = 0; x < big.width() && !dark; ++x)
            dark = qGray(big.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

// Draws with the form font and records where each cut's text starts and where its drawn text ends.
class PlacingDevice : public TTextDevice {
public:
    struct Placed {
        QString text;
        Integer start = 0, end = 0, baseline = 0;
        Integer inkEnd = 0; // the end without trailing blanks
    };
    mutable std::vector<Placed> placed;

    void TextOut(TCanvas &c, Integer X, Integer Y, const QString &Text) const override
    {
        TTextDevice::TextOut(c, X, Y, Text);
        QString ink = Text;
        while (!ink.isEmpty() && ink.back().unicode() <= 32)
            ink.chop(1);
        placed.push_back({Text, X, c.PenPos().X, Y + c.Font.Metrics().tmAscent, X + c.TextWidth(ink)});
    }
};

TEST(FormFontLayout, EachCutStartsWhereTheTextBeforeItEnds)
{
    RegisterFormFont();
    const struct {
        const char *text;
        Integer width;
        TAlignment alignment;
        size_t lines;
    } cases[] = {
        {"To start one more copy of the program (with the current settings) ([fB;F5])", 1000, taLeftJustify, 1},
        {"To start one more copy of the program (with the current settings) ([fB;F5])", 150, taLeftJustify, 3},
        {"Time: [fB;unlimited] [f$0000FF;(press F5)] left[fI;, then] [f+2 B;threads]", 1000, taCenter, 1},
        {"Time: [fB;unlimited] [f$0000FF;(press F5)] left[fI;, then] [f+2 B;threads]", 120, taRightJustify, 2},
    };
    QImage image(1000, 200, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    const TFont font = canvas.Font;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in " << c.width);
        PlacingDevice device;
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(QString::fromUtf8(c.text));
        cuts->SetDevice(&device);
        TRect r{0, 0, c.width, 200};
        cuts->DrawColorText(canvas, r, true, true, clBlack, clBlack, font.Name(), font.Size(), font.Style(), teNone,
                            clBlack, 0, c.alignment, 0, false);
        size_t lines = device.placed.empty() ? 0 : 1;
        for (size_t i = 1; i < device.placed.size(); ++i) {
            const PlacingDevice::Placed &before = device.placed[i - 1], &cut = device.placed[i];
            if (cut.baseline != before.baseline) {
                ++lines;
                continue;
            }
            EXPECT_EQ(cut.start, before.end)
                << "between \"" << before.text.toStdString() << "\" and \"" << cut.text.toStdString() << '"';
        }
        EXPECT_EQ(lines, c.lines);

        // The measured rectangle is as wide as the line's text drawn (a wrapped line counts up to the
        // character that did not fit, so it may be wider).
        Integer widest = 0, lineStart = 0;
        for (size_t i = 0; i < device.placed.size(); ++i) {
            if (i == 0 || device.placed[i].baseline != device.placed[i - 1].baseline)
                lineStart = device.placed[i].start;
            widest = std::max(widest, device.placed[i].inkEnd - lineStart);
        }
        canvas.Font = font;
        TRect measured{0, 0, c.width, 200};
        CalcColorTextRect(QString::fromUtf8(c.text), canvas, true, measured);
        if (c.lines == 1) {
            EXPECT_EQ(measured.Width(), widest);
        } else {
            EXPECT_GE(measured.Width(), widest);
        }
    }
}

// The rightmost column with dark ink, -1 for none.
int RightmostInk(const QImage &image)
{
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right + 1; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                right = x;
    return right;
}

TEST(FormFontLayout, TextSplitIntoCutsOfOneFontEndsWhereTheWholeTextEnds)
{
    RegisterFormFont();
    const QString text = QStringLiteral("To start one more copy of the program (with the current settings) (F5)");
    QImage whole(400, 24, QImage::Format_ARGB32);
    whole.fill(Qt::white);
    TCanvas wholeCanvas(&whole);
    wholeCanvas.Brush.Style = bsClear;
    wholeCanvas.TextOut(2, 2, text);
    const int end = RightmostInk(whole);
    ASSERT_GT(end, 300);
    // Glyphs sit at fractional places in a whole run, so a cut can start up to half a pixel off them.
    for (qsizetype at = 1; at < text.size(); ++at) {
        QString before = text.left(at), after = text.mid(at);
        EscapeColorText(before);
        EscapeColorText(after);
        QImage split(400, 24, QImage::Format_ARGB32);
        split.fill(Qt::white);
        TCanvas splitCanvas(&split);
        TRect r{2, 2, 400, 24};
        DrawColorTextSimple(before + "[f;" + after + "]", splitCanvas, r, false, clBlack, false);
        EXPECT_NEAR(RightmostInk(split), end, 1) << "split before " << at;
    }
}

// Random mark-up in random widths: layout always ends, and with word wrap every character other than
// the blanks a line broke at is drawn exactly once.
TEST_F(Layout, RandomMarkupDrawsEveryCharacterOnce)
{
    std::mt19937 random(99);
    const char *const parts[] = {"[f;", "[f30;", "[f+3 B;",  "[f*0.5;", "[f0;", "]",    " ",
                                 "  ",  "\r\n",  "\n",       "a",       "bb",   "word", "longerwordthanmost",
                                 "^]",  "^[",    "[fred;x]", "\t"};
    for (int round = 0; round < 1500; ++round) {
        QString text;
        for (int i = int(random() % 14); i > 0; --i)
            text += QString::fromUtf8(parts[random() % std::size(parts)]);
        const Integer width = Integer(random() % 120);
        Draw(text, TRect{0, 0, width, 1000000}, {});
        const std::unique_ptr<TColorCuts> cuts = ParseColorText(text);
        QString all, drawn;
        for (Integer i = 0; i < cuts->Count(); ++i)
            all += cuts->GetItem(i)->TextCut;
        for (const Drawn &d : FDevice.draws)
            drawn += d.text;
        const auto visible = [](QString s) {
            s.removeIf([](QChar c) { return c.unicode() <= 32; });
            return s;
        };
        ASSERT_EQ(visible(drawn).toStdString(), visible(all).toStdString()) << qPrintable(text) << " in " << width;
        ASSERT_LE(Lines().size(), size_t(all.size() + cuts->Count() + 1)) << qPrintable(text);

        // Measuring in any rectangle, also an inverted one, ends and uses no more than it was given.
        const TRect in{Integer(random() % 50), 0, Integer(random() % 150) - 20, Integer(random() % 300)};
        const TRect used = Draw(text, in,
                                {.wordWrap = random() % 2 == 0,
                                 .alignment = TAlignment(random() % 3),
                                 .addSize = Integer(random() % 3),
                                 .calcRect = true});
        ASSERT_TRUE(FDevice.draws.empty());
        ASSERT_GE(used.Right, used.Left);
        ASSERT_GE(used.Bottom, used.Top);
        const Integer bottom = in.Bottom == 0 ? 2048 : in.Bottom;
        ASSERT_LE(used.Bottom, bottom + 40) << "the last line starts above the bottom; " << qPrintable(text);
    }
}

} // namespace
