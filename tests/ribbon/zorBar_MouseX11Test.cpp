// Selecting and resizing tools as a user does it on a real X server with a window manager: a parent test starts
// Xvfb and openbox and runs the RibbonMouseX11Child tests in a child process there, which drive the ribbon with
// real pointer presses, moves and key presses (xdotool). A screenshot of the ribbon goes to build/artifacts.
#include "HostButtonPresets.h"
#include "ChildTests.h"
#include "MouseTestSupport.h"
#include "SeenInput.h"
#include "zorSelector.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(RibbonMouseX11Session, SelectingAndResizingWithTheMouse)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the RibbonMouseX11Child tests";
    ExpectChildTestsPassUnderWindowManager("RibbonMouseX11Child.*");
}

// Four buttons on a ribbon of one to four sub-lines in a window of its own.
class RibbonMouseX11Child : public testing::Test {
protected:
    THostButtonPresets Presets; // the host's button look, so the screenshot shows the tools
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside RibbonMouseX11Session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        R.Parent.setGeometry(60, 60, 420, 160);
        ASSERT_TRUE(R.ShowActive("Tool=0,Button,a\r\nCaption=Alpha\r\nWidth=48\r\nSubLineTop=1\r\nSubLineCount=2\r\n"
                                 "Tool=0,Button,b\r\nCaption=Beta\r\nTool=0,Button,c\r\nCaption=Gamma\r\n"
                                 "Tool=0,Button,d\r\nCaption=Delta\r\n"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&R.Parent, XServerMapMs));
    }
    void TearDown() override
    {
        Xdotool({"keyup", "ctrl", "mouseup", "1"});
        ResetMouseState();
    }

    static void Xdotool(const QStringList &Args)
    {
        QProcess P;
        P.start("xdotool", Args);
        P.waitForFinished(20000);
    }
    static QStringList To(QPoint P) { return {"mousemove", QString::number(P.x()), QString::number(P.y())}; }
    static bool WaitFor(const std::function<bool()> &Done) { return QTest::qWaitFor(Done, 10000); }
    // Presses at From, moves to To in a few steps, releases there: each step waits until the application has taken
    // the one before.
    void Drag(QPoint From, QPoint To)
    {
        TSeenInput Input;
        Xdotool(RibbonMouseX11Child::To(From) + QStringList{"mousedown", "1"});
        ASSERT_TRUE(WaitFor([&] { return Input.Has(QEvent::MouseButtonPress, From); }));
        for (int I = 1; I <= 4; ++I) {
            const QPoint At = From + (To - From) * I / 4;
            Xdotool(RibbonMouseX11Child::To(At));
            ASSERT_TRUE(WaitFor([&] { return Input.Has(QEvent::MouseMove, At); })) << I;
        }
        Xdotool({"mouseup", "1"});
        ASSERT_TRUE(WaitFor([&] { return Input.Has(QEvent::MouseButtonRelease, To); }));
    }
    QPoint OnScreen(const char *Id) const
    {
        QWidget *C = R.Tool(Id)->D.Control;
        return C->mapToGlobal(C->rect().center());
    }
    QPoint RibbonOnScreen(Integer X, Integer Y) const { return R.Rib->mapToGlobal(QPoint(X, Y)); }
    Integer SelectedCount() const { return R.L->GetSelectedToolsCount(); }
    void ClearByClickOnTheEmptyRibbon()
    {
        Xdotool(To(RibbonOnScreen(R.Rib->width() - 10, 1)) + QStringList{"click", "1"});
        ASSERT_TRUE(WaitFor([this] { return SelectedCount() == 0 && !RibSelect().RibSelector; }));
    }

    TMouseRibbon R;
};

TEST_F(RibbonMouseX11Child, CtrlClicksSelectTwoAndTheRubberBandThree)
{
    for (const char *Id : {"a", "c"}) {
        Xdotool({"keydown", "ctrl"});
        Xdotool(To(OnScreen(Id)) + QStringList{"click", "1"});
        Xdotool({"keyup", "ctrl"});
        ASSERT_TRUE(WaitFor([this, Id] { return R.Tool(Id)->IsSelect(); })) << Id;
    }
    EXPECT_EQ(SelectedCount(), 2);
    EXPECT_TRUE(R.Host.Commands.isEmpty()); // a selecting click runs no command
    ASSERT_TRUE(WaitFor([] { return QWidget::mouseGrabber() == nullptr; }));

    // From the empty top margin over a, b and c.
    ClearByClickOnTheEmptyRibbon();
    const TRect A = R.Tool("a")->GetRibbonRect_Virt(true);
    const TRect C = R.Tool("c")->GetRibbonRect_Virt(true);
    ASSERT_NO_FATAL_FAILURE(
        Drag(RibbonOnScreen(A.Left + 2, 0), RibbonOnScreen(C.Left + 6, std::max(A.Top, C.Top) + 12)));
    ASSERT_TRUE(WaitFor([this] { return SelectedCount() == 3 && !RibSelect().RibSelector; }))
        << SelectedCount() << " selected";
    EXPECT_TRUE(R.Tool("a")->IsSelect() && R.Tool("b")->IsSelect() && R.Tool("c")->IsSelect());
    EXPECT_FALSE(R.Tool("d")->IsSelect());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    QImage Shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QDir().mkpath(VORPLEX_BUILD_DIR "/artifacts");
    Shot.copy(R.Parent.frameGeometry().adjusted(-10, -10, 10, 10))
        .save(VORPLEX_BUILD_DIR "/artifacts/ribbon-selection.png");
}

TEST_F(RibbonMouseX11Child, DraggingAFrameEdgeSnapsToTheNextSubLine)
{
    Xdotool({"keydown", "ctrl"});
    Xdotool(To(OnScreen("a")) + QStringList{"click", "1"});
    Xdotool({"keyup", "ctrl"});
    ASSERT_TRUE(WaitFor([this] { return R.Tool("a")->IsSelect(); }));
    const QPointer<TZorResizer> F = R.Tool("a")->Resizer;
    ASSERT_TRUE(F);
    ASSERT_TRUE(WaitFor([&F] { return F->isVisible(); }));
    const QPoint Grip(F->width() / 2, 2);
    ASSERT_EQ(F->GetWhatSideAt(Grip.x(), Grip.y()), wsT);
    const QPoint From = F->mapToGlobal(Grip);
    ASSERT_NO_FATAL_FAILURE(Drag(From, From - QPoint(0, 30)));
    ASSERT_TRUE(WaitFor([this] { return R.Host.Saved.size() == 1; }));
    TTool *A = R.Tool("a");
    EXPECT_EQ(A->D.SubLineTop, 0);
    EXPECT_EQ(A->D.SubLineCount, 3);
    EXPECT_EQ(A->D.SubLineTop_Start, 0);
}

TEST_F(RibbonMouseX11Child, TheLowerEdgeChangesTheHeightByWholeSubLines)
{
    const Integer Start = R.L->GetAllSublineCount(0);
    ASSERT_LE(Start, 6);
    const QPoint Edge = RibbonOnScreen(R.Rib->width() - 10, R.Rib->height() - 2);
    Xdotool(To(Edge - QPoint(0, 20)));
    Xdotool(To(Edge));
    ASSERT_TRUE(WaitFor([this] { return R.Rib->cursor().shape() == Qt::SplitVCursor; }));
    const Integer OldHeight = R.Rib->height();
    ASSERT_NO_FATAL_FAILURE(Drag(Edge, Edge + QPoint(0, 33))); // 1.5 sub-lines: 2
    ASSERT_TRUE(WaitFor([] { return !RibMouse().HeightDragActive; }));
    EXPECT_EQ(R.Rib->Self_RibSubLineMaxCount, Start + 2);
    EXPECT_EQ(R.Rib->Self_RibSubLineMinCount, Start + 2);
    EXPECT_EQ(R.Rib->height(), OldHeight + 2 * R.Rib->FOneSubLineHeight);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

} // namespace
