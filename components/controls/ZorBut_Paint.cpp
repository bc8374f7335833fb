// How the button paints itself: the background where a surface lets it show, each part's surface blended
// between its cold and hot look (plain glass surfaces come from a cache shared by all buttons), then the
// picture, caption and triangle of each part, the focus frame, the owner's drawing and the shine.
#include "ZorBut.h"

#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <algorithm>

namespace {

std::vector<std::unique_ptr<TButCache>> &Caches()
{
    static std::vector<std::unique_ptr<TButCache>> caches;
    return caches;
}

// Wrapped, left and top aligned, without margins: how a drop part's caption is measured.
const TButtonTextDesc TextMeasureDesc{true, taLeftJustify, avTop, TRect{}, 0, true};

// For a drop part drawn with a triangle but given no position: the triangle follows the caption.
const TButtonTrianglePos DefaultTrianglePos{true, -1, -1, 0, 0, 0, 2};

constexpr UINT LineFlags = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;

bool IsPressedLook(TDrawSurfaceState S)
{
    return S == dssDown || S == dssHotDown || S == dssHotDownPas || S == dssUnderClick;
}

// The offset that aligns a run of Used pixels in Avail: right-aligned or centred (rounding down).
Integer AlignOffset(TAlignment Alignment, Integer Avail, Integer Used)
{
    const Integer free = Avail - Used;
    if (Alignment == taRightJustify)
        return free;
    return free >= 0 ? free / 2 : -((1 - free) / 2);
}

bool HasMargins(const TRect &M) { return M.Left != 0 || M.Top != 0 || M.Right != 0 || M.Bottom != 0; }

bool IsFlat(const TGlassRec3 &G)
{
    return G.Color1 == G.Color2 && G.Color1 == G.Color3 && G.Color1 == G.Color4 && G.Color1 == G.Color5 &&
           G.Color1 == G.Color6;
}

// Text on one line in the canvas font and font colour from X, Y, clipped to Clip's right and bottom.
void DrawClippedLine(TCanvas &Canvas, const QString &Text, Integer X, Integer Y, const TRect &Clip)
{
    TRect r{X, Y, Clip.Right, Clip.Bottom};
    DrawTextW(Canvas, Text, r, LineFlags);
}

// The state's colour is the text, its cloud colour the shadow or halo.
void DrawLineWithEffect(TCanvas &Canvas, const QString &Text, const TRect &R, const TButtonTextState &S)
{
    if (S.Effect == teCloud)
        DrawTextWithEffect(Canvas, Text, R, LineFlags, teCloud, S.ColorCloud, S.Color, S.CloudOpaque);
    else
        DrawTextWithEffect(Canvas, Text, R, LineFlags, S.Effect, S.Color, S.ColorCloud, S.CloudOpaque);
}

} // namespace

const std::vector<std::unique_ptr<TButCache>> &ButCaches() { return Caches(); }

void FreeButCaches() { Caches().clear(); }

// ---- Caption measuring ----

void MeasureButtonText(bool IsWithTriangle, const TButtonTextDesc &Desc, Integer Space, Integer TriWidth,
                       const TCanvas &Canvas, const QString &Text, TButtonTextMeasure &M)
{
    M = TButtonTextMeasure{};
    if (Desc.Wrap) {
        TextToLinesW(M.Lines, Text, false);
        M.LineHeight = Canvas.TextHeight(QStringLiteral("0"));
        M.IsMultiLine = M.Lines.size() > 1;
    }
    TSize size;
    if (!M.IsMultiLine) {
        GetTextExtentABC(Canvas, Text, size, M.Overhang);
        M.TextWidth = size.cx;
        M.TextHeight = size.cy;
        if (IsWithTriangle)
            M.TriOffsetX = M.TextWidth + (M.TextWidth > 0 ? Space : 0);
        return;
    }
    const Integer count = Integer(M.Lines.size());
    M.TextHeight = M.LineHeight * count;
    Integer overhang = 0, last = 0;
    for (const QString &line : M.Lines) {
        GetTextExtentABC(Canvas, line, size, overhang);
        M.TextWidth = std::max(M.TextWidth, size.cx);
        last = size.cx;
    }
    if (!IsWithTriangle)
        return;
    const Integer gap = last > 0 ? Space : 0;
    M.TriOffsetX = last + gap;
    M.TriAdd = gap + TriWidth;
    M.TextWidth = std::max(M.TextWidth, last + M.TriAdd);
    const Integer extra = M.TextWidth - last - M.TriAdd;
    if (Desc.Alignment == taRightJustify)
        M.TriOffsetX += extra;
    else if (Desc.Alignment == taCenter)
        M.TriOffsetX += extra / 2;
    M.TriOffsetY = M.LineHeight * (count - 1);
}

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
    MeasureButtonText(IsWithTriangle, TextMeasureDesc, Space, TrSize, *Canvas, Text, m);
    if (!IsZoneAtRight)
        return IsWithTriangle ? std::max(m.TextHeight, m.TriOffsetY + TrSize + 1) : m.TextHeight;
    return IsWithTriangle ? std::max(m.TextWidth, m.TriOffsetX + 2 * TrSize + 1) : m.TextWidth;
}

// ---- Sizes of the content ----

void TZorBut::GetPicSize(bool WithPic, Integer &W, Integer &H) const
{
    W = H = 0;
    if (!WithPic)
        return;
    if (IconHandle != 0 || IsConsiderThatImageExists) {
        W = IconWidth;
        H = IconHeight;
    } else if (FImageList) {
        W = FImageList->Width();
        H = FImageList->Height();
    }
}

void TZorBut::GetTriangleParams(bool IsMainPart, TDrawSurfaceState State, TColor &Color, TColor &Color3DBrd,
                                Integer &TrSize, Integer &TriWidth, Integer &TriHeight) const
{
    TriWidth = TriHeight = 0;
    if (IsMainPart)
        return;
    Color = clBlack;
    Color3DBrd = clNone;
    TrSize = 2;
    if (PTrianglePos) {
        TrSize = PTrianglePos->TrSize;
        if (PTriangleColors) {
            Color = (*PTriangleColors)[State].Color;
            Color3DBrd = (*PTriangleColors)[State].Color3DBrd;
        }
    }
    if (FIsDrawTriangle) {
        TriWidth = 2 * TrSize + 1;
        TriHeight = TrSize + 1;
    }
}

// ---- The whole button ----

void TZorBut::DrawButtonTo(TCanvas &Target)
{
    TBitmap bmp;
    ComposeButton(bmp);
    Target.Draw(0, 0, bmp);
}

void TZorBut::ComposeButton(TBitmap &Bmp)
{
    Bmp.SetSize(width(), height());
    TCanvas &canvas = Bmp.Canvas();
    canvas.Font = FFont;
    TRect mainR, triR;
    GetPartRects(mainR, triR, true);
    const bool isWholeTri = IsWholeButtonTriangle();

    TimerBlendPercent_ForCacheAndRealUse = FDownListExist || FMouseInControl_Directly ? 100 : FTimerBlendPercent;
    FMainPartDrawState = GetDrawSurfaceState(true);
    FTrianglePartDrawState = GetDrawSurfaceState(false);

    DrawPartSurfaces(canvas, mainR, triR);
    if (PartExists(true)) {
        if (OnGetCaption)
            OnGetCaption(this, FCaption);
        DrawPartContent(canvas, mainR, FCaption, true, true);
    }
    if (PartExists(false)) {
        if (OnGetCaptionTr)
            OnGetCaptionTr(this, FCaptionTr);
        DrawPartContent(canvas, triR, FCaptionTr, false, isWholeTri);
    }
    if (hasFocus() && FocusStyle == fsBlackAndWhite) {
        TRect r = !FIsFocusOnMainPart || isWholeTri ? triR : mainR;
        r = Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
        DrawDottedFrame(canvas, r);
    }
    if (OnDraw) {
        CanvasCur = &canvas;
        OnDraw(this);
    }
    if (PCurShine)
        DrawIconEx(canvas.Image(), SavePic_X + SavePic_W / 2 + PCurShine->X, SavePic_Y + SavePic_H / 2 + PCurShine->Y,
                   PCurShine->AIcon, PCurShine->IcoWidth, PCurShine->IcoHeight);
}

// ---- Surfaces ----

struct TZorBut::TPartSurfaceDesc {
    Byte Transparent = 0; // 0 opaque, 1 transparent (nothing painted), 2 one of the blended looks is transparent
    bool Draw3D = false;
    const TDoubleBorderColorsRec *BorderColors = nullptr;
    const TBorderFormRec *Form = nullptr;
    const TSideColors *CenterColors = nullptr;
    Integer Height1 = 0;
    Integer Height2 = 0;
    TGlassRec3 Glass;
    TFrame3DColor Frame3D;
};

void TZorBut::DrawPartSurfaces(TCanvas &Canvas, const TRect &MainR, const TRect &TriR)
{
    TPartSurfaceDesc mainDesc, triDesc;
    bool mainIncludeNext = false, triIncludeNext = false, mainBack = false, triBack = false;
    const bool mainSurface = PartExists(true) && PreparePartSurface(true, mainDesc, mainIncludeNext, mainBack);
    const bool triSurface = PartExists(false) && PreparePartSurface(false, triDesc, triIncludeNext, triBack);
    const bool needBack = mainBack || triBack;

    const TRect client = Rect(0, 0, width(), height());
    if (OnDrawBack) {
        CanvasCur = &Canvas;
        OnDrawBack(this);
    } else if (needBack) {
        const TBitmap *pattern = PParentPattern ? *PParentPattern : nullptr;
        if (!pattern) {
            if (PParentColor) {
                Canvas.Brush.Color = *PParentColor;
                Canvas.Brush.Style = bsSolid;
                Canvas.FillRect(client);
            } else {
                DrawParentImage(this, Canvas);
            }
        } else if (IsParentPattern_BackBmp) {
            Canvas.CopyRect(client, pattern->Canvas(), Bounds(x(), y(), width(), height()));
        } else {
            FillRectWithPattern(Canvas, client, *pattern, y());
        }
    }

    if (mainSurface) {
        Integer limitBottom = -1;
        if (mainIncludeNext && triSurface)
            limitBottom = TriR.Bottom - (triDesc.Form->OuterExistsB ? 1 : 0) - (triDesc.Form->InExistsB ? 1 : 0);
        DrawPartSurface(Canvas, mainDesc, MainR, limitBottom, true, FMainPartDrawState);
    }
    if (triSurface)
        DrawPartSurface(Canvas, triDesc, TriR, -1, false, FTrianglePartDrawState);
}

bool TZorBut::PreparePartSurface(bool IsMainPart, TPartSurfaceDesc &Desc, bool &IncludeNext, bool &NeedBack)
{
    const TButtonColorsRec *colors = IsMainPart ? Surf.PColorsDescs : Surf.PTriangleZoneColors;
    const TBordersFormRec *forms = IsMainPart ? PBrdFormDescs : PTriangleBrdFormDescs;
    IncludeNext = false;
    if (!colors || !forms) {
        // No look given: nothing covers the background there.
        NeedBack = true;
        return false;
    }
    const TDrawSurfaceState s = IsMainPart ? FMainPartDrawState : FTrianglePartDrawState;
    TDrawSurfaceState cold = s, hot = s;
    switch (s) {
    case dssSimple:
        cold = dssSimple;
        // A fading-out part blends towards the look it had when the mouse left.
        hot = IsMainPart ? FMainPartDrawState_BeforeLeave : FTrianglePartDrawState_BeforeLeave;
        break;
    case dssHot:
    case dssHotPas: cold = dssSimple; break;
    case dssDown:
        cold = dssDown;
        hot = FIsMouseOnMainPart_BeforeLeave ? dssHotDown : dssHotDownPas;
        break;
    case dssHotDown:
    case dssHotDownPas: cold = dssDown; break;
    default: break;
    }
    const Integer p = TimerBlendPercent_ForCacheAndRealUse;
    TDrawSurfaceState from = cold, to = hot, formState = s;
    if (p <= 0) {
        to = formState = cold;
    } else if (p >= 100) {
        from = formState = hot;
    }
    (IsMainPart ? FMainPartDrawState_Metamorphose1 : FTrianglePartDrawState_Metamorphose1) = from;
    (IsMainPart ? FMainPartDrawState_Metamorphose2 : FTrianglePartDrawState_Metamorphose2) = to;

    const TBorderFormRec &form = (*forms)[formState];
    Desc.Form = &form;
    IncludeNext = form.IsSurfaceDrawIncludeNextPart;
    if (Surf.PGlassSizes) {
        Desc.Height1 = (*Surf.PGlassSizes)[formState].Height1;
        Desc.Height2 = (*Surf.PGlassSizes)[formState].Height2;
    }
    Desc.BorderColors = &colors->BrdColors[formState];
    Desc.CenterColors = &colors->BrdCenterColors[formState];
    const bool withFrame = Surf.PFrameForm && Surf.PFrameForm->Width > 0;
    const bool fromClear = (*forms)[from].IsTtansparentSurface, toClear = (*forms)[to].IsTtansparentSurface;
    if (from == to) {
        Desc.Glass = colors->SurfaceColors[from];
        Desc.Transparent = fromClear ? 1 : 0;
        Desc.Draw3D = (*forms)[from].IsDraw3DBorder;
        if (withFrame)
            Desc.Frame3D = colors->Frame3DColors[from];
    } else {
        BlendGlassRec3(colors->SurfaceColors[from], colors->SurfaceColors[to], Desc.Glass, p);
        Desc.Draw3D = (*forms)[from].IsDraw3DBorder || (*forms)[to].IsDraw3DBorder;
        Desc.Transparent = fromClear == toClear ? (fromClear ? 1 : 0) : 2;
        if (withFrame)
            BlendFrame3DColor(colors->Frame3DColors[from], colors->Frame3DColors[to], Desc.Frame3D, p);
    }
    NeedBack = Desc.Transparent != 0 || form.IsDoDrawParentBackground || HasMargins(Margs);
    return true;
}

void TZorBut::DrawPartSurface(TCanvas &Canvas, const TPartSurfaceDesc &Desc, TRect R, Integer LimitBottom,
                              bool IsMainPart, TDrawSurfaceState StateIndex)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    const TPoint origin{R.Left, R.Top};
    std::unique_ptr<TBitmap> mixed;
    TCanvas *canvas = &Canvas;
    if (Desc.Transparent == 2) {
        // Painted over a copy of what lies under it, then laid over it by the blend percent.
        mixed = std::make_unique<TBitmap>(R.Width(), R.Height());
        mixed->Canvas().CopyRect(Rect(0, 0, R.Width(), R.Height()), Canvas, R);
        if (LimitBottom >= 0)
            LimitBottom -= R.Top;
        R = Rect(0, 0, R.Width(), R.Height());
        canvas = &mixed->Canvas();
    }
    const TBorderFormRec &f = *Desc.Form;
    const TRect outer = R;
    const TRect borderR{outer.Left + f.OuterExistsL, outer.Top + f.OuterExistsT, outer.Right - f.OuterExistsR,
                        outer.Bottom - f.OuterExistsB};
    const TRect innerR{borderR.Left + f.InExistsL, borderR.Top + f.InExistsT, borderR.Right - f.InExistsR,
                       borderR.Bottom - f.InExistsB};

    if (Desc.Transparent != 1 && innerR.Width() > 0 && innerR.Height() > 0) {
        const TGlassRec3 &g = Desc.Glass;
        const bool flat = IsFlat(g);
        const TDrawSurfaceState state1 = IsMainPart ? FMainPartDrawState_Metamorphose1 : FTrianglePartDrawState_Metamorphose1;
        const TDrawSurfaceState state2 = IsMainPart ? FMainPartDrawState_Metamorphose2 : FTrianglePartDrawState_Metamorphose2;
        const bool cacheable = !flat && LimitBottom < 0;
        auto &caches = Caches();
        auto hit = caches.end();
        if (cacheable)
            for (auto it = caches.end(); it != caches.begin();) {
                --it;
                const TButCache &c = **it;
                if (c.CWidth == innerR.Width() && c.CHeight == innerR.Height() && c.State1 == state1 &&
                    c.State2 == state2 && c.IsMainPart == IsMainPart &&
                    c.Percent == TimerBlendPercent_ForCacheAndRealUse && c.ButSurface == Surf) {
                    hit = it;
                    break;
                }
            }
        if (hit != caches.end()) {
            canvas->Draw(innerR.Left, innerR.Top, *(*hit)->BMP);
            std::rotate(hit, hit + 1, caches.end()); // now the newest
        } else {
            TRect fillR = innerR;
            const Integer w = Desc.Draw3D && Surf.PFrameForm ? Surf.PFrameForm->Width : 0;
            if (w > 0) {
                Byte openSide = 0;
                if (PartExists(true) && PartExists(false)) {
                    const bool zoneRight = Surf.TriangleZone.IsTriangleZoneInRight;
                    openSide = IsMainPart ? (zoneRight ? 3 : 4) : (zoneRight ? 1 : 2);
                }
                const Integer glassHeight = Surf.PFrameGlassHeights ? (*Surf.PFrameGlassHeights)[StateIndex] : 0;
                DrawFrame3D(*canvas, innerR, glassHeight, openSide, Desc.Frame3D, *Surf.PFrameForm,
                            TGlassRec{g.Color1, g.Color2, g.Color5, g.Color6});
                fillR = Rect(innerR.Left + (openSide == 1 ? 0 : w), innerR.Top + (openSide == 2 ? 0 : w),
                             innerR.Right - (openSide == 3 ? 0 : w), innerR.Bottom - (openSide == 4 ? 0 : w));
            }
            if (flat) {
                canvas->Brush.Color = g.Color1;
                canvas->Brush.Style = bsSolid;
                canvas->FillRect(fillR);
            } else if (LimitBottom < 0) {
                DrawGlassRect3(*canvas, fillR, Desc.Height1, Desc.Height2, g);
                if (caches.size() >= size_t(ButCacheLimit))
                    caches.erase(caches.begin());
                auto entry = std::make_unique<TButCache>();
                entry->CWidth = innerR.Width();
                entry->CHeight = innerR.Height();
                entry->State1 = state1;
                entry->State2 = state2;
                entry->IsMainPart = IsMainPart;
                entry->Percent = TimerBlendPercent_ForCacheAndRealUse;
                entry->ButSurface = Surf;
                entry->BMP = std::make_unique<TBitmap>(innerR.Width(), innerR.Height());
                entry->BMP->Canvas().CopyRect(Rect(0, 0, innerR.Width(), innerR.Height()), *canvas, innerR);
                caches.push_back(std::move(entry));
            } else {
                TRect limited = fillR;
                limited.Bottom = LimitBottom;
                DrawGlassRect3(*canvas, limited, Desc.Height1, Desc.Height2, g);
            }
        }
    }

    DrawDoubleBorder(*canvas, outer, *Desc.BorderColors, f);
    DrawBorderCenters(*canvas, borderR, *Desc.CenterColors, f);
    DrawBorderSmooth1(*canvas, borderR, *Desc.BorderColors, f);
    DrawBorderSmooth2(*canvas, innerR, *Desc.BorderColors, f);

    if (mixed) {
        const Integer alpha = TimerBlendPercent_ForCacheAndRealUse * 255 / 100;
        for (Integer y = 0; y < mixed->Height(); ++y)
            for (Integer x = 0; x < mixed->Width(); ++x) {
                const TColor back = Canvas.Pixels(origin.X + x, origin.Y + y);
                if (back != CLR_INVALID)
                    Canvas.SetPixel(origin.X + x, origin.Y + y,
                                    MixColors(mixed->Canvas().Pixels(x, y), back, alpha, 255 - alpha));
            }
    }
}

// ---- Content ----

struct TZorBut::TPartLayout {
    TRect ContentR;
    Integer PicW = 0;
    Integer PicH = 0;
    Integer TriW = 0; // of a triangle that takes part in the alignment
    Integer TriH = 0;
    TButtonTextMeasure Text;
    bool HasText = false;
};

void TZorBut::DrawPartContent(TCanvas &Canvas, const TRect &R, const QString &Text, bool IsMainPart, bool WithPic)
{
    const bool iconEnabled = IsMayIconEnabled && IsPartEnabled(IsMainPart);
    const TDrawSurfaceState state = IsMainPart ? FMainPartDrawState : FTrianglePartDrawState;
    const TButtonTextDesc &desc = IsMainPart ? TextMainPartDesc : TextTrPartDesc;
    const TButtonTextStates *states = IsMainPart ? PTextMainPartStates : PTextTrPartStates;
    const Integer shift = IsPressedLook(state) && !IsMotionless_UnderClick ? 1 : 0;

    TPartLayout l;
    GetPicSize(WithPic, l.PicW, l.PicH);
    TColor trColor = clBlack, tr3D = clNone;
    Integer trSize = 0;
    GetTriangleParams(IsMainPart, state, trColor, tr3D, trSize, l.TriW, l.TriH);
    const TButtonTrianglePos &pos = PTrianglePos ? *PTrianglePos : DefaultTrianglePos;
    const bool inlineTri = l.TriW > 0 && pos.IsInRightOfText && pos.SpaceToRight < 0 && pos.SpaceToBottom < 0;
    MeasureButtonText(inlineTri, desc, pos.SpaceBetween, l.TriW, Canvas, Text, l.Text);
    l.HasText = !Text.isEmpty();
    LayoutPartContent(R, desc, pos, l);

    if (WithPic) {
        if (OnDraw) {
            CurPicX = xPic + shift;
            CurPicY = yPic + shift;
        }
        DrawPicture(Canvas, xPic + shift, yPic + shift, iconEnabled);
    }
    if (OnDrawButText)
        OnDrawButText(this, Canvas, state);
    else if (l.HasText)
        DrawCaption(Canvas, Text, l, desc, states, state, shift);

    if (!IsMainPart && FIsDrawTriangle) {
        xTr += shift + trSize;
        yTr += shift;
        Canvas.Pen.Color = trColor;
        Canvas.Pen.Style = psSolid;
        Canvas.Brush.Color = trColor;
        Canvas.Brush.Style = bsSolid;
        Canvas.Polygon({{xTr - trSize, yTr}, {xTr + trSize, yTr}, {xTr, yTr + trSize}});
        if (tr3D != clNone) {
            Canvas.Pen.Color = tr3D;
            Canvas.MoveTo(xTr - trSize, yTr + 1);
            Canvas.LineTo(xTr, yTr + trSize + 1);
            Canvas.LineTo(xTr + trSize + 1, yTr);
        }
    }
}

void TZorBut::LayoutPartContent(const TRect &R, const TButtonTextDesc &Desc, const TButtonTrianglePos &Pos,
                                TPartLayout &L)
{
    TRect &content = L.ContentR;
    content = Rect(R.Left + Desc.Margs.Left, R.Top + Desc.Margs.Top, R.Right - Desc.Margs.Right,
                   R.Bottom - Desc.Margs.Bottom);
    const Integer textW = L.Text.TextWidth, textH = L.Text.TextHeight;
    xPic = content.Left;
    yPic = content.Top;
    if (Desc.IsTextInRightOfPic) {
        xTxt = xPic + L.PicW + (L.PicW > 0 && textW > 0 ? Desc.SpaceBetween : 0);
        if (L.PicH < textH) {
            yTxt = yPic;
            yPic += (textH - L.PicH) / 2;
        } else {
            yTxt = yPic + (L.PicH - textH) / 2;
        }
    } else {
        xTxt = xPic;
        yTxt = yPic + L.PicH + (L.PicW > 0 ? Desc.SpaceBetween : 0);
    }

    xTr = yTr = 0;
    bool singleLineTri = false;
    const Integer picGap = L.PicW > 0 ? Pos.SpaceBetween : 0;
    if (L.TriW > 0) {
        if (Pos.SpaceToRight >= 0 || Pos.SpaceToBottom >= 0) {
            if (Pos.SpaceToRight >= 0) {
                xTr = content.Right - Pos.SpaceToRight - L.TriW;
                content.Right -= Pos.TriangleSpaceWidth;
                if (Pos.SpaceToBottom < 0)
                    yTr = (content.Top + content.Bottom - L.TriH) / 2;
            }
            if (Pos.SpaceToBottom >= 0) {
                yTr = content.Bottom - Pos.SpaceToBottom - L.TriH;
                content.Bottom -= Pos.TriangleSpaceHeight;
                if (Pos.SpaceToRight < 0)
                    xTr = (content.Left + content.Right - L.TriW) / 2;
            }
            // Anchored: the triangle keeps its place whatever the alignment.
            L.TriW = L.TriH = 0;
        } else if (!Pos.IsInRightOfText) {
            xTr = xPic;
            yTr = yTxt + textH + picGap;
        } else if (L.Text.IsMultiLine) {
            xTr = xTxt + L.Text.TriOffsetX;
            yTr = yTxt + L.Text.TriOffsetY;
            if (L.TriH < L.Text.LineHeight)
                yTr += (L.Text.LineHeight - L.TriH) / 2;
        } else {
            xTr = xTxt + textW + picGap;
            yTr = L.TriH < textH ? yTxt + (textH - L.TriH) / 2 : yTxt;
            singleLineTri = true;
        }
    }
    const bool tri = L.TriW > 0;

    if (Desc.Alignment != taLeftJustify) {
        const Integer avail = content.Width();
        const bool triRight = tri && xTxt < xTr;
        const Integer blockEnd = std::max(xTr + L.TriW, xTxt + textW);
        Integer picEnd, textRun;
        if (xPic < xTxt) {
            picEnd = triRight ? blockEnd : xTxt + textW;
            textRun = picEnd - content.Left;
        } else {
            picEnd = xPic + L.PicW;
            textRun = textW;
        }
        xPic += AlignOffset(Desc.Alignment, avail, picEnd - content.Left);
        if (triRight) {
            const Integer d = AlignOffset(Desc.Alignment, avail, blockEnd - content.Left);
            xTxt += d;
            xTr += d;
        } else {
            xTxt += AlignOffset(Desc.Alignment, avail, textRun);
            if (tri)
                xTr += AlignOffset(Desc.Alignment, avail, L.TriW);
        }
    }

    if (Desc.VAlignment != avTop) {
        Integer bottom = content.Top;
        if (tri)
            bottom = std::max(bottom, yTr + L.TriH);
        if (L.HasText)
            bottom = std::max(bottom, yTxt + textH);
        if (L.PicW > 0 || L.PicH > 0)
            bottom = std::max(bottom, yPic + L.PicH);
        Integer d = content.Bottom - bottom;
        if (Desc.VAlignment == avCenter)
            d /= 2;
        yPic += d;
        yTxt += d;
        if (tri)
            yTr += d;
    }

    if (singleLineTri && xTr + L.TriW > width()) {
        xTr = width() - L.TriW - Margs.Right - Desc.Margs.Right;
        if (content.Right > xTr - 1)
            content.Right = xTr - 1;
    }

    // The shine is centred on the picture, so a part without one keeps the picture's place.
    if (PCurShine && (L.PicW > 0 || L.PicH > 0)) {
        SavePic_X = xPic;
        SavePic_Y = yPic;
        SavePic_W = L.PicW;
        SavePic_H = L.PicH;
    }
}

void TZorBut::DrawPicture(TCanvas &Canvas, Integer X, Integer Y, bool IconEnabled)
{
    const bool enabledLook = IconEnabled || IsIconAllwaysEnabled;
    if (IconHandle != 0) {
        if (!enabledLook)
            DrawIconDisabled(Canvas, X, Y, IconHandle, IconWidth, IconHeight);
        else if (IsUseSmoothDrawIcon)
            DrawIconGdiPlus(Canvas, X, Y, IconWidth, IconHeight, IconHandle);
        else
            DrawIconEx(Canvas.Image(), X, Y, IconHandle, IconWidth, IconHeight);
        return;
    }
    if (!FImageList || FImageIndex < 0 || FImageIndex >= FImageList->Count())
        return;
    if (enabledLook) {
        DrawImageListWithShadow(*FImageList, FImageIndex, Canvas, X, Y, FImageList->Width(), FImageList->Height(),
                                clNone, clNone, ILD_TRANSPARENT, FShadow, FShadow, FShadowBelow, 1.0f);
        return;
    }
    // The list's disabled look: its image greyed as a disabled icon.
    ICONINFO info;
    info.hbmColor = FImageList->Image(FImageIndex);
    info.hbmMask = QImage(info.hbmColor.size(), QImage::Format_Mono);
    info.hbmMask.fill(0);
    if (const HICON icon = CreateIconIndirect(&info)) {
        DrawIconDisabled(Canvas, X, Y, icon, FImageList->Width(), FImageList->Height());
        DestroyIcon(icon);
    }
}

void TZorBut::DrawCaption(TCanvas &Canvas, const QString &Text, const TPartLayout &L, const TButtonTextDesc &Desc,
                          const TButtonTextStates *States, TDrawSurfaceState State, Integer Shift)
{
    const TButtonTextMeasure &m = L.Text;
    TRect clip = L.ContentR;
    clip.Left = std::max(clip.Left, xTxt);
    clip.Top = yTxt;
    const Integer x = xTxt + Shift, y = yTxt + Shift;
    clip.Left += Shift;
    clip.Top += Shift;
    SetBkMode(Canvas, TRANSPARENT);
    Canvas.Brush.Style = bsClear;

    const TButtonTextState *s = States ? &(*States)[State] : nullptr;
    if (s && !IsUseSelfFontColor)
        Canvas.Font.SetColor(s->Color);
    const bool effect = s && s->Effect != teNone;

    if (m.IsMultiLine) {
        const Integer count = Integer(m.Lines.size());
        for (Integer i = 0; i < count; ++i) {
            const QString &line = m.Lines[i];
            const Integer w = MeasureTextWidth(Canvas, line) + (i == count - 1 ? m.TriAdd : 0);
            Integer lx = x;
            if (Desc.Alignment == taCenter)
                lx = x + (m.TextWidth - w) / 2;
            else if (Desc.Alignment == taRightJustify)
                lx = x + m.TextWidth - w;
            lx = std::max(lx, clip.Left);
            const Integer ly = y + i * m.LineHeight;
            if (effect)
                DrawLineWithEffect(Canvas, line, Rect(lx, ly, clip.Right, clip.Bottom), *s);
            else
                DrawClippedLine(Canvas, line, lx, ly, clip);
        }
        return;
    }
    // A line that would start left of the content starts at its left edge.
    if (effect && !IsUseSelfFontColor)
        DrawLineWithEffect(Canvas, Text, Rect(clip.Left, y, clip.Right, clip.Bottom), *s);
    else
        DrawClippedLine(Canvas, Text, clip.Left + m.Overhang, y, clip);
}
