// The page control's creation, its cluster array, the activation of a page and the dispatch of its timers; the
// options of every control.
#include "ZorPages.h"

#include "WinTime.h"
#include "ZorControls_Memo.h"
#include "zorControlsLib.h"
#include "zorUtilsLib_Gradients.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

// Keeps a page control's array of tab and sheet clusters in step with the panels that attach and
// leave, switches the visible sheet when a page is activated, and handles the control's timer
// ticks; the options shared by every control sit in one function-local static. Panels register
// through IncludePagesPanel, which pairs a tab with its sheet or stores a half cluster that Loaded
// merges later. ExcludeTab and ExcludeSheet free the partner, drop the cluster and, when the
// active or waiting page went, post a deferred activation of a neighbour. SetActivePageIndex is
// the one path that moves D.activeTabInd: it asks BeforeChangeTab first, reports AfterChangeTab
// after, and a false result from a callout is passed straight up to stop the caller.
TPagesOptions &PagesOptions()
{
    static TPagesOptions Options;
    return Options;
}

// Assigns a default value over the one shared instance, so references returned earlier stay valid
// and now see the defaults.
void ResetPagesOptions() { PagesOptions() = {}; }

// ---- TWinControlCC ----

void TWinControlCC::SetColor(TColor Value)
{
    // Only a real change repaints; setting the same colour does nothing.
    if (Value != FColor) {
        FColor = Value;
        update();
    }
}

void TWinControlCC::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(FColor));
}

void TWinControlCC::mouseReleaseEvent(QMouseEvent *Event)
{
    QWidget::mouseReleaseEvent(Event);
    // A click counts only when the left button is released inside the widget, so pressing and
    // dragging off cancels it.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) &&
        !CallOut(this, OnClick, this))
        Event->accept();
}

// ---- Creation and destruction ----

TZorPages::TZorPages(QWidget *AOwner, bool iIsFolderTabsStyle)
    : TWinControlCC(AOwner), FOwner(AOwner), FTimers(new TWindowTimers(this, [this](int id) { WMTimer(id); }))
{
    // Only the tab-style flag comes from the caller; the other drawing settings always start with
    // these values.
    D.common_isFolderTabsStyle = iIsFolderTabsStyle;
    D.common_textLeftMarg = 6;
    D.common_textRightMarg = 6;
    D.common_tabsSepThickness = 1;
    D.common_isCanDrawSepLine_BetweenTabs = true;
    D.common_IsActTabAboveOtherTabs = false;
    D.common_IsDrawTabsCorner_AtTabOutside = false;
    D.common_isFlameInCenter_ForVertTabs = false;
    D.common_flameColorAct = clNone;
    D.common_flameColorPas = clNone;
    D.common_isOnlyTabs = false;
    resize(200, 150);
}

TZorPages::~TZorPages()
{
    // Every panel still pointing back has FPanelPages cleared, so panels destroyed after this body
    // finishes do not reach into the half-destroyed control.
    DisconnectTabTimerThread(true);
    FreeRenamingMemo();
    BeginUpdateTabs();
    FTimers->KillTimer(PagesActivateAfterPauseTimer);
    for (TTabCluster &c : FTabs) {
        if (c.FTabPanel)
            c.FTabPanel->FPanelPages = nullptr;
        if (c.FSheetPanel)
            c.FSheetPanel->FPanelPages = nullptr;
    }
    if (FTabsMainBackPanel)
        FTabsMainBackPanel->FPanelPages = nullptr;
    if (FTabsBackPanel)
        FTabsBackPanel->FPanelPages = nullptr;
    if (FSheetsBackPanel)
        FSheetsBackPanel->FPanelPages = nullptr;
}

void TZorPages::CreateBackPanels()
{
    // The strip is created inside FTabsMainBackPanel, so the main back panel must come first; a
    // repeated call only creates the panels still missing.
    if (!FTabsMainBackPanel)
        TTabsExt::CreateAndInclude(this, this);
    if (!FTabsBackPanel) {
        TTabs::CreateAndInclude(FTabsMainBackPanel, this);
        // Its drop target once the strip stands: the target's handler may free the control.
        if (FDragTabsType != dttNone && !CreateTabsDropTarget())
            return;
    }
    if (!FSheetsBackPanel)
        TSheetsB::CreateAndInclude(this, this);
    AlignAllInnerPanels(true);
}

void TZorPages::ForgetBackPanel(QWidget *Panel)
{
    // A panel matching none of the three fields changes nothing.
    if (Panel == FTabsMainBackPanel)
        FTabsMainBackPanel = nullptr;
    if (Panel == FTabsBackPanel) {
        FTabsBackPanel = nullptr;
        // The scroll panel goes with the strip that holds it.
        FUpDownPanel = nullptr;
        FUpButton = nullptr;
        FDownButton = nullptr;
        FTabListButton = nullptr;
        // The scroll timers stop with the strip, so a pending tick does not scroll a strip that is
        // gone.
        FTimers->KillTimer(PagesScrollBackTimer);
        FTimers->KillTimer(PagesScrollForwardTimer);
    }
    if (Panel == FSheetsBackPanel)
        FSheetsBackPanel = nullptr;
}

// ---- Clusters ----

void TZorPages::IncludePagesPanel(QWidget *Panel)
{
    // The first matching cast wins, so the order of these tests decides where a panel of more than
    // one of these types is stored.
    if (auto *ext = dynamic_cast<TTabsExt *>(Panel)) {
        FTabsMainBackPanel = ext;
        ext->FPanelPages = this;
        ext->SetFont(FFont);
    } else if (auto *sheets = dynamic_cast<TSheetsB *>(Panel)) {
        FSheetsBackPanel = sheets;
        sheets->FPanelPages = this;
    } else if (auto *strip = dynamic_cast<TTabs *>(Panel)) {
        FTabsBackPanel = strip;
        strip->FPanelPages = this;
        // The corner drawer is installed only if the option is on when the strip is included; it
        // reads the last cluster at each draw, so it follows inserts and removals, and with no
        // tabs it draws at x 0.
        if (D.common_IsDrawTabsCorner_AtTabOutside)
            strip->OnDraw = [this, strip](TCanvas &Canvas) {
                TTab *last = FTabs.empty() ? nullptr : FTabs.back().FTabPanel;
                DrawTabsCorner(strip, last ? last->x() + last->width() : 0, false, Canvas);
            };
    } else if (auto *tab = dynamic_cast<TTab *>(Panel)) {
        tab->FPanelPages = this;
        // A tab fills the first half cluster whose sheet already names it; otherwise it waits
        // alone in a new cluster. For example, sheet S arriving first gives {null, S}, and tab T
        // with S->Tab() == T then completes it.
        for (TTabCluster &c : FTabs)
            if (!c.FTabPanel && c.FSheetPanel && c.FSheetPanel->Tab() == tab) {
                c.FTabPanel = tab;
                return;
            }
        FTabs.push_back({tab, nullptr});
    } else if (auto *sheet = dynamic_cast<TSheet *>(Panel)) {
        sheet->FPanelPages = this;
        for (TTabCluster &c : FTabs)
            if (!c.FSheetPanel && c.FTabPanel && c.FTabPanel->Sheet() == sheet) {
                c.FSheetPanel = sheet;
                return;
            }
        FTabs.push_back({nullptr, sheet});
    }
}

// Merges half clusters whose partners arrived in the wrong order. Walking from the end keeps lower
// indices valid after an erase, and the break leaves c, which no longer exists. Example: [{T,
// null}, {null, S}] with S->Tab() == T: at i = 1, S moves into cluster 0, cluster 1 is erased,
// leaving [{T, S}].
void TZorPages::Loaded()
{
    FState.FLoading = false;
    for (Integer i = TabCount() - 1; i >= 0; --i) {
        TTabCluster &c = FTabs[size_t(i)];
        for (Integer j = 0; j < TabCount(); ++j) {
            if (j == i)
                continue;
            TTabCluster &other = FTabs[size_t(j)];
            if (c.FTabPanel && !other.FTabPanel && other.FSheetPanel && other.FSheetPanel->Tab() == c.FTabPanel &&
                !c.FSheetPanel) {
                other.FTabPanel = c.FTabPanel;
                DeleteTabCluster(i);
                break;
            }
            if (!c.FTabPanel && c.FSheetPanel && other.FTabPanel && !other.FSheetPanel &&
                other.FTabPanel->Sheet() == c.FSheetPanel) {
                other.FSheetPanel = c.FSheetPanel;
                DeleteTabCluster(i);
                break;
            }
        }
    }
    // The separator colours are recalculated only when both the alignment and the scroll-panel
    // step report true.
    if (AlignAllInnerPanels(true) && CreateUpDownIfNeed(false))
        RecalcSepColors();
}

void TZorPages::DeleteTabCluster(Integer i)
{
    // An out-of-range index is ignored; D.activeTabInd is not adjusted here.
    if (i >= 0 && i < TabCount())
        FTabs.erase(FTabs.begin() + i);
}

namespace {

// The partner is detached first, so that its destructor leaves the control alone.
template <class TPartner>
void FreePartner(TPartner *Partner)
{
    if (Partner) {
        Partner->FPanelPages = nullptr;
        delete Partner;
    }
}

} // namespace

void TZorPages::ExcludeTab(TTab *Tab)
{
    Integer ind = -1;
    TPTabCluster c = GetTabClusterByTab(Tab, ind);
    // A null or unknown tab leaves the array untouched.
    if (!c)
        return;
    const bool wasActive = PageLeaves(ind);
    c->FTabPanel = nullptr;
    TSheet *partner = c->FSheetPanel;
    c->FSheetPanel = nullptr;
    // The cluster is unlinked before the partner is freed. If freeing it already shrank the array,
    // the cluster is not erased a second time.
    const size_t count = FTabs.size();
    FreePartner(partner);
    if (FTabs.size() == count)
        DeleteTabCluster(ind);
    if (wasActive)
        LeftPageAt(ind);
}

void TZorPages::ExcludeSheet(TSheet *Sheet)
{
    Integer ind = -1;
    for (Integer i = 0; i < TabCount(); ++i)
        if (FTabs[size_t(i)].FSheetPanel == Sheet)
            ind = i;
    if (ind < 0)
        return;
    const bool wasActive = PageLeaves(ind);
    TTabCluster &c = FTabs[size_t(ind)];
    c.FSheetPanel = nullptr;
    TTab *partner = c.FTabPanel;
    c.FTabPanel = nullptr;
    const size_t count = FTabs.size();
    FreePartner(partner);
    if (FTabs.size() == count)
        DeleteTabCluster(ind);
    if (wasActive)
        LeftPageAt(ind);
}

bool TZorPages::PageLeaves(Integer Ind)
{
    // Keeps activeTabInd on the same cluster after the erase: with page 3 active, removing page 1
    // makes it 2, while removing page 5 leaves it at 3.
    if (Ind < D.activeTabInd)
        --D.activeTabInd;
    const bool waiting = FState.FIsNeighbourWaiting && FTabs[size_t(Ind)].FTabPanel == FState.FWaitingNeighbour;
    if (Ind != D.activeTabInd)
        return waiting;
    // Nothing reads the page that goes while its partner is freed.
    D.activeTabInd = -1;
    return true;
}

void TZorPages::LeftPageAt(Integer Ind)
{
    // The first visible tab at or after Ind, which is now the page that followed the removed one,
    // is preferred; otherwise the nearest visible tab before it is used. Storing the tab pointer
    // rather than its index survives index shifts before the deferred step runs.
    Integer next = GetNextVisibleTabInd(Ind - 1);
    if (next < 0)
        next = GetPrevVisibleTabInd(Ind);
    FState.FWaitingNeighbour = GetTabByInd(next);
    RecalcSepColors();
    if (FTabsBackPanel)
        FTabsBackPanel->update();
    // Here a tab or sheet is being destroyed, maybe by a handler of its own: the host hears of it afterwards.
    if (!std::exchange(FState.FIsNeighbourWaiting, true))
        WaitStep(this, [this] { ActivateWaitingNeighbour(); });
}

void TZorPages::ActivateWaitingNeighbour()
{
    // Only one deferred step is posted. Later removals just replace its target, and an explicit
    // activation clears the flag, turning the step into nothing.
    if (!std::exchange(FState.FIsNeighbourWaiting, false))
        return; // an activation came first
    // The tab is looked up again: one removed meanwhile gives -1, and then only AfterChangeTab is
    // reported.
    const Integer next = GetTabIndByTab(FState.FWaitingNeighbour);
    if (next >= 0 && (!SetActivePageIndex(next) || D.activeTabInd >= 0))
        return;
    // None is left, or BeforeChangeTab refused it.
    CallOut(this, AfterChangeTab, this);
}

TPTabCluster TZorPages::GetTabClusterByTab(TTab *iTab, Integer &iInd)
{
    for (Integer i = 0; i < TabCount(); ++i)
        if (iTab && FTabs[size_t(i)].FTabPanel == iTab) {
            iInd = i;
            return &FTabs[size_t(i)];
        }
    iInd = -1;
    return nullptr;
}

TPTabCluster TZorPages::GetActiveTabCluster()
{
    const Integer i = D.activeTabInd;
    return i >= 0 && i < TabCount() ? &FTabs[size_t(i)] : nullptr;
}

TTab *TZorPages::GetActiveTab()
{
    TPTabCluster c = GetActiveTabCluster();
    return c ? c->FTabPanel : nullptr;
}

TSheet *TZorPages::GetActiveSheet()
{
    TPTabCluster c = GetActiveTabCluster();
    return c ? c->FSheetPanel : nullptr;
}

Integer TZorPages::GetTabIndByTab(TTab *iTab)
{
    Integer ind;
    GetTabClusterByTab(iTab, ind);
    return ind;
}

TTab *TZorPages::GetTabByInd(Integer iInd) const
{
    return iInd >= 0 && iInd < TabCount() ? FTabs[size_t(iInd)].FTabPanel : nullptr;
}

TPTabCluster TZorPages::GetTabClusterByVisibleInd(Integer iVisibleInd)
{
    Integer k = 0;
    // The counter advances only for clusters with a visible tab: for [A visible, B hidden, C
    // visible], visible index 1 returns C.
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel && c.FTabPanel->TabVisible() && k++ == iVisibleInd)
            return &c;
    return nullptr;
}

Integer TZorPages::GetNextVisibleTabInd(Integer iInd) const
{
    // The start is clamped at 0, so -1 searches from the first cluster.
    for (Integer i = std::max(iInd + 1, 0); i < TabCount(); ++i)
        if (const TTab *t = GetTabByInd(i); t && t->TabVisible())
            return i;
    return -1;
}

Integer TZorPages::GetPrevVisibleTabInd(Integer iInd) const
{
    // The start is clamped to TabCount, so an index past the end searches from the last cluster.
    for (Integer i = std::min(iInd, TabCount()) - 1; i >= 0; --i)
        if (const TTab *t = GetTabByInd(i); t && t->TabVisible())
            return i;
    return -1;
}

Integer TZorPages::GetNextOrPrevVisibleTabInd(Integer iInd) const
{
    const Integer next = GetNextVisibleTabInd(iInd);
    return next >= 0 ? next : GetPrevVisibleTabInd(iInd);
}

void TZorPages::ActiveNextTab()
{
    // From -1 this picks the first visible tab; from the last visible tab it falls back to the
    // previous one.
    const Integer i = GetNextOrPrevVisibleTabInd(D.activeTabInd);
    if (i >= 0)
        SetActivePageIndex(i);
}

void TZorPages::RefreshTabs(TTab *iExcludeTab)
{
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel && c.FTabPanel != iExcludeTab)
            c.FTabPanel->repaint();
}

void TZorPages::SkipAll_MouseInControl_Directly()
{
    for (TTabCluster &c : FTabs)
        if (c.FTabPanel && c.FTabPanel->MouseInControl_Directly()) {
            c.FTabPanel->SetMouseInControl_Directly(false);
            c.FTabPanel->repaint();
        }
}

void TZorPages::EndUpdateTabs()
{
    FState.FInUpdatingOfTabs = false;
    SetTabSizesAndCoords(0);
}

TPTabCluster TZorPages::InsertTabAndSheet(Integer iPlace, bool IsActivate, Integer iTabTag)
{
    if (!FTabsBackPanel || !FSheetsBackPanel)
        return nullptr;
    // Out-of-range places are clamped: -5 becomes 0, and 99 with four tabs becomes 4, which
    // appends.
    iPlace = std::clamp(iPlace, 0, TabCount());
    auto *tab = new TTab(FTabsBackPanel);
    auto *sheet = new TSheet(FSheetsBackPanel);
    tab->FPanelPages = this;
    tab->Tag = iTabTag;
    tab->SetSheet(sheet);
    sheet->FPanelPages = this;
    sheet->SetTab(tab);
    // The new sheet stays hidden until its page is activated.
    sheet->setVisible(false);
    FTabs.insert(FTabs.begin() + iPlace, TTabCluster{tab, sheet});
    // Inserting at or before the active page shifts the index, so the same page stays active.
    if (iPlace <= D.activeTabInd)
        ++D.activeTabInd;
    SetSheets_SizesAndPlaces();
    const bool wasUpdating = FState.FInUpdatingOfTabs;
    // The update flag is raised only around SetTabVisible and its earlier value is restored, so an
    // enclosing BeginUpdateTabs is kept.
    FState.FInUpdatingOfTabs = true;
    tab->SetTabVisible(true);
    FState.FInUpdatingOfTabs = wasUpdating;
    // The strip's height follows the first tab's font.
    if (!AlignAllInnerPanels(true) || (IsActivate && !SetActivePageIndex(iPlace)))
        return nullptr;
    return &FTabs[size_t(iPlace)];
}

// ---- Activation ----

bool TZorPages::PanelClick(TTab *iTab)
{
    const Integer ind = GetTabIndByTab(iTab);
    bool allow = true;
    // A veto through allow returns true, since nothing needs to stop; only a false callout result
    // returns false.
    if (!CallOut(this, BeforeClickTab, iTab, ind, allow))
        return false;
    return !allow || SetActivePageIndex(ind);
}

bool TZorPages::SetActivePageIndex(Integer Value)
{
    // -1 or a cluster: any other index is refused, so that nothing looks a page up past the array.
    if (Value < -1 || Value >= TabCount())
        return true;
    // The host's choice wins over a neighbour waiting to become active.
    FState.FIsNeighbourWaiting = false;
    // Only an activation started by WMTimer records the time and index; every other activation
    // clears them.
    if (FState.FIsNowActiveTab_ByTimer) {
        FState.FIsNowActiveTab_ByTimer = false;
        FState.TimeActiveTabByTimer = GetTickCount();
        FState.TabIndex_ActivatedByTimer = Value;
    } else {
        FState.TimeActiveTabByTimer = 0;
        FState.TabIndex_ActivatedByTimer = -1;
    }
    PostRenameCancel();

    // Reselecting the current page still recalculates separators and corners but makes no
    // callouts.
    const Integer old = D.activeTabInd;
    const bool same = Value == old;
    if (!same) {
        bool allow = true;
        if (!CallOut(this, BeforeChangeTab, this, Value, allow))
            return false;
        if (!allow)
            return true;
    }
    D.activeTabInd = Value;
    RecalcSepColors();
    RepaintTabsCorners();
    if (same)
        return true;

    if (FSheetsBackPanel) {
        DisableControlRedraw(FSheetsBackPanel);
        const auto redrawBack = qScopeGuard([W = FSheetsBackPanel] { EnableControlRedrawAndRepaint(W); });
        // Only the new page's sheet stays visible and is raised; with -1 every sheet is hidden.
        // The scope guard turns redrawing back on whichever way the loop ends.
        for (Integer i = 0; i < TabCount(); ++i)
            if (TSheet *sheet = FTabs[size_t(i)].FSheetPanel) {
                sheet->setVisible(i == Value);
                if (i == Value)
                    sheet->raise();
            }
    }

    if (FTabsBackPanel && !FState.FLoading) {
        TTab *active = GetActiveTab();
        if (active)
            active->update();
        if (FSheetsBackPanel)
            FSheetsBackPanel->update();
        const Integer last = TabCount() - 1;
        // The whole strip repaints only when an end tab or -1 is involved: in six tabs, going from
        // 2 to 3 repaints just the tabs, while going from 4 to 5 repaints the strip too.
        const bool atEnds = old == 0 || old == last || Value == 0 || Value == last;
        if (atEnds || (old < 0) != (Value < 0)) {
            FTabsBackPanel->update();
            if (FTabsMainBackPanel)
                FTabsMainBackPanel->update();
            if (FTabListButton)
                FTabListButton->update();
        }
        RefreshTabs(active);
    }
    return CallOut(this, AfterChangeTab, this);
}

void TZorPages::ActiveTabAfterPause(Integer iTabIndex, Integer iDelay)
{
    FState.FActiveTabAfterPause_Index = iTabIndex;
    // A negative delay becomes 0.
    FTimers->SetTimer(PagesActivateAfterPauseTimer, std::max(iDelay, 0));
}

void TZorPages::StopActiveTabAfterPause(TTab *iForTab)
{
    // A null tab stops any pending activation; otherwise it stops only if the pending index
    // belongs to that tab.
    if (!iForTab || GetTabIndByTab(iForTab) == FState.FActiveTabAfterPause_Index)
        FTimers->KillTimer(PagesActivateAfterPauseTimer);
}

void TZorPages::WMTimer(int TimerId)
{
    // A tick ends its own timer and its partner only: a held scroll and a pending activation leave each other be.
    FTimers->KillTimer(TimerId);
    if (TimerId == PagesScrollBackTimer || TimerId == PagesScrollForwardTimer) {
        FTimers->KillTimer(TimerId == PagesScrollBackTimer ? PagesScrollForwardTimer : PagesScrollBackTimer);
        ScrollHoldTick(TimerId == PagesScrollForwardTimer);
        return;
    }
    // Only the upper bound is checked here, because SetActivePageIndex itself refuses indices
    // below -1.
    if (TimerId == PagesActivateAfterPauseTimer && FState.FActiveTabAfterPause_Index < TabCount()) {
        // The activation takes the flag at its start; an index it refuses leaves it here.
        FState.FIsNowActiveTab_ByTimer = true;
        if (SetActivePageIndex(FState.FActiveTabAfterPause_Index))
            FState.FIsNowActiveTab_ByTimer = false;
    }
}

void TZorPages::SetStyle(TTabStyle Value)
{
    // Repaints even when the style is unchanged.
    FStyle = Value;
    RefreshTabs(nullptr);
}

// The field is passed by reference, so one setter serves every tab colour.
void TZorPages::SetTabAppearance(TColor &Field, TColor Value)
{
    if (Value != Field) {
        Field = Value;
        RefreshTabs(nullptr);
    }
}

void TZorPages::SetPanel3D(bool Value)
{
    if (Value == FPanel3D)
        return;
    FPanel3D = Value;
    // Only the sheets repaint; the tabs are left as they are.
    for (TTabCluster &c : FTabs)
        if (c.FSheetPanel)
            c.FSheetPanel->update();
}

void TZorPages::SetFont(const TFont &Value)
{
    FFont = Value;
    if (FTabsMainBackPanel)
        FTabsMainBackPanel->SetFont(Value);
    // Realigned because the strip's height follows the font.
    AlignAllInnerPanels(true);
}
