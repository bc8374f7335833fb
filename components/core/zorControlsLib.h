#pragma once
// What a painted control is doing with the mouse while it paints, and the habits every painted control
// shares: a property setter that repaints only on a change, and call-outs to the host that survive the
// host freeing the control.
#include "ControlEvents.h"
#include "Graphics.h"
#include "WinGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <type_traits>
#include <utility>

enum TDrawState { dsNone, dsMouseEnter, dsMouseLeave, dsMouseDown, dsMouseUp };

// Stores Value in Field; when that changed it, Control repaints. True when it changed.
template <class T, class V>
bool SetAndRepaint(QWidget *Control, T &Field, V &&Value)
{
    if (Field == Value)
        return false;
    Field = std::forward<V>(Value);
    Control->update();
    return true;
}

// Calls a host's handler (or a step that reaches the host) and tells whether Self still lives afterwards; an
// empty handler is not called. The handler runs as a copy, so that it may free Self (and with it the
// handler) or replace itself.
template <class F, class... A>
bool CallOut(QObject *Self, const F &Handler, A &&...Args)
{
    if constexpr (std::is_constructible_v<bool, const F &>)
        if (!Handler)
            return true;
    const QPointer<QObject> guard(Self);
    const F handler = Handler;
    handler(std::forward<A>(Args)...);
    return !guard.isNull();
}

// CallOut from inside Qt's delivery of Event to Self (an event handler, event() or an event filter). When the
// handler freed Self, Event is marked accepted before the caller returns (event() and an event filter with
// true): Qt passes a mouse, wheel or context-menu event that was not accepted, or that event() or a filter
// did not take, on to the parent, reading the freed receiver to do so.
template <class F, class... A>
bool CallOutInEvent(QEvent *Event, QObject *Self, const F &Handler, A &&...Args)
{
    if (CallOut(Self, Handler, std::forward<A>(Args)...))
        return true;
    Event->accept();
    return false;
}

// Delivers Event to Self through Deliver (the base class's event()) for an event() override whose handlers
// reach the host along many ways: when one of them freed Self, the event is accepted and taken (true), as
// CallOutInEvent does for a single call-out.
template <class F>
bool DeliverEvent(QObject *Self, QEvent *Event, F Deliver)
{
    const QPointer<QObject> guard(Self);
    const bool taken = Deliver(Event);
    if (guard)
        return taken;
    Event->accept();
    return true;
}

// A host's handler that arose inside Qt's enter, leave or resize event: it waits its turn with the other steps
// that wait (WaitStep) and runs with the arguments it had here, a copy of the handler of this moment.
template <class F, class... A>
void WaitCallOut(QObject *Self, const F &Handler, A... Args)
{
    if constexpr (std::is_constructible_v<bool, const F &>)
        if (!Handler)
            return;
    WaitStep(Self, [Self, Handler, Args...] { CallOut(Self, Handler, Args...); });
}

// A host's handler from steps that may run inside Qt's enter, leave or resize event (TStepsInEvent): there it
// waits (WaitCallOut), elsewhere it runs at once (CallOut). True while Self lives. Only for handlers whose
// answer the steps after them do not need.
template <class F, class... A>
bool TellHost(QObject *Self, const F &Handler, A... Args)
{
    if (!TStepsInEvent::Active())
        return CallOut(Self, Handler, Args...);
    WaitCallOut(Self, Handler, Args...);
    return true;
}

// Paints a W x H picture with Paint(Canvas, W, H), which draws from (0, 0), over R of Canvas: straight onto
// Canvas when R is all of it, else onto a copy of what lies under R, put back unless Paint returns False.
template <class F>
bool PaintInPlace(TCanvas &Canvas, const TRect &R, F Paint)
{
    const Integer w = R.Width(), h = R.Height();
    if (w <= 0 || h <= 0)
        return true;
    if (R == Canvas.ClipRect())
        return Paint(Canvas, w, h);
    TBitmap bmp(w, h);
    bmp.Canvas().CopyRect(Rect(0, 0, w, h), Canvas, R);
    if (!Paint(bmp.Canvas(), w, h))
        return false;
    Canvas.Draw(R.Left, R.Top, bmp);
    return true;
}
