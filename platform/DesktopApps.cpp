#include "DesktopApps.h"

#include <QMimeDatabase>
#include <QProcess>

namespace {
// The lookup reads a few small files; a tool that hangs must not hold up the window for longer.
constexpr int LookupLimitMs = 5000;
} // namespace

bool DesktopHasApplicationFor(const QString &FileName)
{
    const QString type = QMimeDatabase().mimeTypeForFile(FileName).name();
    QProcess lookup;
    lookup.setProgram(QStringLiteral("xdg-mime"));
    lookup.setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    lookup.setStandardInputFile(QProcess::nullDevice());
    lookup.setStandardErrorFile(QProcess::nullDevice());
    lookup.start();
    if (!lookup.waitForStarted(LookupLimitMs))
        return true;
    if (!lookup.waitForFinished(LookupLimitMs)) {
        lookup.kill();
        lookup.waitForFinished(LookupLimitMs);
        return true;
    }
    if (lookup.exitStatus() != QProcess::NormalExit || lookup.exitCode() != 0)
        return true;
    return !lookup.readAllStandardOutput().trimmed().isEmpty();
}
