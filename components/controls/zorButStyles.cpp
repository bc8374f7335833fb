#include "zorButStyles.h"

#include <memory>
#include <vector>

TButtonColorsRec StyleColors1;
TButtonColorsRec StyleColors2;
std::array<TBordersFormRec, StyleBorderFormCount> StyleBorderForms = [] {
    std::array<TBordersFormRec, StyleBorderFormCount> Forms{};
    InitBordersFormFlags(Forms[1]);
    return Forms;
}();
TTriangleColors StyleTriangleColors;
TButtonTrianglePos ButTrianglePos;
TButtonTextStates StyleTextStates;
TBlendSpeed StyleBlendSpeed;
TButtonFrameGlassHeights StyleFrameGlassHeights;
TButtonFrameForm StyleFrameForm{0, 0};

namespace {

TButtonTextDesc TextDesc(bool IsTextInRightOfPic, bool Wrap, TAlignmentV VAlignment)
{
    TButtonTextDesc D;
    SetButtonTextDesc(D, IsTextInRightOfPic, Wrap, taCenter, VAlignment, 1, 1, 1, 1, 4);
    return D;
}

// The cache owns the tables the buttons point to.
struct TGlassEntry {
    TGlassSizesByHeight Key;
    std::unique_ptr<TButtonGlassSizes> Sizes;
    std::unique_ptr<TButtonFrameGlassHeights> FrameSizes;
};

std::vector<TGlassEntry> &GlassCache()
{
    static std::vector<TGlassEntry> Cache;
    return Cache;
}

TGlassSizes Clamped(Integer h, Integer Height1, Integer Height2)
{
    TGlassSizes S{std::max(Height1, 0), std::max(Height2, 0)};
    if (S.Height1 > h) {
        S.Height1 = h;
        S.Height2 = 0;
    } else if (S.Height1 + S.Height2 > h) {
        S.Height2 = h - S.Height1;
    }
    return S;
}

} // namespace

const TButtonTextDesc TextDescCentered = TextDesc(false, false, avTop);
const TButtonTextDesc TextDescCenteredWrap = TextDesc(false, true, avTop);
const TButtonTextDesc TextDescRightOfPic = TextDesc(true, false, avCenter);
const TButtonTextDesc TextDescDropPart = TextDesc(true, false, avCenter);

void GetGlassSizesByHeight(Integer Height, bool IsSimpleGlass, TPButtonGlassSizes &PSizes, bool WithFrameSizes,
                           TPButtonFrameGlassHeights &PFrameSizes)
{
    for (const TGlassEntry &E : GlassCache())
        if (E.Key.Height == Height && E.Key.IsSimpleGlass == IsSimpleGlass && bool(E.FrameSizes) == WithFrameSizes) {
            PSizes = E.Key.PSizes;
            PFrameSizes = E.Key.PFrameSizes;
            return;
        }
    const Integer h = Height;
    const Integer Eighth = (h - 4) / 8;
    const Integer DownTop = h - 4 > 47 ? 5 : Eighth;
    const TGlassSizes Normal = Clamped(h, (h - 4) / 2, 2);
    const TGlassSizes Down = Clamped(h, DownTop, h / 3);
    const TGlassSizes UnderClick = Clamped(h, DownTop, h / 2 - Eighth - 2);
    auto Sizes = std::make_unique<TButtonGlassSizes>();
    for (size_t I = 0; I < Sizes->size(); ++I) {
        const auto State = TDrawSurfaceState(I);
        const bool IsDown = State == dssDown || State == dssHotDown || State == dssHotDownPas;
        (*Sizes)[I] = IsSimpleGlass ? Normal : IsDown ? Down : State == dssUnderClick ? UnderClick : Normal;
    }
    TGlassEntry E;
    if (WithFrameSizes) {
        E.FrameSizes = std::make_unique<TButtonFrameGlassHeights>();
        for (size_t I = 0; I < Sizes->size(); ++I)
            (*E.FrameSizes)[I] = (*Sizes)[I].Height1;
    }
    E.Sizes = std::move(Sizes);
    E.Key = {Height, IsSimpleGlass, E.Sizes.get(), E.FrameSizes.get()};
    PSizes = E.Key.PSizes;
    PFrameSizes = E.Key.PFrameSizes;
    GlassCache().push_back(std::move(E));
}
