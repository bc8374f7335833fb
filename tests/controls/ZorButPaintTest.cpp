// How the two-part button paints: every surface, backgrounds, blended and mixed-transparency surfaces, the
// shared surface cache, the triangle, pictures and the caption layout, painted by PaintZorBut from records
// without a widget and read back pixel by pixel.
#include "SolidIcon.h"
#include "ZorButTestSupport.h"

#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Colors.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

// Every state's glass runs in three bands, so that the surface is cached.
void MakeGlassy(TButLooks &Looks)
{
    // Gives each of the nine states its own record, built from that state's test colour.
    for (int s = 0; s < DrawSurfaceStateCount; ++s) {
        const TColor c = StateColor(TDrawSurfaceState(s));
        // Adding 1 to 5 to the state's colour gives six different band colours, so the glass is
        // not one flat colour.
        Looks.Colors.SurfaceColors[s] = TGlassRec3{c, c + 1, c + 2, c + 3, c + 4, c + 5};
    }
}

// The painter on its own: a 40 x 20 button with its drop part the 13 pixels at the right, painted from
// records into a bitmap.
class ButPaint : public ::testing::Test {
protected:
    // Each test starts with an empty shared cache, so counts read from ButCaches begin at zero and
    // no surface from an earlier test is reused.
    void SetUp() override
    {
        FreeButCaches();
        // The look keeps a pointer to parentColor; it is a member, so the pointer stays valid for
        // the whole test.
        look = looks.Look(ZoneRight, &parentColor);
    }
    void TearDown() override { FreeButCaches(); }
    // Resizes the bitmap to W x H and paints the button over all of it with the fixture's state,
    // look, content, layout and hooks. It returns what PaintZorBut returns, which is false when a
    // hook has freed the sender.
    bool Paint(Integer W = 40, Integer H = 20)
    {
        pic.SetSize(W, H);
        return PaintZorBut(pic.Canvas(), Rect(0, 0, W, H), state, look, content, layout, hooks);
    }
    TColor At(int x, int y) const { return pic.Canvas().Pixels(x, y); }
    // The mouse is over the button, on the main part or the drop part, and the fade has reached
    // Percent.
    void Hot(bool OnMain, Integer Percent)
    {
        state.FMouseInControl = true;
        state.FIsMouseOnMainPart = OnMain;
        state.FTimerBlendPercent = Percent;
    }
    // The press started on the main part and the mouse is still over it, which the surface rules
    // turn into dssUnderClick on that part.
    void Pressed()
    {
        state.FMouseInControl = state.FIsMouseDown = true;
        state.FIsMouseOnMainPart = state.FIsMouseDownOnMainPart = true;
    }

    // Its green channel, 0xC0, is the one that appears in the worked blend at the end of the
    // mixed-transparency test.
    TColor parentColor = RGB(0, 0xC0, 0);
    TButLooks looks;
    TZorButLook look;
    TZorButState state;
    TZorButContent content;
    TZorButLayout layout;
    TZorButPaintHooks hooks;
    TBitmap pic;
};

TEST_F(ButPaint, EveryOneOfTheNineSurfacesPaintsItsOwnLook)
{
    // Bit flags, combined per case and read back into the state fields.
    enum { Mouse = 1, OnMain = 2, Pressed = 4, Down = 8, Off = 16 };
    const struct {
        TDrawSurfaceState surface;
        int flags;
        Integer percent; // the hot looks at the end of their fade, the cold ones at its start
    } cases[] = {
        {dssSimple, 0, 0},
        {dssHot, Mouse | OnMain, 100},
        {dssHotPas, Mouse, 100},
        {dssDown, Down, 0},
        {dssHotDown, Down | Mouse | OnMain, 100},
        {dssHotDownPas, Down | Mouse, 100},
        {dssUnderClick, Mouse | OnMain | Pressed, 40},
        {dssDisabled, Off, 40},
        {dssDisabledHot, Off | Mouse | OnMain, 40},
    };
    // Ties the table to the number of surface states, so adding a state without a case here fails
    // to compile.
    static_assert(std::size(cases) == DrawSurfaceStateCount);
    // With no drop zone the main part covers all 40 x 20 pixels, so both corners show its surface.
    look = looks.Look(ZoneNone);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.surface);
        // Each case starts from a default state, so no flag carries over from the case before.
        state = TZorButState{};
        state.FMouseInControl = c.flags & Mouse;
        // Both on-main flags are set together, so a press counts as a press on the main part.
        state.FIsMouseOnMainPart = state.FIsMouseDownOnMainPart = c.flags & OnMain;
        state.FIsMouseDown = c.flags & Pressed;
        state.FDown = c.flags & Down;
        state.FMyEnabled = !(c.flags & Off);
        state.FTimerBlendPercent = c.percent;
        ASSERT_TRUE(Paint());
        EXPECT_EQ(state.FMainPartDrawState, c.surface);
        for (TPoint p : {Point(0, 0), Point(39, 19)})
            EXPECT_EQ(At(p.X, p.Y), StateColor(c.surface)) << p.X << "," << p.Y;
    }
}

// The mouse is over the drop part (columns 27 to 39). The main part, up to column 26, takes the
// passive hot look and the drop part takes the active one.
TEST_F(ButPaint, EachPartPaintsTheLookOfItsOwnState)
{
    Hot(false, 100);
    Paint();
    EXPECT_EQ(At(0, 0), StateColor(dssHotPas));
    EXPECT_EQ(At(26, 19), StateColor(dssHotPas));
    EXPECT_EQ(At(39, 19), StateColor(dssHot));
    EXPECT_EQ(state.FMainPartDrawState, dssHotPas);
    EXPECT_EQ(state.FTrianglePartDrawState, dssHot);

    // Still hot, but at 0 % the fade shows the cold end.
    state.FTimerBlendPercent = 0;
    Paint();
    EXPECT_EQ(At(0, 0), StateColor(dssSimple)) << "at 0 % the cold look";

    // With the list open, the percent used for painting and caching is forced to 100 even though
    // FTimerBlendPercent stays at 0.
    state.FDownListExist = true;
    Paint();
    EXPECT_EQ(state.TimerBlendPercent_ForCacheAndRealUse, 100) << "an open list shows the hot end at once";
    EXPECT_EQ(At(0, 0), StateColor(dssHotPas));
}

// At 50 % each pixel is the halfway blend of the cold and hot colours. The two metamorphose fields
// record which states the blend runs between.
TEST_F(ButPaint, HalfWayTheGlassIsTheBlendOfColdAndHot)
{
    Hot(true, 50);
    Paint();
    EXPECT_EQ(At(0, 0), InterpolateColor(StateColor(dssSimple), StateColor(dssHot), 100, 50));
    EXPECT_EQ(state.FMainPartDrawState_Metamorphose1, dssSimple);
    EXPECT_EQ(state.FMainPartDrawState_Metamorphose2, dssHot);
}

// The first image is copied because pic is painted over again inside the loop.
TEST_F(ButPaint, UnderClickLooksTheSameAtEveryPercent)
{
    MakeGlassy(looks);
    look = looks.Look(ZoneNone, &parentColor);
    Pressed();
    state.FTimerBlendPercent = 0;
    Paint();
    const QImage first = pic.Image().copy();
    for (int percent : {40, 100}) {
        state.FTimerBlendPercent = percent;
        Paint();
        EXPECT_EQ(pic.Image(), first) << percent;
    }
}

// Only one end of the fade is transparent. The opaque end is laid over the parent colour with a
// weight set by the percent. At 40 % the cold end weighs 255 * 60 / 100 = 153 and the hot end 255
// * 40 / 100 = 102. So the alpha is 102 when the cold end is clear and 153 when the hot end is
// clear.
TEST_F(ButPaint, MixedTransparencyLaysTheOpaqueLookOverTheBackgroundByHowFarItHasCome)
{
    const TGlassRec3 red{clRed, clRed, clRed, clRed, clRed, clRed};
    const struct {
        const char *name;
        TDrawSurfaceState clear; // the transparent look
        Integer percent;
        Byte alpha; // of the opaque look
    } cases[] = {
        {"the cold look is transparent", dssSimple, 40, 102},
        {"the cold look is transparent, at the start", dssSimple, 0, 0},
        {"the hot look is transparent", dssHot, 40, 153},
        {"the hot look is transparent, at the end", dssHot, 100, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set of records per case, so only this case's transparent form is set.
        TButLooks mixed;
        mixed.Forms[c.clear].IsTtansparentSurface = true;
        // Both ends are red, so the only difference between them is which one is transparent.
        mixed.Colors.SurfaceColors[dssSimple] = mixed.Colors.SurfaceColors[dssHot] = red;
        look = mixed.Look(ZoneRight, &parentColor);
        Hot(true, c.percent);
        Paint();
        EXPECT_EQ(At(5, 5), MixColors(clRed, parentColor, c.alpha, 255 - c.alpha));
    }
    // The mix weighs each channel and divides by 255. For the green channel that is 0xC0 * 153 /
    // 255 = 115 in integers, and red is 255 * 102 / 255 = 102.
    EXPECT_EQ(MixColors(clRed, parentColor, 102, 153), RGB(102, 0xC0 * 153 / 255, 0));
}

// Every form is transparent, so the pattern shows everywhere. Pixel (x, y) of the button reads the
// pattern at Pos plus (x, y): (0, 0) reads the red (7, 9) and (1, 0) reads the yellow (8, 9).
TEST_F(ButPaint, ParentPatternFillsBehindATransparentPart)
{
    for (auto &form : looks.Forms)
        form.IsTtansparentSurface = true;
    TBitmap pattern(50, 50);
    pattern.Canvas().Brush.Color = clYellow;
    pattern.Canvas().FillRect(Rect(0, 0, 50, 50));
    pattern.Canvas().SetPixel(7, 9, clRed); // the button's own place in the pattern
    TBitmap *patternRef = &pattern;
    // The look holds a pointer to the pointer, so patternRef has to live as long as the paint.
    look.PParentPattern = &patternRef;
    look.IsParentPattern_BackBmp = true;
    hooks.Pos = Point(7, 9);
    Paint();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(1, 0), clYellow);
}

// The button takes the rectangle from (10, 5) to (50, 25) of a blue 60 x 30 canvas. Columns 9 and
// 50 lie outside it. With no parent colour, the 1-pixel left margin at column 10 keeps the blue.
TEST_F(ButPaint, PaintedIntoAPlaceOfALargerCanvasTheRestStays)
{
    pic.SetSize(60, 30);
    pic.Canvas().Brush.Color = clBlue;
    pic.Canvas().FillRect(Rect(0, 0, 60, 30));
    look.Margs = Rect(1, 0, 0, 0); // lets the canvas under the button show
    look.PParentColor = nullptr;
    ASSERT_TRUE(PaintZorBut(pic.Canvas(), Rect(10, 5, 50, 25), state, look, content, layout, hooks));
    EXPECT_EQ(At(9, 5), clBlue);
    EXPECT_EQ(At(10, 5), clBlue) << "the margin shows what lay there";
    EXPECT_EQ(At(11, 5), StateColor(dssSimple));
    EXPECT_EQ(At(49, 24), StateColor(dssSimple));
    EXPECT_EQ(At(50, 24), clBlue);
}

// With ZoneRight each paint needs two surfaces, the 27-wide main part and the 13-wide drop part,
// and each gets its own entry.
TEST_F(ButPaint, ButtonsOfOneStyleShareCacheEntriesAndTheOldestIsEvicted)
{
    MakeGlassy(looks);
    look = looks.Look(ZoneRight, &parentColor);
    Paint();
    ASSERT_EQ(ButCaches().size(), 2u) << "one entry per part";
    const QImage first = pic.Image().copy();
    // A twin: another button of the same look and size.
    TZorButState twinState;
    TZorButLayout twinLayout;
    TBitmap twin(40, 20);
    // The twin is painted with its own state and layout, a copy of the look and no hooks. It must
    // hit both entries and add none.
    PaintZorBut(twin.Canvas(), Rect(0, 0, 40, 20), twinState, TZorButLook(look), content, twinLayout);
    EXPECT_EQ(ButCaches().size(), 2u);
    EXPECT_EQ(twin.Image(), first);

    // Hits become the newest entries.
    Paint(41, 20);
    // At width 41 the main part grows to 28 while the drop part stays 13, so only one entry is
    // added.
    ASSERT_EQ(ButCaches().size(), 3u) << "the drop part keeps its size";
    // Painting at 40 again hits the 27-wide main entry and then the 13-wide drop entry. Each hit
    // moves to the back, leaving the 28-wide entry the oldest, at index 0.
    Paint(40, 20);
    EXPECT_EQ(ButCaches()[0]->CWidth, 28);
    EXPECT_EQ(ButCaches()[1]->CWidth, 27);
    EXPECT_TRUE(ButCaches()[1]->IsMainPart);
    EXPECT_EQ(ButCaches()[2]->CWidth, 13);

    // Distinct heights fill the cache; the 101st distinct surface pushes out the oldest.
    FreeButCaches();
    look = looks.Look(ZoneNone, &parentColor);
    // ZoneNone paints one part per call, so each height adds one entry until the limit is passed.
    // The entry for height 1 then leaves, and the front is height 2.
    for (int h = 1; h <= ButCacheLimit + 1; ++h)
        Paint(40, h);
    EXPECT_EQ(ButCaches().size(), size_t(ButCacheLimit));
    EXPECT_EQ(ButCaches().front()->CHeight, 2);
    EXPECT_EQ(ButCaches().back()->CHeight, ButCacheLimit + 1);
}

// Both looks give the same glass and size, so the framed one has to get its own entry (two
// entries) instead of the plain one.
TEST_F(ButPaint, AFramedButtonDoesNotTakeThePlainSurfaceOfItsTwin)
{
    // Two looks that differ only in their border forms: one draws the 3D frame.
    MakeGlassy(looks);
    TButtonFrameForm frame{2, 0};
    // All 3D frame colours are white, so the frame shows at the left edge.
    for (auto &c : looks.Colors.Frame3DColors)
        c = TFrame3DColor{clWhite, clWhite, clWhite, clWhite, clWhite, clWhite,
                          clWhite, clWhite, clWhite, clWhite, clWhite, clWhite};
    TBordersFormRec framedForms = looks.Forms;
    for (auto &f : framedForms)
        f.IsDraw3DBorder = true;
    look = looks.Look(ZoneNone);
    look.Surf.PFrameForm = &frame;
    Paint();
    const TColor plainEdge = At(0, 10);
    look.PBrdFormDescs = &framedForms;
    Paint();
    EXPECT_NE(At(0, 10), plainEdge);
    EXPECT_EQ(ButCaches().size(), 2u);
    const QImage framed = pic.Image().copy();
    // Painting the framed look into an empty cache gives the reference image it must match.
    FreeButCaches();
    Paint();
    EXPECT_EQ(pic.Image(), framed) << "painted as without the plain twin";
}

TEST_F(ButPaint, TheTriangleIsCentredInTheDropPartWithItsEdge)
{
    looks.TriColors[dssSimple].Color3DBrd = clWhite;
    TButtonTextDesc centred;
    centred.Alignment = taCenter;
    centred.VAlignment = avCenter;
    // A centred caption description for the drop part puts the triangle in the middle of its zone.
    look.TextTrPartDesc = centred;
    Paint();
    // TrSize 3 in the zone (27, 0, 40, 20): the triangle (30, 8), (36, 8), (33, 11).
    const TColor tri = looks.TriColors[dssSimple].Color;
    for (TPoint p : {Point(30, 8), Point(36, 8), Point(33, 9), Point(33, 10)})
        EXPECT_EQ(At(p.X, p.Y), tri) << p.X << "," << p.Y;
    // These points lie along the triangle's lower edges and show the white 3D border colour.
    for (TPoint p : {Point(31, 10), Point(32, 11), Point(34, 11), Point(36, 9)})
        EXPECT_EQ(At(p.X, p.Y), clWhite) << p.X << "," << p.Y;
    EXPECT_EQ(At(30, 7), StateColor(dssSimple));
    EXPECT_EQ(At(29, 9), StateColor(dssSimple));

    // With the triangle turned off, its centre shows the plain surface.
    look.FIsDrawTriangle = false;
    Paint();
    EXPECT_EQ(At(33, 9), StateColor(dssSimple));
}

// The 4 x 4 icon normally covers (0, 0) to (3, 3). Pressed, it moves one pixel right and down to
// (1, 1) to (4, 4), so (0, 0) shows the surface. When motionless it stays put, so (4, 4) shows the
// surface.
TEST_F(ButPaint, PressedContentMovesByOnePixelUnlessMotionless)
{
    content.IconHandle = SolidIcon(4, 4, clRed);
    content.IconWidth = content.IconHeight = 4;
    Pressed();
    Paint();
    EXPECT_EQ(At(0, 0), StateColor(dssUnderClick));
    EXPECT_EQ(At(1, 1), clRed);
    EXPECT_EQ(At(4, 4), clRed);
    look.IsMotionless_UnderClick = true;
    Paint();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(4, 4), StateColor(dssUnderClick));
    DestroyIcon(content.IconHandle);
}

// The drop part here is only the right 13 pixels and has no triangle, so its first column shows
// only the surface.
TEST_F(ButPaint, PicturesFollowThePartsEnabledStateAndAPartialDropPartHasNone)
{
    content.IconHandle = SolidIcon(4, 4, clRed);
    content.IconWidth = content.IconHeight = 4;
    look.FIsDrawTriangle = false;
    Paint();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(27, 0), StateColor(dssSimple)) << "no picture in a drop part that is not the whole button";

    // A disabled main part draws the icon greyed unless IsIconAllwaysEnabled is set.
    state.FEnabledPartMain = false;
    Paint();
    EXPECT_NE(At(0, 0), clRed) << "greyed";
    content.IsIconAllwaysEnabled = true;
    Paint();
    EXPECT_EQ(At(0, 0), clRed);

    // When the drop part is the whole button, it draws the picture itself.
    look.Surf.TriangleZone = ZoneWhole;
    Paint();
    EXPECT_EQ(At(0, 0), clRed) << "the whole-button drop part shows the picture";
    DestroyIcon(content.IconHandle);
}

TEST_F(ButPaint, AnImageListPictureAndTheShineOverItsCentre)
{
    // A list holding one 6 x 6 blue image. The image index is left at its default, which draws the
    // blue at (5, 5).
    TCustomImageList list(6, 6);
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    list.Add(image);
    content.FImageList = &list;
    Paint();
    EXPECT_EQ(At(5, 5), clBlue);
    content.FImageIndex = 1;
    Paint();
    EXPECT_EQ(At(5, 5), StateColor(dssSimple)) << "an index outside the list draws nothing";

    content.FImageIndex = 0;
    const HICON spark = SolidIcon(2, 2, clYellow);
    // The shine's offset (1, -3) is taken from the centre (3, 3) of the 6 x 6 picture. The 2 x 2
    // spark therefore covers (4, 0) to (5, 1).
    const TOneShine shine{1, -3, 2, 2, spark, 0};
    content.PCurShine = &shine;
    Paint();
    EXPECT_EQ(At(4, 0), clYellow) << "centre (3, 3) plus (1, -3)";
    EXPECT_EQ(At(5, 1), clYellow);
    content.PCurShine = nullptr;
    Paint();
    EXPECT_EQ(At(4, 0), clBlue);
    DestroyIcon(spark);
}

// TrSize 3 makes the triangle 2 * 3 + 1 = 7 wide and 3 + 1 = 4 high. With SpaceBetween at 4, the
// second line plus the gap and the triangle is w2 + 4 + 7 wide.
TEST_F(ButPaint, TwoLineCaptionPutsTheTriangleAfterTheSecondLineCentredWithIt)
{
    look.Surf.TriangleZone = ZoneWhole;
    TButtonTextDesc desc;
    desc.Wrap = true;
    desc.Alignment = taCenter;
    desc.VAlignment = avTop;
    look.TextTrPartDesc = desc;
    looks.TriPos.SpaceBetween = 4;
    content.FCaptionTr = QStringLiteral("Long first line\nNext");
    Paint(120, 60);

    TCanvas &c = pic.Canvas();
    c.Font = content.FFont;
    const Integer lineH = c.TextHeight(QStringLiteral("0"));
    const Integer w1 = MeasureTextWidth(c, QStringLiteral("Long first line"));
    const Integer w2 = MeasureTextWidth(c, QStringLiteral("Next"));
    // The second line with its triangle has to fit inside the first line, or the block width would
    // not be w1.
    ASSERT_GT(w1, w2 + 4 + 7);
    // The block is as wide as the first line and centred; the second line with the triangle in it too.
    const Integer blockLeft = (120 - w1) / 2;
    EXPECT_EQ(layout.xTxt, blockLeft);
    const Integer lastLeft = blockLeft + (w1 - (w2 + 4 + 7)) / 2;
    // xTr is the triangle's centre, so subtracting TrSize 3 gives its left corner, which sits 4
    // pixels after the second line's text.
    EXPECT_EQ(layout.xTr - 3, lastLeft + w2 + 4) << "the triangle's left corner";
    // Placed on the second line, with the 4-pixel triangle centred in that line's height.
    EXPECT_EQ(layout.yTr, lineH + (lineH - 4) / 2);
}

// Twelve W's are wider than the 30-pixel button, so the triangle would fall past the right edge.
// TrSize 2 makes it 5 wide. 30 minus 5, minus the look's right margin 2, minus the text margin 1
// puts the left corner at 22. Adding 2 gives the centre, 24.
TEST_F(ButPaint, ASingleLineTriangleBeyondTheEdgeIsPulledInAndClipsTheCaption)
{
    look.Surf.TriangleZone = ZoneWhole;
    looks.TriPos.TrSize = 2;
    look.Margs = Rect(0, 0, 2, 0);
    TButtonTextDesc desc;
    desc.Margs = Rect(0, 0, 1, 0);
    desc.IsTextInRightOfPic = true;
    look.TextTrPartDesc = desc;
    TButtonTextStates states{};
    for (auto &s : states)
        s.Color = clBlack;
    // All caption states are black, so caption pixels can be told from the surface.
    look.PTextTrPartStates = &states;
    content.FCaptionTr = QStringLiteral("WWWWWWWWWWWW");
    Paint(30, 20);
    EXPECT_EQ(layout.xTr, 30 - 5 - 2 - 1 + 2) << "pulled in, then moved to the triangle's centre";
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(At(21, y), StateColor(dssSimple)) << "the caption stops before the triangle, row " << y;
    bool text = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            text = text || At(x, y) == clBlack;
    EXPECT_TRUE(text);
}

// Each case sets a single hook that deletes the sender. The paint must then return false and call
// no later hook.
TEST_F(ButPaint, AHookThatFreesTheSenderStopsThePaint)
{
    const struct {
        const char *name;
        std::function<void(TZorButPaintHooks &, std::function<void()>)> set;
    } cases[] = {
        {"background", [](auto &h, auto f) { h.DrawBack = [f](TCanvas &) { f(); }; }},
        {"caption", [](auto &h, auto f) { h.GetCaption = [f](bool, QString &) { f(); }; }},
        {"caption drawing", [](auto &h, auto f) { h.DrawButText = [f](TCanvas &, TDrawSurfaceState) { f(); }; }},
        {"owner drawing", [](auto &h, auto f) { h.Draw = [f](TCanvas &) { f(); }; }},
    };
    const HICON spark = SolidIcon(2, 2, clYellow);
    const TOneShine shine{0, 0, 2, 2, spark, 0};
    content.PCurShine = &shine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sender per case, because the hook deletes it.
        auto *sender = new QObject;
        // The hooks are cleared, so only the one hook of this case is set.
        hooks = TZorButPaintHooks{};
        hooks.Sender = sender;
        int calls = 0;
        c.set(hooks, [&] {
            ++calls;
            delete sender;
        });
        pic.SetSize(40, 20);
        pic.Canvas().Brush.Color = clBlue;
        pic.Canvas().FillRect(Rect(0, 0, 40, 20));
        EXPECT_FALSE(PaintZorBut(pic.Canvas(), Rect(0, 0, 40, 20), state, look, content, layout, hooks));
        EXPECT_EQ(calls, 1) << "nothing more after the sender is gone";
    }
    DestroyIcon(spark);
}

// ComposeButton paints the widget into pic. The 2-pixel margins let the background through, and
// with no handler that background is the parent colour.
TEST(ButWidgetPaint, TheOwnerPaintsTheBackgroundOnCanvasCurWheneverItDrawsIt)
{
    TColor parentColor = RGB(0, 0xC0, 0);
    TButLooks looks;
    TTestBut but;
    but.resize(40, 20);
    looks.ApplyTo(but, ZoneRight, &parentColor);
    TBitmap pic;
    // Opaque parts with margins need the background: the parent colour shows in the margins.
    TZorButLook look = but.Look();
    look.Margs = Rect(2, 2, 2, 2);
    but.SetLook(look);
    ASSERT_TRUE(but.ComposeButton(pic));
    EXPECT_EQ(pic.Canvas().Pixels(0, 0), parentColor);
    EXPECT_EQ(pic.Canvas().Pixels(2, 2), StateColor(dssSimple));

    int backs = 0;
    // The handler is called once per compose and draws on CanvasCur; its blue shows in the
    // margins.
    but.OnDrawBack = [&](QObject *) {
        ++backs;
        but.CanvasCur->Brush.Color = clBlue;
        but.CanvasCur->FillRect(Rect(0, 0, 40, 20));
    };
    but.ComposeButton(pic);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(pic.Canvas().Pixels(0, 0), clBlue);

    // Even when nothing lets the background through.
    look.Margs = TRect{};
    but.SetLook(look);
    // With no margins the handler still runs (backs becomes 2), but the opaque surface covers what
    // it drew.
    but.ComposeButton(pic);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(pic.Canvas().Pixels(0, 0), StateColor(dssSimple));
}

// Arguments 3 and 4 act as the triangle size and the gap after the text. Along a right zone the
// size is the text width, plus 4, plus 2 * 3 + 1 with the triangle. Along a bottom zone it is the
// text height, or 3 + 1 for the triangle alone. With neither text nor triangle it is 0.
TEST(ButTextSize, DropPartCaptionSizeAlongTheZone)
{
    TBitmap bmp(10, 10);
    TCanvas &c = bmp.Canvas();
    const Integer w = MeasureTextWidth(c, QStringLiteral("Menu"));
    const Integer h = c.TextHeight(QStringLiteral("Menu"));
    const struct {
        const char *text;
        bool atRight, withTri;
        Integer expected;
    } cases[] = {
        {"", true, true, 2 * 3 + 1}, {"", false, true, 3 + 1},
        {"", true, false, 0},        {"Menu", true, true, w + 4 + 2 * 3 + 1},
        {"Menu", true, false, w},    {"Menu", false, true, h},
        {"Menu", false, false, h},
    };
    int asked = 0;
    // Counts how often the size function asks for a canvas.
    const std::function<const TCanvas *()> getCanvas = [&]() -> const TCanvas * {
        ++asked;
        return &c;
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.text) + (k.atRight ? " right" : " bottom") + (k.withTri ? " tri" : ""));
        EXPECT_EQ(GetTriangleZoneTextSize(QString::fromLatin1(k.text), 3, 4, k.atRight, k.withTri, nullptr, getCanvas),
                  k.expected);
    }
    // The getter is called only for the four cases with text.
    EXPECT_EQ(asked, 4) << "only texts need a canvas";
    // With text but no way to get a canvas, the size is 0.
    EXPECT_EQ(GetTriangleZoneTextSize(QStringLiteral("Menu"), 3, 4, true, true, nullptr, nullptr), 0);
}

} // namespace
