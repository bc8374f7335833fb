// The main window on a real X server with a window manager, as a user sees it: a parent test starts Xvfb and
// openbox and runs the MainWindowX11Child tests in a child process there. Screenshots go to artifacts/ of the
// build folder.
#include "ChildTests.h"
#include "MainWindowFixture.h"
#include "MessageReader.h"
#include "ScopedOverride.h"
#include "ServerWindow.h"
#include "ThreadLimit.h"
#include "VorplexLngs.h"
#include "VorplexChart.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The window manager's process, for the child tests that stop it.
constexpr const char *WindowManagerVariable = "VORPLEX_WINDOW_MANAGER";

TEST(MainWindowX11, AsTheUserSeesIt)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MainWindowX11Child tests";
    if (!HaveProgram("Xvfb") || !HaveProgram("openbox") || !HaveProgram("xprop") || !HaveProgram("xwininfo") ||
        !HaveProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb, openbox, xprop, xwininfo and xdotool";
    XvfbServer Server;
    ASSERT_FALSE(Server.Display().isEmpty()) << "Xvfb did not start";
    const QProcessEnvironment Env = Server.Environment();
    QProcess Wm;
    Wm.setProcessEnvironment(Env);
    const QString failure = StartWindowManager(Wm, Server);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QProcessEnvironment ChildEnv = Env;
    ChildEnv.insert(WindowManagerVariable, QString::number(Wm.processId()));
    ExpectChildTestsPass(RunChildTests("MainWindowX11Child.*", ChildEnv));
    StopWindowManager(Wm);
}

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

// A window manager that frames the window only after the program placed it may keep the client area where it was
// and move the frame (openbox does when it is slower than the program): once the manager reports the frame, the
// window goes back to its place.
TEST_F(MainWindowX11Child, TheWindowGoesBackToItsPlaceWhenTheManagerFramesItLate)
{
    const QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    const qint64 Manager = Env.value(WindowManagerVariable).toLongLong();
    ASSERT_GT(Manager, 0);
    ShowExposed();
    Main->miCompact->setChecked(true);
    const QString Window = QString::number(Main->winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ServerFrameGeometry(Env, Window).isEmpty(); }, XServerMapMs));
    const QRect Normal = ServerFrameGeometry(Env, Window), Client = ServerClientGeometry(Env, Window);
    const QPoint Moved = Normal.topLeft() - (Client.topLeft() - Normal.topLeft());
    for (int Cycle = 0; Cycle < 3; ++Cycle) {
        SCOPED_TRACE(Cycle);
        SetRun("100", "1", "1");
        PressEnter();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Main->CompactState().isInCompactUncompact; }, XServerMapMs));
        {
            const TStoppedProcess Stopped(Manager);
            QTest::keyClick(Main->edThreads, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Main->CompactState().isInCompactUncompact; }, XServerMapMs));
            // Queued behind the program's requests: where the late framing leaves the frame.
            RunXTool(Env, "xdotool", {"windowmove", Window, QString::number(Moved.x()), QString::number(Moved.y())});
        }
        // The manager has taken everything when the frame is there; only then does the program hear the report.
        QDeadlineTimer Limit(XServerMapMs);
        while (ServerFrameGeometry(Env, Window).topLeft() != Moved && !Limit.hasExpired())
            QThread::msleep(5);
        ASSERT_EQ(ServerFrameGeometry(Env, Window).topLeft(), Moved);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ServerFrameGeometry(Env, Window) == Normal; }, XServerMapMs))
            << "the frame stayed at " << ServerFrameGeometry(Env, Window).x() << ","
            << ServerFrameGeometry(Env, Window).y();
        // The next cycle starts where the program knows its window to be.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const TfmMain::TWindowBounds B = Main->WindowBounds();
                return QRect(B.Left, B.Top, B.Width, B.Height) == Normal;
            },
            XServerMapMs));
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
