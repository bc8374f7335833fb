#include "ChildTests.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Cursor moves (QCursor::setPos) and other window-system input are queued; left alone they would reach the
// next test's windows at its first mouse or key event. Each test's leftovers are delivered when it ends,
// after its fixture has gone.
class TDeliverQueuedInput : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override { QCoreApplication::processEvents(); }
};

// The process's threads besides this one and QtDBus's, which stays until the static destructors.
int OtherThreads()
{
    int Count = 0;
    const QString Self = QString::number(gettid());
    for (const QString &Tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Name("/proc/self/task/" + Tid + "/comm");
        if (Tid != Self && Name.open(QIODevice::ReadOnly) && Name.readAll().trimmed() != "QDBusConnection")
            ++Count;
    }
    return Count;
}

// The leak check at exit stops every thread, and one still on its way out then crashes it. Qt's threads (the
// pool of its image operations among them) report themselves finished before they have left.
void LetOtherThreadsLeave()
{
    if (QThreadPool *Pool = QThreadPool::globalInstance())
        Pool->waitForDone();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (OtherThreads() > 0 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// Widgets need an application object. The tests paint offscreen and never reach the desktop they were started
// from: its windows and its pointer stay the developer's. Only a child run keeps the platform its parent test
// gave it (an X server of that test's own, or a screen layout).
int main(int argc, char **argv)
{
    if (!IsChildRun()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    testing::InitGoogleTest(&argc, argv);
    int Result;
    {
        QApplication app(argc, argv);
        testing::UnitTest::GetInstance()->listeners().Append(new TDeliverQueuedInput);
        Result = RUN_ALL_TESTS();
    }
    LetOtherThreadsLeave();
    return Result;
}
