// Program start on an X server of its own (Xvfb) with openbox managing it, as a desktop starts a program: the time
// from the fork to the program's window mapped (by the window manager, which frames it) and to the first drawing
// into that window, the processor time the program used up to the map (all of its threads alive then), and its
// memory once it sits idle (no processor time for half a second); beside startpeer, a plain Qt Widgets program
// of the same window (the same controls, menus, texts, font and icon, made the ordinary Qt way), started the same
// way in the same run. Each start gets an empty settings folder. One untimed start of each comes first (it fills
// the file cache); then the two take turns, and the figures are the medians of the rounds, each ratio the median
// of the rounds' ratios.
//   startbench [--rounds K]
#include "Figures.h"
#include "ProcStatus.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> OwnEnvironment()
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.push_back(*e);
    return env;
}

// Starts Path with Args and Env (and KeepFd open in it), its output thrown away; the child's id, or -1.
pid_t Spawn(const std::string &Path, const std::vector<std::string> &Args, const std::vector<std::string> &Env,
            int KeepFd = -1)
{
    std::vector<char *> argv{const_cast<char *>(Path.c_str())}, envp;
    for (const std::string &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : Env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (KeepFd >= 0)
            fcntl(KeepFd, F_SETFD, 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execve(Path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Ends a child of ours: a terminate request, then a kill after five seconds.
void Stop(pid_t Pid)
{
    kill(Pid, SIGTERM);
    const Clock::time_point start = Clock::now();
    while (waitpid(Pid, nullptr, WNOHANG) == 0) {
        if (MsSince(start) > 5000) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            return;
        }
        usleep(2000);
    }
}

// An Xvfb of our own on a display number it picks itself.
class TServer {
public:
    TServer()
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        FPid = Spawn("/usr/bin/Xvfb",
                     {"-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                     OwnEnvironment(), pipeFds[1]);
        close(pipeFds[1]);
        std::string number;
        pollfd ready{pipeFds[0], POLLIN, 0};
        char c;
        while (FPid > 0 && poll(&ready, 1, 20000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        if (!number.empty())
            FDisplay = ":" + number;
    }
    ~TServer()
    {
        if (FPid > 0)
            Stop(FPid);
    }
    TServer(const TServer &) = delete;
    TServer &operator=(const TServer &) = delete;
    const std::string &Display() const { return FDisplay; }

    // This process's environment with the server as the display of Qt's X platform, and Extra besides.
    std::vector<std::string> Environment(const std::vector<std::string> &Extra) const
    {
        std::vector<std::string> env;
        for (const std::string &entry : OwnEnvironment()) {
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "DISPLAY" && name != "QT_QPA_PLATFORM" && name != "WAYLAND_DISPLAY" &&
                name != "DBUS_SESSION_BUS_ADDRESS" && name != "XDG_CONFIG_HOME")
                env.push_back(entry);
        }
        env.push_back("DISPLAY=" + FDisplay);
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.insert(env.end(), Extra.begin(), Extra.end());
        return env;
    }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// One property of the root window as text, empty when it is not set.
std::string RootProperty(xcb_connection_t *Conn, xcb_window_t Root, const char *Name)
{
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(Conn, xcb_intern_atom(Conn, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    if (!atom)
        return {};
    std::string value;
    if (xcb_get_property_reply_t *p = xcb_get_property_reply(
            Conn, xcb_get_property(Conn, 0, Root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr)) {
        value.assign(static_cast<const char *>(xcb_get_property_value(p)), size_t(xcb_get_property_value_length(p)));
        free(p);
    }
    free(atom);
    return value;
}

// openbox on the server, started again should it end before it manages the screen; Manages() once it does.
class TWindowManager {
public:
    TWindowManager(const TServer &Server, xcb_connection_t *Conn)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Conn)).data->root;
        // openbox names its theme on the root window after the slow part of its start, just before it handles
        // the windows' requests; a window mapped before may never be shown.
        const Clock::time_point start = Clock::now();
        while (MsSince(start) < 60000) {
            if (FPid <= 0 || waitpid(FPid, nullptr, WNOHANG) != 0)
                FPid = Spawn("/usr/bin/openbox", {}, Server.Environment({}));
            if (!RootProperty(Conn, root, "_OB_THEME").empty())
                break;
            usleep(10000);
        }
        const std::string check = RootProperty(Conn, root, "_NET_SUPPORTING_WM_CHECK");
        if (RootProperty(Conn, root, "_OB_THEME").empty() || check.size() != sizeof(xcb_window_t))
            return;
        // The windows it makes (frames, its check window) share the check window's client part of the id.
        xcb_window_t window;
        std::memcpy(&window, check.data(), sizeof window);
        FClientIdBits = window & ~xcb_get_setup(Conn)->resource_id_mask;
        FManages = true;
    }
    ~TWindowManager()
    {
        if (FPid > 0)
            Stop(FPid);
    }
    TWindowManager(const TWindowManager &) = delete;
    TWindowManager &operator=(const TWindowManager &) = delete;
    bool Manages() const { return FManages; }
    bool Owns(xcb_connection_t *Conn, xcb_window_t Window) const
    {
        return (Window & ~xcb_get_setup(Conn)->resource_id_mask) == FClientIdBits;
    }

private:
    pid_t FPid = -1;
    xcb_window_t FClientIdBits = 0;
    bool FManages = false;
};

// Milliseconds on a processor of every thread the process has now, -1 when it is gone.
double CpuMs(pid_t Pid)
{
    const std::string tasks = "/proc/" + std::to_string(Pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double ns = 0;
    while (const dirent *task = readdir(dir)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + task->d_name + "/schedstat");
        double onCpu = 0;
        if (stat >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return ns / 1e6;
}

// Proportional set size in KiB (the shared libraries' pages divided among their users), -1 when unreadable.
long PssKiB(pid_t Pid) { return ProcStatusField("Pss", "/proc/" + std::to_string(Pid) + "/smaps_rollup"); }

struct TStart {
    double MapMs = 0, PaintMs = 0, CpuBeforeMapMs = 0, IdleRssMiB = 0, IdlePssMiB = 0;
    int Width = 0, Height = 0;
};

// Watches the server's top-level windows: each new one gets a damage record, so that its first drawing shows.
class TWatcher {
public:
    explicit TWatcher(const std::string &Display) : FConn(xcb_connect(Display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(FConn))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(FConn, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        free(xcb_damage_query_version_reply(FConn, xcb_damage_query_version(FConn, 1, 1), nullptr));
        FDamageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConn, FRoot, XCB_CW_EVENT_MASK, &events);
        xcb_flush(FConn);
        FReady = true;
    }
    ~TWatcher() { xcb_disconnect(FConn); }
    TWatcher(const TWatcher &) = delete;
    TWatcher &operator=(const TWatcher &) = delete;
    bool Ready() const { return FReady; }

    xcb_connection_t *Connection() const { return FConn; }

    // Starts Path and follows its window, framed by Wm, to its first paint and then until it is idle; nothing
    // when it fails.
    std::optional<TStart> Run(const std::string &Path, const std::vector<std::string> &Args,
                              const std::vector<std::string> &Env, const TWindowManager &Wm)
    {
        Drain();
        TStart s;
        xcb_window_t mapped = XCB_NONE;
        const Clock::time_point forked = Clock::now();
        const pid_t pid = Spawn(Path, Args, Env);
        if (pid < 0)
            return std::nullopt;
        bool painted = false;
        pollfd ready{xcb_get_file_descriptor(FConn), POLLIN, 0};
        while (!painted && MsSince(forked) < 30000 && waitpid(pid, nullptr, WNOHANG) == 0) {
            poll(&ready, 1, 10);
            while (xcb_generic_event_t *e = xcb_poll_for_event(FConn)) {
                const uint8_t type = e->response_type & 0x7F;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(e);
                    if (created->parent == FRoot && !Wm.Owns(FConn, created->window) && Follow(created->window) &&
                        mapped == XCB_NONE) {
                        // Mapped before the watch on it began.
                        s.MapMs = MsSince(forked);
                        s.CpuBeforeMapMs = CpuMs(pid);
                        mapped = created->window;
                    }
                } else if (type == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
                    // The window manager maps the program's window into its frame, then the frame.
                    const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
                    if (!Wm.Owns(FConn, window)) {
                        s.MapMs = MsSince(forked);
                        s.CpuBeforeMapMs = CpuMs(pid);
                        mapped = window;
                    }
                } else if (type == FDamageNotify && mapped != XCB_NONE &&
                           reinterpret_cast<xcb_damage_notify_event_t *>(e)->drawable == mapped) {
                    s.PaintMs = MsSince(forked);
                    painted = true;
                }
                free(e);
            }
        }
        if (!painted) {
            Stop(pid);
            return std::nullopt;
        }
        if (xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(FConn, xcb_get_geometry(FConn, mapped), nullptr)) {
            s.Width = g->width;
            s.Height = g->height;
            free(g);
        }
        WaitUntilIdle(pid);
        s.IdleRssMiB = ProcStatusField("VmRSS", "/proc/" + std::to_string(pid) + "/status") / 1024.0;
        s.IdlePssMiB = PssKiB(pid) / 1024.0;
        Stop(pid);
        return s;
    }

private:
    // Watches a new top-level window: its drawing, and its map once the window manager has put it into a frame
    // (the root no longer sees it then); true when it is mapped already.
    bool Follow(xcb_window_t Window)
    {
        xcb_damage_create(FConn, xcb_generate_id(FConn), Window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConn, Window, XCB_CW_EVENT_MASK, &events);
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(FConn, xcb_get_window_attributes(FConn, Window), nullptr);
        const bool mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
        free(a);
        return mapped;
    }

    // Forgets the events of earlier starts.
    void Drain()
    {
        xcb_flush(FConn);
        while (xcb_generic_event_t *e = xcb_poll_for_event(FConn))
            free(e);
    }

    // Until the process has used no more than a millisecond of processor time in half a second (at most ten
    // seconds).
    static void WaitUntilIdle(pid_t Pid)
    {
        const Clock::time_point start = Clock::now();
        double last = CpuMs(Pid);
        while (MsSince(start) < 10000) {
            usleep(500000);
            const double now = CpuMs(Pid);
            if (now - last <= 1)
                return;
            last = now;
        }
    }

    xcb_connection_t *FConn;
    xcb_window_t FRoot = XCB_NONE;
    uint8_t FDamageNotify = 0;
    bool FReady = false;
};

// The medians of both, and the median of the rounds' ratios: a round's two starts saw the same load of the machine.
void PrintPair(const char *Name, const std::vector<TStart> &Program, const std::vector<TStart> &Peer,
               double TStart::*Field)
{
    std::vector<double> program, peer, ratios;
    for (size_t i = 0; i < Program.size(); ++i) {
        program.push_back(Program[i].*Field);
        peer.push_back(Peer[i].*Field);
        if (peer.back() > 0)
            ratios.push_back(program.back() / peer.back());
    }
    std::printf("%s: %.1f\npeer_%s: %.1f\n%s_ratio: %.2f\n", Name, Median(program), Name, Median(peer), Name,
                Median(ratios));
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = RoundsArgument(argc, argv, 5, "startbench");
    if (rounds == 0)
        return 2;
    const TServer server;
    if (server.Display().empty()) {
        std::fprintf(stderr, "startbench: Xvfb did not start\n");
        return 1;
    }
    TWatcher watcher(server.Display());
    if (!watcher.Ready()) {
        std::fprintf(stderr, "startbench: no connection to %s or no damage extension\n", server.Display().c_str());
        return 1;
    }
    const TWindowManager wm(server, watcher.Connection());
    if (!wm.Manages()) {
        std::fprintf(stderr, "startbench: openbox did not come to manage %s\n", server.Display().c_str());
        return 1;
    }
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / ("startbench-" + std::to_string(getpid()));
    std::vector<TStart> program, peer;
    int failed = 0;
    std::string size;
    for (int round = -1; round < rounds; ++round) {
        std::optional<TStart> starts[2]; // the program's and the peer's
        for (int turn = 0; turn < 2; ++turn) {
            const bool programFirst = round < 0 || round % 2 == 0;
            const bool isProgram = (turn == 0) == programFirst;
            std::filesystem::remove_all(settings);
            std::filesystem::create_directories(settings);
            const auto env = server.Environment({"XDG_CONFIG_HOME=" + settings.string()});
            const std::optional<TStart> s =
                isProgram ? watcher.Run(VORPLEX_APP_PATH, {}, env, wm)
                          : watcher.Run(START_PEER_PATH, size.empty() ? std::vector<std::string>{} : std::vector{size},
                                        env, wm);
            if (!s) {
                ++failed;
                continue;
            }
            if (isProgram)
                size = std::to_string(s->Width) + "x" + std::to_string(s->Height);
            starts[isProgram ? 0 : 1] = s;
        }
        if (round >= 0 && starts[0] && starts[1]) {
            program.push_back(*starts[0]);
            peer.push_back(*starts[1]);
        }
    }
    std::filesystem::remove_all(settings);
    std::printf("server: Xvfb %s, openbox as the window manager\n", server.Display().c_str());
    std::printf("program: %s\n", VORPLEX_APP_PATH);
    std::printf("peer: %s (the same window made the plain Qt way, %s)\n", START_PEER_PATH, size.c_str());
    std::printf("rounds: %zu of %d (medians; a ratio is the median of the rounds' ratios)\n", program.size(), rounds);
    if (failed)
        std::printf("starts_failed: %d (no window painted within 30 s)\n", failed);
    if (program.empty() || peer.empty())
        return 1;
    PrintPair("fork_to_map_ms", program, peer, &TStart::MapMs);
    PrintPair("fork_to_first_paint_ms", program, peer, &TStart::PaintMs);
    PrintPair("cpu_before_map_ms", program, peer, &TStart::CpuBeforeMapMs);
    PrintPair("idle_rss_mib", program, peer, &TStart::IdleRssMiB);
    PrintPair("idle_pss_mib", program, peer, &TStart::IdlePssMiB);
    return 0;
}
