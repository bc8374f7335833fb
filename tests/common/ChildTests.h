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

// Runs the tests that the filter selects in a child on an Xvfb of its own with openbox as the window
// manager, once openbox manages the screen; skips the calling test without Xvfb, openbox, xdotool or xprop.
// Checks that they ran and passed.
void ExpectChildTestsPassUnderWindowManager(const QString &filter);

// Runs the tests that the filter selects in a child that preloads the library, as a profiler's or a sanitizer's
// runtime is preloaded. Checks that they ran and passed.
void ExpectChildTestsPassPreloading(const QString &filter, const QString &library);

class XvfbServer;
class QProcess;

// Starts openbox in wm, with wm's environment, and waits until it manages the server's screen; an empty text, or
// why it did not come up.
QString StartWindowManager(QProcess &wm, const XvfbServer &server);
// Ends what StartWindowManager started.
void StopWindowManager(QProcess &wm);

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
