// Button painting: the blenders and fillers, and the painters pixel by pixel on a canvas whose pixels start
// as a sentinel colour.
#include "zorButLib.h"
#include "zorUtilsLib_Colors.h"
#include "CanvasSurface.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// All four glass colours are the same, so a side painted with it is flat.
TGlassRec Uniform(TColor c) { return {c, c, c, c}; }

// ---- Fillers and blenders ----

TEST(ButLibRecords, FillersStoreEveryFieldAndTheFormFlagsLeaveTheRestAlone)
{
    TGlassRec glass;
    SetGlassRec(glass, 1, 2, 3, 4);
    EXPECT_EQ(glass, (TGlassRec{1, 2, 3, 4}));

    TButtonTextDesc desc;
    // The five numbers fill Margs as the rectangle 1,2,3,4 and SpaceBetween as 5.
    SetButtonTextDesc(desc, true, true, taCenter, avBottom, 1, 2, 3, 4, 5);
    EXPECT_TRUE(desc.IsTextInRightOfPic);
    EXPECT_TRUE(desc.Wrap);
    EXPECT_EQ(desc.Alignment, taCenter);
    EXPECT_EQ(desc.VAlignment, avBottom);
    EXPECT_EQ(desc.Margs, Rect(1, 2, 3, 4));
    EXPECT_EQ(desc.SpaceBetween, 5);

    // Each form starts with every flag opposite to what InitBordersFormFlags sets, so the test
    // sees each flag change; RoundLT and InExistsB show what it keeps.
    TBordersFormRec forms{};
    for (int s = 0; s < DrawSurfaceStateCount; ++s) {
        forms[size_t(s)].IsDoDrawParentBackground = true;
        forms[size_t(s)].IsDraw3DBorder = true;
        forms[size_t(s)].RoundLT = s;
        forms[size_t(s)].InExistsB = true;
    }
    InitBordersFormFlags(forms);
    for (int s = 0; s < DrawSurfaceStateCount; ++s) {
        SCOPED_TRACE(s);
        const TBorderFormRec &f = forms[size_t(s)];
        EXPECT_FALSE(f.IsDoDrawParentBackground);
        EXPECT_TRUE(f.IsTtansparentSurface);
        EXPECT_FALSE(f.IsDraw3DBorder);
        EXPECT_TRUE(f.IsSurfaceDrawIncludeNextPart);
        EXPECT_EQ(f.RoundLT, s);
        EXPECT_TRUE(f.InExistsB);
    }
}

TEST(ButLibRecords, GlassBlendKeepsTheEndsOutsideTheRangeAndTruncatesTowardsZero)
{
    // Each colour is blended per channel. 0x000001 towards 0 shows the truncation: 1 + 50 × -1 div
    // 100 = 1 - 0 = 1.
    const TGlassRec3 from{0x000000, 0x0000FF, 0x102030, 0xFFFFFF, 0x000001, 0x808080};
    const TGlassRec3 to{0x0000FF, 0x000000, 0x302010, 0x000000, 0x000000, 0x808080};
    const struct {
        Integer percent;
        TGlassRec3 expected;
    } cases[] = {
        {-5, from},
        {0, from},
        {100, to},
        {120, to},
        // 0 + 50 * 255 div 100 = 127; 255 + 50 * -255 div 100 = 255 - 127 = 128; 1 + 50 * -1 div 100 = 1
        {50, {0x00007F, 0x000080, 0x202020, 0x808080, 0x000001, 0x808080}},
        {1, {0x000002, 0x0000FD, 0x102030, 0xFDFDFD, 0x000001, 0x808080}},
    };
    for (const auto &c : cases) {
        TGlassRec3 result;
        BlendGlassRec3(from, to, result, c.percent);
        EXPECT_EQ(result, c.expected) << c.percent;
    }
}

TEST(ButLibRecords, FrameColourBlendMixesEachOfTheTwelveColoursWithItsOwnPartner)
{
    TFrame3DColor from, to;
    // The twelve colours are stepped through as consecutive TColor fields from CLeft1, here and
    // for the result.
    TColor *f = &from.CLeft1, *t = &to.CLeft1;
    for (int i = 0; i < 12; ++i) {
        f[i] = TColor(10 * i);
        t[i] = TColor(10 * i + 100);
    }
    TFrame3DColor result;
    // At 25 percent each colour gains 25 × 100 div 100 = 25 over its from value.
    BlendFrame3DColor(from, to, result, 25);
    const TColor *r = &result.CLeft1;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r[i], TColor(10 * i + 25)) << "colour " << i;
    BlendFrame3DColor(from, to, result, 0);
    EXPECT_EQ(result, from);
    BlendFrame3DColor(from, to, result, 100);
    EXPECT_EQ(result, to);
}

// ---- Glass bands ----

// Band colours in separate channels, so a pixel tells its band: red, green or blue only.
constexpr TColor Red1 = 0x000040, Red2 = 0x0000F0;
constexpr TColor Green1 = 0x004000, Green2 = 0x00F000;
constexpr TColor Blue1 = 0x400000, Blue2 = 0xF00000;

enum Band { None, First, Second, Third };

// A band colour uses one channel only. The sentinel, or any colour that mixes channels, counts as
// no band.
Band BandOf(TColor c)
{
    if (c == Sentinel)
        return None;
    if ((c & 0xFFFF00) == 0)
        return First;
    if ((c & 0xFF00FF) == 0)
        return Second;
    if ((c & 0x00FFFF) == 0)
        return Third;
    return None;
}

TEST(ButLibGlass, ThreeBandsAreCutAtTheBottomAndEmptyBandsSkipped)
{
    const TGlassRec3 glass{Red1, Red2, Green1, Green2, Blue1, Blue2};
    const struct {
        Integer height1, height2;
        // Rect(1,2,4,12) covers rows 2 to 11. With heights 3 and 4, band 1 takes rows 2 to 4, band
        // 2 rows 5 to 8 and band 3 the rest. 3 + 7 = 10 fills the rectangle, leaving no third
        // band, and zero or negative heights skip their band.
        const char *bands; // rows 0..13 of a rectangle over rows 2..12
    } cases[] = {
        {3, 4, "..1112222333.."},  {15, 4, "..1111111111.."}, // the first band alone, cut at the bottom
        {3, 20, "..1112222222.."}, {3, 7, "..1112222222.."},  // the second band ends at the bottom: no third band
        {0, 4, "..2222333333.."},  {3, 0, "..1113333333.."},  {-2, -1, "..3333333333.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.height1 << "/" << c.height2);
        Surface s(5, 14);
        DrawGlassRect3(s.canvas, Rect(1, 2, 4, 12), c.height1, c.height2, glass);
        for (int y = 0; y < 14; ++y) {
            const Band expected = c.bands[y] == '.' ? None : Band(c.bands[y] - '0');
            EXPECT_EQ(BandOf(s.At(2, y)), expected) << "row " << y;
            // Columns 0 and 4 lie outside the rectangle's columns 1 to 3.
            EXPECT_EQ(s.At(0, y), Sentinel);
            EXPECT_EQ(s.At(4, y), Sentinel);
        }
        // Each band starts in its first colour.
        for (int y = 2; y < 12; ++y)
            if (y == 2 || c.bands[y] != c.bands[y - 1]) {
                const TColor first = c.bands[y] == '1' ? Red1 : c.bands[y] == '2' ? Green1 : Blue1;
                EXPECT_EQ(s.At(2, y), first) << "row " << y;
            }
    }
}

TEST(ButLibGlass, TwoBandRectKeepsItsUpperBandWholeAlsoBelowAShortRectangle)
{
    const TGlassRec glass{Red1, Red2, Green1, Green2};
    Surface s(4, 16);
    // TopHeight 4 gives the upper band rows 1 to 4, ending in Red2. The lower band runs from row 5
    // to the last row, 10, ending in Green2.
    DrawGlassRect(s.canvas, Rect(1, 1, 3, 11), 4, glass);
    EXPECT_EQ(s.At(1, 1), Red1);
    EXPECT_EQ(s.At(2, 4), Red2);
    EXPECT_EQ(s.At(1, 5), Green1);
    EXPECT_EQ(s.At(2, 10), Green2);
    EXPECT_EQ(s.At(1, 11), Sentinel);
    EXPECT_EQ(s.At(0, 5), Sentinel);
    EXPECT_EQ(s.At(3, 5), Sentinel);

    Surface tall(4, 16);
    // The rectangle ends at row 5, but the upper band still paints all 12 rows, down to row 12,
    // and nothing paints a lower band.
    DrawGlassRect(tall.canvas, Rect(1, 1, 3, 6), 12, glass);
    EXPECT_EQ(tall.At(1, 1), Red1);
    EXPECT_EQ(tall.At(2, 12), Red2) << "TopHeight rows, past the rectangle";
    EXPECT_EQ(tall.At(1, 13), Sentinel);
    for (int y = 1; y <= 12; ++y)
        EXPECT_EQ(BandOf(tall.At(1, y)), First) << "no lower band, row " << y;
}

TEST(ButLibGlass, GlassAndGradientColumnsPaintOneColumnOnly)
{
    const TGlassRec glass{Red1, Red2, Green1, Green2};
    Surface s(5, 14);
    // From row 1, a top height of 5 takes rows 1 to 5 and a height of 11 ends at row 11.
    DrawGlassVLine(s.canvas, Point(2, 1), 5, 11, glass);
    EXPECT_EQ(s.At(2, 0), Sentinel);
    EXPECT_EQ(s.At(2, 1), Red1);
    EXPECT_EQ(s.At(2, 5), Red2);
    EXPECT_EQ(s.At(2, 6), Green1);
    EXPECT_EQ(s.At(2, 11), Green2);
    EXPECT_EQ(s.At(2, 12), Sentinel);
    for (int y = 0; y < 14; ++y) {
        EXPECT_EQ(s.At(1, y), Sentinel);
        EXPECT_EQ(s.At(3, y), Sentinel);
    }

    Surface g(3, 10);
    // Six rows from row 2 end at row 7. A middle row is a blue between Blue1 and Blue2.
    DrawGradientVLine(g.canvas, 1, 2, 6, Blue1, Blue2);
    EXPECT_EQ(g.At(1, 1), Sentinel);
    EXPECT_EQ(g.At(1, 2), Blue1);
    EXPECT_EQ(g.At(1, 7), Blue2);
    EXPECT_EQ(g.At(1, 8), Sentinel);
    EXPECT_EQ(BandOf(g.At(1, 4)), Third);
    EXPECT_EQ(g.At(0, 4), Sentinel);
    EXPECT_EQ(g.At(2, 4), Sentinel);
}

// ---- Double borders ----

constexpr TColor OT = 0x0000A0, OB = 0x0000B0, OL = 0x0000C0, OR = 0x0000D0; // outer top, bottom, left, right
constexpr TColor IT = 0x00A000, IB = 0x00B000, IL = 0x00C000, IR = 0x00D000; // inner

TDoubleBorderColorsRec BorderColours()
{
    TDoubleBorderColorsRec c;
    c.BOut = {OT, OB, Uniform(OL), Uniform(OR)};
    c.BIn = {IT, IB, Uniform(IL), Uniform(IR)};
    return c;
}

// All four outer sides are on or off together, as are the four inner sides; the rounding of each
// corner is set on its own.
TBorderFormRec Form(bool outer, bool inner, Integer lt, Integer rt, Integer rb, Integer lb)
{
    TBorderFormRec f;
    f.RoundLT = lt;
    f.RoundRT = rt;
    f.RoundRB = rb;
    f.RoundLB = lb;
    f.OuterExistsL = f.OuterExistsT = f.OuterExistsR = f.OuterExistsB = outer;
    f.InExistsL = f.InExistsT = f.InExistsR = f.InExistsB = inner;
    return f;
}

TEST(ButLibBorder, DoubleBorderOfEverySurfaceStateWithItsOwnForm)
{
    TDoubleBorderColorsRecs colours;
    TBordersFormRec forms;
    colours.fill(BorderColours());
    // All states share the same colours, so the pictures differ only by the form of each state.
    forms[dssSimple] = Form(true, true, 0, 0, 0, 0);
    forms[dssHot] = Form(true, true, 2, 2, 2, 2);
    forms[dssHotPas] = Form(true, true, 1, 1, 1, 1);
    forms[dssDown] = Form(true, false, 0, 0, 0, 0);
    forms[dssHotDown] = Form(false, true, 0, 0, 0, 0);
    forms[dssHotDownPas] = Form(true, true, 2, 0, 1, 0);
    forms[dssUnderClick] = Form(true, true, 0, 0, 0, 0);
    forms[dssUnderClick].OuterExistsL = forms[dssUnderClick].OuterExistsR = false;
    forms[dssDisabled] = Form(false, false, 2, 2, 2, 2);
    forms[dssDisabledHot] = Form(false, false, 0, 2, 0, 1);
    forms[dssDisabledHot].OuterExistsT = forms[dssDisabledHot].OuterExistsB = true;

    const std::map<char, TColor> letters = {
        {'t', OT},
        {'b', OB},
        {'l', OL},
        {'r', OR},
        {'T', IT},
        {'B', IB},
        {'L', IL},
        {'R', IR},
        // the pixels beside a corner rounded by 2, averaged with the background
        {'1', AverageColors(Sentinel, OL)},
        {'2', AverageColors(Sentinel, OT)},
        {'3', AverageColors(Sentinel, OR)},
        {'4', AverageColors(Sentinel, OB)},
    };
    const std::map<TDrawSurfaceState, std::vector<std::string>> pictures = {
        {dssSimple, {"tttttttr", "lTTTTTRr", "lL....Rr", "lL....Rr", "lBBBBBBr", "bbbbbbbb"}},
        {dssHot, {".2tttt2.", "1.TTTT.3", "lL....Rr", "lL....Rr", "1.BBBB.3", ".4bbbb4."}},
        {dssHotPas, {".tttttt.", "l.TTTT.r", "lL....Rr", "lL....Rr", "l.BBBB.r", ".bbbbbb."}},
        {dssDown, {"tttttttr", "l......r", "l......r", "l......r", "l......r", "bbbbbbbb"}},
        {dssHotDown, {"TTTTTTTR", "L......R", "L......R", "L......R", "L......R", "BBBBBBBB"}},
        {dssHotDownPas, {".2tttttr", "1.TTTTRr", "lL....Rr", "lL....Rr", "lBBBBB.r", "bbbbbbb."}},
        {dssUnderClick, {"tttttttt", "TTTTTTTR", "L......R", "L......R", "BBBBBBBB", "bbbbbbbb"}},
        {dssDisabled, {"........", "........", "........", "........", "........", "........"}},
        {dssDisabledHot, {"tttttt2.", "........", "........", "........", "........", ".bbbbbbb"}},
    };
    for (const auto &[state, picture] : pictures) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        Surface s(8, 6);
        DrawDoubleBorder(s.canvas, Rect(0, 0, 8, 6), colours[state], forms[state]);
        s.ExpectPicture(picture, letters);
    }
}

TEST(ButLibBorder, SideGlassSplitsAtHalfTheSideBetweenTheRoundings)
{
    TDoubleBorderColorsRec colours;
    colours.BOut.LeftColors = {Red1, Red2, Green1, Green2};
    colours.BIn.RightColors = {Blue1, Blue2, Red1, Red2};
    const struct {
        Integer roundLT, roundLB;
        int upperFirst, upperLast, lowerLast; // outer left rows; the lower band starts after upperLast
    } cases[] = {{0, 0, 0, 4, 9}, {1, 0, 1, 4, 9}, {1, 2, 1, 3, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.roundLT << "/" << c.roundLB);
        TBorderFormRec form;
        form.OuterExistsL = true;
        form.InExistsR = true;
        form.RoundLT = c.roundLT;
        form.RoundLB = c.roundLB;
        Surface s(4, 10);
        DrawDoubleBorder(s.canvas, Rect(0, 0, 4, 10), colours, form);
        EXPECT_EQ(s.At(0, c.upperFirst), Red1);
        EXPECT_EQ(s.At(0, c.upperLast), Red2);
        EXPECT_EQ(s.At(0, c.upperLast + 1), Green1);
        EXPECT_EQ(s.At(0, c.lowerLast), Green2);
        // The inner right side has unrounded corners: the whole height, split in half.
        EXPECT_EQ(s.At(3, 0), Blue1);
        // Unrounded, the inner right side is 10 rows and splits 5 and 5.
        EXPECT_EQ(s.At(3, 4), Blue2);
        EXPECT_EQ(s.At(3, 5), Red1);
        EXPECT_EQ(s.At(3, 9), Red2);
    }
}

TEST(ButLibBorder, CentreSegmentsBlendFromTheBorderIntoTheSideColourAndBack)
{
    constexpr TColor P0 = 0x000000, P1 = 0x0000F0, C = 0xF00000;
    const struct {
        const char *name;
        Integer TBorderFormRec::*side;
        Integer len;
        TRect r;
        TPoint start; // the segment's first pixel
        TPoint step;  // along the segment
    } cases[] = {
        {"left, odd", &TBorderFormRec::InCenterLenL, 5, Rect(0, 0, 6, 11), {0, 3}, {0, 1}},
        {"top, even", &TBorderFormRec::InCenterLenT, 4, Rect(0, 0, 11, 6), {3, 0}, {1, 0}},
        {"right", &TBorderFormRec::InCenterLenR, 5, Rect(1, 1, 7, 12), {6, 4}, {0, 1}},
        {"bottom", &TBorderFormRec::InCenterLenB, 6, Rect(0, 2, 12, 8), {3, 7}, {1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TBorderFormRec form;
        form.*c.side = c.len;
        const TSideColors colours = {C, C, C, C};
        Surface s(14, 14);
        auto at = [&](int i) { return TPoint{c.start.X + c.step.X * i, c.start.Y + c.step.Y * i}; };
        // The two ends are coloured before painting, so the segment must read its end colours from
        // the canvas.
        s.canvas.SetPixel(at(0).X, at(0).Y, P0);
        s.canvas.SetPixel(at(c.len - 1).X, at(c.len - 1).Y, P1);
        DrawBorderCenters(s.canvas, c.r, colours, form);

        const int half = c.len / 2;
        EXPECT_EQ(s.At(at(half).X, at(half).Y), C) << "the middle";
        EXPECT_EQ(s.At(at(0).X, at(0).Y), P0);
        EXPECT_EQ(s.At(at(c.len - 1).X, at(c.len - 1).Y), P1) << "ends in the colour read before painting";
        // The pixels just before and after the segment stay the sentinel.
        EXPECT_EQ(s.At(at(-1).X, at(-1).Y), Sentinel);
        EXPECT_EQ(s.At(at(c.len).X, at(c.len).Y), Sentinel);
    }

    // Two pixels: the first half paints over the last pixel before the second half runs into it.
    TBorderFormRec form;
    form.InCenterLenT = 2;
    Surface s(6, 3);
    s.canvas.SetPixel(2, 0, P0);
    s.canvas.SetPixel(3, 0, P1);
    DrawBorderCenters(s.canvas, Rect(0, 0, 6, 3), {C, C, C, C}, form);
    EXPECT_EQ(s.At(2, 0), P0);
    EXPECT_EQ(s.At(3, 0), P1);
}

TEST(ButLibBorder, SmoothingSetsOnlyTheCornersTheFormAsksFor)
{
    TDoubleBorderColorsRec colours;
    // The eight values are the four corners of the first smoothing and then the four of the
    // second, each in the order LT, RT, RB, LB. That is why LT1 is 1, RB1 3, RT2 6 and LB2 8.
    colours.Smooth = {1, 2, 3, 4, 5, 6, 7, 8};
    TBorderFormRec form;
    form.IsSmooth1LT = form.IsSmooth1RB = true;
    form.IsSmooth2RT = form.IsSmooth2LB = true;
    Surface s(9, 8);
    DrawBorderSmooth1(s.canvas, Rect(0, 0, 9, 8), colours, form);
    // The second smoothing uses the inner rectangle 2,2,7,6, so its right-top pixel is 6,2 and its
    // left-bottom pixel 2,5.
    DrawBorderSmooth2(s.canvas, Rect(2, 2, 7, 6), colours, form);
    s.ExpectPicture(
        {"1........", ".........", "......6..", ".........", ".........", "..8......", ".........", "........3"},
        {{'1', 1}, {'3', 3}, {'6', 6}, {'8', 8}});
}

// ---- 3D frame ----

TFrame3DColor FrameColours()
{
    // Each group of colours is in its own channel with its own value, so any pixel shows which
    // colour painted it.
    TFrame3DColor c;
    c.CLeft1 = 0x000011;
    c.CLeft2 = 0x000022;
    c.CLeft3 = 0x000033;
    c.CLeft4 = 0x000044;
    c.CRight1 = 0x001100;
    c.CRight2 = 0x002200;
    c.CRight3 = 0x003300;
    c.CRight4 = 0x004400;
    c.CornerLT = 0x110000;
    c.CornerRT = 0x220000;
    c.CornerRB = 0x330000;
    c.CornerLB = 0x440000;
    return c;
}

TEST(ButLibFrame, WidthZeroPaintsNothingAndWidthOnePaintsThePureFrameColours)
{
    const TGlassRec glass{0xFFFFFF, 0xEEEEEE, 0xDDDDDD, 0xCCCCCC};
    const TFrame3DColor c = FrameColours();
    Surface none(6, 12);
    // A frame width of 0 leaves the whole canvas untouched.
    DrawFrame3D(none.canvas, Rect(0, 0, 6, 12), 5, 0, c, {0, 0}, glass);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(none.At(x, y), Sentinel);

    Surface s(6, 12);
    // With width 1 there is a single ring. The corners take their pure colours, the top row CLeft1
    // and the bottom row CRight4.
    DrawFrame3D(s.canvas, Rect(0, 0, 6, 12), 5, 0, c, {1, 0}, glass);
    EXPECT_EQ(s.At(0, 0), c.CornerLT);
    EXPECT_EQ(s.At(5, 0), c.CornerRT);
    EXPECT_EQ(s.At(5, 11), c.CornerRB);
    EXPECT_EQ(s.At(0, 11), c.CornerLB);
    for (int x = 1; x <= 4; ++x) {
        EXPECT_EQ(s.At(x, 0), c.CLeft1);
        EXPECT_EQ(s.At(x, 11), c.CRight4);
    }
    // Glass of 5 rows from the inner top, then the lower band to the inner bottom; no step on one ring.
    const struct {
        int y;
        TColor left, right;
    } column[] = {
        {1, c.CLeft1, c.CRight1}, {5, c.CLeft2, c.CRight2}, {6, c.CLeft3, c.CRight3}, {10, c.CLeft4, c.CRight4}};
    for (const auto &row : column) {
        EXPECT_EQ(s.At(0, row.y), row.left) << row.y;
        EXPECT_EQ(s.At(5, row.y), row.right) << row.y;
    }
    // The inside of the frame is left alone.
    EXPECT_EQ(s.At(2, 5), Sentinel);
}

TEST(ButLibFrame, AnOpenSideLeavesOutThatSideAndItsCorners)
{
    const TGlassRec glass = Uniform(0);
    TFrame3DColor c = FrameColours();
    c.CLeft3 = c.CLeft1; // flat sides: one colour per side
    const struct {
        Byte openSide;
        bool left, top, right, bottom;
    } cases[] = {{0, true, true, true, true},  {1, false, true, true, true}, {2, true, false, true, true},
                 {3, true, true, false, true}, {4, true, true, true, false}, {7, true, true, true, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "open side " << int(k.openSide));
        Surface s(6, 8);
        // Open sides 1 to 4 remove left, top, right or bottom. 0 and 7 remove none, and a corner
        // is painted only where both its sides are.
        DrawFrame3D(s.canvas, Rect(0, 0, 6, 8), 4, k.openSide, c, {1, 0}, glass);
        auto painted = [&](int x, int y) { return s.At(x, y) != Sentinel; };
        EXPECT_EQ(painted(0, 3), k.left);
        EXPECT_EQ(painted(3, 0), k.top);
        EXPECT_EQ(painted(5, 3), k.right);
        EXPECT_EQ(painted(3, 7), k.bottom);
        EXPECT_EQ(s.At(0, 0) == c.CornerLT, k.left && k.top);
        EXPECT_EQ(s.At(5, 0) == c.CornerRT, k.top && k.right);
        EXPECT_EQ(s.At(5, 7) == c.CornerRB, k.right && k.bottom);
        EXPECT_EQ(s.At(0, 7) == c.CornerLB, k.bottom && k.left);
        // Without its neighbour the side runs to the rectangle's edge in its own colour.
        if (!k.bottom) {
            EXPECT_EQ(s.At(0, 7), c.CLeft1);
            // With the bottom left out, both side columns reach the last row in their first
            // colours.
            EXPECT_EQ(s.At(5, 7), c.CRight1);
        }
        if (!k.left) {
            EXPECT_EQ(s.At(0, 0), c.CLeft1) << "the top row starts at the left edge";
        }
        EXPECT_EQ(s.At(2, 3), Sentinel);
    }
}

TEST(ButLibFrame, RingsEaseQuadraticallyFromFrameToGlassColours)
{
    // Width 3: ring weights 0, 556 and 889 of 1000.
    TFrame3DColor c;
    c.CLeft1 = 0x0000C8; // red 200
    c.CLeft3 = c.CLeft1; // flat
    const TGlassRec glass = Uniform(0);
    Surface s(10, 10);
    // Ring weights follow 1000 - (w - i)² × 1000 div w²; for w = 3 that gives 0, 556 and 889.
    DrawFrame3D(s.canvas, Rect(0, 0, 10, 10), 0, 0, c, {3, 0}, glass);
    // The top colour of ring i: 200 + h(i) * (0 - 200) div 1000.
    EXPECT_EQ(s.At(5, 0), 200u);
    // Ring 1: 200 + 556 × -200 div 1000 = 200 - 111 = 89. Ring 2: 200 - 177 = 23.
    EXPECT_EQ(s.At(5, 1), 89u);
    EXPECT_EQ(s.At(5, 2), 23u);
    EXPECT_EQ(s.At(0, 5), 200u) << "a flat left side is the top colour";
    EXPECT_EQ(s.At(2, 5), 23u);
    // The corner of ring i runs from Mix(CornerLT = 0, CLeft1) to the ring's top colour by the column weight.
    const struct {
        int x, y;
        TColor red;
    } corner[] = {{0, 0, 0}, {1, 0, 111}, {2, 0, 177}, {0, 1, 111}, {1, 1, 99}, {2, 2, 41}};
    for (const auto &p : corner)
        EXPECT_EQ(s.At(p.x, p.y), p.red) << p.x << "," << p.y;
}

TEST(ButLibFrame, TheGlassSeamMovesUpOnTheOuterRingsOfAWideFrame)
{
    // Width 6: K = 1 / 25, so the seam moves up by one row on rings 0 and 1 and stays on the others.
    TFrame3DColor c = FrameColours();
    const TGlassRec glass = Uniform(0);
    Surface s(20, 30);
    // The inner top is row 6, the frame width, and the glass seam falls 8 rows below it.
    const Integer glassHeight = 8, innerTop = 6;
    DrawFrame3D(s.canvas, Rect(0, 0, 20, 30), glassHeight, 0, c, {6, 0}, glass);
    const TColor ring0Seam = AverageColors(c.CLeft2, c.CLeft3);
    EXPECT_EQ(s.At(0, innerTop + glassHeight - 2), c.CLeft2) << "the upper band ends a row early";
    // On ring 0 the seam pixel is the average of the two band colours that meet there.
    EXPECT_EQ(s.At(0, innerTop + glassHeight - 1), ring0Seam);
    // Ring 2 (weight 1000 - 16 * 1000 div 36 = 556): the seam stays, no averaged pixel.
    auto mix = [](TColor a) { return InterpolateColor(a, 0, 1000, 556); };
    // Ring 2 has weight 556 towards glass 0, so both band colours appear mixed by that weight,
    // with no averaged pixel between them.
    EXPECT_EQ(s.At(2, innerTop + glassHeight - 1), mix(c.CLeft2));
    EXPECT_EQ(s.At(2, innerTop + glassHeight), mix(c.CLeft3));
}

// ---- Group box ----

struct GroupBoxColours {
    // Each part of the group box gets its own value, so a pixel names the part that painted it.
    TGroupBoxOffice20007Colors c;
    GroupBoxColours()
    {
        c.OutFrame = Uniform(0x000010);
        c.OutFrameTop = 0x000020;
        c.OutFrameBot = 0x000030;
        c.IsDrawOutOutRBFrame = true;
        c.OutOutRightFrame = Uniform(0x000040);
        c.OutOutBottom = 0x000050;
        c.OutOut_SmoothRT = 0x000060;
        c.OutOut_SmoothRB = 0x000070;
        c.InFrame_Top = 0x001000;
        c.InFrame_TopRight = 0x002000;
        c.InFrame_Bot = 0x003000;
        c.InFrame_BotRight = 0x004000;
        c.InFrame_Left = {0x100000, 0x100000, 0x200000, 0x200000, 0x300000, 0x300000};
        c.InFrame_Right = {0x400000, 0x400000, 0x500000, 0x500000, 0x600000, 0x600000};
        c.InFrame_IsDrawFrameRightBottom = true;
        c.SmoothLT = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606};
        c.SmoothRT = {0x111111, 0x121212, 0x131313, 0x141414, 0x151515, 0x161616};
        c.SmoothRB = {0x212121, 0x222222, 0x232323, 0x242424, 0x252525, 0x262626};
        c.SmoothLB = {0x313131, 0x323232, 0x333333, 0x343434, 0x353535, 0x363636};
    }
};

// R = (0, 0, 20, 16): the outer frame in columns 0 and 18 and rows 0 and 14, the shadow in column 19 and row
// 15; caption 6 rows, bottom part 3 rows.
TEST(ButLibGroupBox, FramePixels)
{
    const GroupBoxColours g;
    const auto &c = g.c;
    Surface s(20, 16);
    // Caption height 6 and bottom part 3; the last argument true draws the horizontal lines.
    DrawGroupBoxOffice20007(s.canvas, Rect(0, 0, 20, 16), 6, 3, c, true);
    const struct {
        int x, y;
        TColor colour;
    } pixels[] = {
        {0, 2, 0x000010},
        {0, 12, 0x000010},
        {18, 2, 0x000010},
        {18, 12, 0x000010},
        {0, 13, c.SmoothLB.PX0Y1},
        {2, 0, 0x000020},
        {16, 0, 0x000020},
        {17, 0, c.SmoothRT.PX1Y0},
        {2, 14, 0x000030},
        {16, 14, 0x000030},
        {19, 3, 0x000040},
        {19, 12, 0x000040},
        {19, 2, 0x000060},
        {19, 13, 0x000070},
        {18, 14, 0x000070},
        {3, 15, 0x000050},
        {17, 15, 0x000050},
        {18, 15, Sentinel},
        {19, 15, Sentinel},
        {2, 15, Sentinel},
        // inner left: caption - 3 rows, then d = 15 - 6 - 3 - 1 = 5 rows, then the rest
        {1, 3, 0x100000},
        {1, 5, 0x100000},
        {1, 6, 0x200000},
        {1, 10, 0x200000},
        {1, 11, 0x300000},
        {1, 12, c.SmoothLB.PX1Y2},
        {17, 3, 0x400000},
        {17, 6, 0x500000},
        {17, 11, 0x600000},
        // inner top and bottom: the right third from x3 = 19 - 6 - 3 = 10
        {3, 1, 0x001000},
        {9, 1, 0x001000},
        {10, 1, 0x002000},
        {15, 1, 0x002000},
        {16, 1, c.SmoothRT.PX2Y1},
        {3, 13, 0x003000},
        {9, 13, 0x003000},
        {10, 13, 0x004000},
        {15, 13, 0x004000},
        // corners
        {1, 0, c.SmoothLT.PX1Y0},
        {0, 1, c.SmoothLT.PX0Y1},
        {1, 1, c.SmoothLT.PX1Y1},
        {2, 1, c.SmoothLT.PX2Y1},
        {1, 2, c.SmoothLT.PX1Y2},
        {2, 2, c.SmoothLT.PX2Y2},
        {18, 1, c.SmoothRT.PX0Y1},
        {17, 1, c.SmoothRT.PX1Y1},
        {17, 2, c.SmoothRT.PX1Y2},
        {16, 2, c.SmoothRT.PX2Y2},
        {17, 14, c.SmoothRB.PX1Y0},
        {18, 13, c.SmoothRB.PX0Y1},
        {17, 13, c.SmoothRB.PX1Y1},
        {16, 13, c.SmoothRB.PX2Y1},
        {17, 12, c.SmoothRB.PX1Y2},
        {16, 12, c.SmoothRB.PX2Y2},
        {1, 14, c.SmoothLB.PX1Y0},
        {1, 13, c.SmoothLB.PX1Y1},
        {2, 13, c.SmoothLB.PX2Y1},
        {2, 12, c.SmoothLB.PX2Y2},
        {0, 0, Sentinel},
        {18, 0, Sentinel},
        {5, 5, Sentinel},
    };
    // Every listed pixel is checked; the sentinel entries mark corners and interior that must stay
    // unpainted.
    for (const auto &p : pixels)
        EXPECT_EQ(s.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(ButLibGroupBox, RightAndBottomInnerFrameDependOnTheFlagAndTheBottomPart)
{
    const struct {
        bool rightBottom;
        Integer bottomHeight;
    } cases[] = {{true, 3}, {true, 0}, {false, 3}, {false, 0}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "right-bottom " << k.rightBottom << " bottom " << k.bottomHeight);
        GroupBoxColours g;
        g.c.InFrame_IsDrawFrameRightBottom = k.rightBottom;
        // With the top-right colour equal to the top colour, the whole inner top line is one
        // colour, so pixel 12,1 no longer depends on the right third.
        g.c.InFrame_TopRight = g.c.InFrame_Top; // one colour: the whole inner top line in it
        Surface s(20, 16);
        DrawGroupBoxOffice20007(s.canvas, Rect(0, 0, 20, 16), 6, k.bottomHeight, g.c, true);
        // The inner bottom line needs both the flag and a bottom part taller than 0.
        const bool bottomLine = k.rightBottom && k.bottomHeight > 0;
        EXPECT_EQ(s.At(17, 7) != Sentinel, k.rightBottom) << "inner right column";
        EXPECT_EQ(s.At(5, 13) == g.c.InFrame_Bot, bottomLine) << "inner bottom line";
        EXPECT_EQ(s.At(12, 1), g.c.InFrame_Top);
        EXPECT_EQ(s.At(16, 2) == g.c.SmoothRT.PX2Y2, k.rightBottom);
        // The inner right-bottom corner pixel is painted in all four cases.
        EXPECT_EQ(s.At(17, 13), g.c.SmoothRB.PX1Y1) << "always";
        EXPECT_EQ(s.At(16, 13) == g.c.SmoothRB.PX2Y1, bottomLine);
        EXPECT_EQ(s.At(2, 12) == g.c.SmoothLB.PX2Y2, bottomLine);
    }
}

TEST(ButLibGroupBox, WithoutHorizontalLinesOnlyTheVerticalSidesArePainted)
{
    const GroupBoxColours g;
    Surface s(20, 16);
    DrawGroupBoxOffice20007(s.canvas, Rect(0, 0, 20, 16), 6, 3, g.c, false);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            // Without lines only the columns are painted: the outer columns 0 and 18 on rows 2 to
            // 12, and the shadow column 19 and the inner columns 1 and 17 on rows 3 to 12. No
            // corner pixel is painted.
            const bool vertical = (x == 0 || x == 18)   ? y >= 2 && y <= 12
                                  : x == 19             ? y >= 3 && y <= 12
                                  : (x == 1 || x == 17) ? y >= 3 && y <= 12
                                                        : false;
            EXPECT_EQ(s.At(x, y) != Sentinel, vertical) << x << "," << y;
        }
}

} // namespace
