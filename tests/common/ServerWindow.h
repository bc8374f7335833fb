#pragma once
// A top-level window as the X server and its window manager have it, read with the X tools (xwininfo, xprop) in
// an environment whose DISPLAY is the server; the window by its X id.
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

// Runs an X tool; its output, trimmed.
inline QString RunXTool(const QProcessEnvironment &Env, const QString &Program, const QStringList &Args)
{
    QProcess Tool;
    Tool.setProcessEnvironment(Env);
    Tool.start(Program, Args);
    Tool.waitForFinished(20000);
    return QString::fromLocal8Bit(Tool.readAllStandardOutput()).trimmed();
}

// The window without its frame, on the screen; empty when the window is gone.
inline QRect ServerClientGeometry(const QProcessEnvironment &Env, const QString &Window)
{
    QMap<QString, int> v;
    for (const QString &Line : RunXTool(Env, "xwininfo", {"-id", Window}).split('\n'))
        v[Line.section(':', 0, 0).trimmed()] = Line.section(':', 1).trimmed().toInt();
    if (!v.contains("Width"))
        return {};
    return QRect(v["Absolute upper-left X"], v["Absolute upper-left Y"], v["Width"], v["Height"]);
}

// The window with the frame that its window manager reports, on the screen; empty when the window is gone.
// (xdotool's place of a framed window counts the frame twice.)
inline QRect ServerFrameGeometry(const QProcessEnvironment &Env, const QString &Window)
{
    const QRect Client = ServerClientGeometry(Env, Window);
    if (Client.isEmpty())
        return {};
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QStringList Sides =
        RunXTool(Env, "xprop", {"-id", Window, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',', Qt::SkipEmptyParts);
    return Client.marginsAdded(QMargins(Sides.value(0).trimmed().toInt(), Sides.value(2).trimmed().toInt(),
                                        Sides.value(1).trimmed().toInt(), Sides.value(3).trimmed().toInt()));
}

// The decorations the window asks of its window manager, as the server holds them.
inline QString ServerDecorations(const QProcessEnvironment &Env, const QString &Window)
{
    return RunXTool(Env, "xprop", {"-id", Window, "_MOTIF_WM_HINTS"});
}

// A process stopped for the length of a scope: a window manager that takes in nothing meanwhile.
class TStoppedProcess {
public:
    explicit TStoppedProcess(qint64 Pid) : FPid(pid_t(Pid)) { kill(FPid, SIGSTOP); }
    ~TStoppedProcess() { kill(FPid, SIGCONT); }
    TStoppedProcess(const TStoppedProcess &) = delete;
    TStoppedProcess &operator=(const TStoppedProcess &) = delete;

private:
    pid_t FPid;
};
