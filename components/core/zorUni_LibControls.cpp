/*
 * Helpers for QWidget controls: whether a control can be used, shown or focused, decided by
 * walking its parents up to its form; where the mouse is; synthetic mouse moves; click tracking;
 * mnemonic shortcuts; and monitor rectangles. One global FocusWatch follows a single control:
 * WatchFocusLeave arms it, Qt's focusChanged feeds FocusChanged and FormChanged, and the first
 * change of active form that leaves the control without focus disarms it and sends the message
 * once.
 */
#include "zorUni_LibControls.h"

#include "WinKeys.h"
#include "WinMonitors.h"
#include "zorControlsLib.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Url.h"

#include <QApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool PtInRect(const TRect &r, const TPoint &p)
{
    // Right and bottom edges are outside: a 20 by 10 rectangle at (100, 50) holds x 100..119 and y
    // 50..59.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// The walk of IsControlUsable and IsControlShowing.
bool IsChainUp(const QWidget *Control, bool CheckEnabled, bool CheckSize)
{
    if (!Control)
        return false;
    const QWidget *w = Control;
    // Every control up the chain must pass each check, so a hidden, disabled or empty parent rules
    // out its children; the chain must end at a form, or the control does not count.
    for (;; w = ParentControl(w)) {
        if (!HasVisibleStyle(w))
            return false;
        // WA_ForceDisabled marks a widget disabled in its own right; checking it on every level
        // also covers a disabled ancestor.
        if (CheckEnabled && w->testAttribute(Qt::WA_ForceDisabled))
            return false;
        if (CheckSize && (w->width() <= 0 || w->height() <= 0))
            return false;
        if (!ParentControl(w))
            return IsForm(w);
    }
}

QList<QWidget *> ChildControls(QWidget *Parent)
{
    QList<QWidget *> controls;
    // Top-level widgets parented here, such as dialogs, are left out.
    for (QWidget *child : Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            controls.append(child);
    return controls;
}

struct FocusWatch {
    bool Watching = false;
    QPointer<QWidget> Control;
    QPointer<QObject> NotifyWnd;
    UINT Msg = 0;
    QPointer<QWidget> ActiveForm;
    QMetaObject::Connection FormChange;
};

FocusWatch &Watch()
{
    static FocusWatch watch;
    return watch;
}

void EndWatch()
{
    FocusWatch &w = Watch();
    w.Watching = false;
    QObject::disconnect(w.FormChange);
}

void FormChanged()
{
    FocusWatch &w = Watch();
    if (!w.Watching)
        return;
    const QWidget *active = QApplication::focusWidget();
    if (active && active == w.Control)
        return;
    // The watch ends before the message goes out, so a handler that arms a new watch is not undone
    // afterwards.
    EndWatch();
    SendMessage(w.NotifyWnd, w.Msg);
}

// Qt reports focus moves; only those that come with another active form count.
void FocusChanged()
{
    QWidget *form = QApplication::activeWindow();
    // A focus move within the same active form, or with no active form, does not count; ActiveForm
    // is updated before FormChanged runs.
    if (!form || form == Watch().ActiveForm)
        return;
    Watch().ActiveForm = form;
    FormChanged();
}

void WriteMonitorRect(QScreen *monitor, bool WorkArea, TRect &R)
{
    // A null monitor falls back to the primary one; with no monitor at all R keeps its old value.
    if (!monitor)
        monitor = PrimaryMonitor();
    if (monitor)
        R = WorkArea ? MonitorWorkareaRect(monitor) : MonitorBoundsRect(monitor);
}

} // namespace

bool CanFocusControl(QWidget *Control, bool CheckSize)
{
    return Control && Control->focusPolicy() != Qt::NoFocus && IsControlUsable(Control, CheckSize);
}

void TrySetFocus(QWidget *Control)
{
    if (!CanFocusControl(Control, true))
        return;
    try {
        Control->setFocus();
    } catch (...) {
        // A focus handler that fails must not take its caller down.
    }
}

bool IsControlUsable(const QWidget *Control, bool CheckSize) { return IsChainUp(Control, true, CheckSize); }

bool IsControlShowing(const QWidget *Control) { return IsChainUp(Control, false, true); }

bool IsWindowChainEnabled(const QWidget *Wnd)
{
    for (; Wnd; Wnd = Wnd->parentWidget())
        if (Wnd->testAttribute(Qt::WA_ForceDisabled))
            return false;
    return true;
}

bool IsControlFormForeground(QWidget *Control)
{
    // qGuiApp is null when no application object exists; then no window is foreground.
    const QWindow *foreground = qGuiApp ? QGuiApplication::focusWindow() : nullptr;
    if (!foreground)
        return false;
    QWidget *form = Control;
    while (form && !IsForm(form))
        form = ParentControl(form);
    return form && form->windowHandle() == foreground;
}

bool IsMouseOverControl(QWidget *Control, bool Strict)
{
    if (!Control)
        return false;
    TPoint cursor;
    GetMousePos(cursor);
    const QPoint origin = Control->mapToGlobal(QPoint(0, 0));
    const bool inside = PtInRect(Bounds(origin.x(), origin.y(), Control->width(), Control->height()), cursor);
    // Without Strict the rectangle alone decides; Strict also needs no other widget to hold the
    // mouse grab and the control itself, not a child or an overlapping widget, to be the one under
    // the cursor.
    if (!Strict || !inside)
        return inside;
    const QWidget *capture = QWidget::mouseGrabber();
    if (capture && capture != Control)
        return false;
    return QApplication::widgetAt(cursor.toQPoint()) == Control;
}

bool IsMouseOverWindow(QWidget *Wnd)
{
    if (!Wnd)
        return false;
    TPoint cursor;
    GetMousePos(cursor);
    if (!PtInRect(GetWindowRect(Wnd), cursor))
        return false;
    QWidget *capture = QWidget::mouseGrabber();
    // A grab by the window or one of its descendants still counts as over the window.
    return !capture || capture == Wnd || Wnd->isAncestorOf(capture);
}

void SimulateMouseMove(QWidget *Control, bool Immediately)
{
    if (!Control)
        return;
    TPoint cursor;
    GetMousePos(cursor);
    const QPointF global(cursor.toQPoint());
    const QPointF local(Control->mapFromGlobal(cursor.toQPoint()));
    // Buttons and modifiers are read from the live key state so that the move looks like a real
    // one; the event's own button is NoButton because no button causes a move.
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, IsKeyDown(VK_LBUTTON));
    buttons.setFlag(Qt::RightButton, IsKeyDown(VK_RBUTTON));
    buttons.setFlag(Qt::MiddleButton, IsKeyDown(VK_MBUTTON));
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, IsKeyDown(VK_CONTROL));
    modifiers.setFlag(Qt::ShiftModifier, IsKeyDown(VK_SHIFT));
    // Immediately delivers at once through sendEvent with an event on the stack; otherwise a heap
    // event is posted, and Qt's queue frees it after delivery.
    if (Immediately) {
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, buttons, modifiers);
        QCoreApplication::sendEvent(Control, &move);
    } else {
        QCoreApplication::postEvent(
            Control, new QMouseEvent(QEvent::MouseMove, local, global, Qt::NoButton, buttons, modifiers));
    }
}

QWidget *GetTopParentForm(QWidget *Control)
{
    QWidget *outer = Control;
    // Stops at the first form or at the top of the chain; a top that is no form gives nullptr.
    while (outer && !IsForm(outer) && ParentControl(outer))
        outer = ParentControl(outer);
    return IsForm(outer) ? outer : nullptr;
}

QWidget *GetControlFormHandle(QWidget *Control) { return GetTopParentForm(Control); }

void SetChildrenOnMouseDown(const TMouseEvent &Handler, QWidget *Parent, const QList<std::type_index> &ExcludeClasses,
                            const QList<const QWidget *> &ExcludeControls)
{
    if (!Parent)
        return;
    for (QWidget *child : ChildControls(Parent)) {
        // Exclusion compares the exact dynamic type, so a subclass of an excluded class is not
        // excluded.
        const bool excluded =
            ExcludeControls.contains(child) || ExcludeClasses.contains(std::type_index(typeid(*child)));
        if (!excluded)
            SetOnMouseDown(child, Handler);
        // An excluded child still has its own children walked; only that child keeps its handler.
        SetChildrenOnMouseDown(Handler, child, ExcludeClasses, ExcludeControls);
    }
}

void TControlClick::MousePress(QMouseEvent &Event)
{
    if (Event.button() == Qt::LeftButton)
        FPending = true;
    Event.accept();
}

void TControlClick::MouseRelease(QWidget *Control, QMouseEvent &Event, const TMouseEvent &OnMouseUp,
                                 const TNotifyEvent &OnClick)
{
    Event.accept();
    const QPoint pos = Event.position().toPoint();
    const bool left = Event.button() == Qt::LeftButton;
    // A click needs a left press and a left release on the control, the release inside its
    // rectangle: dragging off before releasing gives no click.
    const bool clicked = left && FPending && Control->rect().contains(pos);
    // FPending is cleared before any handler runs, since a handler may free the control and this
    // object with it.
    if (left)
        FPending = false;
    // Either handler may free the control, and this with it.
    TMouseButton button;
    // When OnMouseUp freed the control, CallOut gives False and OnClick is not called.
    if (MouseButtonOf(Event, button) &&
        !CallOut(Control, OnMouseUp, Control, button, MouseShiftState(Event), pos.x(), pos.y()))
        return;
    if (clicked)
        CallOut(Control, OnClick, Control);
}

void TControlClick::MouseDoubleClick(QWidget *Control, QMouseEvent &Event, const TNotifyEvent &OnDblClick)
{
    Event.accept();
    // Clearing FPending keeps the release that follows a double-click from giving another click.
    FPending = false;
    if (Event.button() == Qt::LeftButton)
        CallOut(Control, OnDblClick, Control);
}

void GrabAccelShortcut(QWidget *Control, int &ShortcutId, const QString &Caption, bool Grab)
{
    // The previous shortcut is released first, so a call with Grab false only releases, and a
    // changed caption never leaves the old one grabbed.
    if (ShortcutId != 0) {
        Control->releaseShortcut(ShortcutId);
        ShortcutId = 0;
    }
    const char32_t accel = GetAccelChar(Caption);
    if (Grab && accel != 0)
        ShortcutId = Control->grabShortcut(QKeySequence::mnemonic(u'&' + QString::fromUcs4(&accel, 1)));
}

bool IsAccelShortcutEvent(const QEvent *Event, int ShortcutId)
{
    // ShortcutId 0 means none grabbed and matches no event; the cast is made only after the type
    // check.
    return ShortcutId != 0 && Event->type() == QEvent::Shortcut &&
           static_cast<const QShortcutEvent *>(Event)->shortcutId() == ShortcutId;
}

Integer GetControlRight(const QWidget *Control) { return Control ? Control->x() + Control->width() : 0; }

Integer GetControlBottom(const QWidget *Control) { return Control ? Control->y() + Control->height() : 0; }

void MoveControl(QWidget *Control, Integer Left, Integer Top)
{
    if (Control)
        Control->move(Left, Top);
}

void AddDropShadow(QWidget *Window) { Q_UNUSED(Window); }

void WatchFocusLeave(QWidget *Control, QObject *NotifyWnd, UINT Msg)
{
    if (!Control || !qApp)
        return;
    FocusWatch &w = Watch();
    w.Watching = true;
    w.Control = Control;
    w.NotifyWnd = NotifyWnd ? NotifyWnd : Control;
    w.Msg = Msg;
    // The form active now is recorded so that focus moves inside it do not count as leaving.
    w.ActiveForm = QApplication::activeWindow();
    // The old connection is dropped first, so a new watch replaces the old one and focusChanged
    // stays connected only once.
    QObject::disconnect(w.FormChange);
    w.FormChange = QObject::connect(qApp, &QApplication::focusChanged, qApp, &FocusChanged);
}

void UnwatchFocusLeave(QWidget *Control)
{
    if (Control && Watch().Watching && Control == Watch().Control)
        EndWatch();
}

void GetMonitorBoundsAtPoint(const TPoint &P, TRect &R) { WriteMonitorRect(MonitorFromPoint(P), false, R); }

void GetMonitorBoundsOfRect(const TRect &Area, TRect &R) { WriteMonitorRect(MonitorFromRect(Area), false, R); }

void GetMonitorBoundsOfWindow(const QWidget *Wnd, TRect &R) { WriteMonitorRect(MonitorFromWindow(Wnd), false, R); }

void GetWorkAreaAtPoint(const TPoint &P, TRect &R) { WriteMonitorRect(MonitorFromPoint(P), true, R); }

void GetWorkAreaOfRect(const TRect &Area, TRect &R) { WriteMonitorRect(MonitorFromRect(Area), true, R); }

void GetWorkAreaOfWindow(const QWidget *Wnd, TRect &R) { WriteMonitorRect(MonitorFromWindow(Wnd), true, R); }
