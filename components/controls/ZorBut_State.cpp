// The button's state machine: surface states per part, hot blending, the mouse-leave watch, mouse and
// keyboard input and the enabled state. Every call-out to the host may free the button, so each one is
// followed by a check before the button is touched again.
#include "ZorBut.h"

#include "WinKeys.h"
#include "WinTime.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Url.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr TShiftState ShiftKeys = ssShift | ssCtrl | ssAlt;

bool PtInRect(const TRect &R, const TPoint &P) { return R.toQRect().contains(P.toQPoint()); }

} // namespace

// ---- State and geometry without a widget ----

bool ZorButPartEnabled(const TZorButState &S, bool IsMainPart)
{
    // A part counts as enabled only while the whole button is too. With FMyEnabled false, both
    // parts are disabled whatever their own flags say.
    return S.FMyEnabled && (IsMainPart ? S.FEnabledPartMain : S.FEnabledPartTriangle);
}

// The checks run in priority order: disabled, under click, down (main part only), plain, then hot
// or hot-passive. Example: the mouse is inside and over the triangle, nothing is pressed and FDown
// is false. The main part gives dssHotPas and the triangle gives dssHot.
TDrawSurfaceState ZorButSurfaceState(const TZorButState &S, bool IsMainPart)
{
    // An open drop list or the direct flag keeps the button hot after the mouse has gone.
    const bool hot = S.FMouseInControl || S.FDownListExist || S.FMouseInControl_Directly;
    if (!ZorButPartEnabled(S, IsMainPart))
        return hot ? dssDisabledHot : dssDisabled;
    const bool mouseOverThis = S.FIsMouseOnMainPart == IsMainPart;
    // The under-click look needs the press to have started on this part and the mouse to be over
    // it still. Dragging to the other part drops it to a hot-passive look.
    if (S.FIsMouseDown && hot && mouseOverThis && S.FIsMouseDownOnMainPart == IsMainPart)
        return dssUnderClick;
    if (IsMainPart && S.FDown) {
        if (!hot)
            return dssDown;
        // A down, hot main part shows dssHotDown while the mouse is over it, and dssHotDownPas
        // while the mouse is over the triangle.
        return S.FIsMouseOnMainPart ? dssHotDown : dssHotDownPas;
    }
    if (!hot)
        return dssSimple;
    // dssHot needs the real mouse inside and no button held. Hot from a list or the direct flag
    // only gives the passive look.
    if (S.FMouseInControl && mouseOverThis && !S.FIsMouseDown)
        return dssHot;
    return dssHotPas;
}

bool IsPressedLook(TDrawSurfaceState State)
{
    // These four states are drawn as pressed.
    return State == dssDown || State == dssHotDown || State == dssHotDownPas || State == dssUnderClick;
}

// Returns true once the blend reaches 0 or 100. Example, fade-in with step 20 from 90: 110 arrives
// and is clamped to 100. Fade-out with step -20 from 55: 55 is off the grid and snaps to 40, where
// 100 would go to 80.
bool ZorButBlendTick(TZorButState &S)
{
    const Integer step = S.FTimerBlendStep;
    if (step >= 0) {
        S.FTimerBlendPercent += step;
    } else {
        // A fade-out that starts between steps first snaps down onto the step grid.
        const Integer s = -step;
        S.FTimerBlendPercent = S.FTimerBlendPercent % s == 0 ? S.FTimerBlendPercent - s : S.FTimerBlendPercent / s * s;
    }
    // A zero step would never arrive anywhere.
    const bool arrived = step == 0 || S.FTimerBlendPercent <= 0 || S.FTimerBlendPercent >= 100;
    S.FTimerBlendPercent = std::clamp(S.FTimerBlendPercent, 0, 100);
    // The percent reached during a fade-in is kept so that a leave fades out from that point.
    if (S.FDrawState == TZorButState::dsMouseEnter)
        S.FSaveTimerBlendPercent_ForEnterLeave = S.FTimerBlendPercent;
    return arrived;
}

bool IsWholeButtonTriangle(const TZorButLook &L)
{
    // The whole-button flag counts only while the triangle zone has a size.
    return L.Surf.TriangleZone.ZoneSize > 0 && L.Surf.TriangleZone.IsWholeButtonTriangle;
}

// Rect takes left, top, right and bottom, so w and h are the right and bottom edges. Example: W
// 100, ZoneSize 16 on the right, no margins gives main 0..84 and triangle 84..100. With no zone,
// TriangleR is left as passed in.
void ZorButPartRects(const TZorButLook &L, Integer W, Integer H, TRect &MainR, TRect &TriangleR, bool WithMargins)
{
    const Integer left = WithMargins ? L.Margs.Left : 0;
    const Integer top = WithMargins ? L.Margs.Top : 0;
    const Integer w = W - (WithMargins ? L.Margs.Right : 0);
    const Integer h = H - (WithMargins ? L.Margs.Bottom : 0);
    const TTriangleZone &zone = L.Surf.TriangleZone;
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

bool ZorButPartExists(const TZorButLook &L, bool IsMainPart)
{
    if (!IsMainPart)
        return L.Surf.TriangleZone.ZoneSize >= 1;
    // The main part exists only with colour and border descriptions set and a button that is not
    // all triangle. The triangle part needs a zone of at least 1.
    return L.Surf.PColorsDescs && L.PBrdFormDescs && !IsWholeButtonTriangle(L);
}

bool ZorButOverTrianglePart(const TZorButLook &L, Integer W, Integer H, const TPoint &P)
{
    if (IsWholeButtonTriangle(L))
        return PtInRect(Rect(0, 0, W, H), P);
    if (L.Surf.TriangleZone.ZoneSize < 1)
        return false;
    TRect mainR, triR;
    // Without margins the hit zone reaches the widget's edges, not just the painted area inside
    // the margins.
    ZorButPartRects(L, W, H, mainR, triR, false);
    return PtInRect(triR, P);
}

// ---- The widget ----

TZorBut::TZorBut(QWidget *AOwner) : QWidget(AOwner)
{
    // Moves without a button tell which part the mouse is over. The paint covers every pixel, yet the button is
    // not marked opaque: Qt takes every opaque child out of its parent's paint region one by one, which costs
    // with the square of the children a ribbon of many tools has.
    setMouseTracking(true);
    // The button takes focus only after SetCanFocusing(true) turns on StrongFocus.
    setFocusPolicy(Qt::NoFocus);
}

// The timer object is made on the first timer start. Each timer id it fires goes to WMTimer.
TWindowTimers &TZorBut::OwnTimers() const
{
    if (!FTimers) {
        auto *self = const_cast<TZorBut *>(this);
        FTimers = new TWindowTimers(self, [self](int id) { self->WMTimer(id); });
    }
    return *FTimers;
}

void TZorBut::KillTimer(int Id)
{
    // Before any timer was started there is nothing to stop, and no timer object is made for it.
    if (FTimers)
        FTimers->KillTimer(Id);
}

TZorBut::~TZorBut()
{
    // The icon is destroyed only when FIsDestroyIcon marks it as the button's own.
    if (FIsDestroyIcon && FContent.IconHandle != 0)
        DestroyIcon(FContent.IconHandle);
}

// Only the pointers are stored, so the records they point to must outlive the button. Nothing is
// repainted here, unlike SetLook.
void TZorBut::SetZorButAllDescs(TBitmap **pBmpPattern, TColor *ipParentColor, TPButtonColorsRec pSurfaceColors,
                                TPBordersFormRec pBrdForm, TTriangleZone iTrZone, TPButtonTrianglePos pTrPos,
                                TPButtonColorsRec pTrSurfaceColors, TPBordersFormRec pTrBrdForm,
                                TPTriangleColors pTrColors, TButtonTextDesc iTxtMainPartDesc,
                                TButtonTextDesc iTxtTrPartDesc, TPButtonTextStates pTxtMainPartStates,
                                TPButtonTextStates pTxtTrPartStates, TPButtonGlassSizes pGSizes,
                                TPButtonFrameForm ipFrameForm, TPButtonFrameGlassHeights pFrameGlassSizes,
                                TPBlendSpeed ipBlendSpeed)
{
    FLook.PParentPattern = pBmpPattern;
    FLook.PParentColor = ipParentColor;
    FLook.Surf.PColorsDescs = pSurfaceColors;
    FLook.PBrdFormDescs = pBrdForm;
    FLook.Surf.TriangleZone = iTrZone;
    FLook.PTrianglePos = pTrPos;
    FLook.Surf.PTriangleZoneColors = pTrSurfaceColors;
    FLook.PTriangleBrdFormDescs = pTrBrdForm;
    FLook.PTriangleColors = pTrColors;
    FLook.TextMainPartDesc = iTxtMainPartDesc;
    FLook.TextTrPartDesc = iTxtTrPartDesc;
    FLook.PTextMainPartStates = pTxtMainPartStates;
    FLook.PTextTrPartStates = pTxtTrPartStates;
    FLook.Surf.PGlassSizes = pGSizes;
    FLook.Surf.PFrameForm = ipFrameForm;
    FLook.Surf.PFrameGlassHeights = pFrameGlassSizes;
    FLook.PBlendSpeed = ipBlendSpeed;
}

void TZorBut::SetLook(const TZorButLook &Value)
{
    FLook = Value;
    update();
}

void TZorBut::SetContent(const TZorButContent &Value)
{
    // The accelerator is taken again only for a new caption, because GrabAccelShortcut reads the
    // caption.
    const bool captionChanged = Value.FCaption != FContent.FCaption;
    FContent = Value;
    if (captionChanged)
        UpdateAccelShortcut();
    update();
}

// ---- Properties ----

void TZorBut::SetDown(bool Value) { SetAndRepaint(this, FState.FDown, Value); }

void TZorBut::SetEnabledPartMain(bool Value) { SetAndRepaint(this, FState.FEnabledPartMain, Value); }

void TZorBut::SetEnabledPartTriangle(bool Value) { SetAndRepaint(this, FState.FEnabledPartTriangle, Value); }

void TZorBut::SetCaption(const QString &Value)
{
    // SetAndRepaint's result gates the accelerator update, so it runs only for a changed caption.
    if (SetAndRepaint(this, FContent.FCaption, Value))
        UpdateAccelShortcut();
}

void TZorBut::SetCaptionTr(const QString &Value) { SetAndRepaint(this, FContent.FCaptionTr, Value); }

void TZorBut::SetFont(const TFont &Value)
{
    FContent.FFont = Value;
    update();
}

void TZorBut::SetImageList(TCustomImageList *Value)
{
    FContent.FImageList = Value;
    update();
}

void TZorBut::SetImageIndex(Integer Value)
{
    FContent.FImageIndex = Value;
    update();
}

void TZorBut::SetIcon(HICON Icon, Integer Width, Integer Height)
{
    FContent.IconHandle = Icon;
    FContent.IconWidth = Width;
    FContent.IconHeight = Height;
    update();
}

void TZorBut::SetShadow(Integer Value) { SetAndRepaint(this, FContent.FShadow, Value); }

void TZorBut::SetShadowBelow(bool Value) { SetAndRepaint(this, FContent.FShadowBelow, Value); }

void TZorBut::SetIsDrawTriangle(bool Value) { SetAndRepaint(this, FLook.FIsDrawTriangle, Value); }

void TZorBut::SetHint(const QString &Value)
{
    FHint = Value;
    // Both setters rebuild the tooltip, so the hint text and the show flag can be set in either
    // order.
    setToolTip(FShowHint ? FHint : QString());
}

void TZorBut::SetShowHint(bool Value)
{
    FShowHint = Value;
    setToolTip(FShowHint ? FHint : QString());
}

void TZorBut::SetEnabled(bool Value)
{
    // Repeating the current value does nothing.
    if (Value == FState.FMyEnabled)
        return;
    FState.FMyEnabled = Value;
    if (Value) {
        setEnabled(true);
        // When the button is enabled under a resting cursor, no enter event comes, so one is made
        // here. A false CallOut means the button was freed.
        if (IsMouseOverControl(this, true) && !FState.FMouseInControl && !CallOut(this, [this] { CMMouseEnter(); }))
            return;
    } else {
        // Disabling drops the part looks and any press in progress.
        FState.FMainPartDrawState = FState.FTrianglePartDrawState = dssSimple;
        FState.FMainPartDrawState_BeforeLeave = FState.FTrianglePartDrawState_BeforeLeave = dssSimple;
        FState.FIsMouseDown = false;
        // A disabled plain button keeps its window, so that its hint still shows.
        if (FCanFocusing || !FShowHint)
            setEnabled(false);
    }
    update();
}

void TZorBut::SetMouseInControl_Directly(bool Value)
{
    if (Value == FState.FMouseInControl_Directly)
        return;
    FState.FMouseInControl_Directly = Value;
    // A freed button is not repainted.
    if (CallOut(this, [this] { CheckMouseLeave(); }))
        repaint();
}

void TZorBut::SetCanFocusing(bool Value)
{
    FCanFocusing = Value;
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
    UpdateAccelShortcut();
}

void TZorBut::UpdateAccelShortcut() { GrabAccelShortcut(this, FAccelShortcutId, FContent.FCaption, FCanFocusing); }

void TZorBut::SetShine(const TOneShine *Shine)
{
    // The shine is copied into the button's own CurShine, so the caller's record need not live on.
    // With no shine now and none before, nothing is repainted.
    if (Shine) {
        CurShine = *Shine;
        FContent.PCurShine = &CurShine;
    } else if (FContent.PCurShine) {
        FContent.PCurShine = nullptr;
    } else {
        return;
    }
    repaint();
}

// ---- Parts and surface states ----

void TZorBut::GetPartRects(TRect &MainR, TRect &TriangleR, bool WithMargins) const
{
    ZorButPartRects(FLook, width(), height(), MainR, TriangleR, WithMargins);
}

bool TZorBut::PartExists(bool IsMainPart) const { return ZorButPartExists(FLook, IsMainPart); }

bool TZorBut::IsPartEnabled(bool IsMainPart) const { return ZorButPartEnabled(FState, IsMainPart); }

TDrawSurfaceState TZorBut::GetDrawSurfaceState(bool iIsMainPart) const
{
    return ZorButSurfaceState(FState, iIsMainPart);
}

// Pressed means drawn with one of the four pressed looks.
bool TZorBut::IsButNowDown(bool iIsMainPart) const { return IsPressedLook(GetDrawSurfaceState(iIsMainPart)); }

bool TZorBut::GetIsMouse_OverTrianglePartOfButton(const TPoint &iLocalPoint) const
{
    return ZorButOverTrianglePart(FLook, width(), height(), iLocalPoint);
}

void TZorBut::DropList(bool) {}

// The difference of two ticks is taken as a DWORD, so it stays right across a wrap of the tick
// count.
DWORD TZorBut::ButTick() const { return GetTickCount(); }

// ---- Hot blending and the mouse-leave watch ----

void TZorBut::CMMouseEnter()
{
    TPoint cursor;
    GetMousePos(cursor);
    // The cursor is read globally because this path has no mouse event to take a position from.
    MouseEnter(mapFromGlobal(cursor.toQPoint()));
}

void TZorBut::MouseEnter(const QPoint &Local)
{
    // A repeated enter is ignored, so a running fade is not restarted.
    if (FState.FMouseInControl)
        return;
    FState.FMouseInControl = true;
    FState.FIsMouseOnMainPart = !GetIsMouse_OverTrianglePartOfButton(Point(Local.x(), Local.y()));
    // A disabled button notes the mouse but neither fades nor repaints. OnMouseEnter is raised
    // either way.
    if (FState.FMyEnabled) {
        FState.FDrawState = dsMouseEnter;
        StartBlend(0, +1);
        update();
    }
    CallOut(this, OnMouseEnter, this);
}

void TZorBut::CMMouseLeave()
{
    KillTimer(ButLeaveWatchTimer);
    // The before-leave snapshot is taken even when the mouse was not marked as inside.
    FState.FIsMouseOnMainPart_BeforeLeave = FState.FIsMouseOnMainPart;
    FState.FMainPartDrawState_BeforeLeave = FState.FMainPartDrawState;
    FState.FTrianglePartDrawState_BeforeLeave = FState.FTrianglePartDrawState;
    if (!FState.FMouseInControl)
        return;
    FState.FMouseInControl = false;
    FState.FDrawState = dsMouseLeave;
    // A fade-out starts from the percent the fade-in had reached. A disabled button drops straight
    // to 0.
    if (FState.FMyEnabled)
        StartBlend(FState.FSaveTimerBlendPercent_ForEnterLeave, -1);
    else
        FState.FTimerBlendPercent = 0;
    update();
    CallOut(this, OnMouseLeave, this);
}

// Direction +1 fades in, -1 fades out.
void TZorBut::StartBlend(Integer Percent, Integer Direction)
{
    KillTimer(ButBlendTimer);
    FState.FTimerBlendPercent = Percent;
    if (FState.FDrawState == dsMouseEnter)
        FState.FSaveTimerBlendPercent_ForEnterLeave = Percent;
    // Immediate mode runs one tick of ±100 at once: from 0, a step of +100 reaches 100 and
    // arrives.
    if (FLook.IsImmediatelyShowHot) {
        FState.FTimerBlendStep = 100 * Direction;
        BlendTick();
        return;
    }
    const TBlendSpeed *speed = FLook.PBlendSpeed;
    FState.FTimerBlendStep = (speed ? speed->Step : ButDefaultBlendStep) * Direction;
    // The pause is never below ButMinTimerPause, whatever the blend speed gives.
    OwnTimers().SetTimer(ButBlendTimer, std::max(speed ? speed->Pause : ButDefaultBlendPause, ButMinTimerPause));
}

bool TZorBut::BlendTick()
{
    // The blend timer stops when the blend arrives. The tick still repaints and checks for a
    // leave.
    if (ZorButBlendTick(FState))
        KillTimer(ButBlendTimer);
    update();
    if (!CallOut(this, [this] { CheckMouseLeave(); }))
        return false;
    // While the mouse stays inside, the leave watch is armed again, so a leave that Qt never
    // reports is still noticed.
    if (FState.FMouseInControl)
        OwnTimers().SetTimer(ButLeaveWatchTimer, ButLeaveWatchInterval);
    return true;
}

void TZorBut::CheckMouseLeave()
{
    // A leave is made only while the button thinks the mouse is inside and the cursor is no longer
    // over it.
    if (FState.FMouseInControl && !IsMouseOverControl(this, true))
        CMMouseLeave();
}

void TZorBut::WMTimer(int TimerId)
{
    if (TimerId == ButBlendTimer) {
        BlendTick();
    } else if (TimerId == ButLeaveWatchTimer) {
        // The watch fires once and is armed again only if the button survived and the mouse is
        // still inside.
        KillTimer(ButLeaveWatchTimer);
        if (CallOut(this, [this] { CheckMouseLeave(); }) && FState.FMouseInControl)
            OwnTimers().SetTimer(ButLeaveWatchTimer, ButLeaveWatchInterval);
    }
}

// ---- Mouse ----

void TZorBut::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // A close time of 0: the list never closed.
    FState.WhenPressDown_DownListExisted =
        FState.FDownListExist ||
        (FState.FTimeClose != 0 && DWORD(ButTick() - FState.FTimeClose) <= ButPressAfterCloseMs);
    // The press counts as made with the list open if the list is open now or closed within
    // ButPressAfterCloseMs. Example with a 200 ms window: a close at tick 1000 and a press at 1150
    // count as open. The part is taken from the press point.
    FState.FIsMouseDownOnMainPart = !GetIsMouse_OverTrianglePartOfButton(Point(X, Y));
    // The flag is cleared before OnMouseDown so the handler can set it to cancel the press.
    FState.IsSkipMouseDown = false;
    if (!CallOut(this, OnMouseDown, this, Button, Shift, X, Y))
        return;
    // Only a left press on an enabled button that no handler cancelled goes on to press.
    if (FState.IsSkipMouseDown || Button != mbLeft || !FState.FMyEnabled)
        return;
    FState.FIsMouseDown = true;
    update();
    // A main-part press ends here and becomes a click on release. So does a press on a disabled
    // triangle.
    if (FState.FIsMouseDownOnMainPart || !IsPartEnabled(false))
        return;
    if (!FState.WhenPressDown_DownListExisted) {
        // repaint paints at once, so the triangle's pressed look is on screen before DropList
        // runs.
        repaint();
        DropList(false);
    } else {
        DropPartPressedWithListOpen();
    }
}

void TZorBut::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // An enter that Qt did not report is made here, but not while a button is held.
    if (!FState.FMouseInControl && !FState.FIsMouseDown && IsMouseOverControl(this, true) &&
        !CallOut(this, [this] { CMMouseEnter(); }))
        return;
    if (!CallOut(this, OnMouseMove, this, Shift, X, Y))
        return;
    // Moves outside the button, possible while it holds the mouse, change nothing about the parts.
    if (!PtInRect(Rect(0, 0, width(), height()), Point(X, Y)))
        return;
    const QWidget *capture = QWidget::mouseGrabber();
    // Another widget holding the mouse cancels this button's press.
    if (FState.FIsMouseDown && capture && capture != this)
        FState.FIsMouseDown = false;
    const bool onMain = !GetIsMouse_OverTrianglePartOfButton(Point(X, Y));
    if (onMain != FState.FIsMouseOnMainPart) {
        FState.FIsMouseOnMainPart = onMain;
        if (FState.FMyEnabled)
            update();
    }
}

void TZorBut::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    bool inside = false;
    if (Button == mbLeft) {
        // Only a left press that started here and ends inside the button leads to a click. The
        // press flag is cleared either way.
        inside = FState.FIsMouseDown && PtInRect(Rect(0, 0, width(), height()), Point(X, Y));
        FState.FIsMouseDown = false;
        update();
    }
    // The click runs only if the button survived OnMouseUp.
    if (CallOut(this, OnMouseUp, this, Button, Shift, X, Y) && inside)
        Click();
}

void TZorBut::Click()
{
    // Both the press and the release must be on the main part, the main part enabled and the
    // button not all triangle.
    const bool valid =
        FState.FIsMouseDownOnMainPart && FState.FIsMouseOnMainPart && IsPartEnabled(true) && !IsWholeButtonTriangle();
    if (!valid)
        return;
    // The down state toggles before OnClick, so the handler sees the new state.
    if (FAllowDown)
        SetDown(!FState.FDown);
    CallOut(this, OnClick, this);
}

void TZorBut::DblClick() { CallOut(this, OnDblClick, this); }

// ---- Keyboard ----

bool TZorBut::CanTakeFocus() const { return FCanFocusing && FState.FMyEnabled && isVisible() && isEnabled(); }

// Returns 1 when the key did something and 0 to let it go on.
Integer TZorBut::KeyboardClick()
{
    // A press never made by the mouse: the click is raised here, not through Click's mouse checks.
    if (!FState.FIsFocusOnMainPart) {
        if (!PartExists(false) || !IsPartEnabled(false))
            return 0;
        DropList(false);
        return 1;
    }
    if (!IsPartEnabled(true))
        return 0;
    if (FAllowDown)
        SetDown(!FState.FDown);
    // Without OnClick the down state still toggles but 0 is returned, so the key goes on.
    if (!OnClick)
        return 0;
    CallOut(this, OnClick, this);
    return 1;
}

bool TZorBut::DialogKey(Integer Key, TShiftState Shift)
{
    // Only Enter or Space with no Shift, Ctrl or Alt, on a focused button that can take focus, is
    // handled here.
    if ((Key != VK_RETURN && Key != VK_SPACE) || (Shift & ShiftKeys) || !hasFocus() || !CanTakeFocus())
        return false;
    // With isSkipProcEnter_WhenDownState set, Enter on a down button is left to others.
    if (Key == VK_RETURN && FState.FDown && isSkipProcEnter_WhenDownState)
        return false;
    return KeyboardClick() != 0;
}

bool TZorBut::DialogChar(char32_t Key, TShiftState Shift)
{
    // OnGetCaption may refresh the caption before the accelerator is matched. A freed button
    // reports the key as taken.
    if (OnGetCaption) {
        QString caption = FContent.FCaption;
        if (!CallOut(this, OnGetCaption, this, caption))
            return true;
        SetCaption(caption);
    }
    if (!CanTakeFocus())
        return false;
    // Space counts only on the focused button with no modifiers. Otherwise the key must be the
    // caption's accelerator.
    const bool space = Key == u' ' && !(Shift & ShiftKeys) && hasFocus();
    if (!space && !IsAccelKey(Key, FContent.FCaption))
        return false;
    return KeyboardClick() != 0;
}

bool TZorBut::KeyDown(Integer Key, TShiftState Shift)
{
    if (OnScrollAsCombo) {
        int8_t scroll = 0;
        switch (Key) {
        case VK_PRIOR:
            // Scroll codes: ±1 for a line (Up and Down), ±2 for a page, ±3 for Home and End. Up
            // and Down with a modifier give 0 and fall through to part switching.
            scroll = -2;
            break;
        case VK_NEXT:
            scroll = 2;
            break;
        case VK_END:
            scroll = 3;
            break;
        case VK_HOME:
            scroll = -3;
            break;
        case VK_UP:
            scroll = (Shift & ShiftKeys) ? 0 : -1;
            break;
        case VK_DOWN:
            scroll = (Shift & ShiftKeys) ? 0 : 1;
            break;
        default:
            break;
        }
        if (scroll != 0) {
            CallOut(this, OnScrollAsCombo, this, scroll);
            // A scroll key is taken even if the handler freed the button.
            return true;
        }
    }
    // Moving the focus between parts needs both parts to exist.
    if (!PartExists(true) || !PartExists(false))
        return false;
    bool toMain;
    if (Key == VK_LEFT || Key == VK_UP)
        toMain = true;
    else if (Key == VK_RIGHT || Key == VK_DOWN)
        toMain = false;
    else
        return false;
    // Left and Up go to the main part, Right and Down to the triangle. A key toward the part that
    // already has focus is not taken.
    if (FState.FIsFocusOnMainPart == toMain)
        return false;
    FState.FIsFocusOnMainPart = toMain;
    update();
    return true;
}
