// The widget's events, forwarded to the button's handlers. A handler may free the button, so nothing
// touches it after one without a guard.
#include "ZorBut.h"

#include "WinKeys.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Url.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

void TZorBut::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0)
        return;
    if (const QImage *face = ShownFace()) {
        QPainter(this).drawImage(0, 0, *face);
        return;
    }
    TBitmap bmp;
    if (ComposeButton(bmp))
        QPainter(this).drawImage(0, 0, OpaqueView(bmp.Image()));
}

void TZorBut::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    MouseEnter(Event->position().toPoint());
}

void TZorBut::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    CMMouseLeave();
}

void TZorBut::mousePressEvent(QMouseEvent *Event)
{
    // Taken here, so that the release comes back here and the parent does not see the press as its own.
    Event->accept();
    TMouseButton button;
    if (!MouseButtonOf(*Event, button))
        return;
    const QPoint p = Event->position().toPoint();
    const TShiftState shift = MouseShiftState(*Event);
    // A right press's steps wait: they run in its context-menu event at the latest, where a handler may free
    // the button.
    RunPressSteps(this, *Event, [this, button, shift, p] { MouseDown(button, shift, p.x(), p.y()); });
}

void TZorBut::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    MouseMove(MouseShiftState(*Event), p.x(), p.y());
    Event->accept();
}

void TZorBut::mouseReleaseEvent(QMouseEvent *Event)
{
    TMouseButton button;
    if (MouseButtonOf(*Event, button)) {
        const QPoint p = Event->position().toPoint();
        MouseUp(button, MouseShiftState(*Event), p.x(), p.y());
    }
    Event->accept();
}

void TZorBut::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The second press of a double click is a press too, then the double click.
    TMouseButton button;
    if (MouseButtonOf(*Event, button)) {
        const QPoint p = Event->position().toPoint();
        if (CallOut(this, [&] { MouseDown(button, MouseShiftState(*Event), p.x(), p.y()); }) && button == mbLeft)
            DblClick();
    }
    Event->accept();
}

void TZorBut::keyPressEvent(QKeyEvent *Event)
{
    const Integer vk = QtKeyToVirtualKey(Event->key(), Event->modifiers());
    const TShiftState shift = KeyShiftState(Event->modifiers());
    bool used = KeyDown(vk, shift);
    if (!used && (vk == VK_RETURN || vk == VK_SPACE))
        used = DialogKey(vk, shift);
    else if (!used && !Event->text().isEmpty() && !(shift & (ssCtrl | ssAlt)))
        used = DialogChar(Event->text().toUcs4().constFirst(), shift);
    if (used)
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}

void TZorBut::focusInEvent(QFocusEvent *Event)
{
    update();
    QWidget::focusInEvent(Event);
}

void TZorBut::focusOutEvent(QFocusEvent *Event)
{
    update();
    QWidget::focusOutEvent(Event);
}

void TZorBut::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        update();
}

bool TZorBut::event(QEvent *Event)
{
    // The waiting steps of earlier right presses run before an input event; when they freed the button, the
    // event is taken.
    if (!RunWaitingSteps(this, Event))
        return true;
    // A new button outside its window's area (a ribbon's lower lines) is not listed to paint.
    if (Event->type() == QEvent::UpdateLater && IsOutsideItsWindow(*this))
        return true;
    if (IsAccelShortcutEvent(Event, FAccelShortcutId)) {
        DialogChar(GetAccelChar(FContent.FCaption), 0);
        return true;
    }
    return QWidget::event(Event);
}
