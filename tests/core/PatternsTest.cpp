/*
 * Tests the pattern painters: a bitmap repeated down a rectangle with a row offset, bitmaps and
 * icons tiled or placed once in cells of a scaled size and shape, optional transparency and
 * tinting, and single cells of each style. Every test bitmap gets a distinct colour per pixel from
 * SourceColor, so a pixel read from the surface names the source pixel it came from. Pixels that
 * must stay unpainted are compared against Sentinel, and painted ones against the source pixel
 * found from the cell size and the tile's start.
 */
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"
#include "CanvasSurface.h"

#include <gtest/gtest.h>

namespace {

// A bitmap whose every pixel has its own colour; the bottom-left one is Key.
constexpr TColor Key = 0x00FF00;
// For bitmaps up to 3 wide and 4 high every channel stays in a byte: red at most 140, green at
// most 90, blue at least 130.
TColor SourceColor(int x, int y) { return RGB(Byte(40 + 50 * x), Byte(30 * y), Byte(200 - 20 * x - 10 * y)); }

// The bottom-left pixel gets Key instead, the colour the transparency test expects to be left out.
void Paint(TBitmap &b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Canvas().SetPixel(x, y, x == 0 && y == b.Height() - 1 ? Key : SourceColor(x, y));
}

TColor Source(const TBitmap &b, int x, int y) { return b.Canvas().Pixels(x, y); }

TEST(PatternFill, RepeatsTheBitmapByItsWholeHeightWithTheOffsetTakenModuloIt)
{
    TBitmap pattern(3, 4, pf24bit);
    Paint(pattern);
    const TRect r{1, 2, 8, 13}; // taller than the pattern: the repetition shows
    for (Integer offset : {0, 1, 3, 4, 6, -1, -9}) {
        Surface s(30, 24);
        FillRectWithPattern(s.canvas, r, pattern, offset);
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x) {
                // Right and Bottom are exclusive.
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                // C++ % keeps the sign, so adding 4 and taking % again maps any offset into 0 to
                // 3: y = 2 with offset -9 gives -7 % 4 = -3, then 1.
                const int row = (((y + offset) % 4) + 4) % 4;
                ASSERT_EQ(s.At(x, y), inside ? Source(pattern, x % 3, row) : Sentinel)
                    << x << "," << y << " offset " << offset;
            }
    }
    Surface untouched(30, 24);
    // An empty bitmap and a rectangle of zero width both draw nothing.
    FillRectWithPattern(untouched.canvas, r, TBitmap(), 2);
    FillRectWithPattern(untouched.canvas, {5, 5, 5, 9}, pattern, 2);
    EXPECT_EQ(untouched.At(3, 5), Sentinel);
    // The fill does not leave the pattern bitmap on the canvas brush.
    EXPECT_EQ(untouched.canvas.Brush.Bitmap, nullptr);
}

TEST(PatternFill, TileOfSizeOneWithoutTintIsAPatternBrushFromTheCanvasOrigin)
{
    TBitmap b(3, 2, pf24bit);
    Paint(b);
    Surface s(30, 24);
    // Size 1, no tint level (-1) and clNone give a plain pattern brush.
    FillPatternBitmap(s.canvas, {1, 1, 10, 7}, b, ppTile, psCircle, 1, -1, clNone);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 10; ++x)
            ASSERT_EQ(s.At(x, y), Source(b, x % 3, y % 2)) << x << "," << y;
    // Column 10 is the rectangle's exclusive right edge.
    EXPECT_EQ(s.At(10, 1), Sentinel);
}

TEST(PatternFill, LargerCellsTileFromTheRectangleByTheirScaledSize)
{
    for (TPixelFormat format : {pf24bit, pf32bit}) { // other depths are read as 24-bit rows after conversion
        TBitmap b(3, 2, format);
        Paint(b);
        Surface s(30, 24);
        // Each source pixel becomes a 3 by 3 block, so one copy of the 3 by 2 bitmap is 9 by 6,
        // laid from the rectangle's corner (1,2).
        FillPatternBitmap(s.canvas, {1, 2, 20, 14}, b, ppTile, psSquare, 3, -1, clNone);
        for (int y = 2; y < 14; ++y)
            for (int x = 1; x < 20; ++x)
                ASSERT_EQ(s.At(x, y), Source(b, ((x - 1) / 3) % 3, ((y - 2) / 3) % 2)) << x << "," << y;
        // The last tile starts inside the rectangle (at 19) and runs on past it.
        EXPECT_EQ(s.At(27, 2), Source(b, 2, 0));
        // Copies start at 1, 10 and 19; the one at 19 covers 19 to 27.
        EXPECT_EQ(s.At(28, 2), Sentinel);
        // Vertical copies start at 2 and 8; the next would start at 14, the rectangle's bottom, so
        // none is drawn there.
        EXPECT_EQ(s.At(5, 14), Sentinel);
    }
}

TEST(PatternFill, ATransparentBitmapLeavesItsKeyColourOut)
{
    TBitmap b(3, 2, pf24bit);
    Paint(b);
    b.SetTransparent(true);
    Surface s(30, 24);
    FillPatternBitmap(s.canvas, {0, 0, 6, 4}, b, ppTile, psSquare, 2, -1, clNone);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // At size 2 the key pixel (0,1) covers x 0 to 1 and y 2 to 3.
            const bool key = x / 2 == 0 && y / 2 == 1;
            ASSERT_EQ(s.At(x, y), key ? Sentinel : Source(b, x / 2, y / 2)) << x << "," << y;
        }
}

TEST(PatternFill, TintTakesTheColoursHueOrTheCanvasUnderEachCell)
{
    TBitmap b(2, 2, pf24bit);
    Paint(b);
    Integer hue, lum, sat;
    ColorToHLS(0x0000FF, hue, lum, sat);
    Surface tinted(30, 24);
    // With a colour given, tint level 0 uses that colour's hue, luminance and saturation.
    FillPatternBitmap(tinted.canvas, {0, 0, 4, 4}, b, ppTile, psSquare, 2, 0, 0x0000FF);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(tinted.At(x, y), TintColor(Source(b, x / 2, y / 2), hue, lum, sat, 0)) << x << "," << y;

    const TColor under = 0x20A040;
    ColorToHLS(under, hue, lum, sat);
    // The surface starts filled with under, and clNone with level 50 takes the tint from the
    // canvas under each cell.
    Surface fromCanvas(30, 24, under);
    FillPatternBitmap(fromCanvas.canvas, {0, 0, 4, 4}, b, ppTile, psSquare, 2, 50, clNone);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(fromCanvas.At(x, y), TintColor(Source(b, x / 2, y / 2), hue, lum, sat, 50)) << x << "," << y;
}

TEST(PatternFill, EmptyBitmapsAndCellSizesBelowOneDrawNothingAndEnd)
{
    TBitmap b(2, 2);
    Paint(b);
    Surface s(30, 24);
    // Sizes 0 and -3 draw nothing for tiled and centred placement alike.
    for (Integer size : {0, -3})
        for (TPatternPlace place : {ppTile, ppCenter})
            FillPatternBitmap(s.canvas, {0, 0, 30, 24}, b, place, psSquare, size, -1, clNone);
    FillPatternBitmap(s.canvas, {0, 0, 30, 24}, TBitmap(), ppTile, psSquare, 2, -1, clNone);
    DrawPatternBitmap(s.canvas, TBitmap(), 0, 0, psSquare, 2, -1, 0, 0, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(s.At(x, y), Sentinel);
}

TEST(PatternFill, PlacesPutOneCopyWhereThePositionSays)
{
    struct Case {
        TPatternPlace place;
        TRect rect;
        Integer x, y;
    };
    for (const Case c :
         {Case{ppCenter, {0, 0, 100, 60}, 40, 25}, Case{ppLeftTop, {10, 10, 100, 60}, 0, 0},
          Case{ppRightTop, {0, 0, 100, 60}, 80, 0}, Case{ppRightBottom, {0, 0, 100, 60}, 80, 50},
          Case{ppLeftBottom, {5, 5, 100, 60}, 0, 50}, Case{ppNone, {0, 0, 100, 60}, 0, 50},
          Case{ppCenter, {-10, -10, -2, -2}, -16, -11}, Case{ppCenter, {0, 0, 2000000000, 4}, 999999990, -3}}) {
        // Starting at -1 shows up a case where the position is not written.
        Integer x = -1, y = -1;
        GetPatternPos(c.place, c.rect, 20, 10, x, y);
        EXPECT_EQ(x, c.x) << c.place;
        EXPECT_EQ(y, c.y) << c.place;
    }
    TBitmap b(3, 2, pf24bit);
    Paint(b);
    Surface s(30, 24);
    // At size 2 the copy is 6 by 4 and, put at the bottom right of 30 by 24, starts at (24,20).
    FillPatternBitmap(s.canvas, {0, 0, 30, 24}, b, ppRightBottom, psSquare, 2, -1, clNone);
    EXPECT_EQ(s.At(24, 20), Source(b, 0, 0));
    EXPECT_EQ(s.At(29, 23), Source(b, 2, 1));
    EXPECT_EQ(s.At(23, 23), Sentinel);
    EXPECT_EQ(s.At(29, 19), Sentinel);
}

TEST(PatternCells, EachStyleKeepsToItsCell)
{
    const TColor fill = 0x3060C0;
    Surface square(30, 24);
    square.canvas.Brush.Color = fill;
    // A square cell at (2,3) of size 4 fills x 2 to 5 and y 3 to 6 with the brush colour.
    DrawPatternCell(square.canvas, psSquare, 2, 3, 4);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(square.At(x, y), x >= 2 && x < 6 && y >= 3 && y < 7 ? fill : Sentinel) << x << "," << y;

    // The outlined styles draw with a pen of a quarter of the cell, centred on the shape's edge.
    for (TPatternStyle style : {psCircle, psCircleBevel, psRing, psRoundSquare, psRoundPartly}) {
        Surface s(30, 24);
        s.canvas.Brush.Color = fill;
        s.canvas.Pen.Width = 1;
        // The cell covers pixels 4 to 15; rows and columns 2 and 17 lie two pixels outside it and
        // must stay unpainted even with the thicker pen.
        DrawPatternCell(s.canvas, style, 4, 4, 12);
        // The pen width is put back after drawing.
        EXPECT_EQ(s.canvas.Pen.Width, 1) << style;
        for (int i = 0; i < 24; ++i)
            for (int edge : {2, 17}) {
                EXPECT_EQ(s.At(edge, i), Sentinel) << style << " " << edge << "," << i;
                EXPECT_EQ(s.At(i, edge), Sentinel) << style << " " << i << "," << edge;
            }
        if (style == psCircle) {
            EXPECT_EQ(s.At(4, 4), Sentinel); // the corner is outside the circle
        }
        if (style == psRing) {
            EXPECT_EQ(s.At(9, 9), Sentinel);
            // The ring's middle stays unpainted, and the brush is left clear afterwards.
            EXPECT_EQ(s.canvas.Brush.Style, bsClear);
            EXPECT_EQ(s.At(4, 9), fill); // the ring itself
        } else {
            EXPECT_EQ(s.At(9, 9), fill) << style;
        }
        if (style == psCircleBevel || style == psRoundSquare) {
            // At (4,9) on the left edge these styles show their rim lightened by
            // ChangeColorLuminance at 1.15.
            EXPECT_EQ(s.At(4, 9), ChangeColorLuminance(fill, 1.15f)) << style; // the lighter rim
        }
    }
}

TEST(PatternIcon, SkipsTransparentPixelsAndBlendsHalfTransparentOnesWithTheBackground)
{
    QImage icon(2, 2, QImage::Format_ARGB32);
    icon.setPixel(0, 0, 0x00FFFFFF);
    icon.setPixel(1, 0, 0xFF3366CC);
    icon.setPixel(0, 1, 0x80FF0000);
    icon.setPixel(1, 1, 0xFFFFFFFF);
    const TColor back = 0x000000;
    // Rows first: the transparent pixel draws nothing, the opaque 0xFF3366CC reads back as
    // 0xCC6633, and the half-transparent red is blended with back.
    const TColor own[2][2] = {{Sentinel, 0xCC6633}, {GradientStepColor(back, 0x0000FF, 255, 128, 50), 0xFFFFFF}};
    Surface s(30, 24);
    // At size 3 each icon pixel fills a 3 by 3 block from (1,1), so the icon covers 1 to 6.
    DrawPatternIcon(s.canvas, icon, 1, 1, psSquare, 3, clNone, back);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x)
            EXPECT_EQ(s.At(x, y), own[(y - 1) / 3][(x - 1) / 3]) << x << "," << y;
    EXPECT_EQ(s.At(7, 1), Sentinel);

    const TColor mono = 0x00A0A0;
    Surface m(30, 24);
    // The 6 by 6 icon goes to the bottom right, at (24,18); mono replaces the colour of every
    // pixel that shows, and the half-transparent one is blended with back.
    FillPatternIcon(m.canvas, {0, 0, 30, 24}, icon, 2, 2, ppRightBottom, psSquare, 3, mono, back);
    EXPECT_EQ(m.At(24, 18), Sentinel);
    EXPECT_EQ(m.At(27, 18), mono);
    EXPECT_EQ(m.At(24, 21), GradientStepColor(back, mono, 255, 128, 50));
    EXPECT_EQ(m.At(29, 23), mono);
    EXPECT_EQ(m.At(23, 23), Sentinel);

    Surface one(30, 24);
    // At size 1 the icon is drawn pixel for pixel.
    DrawPatternIcon(one.canvas, icon, 5, 5, psCircle, 1, clNone, back); // the icon itself
    EXPECT_EQ(one.At(5, 5), Sentinel);
    EXPECT_EQ(one.At(6, 5), 0xCC6633u);
    EXPECT_EQ(one.At(6, 6), 0xFFFFFFu);
    EXPECT_NE(one.At(5, 6), Sentinel);

    Surface none(30, 24);
    // An empty icon draws nothing.
    DrawPatternIcon(none.canvas, QImage(), 0, 0, psSquare, 3, clNone, back);
    EXPECT_EQ(none.At(0, 0), Sentinel);
}

} // namespace
