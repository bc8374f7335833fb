// The window at the per-user thread limit: its painting must not wait for a thread that cannot be made.
// Qt's raster painting hands parts of its work to the global thread pool; once the pool's idle threads have
// expired, a paint while every thread slot is taken would wait forever.
#include "ChildTests.h"
#include "Graphics.h"
#include "ThreadLimit.h"
#include "VorplexMain.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

// The global pool's threads that exist now.
int PoolThreadCount()
{
    int Count = 0;
    for (const QString &Task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Comm(QStringLiteral("/proc/self/task/%1/comm").arg(Task));
        if (Comm.open(QIODevice::ReadOnly) && Comm.readAll().trimmed() == "Thread (pooled)")
            ++Count;
    }
    return Count;
}

bool WaitForIdlePool()
{
    const QDeadlineTimer Limit(20000);
    while (PoolThreadCount() > 0 && !Limit.hasExpired())
        QThread::msleep(2);
    return PoolThreadCount() == 0;
}

} // namespace

// The child runs as its own unprivileged user, so its settings folder is given by the parent, open to all.
TEST(MainWindowAtTheThreadLimit, ShowsTheRefusalAndReapsEveryThreadEveryTime)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the MainWindowAtTheThreadLimitChild tests";
    QTemporaryDir Config;
    ASSERT_TRUE(Config.isValid());
    ASSERT_EQ(chmod(QFile::encodeName(Config.path()).constData(), 0777), 0);
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    Env.insert("XDG_CONFIG_HOME", Config.path());
    ExpectChildTestsPass(RunChildTests("MainWindowAtTheThreadLimitChild.*", Env));
}

TEST(MainWindowAtTheThreadLimitChild, TenRunsOfTooManyThreads)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside MainWindowAtTheThreadLimit";
    alarm(90); // a freeze ends the child, and the parent sees it
    // Idle pool threads expire at once, as they do 30 s after the last paint.
    QThreadPool::globalInstance()->setExpiryTimeout(5);
    RegisterFormFont();
    TfmMain Main;
    Main.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Main.edStPause->setText("0");
    Main.edTime->setText("60");
    Main.edThreads->setText("100000");
    Main.miCompact->setChecked(false);
    ASSERT_TRUE(WaitForIdlePool());
    // Room for the painting pool's threads and a few load threads more.
    const std::string Skip = LowerThreadLimit(QThreadPool::globalInstance()->maxThreadCount() + 16);
    ASSERT_EQ(Skip, "");

    // The message box of the refusal is read and closed as soon as it shows, and what the window shows behind it
    // is noted: the run is over by then, and the window idle.
    QStringList Messages;
    struct TBehindTheBox {
        bool Idle, Compact, BusyColour;
        QString Button, Title;
    };
    std::vector<TBehindTheBox> Behind;
    QTimer Closer;
    QObject::connect(&Closer, &QTimer::timeout, [&] {
        if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Messages << Box->text();
            const QColor Colour = Main.centralWidget()->palette().color(QPalette::Window);
            Behind.push_back({Main.CurState() == scsNone, Main.IsCompact(),
                              Colour != ColorToQColor(ColorToRGB(clBtnFace)), Main.bDo->text(), Main.windowTitle()});
            Box->close();
        }
    });
    Closer.start(20);
    for (int Run = 0; Run < 10; ++Run) {
        // Every other run starts with the pool's threads gone, the others right after a paint; every other pair
        // runs in compact mode.
        const bool Compact = Run % 4 >= 2;
        SCOPED_TRACE("run " + std::to_string(Run) + (Compact ? ", compact" : ""));
        if (Run % 2 == 0) {
            ASSERT_TRUE(WaitForIdlePool());
        }
        Main.miCompact->setChecked(Compact);
        const int TasksBefore = TaskCount() - PoolThreadCount();
        Messages.clear();
        Behind.clear();
        QTest::keyClick(Main.edThreads, Qt::Key_Return);
        // A compact run starts once the window has shrunk, and the window grows back behind the box.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !Messages.isEmpty() && !Main.RunControl().InRun() && !Main.CompactState().isInCompactUncompact;
            },
            60000));
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith("Too many threads! Created: ")) << Messages[0].toStdString();
        EXPECT_EQ(Main.lbState->text(), Messages[0]);
        EXPECT_EQ(Main.CurState(), scsNone);
        EXPECT_FALSE(Main.IsCompact());
        ASSERT_EQ(Behind.size(), 1u);
        EXPECT_TRUE(Behind[0].Idle);
        EXPECT_FALSE(Behind[0].Compact) << "the compact panel stayed behind the box";
        EXPECT_FALSE(Behind[0].BusyColour);
        EXPECT_EQ(Behind[0].Button.toStdString(), "Run CPU Stressing!");
        EXPECT_EQ(Behind[0].Title.toStdString(), "Vorplex - Emulator of CPU load");
        EXPECT_TRUE(WaitForTaskCount(TasksBefore)) << TaskCount() - TasksBefore << " threads left";
    }
}
