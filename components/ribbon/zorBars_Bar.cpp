// A bar, and the bars host's lookups, default bar, ribbon activation and the tools' questions to it.
#include "zorBars.h"

#include "zorBar_Drop.h"
#include "zorHintApp.h"
#include "zorRibbonState.h"
#include "zorSelector.h"
#include "zorUni_LibArrStr.h"

#include <algorithm>

// Builds bars (one tab's tool list plus its layout properties) and runs the bars host's side of
// them: registering and tearing down hosts in the process-wide list, finding bars by tab, order
// string or kind, choosing the default bar, activating a bar on the ribbon, and answering the
// tools' questions, mostly by handing them to the bar or to the host's abstract operations. Bars
// and hosts share the state in BarsHosts() and DropDownPanel(). A call that can reach host code
// goes through CallHost or CallOut, and the caller re-checks that the host, bar or ribbon still
// lives before touching it again.
void InitRibProp(TRibProp &iRP)
{
    iRP.OneLine_ShrinkPanel = -1;
    iRP.OneLine_ExpandPanel = -1;
    iRP.SubLine_MinCount = 0;
    iRP.SubLine_MaxCount = 0;
    iRP.Max_IconSize = 0;
}

// ---- TBar ----

TBar::TBar(TFCollection *Collection) : TFCollectionItem(Collection)
{
    // Post-increment of the process-wide counter: the first bar made gets 0, the next 1, and each
    // later bar the next value.
    UniqId = BarsHosts().BarUniqIdCounter++;
    // H is nil when the collection is not a TBars; the tool list then gets no ribbon and no host.
    TBars *H = Bars();
    Tools = new TTools(ItemClassOf<TTool>, 0, H ? H->RibBack : nullptr, this, QByteArray(), H);
    // Unset properties make the layout fall back to the host's defaults until GetRibPropOfBar
    // reads them.
    InitRibProp(FRibProp);
}

TBar::~TBar()
{
    TBars *H = Bars();
    // The ribbon must stop showing this list before the list is freed.
    if (H && Tools && H->RibCurTools(H->RibBack) == Tools)
        H->SetRibCurTools(H->RibBack, nullptr);
    if (Tools) {
        TTools *L = Tools;
        // Tools is set to nil before the list is cleared, so the bar no longer reports a list
        // while it is torn down.
        Tools = nullptr;
        L->Clear();
        delete L;
    }
    // While the host destroys itself (FInTabDeleting), home bar, default bar and tab are left to
    // it.
    if (H && !H->State().FInTabDeleting) {
        if (H->HomeBar == this)
            H->HomeBar = nullptr;
        // HomeBar was cleared just above, so the new pick is the first fixed tab bar other than
        // this one, or nil.
        if (!H->IsSkip_AutoReset_DefaultBar && H->State().DefaultBar == this)
            H->SetNewDefaultBar_Exclude(this);
        // Reached when IsSkip_AutoReset_DefaultBar kept the reset from running; the default is
        // dropped without notifying the host.
        if (H->State().DefaultBar == this)
            H->ForgetDefaultBar();
        // Tab is cleared first, so the bar no longer names a tab while the page control works.
        if (TTab *T = Tab) {
            Tab = nullptr;
            if (TZorPages *P = T->FPanelPages) {
                // The bar's hosts see no bar shown when the shown one goes, and no other one dropped down: the tab
                // control would activate a neighbour of a removed active tab.
                if (P->GetActiveTab() == T)
                    P->SetActivePageIndex(-1);
                P->ExcludeTab(T);
            }
            // The detached tab no longer names the page control, so later calls through it reach
            // no pages.
            T->FPanelPages = nullptr;
            T->hide();
            // Its own press handler may be running.
            T->deleteLater();
        }
    }
}

// Nil when the bar's collection is not a TBars.
TBars *TBar::Bars() const { return dynamic_cast<TBars *>(Collection()); }

bool TBar::IsActive() const
{
    const TBars *H = Bars();
    if (!H)
        return false;
    if (!H->Pages)
        return H->Count() > 0 && H->GetItem(0) == this;
    // A bar without a tab is never active while the host has a tab control.
    return Tab && H->Pages->GetActiveTab() == Tab;
}

QString TBar::GetPhysicalNameW() const { return RealNameW.isEmpty() ? BarNameW : RealNameW; }

QString TBar::GetOrderString_SimpleW() const
{
    TBars *H = Bars();
    QString S;
    // Without a host there is no source character and the string is just the physical name.
    if (H)
        S += H->GetBarSourceCharW(BarSource);
    return S + GetPhysicalNameW();
}

// Example: source character C and physical name "Edit" give "CEdit"; in a button's panel whose
// list has parent id "42" this becomes "CEdit/42", and in a host of the tools that did not fit
// "CEdit/<NotHit>".
QString TBar::GetOrderStringW() const
{
    QString S = GetOrderString_SimpleW();
    const TBars *H = Bars();
    if (!H)
        return S;
    if (H->RibPanelType == rptNotHitDropped)
        S += QStringLiteral("/<NotHit>");
    else if (H->RibPanelType == rptButtonDropped && Tools && !Tools->ParentToolUniqId.isEmpty())
        S += u'/' + QString::fromUtf8(Tools->ParentToolUniqId);
    return S;
}

Integer TBar::GetBrdBottomHeight() const
{
    const TBars *H = Bars();
    // Drop-down style and every panel kind from rptButtonDropped on, in the enum's order, get a
    // fixed 2-pixel bottom border.
    if (H && (H->IsDropDownStyle || H->RibPanelType >= rptButtonDropped))
        return 2;
    return Tools ? Tools->GetRibMargs().Bottom : DefRibMargs.Bottom;
}

TBar *TBar::GetParentBar() const
{
    const TBars *H = Bars();
    if (!H || !H->ParentBars)
        return nullptr;
    // The parent host's bar is matched case-insensitively by the same simple order string.
    return H->ParentBars->BarByOrderName_SimpleW(GetOrderString_SimpleW());
}

TTool *TBar::GetParentTool_OfBar(QString *pRibPropStr) const
{
    const TBars *H = Bars();
    if (!H)
        return nullptr;
    // A button's panel: the button is the tool in the parent bar whose id is this list's
    // ParentToolUniqId, and its SubRibProps text applies.
    if (H->RibPanelType == rptButtonDropped) {
        const TBar *P = GetParentBar();
        if (!P || !P->Tools || !Tools)
            return nullptr;
        TTool *T = P->Tools->ToolByUniqIdStr(Tools->ParentToolUniqId);
        if (T && pRibPropStr)
            *pRibPropStr = T->D.SubRibProps;
        return T;
    }
    // Tools that did not fit: climb past every not-hit host to the first other bar P; the button
    // is found in P's parent bar by P's list's parent id, so two nested not-hit levels under one
    // panel both reach the same button and read its SubRibProps_NotHit.
    if (H->RibPanelType == rptNotHitDropped) {
        const TBar *P = GetParentBar();
        while (P && P->Bars() && P->Bars()->RibPanelType == rptNotHitDropped)
            P = P->GetParentBar();
        if (!P || !P->Tools || !Tools)
            return nullptr;
        const TBar *Owner = P->GetParentBar();
        if (!Owner || !Owner->Tools)
            return nullptr;
        TTool *T = Owner->Tools->ToolByUniqIdStr(P->Tools->ParentToolUniqId);
        if (T && pRibPropStr)
            *pRibPropStr = T->D.SubRibProps_NotHit;
        return T;
    }
    return nullptr;
}

TRibProp *TBar::GetRibPropOfBar()
{
    // Read once; SetRibPropReaded can set the flag from outside, and the stored properties are
    // then used as they stand.
    if (!FIsRibPropReaded) {
        QString Text;
        if (GetParentTool_OfBar(&Text) && !Text.isEmpty())
            ParseRibPropList(FRibProp, GetOrderStringW(), Text);
        else
            InitRibProp(FRibProp);
        FIsRibPropReaded = true;
    }
    return &FRibProp;
}

namespace {

// The first flag that is set (0 or more) of the bar's and the default's, else the fallback.
bool ResolveFlag(Integer Own, Integer Def, bool HasDef, bool Fallback)
{
    // Example: Own -1 and Def 1 give True; Own 0 gives False whatever the default is, since 0
    // counts as set.
    if (Own >= 0)
        return Own > 0;
    if (HasDef && Def >= 0)
        return Def > 0;
    return Fallback;
}

Integer ResolveCount(Integer Own, Integer Def, bool HasDef, Integer Fallback)
{
    // Counts of 0 or below count as unset: Own 0 and Def 3 give 3; Own 0, no default, fall to the
    // fallback.
    if (Own > 0)
        return Own;
    if (HasDef && Def > 0)
        return Def;
    return Fallback;
}

} // namespace

bool TBar::ApplyProp_To_RibBack()
{
    TBars *H = Bars();
    // True here means nothing was applied and nothing was freed: there is no ribbon or layout to
    // take the values.
    if (!H || !H->RibBack || !H->RibLayout(H->RibBack))
        return true;
    // The host's defaults come first: the host may free the ribbon, this bar or itself there.
    TRibProp Def;
    InitRibProp(Def);
    bool HasDef = false;
    if (!H->CallHost([&] { HasDef = H->GetDefRibProp(this, Def); }) || !IsBarAlive(this))
        return false;
    // The layout is fetched again, because the ribbon may have gone during the host's call.
    TRibLayout *R = H->RibBack ? H->RibLayout(H->RibBack) : nullptr;
    if (!R)
        return true;
    const TRibProp P = *GetRibPropOfBar();
    R->Self_IsOneLine_ShrinkPanel =
        ResolveFlag(P.OneLine_ShrinkPanel, Def.OneLine_ShrinkPanel, HasDef, RibbonOptions().DefOneLine_ShrinkPanel);
    R->Self_IsOneLine_ExpandPanel = ResolveFlag(P.OneLine_ExpandPanel, Def.OneLine_ExpandPanel, HasDef, false);
    R->Self_RibSubLineMinCount =
        ResolveCount(P.SubLine_MinCount, Def.SubLine_MinCount, HasDef, RibbonOptions().DefSubLine_MinCount);
    R->Self_RibSubLineMaxCount =
        ResolveCount(P.SubLine_MaxCount, Def.SubLine_MaxCount, HasDef, RibbonOptions().DefSubLine_MaxCount);
    // Taken from different sources, the minimum may have come out above the maximum.
    R->Self_RibSubLineMinCount = std::min(R->Self_RibSubLineMinCount, R->Self_RibSubLineMaxCount);
    R->Self_RibLineMinCount =
        ResolveCount(P.Line_MinCount, Def.Line_MinCount, HasDef, RibbonOptions().DefLine_MinCount);
    R->Self_RibLineMaxCount =
        ResolveCount(P.Line_MaxCount, Def.Line_MaxCount, HasDef, RibbonOptions().DefLine_MaxCount);
    R->Self_MaxIconSize = ResolveCount(P.Max_IconSize, Def.Max_IconSize, HasDef, DefMaxIconSize);
    return true;
}

// ---- TBars: life ----

namespace {
// Pre-incremented in the constructor, so the first host gets 1.
uint32_t LastUniqueNumOfBars = 0;
}

TBars::TBars(TFCollectionItemClass ItemClass, TBars *iParentBars, TRibPanelType iRibPanelType)
    : TFCollection(ItemClass), RibPanelType(iRibPanelType), ParentBars(iParentBars)
{
    FState.UniqueNumOfBars = ++LastUniqueNumOfBars;
    TBarsItem Item;
    MakeBarsItem(Item, this);
    // The host is in BarsList from construction on, so LiveHost and the lookups over the list find
    // it at once.
    BarsHosts().BarsList.append(Item);
}

TBars::~TBars() { DestroyBars(); }

void TBars::DestroyBars()
{
    // Runs once, also when a derived destructor has already called it before ~TBars.
    if (FIsBarsDestroyed)
        return;
    FIsBarsDestroyed = true;
    // Removed from the list first, so lookups and LiveHost over the list skip the host while it is
    // torn down.
    RemoveHostFromList(this);
    // Dialogs of this host that never ended give their locks back.
    DropDownPanel().DropDownDialogLock =
        std::max<Integer>(0, DropDownPanel().DropDownDialogLock - std::exchange(FDialogLocks, 0));
    // Listeners see (nil, True): the host's bars are going.
    CallOut(HostLifeToken(), OnChangeToolsSelection, nullptr, true);
    // Set before Clear, so every freed bar skips the home, default and tab work in its destructor.
    FState.FInTabDeleting = true;
    if (DropDownPanel().DropDownToolsForm && DropDownPanel().DropDownToolsForm->FormBars == this)
        DropDownPanel().DropDownToolsForm->FormBars = nullptr;
    // Tab handlers are detached, so tab changes caused by the teardown no longer reach this host.
    if (Pages) {
        Pages->BeforeChangeTab = nullptr;
        Pages->AfterChangeTab = nullptr;
    }
    for (Integer I = 0; I < Count(); ++I)
        if (TTab *T = GetItem(I)->Tab) {
            T->OnMouseDown_BeforeActive = nullptr;
            T->OnMouseDown_AfterActive = nullptr;
        }
    if (BarsHosts().MainBars == this)
        BarsHosts().MainBars = nullptr;
    Clear();
}

TBar *TBars::GetItem(Integer i) const { return static_cast<TBar *>(TFCollection::GetItem(i)); }

// ---- Lookups ----

TBar *TBars::BarByOrderName_SimpleW(const QString &iOrderNameW) const
{
    for (Integer I = 0; I < Count(); ++I)
        if (EqualNoCaseW(GetItem(I)->GetOrderString_SimpleW(), iOrderNameW))
            return GetItem(I);
    return nullptr;
}

TTab *TBars::GetTabByBar(TBar *iBar) const { return iBar ? iBar->Tab.data() : nullptr; }

TBar *TBars::GetBarByTab(const TTab *iTab) const
{
    if (!iTab)
        return nullptr;
    for (Integer I = 0; I < Count(); ++I)
        if (GetItem(I)->Tab == iTab)
            return GetItem(I);
    return nullptr;
}

TBar *TBars::GetActiveBar() const
{
    // Without a tab control the first bar counts as active; nil for an empty host or when no tab
    // is active.
    if (!Pages)
        return Count() > 0 ? GetItem(0) : nullptr;
    TTab *T = Pages->GetActiveTab();
    return T ? GetBarByTab(T) : nullptr;
}

TTools *TBars::GetActiveTools() const
{
    const TBar *B = GetActiveBar();
    return B ? B->Tools : nullptr;
}

TBar *TBars::GetFirstDynamicBar() const
{
    for (Integer I = 0; I < Count(); ++I)
        if (GetItem(I)->BarTabType == bttDynamic)
            return GetItem(I);
    return nullptr;
}

TBar *TBars::GetFirstFixBar(const TBar *iExludeBar) const
{
    for (Integer I = 0; I < Count(); ++I) {
        TBar *B = GetItem(I);
        // Only fixed bars that show as a tab qualify; dropped bars never become the first fixed
        // bar.
        if (B->BarTabType == bttFix && B->RibAppearType == ratFixTab && B != iExludeBar)
            return B;
    }
    return nullptr;
}

TBar *TBars::GetDefaultBar(const TBar *iExcludeBar) const
{
    // Example: with dynamic bar D and iExcludeBar D, B becomes nil and the first fixed tab bar is
    // taken, but if that is also the excluded bar the result is nil.
    TBar *B = GetFirstDynamicBar();
    if (!B)
        B = FState.DefaultBar;
    if (B == iExcludeBar)
        B = nullptr;
    if (!B)
        B = GetFirstFixBar(nullptr);
    return B == iExcludeBar ? nullptr : B;
}

TTab *TBars::GetDefaultTab() const { return GetTabByBar(GetDefaultBar(nullptr)); }

void TBars::SetNewDefaultBar_Exclude(const TBar *iExcludeBar)
{
    // The home bar wins when it shows as a tab; otherwise the first fixed tab bar other than the
    // excluded one, or nil when there is none.
    TBar *B = HomeBar && HomeBar->RibAppearType == ratFixTab ? HomeBar : GetFirstFixBar(iExcludeBar);
    SetDefaultBar(B);
}

void TBars::SetDefaultBar(TBar *iBar)
{
    // No notice is given when the bar does not change.
    if (iBar == FState.DefaultBar)
        return;
    FState.DefaultBar = iBar;
    // A bar being freed may tell it: the host frees nothing there.
    DefaultBarChanged(0, 0, 0);
}

// ---- The ribbon ----

void TBars::ActivateBar(TBar *iBar)
{
    // The tab index equals the bar's index, so the page control is switched only when the bar is
    // not already shown.
    if (iBar && !IsDropDownStyle) {
        if (Pages && iBar->Index() != Pages->ActivePageIndex())
            CallHost([this, I = iBar->Index()] { Pages->SetActivePageIndex(I); });
        return;
    }
    // The tab change runs the tab handlers; they, the ribbon's new size and its emptying may free the host.
    if (Pages && !CallHost([this] { Pages->SetActivePageIndex(-1); }))
        return;
    if (!RibBack)
        return;
    SetRibCurTools(RibBack, nullptr);
    // Outside drop-down style a nil bar shrinks the ribbon to height 0 and keeps its width.
    if (!iBar && !IsDropDownStyle) {
        const TRibLayout *R = RibLayout(RibBack);
        const Integer W = R ? R->Width : 0;
        if (!CallHost([this, W] { SetRibBackSize(W, 0); }) || !RibBack)
            return;
    }
    // The ribbon's child controls are freed last, after its current tools were cleared above.
    CallHost([this] { FreeChildControls(RibBack); });
}

void TBars::SetRibBackSize(Integer wd, Integer h)
{
    // In drop-down style the panel window takes the height plus the tab separator thickness, keeps
    // its width, and the host's resize operation is skipped.
    if (IsDropDownStyle && Pages) {
        if (DropDownPanel().DropDownToolsForm)
            DropDownPanel().DropDownToolsForm->resize(DropDownPanel().DropDownToolsForm->width(),
                                                      h + Pages->D.common_tabsSepThickness);
        return;
    }
    CallHost([this, wd, h] { DoSetNewRibbonWidthHeight(wd, h); });
}

void TBars::SetFocusToRibBack()
{
    QWidget *W = RibBack ? RibWidget(RibBack) : nullptr;
    QWidget *Form = W ? W->window() : nullptr;
    // Only a ribbon whose window accepts input is given focus.
    if (Form && Form->isEnabled())
        CallHost([this, Form] { SetActiveRibWindow(Form); });
}

bool TBars::CheckSkipRibbonToolsSelection_InAllHosts() { return ::ClearSelectionInAllHosts(nullptr, false); }

void TBars::FreeAllReadedTools_ExcludeW(TTools *iTools1, TTools *iTools2, const QString &iDragFromBarOrderNameW)
{
    TTools *A = GetActiveTools();
    const QByteArray Id1 = iTools1 ? iTools1->ParentToolUniqId : QByteArray();
    const QByteArray Id2 = iTools2 ? iTools2->ParentToolUniqId : QByteArray();
    QByteArray IdA = A ? A->ParentToolUniqId : QByteArray();
    // When the active list is one of the two excluded lists, it needs no separate exclusion.
    if (A && (A == iTools1 || A == iTools2)) {
        A = nullptr;
        IdA.clear();
    }
    // An empty id never matches, so a list without a parent tool does not exempt other bars.
    const auto Holds = [](const TTools *L, const QByteArray &Id) { return !Id.isEmpty() && L->IsFindToolOrItem(Id); };
    for (Integer I = 0; I < Count(); ++I) {
        TBar *B = GetItem(I);
        if (!B->Tools)
            continue;
        if (!iDragFromBarOrderNameW.isEmpty() && EqualNoCaseW(iDragFromBarOrderNameW, B->GetOrderString_SimpleW()))
            continue;
        if (B->Tools == iTools1 || B->Tools == iTools2 || (A && B->Tools == A))
            continue;
        // Bars whose list holds the parent tool of an excluded list are the bars those lists
        // dropped from, so they keep their loaded tools.
        if (Holds(B->Tools, Id1) || Holds(B->Tools, Id2) || Holds(B->Tools, IdA))
            continue;
        // Each remaining bar's list drops its loaded items and is read again on next use.
        B->Tools->SkipLoadedItems();
    }
}

// ---- What the tools ask ----

bool TBars::IsReadOnlyBar(TBar *iBar) { return iBar && iBar->IsReadOnlyBar; }

TTransDynCapsFuncW TBars::TransCapsFunc(TBar *iBar) { return iBar ? iBar->TransCapsFunc : TTransDynCapsFuncW(); }

QString TBars::RealNameW(TBar *iBar) { return iBar ? iBar->RealNameW : QString(); }

QString TBars::BarOrderNameW(TBar *iBar) { return iBar ? iBar->GetOrderStringW() : QString(); }

void TBars::SetRibPropReaded(TBar *iBar)
{
    if (iBar)
        iBar->FIsRibPropReaded = true;
}

Integer TBars::BarMaxIconSize(TBar *iBar)
{
    // The ribbon's resolved size wins over the bar's own property, which is read when there is no
    // layout.
    if (const TRibLayout *R = RibBack ? RibLayout(RibBack) : nullptr)
        return R->Self_MaxIconSize;
    return iBar ? iBar->GetRibPropOfBar()->Max_IconSize : 0;
}

void TBars::ApplyProp_To_RibBack(TBar *iBar)
{
    if (iBar && !iBar->IsLock_ApplyProp_To_RibBack)
        iBar->ApplyProp_To_RibBack();
}

QList<TTools *> TBars::ActiveToolsOfChain(TBar *iBar)
{
    QList<TTools *> Lists;
    // Nearest parent first, up to the topmost host; the bar's own list is not included, and a
    // parent bar without a list adds nil.
    for (TBar *B = iBar ? iBar->GetParentBar() : nullptr; B; B = B->GetParentBar())
        Lists.append(B->Tools);
    return Lists;
}

TTools *TBars::ParentBarTools(TBar *iBar)
{
    TBar *P = iBar ? iBar->GetParentBar() : nullptr;
    return P ? P->Tools : nullptr;
}

TTools *TBars::FirstParentBarTools(TBar *iBar)
{
    TBar *P = GetFirstParentBar(iBar);
    // Nil for a bar that is its own first parent bar, that is, one with no parent.
    return P && P != iBar ? P->Tools : nullptr;
}

bool TBars::IsBarActive(TBar *iBar) { return iBar && iBar->IsActive(); }

Integer TBars::GetBrdBottomHeight(TBar *iBar) { return iBar ? iBar->GetBrdBottomHeight() : DefRibMargs.Bottom; }

Integer TBars::RibDefaultWidth(TRibBack *iRib)
{
    return FTabsFrame ? FTabsFrame->width() : TToolsHost::RibDefaultWidth(iRib);
}

void TBars::ToolsSelectionChanged(TBar *iBar, bool iIsDestroyingBar)
{
    CallOut(HostLifeToken(), OnChangeToolsSelection, iBar, iIsDestroyingBar);
}

QString TBars::GetBarFileNameW()
{
    TBar *B = GetActiveBar();
    // The host's operation receives the active bar's RealNameW, which may be empty.
    return B ? GetBarFileNameW(B, B->RealNameW) : QString();
}

void TBars::ClearSelectionInAllHosts(TTools *iTools) { ::ClearSelectionInAllHosts(iTools, false); }

TTools *TBars::FindBarToolsByUniqId(Integer iUniqId)
{
    TBar *B = FindBarByUniqId(iUniqId);
    return B ? B->Tools : nullptr;
}

void TBars::ReshowFirstParentBars(bool iIsReload)
{
    // A re-show may free hosts and bars: every step starts from the entries that still live.
    const TBarsArr Hosts = BarsHosts().BarsList;
    TIntArray Done;
    for (qsizetype I = Hosts.size() - 1; I >= 0; --I) {
        TBars *H = LiveHost(Hosts[I]);
        TBar *B = H ? GetFirstParentBar(H->GetActiveBar()) : nullptr;
        // Done holds UniqIds, so a first parent bar shared by several hosts is shown once.
        if (!B || Done.contains(B->UniqId))
            continue;
        Done.append(B->UniqId);
        if (B->Tools && B->IsActive())
            B->Tools->ReshowTools_AndMarkChanges(false, iIsReload, false, true);
    }
}

void TBars::RememberDirectlyFileName(TBar *iBar, const QString &iFileName)
{
    TBar *Src = GetFirstParentBar(iBar);
    // Without a first parent bar, this host's topmost host is used.
    TBars *Top = Src && Src->Bars() ? Src->Bars()->GetFirstParentBars() : GetFirstParentBars();
    if (Top->RibBack)
        Top->RibBack->SetLastDirectlyFileName(iFileName, Src ? Src->GetOrderString_SimpleW() : QString());
}

TTool *TBars::GetParentTool_OfBar(TBar *iBar) { return iBar ? iBar->GetParentTool_OfBar(nullptr) : nullptr; }

void TBars::SetBarSubLineCounts(TBar *iBar, Integer iMin, Integer iMax)
{
    if (!iBar)
        return;
    TRibProp *P = iBar->GetRibPropOfBar();
    P->SubLine_MinCount = iMin;
    P->SubLine_MaxCount = iMax;
    // Flags the properties as changed, besides storing the counts.
    P->IsRibPropChanged = true;
}

void TBars::LoadRibPropsFromFile(TBar *iBar, TRibProp &iProp)
{
    bool IsLoaded = false;
    // iProp stays as it was when the host freed itself, loaded nothing or freed the bar.
    if (iBar && CallHost([&] { IsLoaded = LoadRibPropsFromFile(iBar); }) && IsLoaded && IsBarAlive(iBar))
        iProp = iBar->FRibProp;
}

QString TBars::ChangeSubRibHeight_InStrRibProp(const QString &iOrderName, const QString &iProps, Integer iMin,
                                               Integer iMax)
{
    // A copy, because the host's operation edits the text in place.
    QString Props = iProps;
    CallHost([&] { ChangeSubRibHeight_InStrRibProp(iOrderName, Props, iMin, iMax); });
    return Props;
}

TTool *TBars::FindToolInHosts(const QByteArray &iUniqId)
{
    for (const TBarsItem &Item : BarsHosts().BarsList) {
        // Hosts without a ribbon are skipped; only each host's active list is searched, and the
        // first host in list order wins.
        if (!Item.FBars->RibBack)
            continue;
        if (TTools *A = Item.FBars->GetActiveTools())
            if (TTool *T = A->ToolByUniqIdStr(iUniqId))
                return T;
    }
    return nullptr;
}

void TBars::SetSrcGroupMouseInControl(TTool *iTool, bool iIsInControl)
{
    TBar *B = iTool ? iTool->GetBar() : nullptr;
    if (!B)
        return;
    TBarsArr Stack;
    FillBarsStack(Stack, B);
    for (const TBarsItem &Item : Stack) {
        TTools *A = Item.FBars->GetActiveTools();
        TTool *G = A ? A->ToolByUniqIdStr(iTool->D.UniqId) : nullptr;
        // The tool itself is skipped, and only group tools take the mouse-over look.
        if (G && G != iTool && G->D.ToolType == ttGroup)
            G->MouseInControlDirectly(iIsInControl, false);
    }
}

Integer TBars::TopContextNum(TRibBack *iRib)
{
    TBars *Top = GetFirstParentBars();
    // The topmost host's ribbon numbers the contexts; the given ribbon is used when that one is
    // gone.
    return TToolsHost::TopContextNum(Top->RibBack ? Top->RibBack.data() : iRib);
}

void TBars::AfterChangeToolsProps() { CallOut(HostLifeToken(), OnAfterChangeToolsProps_RefreshApplyButton, nullptr); }

TIntArray TBars::BarsStackIds(TTools *iTools)
{
    TBar *B = iTools ? iTools->Bar : nullptr;
    TBars *H = B ? B->Bars() : nullptr;
    TIntArray Ids;
    // Filled by the list's own bar's host, not by this one.
    if (H)
        H->FillBarsStackIds(Ids, B);
    return Ids;
}

void TBars::CheckChangeBarsUniqIds(TTools *, const TIntArray &iIdsBefore)
{
    CallHost([&] { CheckChangeBarsUniqIds(iIdsBefore); });
}

std::function<void(QObject *iPopup)> TBars::GetShowListProc(TTool *iTool)
{
    TNotifyEvent OnShowList;
    // Empty when the host set no handler or freed itself.
    CallHost([&] { GetShowListProc(iTool, OnShowList); });
    return OnShowList;
}

void TBars::ProcPopupClosedMessage(TRibBack *iRib, UINT iMsg, WPARAM wParam, LPARAM lParam)
{
    // The message is passed with a result of 0.
    TMessage Message{iMsg, wParam, lParam, 0};
    CallHost([&] { ProcPopupClosedMessage(RibWidget(iRib), Message); });
}

void TBars::SaveSelectedTo(TTools *iTools, TStringArray &iIds)
{
    // Cleared first, so a nil list yields no ids.
    iIds.clear();
    if (iTools)
        iTools->SaveSelectedTo(false, iIds, false);
}

void TBars::RestoreSaveSelected(TTools *iTools, bool iIsLockProcSel, const TStringArray &iIds)
{
    if (iTools)
        iTools->RestoreSaveSelected(iIsLockProcSel, iIds);
}

void TBars::ToolsFreed(TTools *iTools)
{
    // The saved selection belongs to that list and goes with it.
    if (iTools && iTools == BarsHosts().SavedSelectionTools) {
        BarsHosts().SavedSelectionTools = nullptr;
        BarsHosts().SavedSelection.clear();
    }
    TToolsHost::ToolsFreed(iTools);
}

void TBars::RibBackDestroyed(TRibBack *iRib)
{
    for (Integer I = 0; I < Count(); ++I)
        if (TTools *L = GetItem(I)->Tools; L && L->FRibBack == iRib)
            L->ClearRibBackPointers_Recursive();
    if (RibBack == iRib)
        RibBack = nullptr;
}
