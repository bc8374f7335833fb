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

#include <functional>
#include <tuple>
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

template <class F, class... A>
bool CallOut(QObject *Self, const F &Handler, A &&...Args);

// A host's handler that can wait its turn (WaitStep) and run later with copies of its arguments: a std::function
// that takes nothing by non-const reference, only numbers, enumerations, texts and objects (QObject pointers, which
// are watched: the handler is dropped when one of them went).
template <class P>
inline constexpr bool IsWaitableParam = [] {
    using D = std::decay_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return false;
    else if constexpr (std::is_pointer_v<D>)
        return std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<D>>>;
    else
        return std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, QString>;
}();
// A host's handler or operation is a std::function; a lambda is a step of the library's own, whose call-outs are
// checked one by one.
template <class F>
struct THandlerKind {
    static constexpr bool IsHost = false, CanWait = false;
};
template <class R, class... P>
struct THandlerKind<std::function<R(P...)>> {
    static constexpr bool IsHost = true, CanWait = sizeof...(P) > 0 && (IsWaitableParam<P> && ...);
};

// An argument kept for a handler that waits: an object is watched.
template <class T>
struct TKeptArg {
    template <class V>
    explicit TKeptArg(V &&Arg) : Value(std::forward<V>(Arg))
    {
    }
    T Value;
    bool Lives() const { return true; }
};
template <class T>
struct TKeptArg<T *> {
    explicit TKeptArg(T *V) : Value(const_cast<std::remove_cv_t<T> *>(V)), WasSet(V) {}
    QPointer<std::remove_cv_t<T>> Value;
    bool WasSet;
    bool Lives() const { return !WasSet || Value; }
};

// A host's handler that arose where it cannot run (TStepsInEvent): it waits its turn with the other steps that wait
// (WaitStep) and runs with the arguments it had here, a copy of the handler of this moment, unless Self or an
// object among its arguments went meanwhile.
template <class R, class... P, class... A>
void WaitCallOut(QObject *Self, const std::function<R(P...)> &Handler, A &&...Args)
{
    if (!Handler)
        return;
    WaitStep(Self, [Self, Handler, Kept = std::tuple<TKeptArg<std::decay_t<P>>...>(std::forward<A>(Args)...)] {
        std::apply(
            [&](const auto &...K) {
                if ((K.Lives() && ...))
                    CallOut(Self, Handler, K.Value...);
            },
            Kept);
    });
}

// Calls a host's handler (or a step that reaches the host) and tells whether Self still lives afterwards; an
// empty handler is not called. The handler runs as a copy, so that it may free Self (and with it the
// handler) or replace itself. Inside Qt's delivery of an enter, a leave, a resize or a right press
// (TStepsInEvent) no host's handler runs: one that can wait does (WaitCallOut) and the answer is True; one whose
// answer the caller needs is reported as the caller's fault, and runs.
template <class F, class... A>
bool CallOut(QObject *Self, const F &Handler, A &&...Args)
{
    if constexpr (std::is_constructible_v<bool, const F &>)
        if (!Handler)
            return true;
    if (THandlerKind<F>::IsHost && TStepsInEvent::Active()) {
        if constexpr (THandlerKind<F>::CanWait) {
            WaitCallOut(Self, Handler, std::forward<A>(Args)...);
            return true;
        } else {
            ReportCallOutInEvent();
        }
    }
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
