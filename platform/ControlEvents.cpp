#include "ControlEvents.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Lives as a child of its control and watches the control's events.
class MouseDownHook : public TPressSteps {
public:
    MouseDownHook(QWidget *control, TMouseEvent handler) : TPressSteps(control, control), FHandler(std::move(handler))
    {
    }
    void SetHandler(TMouseEvent handler) { FHandler = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The steps of an earlier right press may free the control, and this hook with it.
        if (TPressSteps::eventFilter(watched, e))
            return true;
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        const auto *me = static_cast<const QMouseEvent *>(e);
        const QPoint pos = me->position().toPoint();
        // A press that a child control let pass on to its parent is not the parent's.
        if (control->childAt(pos))
            return false;
        TMouseButton button;
        if (!MouseButtonOf(*me, button))
            return false;
        const TShiftState shift = MouseShiftState(*me);
        // A copy: the handler may replace itself, or free the control and this hook with it. A press on a
        // control that is gone is taken here, so that nothing delivers it on.
        const TMouseEvent handler = FHandler;
        if (Run(*me, [=] { handler(control, button, shift, pos.x(), pos.y()); }))
            return false;
        e->accept();
        return true;
    }

private:
    TMouseEvent FHandler;
};

} // namespace

TPressSteps::TPressSteps(QObject *Owner, QWidget *Receiver) : QObject(Owner) { Receiver->installEventFilter(this); }

bool TPressSteps::Run(const QMouseEvent &Event, std::function<void()> Steps)
{
    if (Event.type() == QEvent::MouseButtonPress && Event.button() == Qt::RightButton) {
        FPending = std::move(Steps);
        const unsigned serial = ++FSerial;
        QTimer::singleShot(0, this, [this, serial] { RunPending(serial); });
        return true;
    }
    const QPointer<QObject> owner(parent());
    Steps();
    return !owner.isNull();
}

bool TPressSteps::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ContextMenu:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    if (!FPending)
        return false;
    const QPointer<QObject> alive(Watched), owner(parent());
    RunPending(FSerial);
    if (alive && owner)
        return false;
    Event->accept();
    return true;
}

// The steps may free the widget, and this with it.
void TPressSteps::RunPending(unsigned Serial)
{
    if (Serial != FSerial || !FPending)
        return;
    const std::function<void()> steps = std::move(FPending);
    FPending = nullptr;
    steps();
}

bool MouseButtonOf(const QMouseEvent &Event, TMouseButton &Button)
{
    switch (Event.button()) {
    case Qt::LeftButton:
        Button = mbLeft;
        return true;
    case Qt::RightButton:
        Button = mbRight;
        return true;
    case Qt::MiddleButton:
        Button = mbMiddle;
        return true;
    default:
        return false;
    }
}

TShiftState MouseShiftState(const QMouseEvent &Event)
{
    TShiftState shift = 0;
    if (Event.modifiers() & Qt::ShiftModifier)
        shift |= ssShift;
    if (Event.modifiers() & Qt::AltModifier)
        shift |= ssAlt;
    if (Event.modifiers() & Qt::ControlModifier)
        shift |= ssCtrl;
    if (Event.buttons() & Qt::LeftButton)
        shift |= ssLeft;
    if (Event.buttons() & Qt::RightButton)
        shift |= ssRight;
    if (Event.buttons() & Qt::MiddleButton)
        shift |= ssMiddle;
    if (Event.type() == QEvent::MouseButtonDblClick)
        shift |= ssDouble;
    return shift;
}

void SetOnMouseDown(QWidget *control, TMouseEvent handler)
{
    if (!control)
        return;
    MouseDownHook *hook = nullptr;
    for (QObject *child : control->children())
        if ((hook = dynamic_cast<MouseDownHook *>(child)))
            break;
    if (!handler)
        delete hook;
    else if (hook)
        hook->SetHandler(std::move(handler));
    else
        new MouseDownHook(control, std::move(handler));
}
