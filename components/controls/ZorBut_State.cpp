// The button's state machine: surface states per part, hot blending, the mouse-leave watch, mouse and
// keyboard input and the enabled state.
#include "ZorBut.h"

#include "WinKeys.h"
#include "WinTime.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Url.h"

#include <algorithm>

namespace {

constexpr TShiftState ShiftKeys = ssShift | ssCtrl | ssAlt;

bool PtInRect(const TRect &R, const TPoint &P) { return R.toQRect().contains(P.toQPoint()); }

} // namespace

TZorBut::TZorBut(QWidget *AOwner)
    : QWidget(AOwner), FTimers(new TWindowTimers(this, [this](int id) { WMTimer(id); }))
{
    // The paint covers every pixel; moves without a button tell which part the mouse is over.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TZorBut::~TZorBut()
{
    if (IsDestroyIcon && IconHandle != 0)
        DestroyIcon(IconHandle);
}

void TZorBut::SetZorButAllDescs(TBitmap **pBmpPattern, TColor *ipParentColor, TPButtonColorsRec pSurfaceColors,
                                TPBordersFormRec pBrdForm, TTriangleZone iTrZone, TPButtonTrianglePos pTrPos,
                                TPButtonColorsRec pTrSurfaceColors, TPBordersFormRec pTrBrdForm,
                                TPTriangleColors pTrColors, TButtonTextDesc iTxtMainPartDesc,
                                TButtonTextDesc iTxtTrPartDesc, TPButtonTextStates pTxtMainPartStates,
                                TPButtonTextStates pTxtTrPartStates, TPButtonGlassSizes pGSizes,
                                TPButtonFrameForm ipFrameForm, TPButtonFrameGlassHeights pFrameGlassSizes,
                                TPBlendSpeed ipBlendSpeed)
{
    PParentPattern = pBmpPattern;
    PParentColor = ipParentColor;
    Surf.PColorsDescs = pSurfaceColors;
    PBrdFormDescs = pBrdForm;
    Surf.TriangleZone = iTrZone;
    PTrianglePos = pTrPos;
    Surf.PTriangleZoneColors = pTrSurfaceColors;
    PTriangleBrdFormDescs = pTrBrdForm;
    PTriangleColors = pTrColors;
    TextMainPartDesc = iTxtMainPartDesc;
    TextTrPartDesc = iTxtTrPartDesc;
    PTextMainPartStates = pTxtMainPartStates;
    PTextTrPartStates = pTxtTrPartStates;
    Surf.PGlassSizes = pGSizes;
    Surf.PFrameForm = ipFrameForm;
    Surf.PFrameGlassHeights = pFrameGlassSizes;
    PBlendSpeed = ipBlendSpeed;
}

// ---- Properties ----

void TZorBut::SetDown(bool Value)
{
    if (Value != FDown) {
        FDown = Value;
        update();
    }
}

void TZorBut::SetEnabledPartMain(bool Value)
{
    if (Value != FEnabledPartMain) {
        FEnabledPartMain = Value;
        update();
    }
}

void TZorBut::SetEnabledPartTriangle(bool Value)
{
    if (Value != FEnabledPartTriangle) {
        FEnabledPartTriangle = Value;
        update();
    }
}

void TZorBut::SetCaption(const QString &Value)
{
    if (Value != FCaption) {
        FCaption = Value;
        UpdateAccelShortcut();
        update();
    }
}

void TZorBut::SetCaptionTr(const QString &Value)
{
    if (Value != FCaptionTr) {
        FCaptionTr = Value;
        update();
    }
}

void TZorBut::SetFont(const TFont &Value)
{
    FFont = Value;
    update();
}

void TZorBut::SetImageList(TCustomImageList *Value)
{
    FImageList = Value;
    update();
}

void TZorBut::SetImageIndex(Integer Value)
{
    FImageIndex = Value;
    update();
}

void TZorBut::SetEnabled(bool Value)
{
    if (Value == FMyEnabled)
        return;
    FMyEnabled = Value;
    if (Value) {
        setEnabled(true);
        if (IsMouseOverControl(this, true) && !FMouseInControl)
            CMMouseEnter();
    } else {
        FMainPartDrawState = FTrianglePartDrawState = dssSimple;
        FMainPartDrawState_BeforeLeave = FTrianglePartDrawState_BeforeLeave = dssSimple;
        FIsMouseDown = false;
        // A disabled plain button keeps its window, so that its hint still shows.
        if (FCanFocusing || !FShowHint)
            setEnabled(false);
    }
    update();
}

void TZorBut::SetMouseInControl_Directly(bool Value)
{
    if (Value == FMouseInControl_Directly)
        return;
    FMouseInControl_Directly = Value;
    CheckMouseLeave();
    repaint();
}

void TZorBut::SetCanFocusing(bool Value)
{
    FCanFocusing = Value;
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
    UpdateAccelShortcut();
}

void TZorBut::UpdateAccelShortcut()
{
    GrabAccelShortcut(this, FAccelShortcutId, FCaption, FCanFocusing);
}

void TZorBut::SetShine(const TOneShine *Shine)
{
    if (Shine) {
        CurShine = *Shine;
        PCurShine = &CurShine;
    } else if (PCurShine) {
        PCurShine = nullptr;
    } else {
        return;
    }
    repaint();
}

// ---- Parts and surface states ----

void TZorBut::GetPartRects(TRect &MainR, TRect &TriangleR, bool WithMargins) const
{
    const Integer left = WithMargins ? Margs.Left : 0;
    const Integer top = WithMargins ? Margs.Top : 0;
    const Integer w = width() - (WithMargins ? Margs.Right : 0);
    const Integer h = height() - (WithMargins ? Margs.Bottom : 0);
    const TTriangleZone &zone = Surf.TriangleZone;
    if (zone.ZoneSize <= 0) {
        MainR = Rect(left, top, w, h);
    } else if (zone.IsWholeButtonTriangle) {
        MainR = Rect(0, 0, 0, 0);
        TriangleR = Rect(left, top, w, h);
    } else if (zone.IsTriangleZoneInRight) {
        MainR = Rect(left, top, w - zone.ZoneSize, h);
        TriangleR = Rect(w - zone.ZoneSize, top, w, h);
    } else {
        MainR = Rect(left, top, w, h - zone.ZoneSize);
        TriangleR = Rect(left, h - zone.ZoneSize, w, h);
    }
}

bool TZorBut::PartExists(bool IsMainPart) const
{
    if (!IsMainPart)
        return Surf.TriangleZone.ZoneSize >= 1;
    return Surf.PColorsDescs && PBrdFormDescs && !IsWholeButtonTriangle();
}

bool TZorBut::IsPartEnabled(bool IsMainPart) const
{
    return FMyEnabled && (IsMainPart ? FEnabledPartMain : FEnabledPartTriangle);
}

TDrawSurfaceState TZorBut::GetDrawSurfaceState(bool iIsMainPart) const
{
    const bool hot = FMouseInControl || FDownListExist || FMouseInControl_Directly;
    if (!IsPartEnabled(iIsMainPart))
        return hot ? dssDisabledHot : dssDisabled;
    const bool mouseOverThis = FIsMouseOnMainPart == iIsMainPart;
    if (FIsMouseDown && hot && mouseOverThis && FIsMouseDownOnMainPart == iIsMainPart)
        return dssUnderClick;
    if (iIsMainPart && FDown) {
        if (!hot)
            return dssDown;
        return FIsMouseOnMainPart ? dssHotDown : dssHotDownPas;
    }
    if (!hot)
        return dssSimple;
    if (FMouseInControl && mouseOverThis && !FIsMouseDown)
        return dssHot;
    return dssHotPas;
}

bool TZorBut::IsButNowDown(bool iIsMainPart) const
{
    switch (GetDrawSurfaceState(iIsMainPart)) {
    case dssDown:
    case dssHotDown:
    case dssHotDownPas:
    case dssUnderClick: return true;
    default: return false;
    }
}

bool TZorBut::GetIsMouse_OverTrianglePartOfButton(const TPoint &iLocalPoint) const
{
    if (IsWholeButtonTriangle())
        return PtInRect(Rect(0, 0, width(), height()), iLocalPoint);
    if (Surf.TriangleZone.ZoneSize < 1)
        return false;
    TRect mainR, triR;
    GetPartRects(mainR, triR, false);
    return PtInRect(triR, iLocalPoint);
}

void TZorBut::DropList(bool) {}

// ---- Hot blending and the mouse-leave watch ----

void TZorBut::CMMouseEnter()
{
    if (FMouseInControl)
        return;
    FMouseInControl = true;
    TPoint cursor;
    GetMousePos(cursor);
    const QPoint local = mapFromGlobal(cursor.toQPoint());
    FIsMouseOnMainPart = !GetIsMouse_OverTrianglePartOfButton(Point(local.x(), local.y()));
    if (FMyEnabled) {
        FDrawState = dsMouseEnter;
        StartBlend(0, +1);
        update();
    }
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TZorBut::CMMouseLeave()
{
    FTimers->KillTimer(ButLeaveWatchTimer);
    FIsMouseOnMainPart_BeforeLeave = FIsMouseOnMainPart;
    FMainPartDrawState_BeforeLeave = FMainPartDrawState;
    FTrianglePartDrawState_BeforeLeave = FTrianglePartDrawState;
    if (!FMouseInControl)
        return;
    FMouseInControl = false;
    FDrawState = dsMouseLeave;
    if (FMyEnabled)
        StartBlend(FSaveTimerBlendPercent_ForEnterLeave, -1);
    else
        FTimerBlendPercent = 0;
    update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Direction +1 fades in, -1 fades out.
void TZorBut::StartBlend(Integer Percent, Integer Direction)
{
    FTimers->KillTimer(ButBlendTimer);
    FTimerBlendPercent = Percent;
    if (FDrawState == dsMouseEnter)
        FSaveTimerBlendPercent_ForEnterLeave = Percent;
    if (IsImmediatelyShowHot) {
        FTimerBlendStep = 100 * Direction;
        BlendTick();
        return;
    }
    FTimerBlendStep = (PBlendSpeed ? PBlendSpeed->Step : ButDefaultBlendStep) * Direction;
    FTimers->SetTimer(ButBlendTimer,
                      std::max(PBlendSpeed ? PBlendSpeed->Pause : ButDefaultBlendPause, ButMinTimerPause));
}

void TZorBut::BlendTick()
{
    const Integer step = FTimerBlendStep;
    if (step >= 0) {
        FTimerBlendPercent += step;
    } else {
        // A fade-out that starts between steps first snaps down onto the step grid.
        const Integer s = -step;
        FTimerBlendPercent = FTimerBlendPercent % s == 0 ? FTimerBlendPercent - s : FTimerBlendPercent / s * s;
    }
    // A zero step would never arrive anywhere.
    if (step == 0 || FTimerBlendPercent <= 0 || FTimerBlendPercent >= 100) {
        FTimers->KillTimer(ButBlendTimer);
        FTimerBlendPercent = std::clamp(FTimerBlendPercent, 0, 100);
    }
    if (FDrawState == dsMouseEnter)
        FSaveTimerBlendPercent_ForEnterLeave = FTimerBlendPercent;
    update();
    CheckMouseLeave();
    if (FMouseInControl)
        FTimers->SetTimer(ButLeaveWatchTimer, ButLeaveWatchInterval);
}

void TZorBut::CheckMouseLeave()
{
    if (FMouseInControl && !IsMouseOverControl(this, true))
        CMMouseLeave();
}

void TZorBut::WMTimer(int TimerId)
{
    if (TimerId == ButBlendTimer) {
        BlendTick();
    } else if (TimerId == ButLeaveWatchTimer) {
        FTimers->KillTimer(ButLeaveWatchTimer);
        CheckMouseLeave();
        if (FMouseInControl)
            FTimers->SetTimer(ButLeaveWatchTimer, ButLeaveWatchInterval);
    }
}

// ---- Mouse ----

void TZorBut::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    WhenPressDown_DownListExisted = FDownListExist || DWORD(GetTickCount() - FTimeClose) <= ButPressAfterCloseMs;
    FIsMouseDownOnMainPart = !GetIsMouse_OverTrianglePartOfButton(Point(X, Y));
    IsSkipMouseDown = false;
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
    if (IsSkipMouseDown || Button != mbLeft || !FMyEnabled)
        return;
    FIsMouseDown = true;
    update();
    if (FIsMouseDownOnMainPart || !IsPartEnabled(false))
        return;
    if (!WhenPressDown_DownListExisted) {
        repaint();
        DropList(false);
    } else {
        DropPartPressedWithListOpen();
    }
}

void TZorBut::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (!FMouseInControl && !FIsMouseDown && IsMouseOverControl(this, true))
        CMMouseEnter();
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    if (!PtInRect(Rect(0, 0, width(), height()), Point(X, Y)))
        return;
    const QWidget *capture = QWidget::mouseGrabber();
    if (FIsMouseDown && capture && capture != this)
        FIsMouseDown = false;
    const bool onMain = !GetIsMouse_OverTrianglePartOfButton(Point(X, Y));
    if (onMain != FIsMouseOnMainPart) {
        FIsMouseOnMainPart = onMain;
        if (FMyEnabled)
            update();
    }
}

void TZorBut::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool inside = false;
    if (Button == mbLeft) {
        inside = FIsMouseDown && PtInRect(Rect(0, 0, width(), height()), Point(X, Y));
        FIsMouseDown = false;
        update();
    }
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (inside)
        Click();
}

void TZorBut::Click()
{
    const bool valid = FIsMouseDownOnMainPart && FIsMouseOnMainPart && IsPartEnabled(true) && !IsWholeButtonTriangle();
    if (!valid)
        return;
    if (FAllowDown)
        SetDown(!FDown);
    if (OnClick)
        OnClick(this);
}

void TZorBut::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

// ---- Keyboard ----

bool TZorBut::CanTakeFocus() const { return FCanFocusing && FMyEnabled && isVisible() && isEnabled(); }

Integer TZorBut::KeyboardClick()
{
    // A press never made by the mouse: the click is raised here, not through Click's mouse checks.
    if (!FIsFocusOnMainPart) {
        if (!PartExists(false) || !IsPartEnabled(false))
            return 0;
        DropList(false);
        return 1;
    }
    if (!IsPartEnabled(true))
        return 0;
    if (FAllowDown)
        SetDown(!FDown);
    if (!OnClick)
        return 0;
    OnClick(this);
    return 1;
}

bool TZorBut::DialogKey(Integer Key, TShiftState Shift)
{
    if ((Key != VK_RETURN && Key != VK_SPACE) || (Shift & ShiftKeys) || !hasFocus() || !CanTakeFocus())
        return false;
    if (Key == VK_RETURN && FDown && isSkipProcEnter_WhenDownState)
        return false;
    return KeyboardClick() != 0;
}

bool TZorBut::DialogChar(QChar Key, TShiftState Shift)
{
    if (OnGetCaption) {
        QString caption = FCaption;
        OnGetCaption(this, caption);
        SetCaption(caption);
    }
    if (!CanTakeFocus())
        return false;
    const bool space = Key == u' ' && !(Shift & ShiftKeys) && hasFocus();
    if (!space && !IsAccelKey(Key, FCaption))
        return false;
    return KeyboardClick() != 0;
}

bool TZorBut::KeyDown(Integer Key, TShiftState Shift)
{
    if (OnScrollAsCombo) {
        int8_t scroll = 0;
        switch (Key) {
        case VK_PRIOR: scroll = -2; break;
        case VK_NEXT: scroll = 2; break;
        case VK_END: scroll = 3; break;
        case VK_HOME: scroll = -3; break;
        case VK_UP: scroll = (Shift & ShiftKeys) ? 0 : -1; break;
        case VK_DOWN: scroll = (Shift & ShiftKeys) ? 0 : 1; break;
        default: break;
        }
        if (scroll != 0) {
            OnScrollAsCombo(this, scroll);
            return true;
        }
    }
    if (!PartExists(true) || !PartExists(false))
        return false;
    bool toMain;
    if (Key == VK_LEFT || Key == VK_UP)
        toMain = true;
    else if (Key == VK_RIGHT || Key == VK_DOWN)
        toMain = false;
    else
        return false;
    if (FIsFocusOnMainPart == toMain)
        return false;
    FIsFocusOnMainPart = toMain;
    update();
    return true;
}
