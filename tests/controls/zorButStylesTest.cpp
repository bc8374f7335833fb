// Button styles: the shared glass-band tables by height.
#include "zorButStyles.h"

#include <gtest/gtest.h>

namespace {

struct GlassCase {
    Integer Height;
    TGlassSizes Normal, Down, UnderClick;
};

TEST(ButStylesGlass, BandsByHeight)
{
    const GlassCase Cases[] = {
        {3, {0, 2}, {0, 1}, {0, 0}},    // negative bands clamp to 0
        {24, {10, 2}, {2, 8}, {2, 8}},
        {60, {28, 2}, {5, 20}, {5, 21}},
        {52, {24, 2}, {5, 17}, {5, 18}}, // the upper down band is capped at 5 from 52 on
        {2, {0, 2}, {0, 0}, {0, 0}},
        {1, {0, 1}, {0, 0}, {0, 0}},    // two rows do not fit into one
    };
    for (const GlassCase &C : Cases) {
        TPButtonGlassSizes P = nullptr;
        TButtonFrameGlassHeights Unused;
        TPButtonFrameGlassHeights F = &Unused;
        GetGlassSizesByHeight(C.Height, false, P, false, F);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(F, nullptr);
        auto Same = [](TGlassSizes A, TGlassSizes B) { return A.Height1 == B.Height1 && A.Height2 == B.Height2; };
        for (TDrawSurfaceState S : {dssSimple, dssHot, dssHotPas, dssDisabled, dssDisabledHot})
            EXPECT_TRUE(Same((*P)[S], C.Normal)) << C.Height << " state " << S;
        for (TDrawSurfaceState S : {dssDown, dssHotDown, dssHotDownPas})
            EXPECT_TRUE(Same((*P)[S], C.Down)) << C.Height << " state " << S;
        EXPECT_TRUE(Same((*P)[dssUnderClick], C.UnderClick)) << C.Height;
    }
}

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
    EXPECT_EQ((*FramedHeights)[dssDown], (*Framed)[dssDown].Height1);
    EXPECT_EQ((*Simple)[dssDown].Height1, (*A)[dssSimple].Height1);
}

} // namespace
