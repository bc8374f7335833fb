#include "zorTaskbarList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <algorithm>
#include <optional>

namespace {

// The name of the bus connection the progress goes out on, empty when there is no bus; unset until the
// first use. Qt keeps the connection itself, so the unit holds only its name.
std::optional<QString> TaskbarList;

void SendLauncherUpdate(double progress, bool visible)
{
    if (!TaskbarList)
        CreateTaskbarList(QDBusConnection::sessionBus());
    const QString desktopFileName = QGuiApplication::desktopFileName();
    if (TaskbarList->isEmpty() || desktopFileName.isEmpty())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/"), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << QStringLiteral("application://%1.desktop").arg(desktopFileName)
           << QVariantMap{{QStringLiteral("progress"), progress}, {QStringLiteral("progress-visible"), visible}};
    QDBusConnection(*TaskbarList).send(update);
}

} // namespace

void CreateTaskbarList(const QDBusConnection &Bus) { TaskbarList = Bus.isConnected() ? Bus.name() : QString(); }

void ResetTaskbarList() { TaskbarList.reset(); }

void TaskbarSetProgress(HWND Wnd, Integer Completed, Integer Total)
{
    if (Total <= 0) {
        TaskbarClearProgress(Wnd);
        return;
    }
    SendLauncherUpdate(double(std::clamp(Completed, 0, Total)) / Total, true);
}

void TaskbarClearProgress(HWND) { SendLauncherUpdate(0.0, false); }
