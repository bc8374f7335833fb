#include "ChildTests.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

ChildResult RunChildTests(const QString &filter, QProcessEnvironment env)
{
    env.insert(ChildMarker, "1");
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ChildResult result;
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
        result.Output = "the child did not finish\n";
    } else if (child.exitStatus() == QProcess::NormalExit) {
        result.ExitCode = child.exitCode();
    }
    result.Output += QString::fromLocal8Bit(child.readAll());
    return result;
}

bool IsChildRun() { return qEnvironmentVariableIsSet(ChildMarker); }

bool HaveProgram(const QString &name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

XvfbServer::XvfbServer() : FProcess(new QProcess)
{
    // -displayfd picks a free display number and writes it to our end of the pipe.
    FProcess->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!FProcess->waitForStarted(20000))
        return;
    QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains('\n') && FProcess->state() == QProcess::Running && !deadline.hasExpired()) {
        FProcess->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += FProcess->readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok)
        FDisplay = ":" + QString::number(number);
}

XvfbServer::~XvfbServer()
{
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->terminate();
        if (!FProcess->waitForFinished(10000)) {
            FProcess->kill();
            FProcess->waitForFinished();
        }
    }
    delete FProcess;
}
