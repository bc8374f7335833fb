/*
 * Paints a panel widget and drives its hover effect. PaintZorPanel draws bevels, a plain or
 * gradient fill, an optional pattern, a caller's drawing and a shine icon into a buffer, and
 * paintEvent copies that buffer inside an optional sunken border. When the mouse enters or leaves,
 * a window timer moves FState.FTimerBlendPercent between 0 and 100, and each paint blends the
 * colours towards their hot colours by that percent. Enter and leave pass through OnHot before the
 * look changes, and a repeating check of the mouse position catches enters and leaves that the
 * events miss. The colour and the font may be taken from a parent panel.
 */
#include "zorPanel.h"

#include "zorUni_LibControls.h"
#include "zorUtilsLib_Colors.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// The alpha channel of the QColor is dropped.
TColor QColorToColor(const QColor &c) { return RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue())); }

// Base blended towards Hot by the blend percent.
TColor HotBlend(const TZorPanelState &S, const TZorPanelLook &L, TColor Base, TColor Hot)
{
    // An unset colour stays unset instead of being blended.
    if (Base == clNone)
        return clNone;
    if (Hot == clNone) {
        if (!L.FHotAuto)
            return Base;
        // With no hot colour but automatic hot tracking, the base is brightened instead: the
        // factor is 1.5 at 100 percent and 1.2 at 40 percent.
        return ChangeColorLuminance(ColorToRGB(Base), 1.0f + float(S.FTimerBlendPercent) * 0.5f / 100.0f);
    }
    // The blend percent is passed as a step out of 100 between the base and the hot colour.
    return GradientStepColor(ColorToRGB(Base), ColorToRGB(Hot), 100, S.FTimerBlendPercent, 50);
}

// The top-left and bottom-right colours of a bevel; C is the background colour of this paint.
void BevelColors(const TZorPanelLook &L, TBevelCut Bevel, TColor C, TColor &TopColor, TColor &BottomColor)
{
    // Without a gradient, both edges come from C. With one, the gradient colour of higher
    // luminance gives the light edge and the other gives the dark edge.
    TColor light = C, dark = C;
    if (L.FGradKind != gkNone) {
        const TColor c1 = ColorToRGB(L.FColor1), c2 = ColorToRGB(L.FColor2);
        const bool firstIsLighter = CalcColorLuminance(c1) > CalcColorLuminance(c2);
        light = firstIsLighter ? c1 : c2;
        dark = firstIsLighter ? c2 : c1;
    }
    const TColor darkened = ChangeColorLumSat(ColorToRGB(dark), -1.3f, -1.5f);
    const TColor lightened = ChangeColorLumSat(ColorToRGB(light), 3.0f, 0.0f);
    // A lowered bevel puts the dark edge at the top-left; every other cut puts the light edge
    // there.
    TopColor = Bevel == bvLowered ? darkened : lightened;
    BottomColor = Bevel == bvLowered ? lightened : darkened;
}

} // namespace

bool PaintZorPanel(TCanvas &Canvas, const TRect &R, const TZorPanelState &State, const TZorPanelLook &Look,
                   const TOneShine *Shine, TColor &CurColor, const TZorPanelPaintHooks &Hooks)
{
    TRect r = R;
    TColor c = Look.FColor, c1 = Look.FColor1, c2 = Look.FColor2;
    // Plain colours are painted when the percent is below 1, or when no blend runs and the mouse
    // is out. For example, a percent left at 100 with dsNone and the mouse outside paints the rest
    // colours.
    const bool atRest = State.FTimerBlendPercent < 1 || (State.FDrawState == dsNone && !State.MouseInControl);
    if (!atRest) {
        c = HotBlend(State, Look, c, Look.FHotColor);
        c1 = HotBlend(State, Look, c1, Look.FHotColor1);
        c2 = HotBlend(State, Look, c2, Look.FHotColor2);
    }
    // Reports the background colour actually painted, with the hot blend included.
    CurColor = c;

    for (TBevelCut bevel : {Look.FBevelOuter, Look.FBevelInner})
        if (bevel != bvNone) {
            TColor top, bottom;
            BevelColors(Look, bevel, c, top, bottom);
            Frame3D(Canvas, r, top, bottom, Look.FBevelWidth);
        }

    if (Look.FGradKind == gkNone) {
        Canvas.Brush.Color = c;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(r);
    } else {
        DrawGradient(Canvas, r, c1, c2, Look.FGradKind, true, Look.FGradDensityPercent);
    }

    // An icon pattern wins over a bitmap pattern. The icon also receives the look colour without
    // any hot blend.
    if (Look.FPatternPlace != ppNone) {
        if (Look.PatternIcon)
            FillPatternIcon(Canvas, r, IconImage(Look.PatternIcon), Look.PatternIconWidth, Look.PatternIconHeight,
                            Look.FPatternPlace, Look.FPatternStyle, Look.FPatternScale, Look.PatternMonoColor,
                            ColorToRGB(Look.FColor));
        else if (Look.FPattern)
            FillPatternBitmap(Canvas, r, *Look.FPattern, Look.FPatternPlace, Look.FPatternStyle, Look.FPatternScale,
                              Look.FPatternMono, Look.PatternMonoColor);
    }

    if (Hooks.Draw) {
        // The guard detects a draw hook that destroyed the sender. The false result then tells the
        // caller not to touch the panel again.
        const QPointer<QObject> sender(Hooks.Sender);
        Hooks.Draw(Canvas);
        if (Hooks.Sender && !sender)
            return false;
    }

    // The shine is placed from R's top-left and drawn last, so it lies above the bevels, the fill,
    // the pattern and the hook's drawing.
    if (Shine)
        DrawIconEx(Canvas.Image(), R.Left + Shine->X, R.Top + Shine->Y, Shine->AIcon, Shine->IcoWidth,
                   Shine->IcoHeight);
    return true;
}

// Every timer of the panel reaches WMTimer with its id.
TZorPanel::TZorPanel(QWidget *AOwner)
    : QWidget(AOwner), FTimers(new TWindowTimers(this, [this](int id) { WMTimer(id); }))
{
    // The paint covers every pixel; the moves tell when the mouse came back from a child.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TZorPanel::~TZorPanel()
{
    // The panel owns the pattern icon and destroys it with itself.
    if (FLook.PatternIcon)
        DestroyIcon(FLook.PatternIcon);
}

void TZorPanel::SetBorderStyle(TBorderStyle Value) { SetAndRepaint(this, FBorderStyle, Value); }

void TZorPanel::SetBevelOuter(TBevelCut Value) { SetAndRepaint(this, FLook.FBevelOuter, Value); }

void TZorPanel::SetBevelInner(TBevelCut Value) { SetAndRepaint(this, FLook.FBevelInner, Value); }

// A width of 0 or below becomes 1.
void TZorPanel::SetBevelWidth(Integer Value) { SetAndRepaint(this, FLook.FBevelWidth, std::max(Value, 1)); }

TColor TZorPanel::Color() const
{
    // A panel uses its own colour unless ParentColor is set and it has a parent. A TZorPanel
    // parent is asked in turn, so a chain of parent-coloured panels ends at the first one with its
    // own colour; any other parent gives its palette's window colour.
    if (!FParentColor || !parentWidget())
        return FLook.FColor;
    if (const auto *parentPanel = dynamic_cast<const TZorPanel *>(parentWidget()))
        return parentPanel->Color();
    return QColorToColor(parentWidget()->palette().color(QPalette::Window));
}

void TZorPanel::SetColor(TColor Value)
{
    // Setting an explicit colour turns parent colour off.
    FParentColor = false;
    SetAndRepaint(this, FLook.FColor, Value);
}

void TZorPanel::SetParentColor(bool Value) { SetAndRepaint(this, FParentColor, Value); }

void TZorPanel::SetGradKind(TGradientKind Value) { SetAndRepaint(this, FLook.FGradKind, Value); }

void TZorPanel::SetColor1(TColor Value) { SetAndRepaint(this, FLook.FColor1, Value); }

void TZorPanel::SetColor2(TColor Value) { SetAndRepaint(this, FLook.FColor2, Value); }

void TZorPanel::SetGradDensityPercent(int8_t Value) { SetAndRepaint(this, FLook.FGradDensityPercent, Value); }

// The bitmap is copied and made transparent, and the caller keeps its own. FLook.FPattern always
// points at the owned copy, or is null when there is none.
void TZorPanel::SetPattern(const TBitmap *Value)
{
    if (!Value) {
        FPattern.reset();
    } else {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(*Value);
        copy->SetTransparent(true);
        FPattern = std::move(copy);
    }
    FLook.FPattern = FPattern.get();
    update();
}

void TZorPanel::SetPatternPlace(TPatternPlace Value)
{
    FLook.FPatternPlace = Value;
    update();
}

void TZorPanel::SetPatternStyle(TPatternStyle Value)
{
    FLook.FPatternStyle = Value;
    update();
}

void TZorPanel::SetPatternScale(Integer Value)
{
    FLook.FPatternScale = Value;
    update();
}

void TZorPanel::SetPatternMono(Integer Value)
{
    FLook.FPatternMono = Value;
    update();
}

// The panel takes ownership of Icon. The previous icon is destroyed unless it is the same handle,
// so setting one icon twice does not destroy it.
void TZorPanel::SetPatternIcon(HICON Icon, Integer Width, Integer Height)
{
    if (FLook.PatternIcon && FLook.PatternIcon != Icon)
        DestroyIcon(FLook.PatternIcon);
    FLook.PatternIcon = Icon;
    FLook.PatternIconWidth = Width;
    FLook.PatternIconHeight = Height;
    update();
}

void TZorPanel::SetPatternMonoColor(TColor Value) { SetAndRepaint(this, FLook.PatternMonoColor, Value); }

// Skips the blend, showing the panel fully hot or fully at rest, and paints at once.
void TZorPanel::SetHotAtOnce(bool Hot)
{
    FState.MouseInControl = Hot;
    FState.FTimerBlendPercent = Hot ? 100 : 0;
    repaint();
}

// The parent font is used only when the parent is a TZorPanel; otherwise the own font applies even
// with ParentFont set.
const TFont &TZorPanel::Font() const
{
    if (FParentFont)
        if (const auto *parentPanel = dynamic_cast<const TZorPanel *>(parentWidget()))
            return parentPanel->Font();
    return FFont;
}

void TZorPanel::SetFont(const TFont &Value)
{
    FParentFont = false;
    FFont = Value;
    update();
}

void TZorPanel::SetParentFont(bool Value) { SetAndRepaint(this, FParentFont, Value); }

TRect TZorPanel::ClientRect() const
{
    // With a single border of b pixels, a 100 x 50 panel has a client area of 100-2b by 50-2b, and
    // neither side goes below 0.
    const Integer border = FBorderStyle == bsSingle ? SingleBorderWidth : 0;
    return Rect(0, 0, std::max(width() - 2 * border, 0), std::max(height() - 2 * border, 0));
}

void TZorPanel::SetOnMouseDown(TMouseEvent Handler) { ::SetOnMouseDown(this, std::move(Handler)); }

// ---- Painting ----

void TZorPanel::Paint()
{
    TCanvas &canvas = Canvas();
    TZorPanelLook look = FLook;
    // A copy of the look carries the resolved colour, so FLook keeps the panel's own colour.
    look.FColor = Color();
    TZorPanelPaintHooks hooks;
    hooks.Sender = this;
    if (OnDraw)
        hooks.Draw = [this](TCanvas &On) {
            CurCanvas = &On;
            On.Font = Font();
            CallOut(this, OnDraw, On);
        };
    PaintZorPanel(canvas, ClientRect(), FState, look, PCurShine, CurColor, hooks);
}

void TZorPanel::paintEvent(QPaintEvent *)
{
    const TRect client = ClientRect();
    // A client area with no width or no height is neither painted nor copied to the widget.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    FBuffer.SetSize(client.Width(), client.Height());
    // When CallOut returns false, nothing is drawn on the widget.
    if (!CallOut(this, [this] { Paint(); }))
        return;
    QPainter painter(this);
    Integer offset = 0;
    // With a single border, the sunken edge covers the whole widget first, and the buffer then
    // goes inside it at an offset of SingleBorderWidth.
    if (FBorderStyle == bsSingle) {
        TBitmap edge(width(), height());
        TRect r = Rect(0, 0, width(), height());
        DrawSunkenEdge(edge.Canvas(), r);
        painter.drawImage(0, 0, edge.Image());
        offset = SingleBorderWidth;
    }
    painter.drawImage(offset, offset, FBuffer.Image());
}

void TZorPanel::SetShine(const TOneShine *Shine)
{
    // The shine is copied into CurShine, so the caller's value need not outlive the call. Clearing
    // a shine that is not set returns without a repaint.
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

// ---- Hot tracking ----

bool TZorPanel::IsHotTracking() const
{
    return FLook.FHotAuto || FLook.FHotColor != clNone || FLook.FHotColor1 != clNone || FLook.FHotColor2 != clNone;
}

// Restarts the blend timer from From, adding Step on each tick.
void TZorPanel::StartBlending(Integer From, Integer Step)
{
    FTimers->KillTimer(PanelBlendTimer);
    FState.FTimerBlendPercent = From;
    FState.FTimerBlendStep = Step;
    FTimers->SetTimer(PanelBlendTimer, PanelBlendInterval);
}

bool TZorPanel::HotAllowed(bool Entering) const
{
    // On entering, a mouse grab held by another widget keeps the panel from turning hot. Leaving
    // needs only an enabled panel with hot tracking on.
    const QWidget *capture = QWidget::mouseGrabber();
    return isEnabled() && IsHotTracking() && (!Entering || !capture || capture == this);
}

bool TZorPanel::DoMouseEnter()
{
    // Allow is taken before the flag changes, because HotAllowed does not read the flag.
    const bool allow = HotAllowed(true);
    FState.MouseInControl = true;
    return TellHot(htEnter, allow);
}

void TZorPanel::DoMouseLeave()
{
    const bool allow = HotAllowed(false);
    FState.MouseInControl = false;
    TellHot(htLeave, allow);
}

bool TZorPanel::TellHot(THotType Type, bool Allow)
{
    // ShowHot runs only when the OnHot call returns true.
    return CallOut(this, OnHot, this, Type, Allow) && ShowHot(Type, Allow);
}

bool TZorPanel::ShowHot(THotType Type, bool Allow)
{
    if (Type == htEnter) {
        if (Allow) {
            // Entering blends up from 0. Leaving blends down from the current percent, so an enter
            // cut short at 40 turns back from 40 instead of jumping to 100.
            FState.FDrawState = dsMouseEnter;
            StartBlending(0, PanelBlendStep);
            update();
        } else if (IsCheckLeave) {
            // The check may find the mouse gone and tell the host of the leave.
            return CallOut(this, [this] { CheckMouseInControl(); });
        }
        return true;
    }
    if (Allow) {
        FState.FDrawState = dsMouseLeave;
        StartBlending(FState.FTimerBlendPercent, -PanelBlendStep);
        update();
    }
    // Qt hides a widget's tool tip itself when the mouse leaves it.
    return CallOut(this, OnMouseLeave, this);
}

void TZorPanel::WMTimer(Integer TimerId)
{
    if (TimerId == PanelBlendTimer) {
        // With a percent of 90 and a step of 15 the sum is 105, which is clamped to 100; the timer
        // then stops and the draw state returns to dsNone.
        FState.FTimerBlendPercent += FState.FTimerBlendStep;
        if (FState.FTimerBlendPercent <= 0 || FState.FTimerBlendPercent >= 100) {
            FState.FTimerBlendPercent = FState.FTimerBlendPercent <= 0 ? 0 : 100;
            FTimers->KillTimer(PanelBlendTimer);
            FState.FDrawState = dsNone;
        }
        update();
        // Every blend tick also checks the mouse, catching a leave that no event reported.
        CheckMouseInControl();
    } else if (TimerId == PanelCheckTimer) {
        CheckMouseInControl();
    }
}

void TZorPanel::CheckMouseInControl()
{
    // The check timer is killed and set again only while the mouse is over the panel and the panel
    // already counts it as in. Otherwise a found enter or leave is handled here.
    FTimers->KillTimer(PanelCheckTimer);
    if (IsMouseOverControl(this, true)) {
        if (FState.MouseInControl)
            FTimers->SetTimer(PanelCheckTimer, PanelCheckInterval);
        else
            DoMouseEnter();
    } else if (FState.MouseInControl) {
        DoMouseLeave();
    }
}

// ---- Mouse and size events ----

void TZorPanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    HotInEvent(htEnter);
}

void TZorPanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    HotInEvent(htLeave);
}

// The panel is in the mouse, or out of it, at once; what OnHot answers decides the look, which waits with it.
void TZorPanel::HotInEvent(THotType Type)
{
    // The flag changes at once. With an OnHot handler, TellHot waits as a step that
    // RunWaitingSteps runs from event().
    bool allow = HotAllowed(Type == htEnter);
    FState.MouseInControl = Type == htEnter;
    if (!OnHot) {
        ShowHot(Type, allow);
        return;
    }
    WaitStep(this, [this, Type, allow] { TellHot(Type, allow); });
}

// QWidget::event receives the event only when RunWaitingSteps returns true; otherwise the event
// counts as handled.
bool TZorPanel::event(QEvent *Event) { return !RunWaitingSteps(this, Event) || QWidget::event(Event); }

void TZorPanel::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    Event->accept();
    // A move inside the panel while it counts the mouse as out, such as a return from a child,
    // counts as an enter; if that enter returns false, OnMouseMove is not called.
    if (!FState.MouseInControl && rect().contains(pos) && !DoMouseEnter())
        return;
    CallOut(this, OnMouseMove, this, MouseShiftState(*Event), pos.x(), pos.y());
}

// FClick pairs presses with releases to decide OnMouseUp, OnClick and OnDblClick.
void TZorPanel::mousePressEvent(QMouseEvent *Event) { FClick.MousePress(*Event); }

void TZorPanel::mouseReleaseEvent(QMouseEvent *Event) { FClick.MouseRelease(this, *Event, OnMouseUp, OnClick); }

void TZorPanel::mouseDoubleClickEvent(QMouseEvent *Event) { FClick.MouseDoubleClick(this, *Event, OnDblClick); }

void TZorPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // OnResize is called through WaitCallOut instead of directly from within the resize event.
    WaitCallOut(this, OnResize, this);
}
