/*
 * Exercises the control helpers on shown Qt widgets. The tests cover state checks that walk up to
 * the form, focus setting, finders that stop at window boundaries, assigning mouse-down handlers
 * over a widget tree, and geometry helpers. They also cover mouse position checks against the real
 * cursor and the mouse grab, a focus-leave watch that posts a single message, and monitor queries.
 * The fixtures hold top-level widgets as members and create children with new under them, so Qt
 * parents own and delete the children. The mouse and focus tests expect QCursor::setPos and
 * activateWindow to take effect, and ProcessEventsUntil waits for such changes before checking.
 */
#include "zorUni_LibControls.h"

#include "EventLoopWait.h"
#include "MessageCounter.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A shown form with controls in every state, a hint window, and a panel never placed on a form.
struct Controls {
    // Each parent is declared before the children that take its address, and members are destroyed
    // in reverse order, so every owned child goes with its parent.
    QFrame form;
    QLineEdit *edit = new QLineEdit(&form);
    QLineEdit *narrow = new QLineEdit(&form);
    QLabel *label = new QLabel("label", &form);
    QFrame *disabledPanel = new QFrame(&form);
    QLineEdit *onDisabled = new QLineEdit(disabledPanel);
    QFrame *hiddenPanel = new QFrame(&form);
    QLineEdit *onHidden = new QLineEdit(hiddenPanel);
    // A top-level tooltip window: the finders give no form for it or for controls placed on it.
    QWidget hint{nullptr, Qt::ToolTip};
    QLineEdit *onHint = new QLineEdit(&hint);
    // Has no parent and is never shown, so nothing on it counts as showing or usable.
    QFrame loosePanel;
    QLineEdit *onLoose = new QLineEdit(&loosePanel);

    Controls()
    {
        form.setGeometry(100, 100, 400, 300);
        edit->setGeometry(10, 10, 100, 20);
        // Zero width: usable unless a size is required, focusable, yet not showing.
        narrow->setGeometry(10, 40, 0, 20);
        label->setGeometry(10, 70, 100, 20);
        disabledPanel->setGeometry(150, 10, 100, 100);
        disabledPanel->setEnabled(false);
        hiddenPanel->setGeometry(150, 150, 100, 100);
        hiddenPanel->hide();
        form.show();
        hint.show();
    }
};

TEST(ControlHelpers, UsableShowingAndFocusableWalkUpToAForm)
{
    Controls c;
    const struct {
        const char *name;
        QWidget *control;
        // The disabled panel still shows its control but makes it unusable. A label is usable and
        // showing but cannot take focus. Null is false everywhere.
        bool usable, usableSized, showing, focusable;
    } cases[] = {
        {"edit", c.edit, true, true, true, true},
        {"zero width", c.narrow, true, false, false, true},
        {"label takes no focus", c.label, true, true, true, false},
        {"on a disabled panel", c.onDisabled, false, false, true, false},
        {"on a hidden panel", c.onHidden, false, false, false, false},
        {"on a hint window", c.onHint, false, false, false, false},
        {"on a loose panel", c.onLoose, false, false, false, false},
        {"none", nullptr, false, false, false, false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(IsControlUsable(t.control, false), t.usable);
        EXPECT_EQ(IsControlUsable(t.control, true), t.usableSized);
        EXPECT_EQ(IsControlShowing(t.control), t.showing);
        EXPECT_EQ(CanFocusControl(t.control, false), t.focusable);
    }
}

TEST(ControlHelpers, TrySetFocusFocusesOnlyUsableControls)
{
    Controls c;
    // The loose, zero-width and null controls must all be refused without focusing anything.
    TrySetFocus(c.onLoose);
    TrySetFocus(c.narrow);
    TrySetFocus(nullptr);
    EXPECT_EQ(c.loosePanel.focusWidget(), nullptr);
    // Compared against the zero-width edit rather than null, because the form may already have
    // focus on some other control.
    EXPECT_NE(c.form.focusWidget(), c.narrow);
    TrySetFocus(c.edit);
    EXPECT_EQ(c.form.focusWidget(), c.edit);
}

TEST(ControlHelpers, WindowChainEnabledCrossesToTheOwner)
{
    QWidget owner;
    QWidget dialog(&owner, Qt::Dialog);
    auto *control = new QWidget(&dialog);
    EXPECT_TRUE(IsWindowChainEnabled(control));
    owner.setEnabled(false);
    // The dialog is re-enabled on purpose, so only the disabled owner makes the chain disabled. A
    // null control counts as enabled.
    dialog.setEnabled(true);
    EXPECT_FALSE(IsWindowChainEnabled(control));
    EXPECT_FALSE(IsWindowChainEnabled(&owner));
    EXPECT_TRUE(IsWindowChainEnabled(nullptr));
}

// A QFrame subclass that is a top-level dialog by default, used as a form class the finders can
// look for.
class Dialog : public QFrame {
public:
    Dialog() : QFrame(nullptr, Qt::Dialog) {}
};

TEST(ControlHelpers, FindersStayInsideTheirWindow)
{
    Controls c;
    QFrame owner;
    QWidget ownedDialog(&owner, Qt::Dialog);
    auto *dialogControl = new QLineEdit(&ownedDialog);
    QWidget outerForm;
    auto *innerForm = new Dialog;
    // Passing Qt::Widget drops the dialog flag, so the inner form is an ordinary child and the top
    // form is the outer one.
    innerForm->setParent(&outerForm, Qt::Widget); // a form placed inside another one
    auto *innerControl = new QLabel(innerForm);

    EXPECT_EQ(FindParentOfClass<QFrame>(c.onDisabled, false), c.disabledPanel);
    // With the second argument true the control itself is a candidate. With false the search
    // starts at its parent.
    EXPECT_EQ(FindParentOfClass<QFrame>(c.label, true), c.label); // a label is a frame
    EXPECT_EQ(FindParentOfClass<QFrame>(c.label, false), &c.form);
    // The owned dialog is its own window, so the search stops there and never reaches the owner.
    EXPECT_EQ(FindParentOfClass<QFrame>(dialogControl, false), nullptr); // not the owner
    EXPECT_EQ(FindParentOfClass<Dialog>(innerControl, true), innerForm);
    EXPECT_EQ(FindParentOfClass<QFrame>(nullptr, true), nullptr);

    const struct {
        QWidget *control, *form;
    } forms[] = {
        {c.edit, &c.form},          {&c.form, &c.form}, {c.onDisabled, &c.form},
        {c.onHint, nullptr},        {&c.hint, nullptr}, {dialogControl, &ownedDialog},
        {innerControl, &outerForm}, {nullptr, nullptr},
    };
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetTopParentForm(forms[i].control), forms[i].form);
        EXPECT_EQ(GetControlFormHandle(forms[i].control), forms[i].form);
    }
}

class MyLabel : public QLabel {
public:
    using QLabel::QLabel;
};

TEST(ControlHelpers, SetChildrenOnMouseDownSkipsTheExcludedButVisitsTheirChildren)
{
    QWidget form;
    auto *panel = new QFrame(&form);
    auto *onPanel = new QWidget(panel);
    auto *plainLabel = new QLabel("a", panel);
    auto *derivedLabel = new MyLabel("b", &form);
    auto *button = new QWidget(&form);
    // Every widget first gets the "old" handler, so any widget SetChildrenOnMouseDown leaves alone
    // still reports "old".
    const QList<QWidget *> all = {&form, panel, onPanel, plainLabel, derivedLabel, button};

    std::map<QWidget *, QString> fired;
    auto handler = [&fired](const char *name) {
        return [&fired, name](QWidget *sender, TMouseButton, TShiftState, Integer, Integer) { fired[sender] = name; };
    };
    form.resize(100, 100);
    panel->setGeometry(0, 0, 40, 40);
    onPanel->setGeometry(0, 0, 10, 10);
    plainLabel->setGeometry(20, 20, 10, 10);
    derivedLabel->setGeometry(50, 0, 10, 10);
    button->setGeometry(70, 0, 10, 10);
    for (QWidget *w : all)
        SetOnMouseDown(w, handler("old"));
    // The exclusion is by exact type: the plain label keeps "old" while the derived label gets
    // "new". The excluded panel keeps "old", but its child onPanel gets "new". The root form
    // itself keeps "old".
    SetChildrenOnMouseDown(handler("new"), &form, {std::type_index(typeid(QLabel))}, {panel});

    // Each pressed where no child of it lies.
    const std::pair<QWidget *, QPoint> presses[] = {{&form, {90, 90}},    {panel, {30, 5}},       {onPanel, {5, 5}},
                                                    {plainLabel, {5, 5}}, {derivedLabel, {5, 5}}, {button, {5, 5}}};
    for (const auto &[w, pos] : presses) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(pos), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    EXPECT_EQ(fired[&form], "old");
    EXPECT_EQ(fired[panel], "old");
    EXPECT_EQ(fired[onPanel], "new");
    EXPECT_EQ(fired[plainLabel], "old");
    EXPECT_EQ(fired[derivedLabel], "new");
    EXPECT_EQ(fired[button], "new");
}

TEST(ControlHelpers, EdgesAndMoves)
{
    QWidget form;
    form.move(300, 200);
    auto *child = new QWidget(&form);
    child->setGeometry(10, 20, 30, 40);
    // The edges are left+width and top+height: 10+30 gives 40 and 20+40 gives 60.
    EXPECT_EQ(GetControlRight(child), 40);
    EXPECT_EQ(GetControlBottom(child), 60);
    MoveControl(child, -5, 6);
    // Moving keeps the size and accepts negative positions. A null control gives 0 and moving it
    // does nothing.
    EXPECT_EQ(child->geometry(), QRect(-5, 6, 30, 40));
    MoveControl(&form, 50, 60);
    EXPECT_EQ(form.pos(), QPoint(50, 60));
    EXPECT_EQ(GetControlRight(nullptr), 0);
    MoveControl(nullptr, 1, 1);
}

// A form at (200, 150) with a control at (20, 30) in it, 100 x 50, a child over the control's right
// half, and a second form that can hold the capture.
class MouseTest : public testing::Test {
protected:
    void SetUp() override
    {
        form.setGeometry(200, 150, 400, 300);
        control->setGeometry(20, 30, 100, 50);
        cover->setGeometry(50, 0, 50, 50);
        form.show();
        other.setGeometry(700, 150, 100, 100);
        other.show();
        // The global position of the control's top-left corner, taken from mapToGlobal, so any
        // window frame offset is already included in each cursor position below.
        origin = control->mapToGlobal(QPoint(0, 0));
    }
    void TearDown() override
    {
        // Releases any grab left over, so the next test does not start with the mouse held.
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    }
    QWidget form;
    QWidget *control = new QWidget(&form);
    QWidget *cover = new QWidget(control);
    QWidget other;
    QPoint origin;
};

TEST_F(MouseTest, OverControlTakesLeftAndTopEdgesButNotRightAndBottom)
{
    const struct {
        int dx, dy;
        bool inside;
    } cases[] = {{0, 0, true}, {99, 49, true}, {100, 10, false}, {10, 50, false}, {-1, 10, false}, {10, -1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        QCursor::setPos(origin + QPoint(c.dx, c.dy));
        EXPECT_EQ(IsMouseOverControl(control, false), c.inside);
    }
}

TEST_F(MouseTest, StrictNeedsTheControlItselfUnderTheCursorAndNoOtherCapture)
{
    QCursor::setPos(origin + QPoint(10, 10));
    EXPECT_TRUE(IsMouseOverControl(control, true));
    // The cover spans offsets 50..99 of the control, so at 60 the child lies under the cursor.
    QCursor::setPos(origin + QPoint(60, 10)); // over the child
    EXPECT_TRUE(IsMouseOverControl(control, false));
    EXPECT_FALSE(IsMouseOverControl(control, true));
    QCursor::setPos(origin + QPoint(10, 10));
    other.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &other);
    // With the grab on another form the strict check fails even though the cursor is over the
    // control, and a grab by the control itself passes.
    EXPECT_FALSE(IsMouseOverControl(control, true));
    other.releaseMouse();
    control->grabMouse();
    EXPECT_TRUE(IsMouseOverControl(control, true));
}

TEST_F(MouseTest, OverWindowAllowsTheCaptureOfAChild)
{
    QCursor::setPos(origin + QPoint(10, 10));
    EXPECT_TRUE(IsMouseOverWindow(&form));
    EXPECT_FALSE(IsMouseOverWindow(&other));
    EXPECT_FALSE(IsMouseOverWindow(nullptr));
    cover->grabMouse();
    // A grab held by a child inside the window still counts as being over it, while a grab by the
    // other form does not.
    EXPECT_TRUE(IsMouseOverWindow(&form));
    EXPECT_TRUE(IsMouseOverWindow(control));
    cover->releaseMouse();
    other.grabMouse();
    EXPECT_FALSE(IsMouseOverWindow(&form));
}

// Records the mouse moves it receives.
class MoveRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QPoint> Moves;

protected:
    void mouseMoveEvent(QMouseEvent *e) override { Moves.push_back(e->position().toPoint()); }
};

TEST_F(MouseTest, SimulatedMovesCarryClientCoordinatesAlsoNegativeOnes)
{
    auto *target = new MoveRecorder(&form);
    target->setGeometry(150, 100, 80, 60);
    target->setMouseTracking(true); // Qt hands moves without buttons only to widgets that track them
    target->show();
    const QPoint targetOrigin = target->mapToGlobal(QPoint(0, 0));
    // The cursor lies left of and above the target, so the client coordinates sent must be
    // negative.
    QCursor::setPos(targetOrigin + QPoint(-7, -3));
    SimulateMouseMove(target, true);
    ASSERT_EQ(target->Moves.size(), 1u);
    EXPECT_EQ(target->Moves[0], QPoint(-7, -3));
    QCursor::setPos(targetOrigin + QPoint(5, 6));
    // With false the move is posted: none arrives until sendPostedEvents, while true delivered it
    // at once.
    SimulateMouseMove(target, false);
    EXPECT_EQ(target->Moves.size(), 1u);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(target->Moves.size(), 2u);
    EXPECT_EQ(target->Moves[1], QPoint(5, 6));
}

// Takes the focus.
using Notified = TMessageCounter<QLineEdit>;

// Form A holds two editors; form B one edit; the receiver takes the notifications.
class FocusWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        a.setGeometry(0, 0, 200, 200);
        b.setGeometry(300, 0, 200, 200);
        a.show();
        b.show();
        Activate(&a);
        first->setFocus();
        // Focus changes arrive through the event loop, so the setup waits until first actually
        // holds the focus.
        ASSERT_TRUE(ProcessEventsUntil([this] { return QApplication::focusWidget() == first; }));
    }
    void TearDown() override
    {
        // Removes any watch still in place, so none outlives the fixture's widgets.
        UnwatchFocusLeave(first);
        UnwatchFocusLeave(second);
    }
    static void Activate(QWidget *form)
    {
        form->activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([form] { return QApplication::activeWindow() == form; }));
    }
    QWidget a, b;
    Notified *first = new Notified(&a);
    Notified *second = new Notified(&a);
    QLineEdit *onB = new QLineEdit(&b);
    Notified receiver;
    // A message id. The replacement test uses Msg + 1 to tell the two receivers apart.
    const UINT Msg = WM_USER + 4;
};

TEST_F(FocusWatchTest, AnotherActiveFormEndsTheWatchWithOneNotification)
{
    WatchFocusLeave(first, &receiver, Msg);
    second->setFocus(); // inside the same form: no form change
    ASSERT_TRUE(ProcessEventsUntil([this] { return QApplication::focusWidget() == second; }));
    EXPECT_EQ(receiver.Count[Msg], 0);
    Activate(&b);
    // Activating another form ends the watch with one message, and later switches between the
    // forms send no more.
    EXPECT_EQ(receiver.Count[Msg], 1);
    Activate(&a);
    Activate(&b);
    EXPECT_EQ(receiver.Count[Msg], 1);
}

TEST_F(FocusWatchTest, TheWatchedControlKeepingTheFocusIsNoLeave)
{
    WatchFocusLeave(first, &receiver, Msg);
    b.hide();
    // Hiding b and reactivating a leaves first with the focus, so no message is expected until the
    // popup form takes it.
    Activate(&a);
    QWidget popupForm;
    popupForm.show();
    Activate(&popupForm);
    EXPECT_EQ(receiver.Count[Msg], 1); // the popup form took the focus
}

TEST_F(FocusWatchTest, WithoutNotifyWindowTheControlIsNotified)
{
    // With no notify window the watched control itself receives the message.
    WatchFocusLeave(first, nullptr, Msg);
    Activate(&b);
    EXPECT_EQ(first->Count[Msg], 1);
}

TEST_F(FocusWatchTest, ASecondWatchReplacesTheFirst)
{
    Notified secondReceiver;
    WatchFocusLeave(first, &receiver, Msg);
    WatchFocusLeave(second, &secondReceiver, Msg + 1);
    // The watch has moved to second, so unwatching first leaves it in place.
    UnwatchFocusLeave(first); // not the watched control any more: nothing
    Activate(&b);
    EXPECT_EQ(receiver.Count[Msg], 0);
    EXPECT_EQ(secondReceiver.Count[Msg + 1], 1);
}

TEST_F(FocusWatchTest, UnwatchEndsTheWatchSilently)
{
    WatchFocusLeave(first, &receiver, Msg);
    // A null control is ignored, and the watch on first then ends without any message.
    UnwatchFocusLeave(nullptr);
    UnwatchFocusLeave(first);
    Activate(&b);
    EXPECT_EQ(receiver.Count[Msg], 0);
}

TEST(ControlHelpers, FormForegroundIsTheFocusWindow)
{
    QWidget a, b;
    auto *onA = new QWidget(&a);
    auto *onB = new QWidget(&b);
    a.show();
    b.show();
    a.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&a] { return QGuiApplication::focusWindow() == a.windowHandle(); }));
    // A child counts as foreground when its top-level window holds the focus window, like the form
    // itself.
    EXPECT_TRUE(IsControlFormForeground(onA));
    EXPECT_TRUE(IsControlFormForeground(&a));
    EXPECT_FALSE(IsControlFormForeground(onB));
    EXPECT_FALSE(IsControlFormForeground(nullptr));
}

TEST(ControlHelpers, MonitorFunctionsOnTheOnlyScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const TRect bounds = TRect::fromQRect(screen->geometry());
    const TRect work = TRect::fromQRect(screen->availableGeometry());
    QWidget form;
    form.setGeometry(bounds.Right + 500, 10, 100, 100); // past the screen: the nearest is still it
    TRect r;
    GetMonitorBoundsAtPoint(Point(-9999, -9999), r);
    EXPECT_EQ(r, bounds);
    GetMonitorBoundsOfRect(Rect(5, 5, 10, 10), r);
    EXPECT_EQ(r, bounds);
    GetMonitorBoundsOfWindow(&form, r);
    EXPECT_EQ(r, bounds);
    // Cleared first, so the expected bounds can only come from the call with a null window.
    r = {};
    GetMonitorBoundsOfWindow(nullptr, r); // no window: the primary monitor
    EXPECT_EQ(r, bounds);
    // Work areas come from the screen's available geometry, which can be smaller than its bounds.
    GetWorkAreaAtPoint(Point(1, 1), r);
    EXPECT_EQ(r, work);
    GetWorkAreaOfRect(Rect(1, 1, 2, 2), r);
    EXPECT_EQ(r, work);
    GetWorkAreaOfWindow(nullptr, r);
    EXPECT_EQ(r, work);
}

} // namespace
