#include "AfterEachTest.h"
#include "ChildTests.h"
#include "ControlEvents.h"

#include <QApplication>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Made on the first registration, which may come before main.
std::vector<TAfterEachTest> &AfterEachTestSteps()
{
    static std::vector<TAfterEachTest> Steps;
    return Steps;
}

// Cursor moves (QCursor::setPos) and other window-system input are queued; left alone they would reach the
// next test's windows at its first mouse or key event. Each test's leftovers are delivered when it ends,
// after its fixture has gone; then the registered steps run.
class TDeliverQueuedInput : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        QCoreApplication::processEvents();
        for (const TAfterEachTest Step : AfterEachTestSteps())
            Step();
    }
};

// The process's threads besides this one. Plain system calls: this runs after Qt's own statics are gone.
int OtherThreads()
{
    DIR *Tasks = opendir("/proc/self/task");
    if (!Tasks)
        return 0;
    int Count = -1; // this thread
    while (const dirent *Task = readdir(Tasks))
        if (Task->d_name[0] != '.')
            ++Count;
    closedir(Tasks);
    return Count;
}

// The leak check at exit stops every thread, and one still on its way out then crashes it. Qt reports its
// threads finished before they have left: the pool of its image operations, and QtDBus's, which its statics
// stop on the way out of the process.
void LetOtherThreadsLeave()
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OtherThreads() > 0 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A call-out that the library reached where no handler may run fails the test that reached it.
QtMessageHandler QtsOwnHandler = nullptr;
void FailOnCallOutInEvent(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Context.category && std::strcmp(Context.category, CallOutInEventCategory) == 0)
        ADD_FAILURE() << Message.toStdString();
    QtsOwnHandler(Type, Context, Message);
}

} // namespace

bool RunAfterEachTest(TAfterEachTest Step)
{
    AfterEachTestSteps().push_back(Step);
    return true;
}

// Widgets need an application object. The tests paint offscreen and never reach the desktop they were started
// from: its windows and its pointer stay the developer's. Only a child run keeps the platform its parent test
// gave it (an X server of that test's own, or a screen layout).
int main(int argc, char **argv)
{
    // Registered before Qt's statics exist, so it runs after they are gone and before the leak check, which
    // the sanitizer registered before main.
    std::atexit(LetOtherThreadsLeave);
    if (!IsChildRun()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    testing::InitGoogleTest(&argc, argv);
    QtsOwnHandler = qInstallMessageHandler(FailOnCallOutInEvent);
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TDeliverQueuedInput);
    return RUN_ALL_TESTS();
}
