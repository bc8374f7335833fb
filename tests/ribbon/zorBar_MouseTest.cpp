// The mouse on a real ribbon: selecting tools with clicks, Ctrl and the right button, the resize frames a
// selected tool gets and their snapping, presses that wait for the event loop, and the capture the rubber band
// and the height drag hold.
#include "MouseTestSupport.h"
#include "ZorBut.h"
#include "ZorControls_GroupBox.h"
#include "ZorControls_Memo.h"
#include "zorHintApp.h"
#include "zorSelector.h"
#include "zorUtilsLib_Geometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct TMenuAsk {
    intptr_t Tool;
    Integer X, Y;
    bool IsFirst;
};

// Three buttons a, b, c on a ribbon of four sub-lines, on an active form.
class RibbonMouse : public testing::Test {
protected:
    void SetUp() override
    {
        R.Rib->MessageFunc = [this](TMesNum Num, const QString &, intptr_t P1, Integer P2, Integer P3, Integer P4) {
            if (Num == mnSHOW_POPUP_MENU)
                Menus.append({P1, P2, P3, P4 != 0});
            return uaOk;
        };
        ASSERT_TRUE(R.ShowActive("Tool=0,Button,a\r\nCaption=A\r\nWidth=40\r\nSubLineTop=1\r\nSubLineCount=3\r\n"
                                 "Tool=0,Button,b\r\nCaption=B\r\nTool=0,Button,c\r\nCaption=C\r\n"));
    }
    void TearDown() override { ResetMouseState(); }
    QWidget *Control(const char *Id) { return R.Tool(Id)->D.Control; }
    static QPoint Centre(QWidget *W) { return W->rect().center(); }
    void Press(const char *Id, Qt::MouseButton B, Qt::KeyboardModifiers M = {})
    {
        QTest::mousePress(Control(Id), B, M, Centre(Control(Id)));
        QApplication::sendPostedEvents(R.Rib); // the press reaches the ribbon
    }
    // To the control, or to the window that took the capture.
    void Release(const char *Id, Qt::MouseButton B, Qt::KeyboardModifiers M = {})
    {
        QWidget *Target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : Control(Id);
        QTest::mouseRelease(Target, B, M, Target->mapFromGlobal(Control(Id)->mapToGlobal(Centre(Control(Id)))));
        QApplication::sendPostedEvents(R.Rib);
    }
    void Click(const char *Id, Qt::MouseButton B, Qt::KeyboardModifiers M = {})
    {
        Press(Id, B, M);
        Release(Id, B, M);
    }
    // A move straight to the widget: QTest's own moves go by the pointer it remembers.
    static void MoveOver(QWidget *W, QPoint At, Qt::MouseButtons Buttons)
    {
        QMouseEvent E(QEvent::MouseMove, At, W->mapToGlobal(At), Qt::NoButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(W, &E);
    }
    void Select(const char *Id) { R.Tool(Id)->CreateResizer_MouseInControlDirectly(true, true); }
    QList<bool> Selection() { return {R.Tool("a")->IsSelect(), R.Tool("b")->IsSelect(), R.Tool("c")->IsSelect()}; }

    TMouseRibbon R;
    QList<TMenuAsk> Menus;
};

TEST_F(RibbonMouse, ARightClickOnAnUnselectedToolClearsTheSelectionAndAsksForTheMenu)
{
    Select("b");
    Select("c");
    Click("a", Qt::RightButton);
    EXPECT_EQ(Selection(), (QList<bool>{false, false, false}));
    ASSERT_EQ(Menus.size(), 1);
    EXPECT_EQ(Menus[0].Tool, reinterpret_cast<intptr_t>(R.Tool("a")));
    const QPoint Screen = Control("a")->mapToGlobal(Centre(Control("a")));
    EXPECT_EQ(Menus[0].X, Screen.x());
    EXPECT_EQ(Menus[0].Y, Screen.y());
    EXPECT_TRUE(Menus[0].IsFirst);

    // On a selected tool the selection stays.
    Select("b");
    Select("c");
    Click("b", Qt::RightButton);
    EXPECT_EQ(Selection(), (QList<bool>{false, true, true}));
    ASSERT_EQ(Menus.size(), 2);
    EXPECT_EQ(Menus[1].Tool, reinterpret_cast<intptr_t>(R.Tool("b")));
}

TEST_F(RibbonMouse, CtrlSelectsOnThePressAndDeselectsOnTheRelease)
{
    Press("a", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(R.Tool("a")->IsSelect()); // at the press already
    Release("a", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(R.Tool("a")->IsSelect());
    Click("b", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (QList<bool>{true, true, false}));

    Press("a", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(R.Tool("a")->IsSelect());
    Release("a", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (QList<bool>{false, true, false}));

    // A plain click on another tool clears the selection; its command is not the selection's business.
    Click("c", Qt::LeftButton);
    EXPECT_EQ(Selection(), (QList<bool>{false, false, false}));
    EXPECT_EQ(R.Host.AfterDowns, 4);
}

TEST_F(RibbonMouse, AReleaseBeforeItsPressReachedTheRibbonFollowsIt)
{
    QTest::mouseClick(Control("a"), Qt::LeftButton, Qt::ControlModifier, Centre(Control("a")));
    EXPECT_FALSE(R.Tool("a")->IsSelect());
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_TRUE(R.Tool("a")->IsSelect());
    EXPECT_FALSE(RibMouse().IsMouseDownPending); // the release came after the press
}

TEST_F(RibbonMouse, APendingPressWhoseToolWasRebuiltAwayIsDropped)
{
    QTest::mousePress(Control("a"), Qt::LeftButton, Qt::ControlModifier, Centre(Control("a")));
    // The list is read again before the press reaches the ribbon: new tools, new controls.
    R.L->Clear();
    ASSERT_TRUE(R.Show("Tool=0,Button,a\r\nCaption=A\r\nTool=0,Button,b\r\nCaption=B\r\n"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_FALSE(R.Tool("a")->IsSelect());
    EXPECT_EQ(RibMouse().MouseDownTool, nullptr);
    EXPECT_FALSE(RibMouse().IsMouseDownPending);
    QTest::mouseRelease(R.Rib, Qt::LeftButton, Qt::ControlModifier);
}

TEST_F(RibbonMouse, ASelectedToolGetsAFrameOverItsControlAndLosesIt)
{
    Select("a");
    TTool *A = R.Tool("a");
    const QPointer<TZorResizer> F = A->Resizer;
    ASSERT_TRUE(F);
    EXPECT_EQ(F->parentWidget(), &R.Parent);
    EXPECT_EQ(F->AnchorControl, Control("a"));
    EXPECT_EQ(F->RealSizeDeltas, RealSizeDeltas(ttButton));
    EXPECT_EQ(F->ResizeType, rtShowStretchPic);
    // The frame encloses the tool's place (the control and its margins) and reaches out by the deltas.
    const QRect Ctl = Control("a")->geometry();
    const QRect Place(Ctl.x() - A->D.ControlDX, Ctl.y() - A->D.ControlDY, A->D.Width, A->D.Height);
    EXPECT_EQ(F->geometry(), Place.adjusted(-1, -3, 1, 2));

    A->CreateResizer_MouseInControlDirectly(true, false);
    EXPECT_FALSE(A->IsSelect());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(F.isNull());
}

// Counts the drag starts posted to the ribbon.
class TDragStartCount : public QObject {
public:
    Integer Count = 0;
    bool eventFilter(QObject *, QEvent *E) override
    {
        if (const TMessageEvent *M = AsMessage(E); M && M->Msg() == WM_RibStartToolDrag)
            ++Count;
        return false;
    }
};

TEST_F(RibbonMouse, APressOnASelectedToolDragsItFromSixPixelsOn)
{
    Select("b");
    TDragStartCount Starts;
    R.Rib->installEventFilter(&Starts);
    Press("b", Qt::LeftButton);
    EXPECT_EQ(RibMouse().PressedToolUniqId, "b");
    const QPoint At = Centre(Control("b"));
    EXPECT_EQ(RibMouse().PressPoint, Point(Control("b")->x() + At.x(), Control("b")->y() + At.y()));
    EXPECT_TRUE(R.Tool("b")->IsSelect());
    QTest::mouseMove(Control("b"), At + QPoint(5, 0));
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(Starts.Count, 0);
    QTest::mouseMove(Control("b"), At + QPoint(6, 0));
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(Starts.Count, 1);
    EXPECT_TRUE(R.Host.Commands.isEmpty()); // the selected tool's button did not take the press
    R.Rib->removeEventFilter(&Starts);
    QTest::mouseRelease(Control("b"), Qt::LeftButton, {}, At + QPoint(6, 0));
}

TEST_F(RibbonMouse, AReshowKeepsTheSelectionWithFreshFrames)
{
    Select("a");
    const QPointer<TZorResizer> Old = R.Tool("a")->Resizer;
    ASSERT_TRUE(R.L->ShowNewTools(true, false));
    EXPECT_TRUE(Old.isNull() || !Old->isVisible()); // going at once
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Old.isNull());
    ASSERT_TRUE(R.Tool("a")->Resizer);
    EXPECT_EQ(R.Tool("a")->Resizer->AnchorControl, Control("a"));
    EXPECT_EQ(Selection(), (QList<bool>{true, false, false}));
}

TEST_F(RibbonMouse, DraggingTheFramesTopUpSnapsToTheNextSubLine)
{
    Select("a");
    TTool *A = R.Tool("a");
    ASSERT_EQ(A->D.SubLineTop, 1);
    ASSERT_EQ(A->D.SubLineCount, 3);
    QPointer<TZorResizer> F = A->Resizer;
    ASSERT_TRUE(F);
    const QPoint Grip(F->width() / 2, 2); // the top side grip
    ASSERT_EQ(F->GetWhatSideAt(Grip.x(), Grip.y()), wsT);
    MoveOver(F, Grip, Qt::NoButton);
    EXPECT_EQ(F->toolTip().toStdString(), "0 1"); // a vertical grip of a tool with sub-lines of its own
    QTest::mousePress(F, Qt::LeftButton, {}, Grip);
    ASSERT_TRUE(RibbonShared().ToolHintWindow);
    EXPECT_FALSE(RibMouse().ResizePressLow);
    EXPECT_EQ(RibbonShared().ToolHintWindow->Caption().toStdString(), "width 40\rsub-lines 1+3");
    MoveOver(F, Grip - QPoint(0, 10), Qt::LeftButton);
    MoveOver(F, Grip - QPoint(0, 30), Qt::LeftButton);
    EXPECT_EQ(F->WhatSideChanging(), wsT); // the drag holds
    EXPECT_EQ(RibMouse().NewSubLineTop, 0);
    EXPECT_EQ(RibMouse().NewSubLineCount, 4);
    EXPECT_TRUE(QTest::qWaitFor([] {
        return RibbonShared().ToolHintWindow && RibbonShared().ToolHintWindow->Caption() == "width 40\rsub-lines 0+4";
    })) << "updated a moment later";
    QTest::mouseRelease(F, Qt::LeftButton, {}, Grip - QPoint(0, 30));
    EXPECT_TRUE(!RibbonShared().ToolHintWindow || RibbonShared().ToolHintWindow->IsFreeing());
    EXPECT_EQ(A->D.SubLineTop, 0);
    EXPECT_EQ(A->D.SubLineCount, 4);
    EXPECT_EQ(R.Host.Saved, QList<TTool *>{A});
}

// The size hint goes above the tool for a press below the middle of the tool (not of its taller frame).
TEST_F(RibbonMouse, APressBelowTheToolsMiddleShowsTheSizeHintAbove)
{
    Select("a");
    TTool *A = R.Tool("a");
    ASSERT_EQ(A->D.Height, 66); // the middle less 4: 29
    QPointer<TZorResizer> F = A->Resizer;
    ASSERT_TRUE(F);
    ASSERT_EQ(F->height() / 2 - 4, 31);
    const struct {
        Integer Y;
        bool Low;
    } Cases[] = {{29, false}, {30, true}, {31, true}, {32, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Y);
        const QPoint At(F->width() / 2, C.Y);
        QTest::mousePress(F, Qt::LeftButton, {}, At);
        EXPECT_EQ(RibMouse().ResizePressLow, C.Low);
        QTest::mouseRelease(F, Qt::LeftButton, {}, At);
    }
}

TEST_F(RibbonMouse, ARubberBandFromTheEmptyRibbonHoldsTheCaptureUntilTheRelease)
{
    const QPoint Empty(390, 10);
    bool IsFirst = true;
    ASSERT_EQ(R.L->FindToolByRibbonPoint(Point(Empty.x(), Empty.y()), IsFirst), nullptr);
    QTest::mousePress(R.Rib, Qt::LeftButton, {}, Empty);
    ASSERT_TRUE(RibSelect().RibSelector);
    EXPECT_EQ(QWidget::mouseGrabber(), R.Rib);
    QTest::qWait(60); // past the band's liveness checks
    ASSERT_TRUE(RibSelect().RibSelector);
    QTest::mouseRelease(R.Rib, Qt::LeftButton, {}, Empty);
    EXPECT_FALSE(RibSelect().RibSelector);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(R.Host.RibbonPresses, (QList<std::pair<TMouseButton, bool>>{{mbLeft, false}}));

    QTest::mouseClick(R.Rib, Qt::RightButton, {}, Empty);
    EXPECT_EQ(R.Host.RibbonPresses.size(), 3);
    EXPECT_EQ(R.Host.RibbonPresses[1], (std::pair<TMouseButton, bool>{mbRight, true}));
}

TEST_F(RibbonMouse, TheLowerEdgeDragsTheHeightInWholeSubLines)
{
    const Integer Start = R.L->GetAllSublineCount(0);
    ASSERT_LE(Start, 6);
    const QPoint Edge(390, R.Rib->height() - 2);
    R.Rib->MouseMove(0, Edge.x(), Edge.y());
    ASSERT_EQ(R.Rib->cursor().shape(), Qt::SplitVCursor);
    QTest::mousePress(R.Rib, Qt::LeftButton, {}, Edge);
    EXPECT_TRUE(RibMouse().HeightDragActive);
    EXPECT_EQ(QWidget::mouseGrabber(), R.Rib);
    R.Rib->MouseMove(ssLeft, Edge.x(), Edge.y() + 33);
    EXPECT_EQ(R.Rib->Self_RibSubLineMaxCount, Start + 2);
    QTest::mouseRelease(R.Rib, Qt::LeftButton, {}, Edge + QPoint(0, 33));
    EXPECT_FALSE(RibMouse().HeightDragActive);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The hint window that showed a tool's hint shows a frame's size or the ribbon's height once pressed: leaving that
// tool leaves the new hint alone.
TEST_F(RibbonMouse, LeavingAToolKeepsTheSizeAndTheHeightHints)
{
    TTool *A = R.Tool("a");
    A->D.IsShowToolHint = true;
    const struct {
        const char *Name;
        std::function<void()> Press, Release;
        const char *Hint;
    } Cases[] = {
        {"a frame's size",
         [&] {
             Select("a");
             QTest::mousePress(A->Resizer, Qt::LeftButton, {}, QPoint(A->Resizer->width() / 2, 2));
         },
         [&] { QTest::mouseRelease(A->Resizer, Qt::LeftButton, {}, QPoint(A->Resizer->width() / 2, 2)); },
         "width 40\rsub-lines 1+3"},
        {"the ribbon's height",
         [&] {
             const QPoint Edge(390, R.Rib->height() - 2);
             R.Rib->MouseMove(0, Edge.x(), Edge.y());
             QTest::mousePress(R.Rib, Qt::LeftButton, {}, Edge);
         },
         [&] { QTest::mouseRelease(R.Rib, Qt::LeftButton, {}, QPoint(390, R.Rib->height() - 2)); }, "sub-lines 1 to 4"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        R.Rib->OnToolMouseEnter(Control("a"));
        ASSERT_EQ(R.Rib->State().HintForTool, A);
        C.Press();
        ASSERT_TRUE(RibbonShared().ToolHintWindow);
        EXPECT_EQ(RibbonShared().ToolHintWindow->Caption().toStdString(), C.Hint);
        R.Rib->OnToolMouseLeave(Control("a"));
        ASSERT_TRUE(RibbonShared().ToolHintWindow);
        EXPECT_FALSE(RibbonShared().ToolHintWindow->IsFreeing());
        C.Release();
        ResetMouseState();
    }
}

TEST_F(RibbonMouse, InDesignerModeAClickSelectsTheToolAlone)
{
    RibbonOptions().RibbonDesignerMode = true;
    Click("a", Qt::LeftButton);
    EXPECT_EQ(Selection(), (QList<bool>{true, false, false}));
    Click("b", Qt::LeftButton);
    EXPECT_EQ(Selection(), (QList<bool>{false, true, false}));
    Click("c", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selection(), (QList<bool>{false, true, true}));
    const Integer Events = R.Host.SelectionEvents;
    Click("b", Qt::LeftButton); // selected already: the host only hears of it
    EXPECT_EQ(Selection(), (QList<bool>{false, true, true}));
    EXPECT_GT(R.Host.SelectionEvents, Events);
    EXPECT_TRUE(R.Host.Commands.isEmpty()); // the designer runs no command
    RibbonOptions().RibbonDesignerMode = false;
}

// A button, a separator and a group with a caption.
class RibbonToolKinds : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(R.ShowActive("Tool=0,Button,a\r\nCaption=A\r\nTool=0,Separator,s\r\n"
                                 "Tool=0,Group,g\r\nCaption=Group\r\nWidth=120\r\nTool=0,EndGroup,e\r\n"));
    }
    void TearDown() override
    {
        R.Rib->KillRenameMemo_AndDelMouseInControl();
        ResetMouseState();
    }
    void DoubleClick(const char *Id, QPoint At)
    {
        QTest::mouseDClick(R.Tool(Id)->D.Control, Qt::LeftButton, {}, At);
        QApplication::sendPostedEvents(R.Rib);
        QApplication::sendPostedEvents(R.Rib); // a rename starts from a message of its own
    }

    TMouseRibbon R;
};

TEST_F(RibbonToolKinds, ADoubleClickGoesToTheHostOrRenamesTheGroup)
{
    auto *Box = dynamic_cast<TCustomZorGroupBox *>(R.Tool("g")->D.Control);
    ASSERT_TRUE(Box);
    TRect Cap;
    Box->GetCapTextRect(Cap);
    const QPoint OnCaption((Cap.Left + Cap.Right) / 2, (Cap.Top + Cap.Bottom) / 2);
    const QPoint OffCaption(4, Cap.Top > Box->height() / 2 ? 4 : Box->height() - 4);
    ASSERT_FALSE(IsPointInRect(Point(OffCaption.x(), OffCaption.y()), Cap));

    DoubleClick("s", QPoint(1, 5));
    EXPECT_EQ(R.Host.DoubleClicksOnOthers, QList<QByteArray>{"s"});
    DoubleClick("g", OffCaption);
    EXPECT_EQ(R.Host.DoubleClicksOnOthers, (QList<QByteArray>{"s", "g"}));
    EXPECT_FALSE(RibRename().RenameMemo);
    DoubleClick("g", OnCaption);
    EXPECT_TRUE(RibRename().RenameMemo);
    EXPECT_EQ(RibRename().RenameToolUniqId, "g");
    EXPECT_EQ(R.Host.DoubleClicksOnOthers.size(), 2);

    R.Tool("a")->CreateResizer_MouseInControlDirectly(true, true);
    DoubleClick("a", R.Tool("a")->D.Control->rect().center());
    EXPECT_EQ(R.Host.DoubleClicksOnSelected, QList<QByteArray>{"a"});
    EXPECT_TRUE(R.Tool("a")->IsSelect());
    EXPECT_TRUE(R.Host.Commands.isEmpty());
}

TEST_F(RibbonToolKinds, APressOnTheGroupBoxOverAMemberGoesToTheMember)
{
    R.L->Clear();
    ASSERT_TRUE(R.ShowActive("Tool=0,Group,g\r\nCaption=G\r\nWidth=120\r\nTool=0,Button,m\r\nCaption=M\r\n"
                             "Tool=0,EndGroup,e\r\n"));
    TTool *G = R.Tool("g"), *M = R.Tool("m");
    ASSERT_EQ(M->D.GrpTool, G);
    QWidget *Box = G->D.Control;
    // The member's place, seen from the box.
    const QPoint InMember = Box->mapFrom(R.Rib, M->D.Control->mapTo(R.Rib, M->D.Control->rect().center()));
    G->OnToolMouseDown(Box, mbLeft, ssLeft | ssCtrl, InMember.x(), InMember.y());
    EXPECT_EQ(RibMouse().PendingToolMouseDown.Tool, M);
    EXPECT_EQ(RibMouse().PendingToolMouseDown.Sender, M->D.Control);
    EXPECT_EQ(QPoint(RibMouse().PendingToolMouseDown.X, RibMouse().PendingToolMouseDown.Y),
              M->D.Control->rect().center());
    QApplication::sendPostedEvents(R.Rib);
    EXPECT_TRUE(M->IsSelect());
    EXPECT_FALSE(G->IsSelect());
}

TEST(RibbonChain, AContinuedGroupIsSelectedWithItsGroupUpTheChain)
{
    const QByteArray Text = "Tool=0,Group,g\r\nCaption=G\r\nWidth=80\r\nTool=0,Button,a\r\nCaption=A\r\n"
                            "Tool=0,EndGroup,e\r\n";
    TMouseRibbon Parent, Panel;
    ASSERT_TRUE(Parent.Show(Text));
    ASSERT_TRUE(Panel.Show(Text));
    Panel.Host.Chain = {Panel.L.get(), Parent.L.get()};
    TTool *Continued = Panel.Tool("g");
    Continued->D.IsGrpContinue = true;

    const Integer Events = Panel.Host.SelectionEvents;
    Continued->CreateResizer_MouseInControlDirectly(false, true);
    EXPECT_TRUE(Continued->IsSelect());
    EXPECT_TRUE(Parent.Tool("g")->IsSelect());
    EXPECT_FALSE(Parent.Tool("a")->IsSelect());
    EXPECT_EQ(Panel.Host.SelectionEvents, Events + 1);

    Continued->CreateResizer_MouseInControlDirectly(true, false);
    EXPECT_FALSE(Continued->IsSelect());
    EXPECT_FALSE(Parent.Tool("g")->IsSelect());
    EXPECT_EQ(Panel.Host.SelectionEvents, Events + 1); // locked: the host does not hear of it

    // A group of its own leaves the chain alone.
    Continued->D.IsGrpContinue = false;
    Continued->CreateResizer_MouseInControlDirectly(true, true);
    EXPECT_FALSE(Parent.Tool("g")->IsSelect());
    // A group's frame does not resize.
    ASSERT_TRUE(Continued->Resizer);
    EXPECT_FALSE(Continued->Resizer->IsResizeHor);
    EXPECT_FALSE(Continued->Resizer->IsResizeVer);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The ribbon's own handler and the host's operations of a press or release through its window may free the ribbon:
// the event is taken as handled and Qt passes it to no parent (the optimised build shows Qt's reads). The host hears
// of a double click and of a release on the empty ribbon.
TEST(RibbonFreed, AHandlerOrTheHostMayFreeTheRibbonFromItsPressOrRelease)
{
    const QPoint Empty(390, 10);
    const auto Click = [Empty](TMouseRibbon &R) {
        QTest::mouseClick(R.Parent.windowHandle(), Qt::LeftButton, {}, R.Rib->mapTo(&R.Parent, Empty));
    };
    const auto DoubleClick = [Empty](TMouseRibbon &R) {
        QTest::mouseDClick(R.Parent.windowHandle(), Qt::LeftButton, {}, R.Rib->mapTo(&R.Parent, Empty));
    };
    const auto FreeAt = [](TMouseRibbon &R, bool iIsDown) {
        R.Host.OnRibbonPress = [&R, iIsDown](bool Down) {
            if (Down == iIsDown)
                delete R.Rib.data();
        };
    };
    const struct {
        const char *Name;
        std::function<void(TMouseRibbon &)> Arm;
        std::function<void(TMouseRibbon &)> Act;
    } Cases[] = {
        {"its press handler",
         [](TMouseRibbon &R) {
             R.Rib->OnMouseDown = [&R](QWidget *, TMouseButton, TShiftState, Integer, Integer) { delete R.Rib.data(); };
         },
         Click},
        {"the host's double click", [&](TMouseRibbon &R) { FreeAt(R, true); }, DoubleClick},
        {"the host's release", [&](TMouseRibbon &R) { FreeAt(R, false); }, Click},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TMouseRibbon R;
        ASSERT_TRUE(R.ShowActive("Tool=0,Button,a\r\nCaption=A\r\n"));
        C.Arm(R);
        C.Act(R);
        EXPECT_FALSE(R.Rib);
        ResetMouseState();
    }
}

} // namespace
