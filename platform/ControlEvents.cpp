#include "ControlEvents.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <vector>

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

// The widgets and events of the deliveries under way that hold handlers back, the innermost last.
struct THeldDelivery {
    const char *ReceiverClass; // named at the start: a handler inside may free the receiver
    QEvent::Type Type;
};
std::vector<THeldDelivery> HeldDeliveries;
// Steps were due while a delivery held them back: they run from the event loop once it is over.
bool StepsDueAfterDelivery = false;

void PostWaitingSteps();

// Each step leaves the queue before it runs: it may run the queue itself (through an input event it sends),
// which then goes on where this left off. A step that throws leaves the rest to the event loop. Inside a delivery
// that holds handlers back (a nested loop there) nothing runs.
void RunAllWaitingSteps()
{
    if (!HeldDeliveries.empty()) {
        StepsDueAfterDelivery = true;
        return;
    }
    std::deque<TWaitingStep> &steps = WaitingSteps();
    while (!steps.empty()) {
        const TWaitingStep next = std::move(steps.front());
        steps.pop_front();
        if (!next.Owner)
            continue;
        try {
            next.Step();
        } catch (...) {
            if (!steps.empty())
                PostWaitingSteps();
            throw;
        }
    }
}

void PostWaitingSteps()
{
    static bool posted = false;
    if (posted)
        return;
    posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        posted = false;
        RunAllWaitingSteps();
    });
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

Q_LOGGING_CATEGORY(CallOutInEventLog, CallOutInEventCategory)

bool HoldsHandlersBack(const QEvent &Event)
{
    switch (Event.type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Resize:
        return true;
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent &>(Event).button() == Qt::RightButton;
    default:
        return false;
    }
}

// Whether the widget may hear this enter or leave: not an enter while it is in, nor a leave once it is out. A
// widget is in from the enter it heard to the leave, out after that; one that never heard either may hear both.
bool IsHoverTurn(QWidget *W, QEvent::Type Type)
{
    struct THover {
        QPointer<QWidget> Widget;
        bool In;
    };
    static std::vector<THover> heard;
    heard.erase(std::remove_if(heard.begin(), heard.end(), [](const THover &H) { return H.Widget.isNull(); }),
                heard.end());
    const bool entering = Type == QEvent::Enter;
    const auto at = std::find_if(heard.begin(), heard.end(), [W](const THover &H) { return H.Widget == W; });
    if (at == heard.end()) {
        heard.push_back({W, entering});
        return true;
    }
    if (at->In == entering)
        return false;
    at->In = entering;
    return true;
}

// Qt's notification of every event of the process passes here first (QCoreApplication::notifyInternal2); the
// events of widgets that hold handlers back are delivered from here, marked for their length.
bool WatchDelivery(void **Data)
{
    auto *receiver = static_cast<QObject *>(Data[0]);
    auto *event = static_cast<QEvent *>(Data[1]);
    // A widget lives in the user-interface thread: the other threads' events pass untouched.
    if (!receiver || !event || !receiver->isWidgetType() || !HoldsHandlersBack(*event))
        return false;
    bool &result = *static_cast<bool *>(Data[2]);
    auto *widget = static_cast<QWidget *>(receiver);
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave) && !IsHoverTurn(widget, event->type())) {
        result = true;
        return true;
    }
    HeldDeliveries.push_back({widget->metaObject()->className(), event->type()});
    const auto mark = qScopeGuard([] {
        HeldDeliveries.pop_back();
        if (HeldDeliveries.empty() && StepsDueAfterDelivery) {
            StepsDueAfterDelivery = false;
            PostWaitingSteps();
        }
    });
    result = QCoreApplication::instance()->notify(receiver, event);
    return true;
}

const bool DeliveryWatched = QInternal::registerCallback(QInternal::EventNotifyCallback, WatchDelivery);

const char *EventName(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::Enter:
        return "an enter";
    case QEvent::Leave:
        return "a leave";
    case QEvent::Resize:
        return "a resize";
    default:
        return "a right press";
    }
}

} // namespace

void WaitStep(QObject *Owner, std::function<void()> Step)
{
    WaitingSteps().push_back({Owner, std::move(Step)});
    PostWaitingSteps();
}

bool TStepsInEvent::Active() { return !HeldDeliveries.empty(); }

void ReportCallOutInEvent()
{
    const THeldDelivery &d = HeldDeliveries.back();
    qCCritical(CallOutInEventLog, "a call-out ran inside %s of a %s, where no handler may run", EventName(d.Type),
               d.ReceiverClass);
}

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

void RunPressSteps(QObject *Owner, const QMouseEvent &Event, std::function<void()> Steps)
{
    if (Event.type() == QEvent::MouseButtonPress && Event.button() == Qt::RightButton)
        WaitStep(Owner, std::move(Steps));
    else
        Steps();
}

bool TPressSteps::Run(const QMouseEvent &Event, std::function<void()> Steps)
{
    const QPointer<QObject> owner(parent());
    RunPressSteps(owner, Event, std::move(Steps));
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
