// A bars host on a real tab control (offscreen): tabs whose bar drops its tools, the pause after a tab's
// dropped tools closed, and rolling the ribbon up into the drop-down panel and down again.
#include "BarsTestSupport.h"

#include "EventLoopWait.h"
#include "WinHandle.h"
#include "WinKeys.h"
#include "ShotClock.h"
#include "ZorPagesTestSupport.h"
#include "zorSelector.h"
#include "zorUni_LibControls_TimerThread.h"
#include "zorRibbonState.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// Tests a bars host on a real tab control in three fixtures, each built on the one before.
// BarsTabs makes a TFakeBars host per test on the fixture's FPages. The host's drop requests are
// replaced by a recorder that keeps each rectangle in Drops and the last close callback in
// CloseDropped. BarsRoll puts the tab control into a 400x200 frame, shows the ribbon panel there
// with three fixed tabs and activates tab 0. BarsPanel then rolls the ribbon up and presses tab 1,
// so the drop-down panel is showing, and drives its delayed close with a manual clock. The tests
// share global unit state (RibbonOptions, DropDownPanel, BarsHosts, RibSelect), so each teardown
// resets it.
class BarsTabs : public PagesFixture {
protected:
    // The host goes first, then the deferred deletes are flushed, so whatever it queued with
    // deleteLater is gone before ResetRibbonState clears the unit's shared state for the next
    // test.
    void TearDown() override
    {
        Host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetRibbonState();
        PagesFixture::TearDown();
    }
    void MakeHost(const std::vector<TRibAppearType> &Appears)
    {
        Host = std::make_unique<TFakeBars>();
        Host->Pages = FPages;
        for (size_t I = 0; I < Appears.size(); ++I)
            Host->AddBar(QStringLiteral("Bar%1").arg(I), Appears[I]);
        FPages->SetTabSizesAndCoords(0);
        Host->ConnectTabHandlers();
        // No real menu opens: each drop only records its rectangle and keeps the close callback,
        // so a test can close the dropped tools itself.
        Host->OnDropToolsMenu = [this](const TRect &R, TNotifyEvent Close) {
            Drops.push_back(R);
            CloseDropped = Close;
        };
    }
    void Click(Integer I) { QTest::mouseClick(Tab(I), Qt::LeftButton, {}, QPoint(2, 2)); }
    void DoubleClick(Integer I) { QTest::mouseDClick(Tab(I), Qt::LeftButton, {}, QPoint(2, 2)); }

    // Held by unique_ptr so that a handler can reset it in the middle of a call, as a host that
    // frees itself would.
    std::unique_ptr<TFakeBars> Host;
    std::vector<TRect> Drops;
    TNotifyEvent CloseDropped;
};

// Activated says whether a press on the tab makes it the active page; when false, the tab is
// expected to drop its tools once instead.
struct TAppearCase {
    TRibAppearType Appear;
    bool Designer;
    bool Activated;
};

// A fixed tab activates. A drop-panel or drop-menu tab leaves no page active (-1) and drops once.
// In designer mode a drop-panel tab behaves like a fixed one.
TEST_F(BarsTabs, ATabWhoseBarDropsIsNotActivatedButDropsItsTools)
{
    const TAppearCase Cases[] = {
        {ratFixTab, false, true},
        {ratDropPanel, false, false},
        {ratDropMenu, false, false},
        {ratDropPanel, true, true},
    };
    for (const TAppearCase &C : Cases) {
        MakeHost({ratFixTab, C.Appear});
        Drops.clear();
        RibbonOptions().RibbonDesignerMode = C.Designer;
        Click(1);
        EXPECT_EQ(FPages->ActivePageIndex(), C.Activated ? 1 : -1) << C.Appear << C.Designer;
        ASSERT_EQ(Drops.size(), C.Activated ? 0u : 1u);
        if (!C.Activated) {
            // The dropped tools get the tab's width, both as the drop rectangle and as the list's
            // minimum form width.
            EXPECT_EQ(Drops[0].Width(), Tab(1)->width());
            EXPECT_EQ(Host->GetItem(1)->Tools->MinFormWidth, Tab(1)->width());
            EXPECT_TRUE(DropDownPanel().IsTabMenuShowing);
            // The tab stays marked as under the mouse while its tools are dropped; the close
            // callback clears that mark together with IsTabMenuShowing.
            EXPECT_TRUE(Tab(1)->MouseInControl_Directly());
            // A press on the tab while its tools are dropped does not drop them again.
            Click(1);
            EXPECT_EQ(Drops.size(), 1u);
            CloseDropped(nullptr);
            EXPECT_FALSE(DropDownPanel().IsTabMenuShowing);
            EXPECT_FALSE(Tab(1)->MouseInControl_Directly());
        }
        // Each case reuses the fixture's tab control, so designer mode, the active page and every
        // tab are undone before the next MakeHost adds its own.
        Host.reset();
        RibbonOptions().RibbonDesignerMode = false;
        FPages->SetActivePageIndex(-1);
        while (FPages->TabCount() > 0)
            delete FPages->GetTabByInd(0);
    }
}

TEST_F(BarsTabs, ABarSwitchedByItsTabShowsItsToolsOnTheRibbon)
{
    MakeHost({ratFixTab, ratFixTab});
    Host->BarTexts[QStringLiteral("Bar0")] = "Tool=0,Button,a1\r\nCaption=Open\r\nTool=0,Button,a2\r\nCaption=Save\r\n";
    // Bar1's properties are preset and marked read, so showing it gives the ribbon 2 sub-lines.
    // Bar0's are not preset, and switching to it gives 8.
    Host->BarTexts[QStringLiteral("Bar1")] = "Tool=0,Button,b1\r\nCaption=Find\r\nSubRibProps=\r\n";
    Host->GetItem(1)->FRibProp.SubLine_MaxCount = 2;
    Host->GetItem(1)->FIsRibPropReaded = true;
    RibbonOptions().IsRibbonReady = true;
    // IsRibbonReady is set before the first click, which is the one that shows Bar1's tools as
    // controls on the ribbon.
    Click(1);
    TTools *B = Host->GetItem(1)->Tools;
    ASSERT_EQ(Host->Shown(), B);
    ASSERT_EQ(B->Count(), 1);
    const QPointer<QWidget> Find = B->GetItem(0)->D.Control;
    ASSERT_TRUE(Find);
    EXPECT_EQ(Find->parentWidget(), Host->Rib);
    EXPECT_EQ(Host->Rib->Self_RibSubLineMaxCount, 2) << "the bar's properties went to the ribbon";
    EXPECT_FALSE(Host->GetItem(0)->Tools->FData.FIsLoaded) << "a bar is read when it is first shown";

    Click(0);
    TTools *A = Host->GetItem(0)->Tools;
    ASSERT_EQ(Host->Shown(), A);
    ASSERT_EQ(A->Count(), 2);
    EXPECT_TRUE(A->GetItem(0)->D.Control && A->GetItem(1)->D.Control);
    EXPECT_EQ(Host->Rib->Self_RibSubLineMaxCount, 8);

    // The saved selection of a list comes back when its bar is shown again.
    BarsHosts().SavedSelectionTools = B;
    BarsHosts().SavedSelection = {"b1"};
    Click(1);
    BarsHosts().SavedSelectionTools = nullptr;
    BarsHosts().SavedSelection.clear();
    ASSERT_EQ(Host->Restored.size(), 1);
    EXPECT_EQ(Host->Restored[0], std::make_pair(B, TStringArray{"b1"}));
    // Deferred deletes are flushed first: the old control may be deleted (the QPointer goes null)
    // or only hidden, and either passes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!Find || Find->isHidden()) << "the other bar's controls left the ribbon";
}

TEST_F(BarsTabs, AHostFreedWhileItsBarDropsIsLeftAlone)
{
    MakeHost({ratFixTab, ratDropPanel});
    // The host frees itself inside the drop. No tab becomes active, yet IsTabMenuShowing, set
    // before the drop was asked for, remains.
    Host->OnDropToolsMenu = [this](const TRect &, TNotifyEvent) { Host.reset(); };
    Click(1);
    EXPECT_FALSE(Host);
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    EXPECT_TRUE(DropDownPanel().IsTabMenuShowing) << "the drop had begun";
}

TEST_F(BarsTabs, AMenuTabPressedRightAfterItsToolsClosedIsNoClick)
{
    // The manual clock stands in for the host's time source, so the pause after a close is
    // measured in exact steps.
    auto Clock = std::make_shared<ManualClock>();
    BarsHosts().BarsClock = Clock;
    MakeHost({ratFixTab, ratDropMenu});
    // Worked numbers: the tools close at t. A press at t+40 is still swallowed, and one at t+60
    // drops again, so the pause ends after 40 ms and by 60 ms. A press while the tools are open
    // drops nothing more.
    Tab(1)->TabStyle = ppsMenu;
    Click(1);
    ASSERT_EQ(Drops.size(), 1u);
    Click(1);
    EXPECT_EQ(Drops.size(), 1u) << "open: the press is no click";
    CloseDropped(nullptr);
    Clock->Now += 40;
    Click(1);
    EXPECT_EQ(Drops.size(), 1u) << "40 ms after the close";
    Clock->Now += 20;
    Click(1);
    EXPECT_EQ(Drops.size(), 2u) << "60 ms after the close";
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
}

TEST_F(BarsTabs, AChainThroughABarDroppedAsAMenuReopensByItsUnicodeName)
{
    MakeHost({ratFixTab, ratDropMenu});
    TBar *MenuBar = Host->GetItem(1);
    MenuBar->BarNameW = QStringLiteral("Меню ☰ Ωmega");
    std::unique_ptr<TFakeBars> MenuHost;
    // Each drop makes a menu-dropped host for the menu bar, so a reopen of the chain can be seen
    // by MenuHost coming back.
    Host->OnDropToolsMenu = [&](const TRect &, TNotifyEvent Close) {
        CloseDropped = Close;
        MenuHost = std::make_unique<TFakeBars>(Host.get(), rptMenuDropped);
        MenuHost->AddBar(MenuBar->BarNameW);
    };
    Click(1);
    ASSERT_TRUE(MenuHost);
    TDropChainDesc Desc;
    // The stack holds the main host and the menu host. SaveDropChain notes the dropped tool as
    // coming from a menu, keyed by the bar's order string in UTF-8, so the Unicode name must
    // survive the round trip.
    Host->FillBarsStack(Desc.BarsStack, nullptr);
    ASSERT_EQ(Desc.BarsStack.size(), 2);
    SaveDropChain(Desc, false);
    ASSERT_EQ(Desc.DroppedTools.size(), 1);
    EXPECT_TRUE(Desc.DroppedTools[0].IsFromMenu);
    EXPECT_EQ(Desc.DroppedTools[0].UniqId, MenuBar->GetOrderString_SimpleW().toUtf8());

    MenuHost.reset();
    CloseDropped(nullptr);
    // Only the main host is left in the stack, and the menu host was freed and closed, so
    // ReopenDropChain has to drop the menu again through OnDropToolsMenu.
    Desc.BarsStack.resize(1);
    TTools *Reopened = ReopenDropChain(Desc, false);
    ASSERT_TRUE(MenuHost);
    EXPECT_EQ(Reopened, MenuHost->GetActiveTools());
    EXPECT_TRUE(MenuHost->ActivatedWindows.isEmpty()) << "a menu keeps the focus";
    MenuHost.reset();
}

// FFrame is owned by FForm through its Qt parent, so it is freed with the form.
class BarsRoll : public BarsTabs {
protected:
    void SetUp() override
    {
        BarsTabs::SetUp();
        FFrame = new QWidget(&FForm);
        FFrame->setGeometry(0, 0, 400, 200);
        FPages->setParent(FFrame);
        FFrame->show();
        FPages->show();
        MakeHost({ratFixTab, ratFixTab, ratFixTab});
        Host->ShowRibbonPanel_Or_PrepareDropDownForm(&FForm, FFrame);
        FPages->SetActivePageIndex(0);
    }
    QWidget *FFrame = nullptr;
};

// Rolling up leaves no active page and creates the drop-down form for this host. The sheets move
// into that form, and the frame shrinks to the height of the tabs. The second double click rolls
// down onto tab 2, frees the form and gives the sheets back to FPages.
TEST_F(BarsRoll, DoubleClickRollsUpAndDownAgainOnTheClickedTab)
{
    DoubleClick(1);
    ASSERT_TRUE(Host->IsDropDownStyle);
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    ASSERT_TRUE(DropDownPanel().DropDownToolsForm);
    EXPECT_EQ(DropDownPanel().DropDownToolsForm->FormBars, Host.get());
    EXPECT_EQ(FPages->SheetsBackPanel()->parentWidget(), DropDownPanel().DropDownToolsForm.data());
    EXPECT_EQ(FFrame->height(), FPages->TabsMainBackPanel()->height());

    DoubleClick(2);
    EXPECT_FALSE(Host->IsDropDownStyle);
    EXPECT_EQ(FPages->ActivePageIndex(), 2);
    EXPECT_FALSE(DropDownPanel().DropDownToolsForm);
    EXPECT_EQ(FPages->SheetsBackPanel()->parentWidget(), FPages);
}

TEST_F(BarsRoll, WithoutRollingByDoubleClickNothingRolls)
{
    // The host refuses rolling by double click, so the double click leaves the ribbon as it is.
    Host->CanRoll = false;
    DoubleClick(1);
    EXPECT_FALSE(Host->IsDropDownStyle);
}

TEST_F(BarsRoll, RollingDownWithoutATabOpensTheDefaultTab)
{
    // With bar 2 as default, rolling up and then down with no active tab opens index 2.
    Host->SetDefault(Host->GetItem(2));
    Host->Change_RollOfRibbons(nullptr);
    ASSERT_TRUE(Host->IsDropDownStyle);
    Host->Change_RollOfRibbons(nullptr);
    EXPECT_EQ(FPages->ActivePageIndex(), 2);
}

// Rolled up, the panel exists but stays hidden until a tab is pressed.
TEST_F(BarsRoll, RolledUpAPressShowsTheInactiveTabsToolsAndOnTheActiveOneEmptiesTheRibbon)
{
    Host->Change_RollOfRibbons(nullptr);
    ASSERT_TRUE(DropDownPanel().DropDownToolsForm);
    EXPECT_FALSE(DropDownPanel().DropDownToolsForm->isVisible());
    Click(1);
    EXPECT_EQ(FPages->ActivePageIndex(), 1);
    EXPECT_TRUE(DropDownPanel().DropDownToolsForm->isVisible());
    EXPECT_GE(Host->PanelShows, 1);
    EXPECT_EQ(Host->Shown(), Host->GetItem(1)->Tools);
    // The panel sits right under the frame: its y is the frame's global top plus its height.
    EXPECT_EQ(DropDownPanel().DropDownToolsForm->y(), FFrame->mapToGlobal(QPoint(0, 0)).y() + FFrame->height());

    // A press on the active tab deactivates it and empties the ribbon without recording a new
    // ribbon size.
    Click(1);
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    EXPECT_EQ(Host->Shown(), nullptr);
    EXPECT_TRUE(Host->RibbonSizes.isEmpty()) << "rolled up, the ribbon keeps its size";
}

TEST_F(BarsRoll, TheLayoutsHeightGoesToThePanelWhenRolledUp)
{
    Host->Change_RollOfRibbons(nullptr);
    ASSERT_TRUE(DropDownPanel().DropDownToolsForm);
    // Rolled up, a 300x70 layout sizes the panel to 70 plus the tabs' separator thickness and
    // records no ribbon size. Rolled down, the same call records {300, 70}.
    Host->SetRibBackSize(300, 70);
    EXPECT_EQ(DropDownPanel().DropDownToolsForm->height(), 70 + FPages->D.common_tabsSepThickness);
    EXPECT_TRUE(Host->RibbonSizes.isEmpty());
    Host->Change_RollOfRibbons(nullptr);
    Host->SetRibBackSize(300, 70);
    EXPECT_EQ(Host->RibbonSizes, (QList<std::pair<Integer, Integer>>{{300, 70}}));
}

// The host may free itself from any of its operations that the tab handlers, the roll or emptying the ribbon call;
// or the ribbon, from its default properties. Nothing of it is touched after.
TEST_F(BarsRoll, AHostMayFreeItselfFromWhatItsTabsAndTheRollCall)
{
    // Each action is kept as a named function so the case table below can hold a reference to it
    // for the whole loop.
    const std::function<void()> EmptyRibbon = [this] { Host->ActivateBar(nullptr); };
    const std::function<void()> SwitchTab = [this] { Click(1); };
    const std::function<void()> DropPanel = [this] { Click(2); };
    const std::function<void()> RollUp = [this] { DoubleClick(1); };
    const std::function<void()> RollDown = [this] { Host->Change_RollOfRibbons(nullptr); };
    const struct {
        const char *Op;
        const std::function<void()> &Act;
        bool RolledUp;
        bool FreesRibbon;
    } Cases[] = {
        {"OnBeforeChangeRibbonTab", EmptyRibbon, false, false},
        {"OnAfterChangeRibbonTab", EmptyRibbon, false, false},
        {"DoSetNewRibbonWidthHeight", EmptyRibbon, false, false},
        {"FreeChildControls", EmptyRibbon, false, false},
        {"OnBeforeChangeRibbonTab", SwitchTab, false, false},
        {"GetDefRibProp", SwitchTab, false, false},
        {"GetDefRibProp", SwitchTab, false, true},
        {"OnAfterChangeRibbonTab", SwitchTab, false, false},
        {"SkipFocusToMainForm_Before_CloseOldMenuPopup", DropPanel, false, false},
        {"FreeForms_BeforeShowList", DropPanel, false, false},
        {"DropToolsMenu", DropPanel, false, false},
        {"SkipFocusToMainForm_After_CloseOldMenuPopup", DropPanel, false, false},
        {"IsCanRollByDblClick", RollUp, false, false},
        {"OnBeforeChangeRibbonTab", RollUp, false, false},
        {"LockBackControl", RollUp, false, false},
        {"ProcChange_TabsFrame_Height_ByRoll", RollUp, false, false},
        {"UnLockBackControl", RollUp, false, false},
        {"OnAfterChangeRibbonTab", RollDown, true, false},
        {"OnShowDropDownToolsForm", RollDown, true, false},
        {"LockBackControl", RollDown, true, false},
        {"UnLockBackControl", RollDown, true, false},
        {"OnShowDropDownToolsForm", SwitchTab, true, false},
    };
    // Every case builds a frame, a tab control and a host of its own, and FPages is set back
    // afterwards so the fixture's teardown sees its first tab control.
    TZorPages *const First = FPages;
    RibbonOptions().IsRibbonReady = true;
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Op) + (C.RolledUp ? ", rolled up" : "") + (C.FreesRibbon ? ", the ribbon" : ""));
        auto *Frame = new QWidget(&FForm);
        Frame->setGeometry(0, 0, 400, 200);
        FPages = NewPages(QRect(0, 0, 400, 200));
        FPages->setParent(Frame);
        Frame->show();
        MakeHost({ratFixTab, ratFixTab, ratDropPanel});
        Host->ShowRibbonPanel_Or_PrepareDropDownForm(&FForm, Frame);
        FPages->SetActivePageIndex(0);
        if (C.RolledUp)
            Host->Change_RollOfRibbons(nullptr);
        // The fake calls Free when it reaches the operation named in FreeIn. Free deletes only the
        // ribbon, leaving the host, or it resets the host.
        Host->FreeIn = C.Op;
        if (C.FreesRibbon)
            Host->Free = [this] { delete Host->Rib.data(); };
        else
            Host->Free = [this] { Host.reset(); };
        C.Act();
        // It passes when the host is gone or its Free was cleared; a case where the host survives
        // expects Free to have been cleared once it ran.
        EXPECT_TRUE(!Host || !Host->Free) << "not called";
        // The host survives exactly in the cases that free only the ribbon.
        EXPECT_EQ(Host == nullptr, !C.FreesRibbon);
        Host.reset();
        delete Frame;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FPages = First;
}

// ---- The drop-down panel ----

class BarsPanel : public BarsRoll {
protected:
    void SetUp() override
    {
        BarsRoll::SetUp();
        // The same clock times the panel's delayed close. The setup press reads it too, which is
        // why Started is reset to 0 right after.
        BarsHosts().BarsClock = FClock;
        Host->Change_RollOfRibbons(nullptr);
        Click(1);
        ASSERT_TRUE(DropDownPanel().DropDownToolsForm && DropDownPanel().DropDownToolsForm->isVisible());
        Panel = DropDownPanel().DropDownToolsForm;
        // The presses read the clock too; only the delays count from here on.
        FClock->Started = 0;
        // The count of open handles is taken before any delay starts, so teardown can wait until a
        // cancelled delay's thread has given its handles back.
        FHandlesBefore = OpenHandleCount();
    }
    void TearDown() override
    {
        // A cancelled delay frees itself from the event loop (it holds its thread's handles till then).
        EXPECT_TRUE(ProcessEventsUntil([this] { return OpenHandleCount() <= FHandlesBefore; }));
        BarsRoll::TearDown();
    }
    // Builds the WM_KILLFOCUS message the panel would get, with W as the window taking the focus,
    // and passes it straight to the panel's handler.
    void LoseFocusTo(QWidget *W)
    {
        const TCWPStruct Msg{Panel, WM_KILLFOCUS, W};
        Panel->Proc_KillFocus(&Msg);
    }
    // Waits until the pending delay has read its start, moves the time on and lets a due shot fire.
    void Advance(DWORD Ms)
    {
        // Moving the clock before the delay has read its start would shift that start, so this
        // first waits for Started to reach 1.
        ASSERT_TRUE(ProcessEventsUntil([&] { return FClock->Started >= 1; }));
        FClock->Now += Ms;
    }
    std::shared_ptr<ManualClock> FClock = std::make_shared<ManualClock>();
    QPointer<TfmBar> Panel;
    QWidget Other;
    size_t FHandlesBefore = 0;
};

TEST_F(BarsPanel, FocusLeavingForAnotherWindowClosesThePanelAfter100ms)
{
    LoseFocusTo(&Other);
    ASSERT_TRUE(Panel->IsClosePending());
    // Worked numbers: at 99 ms the panel is still showing after 40 ms of event processing; one
    // more millisecond reaches 100 and closes it.
    Advance(99);
    ProcessEventsUntil([] { return false; }, 40);
    EXPECT_TRUE(Panel->isVisible());
    FClock->Now += 1;
    EXPECT_TRUE(ProcessEventsUntil([&] { return !Panel->isVisible(); }));
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    EXPECT_FALSE(Panel->IsClosePending());
}

TEST_F(BarsPanel, FocusStayingInsideOrGoingToAnExcludedWindowKeepsThePanel)
{
    auto *Inside = new QWidget(Panel);
    QWidget Dialog;
    auto *InDialog = new QWidget(&Dialog);
    DropDownPanel().DropDownExcludes = {&Dialog};
    // Focus moving to the panel, to a child of it, to an excluded dialog or to a child of that
    // dialog starts no close.
    for (QWidget *To : {static_cast<QWidget *>(Panel.data()), Inside, InDialog, static_cast<QWidget *>(&Dialog)}) {
        LoseFocusTo(To);
        EXPECT_FALSE(Panel->IsClosePending());
    }
    // While a dialog holds the lock, even a focus loss to an unrelated window starts no close, and
    // an explicit check leaves the panel open too.
    DropDownPanel().DropDownDialogLock = 1;
    LoseFocusTo(&Other);
    EXPECT_FALSE(Panel->IsClosePending()) << "a dialog runs";
    Host->CheckCloseDropDownToolsForm();
    EXPECT_TRUE(Panel->isVisible());
}

TEST_F(BarsPanel, AClosingPanelDropsItsPendingClose)
{
    LoseFocusTo(&Other);
    ASSERT_TRUE(Panel->IsClosePending());
    // Closing cancels the pending close. The panel is shown again and 200 ms pass, and it must
    // stay open.
    Panel->close();
    EXPECT_FALSE(Panel->IsClosePending());
    Panel->show();
    Advance(200);
    ProcessEventsUntil([] { return false; }, 40);
    EXPECT_TRUE(Panel->isVisible()) << "the cancelled delay closes nothing";
}

TEST_F(BarsPanel, EscClearsTheSelectionFirstAndClosesSecond)
{
    TTools *L = Host->GetActiveTools();
    TTool *T = L->AddTool(ttButton, "t", -1, 0, 0);
    Host->CreateResizer_MouseInControlDirectly(T, true, true);
    ASSERT_TRUE(T->IsSelect());
    // The first Escape only clears the selection. The second closes the panel.
    QTest::keyClick(Panel, Qt::Key_Escape);
    EXPECT_FALSE(T->IsSelect());
    EXPECT_TRUE(Panel->isVisible());
    QTest::keyClick(Panel, Qt::Key_Escape);
    EXPECT_FALSE(Panel->isVisible());
}

TEST_F(BarsPanel, EscDuringARubberBandEndsOnlyTheBand)
{
    TTools *L = Host->GetActiveTools();
    TTool *T = L->AddTool(ttButton, "t", -1, 0, 0);
    Host->CreateResizer_MouseInControlDirectly(T, true, true);
    RibSelect().RibSelector = new TZorSelector(Host->Rib, 5, 5, nullptr, nullptr, nullptr);
    // Escape clears the rubber band from the unit state at once, while the selector object itself
    // goes only with the deferred deletes, which is why Band is checked after the flush.
    const QPointer<TZorSelector> Band = RibSelect().RibSelector.data();
    QTest::keyClick(Panel, Qt::Key_Escape);
    EXPECT_FALSE(RibSelect().RibSelector);
    EXPECT_TRUE(T->IsSelect());
    EXPECT_TRUE(Panel->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Band);
}

TEST_F(BarsPanel, DeleteKeepsTheDialogLockBalancedAlsoWhenTheHostFails)
{
    QList<Integer> LockDuring;
    for (bool Throws : {false, true}) {
        // The lock is taken around OnDelete (1 during the call both times) and given back even
        // when the host throws; the exception does not reach the test.
        Host->OnDelete = [&LockDuring, Throws] {
            LockDuring.append(DropDownPanel().DropDownDialogLock);
            if (Throws)
                throw std::runtime_error("refused");
        };
        QTest::keyClick(Panel, Qt::Key_Delete);
        EXPECT_EQ(DropDownPanel().DropDownDialogLock, 0) << Throws;
    }
    EXPECT_EQ(LockDuring, (QList<Integer>{1, 1}));
    EXPECT_TRUE(Panel->isVisible());
    // Keys other than Delete and Escape reach the host as virtual key codes: F1 arrives as VK_F1.
    QTest::keyClick(Panel, Qt::Key_F1);
    EXPECT_EQ(Host->OtherKeys, (QList<Word>{Word(VK_F1)}));
}

// A host that its own deletion frees gives its lock back all the same, and the panel forgets it.
TEST_F(BarsPanel, DeleteThatFreesTheHostGivesTheLockBack)
{
    // The host frees itself inside its own delete. The lock still comes back to 0, and the panel
    // survives with no host.
    Host->OnDelete = [this] { Host.reset(); };
    QTest::keyClick(Panel, Qt::Key_Delete);
    EXPECT_EQ(Host, nullptr);
    EXPECT_EQ(DropDownPanel().DropDownDialogLock, 0);
    ASSERT_TRUE(Panel);
    EXPECT_EQ(Panel->FormBars, nullptr);
}

// A dialog's end counts where its start did, also when the ribbon rolled down in between; rolled up again, the
// panel closes on a focus loss as before.
TEST_F(BarsPanel, ADialogEndsItsLockAlsoWhenTheRibbonRolledDownMeanwhile)
{
    // The lock is taken rolled up and given back after rolling down, and it must still come back
    // to 0.
    Host->StartDialog_ForDropDown_LockClose(false);
    ASSERT_EQ(DropDownPanel().DropDownDialogLock, 1);
    Host->Change_RollOfRibbons(nullptr);
    ASSERT_FALSE(Host->IsDropDownStyle);
    Host->EndDialog_ForDropDown_LockClose(false, false);
    EXPECT_EQ(DropDownPanel().DropDownDialogLock, 0);

    // Rolling up again and pressing tab 1 makes a new panel form, so Panel is read again before
    // the 100 ms focus-loss close is checked on it.
    Host->Change_RollOfRibbons(nullptr);
    Click(1);
    Panel = DropDownPanel().DropDownToolsForm;
    ASSERT_TRUE(Panel && Panel->isVisible());
    LoseFocusTo(&Other);
    ASSERT_TRUE(Panel->IsClosePending());
    Advance(100);
    EXPECT_TRUE(ProcessEventsUntil([this] { return !Panel->isVisible(); }));
}

// A second host with a tab control of its own leaves the first host's panel, and the sheets in it, alone: outside
// drop-down style it frees no panel, and rolled up it moves its sheets into no panel of another host.
TEST_F(BarsPanel, ASecondHostLeavesTheFirstHostsPanelAndSheetsAlone)
{
    // The second host sits in its own frame below the first and has its own tab control, so only
    // the shared DropDownPanel state could tie the two together.
    auto *Frame2 = new QWidget(&FForm);
    Frame2->setGeometry(0, 200, 400, 200);
    TZorPages *Pages2 = NewPages(QRect(0, 0, 400, 200));
    Pages2->setParent(Frame2);
    TFakeBars Second;
    Second.Pages = Pages2;
    Second.AddBar(QStringLiteral("Other"));
    const QPointer<QWidget> Sheets = FPages->SheetsBackPanel();
    Second.ShowRibbonPanel_Or_PrepareDropDownForm(&FForm, Frame2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Panel);
    EXPECT_EQ(DropDownPanel().DropDownToolsForm, Panel);
    EXPECT_EQ(Panel->FormBars, Host.get());
    ASSERT_TRUE(Sheets);
    EXPECT_EQ(Sheets->parentWidget(), Panel.data());

    // Rolling the second host up keeps its sheets in its own tab control and leaves the first
    // host's sheets in the first host's panel.
    Second.Change_RollOfRibbons(nullptr);
    EXPECT_EQ(Pages2->SheetsBackPanel()->parentWidget(), Pages2);
    EXPECT_EQ(Sheets->parentWidget(), Panel.data());
    delete Frame2;
}

TEST_F(BarsPanel, AClosingAskedByTheSystemLeavesNoTabActive)
{
    ASSERT_EQ(FPages->ActivePageIndex(), 1);
    // A close pending from a focus loss is dropped when the window system closes the panel, and no
    // tab stays active.
    LoseFocusTo(&Other);
    ASSERT_TRUE(Panel->windowHandle());
    Panel->windowHandle()->close();
    EXPECT_FALSE(Panel->isVisible());
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    EXPECT_FALSE(Panel->IsClosePending());
}

TEST_F(BarsPanel, ThePanelHasRoundedCornersAndStaysOnTop)
{
    EXPECT_TRUE(Panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(Panel->windowFlags() & Qt::FramelessWindowHint);
    // The mask cuts the corner at (0, 0) but keeps (5, 5) and the middle of the top edge, which
    // rounds the corners.
    const QRegion Mask = Panel->mask();
    EXPECT_FALSE(Mask.contains(QPoint(0, 0)));
    EXPECT_TRUE(Mask.contains(QPoint(5, 5)));
    EXPECT_TRUE(Mask.contains(QPoint(Panel->width() / 2, 0)));
}

} // namespace
