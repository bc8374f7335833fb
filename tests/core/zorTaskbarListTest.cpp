/*
 * Runs a private dbus-daemon for each test and connects two named connections to it: a listener
 * that records every com.canonical.Unity.LauncherEntry Update signal, and a sender handed to
 * CreateTaskbarList. The tests then call TaskbarSetProgress and TaskbarClearProgress and check
 * each captured signal's type, signature, application id and property types. SetUp must finish the
 * match-rule round trip and set the desktop file name before any progress call. TearDown restores
 * the name and closes both connections before it stops the daemon.
 */
#include "zorTaskbarList.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Collects Update signals in arrival order, and the tests index Updates against the order of their
// own calls.
class LauncherEntryCatcher : public QObject {
    Q_OBJECT
public:
    QList<QDBusMessage> Updates;
public slots:
    void Caught(const QDBusMessage &message) { Updates.append(message); }
};

// A private session bus with one connection that sends the progress and one that listens for it.
class TaskbarProgressTest : public testing::Test {
protected:
    void SetUp() override
    {
        // --print-address=1 writes the bus address and a newline to standard output, so the loop
        // below reads until that newline appears or a read times out.
        FDaemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(FDaemon.waitForStarted(10000)) << "dbus-daemon is needed";
        QByteArray address;
        while (!address.contains('\n') && FDaemon.waitForReadyRead(10000))
            address += FDaemon.readAllStandardOutput();
        ASSERT_FALSE(address.trimmed().isEmpty());
        // Each connection gets its own name because QDBusConnection hands back the existing
        // connection for a name already in use, and TearDown and the last test look them up by
        // these names.
        QDBusConnection listener =
            QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), "taskbar-listener");
        QDBusConnection sender = QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), "taskbar-sender");
        ASSERT_TRUE(listener.isConnected() && sender.isConnected());
        // The empty service and path match an Update signal from any sender and object, and the
        // string slot signature must match Caught for the connect to succeed.
        ASSERT_TRUE(listener.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &FCatcher,
                                     SLOT(Caught(QDBusMessage))));
        // A round trip after the match rule, so the bus applies it before anything is sent.
        listener.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "GetId"));
        FSavedDesktopFileName = QGuiApplication::desktopFileName();
        QGuiApplication::setDesktopFileName("vorplex");
        CreateTaskbarList(sender);
    }

    void TearDown() override
    {
        QGuiApplication::setDesktopFileName(FSavedDesktopFileName);
        QDBusConnection::disconnectFromBus("taskbar-listener");
        QDBusConnection::disconnectFromBus("taskbar-sender");
        FDaemon.terminate();
        FDaemon.waitForFinished(10000);
    }

    // Waits for the signals to arrive; the limit only keeps a lost signal from hanging the test.
    bool WaitForUpdates(qsizetype count)
    {
        const QDeadlineTimer limit(20000);
        while (FCatcher.Updates.size() < count && !limit.hasExpired()) {
            // Incoming D-Bus signals reach Caught only through the event loop, so waiting without
            // processEvents would never see them.
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return FCatcher.Updates.size() >= count;
    }

    struct Update {
        double Progress = -1;
        bool Visible = false;
    };
    // Checks the message's exact shape and types and returns what it carries.
    static Update Decode(const QDBusMessage &message)
    {
        EXPECT_EQ(message.type(), QDBusMessage::SignalMessage);
        EXPECT_EQ(message.interface(), "com.canonical.Unity.LauncherEntry");
        EXPECT_EQ(message.member(), "Update");
        EXPECT_EQ(message.signature(), "sa{sv}");
        Update update;
        // On a wrong argument count the comma expression records the failure and still returns the
        // default update (progress -1, hidden), so the caller's comparisons fail too instead of
        // reading absent arguments.
        if (message.arguments().size() != 2)
            return ADD_FAILURE() << "arguments: " << message.arguments().size(), update;
        EXPECT_EQ(message.arguments().at(0).toString(), "application://vorplex.desktop");
        // The a{sv} argument arrives as a QDBusArgument, which qdbus_cast unpacks into a map.
        const QVariantMap properties = qdbus_cast<QVariantMap>(message.arguments().at(1));
        EXPECT_EQ(properties.size(), 2);
        const QVariant progress = properties.value("progress");
        const QVariant visible = properties.value("progress-visible");
        // A progress of 0 must go out as a double, not an integer, or this check fails even though
        // the value matches.
        EXPECT_EQ(progress.metaType(), QMetaType::fromType<double>());
        EXPECT_EQ(visible.metaType(), QMetaType::fromType<bool>());
        update.Progress = progress.toDouble();
        update.Visible = visible.toBool();
        return update;
    }

    LauncherEntryCatcher FCatcher;

private:
    QProcess FDaemon;
    QString FSavedDesktopFileName;
};

TEST_F(TaskbarProgressTest, ProgressGoesOutAsAFractionWithExactTypes)
{
    struct Case {
        Integer Completed, Total;
        double Progress;
        bool Visible;
    };
    // Progress is Completed/Total clamped to 0..1: 1/3 gives 0.333…, 150/100 gives 1.0 and -5/100
    // gives 0.0. A total of 0 or below hides the bar with progress 0.
    const Case cases[] = {
        {0, 100, 0.0, true},   {25, 100, 0.25, true},
        {1, 3, 1.0 / 3, true}, {100, 100, 1.0, true},
        {150, 100, 1.0, true}, // beyond the end shows a full bar
        {-5, 100, 0.0, true},  {2000000000, INT32_MAX, 2000000000.0 / INT32_MAX, true},
        {5, 0, 0.0, false}, // no total: the bar goes away instead of a division by zero
        {5, -3, 0.0, false},
    };
    // All calls are made before waiting, so the check also covers the order in which the signals
    // go out.
    for (const Case &c : cases)
        TaskbarSetProgress(0, c.Completed, c.Total);
    ASSERT_TRUE(WaitForUpdates(std::size(cases)));
    // An exact count, so an extra signal from any call also fails the test.
    ASSERT_EQ(FCatcher.Updates.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Update update = Decode(FCatcher.Updates[i]);
        EXPECT_DOUBLE_EQ(update.Progress, cases[i].Progress) << cases[i].Completed << "/" << cases[i].Total;
        EXPECT_EQ(update.Visible, cases[i].Visible) << cases[i].Completed << "/" << cases[i].Total;
    }
}

TEST_F(TaskbarProgressTest, ClearingHidesTheBarEvenWhenNoneIsShown)
{
    TaskbarClearProgress(0);
    TaskbarSetProgress(0, 1, 2);
    TaskbarClearProgress(0);
    ASSERT_TRUE(WaitForUpdates(3));
    const bool visible[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        const Update update = Decode(FCatcher.Updates[i]);
        EXPECT_EQ(update.Visible, visible[i]) << i;
        // 1/2 shows as 0.5 while visible, and each hidden update carries 0.
        EXPECT_DOUBLE_EQ(update.Progress, visible[i] ? 0.5 : 0.0) << i;
    }
}

// Without a bus or a desktop file name nothing goes out and nothing fails; the first signal to arrive
// afterwards is the one sent once both are back.
TEST_F(TaskbarProgressTest, SilentWithoutABusOrADesktopFileName)
{
    // With an empty desktop file name this call must send nothing, which the count of exactly one
    // below shows.
    QGuiApplication::setDesktopFileName(QString());
    TaskbarSetProgress(0, 1, 2);
    QGuiApplication::setDesktopFileName("vorplex");

    // A bus path that does not exist gives an unconnected connection, and sending through it must
    // neither fail nor deliver anything.
    CreateTaskbarList(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "taskbar-nobus"));
    TaskbarSetProgress(0, 1, 4);
    TaskbarClearProgress(0);
    QDBusConnection::disconnectFromBus("taskbar-nobus");

    // Looks up the fixture's existing sender connection by its name and hands it back.
    CreateTaskbarList(QDBusConnection(QStringLiteral("taskbar-sender")));
    TaskbarSetProgress(0, 3, 4);
    ASSERT_TRUE(WaitForUpdates(1));
    // One more pass through the event loop lets any late signal from the earlier calls arrive
    // before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(FCatcher.Updates.size(), 1);
    EXPECT_DOUBLE_EQ(Decode(FCatcher.Updates[0]).Progress, 0.75);
}

} // namespace

#include "zorTaskbarListTest.moc"
