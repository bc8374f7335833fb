// The real main window under the offscreen platform, driven through its Start and Stop commands:
// how long the event loop goes without a turn while threads are created, released and waited for (and,
// apart, while Stop reaps them), how fast Stop reaps them, and how much of a core the window's own thread uses while the run waits.
//   runbench --threads N --seconds S
#include "Graphics.h"
#include "VorplexMain.h"
#include "WinProcess.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    FILETIME creation, exit, kernel = 0, user = 0;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    return double(kernel + user) / 1e7;
}
} // namespace

int main(int argc, char **argv)
{
    long threads = 0;
    double seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--threads")
            threads = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::string(argv[i]) == "--seconds")
            seconds = std::strtod(argv[i + 1], nullptr);
    }
    if (threads < 1 || threads > TfmMain::GetThreadsMax() || seconds <= 0) {
        std::fprintf(stderr, "usage: runbench --threads N(1..100000) --seconds S\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    RegisterFormFont();
    TfmMain window;
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    window.edStPause->setText("0");
    window.edTime->setText(QString::number(long(seconds) + 60)); // ended by Stop, not by time
    window.edThreads->setText(QString::number(threads));
    window.cbStyle->setCurrentIndex(0);
    window.cbPriority->setCurrentIndex(3);
    window.cbPriorClass->setCurrentIndex(2);
    window.miCompact->setChecked(false); // the normal window runs the load itself

    // Watches the event loop: every turn of a nested loop runs this timer when it is due.
    Clock::time_point lastTurn = Clock::now(), runStart, created{}, allStarted{}, stopAt{};
    double maxGap = 0, maxStopGap = 0, uiCpuAtBusy = 0, cpuAtBusy = 0, uiCpuAtStop = 0, cpuAtStop = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        // The stop poll pumps only after its first second, so its gaps are counted apart.
        double &gap = stopAt == Clock::time_point{} ? maxGap : maxStopGap;
        gap = std::max(gap, Ms(now - lastTurn));
        lastTurn = now;
        const QString state = window.lbState->text();
        if (created == Clock::time_point{} && !state.startsWith("Threads prepared") && !state.isEmpty())
            created = now;
        if (allStarted == Clock::time_point{} && state == "CPU STRESSING!!!") {
            allStarted = now;
            uiCpuAtBusy = ThreadCpuSeconds();
            cpuAtBusy = ProcessCpuSeconds();
        }
        if (stopAt == Clock::time_point{} && allStarted != Clock::time_point{} &&
            Ms(now - allStarted) >= seconds * 1000) {
            stopAt = now;
            uiCpuAtStop = ThreadCpuSeconds();
            cpuAtStop = ProcessCpuSeconds();
            window.bGoButClick_Stop();
        }
        // A refused thread ends the run with a message box; close it so the run can reap.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    watch.start(1);
    runStart = Clock::now();
    lastTurn = runStart;
    QTimer::singleShot(0, &window, [&] {
        window.bGoButClick_Start(); // the whole run, on nested loops
        QCoreApplication::quit();
    });
    app.exec();
    const auto reaped = Clock::now();
    watch.stop();

    const QString state = window.lbState->text();
    const long released = QString(state).remove(QRegularExpression("[^0-9]")).toLong();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("threads_requested: %ld\n", threads);
    std::printf("threads_created: %ld\n", released);
    std::printf("status: %s\n", qPrintable(state));
    if (created != Clock::time_point{})
        std::printf("create_us_per_thread: %.1f\n", Ms(created - runStart) * 1000 / double(std::max(1L, released)));
    std::printf("ui_max_gap_ms: %.1f\n", maxGap);
    if (stopAt != Clock::time_point{}) {
        const double busy = Ms(stopAt - allStarted) / 1000;
        const double busyCores = (cpuAtStop - cpuAtBusy) / busy;
        std::printf("busy_cores: %.3f\n", busyCores);
        std::printf("fidelity: %.3f\n", busyCores / double(std::min<long>(released, long(cores))));
        std::printf("ui_cpu_share: %.4f\n", (uiCpuAtStop - uiCpuAtBusy) / busy);
        std::printf("stop_ms: %.1f\n", Ms(reaped - stopAt));
        std::printf("stop_ui_max_gap_ms: %.1f\n", maxStopGap);
    }
    return 0;
}
