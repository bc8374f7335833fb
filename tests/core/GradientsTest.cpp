/*
 * Checks that DrawGradient and the helpers beside it paint every pixel of a rectangle and no other
 * pixel. Where lines draw the picture, it also checks each pixel's colour against Expected, which
 * rebuilds each kind's step geometry and passes it through the same GradientStepColor. MeshFill
 * swaps UtilsLibOptions().GradientFillProc for one block, so each parameterized case runs once
 * with the system mesh fill and once without it. When the mesh fill handles the horizontal,
 * vertical or centre-split kinds, the tests check only that those pixels are covered and check
 * their exact colours separately. Further tests cover pixel formats, gkNone, empty rectangles,
 * density, centre lines and pen colours.
 */
#include "ScopedOverride.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"
#include "CanvasSurface.h"
#include "ChannelDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The two colours differ in every channel: the low byte falls from C1 to C2 and the high byte
// rises, so a wrong step in any channel shows up.
constexpr TColor C1 = 0x0000FF;
constexpr TColor C2 = 0xFF8000;

// The system's mesh fill on or off for a scope.
ScopedValue<TGradientFillProc> MeshFill(bool on)
{
    // The caller must bind the result to a named const. Then the override lasts until the end of
    // that block, and later tests see the option as it was before.
    return {UtilsLibOptions().GradientFillProc, on ? &GradientFill : nullptr};
}

TColor Step(TColor c1, TColor c2, Integer count, Integer index, Integer density)
{
    // This is the same step function the library uses, so expected colours match bit for bit
    // rather than within a tolerance.
    return GradientStepColor(c1, c2, count, index, density);
}

// The colour each kind puts at (x, y) when drawn with lines, from the geometry of its steps.
TColor Expected(TGradientKind kind, const TRect &r, TColor c1, TColor c2, Integer d, int x, int y)
{
    // Right and Bottom are exclusive, so w1 and h1 are the local indices of the last column and
    // row. For the rectangle {0,0,10,4}, the halves split at mx = 5 and my = 2.
    const int w = r.Width(), h = r.Height(), w1 = w - 1, h1 = h - 1, lx = x - r.Left, ly = y - r.Top;
    const int mx = (r.Left + r.Right) >> 1, my = (r.Top + r.Bottom) >> 1;
    // The later of the two line steps that pass a pixel, among those drawn.
    auto later = [](int i1, int i2, int n) {
        // Returns -1 when neither index lies in [0, n), meaning no drawn line passes the pixel.
        int i = -1;
        for (int c : {i1, i2})
            if (c >= 0 && c < n)
                i = std::max(i, c);
        return i;
    };
    switch (kind) {
    case gkHorizontal:
        // Each column is one step. For a width of 7, the count is 6 and lx runs from 0 to 6, so
        // the last column gets the step equal to the count.
        return Step(c1, c2, w1, lx, d);
    case gkVertical:
        return Step(c1, c2, h1, ly, d);
    case gkRightDown:
        // Anti-diagonals are numbered lx + ly, from 0 at the top-left corner to w1 + h1 at the
        // bottom-right. A 7x7 rectangle therefore has 13 steps.
        return Step(c1, c2, w1 + h1 + 1, lx + ly, d);
    case gkRightUp:
        // This is RightDown mirrored vertically: ly is replaced by h1 - ly, so step 0 starts at
        // the bottom-left.
        return Step(c1, c2, w1 + h1 + 1, lx + h1 - ly, d);
    case gkCenterSquare: {
        // The frame number is the distance to the nearest edge, and n is the number of frames. For
        // 7x3, n = min(4, 2) = 2, and the interior of the middle row is frame 1.
        const int n = std::min((w + 1) / 2, (h + 1) / 2);
        return Step(c1, c2, n, std::min({lx, ly, w1 - lx, h1 - ly}), d);
    }
    case gkDiagRightDown: {
        // Two families of lines cross each pixel, one indexed by lx - ly + h1 and the other by w1
        // - (lx - ly). In a 7x7 rectangle n = 8, and pixel (6,0) gets indices 12 and 0; 12 is not
        // drawn, so it takes step 0.
        const int n = ((w + h) >> 1) + 1;
        return Step(c1, c2, n, later(lx - ly + h1, w1 - (lx - ly), n), d);
    }
    case gkDiagRightUp: {
        const int n = ((w + h) >> 1) + 1;
        return Step(c1, c2, n, later(lx + ly, w1 + h1 - (lx + ly), n), d);
    }
    case gkCornerLeftTop:
        // Each corner kind steps by the smaller of the distances to the two edges that meet at its
        // corner, over min(w, h) steps.
        return Step(c1, c2, std::min(w, h), std::min(lx, ly), d);
    case gkCornerRightTop:
        return Step(c1, c2, std::min(w, h), std::min(w1 - lx, ly), d);
    case gkCornerRightBottom:
        return Step(c1, c2, std::min(w, h), std::min(w1 - lx, h1 - ly), d);
    case gkCornerLeftBottom:
        return Step(c1, c2, std::min(w, h), std::min(lx, h1 - ly), d);
    case gkCenterHor:
        // The left half runs c1 to c2 up to the centre. The right half runs with the colours
        // swapped and density 100 - d, so both halves meet in c2 at mx. For {0,0,10,4}, columns 4
        // and 5 both come out as C2.
        return x < mx ? Expected(gkHorizontal, {r.Left, r.Top, mx, r.Bottom}, c1, c2, d, x, y)
                      : Expected(gkHorizontal, {mx, r.Top, r.Right, r.Bottom}, c2, c1, 100 - d, x, y);
    case gkCenterVer:
        return y < my ? Expected(gkVertical, {r.Left, r.Top, r.Right, my}, c1, c2, d, x, y)
                      : Expected(gkVertical, {r.Left, my, r.Right, r.Bottom}, c2, c1, 100 - d, x, y);
    case gkCenterRhomb:
        // The rhomb is made of four quarters split at (mx, my). Each quarter is a diagonal kind
        // that starts in c1 at the outer corner or the left side and ends in c2 at the centre.
        if (y < my)
            return x < mx ? Expected(gkRightDown, {r.Left, r.Top, mx, my}, c1, c2, d, x, y)
                          : Expected(gkRightUp, {mx, r.Top, r.Right, my}, c2, c1, 100 - d, x, y);
        return x < mx ? Expected(gkRightUp, {r.Left, my, mx, r.Bottom}, c1, c2, d, x, y)
                      : Expected(gkRightDown, {mx, my, r.Right, r.Bottom}, c2, c1, 100 - d, x, y);
    default:
        // Kinds with no geometry here, gkNone among them, yield the canvas's untouched colour.
        return Sentinel;
    }
}

struct KindCase {
    TGradientKind kind;
    bool meshFill;
};

// gtest calls this to print a failing parameter, so it shows the kind number and the fill path.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << "kind " << int(c.kind) << (c.meshFill ? " mesh" : " lines");
}

std::string KindName(const testing::TestParamInfo<KindCase> &info)
{
    // The table is indexed by the kind's numeric value, so its order must follow TGradientKind,
    // starting at gkNone.
    static const char *names[] = {"None",           "Horizontal",        "Vertical",        "RightDown",
                                  "RightUp",        "CenterHor",         "CenterVer",       "CenterSquare",
                                  "CenterRhomb",    "DiagRightDown",     "DiagRightUp",     "CornerLeftTop",
                                  "CornerRightTop", "CornerRightBottom", "CornerLeftBottom"};
    return std::string(names[info.param.kind]) + (info.param.meshFill ? "Mesh" : "Lines");
}

class GradientKinds : public testing::TestWithParam<KindCase> {};

// Every pixel of odd, even, wide, tall and one-pixel rectangles, drawn off the canvas origin, buffered or not.
TEST_P(GradientKinds, PaintEveryPixelOfTheRectangleAndNothingElse)
{
    const KindCase c = GetParam();
    const auto mesh = MeshFill(c.meshFill);
    // With mesh fill on, these four kinds go through the system procedure, whose colours Expected
    // does not model. Only their coverage is asserted for them.
    const bool lineKind = !(c.meshFill && (c.kind == gkHorizontal || c.kind == gkVertical || c.kind == gkCenterHor ||
                                           c.kind == gkCenterVer));
    // Bounds takes left, top, width, height. The list covers odd and even squares, wide and tall
    // strips, one-pixel rows and columns, a 2x2 rectangle and one at the origin.
    for (const TRect r : {Bounds(3, 2, 7, 7), Bounds(2, 3, 8, 8), Bounds(1, 4, 9, 4), Bounds(5, 1, 3, 10),
                          Bounds(4, 4, 1, 5), Bounds(4, 4, 5, 1), Bounds(2, 2, 2, 2), Bounds(0, 0, 19, 12)})
        for (Integer density : {50, 70, 20})
            for (bool buffered : {false, true}) {
                // A fresh surface for each draw means every pixel starts as Sentinel, so any stray
                // write outside the rectangle is caught.
                Surface s(24, 20);
                DrawGradient(s.canvas, r, C1, C2, c.kind, buffered, density);
                for (int y = 0; y < s.image.height(); ++y)
                    for (int x = 0; x < s.image.width(); ++x) {
                        const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                        const TColor got = s.At(x, y);
                        if (!inside)
                            ASSERT_EQ(got, Sentinel) << x << "," << y << " outside " << r.Width() << "x" << r.Height();
                        else if (lineKind)
                            ASSERT_EQ(got, Expected(c.kind, r, C1, C2, density, x, y))
                                << x << "," << y << " in " << r.Width() << "x" << r.Height() << " density " << density
                                << (buffered ? " buffered" : "");
                        else
                            ASSERT_NE(got, Sentinel) << x << "," << y;
                    }
            }
}

// The same on a 400 x 100 rectangle and on large ones that reach past the canvas's edges, where only the part
// inside the canvas is drawn.
TEST_P(GradientKinds, KeepTheirPictureOnLargeAndClippedRectangles)
{
    const KindCase c = GetParam();
    const auto mesh = MeshFill(c.meshFill);
    const bool lineKind = !(c.meshFill && (c.kind == gkHorizontal || c.kind == gkVertical || c.kind == gkCenterHor ||
                                           c.kind == gkCenterVer));
    struct Place {
        TRect rect;
        bool buffered;
    };
    // The canvas is 420x130. The second and third places pass the left and top edges,
    // (350,90,101,64) passes the right and bottom edges, and (5,-3,63,140) passes the top and
    // bottom. Expected still uses the whole rectangle, so clipping must not shift the picture.
    for (const Place p : {Place{Bounds(10, 10, 400, 100), false}, Place{Bounds(-37, -20, 130, 61), false},
                          Place{Bounds(-37, -20, 130, 61), true}, Place{Bounds(350, 90, 101, 64), false},
                          Place{Bounds(5, -3, 63, 140), false}}) {
        Surface s(420, 130);
        DrawGradient(s.canvas, p.rect, C1, C2, c.kind, p.buffered, 70);
        const TRect &r = p.rect;
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x) {
                const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                const TColor got = s.At(x, y);
                if (!inside)
                    ASSERT_EQ(got, Sentinel) << x << "," << y << " outside " << r.Left << "," << r.Top;
                else if (lineKind)
                    ASSERT_EQ(got, Expected(c.kind, r, C1, C2, 70, x, y))
                        << x << "," << y << " in " << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height()
                        << (p.buffered ? " buffered" : "");
                else
                    ASSERT_NE(got, Sentinel) << x << "," << y;
            }
    }
}

std::vector<KindCase> AllKinds()
{
    std::vector<KindCase> cases;
    // gkNone is left out here because it paints with the brush and is tested on its own below.
    for (int k = gkHorizontal; k <= gkCornerLeftBottom; ++k)
        for (bool meshFill : {false, true})
            cases.push_back({TGradientKind(k), meshFill});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, GradientKinds, testing::ValuesIn(AllKinds()), KindName);

// The 45-degree kinds write whole rows into the image: on each pixel format a canvas keeps, and for colours whose
// channels rise and fall apart, they show the picture of their lines, partly off the canvas too.
TEST(Gradient, DiagonalKindsKeepTheirPictureOnEveryPixelFormatAndColourPair)
{
    struct Colours {
        TColor from, to;
    };
    // The three formats each store pixels differently, so the same picture must come out of each.
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_BGR888})
        for (const Colours c : {Colours{0x102030, 0xF0E0D0}, Colours{0xFFFFFF, 0x000000}, Colours{0x00FF00, 0xFF01FE}})
            for (const TGradientKind kind : {gkRightDown, gkRightUp, gkDiagRightDown, gkDiagRightUp, gkCenterRhomb})
                for (const TRect r : {Bounds(1, 2, 13, 6), Bounds(-4, 3, 9, 20), Bounds(6, -5, 30, 9)}) {
                    Surface s(16, 12, Sentinel, format);
                    DrawGradient(s.canvas, r, c.from, c.to, kind, false, 35);
                    for (int y = 0; y < s.image.height(); ++y)
                        for (int x = 0; x < s.image.width(); ++x) {
                            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                            ASSERT_EQ(s.At(x, y), inside ? Expected(kind, r, c.from, c.to, 35, x, y) : Sentinel)
                                << x << "," << y << " kind " << int(kind) << " format " << int(format) << " colours "
                                << c.from << "," << c.to << " in " << r.Left << "," << r.Top;
                        }
                }
}

TEST(Gradient, KindNoneUsesTheBrushAndEqualColoursFillWithTheFirst)
{
    Surface s(24, 20);
    s.canvas.Brush.Color = 0x00AA00;
    // The TRect here is {left, top, right, bottom} with exclusive right and bottom, so (4,4) is
    // painted and (5,5) is not.
    DrawGradient(s.canvas, {1, 1, 5, 5}, C1, C2, gkNone, false, 50);
    EXPECT_EQ(s.At(1, 1), 0x00AA00u);
    EXPECT_EQ(s.At(4, 4), 0x00AA00u);
    EXPECT_EQ(s.At(5, 5), Sentinel);
    for (int k = gkHorizontal; k <= gkCornerLeftBottom; ++k) {
        Surface e(24, 20);
        // With equal colours, every kind must give one flat fill and leave the brush in that
        // colour. Buffered drawing alternates with the parity of k.
        DrawGradient(e.canvas, {2, 2, 9, 6}, 0x808000, 0x808000, TGradientKind(k), k % 2 == 0, 30);
        EXPECT_EQ(e.At(2, 2), 0x808000u) << k;
        EXPECT_EQ(e.At(8, 5), 0x808000u) << k;
        EXPECT_EQ(e.canvas.Brush.Color, 0x808000u) << k;
    }
}

TEST(Gradient, EmptyAndInvertedRectanglesDrawNothing)
{
    for (bool meshFill : {false, true}) {
        const auto mesh = MeshFill(meshFill);
        // The rectangles cover zero width, zero height, an inverted rectangle and a negative one.
        // Every entry point is tried, with mesh fill on and off.
        for (int k = gkNone; k <= gkCornerLeftBottom; ++k)
            for (const TRect r : {TRect{5, 5, 5, 9}, TRect{5, 5, 9, 5}, TRect{9, 9, 5, 5}, TRect{-4, -4, -9, 2}})
                for (bool buffered : {false, true}) {
                    Surface s(24, 20);
                    DrawGradient(s.canvas, r, C1, C2, TGradientKind(k), buffered, 50);
                    DrawGradientLines(s.canvas, r, C1, C2, TGradientKind(k), 40);
                    GradientFillHorz(s.canvas, r, C1, C2, 30);
                    GradientFillVert(s.canvas, r, C1, C2, 50);
                    EXPECT_TRUE(s.Untouched())
                        << k << " " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
                }
    }
}

TEST(Gradient, MeshFillEndsInTheSecondColourAndLeavesThePenSo)
{
    const auto mesh = MeshFill(true);
    Surface h(24, 20);
    h.canvas.Pen.Color = 0x010101;
    DrawGradient(h.canvas, Bounds(2, 3, 9, 4), C1, C2, gkHorizontal, false, 50);
    for (int y = 3; y < 7; ++y) {
        EXPECT_EQ(h.At(2, y), C1);
        EXPECT_EQ(h.At(10, y), C2);
        // Every row must match row 3 at the middle column, so the mesh fill is uniform down each
        // column.
        EXPECT_EQ(h.At(6, y), h.At(6, 3));
    }
    EXPECT_EQ(h.canvas.Pen.Color, C2);
    for (int x = 2; x < 10; ++x) { // each channel runs one way
        EXPECT_GE(GetBValue(h.At(x + 1, 3)), GetBValue(h.At(x, 3)));
        EXPECT_LE(GetRValue(h.At(x + 1, 3)), GetRValue(h.At(x, 3)));
    }
    // The middle pixel must be within 16 channel steps of the average of the two colours.
    EXPECT_LE(ChannelDistance(h.At(6, 3), AverageColors(C1, C2)), 16);

    Surface v(24, 20);
    // The mesh override is still active here, so GradientFillVert is checked on the same path.
    GradientFillVert(v.canvas, Bounds(1, 1, 5, 9), C1, C2, 50);
    EXPECT_EQ(v.At(3, 1), C1);
    EXPECT_EQ(v.At(3, 9), C2);
    EXPECT_EQ(v.At(1, 5), v.At(5, 5));
    EXPECT_EQ(v.canvas.Pen.Color, C2);
}

TEST(Gradient, MeshFillDensityMovesTheHalfWayColour)
{
    const auto mesh = MeshFill(true);
    const TRect r = Bounds(1, 1, 20, 3);
    // This is the halfway colour at density 50: step 10 of 20.
    const TColor middle = GradientStepColor(C1, C2, 20, 10, 50);
    for (Integer density : {30, 80}) {
        Surface s(24, 20);
        GradientFillHorz(s.canvas, r, C1, C2, density);
        // Density moves the point where the halfway colour first appears. For density 30, the
        // split is at 1 + 20 * 30 / 100 = 7; for density 80, it is at 17.
        const int split = r.Left + 20 * density / 100;
        EXPECT_EQ(s.At(split, 2), middle) << density;
        EXPECT_NE(s.At(split - 1, 2), middle) << density;
        EXPECT_EQ(s.At(r.Left, 2), C1);
        EXPECT_EQ(s.At(r.Right - 1, 2), C2);
    }
    Surface over(24, 20), full(24, 20);
    GradientFillHorz(over.canvas, r, C1, C2, 130);
    GradientFillHorz(full.canvas, r, C1, C2, 100);
    // A density past 100 must draw the same image as 100.
    EXPECT_EQ(over.image, full.image);
}

TEST(Gradient, CentreSplitsPutTheSecondColourOnTheCentreLine)
{
    for (bool meshFill : {false, true}) {
        const auto mesh = MeshFill(meshFill);
        Surface h(24, 20);
        DrawGradient(h.canvas, {0, 0, 10, 4}, C1, C2, gkCenterHor, false, 50);
        EXPECT_EQ(h.At(0, 0), C1);
        EXPECT_EQ(h.At(9, 3), C1);
        EXPECT_EQ(h.At(4, 2), C2);
        EXPECT_EQ(h.At(5, 2), C2);
        Surface v(24, 20);
        // With 11 rows, my = 5, so row 4 ends the top half in C2 and row 5 starts the bottom half
        // in C2.
        DrawGradient(v.canvas, {0, 0, 4, 11}, C1, C2, gkCenterVer, false, 50);
        EXPECT_EQ(v.At(0, 0), C1);
        EXPECT_EQ(v.At(3, 10), C1);
        EXPECT_EQ(v.At(1, 4), C2);
        EXPECT_EQ(v.At(1, 5), C2);
    }
    // The rhomb's quarters start at the top-left and bottom-left corners in color1 and at the centre in color2;
    // their other corners come near color1.
    Surface rhomb(24, 20);
    DrawGradient(rhomb.canvas, {0, 0, 9, 7}, C1, C2, gkCenterRhomb, true, 50);
    EXPECT_EQ(rhomb.At(0, 0), C1);
    EXPECT_EQ(rhomb.At(0, 6), C1);
    EXPECT_EQ(rhomb.At(4, 3), C2);
    for (const auto &[x, y] : {std::pair{8, 0}, std::pair{8, 6}})
        EXPECT_LT(ChannelDistance(rhomb.At(x, y), C1), ChannelDistance(rhomb.At(x, y), C2)) << x << "," << y;
}

TEST(Gradient, CenterSquareOfSevenByThreeDrawsTwoFrames)
{
    Surface s(24, 20);
    // For 7x3, n = min(4, 2) = 2: the outer frame is step 0 in C1, and the inner row 1 from x = 1
    // to 5 is step 1.
    DrawGradient(s.canvas, {0, 0, 7, 3}, C1, C2, gkCenterSquare, false, 50);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(s.At(x, 0), C1);
        EXPECT_EQ(s.At(x, 2), C1);
    }
    EXPECT_EQ(s.At(0, 1), C1);
    EXPECT_EQ(s.At(6, 1), C1);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(s.At(x, 1), GradientStepColor(C1, C2, 2, 1, 50));
}

TEST(Gradient, LinesKeepThePenColourAndResolveSystemColours)
{
    Surface s(24, 20);
    s.canvas.Pen.Color = 0x010203;
    // DrawGradientLines must restore the pen, and it must convert a system colour to RGB before
    // stepping.
    DrawGradientLines(s.canvas, {0, 0, 8, 8}, clBtnFace, 0x000000, gkRightDown, 50);
    EXPECT_EQ(s.canvas.Pen.Color, 0x010203u);
    EXPECT_EQ(s.At(0, 0), ColorToRGB(clBtnFace));
    // Mesh fill is turned off so this horizontal gradient is drawn with lines and its last column
    // is exactly clWindow.
    const auto mesh = MeshFill(false);
    Surface d(24, 20);
    DrawGradient(d.canvas, {0, 0, 8, 8}, 0x000000, clWindow, gkHorizontal, false, 50);
    EXPECT_EQ(d.At(7, 3), ColorToRGB(clWindow));
    // The line ends short of its end point, so x = 4 is painted and x = 5 is not.
    DrawColoredLine(d.canvas, 0, 0, 5, 0, 0x00FF00);
    EXPECT_EQ(d.At(4, 0), 0x00FF00u);
    EXPECT_NE(d.At(5, 0), 0x00FF00u);
    // DrawVertLine takes no colour and draws with the pen that DrawColoredLine left. Its end row,
    // 4, stays unpainted.
    DrawVertLine(d.canvas, 2, 1, 4);
    EXPECT_EQ(d.At(2, 3), 0x00FF00u);
    EXPECT_NE(d.At(2, 4), 0x00FF00u);
}

} // namespace
