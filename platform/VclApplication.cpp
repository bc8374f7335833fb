#include "VclApplication.h"

#include "SysUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<bool> terminated{false};

constexpr int TerminateSignals[] = {SIGTERM, SIGHUP, SIGINT};
int terminatePipe[2] = {-1, -1};

void OnTerminateSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t put = ::write(terminatePipe[1], &byte, 1); // a full pipe has a request already
    errno = saved;
}

// Takes the requests from the pipe in the event loop, outside the signal handler, while it lives.
class TTerminateListener : public QSocketNotifier {
public:
    explicit TTerminateListener(QWidget *window) : QSocketNotifier(terminatePipe[0], Read, window)
    {
        connect(this, &QSocketNotifier::activated, window, [this, window] {
            char bytes[16];
            ssize_t got = 0;
            int requests = 0;
            while ((got = ::read(terminatePipe[0], bytes, sizeof bytes)) > 0)
                requests += int(got);
            // A session that asks again waits no longer: the program ends.
            if (std::exchange(FRequested, true) || requests > 1) {
                TerminateApplication();
                return;
            }
            // The close runs from the event loop, not from here: while it waits (in a message box) this handler
            // must be free to take the next request. A close that finds one of the user's still waiting ends the
            // program too, and so does one that leaves a modal window open (a dialog, a message box): its loop
            // would keep the program alive behind the closed window.
            QTimer::singleShot(0, window, [window] {
                if (window->close() && (window->isVisible() || QApplication::activeModalWidget()))
                    TerminateApplication();
            });
        });
    }
    ~TTerminateListener() override
    {
        for (int sig : TerminateSignals)
            std::signal(sig, SIG_DFL);
    }

private:
    bool FRequested = false;
};
} // namespace

bool TApplication::notify(QObject *Receiver, QEvent *Event) { return NotifyShowingExceptions(*this, Receiver, Event); }

bool TApplication::NotifyShowingExceptions(QApplication &App, QObject *Receiver, QEvent *Event)
{
    try {
        return App.QApplication::notify(Receiver, Event);
    } catch (const Exception &e) {
        ShowMessage(e.Message());
        return false;
    }
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool ApplicationTerminated() { return terminated.load(std::memory_order_relaxed); }

void TerminateApplication()
{
    terminated.store(true, std::memory_order_relaxed);
    // Every event loop leaves, a modal box's too, and no window is asked whether it may close.
    QCoreApplication::exit(0);
}

void ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    KeepTitleReadable(box);
    box.exec();
}

void KeepTitleReadable(QMessageBox &box)
{
    // The window manager writes the title in a bold face beside its icon and three buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int need = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarAllowance;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void FlashWindow(QWidget *window, int count)
{
    for (int i = 0; i < count; ++i)
        QApplication::alert(window, 10);
}

void CloseOnTerminateRequest(QWidget *window)
{
    if (terminatePipe[0] < 0 && ::pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without the pipe the default handling stays: the request ends the program
    new TTerminateListener(window);
    struct sigaction action {};
    action.sa_handler = OnTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : TerminateSignals)
        sigaction(sig, &action, nullptr);
}

namespace {
// Gives every thread of the pool one task that holds it until all have begun, so that each thread takes one
// and then waits for work again under the pool's expiry of now. Bounded: a thread the system refuses never
// comes (its task is then lost with the pool's thread record, and the state it shares stays alive for it).
void OccupyEveryPoolThread(QThreadPool &Pool)
{
    struct TGate {
        std::mutex Lock;
        std::condition_variable Changed;
        int Arrived = 0;
        bool Open = false;
    };
    const auto Gate = std::make_shared<TGate>();
    const int Count = Pool.maxThreadCount();
    for (int i = 0; i < Count; ++i)
        Pool.start([Gate] {
            std::unique_lock<std::mutex> Lock(Gate->Lock);
            ++Gate->Arrived;
            Gate->Changed.notify_all();
            Gate->Changed.wait(Lock, [&] { return Gate->Open; });
        });
    std::unique_lock<std::mutex> Lock(Gate->Lock);
    Gate->Changed.wait_for(Lock, std::chrono::seconds(5), [&] { return Gate->Arrived == Count; });
    Gate->Open = true;
    Gate->Changed.notify_all();
}
} // namespace

TPaintThreadsKept::TPaintThreadsKept() : FExpiry(QThreadPool::globalInstance()->expiryTimeout())
{
    QThreadPool &Pool = *QThreadPool::globalInstance();
    Pool.setExpiryTimeout(-1);
    OccupyEveryPoolThread(Pool);
}

TPaintThreadsKept::~TPaintThreadsKept()
{
    QThreadPool &Pool = *QThreadPool::globalInstance();
    Pool.setExpiryTimeout(FExpiry);
    // Each kept thread waits without end until it is given work once more.
    OccupyEveryPoolThread(Pool);
}
