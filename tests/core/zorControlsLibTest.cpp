// The call-out machinery keeps the rule that no host's handler runs inside Qt's delivery of an enter, a leave, a
// resize or a right press, also for a control that forgot to hold its steps back there.
#include "zorControlsLib.h"

#include "FreedByHandler.h"

#include <QEnterEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Calls its host at once from every event inside which no handler may run.
class TForgetfulControl : public QWidget {
public:
    using QWidget::QWidget;
    TNotifyEvent OnEvent;                           // may wait
    std::function<void(QObject *, bool &)> OnAsked; // the control needs the answer

protected:
    void enterEvent(QEnterEvent *) override { CallOut(this, OnEvent, this); }
    void leaveEvent(QEvent *) override { CallOut(this, OnEvent, this); }
    void resizeEvent(QResizeEvent *) override
    {
        bool answer = true;
        if (CallOut(this, OnAsked, this, answer))
            CallOut(this, OnEvent, this);
    }
    void mousePressEvent(QMouseEvent *Event) override
    {
        Event->accept();
        CallOut(this, OnEvent, this);
    }
    bool event(QEvent *Event) override { return !RunWaitingSteps(this, Event) || QWidget::event(Event); }
};

// The handler runs after Qt's event, as if the control had held it back, and may free the control there.
TEST(ForgottenHoldBack, AHandlerThatCanWaitRunsAfterTheEventAndMayFreeTheControl)
{
    TInputForm in;
    // The control fills a frame placed on the form, through the frame's layout.
    QWidget *frame = in.Place(new QWidget(&in.Form));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto freeAfterTheEvent = [](TForgetfulControl &c) {
        c.OnEvent = [](QObject *Sender) {
            EXPECT_FALSE(TStepsInEvent::Active());
            delete Sender;
        };
    };
    // Armed after the control is in place and shown, so that only the event of the case frees it.
    const auto then = [&](std::function<void(TForgetfulControl *)> Act) {
        return [Act, freeAfterTheEvent](TForgetfulControl *c) {
            freeAfterTheEvent(*c);
            Act(c);
            QCoreApplication::processEvents();
        };
    };
    const TFreeCase<TForgetfulControl> cases[] = {
        {"enter", [](TForgetfulControl &) {}, then([&](TForgetfulControl *) { in.To(in.Inside); })},
        {"leave", [&](TForgetfulControl &) { in.To(in.Inside); }, then([&](TForgetfulControl *) { in.To(in.Away); })},
        {"resize through a layout", [](TForgetfulControl &) {},
         then([&](TForgetfulControl *) { frame->resize(frame->width() + 20, frame->height()); })},
        {"right press", [](TForgetfulControl &) {}, then([&](TForgetfulControl *) { in.Click(Qt::RightButton); })},
    };
    ExpectEachHandlerMayFree<TForgetfulControl>(
        cases,
        [&] {
            in.To(in.Away);
            auto *c = new TForgetfulControl(&in.Form);
            layout->addWidget(c);
            c->show();
            QCoreApplication::processEvents();
            return c;
        },
        [&] { in.To(in.Away); });
}

std::vector<QString> Reports;
QtMessageHandler OtherMessages = nullptr;
void NoteReport(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Context.category && std::strcmp(Context.category, CallOutInEventCategory) == 0)
        Reports.push_back(Message);
    else
        OtherMessages(Type, Context, Message);
}

// A handler whose answer the control needs cannot wait: it runs, and the fault is reported (which fails any other
// test).
TEST(ForgottenHoldBack, AHandlerWhoseAnswerIsNeededThereIsReported)
{
    QWidget form;
    form.setGeometry(300, 200, 300, 200);
    auto *c = new TForgetfulControl(&form);
    c->setGeometry(10, 10, 50, 50);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int asked = 0;
    c->OnAsked = [&asked](QObject *, bool &) { ++asked; };
    Reports.clear();
    OtherMessages = qInstallMessageHandler(NoteReport);
    c->resize(60, 50);
    qInstallMessageHandler(OtherMessages);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_TRUE(Reports[0].contains("a resize")) << Reports[0].toStdString();
}

} // namespace
