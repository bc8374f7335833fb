#pragma once
// What a painted control is doing with the mouse while it paints, and the habits every painted control
// shares: a property setter that repaints only on a change, and call-outs to the host that survive the
// host freeing the control.
#include "Graphics.h"
#include "WinGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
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

// Runs a control's enter and leave steps right after Qt's enter or leave event instead of inside it. Qt goes
// on with the widget after delivering either (QApplicationPrivate::dispatchEnterLeave reads its hover
// attribute, and the mouse move that caused an enter is sent to it next), so a host that frees the control
// from an enter or leave handler must not be called inside the event. Enter steps run only while the mouse
// is still over the control and no enter or leave steps ran in between (they call Forget); leave steps always
// run, and an enter that came after the leave stays pending.
class TDeferredHover {
public:
    template <class F>
    void PostEnter(QWidget *Control, F Steps)
    {
        const unsigned serial = ++FSerial;
        QTimer::singleShot(0, Control, [this, Control, serial, Steps = std::move(Steps)] {
            if (serial == FSerial && Control->underMouse())
                Steps();
        });
    }
    template <class F>
    void PostLeave(QWidget *Control, F Steps)
    {
        Forget();
        QTimer::singleShot(0, Control, [this, Control, Steps = std::move(Steps)] {
            const unsigned later = FSerial;
            const QPointer<QWidget> alive(Control);
            Steps();
            if (alive)
                FSerial = later;
        });
    }
    void Forget() { ++FSerial; }

private:
    unsigned FSerial = 0;
};

// Tells a host of a control's new size right after Qt's resize event instead of inside it: Qt goes on with
// the widget after delivering a resize (QWidget::event updates its transform, the geometry code repaints it),
// so a host that frees the control from its resize handler must not be called inside it. Resizes before the
// call make one call, which sees the size then.
class TDeferredResize {
public:
    template <class F>
    void Post(QWidget *Control, F Steps)
    {
        if (FPosted)
            return;
        FPosted = true;
        QTimer::singleShot(0, Control, [this, Steps = std::move(Steps)] {
            FPosted = false;
            Steps();
        });
    }

private:
    bool FPosted = false;
};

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
