#pragma once
// Runs some of this test program's own tests in a child process with another environment: a real
// X server, or a screen layout that the offscreen platform is given at start. The child tests skip
// unless ChildMarker is set, so they run only where a parent test started them.
#include <QProcessEnvironment>
#include <QString>

#include <optional>

inline constexpr const char *ChildMarker = "VORPLEX_CHILD_TEST";
// How long a loaded machine may take for what a test waits for (a server to start, a window to be mapped, a
// program to close): a wait ends as soon as its condition holds, so only a failing test waits this long.
inline constexpr int LoadedMachineMs = 180000;
inline constexpr int XServerMapMs = LoadedMachineMs;

struct ChildResult {
    int ExitCode = -1;
    QString Output;
};

// Runs the tests that the gtest filter selects; the environment gets ChildMarker and no leak
// checking (the platform plugins keep caches to the end of the process).
ChildResult RunChildTests(const QString &filter, QProcessEnvironment env);

bool IsChildRun();

// Checks that the child's tests ran and passed.
void ExpectChildTestsPass(const ChildResult &child);

// Runs the tests that the filter selects in a child whose offscreen platform has two screens: "main"
// (0,0)-(1600,900), the primary, and "side" (1600,-100)-(2880,924) to its right, higher. Checks that they
// ran and passed.
void ExpectChildTestsPassOnTwoScreens(const QString &filter);

// Runs the tests that the filter selects in a child that preloads the library, as a profiler's or a sanitizer's
// runtime is preloaded. Checks that they ran and passed.
void ExpectChildTestsPassPreloading(const QString &filter, const QString &library);

class XvfbServer;

// The window managers the tests run under: openbox, the default, and GNOME's and Xfce's, which frame, place and
// focus windows in ways of their own.
enum class TManager { Openbox, Mutter, Xfwm4 };
inline constexpr TManager Managers[] = {TManager::Openbox, TManager::Mutter, TManager::Xfwm4};
// Its program's name: "openbox", "mutter", "xfwm4".
QString ManagerName(TManager Manager);
// True when its program is installed.
bool HaveManager(TManager Manager);

// A window manager on a server of ours, with a session bus of its own for those that keep their settings through
// one; it is ended with the object.
class TWindowManager {
public:
    // Starts it and waits until it manages the screen (it frames a window that is mapped).
    TWindowManager(const XvfbServer &Server, TManager Manager = TManager::Openbox);
    ~TWindowManager();
    TWindowManager(const TWindowManager &) = delete;
    TWindowManager &operator=(const TWindowManager &) = delete;
    // Empty once it manages the screen, else why it did not come up.
    QString Failure() const { return FFailure; }
    qint64 ProcessId() const;

private:
    class QProcess *FBus, *FProcess;
    QString FFailure;
};

// Runs the tests that the filter selects in a child on an Xvfb of its own with the window manager, once it
// manages the screen; skips the calling test without Xvfb, the manager, xdotool, xprop or xwininfo. Checks that
// they ran and passed.
void ExpectChildTestsPassUnderWindowManager(const QString &filter, TManager manager = TManager::Openbox);

// True when a program of that name is on the PATH.
bool HaveProgram(const QString &name);

// An Xvfb of our own on a display number it picks itself; stopped with the object.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    // ":N", or empty when the server did not start.
    QString Display() const { return FDisplay; }
    // This process's environment with the server as the display of Qt's X platform.
    QProcessEnvironment Environment() const;

private:
    class QProcess *FProcess;
    QString FDisplay;
};
