#pragma once
// A top-level window as the X server and its window manager have it, read with the X tools (xwininfo, xprop) in
// an environment whose DISPLAY is the server; the window by its X id.
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>
#include <xcb/xcb.h>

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
// (xdotool's place of a framed window counts the frame twice.) A window that lies on the root window has no frame,
// whatever the manager reported of the frame it had (mutter leaves that report).
inline QRect ServerFrameGeometry(const QProcessEnvironment &Env, const QString &Window)
{
    const QRect Client = ServerClientGeometry(Env, Window);
    if (Client.isEmpty())
        return {};
    for (const QString &Line : RunXTool(Env, "xwininfo", {"-children", "-id", Window}).split('\n'))
        if (Line.trimmed().startsWith("Parent window id:") && Line.contains("(the root window)"))
            return Client;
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

// A key held down on the server's keyboard (XTEST) for the length of a scope: the server repeats it meanwhile.
class TServerKeyDown {
public:
    TServerKeyDown(const QProcessEnvironment &Env, const QString &Key) : FEnv(Env), FKey(Key)
    {
        RunXTool(FEnv, "xdotool", {"keydown", FKey});
    }
    ~TServerKeyDown() { RunXTool(FEnv, "xdotool", {"keyup", FKey}); }
    TServerKeyDown(const TServerKeyDown &) = delete;
    TServerKeyDown &operator=(const TServerKeyDown &) = delete;

private:
    QProcessEnvironment FEnv;
    QString FKey;
};

// Keys as automation tools send them to a window (XSendEvent): the server's keyboard knows nothing of them.
enum TKeySym : xcb_keysym_t { ksReturn = 0xff0d, ksEscape = 0xff1b, ksF5 = 0xffc2 };

// Sends the press, the release or both of a key to the window of the server's DISPLAY in Env; false when there is
// no such server or key.
inline bool SendKeyToWindow(const QProcessEnvironment &Env, const QString &Window, TKeySym Key, bool Press,
                            bool Release)
{
    xcb_connection_t *Connection = xcb_connect(Env.value("DISPLAY").toLocal8Bit().constData(), nullptr);
    const xcb_setup_t *Setup = xcb_get_setup(Connection);
    xcb_keycode_t Code = 0;
    if (!xcb_connection_has_error(Connection)) {
        const uint8_t Count = uint8_t(Setup->max_keycode - Setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t *Map = xcb_get_keyboard_mapping_reply(
            Connection, xcb_get_keyboard_mapping(Connection, Setup->min_keycode, Count), nullptr);
        const xcb_keysym_t *Syms = Map ? xcb_get_keyboard_mapping_keysyms(Map) : nullptr;
        for (int i = 0; Syms && i < Count * Map->keysyms_per_keycode && !Code; ++i)
            if (Syms[i] == Key)
                Code = xcb_keycode_t(Setup->min_keycode + i / Map->keysyms_per_keycode);
        std::free(Map);
    }
    if (Code) {
        const xcb_window_t Id = xcb_window_t(Window.toULong());
        for (const bool IsPress : {true, false}) {
            if (IsPress ? !Press : !Release)
                continue;
            xcb_key_press_event_t Event{};
            Event.response_type = IsPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            Event.detail = Code;
            Event.time = XCB_CURRENT_TIME;
            Event.root = xcb_setup_roots_iterator(Setup).data->root;
            Event.event = Id;
            Event.same_screen = 1;
            xcb_send_event(Connection, true, Id, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char *>(&Event));
        }
        std::free(
            xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr)); // sent when this returns
    }
    xcb_disconnect(Connection);
    return Code != 0;
}
