/*
 * Tests a canvas that draws on a QImage with pen, brush and pixel calls, together with the bitmap
 * class, system colour mapping and gradient fills. Each test draws on a Surface and compares the
 * result with pixel sets built by Box and Minus. As used here, Having(color) gives the pixels of
 * one colour, and Changed() gives those no longer holding the starting colour Sentinel. The checks
 * are pixel-exact: lines and fills leave out their far end, right and bottom edges, shapes stay
 * inside their bounding box, and colours round-trip across the 32-bit and 24-bit image formats.
 */
#include "Graphics.h"
#include "CanvasSurface.h"

#include <QGuiApplication>
#include <QPalette>

#include <QRegion>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two fixed colours for pen and brush, distinct from each other.
constexpr TColor Ink = 0x20C080;
constexpr TColor Paper = 0xE0D0C0;

// The pixels with left <= x < right and top <= y < bottom. Box(2, 3, 6, 5) holds 4 x 2 = 8 pixels,
// and an empty or inverted range gives an empty set.
PixelSet Box(int left, int top, int right, int bottom)
{
    PixelSet s;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            s.insert({x, y});
    return s;
}

// Set difference a minus b; a is taken by value, so the caller's set is untouched.
PixelSet Minus(PixelSet a, const PixelSet &b)
{
    for (const auto &p : b)
        a.erase(p);
    return a;
}

struct LineCase {
    TPoint from, to;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << "(" << c.from.X << "," << c.from.Y << ")-(" << c.to.X << "," << c.to.Y << ")";
}

class CanvasLines : public testing::TestWithParam<LineCase> {};

// The pen ends at the end point, and the end point itself is not drawn. When the start lies in the
// image, the line has max(dx, dy) pixels including the start; for (1,1)-(10,4) that is 9.
TEST_P(CanvasLines, LeaveOutTheEndPointAndStepOnePixelAtATime)
{
    const LineCase c = GetParam();
    Surface s(12, 10);
    s.canvas.Pen.Color = Ink;
    s.canvas.MoveTo(c.from.X, c.from.Y);
    s.canvas.LineTo(c.to.X, c.to.Y);
    const PixelSet drawn = s.Having(Ink);
    EXPECT_EQ(s.canvas.PenPos(), c.to);
    EXPECT_FALSE(drawn.count({c.to.X, c.to.Y}));
    const int dx = std::abs(c.to.X - c.from.X), dy = std::abs(c.to.Y - c.from.Y);
    // Only the lower bounds are checked, because every start in the list lies below the image's
    // right and bottom edges.
    const bool inside = c.from.X >= 0 && c.from.Y >= 0;
    if (inside) {
        EXPECT_TRUE(drawn.count({c.from.X, c.from.Y}));
        EXPECT_EQ(int(drawn.size()), std::max(dx, dy));
    }
    // Axis-parallel and diagonal lines have exactly one set of pixels (those in the image are drawn).
    if (dx == 0 || dy == 0 || dx == dy) {
        // sx and sy are the step signs -1, 0 or 1. The expected pixels run n steps from the start,
        // leaving out the end and any negative coordinates; for (-3,4)-(5,4), n is 8 and only x =
        // 0..4 remain.
        const int n = std::max(dx, dy), sx = (c.to.X > c.from.X) - (c.to.X < c.from.X),
                  sy = (c.to.Y > c.from.Y) - (c.to.Y < c.from.Y);
        PixelSet expected;
        for (int k = 0; k < n; ++k)
            if (c.from.X + k * sx >= 0 && c.from.Y + k * sy >= 0)
                expected.insert({c.from.X + k * sx, c.from.Y + k * sy});
        EXPECT_EQ(drawn, expected);
    }
    // No pixel leaves the box spanned by the two end points.
    for (const auto &[x, y] : drawn) {
        EXPECT_GE(x, std::min(c.from.X, c.to.X));
        EXPECT_LE(x, std::max(c.from.X, c.to.X));
        EXPECT_GE(y, std::min(c.from.Y, c.to.Y));
        EXPECT_LE(y, std::max(c.from.Y, c.to.Y));
    }
}

// Covers both directions along each axis, both diagonals both ways, a shallow and a steep slant,
// and a line starting left of the image.
INSTANTIATE_TEST_SUITE_P(AllDirections, CanvasLines,
                         testing::Values(LineCase{{2, 2}, {8, 2}}, LineCase{{8, 2}, {2, 2}}, LineCase{{2, 1}, {2, 8}},
                                         LineCase{{2, 8}, {2, 1}}, LineCase{{1, 1}, {7, 7}}, LineCase{{7, 7}, {1, 1}},
                                         LineCase{{1, 7}, {7, 1}}, LineCase{{7, 1}, {1, 7}}, LineCase{{1, 1}, {10, 4}},
                                         LineCase{{3, 9}, {1, 0}}, LineCase{{-3, 4}, {5, 4}}));

// The rows of the surface, "#" where the colour is.
std::vector<std::string> Picture(const Surface &s, TColor color)
{
    // Reads through the canvas rather than the image, so the comparison is in colour values
    // whatever the pixel format.
    std::vector<std::string> rows;
    for (int y = 0; y < s.image.height(); ++y) {
        std::string row;
        for (int x = 0; x < s.image.width(); ++x)
            row += s.canvas.Pixels(x, y) == color ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Slanted lines step the same pixels in every pixel format, also where they start or end off the image.
TEST(Canvas, SlantedLinesKeepTheirPixels)
{
    struct Case {
        TPoint from, to;
        std::vector<std::string> picture;
    };
    // Each picture is 8 rows of 14 columns. The first, (1,1)-(12,4), steps in runs of 2, 4, 4 and
    // 1 pixels, with (12,4) left out; the last starts off the image at (-4,-2).
    const Case cases[] = {
        {{1, 1},
         {12, 4},
         {"..............", ".##...........", "...####.......", ".......####...", "...........#..", "..............",
          "..............", ".............."}},
        {{12, 6},
         {2, 0},
         {"..............", "...##.........", ".....##.......", ".......#......", "........##....", "..........##..",
          "............#.", ".............."}},
        {{3, 7},
         {5, 0},
         {"..............", ".....#........", "....#.........", "....#.........", "....#.........", "....#.........",
          "...#..........", "...#.........."}},
        {{-4, -2},
         {10, 9},
         {"..............", "#.............", ".#............", "..#...........", "...##.........", ".....#........",
          "......#.......", ".......##....."}},
    };
    // Each case is drawn in ARGB32, RGB32 and 24-bit BGR888 on a surface filled with Sentinel, and
    // must give the same picture.
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_BGR888})
        for (const Case &c : cases) {
            Surface s(14, 8, Sentinel, format);
            s.canvas.Pen.Color = Ink;
            s.canvas.MoveTo(c.from.X, c.from.Y);
            s.canvas.LineTo(c.to.X, c.to.Y);
            EXPECT_EQ(Picture(s, Ink), c.picture) << format << " (" << c.from.X << "," << c.from.Y << ")";
            // Nothing but the line's own pixels may change.
            EXPECT_EQ(s.Changed(), s.Having(Ink));
        }
}

TEST(Canvas, PolylineDrawsItsCornersButNotItsLastPoint)
{
    Surface s(12, 10);
    s.canvas.Pen.Color = Ink;
    s.canvas.MoveTo(9, 9);
    // Polyline starts at its first point, not at the pen, and draws (1,1)-(5,1) and (5,1)-(5,5)
    // without (5,5). The corner (5,1) is drawn as the second segment's start, and the pen position
    // stays at (9,9).
    s.canvas.Polyline({{1, 1}, {5, 1}, {5, 5}});
    PixelSet expected = Box(1, 1, 5, 2);
    for (const auto &p : Box(5, 1, 6, 5))
        expected.insert(p);
    EXPECT_EQ(s.Having(Ink), expected);
    EXPECT_EQ(s.canvas.PenPos(), (TPoint{9, 9}));
}

TEST(Canvas, ClearPenDrawsNoLineAndAWidePenDrawsAThickOne)
{
    Surface s(12, 10);
    s.canvas.Pen.Color = Ink;
    // psClear draws nothing even though a colour is set.
    s.canvas.Pen.Style = psClear;
    s.canvas.MoveTo(0, 5);
    s.canvas.LineTo(10, 5);
    EXPECT_TRUE(s.Changed().empty());
    s.canvas.Pen.Style = psSolid;
    // A width of 3 reaches one row above and one below the line at y = 5.
    s.canvas.Pen.Width = 3;
    s.canvas.MoveTo(1, 5);
    s.canvas.LineTo(10, 5);
    EXPECT_EQ(s.canvas.Pixels(5, 4), Ink);
    EXPECT_EQ(s.canvas.Pixels(5, 6), Ink);
}

TEST(Canvas, FillsAndFramesLeaveOutTheRightAndBottomEdges)
{
    Surface fill(12, 10);
    fill.canvas.Brush.Color = Ink;
    // FillRect covers left..right-1 and top..bottom-1, here 4 x 2 pixels.
    fill.canvas.FillRect({2, 3, 6, 5});
    EXPECT_EQ(fill.Changed(), Box(2, 3, 6, 5));

    Surface frame(12, 10);
    frame.canvas.Brush.Color = Ink;
    frame.canvas.FrameRect({1, 1, 6, 5});
    // FrameRect draws a one-pixel border of the same half-open box in the brush colour: the 5 x 4
    // box minus its 3 x 2 inside.
    EXPECT_EQ(frame.Changed(), Minus(Box(1, 1, 6, 5), Box(2, 2, 5, 4)));
    frame.canvas.FrameRect({8, 1, 9, 6}); // one column wide: the column
    EXPECT_EQ(frame.Having(Ink), [] {
        PixelSet s = Minus(Box(1, 1, 6, 5), Box(2, 2, 5, 4));
        for (const auto &p : Box(8, 1, 9, 6))
            s.insert(p);
        return s;
    }());

    Surface rect(12, 10);
    rect.canvas.Pen.Color = Ink;
    rect.canvas.Brush.Color = Paper;
    // Rectangle outlines the half-open box with the pen and fills only the inside with the brush,
    // touching nothing at x = 7 or y = 8.
    rect.canvas.Rectangle(1, 2, 7, 8);
    EXPECT_EQ(rect.Having(Ink), Minus(Box(1, 2, 7, 8), Box(2, 3, 6, 7)));
    EXPECT_EQ(rect.Having(Paper), Box(2, 3, 6, 7));
}

TEST(Canvas, EmptyInvertedAndOutsideRectanglesDrawNothingOutsideTheImage)
{
    Surface s(12, 10);
    s.canvas.Brush.Color = Ink;
    s.canvas.Pen.Color = Ink;
    // Zero-width, inverted and zero-size rectangles and a zero-width ellipse all draw nothing.
    s.canvas.FillRect({4, 4, 4, 8});
    s.canvas.FillRect({6, 6, 2, 2});
    s.canvas.FrameRect({5, 5, 2, 2});
    s.canvas.Rectangle(3, 3, 3, 3);
    s.canvas.Ellipse(5, 5, 5, 9);
    EXPECT_TRUE(s.Changed().empty());
    // Rectangles hanging off the image are clipped. The first keeps its part from (0,0) to (2,3),
    // and the second keeps its corner from (10,8) to the image's edge, even with very large far
    // coordinates.
    s.canvas.FillRect({-5, -5, 2, 3});
    s.canvas.FillRect({10, 8, 100000, 100000});
    PixelSet expected = Box(0, 0, 2, 3);
    for (const auto &p : Box(10, 8, 12, 10))
        expected.insert(p);
    EXPECT_EQ(s.Changed(), expected);
}

TEST(Canvas, ClearBrushFillsNothingAndAPatternBrushRepeatsFromTheCanvasOrigin)
{
    Surface s(12, 10);
    s.canvas.Brush.Style = bsClear;
    s.canvas.FillRect({0, 0, 12, 10});
    EXPECT_TRUE(s.Changed().empty());

    // A 2 x 3 pattern bitmap with one colour per cell.
    TBitmap checker(2, 3);
    const TColor cells[3][2] = {{clRed, clLime}, {clBlue, clWhite}, {clBlack, clYellow}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            checker.Canvas().SetPixel(x, y, cells[y][x]);
    s.canvas.Brush.Style = bsSolid;
    s.canvas.Brush.Bitmap = &checker;
    // The pattern is tiled from the canvas origin, not from the rectangle's corner. Pixel (x, y)
    // takes cell [y mod 3][x mod 2], so (1,1) shows the white cell, not the red first cell.
    s.canvas.FillRect({1, 1, 6, 8});
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 6; ++x)
            EXPECT_EQ(s.canvas.Pixels(x, y), cells[y % 3][x % 2]) << x << "," << y;
    // Column 6 is the rectangle's right edge and stays untouched.
    EXPECT_EQ(s.canvas.Pixels(6, 1), Sentinel);
}

TEST(Canvas, PixelsReadBackInColourOrderAndAreStoredBlueFirst)
{
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_BGR888}) {
        Surface s(12, 10, format);
        s.canvas.SetPixel(3, 4, 0x336699);
        EXPECT_EQ(s.canvas.Pixels(3, 4), 0x336699u);
        EXPECT_EQ(s.image.pixel(3, 4), 0xFF996633u); // red 99, green 66, blue 33 in the low byte
        // Writes outside the image are dropped and reads there give CLR_INVALID, so exactly one
        // pixel changed in each format.
        s.canvas.SetPixel(-1, 4, Ink);
        s.canvas.SetPixel(12, 0, Ink);
        EXPECT_EQ(s.canvas.Pixels(-1, 4), CLR_INVALID);
        EXPECT_EQ(s.canvas.Pixels(0, 10), CLR_INVALID);
        EXPECT_EQ(s.Changed().size(), 1u);
    }
    Surface s(12, 10);
    // A system colour is resolved when written. The stored pixel is opaque, and reading it back
    // gives the low 24 bits of the resolved colour.
    s.canvas.SetPixel(0, 0, clWindow);
    EXPECT_EQ(s.canvas.Pixels(0, 0), ColorToRGB(clWindow) & 0xFFFFFF);
    EXPECT_EQ(qAlpha(s.image.pixel(0, 0)), 255);
}

TEST(Canvas, OtherImageFormatsAreConvertedToArgb)
{
    QImage image(4, 4, QImage::Format_RGB16);
    image.fill(Qt::black);
    // Wrapping the RGB16 image converts that same image object to ARGB32.
    TCanvas canvas(&image);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    canvas.SetPixel(1, 1, 0x0000FF);
    EXPECT_EQ(canvas.Pixels(1, 1), 0x0000FFu);
}

TEST(Canvas, ShapesStayInsideTheirBoundingBox)
{
    Surface s(12, 12);
    s.canvas.Pen.Color = Ink;
    s.canvas.Brush.Color = Paper;
    // Ellipse(1,1,9,9) fills with the brush and outlines with the pen. Its middle row reaches x =
    // 8 but not 9, and the box corner stays blank.
    s.canvas.Ellipse(1, 1, 9, 9);
    EXPECT_EQ(s.canvas.Pixels(5, 5), Paper);
    EXPECT_EQ(s.canvas.Pixels(8, 5), Ink);
    EXPECT_EQ(s.canvas.Pixels(9, 5), Sentinel);
    EXPECT_EQ(s.canvas.Pixels(5, 9), Sentinel);
    EXPECT_EQ(s.canvas.Pixels(1, 1), Sentinel); // the corner is outside the ellipse

    Surface r(12, 12);
    r.canvas.Pen.Color = Ink;
    r.canvas.Brush.Color = Paper;
    // RoundRect with 4 x 4 corners keeps every change inside the half-open box and leaves the
    // rounded-off corner (1,1) blank.
    r.canvas.RoundRect(1, 1, 11, 9, 4, 4);
    EXPECT_EQ(r.canvas.Pixels(6, 1), Ink);
    EXPECT_EQ(r.canvas.Pixels(10, 5), Ink);
    EXPECT_EQ(r.canvas.Pixels(6, 5), Paper);
    EXPECT_EQ(r.canvas.Pixels(1, 1), Sentinel);
    EXPECT_TRUE(Minus(r.Changed(), Box(1, 1, 11, 9)).empty());

    Surface p(12, 12);
    p.canvas.Pen.Color = Ink;
    p.canvas.Brush.Color = Paper;
    // A triangle: (3,3) lies inside it, (9,9) beyond its slanted side.
    p.canvas.Polygon({{1, 1}, {10, 1}, {1, 10}});
    EXPECT_EQ(p.canvas.Pixels(3, 3), Paper);
    EXPECT_EQ(p.canvas.Pixels(9, 9), Sentinel);
}

// A window cut to a rounded region shows a rounded rectangle painted with the same corners whole: every
// pixel of the region painted, none beside it, the outline on the region's border.
TEST(Canvas, RoundRectPaintsExactlyItsRegionWithTheOutlineOnItsBorder)
{
    const struct {
        const char *name;
        Integer x1, y1, x2, y2, corner, penWidth;
        TPenStyle penStyle;
    } cases[] = {
        {"corner grip", 0, 0, 7, 7, 6, 1, psSolid},   {"wide", 1, 1, 11, 9, 4, 1, psSolid},
        {"all corner", 0, 0, 12, 10, 12, 1, psSolid}, {"square corners", 2, 2, 9, 8, 0, 1, psSolid},
        {"thick pen", 0, 0, 12, 10, 6, 2, psSolid},   {"no pen", 0, 0, 12, 10, 6, 1, psClear},
        {"one row", 0, 3, 12, 4, 6, 1, psSolid},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(12, 10);
        s.canvas.Pen.Color = Ink;
        s.canvas.Pen.Width = c.penWidth;
        s.canvas.Pen.Style = c.penStyle;
        s.canvas.Brush.Color = Paper;
        s.canvas.RoundRect(c.x1, c.y1, c.x2, c.y2, c.corner, c.corner);
        const QRegion region = RoundRectRegion(c.x1, c.y1, c.x2, c.y2, c.corner, c.corner);
        // The expected sets come from RoundRectRegion with the same arguments: every region pixel
        // must change and none outside it.
        PixelSet inRegion, border;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                if (!region.contains(QPoint(x, y)))
                    continue;
                inRegion.insert({x, y});
                bool edge = false;
                // A region pixel is on the border when some pixel d steps away in one of the four
                // directions lies outside the region, for d up to the pen width. With width 2 the
                // outline is two pixels thick.
                for (int d = 1; d <= c.penWidth; ++d)
                    edge = edge || !region.contains(QPoint(x - d, y)) || !region.contains(QPoint(x + d, y)) ||
                           !region.contains(QPoint(x, y - d)) || !region.contains(QPoint(x, y + d));
                if (edge)
                    border.insert({x, y});
            }
        EXPECT_EQ(s.Changed(), inRegion);
        // With psClear the whole region takes the brush colour and no pen pixel appears.
        EXPECT_EQ(s.Having(Ink), c.penStyle == psClear ? PixelSet{} : border);
    }
}

TEST(Bitmap, StartsWhiteKeepsItsContentWhenResizedAndRaisesForBadScanLines)
{
    // A new bitmap is 32-bit and white. SetSize keeps existing pixels and fills new ones white,
    // and SetWidth alone keeps the height.
    TBitmap b(3, 2);
    EXPECT_EQ(b.PixelFormat(), pf32bit);
    EXPECT_EQ(b.Canvas().Pixels(2, 1), clWhite);
    b.Canvas().SetPixel(1, 1, Ink);
    b.SetSize(5, 4);
    EXPECT_EQ(b.Canvas().Pixels(1, 1), Ink);
    EXPECT_EQ(b.Canvas().Pixels(4, 3), clWhite);
    b.SetWidth(1);
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(b.Height(), 4);
    // ScanLine accepts rows 0..Height-1, so 4 and -1 raise; after a negative size the bitmap is
    // empty and even row 0 raises.
    EXPECT_THROW(b.ScanLine(4), EInvalidGraphicOperation);
    EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
    b.SetSize(-3, 2);
    EXPECT_TRUE(b.Empty());
    EXPECT_THROW(b.ScanLine(0), EInvalidGraphicOperation);
}

TEST(Bitmap, ScanLinesHoldBlueGreenRedInEveryDepthAndConversionKeepsColours)
{
    TBitmap b(4, 3);
    b.Canvas().SetPixel(2, 1, 0x336699);
    // The offset 2 * 4 picks pixel 2 of a 32-bit row. Bytes come blue, green, red, so 0x336699 is
    // stored as 0x33, 0x66, 0x99.
    const uint8_t *p32 = b.ScanLine(1) + 2 * 4;
    EXPECT_EQ(p32[0], 0x33);
    EXPECT_EQ(p32[1], 0x66);
    EXPECT_EQ(p32[2], 0x99);
    // At 24 bits each pixel takes 3 bytes in the same order, and converting to 24 bits and back
    // keeps the colours.
    b.SetPixelFormat(pf24bit);
    const uint8_t *p24 = b.ScanLine(1) + 2 * 3;
    EXPECT_EQ(p24[0], 0x33);
    EXPECT_EQ(p24[1], 0x66);
    EXPECT_EQ(p24[2], 0x99);
    b.Canvas().SetPixel(0, 0, Ink);
    EXPECT_EQ(b.Canvas().Pixels(0, 0), Ink);
    b.SetPixelFormat(pf32bit);
    EXPECT_EQ(b.Canvas().Pixels(2, 1), 0x336699u);
    EXPECT_EQ(b.Canvas().Pixels(0, 0), Ink);
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelUntilSet)
{
    TBitmap b(3, 3);
    // The bottom-left pixel of a 3 x 3 bitmap is (0, 2).
    b.Canvas().SetPixel(0, 2, Ink);
    EXPECT_EQ(b.TransparentColor(), Ink);
    // Setting a colour switches to fixed mode, and Assign carries it to the copy along with the
    // pixels; an empty bitmap reports clNone.
    b.SetTransparentColor(Paper);
    EXPECT_EQ(b.TransparentMode(), tmFixed);
    EXPECT_EQ(b.TransparentColor(), Paper);
    TBitmap copy;
    copy.Assign(b);
    EXPECT_EQ(copy.TransparentColor(), Paper);
    EXPECT_EQ(copy.Canvas().Pixels(0, 2), Ink);
    EXPECT_EQ(TBitmap().TransparentColor(), clNone);
}

TEST(Canvas, DrawCopiesABitmapPixelForPixelAndLeavesATransparentKeyOut)
{
    TBitmap b(3, 2, pf24bit);
    const TColor cells[2][3] = {{clRed, clLime, clBlue}, {Paper, clWhite, clBlack}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.Canvas().SetPixel(x, y, cells[y][x]);
    Surface s(12, 10);
    s.canvas.Draw(10, 1, b); // the third column falls outside
    EXPECT_EQ(s.canvas.Pixels(10, 1), clRed);
    EXPECT_EQ(s.canvas.Pixels(11, 2), clWhite);
    EXPECT_EQ(s.Changed(), Box(10, 1, 12, 3));

    b.SetTransparent(true); // key: the bottom-left pixel, Paper
    Surface t(12, 10);
    t.canvas.Draw(2, 2, b);
    // (2,3) holds the key colour, so the surface keeps Sentinel there while the other five pixels
    // of the 3 x 2 block change.
    EXPECT_EQ(t.canvas.Pixels(2, 3), Sentinel);
    EXPECT_EQ(t.Changed(), Minus(Box(2, 2, 5, 4), {{2, 3}}));
}

TEST(Canvas, StretchDrawScalesByNearestPixelAndCopyRectCopiesOverlappingAreas)
{
    TBitmap b(2, 1);
    b.Canvas().SetPixel(0, 0, clRed);
    b.Canvas().SetPixel(1, 0, clBlue);
    Surface s(12, 10);
    // Stretching 2 x 1 to 4 x 2 repeats each source pixel as a 2 x 2 block.
    s.canvas.StretchDraw({1, 1, 5, 3}, b);
    EXPECT_EQ(s.Having(clRed), Box(1, 1, 3, 3));
    EXPECT_EQ(s.Having(clBlue), Box(3, 1, 5, 3));

    Surface c(12, 10);
    for (int x = 0; x < 4; ++x)
        c.canvas.SetPixel(x, 0, RGB(Byte(x * 10), 0, 0));
    // Source and destination overlap on one canvas, shifted right by one. Each x must end with
    // what x - 1 held before the copy, not a repeat of pixel 0.
    c.canvas.CopyRect({1, 0, 5, 1}, c.canvas, {0, 0, 4, 1});
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(c.canvas.Pixels(x, 0), RGB(Byte((x - 1) * 10), 0, 0)) << x;

    Surface d(12, 10);
    TBitmap src(4, 4);
    src.Canvas().Brush.Color = Ink;
    src.Canvas().FillRect({0, 0, 4, 4});
    // Copies the bottom-right 2 x 2 of another canvas to the top-left of this one.
    d.canvas.CopyRect({0, 0, 2, 2}, src.Canvas(), {2, 2, 4, 4});
    EXPECT_EQ(d.Having(Ink), Box(0, 0, 2, 2));
}

TEST(Colors, SystemColoursResolveFromTheApplicationPaletteAndOthersStay)
{
    // Each named system colour maps to a role of the Active group in the application palette.
    const QPalette pal = QGuiApplication::palette();
    auto rgb = [](const QColor &c) { return RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue())); };
    EXPECT_EQ(ColorToRGB(clWindow), rgb(pal.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(ColorToRGB(clWindowText), rgb(pal.color(QPalette::Active, QPalette::Text)));
    EXPECT_EQ(ColorToRGB(clBtnFace), rgb(pal.color(QPalette::Active, QPalette::Button)));
    EXPECT_EQ(ColorToRGB(clBtnShadow), rgb(pal.color(QPalette::Active, QPalette::Dark)));
    EXPECT_EQ(ColorToRGB(clHighlight), rgb(pal.color(QPalette::Active, QPalette::Highlight)));
    EXPECT_EQ(ColorToRGB(clHighlightText), rgb(pal.color(QPalette::Active, QPalette::HighlightedText)));
    EXPECT_EQ(ColorToRGB(clInfoBk), rgb(pal.color(QPalette::Active, QPalette::ToolTipBase)));
    // Plain colours, clNone and clDefault pass through unchanged, and an unknown system index, 99,
    // gives 0.
    for (TColor plain : {clRed, clWhite, clNone, clDefault, TColor(0x00ABCDEF)})
        EXPECT_EQ(ColorToRGB(plain), plain);
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(ColorToRGB(clSystemColor | 99), 0u);
}

TEST(GradientFill, RunsLinearlyAcrossTheMeshAndLeavesItsFarEdgesOut)
{
    for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
        Surface s(12, 10);
        const bool across = mode == GRADIENT_FILL_RECT_H;
        TRIVERTEX v[2];
        v[0].x = 1;
        v[0].y = 1;
        v[0].Red = 0xFF00;
        // The far vertex is exclusive, so the fill covers x = 1..8 across, or y = 1..8 downwards.
        v[1].x = across ? 9 : 5;
        v[1].y = across ? 4 : 9;
        v[1].Blue = 0xFF00;
        const GRADIENT_RECT mesh{0, 1};
        ASSERT_TRUE(GradientFill(s.canvas, v, 2, &mesh, 1, mode));
        const PixelSet expected = across ? Box(1, 1, 9, 4) : Box(1, 1, 5, 9);
        EXPECT_EQ(s.Changed(), expected);
        EXPECT_EQ(s.canvas.Pixels(1, 1), clRed);
        for (int k = 1; k < 8; ++k) { // eight columns (rows), 1..8
            const TColor prev = s.canvas.Pixels(across ? k : 1, across ? 1 : k);
            const TColor cur = s.canvas.Pixels(across ? k + 1 : 1, across ? 1 : k + 1);
            EXPECT_LT(GetRValue(cur), GetRValue(prev));
            EXPECT_GT(GetBValue(cur), GetBValue(prev));
            EXPECT_NEAR(int(GetRValue(cur)) + GetBValue(cur), 255, 1); // one run, not two
        }
        // Across a row (or down a column) the colour does not change.
        EXPECT_EQ(s.canvas.Pixels(across ? 5 : 1, across ? 3 : 5), s.canvas.Pixels(across ? 5 : 4, across ? 1 : 5));
    }
}

TEST(GradientFill, ReversedVerticesRunFromTheFirstAlongTheFillAndBadMeshesFail)
{
    Surface s(12, 10);
    TRIVERTEX v[2];
    v[0].x = 8;
    v[0].y = 4;
    v[0].Blue = 0xFF00;
    v[1].x = 2;
    v[1].y = 1;
    v[1].Red = 0xFF00;
    const GRADIENT_RECT mesh{0, 1};
    // The box spans both vertices whichever comes first, and its left column at x = 2, the second
    // vertex's side, is red.
    ASSERT_TRUE(GradientFill(s.canvas, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(s.canvas.Pixels(2, 1), clRed);
    EXPECT_EQ(s.Changed(), Box(2, 1, 8, 4));

    Surface bad(12, 10);
    const GRADIENT_RECT outOfRange{0, 2};
    // A mesh naming vertex 2 of a two-vertex array and a mode value of 2 both return false, and
    // neither draws anything.
    EXPECT_FALSE(GradientFill(bad.canvas, v, 2, &outOfRange, 1, GRADIENT_FILL_RECT_H));
    EXPECT_FALSE(GradientFill(bad.canvas, v, 2, &mesh, 1, 2));
    EXPECT_TRUE(bad.Changed().empty());
}

} // namespace
