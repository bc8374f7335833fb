#pragma once
// What a painted control is doing with the mouse while it paints, and the habits every painted control
// shares: a property setter that repaints only on a change, and call-outs to the host that survive the
// host freeing the control.
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// Calls a host's handler and tells whether Self still lives afterwards; an empty handler is not called.
// The handler runs as a copy, so that it may free Self (and with it the handler) or replace itself.
template <class F, class... A>
bool CallOut(QObject *Self, const F &Handler, A &&...Args)
{
    if (!Handler)
        return true;
    const QPointer<QObject> guard(Self);
    const F handler = Handler;
    handler(std::forward<A>(Args)...);
    return !guard.isNull();
}

// Runs a control's enter steps right after Qt's enter event instead of inside it. Qt sends the mouse move
// that caused the enter to the same widget without checking that it still lives, so a host that frees the
// control from an enter handler must not be called inside the enter. The posted steps run only while the
// mouse is still over the control and no enter or leave steps ran in between (they call Forget).
class TDeferredEnter {
public:
    template <class F>
    void Post(QWidget *Control, F Steps)
    {
        const unsigned serial = ++FSerial;
        QTimer::singleShot(0, Control, [this, Control, serial, Steps = std::move(Steps)] {
            if (serial == FSerial && Control->underMouse())
                Steps();
        });
    }
    void Forget() { ++FSerial; }

private:
    unsigned FSerial = 0;
};
