/*
 * Lays out, paints and runs a group box that has a caption strip, an optional picture, a frame and
 * an optional glass client area. ZorGroupBoxCapHeight, ZorGroupBoxColorSet and ZorGroupBoxRects
 * turn the look, content and state into geometry. PaintBox draws the background, client fill,
 * strip gradient, glass, frame, caption and picture in that order. A process-wide face cache,
 * keyed by everything that decides the pixels, lets a paint reuse an earlier image when the
 * background under the box is the same. TCustomZorGroupBox turns setter calls into repaints and
 * contents margins, and moves CurOffice2007Ind through the colour sets on mouse enter and leave
 * using two timers. When a handler called through CallOut returns false, the steps that would
 * follow it are skipped.
 */
#include "ZorControls_GroupBox.h"

#include "zorUni_Lib_Images.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Url.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cstring>
#include <optional>
#include <type_traits>

namespace {

// Room that a caption effect needs below and beside the text.
Integer EffectAddSize(TTextEffect Effect) { return Effect == teShadow ? 1 : Effect == teCloud ? 2 : 0; }

// Reaches the colour sets through two pointer levels and gives 0 when either level is null, so
// callers may index the sets only when the count is above 0.
Integer ColorSetCount(const TZorGroupBoxLook &L)
{
    return L.PPOffice2007Colors_Arr && *L.PPOffice2007Colors_Arr ? Integer((*L.PPOffice2007Colors_Arr)->size()) : 0;
}

// An icon handle wins over a bitmap, and its size comes from the stored IconWidth and IconHeight.
// With neither, the result is 0 x 0, which the caption height and text offset treat as no picture.
void ImageSize(const TZorGroupBoxContent &C, Integer &iWidth, Integer &iHeight)
{
    if (C.IconHandle) {
        iWidth = C.IconWidth;
        iHeight = C.IconHeight;
    } else if (C.FBitmap) {
        iWidth = C.FBitmap->Width();
        iHeight = C.FBitmap->Height();
    } else {
        iWidth = 0;
        iHeight = 0;
    }
}

// The text rectangle is CapR moved in by CapTextXOffset on the left, CapTopBotMarg above and
// below, and FSpaceRight on the right. For example, CapR (2,2,183,22) with offset 6, margin 3 and
// right space 4 gives (8,5,179,19).
void DrawCaption(TCanvas &Canvas, const TZorGroupBoxState &S, const TZorGroupBoxLook &L, const TZorGroupBoxContent &C,
                 const TTextDevice &Device, TPGroupBoxOffice20007Colors Style, const TRect &CapR,
                 Integer CapTextXOffset)
{
    TFont font = L.FCapFont;
    // A colour set's caption colour replaces the font colour unless the look asks to keep the
    // font's own colour.
    if (Style && !L.IsUseSelfFontColor)
        font.SetColor(Style->CapTextColor);
    Canvas.Font = font;

    // A disabled caption is always drawn with a shadow, so grow uses the shadow's 1 pixel whatever
    // FCapEffect says.
    const TTextEffect effect = S.Enabled ? L.FCapEffect : teShadow;
    const Integer grow = EffectAddSize(effect);
    TRect r = Rect(CapR.Left + CapTextXOffset, CapR.Top + L.CapTopBotMarg, CapR.Right - L.FSpaceRight,
                   CapR.Bottom - L.CapTopBotMarg);
    UINT flags = DT_SINGLELINE | DT_NOPREFIX | (L.IsCapCenterAlignment ? DT_CENTER : DT_LEFT);
    // The text is measured left-aligned with DT_CALCRECT only when centering or an effect needs
    // its width.
    if (L.IsCapCenterAlignment || effect != teNone) {
        TRect measured = r;
        Device.DrawTextAligned(Canvas, C.FCaption, measured, (flags & ~DT_CENTER) | DT_CALCRECT);
        // Centered text that does not fit, counting the effect's extra pixels, falls back to left
        // alignment and may run to the strip's right edge. For example, a room of 100 with text 99
        // wide and a cloud (2) needs 101, so it goes left.
        if (L.IsCapCenterAlignment && measured.Width() + grow > r.Width()) {
            flags &= ~DT_CENTER;
            r.Right = CapR.Right;
        }
        // Growing the rectangle by the effect size keeps the offset shadow or cloud from being
        // clipped.
        r.Right += grow;
        r.Bottom += grow;
    }

    // The text background is filled only when the strip is a single colour (equal colours, no
    // gradient, or a simple border). Over a gradient the text is drawn transparent.
    const bool opaque = L.FCapColor1 == L.FCapColor2 || L.FCapGradKind == gkNone || L.IsSimpleBorder;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = L.FCapColor1;
    Canvas.SetBkMode(opaque ? OPAQUE : TRANSPARENT);

    // The text sits 2 pixels lower in a 3D box and 1 pixel lower otherwise, on top of the margins.
    const Integer down = L.FCtl3D ? 2 : 1;
    r.Top += down;
    r.Bottom += down;

    if (!S.Enabled) {
        // Pressed into the caption colours: the darker one darkened for the text, the lighter one lightened
        // for its shadow.
        const TColor c1 = ColorToRGB(L.FCapColor1), c2 = ColorToRGB(L.FCapColor2);
        // Picks the darker caption colour by luminance. On a tie FCapColor1 counts as the darker
        // one.
        const bool firstDarker = CalcColorLuminance(c1) <= CalcColorLuminance(c2);
        const TColor text = OffsetColor(firstDarker ? c1 : c2, -40);
        const TColor shade = OffsetColor(firstDarker ? c2 : c1, 40);
        Device.DrawTextWithEffect(Canvas, C.FCaption, Rect(r.Left, r.Top, r.Right, r.Bottom + 1), flags, teShadow, text,
                                  shade, L.FCapCloudOpaque);
    } else if (effect == teShadow) {
        Device.DrawTextWithEffect(Canvas, C.FCaption, Rect(r.Left, r.Top, r.Right, r.Bottom + 1), flags, teShadow,
                                  ColorToRGB(font.Color()), ColorToRGB(L.FCapCloudColor), L.FCapCloudOpaque);
    } else if (effect == teCloud) {
        // The cloud rectangle starts 1 pixel lower and ends 3 pixels lower. The cloud colour goes
        // first here, whereas the shadow call puts the font colour first.
        Device.DrawTextWithEffect(Canvas, C.FCaption, Rect(r.Left, r.Top + 1, r.Right, r.Bottom + 3), flags, teCloud,
                                  ColorToRGB(L.FCapCloudColor), ColorToRGB(font.Color()), L.FCapCloudOpaque);
    } else {
        Device.DrawTextAligned(Canvas, C.FCaption, r, flags);
    }
    // Restores an opaque mode so later drawing on the same canvas does not inherit TRANSPARENT.
    Canvas.SetBkMode(OPAQUE);
}

// The icon is drawn if present, otherwise a bitmap of positive width. A disabled picture is drawn
// plain (greyed or tinted) and returns before the reflection and shadow.
void DrawPicture(TCanvas &Canvas, const TZorGroupBoxState &S, const TZorGroupBoxLook &L, const TZorGroupBoxContent &C,
                 Integer X, Integer Y)
{
    if (C.IconHandle) {
        if (!S.Enabled) {
            DrawIconDisabled(Canvas, X, Y, C.IconHandle, C.IconWidth, C.IconHeight);
            return;
        }
        // The reflection is drawn first so the picture covers its top; it starts FMirrorDown
        // pixels above the picture's bottom edge.
        if (L.FMirrorDown != GroupBoxNoMirror)
            DrawIconReflection(C.IconHandle, Canvas, X, Y + C.IconHeight - L.FMirrorDown, C.IconWidth, C.IconHeight);
        if (L.FShadow != 0)
            DrawIconWithShadow(C.IconHandle, Canvas, X, Y, C.IconWidth, C.IconHeight, L.FShadow, L.FShadow, 64);
        else
            DrawIconEx(Canvas.Image(), X, Y, C.IconHandle, C.IconWidth, C.IconHeight);
    } else if (C.FBitmap && C.FBitmap->Width() > 0) {
        if (!S.Enabled) {
            // A disabled bitmap is tinted with the caption's first colour.
            DrawBitmapTinted(Canvas, X, Y, *C.FBitmap, -1, 0, true, L.FCapColor1, false);
            return;
        }
        if (L.FMirrorDown != GroupBoxNoMirror)
            DrawBitmapMirrorDown(*C.FBitmap, Canvas, X, Y + C.FBitmap->Height() - L.FMirrorDown);
        DrawBitmapWithShadow(*C.FBitmap, Canvas, X, Y, L.FShadow, L.FShadow, L.FShadowBelow);
    }
}

// Everything but the background that decides a box's pixels.
struct TBoxFaceKey {
    Integer W = 0;
    Integer H = 0;
    bool MouseInControl_Directly = false;
    Integer CurOffice2007Ind = 0;
    bool Enabled = false;
    TZorGroupBoxLook Look; // less what only says where the background comes from: the background itself counts
    TZorGroupBoxContent Content;
    qint64 IconImage = 0; // the pictures themselves: a handle or an address may come to stand for another
    qint64 BitmapImage = 0;
    std::shared_ptr<const TRecordsPrint> Records; // the colour sets and the hot caption colours
    qint64 Palette = 0;                           // the desktop's colours, which the system colours stand for
    friend bool operator==(const TBoxFaceKey &, const TBoxFaceKey &) = default;

    // Only size, hot state, colour-set index, caption, first caption colour and the Records
    // pointer go into the hash; every other difference is caught by equality.
    size_t Hash() const
    {
        return qHashMulti(0, W, H, MouseInControl_Directly, CurOffice2007Ind, Content.FCaption, Look.FCapColor1,
                          Records.get());
    }
};

// The paint of a widget's box through the face cache: what it looks up, and where the face goes.
struct TBoxFaceUse {
    std::shared_ptr<const TBoxFace> &Shown;
    TBoxFaceKey Key;
    size_t Hash = 0;
    bool IsLookedUp = false; // found nothing before the paint: the paint need not look again
    // What the lookup before the paint read: the pixels the paint's background copies, which a face keeps in
    // its print, so that the same area of the same image unchanged is known without a look.
    std::optional<TAreaPrint::TSource> Back;
};

} // namespace

// A cached face: the finished pixels plus a print of the background they were painted over. Bytes
// counts image, print and struct against the cache's byte budget.
struct TBoxFace {
    TBoxFaceKey Key;
    TAreaPrint Back;
    QImage Image;
    size_t Bytes() const { return size_t(Image.sizeInBytes()) + Back.Bytes() + sizeof(TBoxFace); }
};

namespace {

// A function-local static, created on first use and shared by every box in the process.
TFaceCache<TBoxFace> &BoxFaces()
{
    static TFaceCache<TBoxFace> faces(BoxFacesKeptBytes);
    return faces;
}

// Always returns two spans: the colour sets (an empty span when there are none), then the hot
// caption colours. The fixed order lets a match compare like with like between paints.
std::vector<TRecordsPrint::TSpan> BoxRecordsOf(const TZorGroupBoxLook &L)
{
    std::vector<TRecordsPrint::TSpan> spans;
    spans.reserve(2);
    const TGroupBoxOffice20007Colors_Arr *sets =
        L.PPOffice2007Colors_Arr && *L.PPOffice2007Colors_Arr ? *L.PPOffice2007Colors_Arr : nullptr;
    spans.push_back(sets && !sets->empty() ? TRecordsPrint::SpanOf(sets->data(), sets->size())
                                           : TRecordsPrint::TSpan{});
    spans.push_back(TRecordsPrint::SpanOf(L.PDirectlyMouseCapColors));
    return spans;
}

// A W x H box at (0, 0) of Canvas.
bool PaintBox(TCanvas &canvas, Integer W, Integer H, const TZorGroupBoxState &S, const TZorGroupBoxLook &L,
              const TZorGroupBoxContent &C, const TZorGroupBoxPaintHooks &Hooks, TBoxFaceUse *Use = nullptr)
{
    // Returns false only when the Paint hook destroyed Sender; every other path returns true.
    const TTextDevice &device = Hooks.Device ? *Hooks.Device : DefaultTextDevice();
    canvas.Font = L.FCapFont;
    const TRect whole = Rect(0, 0, W, H);

    // Background sources are tried in order: the parent bitmap copied from the box's position, a
    // colour fill when the pointer exists but holds no bitmap, the parent pattern, then the hook.
    // With none of them the canvas keeps what it had.
    if (L.PParentBmp) {
        if (*L.PParentBmp) {
            canvas.CopyRect(whole, (*L.PParentBmp)->Canvas(), Bounds(Hooks.Pos.X, Hooks.Pos.Y, W, H));
        } else {
            // Nothing to copy: the surface starts from the box's colour, not from an earlier paint.
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = L.FColor;
            canvas.FillRect(whole);
        }
    } else if (L.PParentPattern && *L.PParentPattern) {
        // The pattern is offset by the box's Y so it lines up with the parent's.
        FillRectWithPattern(canvas, whole, **L.PParentPattern, Hooks.Pos.Y);
    } else if (Hooks.DrawParentImage) {
        Hooks.DrawParentImage(canvas);
    }
    // The background is in: a face painted over the same pixels is this paint.
    TAreaPrint back;
    // When no lookup ran before the paint, the face is looked up against the pixels just drawn. A
    // hit copies the face row by row at 4 bytes per pixel and skips all further drawing.
    if (Use) {
        const TAreaPrint::TSource drawn{&canvas.Image(), 0, 0, W, H, 0};
        if (!Use->IsLookedUp && BoxFaces().LookUp(Use->Shown, Use->Key, Use->Hash, drawn)) {
            for (Integer y = 0; y < H; ++y)
                std::memcpy(canvas.Image().scanLine(y), Use->Shown->Image.constScanLine(y), size_t(W) * 4);
            return true;
        }
        // The print is taken from the source read before the paint when there was one, otherwise
        // from the drawn background.
        back.Take(Use->Back ? *Use->Back : drawn);
    }

    // Geometry is measured on this canvas, so the caption font set above is the one measured.
    const TZorGroupBoxRects g = ZorGroupBoxRects(S, L, C, device, canvas, W, H);
    const TPGroupBoxOffice20007Colors style = g.pStyle2007;

    // For example, a plain 1-pixel border, no colour set, hCap 20 and a 185 x 105 box give a
    // client fill of (1,20,184,104).
    if (!L.FTransparent) {
        // With the caption strip at the bottom the client area lies above it, right inside the frame.
        const TRect client = L.IsCapDown ? Rect(g.wdBrd, g.wdBrd, W - g.wdBrd_RightBot, H - g.hCap)
                                         : Rect(g.wdBrd, g.hCap, W - g.wdBrd_RightBot, H - g.wdBrd_RightBot);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = L.FColor;
        canvas.FillRect(client);
    }

    // Sides that are not drawn let the strip, the glass and the frame run on under the neighbours.
    const auto widened = [&L](TRect r) {
        if (!L.IsDrawLeftSide)
            r.Left -= 3;
        if (!L.IsDrawRightSide)
            r.Right += 4;
        return r;
    };

    if (!L.IsSimpleBorder) {
        const TRect strip = widened(g.iCapR);
        if (strip.Height() > 0) {
            TColor top = L.FCapColor1, bottom = L.FCapColor2;
            // The hot caption colours take priority over the colour set while the mouse is
            // directly over the box.
            if (S.FMouseInControl_Directly && L.PDirectlyMouseCapColors) {
                top = L.PDirectlyMouseCapColors->CapTop;
                bottom = L.PDirectlyMouseCapColors->CapBot;
            } else if (style) {
                top = style->CapTop;
                bottom = style->CapBot;
            }
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = top; // what a strip without gradient is filled with
            DrawGradient(canvas, strip, top, bottom, L.FCapGradKind, false, L.FCapGradDensity);
        }
    }

    // iIsDrawClient is true only when a colour set exists, so style is non-null here.
    if (g.iIsDrawClient) {
        const TRect client = widened(g.iClientR);
        DrawGlassRect(canvas, client, L.GlassHeightTop - client.Top, style->BackGlassRec);
    }

    TRect frame = widened(g.iBrdR);
    // With a simple border, the frame's top moves to the middle of the strip so the line runs
    // through the caption. For example, a 20-pixel strip moves it down 10.
    if (L.IsSimpleBorder)
        frame.Top += g.iCapR.Height() / 2;
    if (style) {
        DrawGroupBoxOffice20007(canvas, frame, L.GlassHeightTop - frame.Top, g.hCap - g.CapYStart, *style,
                                L.IsDrawTopBottomSides);
    } else if (L.FCtl3D) {
        const TColor base = ColorToRGB(L.FColor);
        DrawCutCornerFrame(canvas, Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom),
                           OffsetColor(base, 20), 2);
        DrawCutCornerFrame(canvas, Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1),
                           OffsetColor(base, -20), 2);
    } else if (L.FBorderColor != clNone) {
        // A border colour of clNone draws no frame at all.
        DrawCutCornerFrame(canvas, frame, L.FBorderColor, 2);
    }

    // An empty caption also added no text height in ZorGroupBoxCapHeight.
    if (!C.FCaption.isEmpty())
        DrawCaption(canvas, S, L, C, device, style, g.iCapR, g.CapTextXOffset);

    // The picture's X (wdBrd + FSpaceLeft) matches CapTextXOffset, which places the text
    // FSpacePicRight after the picture's right edge.
    Integer picW, picH;
    ImageSize(C, picW, picH);
    // The picture reaches out of the strip on the side away from the client area.
    DrawPicture(canvas, S, L, C, g.wdBrd + L.FSpaceLeft, L.IsCapDown ? H - picH : 0);

    // The QPointer notices if the hook deleted Sender. Returning false then stops the caller, and
    // no face is stored.
    if (Hooks.Paint) {
        const QPointer<QObject> sender(Hooks.Sender);
        Hooks.Paint(canvas);
        if (Hooks.Sender && !sender)
            return false;
    }
    // The new face is added under the key's hash and becomes the widget's shown face. The next
    // paint can then reuse its Records pointer.
    if (Use) {
        auto face = std::make_shared<TBoxFace>();
        face->Key = Use->Key;
        face->Back = std::move(back);
        face->Image = canvas.Image();
        BoxFaces().Add(Use->Hash, face);
        Use->Shown = std::move(face);
    }
    return true;
}

} // namespace

// The default caption font is bold with a fixed colour.
TFont TZorGroupBoxLook::DefaultCapFont()
{
    TFont font;
    font.SetStyle({fsBold});
    font.SetColor(0xFCF3EB);
    return font;
}

// With no sets the result is null. While the mouse is directly over the box the last set is used,
// then the current index if it is in range, otherwise the first set. For example, with 5 sets and
// index 7 the result is sets[0].
TPGroupBoxOffice20007Colors ZorGroupBoxColorSet(const TZorGroupBoxState &S, const TZorGroupBoxLook &L)
{
    const Integer count = ColorSetCount(L);
    if (count == 0)
        return nullptr;
    TGroupBoxOffice20007Colors_Arr &sets = **L.PPOffice2007Colors_Arr;
    if (S.FMouseInControl_Directly)
        return &sets[count - 1];
    if (S.CurOffice2007Ind >= 0 && S.CurOffice2007Ind < count)
        return &sets[S.CurOffice2007Ind];
    return &sets[0];
}

// Height is the font height plus margins (2 when the margin is below 1, else 2*margin+2) plus the
// effect size. For example, 13 + 8 + 1 = 22 for margin 3 with a shadow. A 32-pixel picture then
// gives CapYStart 10 and height 32, before FSpaceBottom is added.
Integer ZorGroupBoxCapHeight(const TZorGroupBoxLook &L, const TZorGroupBoxContent &C, const TTextDevice &Device,
                             TCanvas &Canvas, Integer &CapYStart, Integer &CapTextXOffset)
{
    Canvas.Font = L.FCapFont;
    Integer h = 0;
    if (!C.FCaption.isEmpty())
        h = Device.FontMetrics(Canvas).tmHeight + (L.CapTopBotMarg < 1 ? 2 : 2 * L.CapTopBotMarg + 2) +
            EffectAddSize(L.FCapEffect);
    Integer picW, picH;
    ImageSize(C, picW, picH);
    if (h < picH) {
        CapYStart = picH - h;
        h = picH;
    } else {
        CapYStart = 0;
    }
    CapTextXOffset = picW < 1 ? L.FSpaceLeft : L.FSpaceLeft + picW + L.FSpacePicRight;
    return h + L.FSpaceBottom;
}

// Border width is 2 for 3D, 1 for a coloured border, 0 otherwise. The right and bottom width
// becomes 2 with a colour set. The frame starts CapYStart down (or ends CapYStart up), so a
// picture taller than the text stands out past the frame.
TZorGroupBoxRects ZorGroupBoxRects(const TZorGroupBoxState &S, const TZorGroupBoxLook &L, const TZorGroupBoxContent &C,
                                   const TTextDevice &Device, TCanvas &Canvas, Integer W, Integer H)
{
    TZorGroupBoxRects g;
    g.pStyle2007 = ZorGroupBoxColorSet(S, L);
    g.hCap = ZorGroupBoxCapHeight(L, C, Device, Canvas, g.CapYStart, g.CapTextXOffset);
    g.wdBrd = L.FCtl3D ? 2 : L.FBorderColor != clNone ? 1 : 0;
    g.wdBrd_RightBot = g.pStyle2007 ? 2 : g.wdBrd;
    g.iIsDrawClient = g.pStyle2007 && g.pStyle2007->IsDrawBackGlass;
    if (!L.IsCapDown) {
        g.iCapR = Rect(g.wdBrd, g.wdBrd + g.CapYStart, W - g.wdBrd_RightBot, g.wdBrd + g.hCap);
        g.iBrdR = Rect(0, g.CapYStart, W, H);
        if (g.iIsDrawClient)
            g.iClientR = Rect(g.wdBrd, g.wdBrd + g.hCap, W - g.wdBrd_RightBot, H - g.wdBrd_RightBot);
    } else {
        g.iCapR =
            Rect(g.wdBrd, H - g.wdBrd_RightBot - g.hCap, W - g.wdBrd_RightBot, H - g.wdBrd_RightBot - g.CapYStart);
        g.iBrdR = Rect(0, 0, W, H - g.CapYStart);
        if (g.iIsDrawClient)
            g.iClientR = Rect(g.wdBrd, g.wdBrd, W - g.wdBrd_RightBot, H - g.hCap - g.wdBrd_RightBot);
    }
    return g;
}

// Paints into R of any canvas through PaintInPlace, without the face cache.
bool PaintZorGroupBox(TCanvas &Canvas, const TRect &R, const TZorGroupBoxState &State, const TZorGroupBoxLook &Look,
                      const TZorGroupBoxContent &Content, const TZorGroupBoxPaintHooks &Hooks)
{
    return PaintInPlace(
        Canvas, R, [&](TCanvas &On, Integer W, Integer H) { return PaintBox(On, W, H, State, Look, Content, Hooks); });
}

// The 1 x 1 measuring image gives geometry code a canvas to use before and between paints.
TCustomZorGroupBox::TCustomZorGroupBox(QWidget *AOwner)
    : QWidget(AOwner), FMeasureImage(1, 1, QImage::Format_ARGB32),
      FMeasureCanvas(std::make_unique<TCanvas>(&FMeasureImage))
{
    // Made once every member is set: parenting the timers sends the box a child event, which event() reads.
    FTimers = new TWindowTimers(this, [this](int id) { WMTimer(id); });
    // The paint covers every pixel (the parent's background included); not marked opaque for the button's
    // reason: a ribbon has many boxes side by side.
    resize(185, 105);
    // Sets the contents margins for the initial size and look.
    Realign();
}

TCustomZorGroupBox::~TCustomZorGroupBox()
{
    // The icon is destroyed only when the box was marked as its owner.
    if (FIsDestroyIcon && FContent.IconHandle)
        DestroyIcon(FContent.IconHandle);
}

// Realign runs only when SetAndRepaint returns true and DoRealign is set.
template <class T>
void TCustomZorGroupBox::SetLookField(T &Field, const T &Value, bool DoRealign)
{
    if (SetAndRepaint(this, Field, Value) && DoRealign)
        Realign();
}

// Setters that change border width, caption height or the 3D frame pass true, because Realign's
// margins depend on those.
void TCustomZorGroupBox::SetBorderColor(TColor Value) { SetLookField(FLook.FBorderColor, Value, true); }
void TCustomZorGroupBox::SetCapColor1(TColor Value) { SetLookField(FLook.FCapColor1, Value); }
void TCustomZorGroupBox::SetCapColor2(TColor Value) { SetLookField(FLook.FCapColor2, Value); }
void TCustomZorGroupBox::SetCapGradKind(TGradientKind Value) { SetLookField(FLook.FCapGradKind, Value); }
void TCustomZorGroupBox::SetCapGradDensity(Integer Value) { SetLookField(FLook.FCapGradDensity, Value); }
void TCustomZorGroupBox::SetCapEffect(TTextEffect Value) { SetLookField(FLook.FCapEffect, Value, true); }
void TCustomZorGroupBox::SetCapCloudColor(TColor Value) { SetLookField(FLook.FCapCloudColor, Value); }
void TCustomZorGroupBox::SetCapCloudOpaque(Integer Value) { SetLookField(FLook.FCapCloudOpaque, Value); }
void TCustomZorGroupBox::SetTransparent(bool Value) { SetLookField(FLook.FTransparent, Value); }
void TCustomZorGroupBox::SetSpaceLeft(Integer Value) { SetLookField(FLook.FSpaceLeft, Value); }
void TCustomZorGroupBox::SetSpacePicRight(Integer Value) { SetLookField(FLook.FSpacePicRight, Value); }
void TCustomZorGroupBox::SetSpaceRight(Integer Value) { SetLookField(FLook.FSpaceRight, Value); }
void TCustomZorGroupBox::SetSpaceBottom(Integer Value) { SetLookField(FLook.FSpaceBottom, Value, true); }
void TCustomZorGroupBox::SetShadow(Integer Value) { SetLookField(FLook.FShadow, Value); }
void TCustomZorGroupBox::SetShadowBelow(bool Value) { SetLookField(FLook.FShadowBelow, Value); }
void TCustomZorGroupBox::SetMirrorDown(Integer Value) { SetLookField(FLook.FMirrorDown, Value); }
void TCustomZorGroupBox::SetColor(TColor Value) { SetLookField(FLook.FColor, Value); }
void TCustomZorGroupBox::SetCtl3D(bool Value) { SetLookField(FLook.FCtl3D, Value, true); }

// Replaces the whole look and always repaints and realigns, with no change check.
void TCustomZorGroupBox::SetLook(const TZorGroupBoxLook &Value)
{
    FLook = Value;
    update();
    Realign();
}

// The given width and height, not the icon's own, drive layout and drawing.
void TCustomZorGroupBox::SetIcon(HICON Icon, Integer Width, Integer Height)
{
    FContent.IconHandle = Icon;
    FContent.IconWidth = Width;
    FContent.IconHeight = Height;
    update();
    Realign();
}

// Keeps its own copy of the bitmap; FContent.FBitmap points into that copy and is null once it is
// cleared.
void TCustomZorGroupBox::SetBitmap(const TBitmap *Value)
{
    if (Value) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*Value);
        FBitmap = std::move(copy);
    } else {
        FBitmap.reset();
    }
    FContent.FBitmap = FBitmap.get();
    update();
    Realign();
}

void TCustomZorGroupBox::SetCapFont(const TFont &Value)
{
    FLook.FCapFont.Assign(Value);
    update();
    Realign();
}

// The accelerator is registered again from the new caption before the repaint.
void TCustomZorGroupBox::SetCaption(const QString &Value)
{
    FContent.FCaption = Value;
    UpdateAccelShortcut();
    update();
    Realign();
}

void TCustomZorGroupBox::SetTextDevice(const TTextDevice *Device)
{
    // A null device falls back to the default text device.
    FDevice = Device ? Device : &DefaultTextDevice();
    update();
    Realign();
}

void TCustomZorGroupBox::SetOnMouseDown(TMouseEvent Handler) { ::SetOnMouseDown(this, std::move(Handler)); }

// Uses the back bitmap's canvas while one exists, otherwise the measuring canvas, so geometry
// works after paintEvent drops the bitmap.
TCanvas &TCustomZorGroupBox::Canvas() { return FBackBmp ? FBackBmp->Canvas() : *FMeasureCanvas; }

// ---- Geometry ----

void TCustomZorGroupBox::GetImageSize(Integer &iWidth, Integer &iHeight) const { ImageSize(FContent, iWidth, iHeight); }

Integer TCustomZorGroupBox::GetCapHeight(Integer &CapYStart, Integer &CapTextXOffset)
{
    return ZorGroupBoxCapHeight(FLook, FContent, *FDevice, Canvas(), CapYStart, CapTextXOffset);
}

Integer TCustomZorGroupBox::ColorSetCount() const { return ::ColorSetCount(FLook); }

TPGroupBoxOffice20007Colors TCustomZorGroupBox::GetCurOffice2007Ptr() const
{
    return ZorGroupBoxColorSet(FState, FLook);
}

void TCustomZorGroupBox::GetGroupRects(TPGroupBoxOffice20007Colors &pStyle2007, TRect &iCapR, TRect &iBrdR,
                                       TRect &iClientR, bool &iIsDrawClient, Integer &hCap, Integer &CapYStart,
                                       Integer &CapTextXOffset, Integer &wdBrd, Integer &wdBrd_RightBot)
{
    // iClientR is left untouched when no client area is drawn.
    const TZorGroupBoxRects g = ZorGroupBoxRects(FState, FLook, FContent, *FDevice, Canvas(), width(), height());
    pStyle2007 = g.pStyle2007;
    iCapR = g.iCapR;
    iBrdR = g.iBrdR;
    if (g.iIsDrawClient)
        iClientR = g.iClientR;
    iIsDrawClient = g.iIsDrawClient;
    hCap = g.hCap;
    CapYStart = g.CapYStart;
    CapTextXOffset = g.CapTextXOffset;
    wdBrd = g.wdBrd;
    wdBrd_RightBot = g.wdBrd_RightBot;
}

void TCustomZorGroupBox::GetCapRect(TRect &iCapR)
{
    iCapR = ZorGroupBoxRects(FState, FLook, FContent, *FDevice, Canvas(), width(), height()).iCapR;
}

void TCustomZorGroupBox::GetCapTextRect(TRect &iCapR)
{
    // The same strip-minus-offsets rectangle that DrawCaption starts from, before its top and
    // bottom margins.
    const TZorGroupBoxRects g = ZorGroupBoxRects(FState, FLook, FContent, *FDevice, Canvas(), width(), height());
    iCapR = g.iCapR;
    iCapR.Left += g.CapTextXOffset;
    iCapR.Right -= FLook.FSpaceRight;
}

void TCustomZorGroupBox::AdjustClientRect(TRect &Rect)
{
    Integer capYStart, textX;
    const Integer hCap = GetCapHeight(capYStart, textX);
    if (FLook.IsCapDown)
        Rect.Bottom -= hCap;
    else
        Rect.Top += hCap;
    // The frame is 1 for a border or 3D, plus 1 more for 3D. For example, 3D with hCap 22 turns
    // (0,0,185,105) into (2,24,183,103).
    const Integer frame = (FLook.FBorderColor != clNone || FLook.FCtl3D ? 1 : 0) + (FLook.FCtl3D ? 1 : 0);
    Rect = {Rect.Left + frame, Rect.Top + frame, Rect.Right - frame, Rect.Bottom - frame};
}

void TCustomZorGroupBox::Realign()
{
    // The margins keep a child layout out of the strip and frame.
    TRect r = Rect(0, 0, width(), height());
    AdjustClientRect(r);
    setContentsMargins(r.Left, r.Top, width() - r.Right, height() - r.Bottom);
}

// ---- Hot state and colour-set animation ----

bool TCustomZorGroupBox::CheckMouseInGroupBox_OnlyInThis() const
{
    // Compares the cursor with the box's whole screen rectangle, children's area included.
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

// When the handler returns false, Alive is false and the result is false whatever the cursor test
// said.
bool TCustomZorGroupBox::IsMouseIn(bool &Alive)
{
    bool in = CheckMouseInGroupBox_OnlyInThis();
    Alive = CallOut(this, OnCheckMouseInControl, this, in);
    return Alive && in;
}

// Animation is off only when the flag pointer exists and points to false; a null pointer leaves it
// on.
bool TCustomZorGroupBox::IsAnimationOff() const { return FLook.PIsAnimateHot && !*FLook.PIsAnimateHot; }

void TCustomZorGroupBox::KillAllTimers()
{
    FTimers->KillTimer(GroupBoxLeaveWatchTimer);
    FTimers->KillTimer(GroupBoxAnimationTimer);
}

// The host hears no enter twice: a leave that found the mouse still inside (on a child, or around a modal loop,
// where Qt sends the box a leave and an enter of its own) is not told, and neither is the enter after it.
void TCustomZorGroupBox::CMMouseEnter()
{
    // The flag keeps a second enter from reaching the host or restarting the animation.
    if (FState.FMouseInControl)
        return;
    FState.FMouseInControl = true;
    if (!CallOut(this, OnMouseEnter, this) || !FLook.PPOffice2007Colors_Arr)
        return;
    // The leave watch polls the cursor while hot, and is armed only when the animation started and
    // is on.
    if (StartAnimation(+1) && !IsAnimationOff())
        FTimers->SetTimer(GroupBoxLeaveWatchTimer, GroupBoxLeaveWatchInterval);
}

void TCustomZorGroupBox::CMMouseLeave()
{
    // Qt reports a leave also when the mouse moves onto a child, which is still inside the box.
    bool alive;
    if (!IsMouseIn(alive) && alive)
        RunLeaveSteps();
}

// The flag is cleared before the handler runs. The result is false when the handler or the
// animation step stopped.
bool TCustomZorGroupBox::RunLeaveSteps()
{
    FState.FMouseInControl = false;
    if (!CallOut(this, OnMouseLeave, this))
        return false;
    return !FLook.PPOffice2007Colors_Arr || StartAnimation(-1);
}

void TCustomZorGroupBox::WMTimer(Integer TimerId)
{
    // Once polling finds the cursor outside, the watch stops before the leave steps, so they run
    // once.
    if (TimerId == GroupBoxLeaveWatchTimer) {
        bool alive;
        if (!IsMouseIn(alive) && alive) {
            FTimers->KillTimer(GroupBoxLeaveWatchTimer);
            RunLeaveSteps();
        }
    } else if (TimerId == GroupBoxAnimationTimer) {
        AnimationStep();
    }
}

// Sets the direction (+1 in, -1 out) and takes the first step at once.
bool TCustomZorGroupBox::StartAnimation(Integer Step)
{
    FTimers->KillTimer(GroupBoxAnimationTimer);
    FState.CurOffice2007Step = Step;
    return AnimationStep();
}

bool TCustomZorGroupBox::AnimationStep()
{
    // The timer is killed first and re-armed only while the index is strictly between the ends.
    // For example, with 4 sets entering goes 1, 2, 3, and the step that reaches 3 arms nothing.
    FTimers->KillTimer(GroupBoxAnimationTimer);
    const Integer count = ColorSetCount();
    // The paint calls OnPaint.
    const auto Repaint = [this] { return CallOut(this, [this] { repaint(); }); };
    bool alive = true;
    if (count == 0 || IsAnimationOff()) {
        FState.CurOffice2007Ind = 0;
        alive = Repaint();
    } else {
        Integer &ind = FState.CurOffice2007Ind;
        ind += FState.CurOffice2007Step;
        const Integer last = count - 1;
        if (ind > 0 && ind < last)
            FTimers->SetTimer(GroupBoxAnimationTimer, GroupBoxAnimationInterval);
        // Past an end nothing changed on the screen.
        if (ind < 0)
            ind = 0;
        else if (ind > last)
            ind = last;
        else
            alive = Repaint();
    }
    // The host hears the index after every step, even a clamped one that repainted nothing.
    return alive && CallOut(this, OnChangeAnimationTimer, this, FState.CurOffice2007Ind);
}

void TCustomZorGroupBox::SetMouseInControl_Directly(bool Value)
{
    if (Value == FState.FMouseInControl_Directly)
        return;
    FState.FMouseInControl_Directly = Value;
    if (!Value) {
        bool alive;
        // On clearing, a box the cursor has left runs the leave steps; if a handler stops them,
        // there is no repaint.
        if (!IsMouseIn(alive) && (!alive || !RunLeaveSteps()))
            return;
    }
    repaint();
}

// ---- Painting ----

size_t BoxFaceCount() { return BoxFaces().Count(); }

// Empties the shared cache; faces still held by widgets' own pointers stay alive through those
// pointers.
void FreeBoxFaces() { BoxFaces().Clear(); }

void TCustomZorGroupBox::Paint()
{
    const Integer W = width(), H = height();
    FState.Enabled = isEnabled();
    TZorGroupBoxPaintHooks hooks;
    hooks.Sender = this;
    hooks.Pos = Point(x(), y());
    hooks.Device = FDevice;
    hooks.DrawParentImage = [this](TCanvas &On) { DrawParentImage(this, On); };
    // What the owner draws is its own, and another text device may draw anything: such a box paints every time.
    std::optional<TBoxFaceUse> use;
    // Caching needs no OnPaint, the default text device and a non-empty size.
    if (!OnPaint && FDevice == &DefaultTextDevice() && W > 0 && H > 0) {
        use.emplace(TBoxFaceUse{FFace, {}, 0, false, {}});
        TBoxFaceKey &key = use->Key;
        key.W = W;
        key.H = H;
        key.MouseInControl_Directly = FState.FMouseInControl_Directly;
        key.CurOffice2007Ind = FState.CurOffice2007Ind;
        key.Enabled = FState.Enabled;
        key.Look = FLook;
        // Background pointers and the animation flag are dropped from the key, because the
        // background is checked through the area print instead.
        key.Look.PParentBmp = nullptr;
        key.Look.PParentPattern = nullptr;
        key.Look.PIsAnimateHot = nullptr;
        key.Content = FContent;
        if (FContent.IconHandle)
            key.IconImage = IconImage(FContent.IconHandle).cacheKey();
        if (FContent.FBitmap)
            key.BitmapImage = FContent.FBitmap->Image().cacheKey();
        const std::vector<TRecordsPrint::TSpan> records = BoxRecordsOf(FLook);
        // Reusing the previous Records pointer when its spans still match keeps pointer equality,
        // so the key can equal the stored face's key.
        key.Records = FFace && FFace->Key.Records->Matches(records) ? FFace->Key.Records : TRecordsPrint::Of(records);
        key.Palette = QGuiApplication::palette().cacheKey();
        use->Hash = key.Hash();
        // Over a background the box copies, or its colour, the face is found before anything is drawn: a new
        // surface would be white where the background leaves it.
        std::optional<TAreaPrint::TSource> back;
        if (FLook.PParentBmp && *FLook.PParentBmp)
            back = TAreaPrint::TSource{&(*FLook.PParentBmp)->Image(), x(), y(), W, H, 0xFFFFFFFFu};
        else if (FLook.PParentBmp)
            back = TAreaPrint::TSource{nullptr, 0, 0, W, H, TCanvas::OpaquePixel(FLook.FColor)};
        // A missing or resized back bitmap would be created fresh, so its old pixels cannot serve
        // as the background.
        const bool isWhite = !FBackBmp || FBackBmp->Width() != W || FBackBmp->Height() != H;
        // The lookup runs before drawing only when the background can be read and the surface is
        // fresh or covered. On a hit the face's image becomes the back bitmap.
        if (back && TAreaPrint::CanRead(*back) && (isWhite || TAreaPrint::IsCovered(*back))) {
            if (BoxFaces().LookUp(FFace, key, use->Hash, *back)) {
                if (!FBackBmp)
                    FBackBmp = std::make_unique<TBitmap>();
                FBackBmp->Assign(FFace->Image);
                FBackBmpRef = FBackBmp.get();
                return;
            }
            // Records the miss so PaintBox neither looks again nor prints a different source.
            use->IsLookedUp = true;
            use->Back = back;
        }
    } else {
        // Without caching the shown face is dropped, so a later cached paint cannot reuse its
        // Records.
        FFace.reset();
    }
    // A same-size back bitmap is kept, so its earlier pixels stay under the new paint.
    if (!FBackBmp || FBackBmp->Width() != W || FBackBmp->Height() != H)
        FBackBmp = std::make_unique<TBitmap>(W, H);
    FBackBmpRef = FBackBmp.get();
    if (OnPaint)
        hooks.Paint = [this](TCanvas &) { CallOut(this, OnPaint, this); };
    PaintInPlace(FBackBmp->Canvas(), Rect(0, 0, W, H), [&](TCanvas &On, Integer PW, Integer PH) {
        return PaintBox(On, PW, PH, FState, FLook, FContent, hooks, use ? &*use : nullptr);
    });
}

void TCustomZorGroupBox::paintEvent(QPaintEvent *Event)
{
    // A zero-sized box paints nothing.
    if (width() <= 0 || height() <= 0)
        return;
    if (!CallOut(this, [this] { Paint(); }))
        return;
    // Only the region asked for goes on the screen.
    QPainter P(this);
    for (const QRect &R : Event->region())
        P.drawImage(R, OpaqueView(FBackBmp->Image()), R);
    // The back bitmap is freed after showing unless OnPaint is set or KeepBackBmp asks to keep it.
    if (!OnPaint && !KeepBackBmp) {
        FBackBmp.reset();
        FBackBmpRef = nullptr;
    }
}

// ---- Accelerator ----

void TCustomZorGroupBox::UpdateAccelShortcut() { GrabAccelShortcut(this, FAccelShortcutId, FContent.FCaption, true); }

// Moves focus to the first tab-focusable descendant after the box in the focus chain. Returns true
// once the key matches, even when no descendant takes focus.
bool TCustomZorGroupBox::DialogChar(char32_t Key)
{
    if (!IsAccelKey(Key, FContent.FCaption) || !IsControlUsable(this, false))
        return false;
    for (QWidget *w = nextInFocusChain(); w && w != this && isAncestorOf(w); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && CanFocusControl(w, false)) {
            w->setFocus(Qt::ShortcutFocusReason);
            break;
        }
    return true;
}

bool TCustomZorGroupBox::event(QEvent *Event)
{
    // A new box outside its window's area is not listed to paint.
    if (Event->type() == QEvent::UpdateLater && IsOutsideItsWindow(*this))
        return true;
    // When RunWaitingSteps returns false, the event is reported as handled and goes no further.
    if (!RunWaitingSteps(this, Event))
        return true;
    if (IsAccelShortcutEvent(Event, FAccelShortcutId)) {
        DialogChar(GetAccelChar(FContent.FCaption));
        return true;
    }
    return QWidget::event(Event);
}

// ---- Mouse and state events ----

void TCustomZorGroupBox::enterEvent(QEnterEvent *Event)
{
    // The base handler runs first, then the enter step is queued.
    QWidget::enterEvent(Event);
    // Every step follows a handler, and waits with it.
    WaitStep(this, [this] { CMMouseEnter(); });
}

void TCustomZorGroupBox::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    WaitStep(this, [this] { CMMouseLeave(); });
}

// FClick keeps the press so the release can decide whether it was a click.
void TCustomZorGroupBox::mousePressEvent(QMouseEvent *Event) { FClick.MousePress(*Event); }

void TCustomZorGroupBox::mouseReleaseEvent(QMouseEvent *Event)
{
    FClick.MouseRelease(this, *Event, OnMouseUp, OnClick);
}

void TCustomZorGroupBox::mouseDoubleClickEvent(QMouseEvent *Event)
{
    FClick.MouseDoubleClick(this, *Event, OnDblClick);
}

void TCustomZorGroupBox::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    // The move is accepted so it does not travel on to the parent.
    Event->accept();
    CallOut(this, OnMouseMove, this, MouseShiftState(*Event), pos.x(), pos.y());
}

void TCustomZorGroupBox::changeEvent(QEvent *Event)
{
    // Paint reads isEnabled itself, so a change only needs a new paint.
    if (Event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(Event);
}

void TCustomZorGroupBox::SetCurOffice2007Ind(Integer iInd)
{
    // Schedules a paint only when the index really changes.
    if (FState.CurOffice2007Ind == iInd)
        return;
    FState.CurOffice2007Ind = iInd;
    update();
}
