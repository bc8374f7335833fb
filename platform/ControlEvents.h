#pragma once
// The mouse-down event of any control. Qt's widgets have no OnMouseDown; the handler set here is
// called for a press or double click of the left, right or middle button on the control itself
// (not on a child control over it), in the control's coordinates, before the control handles the
// press as usual; for a right-button press right after it (TPressSteps).
#include "WinTypes.h"

#include <QObject>

#include <functional>

class QMouseEvent;
class QWidget;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = Word;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;

using TMouseEvent = std::function<void(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(QWidget *Sender, TShiftState Shift, Integer X, Integer Y)>;

// The left, right or middle button of a mouse event; False for any other button.
bool MouseButtonOf(const QMouseEvent &Event, TMouseButton &Button);
// The modifier keys and the mouse buttons held during a mouse event (ssDouble for a double click).
TShiftState MouseShiftState(const QMouseEvent &Event);

// Replaces the control's handler; an empty one removes it.
void SetOnMouseDown(QWidget *control, TMouseEvent handler);

// Runs the steps of a widget's presses that may reach a host: at once, but those of a right-button press right
// after Qt's delivery of the press. Qt sends a right press's context-menu event to the pressed widget after the
// press without checking that it still lives (QWidgetWindow::handleMouseEvent), so a handler that frees the
// control must not run inside that press. Its steps run in the context-menu event, before the widget's next
// mouse event, or from the event loop, whichever comes first; when they free the control, the event they ran
// in is taken. Made before the widget's first press, as a child of the control whose steps it runs (which may be
// the widget or its parent); it watches the widget's events.
class TPressSteps : public QObject {
public:
    TPressSteps(QObject *Owner, QWidget *Receiver);
    // Steps for the press Event of the widget; true when the control still lives afterwards.
    bool Run(const QMouseEvent &Event, std::function<void()> Steps);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void RunPending(unsigned Serial);
    std::function<void()> FPending;
    unsigned FSerial = 0;
};
