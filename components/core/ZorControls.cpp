/*
 * Implements the label: each setter stores its value and calls only what the change needs:
 * update() for a repaint, AdjustBounds for a resize, UpdateAccelShortcut for the accelerator.
 * Painting runs paintEvent, Paint, DoDrawText; DoDrawText hands the caption to the colour-text
 * cuts when Formated parsed some, else to the text device with the chosen effect. AdjustBounds
 * reuses DoDrawText with DT_CALCRECT to measure. FColorCuts must be current before measuring or
 * drawing, so every caption or Formated change re-parses first.
 */
#include "ZorControls.h"

#include "zorControlsLib.h"
#include "zorUni_Lib_Strings.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Url.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room that an effect needs beside the text.
Integer EffectAddSize(TTextEffect Effect) { return Effect == teShadow ? 1 : Effect == teCloud ? 2 : 0; }

} // namespace

TCustomZorLabel::TCustomZorLabel(QWidget *AOwner) : QWidget(AOwner) { resize(65, 17); }

TCustomZorLabel::~TCustomZorLabel() = default;

void TCustomZorLabel::SetCaption(const QString &Value)
{
    FCaption = Value;
    TextChanged();
}

void TCustomZorLabel::TextChanged()
{
    // Parsed before AdjustBounds, which measures through the cuts when there are any.
    CheckColorCuts(FCaption);
    UpdateAccelShortcut();
    update();
    AdjustBounds();
}

void TCustomZorLabel::SetFormated(bool Value)
{
    if (Value == FFormated)
        return;
    FFormated = Value;
    CheckColorCuts(FCaption);
    update();
}

void TCustomZorLabel::CheckColorCuts(const QString &aCaption)
{
    FColorCuts.reset();
    if (FFormated && aCaption.contains(u"[f")) {
        FColorCuts = ParseColorText(aCaption);
        // New cuts take the current device; SetTextDevice passes later device changes on to them.
        FColorCuts->SetDevice(FDevice);
    }
}

void TCustomZorLabel::SetTextDevice(const TTextDevice *Device)
{
    // A null device falls back to the default one, so FDevice is never null.
    FDevice = Device ? Device : &DefaultTextDevice();
    if (FColorCuts)
        FColorCuts->SetDevice(FDevice);
}

void TCustomZorLabel::SetAlignment(TAlignment Value)
{
    if (Value != FAlignment) {
        FAlignment = Value;
        update();
    }
}

void TCustomZorLabel::SetAlignmentV(TVAlignment Value)
{
    if (Value != FAlignmentV) {
        FAlignmentV = Value;
        update();
    }
}

void TCustomZorLabel::SetAutoSize(bool Value)
{
    if (Value != FAutoSize) {
        FAutoSize = Value;
        AdjustBounds();
    }
}

void TCustomZorLabel::SetWordWrap(bool Value)
{
    if (Value != FWordWrap) {
        FWordWrap = Value;
        AdjustBounds();
        update();
    }
}

void TCustomZorLabel::SetShowAccelChar(bool Value)
{
    if (Value != FShowAccelChar) {
        FShowAccelChar = Value;
        UpdateAccelShortcut();
        update();
    }
}

void TCustomZorLabel::SetCloudColor(TColor Value)
{
    if (Value != FCloudColor) {
        FCloudColor = Value;
        update();
    }
}

void TCustomZorLabel::SetCloudOpaque(Integer Value)
{
    if (Value != FCloudOpaque) {
        FCloudOpaque = Value;
        update();
    }
}

void TCustomZorLabel::SetEffect(TTextEffect Value)
{
    if (Value != FEffect) {
        FEffect = Value;
        update();
    }
}

void TCustomZorLabel::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        update();
    }
}

void TCustomZorLabel::SetFont(const TFont &Value)
{
    FFont = Value;
    update();
    AdjustBounds();
}

void TCustomZorLabel::SetTransparent(bool Value)
{
    if (Value != FTransparent) {
        FTransparent = Value;
        update();
    }
    // Marked even when the value does not change.
    FTransparentSet = true;
}

void TCustomZorLabel::SetFocusControl(QWidget *Value)
{
    FFocusControl = Value;
    UpdateAccelShortcut();
}

void TCustomZorLabel::SetOnAccelChar(TNotifyEvent Value)
{
    FOnAccelChar = std::move(Value);
    UpdateAccelShortcut();
}

void TCustomZorLabel::UpdateAccelShortcut()
{
    // The shortcut is held only when accelerators are shown and a key press would reach
    // FocusControl or OnAccelChar.
    GrabAccelShortcut(this, FAccelShortcutId, FCaption, FShowAccelChar && (FFocusControl || FOnAccelChar));
}

bool TCustomZorLabel::DialogChar(char32_t Key)
{
    if (!(FFocusControl || FOnAccelChar) || !isEnabled() || !FShowAccelChar || !IsAccelKey(Key, FCaption))
        return false;
    // With a handler the key is reported as not handled even though the handler ran, and
    // FocusControl is not focused.
    if (FOnAccelChar) {
        CallOut(this, FOnAccelChar, this);
        return false;
    }
    if (!CanFocusControl(FFocusControl, true))
        return false;
    FFocusControl->setFocus();
    return true;
}

void TCustomZorLabel::Paint(TCanvas &Canvas)
{
    TRect client{0, 0, width(), height()};
    if (!FTransparent) {
        Canvas.Brush.Color = FColor;
        Canvas.Brush.Style = bsSolid;
        Canvas.FillRect(client);
    }
    Canvas.Brush.Style = bsClear;
    UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
    flags |= FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    DoDrawText(Canvas, client, flags);
}

void TCustomZorLabel::DoDrawText(TCanvas &Canvas, TRect &iR, UINT Flags)
{
    // Without accelerator display, DT_NOPREFIX makes an ampersand draw as itself.
    UINT drawFlags = Flags | (FShowAccelChar ? 0 : DT_NOPREFIX);
    if (FAlignmentV == vaCenter)
        drawFlags |= DT_VCENTER;
    else if (FAlignmentV == vaBottom)
        drawFlags |= DT_BOTTOM;
    Canvas.Font = FFont;
    const Integer addSize = EffectAddSize(FEffect);
    const bool measuring = Flags & DT_CALCRECT;

    if (FFormated && FColorCuts) {
        if (FAlignmentV != vaTop) {
            // The block is taken as one line of "0" per line of the caption.
            const Integer blockHeight = FDevice->FontMetrics(Canvas).tmHeight * CountLinesW(FCaption);
            // Top is moved so the block sits centred or at the bottom: a 40-pixel rect, 13-pixel
            // lines and two caption lines give a 26-pixel block with top 7 for vaCenter and 14 for
            // vaBottom.
            iR.Top = FAlignmentV == vaCenter ? (iR.Top + iR.Bottom - blockHeight) / 2 : iR.Bottom - blockHeight;
        }
        FColorCuts->DrawColorText(Canvas, iR, FWordWrap, isEnabled(), FColor, FFont.Color(), FFont.Name(), FFont.Size(),
                                  FFont.Style(), FEffect, FCloudColor, FCloudOpaque, FAlignment, addSize, measuring);
        return;
    }
    if (measuring) {
        // Measuring widens and heightens the result by the effect's room, 1 for a shadow and 2 for
        // a cloud.
        FDevice->DrawTextAligned(Canvas, FCaption, iR, drawFlags);
        iR.Right += addSize;
        iR.Bottom += addSize;
        return;
    }
    if (!isEnabled()) {
        // Pressed into the label's own background colour.
        const TColor back = ColorToRGB(FColor);
        // Disabled text ignores Effect and the cloud settings: a full-opacity shadow in colours
        // offset by -40 and +40 from the background.
        FDevice->DrawTextWithEffect(Canvas, FCaption, iR, drawFlags, teShadow, OffsetColor(back, -40),
                                    OffsetColor(back, 40), 100);
    } else if (FEffect == teShadow) {
        FDevice->DrawTextWithEffect(Canvas, FCaption, iR, drawFlags, teShadow, ColorToRGB(FFont.Color()),
                                    ColorToRGB(FCloudColor), FCloudOpaque);
    } else if (FEffect == teCloud) {
        // Cloud passes the cloud colour first and the font colour second, the reverse of the
        // shadow call.
        FDevice->DrawTextWithEffect(Canvas, FCaption, iR, drawFlags, teCloud, ColorToRGB(FCloudColor),
                                    ColorToRGB(FFont.Color()), FCloudOpaque);
    } else {
        FDevice->DrawTextAligned(Canvas, FCaption, iR, drawFlags);
    }
}

void TCustomZorLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // A 1 x 1 image only gives the canvas a device to measure against; nothing of it is shown.
    QImage screen(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&screen);
    canvas.Font = FFont;
    TRect r{0, 0, width(), height()};
    if (FCaption.isEmpty()) {
        r.Right = r.Left;
        // An empty caption gets the height of one line of the font and a width of 0.
        r.Bottom = r.Top + FDevice->FontMetrics(canvas).tmHeight;
    } else {
        if (FFormated && FColorCuts) {
            r.Right = r.Left; // measured against 2048 x 2048
            r.Bottom = r.Top;
        } else {
            // Plain text is measured with a right edge 10000 pixels out, so the current width does
            // not limit the measured width.
            r.Right = r.Left + 10000;
        }
        DoDrawText(canvas, r, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
        if (!isEnabled() || FEffect != teNone) {
            // One more pixel on each side for an embossed or effect caption, on top of the effect
            // room that DoDrawText added.
            ++r.Right;
            ++r.Bottom;
        }
    }
    // Right alignment keeps the right edge: at x 100 and width 50, a caption measured 30 wide
    // moves to x 120.
    const Integer newLeft = FAlignment == taRightJustify ? x() + width() - r.Right : x();
    setGeometry(newLeft, y(), r.Right, r.Bottom - r.Top);
}

void TCustomZorLabel::paintEvent(QPaintEvent *)
{
    QImage image(width(), height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        TCanvas canvas(&image);
        Paint(canvas);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TCustomZorLabel::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    WaitCallOut(this, OnMouseEnter, this);
}

void TCustomZorLabel::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    WaitCallOut(this, OnMouseLeave, this);
}

void TCustomZorLabel::mousePressEvent(QMouseEvent *Event)
{
    // Only a left press arms a click.
    FPressed = Event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(Event);
}

void TCustomZorLabel::mouseReleaseEvent(QMouseEvent *Event)
{
    // A click needs the left button pressed and released inside the label; FPressed is reset in
    // every case.
    const bool click = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    FPressed = false;
    QWidget::mouseReleaseEvent(Event);
    if (click)
        CallOutInEvent(Event, this, OnClick, this);
}

void TCustomZorLabel::mouseDoubleClickEvent(QMouseEvent *Event)
{
    QWidget::mouseDoubleClickEvent(Event);
    if (Event->button() == Qt::LeftButton)
        CallOutInEvent(Event, this, OnDblClick, this);
}

void TCustomZorLabel::changeEvent(QEvent *Event)
{
    // Disabled text draws embossed, so an enable change needs a repaint.
    if (Event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(Event);
}

bool TCustomZorLabel::event(QEvent *Event)
{
    // When RunWaitingSteps returns false, the event counts as handled and goes no further.
    if (!RunWaitingSteps(this, Event))
        return true;
    if (IsAccelShortcutEvent(Event, FAccelShortcutId)) {
        // The accelerator's shortcut event is consumed even when DialogChar does nothing with it.
        DialogChar(GetAccelChar(FCaption));
        return true;
    }
    return QWidget::event(Event);
}
