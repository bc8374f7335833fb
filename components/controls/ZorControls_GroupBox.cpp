#include "ZorControls_GroupBox.h"

#include "zorUni_Lib_Images.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Url.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room that a caption effect needs below and beside the text.
Integer EffectAddSize(TTextEffect Effect) { return Effect == teShadow ? 1 : Effect == teCloud ? 2 : 0; }

} // namespace

TCustomZorGroupBox::TCustomZorGroupBox(QWidget *AOwner)
    : QWidget(AOwner), FTimers(new TWindowTimers(this, [this](int id) { WMTimer(id); })),
      FMeasureImage(1, 1, QImage::Format_ARGB32), FMeasureCanvas(std::make_unique<TCanvas>(&FMeasureImage))
{
    // The paint covers every pixel (the parent's background included).
    setAttribute(Qt::WA_OpaquePaintEvent);
    FCapFont.SetStyle({fsBold});
    FCapFont.SetColor(0xFCF3EB);
    resize(185, 105);
    Realign();
}

TCustomZorGroupBox::~TCustomZorGroupBox()
{
    if (IsDestroyIcon && IconHandle)
        DestroyIcon(IconHandle);
}

template <class T>
void TCustomZorGroupBox::StoreAndRepaint(T &Field, const T &Value)
{
    if (Value != Field) {
        Field = Value;
        update();
    }
}

void TCustomZorGroupBox::SetBorderColor(TColor Value)
{
    StoreAndRepaint(FBorderColor, Value);
    Realign();
}
void TCustomZorGroupBox::SetCapColor1(TColor Value) { StoreAndRepaint(FCapColor1, Value); }
void TCustomZorGroupBox::SetCapColor2(TColor Value) { StoreAndRepaint(FCapColor2, Value); }
void TCustomZorGroupBox::SetCapGradKind(TGradientKind Value) { StoreAndRepaint(FCapGradKind, Value); }
void TCustomZorGroupBox::SetCapGradDensity(Integer Value) { StoreAndRepaint(FCapGradDensity, Value); }
void TCustomZorGroupBox::SetCapEffect(TTextEffect Value)
{
    StoreAndRepaint(FCapEffect, Value);
    Realign();
}
void TCustomZorGroupBox::SetCapCloudColor(TColor Value) { StoreAndRepaint(FCapCloudColor, Value); }
void TCustomZorGroupBox::SetCapCloudOpaque(Integer Value) { StoreAndRepaint(FCapCloudOpaque, Value); }
void TCustomZorGroupBox::SetTransparent(bool Value) { StoreAndRepaint(FTransparent, Value); }
void TCustomZorGroupBox::SetSpaceLeft(Integer Value) { StoreAndRepaint(FSpaceLeft, Value); }
void TCustomZorGroupBox::SetSpacePicRight(Integer Value) { StoreAndRepaint(FSpacePicRight, Value); }
void TCustomZorGroupBox::SetSpaceRight(Integer Value) { StoreAndRepaint(FSpaceRight, Value); }
void TCustomZorGroupBox::SetSpaceBottom(Integer Value)
{
    StoreAndRepaint(FSpaceBottom, Value);
    Realign();
}
void TCustomZorGroupBox::SetShadow(Integer Value) { StoreAndRepaint(FShadow, Value); }
void TCustomZorGroupBox::SetShadowBelow(bool Value) { StoreAndRepaint(FShadowBelow, Value); }
void TCustomZorGroupBox::SetMirrorDown(Integer Value) { StoreAndRepaint(FMirrorDown, Value); }
void TCustomZorGroupBox::SetColor(TColor Value) { StoreAndRepaint(FColor, Value); }

void TCustomZorGroupBox::SetCtl3D(bool Value)
{
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    update();
    Realign();
}

void TCustomZorGroupBox::SetBitmap(const TBitmap *Value)
{
    if (Value) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*Value);
        FBitmap = std::move(copy);
    } else {
        FBitmap.reset();
    }
    update();
    Realign();
}

void TCustomZorGroupBox::SetCapFont(const TFont &Value)
{
    FCapFont.Assign(Value);
    update();
    Realign();
}

void TCustomZorGroupBox::SetCaption(const QString &Value)
{
    FCaption = Value;
    UpdateAccelShortcut();
    update();
    Realign();
}

void TCustomZorGroupBox::SetTextDevice(const TTextDevice *Device)
{
    FDevice = Device ? Device : &DefaultTextDevice();
    update();
    Realign();
}

void TCustomZorGroupBox::SetOnMouseDown(TMouseEvent Handler) { ::SetOnMouseDown(this, std::move(Handler)); }

TCanvas &TCustomZorGroupBox::Canvas() { return BackBmp ? BackBmp->Canvas() : *FMeasureCanvas; }

// ---- Geometry ----

void TCustomZorGroupBox::GetImageSize(Integer &iWidth, Integer &iHeight) const
{
    if (IconHandle) {
        iWidth = IconWidth;
        iHeight = IconHeight;
    } else if (FBitmap) {
        iWidth = FBitmap->Width();
        iHeight = FBitmap->Height();
    } else {
        iWidth = 0;
        iHeight = 0;
    }
}

Integer TCustomZorGroupBox::GetCapHeight(Integer &CapYStart, Integer &CapTextXOffset)
{
    TCanvas &canvas = Canvas();
    canvas.Font = FCapFont;
    Integer h = 0;
    if (!FCaption.isEmpty())
        h = FDevice->FontMetrics(canvas).tmHeight + (CapTopBotMarg < 1 ? 2 : 2 * CapTopBotMarg + 2) +
            EffectAddSize(FCapEffect);
    Integer picW, picH;
    GetImageSize(picW, picH);
    if (h < picH) {
        CapYStart = picH - h;
        h = picH;
    } else {
        CapYStart = 0;
    }
    CapTextXOffset = picW < 1 ? FSpaceLeft : FSpaceLeft + picW + FSpacePicRight;
    return h + FSpaceBottom;
}

Integer TCustomZorGroupBox::ColorSetCount() const
{
    return PPOffice2007Colors_Arr && *PPOffice2007Colors_Arr ? Integer((*PPOffice2007Colors_Arr)->size()) : 0;
}

TPGroupBoxOffice20007Colors TCustomZorGroupBox::GetCurOffice2007Ptr() const
{
    const Integer count = ColorSetCount();
    if (count == 0)
        return nullptr;
    TGroupBoxOffice20007Colors_Arr &sets = **PPOffice2007Colors_Arr;
    if (FMouseInControl_Directly)
        return &sets[count - 1];
    if (CurOffice2007Ind >= 0 && CurOffice2007Ind < count)
        return &sets[CurOffice2007Ind];
    return &sets[0];
}

void TCustomZorGroupBox::GetGroupRects(TPGroupBoxOffice20007Colors &pStyle2007, TRect &iCapR, TRect &iBrdR,
                                       TRect &iClientR, bool &iIsDrawClient, Integer &hCap, Integer &CapYStart,
                                       Integer &CapTextXOffset, Integer &wdBrd, Integer &wdBrd_RightBot)
{
    pStyle2007 = GetCurOffice2007Ptr();
    hCap = GetCapHeight(CapYStart, CapTextXOffset);
    wdBrd = FCtl3D ? 2 : FBorderColor != clNone ? 1 : 0;
    wdBrd_RightBot = pStyle2007 ? 2 : wdBrd;
    iIsDrawClient = pStyle2007 && pStyle2007->IsDrawBackGlass;
    const Integer W = width(), H = height();
    if (!IsCapDown) {
        iCapR = Rect(wdBrd, wdBrd + CapYStart, W - wdBrd_RightBot, wdBrd + hCap);
        iBrdR = Rect(0, CapYStart, W, H);
        if (iIsDrawClient)
            iClientR = Rect(wdBrd, wdBrd + hCap, W - wdBrd_RightBot, H - wdBrd_RightBot);
    } else {
        iCapR = Rect(wdBrd, H - wdBrd_RightBot - hCap, W - wdBrd_RightBot, H - wdBrd_RightBot - CapYStart);
        iBrdR = Rect(0, 0, W, H - CapYStart);
        if (iIsDrawClient)
            iClientR = Rect(wdBrd, wdBrd, W - wdBrd_RightBot, H - hCap - wdBrd_RightBot);
    }
}

void TCustomZorGroupBox::GetCapRect(TRect &iCapR)
{
    TPGroupBoxOffice20007Colors style;
    TRect brd, client;
    bool drawClient;
    Integer hCap, capYStart, textX, wdBrd, wdRightBot;
    GetGroupRects(style, iCapR, brd, client, drawClient, hCap, capYStart, textX, wdBrd, wdRightBot);
}

void TCustomZorGroupBox::GetCapTextRect(TRect &iCapR)
{
    TPGroupBoxOffice20007Colors style;
    TRect brd, client;
    bool drawClient;
    Integer hCap, capYStart, textX, wdBrd, wdRightBot;
    GetGroupRects(style, iCapR, brd, client, drawClient, hCap, capYStart, textX, wdBrd, wdRightBot);
    iCapR.Left += textX;
    iCapR.Right -= FSpaceRight;
}

void TCustomZorGroupBox::AdjustClientRect(TRect &Rect)
{
    Integer capYStart, textX;
    const Integer hCap = GetCapHeight(capYStart, textX);
    if (IsCapDown)
        Rect.Bottom -= hCap;
    else
        Rect.Top += hCap;
    const Integer frame = (FBorderColor != clNone || FCtl3D ? 1 : 0) + (FCtl3D ? 1 : 0);
    Rect = {Rect.Left + frame, Rect.Top + frame, Rect.Right - frame, Rect.Bottom - frame};
}

void TCustomZorGroupBox::Realign()
{
    TRect r = Rect(0, 0, width(), height());
    AdjustClientRect(r);
    setContentsMargins(r.Left, r.Top, width() - r.Right, height() - r.Bottom);
}

// ---- Hot state and colour-set animation ----

bool TCustomZorGroupBox::CheckMouseInGroupBox_OnlyInThis() const
{
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

bool TCustomZorGroupBox::IsMouseIn()
{
    bool in = CheckMouseInGroupBox_OnlyInThis();
    if (OnCheckMouseInControl)
        OnCheckMouseInControl(this, in);
    return in;
}

bool TCustomZorGroupBox::IsAnimationOff() const { return PIsAnimateHot && !*PIsAnimateHot; }

void TCustomZorGroupBox::KillAllTimers()
{
    FTimers->KillTimer(GroupBoxLeaveWatchTimer);
    FTimers->KillTimer(GroupBoxAnimationTimer);
}

void TCustomZorGroupBox::CMMouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (!PPOffice2007Colors_Arr)
        return;
    StartAnimation(+1);
    if (!IsAnimationOff())
        FTimers->SetTimer(GroupBoxLeaveWatchTimer, GroupBoxLeaveWatchInterval);
}

void TCustomZorGroupBox::CMMouseLeave()
{
    // Qt reports a leave also when the mouse moves onto a child, which is still inside the box.
    if (!IsMouseIn())
        RunLeaveSteps();
}

void TCustomZorGroupBox::RunLeaveSteps()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (PPOffice2007Colors_Arr)
        StartAnimation(-1);
}

void TCustomZorGroupBox::WMTimer(Integer TimerId)
{
    if (TimerId == GroupBoxLeaveWatchTimer) {
        if (!IsMouseIn()) {
            FTimers->KillTimer(GroupBoxLeaveWatchTimer);
            RunLeaveSteps();
        }
    } else if (TimerId == GroupBoxAnimationTimer) {
        AnimationStep();
    }
}

void TCustomZorGroupBox::StartAnimation(Integer Step)
{
    FTimers->KillTimer(GroupBoxAnimationTimer);
    CurOffice2007Step = Step;
    AnimationStep();
}

void TCustomZorGroupBox::AnimationStep()
{
    FTimers->KillTimer(GroupBoxAnimationTimer);
    const Integer count = ColorSetCount();
    if (count == 0 || IsAnimationOff()) {
        CurOffice2007Ind = 0;
        repaint();
    } else {
        CurOffice2007Ind += CurOffice2007Step;
        const Integer last = count - 1;
        if (CurOffice2007Ind > 0 && CurOffice2007Ind < last)
            FTimers->SetTimer(GroupBoxAnimationTimer, GroupBoxAnimationInterval);
        // Past an end nothing changed on the screen.
        if (CurOffice2007Ind < 0)
            CurOffice2007Ind = 0;
        else if (CurOffice2007Ind > last)
            CurOffice2007Ind = last;
        else
            repaint();
    }
    if (OnChangeAnimationTimer)
        OnChangeAnimationTimer(this, CurOffice2007Ind);
}

void TCustomZorGroupBox::SetMouseInControl_Directly(bool Value)
{
    if (Value == FMouseInControl_Directly)
        return;
    FMouseInControl_Directly = Value;
    if (!Value && !IsMouseIn())
        RunLeaveSteps();
    repaint();
}

// ---- Painting ----

void TCustomZorGroupBox::Paint()
{
    const Integer W = width(), H = height();
    if (!BackBmp || BackBmp->Width() != W || BackBmp->Height() != H)
        BackBmp = std::make_unique<TBitmap>(W, H);
    TCanvas &canvas = BackBmp->Canvas();
    canvas.Font = FCapFont;
    const TRect whole = Rect(0, 0, W, H);

    if (PParentBmp) {
        if (*PParentBmp)
            canvas.CopyRect(whole, (*PParentBmp)->Canvas(), Bounds(x(), y(), W, H));
    } else if (PParentPattern && *PParentPattern) {
        FillRectWithPattern(canvas, whole, **PParentPattern, y());
    } else {
        DrawParentImage(this, canvas);
    }

    TPGroupBoxOffice20007Colors style;
    TRect capR, brdR, clientR;
    bool drawClient;
    Integer hCap, capYStart, textX, wdBrd, wdRightBot;
    GetGroupRects(style, capR, brdR, clientR, drawClient, hCap, capYStart, textX, wdBrd, wdRightBot);

    if (!FTransparent) {
        // With the caption strip at the bottom the client area lies above it, right inside the frame.
        const TRect client = IsCapDown ? Rect(wdBrd, wdBrd, W - wdRightBot, H - hCap)
                                       : Rect(wdBrd, hCap, W - wdRightBot, H - wdRightBot);
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = FColor;
        canvas.FillRect(client);
    }

    // Sides that are not drawn let the strip, the glass and the frame run on under the neighbours.
    const auto widened = [this](TRect r) {
        if (!IsDrawLeftSide)
            r.Left -= 3;
        if (!IsDrawRightSide)
            r.Right += 4;
        return r;
    };

    if (!IsSimpleBorder) {
        const TRect strip = widened(capR);
        if (strip.Height() > 0) {
            TColor top = FCapColor1, bottom = FCapColor2;
            if (FMouseInControl_Directly && PDirectlyMouseCapColors) {
                top = PDirectlyMouseCapColors->CapTop;
                bottom = PDirectlyMouseCapColors->CapBot;
            } else if (style) {
                top = style->CapTop;
                bottom = style->CapBot;
            }
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = top; // what a strip without gradient is filled with
            DrawGradient(canvas, strip, top, bottom, FCapGradKind, false, FCapGradDensity);
        }
    }

    if (drawClient) {
        const TRect client = widened(clientR);
        DrawGlassRect(canvas, client, GlassHeightTop - client.Top, style->BackGlassRec);
    }

    TRect frame = widened(brdR);
    if (IsSimpleBorder)
        frame.Top += capR.Height() / 2;
    if (style) {
        DrawGroupBoxOffice20007(canvas, frame, GlassHeightTop - frame.Top, hCap - capYStart, *style,
                                IsDrawTopBottomSides);
    } else if (FCtl3D) {
        const TColor base = ColorToRGB(FColor);
        DrawCutCornerFrame(canvas, Rect(frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom),
                           OffsetColor(base, 20), 2);
        DrawCutCornerFrame(canvas, Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1),
                           OffsetColor(base, -20), 2);
    } else if (FBorderColor != clNone) {
        DrawCutCornerFrame(canvas, frame, FBorderColor, 2);
    }

    if (!FCaption.isEmpty())
        DrawCaption(canvas, style, capR, textX);

    Integer picW, picH;
    GetImageSize(picW, picH);
    // The picture reaches out of the strip on the side away from the client area.
    DrawPicture(canvas, wdBrd + FSpaceLeft, IsCapDown ? H - picH : 0);

    if (OnPaint)
        OnPaint(this);
}

void TCustomZorGroupBox::DrawCaption(TCanvas &Canvas, TPGroupBoxOffice20007Colors Style, const TRect &CapR,
                                     Integer CapTextXOffset)
{
    TFont font = FCapFont;
    if (Style && !IsUseSelfFontColor)
        font.SetColor(Style->CapTextColor);
    Canvas.Font = font;

    const bool enabled = isEnabled();
    const TTextEffect effect = enabled ? FCapEffect : teShadow;
    const Integer grow = EffectAddSize(effect);
    TRect r = Rect(CapR.Left + CapTextXOffset, CapR.Top + CapTopBotMarg, CapR.Right - FSpaceRight,
                   CapR.Bottom - CapTopBotMarg);
    UINT flags = DT_SINGLELINE | DT_NOPREFIX | (IsCapCenterAlignment ? DT_CENTER : DT_LEFT);
    if (IsCapCenterAlignment || effect != teNone) {
        TRect measured = r;
        FDevice->DrawTextAligned(Canvas, FCaption, measured, (flags & ~DT_CENTER) | DT_CALCRECT);
        if (IsCapCenterAlignment && measured.Width() + grow > r.Width()) {
            flags &= ~DT_CENTER;
            r.Right = CapR.Right;
        }
        r.Right += grow;
        r.Bottom += grow;
    }

    const bool opaque = FCapColor1 == FCapColor2 || FCapGradKind == gkNone || IsSimpleBorder;
    Canvas.Brush.Style = bsSolid;
    Canvas.Brush.Color = FCapColor1;
    Canvas.SetBkMode(opaque ? OPAQUE : TRANSPARENT);

    const Integer down = FCtl3D ? 2 : 1;
    r.Top += down;
    r.Bottom += down;

    if (!enabled) {
        // Pressed into the caption colours: the darker one darkened for the text, the lighter one lightened
        // for its shadow.
        const TColor c1 = ColorToRGB(FCapColor1), c2 = ColorToRGB(FCapColor2);
        const bool firstDarker = CalcColorLuminance(c1) <= CalcColorLuminance(c2);
        const TColor text = OffsetColor(firstDarker ? c1 : c2, -40);
        const TColor shade = OffsetColor(firstDarker ? c2 : c1, 40);
        FDevice->DrawTextWithEffect(Canvas, FCaption, Rect(r.Left, r.Top, r.Right, r.Bottom + 1), flags, teShadow,
                                    text, shade, FCapCloudOpaque);
    } else if (effect == teShadow) {
        FDevice->DrawTextWithEffect(Canvas, FCaption, Rect(r.Left, r.Top, r.Right, r.Bottom + 1), flags, teShadow,
                                    ColorToRGB(font.Color()), ColorToRGB(FCapCloudColor), FCapCloudOpaque);
    } else if (effect == teCloud) {
        FDevice->DrawTextWithEffect(Canvas, FCaption, Rect(r.Left, r.Top + 1, r.Right, r.Bottom + 3), flags,
                                    teCloud, ColorToRGB(FCapCloudColor), ColorToRGB(font.Color()),
                                    FCapCloudOpaque);
    } else {
        FDevice->DrawTextAligned(Canvas, FCaption, r, flags);
    }
    Canvas.SetBkMode(OPAQUE);
}

void TCustomZorGroupBox::DrawPicture(TCanvas &Canvas, Integer X, Integer Y)
{
    const bool enabled = isEnabled();
    if (IconHandle) {
        if (!enabled) {
            DrawIconDisabled(Canvas, X, Y, IconHandle, IconWidth, IconHeight);
            return;
        }
        if (FMirrorDown != GroupBoxNoMirror)
            DrawIconReflection(IconHandle, Canvas, X, Y + IconHeight - FMirrorDown, IconWidth, IconHeight);
        if (FShadow != 0)
            DrawIconWithShadow(IconHandle, Canvas, X, Y, IconWidth, IconHeight, FShadow, FShadow, 64);
        else
            DrawIconEx(Canvas.Image(), X, Y, IconHandle, IconWidth, IconHeight);
    } else if (FBitmap && FBitmap->Width() > 0) {
        if (!enabled) {
            DrawBitmapTinted(Canvas, X, Y, *FBitmap, -1, 0, true, FCapColor1, false);
            return;
        }
        if (FMirrorDown != GroupBoxNoMirror)
            DrawBitmapMirrorDown(*FBitmap, Canvas, X, Y + FBitmap->Height() - FMirrorDown);
        DrawBitmapWithShadow(*FBitmap, Canvas, X, Y, FShadow, FShadow, FShadowBelow);
    }
}

void TCustomZorGroupBox::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    Paint();
    QPainter(this).drawImage(0, 0, BackBmp->Image());
    if (!OnPaint)
        BackBmp.reset();
}

// ---- Accelerator ----

void TCustomZorGroupBox::UpdateAccelShortcut()
{
    GrabAccelShortcut(this, FAccelShortcutId, FCaption, true);
}

bool TCustomZorGroupBox::DialogChar(QChar Key)
{
    if (!IsAccelKey(Key, FCaption) || !IsControlUsable(this, false))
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
    if (IsAccelShortcutEvent(Event, FAccelShortcutId)) {
        DialogChar(GetAccelChar(FCaption));
        return true;
    }
    return QWidget::event(Event);
}

// ---- Mouse and state events ----

void TCustomZorGroupBox::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    CMMouseEnter();
}

void TCustomZorGroupBox::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    CMMouseLeave();
}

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
    if (OnMouseMove)
        OnMouseMove(this, MouseShiftState(*Event), pos.x(), pos.y());
    Event->accept();
}

void TCustomZorGroupBox::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(Event);
}
