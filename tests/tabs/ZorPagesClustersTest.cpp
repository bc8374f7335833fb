/*
 * Tests how a TZorPages control keeps its tab and sheet clusters and its active page. The
 * PagesClusters tests insert and destroy clusters and pair panels on loading. The PagesActivation
 * tests start from three tabs with page 0 active. They record each BeforeChangeTab question and
 * AfterChangeTab call, then check vetoes, clicks, the pause timer, rename cancelling, visible-tab
 * stepping, and which neighbour becomes active after the active page is removed. One case table
 * checks that a handler may delete the control while activation is still running.
 */
#include "ZorPagesTestSupport.h"

#include "EventLoopWait.h"
#include "FreedByHandler.h"
#include "ZorControls_Memo.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>

namespace {

using PagesClusters = PagesFixture;

// Each case rebuilds three pages tagged 0, 1, 2 with page 1 active, then inserts a page tagged 9
// at place. For example, place 0 gives tags {9,0,1,2}, and the active index moves from 1 to 2, so
// the page tagged 1 stays active.
TEST_F(PagesClusters, InsertingKeepsTheOrderAndTheActivePage)
{
    const struct {
        Integer place;
        bool activate;
        std::vector<Integer> tags;
        Integer active;
    } cases[] = {
        {0, false, {9, 0, 1, 2}, 2},  // before the active page: its index moves up
        {2, false, {0, 1, 9, 2}, 1},  // after it: nothing moves
        {1, false, {0, 9, 1, 2}, 2},  // at its place: the new page comes before it
        {99, false, {0, 1, 2, 9}, 1}, // past the end: appended
        {-5, false, {9, 0, 1, 2}, 2}, // before the start: first
        {1, true, {0, 9, 1, 2}, 1},
    };
    for (const auto &c : cases) {
        // Empties the control and clears the active index, so every case starts from the same
        // three pages.
        while (FPages->TabCount())
            delete Tab(0);
        FPages->SetActivePageIndex(-1);
        AddTabs({1, 1, 1});
        FPages->SetActivePageIndex(1);
        TTab *wasActive = FPages->GetActiveTab();
        // The returned cluster links its tab and sheet to each other and to the control; the next
        // three checks verify this.
        TPTabCluster added = FPages->InsertTabAndSheet(c.place, c.activate, 9);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->FTabPanel->Tag, 9);
        EXPECT_EQ(added->FSheetPanel->Tab(), added->FTabPanel);
        EXPECT_EQ(added->FTabPanel->FPanelPages, FPages);
        EXPECT_EQ(Tags(), c.tags) << c.place;
        EXPECT_EQ(FPages->ActivePageIndex(), c.active) << c.place;
        // With activate set, the new page becomes active instead, as in the last case, where index
        // 1 is the inserted page.
        if (!c.activate) {
            EXPECT_EQ(FPages->GetActiveTab(), wasActive);
        }
        // The sheet of whichever page ends up active must be shown inside the sheets panel.
        EXPECT_TRUE(FPages->GetActiveSheet()->isVisibleTo(FPages->SheetsBackPanel()));
    }
}

// Four pages with page 2 active. Deleting either panel of a cluster must also destroy its partner,
// relayout exactly once, and keep the remaining tags in order.
TEST_F(PagesClusters, DestroyingATabOrSheetRemovesItsClusterWithThePartner)
{
    const struct {
        Integer remove;
        bool bySheet;
        std::vector<Integer> tags;
        Integer active;
    } cases[] = {
        {0, false, {1, 2, 3}, 1}, // before the active page: the same page stays active
        {3, false, {0, 1, 2}, 2}, // after it
        {0, true, {1, 2, 3}, 1},   {3, true, {0, 1, 2}, 2},
        {2, false, {0, 1, 3}, -1}, // the active page itself: none is active until its neighbour is
    };
    for (const auto &c : cases) {
        while (FPages->TabCount())
            delete Tab(0);
        FPages->SetActivePageIndex(-1);
        AddTabs({1, 1, 1, 1});
        FPages->SetActivePageIndex(2);
        Integer layouts = 0;
        FPages->OnAfterSetTabSizes = [&](QObject *) { ++layouts; };
        // Guarded pointers show whether both panels were destroyed, whichever of the two was
        // deleted.
        QPointer<TTab> tab = Tab(c.remove);
        QPointer<TSheet> sheet = FPages->Tabs()[size_t(c.remove)].FSheetPanel;
        if (c.bySheet)
            delete sheet.data();
        else
            delete tab.data();
        // Cleared before the next iteration, because the handler captures this iteration's local
        // counter by reference.
        FPages->OnAfterSetTabSizes = nullptr;
        EXPECT_TRUE(tab.isNull() && sheet.isNull()) << c.remove;
        EXPECT_EQ(Tags(), c.tags) << c.remove << c.bySheet;
        // Removing the active page leaves index -1 at once; the neighbour is only activated later
        // (see RemovingTheActivePageActivatesANeighbour).
        EXPECT_EQ(FPages->ActivePageIndex(), c.active) << c.remove << c.bySheet;
        EXPECT_EQ(layouts, 1) << c.remove << c.bySheet;
    }
}

// Deleting the control also destroys its tabs, as the guarded pointer shows.
TEST_F(PagesClusters, DestroyingTheControlLeavesItsPanelsAlone)
{
    AddTabs({1, 1});
    QPointer<TTab> tab = Tab(0);
    delete FPages;
    EXPECT_TRUE(tab.isNull());
    // Cleared because the control it pointed to has just been deleted.
    FPages = nullptr;
}

// Deleting the strip panel drops every cluster, including their sheets, and nulls both strip
// pointers. Layout still runs afterwards, and insertion returns nullptr instead of failing.
TEST_F(PagesClusters, DestroyingTheStripAloneKeepsTheControlWorking)
{
    AddTabs({1, 1, 1});
    QPointer<TSheet> sheet = FPages->Tabs()[0].FSheetPanel;
    delete FPages->TabsMainBackPanel();
    EXPECT_EQ(FPages->TabsMainBackPanel(), nullptr);
    EXPECT_EQ(FPages->TabsBackPanel(), nullptr);
    EXPECT_EQ(FPages->TabCount(), 0);
    EXPECT_TRUE(sheet.isNull());
    FPages->SetTabSizesAndCoords(1);
    EXPECT_EQ(FPages->InsertTabAndSheet(0, true, 0), nullptr);
}

// While loading, each included panel first counts as its own cluster (lateTab and lateSheet are
// two, the pre-linked pair is one, so three). Linking lateSheet to lateTab and then calling Loaded
// merges them, leaving two clusters in their first-inclusion order.
TEST_F(PagesClusters, IncludedPanelsPairUpWhenLoaded)
{
    FPages->BeginLoading();
    // A tab whose sheet is named later, and a sheet and tab that name each other at once.
    auto *lateTab = TTab::CreateAndInclude(FPages->TabsBackPanel(), FPages);
    auto *lateSheet = TSheet::CreateAndInclude(FPages->SheetsBackPanel(), FPages);
    auto *pairSheet = new TSheet(FPages->SheetsBackPanel());
    auto *pairTab = new TTab(FPages->TabsBackPanel());
    pairSheet->SetTab(pairTab);
    FPages->IncludePagesPanel(pairSheet);
    FPages->IncludePagesPanel(pairTab);
    ASSERT_EQ(FPages->TabCount(), 3);
    lateSheet->SetTab(lateTab);
    FPages->Loaded();
    EXPECT_FALSE(FPages->IsLoading());
    ASSERT_EQ(FPages->TabCount(), 2);
    EXPECT_EQ(FPages->Tabs()[0].FTabPanel, lateTab);
    EXPECT_EQ(FPages->Tabs()[0].FSheetPanel, lateSheet);
    EXPECT_EQ(FPages->Tabs()[1].FTabPanel, pairTab);
    EXPECT_EQ(FPages->Tabs()[1].FSheetPanel, pairSheet);
}

// ---- Activation ----

class PagesActivation : public PagesFixture {
protected:
    // Page 0 is made active before the handlers are attached, so the setup's own activation is
    // never recorded.
    void SetUp() override
    {
        PagesFixture::SetUp();
        AddTabs({2, 2, 2});
        FPages->SetActivePageIndex(0);
        FPages->BeforeChangeTab = [this](QObject *, Integer NewIndex, bool &Allow) {
            FBefore.push_back(NewIndex);
            Allow = FAllow;
        };
        FPages->AfterChangeTab = [this](QObject *) { ++FAfter; };
    }
    // Indices of the pages whose sheets are visible within the sheets panel; a correct state has
    // at most one.
    std::vector<Integer> VisibleSheets() const
    {
        std::vector<Integer> visible;
        for (Integer i = 0; i < FPages->TabCount(); ++i)
            if (FPages->Tabs()[size_t(i)].FSheetPanel->isVisibleTo(FPages->SheetsBackPanel()))
                visible.push_back(i);
        return visible;
    }

    // Indices asked about by BeforeChangeTab, in order.
    std::vector<Integer> FBefore;
    // Number of AfterChangeTab calls.
    Integer FAfter = 0;
    // The answer BeforeChangeTab gives; tests set it false to veto.
    bool FAllow = true;
};

TEST_F(PagesActivation, ChangingThePageShowsItsSheetOnly)
{
    FPages->SetActivePageIndex(2);
    EXPECT_EQ(FBefore, std::vector<Integer>{2});
    EXPECT_EQ(FAfter, 1);
    EXPECT_EQ(VisibleSheets(), std::vector<Integer>{2});
    EXPECT_TRUE(Tab(2)->IsActive());
    FPages->SetActivePageIndex(-1);
    EXPECT_TRUE(VisibleSheets().empty());
    EXPECT_EQ(FPages->GetActiveTab(), nullptr);
}

// Re-setting the current index fires neither handler, but still recomputes the common separator
// colour from the active tab's SepColor0.
TEST_F(PagesActivation, TheSameIndexAgainOnlyRecomputesTheSeparatorColours)
{
    Tab(0)->SepColor0 = 0x123456;
    FPages->SetActivePageIndex(0);
    EXPECT_TRUE(FBefore.empty());
    EXPECT_EQ(FAfter, 0);
    EXPECT_EQ(FPages->D.common_calcSepColor0, TColor(0x123456));
}

// Tab 2 gets its own separator colour, so a recompute after the veto would show up. The veto must
// leave the index, the visible sheet and the colour unchanged.
TEST_F(PagesActivation, AVetoLeavesEverythingAsItWas)
{
    Tab(2)->SepColor0 = 0x0000AA;
    const TColor sep0 = FPages->D.common_calcSepColor0;
    FAllow = false;
    FPages->SetActivePageIndex(2);
    EXPECT_EQ(FBefore, std::vector<Integer>{2});
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
    EXPECT_EQ(FAfter, 0);
    EXPECT_EQ(VisibleSheets(), std::vector<Integer>{0});
    EXPECT_EQ(FPages->D.common_calcSepColor0, sep0);
}

// BeforeClickTab receives the clicked tab as sender along with its index; refusing keeps page 0
// active, and the second, allowed click activates page 1.
TEST_F(PagesActivation, BeforeClickTabCanStopAClick)
{
    std::vector<Integer> asked;
    bool allow = false;
    FPages->BeforeClickTab = [&](QObject *Sender, Integer Index, bool &Allow) {
        EXPECT_EQ(Sender, Tab(Index));
        asked.push_back(Index);
        Allow = allow;
    };
    FPages->PanelClick(Tab(1));
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
    allow = true;
    FPages->PanelClick(Tab(1));
    EXPECT_EQ(FPages->ActivePageIndex(), 1);
    EXPECT_EQ(asked, (std::vector<Integer>{1, 1}));
}

// WMTimer is called directly instead of waiting the 5000 ms. Firing stops the timer, activates
// page 2, and records that index with a nonzero time.
TEST_F(PagesActivation, TheTimerActivatesAfterAPauseAndIsRemembered)
{
    FPages->ActiveTabAfterPause(2, 5000);
    EXPECT_TRUE(FPages->Timers().IsActive(PagesActivateAfterPauseTimer));
    FPages->WMTimer(PagesActivateAfterPauseTimer);
    EXPECT_FALSE(FPages->Timers().IsActive(PagesActivateAfterPauseTimer));
    EXPECT_EQ(FPages->ActivePageIndex(), 2);
    EXPECT_EQ(FPages->State().TabIndex_ActivatedByTimer, 2);
    EXPECT_NE(FPages->State().TimeActiveTabByTimer, 0u);
    // A change by other means forgets it.
    FPages->SetActivePageIndex(1);
    EXPECT_EQ(FPages->State().TabIndex_ActivatedByTimer, -1);
    EXPECT_EQ(FPages->State().TimeActiveTabByTimer, 0u);
    // An index past the clusters activates nothing.
    FPages->ActiveTabAfterPause(7, 5000);
    FPages->WMTimer(PagesActivateAfterPauseTimer);
    EXPECT_EQ(FPages->ActivePageIndex(), 1);
}

// Each case starts a new pending activation of page 2. Stopping for another tab (1) leaves it
// running. Stopping for tab 2, for any tab via nullptr, or doing a layout ends it.
TEST_F(PagesActivation, APendingActivationStopsForItsTabAndOnLayout)
{
    const struct {
        Integer stopFor; // -1: any tab (nullptr); -2: a layout
        bool stillActive;
    } cases[] = {{1, true}, {2, false}, {-1, false}, {-2, false}};
    for (const auto &c : cases) {
        FPages->ActiveTabAfterPause(2, 5000);
        if (c.stopFor == -2)
            FPages->SetTabSizesAndCoords(0);
        else
            FPages->StopActiveTabAfterPause(c.stopFor >= 0 ? Tab(c.stopFor) : nullptr);
        EXPECT_EQ(FPages->Timers().IsActive(PagesActivateAfterPauseTimer), c.stillActive) << c.stopFor;
    }
}

// Counts the Escape presses that reach the object it watches.
class EscapeCounter : public QObject {
public:
    Integer Count = 0;

protected:
    // Returns false, so the Escape still reaches the editor after being counted.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            ++Count;
        return false;
    }
};

// A page change must cancel an ongoing rename by sending the editor one Escape; the control's
// pointer to the editor clears only after events run.
TEST_F(PagesActivation, APageChangeCancelsARenameAndALayoutFreesTheEditor)
{
    FPages->StartRenameTab(Tab(0));
    QPointer<TZorMemo> memo = FPages->State().FRenamingMemo.data();
    ASSERT_TRUE(memo);
    EscapeCounter escapes;
    // The Escape goes where the memo takes its keys.
    memo->EditWidget()->installEventFilter(&escapes);
    FPages->SetActivePageIndex(1);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !FPages->State().FRenamingMemo; }));
    EXPECT_EQ(escapes.Count, 1);

    FPages->StartRenameTab(Tab(1));
    memo = FPages->State().FRenamingMemo.data();
    ASSERT_TRUE(memo);
    // A layout clears the pointer at once, but only hides the editor; it is deleted through a
    // deferred delete, hence the posted-event flush below.
    FPages->SetTabSizesAndCoords(0);
    EXPECT_EQ(FPages->State().FRenamingMemo, nullptr);
    // It may be in its own handling: it goes once the events waiting now have run.
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(memo.isNull());
    FPages->SetActivePageIndex(2); // no editor: nothing to cancel
}

// The active page removed: its neighbour becomes active through the activation, which asks and tells the host, once
// the removal is over (no page is active till then): the page that took its place, else the one before, passing
// over hidden tabs. With none left, or the host refusing it, the host hears that no page is active; a page the
// host activates first stays.
TEST_F(PagesActivation, RemovingTheActivePageActivatesANeighbour)
{
    // -2 means the host activates nothing itself; it differs from -1, which in activeTag means no
    // page ends up active.
    constexpr Integer none = -2;
    const struct {
        const char *what;
        Integer tabs;
        std::vector<Integer> hidden, removed; // indices, removed one after the other
        bool bySheet = false, allow = true;
        Integer hostActivates = none;
        Integer activeTag = -1;
        std::vector<Integer> asked = {};
    } cases[] = {
        {"the page that takes its place", 4, {}, {1}, false, true, none, 2, {1}},
        {"by its sheet", 4, {}, {1}, true, true, none, 2, {1}},
        {"the last page: the one before", 4, {}, {3}, false, true, none, 2, {2}},
        {"a hidden page is passed over", 4, {2}, {1}, false, true, none, 3, {2}},
        {"only hidden ones after it", 4, {3}, {2}, false, true, none, 1, {1}},
        {"the only page", 1, {}, {0}},
        {"its neighbour goes too meanwhile", 4, {}, {1, 1}, false, true, none, 3, {1}},
        {"a page before it goes meanwhile", 4, {}, {1, 0}, false, true, none, 2, {0}},
        {"the host refuses the neighbour", 4, {}, {1}, false, false, none, -1, {1}},
        {"the host activates a page first", 4, {}, {1}, false, true, 0, 0, {0}},
    };
    // A few event rounds let posted work finish. This is used before the counters are cleared, so
    // setup activations are not counted, and afterwards, so a second late activation would show in
    // FAfter.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // Worked case "a page before it goes meanwhile": tags 0..3 with page 1 active. Deleting index
    // 1 and then index 0 leaves tags {2,3}, so the page that took the active one's place is index
    // 0: asked {0}, and tag 2 ends up active.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        while (FPages->TabCount())
            delete Tab(0);
        FPages->SetActivePageIndex(-1);
        AddTabs(std::vector<Integer>(size_t(c.tabs), 2));
        for (Integer i : c.hidden)
            Tab(i)->SetTabVisible(false);
        FPages->SetActivePageIndex(c.removed.front());
        settle();
        FBefore.clear();
        FAfter = 0;
        FAllow = c.allow;

        // All removals happen before any events run, so the neighbour is chosen from what is left
        // after the last one.
        for (Integer i : c.removed) {
            if (c.bySheet)
                delete FPages->Tabs()[size_t(i)].FSheetPanel;
            else
                delete Tab(i);
        }
        EXPECT_EQ(FPages->ActivePageIndex(), -1);
        EXPECT_TRUE(VisibleSheets().empty());
        EXPECT_EQ(FAfter, 0) << "a handler ran inside the destructor";
        // A host activation made before events run must stay; the deferred neighbour activation
        // then adds nothing, as asked {0} and FAfter 1 show.
        if (c.hostActivates != none)
            FPages->SetActivePageIndex(c.hostActivates);
        // Even with no page left or a refusal, AfterChangeTab must eventually run once to report
        // the outcome.
        ASSERT_TRUE(ProcessEventsUntil([this] { return FAfter > 0; })) << "the host was never told";
        settle();
        EXPECT_EQ(FAfter, 1);
        EXPECT_EQ(FBefore, c.asked);
        TTab *active = FPages->GetActiveTab();
        EXPECT_EQ(active ? active->Tag : -1, c.activeTag);
        if (active) {
            EXPECT_TRUE(active->IsActive());
            EXPECT_EQ(VisibleSheets(), std::vector<Integer>{FPages->ActivePageIndex()});
        } else {
            EXPECT_EQ(FPages->ActivePageIndex(), -1);
            EXPECT_TRUE(VisibleSheets().empty());
        }
        FAllow = true;
    }
}

// The host frees the control from the activation that follows the removal of the active page, closed by its close
// button through the window.
TEST_F(PagesClusters, TheActivationAfterTheActivePageWentMayFreeTheControl)
{
    // Kept so that FPages can be restored after the cases, which build their controls with
    // NewPagesOfThreeTabs.
    TZorPages *const first = FPages;
    const QPoint cursor = QCursor::pos();
    // Shows the active tab's close button and clicks 9 px in from its right edge and 6 px down
    // through the window, moving the cursor there as well. It then waits until the control has
    // been freed.
    const auto closeActive = [this](TZorPages *p) {
        const QPointer<TZorPages> alive(p);
        TTab *tab = p->GetActiveTab();
        tab->SetShowCloseButton(true);
        const QPoint at = tab->mapTo(&FForm, QPoint(tab->width() - 9, 6));
        QCursor::setPos(FForm.mapToGlobal(at));
        QTest::mousePress(FForm.windowHandle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(FForm.windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(ProcessEventsUntil([&] { return alive.isNull(); }));
    };
    // The handler frees the control after the neighbour's activation, or while being asked before
    // it. In the last case, with a single tab, it frees the control when the host is told that no
    // page is left.
    const TFreeCase<TZorPages> cases[] = {
        {"after the neighbour's activation", [](TZorPages &p) { p.AfterChangeTab = FreeSender; }, closeActive},
        {"before it", [](TZorPages &p) { p.BeforeChangeTab = [&p](QObject *, Integer, bool &) { delete &p; }; },
         closeActive},
        {"when no page is left",
         [](TZorPages &p) {
             while (p.TabCount() > 1)
                 delete p.GetTabByInd(1);
             p.AfterChangeTab = FreeSender;
         },
         closeActive},
    };
    FForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FForm));
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [this] {
            TZorPages *p = NewPagesOfThreeTabs();
            // Deleting the clicked tab removes the active page, which starts the deferred
            // neighbour activation under test.
            p->OnClickCloseButton = [](QObject *Sender) { delete static_cast<TTab *>(Sender); };
            return p;
        },
        [cursor] { QCursor::setPos(cursor); }); // where a hover of a later test does not find it
    FPages = first;
}

// With tab 1 hidden, stepping skips it. From 2 there is no visible page after, so the next-or-prev
// lookup falls back to 0. Only two pages are visible, so visible index 2 is nullptr, and
// ActiveNextTab wraps from 2 back to 0.
TEST_F(PagesActivation, NextVisibleTabsSkipHiddenOnes)
{
    Tab(1)->SetTabVisible(false);
    EXPECT_EQ(FPages->GetNextVisibleTabInd(0), 2);
    EXPECT_EQ(FPages->GetPrevVisibleTabInd(2), 0);
    EXPECT_EQ(FPages->GetNextOrPrevVisibleTabInd(2), 0);
    EXPECT_EQ(FPages->GetTabClusterByVisibleInd(1)->FTabPanel, Tab(2));
    EXPECT_EQ(FPages->GetTabClusterByVisibleInd(2), nullptr);
    FPages->ActiveNextTab();
    EXPECT_EQ(FPages->ActivePageIndex(), 2);
    FPages->ActiveNextTab();
    EXPECT_EQ(FPages->ActivePageIndex(), 0);
}

} // namespace
