#include "DesktopApps.h"

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QTimer>

namespace {
// The lookup reads a few small files; one that hangs counts as no answer.
constexpr int LookupLimitMs = 5000;
} // namespace

void AskDesktopHasApplicationFor(const QString &FileName, QObject *Context, std::function<void(bool)> Answer)
{
    const QString type = QMimeDatabase().mimeTypeForFile(FileName).name();
    // Owned by the context while it runs, so that the context's end ends it too.
    auto *lookup = new QProcess(Context);
    auto *limit = new QTimer(lookup);
    limit->setSingleShot(true);
    const auto answer = [lookup, limit, Answer = std::move(Answer)](bool hasApplication) {
        lookup->disconnect();
        limit->disconnect();
        // Whatever the answer does, even to the context, the lookup goes on its own.
        lookup->setParent(QCoreApplication::instance());
        lookup->kill();
        lookup->deleteLater();
        Answer(hasApplication);
    };
    QObject::connect(lookup, &QProcess::finished, lookup, [lookup, answer](int code, QProcess::ExitStatus status) {
        answer(status != QProcess::NormalExit || code != 0 || !lookup->readAllStandardOutput().trimmed().isEmpty());
    });
    QObject::connect(lookup, &QProcess::errorOccurred, lookup, [answer](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            answer(true);
    });
    QObject::connect(limit, &QTimer::timeout, lookup, [answer] { answer(true); });
    lookup->setProgram(QStringLiteral("xdg-mime"));
    lookup->setArguments({QStringLiteral("query"), QStringLiteral("default"), type});
    lookup->setStandardInputFile(QProcess::nullDevice());
    lookup->setStandardErrorFile(QProcess::nullDevice());
    // Started from the event loop, so that even a lookup that cannot start answers only from there.
    QTimer::singleShot(0, lookup, [lookup, limit] {
        limit->start(LookupLimitMs);
        lookup->start();
    });
}
