#include "zorPanel.h"

#include "zorUni_LibControls.h"
#include "zorUtilsLib_Colors.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

TColor QColorToColor(const QColor &c) { return RGB(Byte(c.red()), Byte(c.green()), Byte(c.blue())); }

} // namespace

TZorPanel::TZorPanel(QWidget *AOwner)
    : QWidget(AOwner), FTimers(new TWindowTimers(this, [this](int id) { WMTimer(id); }))
{
    // The paint covers every pixel; the moves tell when the mouse came back from a child.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

TZorPanel::~TZorPanel()
{
    if (PatternIcon)
        DestroyIcon(PatternIcon);
}

void TZorPanel::SetBorderStyle(TBorderStyle Value)
{
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        update();
    }
}

void TZorPanel::SetBevelOuter(TBevelCut Value)
{
    if (Value != FBevelOuter) {
        FBevelOuter = Value;
        update();
    }
}

void TZorPanel::SetBevelInner(TBevelCut Value)
{
    if (Value != FBevelInner) {
        FBevelInner = Value;
        update();
    }
}

void TZorPanel::SetBevelWidth(Integer Value)
{
    Value = std::max(Value, 1);
    if (Value != FBevelWidth) {
        FBevelWidth = Value;
        update();
    }
}

TColor TZorPanel::Color() const
{
    if (!FParentColor || !parentWidget())
        return FColor;
    if (const auto *parentPanel = dynamic_cast<const TZorPanel *>(parentWidget()))
        return parentPanel->Color();
    return QColorToColor(parentWidget()->palette().color(QPalette::Window));
}

void TZorPanel::SetColor(TColor Value)
{
    FParentColor = false;
    StoreAndRepaint(FColor, Value);
}

void TZorPanel::SetParentColor(bool Value)
{
    if (Value != FParentColor) {
        FParentColor = Value;
        update();
    }
}

void TZorPanel::StoreAndRepaint(TColor &Field, TColor Value)
{
    if (Value != Field) {
        Field = Value;
        update();
    }
}

void TZorPanel::SetGradKind(TGradientKind Value)
{
    if (Value != FGradKind) {
        FGradKind = Value;
        update();
    }
}

void TZorPanel::SetColor1(TColor Value) { StoreAndRepaint(FColor1, Value); }

void TZorPanel::SetColor2(TColor Value) { StoreAndRepaint(FColor2, Value); }

void TZorPanel::SetGradDensityPercent(int8_t Value)
{
    if (Value != FGradDensityPercent) {
        FGradDensityPercent = Value;
        update();
    }
}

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
    update();
}

void TZorPanel::SetPatternPlace(TPatternPlace Value)
{
    FPatternPlace = Value;
    update();
}

void TZorPanel::SetPatternStyle(TPatternStyle Value)
{
    FPatternStyle = Value;
    update();
}

void TZorPanel::SetPatternScale(Integer Value)
{
    FPatternScale = Value;
    update();
}

void TZorPanel::SetPatternMono(Integer Value)
{
    FPatternMono = Value;
    update();
}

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

void TZorPanel::SetParentFont(bool Value)
{
    if (Value != FParentFont) {
        FParentFont = Value;
        update();
    }
}

TRect TZorPanel::ClientRect() const
{
    const Integer border = FBorderStyle == bsSingle ? SingleBorderWidth : 0;
    return Rect(0, 0, std::max(width() - 2 * border, 0), std::max(height() - 2 * border, 0));
}

void TZorPanel::SetOnMouseDown(TMouseEvent Handler) { ::SetOnMouseDown(this, std::move(Handler)); }

// ---- Painting ----

TColor TZorPanel::HotBlend(TColor Base, TColor Hot) const
{
    if (Base == clNone)
        return clNone;
    if (Hot == clNone) {
        if (!FHotAuto)
            return Base;
        return ChangeColorLuminance(ColorToRGB(Base), 1.0f + float(FTimerBlendPercent) * 0.5f / 100.0f);
    }
    return GradientStepColor(ColorToRGB(Base), ColorToRGB(Hot), 100, FTimerBlendPercent, 50);
}

void TZorPanel::BevelColors(TBevelCut Bevel, TColor C, TColor &TopColor, TColor &BottomColor) const
{
    TColor light = C, dark = C;
    if (FGradKind != gkNone) {
        const TColor c1 = ColorToRGB(FColor1), c2 = ColorToRGB(FColor2);
        const bool firstIsLighter = CalcColorLuminance(c1) > CalcColorLuminance(c2);
        light = firstIsLighter ? c1 : c2;
        dark = firstIsLighter ? c2 : c1;
    }
    const TColor darkened = ChangeColorLumSat(ColorToRGB(dark), -1.3f, -1.5f);
    const TColor lightened = ChangeColorLumSat(ColorToRGB(light), 3.0f, 0.0f);
    TopColor = Bevel == bvLowered ? darkened : lightened;
    BottomColor = Bevel == bvLowered ? lightened : darkened;
}

void TZorPanel::Paint()
{
    TCanvas &canvas = Canvas();
    TRect r = ClientRect();

    TColor c = Color(), c1 = FColor1, c2 = FColor2;
    const bool atRest = FTimerBlendPercent < 1 || (FDrawState == dsNone && !MouseInControl);
    if (!atRest) {
        c = HotBlend(c, FHotColor);
        c1 = HotBlend(c1, FHotColor1);
        c2 = HotBlend(c2, FHotColor2);
    }
    CurColor = c;

    for (TBevelCut bevel : {FBevelOuter, FBevelInner})
        if (bevel != bvNone) {
            TColor top, bottom;
            BevelColors(bevel, c, top, bottom);
            Frame3D(canvas, r, top, bottom, FBevelWidth);
        }

    if (FGradKind == gkNone) {
        canvas.Brush.Color = c;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(r);
    } else {
        DrawGradient(canvas, r, c1, c2, FGradKind, true, FGradDensityPercent);
    }

    if (FPatternPlace != ppNone) {
        if (PatternIcon)
            FillPatternIcon(canvas, r, IconImage(PatternIcon), PatternIconWidth, PatternIconHeight, FPatternPlace,
                            FPatternStyle, FPatternScale, PatternMonoColor, ColorToRGB(Color()));
        else if (FPattern)
            FillPatternBitmap(canvas, r, *FPattern, FPatternPlace, FPatternStyle, FPatternScale, FPatternMono,
                              PatternMonoColor);
    }

    if (OnDraw) {
        CurCanvas = &canvas;
        canvas.Font = Font();
        OnDraw(canvas);
    }

    if (PCurShine)
        DrawIconEx(canvas.Image(), PCurShine->X, PCurShine->Y, PCurShine->AIcon, PCurShine->IcoWidth,
                   PCurShine->IcoHeight);
}

void TZorPanel::paintEvent(QPaintEvent *)
{
    const TRect client = ClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    FBuffer.SetSize(client.Width(), client.Height());
    Paint();
    QPainter painter(this);
    Integer offset = 0;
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
    return FHotAuto || FHotColor != clNone || FHotColor1 != clNone || FHotColor2 != clNone;
}

void TZorPanel::StartBlending(Integer From, Integer Step)
{
    FTimers->KillTimer(PanelBlendTimer);
    FTimerBlendPercent = From;
    FTimerBlendStep = Step;
    FTimers->SetTimer(PanelBlendTimer, PanelBlendInterval);
}

void TZorPanel::DoMouseEnter()
{
    const QWidget *capture = QWidget::mouseGrabber();
    bool allow = isEnabled() && IsHotTracking() && (!capture || capture == this);
    if (OnHot)
        OnHot(this, htEnter, allow);
    MouseInControl = true;
    if (allow) {
        FDrawState = dsMouseEnter;
        StartBlending(0, PanelBlendStep);
        update();
    } else if (IsCheckLeave) {
        CheckMouseInControl();
    }
}

void TZorPanel::DoMouseLeave()
{
    bool allow = isEnabled() && IsHotTracking();
    MouseInControl = false;
    if (OnHot)
        OnHot(this, htLeave, allow);
    if (allow) {
        FDrawState = dsMouseLeave;
        StartBlending(FTimerBlendPercent, -PanelBlendStep);
        update();
    }
    if (OnMouseLeave)
        OnMouseLeave(this);
    // Qt hides a widget's tool tip itself when the mouse leaves it.
}

void TZorPanel::WMTimer(Integer TimerId)
{
    if (TimerId == PanelBlendTimer) {
        FTimerBlendPercent += FTimerBlendStep;
        if (FTimerBlendPercent <= 0 || FTimerBlendPercent >= 100) {
            FTimerBlendPercent = FTimerBlendPercent <= 0 ? 0 : 100;
            FTimers->KillTimer(PanelBlendTimer);
            FDrawState = dsNone;
        }
        update();
        CheckMouseInControl();
    } else if (TimerId == PanelCheckTimer) {
        CheckMouseInControl();
    }
}

void TZorPanel::CheckMouseInControl()
{
    FTimers->KillTimer(PanelCheckTimer);
    if (IsMouseOverControl(this, true)) {
        if (MouseInControl)
            FTimers->SetTimer(PanelCheckTimer, PanelCheckInterval);
        else
            DoMouseEnter();
    } else if (MouseInControl) {
        DoMouseLeave();
    }
}

// ---- Mouse and size events ----

void TZorPanel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    DoMouseEnter();
}

void TZorPanel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    DoMouseLeave();
}

void TZorPanel::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (!MouseInControl && rect().contains(pos))
        DoMouseEnter();
    if (OnMouseMove)
        OnMouseMove(this, MouseShiftState(*Event), pos.x(), pos.y());
    Event->accept();
}

void TZorPanel::mousePressEvent(QMouseEvent *Event) { FClick.MousePress(*Event); }

void TZorPanel::mouseReleaseEvent(QMouseEvent *Event) { FClick.MouseRelease(this, *Event, OnMouseUp, OnClick); }

void TZorPanel::mouseDoubleClickEvent(QMouseEvent *Event) { FClick.MouseDoubleClick(this, *Event, OnDblClick); }

void TZorPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (OnResize)
        OnResize(this);
}
