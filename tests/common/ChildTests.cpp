#include "ChildTests.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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
    // The child's tests each wait for their own conditions.
    if (!child.waitForFinished(20 * 60 * 1000)) {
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

void ExpectChildTestsPass(const ChildResult &child)
{
    EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
    EXPECT_FALSE(child.Output.contains("SKIPPED")) << child.Output.toStdString();
    EXPECT_TRUE(child.Output.contains("[  PASSED  ]")) << child.Output.toStdString();
}

void ExpectChildTestsPassOnTwoScreens(const QString &filter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath("screens.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [
        {"name": "main", "x": 0, "y": 0, "width": 1600, "height": 900},
        {"name": "side", "x": 1600, "y": -100, "width": 1280, "height": 1024}]})");
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    ExpectChildTestsPass(RunChildTests(filter, env));
}

void ExpectChildTestsPassPreloading(const QString &filter, const QString &library)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString preloaded = env.value("LD_PRELOAD");
    env.insert("LD_PRELOAD", preloaded.isEmpty() ? library : preloaded + ':' + library);
    // The address sanitizer's runtime asks to be loaded first; a preload comes before it.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    ExpectChildTestsPass(RunChildTests(filter, env));
}

bool HaveProgram(const QString &name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

XvfbServer::XvfbServer() : FProcess(new QProcess)
{
    // -displayfd picks a free display number and writes it to our end of the pipe.
    // -noreset: the server does not start over (refusing clients a while) each time its last client leaves.
    FProcess->start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!FProcess->waitForStarted(LoadedMachineMs))
        return;
    QDeadlineTimer deadline(LoadedMachineMs);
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

QProcessEnvironment XvfbServer::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FDisplay);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return env;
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

namespace {

// Openbox names its theme on the root window once it loaded it, after the slow part of its start and just before
// it handles the windows' requests; the supporting-WM check it sets at once comes before all that, so a window
// shown then may wait longer than a test waits for its exposure.
bool WindowManagerManages(const XvfbServer &server)
{
    QProcess xprop;
    xprop.setProcessEnvironment(server.Environment());
    xprop.start("xprop", {"-root", "_OB_THEME"});
    return xprop.waitForFinished(20000) && xprop.readAllStandardOutput().contains(" = \"");
}

} // namespace

QString StartWindowManager(QProcess &wm, const XvfbServer &server)
{
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start("openbox", {});
    if (!wm.waitForStarted())
        return QStringLiteral("openbox did not start");
    // A window mapped while the window manager is still coming up may never be shown: wait until it manages the
    // screen. One that ended without (it could not open the display yet) is started again.
    QByteArray wmOutput;
    QDeadlineTimer deadline(60000);
    while (!WindowManagerManages(server) && !deadline.hasExpired()) {
        if (wm.state() == QProcess::NotRunning) {
            wmOutput += wm.readAll();
            wm.start("openbox", {});
            wm.waitForStarted();
        }
        wm.waitForFinished(20); // returns at once should the window manager end
    }
    if (WindowManagerManages(server))
        return {};
    return "openbox did not come up: " + QString::fromLocal8Bit(wmOutput + wm.readAll());
}

void StopWindowManager(QProcess &wm)
{
    wm.terminate();
    if (!wm.waitForFinished(10000))
        wm.kill();
    wm.waitForFinished();
}

void ExpectChildTestsPassUnderWindowManager(const QString &filter)
{
    if (!HaveProgram("Xvfb") || !HaveProgram("openbox") || !HaveProgram("xdotool") || !HaveProgram("xprop"))
        GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    QProcess wm;
    wm.setProcessEnvironment(server.Environment());
    const QString failure = StartWindowManager(wm, server);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ExpectChildTestsPass(RunChildTests(filter, server.Environment()));
    StopWindowManager(wm);
}
