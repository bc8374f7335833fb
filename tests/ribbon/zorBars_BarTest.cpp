// Bars and their hosts without windows: order strings, lookups, the default bar, the ribbon properties
// that a bar gives its ribbon, activation and the hosts' destruction.
#include "BarsTestSupport.h"

#include "EventLoopWait.h"
#include "ZorPagesTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One kind of host, the parent tool id of its bar's list, and the full order string expected.
struct TOrderCase {
    TRibPanelType Kind;
    QByteArray ParentToolId;
    const char *Expected;
};

TEST(BarsOrder, OrderStringsByKindOfHost)
{
    // The simple string is BMain for every kind. The full string adds /<NotHit> for a not-hit
    // panel and /t1 for a button-dropped panel with that id; it adds nothing for other kinds or an
    // empty id.
    const TOrderCase Cases[] = {
        {rptStandard, "t1", "BMain"},         {rptNotHitDropped, "t1", "BMain/<NotHit>"},
        {rptButtonDropped, "t1", "BMain/t1"}, {rptButtonDropped, "", "BMain"},
        {rptMenuDropped, "t1", "BMain"},
    };
    for (const TOrderCase &C : Cases) {
        TFakeBars Host(nullptr, C.Kind);
        TBar *B = Host.AddBar(QStringLiteral("Main"), ratFixTab, bttFix, 1);
        B->Tools->ParentToolUniqId = C.ParentToolId;
        // C.Expected is streamed only to name the failing case.
        EXPECT_EQ(B->GetOrderString_SimpleW(), QStringLiteral("BMain")) << C.Expected;
        EXPECT_EQ(B->GetOrderStringW(), QString::fromLatin1(C.Expected));
    }
}

TEST(BarsOrder, PhysicalNameAndCaseFreeLookup)
{
    TFakeBars Host;
    TBar *Shown = Host.AddBar(QStringLiteral("Shown"));
    TBar *Real = Host.AddBar(QStringLiteral("Caption"));
    // RealNameW replaces the caption in the order name, giving AFiles, and the caption then no
    // longer finds the bar.
    Real->RealNameW = QStringLiteral("Files");
    EXPECT_EQ(Real->GetOrderString_SimpleW(), QStringLiteral("AFiles"));
    // Lookup ignores case: afILES and ASHOWN both match.
    EXPECT_EQ(Host.BarByOrderName_SimpleW(QStringLiteral("afILES")), Real);
    EXPECT_EQ(Host.BarByOrderName_SimpleW(QStringLiteral("ASHOWN")), Shown);
    EXPECT_EQ(Host.BarByOrderName_SimpleW(QStringLiteral("Caption")), nullptr);
    // Unique across hosts and growing.
    TFakeBars Other;
    TBar *Third = Other.AddBar(QStringLiteral("x"));
    // UniqId grows across hosts, not per host, so the bar in Other follows both.
    EXPECT_LT(Shown->UniqId, Real->UniqId);
    EXPECT_LT(Real->UniqId, Third->UniqId);
    EXPECT_EQ(Real->Tools->Bar, Real);
    EXPECT_EQ(Real->Tools->Host, &Host);
}

TEST(BarsDefault, DynamicBarWinsAndExclusionFallsToFirstFixedTab)
{
    TFakeBars Host;
    TBar *Panel = Host.AddBar(QStringLiteral("Panel"), ratDropPanel);
    TBar *Fix1 = Host.AddBar(QStringLiteral("Fix1"));
    TBar *Fix2 = Host.AddBar(QStringLiteral("Fix2"));
    Host.SetDefault(Fix2);
    EXPECT_EQ(Host.GetDefaultBar(nullptr), Fix2);
    // The argument is a bar to leave out. Excluding the stored default falls back to the first
    // fixed bar, Fix1.
    EXPECT_EQ(Host.GetDefaultBar(Fix2), Fix1);
    EXPECT_EQ(Host.GetFirstFixBar(nullptr), Fix1) << "a bar dropping a panel is never the first fixed bar";
    EXPECT_EQ(Host.GetFirstFixBar(Fix1), Fix2);

    // A dynamic bar overrides the stored Fix2 as default.
    TBar *Dyn = Host.AddBar(QStringLiteral("Dyn"), ratFixTab, bttDynamic);
    EXPECT_EQ(Host.GetDefaultBar(nullptr), Dyn);
    EXPECT_EQ(Host.GetDefaultBar(Dyn), Fix1) << "not the stored default";
    (void)Panel;
}

TEST(BarsDefault, ChangeIsReportedOnlyWhenTheBarChanges)
{
    TFakeBars Host;
    TBar *A = Host.AddBar(QStringLiteral("A"));
    TBar *B = Host.AddBar(QStringLiteral("B"));
    Host.SetDefault(A);
    // Setting the same bar again is not counted as a change.
    Host.SetDefault(A);
    EXPECT_EQ(Host.DefaultChanges, 1);
    Host.SetDefault(B);
    EXPECT_EQ(Host.DefaultChanges, 2);
}

struct TDestroyDefaultCase {
    const char *Name;
    TRibAppearType HomeAppear;
    bool HasOtherFix;
    const char *Expected; // nullptr: none
};

TEST(BarsDefault, DestroyedDefaultGoesToHomeElseFirstFixedElseNone)
{
    const TDestroyDefaultCase Cases[] = {
        {"home shows as a tab", ratFixTab, true, "Home"},
        {"home drops a panel", ratDropPanel, true, "Other"},
        {"nothing left", ratDropMenu, false, nullptr},
    };
    for (const TDestroyDefaultCase &C : Cases) {
        TFakeBars Host;
        TBar *Home = Host.AddBar(QStringLiteral("Home"), C.HomeAppear);
        if (C.HasOtherFix)
            Host.AddBar(QStringLiteral("Other"));
        TBar *Def = Host.AddBar(QStringLiteral("Def"));
        Host.HomeBar = Home;
        Host.SetDefault(Def);
        // Deleting the default makes the host choose again: Home when it shows as a tab, else the
        // first fixed bar left, else none.
        delete Def;
        ASSERT_EQ(Host.State().DefaultBar != nullptr, C.Expected != nullptr) << C.Name;
        if (C.Expected) {
            EXPECT_EQ(Host.State().DefaultBar->BarNameW, QString::fromLatin1(C.Expected)) << C.Name;
        }
    }
}

TEST(BarsDefault, SkippedResetLeavesNoStaleDefault)
{
    TFakeBars Host;
    Host.AddBar(QStringLiteral("Other"));
    TBar *Def = Host.AddBar(QStringLiteral("Def"));
    Host.SetDefault(Def);
    Host.IsSkip_AutoReset_DefaultBar = true;
    // With the automatic reset skipped, no replacement is chosen, yet the stored pointer is still
    // cleared. GetDefaultBar then falls back to Other.
    delete Def;
    EXPECT_EQ(Host.State().DefaultBar, nullptr);
    EXPECT_EQ(Host.GetDefaultBar(nullptr)->BarNameW, QStringLiteral("Other"));
}

// A panel host dropped from a button of the parent's bar, whose tool carries a property text.
struct TDroppedPanel {
    TFakeBars Parent;
    // Declared after Parent, so Parent is built before Panel takes its address and Panel is
    // destroyed first.
    TFakeBars Panel{&Parent, rptButtonDropped};
    TTool *Button = nullptr;
    TBar *Bar = nullptr;

    explicit TDroppedPanel(const QString &Props)
    {
        TBar *Top = Parent.AddBar(QStringLiteral("Main"));
        // The id b1 is what links the panel's bar to this button.
        Button = Top->Tools->AddTool(ttButton, "b1", -1, 0, 0);
        Button->D.SubRibProps = Props;
        Bar = Panel.AddBar(QStringLiteral("Main"));
        Bar->Tools->ParentToolUniqId = "b1";
    }
};

struct TPropCase {
    const char *Name;
    const char *ToolProps;
    // DefaultProps is parsed into the panel host's DefProp but counts only when HostDefaults sets
    // HasDefProp.
    bool HostDefaults;
    const char *DefaultProps;
    bool Shrink, Expand;
    // With nothing set, the values fall back to 3, 8, 1, 2 and 64.
    Integer SubMin, SubMax, LineMin, LineMax, Icon;
};

TEST(BarsRibProps, EachFieldTakesTheBarsThenTheHostsThenTheFallback)
{
    // Each field is resolved on its own. For example, the bar's explicit Fit=0 and Expand=0 win
    // over the host's 1, while IcoMax=48 still comes from the host; a SubMin of 6 over a SubMax of
    // 4 gives 4 and 4.
    const TPropCase Cases[] = {
        {"nothing set", "", false, "", false, false, 3, 8, 1, 2, 64},
        {"only SubMax", "SubMax=4", false, "", false, false, 3, 4, 1, 2, 64},
        {"SubMin above SubMax", "SubMin=6;SubMax=4", false, "", false, false, 4, 4, 1, 2, 64},
        {"all of the bar", "Fit=1;Expand=1;SubMin=2;SubMax=5;LineMin=2;LineMax=3;IcoMax=32", false, "", true, true, 2,
         5, 2, 3, 32},
        {"bar off over host on", "Fit=0;Expand=0", true, "Fit=1;Expand=1;IcoMax=48", false, false, 3, 8, 1, 2, 48},
        {"host defaults", "", true, "Fit=1;SubMin=2;SubMax=6;LineMin=2;LineMax=4", true, false, 2, 6, 2, 4, 64},
        {"defaults ignored when the host has none", "", false, "SubMin=2;LineMax=4", false, false, 3, 8, 1, 2, 64},
        // The minimum comes from the host, the maximum from the bar: never above it.
        {"host minimum above bar maximum", "SubMax=4", true, "SubMin=6", false, false, 4, 4, 1, 2, 64},
    };
    for (const TPropCase &C : Cases) {
        TDroppedPanel P(QString::fromLatin1(C.ToolProps));
        P.Panel.HasDefProp = C.HostDefaults;
        ParseRibPropList(P.Panel.DefProp, QString(), QString::fromLatin1(C.DefaultProps));
        // Writes the resolved values into the panel host's Rib, which is read below.
        P.Bar->ApplyProp_To_RibBack();
        const TRibLayout &R = *P.Panel.Rib;
        EXPECT_EQ(R.Self_IsOneLine_ShrinkPanel, C.Shrink) << C.Name;
        EXPECT_EQ(R.Self_IsOneLine_ExpandPanel, C.Expand) << C.Name;
        EXPECT_EQ(R.Self_RibSubLineMinCount, C.SubMin) << C.Name;
        EXPECT_EQ(R.Self_RibSubLineMaxCount, C.SubMax) << C.Name;
        EXPECT_EQ(R.Self_RibLineMinCount, C.LineMin) << C.Name;
        EXPECT_EQ(R.Self_RibLineMaxCount, C.LineMax) << C.Name;
        EXPECT_EQ(R.Self_MaxIconSize, C.Icon) << C.Name;
    }
}

TEST(BarsRibProps, ParentToolTextIsReadOnce)
{
    TDroppedPanel P(QStringLiteral("SubMax=4"));
    EXPECT_EQ(P.Bar->GetParentTool_OfBar(nullptr), P.Button);
    EXPECT_EQ(P.Bar->GetRibPropOfBar()->SubLine_MaxCount, 4);
    // A panel bar's order name carries the parent tool id: AMain/b1.
    EXPECT_EQ(P.Bar->GetRibPropOfBar()->BarOrderNameW, QStringLiteral("AMain/b1"));
    // The bar keeps the values from its first read, so a later change to the button's text is not
    // seen.
    P.Button->D.SubRibProps = QStringLiteral("SubMax=6");
    EXPECT_EQ(P.Bar->GetRibPropOfBar()->SubLine_MaxCount, 4);
}

TEST(BarsRibProps, NotFittingToolsTakeTheTextOfTheToolTheirPanelDroppedFrom)
{
    TDroppedPanel P{QString()};
    // A not-hit host reads SubRibProps_NotHit, not SubRibProps, from the button its panel dropped
    // from.
    P.Button->D.SubRibProps_NotHit = QStringLiteral("IcoMax=20");
    TFakeBars NotHit(&P.Panel, rptNotHitDropped);
    // Two not-hit levels above Panel still lead back to P.Button.
    TFakeBars Deeper(&NotHit, rptNotHitDropped);
    TBar *B = Deeper.AddBar(QStringLiteral("Main"));
    NotHit.AddBar(QStringLiteral("Main"));
    QString Text;
    EXPECT_EQ(B->GetParentTool_OfBar(&Text), P.Button);
    EXPECT_EQ(Text, QStringLiteral("IcoMax=20"));
    EXPECT_EQ(B->GetRibPropOfBar()->Max_IconSize, 20);
    EXPECT_EQ(B->GetBrdBottomHeight(), 2);
}

TEST(BarsRibbon, ActivatingNoBarAsksForHeightZeroAndEmptiesTheRibbon)
{
    TFakeBars Host;
    // ActivateBar(nullptr) keeps this width and asks for a height of 0.
    Host.Rib->Width = 321;
    // A ribbon child, used to see that emptying hides it first and deletes it later.
    auto *Child = new QWidget(Host.Rib);
    TBar *B = Host.AddBar(QStringLiteral("Main"));
    Host.Rib->CurTools = B->Tools;
    Host.ActivateBar(nullptr);
    EXPECT_EQ(Host.Shown(), nullptr);
    // RibbonSizes records each width-and-height pair the host asked for.
    ASSERT_EQ(Host.RibbonSizes.size(), 1);
    EXPECT_EQ(Host.RibbonSizes[0], std::make_pair(321, 0));
    EXPECT_TRUE(Child->isHidden());
    // The child goes only once deferred deletes are run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Host.Rib->findChildren<QWidget *>().isEmpty());
}

TEST(BarsRibbon, WithoutAWidthEventTheRibbonIsAsWideAsTheTabsFrame)
{
    TFakeBars Host;
    QWidget Frame;
    Frame.resize(333, 20);
    // Without an OnGetMaxWidth handler the ribbon takes the tabs frame's width of 333.
    Host.FTabsFrame = &Frame;
    TBar *B = Host.AddBar(QStringLiteral("Main"));
    B->Tools->AddTool(ttButton, "a", -1, 0, 0);
    Host.Rib->CurTools = B->Tools;
    ASSERT_TRUE(B->Tools->ShowNewTools(false, false));
    EXPECT_EQ(Host.Rib->width(), 333);
    // Once a handler is set, its 250 wins over the frame's width.
    Host.Rib->OnGetMaxWidth = [](TRibBack *) { return 250; };
    ASSERT_TRUE(B->Tools->ShowNewTools(false, false));
    EXPECT_EQ(Host.Rib->width(), 250);
}

TEST(BarsHost, TheSelectionIsKeptByTheIdsOfTheSelectedTools)
{
    TFakeBars Host;
    TTools *L = Host.AddBar(QStringLiteral("Main"))->Tools;
    for (const char *Id : {"a", "b", "c"})
        L->AddTool(ttButton, Id, -1, 0, 0);
    Host.CreateResizer_MouseInControlDirectly(L->GetItem(1), false, true);
    TStringArray Ids{"stale"};
    // Calls the TBars versions directly, past any TFakeBars override. The saved ids replace the
    // array's earlier content, so stale goes.
    Host.TBars::SaveSelectedTo(L, Ids);
    EXPECT_EQ(Ids, TStringArray{"b"});
    Host.CreateResizer_MouseInControlDirectly(L->GetItem(1), false, false);
    // Unknown ids such as gone are skipped, and afterwards only c is selected.
    Host.TBars::RestoreSaveSelected(L, true, TStringArray{"c", "gone"});
    EXPECT_FALSE(L->GetItem(1)->IsSelect());
    EXPECT_TRUE(L->GetItem(2)->IsSelect());
    Host.CreateResizer_MouseInControlDirectly(L->GetItem(2), false, false);
}

TEST(BarsHost, DestroyingTheShownBarTakesItsToolsOffTheRibbon)
{
    TFakeBars Host;
    TBar *B = Host.AddBar(QStringLiteral("Main"));
    Host.Rib->CurTools = B->Tools;
    delete B;
    EXPECT_EQ(Host.Shown(), nullptr);
}

TEST(BarsHost, BarsOutliveTheirRibbonSafely)
{
    TFakeBars Host;
    TBar *B = Host.AddBar(QStringLiteral("Main"));
    // The text CheckLoadItems reads for the bar named Main: buttons a and b, each with a caption.
    Host.BarTexts[QStringLiteral("Main")] = "Tool=0,Button,a\r\nCaption=A\r\nTool=0,Button,b\r\nCaption=B\r\n";
    B->Tools->CheckLoadItems();
    ASSERT_EQ(B->Tools->Count(), 2);
    // Not the list it shows: nothing tells the list that the ribbon went.
    delete Host.Rib;
    Host.Rib = nullptr;
    // Deleting the ribbon clears the host's RibBack.
    EXPECT_EQ(Host.RibBack, nullptr);
    delete B;
    // The bar can still be deleted after its ribbon, leaving the host empty.
    EXPECT_EQ(Host.Count(), 0);
}

TEST(BarsHost, RemovingAHostClearsTheParentOfEveryChild)
{
    auto Main = std::make_unique<TFakeBars>();
    TFakeBars Panel(Main.get(), rptButtonDropped);
    TFakeBars NotHit(Main.get(), rptNotHitDropped);
    ASSERT_GE(IndexOfHostInList(Main.get()), 0);
    Main.reset();
    // Both children lose their parent pointer when Main is destroyed.
    EXPECT_EQ(Panel.ParentBars, nullptr);
    EXPECT_EQ(NotHit.ParentBars, nullptr);
    // The remaining hosts stay adjacent in the global list, Panel first.
    EXPECT_EQ(IndexOfHostInList(&Panel) + 1, IndexOfHostInList(&NotHit));
}

TEST(BarsHost, DestructionTellsOnlyAnAssignedSelectionEvent)
{
    {
        TFakeBars Silent;
    } // no event assigned: nothing is called
    QList<std::pair<TBar *, bool>> Heard;
    {
        TFakeBars Host;
        Host.AddBar(QStringLiteral("Main"));
        // Assigned after the bar was added, so only destruction can trigger it.
        Host.OnChangeToolsSelection = [&Heard](TBar *B, bool D) { Heard.append({B, D}); };
    }
    ASSERT_EQ(Heard.size(), 1);
    // Destruction reports once, with a null bar and true.
    EXPECT_EQ(Heard[0], std::make_pair(static_cast<TBar *>(nullptr), true));
}

class BarsWithTabs : public PagesFixture {};

TEST_F(BarsWithTabs, DestroyingAHostLeavesTabsAndDefaultBarAlone)
{
    auto Host = std::make_unique<TFakeBars>();
    Host->Pages = FPages;
    TBar *A = Host->AddBar(QStringLiteral("A"));
    Host->AddBar(QStringLiteral("B"));
    Host->SetDefault(A);
    FPages->SetActivePageIndex(0);
    EXPECT_TRUE(A->IsActive());
    EXPECT_EQ(Host->GetActiveBar(), A);
    Integer LateChanges = 0;
    // Set just before destruction, to show that tearing down the host reports no default change.
    Host->OnDefaultChanged = [&LateChanges] { ++LateChanges; };
    Host.reset();
    EXPECT_EQ(LateChanges, 0);
    // The tabs stay with the pages, and the active index stays at 0.
    EXPECT_EQ(FPages->TabCount(), 2);
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
}

TEST_F(BarsWithTabs, DestroyingABarFreesItsActiveTab)
{
    TFakeBars Host;
    Host.Pages = FPages;
    TBar *A = Host.AddBar(QStringLiteral("A"));
    TBar *B = Host.AddBar(QStringLiteral("B"));
    FPages->SetActivePageIndex(1);
    // QPointer turns null once the tab's deferred delete has run.
    const QPointer<TTab> Tab = B->Tab.data();
    delete B;
    EXPECT_EQ(FPages->TabCount(), 1);
    // With the active tab gone, no page is active.
    EXPECT_EQ(FPages->ActivePageIndex(), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Tab.isNull());
    EXPECT_EQ(Host.GetBarByTab(A->Tab), A);
}

TEST(BarsHost, ASavedSelectionGoesWithItsList)
{
    TFakeBars Host;
    TBar *Kept = Host.AddBar(QStringLiteral("Kept"));
    TBar *Gone = Host.AddBar(QStringLiteral("Gone"));
    // The saved selection and its list live in the global BarsHosts, not in the host.
    BarsHosts().SavedSelectionTools = Kept->Tools;
    BarsHosts().SavedSelection = {"a"};
    delete Gone;
    EXPECT_EQ(BarsHosts().SavedSelectionTools, Kept->Tools);
    delete Kept;
    EXPECT_EQ(BarsHosts().SavedSelectionTools, nullptr) << "a later list at the same address is not taken for it";
    EXPECT_TRUE(BarsHosts().SavedSelection.isEmpty());
}

TEST(BarsHost, MarkingForReadingKeepsOpenListsAndTheirSources)
{
    // false gives a host without tabs, where the first bar counts as active.
    TFakeBars Host(nullptr, rptStandard, false);
    TBar *Active = Host.AddBar(QStringLiteral("Active"));
    TBar *Source = Host.AddBar(QStringLiteral("Source"));
    TBar *Holder = Host.AddBar(QStringLiteral("Holder"));
    TBar *Dragged = Host.AddBar(QStringLiteral("Dragged"));
    TBar *Other = Host.AddBar(QStringLiteral("Other"));
    Holder->Tools->AddTool(ttButton, "p2", -1, 0, 0);
    // An open list whose parent tool id p2 belongs to a button on Holder.
    TTools Open(ItemClassOf<TTool>, 1, nullptr, nullptr, "p2", &Host);
    for (Integer I = 0; I < Host.Count(); ++I)
        Host.GetItem(I)->Tools->FData.FIsLoaded = true;
    // Kept are the active bar, the source, the bar holding Open's parent tool and the bar matching
    // adragged regardless of case; only Other is marked unread.
    Host.FreeAllReadedTools_ExcludeW(Source->Tools, &Open, QStringLiteral("adragged"));
    EXPECT_TRUE(Active->Tools->FData.FIsLoaded) << "the active bar (first of a host without tabs)";
    EXPECT_TRUE(Source->Tools->FData.FIsLoaded);
    EXPECT_TRUE(Holder->Tools->FData.FIsLoaded);
    EXPECT_TRUE(Dragged->Tools->FData.FIsLoaded);
    EXPECT_FALSE(Other->Tools->FData.FIsLoaded);
}

} // namespace

// The ribbon-height code reaches a bars host through the tools' host interface: each of those operations lands in
// the host's own.
TEST(BarsHost, TheRibbonHeightOperationsReachTheHost)
{
    struct THeightBars : TFakeBars {
        using TFakeBars::TFakeBars;
        // Both overrides leave a mark, so calls made through the interface can be seen arriving
        // here.
        bool LoadRibPropsFromFile(TBar *B) override
        {
            B->FRibProp.SubLine_MaxCount = 5;
            return true;
        }
        void ChangeSubRibHeight_InStrRibProp(const QString &iOrderName, QString &iProps, Integer iMin,
                                             Integer iMax) override
        {
            // Appends the order name and range to the text, which the interface call then returns.
            iProps += QStringLiteral(" %1:%2-%3").arg(iOrderName).arg(iMin).arg(iMax);
        }
    };
    TFakeBars Main(nullptr, rptStandard, false);
    TBar *Parent = Main.AddBar(QStringLiteral("Main"));
    TTool *Button = Parent->Tools->AddTool(ttButton, "p", -1, 0, 0);
    THeightBars Panel(&Main, rptButtonDropped, false);
    TBar *B = Panel.AddBar(QStringLiteral("Main"));
    B->Tools->ParentToolUniqId = "p";
    // The calls below go through the TToolsHost interface rather than the concrete class.
    TToolsHost &H = Panel;
    EXPECT_EQ(H.GetParentTool_OfBar(B), Button);
    TRibProp Prop;
    H.LoadRibPropsFromFile(B, Prop);
    EXPECT_EQ(Prop.SubLine_MaxCount, 5);
    EXPECT_EQ(H.ChangeSubRibHeight_InStrRibProp(QStringLiteral("x"), QStringLiteral("Fit=1"), 2, 4),
              QStringLiteral("Fit=1 x:2-4"));
    // The counts set here are what the bar's rib prop then reports.
    H.SetBarSubLineCounts(B, 2, 3);
    EXPECT_EQ(B->GetRibPropOfBar()->SubLine_MinCount, 2);
    EXPECT_EQ(B->GetRibPropOfBar()->SubLine_MaxCount, 3);
}
