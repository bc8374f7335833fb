// How the two-part button paints: backgrounds, blended and mixed-transparency surfaces, the shared surface
// cache, the triangle, pictures and the caption layout, read back pixel by pixel from ComposeButton.
#include "SolidIcon.h"
#include "ZorButTestSupport.h"

#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Colors.h"

#include <gtest/gtest.h>

namespace {

// Every state's glass runs in three bands, so that the surface is cached.
void MakeGlassy(TButLooks &Looks)
{
    for (int s = 0; s < DrawSurfaceStateCount; ++s) {
        const TColor c = StateColor(TDrawSurfaceState(s));
        Looks.Colors.SurfaceColors[s] = TGlassRec3{c, c + 1, c + 2, c + 3, c + 4, c + 5};
    }
}

class ButPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeButCaches();
        but.resize(40, 20);
        looks.ApplyTo(but, ZoneRight, &parentColor);
    }
    void TearDown() override { FreeButCaches(); }
    TColor At(int x, int y)
    {
        if (pic.Empty() || pic.Width() != but.width())
            Compose();
        return pic.Canvas().Pixels(x, y);
    }
    void Compose() { but.ComposeButton(pic); }

    TColor parentColor = RGB(0, 0xC0, 0);
    TButLooks looks;
    TTestBut but;
    TBitmap pic;
};

TEST_F(ButPaint, EachPartPaintsTheLookOfItsOwnState)
{
    but.FMouseInControl = true;
    but.FIsMouseOnMainPart = false;
    but.FTimerBlendPercent = 100;
    Compose();
    EXPECT_EQ(At(0, 0), StateColor(dssHotPas));
    EXPECT_EQ(At(26, 19), StateColor(dssHotPas));
    EXPECT_EQ(At(39, 19), StateColor(dssHot));
    EXPECT_EQ(but.FMainPartDrawState, dssHotPas);
    EXPECT_EQ(but.FTrianglePartDrawState, dssHot);

    but.FTimerBlendPercent = 0;
    Compose();
    EXPECT_EQ(At(0, 0), StateColor(dssSimple)) << "at 0 % the cold look";
}

TEST_F(ButPaint, HalfWayTheGlassIsTheBlendOfColdAndHot)
{
    but.FMouseInControl = true;
    but.FIsMouseOnMainPart = true;
    but.FTimerBlendPercent = 50;
    Compose();
    EXPECT_EQ(At(0, 0), InterpolateColor(StateColor(dssSimple), StateColor(dssHot), 100, 50));
    EXPECT_EQ(but.FMainPartDrawState_Metamorphose1, dssSimple);
    EXPECT_EQ(but.FMainPartDrawState_Metamorphose2, dssHot);
}

TEST_F(ButPaint, AFadingOutPartBlendsTowardsTheLookItHadAtTheLeave)
{
    but.SetDown(true);
    but.FMouseInControl = true;
    but.FIsMouseOnMainPart = true;
    Compose(); // the states of the last paint are what the leave keeps
    but.CMMouseLeave();
    but.FTimerBlendPercent = 100;
    Compose();
    EXPECT_EQ(but.FMainPartDrawState, dssDown);
    EXPECT_EQ(At(0, 0), StateColor(dssHotDown));
    EXPECT_EQ(At(39, 19), StateColor(dssHotPas)) << "the drop part was lit through the main part";
}

TEST_F(ButPaint, UnderClickLooksTheSameAtEveryPercent)
{
    MakeGlassy(looks);
    looks.ApplyTo(but, ZoneNone, &parentColor);
    but.FMouseInControl = but.FIsMouseDown = true;
    but.FIsMouseOnMainPart = but.FIsMouseDownOnMainPart = true;
    but.FTimerBlendPercent = 0;
    Compose();
    const QImage first = pic.Image().copy();
    for (int percent : {40, 100}) {
        but.FTimerBlendPercent = percent;
        Compose();
        EXPECT_EQ(pic.Image(), first) << percent;
    }
}

TEST_F(ButPaint, MixedTransparencyLaysTheOpaqueLookOverTheBackgroundByThePercent)
{
    looks.Forms[dssSimple].IsTtansparentSurface = true;
    looks.Colors.SurfaceColors[dssSimple] = looks.Colors.SurfaceColors[dssHot] =
        TGlassRec3{clRed, clRed, clRed, clRed, clRed, clRed};
    but.FMouseInControl = true;
    but.FIsMouseOnMainPart = true;
    but.FTimerBlendPercent = 40;
    Compose();
    EXPECT_EQ(At(5, 5), MixColors(clRed, parentColor, 102, 153));
    EXPECT_EQ(At(5, 5), RGB(102, 0xC0 * 153 / 255, 0));

    but.FTimerBlendPercent = 0;
    Compose();
    EXPECT_EQ(At(5, 5), parentColor);
}

TEST_F(ButPaint, BackgroundComesFromTheOwnerWheneverItDrawsIt)
{
    // Opaque parts with margins need the background: the parent colour shows in the margins.
    but.Margs = Rect(2, 2, 2, 2);
    Compose();
    EXPECT_EQ(At(0, 0), parentColor);
    EXPECT_EQ(At(2, 2), StateColor(dssSimple));

    int backs = 0;
    but.OnDrawBack = [&](QObject *) {
        ++backs;
        but.CanvasCur->Brush.Color = clBlue;
        but.CanvasCur->FillRect(Rect(0, 0, 40, 20));
    };
    Compose();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(At(0, 0), clBlue);

    // Even when nothing lets the background through.
    but.Margs = TRect{};
    Compose();
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(At(0, 0), StateColor(dssSimple));
}

TEST_F(ButPaint, ParentPatternFillsBehindATransparentPart)
{
    for (auto &form : looks.Forms)
        form.IsTtansparentSurface = true;
    TBitmap pattern(50, 50);
    pattern.Canvas().Brush.Color = clYellow;
    pattern.Canvas().FillRect(Rect(0, 0, 50, 50));
    pattern.Canvas().SetPixel(7, 9, clRed); // the button's own place in the pattern
    TBitmap *patternRef = &pattern;
    but.PParentPattern = &patternRef;
    but.IsParentPattern_BackBmp = true;
    but.move(7, 9);
    Compose();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(1, 0), clYellow);
}

TEST_F(ButPaint, ButtonsOfOneStyleShareCacheEntriesAndTheOldestIsEvicted)
{
    MakeGlassy(looks);
    TTestBut twin;
    twin.resize(40, 20);
    looks.ApplyTo(twin, ZoneRight, &parentColor);
    Compose();
    ASSERT_EQ(ButCaches().size(), 2u) << "one entry per part";
    TBitmap twinPic;
    twin.ComposeButton(twinPic);
    EXPECT_EQ(ButCaches().size(), 2u);
    EXPECT_EQ(twinPic.Image(), pic.Image());

    // Hits become the newest entries.
    but.resize(41, 20);
    Compose();
    ASSERT_EQ(ButCaches().size(), 3u) << "the drop part keeps its size";
    twin.ComposeButton(twinPic);
    EXPECT_EQ(ButCaches()[0]->CWidth, 28);
    EXPECT_EQ(ButCaches()[1]->CWidth, 27);
    EXPECT_TRUE(ButCaches()[1]->IsMainPart);
    EXPECT_EQ(ButCaches()[2]->CWidth, 13);

    // Distinct heights fill the cache; the 101st distinct surface pushes out the oldest.
    FreeButCaches();
    looks.ApplyTo(but, ZoneNone, &parentColor);
    for (int h = 1; h <= ButCacheLimit + 1; ++h) {
        but.resize(40, h);
        Compose();
    }
    EXPECT_EQ(ButCaches().size(), size_t(ButCacheLimit));
    EXPECT_EQ(ButCaches().front()->CHeight, 2);
    EXPECT_EQ(ButCaches().back()->CHeight, ButCacheLimit + 1);
}

TEST_F(ButPaint, TheTriangleIsCentredInTheDropPartWithItsEdge)
{
    looks.TriColors[dssSimple].Color3DBrd = clWhite;
    TButtonTextDesc centred;
    centred.Alignment = taCenter;
    centred.VAlignment = avCenter;
    but.TextTrPartDesc = centred;
    Compose();
    // TrSize 3 in the zone (27, 0, 40, 20): the triangle (30, 8), (36, 8), (33, 11).
    const TColor tri = looks.TriColors[dssSimple].Color;
    for (TPoint p : {Point(30, 8), Point(36, 8), Point(33, 9), Point(33, 10)})
        EXPECT_EQ(At(p.X, p.Y), tri) << p.X << "," << p.Y;
    for (TPoint p : {Point(31, 10), Point(32, 11), Point(34, 11), Point(36, 9)})
        EXPECT_EQ(At(p.X, p.Y), clWhite) << p.X << "," << p.Y;
    EXPECT_EQ(At(30, 7), StateColor(dssSimple));
    EXPECT_EQ(At(29, 9), StateColor(dssSimple));

    but.SetIsDrawTriangle(false);
    Compose();
    EXPECT_EQ(At(33, 9), StateColor(dssSimple));
}

TEST_F(ButPaint, PressedContentMovesByOnePixelUnlessMotionless)
{
    but.IconHandle = SolidIcon(4, 4, clRed);
    but.IsDestroyIcon = true;
    but.IconWidth = but.IconHeight = 4;
    but.FMouseInControl = but.FIsMouseDown = true;
    but.FIsMouseOnMainPart = but.FIsMouseDownOnMainPart = true;
    Compose();
    EXPECT_EQ(At(0, 0), StateColor(dssUnderClick));
    EXPECT_EQ(At(1, 1), clRed);
    EXPECT_EQ(At(4, 4), clRed);
    but.IsMotionless_UnderClick = true;
    Compose();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(4, 4), StateColor(dssUnderClick));
}

TEST_F(ButPaint, PicturesFollowThePartsEnabledStateAndAPartialDropPartHasNone)
{
    but.IconHandle = SolidIcon(4, 4, clRed);
    but.IsDestroyIcon = true;
    but.IconWidth = but.IconHeight = 4;
    but.SetIsDrawTriangle(false);
    Compose();
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(27, 0), StateColor(dssSimple)) << "no picture in a drop part that is not the whole button";

    but.SetEnabledPartMain(false);
    Compose();
    EXPECT_NE(At(0, 0), clRed) << "greyed";
    but.IsIconAllwaysEnabled = true;
    Compose();
    EXPECT_EQ(At(0, 0), clRed);

    looks.ApplyTo(but, ZoneWhole, &parentColor);
    Compose();
    EXPECT_EQ(At(0, 0), clRed) << "the whole-button drop part shows the picture";
}

TEST_F(ButPaint, AnImageListPictureAndTheShineOverItsCentre)
{
    TCustomImageList list(6, 6);
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    list.Add(image);
    but.SetImageList(&list);
    Compose();
    EXPECT_EQ(At(5, 5), clBlue);
    but.SetImageIndex(1);
    Compose();
    EXPECT_EQ(At(5, 5), StateColor(dssSimple)) << "an index outside the list draws nothing";

    but.SetImageIndex(0);
    const HICON spark = SolidIcon(2, 2, clYellow);
    TOneShine shine{1, -3, 2, 2, spark, 0};
    but.SetShine(&shine);
    Compose();
    EXPECT_EQ(At(4, 0), clYellow) << "centre (3, 3) plus (1, -3)";
    EXPECT_EQ(At(5, 1), clYellow);
    but.SetShine(nullptr);
    Compose();
    EXPECT_EQ(At(4, 0), clBlue);
    DestroyIcon(spark);
}

TEST_F(ButPaint, TwoLineCaptionPutsTheTriangleAfterTheSecondLineCentredWithIt)
{
    looks.ApplyTo(but, ZoneWhole, &parentColor);
    but.resize(120, 60);
    TButtonTextDesc desc;
    desc.Wrap = true;
    desc.Alignment = taCenter;
    desc.VAlignment = avTop;
    but.TextTrPartDesc = desc;
    looks.TriPos.SpaceBetween = 4;
    but.SetCaptionTr(QStringLiteral("Long first line\nNext"));
    Compose();

    TCanvas &c = pic.Canvas();
    c.Font = but.Font();
    const Integer lineH = c.TextHeight(QStringLiteral("0"));
    const Integer w1 = MeasureTextWidth(c, QStringLiteral("Long first line"));
    const Integer w2 = MeasureTextWidth(c, QStringLiteral("Next"));
    ASSERT_GT(w1, w2 + 4 + 7);
    // The block is as wide as the first line and centred; the second line with the triangle in it too.
    const Integer blockLeft = (120 - w1) / 2;
    EXPECT_EQ(but.xTxt, blockLeft);
    const Integer lastLeft = blockLeft + (w1 - (w2 + 4 + 7)) / 2;
    EXPECT_EQ(but.xTr - 3, lastLeft + w2 + 4) << "the triangle's left corner";
    EXPECT_EQ(but.yTr, lineH + (lineH - 4) / 2);
}

TEST_F(ButPaint, ASingleLineTriangleBeyondTheEdgeIsPulledInAndClipsTheCaption)
{
    looks.ApplyTo(but, ZoneWhole, &parentColor);
    looks.TriPos.TrSize = 2;
    but.resize(30, 20);
    but.Margs = Rect(0, 0, 2, 0);
    TButtonTextDesc desc;
    desc.Margs = Rect(0, 0, 1, 0);
    desc.IsTextInRightOfPic = true;
    but.TextTrPartDesc = desc;
    TButtonTextStates states{};
    for (auto &s : states)
        s.Color = clBlack;
    but.PTextTrPartStates = &states;
    but.SetCaptionTr(QStringLiteral("WWWWWWWWWWWW"));
    Compose();
    EXPECT_EQ(but.xTr, 30 - 5 - 2 - 1 + 2) << "pulled in, then moved to the triangle's centre";
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(At(21, y), StateColor(dssSimple)) << "the caption stops before the triangle, row " << y;
    bool text = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            text = text || At(x, y) == clBlack;
    EXPECT_TRUE(text);
}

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
        {"", true, true, 2 * 3 + 1},
        {"", false, true, 3 + 1},
        {"", true, false, 0},
        {"Menu", true, true, w + 4 + 2 * 3 + 1},
        {"Menu", true, false, w},
        {"Menu", false, true, h},
        {"Menu", false, false, h},
    };
    int asked = 0;
    const std::function<const TCanvas *()> getCanvas = [&]() -> const TCanvas * {
        ++asked;
        return &c;
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.text) + (k.atRight ? " right" : " bottom") + (k.withTri ? " tri" : ""));
        EXPECT_EQ(GetTriangleZoneTextSize(QString::fromLatin1(k.text), 3, 4, k.atRight, k.withTri, nullptr,
                                          getCanvas),
                  k.expected);
    }
    EXPECT_EQ(asked, 4) << "only texts need a canvas";
    EXPECT_EQ(GetTriangleZoneTextSize(QStringLiteral("Menu"), 3, 4, true, true, nullptr, nullptr), 0);
}

} // namespace
