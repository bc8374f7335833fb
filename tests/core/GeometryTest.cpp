/*
 * Tests point and rectangle helpers, distances, the choice of the quarter a rectangle mostly
 * covers, popup placement and centring across monitors, and two pie drawings: a progress pie
 * painted onto a canvas and a segmented pie rendered into a new 24-bit bitmap. Monitor queries go
 * through TMonitorAreas, so TableMonitors answers from fixed rectangles and TwoMonitors gives
 * every placement test the same two-screen layout. Pie tests start from PieSurface, whose pixels
 * all differ, so a stray write or a pixel read from the wrong place changes an expected value.
 * Rectangles are built with exclusive right and bottom edges.
 */
#include "zorUtilsLib_Geometry.h"

#include "WinMonitors.h"
#include "zorUtilsLib_Colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Monitors given as a table: the first is the primary one.
class TableMonitors : public TMonitorAreas {
public:
    // Keeps bounds and work areas as parallel lists; each query finds the index of the nearest
    // bounds rectangle and answers from one of the two lists.
    TableMonitors(QList<TRect> bounds, QList<TRect> work) : FBounds(std::move(bounds)), FWork(std::move(work)) {}
    TRect BoundsAtPoint(const TPoint &P) const override { return FBounds[NearestRectToPoint(FBounds, P)]; }
    TRect BoundsOfRect(const TRect &R) const override { return FBounds[NearestRectToRect(FBounds, R)]; }
    // Work areas are chosen by the nearest bounds, not the nearest work area, so a point on the
    // left monitor's bottom bar still gets that monitor's work area.
    TRect WorkAreaAtPoint(const TPoint &P) const override { return FWork[NearestRectToPoint(FBounds, P)]; }
    TRect WorkAreaOfRect(const TRect &R) const override { return FWork[NearestRectToRect(FBounds, R)]; }

private:
    // Both lists hold the same number of entries in the same order: FWork[i] is the work area of
    // the monitor FBounds[i].
    QList<TRect> FBounds, FWork;
};

// Two monitors side by side; the left one has a 40-pixel bar at its bottom.
const TableMonitors TwoMonitors({Rect(0, 0, 1000, 800), Rect(1000, 0, 2000, 800)},
                                {Rect(0, 0, 1000, 760), Rect(1000, 0, 2000, 800)});

TEST(Geometry, PointsAndRectangles)
{
    // Right and bottom are exclusive: (29, 39) is the last pixel inside, while column 30 and row
    // 40 lie outside.
    const TRect r = Rect(10, 20, 30, 40);
    EXPECT_TRUE(IsPointInRect({10, 20}, r));
    EXPECT_TRUE(IsPointInRect({29, 39}, r));
    EXPECT_FALSE(IsPointInRect({30, 20}, r));
    EXPECT_FALSE(IsPointInRect({10, 40}, r));

    TRect dest;
    // A shared edge gives a zero-width intersection, which returns false but still writes that
    // empty rectangle into dest.
    EXPECT_FALSE(GetRectIntersection(dest, r, Rect(30, 25, 50, 35))); // only the edge x = 30 in common
    EXPECT_EQ(dest, Rect(30, 25, 30, 35));
    EXPECT_TRUE(GetRectIntersection(dest, r, Rect(25, 0, 50, 25)));
    EXPECT_EQ(dest, Rect(25, 20, 30, 25));

    // The overlap is 5 x 5 pixels, from (25, 20) to (30, 25); a rectangle that only touches column
    // 30 overlaps by 0.
    EXPECT_EQ(GetOverlapArea(r, Rect(25, 0, 50, 25)), 25);
    EXPECT_EQ(GetOverlapArea(r, Rect(30, 20, 40, 40)), 0);
    // Products past 32 bits.
    EXPECT_EQ(GetOverlapArea(Rect(0, 0, 100000, 100000), Rect(0, 0, 100000, 100000)), Int64(10000000000));

    // The distance is the larger of the two axis gaps, 7 here, returned as Int64 so the gap across
    // the whole Integer range, 2^32 - 1, fits.
    EXPECT_EQ(GetPointsDistance({0, 0}, {-3, 7}), 7);
    EXPECT_EQ(GetPointsDistance({std::numeric_limits<Integer>::min(), 0}, {std::numeric_limits<Integer>::max(), 0}),
              Int64(0xFFFFFFFF));
    // 7 is the largest single edge movement, the right edge going from 10 to 17.
    EXPECT_EQ(GetRectMoveDistance(Rect(0, 0, 10, 10), Rect(2, 1, 17, 11)), 7);
    // The rectangle reaches 3 each way from the point, so its exclusive right and bottom lie at 5
    // + 3 = 8 and 6 + 3 = 9.
    EXPECT_EQ(GetRectAroundPoint({5, 6}, 3), Rect(2, 3, 8, 9));

    // The corner distance adds the horizontal and vertical gaps, measured to the last column and
    // row inside r, 29 and 39.
    const struct {
        TPoint p;
        Int64 expected;
    } corners[] = {
        {{15, 25}, 0},  // inside
        {{5, 25}, 10},  // left of it, level with its rows: 5 to column 10 and 5 to row 20
        {{35, 45}, 12}, // below right: 6 to column 29, 6 to row 39
        {{0, 0}, 30},   // above left: 10 + 20
    };
    for (const auto &c : corners) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        EXPECT_EQ(GetNearestCornerDistance(c.p, r), c.expected);
    }

    TRect w;
    // With a null window handle, GetWndRect reports failure and GetClientScreenRect returns an
    // empty rectangle.
    EXPECT_FALSE(GetWndRect(nullptr, w));
    EXPECT_EQ(GetClientScreenRect(nullptr), TRect{});
}

TEST(Geometry, OverlapQuarter)
{
    // Quarters are numbered clockwise from the top-left, 0 to 3, and ties go to the lower number;
    // -1 comes back for rectangles centred on the area, including one covering all of it, and for
    // ones that miss it.
    const TRect area = Rect(0, 0, 100, 80); // centre (50, 40)
    const struct {
        TRect r;
        Integer expected;
    } cases[] = {
        {Rect(10, 10, 40, 30), 0},      {Rect(60, 10, 90, 30), 1},  {Rect(60, 50, 90, 70), 2},
        {Rect(10, 50, 40, 70), 3},      {Rect(40, 30, 60, 50), -1}, // centred, smaller than a quarter
        {Rect(200, 200, 220, 220), -1},                             // touches nothing
        {Rect(40, 10, 60, 30), 0},                                  // equal in quarters 0 and 1: the earlier
        {Rect(45, 35, 100, 80), 2},                                 // spans all four, mostly the bottom-right
        {Rect(-10, -10, 110, 90), -1},                              // covers the whole area: the centred box wins
        {Rect(0, 40, 50, 80), 3},                                   // exactly the bottom-left quarter
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom);
        EXPECT_EQ(GetOverlapQuarter(area, c.r), c.expected);
    }
}

// One placement case: the popup size, the anchor to place against, the flags passed to
// CalcPopupPos in order, the point used when atPoint is set, and the expected top-left corner.
struct PopupCase {
    const char *name;
    TSize size;
    TRect anchor;
    bool leftToRight, workArea, beside, atPoint;
    TPoint point;
    TPoint expected;
};

TEST(Geometry, PopupPlacement)
{
    // Traces in the left work area (0..1000 by 0..760): below puts y at the anchor bottom, 120;
    // right-aligned puts x at 150 - 200 = -50, pushed in to 0; 720 + 100 passes 760, so the popup
    // goes above at 700 - 100 = 600. Beside starts one column inside the anchor's right edge, at
    // 149, and 989 + 200 passes 1000, so it flips to 900 - 200 = 700. A popup 900 tall fits
    // neither above nor below, so it goes beside from the top.
    const PopupCase cases[] = {
        {"below, fits", {200, 100}, Rect(100, 100, 150, 120), true, true, false, false, {}, {100, 120}},
        {"below right-aligned, pushed in from the left",
         {200, 100},
         Rect(100, 100, 150, 120),
         false,
         true,
         false,
         false,
         {},
         {0, 120}},
        {"below near the bottom goes above",
         {200, 100},
         Rect(100, 700, 150, 720),
         true,
         true,
         false,
         false,
         {},
         {100, 600}},
        {"the bar at the bottom counts in the work area",
         {200, 100},
         Rect(100, 670, 150, 690),
         true,
         true,
         false,
         false,
         {},
         {100, 570}},
        {"but not in the monitor bounds",
         {200, 100},
         Rect(100, 670, 150, 690),
         true,
         false,
         false,
         false,
         {},
         {100, 690}},
        {"below at the right edge of the second monitor",
         {200, 100},
         Rect(1900, 100, 1950, 120),
         true,
         true,
         false,
         false,
         {},
         {1800, 120}},
        {"the monitor at the point",
         {200, 100},
         Rect(100, 100, 150, 120),
         true,
         true,
         false,
         true,
         {1500, 400},
         {1000, 120}},
        {"taller than the area: beside the anchor from the top",
         {200, 900},
         Rect(100, 100, 150, 120),
         true,
         true,
         false,
         false,
         {},
         {150, 0}},
        {"beside, overlapping the anchor's last column",
         {200, 100},
         Rect(100, 100, 150, 120),
         true,
         true,
         true,
         false,
         {},
         {149, 100}},
        {"beside at the right edge flips to the left side",
         {200, 100},
         Rect(900, 100, 990, 120),
         true,
         true,
         true,
         false,
         {},
         {700, 100}},
        {"beside to the left", {200, 100}, Rect(300, 100, 350, 120), false, true, true, false, {}, {100, 100}},
        {"beside to the left at the left edge is pushed in",
         {200, 100},
         Rect(100, 100, 150, 120),
         false,
         true,
         true,
         false,
         {},
         {0, 100}},
        {"beside near the bottom moves up",
         {200, 100},
         Rect(100, 700, 150, 720),
         true,
         true,
         true,
         false,
         {},
         {149, 660}},
        {"beside fits on neither side: below, at the area's right edge",
         {600, 100},
         Rect(400, 100, 500, 120),
         true,
         true,
         true,
         false,
         {},
         {400, 120}},
        {"fits neither beside nor below: beside, moved left",
         {600, 400},
         Rect(400, 330, 500, 400),
         true,
         true,
         true,
         false,
         {},
         {400, 330}},
    };
    // Each case is placed among TwoMonitors; the point is passed even when atPoint is false.
    for (const PopupCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TPoint p = CalcPopupPos(c.size, c.anchor, c.leftToRight, c.workArea, c.beside, c.atPoint, c.point.X,
                                      c.point.Y, TwoMonitors);
        EXPECT_EQ(p.X, c.expected.X);
        EXPECT_EQ(p.Y, c.expected.Y);
    }
}

TEST(Geometry, PopupPlacementSurvivesFarOffCoordinates)
{
    const Integer big = std::numeric_limits<Integer>::max();
    const Integer small = std::numeric_limits<Integer>::min();
    // Anchors at both ends of the Integer range together with the largest size make sums of
    // position and size pass the Integer range.
    for (const TRect &anchor : {Rect(big - 1, big - 1, big, big), Rect(small, small, small + 1, small + 1)})
        for (bool beside : {false, true})
            for (bool ltr : {false, true}) {
                const TPoint p = CalcPopupPos({big, big}, anchor, ltr, true, beside, false, 0, 0, TwoMonitors);
                (void)p; // any position will do: the sanitizer aborts on an overflow on the way
            }
}

TEST(Geometry, CenterOnPointInMonitor)
{
    // A 100 x 50 box is centred on the point, (500, 400) giving (450, 375), then moved inside the
    // monitor at that point: at (1010, 790) the bottom 790 + 25 passes 800, so y becomes 750.
    const struct {
        TPoint p;
        TPoint expected;
    } cases[] = {
        {{500, 400}, {450, 375}},   // room on every side
        {{1990, 10}, {1900, 0}},    // pushed in from the right and the top of the second monitor
        {{1010, 790}, {1000, 750}}, // from the left and the bottom
        {{5, 400}, {0, 375}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        Integer x = c.p.X, y = c.p.Y;
        // x and y go in as the point and come out as the box's top-left corner.
        CenterOnPointInMonitor(x, y, 100, 50, TwoMonitors);
        EXPECT_EQ(x, c.expected.X);
        EXPECT_EQ(y, c.expected.Y);
    }
}

// ---- Pie ----

constexpr TColor Done = clRed, Rest = clBlue, Rim = clBlack;

// A canvas where every pixel has a colour of its own, so that a pixel taken from the wrong place shows.
struct PieSurface {
    // The 50 x 50 image the canvas draws onto; the constructor fills it before any test draws.
    QImage image{50, 50, QImage::Format_ARGB32};
    TCanvas canvas{&image};
    PieSurface()
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                canvas.SetPixel(x, y, Background(x, y));
    }
    // Red and green step by 5 per column and per row, up to 245, so no two pixels share a colour.
    static TColor Background(int x, int y) { return RGB(Byte(x * 5), Byte(y * 5), 0x40); }
};

// The pie of radius 20 drawn at (3, 2): probes in the four quarters, away from the borders of segments.
constexpr int PieLeft = 3, PieTop = 2, PieRadius = 20;
// The pie's centre is 20 from its left and top, so each probe lies 7 or 8 pixels from it on both
// axes, one in each quarter.
const TPoint TopLeft{PieLeft + 12, PieTop + 12}, TopRight{PieLeft + 27, PieTop + 12},
    BottomRight{PieLeft + 27, PieTop + 27}, BottomLeft{PieLeft + 12, PieTop + 27};

TEST(Geometry, ProgressPieFillsClockwiseFromNineOClock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the top-left fills at 0.25, so filling starts at nine o'clock and runs clockwise.
    // Fractions past 1 draw as 1, and those below 0 and NaN as 0.
    const struct {
        double fraction;
        TColor tl, tr, br, bl;
    } cases[] = {
        {0, Rest, Rest, Rest, Rest},
        {0.25, Done, Rest, Rest, Rest},
        {0.5, Done, Done, Rest, Rest},
        {0.75, Done, Done, Done, Rest},
        {1, Done, Done, Done, Done},
        {1 + 1e-12, Done, Done, Done, Done}, // past 1 or below 0 still draws, as 1 or 0
        {1.01, Done, Done, Done, Done},
        {7, Done, Done, Done, Done},
        {-1e-12, Rest, Rest, Rest, Rest},
        {-0.01, Rest, Rest, Rest, Rest},
        {nan, Rest, Rest, Rest, Rest},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "fraction " << c.fraction);
        PieSurface s;
        // The rectangle's width gives the diameter, 40.
        DrawProgressPie(s.canvas, Bounds(PieLeft, PieTop, 2 * PieRadius, 2 * PieRadius), clWhite, Rest, Done, Rim,
                        c.fraction);
        EXPECT_EQ(s.canvas.Pixels(TopLeft.X, TopLeft.Y), c.tl);
        EXPECT_EQ(s.canvas.Pixels(TopRight.X, TopRight.Y), c.tr);
        EXPECT_EQ(s.canvas.Pixels(BottomRight.X, BottomRight.Y), c.br);
        EXPECT_EQ(s.canvas.Pixels(BottomLeft.X, BottomLeft.Y), c.bl);
        // The rim at nine o'clock and at twelve o'clock.
        EXPECT_EQ(s.canvas.Pixels(PieLeft, PieTop + PieRadius), Rim);
        EXPECT_EQ(s.canvas.Pixels(PieLeft + PieRadius, PieTop), Rim);
    }
}

TEST(Geometry, ProgressPieLeavesTheCanvasAroundTheCircleAsItWas)
{
    PieSurface s;
    // The rectangle is 7 pixels taller than wide; the check at the end shows the circle follows
    // the width.
    DrawProgressPie(s.canvas, Bounds(PieLeft, PieTop, 2 * PieRadius, 2 * PieRadius + 7), clWhite, Rest, Done, Rim, 0.4);
    const double r = PieRadius;
    // Every pixel whose whole square lies outside the circle must keep its background.
    for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x) {
            // Pixels whose every sample lies outside the circle.
            const double dx = std::max(std::abs(x - PieLeft + 0.5 - r) - 0.5, 0.0);
            // dx and dy run from the centre to the nearest edge of the pixel's square, 0 when the
            // square spans the centre line; comparing their squared sum with r squared tells
            // whether any part of the square reaches the circle.
            const double dy = std::max(std::abs(y - PieTop + 0.5 - r) - 0.5, 0.0);
            if (dx * dx + dy * dy >= r * r) {
                ASSERT_EQ(s.canvas.Pixels(x, y), PieSurface::Background(x, y)) << x << "," << y;
            }
        }
    // The height of the rectangle is not used: nothing below the circle's square.
    EXPECT_EQ(s.canvas.Pixels(PieLeft + PieRadius, PieTop + 2 * PieRadius), PieSurface::Background(23, 42));
}

TEST(Geometry, ProgressPieTooNarrowDrawsNothing)
{
    // Widths under 4, including 0 and negative ones, leave every pixel untouched.
    for (int width : {3, 2, 0, -10}) {
        SCOPED_TRACE(width);
        PieSurface s;
        DrawProgressPie(s.canvas, Bounds(5, 5, width, 10), clWhite, Rest, Done, Rim, 0.5);
        for (int y = 0; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x)
                ASSERT_EQ(s.canvas.Pixels(x, y), PieSurface::Background(x, y));
    }
    PieSurface s;
    // Width 4 is the smallest that draws: pixel (6, 6) inside the pie changes.
    DrawProgressPie(s.canvas, Bounds(5, 5, 4, 4), clWhite, Rest, Done, Rim, 0.5); // radius 2
    EXPECT_NE(s.canvas.Pixels(6, 6), PieSurface::Background(6, 6));
}

TEST(Geometry, PieRefusesWhatItCannotDraw)
{
    // RenderPieBitmap returns nullptr for radius 1, no values, a negative value, values that sum
    // to 0, and a NaN or infinite value.
    const std::vector<TDiagValue> one = {MakeDiagValue(1, 0xFF0000)};
    EXPECT_EQ(RenderPieBitmap(one, 1, 0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(RenderPieBitmap({}, 10, 0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(RenderPieBitmap({MakeDiagValue(2, 0), MakeDiagValue(-1, 0)}, 10, 0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(RenderPieBitmap({MakeDiagValue(0, 0), MakeDiagValue(0, 0)}, 10, 0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(RenderPieBitmap({MakeDiagValue(std::nan(""), 0)}, 10, 0, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(RenderPieBitmap({MakeDiagValue(HUGE_VAL, 0)}, 10, 0, 0, nullptr, 0, 0), nullptr);
    // Radius 2 is accepted and gives a 4 x 4 24-bit bitmap: each side is twice the radius.
    const auto pie = RenderPieBitmap(one, 2, 0, 0, nullptr, 0, 0);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->Width(), 4);
    EXPECT_EQ(pie->Height(), 4);
    EXPECT_EQ(pie->PixelFormat(), pf24bit);
}

TEST(Geometry, PieColourBytesGoToThePixelInStoredOrder)
{
    // The colour value's low byte is written first, into the pixel's blue.
    EXPECT_EQ(MakeDiagValue(1, 0x123456).Color.R, 0x56);
    EXPECT_EQ(MakeDiagValue(1, 0x123456).Color.B, 0x12);
    const auto pie = RenderPieBitmap({MakeDiagValue(1, 0x123456)}, 10, 0, 0, nullptr, 0, 0);
    ASSERT_NE(pie, nullptr);
    // Row 10, column 10 lies inside a radius-10 pie of one segment; each pixel takes three bytes,
    // so that pixel's bytes start at 3 * 10.
    const uint8_t *row = pie->ScanLine(10);
    EXPECT_EQ(row[3 * 10 + 0], 0x56);
    EXPECT_EQ(row[3 * 10 + 1], 0x34);
    EXPECT_EQ(row[3 * 10 + 2], 0x12);
}

TEST(Geometry, PieSegmentOfNoWidthTakesNoSample)
{
    // Halves in red and blue with an empty green segment between them: no pixel shows any green.
    const auto pie = RenderPieBitmap({MakeDiagValue(1, SwapRedBlue(clRed)), MakeDiagValue(0, SwapRedBlue(clLime)),
                                      MakeDiagValue(1, SwapRedBlue(clBlue))},
                                     12, 0, 0, nullptr, 0, 0);
    // The colours are passed swapped so that reading the bitmap back through Canvas().Pixels gives
    // clRed and clBlue.
    ASSERT_NE(pie, nullptr);
    for (int y = 0; y < pie->Height(); ++y)
        for (int x = 0; x < pie->Width(); ++x)
            ASSERT_EQ(GetGValue(pie->Canvas().Pixels(x, y)), 0) << x << "," << y;
    // Row 6 lies above the centre of the 24-pixel pie and row 17 below it.
    EXPECT_EQ(pie->Canvas().Pixels(12, 6), clRed); // upper half: the first segment
    EXPECT_EQ(pie->Canvas().Pixels(12, 17), clBlue);
}

TEST(Geometry, PieQuartersInOrder)
{
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    std::vector<TDiagValue> values;
    // Equal values give four quarters; the expected order top-left, top-right, bottom-right,
    // bottom-left shows that segments run clockwise from nine o'clock.
    for (TColor c : colours)
        values.push_back(MakeDiagValue(1, SwapRedBlue(c)));
    const auto pie = RenderPieBitmap(values, 10, 0, 0, nullptr, 0, 0);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->Canvas().Pixels(5, 5), clRed);
    EXPECT_EQ(pie->Canvas().Pixels(14, 5), clLime);
    EXPECT_EQ(pie->Canvas().Pixels(14, 14), clBlue);
    EXPECT_EQ(pie->Canvas().Pixels(5, 14), clYellow);
    // Segment borders on the axes fall between pixels: the pixels beside them are pure.
    EXPECT_EQ(pie->Canvas().Pixels(9, 2), clRed);
    EXPECT_EQ(pie->Canvas().Pixels(10, 2), clLime);
}

// Each pixel averages a 5 x 5 grid of samples per channel: the channel sum plus 12, divided by 25,
// rounds to nearest.
TEST(Geometry, PieAveragesTwentyFiveSamplesRounded)
{
    // In a pie of radius 3, the pixel right of twelve o'clock in the top row has 24 rim samples and one outside.
    const auto pie =
        RenderPieBitmap({MakeDiagValue(1, 0)}, 3, /*BackColor*/ 0x000005, /*RimColor*/ 0xFF0000, nullptr, 0, 0);
    ASSERT_NE(pie, nullptr);
    // Scanline bytes run blue, green, red, so offset 3 * 3 + 2 is the red byte of pixel 3.
    const uint8_t *row = pie->ScanLine(0);
    EXPECT_EQ(row[3 * 3 + 2], 245); // red: (24 * 255 + 12) div 25
    EXPECT_EQ(row[3 * 3 + 0], 0);   // blue: (5 + 12) div 25
    // The corner pixel: 24 samples outside, its inner corner sample on the rim.
    EXPECT_EQ(row[0], 5);  // (24 * 5 + 12) div 25
    EXPECT_EQ(row[2], 10); // (255 + 12) div 25
}

TEST(Geometry, PieOutsideTakesTheDeviceContextAtTheOrigin)
{
    PieSurface s;
    // With a canvas given, pixels outside the circle copy it from (7, 4) onward in place of the
    // back colour 0x00FF00: bitmap pixel (19, 19) shows canvas pixel (26, 23).
    const auto pie = RenderPieBitmap({MakeDiagValue(1, 0)}, 10, 0x00FF00, 0, &s.canvas, 7, 4);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->Canvas().Pixels(0, 0), PieSurface::Background(7, 4));
    EXPECT_EQ(pie->Canvas().Pixels(19, 0), PieSurface::Background(26, 4));
    EXPECT_EQ(pie->Canvas().Pixels(19, 19), PieSurface::Background(26, 23));
    EXPECT_EQ(pie->Canvas().Pixels(0, 19), PieSurface::Background(7, 23));
}

} // namespace
