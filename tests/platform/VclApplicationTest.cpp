#include "VclApplication.h"

#include <QCloseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

class TClosingWindow : public QWidget {
public:
    int Closes = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++Closes;
        e->accept();
    }
};

// A request to end the program reaches the window as a close, one per request, from the event loop.
TEST(TerminateRequest, ClosesTheWindowAsTheUserWould)
{
    auto Window = std::make_unique<TClosingWindow>();
    Window->show();
    CloseOnTerminateRequest(Window.get());
    for (int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        const int Before = Window->Closes;
        ASSERT_EQ(::kill(::getpid(), Signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Closes == Before + 1; })) << Signal;
        Window->show();
    }
    Window.reset();
    struct sigaction Now {};
    sigaction(SIGTERM, nullptr, &Now);
    EXPECT_EQ(Now.sa_handler, SIG_DFL) << "the default comes back with the window's end";
}

} // namespace
