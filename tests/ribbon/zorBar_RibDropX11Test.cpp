// Dropping a file on a ribbon as a user does, on a real X server: a parent test starts Xvfb and openbox and runs
// the RibbonDropX11Child tests in a child process there, which drag with the real pointer (xdotool) from a window
// that offers a file of a temporary folder, and click the button the drop made.
#include "../controls/HostButtonPresets.h"
#include "ChildTests.h"
#include "RibDropTestSupport.h"

#include "zorBar_Drop.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(RibbonDropX11Session, FileDroppedFromAnotherWindow)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the RibbonDropX11Child tests";
    ExpectChildTestsPassUnderWindowManager("RibbonDropX11Child.*");
}

// A window that starts dragging a file when it is pressed, as a file manager does.
class TFileSource : public QWidget {
public:
    explicit TFileSource(const QString &File) : FFile(File) {}
    Qt::DropAction Done = Qt::IgnoreAction;
    bool Dragging = false;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *Data = new QMimeData;
        Data->setUrls({QUrl::fromLocalFile(FFile)});
        auto *Drag = new QDrag(this);
        Drag->setMimeData(Data);
        Dragging = true;
        Done = Drag->exec(Qt::CopyAction | Qt::LinkAction);
        Dragging = false;
    }

private:
    QString FFile;
};

QString Num(Integer V) { return QString::number(V); }

// The pointer's path: press on the source, move off it in steps, go over the ribbon and release there. xdotool
// takes the steps in order; the short pauses let the drag loop see each position.
void DragWithThePointer(QPoint From, QPoint To)
{
    QProcess::startDetached("xdotool", {"mousemove",
                                        Num(From.x()),
                                        Num(From.y()),
                                        "mousedown",
                                        "1",
                                        "sleep",
                                        "0.2",
                                        "mousemove",
                                        Num(From.x() + 15),
                                        Num(From.y() + 15),
                                        "sleep",
                                        "0.2",
                                        "mousemove",
                                        Num(To.x()),
                                        Num(To.y() - 10),
                                        "sleep",
                                        "0.3",
                                        "mousemove",
                                        Num(To.x()),
                                        Num(To.y()),
                                        "sleep",
                                        "0.3",
                                        "mouseup",
                                        "1"});
}

void ClickAt(QPoint Global)
{
    QProcess P;
    P.start("xdotool", {"mousemove", Num(Global.x()), Num(Global.y()), "click", "1"});
    P.waitForFinished(20000);
}

TEST(RibbonDropX11Child, FileBecomesAButtonThatRunsItAsAName)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside RibbonDropX11Session";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const THostButtonPresets Presets;
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString File = Dir.filePath(QStringLiteral("a;rm -rf x $(y).txt"));
    const QString Victim = Dir.filePath(QStringLiteral("x"));
    for (const QString &Name : {File, Victim}) {
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("text\n");
    }

    TDropRibbon R;
    R.DHost.OnCommand = [](TTool *T) { RunToolCommand(T); };
    R.Parent.setGeometry(40, 40, 400, 80);
    R.Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent));
    R.ShowTwo();

    TFileSource Source(File);
    Source.setGeometry(40, 240, 200, 100);
    Source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Source));

    const QPoint Free = R.Rib->mapToGlobal(QPoint(300, 30));
    DragWithThePointer(Source.mapToGlobal(QPoint(50, 50)), Free);
    ASSERT_TRUE(QTest::qWaitFor([&] { return R.L->Count() == 3; }, 20000)) << "the drop made no button";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Source.Dragging; }, 10000));
    EXPECT_EQ(Source.Done, Qt::CopyAction);

    TTool *New = R.L->GetItem(2);
    EXPECT_EQ(New->GetHintW(true), File);
    EXPECT_FALSE(New->IcoMems.isEmpty()) << "the button has the file's icon";
    EXPECT_EQ(New->D.WorkPathW, Dir.path() + u'/');
    // The refresh after the drop builds the new button's control; a click asks the host to run it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            New = R.L->GetItem(2);
            return New->D.Control && New->D.Control->isVisible();
        },
        10000));
    const QPoint Centre = New->D.Control->mapToGlobal(New->D.Control->rect().center());
    ClickAt(Centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !R.DHost.Runs.isEmpty(); }, 10000)) << "the click ran nothing";
    EXPECT_EQ(R.DHost.Runs.first(), QStringList{File});
    EXPECT_EQ(R.DHost.RunFolders.first(), Dir.path() + u'/');
    EXPECT_TRUE(QFileInfo::exists(Victim));
    EXPECT_TRUE(QFileInfo::exists(File));
}

} // namespace

namespace {

// Two host windows, each with a ribbon: a tool dragged with the real pointer from one to the other moves, or with
// Ctrl held is copied.
TEST(RibbonDropX11Child, ToolDraggedToAnotherWindowMovesOrCopies)
{
    if (!IsChildRun())
        GTEST_SKIP() << "runs inside RibbonDropX11Session";
    for (const bool WithCtrl : {false, true}) {
        SCOPED_TRACE(WithCtrl ? "with Ctrl" : "no key");
        TDropRibbon From, To;
        From.Parent.setGeometry(40, 40, 400, 80);
        To.Parent.setGeometry(40, 300, 400, 80);
        for (TDropRibbon *R : {&From, &To}) {
            R->Parent.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&R->Parent));
            R->ShowTwo();
        }
        // As a press on "a" leaves it: selected, and the press point noted.
        From.DHost.CreateResizer_MouseInControlDirectly(From.Tool("a"), true, true);
        PressPoint = {20, 20};
        const QPoint Start = From.Rib->mapToGlobal(QPoint(20, 20));
        const QPoint Drop = To.Rib->mapToGlobal(QPoint(300, 30));
        QStringList Steps{"mousemove", Num(Start.x()), Num(Start.y()), "mousedown",         "1",
                          "sleep",     "0.3",          "mousemove",    Num(Start.x() + 10), Num(Start.y() + 10),
                          "sleep",     "0.2",          "mousemove",    Num(Drop.x()),       Num(Drop.y() - 10),
                          "sleep",     "0.3",          "mousemove",    Num(Drop.x()),       Num(Drop.y())};
        if (WithCtrl)
            Steps << "keydown"
                  << "ctrl"
                  << "sleep"
                  << "0.1"
                  << "mousemove" << Num(Drop.x() + 2) << Num(Drop.y());
        Steps << "sleep"
              << "0.3"
              << "mouseup"
              << "1";
        if (WithCtrl)
            Steps << "keyup"
                  << "ctrl";
        QProcess::startDetached("xdotool", Steps);
        // The drag starts once the button is down, as the ribbon's own start would after the first 6 px.
        ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, 10000));
        From.Rib->StartToolDrag();
        ASSERT_EQ(To.L->Count(), 3) << "the drop inserted nothing";
        EXPECT_EQ(To.L->GetItem(2)->D.Width, 40);
        EXPECT_NE(To.L->GetItem(2)->D.UniqId, QByteArray("a"));
        EXPECT_EQ(From.DHost.Deleted, WithCtrl ? QList<QByteArray>{} : QList<QByteArray>{"a"});
        EXPECT_EQ(From.L->Count(), WithCtrl ? 2 : 1);
        EXPECT_EQ(From.DHost.FirstParentReshows, 0);
        ASSERT_TRUE(QTest::qWaitFor([] { return !(QGuiApplication::mouseButtons() & Qt::LeftButton); }, 10000));
    }
}

} // namespace
