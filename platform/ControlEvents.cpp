#include "ControlEvents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>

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

struct TWaitingStep {
    QPointer<QObject> Owner;
    std::function<void()> Step;
};

std::deque<TWaitingStep> &WaitingSteps()
{
    static std::deque<TWaitingStep> Steps;
    return Steps;
}

// Each step leaves the queue before it runs: it may run the queue itself (through an input event it sends),
// which then goes on where this left off.
void RunAllWaitingSteps()
{
    std::deque<TWaitingStep> &steps = WaitingSteps();
    while (!steps.empty()) {
        const TWaitingStep next = std::move(steps.front());
        steps.pop_front();
        if (next.Owner)
            next.Step();
    }
}

bool IsInputEvent(const QEvent &Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent &>(Event).button() != Qt::RightButton;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

void WaitStep(QObject *Owner, std::function<void()> Step)
{
    static bool posted = false;
    WaitingSteps().push_back({Owner, std::move(Step)});
    if (posted)
        return;
    posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        posted = false;
        RunAllWaitingSteps();
    });
}

namespace {
int StepsInEventDepth = 0;
}

TStepsInEvent::TStepsInEvent() { ++StepsInEventDepth; }

TStepsInEvent::~TStepsInEvent() { --StepsInEventDepth; }

bool TStepsInEvent::Active() { return StepsInEventDepth > 0; }

bool RunWaitingSteps(QObject *Self, QEvent *Event)
{
    if (WaitingSteps().empty() || !IsInputEvent(*Event))
        return true;
    const QPointer<QObject> self(Self);
    RunAllWaitingSteps();
    if (self)
        return true;
    Event->accept();
    return false;
}

TPressSteps::TPressSteps(QObject *Owner, QWidget *Receiver) : QObject(Owner) { Receiver->installEventFilter(this); }

bool TPressSteps::Run(const QMouseEvent &Event, std::function<void()> Steps)
{
    const QPointer<QObject> owner(parent());
    if (Event.type() == QEvent::MouseButtonPress && Event.button() == Qt::RightButton)
        WaitStep(owner, std::move(Steps));
    else
        Steps();
    return !owner.isNull();
}

// The waiting steps may free the widget, and this with it.
bool TPressSteps::eventFilter(QObject *Watched, QEvent *Event)
{
    const QPointer<QObject> widget(Watched);
    return !RunWaitingSteps(parent(), Event) || !widget;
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
