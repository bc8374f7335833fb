// Dropping a file on a ribbon as a user does, on a real X server: a parent test starts Xvfb and openbox and runs
// the RibbonDropX11Child tests in a child process there, which drag with the real pointer (xdotool) from a window
// that offers a file of a temporary folder, and click the button the drop made.
#include "HostButtonPresets.h"
#include "ChildTests.h"
#include "RibDropTestSupport.h"

#include "zorBar_Drop.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QDragMoveEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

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

// The pointer's input in steps, sent by xdotool from a timer, which also fires inside a drag loop: each step waits
// until its condition holds (the one before has been taken), never for a time.
class TPointerScript : public QObject {
public:
    struct TStep {
        std::function<bool()> Ready; // empty: at once
        QStringList Input;
    };
    explicit TPointerScript(QList<TStep> Steps) : FSteps(std::move(Steps))
    {
        FTimer.callOnTimeout(this, [this] { Tick(); });
        FTimer.start(10);
    }
    bool IsDone() const { return FNext >= FSteps.size(); }

private:
    void Tick()
    {
        if (IsDone() || (FSteps[FNext].Ready && !FSteps[FNext].Ready()))
            return;
        QProcess::execute("xdotool", FSteps[FNext++].Input);
    }
    QList<TStep> FSteps;
    qsizetype FNext = 0;
    QTimer FTimer;
};

// What a ribbon's window is told of a drag over it: that one entered, and where it moved to (window coordinates).
class TDragSeen : public QObject {
public:
    explicit TDragSeen(QWidget *W) { W->installEventFilter(this); }
    bool Entered = false;
    QList<std::pair<QPoint, Qt::KeyboardModifiers>> Moves;
    bool MovedTo(QPoint At, Qt::KeyboardModifiers Keys = {}) const { return Moves.contains({At, Keys}); }

protected:
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (E->type() == QEvent::DragEnter)
            Entered = true;
        if (E->type() == QEvent::DragEnter || E->type() == QEvent::DragMove) {
            const auto *M = static_cast<QDragMoveEvent *>(E);
            Moves.append({M->position().toPoint(), M->modifiers()});
        }
        return false;
    }
};

QStringList MoveTo(QPoint P) { return {"mousemove", Num(P.x()), Num(P.y())}; }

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent, XServerMapMs));
    R.ShowTwo();

    TFileSource Source(File);
    Source.setGeometry(40, 240, 200, 100);
    Source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Source, XServerMapMs));

    // Press on the source, go over the ribbon and release there once the ribbon has seen the drag at that point.
    const QPoint Free = R.Rib->mapToGlobal(QPoint(300, 30));
    const TDragSeen Seen(R.Rib);
    const TPointerScript Script({{{},
                                  MoveTo(Source.mapToGlobal(QPoint(50, 50))) << "mousedown"
                                                                             << "1"},
                                 {[&] { return Source.Dragging; }, MoveTo(Free - QPoint(0, 10))},
                                 {[&] { return Seen.Entered; }, MoveTo(Free)},
                                 {[&] { return Seen.MovedTo(QPoint(300, 30)); }, {"mouseup", "1"}}});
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
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&R->Parent, XServerMapMs));
            R->ShowTwo();
        }
        // As a press on "a" leaves it: selected, and the press point noted.
        From.DHost.CreateResizer_MouseInControlDirectly(From.Tool("a"), true, true);
        RibMouse().PressPoint = {20, 20};
        const QPoint Start = From.Rib->mapToGlobal(QPoint(20, 20));
        const QPoint Drop = To.Rib->mapToGlobal(QPoint(300, 30));
        // Each step once the one before has been taken: the drag runs, the other ribbon sees it enter and move.
        const TDragSeen Seen(To.Rib);
        const auto InDrag = [&From] { return ToolDrag().DragSourceRibbon == From.Rib; };
        QList<TPointerScript::TStep> Steps{{{},
                                            MoveTo(Start) << "mousedown"
                                                          << "1"},
                                           {InDrag, MoveTo(Drop - QPoint(0, 10))},
                                           {[&] { return Seen.Entered; }, MoveTo(Drop)}};
        QPoint Last(300, 30);
        if (WithCtrl) {
            Steps.append({[&] { return Seen.MovedTo(QPoint(300, 30)); }, {"keydown", "ctrl"}});
            Steps.append({{}, MoveTo(Drop + QPoint(2, 0))});
            Last = QPoint(302, 30);
        }
        const Qt::KeyboardModifiers Keys = WithCtrl ? Qt::ControlModifier : Qt::NoModifier;
        Steps.append({[&Seen, Last, Keys] { return Seen.MovedTo(Last, Keys); }, {"mouseup", "1"}});
        if (WithCtrl)
            Steps.append({{}, {"keyup", "ctrl"}});
        const TPointerScript Script(Steps);
        // The drag starts once the button is down, as the ribbon's own start would after the first 6 px.
        ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }, 10000));
        From.Rib->StartToolDrag();
        ASSERT_EQ(To.L->Count(), 3) << "the drop inserted nothing";
        EXPECT_EQ(To.L->GetItem(2)->D.Width, 40);
        EXPECT_NE(To.L->GetItem(2)->D.UniqId, QByteArray("a"));
        EXPECT_EQ(From.DHost.Deleted, WithCtrl ? QList<QByteArray>{} : QList<QByteArray>{"a"});
        EXPECT_EQ(From.L->Count(), WithCtrl ? 2 : 1);
        EXPECT_EQ(From.DHost.FirstParentReshows, 0);
        ASSERT_TRUE(QTest::qWaitFor([&Script] { return Script.IsDone(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([] { return !(QGuiApplication::mouseButtons() & Qt::LeftButton); }, 10000));
    }
}

} // namespace
