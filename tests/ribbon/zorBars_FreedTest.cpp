// The host may free its ribbon, its bars or itself from every operation the library calls, on every way a user
// reaches it: each way runs once to learn which operations it calls, then once for each of them with the host
// freeing there. Nothing freed is touched after, neither by the library nor by Qt's delivery of the event the way
// came in with (the optimised build runs these under valgrind).
#include "DragLoopTestSupport.h"
#include "NotingBars.h"

#include "ZorPagesTestSupport.h"
#include "ZorBut.h"
#include "ZorControls_Memo.h"
#include "WinKeys.h"
#include "zorRibbonState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A group with a button and a drop-down button, a separator and a button that runs a command.
const QByteArray FirstBarText = "Tool=0,Group,g\r\nCaption=Files\r\n"
                                "Tool=0,Button,open\r\nCaption=Open\r\nCommand=open\r\n"
                                "Tool=0,Button,list\r\nCaption=List\r\nTrianglePlace=Right\r\n"
                                "Tool=1,Button,item\r\nCaption=Item\r\n"
                                "Tool=0,EndGroup,e\r\n"
                                "Tool=0,Separator,sep\r\n"
                                "Tool=0,Button,run\r\nCaption=Run\r\nCommand=run\r\n";
const QByteArray SecondBarText = "Tool=0,Button,find\r\nCaption=Find\r\n";
// A panel's: a button of its own width and a drop-down button, which the next panel drops from.
const QByteArray PanelBarText = "Tool=0,Button,wide\r\nCaption=Wide\r\nWidth=60\r\n"
                                "Tool=0,Button,list\r\nCaption=List\r\nTrianglePlace=Right\r\n"
                                "Tool=1,Button,item\r\nCaption=Item\r\n";

class BarsFreed : public PagesFixture {
protected:
    void TearDown() override
    {
        Drop();
        PagesFixture::TearDown();
    }

    // Where a way starts: the host's ribbon, rolled up to its tabs, or a panel; in designer mode on asking.
    enum : int { OnRibbon = 0, RolledUp = 1, OnPanel = 2, Designer = 4 };

    // A host on a tab control of its own, its ribbon showing the first bar's tools. On a panel, the host the way
    // starts on is the second of a chain of panels dropped from "list": its bar and its owner tool each have a
    // parent.
    void Make(int Start)
    {
        RibbonOptions().IsRibbonReady = true;
        RibbonOptions().RibbonDesignerMode = (Start & Designer) != 0;
        Frame = new QWidget(&FForm);
        Frame->setGeometry(0, 0, 400, 200);
        FPages = NewPages(QRect(0, 0, 400, 200));
        FPages->setParent(Frame);
        Frame->show();
        FPages->show();
        Host = std::make_unique<TNotingBars>();
        Host->Pages = FPages;
        Host->AddBar(QStringLiteral("Bar0"));
        Host->AddBar(QStringLiteral("Bar1"));
        Host->AddBar(QStringLiteral("Bar2"), ratDropPanel);
        Host->BarTexts[QStringLiteral("Bar0")] = FirstBarText;
        Host->BarTexts[QStringLiteral("Bar1")] = SecondBarText;
        FPages->SetTabSizesAndCoords(0);
        Host->ConnectTabHandlers();
        Host->ShowRibbonPanel_Or_PrepareDropDownForm(&FForm, Frame);
        Host->RibWindow.show();
        FPages->SetActivePageIndex(0);
        Settle();
        if (Start & RolledUp)
            Host->Change_RollOfRibbons(nullptr);
        Settle();
        Notes = Host->Notes;
        if (Start & OnPanel)
            for (int Level = 0; Level < 2; ++Level) {
                auto Panel = std::make_unique<TNotingBars>(Host.get(), rptButtonDropped);
                Panel->Notes = Notes;
                Panel->AddBar(QStringLiteral("Bar0"))->Tools->ParentToolUniqId = "list";
                Panel->BarTexts[QStringLiteral("Bar0")] = PanelBarText;
                Panel->RibWindow.show();
                // As a tab change shows a bar: a panel has the one.
                Panel->OnAfterChangeRibbonTab(nullptr);
                Settle();
                Host->Name = Level == 0 ? "the main host" : "the panel it dropped from";
                Chain.push_back(std::move(Host));
                Host = std::move(Panel);
            }
        Notes->Calls.clear();
    }
    void Drop()
    {
        if (Notes) {
            Notes->FreeAt.clear();
            Notes->FreeWith = nullptr;
        }
        Host.reset();
        while (!Chain.empty()) // the last first
            Chain.pop_back();
        delete Frame.data();
        FPages = nullptr;
        // A button that went down on a window the host freed goes up again for Qt too.
        QWidget Sink;
        Sink.show();
        for (const Qt::MouseButton B : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseRelease(Sink.windowHandle(), B);
        Settle();
        // What a case left in the unit (a press waiting, say) stays out of the next one.
        ResetRibbonState();
    }
    static void Settle()
    {
        for (int Pass = 0; Pass < 3; ++Pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- Input, as the window system delivers it; nothing once the host freed what it goes to ----
    TTool *Tool(const char *Id) const { return Host && Host->Shown() ? Host->Shown()->ToolByUniqIdStr(Id) : nullptr; }
    QWindow *RibbonWindow() const { return Host ? Host->RibWindow.windowHandle() : nullptr; }
    // A point of the tool's control (its middle, else Offset from its top left) in the ribbon's window.
    QPoint On(const char *Id, QPoint Offset = {}) const
    {
        const TTool *T = Tool(Id);
        QWidget *C = T ? T->D.Control : nullptr;
        if (!C)
            return {};
        return C->mapTo(&Host->RibWindow, Offset.isNull() ? C->rect().center() : Offset);
    }
    void Press(QPoint At, Qt::MouseButton B = Qt::LeftButton, Qt::KeyboardModifiers K = {})
    {
        if (QWindow *W = RibbonWindow())
            QTest::mousePress(W, B, K, At);
    }
    void Release(QPoint At, Qt::MouseButton B = Qt::LeftButton, Qt::KeyboardModifiers K = {})
    {
        if (QWindow *W = RibbonWindow())
            QTest::mouseRelease(W, B, K, At);
    }
    void Move(QPoint At)
    {
        if (QWindow *W = RibbonWindow())
            QTest::mouseMove(W, At);
    }
    void Click(QPoint At, Qt::MouseButton B = Qt::LeftButton, Qt::KeyboardModifiers K = {})
    {
        Press(At, B, K);
        Settle();
        Release(At, B, K);
    }
    void DoubleClick(QPoint At)
    {
        if (QWindow *W = RibbonWindow())
            QTest::mouseDClick(W, Qt::LeftButton, {}, At);
    }
    void ClickTab(Integer I)
    {
        if (Host && FPages && I < FPages->TabCount())
            QTest::mouseClick(FPages->GetTabByInd(I), Qt::LeftButton, {}, QPoint(2, 2));
    }
    void Post(UINT Msg, WPARAM W = 0, LPARAM L = 0)
    {
        if (Host && Host->Rib)
            PostMessage(Host->Rib, Msg, W, L);
    }
    void Select(const char *Id)
    {
        if (TTool *T = Tool(Id))
            T->CreateResizer_MouseInControlDirectly(true, true);
    }
    void KeyOnPanel(Qt::Key Key)
    {
        if (TfmBar *F = DropDownPanel().DropDownToolsForm)
            QTest::keyClick(F, Key);
    }

    struct TWay {
        const char *Name;
        int Start;
        std::function<void(BarsFreed &)> Act;
    };
    enum TFreed { fRibbon, fBars, fTools, fHost };
    // Every way, every operation it reaches, with the host freeing the ones given there.
    void ExpectEveryOperationMayFree(std::initializer_list<TFreed> Kinds);

    std::unique_ptr<TNotingBars> Host;
    // The hosts the panels dropped from, first to last.
    std::vector<std::unique_ptr<TNotingBars>> Chain;
    std::shared_ptr<TNotingBars::TNotes> Notes;
    QPointer<QWidget> Frame;
};

void BarsFreed::ExpectEveryOperationMayFree(std::initializer_list<TFreed> Kinds)
{
    const auto DragHeight = [](BarsFreed &F) {
        const Integer Y = F.Host && F.Host->Rib ? F.Host->Rib->height() - 2 : 0;
        F.Move(QPoint(395, Y));
        F.Press(QPoint(395, Y));
        F.Move(QPoint(395, Y - 40));
        F.Release(QPoint(395, Y - 40));
    };
    const auto DragTool = [](BarsFreed &F) {
        F.Select("run");
        if (!F.Host || !F.Host->Rib)
            return;
        F.Host->Rib->ToolDragLoop = LoopInto(F.Host->Rib, QPoint(395, 20));
        RibMouse().PressPoint = TPoint::fromQPoint(F.On("run") - F.Host->Rib->pos());
        F.Post(WM_RibStartToolDrag);
    };
    const auto DropFiles = [](BarsFreed &F) {
        if (!F.Host || !F.Host->Rib)
            return;
        QMimeData Files;
        Files.setUrls({QUrl::fromLocalFile(QCoreApplication::applicationFilePath()),
                       QUrl::fromLocalFile(QCoreApplication::applicationDirPath())});
        DragAndDrop(F.Host->Rib, &Files, QPoint(395, 20));
    };
    const TWay Ways[] = {
        {"a tab change", OnRibbon, [](BarsFreed &F) { F.ClickTab(1); }},
        {"a tab of the rolled ribbon", RolledUp, [](BarsFreed &F) { F.ClickTab(1); }},
        {"a tab that drops its tools", OnRibbon, [](BarsFreed &F) { F.ClickTab(2); }},
        {"a double click on a tab", OnRibbon,
         [](BarsFreed &F) {
             if (F.FPages)
                 QTest::mouseDClick(F.FPages->GetTabByInd(1), Qt::LeftButton, {}, QPoint(2, 2));
         }},
        {"the ribbon's new size", OnRibbon,
         [](BarsFreed &F) {
             if (F.Host && F.Host->Rib)
                 F.Host->Rib->resize(300, F.Host->Rib->height());
         }},
        {"a click on a button", OnRibbon, [](BarsFreed &F) { F.Click(F.On("run")); }},
        {"a click on a tool's drop-down list", OnRibbon,
         [](BarsFreed &F) {
             const TTool *T = F.Tool("list");
             const QWidget *C = T ? T->D.Control : nullptr;
             if (C)
                 F.Click(F.On("list", QPoint(C->width() - 3, C->height() / 2)));
         }},
        {"a Ctrl click on a tool", OnRibbon,
         [](BarsFreed &F) { F.Click(F.On("run"), Qt::LeftButton, Qt::ControlModifier); }},
        {"a right click on a tool", OnRibbon, [](BarsFreed &F) { F.Click(F.On("open"), Qt::RightButton); }},
        {"a double click on a selected tool", OnRibbon,
         [](BarsFreed &F) {
             F.Select("run");
             F.DoubleClick(F.On("run"));
         }},
        {"a double click on a separator", OnRibbon, [](BarsFreed &F) { F.DoubleClick(F.On("sep")); }},
        {"a rubber band on the empty ribbon", OnRibbon,
         [](BarsFreed &F) {
             F.Press(QPoint(395, 10));
             F.Move(QPoint(300, 30));
             F.Release(QPoint(300, 30));
         }},
        {"a right click on the empty ribbon", OnRibbon,
         [](BarsFreed &F) { F.Click(QPoint(395, 10), Qt::RightButton); }},
        {"the ribbon's height dragged at its edge", OnRibbon, DragHeight},
        {"a panel's height dragged at its edge in designer mode", OnPanel | Designer, DragHeight},
        {"a double click on the ribbon's edge", OnRibbon,
         [](BarsFreed &F) {
             const Integer Y = F.Host && F.Host->Rib ? F.Host->Rib->height() - 2 : 0;
             F.Move(QPoint(395, Y));
             F.DoubleClick(QPoint(395, Y));
         }},
        {"a tool's frame resized", OnRibbon,
         [](BarsFreed &F) {
             F.Select("open");
             F.Select("run");
             // The end of the frame's drag, as the frame calls it: a copy of its handler.
             if (TTool *T = F.Tool("run"); T && T->Resizer && T->Resizer->AfterResize) {
                 RibMouse().NewSubLineTop = 0;
                 RibMouse().NewSubLineCount = 1;
                 RibMouse().NewToolWidth = T->D.Width + 10;
                 TRect R;
                 const TAfterResize Handler = T->Resizer->AfterResize;
                 Handler(T->Resizer, R, rtResized, wsR, R);
             }
         }},
        {"a group renamed", OnRibbon,
         [](BarsFreed &F) {
             if (TTool *G = F.Tool("g"); G && F.Host->Rib)
                 F.Host->Rib->PostStartRename(G);
             Settle();
             // What the memo's Enter key posts.
             if (TZorMemo *M = RibRename().RenameMemo) {
                 M->SetText(QStringLiteral("New"));
                 F.Post(WM_RibEndRename, 1);
             }
         }},
        {"a tool's frame double-clicked on a panel", OnPanel,
         [](BarsFreed &F) {
             F.Select("wide");
             // The frame's double click on its side, as the frame calls it: a copy of its handler.
             if (TTool *T = F.Tool("wide"); T && T->Resizer && T->Resizer->OnDblClick) {
                 T->Resizer->setCursor(Qt::SizeHorCursor);
                 const TNotifyEvent Handler = T->Resizer->OnDblClick;
                 Handler(T->Resizer);
             }
         }},
        {"a tool dragged onto the ribbon", OnRibbon, DragTool},
        {"a tool dragged onto the ribbon in designer mode", Designer, DragTool},
        {"files dropped onto the ribbon", OnRibbon, DropFiles},
        {"files dropped onto the ribbon in designer mode", Designer, DropFiles},
        {"the add form's closing", OnRibbon, [](BarsFreed &F) { F.Post(WM_RibAfterCloseAddForm, 7); }},
        {"a popup's closing", OnRibbon, [](BarsFreed &F) { F.Post(WM_RibPopupClosed); }},
        {"a new triangle place", OnRibbon,
         [](BarsFreed &F) {
             if (!F.Host || !F.Host->Rib)
                 return;
             F.Host->Rib->BarUniqid_ForProc = F.Host->GetItem(0)->UniqId;
             F.Host->Rib->ToolUniqid_ForProc = "list";
             F.Post(WM_RibSetTriangle, 2);
         }},
        {"the re-show message", OnRibbon, [](BarsFreed &F) { F.Post(WM_RibReshowTools, 1, 1); }},
        {"Escape on the drop-down panel", RolledUp,
         [](BarsFreed &F) {
             F.ClickTab(0);
             F.Select("run");
             F.KeyOnPanel(Qt::Key_Escape);
         }},
        {"Delete on the drop-down panel", RolledUp,
         [](BarsFreed &F) {
             F.ClickTab(0);
             F.KeyOnPanel(Qt::Key_Delete);
         }},
        {"another key on the drop-down panel", RolledUp,
         [](BarsFreed &F) {
             F.ClickTab(0);
             F.KeyOnPanel(Qt::Key_A);
         }},
    };
    delete FPages; // each case has a tab control of its own
    FPages = nullptr;
    for (const TWay &W : Ways) {
        Make(W.Start);
        W.Act(*this);
        Settle();
        QList<QByteArray> Ops;
        for (const QByteArray &Op : Notes->Calls)
            if (!Ops.contains(Op))
                Ops.append(Op);
        Drop();
        EXPECT_FALSE(Ops.isEmpty()) << W.Name << " reaches the host";
        for (const QByteArray &Op : Ops)
            for (const TFreed Kind : Kinds) {
                static const char *const KindNames[] = {"the ribbon", "the bars", "the tools of its bars", "the host"};
                SCOPED_TRACE(std::string(W.Name) + ": " + Op.toStdString() + " frees " + KindNames[Kind]);
                Make(W.Start);
                bool Freed = false;
                Notes->FreeAt = Op;
                Notes->FreeWith = [this, Kind, &Freed] {
                    Freed = true;
                    if (Kind == fRibbon) {
                        delete Host->Rib.data();
                    } else if (Kind == fBars) {
                        Host->Clear();
                    } else if (Kind == fTools) {
                        // As a host that reads its bars anew: the lists stay.
                        for (Integer I = 0; I < Host->Count(); ++I)
                            Host->GetItem(I)->Tools->Clear();
                    } else {
                        Host.reset();
                    }
                };
                W.Act(*this);
                Settle();
                EXPECT_TRUE(Freed) << "not reached";
                if (Kind == fRibbon)
                    EXPECT_TRUE(Host && !Host->Rib && !Host->RibBack);
                else if (Kind == fBars)
                    EXPECT_TRUE(Host && Host->Count() == 0);
                else if (Kind == fTools)
                    EXPECT_TRUE(Host && Host->Count() > 0);
                else
                    EXPECT_FALSE(Host);
                Drop();
            }
    }
}

TEST_F(BarsFreed, TheHostMayFreeItsRibbonFromEveryOperationOnEveryWay) { ExpectEveryOperationMayFree({fRibbon}); }

TEST_F(BarsFreed, TheHostMayFreeItsBarsOrItselfFromEveryOperationOnEveryWay)
{
    ExpectEveryOperationMayFree({fBars, fHost});
}

TEST_F(BarsFreed, TheHostMayFreeTheToolsOfItsBarsFromEveryOperationOnEveryWay)
{
    ExpectEveryOperationMayFree({fTools});
}

} // namespace
