// How a button is painted from its records: the background where a surface lets it show, each part's
// surface blended between its cold and hot look (plain glass surfaces come from a cache shared by all
// buttons), then the picture, caption and triangle of each part, the focus frame, the owner's drawing and
// the shine. The widget only hands its records and its hooks to PaintZorBut.
#include "ZorBut.h"

#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <type_traits>
#include <unordered_map>

namespace {

// Shared by every button and kept in use order, oldest first. DrawPartSurface searches it from the
// back, moves a hit to the back and drops the front entry once ButCacheLimit is reached. The
// function-local static is built on first use.
std::vector<std::unique_ptr<TButCache>> &Caches()
{
    static std::vector<std::unique_ptr<TButCache>> caches;
    return caches;
}

// Wrapped, left and top aligned, without margins: how a drop part's caption is measured.
const TButtonTextDesc TextMeasureDesc{true, taLeftJustify, avTop, TRect{}, 0, true};

// For a drop part drawn with a triangle but given no position: the triangle follows the caption.
const TButtonTrianglePos DefaultTrianglePos{true, -1, -1, 0, 0, 0, 2};

// Flags for one caption line: DT_NOPREFIX draws an '&' as it stands, and the text starts at the
// rectangle's top left.
constexpr UINT LineFlags = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;

// The offset that aligns a run of Used pixels in Avail: right-aligned or centred (rounding down).
Integer AlignOffset(TAlignment Alignment, Integer Avail, Integer Used)
{
    // Negative when the run is wider than the space. Example: Avail 50, Used 20 gives 30 for right
    // alignment and 15 for centring.
    const Integer free = Avail - Used;
    if (Alignment == taRightJustify)
        return free;
    // Integer division truncates towards zero, so a negative free space is rounded down
    // explicitly. For free = -3 this gives -((1 + 3) / 2) = -2, the floor of -1.5, where -3 / 2
    // would give -1.
    return free >= 0 ? free / 2 : -((1 - free) / 2);
}

// Any non-zero side counts. PreparePartSurface then asks for the background, because margins leave
// part of the widget uncovered by the surfaces.
bool HasMargins(const TRect &M) { return M.Left != 0 || M.Top != 0 || M.Right != 0 || M.Bottom != 0; }

// A glass record whose six colours are all equal is filled with Color1 as a plain rectangle and
// never enters the surface cache.
bool IsFlat(const TGlassRec3 &G)
{
    return G.Color1 == G.Color2 && G.Color1 == G.Color3 && G.Color1 == G.Color4 && G.Color1 == G.Color5 &&
           G.Color1 == G.Color6;
}

// Text on one line in the canvas font and font colour from X, Y, clipped to Clip's right and bottom.
void DrawClippedLine(TCanvas &Canvas, const QString &Text, Integer X, Integer Y, const TRect &Clip)
{
    // Only the right and bottom edges clip; the left edge starts at X, so callers clamp X to the
    // content's left first.
    TRect r{X, Y, Clip.Right, Clip.Bottom};
    DrawTextW(Canvas, Text, r, LineFlags);
}

// The state's colour is the text, its cloud colour the shadow or halo.
void DrawLineWithEffect(TCanvas &Canvas, const QString &Text, const TRect &R, const TButtonTextState &S)
{
    // With teCloud the text colour and the cloud colour are passed in the opposite order to the
    // other effects.
    if (S.Effect == teCloud)
        DrawTextWithEffect(Canvas, Text, R, LineFlags, teCloud, S.ColorCloud, S.Color, S.CloudOpaque);
    else
        DrawTextWithEffect(Canvas, Text, R, LineFlags, S.Effect, S.Color, S.ColorCloud, S.CloudOpaque);
}

} // namespace

// Read-only access to the glass surface cache.
const std::vector<std::unique_ptr<TButCache>> &ButCaches() { return Caches(); }

// Frees every cached glass bitmap; the next paints draw and cache their surfaces again.
void FreeButCaches() { Caches().clear(); }

// ---- Caption measuring ----

void MeasureButtonText(bool IsWithTriangle, const TButtonTextDesc &Desc, Integer Space, Integer TriWidth,
                       const TCanvas &Canvas, const QString &Text, TButtonTextMeasure &M)
{
    // Reset first, so that nothing from an earlier measure remains, and IsMultiLine stays false
    // when wrapping is off.
    M = TButtonTextMeasure{};
    if (Desc.Wrap) {
        TextToLinesW(M.Lines, Text, false);
        // The height of "0" in the canvas font serves as the step between wrapped lines.
        M.LineHeight = Canvas.TextHeight(QStringLiteral("0"));
        // Text that wraps to a single line takes the single-line path below, keeping its ABC
        // overhang.
        M.IsMultiLine = M.Lines.size() > 1;
    }
    TSize size;
    if (!M.IsMultiLine) {
        // The whole text is measured at once; the overhang is kept so that DrawCaption can shift a
        // single line by it.
        GetTextExtentABC(Canvas, Text, size, M.Overhang);
        M.TextWidth = size.cx;
        M.TextHeight = size.cy;
        if (IsWithTriangle)
            M.TriOffsetX = M.TextWidth + (M.TextWidth > 0 ? Space : 0);
        return;
    }
    const Integer count = Integer(M.Lines.size());
    // Example: three lines of height 14 give a text height of 42.
    M.TextHeight = M.LineHeight * count;
    Integer overhang = 0, last = 0;
    // TextWidth becomes the widest line; the last line's width is kept because the triangle
    // follows that line.
    for (const QString &line : M.Lines) {
        GetTextExtentABC(Canvas, line, size, overhang);
        M.TextWidth = std::max(M.TextWidth, size.cx);
        last = size.cx;
    }
    if (!IsWithTriangle)
        return;
    // Example: lines of widths 60 and 30, Space 3 and TriWidth 5 give gap 3, TriOffsetX 33, TriAdd
    // 8, TextWidth max(60, 38) = 60 and extra 60 - 30 - 8 = 22.
    const Integer gap = last > 0 ? Space : 0;
    M.TriOffsetX = last + gap;
    M.TriAdd = gap + TriWidth;
    M.TextWidth = std::max(M.TextWidth, last + M.TriAdd);
    const Integer extra = M.TextWidth - last - M.TriAdd;
    // The triangle moves with the aligned last line. In the example above it ends at 33 + 22 = 55
    // when right-aligned and at 33 + 11 = 44 when centred.
    if (Desc.Alignment == taRightJustify)
        M.TriOffsetX += extra;
    else if (Desc.Alignment == taCenter)
        M.TriOffsetX += extra / 2;
    // The triangle's top is the last line's top: (count - 1) line heights down.
    M.TriOffsetY = M.LineHeight * (count - 1);
}

// Gives the length of a triangle zone's content along the direction it grows in: its width when
// the zone is at the right, its height when it is below. The canvas is fetched through OnGetCanvas
// only when there is text to measure, and 0 comes back when no canvas can be had.
Integer GetTriangleZoneTextSize(const QString &Text, Integer TrSize, Integer Space, bool IsZoneAtRight,
                                bool IsWithTriangle, const TCanvas *Canvas,
                                const std::function<const TCanvas *()> &OnGetCanvas)
{
    if (Text.isEmpty())
        return !IsWithTriangle ? 0 : IsZoneAtRight ? 2 * TrSize + 1 : TrSize + 1;
    if (!Canvas && OnGetCanvas)
        Canvas = OnGetCanvas();
    if (!Canvas)
        return 0;
    TButtonTextMeasure m;
    // Measured wrapped, left and top aligned, whatever the part's own text description says.
    MeasureButtonText(IsWithTriangle, TextMeasureDesc, Space, TrSize, *Canvas, Text, m);
    // Below: whichever is lower, the text or a triangle sitting on the last line's top.
    if (!IsZoneAtRight)
        return IsWithTriangle ? std::max(m.TextHeight, m.TriOffsetY + TrSize + 1) : m.TextHeight;
    // At the right: whichever is wider, the text or a triangle drawn after the last line.
    return IsWithTriangle ? std::max(m.TextWidth, m.TriOffsetX + 2 * TrSize + 1) : m.TextWidth;
}

// ---- Sizes of the content ----

void ZorButPicSize(const TZorButContent &C, bool WithPic, Integer &W, Integer &H)
{
    // Both sizes are 0 whenever no picture is asked for.
    W = H = 0;
    if (!WithPic)
        return;
    // An icon handle or IsConsiderThatImageExists takes the icon's stated size, even with a zero
    // handle. Otherwise the image list's cell size is used.
    if (C.IconHandle != 0 || C.IsConsiderThatImageExists) {
        W = C.IconWidth;
        H = C.IconHeight;
    } else if (C.FImageList) {
        W = C.FImageList->Width();
        H = C.FImageList->Height();
    }
}

// A main part has no triangle, so only its sizes are zeroed and the colour outputs and TrSize keep
// what the caller passed. For a drop part the defaults are black, no 3D edge and TrSize 2. Colours
// come from PTriangleColors only when PTrianglePos is also set. Without FIsDrawTriangle the sizes
// stay 0, so the layout ignores the triangle.
void ZorButTriangleParams(const TZorButLook &L, bool IsMainPart, TDrawSurfaceState State, TColor &Color,
                          TColor &Color3DBrd, Integer &TrSize, Integer &TriWidth, Integer &TriHeight)
{
    TriWidth = TriHeight = 0;
    if (IsMainPart)
        return;
    Color = clBlack;
    Color3DBrd = clNone;
    TrSize = 2;
    if (L.PTrianglePos) {
        TrSize = L.PTrianglePos->TrSize;
        if (L.PTriangleColors) {
            Color = (*L.PTriangleColors)[State].Color;
            Color3DBrd = (*L.PTriangleColors)[State].Color3DBrd;
        }
    }
    if (L.FIsDrawTriangle) {
        // Example: TrSize 2 gives a triangle 5 wide and 3 high.
        TriWidth = 2 * TrSize + 1;
        TriHeight = TrSize + 1;
    }
}

namespace {

// One part's surface for one paint.
struct TPartSurfaceDesc {
    Byte Transparent = 0; // 0 opaque, 1 transparent (nothing painted), 2 one of the blended looks is transparent
    bool HotIsTransparent = false; // with 2: the hot look is the transparent one
    // With a frame form of non-zero width, DrawPartSurface draws a 3D frame inside the borders and
    // fills only what lies inside the frame.
    bool Draw3D = false;
    const TDoubleBorderColorsRec *BorderColors = nullptr;
    const TBorderFormRec *Form = nullptr;
    const TSideColors *CenterColors = nullptr;
    // Band heights of the glass gradient for the form state, from PGlassSizes; both stay 0 without
    // that record.
    Integer Height1 = 0;
    Integer Height2 = 0;
    // Either the surface colours of one state or a blend of the cold and hot states by the blend
    // percent.
    TGlassRec3 Glass;
    TFrame3DColor Frame3D;
};

// Where a part's content goes.
struct TPartLayout {
    // The part less its text margins, narrowed further by an anchored triangle's space and by a
    // single-line triangle that had to be pulled back inside.
    TRect ContentR;
    Integer PicW = 0;
    Integer PicH = 0;
    Integer TriW = 0; // of a triangle that takes part in the alignment
    Integer TriH = 0;
    TButtonTextMeasure Text;
    bool HasText = false;
};

// What a paint of a button decides before it draws: the parts, their surfaces and whether the background shows.
struct TButPrep {
    // The two part rectangles from ZorButPartRects. IsWholeTri marks a button that is all drop
    // part, which then shows the picture and holds the focus frame.
    TRect MainR;
    TRect TriR;
    bool IsWholeTri = false;
    TPartSurfaceDesc MainDesc;
    TPartSurfaceDesc TriDesc;
    bool MainSurface = false;
    bool TriSurface = false;
    // The main surface reaches into the drop part; DrawPartSurfaces cuts its glass off at the drop
    // part's inner bottom.
    bool MainIncludeNext = false;
    // True when any part has no surface, is partly or fully transparent, asks for the parent
    // background, or the look has margins.
    bool NeedBack = false;
};

// The appearance records a look points to.
std::vector<TRecordsPrint::TSpan> ButRecordsOf(const TZorButLook &L)
{
    // Always the same eleven records in the same order, so that two prints of an unchanged look
    // can be compared span by span.
    std::vector<TRecordsPrint::TSpan> spans;
    spans.reserve(11); // one allocation for each look-up of a face
    const auto add = [&spans](const auto *R) { spans.push_back(TRecordsPrint::SpanOf(R)); };
    add(L.Surf.PColorsDescs);
    add(L.Surf.PTriangleZoneColors);
    add(L.Surf.PGlassSizes);
    add(L.Surf.PFrameForm);
    add(L.Surf.PFrameGlassHeights);
    add(L.PBrdFormDescs);
    add(L.PTriangleBrdFormDescs);
    add(L.PTrianglePos);
    add(L.PTriangleColors);
    add(L.PTextMainPartStates);
    add(L.PTextTrPartStates);
    return spans;
}

// What the painter reads of a button's state.
struct TPaintedState {
    // The button-state fields the painter reads, copied into the face key; the defaulted == makes
    // two paints with equal values look alike to the cache.
    bool Down = false;
    bool IsMouseDown = false;
    bool MouseInControl = false;
    bool IsMouseOnMainPart = false;
    bool IsMouseDownOnMainPart = false;
    bool EnabledPartMain = false;
    bool EnabledPartTriangle = false;
    bool DownListExist = false;
    bool MyEnabled = false;
    bool MouseInControl_Directly = false;
    bool IsFocusOnMainPart = false;
    bool IsFocused = false;
    bool IsMouseOnMainPart_BeforeLeave = false;
    Integer TimerBlendPercent = 0;
    TDrawSurfaceState MainBeforeLeave = dssSimple;
    TDrawSurfaceState TriBeforeLeave = dssSimple;
    friend bool operator==(const TPaintedState &, const TPaintedState &) = default;

    TPaintedState() = default;
    // Explicit, so a state record never becomes a face key part without the copy being written
    // out.
    explicit TPaintedState(const TZorButState &S)
        : Down(S.FDown), IsMouseDown(S.FIsMouseDown), MouseInControl(S.FMouseInControl),
          IsMouseOnMainPart(S.FIsMouseOnMainPart), IsMouseDownOnMainPart(S.FIsMouseDownOnMainPart),
          EnabledPartMain(S.FEnabledPartMain), EnabledPartTriangle(S.FEnabledPartTriangle),
          DownListExist(S.FDownListExist), MyEnabled(S.FMyEnabled), MouseInControl_Directly(S.FMouseInControl_Directly),
          IsFocusOnMainPart(S.FIsFocusOnMainPart), IsFocused(S.IsFocused),
          IsMouseOnMainPart_BeforeLeave(S.FIsMouseOnMainPart_BeforeLeave), TimerBlendPercent(S.FTimerBlendPercent),
          MainBeforeLeave(S.FMainPartDrawState_BeforeLeave), TriBeforeLeave(S.FTrianglePartDrawState_BeforeLeave)
    {
    }
};

// Everything but the background that decides a button's pixels.
struct TButFaceKey {
    Integer W = 0;
    Integer H = 0;
    TPaintedState State;
    TZorButLook Look; // less what only says where the background comes from: the background itself counts
    TZorButContent Content;
    qint64 IconImage = 0; // the pictures themselves: a handle or index may come to stand for another
    qint64 ListImage = 0;
    // A print of the appearance records' contents; FindFace reuses the previous face's print when
    // it still matches.
    std::shared_ptr<const TRecordsPrint> Records;
    qint64 Palette = 0; // the desktop's colours, which the system colours of the records stand for
    // Equality covers every member. Collisions among the few fields Hash mixes are settled by this
    // comparison.
    friend bool operator==(const TButFaceKey &, const TButFaceKey &) = default;

    size_t Hash() const
    {
        // Only a handful of fields that often differ between buttons or frames are mixed into the
        // hash; all the others are left to the equality test.
        return qHashMulti(0, W, H, State.TimerBlendPercent, State.MouseInControl, State.Down, Content.FCaption,
                          Content.FCaptionTr, Content.IconHandle, quintptr(Look.Surf.PColorsDescs), Records.get());
    }
};

} // namespace

// One painted button kept in the shared face cache, together with what was under it and where its
// content went.
struct TButFace {
    TButFaceKey Key;
    // The print of the background pixels the face was painted over; a lookup matches it against
    // the pixels under the current paint.
    TAreaPrint Back;
    QImage Image;
    QImage Opaque;          // Image seen as opaque, as a paint draws it
    bool IsLaidOut = false; // the paint placed content, and Layout tells where
    TZorButLayout Layout;

    // Counts the image, the background print and the record itself.
    size_t Bytes() const { return size_t(Image.sizeInBytes()) + Back.Bytes() + sizeof(TButFace); }

    // Where the paint of this face put the content, as that paint would have left it.
    void RestoreLayout(TZorButLayout &L) const
    {
        // Nothing is laid out when neither part exists, so the caller's positions stay as they
        // are.
        if (!IsLaidOut)
            return;
        // Only the content positions come back; the shine's saved picture box and the positions
        // recorded for OnDraw are left as they are.
        L.xTxt = Layout.xTxt;
        L.yTxt = Layout.yTxt;
        L.xPic = Layout.xPic;
        L.yPic = Layout.yPic;
        L.xTr = Layout.xTr;
        L.yTr = Layout.yTr;
    }
};

// The paint of a widget's button through the face cache: what it looks up, and where the face goes.
struct TButFaceUse {
    // The widget's FFace itself: a lookup hit and KeepFace both replace what it points to.
    std::shared_ptr<const TButFace> &Shown; // the widget's face
    TButFaceKey Key;
    // Computed once by FindFace and used for both the lookup and the insertion.
    size_t Hash = 0;
    bool IsLookedUp = false; // found nothing before the paint: the paint need not look again
    // What the lookup before the paint read: the pixels the paint's background copies, which a face keeps in
    // its print, so that the same area of the same image unchanged is known without a look.
    std::optional<TAreaPrint::TSource> Back;
};

namespace {

// The face cache, bounded by ButFacesKeptBytes and shared by every button.
TFaceCache<TButFace> &ButFaces()
{
    static TFaceCache<TButFace> faces(ButFacesKeptBytes);
    return faces;
}

// One paint of one button: a W x H button at (0, 0) of the canvas.
class TButPainter {
public:
    // Holds references to the caller's records only, so a painter lives for a single paint.
    // FSender watches the hook sender, so that Gone can tell when a hook destroyed it.
    TButPainter(TCanvas &Canvas, Integer W, Integer H, TZorButState &State, const TZorButLook &Look,
                const TZorButContent &Content, TZorButLayout &Layout, const TZorButPaintHooks &Hooks,
                TButFaceUse *FaceUse = nullptr)
        : C(Canvas), W(W), H(H), S(State), L(Look), Ct(Content), Lay(Layout), Hk(Hooks), FSender(Hooks.Sender),
          FFaceUse(FaceUse)
    {
    }

    // The part states of this paint (into the state record) and its surfaces, before anything is drawn.
    static TButPrep Prepare(TZorButState &S, const TZorButLook &L, Integer W, Integer H);
    // False when a hook freed the sender.
    bool Run();

private:
    // Never true for a paint without a sender.
    bool Gone() const { return Hk.Sender && !FSender; }
    bool DrawBack(const TButPrep &P);
    // With a face that has these pixels under it: that face, drawn.
    bool TakeFace(const TAreaPrint::TSource &Back);
    void KeepFace(const TAreaPrint &Back);
    void DrawPartSurfaces(const TButPrep &P);
    static bool PreparePartSurface(TZorButState &S, const TZorButLook &L, bool IsMainPart, TPartSurfaceDesc &Desc,
                                   bool &IncludeNext, bool &NeedBack);
    void DrawPartSurface(const TPartSurfaceDesc &Desc, TRect R, Integer LimitBottom, bool IsMainPart,
                         TDrawSurfaceState StateIndex);
    bool DrawPartContent(const TRect &R, const QString &Text, bool IsMainPart, bool WithPic);
    void LayoutPartContent(const TRect &R, const TButtonTextDesc &Desc, const TButtonTrianglePos &Pos, TPartLayout &PL);
    void DrawPicture(Integer X, Integer Y, bool IconEnabled);
    void DrawCaption(const QString &Text, const TPartLayout &PL, const TButtonTextDesc &Desc,
                     const TButtonTextStates *States, TDrawSurfaceState State, Integer Shift);

    TCanvas &C;
    const Integer W;
    const Integer H;
    TZorButState &S;
    const TZorButLook &L;
    const TZorButContent &Ct;
    TZorButLayout &Lay;
    const TZorButPaintHooks &Hk;
    const QPointer<QObject> FSender;
    TButFaceUse *const FFaceUse;
};

// Static, so that FindFace can make the same decisions before any pixel is drawn. It writes the
// blend percent used for painting, both parts' draw states and their blend pairs into the state
// record.
TButPrep TButPainter::Prepare(TZorButState &S, const TZorButLook &L, Integer W, Integer H)
{
    TButPrep p;
    ZorButPartRects(L, W, H, p.MainR, p.TriR, true);
    p.IsWholeTri = IsWholeButtonTriangle(L);
    // An open list or the mouse directly on the button shows the full hot look at once, with no
    // fade.
    S.TimerBlendPercent_ForCacheAndRealUse =
        S.FDownListExist || S.FMouseInControl_Directly ? 100 : S.FTimerBlendPercent;
    S.FMainPartDrawState = ZorButSurfaceState(S, true);
    S.FTrianglePartDrawState = ZorButSurfaceState(S, false);
    bool triIncludeNext = false, mainBack = false, triBack = false;
    p.MainSurface =
        ZorButPartExists(L, true) && PreparePartSurface(S, L, true, p.MainDesc, p.MainIncludeNext, mainBack);
    p.TriSurface = ZorButPartExists(L, false) && PreparePartSurface(S, L, false, p.TriDesc, triIncludeNext, triBack);
    p.NeedBack = mainBack || triBack;
    return p;
}

bool TButPainter::Run()
{
    // Set first: caption measuring during layout reads the canvas font.
    C.Font = Ct.FFont;
    const TButPrep p = Prepare(S, L, W, H);
    // The background goes down first, because surfaces may be transparent over it; a DrawBack hook
    // that freed the sender ends the paint.
    if (!DrawBack(p))
        return false;
    // The background is in: a face painted over the same pixels is this paint.
    TAreaPrint back;
    if (FFaceUse) {
        const TAreaPrint::TSource drawn{&C.Image(), 0, 0, W, H, 0};
        // When FindFace already looked and missed, no second lookup is made. A hit copies the face
        // and skips all the remaining steps.
        if (!FFaceUse->IsLookedUp && TakeFace(drawn))
            return true;
        // The print records the source FindFace read, when there was one, or else the background
        // just drawn on the canvas.
        back.Take(FFaceUse->Back ? *FFaceUse->Back : drawn);
    }
    DrawPartSurfaces(p);
    for (const bool isMain : {true, false}) {
        if (!ZorButPartExists(L, isMain))
            continue;
        // Main part first, then the drop part. A GetCaption hook may change the caption, and
        // ComposeButton's hook also stores the change in the content.
        QString caption = isMain ? Ct.FCaption : Ct.FCaptionTr;
        if (Hk.GetCaption) {
            Hk.GetCaption(isMain, caption);
            if (Gone())
                return false;
        }
        // The picture is drawn in the main part, and in the drop part only when the whole button
        // is the drop part.
        if (!DrawPartContent(isMain ? p.MainR : p.TriR, caption, isMain, isMain || p.IsWholeTri))
            return false;
    }
    if (S.IsFocused && L.FocusStyle == fsBlackAndWhite) {
        // The frame goes round the drop part when the focus is not on the main part or the button
        // is all drop part. Example: a part 0,0,80,24 gives a frame at 3,3,77,21.
        TRect r = !S.FIsFocusOnMainPart || p.IsWholeTri ? p.TriR : p.MainR;
        r = Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
        DrawDottedFrame(C, r);
    }
    if (Hk.Draw) {
        // The owner draws over the content but under the shine.
        Hk.Draw(C);
        if (Gone())
            return false;
    }
    // The shine is centred on the picture box saved by the last layout that had a picture, offset
    // by its own X and Y.
    if (const TOneShine *shine = Ct.PCurShine)
        DrawIconEx(C.Image(), Lay.SavePic_X + Lay.SavePic_W / 2 + shine->X,
                   Lay.SavePic_Y + Lay.SavePic_H / 2 + shine->Y, shine->AIcon, shine->IcoWidth, shine->IcoHeight);
    // Only a paint that ran to the end is kept: every early return leaves the cache unchanged.
    if (FFaceUse)
        KeepFace(back);
    return true;
}

bool TButPainter::TakeFace(const TAreaPrint::TSource &Back)
{
    // A hit points Shown at the cached face.
    if (!ButFaces().LookUp(FFaceUse->Shown, FFaceUse->Key, FFaceUse->Hash, Back))
        return false;
    const TButFace &face = *FFaceUse->Shown;
    QImage &target = C.Image();
    // Copies W * 4 bytes of each row, so both images hold four-byte pixels; the key includes W and
    // H, so the face has the size of the target.
    for (Integer y = 0; y < H; ++y)
        std::memcpy(target.scanLine(y), face.Image.constScanLine(y), size_t(W) * 4);
    // Restored so that anything reading the layout after the paint sees the positions the cached
    // paint left.
    face.RestoreLayout(Lay);
    return true;
}

void TButPainter::KeepFace(const TAreaPrint &Back)
{
    // The new face holds the painted image, its opaque view and the layout, goes into the cache
    // under the precomputed hash, and becomes the widget's shown face.
    auto face = std::make_shared<TButFace>();
    face->Key = FFaceUse->Key;
    face->Back = Back;
    face->Image = C.Image();
    face->Opaque = OpaqueView(face->Image);
    // Without any part nothing was laid out, and RestoreLayout will then leave a caller's layout
    // alone.
    face->IsLaidOut = ZorButPartExists(L, true) || ZorButPartExists(L, false);
    face->Layout = Lay;
    ButFaces().Add(FFaceUse->Hash, face);
    FFaceUse->Shown = std::move(face);
}

// ---- Surfaces ----

bool TButPainter::DrawBack(const TButPrep &P)
{
    const TRect client = Rect(0, 0, W, H);
    // A DrawBack hook replaces every other background, even when the surfaces would cover
    // everything.
    if (Hk.DrawBack) {
        Hk.DrawBack(C);
        return !Gone();
    }
    // Every part is opaque and covers the widget, so nothing under it shows.
    if (!P.NeedBack)
        return true;
    // PParentPattern points to a bitmap pointer, and either of the two may be null.
    const TBitmap *pattern = L.PParentPattern ? *L.PParentPattern : nullptr;
    if (!pattern) {
        // Without a pattern the parent colour wins, and the parent-image hook is used only when
        // there is no colour either.
        if (L.PParentColor) {
            C.Brush.Color = *L.PParentColor;
            C.Brush.Style = bsSolid;
            C.FillRect(client);
        } else if (Hk.DrawParentImage) {
            Hk.DrawParentImage(C);
        }
    } else if (L.IsParentPattern_BackBmp) {
        // The parent's own bitmap, read at the button's position in it (Hk.Pos).
        C.CopyRect(client, pattern->Canvas(), Bounds(Hk.Pos.X, Hk.Pos.Y, W, H));
    } else {
        // Tiled, offset by the button's Y only.
        FillRectWithPattern(C, client, *pattern, Hk.Pos.Y);
    }
    return true;
}

void TButPainter::DrawPartSurfaces(const TButPrep &P)
{
    if (P.MainSurface) {
        Integer limitBottom = -1;
        // The main glass stops at the drop part's bottom, less the drop part's outer and inner
        // bottom border lines. Example: TriR.Bottom 24 with both lines gives 22.
        if (P.MainIncludeNext && P.TriSurface)
            limitBottom = P.TriR.Bottom - (P.TriDesc.Form->OuterExistsB ? 1 : 0) - (P.TriDesc.Form->InExistsB ? 1 : 0);
        DrawPartSurface(P.MainDesc, P.MainR, limitBottom, true, S.FMainPartDrawState);
    }
    if (P.TriSurface)
        DrawPartSurface(P.TriDesc, P.TriR, -1, false, S.FTrianglePartDrawState);
}

// Picks the two states a part's surface is blended between, and from them the form, border colours
// and glass sizes for this paint. It returns false, and asks for the background, when the look has
// no colour or form record for the part.
bool TButPainter::PreparePartSurface(TZorButState &S, const TZorButLook &L, bool IsMainPart, TPartSurfaceDesc &Desc,
                                     bool &IncludeNext, bool &NeedBack)
{
    const TButtonColorsRec *colors = IsMainPart ? L.Surf.PColorsDescs : L.Surf.PTriangleZoneColors;
    const TBordersFormRec *forms = IsMainPart ? L.PBrdFormDescs : L.PTriangleBrdFormDescs;
    IncludeNext = false;
    if (!colors || !forms) {
        // No look given: nothing covers the background there.
        NeedBack = true;
        return false;
    }
    const TDrawSurfaceState s = IsMainPart ? S.FMainPartDrawState : S.FTrianglePartDrawState;
    TDrawSurfaceState cold = s, hot = s;
    // The blend goes from cold to hot. A plain part fades towards its state before the mouse left,
    // hot states fade from plain, and down states fade towards the hot-down kind that matches
    // where the mouse was before it left. Any other state is blended with itself.
    switch (s) {
    case dssSimple:
        cold = dssSimple;
        // A fading-out part blends towards the look it had when the mouse left.
        hot = IsMainPart ? S.FMainPartDrawState_BeforeLeave : S.FTrianglePartDrawState_BeforeLeave;
        break;
    case dssHot:
    case dssHotPas:
        cold = dssSimple;
        break;
    case dssDown:
        cold = dssDown;
        hot = S.FIsMouseOnMainPart_BeforeLeave ? dssHotDown : dssHotDownPas;
        break;
    case dssHotDown:
    case dssHotDownPas:
        cold = dssDown;
        break;
    default:
        break;
    }
    // Example: dssHot at 40 percent blends plain into hot with the hot form. At 0 or below both
    // ends become plain, at 100 or above both become hot, so no blend is made.
    const Integer p = S.TimerBlendPercent_ForCacheAndRealUse;
    TDrawSurfaceState from = cold, to = hot, formState = s;
    if (p <= 0) {
        to = formState = cold;
    } else if (p >= 100) {
        from = formState = hot;
    }
    (IsMainPart ? S.FMainPartDrawState_Metamorphose1 : S.FTrianglePartDrawState_Metamorphose1) = from;
    (IsMainPart ? S.FMainPartDrawState_Metamorphose2 : S.FTrianglePartDrawState_Metamorphose2) = to;

    // Form, glass sizes and border colours follow formState: the cold state at 0 percent, the hot
    // state at 100, and the current state in between.
    const TBorderFormRec &form = (*forms)[formState];
    Desc.Form = &form;
    IncludeNext = form.IsSurfaceDrawIncludeNextPart;
    if (L.Surf.PGlassSizes) {
        Desc.Height1 = (*L.Surf.PGlassSizes)[formState].Height1;
        Desc.Height2 = (*L.Surf.PGlassSizes)[formState].Height2;
    }
    Desc.BorderColors = &colors->BrdColors[formState];
    Desc.CenterColors = &colors->BrdCenterColors[formState];
    const bool withFrame = L.Surf.PFrameForm && L.Surf.PFrameForm->Width > 0;
    const bool fromClear = (*forms)[from].IsTtansparentSurface, toClear = (*forms)[to].IsTtansparentSurface;
    // Equal ends take the state's records as they are, with no blending.
    if (from == to) {
        Desc.Glass = colors->SurfaceColors[from];
        Desc.Transparent = fromClear ? 1 : 0;
        Desc.Draw3D = (*forms)[from].IsDraw3DBorder;
        if (withFrame)
            Desc.Frame3D = colors->Frame3DColors[from];
    } else {
        BlendGlassRec3(colors->SurfaceColors[from], colors->SurfaceColors[to], Desc.Glass, p);
        // A 3D frame is drawn when either end has one.
        Desc.Draw3D = (*forms)[from].IsDraw3DBorder || (*forms)[to].IsDraw3DBorder;
        // 1 when both ends are transparent, 0 when neither is, and 2 when only one is;
        // HotIsTransparent then tells which one.
        Desc.Transparent = fromClear == toClear ? (fromClear ? 1 : 0) : 2;
        Desc.HotIsTransparent = toClear;
        if (withFrame)
            BlendFrame3DColor(colors->Frame3DColors[from], colors->Frame3DColors[to], Desc.Frame3D, p);
    }
    // A surface that is partly or fully clear, a form that asks for the parent background, or look
    // margins all need the background drawn first.
    NeedBack = Desc.Transparent != 0 || form.IsDoDrawParentBackground || HasMargins(L.Margs);
    return true;
}

void TButPainter::DrawPartSurface(const TPartSurfaceDesc &Desc, TRect R, Integer LimitBottom, bool IsMainPart,
                                  TDrawSurfaceState StateIndex)
{
    // An empty part draws nothing, borders included.
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    const TPoint origin{R.Left, R.Top};
    std::unique_ptr<TBitmap> mixed;
    TCanvas *canvas = &C;
    // R and LimitBottom switch to the temporary bitmap's coordinates for the drawing below.
    if (Desc.Transparent == 2) {
        // Painted over a copy of what lies under it, then laid over it by how far the opaque look has come.
        mixed = std::make_unique<TBitmap>(R.Width(), R.Height());
        mixed->Canvas().CopyRect(Rect(0, 0, R.Width(), R.Height()), C, R);
        if (LimitBottom >= 0)
            LimitBottom -= R.Top;
        R = Rect(0, 0, R.Width(), R.Height());
        canvas = &mixed->Canvas();
    }
    const TBorderFormRec &f = *Desc.Form;
    const TRect outer = R;
    // The border existence flags are taken as one-pixel widths: each set side moves the next
    // rectangle in by one.
    const TRect borderR{outer.Left + f.OuterExistsL, outer.Top + f.OuterExistsT, outer.Right - f.OuterExistsR,
                        outer.Bottom - f.OuterExistsB};
    const TRect innerR{borderR.Left + f.InExistsL, borderR.Top + f.InExistsT, borderR.Right - f.InExistsR,
                       borderR.Bottom - f.InExistsB};
    const Integer percent = S.TimerBlendPercent_ForCacheAndRealUse;

    // A fully transparent surface gets only its borders.
    if (Desc.Transparent != 1 && innerR.Width() > 0 && innerR.Height() > 0) {
        const TGlassRec3 &g = Desc.Glass;
        const bool flat = IsFlat(g);
        const TDrawSurfaceState state1 =
            IsMainPart ? S.FMainPartDrawState_Metamorphose1 : S.FTrianglePartDrawState_Metamorphose1;
        const TDrawSurfaceState state2 =
            IsMainPart ? S.FMainPartDrawState_Metamorphose2 : S.FTrianglePartDrawState_Metamorphose2;
        const TPBordersFormRec forms = IsMainPart ? L.PBrdFormDescs : L.PTriangleBrdFormDescs;
        // Flat and bottom-limited surfaces are never cached.
        const bool cacheable = !flat && LimitBottom < 0;
        auto &caches = Caches();
        auto hit = caches.end();
        if (cacheable)
            for (auto it = caches.end(); it != caches.begin();) {
                --it;
                const TButCache &c = **it;
                if (c.CWidth == innerR.Width() && c.CHeight == innerR.Height() && c.State1 == state1 &&
                    c.State2 == state2 && c.IsMainPart == IsMainPart && c.Percent == percent &&
                    c.ButSurface == L.Surf && c.PBrdForms == forms) {
                    hit = it;
                    break;
                }
            }
        if (hit != caches.end()) {
            canvas->Draw(innerR.Left, innerR.Top, *(*hit)->BMP);
            // Moves the hit to the back, shifting the later entries forward by one, so the front
            // always holds the least recently used.
            std::rotate(hit, hit + 1, caches.end()); // now the newest
        } else {
            TRect fillR = innerR;
            const Integer w = Desc.Draw3D && L.Surf.PFrameForm ? L.Surf.PFrameForm->Width : 0;
            if (w > 0) {
                Byte openSide = 0;
                // When both parts exist, the side facing the other part stays open: 3 (right) or 4
                // (bottom) for the main part, 1 (left) or 2 (top) for the drop part, depending on
                // whether the zone is at the right.
                if (ZorButPartExists(L, true) && ZorButPartExists(L, false)) {
                    const bool zoneRight = L.Surf.TriangleZone.IsTriangleZoneInRight;
                    openSide = IsMainPart ? (zoneRight ? 3 : 4) : (zoneRight ? 1 : 2);
                }
                const Integer glassHeight = L.Surf.PFrameGlassHeights ? (*L.Surf.PFrameGlassHeights)[StateIndex] : 0;
                DrawFrame3D(*canvas, innerR, glassHeight, openSide, Desc.Frame3D, *L.Surf.PFrameForm,
                            TGlassRec{g.Color1, g.Color2, g.Color5, g.Color6});
                // Example: innerR 0,0,60,24, frame width 2 and open side 3 give a fill area of
                // 2,2,60,22.
                fillR = Rect(innerR.Left + (openSide == 1 ? 0 : w), innerR.Top + (openSide == 2 ? 0 : w),
                             innerR.Right - (openSide == 3 ? 0 : w), innerR.Bottom - (openSide == 4 ? 0 : w));
            }
            if (flat) {
                canvas->Brush.Color = g.Color1;
                canvas->Brush.Style = bsSolid;
                canvas->FillRect(fillR);
            } else if (LimitBottom < 0) {
                DrawGlassRect3(*canvas, fillR, Desc.Height1, Desc.Height2, g);
                // The oldest entry goes when the cache is full.
                if (caches.size() >= size_t(ButCacheLimit))
                    caches.erase(caches.begin());
                auto entry = std::make_unique<TButCache>();
                entry->CWidth = innerR.Width();
                entry->CHeight = innerR.Height();
                entry->State1 = state1;
                entry->State2 = state2;
                entry->IsMainPart = IsMainPart;
                entry->Percent = percent;
                entry->ButSurface = L.Surf;
                entry->PBrdForms = forms;
                entry->BMP = std::make_unique<TBitmap>(innerR.Width(), innerR.Height());
                // Copied after drawing, so a 3D frame drawn in innerR is part of the cached
                // bitmap.
                entry->BMP->Canvas().CopyRect(Rect(0, 0, innerR.Width(), innerR.Height()), *canvas, innerR);
                caches.push_back(std::move(entry));
            } else {
                TRect limited = fillR;
                // The glass ends at the drop part's limit, and this surface is not cached.
                limited.Bottom = LimitBottom;
                DrawGlassRect3(*canvas, limited, Desc.Height1, Desc.Height2, g);
            }
        }
    }

    // Borders are drawn after the fill so they lie on top, and they are never cached.
    DrawDoubleBorder(*canvas, outer, *Desc.BorderColors, f);
    DrawBorderCenters(*canvas, borderR, *Desc.CenterColors, f);
    DrawBorderSmooth1(*canvas, borderR, *Desc.BorderColors, f);
    DrawBorderSmooth2(*canvas, innerR, *Desc.BorderColors, f);

    // Each pixel of the temporary surface is mixed with the canvas under it.
    if (mixed) {
        // The opaque look is there by P when it is the hot one, by 100 - P when the cold one is.
        const Integer opaque = Desc.HotIsTransparent ? 100 - percent : percent;
        // Example: 30 percent with a clear cold look gives 30 * 255 / 100 = 76, while a clear hot
        // look gives 70, so 178.
        const Integer alpha = opaque * 255 / 100;
        for (Integer y = 0; y < mixed->Height(); ++y)
            for (Integer x = 0; x < mixed->Width(); ++x) {
                const TColor back = C.Pixels(origin.X + x, origin.Y + y);
                // Pixels the canvas reports as CLR_INVALID are left alone.
                if (back != CLR_INVALID)
                    C.SetPixel(origin.X + x, origin.Y + y,
                               MixColors(mixed->Canvas().Pixels(x, y), back, alpha, 255 - alpha));
            }
    }
}

// ---- Content ----

bool TButPainter::DrawPartContent(const TRect &R, const QString &Text, bool IsMainPart, bool WithPic)
{
    const bool iconEnabled = Ct.IsMayIconEnabled && ZorButPartEnabled(S, IsMainPart);
    const TDrawSurfaceState state = IsMainPart ? S.FMainPartDrawState : S.FTrianglePartDrawState;
    const TButtonTextDesc &desc = IsMainPart ? L.TextMainPartDesc : L.TextTrPartDesc;
    const TButtonTextStates *states = IsMainPart ? L.PTextMainPartStates : L.PTextTrPartStates;
    // A pressed look moves picture, caption and triangle one pixel right and down, unless the look
    // is motionless under a click.
    const Integer shift = IsPressedLook(state) && !L.IsMotionless_UnderClick ? 1 : 0;

    TPartLayout pl;
    ZorButPicSize(Ct, WithPic, pl.PicW, pl.PicH);
    TColor trColor = clBlack, tr3D = clNone;
    Integer trSize = 0;
    ZorButTriangleParams(L, IsMainPart, state, trColor, tr3D, trSize, pl.TriW, pl.TriH);
    // Without a position record the triangle follows the caption.
    const TButtonTrianglePos &pos = L.PTrianglePos ? *L.PTrianglePos : DefaultTrianglePos;
    // The triangle joins the caption's measure only when it goes right of the text and has no
    // anchoring distance; the default position meets all three.
    const bool inlineTri = pl.TriW > 0 && pos.IsInRightOfText && pos.SpaceToRight < 0 && pos.SpaceToBottom < 0;
    MeasureButtonText(inlineTri, desc, pos.SpaceBetween, pl.TriW, C, Text, pl.Text);
    pl.HasText = !Text.isEmpty();
    LayoutPartContent(R, desc, pos, pl);

    if (WithPic) {
        // Recorded only for the OnDraw hook.
        if (Hk.Draw) {
            Lay.CurPicX = Lay.xPic + shift;
            Lay.CurPicY = Lay.yPic + shift;
        }
        DrawPicture(Lay.xPic + shift, Lay.yPic + shift, iconEnabled);
    }
    // The owner's hook takes the place of the caption.
    if (Hk.DrawButText) {
        Hk.DrawButText(C, state);
        if (Gone())
            return false;
    } else if (pl.HasText) {
        DrawCaption(Text, pl, desc, states, state, shift);
    }

    if (!IsMainPart && L.FIsDrawTriangle) {
        // xTr moves from the triangle's left edge to its centre. Example: 50 with trSize 2 gives
        // corners at 50 and 54 and the tip at 52, two pixels down: five pixels wide, as TriW says.
        Lay.xTr += shift + trSize;
        Lay.yTr += shift;
        const Integer xTr = Lay.xTr, yTr = Lay.yTr;
        C.Pen.Color = trColor;
        C.Pen.Style = psSolid;
        C.Brush.Color = trColor;
        C.Brush.Style = bsSolid;
        C.Polygon({{xTr - trSize, yTr}, {xTr + trSize, yTr}, {xTr, yTr + trSize}});
        // The 3D edge runs one pixel below the lower edges, from the left corner to the tip and up
        // to one past the right corner.
        if (tr3D != clNone) {
            C.Pen.Color = tr3D;
            C.MoveTo(xTr - trSize, yTr + 1);
            C.LineTo(xTr, yTr + trSize + 1);
            C.LineTo(xTr + trSize + 1, yTr);
        }
    }
    return true;
}

// Places the picture, caption and triangle of one part into the painter's layout. It shrinks the
// content box for an anchored triangle, aligns the content horizontally and then vertically, and
// saves the picture box for the shine.
void TButPainter::LayoutPartContent(const TRect &R, const TButtonTextDesc &Desc, const TButtonTrianglePos &Pos,
                                    TPartLayout &PL)
{
    Integer &xTxt = Lay.xTxt, &yTxt = Lay.yTxt, &xPic = Lay.xPic, &yPic = Lay.yPic, &xTr = Lay.xTr, &yTr = Lay.yTr;
    TRect &content = PL.ContentR;
    content = Rect(R.Left + Desc.Margs.Left, R.Top + Desc.Margs.Top, R.Right - Desc.Margs.Right,
                   R.Bottom - Desc.Margs.Bottom);
    const Integer textW = PL.Text.TextWidth, textH = PL.Text.TextHeight;
    xPic = content.Left;
    yPic = content.Top;
    // The gap is added only when there is both a picture and text. The shorter of the two is
    // centred: a picture 16 high beside text 13 high moves the text down by 1.
    if (Desc.IsTextInRightOfPic) {
        xTxt = xPic + PL.PicW + (PL.PicW > 0 && textW > 0 ? Desc.SpaceBetween : 0);
        if (PL.PicH < textH) {
            yTxt = yPic;
            yPic += (textH - PL.PicH) / 2;
        } else {
            yTxt = yPic + (PL.PicH - textH) / 2;
        }
    } else {
        xTxt = xPic;
        // With the text below, the gap depends only on the picture having a width.
        yTxt = yPic + PL.PicH + (PL.PicW > 0 ? Desc.SpaceBetween : 0);
    }

    xTr = yTr = 0;
    bool singleLineTri = false;
    const Integer picGap = PL.PicW > 0 ? Pos.SpaceBetween : 0;
    if (PL.TriW > 0) {
        // Anchored positions count from the content's right or bottom and centre on the other
        // axis; the content gives up the triangle's space.
        if (Pos.SpaceToRight >= 0 || Pos.SpaceToBottom >= 0) {
            if (Pos.SpaceToRight >= 0) {
                xTr = content.Right - Pos.SpaceToRight - PL.TriW;
                content.Right -= Pos.TriangleSpaceWidth;
                if (Pos.SpaceToBottom < 0)
                    yTr = (content.Top + content.Bottom - PL.TriH) / 2;
            }
            if (Pos.SpaceToBottom >= 0) {
                yTr = content.Bottom - Pos.SpaceToBottom - PL.TriH;
                content.Bottom -= Pos.TriangleSpaceHeight;
                if (Pos.SpaceToRight < 0)
                    xTr = (content.Left + content.Right - PL.TriW) / 2;
            }
            // Anchored: the triangle keeps its place whatever the alignment.
            PL.TriW = PL.TriH = 0;
        } else if (!Pos.IsInRightOfText) {
            // Below the text, at the picture's left.
            xTr = xPic;
            yTr = yTxt + textH + picGap;
        } else if (PL.Text.IsMultiLine) {
            xTr = xTxt + PL.Text.TriOffsetX;
            yTr = yTxt + PL.Text.TriOffsetY;
            if (PL.TriH < PL.Text.LineHeight)
                yTr += (PL.Text.LineHeight - PL.TriH) / 2;
        } else {
            // The gap after the text is used only when there is a picture; the triangle is centred
            // on a taller text.
            xTr = xTxt + textW + picGap;
            yTr = PL.TriH < textH ? yTxt + (textH - PL.TriH) / 2 : yTxt;
            singleLineTri = true;
        }
    }
    const bool tri = PL.TriW > 0;

    // A picture left of the text moves with the whole block of picture, text and any triangle
    // after it. Otherwise picture and text are aligned on their own. Example: content 100 wide,
    // picture 16 at 0, text 40 wide at 20, centred: block 60, offset 20, so the picture goes to 20
    // and the text to 40.
    if (Desc.Alignment != taLeftJustify) {
        const Integer avail = content.Width();
        const bool triRight = tri && xTxt < xTr;
        const Integer blockEnd = std::max(xTr + PL.TriW, xTxt + textW);
        Integer picEnd, textRun;
        if (xPic < xTxt) {
            picEnd = triRight ? blockEnd : xTxt + textW;
            textRun = picEnd - content.Left;
        } else {
            picEnd = xPic + PL.PicW;
            textRun = textW;
        }
        xPic += AlignOffset(Desc.Alignment, avail, picEnd - content.Left);
        if (triRight) {
            // A triangle after the text moves by the same offset as the text, so the pair stays
            // together.
            const Integer d = AlignOffset(Desc.Alignment, avail, blockEnd - content.Left);
            xTxt += d;
            xTr += d;
        } else {
            xTxt += AlignOffset(Desc.Alignment, avail, textRun);
            if (tri)
                xTr += AlignOffset(Desc.Alignment, avail, PL.TriW);
        }
    }

    // The lowest bottom of triangle, text and picture sets the block's height, and everything
    // moves down by the space left below it, or by half of it when centred. Content taller than
    // the part moves up.
    if (Desc.VAlignment != avTop) {
        Integer bottom = content.Top;
        if (tri)
            bottom = std::max(bottom, yTr + PL.TriH);
        if (PL.HasText)
            bottom = std::max(bottom, yTxt + textH);
        if (PL.PicW > 0 || PL.PicH > 0)
            bottom = std::max(bottom, yPic + PL.PicH);
        Integer d = content.Bottom - bottom;
        if (Desc.VAlignment == avCenter)
            d /= 2;
        yPic += d;
        yTxt += d;
        if (tri)
            yTr += d;
    }

    // A single-line triangle past the widget's right edge is pulled back inside the look's and the
    // text's right margins, and the caption's box then ends one pixel before it. Example: W 80,
    // TriW 5, margins 2 and 3 give xTr 70 and a right edge of at most 69.
    if (singleLineTri && xTr + PL.TriW > W) {
        xTr = W - PL.TriW - L.Margs.Right - Desc.Margs.Right;
        if (content.Right > xTr - 1)
            content.Right = xTr - 1;
    }

    // The shine is centred on the picture, so a part without one keeps the picture's place.
    if (Ct.PCurShine && (PL.PicW > 0 || PL.PicH > 0)) {
        Lay.SavePic_X = xPic;
        Lay.SavePic_Y = yPic;
        Lay.SavePic_W = PL.PicW;
        Lay.SavePic_H = PL.PicH;
    }
}

void TButPainter::DrawPicture(Integer X, Integer Y, bool IconEnabled)
{
    // An icon handle wins over the image list. The disabled look is used unless the icon may show
    // enabled or is always shown enabled.
    const bool enabledLook = IconEnabled || Ct.IsIconAllwaysEnabled;
    if (Ct.IconHandle != 0) {
        if (!enabledLook)
            DrawIconDisabled(C, X, Y, Ct.IconHandle, Ct.IconWidth, Ct.IconHeight);
        else if (Ct.IsUseSmoothDrawIcon)
            DrawIconGdiPlus(C, X, Y, Ct.IconWidth, Ct.IconHeight, Ct.IconHandle);
        else
            DrawIconEx(C.Image(), X, Y, Ct.IconHandle, Ct.IconWidth, Ct.IconHeight);
        return;
    }
    const TCustomImageList *list = Ct.FImageList;
    // An index outside the list draws nothing.
    if (!list || Ct.FImageIndex < 0 || Ct.FImageIndex >= list->Count())
        return;
    if (enabledLook) {
        DrawImageListWithShadow(*list, Ct.FImageIndex, C, X, Y, list->Width(), list->Height(), clNone, clNone,
                                ILD_TRANSPARENT, Ct.FShadow, Ct.FShadow, Ct.FShadowBelow, 1.0f);
        return;
    }
    // The list's disabled look: its image greyed as a disabled icon.
    ICONINFO info;
    // Built from the list image and a zero-filled monochrome mask of the same size; the icon is
    // destroyed after drawing.
    info.hbmColor = list->Image(Ct.FImageIndex);
    info.hbmMask = QImage(info.hbmColor.size(), QImage::Format_Mono);
    info.hbmMask.fill(0);
    if (const HICON icon = CreateIconIndirect(&info)) {
        DrawIconDisabled(C, X, Y, icon, list->Width(), list->Height());
        DestroyIcon(icon);
    }
}

void TButPainter::DrawCaption(const QString &Text, const TPartLayout &PL, const TButtonTextDesc &Desc,
                              const TButtonTextStates *States, TDrawSurfaceState State, Integer Shift)
{
    const TButtonTextMeasure &m = PL.Text;
    // The caption's box starts no further left than the text and at its top, both moved with the
    // pressed shift.
    TRect clip = PL.ContentR;
    clip.Left = std::max(clip.Left, Lay.xTxt);
    clip.Top = Lay.yTxt;
    const Integer x = Lay.xTxt + Shift, y = Lay.yTxt + Shift;
    clip.Left += Shift;
    clip.Top += Shift;
    SetBkMode(C, TRANSPARENT);
    C.Brush.Style = bsClear;

    const TButtonTextState *s = States ? &(*States)[State] : nullptr;
    // The state's colour replaces the font colour unless the look keeps its own.
    if (s && !L.IsUseSelfFontColor)
        C.Font.SetColor(s->Color);
    const bool effect = s && s->Effect != teNone;

    if (m.IsMultiLine) {
        const Integer count = Integer(m.Lines.size());
        for (Integer i = 0; i < count; ++i) {
            const QString &line = m.Lines[i];
            // Each line is aligned within the measured width; the last one counts the triangle
            // after it, so line and triangle move together. Lines are clamped to the box's left
            // edge.
            const Integer w = MeasureTextWidth(C, line) + (i == count - 1 ? m.TriAdd : 0);
            Integer lx = x;
            if (Desc.Alignment == taCenter)
                lx = x + (m.TextWidth - w) / 2;
            else if (Desc.Alignment == taRightJustify)
                lx = x + m.TextWidth - w;
            lx = std::max(lx, clip.Left);
            const Integer ly = y + i * m.LineHeight;
            if (effect)
                DrawLineWithEffect(C, line, Rect(lx, ly, clip.Right, clip.Bottom), *s);
            else
                DrawClippedLine(C, line, lx, ly, clip);
        }
        return;
    }
    // A line that would start left of the content starts at its left edge.
    if (effect && !L.IsUseSelfFontColor)
        DrawLineWithEffect(C, Text, Rect(clip.Left, y, clip.Right, clip.Bottom), *s);
    else
        DrawClippedLine(C, Text, clip.Left + m.Overhang, y, clip);
}

} // namespace

// Paints through PaintInPlace with no face use, so these paints neither read nor fill the face
// cache.
bool PaintZorBut(TCanvas &Canvas, const TRect &R, TZorButState &State, const TZorButLook &Look,
                 const TZorButContent &Content, TZorButLayout &Layout, const TZorButPaintHooks &Hooks)
{
    return PaintInPlace(Canvas, R, [&](TCanvas &On, Integer W, Integer H) {
        return TButPainter(On, W, H, State, Look, Content, Layout, Hooks).Run();
    });
}

// ---- The widget's painting ----

void TZorBut::GetPicSize(bool WithPic, Integer &W, Integer &H) const { ZorButPicSize(FContent, WithPic, W, H); }

void TZorBut::GetTriangleParams(bool IsMainPart, TDrawSurfaceState State, TColor &Color, TColor &Color3DBrd,
                                Integer &TrSize, Integer &TriWidth, Integer &TriHeight) const
{
    ZorButTriangleParams(FLook, IsMainPart, State, Color, Color3DBrd, TrSize, TriWidth, TriHeight);
}

// Nothing is drawn when composing fails.
void TZorBut::DrawButtonTo(TCanvas &Target)
{
    TBitmap bmp;
    if (ComposeButton(bmp))
        Target.Draw(0, 0, bmp);
}

size_t ButFaceCount() { return ButFaces().Count(); }

void FreeButFaces() { ButFaces().Clear(); }

// Builds the face key and decides whether the pixels under the button are known before drawing. It
// looks up only then, and on a hit it restores the layout. A tiled pattern or a parent image drawn
// by a hook gives no source, so such a button is always painted.
bool TZorBut::FindFace(TButFaceUse &Use, const TBitmap *Bmp)
{
    const Integer W = width(), H = height();
    // Set before the state is copied, so focus is part of the key.
    FState.IsFocused = hasFocus();
    TButFaceKey &key = Use.Key;
    key.W = W;
    key.H = H;
    key.State = TPaintedState(FState);
    key.Look = FLook;
    // The background fields leave the key, since the background enters through the print; the
    // blend speed is dropped as well, so buttons differing only in it share faces.
    key.Look.PParentPattern = nullptr;
    key.Look.PParentColor = nullptr;
    key.Look.IsParentPattern_BackBmp = false;
    key.Look.PBlendSpeed = nullptr;
    key.Content = FContent;
    // The images' cache keys stand for the pictures themselves.
    if (FContent.IconHandle)
        key.IconImage = IconImage(FContent.IconHandle).cacheKey();
    if (FContent.FImageList && FContent.FImageIndex >= 0 && FContent.FImageIndex < FContent.FImageList->Count())
        key.ListImage = FContent.FImageList->Image(FContent.FImageIndex).cacheKey();
    const std::vector<TRecordsPrint::TSpan> records = ButRecordsOf(FLook);
    // The previous face's print is reused while it still matches the current records.
    key.Records = FFace && FFace->Key.Records->Matches(records) ? FFace->Key.Records : TRecordsPrint::Of(records);
    // A palette change gives a new key.
    key.Palette = QGuiApplication::palette().cacheKey();
    Use.Hash = key.Hash();
    // Over a background the button copies, or its colour, or none, the face is found before anything is drawn:
    // the bitmap would be white where the background leaves it.
    const TButPrep prep = TButPainter::Prepare(FState, FLook, W, H);
    const TBitmap *pattern = FLook.PParentPattern ? *FLook.PParentPattern : nullptr;
    // True when no bitmap was given or it has the wrong size.
    const bool isWhite = !Bmp || Bmp->Width() != W || Bmp->Height() != H;
    std::optional<TAreaPrint::TSource> back;
    // Three known backgrounds: none needed, the parent's bitmap at the button's position, or the
    // parent's plain colour as an opaque pixel.
    if (!prep.NeedBack)
        back = TAreaPrint::TSource{nullptr, 0, 0, W, H, 0xFFFFFFFFu};
    else if (pattern && FLook.IsParentPattern_BackBmp)
        back = TAreaPrint::TSource{&pattern->Image(), x(), y(), W, H, 0xFFFFFFFFu};
    else if (!pattern && FLook.PParentColor)
        back = TAreaPrint::TSource{nullptr, 0, 0, W, H, TCanvas::OpaquePixel(*FLook.PParentColor)};
    if (!back || !TAreaPrint::CanRead(*back) || !(isWhite || (prep.NeedBack && TAreaPrint::IsCovered(*back))))
        return false;
    // Marked so that Run does not look up a second time after a miss.
    Use.IsLookedUp = true;
    Use.Back = back;
    if (!ButFaces().LookUp(FFace, key, Use.Hash, *back))
        return false;
    FFace->RestoreLayout(FLayout);
    return true;
}

// True only when the owner has none of the drawing or caption handlers.
bool TZorBut::PaintsWholeArea() const
{
    return !(OnDrawBack || OnGetCaption || OnGetCaptionTr || OnDrawButText || OnDraw);
}

bool TZorBut::IsFaceCached() const
{
    // What the owner draws is its own: such a button is painted every time.
    return PaintsWholeArea() && !FContent.PCurShine && width() > 0 && height() > 0;
}

// paintEvent draws the opaque view of a cached face directly; null sends it to ComposeButton
// instead.
const QImage *TZorBut::ShownFace()
{
    if (!IsFaceCached())
        return nullptr;
    TButFaceUse use{FFace, {}, 0, false, {}};
    return FindFace(use, nullptr) ? &FFace->Opaque : nullptr;
}

bool TZorBut::ComposeButton(TBitmap &Bmp)
{
    const Integer W = width(), H = height();
    FState.IsFocused = hasFocus();
    TZorButPaintHooks hooks;
    hooks.Sender = this;
    hooks.Pos = Point(x(), y());
    // Always set, but DrawBack uses it only when there is neither a pattern nor a parent colour.
    hooks.DrawParentImage = [this](TCanvas &Canvas) { ::DrawParentImage(this, Canvas); };
    std::optional<TButFaceUse> use;
    if (IsFaceCached()) {
        use.emplace(TButFaceUse{FFace, {}, 0, false, {}});
        if (FindFace(*use, &Bmp)) {
            // A hit hands the cached image to the bitmap, and nothing is drawn.
            Bmp.Assign(FFace->Image);
            return true;
        }
    }
    Bmp.SetSize(W, H);
    if (OnDrawBack)
        hooks.DrawBack = [this](TCanvas &Canvas) {
            // CanvasCur points the handler at the canvas of this paint.
            CanvasCur = &Canvas;
            CallOut(this, OnDrawBack, this);
        };
    if (OnGetCaption || OnGetCaptionTr)
        hooks.GetCaption = [this](bool IsMainPart, QString &Caption) {
            // The caption is stored only when CallOut returns true.
            if (CallOut(this, IsMainPart ? OnGetCaption : OnGetCaptionTr, this, Caption))
                (IsMainPart ? FContent.FCaption : FContent.FCaptionTr) = Caption;
        };
    if (OnDrawButText)
        hooks.DrawButText = [this](TCanvas &Canvas, TDrawSurfaceState State) {
            CallOut(this, OnDrawButText, this, Canvas, State);
        };
    if (OnDraw)
        hooks.Draw = [this](TCanvas &Canvas) {
            CanvasCur = &Canvas;
            CallOut(this, OnDraw, this);
        };
    // A zero-sized button counts as composed, and nothing is drawn.
    if (W <= 0 || H <= 0)
        return true;
    // A button outside the cache keeps no shown face.
    if (!use)
        FFace.reset();
    // False when a handler freed the button during the paint.
    return TButPainter(Bmp.Canvas(), W, H, FState, FLook, FContent, FLayout, hooks, use ? &*use : nullptr).Run();
}
