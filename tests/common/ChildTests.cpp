/*
 * Reruns chosen tests of this same binary in a child process with a changed environment, and
 * judges the child by its exit code and gtest output. The child is marked through ChildMarker, so
 * tests can ask IsChildRun whether they are the inner run. Children can run on two offscreen
 * screens, with a preloaded library, or on an Xvfb display under a real window manager. XvfbServer
 * starts Xvfb and learns its display number. TWindowManager starts a manager on that display, with
 * a private session bus where needed, and waits until the manager manages a probe window. Both
 * destructors terminate their processes and kill any that do not end within 10 seconds.
 */
#include "ChildTests.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

ChildResult RunChildTests(const QString &filter, QProcessEnvironment env)
{
    // The marker is how IsChildRun tells the inner run from the outer one.
    env.insert(ChildMarker, "1");
    // Leak detection is switched off in the child, so a sanitizer build's leak report cannot
    // change the exit code.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    QProcess child;
    child.setProcessEnvironment(env);
    // With merged channels, Output holds stderr too, including crash and sanitizer messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same executable, limited to the tests that match the filter.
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
    // This runs after a timeout as well, so the note is followed by whatever the child printed.
    result.Output += QString::fromLocal8Bit(child.readAll());
    return result;
}

bool IsChildRun() { return qEnvironmentVariableIsSet(ChildMarker); }

void ExpectChildTestsPass(const ChildResult &child)
{
    EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
    // A skipped test inside the child would pass with exit code 0 while checking nothing, so any
    // skip counts as a failure.
    EXPECT_FALSE(child.Output.contains("SKIPPED")) << child.Output.toStdString();
    // Requiring the PASSED banner keeps a filter that matched no tests from passing.
    EXPECT_TRUE(child.Output.contains("[  PASSED  ]")) << child.Output.toStdString();
}

void ExpectChildTestsPassOnTwoScreens(const QString &filter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile config(dir.filePath("screens.json"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The side screen sits to the right of the main one, starts 100 pixels above it, and differs
    // in size. That gives the child negative coordinates and unequal screens.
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
    // An existing preload is kept, and the library is appended after a colon.
    env.insert("LD_PRELOAD", preloaded.isEmpty() ? library : preloaded + ':' + library);
    // The address sanitizer's runtime asks to be loaded first; a preload comes before it.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    ExpectChildTestsPass(RunChildTests(filter, env));
}

// Looks the name up on the executable search path.
bool HaveProgram(const QString &name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

XvfbServer::XvfbServer() : FProcess(new QProcess)
{
    // -displayfd picks a free display number and writes it to our end of the pipe.
    // -noreset: the server does not start over (refusing clients a while) each time its last client leaves.
    FProcess->start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    // On failure FDisplay stays empty, which ExpectChildTestsPassUnderWindowManager reports as
    // "Xvfb did not start".
    if (!FProcess->waitForStarted(LoadedMachineMs))
        return;
    QDeadlineTimer deadline(LoadedMachineMs);
    QByteArray out;
    // Reading stops at the first newline, when Xvfb exits or when the deadline passes.
    while (!out.contains('\n') && FProcess->state() == QProcess::Running && !deadline.hasExpired()) {
        // remainingTime() gives 0 once expired, so at least 1 ms is waited, which keeps the loop
        // from spinning.
        FProcess->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        out += FProcess->readAllStandardOutput();
    }
    bool ok = false;
    // For example, output "99\n" gives the display ":99". Anything unparsable leaves FDisplay
    // empty.
    const int number = out.trimmed().toInt(&ok);
    if (ok)
        FDisplay = ":" + QString::number(number);
}

QProcessEnvironment XvfbServer::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", FDisplay);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Removing WAYLAND_DISPLAY keeps the child on the Xvfb display rather than the session's own.
    env.remove("WAYLAND_DISPLAY");
    return env;
}

XvfbServer::~XvfbServer()
{
    // Xvfb is terminated first and killed only if it has not ended within 10 seconds.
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

struct TManagerProgram {
    const char *Program;
    QStringList Arguments;
    bool NeedsBus; // keeps its settings through the session bus, and does not come up without one
};

// Openbox and any other value fall through to the default, which needs no bus.
TManagerProgram ProgramOf(TManager Manager)
{
    switch (Manager) {
    case TManager::Mutter:
        return {"mutter", {"--x11", "--replace"}, true};
    case TManager::Xfwm4:
        return {"xfwm4", {"--replace", "--compositor=off"}, true};
    case TManager::Openbox:
        break;
    }
    return {"openbox", {}, false};
}

// The WM_STATE that a manager puts on a window it manages.
bool HasManagedState(xcb_connection_t *Connection, xcb_window_t Window)
{
    // The length passed excludes the terminating zero.
    const char Name[] = "WM_STATE";
    xcb_intern_atom_reply_t *Atom =
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, false, sizeof Name - 1, Name), nullptr);
    if (!Atom)
        return false;
    // Reads at most two 32-bit units. A window without the property answers with type NONE.
    xcb_get_property_reply_t *State = xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, Window, Atom->atom, XCB_ATOM_ANY, 0, 2), nullptr);
    const bool Managed = State && State->type != XCB_ATOM_NONE;
    // xcb replies are allocated for the caller and released with free.
    std::free(State);
    std::free(Atom);
    return Managed;
}

// Whether the manager takes in a window mapped now within a while: one mapped while it is still coming up may be
// passed over for good, so each try maps a window of its own.
bool ManagerTakesAWindow(const XvfbServer &Server)
{
    // A new connection per try keeps each probe window apart from earlier ones.
    xcb_connection_t *Connection = xcb_connect(Server.Display().toLocal8Bit().constData(), nullptr);
    bool Managed = false;
    if (!xcb_connection_has_error(Connection)) {
        const xcb_screen_t *Screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data;
        const xcb_window_t Probe = xcb_generate_id(Connection);
        xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Probe, Screen->root, 0, 0, 16, 16, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual, 0, nullptr);
        xcb_map_window(Connection, Probe);
        xcb_flush(Connection);
        QDeadlineTimer Try(1000);
        // Polls every 10 ms for up to one second.
        while (!(Managed = HasManagedState(Connection, Probe)) && !Try.hasExpired())
            QThread::msleep(10);
        // The probe is destroyed, so repeated tries do not leave windows behind for the tests.
        xcb_destroy_window(Connection, Probe);
        xcb_flush(Connection);
    }
    xcb_disconnect(Connection);
    return Managed;
}

} // namespace

QString ManagerName(TManager Manager) { return QString::fromLatin1(ProgramOf(Manager).Program); }

bool HaveManager(TManager Manager) { return HaveProgram(ManagerName(Manager)); }

TWindowManager::TWindowManager(const XvfbServer &Server, TManager Manager) : FBus(new QProcess), FProcess(new QProcess)
{
    const TManagerProgram Program = ProgramOf(Manager);
    QProcessEnvironment Env = Server.Environment();
    // Settings kept in memory only, and no accessibility bus of the desktop.
    Env.insert("GSETTINGS_BACKEND", "memory");
    Env.insert("NO_AT_BRIDGE", "1");
    Env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (Program.NeedsBus) {
        // The private bus prints its address on stdout. Reading up to the first newline collects
        // it.
        FBus->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QByteArray Address;
        while (!Address.contains('\n') && FBus->waitForReadyRead(LoadedMachineMs))
            Address += FBus->readAllStandardOutput();
        if (Address.trimmed().isEmpty()) {
            FFailure = QStringLiteral("no session bus for %1").arg(Program.Program);
            return;
        }
        Env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(Address.trimmed()));
    }
    FProcess->setProcessEnvironment(Env);
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    // A manager that ended before it came up (it could not open the display yet) is started again.
    QByteArray Output;
    QDeadlineTimer Deadline(LoadedMachineMs);
    // Each round restarts a manager that has exited, keeping its output for the failure text, then
    // probes with a fresh window, until LoadedMachineMs has passed.
    do {
        if (FProcess->state() == QProcess::NotRunning) {
            Output += FProcess->readAll();
            FProcess->start(Program.Program, Program.Arguments);
            if (!FProcess->waitForStarted()) {
                FFailure = QStringLiteral("%1 did not start").arg(Program.Program);
                return;
            }
        }
        if (ManagerTakesAWindow(Server))
            return;
    } while (!Deadline.hasExpired());
    FFailure = QStringLiteral("%1 did not come up: ").arg(Program.Program) +
               QString::fromLocal8Bit(Output + FProcess->readAll());
}

TWindowManager::~TWindowManager()
{
    // The manager is stopped before its bus. Each process is terminated, given 10 seconds, and
    // then killed.
    for (QProcess *Process : {FProcess, FBus}) {
        if (Process->state() != QProcess::NotRunning) {
            Process->terminate();
            if (!Process->waitForFinished(10000))
                Process->kill();
            Process->waitForFinished();
        }
        delete Process;
    }
}

qint64 TWindowManager::ProcessId() const { return FProcess->processId(); }

void ExpectChildTestsPassUnderWindowManager(const QString &filter, TManager manager)
{
    // Missing tools skip the test rather than fail it.
    if (!HaveProgram("Xvfb") || !HaveManager(manager) || !HaveProgram("xdotool") || !HaveProgram("xprop") ||
        !HaveProgram("xwininfo"))
        GTEST_SKIP() << "needs Xvfb, " << ManagerName(manager).toStdString() << ", xdotool, xprop and xwininfo";
    XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    // The manager stays up for the whole child run, and its destructor stops it before the server
    // goes.
    const TWindowManager wm(server, manager);
    ASSERT_TRUE(wm.Failure().isEmpty()) << wm.Failure().toStdString();
    ExpectChildTestsPass(RunChildTests(filter, server.Environment()));
}
