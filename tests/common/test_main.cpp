#include "ChildTests.h"

#include <QApplication>
#include <QThreadPool>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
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

// The process's threads besides this one, leaving out those named Except (none when null). Plain system
// calls: the last call comes after Qt's own statics are gone.
int OtherThreads(const char *Except)
{
    DIR *Tasks = opendir("/proc/self/task");
    if (!Tasks)
        return 0;
    int Count = 0;
    const long Self = gettid();
    while (const dirent *Task = readdir(Tasks)) {
        char *End = nullptr;
        const long Tid = std::strtol(Task->d_name, &End, 10);
        if (End == Task->d_name || *End != '\0' || Tid == Self)
            continue;
        char Name[32] = {};
        const std::string Path = std::string("/proc/self/task/") + Task->d_name + "/comm";
        if (const int File = open(Path.c_str(), O_RDONLY); File >= 0) {
            const ssize_t Read = read(File, Name, sizeof Name - 1);
            close(File);
            if (Read > 0 && Name[Read - 1] == '\n')
                Name[Read - 1] = '\0';
        }
        if (!Except || std::strcmp(Name, Except) != 0)
            ++Count;
    }
    closedir(Tasks);
    return Count;
}

// The leak check at exit stops every thread, and one still on its way out then crashes it. Qt's threads
// report themselves finished before they have left: the pool of its image operations, and QtDBus's, which
// its statics stop on the way out of the process.
void LetOtherThreadsLeave(const char *Except)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (OtherThreads(Except) > 0 && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

// Widgets need an application object. The tests paint offscreen and never reach the desktop they were started
// from: its windows and its pointer stay the developer's. Only a child run keeps the platform its parent test
// gave it (an X server of that test's own, or a screen layout).
int main(int argc, char **argv)
{
    // Registered before Qt's statics exist, so it runs after they are gone and before the leak check, which
    // the sanitizer registered before main.
    std::atexit([] { LetOtherThreadsLeave(nullptr); });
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
    if (QThreadPool *Pool = QThreadPool::globalInstance())
        Pool->waitForDone();
    LetOtherThreadsLeave("QDBusConnection");
    return Result;
}
