#include "ScopedOverride.h"
#include "SysUtils.h"
#include "VclApplication.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {

// Its handler fails with the library's exception for one kind of event and with another for a second.
class TFailingHandler : public QObject {
public:
    int Handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EInvalidOperation("the handler failed");
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw std::runtime_error("not ours");
        ++Handled;
        return true;
    }
};

TEST(TApplication, AnExceptionFromAHandlerIsShownAndEndsOnlyThatHandler)
{
    TFailingHandler Handler;
    QString Shown;
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Shown = Box->text();
            Box->accept();
        }
    });
    Closer.start(0);
    QEvent Failing(QEvent::User);
    EXPECT_FALSE(TApplication::NotifyShowingExceptions(*qApp, &Handler, &Failing));
    EXPECT_EQ(Shown, "the handler failed");

    // Events go on being delivered afterwards; an exception of another kind is not the library's to show.
    QEvent Plain(QEvent::Type(QEvent::User + 2));
    EXPECT_TRUE(TApplication::NotifyShowingExceptions(*qApp, &Handler, &Plain));
    EXPECT_EQ(Handler.Handled, 1);
    QEvent Foreign(QEvent::Type(QEvent::User + 1));
    EXPECT_THROW(TApplication::NotifyShowingExceptions(*qApp, &Handler, &Foreign), std::runtime_error);
}

// A box of one short word is still wide enough for its title in a bold title bar with its buttons.
TEST(ShowMessage, AShortTextLeavesRoomForTheWholeTitle)
{
    const ScopedSetting<QString> Name(QApplication::applicationDisplayName(), &QApplication::setApplicationDisplayName,
                                      QStringLiteral("Vorplex - the load emulator's long title"));
    int Width = 0;
    QString Title;
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Width = Box->width();
            Title = Box->windowTitle();
            Box->accept();
        }
    });
    Closer.start(0);
    ShowMessage(QStringLiteral("Ok."));
    QFont Bold = QApplication::font();
    Bold.setBold(true);
    EXPECT_EQ(Title, QApplication::applicationDisplayName());
    EXPECT_GE(Width, QFontMetrics(Bold).horizontalAdvance(Title) + TitleBarAllowance);
}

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

// A request to end the program reaches the window as a close, from the event loop. (A second request ends the
// program: the end-to-end tests show that.)
TEST(TerminateRequest, ClosesTheWindowAsTheUserWould)
{
    std::unique_ptr<TClosingWindow> Window;
    for (int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        Window = std::make_unique<TClosingWindow>();
        Window->show();
        CloseOnTerminateRequest(Window.get());
        ASSERT_EQ(::kill(::getpid(), Signal), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Window->Closes == 1; })) << Signal;
        EXPECT_FALSE(Window->isVisible());
    }
    EXPECT_FALSE(ApplicationTerminated());
    Window.reset();
    struct sigaction Now {};
    sigaction(SIGTERM, nullptr, &Now);
    EXPECT_EQ(Now.sa_handler, SIG_DFL) << "the default comes back with the window's end";
}

} // namespace
