// The real main window under the offscreen platform, driven through its Start and Stop commands and watched
// through the run's stages: how long creating the threads takes, how long the event loop goes without a turn
// (while threads are created and released, in the wait loop itself once all are released, and apart while
// Stop reaps them), how long Stop takes to show the idle window and to reap the threads, and how much of a
// core the window's own thread uses while the run waits.
//   runbench --threads N --seconds S
#include "Figures.h"
#include "Graphics.h"
#include "VorplexMain.h"
#include "WinProcess.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

// The window, with the moments at which the run reached each of its stages.
class TWatchedWindow : public TfmMain {
public:
    Clock::time_point At[rpEnded + 1] = {};
    bool Reached(TRunPhase Phase) const { return At[Phase] != Clock::time_point{}; }

protected:
    void RunPhase(TRunPhase Phase) override
    {
        At[Phase] = Clock::now();
        TfmMain::RunPhase(Phase);
    }
};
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
    TWatchedWindow window;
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
    const Integer asked = window.RunSettingsFromControls().Threads;

    // Watches the event loop: every turn of a nested loop runs this timer when it is due.
    Clock::time_point lastTurn = Clock::now(), stopAt{};
    double maxGap = 0, maxWaitGap = 0, maxStopGap = 0, stopCallMs = 0;
    double uiCpuAtBusy = 0, cpuAtBusy = 0, uiCpuAtStop = 0, cpuAtStop = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const double gap = Ms(now - lastTurn);
        lastTurn = now;
        // The stop poll pumps only after its first second, so its gaps are counted apart; the wait loop's own
        // gaps are those after every thread was released.
        if (stopAt != Clock::time_point{}) {
            maxStopGap = std::max(maxStopGap, gap);
            return;
        }
        maxGap = std::max(maxGap, gap);
        if (!window.Reached(rpWaiting))
            return;
        if (uiCpuAtBusy == 0) {
            uiCpuAtBusy = ThreadCpuSeconds();
            cpuAtBusy = ProcessCpuSeconds();
            return; // the turn that saw the last release is not the wait loop's
        }
        maxWaitGap = std::max(maxWaitGap, gap);
        if (Ms(now - window.At[rpWaiting]) >= seconds * 1000) {
            stopAt = now;
            uiCpuAtStop = ThreadCpuSeconds();
            cpuAtStop = ProcessCpuSeconds();
            window.bGoButClick_Stop();
            stopCallMs = Ms(Clock::now() - stopAt);
        }
    });
    // A refused thread ends the run with a message box; close it so the run can end.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    watch.start(1);
    closer.start(50);
    QTimer::singleShot(0, &window, [&] {
        lastTurn = Clock::now();
        window.bGoButClick_Start(); // the whole run, on nested loops
        QCoreApplication::quit();
    });
    app.exec();
    const auto returned = Clock::now();
    watch.stop();

    const long cores = UsableProcessors();
    std::printf("threads_requested: %ld\n", threads);
    const long released = window.RunControl().ReleasedCount();
    std::printf("threads_released: %ld\n", released);
    std::printf("status: %s\n", qPrintable(window.lbState->text()));
    if (window.Reached(rpReleasing)) {
        std::printf("create_ms: %.1f\n", Ms(window.At[rpReleasing] - window.At[rpCreating]));
        std::printf("create_us_per_thread: %.1f\n",
                    Ms(window.At[rpReleasing] - window.At[rpCreating]) * 1000 / double(std::max(1, asked)));
    }
    if (window.Reached(rpWaiting))
        std::printf("release_ms: %.1f\n", Ms(window.At[rpWaiting] - window.At[rpReleasing]));
    std::printf("ui_max_gap_ms: %.1f\n", maxGap);
    if (stopAt != Clock::time_point{} && released > 0) {
        const double busy = Ms(stopAt - window.At[rpWaiting]) / 1000;
        const double busyCores = (cpuAtStop - cpuAtBusy) / busy;
        std::printf("wait_max_gap_ms: %.1f\n", maxWaitGap);
        std::printf("busy_cores: %.3f\n", busyCores);
        std::printf("fidelity: %.3f\n", busyCores / double(std::min(released, cores)));
        std::printf("ui_cpu_share: %.4f\n", (uiCpuAtStop - uiCpuAtBusy) / busy);
        // Stop runs the idle state at once; the run then reaps its threads and returns.
        std::printf("stop_to_idle_ms: %.1f\n", stopCallMs);
        std::printf("stop_to_ended_ms: %.1f\n", Ms(window.At[rpEnded] - stopAt));
        std::printf("stop_to_returned_ms: %.1f\n", Ms(returned - stopAt));
        std::printf("stop_ui_max_gap_ms: %.1f\n", maxStopGap);
    }
    return 0;
}
