#include "ControlEvents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Call {
    QWidget *sender;
    TMouseButton button;
    TShiftState shift;
    Integer x, y;
};

// Sends a press the way Qt delivers one: to the widget under the point, passed on to the parents
// while it is ignored.
void Press(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
           QEvent::Type type = QEvent::MouseButtonPress, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, button, modifiers);
    QApplication::sendEvent(w, &e);
}

class ControlEventsTest : public testing::Test {
protected:
    TMouseEvent Recorder()
    {
        return [this](QWidget *s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
            Calls.push_back({s, b, sh, x, y});
        };
    }
    std::vector<Call> Calls;
};

TEST_F(ControlEventsTest, APressOnTheControlCallsItsHandler)
{
    QWidget panel;
    panel.resize(100, 100);
    SetOnMouseDown(&panel, Recorder());
    Press(&panel, {10, 20}, Qt::RightButton, QEvent::MouseButtonPress, Qt::ShiftModifier | Qt::ControlModifier);
    Press(&panel, {3, 4}, Qt::LeftButton, QEvent::MouseButtonDblClick);
    Press(&panel, {3, 4}, Qt::BackButton);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].sender, &panel);
    EXPECT_EQ(Calls[0].button, mbRight);
    EXPECT_EQ(Calls[0].shift, ssShift | ssCtrl | ssRight);
    EXPECT_EQ(Calls[0].x, 10);
    EXPECT_EQ(Calls[0].y, 20);
    EXPECT_EQ(Calls[1].button, mbLeft);
    EXPECT_EQ(Calls[1].shift, ssLeft | ssDouble);
}

TEST_F(ControlEventsTest, APressPassedOnByAChildIsNotTheParents)
{
    QWidget panel;
    panel.resize(200, 200);
    auto *label = new QLabel("x", &panel); // a label ignores presses, so Qt passes them on
    label->setGeometry(50, 50, 40, 40);
    SetOnMouseDown(&panel, Recorder());
    Press(label, {5, 5});
    EXPECT_TRUE(Calls.empty());
    Press(&panel, {150, 150});
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].sender, &panel);
}

TEST_F(ControlEventsTest, SettingAgainReplacesAndEmptyRemoves)
{
    QWidget panel;
    panel.resize(50, 50);
    int first = 0;
    SetOnMouseDown(&panel, [&first](QWidget *, TMouseButton, TShiftState, Integer, Integer) { ++first; });
    SetOnMouseDown(&panel, Recorder());
    Press(&panel, {1, 1});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Calls.size(), 1u);
    SetOnMouseDown(&panel, nullptr);
    Press(&panel, {1, 1});
    EXPECT_EQ(Calls.size(), 1u);
    EXPECT_TRUE(panel.children().isEmpty());
}

// Steps that had to wait run in the order they arose, across controls, before the next input event (never inside a
// right press, after which Qt still reads the widget) or else from the event loop; a gone control's steps are
// dropped.
TEST(WaitingSteps, RunInTheOrderTheyAroseBeforeTheNextInputEventOrFromTheEventLoop)
{
    QWidget a, b, receiver;
    auto *gone = new QWidget;
    std::vector<std::string> ran;
    WaitStep(&a, [&] { ran.push_back("a1"); });
    WaitStep(gone, [&] { ran.push_back("gone"); });
    WaitStep(&b, [&] {
        ran.push_back("b1");
        WaitStep(&a, [&] { ran.push_back("a2"); }); // waits behind what waited already
    });
    WaitStep(&b, [&] { ran.push_back("b2"); });
    delete gone;
    QMouseEvent rightPress(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
    EXPECT_TRUE(RunWaitingSteps(&receiver, &rightPress));
    QEvent paint(QEvent::Paint);
    EXPECT_TRUE(RunWaitingSteps(&receiver, &paint));
    EXPECT_TRUE(ran.empty());
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(RunWaitingSteps(&receiver, &move));
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "b2", "a2"}));

    ran.clear();
    WaitStep(&a, [&] { ran.push_back("a3"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<std::string>{"a3"});

    auto *freed = new QWidget;
    WaitStep(&a, [freed] { delete freed; });
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.ignore();
    EXPECT_FALSE(RunWaitingSteps(freed, &release));
    EXPECT_TRUE(release.isAccepted()) << "the event of a control that went is taken";
}

// A step that throws out of the event loop's run of the queue (a host's handler that fails) leaves the steps behind
// it waiting for no more than the next turn of the loop.
TEST(WaitingSteps, AStepThatThrowsLeavesTheRestToTheEventLoop)
{
    QWidget control;
    std::vector<std::string> ran;
    WaitStep(&control, [] { throw std::runtime_error("the host's handler failed"); });
    WaitStep(&control, [&] { ran.push_back("behind it"); });
    EXPECT_THROW(QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall), std::runtime_error);
    EXPECT_TRUE(ran.empty());
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall); // the loop's next turn
    EXPECT_EQ(ran, std::vector<std::string>{"behind it"});
}

} // namespace
