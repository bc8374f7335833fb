/*
 * Checks the platform text layer against Qt's own measuring and drawing. TFont turns heights and
 * point sizes into a QFont and its metrics, shares that resolution per thread, and draws texts;
 * TCanvas measures and places text with TextOut, and DrawTextW lays out lines under Win32-style
 * DT_ flags. Most canvas tests use the TextCanvas fixture, a white 120 by 60 image with black ink,
 * and read results back through InkBox, the bounding box of changed or matching pixels. FormFamily
 * registers the form font once per process and is called before font-dependent checks. A sheet
 * drawn from TextPictureCases is compared pixel by pixel with a reference PNG, and a child process
 * repeats that after measuring fonts before registration.
 */
#include "ChildTests.h"
#include "Graphics.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// White, matching the colour every image is filled with, so InkBox with its default background
// finds only what was drawn.
constexpr TColor Blank = 0xFFFFFF;
// Black ink: the prefix test looks for exactly this colour on the underline row.
constexpr TColor TextInk = 0x000000;
// Brush colour for opaque cells; it differs from both white and the ink, so a filled cell can be
// told apart from glyphs.
constexpr TColor Back = 0x40A0E0;

// Returns the family that registering the form font produced. The function-local static runs
// RegisterFormFont only on the first call, so later calls cost nothing and every test sees the
// same family.
const QString &FormFamily()
{
    static const QString family = RegisterFormFont();
    return family;
}

// The extent of the pixels that differ from the background (or that have the colour), or an empty rectangle.
TRect InkBox(const TCanvas &c, TColor background = Blank, bool having = false)
{
    // The box starts inverted so the first matching pixel sets all four edges: a single match at
    // (3, 4) gives {3, 4, 4, 5}.
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < c.Image().height(); ++y)
        for (int x = 0; x < c.Image().width(); ++x)
            if ((c.Pixels(x, y) == background) == having) {
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                       std::max(box.Bottom, y + 1)};
            }
    // Left still at INT32_MAX means no pixel matched, and the empty default TRect is returned
    // instead of the inverted box.
    return box.Left == INT32_MAX ? TRect{} : box;
}

// Fixture for canvas tests: each test gets its own white image and a canvas drawing on it with
// black ink.
class TextCanvas : public testing::Test {
protected:
    // Registers the form font once before any fixture builds its canvas, so the first test's font
    // is not resolved without it.
    static void SetUpTestSuite() { FormFamily(); }
    // image is declared before canvas, so it is constructed first and the canvas receives a
    // pointer to a live image.
    TextCanvas() : image(120, 60, QImage::Format_ARGB32), canvas(&image)
    {
        image.fill(Qt::white);
        canvas.Font.SetColor(TextInk);
    }
    // One line of text is one cell, tmHeight pixels; line counts from DrawTextW are checked as
    // multiples of this.
    Integer LineHeight() const { return canvas.Font.Metrics().tmHeight; }
    // Adds DT_CALCRECT so DrawTextW measures instead of drawing and writes the measured rectangle
    // into the copy r, which is returned; the default starts it at the origin with zero size.
    TRect Calc(const QString &text, UINT flags, TRect r = {0, 0, 0, 0})
    {
        DrawTextW(canvas, text, r, flags | DT_CALCRECT);
        return r;
    }
    QImage image;
    TCanvas canvas;
};

// Pixel heights and point sizes convert at 96 pixels per inch, three quarters of a point per
// pixel, rounded.
TEST(Font, HeightAndPointSizeConvertAtNinetySixPixelsPerInch)
{
    struct Case {
        Integer height, points;
    };
    // Worked cases: height -11 is 8.25 points, rounded to 8, and 8 points is 10.67 pixels, rounded
    // back to -11; -13 is 9.75, rounded to 10, and 10 points is 13.33, giving -13.
    for (const Case c : {Case{-11, 8}, Case{-13, 10}, Case{-16, 12}, Case{-12, 9}, Case{-32, 24}}) {
        TFont f;
        f.SetHeight(c.height);
        EXPECT_EQ(f.Size(), c.points) << c.height;
        f.SetSize(c.points);
        EXPECT_EQ(f.Height(), c.height) << c.points;
    }
    // A default-constructed font is the form font at its form height.
    const TFont form;
    EXPECT_EQ(form.Name(), FormFontName);
    EXPECT_EQ(form.Height(), FormFontHeight);
}

TEST(Font, NegativeHeightsAreTheCharacterHeightAndPositiveOnesTheCell)
{
    // Registers the form font before metrics are read, since these checks hold for the registered
    // face.
    FormFamily();
    Integer previous = 0;
    // Negative heights give the character height; the cell is at least that tall, and the
    // difference is the internal leading.
    for (Integer h : {-8, -11, -16, -24, -40}) {
        TFont f;
        f.SetHeight(h);
        const TTextMetric &m = f.Metrics();
        EXPECT_EQ(f.QtFont().pixelSize(), -h);
        EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
        EXPECT_GE(m.tmHeight, -h);
        // Internal leading is the cell minus the character height: if -8 gave a cell of 10, the
        // leading would be 10 + (-8) = 2.
        EXPECT_EQ(m.tmInternalLeading, m.tmHeight + h);
        // Cells grow strictly with each larger character height in the list.
        EXPECT_GT(m.tmHeight, previous);
        EXPECT_GT(m.tmAveCharWidth, 0);
        previous = m.tmHeight;
    }
    // A positive height is the whole cell, so the Qt pixel size chosen to fit it is at most that
    // height.
    for (Integer h : {10, 13, 20, 33}) {
        TFont f;
        f.SetHeight(h);
        EXPECT_EQ(f.Metrics().tmHeight, h);
        EXPECT_LE(f.QtFont().pixelSize(), h);
    }
}

TEST(Font, ChangesReachTheQtFontAndCopiesStayApart)
{
    TFont f;
    // Style flags must reach the QFont as bold and underline, with the unset italic left off.
    f.SetStyle({fsBold, fsUnderline});
    EXPECT_TRUE(f.QtFont().bold());
    EXPECT_TRUE(f.QtFont().underline());
    EXPECT_FALSE(f.QtFont().italic());
    // A copy is changed in height and style; the original must keep its own pixel size of 11 and
    // its bold underline.
    TFont copy = f;
    copy.SetHeight(-20);
    copy.SetStyle({fsItalic, fsStrikeOut});
    EXPECT_EQ(f.QtFont().pixelSize(), 11);
    EXPECT_EQ(copy.QtFont().pixelSize(), 20);
    EXPECT_TRUE(copy.QtFont().italic());
    EXPECT_TRUE(copy.QtFont().strikeOut());
    // Setting styles replaces them, so the copy's bold is gone after setting italic and
    // strike-out.
    EXPECT_FALSE(copy.QtFont().bold());
    EXPECT_FALSE(f == copy);
    // Assign makes the copy equal again, which operator== reports.
    copy.Assign(f);
    EXPECT_TRUE(f == copy);
}

// Hosts leave font records empty to mean "as it is" (the ribbon's tool font, a caption's font); fontconfig would
// answer an empty family with any face at all, often a serif one.
TEST(Font, AnEmptyNameKeepsTheFontsOwn)
{
    TFont f;
    // A null name is ignored and the default form font is kept.
    f.SetName(QString());
    EXPECT_EQ(f.Name(), FormFontName);
    EXPECT_EQ(QFontInfo(f.QtFont()).family(), QFontInfo(TFont().QtFont()).family());
    // A real name is taken, and an empty one afterwards leaves it in place; fixedPitch shows the
    // monospace face really resolved.
    f.SetName("DejaVu Sans Mono");
    f.SetName("");
    EXPECT_EQ(f.Name(), "DejaVu Sans Mono");
    EXPECT_TRUE(QFontInfo(f.QtFont()).fixedPitch());
}

// A control paints on a new canvas each time: on the application's thread its font is resolved (and its texts
// measured) once per name, height and styles, and a font that differs in any of them is its own.
TEST(Font, FontsOfOneNameHeightAndStylesShareTheirResolutionOnTheApplicationThread)
{
    // Reference font whose resolution each case compares against by address.
    TFont base;
    base.SetHeight(-13);
    base.SetStyle({fsItalic});
    // Each case changes one property of an otherwise identical font; shared says whether the same
    // resolved QFont object is expected.
    const struct {
        const char *change;
        std::function<void(TFont &)> apply;
        bool shared;
    } cases[] = {
        {"none", [](TFont &) {}, true},
        {"colour", [](TFont &f) { f.SetColor(clRed); }, true},
        {"height", [](TFont &f) { f.SetHeight(-14); }, false},
        {"cell height", [](TFont &f) { f.SetHeight(13); }, false},
        {"style",
         [](TFont &f) {
             f.SetStyle({fsItalic, fsBold});
         },
         false},
        {"name", [](TFont &f) { f.SetName(QStringLiteral("DejaVu Sans")); }, false},
    };
    for (const auto &c : cases) {
        TFont f;
        f.SetHeight(-13);
        f.SetStyle({fsItalic});
        c.apply(f);
        // Comparing addresses, not values, proves the very same resolved QFont is handed out
        // rather than an equal one.
        EXPECT_EQ(&f.QtFont() == &base.QtFont(), c.shared) << c.change;
        if (f.Height() < 0) {
            EXPECT_EQ(f.QtFont().pixelSize(), -f.Height()) << c.change;
        }
        EXPECT_EQ(f.QtFont().bold(), f.Style().Contains(fsBold)) << c.change;
        // A copy of the font reports the same cell height as the font it came from.
        EXPECT_EQ(f.Metrics().tmHeight, TFont(f).Metrics().tmHeight) << c.change;
    }
    // Another thread resolves its fonts for itself.
    const QFont *const onApplicationThread = &base.QtFont();
    bool sharedElsewhere = true;
    int elsewhereSize = 0;
    // join waits for the thread, so both captured results are written before they are checked.
    std::thread([&] {
        TFont f;
        f.SetHeight(-13);
        f.SetStyle({fsItalic});
        sharedElsewhere = &f.QtFont() == onApplicationThread;
        elsewhereSize = f.QtFont().pixelSize();
    }).join();
    EXPECT_FALSE(sharedElsewhere);
    // The other thread's font still resolves to the same pixel size, only as its own object.
    EXPECT_EQ(elsewhereSize, 13);
}

// A font keeps the glyphs of the texts it draws again; drawn from them, or from Qt's drawText the first time and
// where it does not keep them (underlines, strike-outs, separators and format characters, another thread), each text
// looks as Qt's drawText draws it.
TEST(Font, TextsDrawnFromKeptGlyphsLookAsQtDrawsThem)
{
    FormFamily();
    // Texts cover ligatures, runs of blanks, tabs, combining marks, right-to-left and mixed
    // scripts, CJK, line and paragraph separators, control and format characters, a lone surrogate
    // half and an empty string.
    const QString texts[] = {
        QStringLiteral("Tool 12"),
        QString::fromUtf8("Größe – ÄÖÜ €"),
        QStringLiteral("office flights"),
        QStringLiteral("  two  blanks "),
        QStringLiteral("a\tb"),
        QString::fromUtf8("e\u0301a\u0308 combined"),
        QString::fromUtf8("שלום עולם, abc 123"),
        QString::fromUtf8("Mixed שלום 123 مرحبا"),
        QString::fromUtf8("日本語のテキスト"),
        QStringLiteral("line\nfeed"),
        QStringLiteral("carriage\rreturn"),
        QStringLiteral("form\ffeed, \x01 and \x1f"),
        QStringLiteral("line\u2028and paragraph\u2029separators"),
        QString::fromUtf16(u"object\ufffc, soft\u00adhyphen, zero\u200bwidth, \u200fmarks\u202e, lone \xd800 half"),
        QString()};
    const struct {
        QString name;
        Integer height;
        TFontStyles style;
    } fonts[] = {
        {FormFontName, FormFontHeight, {}},
        {FormFontName, 14, {fsBold}},
        {FormFontName, -9, {fsItalic}},
        {QStringLiteral("DejaVu Sans"), -13, {fsBold, fsItalic}},
        {FormFontName, FormFontHeight, {fsUnderline}},
        {FormFontName, FormFontHeight, {fsStrikeOut}},
    };
    // A coloured background, not white, so antialiased edges are compared against a non-trivial
    // backdrop.
    const auto sheet = [] {
        QImage image(260, 30, QImage::Format_ARGB32);
        image.fill(QColor(0xE0, 0xA0, 0x40));
        return image;
    };
    for (const auto &f : fonts)
        for (const QString &text : texts) {
            TFont font;
            font.SetName(f.name);
            font.SetHeight(f.height);
            font.SetStyle(f.style);
            // Reference: Qt's drawText with the font's QFont at baseline point (4, 20), on a
            // painter of its own.
            QImage expected = sheet();
            {
                QPainter painter(&expected);
                painter.setFont(font.QtFont());
                painter.drawText(QPoint(4, 20), text);
            }
            // Draws the same text through TFont::DrawText with the given font on a fresh sheet.
            const auto drawn = [&](const TFont &by) {
                QImage image = sheet();
                QPainter painter(&image);
                painter.setFont(by.QtFont());
                by.DrawText(painter, QPoint(4, 20), text);
                return image;
            };
            const std::string what = f.name.toStdString() + " " + std::to_string(f.height) + " " +
                                     std::to_string(f.style.Bits()) + " '" + text.toStdString() + "'";
            // The same text is drawn three times with one font; each draw must equal Qt's picture,
            // whichever path the font takes the first time and later.
            EXPECT_TRUE(drawn(font) == expected) << "first, " << what;
            EXPECT_TRUE(drawn(font) == expected) << "shaped, " << what;
            EXPECT_TRUE(drawn(font) == expected) << "kept, " << what;
            QImage elsewhere;
            // The picture drawn on another thread must also match; join precedes the comparison so
            // elsewhere is filled.
            std::thread([&] { elsewhere = drawn(font); }).join();
            EXPECT_TRUE(elsewhere == expected) << "on another thread, " << what;
        }
}

TEST(Font, FormFontIsTheShippedTahomaWithItsWindowsMetrics)
{
    // Skipped where the form font file is absent, since the metrics checked belong to that face.
    if (!QFileInfo::exists(FormFontFile))
        GTEST_SKIP() << "no form font file on this machine";
    ASSERT_EQ(FormFamily(), FormFontName);
    const TFont form;
    EXPECT_EQ(QFontInfo(form.QtFont()).family(), FormFontName);
    // A cell of 13 pixels with an 11-pixel ascent.
    EXPECT_EQ(form.Metrics().tmHeight, 13);
    EXPECT_EQ(form.Metrics().tmAscent, 11);
    // A 1 by 1 image is enough: TextWidth only measures.
    QImage image(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    // The layouts were made for these widths (their labels are 178 and 296 pixels wide).
    EXPECT_NEAR(canvas.TextWidth("Pause before starting stressing:"), 153, 3);
    EXPECT_NEAR(canvas.TextWidth("7 - TIME CRITICAL !!! Attention! Maybe hard to stop !!!"), 269, 3);
}

TEST(Font, MissingFormFontFileFallsBackToAnInstalledSans)
{
    // A missing file must still yield a usable, non-empty family.
    const QString family = RegisterFormFont("/nonexistent/tahoma.ttf");
    EXPECT_FALSE(family.isEmpty());
    // The family is either installed in Qt's font database or the form font name itself.
    EXPECT_TRUE(QFontDatabase::families().contains(family) || family == FormFontName);
}

TEST_F(TextCanvas, ExtentsAddUpAndEveryTextIsOneCellHigh)
{
    // The empty text has no width but still one cell of height.
    EXPECT_EQ(canvas.TextExtent(""), (TSize{0, LineHeight()}));
    EXPECT_EQ(canvas.TextHeight("Wg"), LineHeight());
    // Widths of parts may differ from the whole by one pixel of rounding, not more.
    EXPECT_NEAR(canvas.TextWidth("ab"), canvas.TextWidth("a") + canvas.TextWidth("b"), 1);
    EXPECT_GT(canvas.TextWidth("abc"), canvas.TextWidth("ab"));
    const Integer regular = canvas.TextWidth("Bold text");
    canvas.Font.SetStyle({fsBold});
    // Bold text is at least as wide as regular text.
    EXPECT_GE(canvas.TextWidth("Bold text"), regular);
    // For each character, including one that overhangs and a blank, the A, B and C widths add up
    // to its own width.
    for (QChar c : QStringLiteral("fHW1 .")) {
        const TABC abc = canvas.CharABCWidths(c);
        EXPECT_EQ(abc.abcA + abc.abcB + abc.abcC, canvas.TextWidth(QString(c))) << int(c.unicode());
    }
}

// The widths the font remembers are those Qt measures, for short and long texts, before and after the memory
// of widths has filled and started again, and for each style apart.
TEST_F(TextCanvas, RememberedWidthsAreTheFontsOwnMeasure)
{
    // Texts include the empty one, long runs, non-Latin letters and a tab, plus 3000 distinct ones
    // added below.
    QStringList texts = {"", "x", "Caption 12", QString::fromUtf8("Größe – ÄÖÜ €"), QString(300, 'w'), "a\tb"};
    for (int i = 0; i < 3000; ++i)
        texts << QStringLiteral("Tool number %1").arg(i);
    for (const TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}})
        for (int pass = 0; pass < 2; ++pass) {
            canvas.Font.SetStyle(style);
            for (const QString &t : texts) {
                // ASSERT stops at the first mismatch instead of reporting up to thousands of
                // failures.
                ASSERT_EQ(canvas.Font.TextWidth(t), canvas.Font.QtMetrics().horizontalAdvance(t)) << t.toStdString();
                // The fractional advance must match QFontMetricsF exactly, not just the rounded
                // width.
                ASSERT_EQ(canvas.Font.TextAdvance(t), QFontMetricsF(canvas.Font.QtFont()).horizontalAdvance(t));
            }
        }
}

TEST_F(TextCanvas, TextOutPutsTheTopOfTheCellAtYAndTheBaselineBelowTheAscent)
{
    // Default opaque mode: the whole cell is filled with this brush colour, so InkBox finds the
    // cell, not the glyph.
    canvas.Brush.Color = Back;
    canvas.TextOut(5, 7, "H");
    const TRect cell = InkBox(canvas);
    // The cell runs from (5, 7) for the text's width and one line height.
    EXPECT_EQ(cell, (TRect{5, 7, 5 + canvas.TextWidth("H"), 7 + LineHeight()}));
    EXPECT_EQ(canvas.Pixels(5, 7), Back); // the top row of the cell is background: the glyph starts lower
    // The pen ends at the right edge of the text on the same y as the text's top.
    EXPECT_EQ(canvas.PenPos(), (TPoint{5 + canvas.TextWidth("H"), 7}));

    image.fill(Qt::white);
    // With a clear brush only the glyph's ink remains, so InkBox finds the glyph itself.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(5, 7, "H");
    const TRect glyph = InkBox(canvas);
    EXPECT_GE(glyph.Top, 7);
    EXPECT_EQ(glyph.Bottom, 7 + canvas.Font.Metrics().tmAscent); // "H" stands on the baseline
    // The glyph is more than half a cell tall, so a blank or misplaced draw is caught.
    EXPECT_GT(glyph.Bottom - glyph.Top, LineHeight() / 2);
}

// The pen stands after the text in the font the text was written in, whatever the canvas does before it is read.
TEST_F(TextCanvas, ThePenStandsAfterTheTextInItsOwnFont)
{
    const QString text = QStringLiteral("Wide words");
    TFont big;
    big.SetHeight(-20);
    // Widths of the text in the canvas font and in a 20-pixel font; they must differ for the cases
    // to tell the fonts apart.
    const Integer small = canvas.TextWidth(text), wide = big.TextWidth(text);
    ASSERT_NE(small, wide);
    const struct {
        const char *name;
        std::function<void(TCanvas &)> after;
        TPoint pen;
    } cases[] = {
        {"read at once", [](TCanvas &) {}, {4 + small, 9}},
        {"font changed", [&](TCanvas &c) { c.Font = big; }, {4 + small, 9}},
        {"line drawn on", [](TCanvas &c) { c.LineTo(90, 9); }, {90, 9}},
        {"moved", [](TCanvas &c) { c.MoveTo(1, 2); }, {1, 2}},
        {"text again",
         [&](TCanvas &c) {
             c.Font = big;
             c.TextOut(0, 0, text);
         },
         {wide, 0}},
    };
    for (const bool transparent : {true, false})
        for (const auto &c : cases) {
            // A fresh canvas per case, on the same image, so no pen or font carries over from the
            // case before.
            TCanvas fresh(&image);
            fresh.Font.SetColor(TextInk);
            // Each case runs in both background modes; the pen must not depend on whether the cell
            // was filled.
            fresh.SetBkMode(transparent ? TRANSPARENT : OPAQUE);
            fresh.TextOut(4, 9, text);
            c.after(fresh);
            EXPECT_EQ(fresh.PenPos(), c.pen) << c.name << (transparent ? ", transparent" : ", opaque");
        }
}

TEST_F(TextCanvas, BackgroundModeTransparentKeepsTheCellFromBeingFilled)
{
    canvas.Brush.Color = Back;
    // SetBkMode returns the previous mode; a new canvas starts opaque.
    EXPECT_EQ(SetBkMode(canvas, TRANSPARENT), OPAQUE);
    canvas.TextOut(5, 7, "H");
    // The top-left pixel of the cell stays white because the glyph starts below the cell's top
    // row, as shown in the TextOut test.
    EXPECT_EQ(canvas.Pixels(5, 7), Blank);
    EXPECT_EQ(SetBkMode(canvas, OPAQUE), TRANSPARENT);
    // The second text is 20 pixels lower, so its cell does not overlap the first.
    canvas.TextOut(5, 27, "H");
    EXPECT_EQ(canvas.Pixels(5, 27), Back);
}

// Texts drawn one after another on the same pixels share a painter kept for them. Each looks as one drawn with a
// painter of its own, as the canvas drew every text before: also once the bitmap was resized or given another
// image, in other fonts and colours, and on a new image of the same size where a freed one was. A copy of the
// image taken between texts keeps the picture it had.
TEST(CanvasTexts, TextsDrawnOneAfterAnotherLookAsEachDrawnWithAPainterOfItsOwn)
{
    FormFamily();
    // Reference drawing: a new QPainter per text with the canvas font and colour, at the baseline
    // y plus the ascent.
    const auto ownPainter = [](TCanvas &c, Integer x, Integer y, const QString &text) {
        QPainter painter(&c.Image());
        painter.setFont(c.Font.QtFont());
        painter.setPen(ColorToQColor(c.Font.Color()));
        c.Font.DrawText(painter, QPoint(x, y + c.Font.Metrics().tmAscent), text);
    };
    // Two equal bitmaps: one written through TextOut, one through the reference painter, compared
    // after every text.
    TBitmap drawn(150, 60), expected(150, 60);
    // Applies the same canvas change to both bitmaps so they stay in step.
    const auto both = [&](const std::function<void(TCanvas &)> &change) {
        change(drawn.Canvas());
        change(expected.Canvas());
    };
    both([](TCanvas &c) {
        c.SetBkMode(TRANSPARENT);
        c.Font.SetColor(TextInk);
    });
    // n counts texts across all calls, so positions and texts keep varying.
    int n = 0;
    const auto texts = [&](int count) {
        for (int i = 0; i < count; ++i, ++n) {
            // When n is a multiple of 3 the text is "Tool 7", so one text recurs; otherwise it is
            // "Tool n", e.g. n = 4 gives "Tool 4".
            const QString text = QStringLiteral("Tool %1").arg(n % 3 ? n : 7);
            // Positions cycle through 9 columns and 8 rows: n = 10 draws at x = 3 + 11 = 14, y = 2
            // + 5 * 2 = 12.
            drawn.Canvas().TextOut(3 + 11 * (n % 9), 2 + 5 * (n % 8), text);
            ownPainter(expected.Canvas(), 3 + 11 * (n % 9), 2 + 5 * (n % 8), text);
            // ASSERT inside the lambda returns from the lambda only; the test then goes on with
            // later rounds.
            ASSERT_TRUE(drawn.Image() == expected.Image()) << "text " << n;
        }
    };
    texts(5);
    // copy shares the bitmap's pixels under Qt's implicit sharing, while copyAsItWas is a deep
    // copy made at the same moment.
    const QImage copy = drawn.Image(), copyAsItWas = copy.copy();
    texts(3);
    // Texts drawn after the copy must not appear in it, so drawing must have detached from the
    // shared pixels.
    EXPECT_TRUE(copy == copyAsItWas);
    both([](TCanvas &c) { c.Font.SetStyle({fsBold}); });
    texts(3);
    both([](TCanvas &c) {
        c.Font.SetColor(0x2040C0);
        c.Font.SetHeight(-15);
    });
    texts(3);
    // Resizing changes the image, and texts after it must still match the reference.
    drawn.SetSize(170, 70);
    expected.SetSize(170, 70);
    texts(4);
    QImage other(170, 70, QImage::Format_ARGB32);
    other.fill(Back);
    // Assigning another image, filled with Back, replaces what both bitmaps draw on.
    drawn.Assign(other);
    expected.Assign(other);
    texts(4);
    // Each round allocates a new image of the same size right after the last one was freed.
    for (int round = 0; round < 3; ++round) {
        auto freed = std::make_unique<QImage>(90, 30, QImage::Format_ARGB32),
             mirror = std::make_unique<QImage>(90, 30, QImage::Format_ARGB32);
        freed->fill(Qt::white);
        mirror->fill(Qt::white);
        TCanvas on(freed.get()), off(mirror.get());
        for (TCanvas *c : {&on, &off}) {
            c->SetBkMode(TRANSPARENT);
            c->Font.SetColor(TextInk);
        }
        for (int i = 0; i < 4; ++i) {
            // Four texts per round along a diagonal, each with the round number, compared against
            // painters of their own.
            on.TextOut(2 + 9 * i, 4 + 3 * i, QStringLiteral("Round %1").arg(round));
            ownPainter(off, 2 + 9 * i, 4 + 3 * i, QStringLiteral("Round %1").arg(round));
        }
        EXPECT_TRUE(*freed == *mirror) << "round " << round;
        freed.reset(); // before its canvas: nothing reads or writes its pixels any more
    }
}

TEST_F(TextCanvas, CalcRectMeasuresLinesFromTheRectanglesTopLeft)
{
    // Each case gives the text, the flags, the number of lines and the widest line as it appears
    // after prefix handling.
    struct Case {
        QString text;
        UINT flags;
        int lines;
        QString widest;
    };
    // CR LF breaks once, a lone CR also breaks, a trailing LF adds no line, empty text has no
    // lines, DT_SINGLELINE joins the lines, and prefix ampersands vanish: "&&" becomes "&" and a
    // trailing "&" is dropped, unless DT_NOPREFIX.
    const Case cases[] = {
        {"Hello", 0, 1, "Hello"}, {"a\nwide line", 0, 2, "wide line"},
        {"aa\r\nb", 0, 2, "aa"},  {"three\rtwo", 0, 2, "three"},
        {"last\n", 0, 1, "last"}, {"\n\nxyz", 0, 3, "xyz"},
        {"", 0, 0, ""},           {"a\nb", DT_SINGLELINE, 1, "ab"},
        {"&File", 0, 1, "File"},  {"A&&B", 0, 1, "A&B"},
        {"x&", 0, 1, "x"},        {"&File", DT_NOPREFIX, 1, "&File"},
    };
    for (const Case &c : cases) {
        // The rectangle starts at (10, 20) with no size; measuring must keep the top-left and grow
        // right and bottom.
        const TRect r = Calc(c.text, c.flags, {10, 20, 10, 20});
        EXPECT_EQ(r.Left, 10) << c.text.toStdString();
        EXPECT_EQ(r.Top, 20) << c.text.toStdString();
        EXPECT_EQ(r.Bottom - r.Top, c.lines * LineHeight()) << c.text.toStdString();
        EXPECT_EQ(r.Right - r.Left, c.widest.isEmpty() ? 0 : canvas.TextWidth(c.widest)) << c.text.toStdString();
    }
    TRect r{0, 0, 0, 0};
    // DrawTextW returns the height of the text, here three cells.
    EXPECT_EQ(DrawTextW(canvas, "a\nb\nc", r, DT_CALCRECT), 3 * LineHeight());
}

TEST_F(TextCanvas, WordBreakWrapsAtBlanksWithinTheWidthAndKeepsLongWordsWhole)
{
    const QString text = "alpha beta gamma";
    const Integer twoWords = canvas.TextWidth("alpha beta");
    // The box is exactly the width of "alpha beta", so gamma wraps to a second line.
    TRect r = Calc(text, DT_WORDBREAK, {0, 0, twoWords, 0});
    EXPECT_EQ(r.Height(), 2 * LineHeight());
    EXPECT_EQ(r.Width(), twoWords); // the blank at the break takes no room

    // A box only as wide as "beta": each word gets its own line, and "alpha", wider than the box,
    // is kept whole, so the result is the widest word.
    r = Calc(text, DT_WORDBREAK, {0, 0, canvas.TextWidth("beta"), 0});
    EXPECT_EQ(r.Height(), 3 * LineHeight());
    EXPECT_EQ(r.Width(), std::max({canvas.TextWidth("alpha"), canvas.TextWidth("beta"), canvas.TextWidth("gamma")}));

    r = Calc(text, DT_WORDBREAK, {0, 0, 1000, 0});
    EXPECT_EQ(r.Height(), LineHeight());
    // DT_SINGLELINE overrides word breaking, so a narrow box still gives one line.
    r = Calc(text, DT_WORDBREAK | DT_SINGLELINE, {0, 0, 10, 0});
    EXPECT_EQ(r.Height(), LineHeight());
    // An explicit line feed breaks, and each line fits, so there are exactly two lines.
    r = Calc("first line\nsecond", DT_WORDBREAK, {0, 0, canvas.TextWidth("first line"), 0});
    EXPECT_EQ(r.Height(), 2 * LineHeight());
}

// The lines of the greedy breaks with each candidate line measured whole, and the widest of them.
std::pair<int, Integer> GreedyLines(const TCanvas &c, const QString &text, Integer maxWidth)
{
    // Text that fits whole is one line as wide as itself, blanks included.
    if (c.TextWidth(text) <= maxWidth)
        return {1, c.TextWidth(text)};
    std::vector<std::pair<qsizetype, qsizetype>> words; // start, end
    // Splits at blanks into word ranges of start and end index; runs of blanks give no empty
    // words.
    for (qsizetype i = 0; i < text.size();) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const qsizetype start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back({start, i});
    }
    int lines = 0;
    Integer widest = 0;
    for (size_t first = 0; first < words.size();) {
        // The first line starts at index 0, keeping leading blanks in its measure; later lines
        // start at their first word, so blanks at a break take no room.
        const qsizetype from = first == 0 ? 0 : words[first].first;
        size_t last = first;
        // A line grows while the text from its start to the end of the next word fits; since it
        // starts with one word, a word wider than maxWidth still gets a line of its own.
        while (last + 1 < words.size() && c.TextWidth(text.mid(from, words[last + 1].second - from)) <= maxWidth)
            ++last;
        ++lines;
        // The width is measured up to the last word's end, leaving out blanks after it. E.g.
        // "alpha beta gamma" at the width of "alpha beta" gives 2 lines, widest "alpha beta".
        widest = std::max(widest, c.TextWidth(text.mid(from, words[last].second - from)));
        first = last + 1;
    }
    return {lines, widest};
}

// Wrapped lines break where the font's own measure of each candidate line says, also at a line's exact width and
// a pixel below it, in the form font and in one with ligatures, for words of several scripts.
TEST_F(TextCanvas, WordBreakFindsTheLinesThatMeasuringEachCandidateWholeFinds)
{
    // Words include ligature and kerning pairs, accented letters, Hebrew, a dash, digits and
    // punctuation.
    const QStringList words = {"a",
                               "office",
                               "fluffy",
                               "affixes",
                               "first",
                               "Wave",
                               "To.",
                               "AVA",
                               QString::fromUtf8("Größe"),
                               QString::fromUtf8("שלום"),
                               QString::fromUtf8("–"),
                               "1,234",
                               "(x)",
                               "ij",
                               "Vorplex",
                               "threads!"};
    // A fixed seed, so every run draws the same texts and widths.
    std::mt19937 random(7);
    for (const auto &[family, style] :
         {std::pair{FormFontName, TFontStyles{}}, std::pair{QStringLiteral("DejaVu Sans"), TFontStyles{fsBold}}}) {
        canvas.Font.SetName(family);
        canvas.Font.SetStyle(style);
        for (int round = 0; round < 40; ++round) {
            // One text in three starts with two blanks.
            QString text = random() % 3 ? QString() : QStringLiteral("  ");
            // Each text has 3 to 27 words.
            for (int w = 0, n = 3 + random() % 25; w < n; ++w)
                text += words[random() % words.size()] + QString(1 + (random() % 5 == 0), ' ');
            // The first blank at or after a random position ends a candidate first line; without
            // one, the whole text is used.
            const qsizetype cut = text.indexOf(' ', random() % text.size());
            const Integer exact = canvas.TextWidth(text.left(cut < 0 ? text.size() : cut));
            // Three widths: exactly a candidate line's width, one pixel less, and a random width
            // below 200.
            for (const Integer maxWidth : {exact, exact - 1, Integer(random() % 200)}) {
                const auto [lines, widest] = GreedyLines(canvas, text, maxWidth);
                // DT_NOPREFIX keeps ampersand handling out, as GreedyLines has none.
                const TRect r = Calc(text, DT_WORDBREAK | DT_NOPREFIX, {0, 0, maxWidth, 0});
                EXPECT_EQ(r.Height(), lines * LineHeight()) << text.toStdString() << " in " << maxWidth;
                EXPECT_EQ(r.Width(), widest) << text.toStdString() << " in " << maxWidth;
            }
        }
    }
}

TEST_F(TextCanvas, EndEllipsisShortensWhatDoesNotFit)
{
    const QString text = "A rather long caption";
    // Half the text's width, so the caption cannot fit.
    const Integer half = canvas.TextWidth(text) / 2;
    TRect r = Calc(text, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, half, 0});
    EXPECT_LE(r.Width(), half);
    // The shortened text still holds at least the ellipsis and one letter.
    EXPECT_GE(r.Width(), canvas.TextWidth("...") + canvas.TextWidth("A"));
    // In a box wide enough the text is left as it is.
    r = Calc(text, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 1000, 0});
    EXPECT_EQ(r.Width(), canvas.TextWidth(text));

    TRect box{0, 0, half, 30};
    // DT_NOCLIP leaves no clipping to hide overflow, so the ink staying within half shows that the
    // text itself was shortened.
    DrawTextW(canvas, text, box, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(InkBox(canvas).Right, half);
}

TEST_F(TextCanvas, ExpandTabsSetsStopsEveryEightAverageCharacters)
{
    // Tab stops lie every 8 average character widths; with an average of 5 pixels a stop would be
    // at 40.
    const Integer stop = 8 * canvas.Font.Metrics().tmAveCharWidth;
    // "a" must end before the first stop, or the tab would jump to the second one.
    ASSERT_LT(canvas.TextWidth("a"), stop);
    // The tab moves "b" to the first stop, so the width is the stop plus the width of "b".
    EXPECT_EQ(Calc("a\tb", DT_EXPANDTABS).Width(), stop + canvas.TextWidth("b"));
    EXPECT_EQ(Calc("a\t\tb", DT_EXPANDTABS).Width(), 2 * stop + canvas.TextWidth("b"));
    // A leading tab also moves to the first stop.
    EXPECT_EQ(Calc("\tb", DT_EXPANDTABS).Width(), stop + canvas.TextWidth("b"));
}

TEST_F(TextCanvas, AlignmentFlagsPlaceTheLineAndVerticalOnesActOnSingleLinesOnly)
{
    struct Case {
        UINT flags;
        bool right, centreX, bottom, centreY;
    };
    // The box is 100 by 50 pixels from (10, 5).
    const TRect box{10, 5, 110, 55};
    for (const Case c : {Case{DT_LEFT | DT_TOP | DT_SINGLELINE, false, false, false, false},
                         Case{DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, true, false, true},
                         Case{DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, true, false, true, false},
                         Case{DT_RIGHT | DT_VCENTER, true, false, false, false}}) {
        image.fill(Qt::white);
        // Opaque mode with this brush fills exactly the text's cell, which InkBox then finds by
        // its colour.
        canvas.Brush.Color = Back;
        TRect r = box;
        const Integer result = DrawTextW(canvas, "Wide", r, c.flags);
        const TRect cell = InkBox(canvas, Back, true); // glyphs may lean a pixel out of their cell
        const Integer w = canvas.TextWidth("Wide"), h = LineHeight();
        // Centring uses integer halves: a 30-pixel text in 10..110 starts at (10 + 110 - 30) / 2 =
        // 45.
        const Integer left = c.right ? box.Right - w : c.centreX ? (box.Left + box.Right - w) / 2 : box.Left;
        const Integer top = c.bottom ? box.Bottom - h : c.centreY ? (box.Top + box.Bottom - h) / 2 : box.Top;
        EXPECT_EQ(cell, (TRect{left, top, left + w, top + h})) << c.flags;
        // With a vertical flag the result is the text's bottom measured from the box top; at the
        // bottom with h = 13 that is 55 - 5 = 50, otherwise just one line height.
        EXPECT_EQ(result, (c.flags & (DT_VCENTER | DT_BOTTOM)) ? top + h - box.Top : h) << c.flags;
        EXPECT_EQ(r, box); // drawing leaves the rectangle as it was
    }
}

TEST_F(TextCanvas, DrawingClipsToTheRectangleUnlessNoClip)
{
    const QString text = "Clipped text here";
    // A box 28 pixels wide and 6 tall, smaller than the text in both directions.
    TRect r{2, 2, 30, 8};
    DrawTextW(canvas, text, r, DT_SINGLELINE);
    const TRect clipped = InkBox(canvas);
    EXPECT_GE(clipped.Left, 2);
    EXPECT_LE(clipped.Right, 30);
    EXPECT_LE(clipped.Bottom, 8);
    // The second draw over the first, without clipping, must reach past the box to the right and
    // below.
    DrawTextW(canvas, text, r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(canvas).Right, 30);
    EXPECT_GT(InkBox(canvas).Bottom, 8);

    image.fill(Qt::white);
    // A box of zero width draws nothing at all.
    TRect empty{20, 20, 20, 40};
    DrawTextW(canvas, text, empty, DT_SINGLELINE);
    EXPECT_EQ(InkBox(canvas), TRect{});
}

TEST_F(TextCanvas, PrefixUnderlinesItsCharacterOnTheRowBelowTheBaseline)
{
    // A clear brush, so the only ink-coloured pixels are glyphs and the underline.
    canvas.Brush.Style = bsClear;
    TRect r{4, 4, 100, 40};
    DrawTextW(canvas, "&Wx", r, 0);
    // The underline row is one pixel below the baseline, which lies the ascent below the box top.
    const Integer row = 4 + canvas.Font.Metrics().tmAscent + 1;
    // Every pixel under the "W" on that row is ink.
    for (Integer x = 4; x < 4 + canvas.TextWidth("W"); ++x)
        EXPECT_EQ(canvas.Pixels(x, row), TextInk) << x;
    const Integer afterW = 4 + canvas.TextWidth("W");
    for (Integer x = afterW; x < afterW + canvas.TextWidth("x"); ++x)
        EXPECT_NE(canvas.Pixels(x, row), TextInk) << x; // only the prefixed character

    image.fill(Qt::white);
    // Without prefix handling the "&" is drawn as a character and nothing is underlined.
    DrawTextW(canvas, "&Wx", r, DT_NOPREFIX);
    Integer underlined = 0;
    for (Integer x = 4; x < 4 + canvas.TextWidth("&Wx"); ++x)
        underlined += canvas.Pixels(x, row) == TextInk;
    // Fewer ink pixels on that row than the width of "W" shows no underline was drawn, while glyph
    // parts may still touch the row.
    EXPECT_LT(underlined, canvas.TextWidth("W"));
}

// The pictures of text drawn by DrawTextW and TextOut, each case in a cell of its own on one sheet, held
// against data/CanvasText.png beside this file (written there when VORPLEX_WRITE_TEXT_REFERENCE is set).
struct TextPictureCase {
    // Case name, reported when its cell differs from the reference.
    const char *name;
    QString fontName;
    Integer height;
    TFontStyles style;
    // Width and height of the case's cell; cells are stacked top to bottom on the sheet.
    Integer width, cellHeight;
    // Draws the case with the cell's top-left corner as x and y.
    std::function<void(TCanvas &, Integer x, Integer y)> draw;
};

std::vector<TextPictureCase> TextPictureCases()
{
    // 380 characters of short and long words.
    QString words;
    // Repeats the 18 words until at least 380 characters are collected.
    for (int i = 0; words.size() < 380; ++i)
        words +=
            QStringList{"a",   "load",   "of",    "threads", "keeps",  "every", "core", "busy", "while",
                        "the", "window", "stays", "quick",   "enough", "to",    "stop", "them", "measuring"}[i % 18] +
            QChar(' ');
    words.truncate(380);
    // Builds a case that draws t with DrawTextW in a w by h box at the cell's corner; clNone
    // selects a clear brush, any other colour an opaque one.
    const auto text = [](QString t, UINT flags, Integer w, Integer h, TColor back = clNone) {
        return [=](TCanvas &c, Integer x, Integer y) {
            c.Brush.Style = back == clNone ? bsClear : bsSolid;
            c.Brush.Color = back;
            TRect r = Bounds(x, y, w, h);
            DrawTextW(c, t, r, flags);
        };
    };
    // Leading and doubled blanks, a tab, prefixes, CR LF, a word too long to break and an empty
    // paragraph.
    const QString mixed = "  Two  blanks\tand a tab, &File and A&&B,\r\nan extraordinarilylongwordthatcannotbreak "
                          "here\n\nthen the last paragraph.";
    // Common ligature sequences, to check wrapping and drawing with ligatures.
    const QString ligatures = "The office staff fit fluffy affixes; first flight, final offer.";
    const QString alpha = "alpha beta gamma delta";
    return {
        {"word break, 380 characters",
         FormFontName,
         FormFontHeight,
         {},
         310,
         205,
         text(words, DT_WORDBREAK | DT_NOPREFIX, 300, 200)},
        {"word break, centred on a brush",
         FormFontName,
         FormFontHeight,
         {},
         190,
         110,
         text(mixed, DT_WORDBREAK | DT_CENTER, 180, 105, 0x40A0E0)},
        {"word break, right, tabs",
         FormFontName,
         FormFontHeight,
         {},
         160,
         110,
         text(mixed, DT_WORDBREAK | DT_RIGHT | DT_EXPANDTABS, 150, 105)},
        {"word break, ellipsis",
         FormFontName,
         FormFontHeight,
         {},
         100,
         110,
         text(mixed, DT_WORDBREAK | DT_END_ELLIPSIS, 90, 105)},
        {"word break, one pixel wide",
         FormFontName,
         FormFontHeight,
         {},
         120,
         80,
         text(alpha, DT_WORDBREAK | DT_NOCLIP, 1, 70)},
        {"word break, DejaVu bold ligatures",
         "DejaVu Sans",
         -13,
         {fsBold},
         210,
         110,
         text(ligatures, DT_WORDBREAK, 200, 105)},
        {"word break, cell height, italic underline",
         FormFontName,
         14,
         {fsItalic, fsUnderline},
         170,
         80,
         text(ligatures, DT_WORDBREAK, 160, 75, 0xE0E0E0)},
        {"word break at exactly the width and a pixel less",
         FormFontName,
         FormFontHeight,
         {},
         200,
         60,
         [alpha](TCanvas &c, Integer x, Integer y) {
             // The width of "alpha beta", used for one box at exactly that width and one a pixel
             // narrower, 100 pixels to the right.
             const Integer w = c.TextWidth("alpha beta");
             for (Integer less = 0; less < 2; ++less) {
                 TRect r = Bounds(x + 100 * less, y, w - less, 55);
                 DrawTextW(c, alpha, r, DT_WORDBREAK);
             }
         }},
        {"single line, centred, clipped",
         FormFontName,
         FormFontHeight,
         {},
         130,
         30,
         text(mixed, DT_SINGLELINE | DT_VCENTER | DT_CENTER, 120, 25)},
        {"single line, bottom right, ellipsis",
         FormFontName,
         FormFontHeight,
         {fsBold},
         130,
         30,
         text(words, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT | DT_END_ELLIPSIS, 120, 25, 0xC0FFC0)},
        {"text out",
         FormFontName,
         FormFontHeight,
         {},
         230,
         60,
         [](TCanvas &c, Integer x, Integer y) {
             // Opaque background with this brush for the first two texts.
             c.Brush.Color = 0x40A0E0;
             c.TextOut(x + 1, y + 1, "Caption 12");
             c.Font.SetStyle({fsBold});
             // The second text begins 3 pixels after where the pen stands after the first.
             c.TextOut(c.PenPos().X + 3, y + 3, QString::fromUtf8("Größe – ÄÖÜ €"));
             // The struck-through text and the one in DejaVu Sans are drawn without filling their
             // cells.
             c.SetBkMode(TRANSPARENT);
             c.Font.SetStyle({fsStrikeOut});
             c.TextOut(x + 2, y + 20, "Struck through, fitted");
             c.Font.SetName("DejaVu Sans");
             c.Font.SetHeight(-12);
             c.TextOut(x + 2, y + 38, "office flights");
         }},
    };
}

// True when both fonts of the reference sheet are on this machine.
bool HaveThePicturesFonts() { return QFileInfo::exists(FormFontFile) && QFontDatabase::hasFamily("DejaVu Sans"); }

void ExpectTheReferencePictures()
{
    // The sheet depends on the exact faces, so it is skipped unless the form font registered under
    // its own name and DejaVu Sans is installed; GTEST_SKIP returns from this helper and marks the
    // calling test skipped.
    if (FormFamily() != FormFontName || !QFontDatabase::hasFamily("DejaVu Sans"))
        GTEST_SKIP() << "the pictures are of Tahoma (fonts-wine) and DejaVu Sans (fonts-dejavu-core)";
    const std::vector<TextPictureCase> cases = TextPictureCases();
    // The sheet is as wide as the widest cell and as tall as all cells together.
    Integer sheetWidth = 0, sheetHeight = 0;
    for (const TextPictureCase &c : cases) {
        sheetWidth = std::max(sheetWidth, c.width);
        sheetHeight += c.cellHeight;
    }
    QImage sheet(sheetWidth, sheetHeight, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    TCanvas canvas(&sheet);
    Integer y = 0;
    for (const TextPictureCase &c : cases) {
        // Font, background mode and brush are reset before each case, so nothing a case sets
        // carries into the next.
        canvas.Font.SetName(c.fontName);
        canvas.Font.SetHeight(c.height);
        canvas.Font.SetStyle(c.style);
        canvas.Font.SetColor(TextInk);
        canvas.SetBkMode(OPAQUE);
        canvas.Brush = TBrush();
        c.draw(canvas, 0, y);
        y += c.cellHeight;
    }
    // The reference lies in data/ beside this source file, found through __FILE__.
    const QString reference = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/data/CanvasText.png";
    // With the variable set, the sheet is written as the new reference and the test is skipped
    // rather than compared.
    if (qEnvironmentVariableIsSet("VORPLEX_WRITE_TEXT_REFERENCE")) {
        ASSERT_TRUE(sheet.save(reference));
        GTEST_SKIP() << "written " << reference.toStdString();
    }
    // Converted to ARGB32 so pixels compare in the same format as the sheet; an unreadable file
    // gives a null image, which fails the size check.
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(expected.size(), sheet.size()) << reference.toStdString();
    y = 0;
    for (const TextPictureCase &c : cases) {
        int differing = 0;
        // Differences are counted per cell, so a failure names the case whose picture changed.
        for (int row = y; row < y + c.cellHeight; ++row)
            for (int x = 0; x < sheetWidth; ++x)
                differing += expected.pixel(x, row) != sheet.pixel(x, row);
        EXPECT_EQ(differing, 0) << c.name;
        y += c.cellHeight;
    }
}

TEST(CanvasText, DrawTextAndTextOutKeepTheirPictures) { ExpectTheReferencePictures(); }

// Fonts resolved and measured before the form font is registered are made anew once it is: in a child process,
// where nothing has registered it yet, the fonts of the pictures are measured first and drawn afterwards.
TEST(CanvasText, FontsMeasuredBeforeTheFormFontIsRegisteredDrawTheSamePictures)
{
    // The parent runs this test again in a child process and only checks that it passes; the child
    // does the work.
    if (!IsChildRun()) {
        if (!HaveThePicturesFonts())
            GTEST_SKIP() << "the pictures are of Tahoma (fonts-wine) and DejaVu Sans (fonts-dejavu-core)";
        // The filter selects just this test, so in the child nothing calls FormFamily before the
        // fonts below are measured.
        ExpectChildTestsPass(
            RunChildTests("CanvasText.FontsMeasuredBefore*", QProcessEnvironment::systemEnvironment()));
        return;
    }
    std::vector<TFont> early;
    for (const TextPictureCase &c : TextPictureCases())
        for (const TFontStyles style : {c.style, TFontStyles{fsBold}}) {
            TFont &f = early.emplace_back();
            f.SetName(c.fontName);
            f.SetHeight(c.height);
            f.SetStyle(style);
            EXPECT_GT(f.Metrics().tmHeight, 0);
            EXPECT_GT(f.TextWidth("Caption 12"), 0);
        }
    // Registers the form font and draws the sheet, which must still match the reference.
    ExpectTheReferencePictures();
    TFont fresh;
    for (TFont &f : early) {
        // A fresh font takes the early font's settings; changing its height and back makes it
        // resolve anew after registration.
        fresh.Assign(f);
        fresh.SetHeight(f.Height() + 1); // made anew
        fresh.SetHeight(f.Height());
        // Early fonts must now report the same ascent and widths as freshly resolved ones.
        EXPECT_EQ(f.Metrics().tmAscent, fresh.Metrics().tmAscent) << f.Name().toStdString();
        EXPECT_EQ(f.TextWidth("Caption 12"), fresh.TextWidth("Caption 12")) << f.Name().toStdString();
    }
}

} // namespace

// Bold text keeps the bold face's wider advances and is drawn with thicker strokes than regular text.
TEST(FormFont, BoldTextHasTheBoldFacesWidthsAndLooksBold)
{
    // Needs the form font under its own name and its bold face file.
    if (FormFamily() != FormFontName || !QFileInfo::exists("/usr/share/wine/fonts/tahomabd.ttf"))
        GTEST_SKIP() << "needs Tahoma and its bold face (fonts-wine)";
    QImage image(10, 10, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    const QString text = QStringLiteral("Too many threads!");
    // Regular width of the text, measured before switching to bold.
    const Integer regular = canvas.TextWidth(text);
    canvas.Font.SetStyle({fsBold});
    // Tahoma Bold is a wider design; a thickened regular face would keep the regular advance widths.
    EXPECT_GT(canvas.TextWidth(text), regular + 5);

    // Counts pixels darker than mid grey in a 200 by 30 picture of the text drawn with a clear
    // brush in the given style.
    const auto inkOf = [](TFontStyles style) {
        QImage picture(200, 30, QImage::Format_ARGB32);
        TCanvas c(&picture);
        picture.fill(Qt::white);
        c.Brush.Style = bsClear;
        c.Font.SetHeight(-13);
        c.Font.SetStyle(style);
        c.Font.SetColor(TextInk);
        c.TextOut(2, 2, QStringLiteral("lllll Vorplex"));
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 128;
        return dark;
    };
    // Bold must darken more than 30 percent more pixels: with 200 dark pixels in regular text,
    // bold needs over 260.
    EXPECT_GT(inkOf({fsBold}), inkOf({}) * 13 / 10);
}
