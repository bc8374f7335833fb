// Button styles: the shared glass-band tables by height, the presets each kind of button points to, and the
// buttons the factory makes.
#include "zorButStyles.h"

#include "ZorBut.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Expected band heights at one button height: Normal for the resting, hot and disabled states,
// Down for the three pressed states and UnderClick for the under-click state. Only Height1 and
// Height2 are compared.
struct GlassCase {
    Integer Height;
    TGlassSizes Normal, Down, UnderClick;
};

// Each case asks for the plain table, with neither the simple nor the framed flag set. The table
// must come back non-null, and the framed-heights pointer must be set to null even though it
// pointed at a live local before the call.
TEST(ButStylesGlass, BandsByHeight)
{
    // Height 1 shows the smallest case: the normal lower band takes the one row and every other
    // band is 0. Height 2 gives the normal lower band both rows and leaves the pressed bands
    // empty.
    const GlassCase Cases[] = {
        {3, {0, 2}, {0, 1}, {0, 0}}, // negative bands clamp to 0
        {24, {10, 2}, {2, 8}, {2, 8}},   {60, {28, 2}, {5, 20}, {5, 21}},
        {52, {24, 2}, {5, 17}, {5, 18}},                              // the upper down band is capped at 5 from 52 on
        {2, {0, 2}, {0, 0}, {0, 0}},     {1, {0, 1}, {0, 0}, {0, 0}}, // two rows do not fit into one
    };
    for (const GlassCase &C : Cases) {
        TPButtonGlassSizes P = nullptr;
        // F starts at a real address so the test can tell that the call wrote null into it.
        TButtonFrameGlassHeights Unused;
        TPButtonFrameGlassHeights F = &Unused;
        GetGlassSizesByHeight(C.Height, false, P, false, F);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(F, nullptr);
        // A plain comparison of the two band heights, since the table entries are compared by
        // value and not by identity.
        auto Same = [](TGlassSizes A, TGlassSizes B) { return A.Height1 == B.Height1 && A.Height2 == B.Height2; };
        for (TDrawSurfaceState S : {dssSimple, dssHot, dssHotPas, dssDisabled, dssDisabledHot})
            EXPECT_TRUE(Same((*P)[S], C.Normal)) << C.Height << " state " << S;
        for (TDrawSurfaceState S : {dssDown, dssHotDown, dssHotDownPas})
            EXPECT_TRUE(Same((*P)[S], C.Down)) << C.Height << " state " << S;
        EXPECT_TRUE(Same((*P)[dssUnderClick], C.UnderClick)) << C.Height;
    }
}

// Tables are cached by height and by both flags. Asking twice for the same height gives back the
// same pointer. Changing the height, the simple flag or the framed flag gives a different table.
TEST(ButStylesGlass, OneSharedTablePerHeightAndKind)
{
    TPButtonGlassSizes A = nullptr, B = nullptr, Other = nullptr, Simple = nullptr, Framed = nullptr;
    TPButtonFrameGlassHeights F = nullptr, FramedHeights = nullptr;
    GetGlassSizesByHeight(30, false, A, false, F);
    GetGlassSizesByHeight(30, false, B, false, F);
    GetGlassSizesByHeight(31, false, Other, false, F);
    GetGlassSizesByHeight(30, true, Simple, false, F);
    GetGlassSizesByHeight(30, false, Framed, true, FramedHeights);
    EXPECT_EQ(A, B);
    EXPECT_NE(A, Other);
    EXPECT_NE(A, Simple);
    EXPECT_NE(A, Framed);
    ASSERT_NE(FramedHeights, nullptr);
    // With framing asked for, the heights array holds the pressed upper band of the framed table.
    EXPECT_EQ((*FramedHeights)[dssDown], (*Framed)[dssDown].Height1);
    // The simple table keeps the resting upper band when pressed: its down Height1 equals the
    // plain table's resting Height1.
    EXPECT_EQ((*Simple)[dssDown].Height1, (*A)[dssSimple].Height1);
}

// For one kind and group: MainColors and DropColors pick a colour preset (2 means StyleColors2,
// anything else StyleColors1), MainForm and DropForm index StyleBorderForms, and Zone and the text
// descriptions name the expected presets.
struct StyleCase {
    Byte Kind;
    TGroupBrdType Group;
    int MainColors, MainForm, DropColors, DropForm;
    const TTriangleZone *Zone;
    const TButtonTextDesc *MainText, *DropText;
};

TEST(ButStyles, EachKindAndGroupPointsToItsPresets)
{
    // The TGroupBrdType(7) row checks a value outside the named groups. For kind 4 it still picks
    // the second colours and border form 5 for the drop part.
    const StyleCase Cases[] = {
        {0, gbtEndGroup, 1, 0, 1, 0, &ZoneNone, &TextDescCentered, &TextDescCentered},
        {5, gbtNone, 1, 1, 1, 0, &ZoneNone, &TextDescCentered, &TextDescCentered},
        {1, gbtNone, 1, 0, 1, 0, &ZoneNone, &TextDescRightOfPic, &TextDescCentered},
        {1, gbtMiddleInGroup, 1, 3, 1, 0, &ZoneNone, &TextDescRightOfPic, &TextDescCentered},
        {1, gbtEndGroup, 2, 4, 1, 0, &ZoneNone, &TextDescRightOfPic, &TextDescCentered},
        {4, gbtStartGroup, 1, 0, 1, 2, &ZoneWhole, &TextDescCentered, &TextDescDropPart},
        {4, TGroupBrdType(7), 1, 0, 2, 5, &ZoneWhole, &TextDescCentered, &TextDescDropPart},
        {2, gbtNone, 1, 6, 1, 7, &ZoneRight, &TextDescCentered, &TextDescDropPart},
        {2, gbtStartGroup, 1, 10, 1, 20, &ZoneRight, &TextDescCentered, &TextDescDropPart},
        {2, gbtMiddleInGroup, 1, 19, 1, 20, &ZoneRight, &TextDescCentered, &TextDescDropPart},
        {2, gbtEndGroup, 1, 19, 2, 21, &ZoneRight, &TextDescCentered, &TextDescDropPart},
        {2, gbtWholeGroup, 1, 10, 2, 21, &ZoneRight, &TextDescCentered, &TextDescDropPart},
        {3, gbtNone, 1, 8, 1, 9, &ZoneBottom, &TextDescCentered, &TextDescDropPart},
        {3, gbtStartGroup, 1, 12, 1, 13, &ZoneBottom, &TextDescCentered, &TextDescDropPart},
        {3, gbtMiddleInGroup, 1, 14, 1, 15, &ZoneBottom, &TextDescCentered, &TextDescDropPart},
        {3, gbtEndGroup, 2, 16, 2, 17, &ZoneBottom, &TextDescCentered, &TextDescDropPart},
        {3, gbtWholeGroup, 2, 11, 2, 18, &ZoneBottom, &TextDescCentered, &TextDescDropPart},
    };
    auto Colors = [](int N) { return N == 2 ? &ButStylePresets().StyleColors2 : &ButStylePresets().StyleColors1; };
    // The look holds copies of the text descriptions, so they are compared field by field rather
    // than by address.
    auto SameText = [](const TButtonTextDesc &A, const TButtonTextDesc &B) {
        return A.Wrap == B.Wrap && A.VAlignment == B.VAlignment && A.IsTextInRightOfPic == B.IsTextInRightOfPic &&
               A.Alignment == B.Alignment && A.Margs == B.Margs && A.SpaceBetween == B.SpaceBetween;
    };
    QWidget Parent;
    for (const StyleCase &C : Cases) {
        // The geometry 1, 2, 40, 24 and the caption passed here are checked at the end of each
        // case.
        std::unique_ptr<TZorBut> B(CreateZorButOfKind(false, C.Kind, nullptr, nullptr, 1, 2, 40, 24, C.Group, "Cap",
                                                      false, {}, &Parent, 0, 16, nullptr, 0));
        const TZorButLook &L = B->Look();
        SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << " group " << C.Group);
        EXPECT_EQ(L.Surf.PColorsDescs, Colors(C.MainColors));
        EXPECT_EQ(L.PBrdFormDescs, &ButStylePresets().StyleBorderForms[size_t(C.MainForm)]);
        EXPECT_EQ(L.Surf.PTriangleZoneColors, Colors(C.DropColors));
        EXPECT_EQ(L.PTriangleBrdFormDescs, &ButStylePresets().StyleBorderForms[size_t(C.DropForm)]);
        EXPECT_EQ(L.Surf.TriangleZone.ZoneSize, C.Zone->ZoneSize);
        EXPECT_EQ(L.Surf.TriangleZone.IsWholeButtonTriangle, C.Zone->IsWholeButtonTriangle);
        EXPECT_EQ(L.Surf.TriangleZone.IsTriangleZoneInRight, C.Zone->IsTriangleZoneInRight);
        EXPECT_TRUE(SameText(L.TextMainPartDesc, *C.MainText));
        EXPECT_TRUE(SameText(L.TextTrPartDesc, *C.DropText));
        EXPECT_EQ(L.IsMotionless_UnderClick, C.Kind == 5);
        EXPECT_EQ(L.PBlendSpeed, &ButStylePresets().StyleBlendSpeed);
        EXPECT_EQ(L.PTrianglePos, &ButStylePresets().ButTrianglePos);
        // Only kinds 2 to 4 are built as list buttons.
        EXPECT_EQ(dynamic_cast<TZorButList *>(B.get()) != nullptr, C.Kind >= 2 && C.Kind <= 4);
        EXPECT_EQ(B->geometry(), QRect(1, 2, 40, 24));
        EXPECT_EQ(B->Caption(), "Cap");
    }
}

// The button is 40 x 30 with margins {1, 2, 1, 4}, so the glass table must be the one for 30 - 2 -
// 4 = 24 rows. The wrap flag passed as true wraps the main text but not the drop part.
TEST(ButStyles, GlassBandsComeFromTheHeightInsideTheMarginsAndTextVariantsWrap)
{
    QWidget Parent;
    TZorBut B(&Parent);
    B.resize(40, 30);
    TZorButLook L = B.Look();
    L.Margs = {1, 2, 1, 4};
    B.SetLook(L);
    ApplyZorButStyle(B, 0, nullptr, nullptr, gbtNone, "Cap", true, {}, &Parent, 0, 16, nullptr, 0);
    TPButtonGlassSizes Expected = nullptr;
    TPButtonFrameGlassHeights Unused = nullptr;
    GetGlassSizesByHeight(24, false, Expected, false, Unused);
    EXPECT_EQ(B.Look().Surf.PGlassSizes, Expected);
    EXPECT_TRUE(B.Look().TextMainPartDesc.Wrap);
    EXPECT_FALSE(B.Look().TextTrPartDesc.Wrap);
}

// Kind 6, with the first flag set, gets no colour or border presets. It does get the icon at a
// square size of 24, image index 3, the caption, focusability, the TZorButF type and the click
// handler. Applying kind 9 afterwards still moves the button to the new parent.
TEST(ButStyles, KindsAboveFiveGetOnlyThePictureTheClickTheParentAndTheCaption)
{
    QWidget Parent, Other;
    const HICON Icon = HICON(7);
    int Clicks = 0;
    std::unique_ptr<TZorBut> B(CreateZorButOfKind(
        true, 6, nullptr, nullptr, 0, 0, 30, 20, gbtNone, "Six", false, [&](QObject *) { ++Clicks; }, &Parent, Icon, 24,
        nullptr, 3));
    EXPECT_EQ(B->Look().Surf.PColorsDescs, nullptr);
    EXPECT_EQ(B->Look().PBrdFormDescs, nullptr);
    EXPECT_EQ(B->IconHandle(), Icon);
    EXPECT_EQ(B->Content().IconWidth, 24);
    EXPECT_EQ(B->Content().IconHeight, 24);
    EXPECT_EQ(B->ImageIndex(), 3);
    EXPECT_EQ(B->Caption(), "Six");
    EXPECT_TRUE(B->CanFocusing());
    EXPECT_NE(dynamic_cast<TZorButF *>(B.get()), nullptr);
    // Calling OnClick directly checks that the passed handler was wired in.
    B->OnClick(B.get());
    EXPECT_EQ(Clicks, 1);
    ApplyZorButStyle(*B, 9, nullptr, nullptr, gbtNone, "Moved", false, {}, &Other, 0, 16, nullptr, 0);
    EXPECT_EQ(B->parentWidget(), &Other);
    B->SetIcon(0, 16, 16);
}

// Built on the presets as they start out, the button's blend step stays 0 after the mouse enters,
// and each blend-timer tick leaves the blend percent at 0.
TEST(ButStyles, AButtonOnTheUnfilledPresetsNeverFadesIn)
{
    QWidget Parent;
    Parent.resize(100, 50);
    std::unique_ptr<TZorBut> B(CreateZorButOfKind(false, 0, nullptr, nullptr, 5, 5, 40, 24, gbtNone, "Cap", false, {},
                                                  &Parent, 0, 16, nullptr, 0));
    Parent.show();
    B->CMMouseEnter();
    EXPECT_EQ(B->State().FTimerBlendStep, 0);
    for (int Tick = 0; Tick < 3; ++Tick) {
        B->WMTimer(ButBlendTimer);
        EXPECT_EQ(B->State().FTimerBlendPercent, 0);
    }
}

} // namespace
