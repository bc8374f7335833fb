/*
 * Paints and shapes the ribbon separator: Paint draws either a captioned strip with vertical text
 * or the two one-pixel lines, using glass records the owner supplies, and paintEvent runs it on a
 * transparent image so unpainted pixels show the parent. Setters repaint only on a real change;
 * caption and orientation changes also recut the window mask. CalcMixColors writes the end-pixel
 * blend colours through the owner's pointers. Mouse events run the base handling before the
 * handlers, and OnResize waits to run until RunWaitingSteps handles it in event().
 */
#include "ZorSep.h"

#include "zorButLib.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

Integer GetSepThickness(const QString &Caption, const TCanvas &Canvas, TVerTextOrient TextOrient)
{
    if (Caption.isEmpty())
        return 2;
    if (TextOrient == voVertLetters)
        return Canvas.TextWidth(QStringLiteral("W")) + 2;
    return Canvas.TextHeight(QStringLiteral("0")) + 2;
}

TZorSep::TZorSep(QWidget *AOwner) : QWidget(AOwner)
{
    resize(2, 20);
    CalcMixColors();
}

void TZorSep::CalcMixColors()
{
    if (!FGlassRec1 || !FGlassRec2)
        return;
    const TGlassRec &g1 = *FGlassRec1, &g2 = *FGlassRec2;
    // The first colour mixes both records' Color1 with weights 2 and 1; the second uses Color4
    // when there is a glass band, else Color1, with the weights swapped.
    if (PColor1Smooth)
        *PColor1Smooth = MixColors(ColorToRGB(g1.Color1), ColorToRGB(g2.Color1), 2, 1);
    if (PColor2Smooth)
        *PColor2Smooth = FGlassHeight != 0 ? MixColors(ColorToRGB(g1.Color4), ColorToRGB(g2.Color4), 1, 2)
                                           : MixColors(ColorToRGB(g1.Color1), ColorToRGB(g2.Color1), 1, 2);
}

void TZorSep::SetGlassHeight(Integer Value)
{
    if (Value == FGlassHeight)
        return;
    // Only crossing zero matters: 4 to 6 keeps the colours, 0 to 4 recalculates them.
    const bool plainChanged = (Value == 0) != (FGlassHeight == 0);
    FGlassHeight = Value;
    if (LockRecalcColors)
        return;
    // The second smoothing colour depends only on whether there is a glass band.
    if (plainChanged)
        CalcMixColors();
    update();
}

void TZorSep::SetColorLight(TColor Value)
{
    if (Value != FColorLight) {
        FColorLight = Value;
        update();
    }
}

void TZorSep::SetColorShadow(TColor Value)
{
    if (Value != FColorShadow) {
        FColorShadow = Value;
        update();
    }
}

void TZorSep::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // Whether there is a caption decides whether there is a mask at all, so setting or clearing
    // one recuts the window.
    UpdateWindowShape();
    update();
}

void TZorSep::SetCapTextOrient(TVerTextOrient Value)
{
    if (Value != FCapTextOrient) {
        FCapTextOrient = Value;
        update();
    }
}

void TZorSep::SetSepOrient(TSepOrient Value)
{
    if (Value == FSepOrient)
        return;
    FSepOrient = Value;
    UpdateWindowShape();
}

void TZorSep::SetFont(const TFont &Value)
{
    FFont = Value;
    update();
}

void TZorSep::SetOnMouseDown(TMouseEvent Handler) { ::SetOnMouseDown(this, std::move(Handler)); }

void TZorSep::UpdateWindowShape()
{
    if (FCaption.isEmpty()) {
        clearMask();
        return;
    }
    // The square side is pushed outside the window. Example: width 30, soToRight gives right = 30
    // + 1 + 9 = 40, so only the left corners show rounding; soToLeft starts at -10 instead.
    // Without a side (soNone) the corners use the smaller radius, 7.
    const Integer ellipse = FSepOrient == soNone ? 7 : 13;
    const Integer left = FSepOrient == soToLeft ? -10 : 0;
    const Integer right = width() + 1 + (FSepOrient == soToRight ? 9 : 0);
    setMask(RoundRectRegion(left, 0, right, height() + 1, ellipse, ellipse));
}

void TZorSep::Paint(TCanvas &Canvas)
{
    const Integer W = width(), H = height();
    if (W < 1 || H < 1)
        return;

    // A caption strip is filled from the right glass record, else the shadow colour, else left
    // unfilled, then gets its text; no lines are drawn under it.
    if (!FCaption.isEmpty()) {
        const TRect client = Rect(0, 0, W, H);
        if (FGlassRec2) {
            DrawGlassRect(Canvas, client, FGlassHeight, *FGlassRec2);
        } else if (FColorShadow != clNone) {
            Canvas.Brush.Style = bsSolid;
            Canvas.Brush.Color = FColorShadow;
            Canvas.FillRect(client);
        }
        Canvas.Font = FFont;
        if (PFontColor)
            Canvas.Font.SetColor(*PFontColor);
        // The size DrawVertText reports is not needed here.
        TSize unused;
        DrawVertText(Canvas, client, FCaption, FCapTextOrient, 0, unused);
        return;
    }

    // The two middle columns: width 2 gives 0 and 1, width 5 gives 2 and 3.
    const Integer a = (W - 1) / 2, b = a + 1;
    // A light colour takes precedence over the glass records; the shadow line is added only when
    // it too is set.
    if (FColorLight != clNone) {
        DrawColoredLine(Canvas, a, 0, a, H, FColorLight);
        if (FColorShadow != clNone)
            DrawColoredLine(Canvas, b, 0, b, H, FColorShadow);
        return;
    }
    if (!FGlassRec1 || !FGlassRec2)
        return;
    const TGlassRec &g1 = *FGlassRec1, &g2 = *FGlassRec2;
    if (FGlassHeight != 0) {
        // At width exactly 3 the left record fills both outer columns and the right record the
        // middle one, with no end-pixel smoothing.
        if (W == 3) {
            DrawGlassVLine(Canvas, Point(0, 0), FGlassHeight, H, g1);
            DrawGlassVLine(Canvas, Point(1, 0), FGlassHeight, H, g2);
            DrawGlassVLine(Canvas, Point(2, 0), FGlassHeight, H, g1);
            return;
        }
        DrawGlassVLine(Canvas, Point(a, 0), FGlassHeight, H, g1);
        DrawGlassVLine(Canvas, Point(b, 0), FGlassHeight, H, g2);
    } else {
        DrawColoredLine(Canvas, a, 0, a, H, g1.Color1);
        DrawColoredLine(Canvas, b, 0, b, H, g2.Color4);
    }
    // The end pixels blend the two lines into each other.
    if (PColor1Smooth)
        Canvas.SetPixel(b, 0, *PColor1Smooth);
    if (PColor2Smooth)
        Canvas.SetPixel(a, H - 1, *PColor2Smooth);
}

void TZorSep::paintEvent(QPaintEvent *)
{
    // Composed off the screen; what the separator leaves alone shows the parent.
    QImage image(width(), height(), QImage::Format_ARGB32);
    // The separator then paints only the pixels that Paint sets.
    image.fill(Qt::transparent);
    {
        TCanvas canvas(&image);
        Paint(canvas);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TZorSep::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    UpdateWindowShape();
    // WaitCallOut queues the handler rather than calling it inside the resize.
    WaitCallOut(this, OnResize, this);
}

// When RunWaitingSteps returns false the event counts as handled and QWidget's handling is
// skipped.
bool TZorSep::event(QEvent *Event) { return !RunWaitingSteps(this, Event) || QWidget::event(Event); }

// The base handling first, so that nothing follows a handler that frees the separator.
void TZorSep::mouseMoveEvent(QMouseEvent *Event)
{
    // The position is read before the base handling runs.
    const QPoint pos = Event->position().toPoint();
    QWidget::mouseMoveEvent(Event);
    CallOutInEvent(Event, this, OnMouseMove, this, MouseShiftState(*Event), pos.x(), pos.y());
}

void TZorSep::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    TMouseButton button;
    QWidget::mouseReleaseEvent(Event);
    // A release of a button that MouseButtonOf does not map fires no OnMouseUp.
    if (MouseButtonOf(*Event, button))
        CallOutInEvent(Event, this, OnMouseUp, this, button, MouseShiftState(*Event), pos.x(), pos.y());
}

void TZorSep::mouseDoubleClickEvent(QMouseEvent *Event)
{
    QWidget::mouseDoubleClickEvent(Event);
    // Only a left-button double click reaches OnDblClick.
    if (Event->button() == Qt::LeftButton)
        CallOutInEvent(Event, this, OnDblClick, this);
}
