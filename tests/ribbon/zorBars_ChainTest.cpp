// The list of hosts and the chains of dropped hosts: building a chain from any of its hosts, the dialog
// lock across hosts, the excluded windows, and saving and reopening a chain of panels.
#include "BarsTestSupport.h"

#include "ZorBut.h"
#include "ZorControls_GroupBox.h"
#include "zorRibbonState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reduces a stack to its host pointers in stack order, so that a whole stack can be checked with
// one EXPECT_EQ against an expected vector.
std::vector<TBars *> Hosts(const TBarsArr &Stack)
{
    std::vector<TBars *> H;
    for (const TBarsItem &Item : Stack)
        H.push_back(Item.FBars);
    return H;
}

// Three hosts, each dropped by a button from the one before it, and each given one bar named
// "Main". Panel and Nested are declared after the host they name, so each parent is constructed
// before the host that refers to it.
struct TChain {
    TFakeBars Main;
    TFakeBars Panel{&Main, rptButtonDropped};
    TFakeBars Nested{&Panel, rptButtonDropped};
    TChain()
    {
        Main.AddBar(QStringLiteral("Main"));
        Panel.AddBar(QStringLiteral("Main"));
        Nested.AddBar(QStringLiteral("Main"));
    }
};

// Starting the walk from the top, the middle or the bottom host must give the same three hosts,
// top first.
TEST(BarsChain, AnyHostOfTheChainGivesTheWholeChainTopFirst)
{
    TChain C;
    TFakeBars Alone;
    const std::vector<TBars *> Expected{&C.Main, &C.Panel, &C.Nested};
    for (TBars *From : Expected) {
        TBarsArr Stack;
        From->FillBarsStack(Stack, nullptr);
        EXPECT_EQ(Hosts(Stack), Expected);
    }
    TBarsArr Stack;
    // Alone has no parent and no bar, and it gives an empty stack rather than a one-entry stack.
    Alone.FillBarsStack(Stack, nullptr);
    EXPECT_TRUE(Stack.isEmpty());

    TIntArray Ids;
    // The ids come from the same walk: one per host, taken from that host's first bar, top first.
    C.Panel.FillBarsStackIds(Ids, nullptr);
    EXPECT_EQ(Ids, (TIntArray{C.Main.GetItem(0)->UniqId, C.Panel.GetItem(0)->UniqId, C.Nested.GetItem(0)->UniqId}));
    EXPECT_EQ(C.Nested.GetFirstParentBars(), &C.Main);
    EXPECT_EQ(TBars::GetFirstParentBar(C.Nested.GetItem(0)), C.Main.GetItem(0));
    // A null bar gives null rather than failing.
    EXPECT_EQ(TBars::GetFirstParentBar(nullptr), nullptr);
}

// Main has bars A and B, and FromA and FromB each carry the bar of the same name. Passing a bar
// picks the branch of the chain.
TEST(BarsChain, WithABarOnlyTheHostsDroppedFromItFollow)
{
    TFakeBars Main;
    TBar *A = Main.AddBar(QStringLiteral("A"));
    Main.AddBar(QStringLiteral("B"));
    TFakeBars FromA(&Main, rptButtonDropped);
    FromA.AddBar(QStringLiteral("A"));
    TFakeBars FromB(&Main, rptButtonDropped);
    FromB.AddBar(QStringLiteral("B"));
    TBarsArr Stack;
    // Passing A keeps Main and FromA and leaves out FromB, whose bar is B.
    Main.FillBarsStack(Stack, A);
    EXPECT_EQ(Hosts(Stack), (std::vector<TBars *>{&Main, &FromA}));
    // The same Stack is filled again. Size 3, not 2 + 3 = 5, shows that the fill replaces what the
    // stack held rather than appending to it.
    Main.FillBarsStack(Stack, nullptr);
    EXPECT_EQ(Stack.size(), 3);
}

TEST(BarsChain, LookupsOverTheLivingHosts)
{
    TChain C;
    TBar *Nested = C.Nested.GetItem(0);
    // Giving the nested bar the parent tool "x" puts "/x" at the end of its order string, so the
    // lookup below can reach only that bar.
    C.Nested.GetItem(0)->Tools->ParentToolUniqId = "x";
    EXPECT_TRUE(IsBarAlive(Nested));
    EXPECT_EQ(FindBarByUniqId(Nested->UniqId), Nested);
    EXPECT_EQ(FindBarByOrderString(QStringLiteral("AMain/x")), Nested);
    EXPECT_EQ(FindBarByOrderString(QStringLiteral("AMAIN/x")), nullptr) << "letter case counts";
    // Hosts are taken last to first: the nested host's bar shadows the others of the same name.
    C.Nested.GetItem(0)->Tools->ParentToolUniqId.clear();
    EXPECT_EQ(FindBarByOrderString(QStringLiteral("AMain")), Nested);
    // The host's current UniqueNumOfBars is found as an entry, while a number 1000 above it is
    // unknown and gives -1.
    EXPECT_GE(IndexOfHostEntry(&C.Panel, C.Panel.State().UniqueNumOfBars), 0);
    EXPECT_EQ(IndexOfHostEntry(&C.Panel, C.Panel.State().UniqueNumOfBars + 1000), -1);
    TBarsArr Stack;
    C.Main.FillBarsStack(Stack, nullptr);
    // In Main's stack, index 0 is Main, 1 is Panel and 2 is Nested. Index 3 lies past the end, so
    // StackActiveTools gives null there.
    EXPECT_EQ(IndexOfToolsHostInStack(Stack, Nested->Tools), 2);
    EXPECT_EQ(IndexOfToolsHostInStack(Stack, nullptr), -1);
    EXPECT_EQ(StackActiveTools(Stack, 1), C.Panel.GetItem(0)->Tools);
    EXPECT_EQ(StackActiveTools(Stack, 3), nullptr);
    EXPECT_EQ(IndexOfStackHostByWindow(Stack, &C.Panel.RibWindow), 1);
    EXPECT_EQ(IndexOfStackHostByWindow(Stack, C.Panel.Rib), -1) << "only the ribbon's top-level window counts";
}

// ---- Showing a list again ----

TEST(BarsReshow, AListShownAgainMarksTheListsItDroppedFromUpTheChain)
{
    // B is Main's button and C is the Panel's button. Panel drops from "b" and Nested from "c".
    // NotHit hangs off Panel as a not-hit drop, and Menu hangs off Main as a menu drop, so each
    // drop kind can be checked from one setup.
    TFakeBars Main;
    TTools *MainTools = Main.AddBar(QStringLiteral("Main"))->Tools;
    TTool *B = MainTools->AddTool(ttButton, "b", -1, 0, 0);
    TFakeBars Panel(&Main, rptButtonDropped);
    TTools *PanelTools = Panel.AddBar(QStringLiteral("Main"))->Tools;
    PanelTools->ParentToolUniqId = "b";
    TTool *C = PanelTools->AddTool(ttButton, "c", -1, 0, 0);
    TFakeBars Nested(&Panel, rptButtonDropped);
    TTools *NestedTools = Nested.AddBar(QStringLiteral("Main"))->Tools;
    NestedTools->ParentToolUniqId = "c";
    TFakeBars NotHit(&Panel, rptNotHitDropped);
    TTools *NotHitTools = NotHit.AddBar(QStringLiteral("Main"))->Tools;
    TFakeBars Menu(&Main, rptMenuDropped);
    TTools *MenuTools = Menu.AddBar(QStringLiteral("Main"))->Tools;

    // Clears every flag the cases read and marks both lists loaded, so each case starts from the
    // same state.
    const auto Reset = [&] {
        B->IsNeedRereadItems = C->IsNeedRereadItems = false;
        MainTools->SetNeedRefresh_NotHitBut(false);
        PanelTools->SetNeedRefresh_NotHitBut(false);
        MainTools->FData.FIsLoaded = PanelTools->FData.FIsLoaded = true;
    };
    Reset();
    // A button drop marks the button it dropped from and every button above it. It does not set
    // the not-hit refresh.
    Nested.MarkParentsChanged(NestedTools);
    EXPECT_TRUE(C->IsNeedRereadItems) << "the button the panel dropped from";
    EXPECT_TRUE(B->IsNeedRereadItems) << "and on up the chain";
    EXPECT_FALSE(PanelTools->State().IsNeedRefresh_NotHitBut);

    Reset();
    // A not-hit drop sets its parent's not-hit refresh in place of marking C, yet B higher up is
    // still marked.
    NotHit.MarkParentsChanged(NotHitTools);
    EXPECT_TRUE(PanelTools->State().IsNeedRefresh_NotHitBut);
    EXPECT_FALSE(C->IsNeedRereadItems);
    EXPECT_TRUE(B->IsNeedRereadItems);

    Reset();
    // A menu drop unloads the list it showed and marks no button.
    Menu.MarkParentsChanged(MenuTools);
    EXPECT_FALSE(MainTools->FData.FIsLoaded) << "the bar the menu showed is read again";
    EXPECT_FALSE(B->IsNeedRereadItems);
    EXPECT_FALSE(MainTools->State().IsNeedRefresh_NotHitBut);

    // The top of a chain: read again only in drop-down style.
    Reset();
    // At the top of the chain nothing is unloaded unless the host is in drop-down style. The style
    // is reset afterwards so later cases see a standard host.
    Main.MarkParentsChanged(MainTools);
    EXPECT_TRUE(MainTools->FData.FIsLoaded);
    Main.IsDropDownStyle = true;
    Main.MarkParentsChanged(MainTools);
    EXPECT_FALSE(MainTools->FData.FIsLoaded);
    Main.IsDropDownStyle = false;

    // Shown again through the list, the marking follows.
    Reset();
    // The reshow hands back the same list and does the same marking as the button drop above.
    EXPECT_EQ(NestedTools->ReshowTools_AndMarkChanges(false, false, false, false), NestedTools);
    EXPECT_TRUE(C->IsNeedRereadItems);
}

TEST(BarsChain, AContinuedGroupLightsUpItsSourceGroupUpTheChain)
{
    TChain Ch;
    // Each call puts a group tool "g" into the host's first bar, with a group box on that host's
    // ribbon as its control, and returns the box.
    const auto AddGroup = [](TFakeBars &H, bool iIsContinue) {
        TTool *G = H.GetItem(0)->Tools->AddTool(ttGroup, "g", -1, 0, 0);
        G->D.IsGrpContinue = iIsContinue;
        G->D.Control = new TZorGroupBox(H.Rib);
        return static_cast<TZorGroupBox *>(G->D.Control);
    };
    TZorGroupBox *Source = AddGroup(Ch.Main, false);
    TZorGroupBox *Middle = AddGroup(Ch.Panel, true);
    TTool *Nested = Ch.Nested.GetItem(0)->Tools->AddTool(ttGroup, "g", -1, 0, 0);
    Nested->D.IsGrpContinue = true;
    Nested->D.Control = new TZorGroupBox(Ch.Nested.Rib);
    // With both arguments true, hovering the nested continued group lights its source group and
    // the middle group. Passing false unlights them. A false second argument leaves the others
    // unlit.
    Nested->MouseInControlDirectly(true, true);
    EXPECT_TRUE(Source->MouseInControl_Directly());
    EXPECT_TRUE(Middle->MouseInControl_Directly());
    Nested->MouseInControlDirectly(false, true);
    EXPECT_FALSE(Source->MouseInControl_Directly());
    Nested->MouseInControlDirectly(true, false);
    EXPECT_FALSE(Source->MouseInControl_Directly()) << "only when asked";
}

TEST(BarsReshow, InDesignerModeTheHostChecksTheBarIdsTakenBeforeTheReshow)
{
    TChain Ch;
    TTools *Nested = Ch.Nested.GetItem(0)->Tools;
    // The ids are taken before the reshow, because the hook below replaces Main's bar and so
    // changes its first id.
    const TIntArray Before{Ch.Main.GetItem(0)->UniqId, Ch.Panel.GetItem(0)->UniqId, Ch.Nested.GetItem(0)->UniqId};
    // The re-show gives the first host a new bar.
    Ch.Nested.Rib->AfterReshowTools = [&Ch](TTools *) {
        delete Ch.Main.GetItem(0);
        Ch.Main.AddBar(QStringLiteral("Main"));
    };
    // Designer mode is a shared option, so its old value is saved and put back for the tests that
    // follow.
    const bool Saved = RibbonOptions().RibbonDesignerMode;
    RibbonOptions().RibbonDesignerMode = true;
    EXPECT_EQ(Nested->ReshowTools_AndMarkChanges(false, false, false, false), Nested);
    RibbonOptions().RibbonDesignerMode = Saved;
    // Only the host being reshown checks ids, and it checks exactly the ids taken before the
    // reshow. Main checks none.
    EXPECT_EQ(Ch.Nested.CheckedBarIds, QList<TIntArray>{Before});
    EXPECT_TRUE(Ch.Main.CheckedBarIds.isEmpty());
    Ch.Nested.Rib->AfterReshowTools = nullptr;
    // With the hook removed and designer mode back at its saved value, no new check happens, so
    // the count stays at 1.
    EXPECT_EQ(Nested->ReshowTools_AndMarkChanges(false, false, false, false), Nested);
    EXPECT_EQ(Ch.Nested.CheckedBarIds.size(), 1) << "only in designer mode";
}

TEST(BarsReshow, OverManyLevelsTheFirstHostShowsItsToolsAndTheChainStandsAgain)
{
    TChain Ch;
    TTools *Nested = Ch.Nested.GetItem(0)->Tools;
    Nested->AddTool(ttButton, "n", -1, 0, 0);
    Ch.Main.GetItem(0)->Tools->AddTool(ttButton, "m", -1, 0, 0);
    // The frees are counted before the reshow so that the change can be measured.
    const Integer MainFrees = Ch.Main.ChildFrees, NestedFrees = Ch.Nested.ChildFrees;
    // No panel is open: the chain reopens no further than its first host.
    EXPECT_EQ(Nested->ReshowTools_AndMarkChanges(false, false, true, false), Ch.Main.GetActiveTools());
    EXPECT_EQ(Ch.Main.ChildFrees, MainFrees + 1);
    EXPECT_EQ(Ch.Nested.ChildFrees, NestedFrees);

    // A host of no chain shows the list itself.
    TFakeBars Alone;
    TTools *L = Alone.AddBar(QStringLiteral("Alone"))->Tools;
    L->AddTool(ttButton, "a", -1, 0, 0);
    const Integer Frees = Alone.ChildFrees;
    // A host with no chain returns its own list and counts one free of its own.
    EXPECT_EQ(L->ReshowTools_AndMarkChanges(false, false, true, false), L);
    EXPECT_EQ(Alone.ChildFrees, Frees + 1);
}

// ---- The dialog lock ----

enum TLockStep { Start, StartFromStart, End, Finish };

// One scripted run: the steps to play and the lock count expected after them.
struct TLockCase {
    const char *Name;
    std::vector<TLockStep> Steps;
    Integer Expected;
};

// Start and StartFromStart both start a dialog, the second passing true. End and Finish both end
// one, Finish passing true as the first argument.
void RunLockSteps(TBars &Host, const std::vector<TLockStep> &Steps)
{
    for (TLockStep S : Steps) {
        if (S == Start || S == StartFromStart)
            Host.StartDialog_ForDropDown_LockClose(S == StartFromStart);
        else
            Host.EndDialog_ForDropDown_LockClose(S == Finish, false);
    }
}

TEST(BarsDialogLock, CountsUpAndDownInHostsThatTakePart)
{
    // In "from start resets", Start and Start bring the count to 2, and StartFromStart then sets
    // it to 1 rather than 3. In "one end too many", the extra End leaves the count at 0, not -1.
    const TLockCase Cases[] = {
        {"balanced", {StartFromStart, Start, End, End}, 0},
        {"one end too many", {StartFromStart, Start, End, End, End}, 0},
        {"finish from any count", {Start, Start, Start, Finish}, 0},
        {"from start resets", {Start, Start, StartFromStart}, 1},
        {"open", {StartFromStart, Start, End}, 1},
    };
    for (const TLockCase &C : Cases) {
        // The lock count is shared, so it is zeroed before each host plays the steps.
        DropDownPanel().DropDownDialogLock = 0;
        TFakeBars Host;
        // Two kinds of host take part and must give the same counts: a host in drop-down style,
        // and a not-hit dropped host with no parent.
        Host.IsDropDownStyle = true;
        RunLockSteps(Host, C.Steps);
        EXPECT_EQ(DropDownPanel().DropDownDialogLock, C.Expected) << C.Name;
        DropDownPanel().DropDownDialogLock = 0;
        TFakeBars Panel(nullptr, rptNotHitDropped);
        RunLockSteps(Panel, C.Steps);
        EXPECT_EQ(DropDownPanel().DropDownDialogLock, C.Expected) << C.Name << " (dropped host)";
    }
    DropDownPanel().DropDownDialogLock = 0;
}

TEST(BarsDialogLock, AStandardHostNeitherLocksNorReleasesAPanelsLock)
{
    DropDownPanel().DropDownDialogLock = 0;
    TFakeBars Main;
    TFakeBars Panel(&Main, rptButtonDropped);
    // A standard host's start leaves the lock at 0.
    Main.StartDialog_ForDropDown_LockClose(true);
    EXPECT_EQ(DropDownPanel().DropDownDialogLock, 0);
    // The panel raises the lock to 1. Main's end and finish both leave it at 1, and only the
    // panel's own end brings it back to 0.
    Panel.StartDialog_ForDropDown_LockClose(false);
    Main.EndDialog_ForDropDown_LockClose(false, false);
    Main.EndDialog_ForDropDown_LockClose(true, false);
    EXPECT_EQ(DropDownPanel().DropDownDialogLock, 1);
    Panel.EndDialog_ForDropDown_LockClose(false, false);
    EXPECT_EQ(DropDownPanel().DropDownDialogLock, 0);
}

TEST(BarsDropDown, AWindowInsideAnExcludedWindowCountsAsExcluded)
{
    TFakeBars Host;
    QWidget Dialog;
    auto *Inner = new QWidget(&Dialog);
    auto *Deeper = new QWidget(Inner);
    QWidget Elsewhere;
    // The exclusion list is shared and is cleared at the end. Dialog is excluded, Deeper counts
    // through its parents, Elsewhere does not, and null is never excluded.
    DropDownPanel().DropDownExcludes = {&Dialog};
    EXPECT_TRUE(Host.CheckExclude_ForDropDown(&Dialog));
    EXPECT_TRUE(Host.CheckExclude_ForDropDown(Deeper));
    EXPECT_FALSE(Host.CheckExclude_ForDropDown(&Elsewhere));
    EXPECT_FALSE(Host.CheckExclude_ForDropDown(nullptr));
    DropDownPanel().DropDownExcludes.clear();
}

// ---- Saving and reopening ----

// Panels that open as hosts of their own: level k shows the tool "t<k+1>", unless it was deleted.
struct TPanelWorld {
    // Window is the parent of every drop button, Panels owns each host that a drop opens, and
    // Deleted names the tools that Fill leaves out.
    QWidget Window;
    std::vector<std::unique_ptr<TFakeBars>> Panels;
    QList<QByteArray> Deleted;
    std::unique_ptr<TFakeBars> Main = std::make_unique<TFakeBars>();

    TPanelWorld() { Fill(*Main, 1); }
    // Adds a "Main" bar holding t<Level> and t<Level>-other. For example, level 2, as a
    // button-dropped host, has the parent tool "t1" and the tools "t2" and "t2-other". A deleted
    // id loses its tool and gets no list or button, so no further level can open from it.
    void Fill(TFakeBars &Host, Integer Level)
    {
        TBar *B = Host.AddBar(QStringLiteral("Main"));
        if (Host.RibPanelType == rptButtonDropped)
            B->Tools->ParentToolUniqId = "t" + QByteArray::number(Level - 1);
        const QByteArray Id = "t" + QByteArray::number(Level);
        TTool *T = B->Tools->AddTool(ttButton, Id, -1, 0, 0);
        B->Tools->AddTool(ttButton, Id + "-other", -1, 0, 0);
        if (Deleted.contains(Id)) {
            delete T;
            return;
        }
        T->D.ListItems = B->Tools->NewItemsList(Id, 1);
        auto *But = new TDropBut;
        But->setParent(&Window);
        // Dropping the button opens the next level as a new host dropped from Host, and Panels
        // takes ownership of it.
        But->OnDrop = [this, &Host, Level] {
            Panels.push_back(std::make_unique<TFakeBars>(&Host, rptButtonDropped));
            Fill(*Panels.back(), Level + 1);
        };
        T->D.Control = But;
    }
};

TEST(BarsDropChain, SavedChainReopensEveryLevelWithItsSelections)
{
    TPanelWorld W;
    // Open two panels by hand: main (t1) -> panel (t2) -> nested.
    static_cast<TDropBut *>(W.Main->GetItem(0)->Tools->GetItem(0)->D.Control)->DropList(true);
    static_cast<TDropBut *>(W.Panels[0]->GetItem(0)->Tools->GetItem(0)->D.Control)->DropList(true);
    W.Main->Selections[W.Main->GetActiveTools()] = {"t1-other"};
    W.Panels[1]->Selections[W.Panels[1]->GetActiveTools()] = {"t3", "t3-other"};
    TDropChainDesc Desc;
    // Starting from the middle panel still yields all three hosts.
    W.Panels[0]->FillBarsStack(Desc.BarsStack, nullptr);
    ASSERT_EQ(Desc.BarsStack.size(), 3);
    // Each dropped tool is saved with its selection: t1 with Main's selection and t2 with the
    // middle panel's. The last host's selection is kept apart, together with its bar index 2.
    SaveDropChain(Desc, true);
    ASSERT_EQ(Desc.DroppedTools.size(), 2);
    EXPECT_EQ(Desc.DroppedTools[0].UniqId, QByteArray("t1"));
    EXPECT_EQ(Desc.DroppedTools[0].Selection, (TStringArray{"t1-other"}));
    EXPECT_EQ(Desc.DroppedTools[1].UniqId, QByteArray("t2"));
    EXPECT_EQ(Desc.LastSelection, (TStringArray{"t3", "t3-other"}));
    EXPECT_EQ(Desc.LastSelection_ForBarInd, 2);
    EXPECT_EQ(Desc.Forms_Arr_Arr.size(), 2);

    // The ribbon is rebuilt: the panels go, the main host stays.
    W.Panels.clear();
    Desc.BarsStack.resize(1);
    // The reopen returns the last panel's active tools and puts back Main's and the last panel's
    // selections. Only the last panel's window is activated.
    TTools *Reopened = ReopenDropChain(Desc, true);
    ASSERT_EQ(W.Panels.size(), 2u);
    EXPECT_EQ(Reopened, W.Panels[1]->GetActiveTools());
    ASSERT_EQ(W.Main->Restored.size(), 1);
    EXPECT_EQ(W.Main->Restored[0], std::make_pair(W.Main->GetActiveTools(), TStringArray{"t1-other"}));
    ASSERT_EQ(W.Panels[1]->Restored.size(), 1);
    EXPECT_EQ(W.Panels[1]->Restored[0].second, (TStringArray{"t3", "t3-other"}));
    EXPECT_TRUE(W.Main->ActivatedWindows.isEmpty());
    EXPECT_EQ(W.Panels[1]->ActivatedWindows, (QList<HWND>{&W.Panels[1]->RibWindow}));
    EXPECT_TRUE(ZorButOptions().IsActivateDropDowns);
    // Releases the windows that the save collected in Forms_Arr_Arr.
    FreeChainForms(Desc);
}

TEST(BarsDropChain, ReopeningStopsAtADeletedMiddleTool)
{
    TPanelWorld W;
    static_cast<TDropBut *>(W.Main->GetItem(0)->Tools->GetItem(0)->D.Control)->DropList(true);
    static_cast<TDropBut *>(W.Panels[0]->GetItem(0)->Tools->GetItem(0)->D.Control)->DropList(true);
    TDropChainDesc Desc;
    W.Main->FillBarsStack(Desc.BarsStack, nullptr);
    SaveDropChain(Desc, false);
    ASSERT_EQ(Desc.DroppedTools.size(), 2);

    W.Panels.clear();
    // With "t2" deleted, the level-2 panel has no button to drop level 3, so the reopen stops
    // there and returns that panel's tools.
    W.Deleted = {"t2"};
    Desc.BarsStack.resize(1);
    TTools *Reopened = ReopenDropChain(Desc, false);
    ASSERT_EQ(W.Panels.size(), 1u) << "the level above the deleted tool opened";
    EXPECT_EQ(Reopened, W.Panels[0]->GetActiveTools());
    FreeChainForms(Desc);
}

TEST(BarsDropChain, AHostThatVanishedEndsTheReopening)
{
    TPanelWorld W;
    TDropChainDesc Desc;
    TBarsItem Item;
    // The stack entry is built while Main is alive. Main is then destroyed, so the reopen finds no
    // host, returns null and opens no panel.
    MakeBarsItem(Item, W.Main.get());
    Desc.BarsStack = {Item};
    Desc.DroppedTools = {TToolsDesc{"t1", false, {}}};
    W.Main.reset();
    EXPECT_EQ(ReopenDropChain(Desc, true), nullptr);
    EXPECT_TRUE(W.Panels.empty());
}

TEST(BarsDropChain, FreeingTheTakenWindowsPassesOverOnesAlreadyGone)
{
    TDropChainDesc Desc;
    auto *A = new QWidget;
    auto *Gone = new QWidget;
    auto *B = new QWidget;
    const QPointer<QWidget> PA(A), PB(B);
    // Gone is deleted before the free, so the free must step over it and still release A and B.
    Desc.Forms_Arr_Arr = {TWinArr{A, Gone}, TWinArr{B}};
    delete Gone;
    FreeChainForms(Desc);
    EXPECT_TRUE(Desc.Forms_Arr_Arr.isEmpty());
    // Posted deferred deletes are sent before the checks, so windows that the free leaves to the
    // event loop are gone by the time the QPointers are tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PA.isNull());
    EXPECT_TRUE(PB.isNull());
}

} // namespace
