#pragma once
// Control and monitor helpers. Controls and windows are QWidget* (WinWindows.h: a form, a control's
// Parent, Left/Top/Width/Height); monitors are the screens of WinMonitors.h.
#include "Classes.h"
#include "ControlEvents.h"
#include "WinGeometry.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "WinWindows.h"

#include <QList>

#include <typeindex>

class QEvent;
class QMouseEvent;
class QWidget;

// How a control aligns its text vertically.
enum TVAlignment { vaTop, vaCenter, vaBottom };

// Focus and state tests. A control's Visible flag is HasVisibleStyle, its Enabled flag that it
// was not disabled itself; the walks go up the Parent chain to a form.
bool CanFocusControl(QWidget *Control, bool CheckSize);
void TrySetFocus(QWidget *Control);
bool IsControlUsable(const QWidget *Control, bool CheckSize);
bool IsControlShowing(const QWidget *Control);
bool IsWindowChainEnabled(const QWidget *Wnd);
bool IsControlFormForeground(QWidget *Control);

// Mouse tests. The mouse capture is Qt's mouse grabber; the window under the cursor is
// QApplication::widgetAt.
bool IsMouseOverControl(QWidget *Control, bool Strict);
bool IsMouseOverWindow(QWidget *Wnd);

// Delivers a mouse move at the cursor's place in Control's coordinates (negative to the left of
// or above it), with the buttons and Ctrl and Shift that are down: at once, or posted. It reaches
// the control as a real move would: Qt hands a move without buttons only to a widget that has
// mouse tracking on.
void SimulateMouseMove(QWidget *Control, bool Immediately);

// The control itself (IncludeSelf) or the nearest control on its Parent chain that is a T.
template <class T>
T *FindParentOfClass(QWidget *Control, bool IncludeSelf)
{
    QWidget *w = Control && !IncludeSelf ? ParentControl(Control) : Control;
    for (; w; w = ParentControl(w))
        if (T *match = dynamic_cast<T *>(w))
            return match;
    return nullptr;
}

// The form that holds the control (the control itself when it is one); nullptr when its outermost
// parent is no form.
QWidget *GetTopParentForm(QWidget *Control);
QWidget *GetControlFormHandle(QWidget *Control);

// Sets Handler as OnMouseDown of every control below Parent, at any depth, except the controls
// listed and those whose class is exactly one of the classes listed (typeid of the control's own
// class, so a class derived from a listed one is not excluded). Parent keeps its own handler.
void SetChildrenOnMouseDown(const TMouseEvent &Handler, QWidget *Parent, const QList<std::type_index> &ExcludeClasses,
                            const QList<const QWidget *> &ExcludeControls);

// The click of a control that takes its mouse presses itself: a left press, then a left release over the
// control. The second press of a double click makes no click. Each call accepts the event, so that the
// parent does not see it as its own.
class TControlClick {
public:
    void MousePress(QMouseEvent &Event);
    // OnMouseUp for the left, right or middle button, then OnClick when the release ends a click.
    void MouseRelease(QWidget *Control, QMouseEvent &Event, const TMouseEvent &OnMouseUp, const TNotifyEvent &OnClick);
    void MouseDoubleClick(QWidget *Control, QMouseEvent &Event, const TNotifyEvent &OnDblClick);

private:
    bool FPending = false;
};

// The caption's accelerator as a shortcut of the control: the one in ShortcutId is released and, when Grab
// and the caption has an accelerator character, that character's shortcut is grabbed (ShortcutId 0 when not).
void GrabAccelShortcut(QWidget *Control, int &ShortcutId, const QString &Caption, bool Grab);
// True when Event is the activation of the shortcut ShortcutId (never for 0, no shortcut).
bool IsAccelShortcutEvent(const QEvent *Event, int ShortcutId);

// Left + Width and Top + Height; 0 for nullptr.
Integer GetControlRight(const QWidget *Control);
Integer GetControlBottom(const QWidget *Control);
void MoveControl(QWidget *Control, Integer Left, Integer Top);

// The desktop's compositor draws the shadows of windows; nothing is added here.
void AddDropShadow(QWidget *Window);

// Focus-leave watch: when another form becomes the active window and the focus is not on the
// watched control, the watch ends and Msg is sent to NotifyWnd (Control itself when nullptr).
// Focus moves inside one form and the application losing the focus are no form change. One watch
// at a time; a new one replaces the old. Unwatching another control than the watched one does
// nothing.
void WatchFocusLeave(QWidget *Control, QObject *NotifyWnd, UINT Msg);
void UnwatchFocusLeave(QWidget *Control);

// The bounds or the work area of the monitor nearest to a point, a rectangle or a window; the
// primary monitor's where none is found. R is left alone when there is no screen at all.
void GetMonitorBoundsAtPoint(const TPoint &P, TRect &R);
void GetMonitorBoundsOfRect(const TRect &Area, TRect &R);
void GetMonitorBoundsOfWindow(const QWidget *Wnd, TRect &R);
void GetWorkAreaAtPoint(const TPoint &P, TRect &R);
void GetWorkAreaOfRect(const TRect &Area, TRect &R);
void GetWorkAreaOfWindow(const QWidget *Wnd, TRect &R);
