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

// Steps of a control that may reach a host (a handler, and what the control does after it) but arose inside a Qt
// event after which Qt goes on with the widget, so that a handler freeing the control must not run inside it: an
// enter or a leave (QApplicationPrivate::dispatchEnterLeave reads the widget's hover attribute after either and
// sends it the mouse move that caused an enter), a resize (QWidget::event updates the widget's transform after
// it) or a right press (QWidgetWindow::handleMouseEvent sends the pressed widget a context-menu event after it).
// Such steps wait in one queue for every control, in the order they arose, and run before the next input event
// that one of the controls gets (RunWaitingSteps), or else from the event loop. Owner: the control whose steps
// they are; the steps of a control that is gone are dropped. A step that throws leaves the steps behind it to run
// from the event loop.
void WaitStep(QObject *Owner, std::function<void()> Step);
// True while Qt delivers such an event to a widget (from the moment Qt's notification starts until it returns,
// the passing on to the parents included): the call-outs reached there wait (CallOut, zorControlsLib.h). Qt's
// delivery is watched for every widget of the process, so that no control has to mark its events itself. On the
// way, a repeated enter or leave is dropped: around a modal loop Qt sends a widget it left a second leave and the
// widget under the mouse a second enter, and a widget hears them only in turn.
class TStepsInEvent {
public:
    static bool Active();
};
// A call-out that needs its handler's answer at once, reached while TStepsInEvent is active: it cannot wait, so it
// runs there, and a handler that frees the control then crashes Qt's delivery. A fault of the caller, which has to
// hold its steps back itself (WaitStep, TPressSteps); reported as a critical message of the logging category
// CallOutInEventCategory, which the tests turn into a failure.
inline constexpr const char *CallOutInEventCategory = "vorplex.callout";
void ReportCallOutInEvent();
// For a control about to handle Event: when it is an input event in which a handler may free the control (a mouse
// event but a right press, a key, a wheel or a context-menu event), the waiting steps run first. False when they
// freed Self; Event is then accepted, and the caller takes it and touches nothing of Self.
bool RunWaitingSteps(QObject *Self, QEvent *Event);

// The steps of Owner's press Event: at once, those of a right-button press wait (WaitStep).
void RunPressSteps(QObject *Owner, const QMouseEvent &Event, std::function<void()> Steps);

// Runs the steps of a widget's presses that may reach a host: at once, but those of a right-button press wait
// (WaitStep): they run in the press's context-menu event at the latest. Before each input event of the widget the
// waiting steps run (RunWaitingSteps); when they free the control, the event is taken. Made before the widget's
// first press, as a child of the control whose steps it runs (which may be the widget or its parent); it watches
// the widget's events.
class TPressSteps : public QObject {
public:
    TPressSteps(QObject *Owner, QWidget *Receiver);
    // Steps for the press Event of the widget; true when the control still lives afterwards.
    bool Run(const QMouseEvent &Event, std::function<void()> Steps);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
