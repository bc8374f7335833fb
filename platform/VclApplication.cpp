#include "VclApplication.h"

#include "SysUtils.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <atomic>

namespace {
std::atomic<bool> terminated{false};
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    return NotifyShowingExceptions(*this, Receiver, Event);
}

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
    QCoreApplication::quit();
}

void ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void FlashWindow(QWidget *window, int count)
{
    for (int i = 0; i < count; ++i)
        QApplication::alert(window, 10);
}
