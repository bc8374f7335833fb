// The real program under an X server of its own, driven with keys as a user would, its settings
// store in a temporary folder. Screenshots of the idle window, a run, the compact panel and the About box go to
// artifacts/ of the build folder.
#include "ChildTests.h"
#include "CompactPanelPlace.h"
#include "ServerWindow.h"
#include "SettingsStore.h"
#include "VorplexSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString IdleTitle = QStringLiteral("Vorplex - Emulator of CPU load");
const QString BusyTitle = QStringLiteral("CPU STRESSING!!!");

// How a key reaches the window: pressed on the server's keyboard (XTEST, as a person's key), or sent to the
// window as automation tools send it (XSendEvent), which the server's keyboard never sees.
enum class TKeyKind { Pressed, Sent };

class EndToEndTest : public testing::Test {
protected:
    static constexpr int Patience = LoadedMachineMs;

    // The window manager of the test.
    virtual TManager Manager() const { return TManager::Openbox; }

    void SetUp() override
    {
        if (!HaveProgram("Xvfb") || !HaveProgram("xdotool") || !HaveManager(Manager()))
            GTEST_SKIP() << "needs Xvfb, xdotool and " << ManagerName(Manager()).toStdString();
        FServer = std::make_unique<XvfbServer>();
        ASSERT_FALSE(FServer->Display().isEmpty()) << "Xvfb did not start";
        FEnv = QProcessEnvironment::systemEnvironment();
        FEnv.insert("DISPLAY", FServer->Display());
        FEnv.insert("QT_QPA_PLATFORM", "xcb");
        FEnv.insert("XDG_CONFIG_HOME", FConfig.path());
        FEnv.insert("ASAN_OPTIONS", "detect_leaks=0");
        FEnv.remove("DBUS_SESSION_BUS_ADDRESS");
        FWm = std::make_unique<TWindowManager>(*FServer, Manager());
        ASSERT_TRUE(FWm->Failure().isEmpty()) << FWm->Failure().toStdString();
        QDir().mkpath(ArtifactDir());
    }
    void TearDown() override
    {
        if (FApp.state() != QProcess::NotRunning) {
            FApp.kill();
            FApp.waitForFinished();
        }
        FWm.reset();
    }

    static QString ArtifactDir() { return QStringLiteral(VORPLEX_BUILD_DIR "/artifacts"); }

    QString Run(const QString &program, const QStringList &args) { return RunXTool(FEnv, program, args); }

    // Starts the program with the eleven numbers of a copy's command line and waits for its window, which has
    // the idle title of its language.
    void StartProgram(const QStringList &cloneParams, const QString &program = QStringLiteral(VORPLEX_APP_PATH),
                      const QString &idleTitle = IdleTitle)
    {
        FApp.setProcessEnvironment(FEnv);
        FApp.start(program, cloneParams);
        ASSERT_TRUE(FApp.waitForStarted());
        QDeadlineTimer deadline(Patience);
        // The program has other windows (a group leader, hint windows named after the program): take the one
        // with the main window's idle title.
        while (FWindow.isEmpty() && !deadline.hasExpired()) {
            const QStringList ids =
                Run("xdotool", {"search", "--pid", QString::number(FApp.processId())}).split('\n', Qt::SkipEmptyParts);
            for (const QString &id : ids)
                if (Run("xdotool", {"getwindowname", id}) == idleTitle)
                    FWindow = id;
            if (FWindow.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(FWindow.isEmpty()) << "no window; program running: " << (FApp.state() == QProcess::Running);
        // The frame is part of what the tests measure.
        ASSERT_TRUE(WaitFor([this] {
            return Run("xprop", {"-id", FWindow, "_NET_FRAME_EXTENTS"}).contains('=');
        })) << "the window manager put no frame around the window";
        // The settings load from a message that the first show posts, so keys sent from now on come after it.
        Focus();
    }

    // The window manager may leave a newly started window without the focus; keys go to the focused window.
    void Focus()
    {
        Run("xdotool", {"windowactivate", "--sync", FWindow});
        Run("xdotool", {"windowfocus", "--sync", FWindow});
    }

    QString Title() { return Run("xdotool", {"getwindowname", FWindow}); }
    QRect FrameGeometry() { return ServerFrameGeometry(FEnv, FWindow); }
    void Key(const QString &key) { Run("xdotool", {"key", "--window", FWindow, key}); }
    void Key(TKeyKind kind, TKeySym key)
    {
        if (kind == TKeyKind::Sent) {
            ASSERT_TRUE(SendKeyToWindow(FEnv, FWindow, key, true, true));
            return;
        }
        Focus();
        Run("xdotool", {"key", key == ksReturn ? "Return" : key == ksEscape ? "Escape" : "F5"});
    }
    QString Decorations() { return ServerDecorations(FEnv, FWindow); }
    // A key the window manager acts on (alt+F4) goes to the focused window as a plain press: sent to a given
    // window, its release could miss the manager's grab, and the next window would get no keys.
    void WindowManagerKey(const QString &key)
    {
        Focus();
        Run("xdotool", {"key", key});
    }
    void Screenshot(const QString &name) { Run("import", {"-window", "root", ArtifactDir() + "/" + name}); }

    // The program's main windows (by their idle title), whichever instance shows them.
    QStringList IdleWindows()
    {
        return Run("xdotool", {"search", "--name", "^" + QRegularExpression::escape(IdleTitle) + "$"})
            .split('\n', Qt::SkipEmptyParts);
    }
    // The root's list of the managed windows from the bottom of the stack to its top, as decimal ids.
    QStringList Stacking()
    {
        QStringList ids;
        const QString list = Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).section('#', 1);
        for (const QString &id : list.split(',', Qt::SkipEmptyParts))
            ids << QString::number(id.trimmed().toULongLong(nullptr, 16));
        return ids;
    }
    bool IsPinned(const QString &window)
    {
        return Run("xprop", {"-id", window, "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
    }
    // Waits until the condition holds; false after the time is up.
    static bool WaitFor(const std::function<bool()> &condition, int ms = Patience)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    // Closes the program as the user would and answers a message that the close shows; its exit code.
    int CloseNormally()
    {
        WindowManagerKey("alt+F4");
        QDeadlineTimer deadline(Patience);
        while (!FApp.waitForFinished(200) && !deadline.hasExpired()) {
            const QString box =
                Run("xdotool", {"search", "--all", "--pid", QString::number(FApp.processId()), "--name", "^Vorplex$"});
            if (!box.isEmpty())
                Run("xdotool", {"key", "--window", box.section('\n', 0, 0), "Return"});
        }
        return FApp.state() == QProcess::NotRunning ? FApp.exitCode() : -1;
    }

    // Waits until the title is the one wanted; false after the time is up.
    bool WaitForTitle(const QString &title, int ms = Patience)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (Title() == title)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // The program's processor time so far, in seconds.
    double CpuSeconds()
    {
        QFile stat(QString("/proc/%1/stat").arg(FApp.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QStringList fields = QString::fromLatin1(stat.readAll()).section(')', 1).split(' ', Qt::SkipEmptyParts);
        // After the command name: state is field 0, utime field 11, stime field 12.
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }

    QTemporaryDir FConfig;
    std::unique_ptr<XvfbServer> FServer;
    QProcessEnvironment FEnv;
    std::unique_ptr<TWindowManager> FWm;
    QProcess FApp;
    QString FWindow;
};

// A rectangle as a failure message shows it.
std::string Described(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// pause, time, priority, class, rhythm, threads, compact, auto-pin, pin, x, y
QStringList CloneParams(int pause, int time, int threads)
{
    return {QString::number(pause),
            QString::number(time),
            "3",
            "2",
            "0",
            QString::number(threads),
            "0",
            "0",
            "0",
            "40",
            "40"};
}

// Compact, at x,y: a start shrinks the window, and its 10 s pause leaves it compact.
QStringList CompactParams(int x, int y)
{
    QStringList params = CloneParams(10, 20, 1);
    params[6] = "1";
    params[9] = QString::number(x), params[10] = QString::number(y);
    return params;
}

// What places or frames the window, under each window manager.
class EndToEndUnderManager : public EndToEndTest, public testing::WithParamInterface<TManager> {
protected:
    TManager Manager() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Managers, EndToEndUnderManager, testing::ValuesIn(Managers),
                         [](const testing::TestParamInfo<TManager> &info) {
                             return ManagerName(info.param).toStdString();
                         });
} // namespace

TEST_F(EndToEndTest, EnterRunsTheLoadForItsTimeAndTheTitleFollows)
{
    StartProgram(CloneParams(0, 2, 2));
    ASSERT_EQ(Title(), IdleTitle);
    Screenshot("idle.png");
    const double cpuBefore = CpuSeconds();
    Key("Return");
    ASSERT_TRUE(WaitForTitle(BusyTitle));
    QThread::msleep(1300); // one sample on the chart, for the screenshot
    Screenshot("run.png");
    ASSERT_TRUE(WaitForTitle(IdleTitle));
    // Two threads for two seconds make four on a free machine; the lower bound is loose, as a loaded machine
    // gives them a share of that (0.8 s beside a hog of one thread per core), but an idle window uses a few
    // hundredths of a second.
    const double cpu = CpuSeconds() - cpuBefore;
    EXPECT_GT(cpu, 0.4);
    EXPECT_LT(cpu, 8.0);
}

TEST_F(EndToEndTest, EscapeStopsARunAtOnceAndClosingDuringARunEndsWithCodeOne)
{
    StartProgram(CloneParams(0, 300, 2));
    Key("Return");
    ASSERT_TRUE(WaitForTitle(BusyTitle));
    Key("Escape");
    // Long before the run's five minutes are over.
    EXPECT_TRUE(WaitForTitle(IdleTitle)) << "still " << Title().toStdString();
    // A start is refused until the stopped run's threads are reaped: Enter again until the run starts.
    EXPECT_TRUE(WaitFor([&] {
        Key("Return");
        return WaitForTitle(BusyTitle, 1000);
    }));
    WindowManagerKey("alt+F4");
    ASSERT_TRUE(FApp.waitForFinished(Patience));
    EXPECT_EQ(FApp.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FApp.exitCode(), 1);
}

TEST_F(EndToEndTest, ANormalCloseSavesTheSettingsAndTheNextStartFindsThem)
{
    StartProgram(CloneParams(7, 33, 5));
    WindowManagerKey("alt+F4");
    ASSERT_TRUE(FApp.waitForFinished(Patience));
    EXPECT_EQ(FApp.exitCode(), 0);
    SettingsStore store(FConfig.path() + "/vorplex/settings.txt");
    for (const auto &[name, value] : {std::pair{"PauseBefore", 7}, {"Time", 33}, {"Threads", 5}, {"Priority", 3}}) {
        const auto stored = store.ReadValue(SettingsKey, name);
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(stored->Number, value) << name;
    }
    EXPECT_FALSE(store.ReadValue(SettingsKey, "Place").value_or(SettingsStore::Value{}).Text.isEmpty());
    // Started again without a command line, it runs from the stored values: a 7 s pause first. (Unpinned and
    // not compact: both give the window another X window, which the test would lose.)
    store.WriteInteger(SettingsKey, "Compact", 0);
    store.WriteInteger(SettingsKey, "AutoPin", 0);
    FWindow.clear();
    StartProgram({});
    // Enter acts only while idle, so a retry is safe.
    EXPECT_TRUE(WaitFor([&] {
        Focus();
        Key("Return");
        return WaitForTitle("About to start stressing ...", 3000);
    })) << Title().toStdString();
    Key("Escape");
    EXPECT_TRUE(WaitForTitle(IdleTitle));
}

// Installed into a prefix of its own, the program lies in bin/, its data in share/vorplex/, its desktop file and
// icons where the desktop looks for them; started from there it finds its German language file.
TEST_F(EndToEndTest, InstalledLikeALinuxProgramItFindsItsDataInShare)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(VORPLEX_CMAKE_COMMAND, {"--install", VORPLEX_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QString p = prefix.path() + "/";
    for (const char *path :
         {"bin/vorplex", "share/applications/vorplex.desktop", "share/icons/hicolor/scalable/apps/vorplex.svg",
          "share/icons/hicolor/16x16/apps/vorplex.png", "share/icons/hicolor/48x48/apps/vorplex.png",
          "share/icons/hicolor/256x256/apps/vorplex.png", "share/vorplex/Langs/de.lng",
          "share/vorplex/License (en).txt", "share/vorplex/Docs/Vorplex (en)/index.html"})
        EXPECT_TRUE(QFileInfo::exists(p + path)) << path;
    EXPECT_EQ(QDir(p).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"bin", "share"}));
    EXPECT_FALSE(QFileInfo::exists(p + "share/vorplex/Docs/src"));
    EXPECT_EQ(QImage(p + "share/icons/hicolor/48x48/apps/vorplex.png").size(), QSize(48, 48));

    SettingsStore(FConfig.path() + "/vorplex/settings.txt").WriteString(SettingsKey, "LangCode", "de");
    StartProgram({}, p + "bin/vorplex", QStringLiteral("Vorplex - Emulator f\u00fcr CPU-Last"));
    EXPECT_EQ(Title(), QStringLiteral("Vorplex - Emulator f\u00fcr CPU-Last"));
    // Its own icon, in every size, on the window.
    if (HaveProgram("xprop")) {
        const QString icon = Run("xprop", {"-id", FWindow, "_NET_WM_ICON"});
        EXPECT_TRUE(icon.contains("Icon (16 x 16)") && icon.contains("Icon (128 x 128)"))
            << icon.left(300).toStdString();
    }
}

// The compact panel of a start pause and the About box, as the user sees them. The window lies in the bottom-right
// quarter of the screen, so the panel keeps the bottom-right corner of the window's frame; the panel is the same
// X window, which grows back to the old frame.
TEST_F(EndToEndTest, TheCompactPanelKeepsTheFramesCornerAndTheAboutBoxShows)
{
    StartProgram(CompactParams(500, 400)); // bottom-right quarter of 1024 x 768
    const QRect normal = FrameGeometry();
    ASSERT_FALSE(normal.isEmpty());
    const QString framed = Decorations();
    Key("Return");
    ASSERT_TRUE(WaitForTitle("About to start stressing ...")) << Title().toStdString();
    EXPECT_TRUE(WaitFor([&] { return IsPanelOf(FrameGeometry(), normal); }))
        << "the panel is " << Described(FrameGeometry()) << ", the normal window " << Described(normal);
    Screenshot("compact.png");
    Key("Escape");
    ASSERT_TRUE(WaitForTitle(IdleTitle)) << Title().toStdString();
    // Framed again (the frame comes once the window has grown back) and at its old place.
    EXPECT_TRUE(WaitFor([&] { return Decorations() == framed && FrameGeometry() == normal; }))
        << "the window is " << Described(FrameGeometry()) << ", not " << Described(normal);

    const QString pid = QString::number(FApp.processId());
    const auto shown = [&](const QStringList &more) {
        return Run("xdotool", QStringList{"search", "--onlyvisible", "--pid", pid} + more);
    };
    const QString before = shown({});
    WindowManagerKey("alt+h");
    ASSERT_TRUE(WaitFor([&] { return shown({}) != before; })) << "no Help menu";
    Run("xdotool", {"key", "Up", "Return"}); // the last item
    EXPECT_TRUE(WaitFor([&] { return !shown({"--name", "^About$"}).isEmpty(); })) << "no About box";
    Screenshot("about.png");
    Run("xdotool", {"key", "Escape"});
}

// Start and Escape, pressed and sent, shrink the window to the panel at the corner of its frame and grow it back
// to that frame; with auto-pin on, the run's pin comes and goes with the frame.
TEST_P(EndToEndUnderManager, CompactCyclesComeBackToTheFramesPlaceWithKeysPressedAndSent)
{
    QStringList params = CompactParams(500, 400); // bottom-right quarter of 1024 x 768
    params[7] = "1";                              // auto-pin
    StartProgram(params);
    const QRect normal = FrameGeometry();
    ASSERT_FALSE(normal.isEmpty());
    const QString framed = Decorations();
    for (const TKeyKind kind : {TKeyKind::Pressed, TKeyKind::Sent}) {
        for (int cycle = 0; cycle < 2; ++cycle) {
            SCOPED_TRACE(kind == TKeyKind::Pressed ? "pressed" : "sent");
            SCOPED_TRACE(cycle);
            Key(kind, ksReturn);
            ASSERT_TRUE(WaitForTitle("About to start stressing ...")) << Title().toStdString();
            EXPECT_TRUE(WaitFor([&] { return IsPanelOf(FrameGeometry(), normal) && IsPinned(FWindow); }))
                << "the panel is " << Described(FrameGeometry()) << ", the normal window " << Described(normal);
            Key(kind, ksEscape);
            ASSERT_TRUE(WaitForTitle(IdleTitle)) << Title().toStdString();
            EXPECT_TRUE(WaitFor([&] {
                return Decorations() == framed && FrameGeometry() == normal && !IsPinned(FWindow);
            })) << "the window is "
                << Described(FrameGeometry()) << ", not " << Described(normal);
        }
    }
}

// Scaled by Qt, the window grows back to the very pixels of the server that it shrank from, cycle after cycle:
// places whose pixels Qt's own round (at 1.25 and 2 odd ones, at 1.5 with its size steps of two pixels any).
TEST_F(EndToEndTest, AScaledWindowGrowsBackToItsOwnPixels)
{
    const struct {
        const char *factor;
        int x, y;
    } cases[] = {{"1.25", 501, 401}, {"1.5", 500, 400}, {"2", 10, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.factor);
        FEnv.insert("QT_SCALE_FACTOR", c.factor);
        FWindow.clear();
        StartProgram(CompactParams(c.x, c.y));
        const QRect client = ServerClientGeometry(FEnv, FWindow);
        const QString framed = Decorations();
        for (int cycle = 0; cycle < 2; ++cycle) {
            SCOPED_TRACE(cycle);
            Key(TKeyKind::Sent, ksReturn);
            ASSERT_TRUE(WaitForTitle("About to start stressing ...")) << Title().toStdString();
            ASSERT_TRUE(WaitFor([&] { return Decorations() != framed; })) << "no panel";
            Key(TKeyKind::Sent, ksEscape);
            EXPECT_TRUE(WaitFor([&] {
                return Decorations() == framed && ServerClientGeometry(FEnv, FWindow) == client;
            })) << "the client area is "
                << Described(ServerClientGeometry(FEnv, FWindow)) << ", not " << Described(client);
        }
        FApp.kill();
        FApp.waitForFinished();
    }
}

// A window manager that frames the window late (busy, or slower than the program): the program gives the window
// its frame back and a Start comes before the manager framed it. The Start waits for the frame, the panel keeps
// the corner of the window's frame, and the window grows back to that frame, as often as it happens.
TEST_P(EndToEndUnderManager, TheCompactPanelKeepsTheFramesCornerWhenTheFrameComesLate)
{
    StartProgram(CompactParams(500, 400)); // bottom-right quarter of 1024 x 768
    const QRect normal = FrameGeometry();
    ASSERT_FALSE(normal.isEmpty());
    const QString framed = Decorations();
    const auto panelInCorner = [&] { return IsPanelOf(FrameGeometry(), normal); };
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        Key(TKeyKind::Sent, ksReturn);
        ASSERT_TRUE(WaitForTitle("About to start stressing ...")) << Title().toStdString();
        ASSERT_TRUE(WaitFor(panelInCorner));
        {
            const TStoppedProcess manager(FWm->ProcessId());
            Key(TKeyKind::Sent, ksEscape);
            ASSERT_TRUE(WaitFor([&] { return Decorations() == framed; })) << "the frame was not asked back";
            Key(TKeyKind::Sent, ksReturn); // held until the manager framed the window
        }
        ASSERT_TRUE(WaitFor([&] { return Decorations() != framed; })) << "no new panel";
        EXPECT_TRUE(WaitFor(panelInCorner))
            << "the panel is " << Described(FrameGeometry()) << ", the normal window " << Described(normal);
        Key(TKeyKind::Sent, ksEscape);
        EXPECT_TRUE(WaitFor([&] { return Decorations() == framed && FrameGeometry() == normal; }))
            << "the window is " << Described(FrameGeometry()) << ", not " << Described(normal);
    }
}

// A stored place that would leave part of the window off the screen (a place of another layout, edited by hand)
// brings the whole window, its frame included, onto the work area.
TEST_P(EndToEndUnderManager, AStoredPlaceBringsTheWholeWindowOntoTheScreen)
{
    SettingsStore store(FConfig.path() + "/vorplex/settings.txt");
    ASSERT_EQ(store.WriteString(SettingsKey, "Place", "1024x768=Nl900t700w493h320"), ERROR_SUCCESS);
    store.WriteInteger(SettingsKey, "Compact", 0);
    StartProgram({});
    const QRect screen(0, 0, 1024, 768);
    EXPECT_TRUE(WaitFor([&] { return screen.contains(FrameGeometry()); }))
        << "the frame at " << FrameGeometry().x() << "," << FrameGeometry().y() << " " << FrameGeometry().width() << "x"
        << FrameGeometry().height();
    Screenshot("stored-place-" + ManagerName(Manager()) + ".png");
}

// F5 in a pinned window starts its clone, pinned too: its frame comes up 47 right of and 48 below the original's,
// and above it where the manager lets it.
TEST_P(EndToEndUnderManager, TheCloneOfAPinnedWindowComesUpBesideAndAboveIt)
{
    QStringList params = CloneParams(3, 20, 1);
    params[8] = "1"; // pinned
    StartProgram(params);
    ASSERT_TRUE(WaitFor([&] { return IsPinned(FWindow); }));
    const QRect original = FrameGeometry();
    Key(TKeyKind::Sent, ksF5);
    QString clone;
    ASSERT_TRUE(WaitFor([&] {
        for (const QString &id : IdleWindows())
            if (id != FWindow)
                clone = id;
        return !clone.isEmpty();
    })) << "no clone";
    const pid_t clonePid = pid_t(Run("xdotool", {"getwindowpid", clone}).toInt());
    EXPECT_TRUE(WaitFor([&] { return IsPinned(clone); })) << "the clone is not pinned";
    EXPECT_TRUE(WaitFor([&] { return ServerFrameGeometry(FEnv, clone) == original.translated(47, 48); }))
        << "the clone is at " << Described(ServerFrameGeometry(FEnv, clone)) << ", the original at "
        << Described(original);
    // Both are in the band of pinned windows; the stack says which is above the other. (mutter keeps a window that
    // another program opens below the focused one, whatever band it asks for.)
    const QStringList stack = Stacking();
    if (Manager() != TManager::Mutter) {
        EXPECT_GT(stack.indexOf(clone), stack.indexOf(FWindow))
            << Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).toStdString();
    }
    Screenshot("clone-above-" + ManagerName(Manager()) + ".png");
    if (clonePid > 0)
        kill(clonePid, SIGKILL);
}

// Whatever the settings file holds, the program starts with its window and closes normally, saying at the close
// when it could not save; a file it must leave alone (one it cannot read, one made read-only, one that its save
// would make too large) is left as it was.
TEST_F(EndToEndTest, TheProgramStartsWhateverItsSettingsFileHolds)
{
    const QString file = FConfig.path() + "/vorplex/settings.txt";
    const auto write = [&](const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const auto deepPath = [](int levels) {
        QByteArray path = "a";
        for (int i = 1; i < levels; ++i)
            path += "\\\\a";
        return path;
    };
    QRandomGenerator random(2501);
    QByteArray noise(1 << 20, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QByteArray manyKeys;
    for (int i = 0; manyKeys.size() < 15 * 1024 * 1024; ++i)
        manyKeys += "key \"k" + QByteArray::number(i) + "\\\\" + deepPath(63) + "\"\n";
    struct Case {
        const char *What;
        std::function<void()> Make;
        bool LeftAlone;
    };
    const Case cases[] = {
        {"one key path 32,000 levels deep", [&] { write("int \"" + deepPath(32000) + "\" \"v\" 1\n"); }, false},
        // Written back, each would pass what the store reads, so the close's save leaves them as they are.
        {"4 MB of raw control characters in a value",
         [&] { write("str \"K\" \"V\" \"" + QByteArray(4 << 20, '\x01') + "\"\n"); }, true},
        {"15 MB of deep keys", [&] { write(manyKeys); }, true},
        {"random bytes", [&] { write(noise); }, false},
        {"a file too large to be a store", [&] { write(QByteArray(17 << 20, '#')); }, true},
        {"a folder", [&] { QDir().mkpath(file); }, true},
        {"a loop of links",
         [&] {
             QDir().mkpath(QFileInfo(file).path());
             symlink(QFile::encodeName(file).constData(), QFile::encodeName(file).constData());
         },
         true},
        {"a file made read-only",
         [&] {
             write("int \"Software\\\\Zorvane\\\\Vorplex\" \"Time\" 7\n");
             chmod(QFile::encodeName(file).constData(), 0444);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QDir(FConfig.path()).removeRecursively();
        c.Make();
        const QFileInfo before(file);
        const QByteArray bytes = before.isFile() ? [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }()
                                                 : QByteArray();
        FWindow.clear();
        StartProgram({});
        ASSERT_FALSE(FWindow.isEmpty());
        EXPECT_EQ(CloseNormally(), 0);
        if (FApp.state() != QProcess::NotRunning) { // the next case starts its own
            FApp.kill();
            FApp.waitForFinished();
        }
        if (c.LeftAlone && before.isFile()) {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == bytes);
        } else if (c.LeftAlone) {
            EXPECT_EQ(QFileInfo(file).isDir(), before.isDir());
            EXPECT_EQ(QFileInfo(file).isSymLink(), before.isSymLink());
        } else {
            // The next start finds the settings of the close.
            EXPECT_TRUE(SettingsStore(file).ReadValue(SettingsKey, "Time")) << "nothing saved at the close";
        }
        chmod(QFile::encodeName(file).constData(), 0600);
    }
}

// A logout ends the program even while a close waits in the box that says its save failed: a second request to end,
// or one that comes while the box of the user's close is up (from the window's frame or from File, Exit). The
// settings file stays as it was.
TEST_F(EndToEndTest, ARequestToEndEndsTheProgramWaitingInTheSaveErrorBox)
{
    const QString file = FConfig.path() + "/vorplex/settings.txt";
    const QByteArray bytes = "int \"Software\\\\Zorvane\\\\Vorplex\" \"Time\" 7\n";
    enum TClose { Requested, FromTheFrame, WithExit };
    struct Case {
        const char *What;
        TClose Close;
        const char *Shot;
    };
    const Case cases[] = {
        {"a second request", Requested, "save-error-requested.png"},
        {"closed from the frame", FromTheFrame, "save-error-frame.png"},
        {"closed with File, Exit", WithExit, "save-error-exit.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QDir().mkpath(QFileInfo(file).path());
        chmod(QFile::encodeName(file).constData(), 0600);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        chmod(QFile::encodeName(file).constData(), 0444); // the close's save fails
        FWindow.clear();
        StartProgram({});
        const pid_t pid = pid_t(FApp.processId());
        if (c.Close == Requested)
            ASSERT_EQ(kill(pid, SIGTERM), 0);
        else if (c.Close == FromTheFrame)
            WindowManagerKey("alt+F4");
        else
            Key("alt+F4"); // Exit's key, sent to the window past the window manager
        ASSERT_TRUE(WaitFor([&] {
            return !Run("xdotool",
                        {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Vorplex$"})
                        .isEmpty();
        })) << "no message box";
        Screenshot(c.Shot);
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_TRUE(FApp.waitForFinished(Patience)) << "the program still waits";
        EXPECT_EQ(FApp.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FApp.exitCode(), 0);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == bytes);
        if (FApp.state() != QProcess::NotRunning) {
            FApp.kill();
            FApp.waitForFinished();
        }
    }
    chmod(QFile::encodeName(file).constData(), 0600);
}

// A logout ends the program also while the template-name dialog or the "Save error!" box of a template is open, as a
// close from the frame does: the window's settings are saved and no dialog is left alone on the screen.
TEST_F(EndToEndTest, ARequestToEndEndsTheProgramBehindTheTemplateDialogs)
{
    struct Case {
        const char *What;
        bool SaveError; // a name of blanks, which no template can have
    };
    const Case cases[] = {{"the template-name dialog", false}, {"the template's Save error! box", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QDir(FConfig.path()).removeRecursively();
        FWindow.clear();
        StartProgram(CloneParams(7, 33, 5));
        const QString pid = QString::number(FApp.processId());
        const auto shown = [&](const QString &title) {
            return Run("xdotool", {"search", "--all", "--onlyvisible", "--pid", pid, "--name", title})
                .section('\n', 0, 0);
        };
        Key("ctrl+s");
        QString dialog;
        ASSERT_TRUE(WaitFor([&] {
            dialog = shown("^Save the stress template \\.\\.\\.$");
            return !dialog.isEmpty();
        })) << "no template dialog";
        if (c.SaveError) {
            Run("xdotool", {"key", "--window", dialog, "space", "space", "Return"});
            ASSERT_TRUE(WaitFor([&] { return !shown("^Vorplex$").isEmpty(); })) << "no Save error! box";
        }
        ASSERT_EQ(kill(pid_t(FApp.processId()), SIGTERM), 0);
        EXPECT_TRUE(FApp.waitForFinished(Patience)) << "the program still waits";
        EXPECT_EQ(FApp.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FApp.exitCode(), 0);
        const SettingsStore store(FConfig.path() + "/vorplex/settings.txt");
        EXPECT_EQ(store.ReadValue(SettingsKey, "Time").value_or(SettingsStore::Value{}).Number, 33);
        EXPECT_FALSE(store.ReadValue(SettingsKey, "Place").value_or(SettingsStore::Value{}).Text.isEmpty())
            << "the close saved nothing";
        if (FApp.state() != QProcess::NotRunning) {
            FApp.kill();
            FApp.waitForFinished();
        }
    }
}
