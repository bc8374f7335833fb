// The main window on a real X server with a window manager, as a user sees it: a parent test starts Xvfb and
// openbox and runs the MainWindowX11Child tests in a child process there. Screenshots go to artifacts/ of the
// build folder.
#include "ChildTests.h"
#include "CompactPanelPlace.h"
#include "MainWindowFixture.h"
#include "MessageReader.h"
#include "ScopedOverride.h"
#include "ServerWindow.h"
#include "ThreadLimit.h"
#include "VorplexLngs.h"
#include "VorplexChart.h"

#include <QAbstractNativeEventFilter>
#include <QComboBox>
#include <QKeyEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <xcb/xcb.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(MainWindowX11, AsTheUserSeesIt)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MainWindowX11Child tests";
    ExpectChildTestsPassUnderWindowManager("MainWindowX11Child.*");
}

// What places or frames the window, under each window manager: the MainWindowX11PlacementChild tests.
class MainWindowX11UnderManager : public testing::TestWithParam<TManager> {};

TEST_P(MainWindowX11UnderManager, PlacesAndFrames)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MainWindowX11PlacementChild tests";
    ExpectChildTestsPassUnderWindowManager("MainWindowX11PlacementChild.*", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Managers, MainWindowX11UnderManager, testing::ValuesIn(Managers),
                         [](const testing::TestParamInfo<TManager> &Info) {
                             return ManagerName(Info.param).toStdString();
                         });

// Runs Seen with a widget's text each time it paints.
class TPaintWatch : public QObject {
public:
    TPaintWatch(QWidget *Widget, std::function<void()> Seen) : FSeen(std::move(Seen))
    {
        Widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            FSeen();
        return false;
    }

private:
    std::function<void()> FSeen;
};

// The threads there are now, but the painting pool's, which a run keeps and which expire on their own.
int ThreadsButThePool()
{
    int Count = 0;
    for (const QString &Task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Comm(QStringLiteral("/proc/self/task/%1/comm").arg(Task));
        Count += Comm.open(QIODevice::ReadOnly) && Comm.readAll().trimmed() != "Thread (pooled)";
    }
    return Count;
}

class MainWindowX11Child : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside MainWindowX11";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    void ShowExposed()
    {
        ShowAsAfterStart();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
        Main->miCompact->setChecked(false);
    }
    void SetRun(const char *Pause, const char *Time, const char *Threads)
    {
        Main->edStPause->setText(Pause);
        Main->edTime->setText(Time);
        Main->edThreads->setText(Threads);
    }
    void PressEnter() { QTest::keyClick(Main->edThreads, Qt::Key_Return); }
    // A run of that many threads that the user stops once every thread runs, however long the machine takes to
    // start them (a run's time counts from its start, and a slow machine would end it before).
    void RunAllThreads(int Threads)
    {
        QTimer Stopper;
        QObject::connect(&Stopper, &QTimer::timeout, [&] {
            if (Main->RunControl().ReleasedCount() == Threads && Main->CurState() == scsDoing) {
                Stopper.stop();
                QTest::keyClick(Main->edThreads, Qt::Key_Escape);
            }
        });
        Stopper.start(10);
        SetRun("0", "600", QByteArray::number(Threads));
        // The load at the idle level: at the stored raised one, thousands of burning threads on a machine of two
        // cores leave the X server, which every repaint of the count waits for, almost no time at all.
        Main->cbPriority->setCurrentIndex(0);
        Main->cbPriorClass->setCurrentIndex(0);
        PressEnter();
    }
    static void Screenshot(const QString &Name)
    {
        QGuiApplication::sync();
        QCoreApplication::processEvents();
        const QString Folder = QStringLiteral(VORPLEX_BUILD_DIR "/artifacts");
        QDir().mkpath(Folder);
        if (HaveProgram("import"))
            QProcess::execute("import", {"-window", "root", Folder + "/" + Name});
    }
};

// A status text too wide for its line keeps its start and its number; the whole text is the line's hint.
TEST_F(MainWindowX11Child, ALongStatusTextKeepsItsStartAndItsNumber)
{
    ShowExposed();
    const ScopedValue<QString> Long(MesTable[13].NewText,
                                    QStringLiteral("Threads that were fulfilled in this run of the program: %s"));
    RunAllThreads(1234);
    const QString Text = Main->lbState->text();
    EXPECT_TRUE(Text.startsWith("Threads that")) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(QChar(0x2026) + QStringLiteral("1,234"))) << Text.toStdString();
    EXPECT_EQ(Main->lbState->toolTip(), "Threads that were fulfilled in this run of the program: 1,234");
    Screenshot("status-long.png");
}

// A settings file that cannot be read says why at the start, with the start of the sentence.
TEST_F(MainWindowX11Child, AnUnreadableSettingsFileIsSaidFromTheStartOfItsText)
{
    const QString File = Store().FilePath();
    QDir().mkpath(QFileInfo(File).path());
    ASSERT_EQ(symlink(QFile::encodeName(File).constData(), QFile::encodeName(File).constData()), 0);
    Main = std::make_unique<TfmMain>();
    ShowExposed();
    const QString Text = Main->lbState->text();
    EXPECT_TRUE(Text.startsWith("settings.txt: Too")) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(" links")) << Text.toStdString();
    EXPECT_LE(Main->lbState->geometry().right(), Main->pbTime->geometry().right() + 8);
    Screenshot("status-unreadable-settings.png");
    QFile::remove(File);
}

// The stop counts a thread as left until it is gone from the process, and the window goes idle only then.
TEST_F(MainWindowX11Child, TheStopCountsThreadsUntilTheyAreGoneAndOnlyThenGoesIdle)
{
    ShowExposed();
    SetRun("0", "0", "1");
    PressEnter(); // the threads that a run starts on its way (the painting pool, the desktop's bus) are there now
    const int Before = ThreadsButThePool();
    int MostUnder = 0, AtIdle = -1;
    QStringList Counts;
    const TPaintWatch Watch(Main->lbState, [&] {
        const QString Text = Main->lbState->text();
        if (Text.startsWith("Threads left stop: ")) {
            Counts << Text;
            QString Digits;
            for (const QChar C : Text)
                if (C.isDigit())
                    Digits += C;
            MostUnder = std::max(MostUnder, ThreadsButThePool() - Before - Digits.toInt());
        } else if (Text.startsWith("Fulfilled threads") && AtIdle < 0) {
            AtIdle = ThreadsButThePool();
        }
    });
    RunAllThreads(2000);
    EXPECT_EQ(Main->lbState->text(), "Fulfilled threads: 2,000");
    EXPECT_EQ(Main->CurState(), scsNone);
    ASSERT_FALSE(Counts.isEmpty());
    EXPECT_EQ(Counts.last(), "Threads left stop: 0");
    EXPECT_LE(MostUnder, 0) << "the count said fewer threads than there were";
    EXPECT_LE(AtIdle, Before) << "idle while threads of the run were still in the process";
}

// The window as the run control's view, counting the runs that end.
class TRunCountingWindow : public TfmMain {
public:
    int Runs = 0;

protected:
    void RunPhase(TRunPhase Phase) override
    {
        Runs += Phase == rpEnded;
        TfmMain::RunPhase(Phase);
    }
};

// Counts the repeats of a held key that reach a window while it is idle.
class TIdleRepeats : public QObject {
public:
    TIdleRepeats(const TfmMain &Window, int Key) : FWindow(Window), FKey(Key) { qApp->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::KeyPress && Watched == FWindow.windowHandle()) {
            const auto *Key = static_cast<const QKeyEvent *>(Event);
            Count += Key->key() == FKey && Key->isAutoRepeat() && FWindow.CurState() == scsNone;
        }
        return false;
    }

private:
    const TfmMain &FWindow;
    int FKey;
};

// A key that the server holds down: xdotool sends a key to a window through the server's keyboard while the window
// has the focus and past it otherwise, so a release sent after a frame change took the focus away for a moment (as
// mutter does) leaves the key down, and the server repeats it until the next key. Enter held so is one run.
TEST_F(MainWindowX11Child, EnterHeldDownIsOneRunHoweverLongItRepeats)
{
    Main = std::make_unique<TRunCountingWindow>();
    ShowExposed();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    SetRun("0", "0", "1");
    const QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    const QString Window = QString::number(Main->winId());
    const TIdleRepeats Repeats(*Main, Qt::Key_Return);
    const TServerKeyDown Held(Env, "Return");
    ASSERT_TRUE(SendKeyToWindow(Env, Window, ksReturn, false, true));
    // However fast the machine, a repeat comes while the window is idle again after the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Repeats.Count >= 5; }, XServerMapMs));
    EXPECT_EQ(static_cast<TRunCountingWindow &>(*Main).Runs, 1);
}

// Runs Seen each time the window manager reports the frame of a window (_NET_FRAME_EXTENTS), before the window
// hears of it.
class TFrameReportWatch : public QAbstractNativeEventFilter {
public:
    TFrameReportWatch(WId Window, std::function<void()> Seen) : FWindow(xcb_window_t(Window)), FSeen(std::move(Seen))
    {
        xcb_connection_t *Connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const char Name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *Atom =
            xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, false, sizeof Name - 1, Name), nullptr);
        FAtom = Atom ? Atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(Atom);
        qApp->installNativeEventFilter(this);
    }
    ~TFrameReportWatch() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &Type, void *Message, qintptr *) override
    {
        const auto *Event = static_cast<const xcb_property_notify_event_t *>(Message);
        if (Type == "xcb_generic_event_t" && (Event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            Event->window == FWindow && Event->atom == FAtom && Event->state == XCB_PROPERTY_NEW_VALUE)
            FSeen();
        return false;
    }

private:
    xcb_window_t FWindow;
    xcb_atom_t FAtom = XCB_ATOM_NONE;
    std::function<void()> FSeen;
};

class MainWindowX11PlacementChild : public MainWindowX11Child {
protected:
    const QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    QString Window;
    QRect Normal; // the normal window with its frame, as the server shows it

    // The window in the bottom-right quarter of 1024 x 768, compact mode on, once the manager framed it.
    void ShowFramed()
    {
        ShowExposed();
        Main->miCompact->setChecked(true);
        Window = QString::number(Main->winId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !ServerDecorations(Env, Window).isEmpty() && ServerFrame() != ServerClient(); },
            XServerMapMs));
        // Moved once framed: where a manager places a new window is its own choice.
        Main->move(500, 400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ServerFrame().topLeft() == QPoint(500, 400); }, XServerMapMs));
        Normal = ServerFrame();
    }
    QRect ServerFrame() const { return ServerFrameGeometry(Env, Window); }
    // The frame and the client area as the server shows them, for a failure's message.
    std::string Shown() const
    {
        const auto Text = [](const QRect &R) {
            return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height()).toStdString();
        };
        return "frame " + Text(ServerFrame()) + ", client " + Text(ServerClient()) + ", normal frame " + Text(Normal);
    }
    QRect ServerClient() const { return ServerClientGeometry(Env, Window); }
    bool Shrunk() const { return Main->CurState() == scsWaitStart && !Main->CompactState().isInCompactUncompact; }
};

// A start that comes as the window manager reports the frame it gave back (a key pressed just then, or held): the
// window is where the program put it, though the manager may not have shown that yet. The panel keeps the corner of
// the frame and the window grows back to its frame, cycle after cycle.
TEST_F(MainWindowX11PlacementChild, AStartAsTheFrameComesBackFindsTheWindowWhereItIs)
{
    ShowFramed();
    SetRun("100", "1", "1");
    bool StartAtReport = false;
    // The report of the frame given back, not the ones some managers send for the frameless panel.
    const TFrameReportWatch Watch(Main->winId(), [&] {
        if (Main->CompactState().compactFrameAwaited && std::exchange(StartAtReport, false))
            QTimer::singleShot(0, [&] { PressEnter(); });
    });
    for (int Cycle = 0; Cycle < 3; ++Cycle) {
        SCOPED_TRACE(Cycle);
        PressEnter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shrunk(); }, XServerMapMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsPanelOf(ServerFrame(), Normal); }, XServerMapMs)) << Shown();
        StartAtReport = true;
        QTest::keyClick(Main->edThreads, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !StartAtReport && Shrunk(); }, XServerMapMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsPanelOf(ServerFrame(), Normal); }, XServerMapMs)) << Shown();
        QTest::keyClick(Main->edThreads, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ServerFrame() == Normal && !Main->CompactState().compactFrameAwaited; }, XServerMapMs))
            << Shown();
    }
}

// The start pause draws its pie only when it has grown by a step that shows, not at every tick of the pause.
TEST_F(MainWindowX11Child, ThePausePieIsDrawnOnlyWhenItGrowsVisibly)
{
    ShowExposed();
    SetRun("3", "0", "1");
    int Paints = 0;
    bool Shot = false;
    const TPaintWatch Watch(Main->pnDiag, [&] { Paints += Main->CurState() == scsWaitStart; });
    QTimer Shooter;
    QObject::connect(&Shooter, &QTimer::timeout, [&] {
        if (!Shot && Paints >= 25) {
            Shot = true;
            Screenshot("pause-pie.png");
        }
    });
    Shooter.start(10);
    PressEnter();
    ASSERT_EQ(Main->CurState(), scsWaitStart);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->CurState() != scsWaitStart; }, 30000));
    // A pie 17 pixels across shows about 50 steps; a tick comes every 15 ms, 200 in the pause.
    EXPECT_LE(Paints, 60);
    EXPECT_GE(Paints, 20) << "the pie grows while the pause goes on";
}

// A settings file made read-only is left alone; the first save that it refuses says so, in the status line while
// the window runs and in a message at the close when nothing said it before.
TEST_F(MainWindowX11Child, ASaveThatFailsIsSaidOnceWhereTheUserSeesIt)
{
    ShowExposed();
    StoreInt("Time", 9);
    const QByteArray File = QFile::encodeName(Store().FilePath());
    ASSERT_EQ(chmod(File.constData(), 0444), 0);
    Main->miAutoPin->trigger();
    EXPECT_EQ(Main->lbState->text(), GetMes(96));
    Screenshot("save-error.png");
    Main->miAutoPin->trigger();
    Main.reset(); // nothing more is said

    Main = std::make_unique<TfmMain>();
    ShowExposed();
    const TMessageReader Reader([](QMessageBox *Box) {
        if (QTest::qWaitForWindowExposed(Box))
            Screenshot("save-error-at-close.png");
    });
    Main->close();
    EXPECT_EQ(Reader.Messages, QStringList{GetMes(96) + "\n" + Store().FilePath()});
    ASSERT_EQ(chmod(File.constData(), 0600), 0);
    EXPECT_EQ(Stored("Time")->Number, 9);
}

} // namespace
