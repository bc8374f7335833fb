/*
 * Styles ribbon buttons from shared presets: a kind number and a group border type pick colour
 * presets and border forms, GetGlassSizesByHeight supplies per-state glass band heights, and
 * ApplyZorButStyle hands the button pointers into the presets and the glass cache.
 * CreateZorButOfKind picks the button class the kind needs, places and sizes it, then applies the
 * style. The pointed-to tables keep their addresses: the presets are one static object reset in
 * place, and each cache entry holds its tables through unique_ptr however the vector grows.
 */
#include "zorButStyles.h"

#include "ZorBut.h"

#include <algorithm>
#include <memory>
#include <vector>

std::array<TBordersFormRec, StyleBorderFormCount> StartStyleBorderForms()
{
    std::array<TBordersFormRec, StyleBorderFormCount> Forms{};
    // Only border form 1 gets its flags set here; the other forms stay value-initialised.
    InitBordersFormFlags(Forms[1]);
    return Forms;
}

TButStylePresets &ButStylePresets()
{
    static TButStylePresets Presets;
    return Presets;
}

// Assigning in place keeps the object's address, so pointers the buttons already hold now see the
// default values.
void ResetButStylePresets() { ButStylePresets() = {}; }

namespace {

TButtonTextDesc TextDesc(bool IsTextInRightOfPic, bool Wrap, TAlignmentV VAlignment)
{
    TButtonTextDesc D;
    // All four descriptions share horizontal centring and the remaining spacing values; they
    // differ only in text placement beside the picture, wrapping and vertical alignment.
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
    // Negative heights become 0, then the pair is fitted into h. Example with h = 10: (12, 3)
    // becomes (10, 0); (6, 7) becomes (6, 4).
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
    // Example h = 36: Eighth = 4, DownTop = 4 (32 is not above 47), Normal = (16, 2), Down = (4,
    // 12), UnderClick = (4, 36/2 - 4 - 2 = 12). At h = 60, DownTop is 5 while Eighth is 7.
    const Integer Eighth = (h - 4) / 8;
    const Integer DownTop = h - 4 > 47 ? 5 : Eighth;
    const TGlassSizes Normal = Clamped(h, (h - 4) / 2, 2);
    const TGlassSizes Down = Clamped(h, DownTop, h / 3);
    const TGlassSizes UnderClick = Clamped(h, DownTop, h / 2 - Eighth - 2);
    auto Sizes = std::make_unique<TButtonGlassSizes>();
    for (size_t I = 0; I < Sizes->size(); ++I) {
        const auto State = TDrawSurfaceState(I);
        // Simple glass uses Normal in every state; otherwise the three down states take Down,
        // dssUnderClick takes UnderClick, and the rest Normal.
        const bool IsDown = State == dssDown || State == dssHotDown || State == dssHotDownPas;
        (*Sizes)[I] = IsSimpleGlass ? Normal : IsDown ? Down : State == dssUnderClick ? UnderClick : Normal;
    }
    TGlassEntry E;
    // The frame height for each state is its first band height.
    if (WithFrameSizes) {
        E.FrameSizes = std::make_unique<TButtonFrameGlassHeights>();
        for (size_t I = 0; I < Sizes->size(); ++I)
            (*E.FrameSizes)[I] = (*Sizes)[I].Height1;
    }
    E.Sizes = std::move(Sizes);
    // The key's pointers come from the unique_ptrs after the move into E, so they stay valid once
    // the entry is moved into the cache.
    E.Key = {Height, IsSimpleGlass, E.Sizes.get(), E.FrameSizes.get()};
    PSizes = E.Key.PSizes;
    PFrameSizes = E.Key.PFrameSizes;
    GlassCache().push_back(std::move(E));
}

namespace {

struct TPartStyle {
    TButtonColorsRec *Colors;
    Integer Form;
};

// A part by its colour preset (1 or 2) and border form.
struct TPartEntry {
    int Colors;
    Integer Form;
};

TPartStyle Part(TPartEntry E)
{
    TButStylePresets &P = ButStylePresets();
    // Any preset number other than 2 selects StyleColors1.
    return {E.Colors == 2 ? &P.StyleColors2 : &P.StyleColors1, E.Form};
}

// By group type, gbtWholeGroup standing for every higher value too.
size_t GroupRow(TGroupBrdType G) { return std::min<size_t>(size_t(G), gbtWholeGroup); }

// Kinds 1 and 4: the part that sits in the group.
constexpr TPartEntry GroupParts[] = {{1, 0}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
// Kinds 2 (drop part at the right) and 3 (at the bottom): the main and the drop part.
constexpr TPartEntry SplitParts[2][5][2] = {
    {{{1, 6}, {1, 7}}, {{1, 10}, {1, 20}}, {{1, 19}, {1, 20}}, {{1, 19}, {2, 21}}, {{1, 10}, {2, 21}}},
    {{{1, 8}, {1, 9}}, {{1, 12}, {1, 13}}, {{1, 14}, {1, 15}}, {{2, 16}, {2, 17}}, {{2, 11}, {2, 18}}},
};

} // namespace

void ApplyZorButStyle(TZorBut &Res, Byte Kind, TBitmap **PBmpPattern, TColor *PParentColor, TGroupBrdType GroupBrdType,
                      const QString &Caption, bool IsTextVariant, const TNotifyEvent &OnClick, QWidget *Parent,
                      HICON Icon, Integer IconSize, TCustomImageList *ImageList, Integer ImageIndex)
{
    // Kinds above 5 skip the styling and get only the icon, images, click handler, parent and
    // caption.
    if (Kind <= 5) {
        // Both parts start as preset 1 with border form 0 and no triangle zone; each kind
        // overrides only what it needs.
        const TPartStyle Plain{&ButStylePresets().StyleColors1, 0};
        TPartStyle Main = Plain, Drop = Plain;
        TTriangleZone Zone = ZoneNone;
        TButtonTextDesc MainText = IsTextVariant ? TextDescCenteredWrap : TextDescCentered;
        TButtonTextDesc DropText = TextDescCentered;
        switch (Kind) {
        // Kind 5 changes only the main part's border form, and later stays motionless under a
        // click.
        case 5:
            Main.Form = 1;
            break;
        case 1:
            Main = Part(GroupParts[GroupRow(GroupBrdType)]);
            MainText = TextDescRightOfPic;
            break;
        case 4:
            Zone = ZoneWhole;
            MainText = TextDescCentered;
            Drop = Part(GroupParts[GroupRow(GroupBrdType)]);
            DropText = TextDescDropPart;
            break;
        case 2:
        case 3:
            Zone = Kind == 2 ? ZoneRight : ZoneBottom;
            // The first row of SplitParts serves kind 2 and the second kind 3; the group type
            // picks the column, and each entry gives the main and the drop part.
            Main = Part(SplitParts[Kind - 2][GroupRow(GroupBrdType)][0]);
            Drop = Part(SplitParts[Kind - 2][GroupRow(GroupBrdType)][1]);
            MainText = TextDescCentered;
            DropText = TextDescDropPart;
            break;
        default:
            break;
        }
        const TRect &M = Res.Look().Margs;
        TPButtonGlassSizes Sizes = nullptr;
        TPButtonFrameGlassHeights Unused = nullptr;
        // Glass heights come from the height inside the margins, e.g. height 40 with margins 2 and
        // 2 gives 36; non-simple glass, no frame heights.
        GetGlassSizesByHeight(Res.height() - M.Top - M.Bottom, false, Sizes, false, Unused);
        TButStylePresets &P = ButStylePresets();
        Res.SetZorButAllDescs(PBmpPattern, PParentColor, Main.Colors, &P.StyleBorderForms[size_t(Main.Form)], Zone,
                              &P.ButTrianglePos, Drop.Colors, &P.StyleBorderForms[size_t(Drop.Form)],
                              &P.StyleTriangleColors, MainText, DropText, &P.StyleTextStates, &P.StyleTextStates, Sizes,
                              &P.StyleFrameForm, &P.StyleFrameGlassHeights, &P.StyleBlendSpeed);
        if (Kind == 5) {
            TZorButLook Look = Res.Look();
            Look.IsMotionless_UnderClick = true;
            Res.SetLook(Look);
        }
    }
    Res.SetIcon(Icon, IconSize, IconSize);
    Res.SetImageList(ImageList);
    Res.SetImageIndex(ImageIndex);
    Res.OnClick = OnClick;
    // In Qt setParent hides the widget, so it is called only when the parent really changes.
    if (Res.parentWidget() != Parent)
        Res.setParent(Parent);
    Res.SetCaption(Caption);
}

TZorBut *CreateZorButOfKind(bool IsFocusable, Byte Kind, TBitmap **PBmpPattern, TColor *PParentColor, Integer Left,
                            Integer Top, Integer Width, Integer Height, TGroupBrdType GroupBrdType,
                            const QString &Caption, bool IsTextVariant, const TNotifyEvent &OnClick, QWidget *Parent,
                            HICON Icon, Integer IconSize, TCustomImageList *ImageList, Integer ImageIndex)
{
    // Kinds 2 to 4 have a drop part and take the list button classes; focusable buttons take the F
    // variants.
    const bool IsList = Kind >= 2 && Kind <= 4;
    TZorBut *Res = IsList ? (IsFocusable ? new TZorButListF(Parent) : new TZorButList(Parent))
                          : (IsFocusable ? new TZorButF(Parent) : new TZorBut(Parent));
    Res->move(Left, Top);
    // The size is set before styling because the glass heights follow the button's height.
    Res->resize(Width, Height);
    ApplyZorButStyle(*Res, Kind, PBmpPattern, PParentColor, GroupBrdType, Caption, IsTextVariant, OnClick, Parent, Icon,
                     IconSize, ImageList, ImageIndex);
    return Res;
}
