#include "SysUtils.h"
#include "VclApplication.h"

#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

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

} // namespace
