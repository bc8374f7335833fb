// The separator: which lines it draws from which colours, the smoothed end pixels and when their colours are
// worked out again, the captioned strip and its rounded window shape, and the thickness the ribbon asks for.
#include "ZorSep.h"
#include "zorButLib.h"

#include "FreedByHandler.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

constexpr TColor Back = 0x00FF00FF; // what lies under the separator before it paints

// The separator painted on an image of its size over Back.
struct Painted {
    explicit Painted(TZorSep &sep) : image(sep.width(), sep.height(), QImage::Format_ARGB32), canvas(&image)
    {
        canvas.Brush.Color = Back;
        canvas.FillRect(Rect(0, 0, sep.width(), sep.height()));
        sep.Paint(canvas);
    }
    TColor At(int x, int y) const { return canvas.Pixels(x, y); }
    QImage image;
    TCanvas canvas;
};

// Two glass records whose smoothing mixes are easy to work out by hand.
struct GlassSeparator {
    GlassSeparator(int width, int height, Integer glassHeight)
    {
        SetGlassRec(left, 0x303030, 0x404040, 0x101010, 0x000000);
        SetGlassRec(right, 0x909090, 0xA0A0A0, 0x707070, 0x606060);
        sep.resize(width, height);
        sep.FGlassRec1 = &left;
        sep.FGlassRec2 = &right;
        sep.PColor1Smooth = &smooth1;
        sep.PColor2Smooth = &smooth2;
        sep.SetGlassHeight(glassHeight);
        sep.CalcMixColors();
    }
    TGlassRec left, right;
    TColor smooth1 = 0, smooth2 = 0;
    TZorSep sep;
};

TEST(Separator, StartsAsTwoPixelPlainSeparatorWithoutColours)
{
    TZorSep sep;
    EXPECT_EQ(sep.width(), 2);
    EXPECT_EQ(sep.height(), 20);
    EXPECT_EQ(sep.GlassHeight(), 0);
    EXPECT_EQ(sep.ColorLight(), clNone);
    EXPECT_EQ(sep.ColorShadow(), clNone);
    EXPECT_EQ(sep.CapTextOrient(), voDownToUp);
    EXPECT_EQ(sep.SepOrient(), soNone);
    EXPECT_FALSE(sep.LockRecalcColors);
    EXPECT_EQ(sep.FGlassRec1, nullptr);
    EXPECT_EQ(sep.PFontColor, nullptr);
    // Nothing to draw with: the background stays.
    Painted p(sep);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 2; ++x)
            ASSERT_EQ(p.At(x, y), Back);
}

TEST(Separator, LightColourDrawsTwoPlainLinesInTheMiddleAndIgnoresTheGlass)
{
    const struct {
        int width;
        int lightX;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}, {5, 2}, {6, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        GlassSeparator g(c.width, 9, 4);
        g.sep.SetColorLight(0x0000C0);
        g.sep.SetColorShadow(0x400000);
        Painted p(g.sep);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < c.width; ++x) {
                const TColor expected = x == c.lightX ? 0x0000C0u : x == c.lightX + 1 ? 0x400000u : Back;
                ASSERT_EQ(p.At(x, y), expected) << x << "," << y;
            }
    }
}

TEST(Separator, GlassLinesMeetInSmoothedEndPixels)
{
    GlassSeparator g(2, 10, 4);
    EXPECT_EQ(g.smooth1, 0x505050u); // (2 * $30 + $90) / 3
    EXPECT_EQ(g.smooth2, 0x404040u); // ($00 + 2 * $60) / 3
    Painted p(g.sep);
    // Left line: the upper band runs over rows 0..3, the lower one over 4..9; its last pixel is smoothed.
    EXPECT_EQ(p.At(0, 0), 0x303030u);
    EXPECT_EQ(p.At(0, 3), 0x404040u);
    EXPECT_EQ(p.At(0, 4), 0x101010u);
    EXPECT_EQ(p.At(0, 9), g.smooth2);
    // Right line: its first pixel is smoothed.
    EXPECT_EQ(p.At(1, 0), g.smooth1);
    EXPECT_EQ(p.At(1, 1), 0x959595u);
    EXPECT_EQ(p.At(1, 3), 0xA0A0A0u);
    EXPECT_EQ(p.At(1, 4), 0x707070u);
    EXPECT_EQ(p.At(1, 9), 0x606060u);
}

TEST(Separator, WithoutGlassBandTheLinesArePlainInTheOuterGlassColours)
{
    GlassSeparator g(4, 6, 0);
    EXPECT_EQ(g.smooth2, 0x707070u); // ($30 + 2 * $90) / 3
    Painted p(g.sep);
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(p.At(0, y), Back);
        EXPECT_EQ(p.At(1, y), y == 5 ? g.smooth2 : 0x303030u) << y;
        EXPECT_EQ(p.At(2, y), y == 0 ? g.smooth1 : 0x606060u) << y;
        EXPECT_EQ(p.At(3, y), Back);
    }
}

TEST(Separator, ThreePixelGlassSeparatorDrawsThreeLinesWithoutSmoothing)
{
    GlassSeparator g(3, 8, 3);
    Painted p(g.sep);
    for (int x : {0, 2}) {
        EXPECT_EQ(p.At(x, 0), 0x303030u) << x;
        EXPECT_EQ(p.At(x, 7), 0x000000u) << x;
    }
    EXPECT_EQ(p.At(1, 0), 0x909090u);
    EXPECT_EQ(p.At(1, 2), 0xA0A0A0u);
    EXPECT_EQ(p.At(1, 3), 0x707070u);
    EXPECT_EQ(p.At(1, 7), 0x606060u);
}

TEST(Separator, SmoothingColoursAreWorkedOutAgainOnlyWhenTheGlassBandComesOrGoes)
{
    constexpr TColor Stale = 0x123456;
    const struct {
        Integer from, to;
        bool lock;
        bool recomputed;
    } cases[] = {
        {5, 7, false, false}, {0, 5, false, true}, {5, 0, false, true}, {0, 5, true, false}, {5, 5, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.lock ? " locked" : ""));
        GlassSeparator g(2, 10, c.from);
        g.sep.LockRecalcColors = c.lock;
        g.smooth2 = Stale;
        g.sep.SetGlassHeight(c.to);
        EXPECT_EQ(g.sep.GlassHeight(), c.to);
        EXPECT_EQ(g.smooth2 != Stale, c.recomputed);
        if (c.recomputed) {
            EXPECT_EQ(g.smooth2, c.to != 0 ? 0x404040u : 0x707070u);
        }
    }
}

TEST(Separator, LockedGlassHeightShowsAtTheNextPaint)
{
    GlassSeparator g(2, 10, 4);
    g.sep.LockRecalcColors = true;
    g.sep.SetGlassHeight(6);
    Painted p(g.sep);
    EXPECT_EQ(p.At(0, 5), 0x404040u); // the last row of a six-row upper band
    EXPECT_EQ(p.At(0, 6), 0x101010u);
}

TEST(Separator, CaptionFillsTheStripWithGlassAndDrawsTheTextInTheGivenColour)
{
    GlassSeparator g(14, 60, 20);
    TFont font;
    font.SetColor(clBlack);
    g.sep.SetFont(font);
    const TColor textColor = 0x0000FF;
    g.sep.PFontColor = &textColor;
    g.sep.SetCaption(QStringLiteral("WWW"));
    Painted p(g.sep);
    EXPECT_EQ(p.At(0, 0), 0x909090u);
    EXPECT_EQ(p.At(13, 19), 0xA0A0A0u);
    EXPECT_EQ(p.At(0, 20), 0x707070u);
    EXPECT_EQ(p.At(13, 59), 0x606060u);
    // The text is smoothed into the grey glass: red where it lies, and nothing darker than the glass is grey.
    int textPixels = 0, darkGreyPixels = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 14; ++x) {
            const TColor c = p.At(x, y);
            textPixels += GetRValue(c) > GetGValue(c) + 40;
            darkGreyPixels += GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) < 0x60;
        }
    EXPECT_GT(textPixels, 5);
    EXPECT_EQ(darkGreyPixels, 0);

    // Without the right glass record the strip is the shadow colour.
    g.sep.FGlassRec2 = nullptr;
    g.sep.SetColorShadow(0x204020);
    Painted plain(g.sep);
    EXPECT_EQ(plain.At(0, 0), 0x204020u);
    EXPECT_EQ(plain.At(13, 59), 0x204020u);
}

TEST(Separator, CaptionedWindowIsCutToARoundedShapeOpenOnTheSideItRunsOn)
{
    const struct {
        TSepOrient orient;
        bool leftRounded, rightRounded;
    } cases[] = {{soNone, true, true}, {soToRight, true, false}, {soToLeft, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orient);
        TZorSep sep;
        sep.resize(16, 40);
        sep.show(); // a hidden widget hears of its size only when shown
        sep.SetCaption(QStringLiteral("Tools"));
        sep.SetSepOrient(c.orient);
        const QRegion shape = sep.mask();
        ASSERT_FALSE(shape.isEmpty());
        // The shape reaches one pixel past the right and bottom edges, so the corners cut there lie mostly
        // outside the window; the top-right corner still loses its pixel.
        for (QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 39)})
            EXPECT_EQ(shape.contains(corner), !c.leftRounded) << corner.x() << "," << corner.y();
        EXPECT_EQ(shape.contains(QPoint(15, 0)), !c.rightRounded);
        for (QPoint inside : {QPoint(8, 20), QPoint(0, 20), QPoint(15, 20), QPoint(8, 0), QPoint(8, 39)})
            EXPECT_TRUE(shape.contains(inside)) << inside.x() << "," << inside.y();
        // The shape follows the size.
        sep.resize(16, 30);
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(sep.mask().contains(QPoint(8, 35)));
        EXPECT_TRUE(sep.mask().contains(QPoint(8, 29)));
    }
    TZorSep sep;
    sep.resize(16, 40);
    sep.SetCaption(QStringLiteral("Tools"));
    sep.SetCaption(QString());
    EXPECT_TRUE(sep.mask().isEmpty()); // a plain separator keeps its whole window
}

TEST(Separator, RoundRectRegionCutsEachCornerByTheEllipse)
{
    // A 7 x 7 ellipse leaves out two pixels of the first row, one of the second, none of the third.
    const QRegion r = RoundRectRegion(0, 0, 10, 10, 7, 7);
    const struct {
        int y, firstX;
    } rows[] = {{0, 2}, {1, 1}, {2, 0}, {7, 0}, {8, 1}, {9, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_FALSE(r.contains(QPoint(row.firstX - 1, row.y)));
        EXPECT_TRUE(r.contains(QPoint(row.firstX, row.y)));
        EXPECT_TRUE(r.contains(QPoint(9 - row.firstX, row.y)));
        EXPECT_FALSE(r.contains(QPoint(10 - row.firstX, row.y)));
    }
    EXPECT_FALSE(r.contains(QPoint(5, 10))); // right and bottom edges are left out
    EXPECT_TRUE(RoundRectRegion(0, 0, 0, 5, 7, 7).isEmpty());
}

TEST(Separator, ThicknessIsTwoWithoutCaptionElseOneCharacterPlusTwo)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    const Integer wide = canvas.TextWidth(QStringLiteral("W")) + 2;
    const Integer tall = canvas.TextHeight(QStringLiteral("0")) + 2;
    const struct {
        const char *caption;
        TVerTextOrient orient;
        Integer expected;
    } cases[] = {{"", voDownToUp, 2},       {"", voUpToDown, 2},       {"", voVertLetters, 2},
                 {"Abc", voDownToUp, tall}, {"Abc", voUpToDown, tall}, {"Abc", voVertLetters, wide}};
    for (const auto &c : cases)
        EXPECT_EQ(GetSepThickness(QString::fromLatin1(c.caption), canvas, c.orient), c.expected)
            << c.caption << " " << c.orient;
}

TEST(Separator, AHandlerMayFreeItsSeparator)
{
    TInputForm in;
    const TFreeCase<TZorSep> cases[] = {
        {"mouse down", [](TZorSep &s) { s.SetOnMouseDown(FreeMouseSender); }, [&](TZorSep *) { in.Click(); }},
        {"right press", [](TZorSep &s) { s.SetOnMouseDown(FreeMouseSender); },
         [&](TZorSep *) { in.Click(Qt::RightButton); }},
        {"mouse up", [](TZorSep &s) { s.OnMouseUp = FreeMouseSender; }, [&](TZorSep *) { in.Click(); }},
        {"mouse move", [](TZorSep &s) { s.OnMouseMove = [](QWidget *w, TShiftState, Integer, Integer) { delete w; }; },
         [&](TZorSep *) { in.Drag(); }},
        {"double click", [](TZorSep &s) { s.OnDblClick = FreeSender; }, [&](TZorSep *) { in.DoubleClick(); }},
        {"resize", [](TZorSep &s) { s.OnResize = FreeSender; },
         [](TZorSep *s) {
             s->resize(90, 30);
             QCoreApplication::processEvents(); // the host hears of the size right after the resize
         }},
    };
    ExpectEachHandlerMayFree<TZorSep>(
        cases, [&] { return in.Place(new TZorSep(&in.Form)); }, [&] { in.To(in.Away); });
}

} // namespace
