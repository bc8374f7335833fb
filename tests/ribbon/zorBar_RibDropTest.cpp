// Drag and drop on a real ribbon, offscreen: Qt's drag events sent to the ribbon's window, and tool drags whose
// loop sends them on to a ribbon.
#include "DragLoopTestSupport.h"
#include "RibDropTestSupport.h"

#include "zorBar_Drop.h"
#include "ZorBut.h"
#include "zorDragForm.h"
#include "ShotClock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<THDropTool> ToolData(const QByteArray &Text, bool WithGroup = false,
                                     const QString &File = QStringLiteral("/bars/other.bar"))
{
    return std::make_unique<THDropTool>(File, Text, WithGroup);
}

// An empty file of that name in the folder, and data that offers it as a dropped file.
QString NewFile(const QTemporaryDir &Dir, const QString &Name, QMimeData &Data)
{
    const QString File = Dir.filePath(Name);
    QFile(File).open(QIODevice::WriteOnly);
    Data.setUrls({QUrl::fromLocalFile(File)});
    return File;
}

// Selects a tool of a ribbon as a press would.
void Select(TDropRibbon &R, const char *Id) { R.DHost.CreateResizer_MouseInControlDirectly(R.Tool(Id), true, true); }

} // namespace

// Tools dropped with the left button move, with Ctrl they are copied; the right button asks the host. A read-only
// bar takes nothing.
TEST(RibbonDrop, ToolEffectsAndTheInsertionPlace)
{
    const QByteArray Text = "Tool=0,Button,new\r\nWidth=30\r\n";
    struct Case {
        const char *Name;
        Qt::MouseButtons Buttons;
        Qt::KeyboardModifiers Keys;
        Integer Menu;
        bool ReadOnly;
        QPoint P;
        bool Entered;
        Qt::DropAction Action;
        Integer NewIndex; // -1: nothing inserted
    };
    const Case Cases[] = {
        {"left button, right half of a", Qt::LeftButton, Qt::NoModifier, 0, false, {30, 20}, true, Qt::MoveAction, 1},
        {"left button with Ctrl, left half of a",
         Qt::LeftButton,
         Qt::ControlModifier,
         0,
         false,
         {10, 20},
         true,
         Qt::CopyAction,
         0},
        {"right button, the host's menu copies",
         Qt::RightButton,
         Qt::NoModifier,
         DROPEFFECT_COPY,
         false,
         {70, 20},
         true,
         Qt::CopyAction,
         2},
        {"right button, the menu cancelled",
         Qt::RightButton,
         Qt::NoModifier,
         0,
         false,
         {70, 20},
         true,
         Qt::IgnoreAction,
         -1},
        {"a read-only bar", Qt::LeftButton, Qt::NoModifier, 0, true, {30, 20}, false, Qt::IgnoreAction, -1},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TDropRibbon R;
        R.ShowTwo();
        R.DHost.MenuEffect = X.Menu;
        R.DHost.ReadOnly = X.ReadOnly;
        const auto Data = ToolData(Text);
        const TDropOutcome Out = DragAndDrop(R.Rib, Data.get(), X.P, X.Buttons, X.Keys);
        EXPECT_EQ(Out.Entered, X.Entered);
        EXPECT_EQ(Out.Action, X.Action);
        EXPECT_EQ(R.L->Count(), X.NewIndex < 0 ? 2 : 3);
        if (X.NewIndex >= 0) {
            EXPECT_EQ(R.Ids().indexOf(QStringLiteral("a")), X.NewIndex == 0 ? 1 : 0);
            EXPECT_EQ(R.L->GetItem(X.NewIndex)->D.Width, 30);
        }
        EXPECT_EQ(DragForm().CurInserter, nullptr); // the marker goes with the drop
    }
}

// The refresh after a drop waits one more pass through the queue before it shows the list again.
TEST(RibbonDrop, RefreshRunsAfterOneMorePass)
{
    TDropRibbon R;
    R.ShowTwo();
    const Integer Before = R.DHost.BarReloads;
    const auto Data = ToolData("Tool=0,Button,new\r\n");
    ASSERT_EQ(DragAndDrop(R.Rib, Data.get(), {30, 20}).Action, Qt::MoveAction);
    EXPECT_EQ(R.Rib->State().FNeedRefreshAfterDrop_ForHandle, R.Rib);
    EXPECT_EQ(R.Rib->State().FNeedRefreshAfterDrop_LParam, 1);
    EXPECT_EQ(R.Rib->ToolUniqid_ForProc, R.L->GetItem(1)->D.UniqId);
    EXPECT_EQ(R.Rib->State().DroppedCount, 1);
    QCoreApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(R.DHost.BarReloads, Before) << "re-posted with lParam 0";
    QCoreApplication::sendPostedEvents(R.Rib);
    EXPECT_EQ(R.DHost.BarReloads, Before + 1);
    EXPECT_EQ(R.Rib->State().FNeedRefreshAfterDrop_ForHandle, nullptr);
    EXPECT_EQ(ToolDrag().AfterDropTools.get(), R.L.get());
    EXPECT_TRUE(R.DHost.Chains.isEmpty()) << "a tool of the line's whole height shows no chain";

    // A tool of one sub-line is shown by a chain of light, in the order of the host's signature.
    const auto Small = ToolData("Tool=0,Button,s1\r\nSubLineCount=1\r\n\r\nTool=0,Button,s2\r\nSubLineCount=1\r\n");
    ASSERT_EQ(DragAndDrop(R.Rib, Small.get(), {30, 20}).Action, Qt::MoveAction);
    QCoreApplication::sendPostedEvents(R.Rib);
    QCoreApplication::sendPostedEvents(R.Rib);
    using TChain = decltype(R.DHost)::TChain;
    EXPECT_EQ(R.DHost.Chains, (QList<TChain>{{R.L.get(), 1, 2, 30, true, 2500, 4}}));
    R.Rib->CurTools = nullptr;
    R.L.reset();
    EXPECT_EQ(ToolDrag().AfterDropTools.get(), nullptr) << "a destroyed list is not named";
}

// Files dropped on free space become buttons; over the middle of a button they go to the drop handler instead.
TEST(RibbonDrop, FilesBecomeButtonsOrGoToTheButton)
{
    QTemporaryDir Dir;
    QMimeData Files;
    const QString File = NewFile(Dir, QStringLiteral("a;rm -rf x $(y).txt"), Files);

    TDropRibbon R;
    R.ShowTwo();
    TTool *OnTool = nullptr;
    QStringList Handed;
    R.Rib->DropOnMeProc = [&](TTool *T, TDragDropInfo *Info, TPoint, bool) {
        OnTool = T;
        Handed = *Info;
    };
    EXPECT_EQ(DragAndDrop(R.Rib, &Files, {62, 20}).Action, Qt::CopyAction);
    EXPECT_EQ(OnTool, R.Tool("b"));
    EXPECT_EQ(Handed, QStringList{File});
    EXPECT_EQ(R.L->Count(), 2);
    EXPECT_FALSE(R.Tool("b")->D.Control && R.Rib->State().FToolOverDragging) << "the highlight ends with the drop";

    EXPECT_EQ(DragAndDrop(R.Rib, &Files, {300, 20}).Action, Qt::CopyAction);
    ASSERT_EQ(R.L->Count(), 3);
    const TTool *New = R.L->GetItem(2);
    EXPECT_EQ(UnquoteStr(New->D.CmdW), File);
    EXPECT_EQ(ToolCommandArgv(New->D.CmdW, New->D.ParamsW), QStringList{File});
    EXPECT_TRUE(R.DHost.Runs.isEmpty());
}

// A tool moved within its ribbon: the copy goes in at the drop place and the original leaves the bar's file.
// A copy, or a move whose insertion failed, deletes nothing.
TEST(RibbonDrag, MoveCopyAndFailedInsertWithinARibbon)
{
    struct Case {
        const char *Name;
        Qt::KeyboardModifiers Keys;
        bool Saves;
        QList<QByteArray> Deleted;
        Integer Count;
    };
    const Case Cases[] = {
        {"moved behind b", Qt::NoModifier, true, {"a"}, 2},
        {"copied behind b", Qt::ControlModifier, true, {}, 3},
        {"the save of the copy fails", Qt::NoModifier, false, {}, 2},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TDropRibbon R;
        R.ShowTwo();
        Select(R, "a");
        RibMouse().PressPoint = {20, 20};
        Integer Calls = 0;
        R.Rib->ToolDragLoop = LoopInto(R.Rib, {100, 20}, X.Keys, &Calls);
        R.DHost.SaveResult = X.Saves;
        R.Rib->StartToolDrag();
        EXPECT_EQ(Calls, 1);
        EXPECT_EQ(R.DHost.Deleted, X.Deleted);
        EXPECT_EQ(R.L->Count(), X.Count);
        EXPECT_EQ(R.Ids().indexOf(QStringLiteral("b")), X.Deleted.isEmpty() ? 1 : 0);
        EXPECT_EQ(R.DHost.FirstParentReshows, 0) << "the drop stayed in this process";
        EXPECT_EQ(ToolDrag().DragSourceRibbon, nullptr);
        EXPECT_EQ(CurDragWindow(), nullptr);
    }
}

// A move that no ribbon of this process took went to another process: the source deletes the tools and has every
// host read its bars again.
TEST(RibbonDrag, MoveIntoAnotherProcess)
{
    TDropRibbon R;
    R.ShowTwo();
    Select(R, "b");
    RibMouse().PressPoint = {60, 20};
    QByteArray Carried;
    R.Rib->ToolDragLoop = [&](std::unique_ptr<QMimeData> Data, QObject *, const TFileDropSource &, Integer OK,
                              Integer &Effect) {
        EXPECT_EQ(OK, DROPEFFECT_COPY | DROPEFFECT_MOVE);
        Carried = Data->data(ClipboardFormatMimeType(ToolFormat1));
        Effect = DROPEFFECT_MOVE;
        return DRAGDROP_S_DROP;
    };
    R.Rib->StartToolDrag();
    TToolBlock Block;
    ASSERT_TRUE(DecodeToolBlock(Carried, Block));
    EXPECT_EQ(Block.FileNameW, R.DHost.BarFileName);
    EXPECT_TRUE(Block.ToolsText.contains("TOOL=0,Button,b"));
    EXPECT_FALSE(Block.ToolsText.contains(",a"));
    EXPECT_EQ(R.DHost.Deleted, QList<QByteArray>{"b"});
    EXPECT_EQ(R.DHost.FirstParentReshows, 1);
}

// Tools dropped into the drop-down list of one of themselves are refused with the host's message; nothing moves.
TEST(RibbonDrag, IntoItsOwnDropDownNothingMoves)
{
    TDropRibbon Source;
    Source.ShowTwo();
    TDropRibbon Items("a");
    ASSERT_TRUE(Items.Show("Tool=1,Button,item\r\nWidth=40\r\n"));
    Items.DHost.BarFileName = Source.DHost.BarFileName;
    Select(Source, "a");
    RibMouse().PressPoint = {20, 20};
    Source.Rib->ToolDragLoop = LoopInto(Items.Rib, {200, 20});
    Source.Rib->StartToolDrag();
    EXPECT_EQ(Items.DHost.RefusedMessages, 1);
    EXPECT_EQ(Items.L->Count(), 1);
    EXPECT_TRUE(Source.DHost.Deleted.isEmpty());
    EXPECT_EQ(Source.L->Count(), 2);
}

// A group dragged into a group finds no place and is not taken; next to it, it is.
TEST(RibbonDrop, NoGroupIntoAGroup)
{
    TDropRibbon R;
    ASSERT_TRUE(R.Show("Tool=0,Group,g\r\n\r\nTool=0,Button,m\r\nWidth=40\r\n\r\nTool=0,EndGroup,e\r\n"));
    const TRect M = R.Tool("m")->GetRibbonRect_Virt(true);
    const TRect G = R.Tool("g")->GetRibbonRect_Virt(true);
    const auto Group = ToolData("Tool=0,Group,g2\r\n\r\nTool=0,EndGroup,e2\r\n", true);
    EXPECT_EQ(DragAndDrop(R.Rib, Group.get(), {M.Right - 3, M.Top + 4}).Action, Qt::IgnoreAction);
    EXPECT_EQ(R.L->Count(), 3);
    EXPECT_EQ(DragAndDrop(R.Rib, Group.get(), {G.Right + 20, 20}).Action, Qt::MoveAction);
    EXPECT_EQ(R.L->Count(), 5);
}

// The drag image captures a third of the work area around the pressed tool, 52 px above and below, cut to the
// selected tools.
TEST(RibbonDrag, DragImageCapture)
{
    struct Case {
        const char *Name;
        TRect Pressed;
        QList<TRect> Selected;
        TRect Capture;
    };
    const Case Cases[] = {
        {"wide selection: 320 px either side, the top kept at 0",
         Rect(1000, 30, 1040, 96),
         {Rect(100, 30, 1900, 96)},
         Rect(680, 30, 1320, 96)},
        {"near the left edge the capture starts at 0",
         Rect(50, 30, 90, 96),
         {Rect(0, 0, 1900, 200)},
         Rect(0, 0, 640, 104)},
        {"a small selection keeps its own box",
         Rect(500, 10, 540, 40),
         {Rect(500, 10, 540, 40), Rect(560, 10, 600, 40)},
         Rect(500, 10, 600, 40)},
        {"nothing selected", Rect(500, 10, 540, 40), {}, TRect{}},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        EXPECT_EQ(DragImageCapture(X.Pressed, 1920, X.Selected), X.Capture);
    }
}

// Something dragged over a drop-down button's drop part for 250 ms opens its list; moved off it, the open lists
// close 750 ms later.
TEST(RibbonDrop, DropDownOpensWhileDraggedOverItsDropPart)
{
    TDropRibbon R;
    auto Clock = std::make_shared<ManualClock>();
    R.Rib->DropDownClock = Clock;
    R.Parent.show();
    R.Parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&R.Parent));
    ASSERT_TRUE(
        R.Show("Tool=0,Button,dd\r\nWidth=60\r\n\r\nTool=1,Button,item\r\n\r\nTool=0,Button,b\r\nWidth=40\r\n"));
    TTool *Dd = R.Tool("dd");
    ASSERT_TRUE(Dd->IsCanDropPanel());
    auto *But = dynamic_cast<TZorBut *>(Dd->D.Control);
    TRect MainR, TriR;
    But->GetPartRects(MainR, TriR, true);
    ASSERT_GT(TriR.Width(), 0);
    const QPoint OverTriangle = But->mapTo(R.Rib, QPoint((TriR.Left + TriR.Right) / 2, (TriR.Top + TriR.Bottom) / 2));
    const QPoint OverB = R.Tool("b")->D.Control->geometry().center();
    const auto Data = ToolData("Tool=0,Button,new\r\n");
    const auto Send = [&](QEvent::Type Type, QPoint P) {
        QCursor::setPos(R.Rib->mapToGlobal(P));
        if (Type == QEvent::DragEnter) {
            QDragEnterEvent E(P, AllActions, Data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(R.Rib, &E);
        } else {
            QDragMoveEvent E(P, AllActions, Data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(R.Rib, &E);
        }
    };
    const auto Advance = [&](DWORD Ms, int Shots) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Clock->Started >= Shots; }, 5000));
        Clock->Now += Ms;
    };

    Send(QEvent::DragEnter, OverTriangle);
    EXPECT_EQ(R.Rib->State().FDropDown_ForMesNum, WM_RibDropDownWhileDrag);
    EXPECT_EQ(R.Rib->State().FDropDown_ForToolIndex, WPARAM(Dd->Index()));
    Send(QEvent::DragMove, OverTriangle); // the same hover keeps its delay
    Advance(249, 1);
    QTest::qWait(30);
    EXPECT_FALSE(But->DownListExist());
    Advance(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return But->DownListExist(); }, 5000)) << "the list did not open";

    Send(QEvent::DragMove, OverB);
    EXPECT_EQ(R.Rib->State().FDropDown_ForMesNum, WM_RibCloseDropDownsWhileDrag);
    Advance(749, 2);
    QTest::qWait(30);
    EXPECT_TRUE(But->DownListExist());
    Advance(1, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !But->DownListExist(); }, 5000)) << "the list stayed open";
    QDragLeaveEvent Leave;
    QCoreApplication::sendEvent(R.Rib, &Leave);
}

// A drop-down message that the pending delay does not stand for opens nothing and leaves the delay as it is: one
// that comes with no delay pending (a delay cancelled since, or any other sender) or one for another tool.
TEST(RibbonDrop, OnlyThePendingDropDownDelayOpensAList)
{
    struct Case {
        const char *Name;
        const char *DraggedOver; // its triangle, or the middle of a plain button
        UINT Pending;
    };
    const Case Cases[] = {
        {"no delay pending", "b", 0},
        {"a delay for another tool", "dd2", WM_RibDropDownWhileDrag},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TDropRibbon R;
        R.Rib->DropDownClock = std::make_shared<ManualClock>(); // the pending delay never passes
        R.Parent.show();
        R.Parent.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&R.Parent));
        ASSERT_TRUE(R.Show("Tool=0,Button,dd\r\nWidth=60\r\n\r\nTool=1,Button,item\r\n\r\n"
                           "Tool=0,Button,dd2\r\nWidth=60\r\n\r\nTool=1,Button,item2\r\n\r\n"
                           "Tool=0,Button,b\r\nWidth=40\r\n"));
        const auto Over = [&](const char *Id) {
            auto *But = dynamic_cast<TZorBut *>(R.Tool(Id)->D.Control);
            TRect MainR, TriR;
            But->GetPartRects(MainR, TriR, true);
            const QPoint P = TriR.Width() > 0 ? QPoint((TriR.Left + TriR.Right) / 2, (TriR.Top + TriR.Bottom) / 2)
                                              : But->rect().center();
            return R.Rib->mapToGlobal(But->mapTo(R.Rib, P));
        };
        const auto Data = ToolData("Tool=0,Button,new\r\n");
        QCursor::setPos(Over(X.DraggedOver));
        QDragEnterEvent Enter(R.Rib->mapFromGlobal(QCursor::pos()), AllActions, Data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(R.Rib, &Enter);
        ASSERT_EQ(R.Rib->State().FDropDown_ForMesNum, X.Pending);

        TTool *Dd = R.Tool("dd");
        QCursor::setPos(Over("dd"));
        SendMessage(R.Rib, WM_RibDropDownWhileDrag, WPARAM(Dd->Index()));
        EXPECT_FALSE(dynamic_cast<TZorBut *>(Dd->D.Control)->DownListExist()) << "the list opened";
        EXPECT_EQ(R.Rib->State().FDropDown_ForMesNum, X.Pending);
        QDragLeaveEvent Leave;
        QCoreApplication::sendEvent(R.Rib, &Leave);
    }
}

// A drag of a selected group carries the group with its members and end in the group format; a drag of buttons
// alone, the plain one.
TEST(RibbonDrag, WhatADragCarries)
{
    struct Case {
        const char *Name;
        QList<const char *> Selected;
        bool Group;
        QList<QByteArray> Heads;
    };
    const Case Cases[] = {
        {"a group", {"g"}, true, {"TOOL=0,Group,g", "TOOL=0,Button,m", "TOOL=0,EndGroup,e"}},
        {"a button", {"b"}, false, {"TOOL=0,Button,b"}},
        {"a group and a button",
         {"g", "b"},
         true,
         {"TOOL=0,Group,g", "TOOL=0,Button,m", "TOOL=0,EndGroup,e", "TOOL=0,Button,b"}},
    };
    for (const Case &X : Cases) {
        SCOPED_TRACE(X.Name);
        TDropRibbon R;
        ASSERT_TRUE(R.Show("Tool=0,Group,g\r\n\r\nTool=0,Button,m\r\nWidth=40\r\n\r\nTool=0,EndGroup,e\r\n\r\n"
                           "Tool=0,Button,b\r\nWidth=40\r\n"));
        for (const char *Id : X.Selected)
            Select(R, Id);
        const TRect B = R.Tool("b")->GetRibbonRect_Virt(true);
        RibMouse().PressPoint = {B.Left + 5, B.Top + 5};
        QByteArray Carried;
        bool IsGroupFormat = false;
        R.Rib->ToolDragLoop = [&](std::unique_ptr<QMimeData> Data, QObject *, const TFileDropSource &, Integer,
                                  Integer &Effect) {
            IsGroupFormat = Data->hasFormat(ClipboardFormatMimeType(ToolFormat2));
            Carried = Data->data(ClipboardFormatMimeType(IsGroupFormat ? ToolFormat2 : ToolFormat1));
            Effect = DROPEFFECT_NONE;
            return DRAGDROP_S_CANCEL;
        };
        R.Rib->StartToolDrag();
        EXPECT_EQ(IsGroupFormat, X.Group);
        TToolBlock Block;
        ASSERT_TRUE(DecodeToolBlock(Carried, Block));
        QList<QByteArray> Heads;
        for (const QByteArray &Line : Block.ToolsText.split('\n'))
            if (Line.trimmed().toUpper().startsWith("TOOL="))
                Heads << Line.trimmed();
        EXPECT_EQ(Heads, X.Heads);
        EXPECT_TRUE(R.DHost.Deleted.isEmpty()) << "a cancelled drag deletes nothing";
    }
}

// While files hover: over the middle of a button it is highlighted and no marker shows; within 2 px of its left
// edge the marker stands before it; leaving takes both away.
TEST(RibbonDrop, FeedbackWhileFilesHover)
{
    TDropRibbon R;
    R.ShowTwo();
    R.Parent.show();
    QMimeData Files;
    Files.setUrls({QUrl::fromLocalFile(QStringLiteral("/nowhere/any.txt"))}); // hovering reads no file
    const TRect B = R.Tool("b")->GetRibbonRect_Virt(true);
    QDragEnterEvent Enter(QPoint(B.Left + 20, 20), AllActions, &Files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(R.Rib, &Enter);
    ASSERT_TRUE(Enter.isAccepted());
    EXPECT_EQ(R.Rib->State().FToolOverDragging, R.Tool("b"));
    ASSERT_NE(DragForm().CurInserter, nullptr);
    EXPECT_TRUE(DragForm().CurInserter->isHidden());

    QDragMoveEvent Edge(QPoint(B.Left + 1, 20), AllActions, &Files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(R.Rib, &Edge);
    EXPECT_EQ(R.Rib->State().FToolOverDragging, nullptr);
    ASSERT_NE(DragForm().CurInserter, nullptr);
    EXPECT_FALSE(DragForm().CurInserter->isHidden());
    EXPECT_EQ(DragForm().CurInserter->parentWidget(), R.Rib);
    EXPECT_EQ(DragForm().CurInserter->x() + InserterWidth / 2, B.Left);
    EXPECT_EQ(DragForm().CurInserter->y(), B.Top);
    EXPECT_EQ(DragForm().CurInserter->height(), B.Height());
    EXPECT_EQ(R.Rib->State().FInsertDroppedObject_InIndex_OfTools, R.Tool("b")->Index());

    QDragLeaveEvent Leave;
    QCoreApplication::sendEvent(R.Rib, &Leave);
    EXPECT_EQ(DragForm().CurInserter, nullptr);
    EXPECT_EQ(R.Rib->State().FToolOverDragging, nullptr);
}

// Data that offers files and tools is taken as files, the first format the ribbon tries, also for its effect.
TEST(RibbonDrop, FilesComeBeforeTools)
{
    QTemporaryDir Dir;
    QMimeData Both;
    const QString File = NewFile(Dir, QStringLiteral("f.txt"), Both);
    Both.setData(ClipboardFormatMimeType(ToolFormat1),
                 EncodeToolBlock({MainThreadID(), "Tool=0,Button,tool\r\n", QStringLiteral("/b")}));
    TDropRibbon R;
    R.ShowTwo();
    EXPECT_EQ(DragAndDrop(R.Rib, &Both, {300, 20}).Action, Qt::CopyAction);
    ASSERT_EQ(R.L->Count(), 3);
    EXPECT_EQ(UnquoteStr(R.L->GetItem(2)->D.CmdW), File);
}

// A drop into the dragging ribbon posts its refresh there; when the list shows in another ribbon after the drag,
// that ribbon gets the refresh and the dropped tools' id and count.
TEST(RibbonDrag, RefreshFollowsTheListToItsRibbon)
{
    TDropRibbon S;
    S.ShowTwo();
    TDropRibbon Other;
    Select(S, "a");
    RibMouse().PressPoint = {20, 20};
    S.Rib->ToolDragLoop = LoopInto(S.Rib, {100, 20}, Qt::ControlModifier);
    bool Moved = false;
    S.DHost.OnBarReload = [&] {
        if (Moved)
            return;
        Moved = true;
        S.Rib->CurTools = nullptr;
        S.L->FRibBack = Other.Rib;
        Other.Rib->CurTools = S.L.get();
    };
    S.Rib->StartToolDrag();
    ASSERT_TRUE(Moved);
    ASSERT_EQ(S.L->Count(), 3);
    EXPECT_EQ(Other.Rib->State().FNeedRefreshAfterDrop_ForHandle, Other.Rib);
    EXPECT_EQ(Other.Rib->ToolUniqid_ForProc, S.L->GetItem(2)->D.UniqId);
    EXPECT_EQ(Other.Rib->State().DroppedCount, 1);
    const Integer Reloads = S.DHost.BarReloads;
    QCoreApplication::sendPostedEvents(Other.Rib);
    QCoreApplication::sendPostedEvents(Other.Rib);
    EXPECT_EQ(S.DHost.BarReloads, Reloads + 1) << "the other ribbon showed the list again";
    Other.Rib->CurTools = nullptr;
    S.L->FRibBack = S.Rib;
    S.Rib->CurTools = S.L.get();
}
