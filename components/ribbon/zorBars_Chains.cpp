// The list of living bars hosts, the chains of hosts that dropped from one another, and the saving and
// reopening of an open chain of panels around a rebuild of the ribbon.
#include "zorBars.h"
#include "zorRibbonState.h"

#include "ZorBut.h"
#include "ZorPopup.h"
#include "zorScopedFlag.h"
#include "zorUni_Lib_Window.h"

// Pairs the host pointer with the host's UniqueNumOfBars, so a later check can tell this host from
// a newer one placed at the same address; a null host gets number 0.
void MakeBarsItem(TBarsItem &iItem, TBars *iBars)
{
    iItem.FBars = iBars;
    iItem.FUniqueNum = iBars ? iBars->State().UniqueNumOfBars : 0;
}

// Matches on the pointer alone and returns the first matching position, or -1 when the host is not
// listed.
Integer IndexOfHostInList(const TBars *iBars)
{
    for (Integer I = 0; I < BarsHosts().BarsList.size(); ++I)
        if (BarsHosts().BarsList[I].FBars == iBars)
            return I;
    return -1;
}

// Both the pointer and the unique number must match, so an entry saved for a freed host is not
// found even if a new host now has its address.
Integer IndexOfHostEntry(const TBars *iBars, uint32_t iUniqueNum)
{
    for (Integer I = 0; I < BarsHosts().BarsList.size(); ++I)
        if (BarsHosts().BarsList[I].FBars == iBars && BarsHosts().BarsList[I].FUniqueNum == iUniqueNum)
            return I;
    return -1;
}

// Yields the saved host only while its entry is still listed under the same number; otherwise
// null, which callers take as "the host is gone".
TBars *LiveHost(const TBarsItem &iItem)
{
    return iItem.FBars && IndexOfHostEntry(iItem.FBars, iItem.FUniqueNum) >= 0 ? iItem.FBars : nullptr;
}

void RemoveHostFromList(const TBars *iBars)
{
    // Only the first entry with this pointer is removed; afterwards every remaining host that
    // named it as parent is unlinked, so walks up ParentBars never reach it.
    const Integer I = IndexOfHostInList(iBars);
    if (I >= 0)
        BarsHosts().BarsList.removeAt(I);
    // A host may have several children (a panel, and the list of tools that did not fit in it).
    for (const TBarsItem &Item : BarsHosts().BarsList)
        if (Item.FBars->ParentBars == iBars)
            Item.FBars->ParentBars = nullptr;
}

// Scans every bar of every listed host, so the cost grows with hosts times bars; null is never
// alive.
bool IsBarAlive(const TBar *iBar)
{
    if (!iBar)
        return false;
    for (const TBarsItem &Item : BarsHosts().BarsList)
        for (Integer I = 0; I < Item.FBars->Count(); ++I)
            if (Item.FBars->GetItem(I) == iBar)
                return true;
    return false;
}

// Returns the first match in list order, from the oldest listed host forward.
TBar *FindBarByUniqId(Integer iUniqId)
{
    for (const TBarsItem &Item : BarsHosts().BarsList)
        for (Integer I = 0; I < Item.FBars->Count(); ++I)
            if (Item.FBars->GetItem(I)->UniqId == iUniqId)
                return Item.FBars->GetItem(I);
    return nullptr;
}

TBar *FindBarByOrderString(const QString &iOrderNameW)
{
    // Searches from the last listed host backward, so when several hosts hold a bar with the same
    // order string, the most recently listed one wins.
    for (Integer H = BarsHosts().BarsList.size() - 1; H >= 0; --H) {
        const TBars *Bars = BarsHosts().BarsList[H].FBars;
        for (Integer I = 0; I < Bars->Count(); ++I)
            if (Bars->GetItem(I)->GetOrderStringW() == iOrderNameW)
                return Bars->GetItem(I);
    }
    return nullptr;
}

Integer IndexOfHostInStack(const TBarsArr &iStack, const TBars *iBars)
{
    for (Integer I = 0; I < iStack.size(); ++I)
        if (iStack[I].FBars == iBars)
            return I;
    return -1;
}

Integer IndexOfToolsHostInStack(const TBarsArr &iStack, const TTools *iTools)
{
    // Lists without a bar have no host, so they are treated as outside the stack.
    if (!iTools || !iTools->Bar)
        return -1;
    return IndexOfHostInStack(iStack, iTools->Bar->Bars());
}

Integer IndexOfStackHostByWindow(const TBarsArr &iStack, const QWidget *iWnd)
{
    for (Integer I = 0; I < iStack.size(); ++I) {
        TBars *H = iStack[I].FBars;
        // Hosts without a RibBack have no window and are skipped; a host matches when its ribbon
        // widget sits inside the given top-level window.
        QWidget *W = H && H->RibBack ? H->RibWidget(H->RibBack) : nullptr;
        if (W && GetTopLevelWindow(W) == iWnd)
            return I;
    }
    return -1;
}

TTools *StackActiveTools(const TBarsArr &iStack, Integer i)
{
    // An index outside the stack or an empty entry yields null rather than failing.
    if (i < 0 || i >= iStack.size() || !iStack[i].FBars)
        return nullptr;
    return iStack[i].FBars->GetActiveTools();
}

bool ClearSelectionInAllHosts(TTools *iTools, bool iIsLockProcSel)
{
    // iTools is cleared first, then the active list of each listed host; the result is true if any
    // of them reported a clear.
    bool Cleared = iTools && iTools->CheckSkipRibbonToolsSelection(iIsLockProcSel);
    // A deselection may reach the host; the list is read again after each.
    for (Integer I = 0; I < BarsHosts().BarsList.size(); ++I)
        if (TTools *A = BarsHosts().BarsList[I].FBars->GetActiveTools())
            Cleared = A->CheckSkipRibbonToolsSelection(iIsLockProcSel) || Cleared;
    return Cleared;
}

void AddStringToArray(TStringArray &iArr, const QByteArray &s) { iArr.append(s); }

// ---- Chains ----

TBars *TBars::GetFirstParentBars()
{
    // Climbs ParentBars to the topmost host; with no parent the host itself is returned.
    TBars *H = this;
    // A chain is a few levels deep; the bound only guards against a host that names itself.
    for (Integer Guard = 0; H->ParentBars && Guard <= BarsHosts().BarsList.size(); ++Guard)
        H = H->ParentBars;
    return H;
}

TBar *TBars::GetFirstParentBar(TBar *iBar)
{
    TBar *B = iBar;
    // Same climb for bars through GetParentBar; a null bar gives null, and a bar with no parent is
    // returned as it is.
    for (Integer Guard = 0; B && Guard <= BarsHosts().BarsList.size(); ++Guard) {
        TBar *P = B->GetParentBar();
        if (!P)
            break;
        B = P;
    }
    return B;
}

void TBars::FillBarsStack(TBarsArr &iBarsStack, TBar *iBarInChain)
{
    iBarsStack.clear();
    TBarsItem Self;
    // The stack starts with this host alone and grows by repeated passes over the host list until
    // a pass adds nothing, so hosts listed before their parents are still placed. Example: this is
    // A, list holds C (parent B) then B (parent A); pass one places B after A, pass two places C
    // after B, giving A, B, C.
    MakeBarsItem(Self, this);
    iBarsStack.append(Self);
    // Only children of this host are filtered: with iBarInChain given, such a child passes when it
    // has no active bar or its active bar's parent bar is iBarInChain. Hosts deeper in the chain
    // always pass.
    const auto Passes = [&](const TBars *AtI, TBars *H) {
        if (!iBarInChain || AtI != this)
            return true;
        const TBar *A = H->GetActiveBar();
        return !A || A->GetParentBar() == iBarInChain;
    };
    bool Added = true;
    while (Added) {
        Added = false;
        for (const TBarsItem &Item : BarsHosts().BarsList) {
            TBars *H = Item.FBars;
            if (H == this || IndexOfHostInStack(iBarsStack, H) >= 0)
                continue;
            Integer Place = -1;
            // The first stack position that H relates to decides; a host that is H's child puts H
            // before it, a host that is H's parent puts H after it, and the scan stops there.
            for (Integer I = 0; I < iBarsStack.size(); ++I) {
                const TBars *AtI = iBarsStack[I].FBars;
                if (AtI->ParentBars == H) {
                    if (!(I > 0 && iBarsStack[I - 1].FBars == H))
                        Place = I;
                    break;
                }
                if (H->ParentBars == AtI && Passes(AtI, H)) {
                    if (!(I + 1 < iBarsStack.size() && iBarsStack[I + 1].FBars == H))
                        Place = I + 1;
                    break;
                }
            }
            if (Place >= 0) {
                TBarsItem New;
                MakeBarsItem(New, H);
                iBarsStack.insert(Place, New);
                Added = true;
            }
        }
    }
    // A stack holding only this host means nothing dropped from it, and callers see that as an
    // empty stack.
    if (iBarsStack.size() == 1)
        iBarsStack.clear();
}

void TBars::FillBarsStackIds(TIntArray &iBarsStackIds, TBar *iBarInChain)
{
    TBarsArr Stack;
    FillBarsStack(Stack, iBarInChain);
    iBarsStackIds.clear();
    // One id per stack level: the UniqId of that host's active bar, or -1 when it has none.
    for (const TBarsItem &Item : Stack) {
        const TBar *A = Item.FBars->GetActiveBar();
        iBarsStackIds.append(A ? A->UniqId : -1);
    }
}

// ---- Saving and reopening ----

namespace {

void DisableTaken(TWinArr &Taken)
{
    // Windows already freed are null in their QPointer and are passed over.
    for (const QPointer<QWidget> &W : Taken)
        if (W)
            W->setEnabled(false);
}

// The open list windows of a button or a popup are handed over to a new level of the description, so that
// closing or freeing their popup leaves them on the screen, disabled, while the chain is built anew.
void DetachChainForms(TDropChainDesc &iDesc, TZorButList *iBut)
{
    // A level is appended even when no button is given, so each saved drop gets exactly one level
    // of windows.
    iDesc.Forms_Arr_Arr.append(TWinArr());
    if (iBut)
        iBut->ClearStackFormsPointers_AndSaveToArray(iDesc.Forms_Arr_Arr.last());
    DisableTaken(iDesc.Forms_Arr_Arr.last());
}

void DetachChainForms(TDropChainDesc &iDesc, TZorPopup *iPopup)
{
    iDesc.Forms_Arr_Arr.append(TWinArr());
    if (iPopup)
        iPopup->ClearListStackPointers_AndSaveTo(iDesc.Forms_Arr_Arr.last());
    DisableTaken(iDesc.Forms_Arr_Arr.last());
}

// The list's selection as the host reports it; False when the host freed the list.
bool SelectionOf(TTools *L, TStringArray &Ids)
{
    TToolsHost *const H = L ? L->Host : nullptr;
    return !H || CallOut(L->LifeToken(), TCallOutStep([&] { H->SaveSelectedTo(L, Ids); }));
}

void RestoreSelection(TTools *L, const TStringArray &Ids)
{
    if (TToolsHost *const H = L ? L->Host : nullptr; H && !Ids.isEmpty())
        CallOut(L->LifeToken(), TCallOutStep([&] { H->RestoreSaveSelected(L, true, Ids); }));
}

} // namespace

// Walks the stack in pairs, a host and the one after it, and records per level how the next host
// was opened: from the not-hit button, from a menu bar named by its order string, or from an open
// droppable tool. It stops at the first dead host or failed selection read, keeping what was saved
// so far as a usable prefix.
void SaveDropChain(TDropChainDesc &iDesc, bool iIsKeepSelection)
{
    for (Integer I = 0; I < iDesc.BarsStack.size(); ++I) {
        TBars *H = iDesc.BarsStack[I].FBars;
        TBars *N = I + 1 < iDesc.BarsStack.size() ? iDesc.BarsStack[I + 1].FBars : nullptr;
        if (!LiveHost(iDesc.BarsStack[I]))
            return;
        // UniqId stays empty here; ReopenDropChain reads an empty UniqId outside a menu as the
        // not-hit button.
        if (N && N->RibPanelType == rptNotHitDropped) {
            if (TTools *A = H->GetActiveTools()) {
                TToolsDesc D;
                if (iIsKeepSelection && !SelectionOf(A, D.Selection))
                    return;
                iDesc.DroppedTools.append(D);
                DetachChainForms(iDesc, dynamic_cast<TZorButList *>(A->NotHitBut.data()));
            }
            continue;
        }
        if (N && N->RibPanelType == rptMenuDropped) {
            const TBar *NA = N->GetActiveBar();
            // The bar must be found in H by the same simple order string, because ReopenDropChain
            // looks it up that way.
            if (!NA || !H->BarByOrderName_SimpleW(NA->GetOrderString_SimpleW()))
                return;
            TToolsDesc D;
            D.UniqId = NA->GetOrderString_SimpleW().toUtf8();
            D.IsFromMenu = true;
            iDesc.DroppedTools.append(D);
            DetachChainForms(iDesc, N->FShowingOnThisPopup.data());
            continue;
        }
        const TBar *A = H->GetActiveBar();
        if (!A || !A->Tools)
            return;
        TTool *Open = nullptr;
        // The first tool that both can drop a panel and is dropped down is taken as the open one.
        for (Integer T = 0; T < A->Tools->Count() && !Open; ++T) {
            TTool *Tool = A->Tools->GetItem(T);
            if (Tool->IsCanDropPanel() && Tool->IsDroppedDown())
                Open = Tool;
        }
        if (!Open) {
            // No open tool means this is the chain's last level; its selection is saved with index
            // I. Example: stack A, B with A's tool open gives one drop and index 1, which matches
            // Reopened once that drop is reopened.
            if (iIsKeepSelection && SelectionOf(A->Tools, iDesc.LastSelection))
                iDesc.LastSelection_ForBarInd = I;
            return;
        }
        TToolsDesc D;
        D.UniqId = Open->D.UniqId;
        // The host may free the open tool as it reports the selection.
        if (iIsKeepSelection && (!SelectionOf(A->Tools, D.Selection) || !A->Tools->HoldsTool(Open, D.UniqId)))
            return;
        iDesc.DroppedTools.append(D);
        DetachChainForms(iDesc, dynamic_cast<TZorButList *>(Open->D.Control));
    }
}

// From the first stack host, each saved drop is opened again, and the single host it adds to the
// list becomes the next level; the first failure ends the walk. Returns the last reached host's
// active list, or null when that host is gone.
TTools *ReopenDropChain(const TDropChainDesc &iDesc, bool iIsRestoreSelection)
{
    if (iDesc.BarsStack.isEmpty())
        return nullptr;
    bool Focus = true;
    TBarsItem Cur = iDesc.BarsStack.first();
    TBarsItem Last = Cur;
    Integer Reopened = 0;
    for (const TToolsDesc &D : iDesc.DroppedTools) {
        // Taken before the drop; it must add exactly one host, otherwise the chain cannot be
        // followed further.
        const Integer HostCount = BarsHosts().BarsList.size();
        if (!LiveHost(Cur))
            break;
        TBars *H = Cur.FBars;
        if (D.IsFromMenu) {
            TBar *B = H->BarByOrderName_SimpleW(QString::fromUtf8(D.UniqId));
            if (!B)
                break;
            // Drops open without taking the activation, as they did when they were saved.
            const TScopedFlag NoActivate(ZorButOptions().IsActivateDropDowns, false);
            // A dropped menu keeps the focus where it went, so the last host is not focused at the
            // end.
            if (H->DropPanelOrMenu_ForBar(B, true) == ratDropMenu)
                Focus = false;
        } else {
            TTools *A = H->GetActiveTools();
            TZorButList *Ctl = nullptr;
            if (A && D.UniqId.isEmpty()) {
                Ctl = dynamic_cast<TZorButList *>(A->NotHitBut.data());
            } else if (A) {
                TTool *T = A->ToolByUniqIdStr(D.UniqId);
                if (T && T->IsCanDropPanel())
                    Ctl = dynamic_cast<TZorButList *>(T->D.Control);
            }
            if (!Ctl)
                break;
            const TScopedFlag NoActivate(ZorButOptions().IsActivateDropDowns, false);
            Ctl->DropList(true);
        }
        // Zero or several new hosts means the drop did not open one clear next level.
        if (BarsHosts().BarsList.size() != HostCount + 1)
            break;
        // The list that held the opened tool gets its selection back.
        if (iIsRestoreSelection && LiveHost(Cur))
            RestoreSelection(Cur.FBars->GetActiveTools(), D.Selection);
        // The newly opened host is the last list entry, taken with its unique number.
        Cur = Last = BarsHosts().BarsList.last();
        ++Reopened;
    }
    if (!LiveHost(Last))
        return nullptr;
    TBars *L = Last.FBars;
    // The last selection returns only when the walk reached the level it was saved for; a chain
    // that broke earlier leaves it unrestored.
    if (iDesc.LastSelection_ForBarInd == Reopened)
        RestoreSelection(L->GetActiveTools(), iDesc.LastSelection);
    // Restoring the selection may free the host, so it is checked again.
    if (!LiveHost(Last))
        return nullptr;
    if (Focus && !L->CallHost([L] { L->SetFocusToRibBack(); }))
        return nullptr;
    return L->GetActiveTools();
}

void FreeChainForms(TDropChainDesc &iDesc)
{
    // A window that is already gone is passed over; all others go, whatever happened to one before.
    for (auto Level = iDesc.Forms_Arr_Arr.rbegin(); Level != iDesc.Forms_Arr_Arr.rend(); ++Level)
        for (auto W = Level->rbegin(); W != Level->rend(); ++W)
            if (QWidget *Win = W->data()) {
                Win->hide();
                // The rebuild may run inside a handler of one of them.
                Win->deleteLater();
            }
    iDesc.Forms_Arr_Arr.clear();
}

// ---- Showing a list again ----

TTools *TBars::ReshowChainOfLists(TTools *iTools, bool iIsKeepSelection, bool iIsReload, bool &iIsDone)
{
    iIsDone = false;
    TDropChainDesc Desc;
    // The chain is built around this host, with the children filtered to those dropped from
    // iTools' bar.
    FillBarsStack(Desc.BarsStack, iTools ? iTools->Bar : nullptr);
    if (IndexOfToolsHostInStack(Desc.BarsStack, iTools) < 0)
        return nullptr;
    TTools *Top = StackActiveTools(Desc.BarsStack, 0);
    if (!Top)
        return nullptr;
    // From here on the caller's work is taken over, even when reopening later fails.
    iIsDone = true;
    // The selection is always saved here; iIsKeepSelection is passed on to ShowNewTools instead.
    SaveDropChain(Desc, true);
    // The saved windows stay on the screen, disabled, until the chain stands again.
    TTools *Result = nullptr;
    try {
        // When ShowNewTools returns false, nothing is reopened and the result stays null, but the
        // saved windows are still freed.
        if (Top->ShowNewTools(iIsKeepSelection, iIsReload))
            Result = ReopenDropChain(Desc, true);
    } catch (...) {
        FreeChainForms(Desc);
        throw;
    }
    FreeChainForms(Desc);
    return Result;
}

void TBars::MarkParentsChanged(TTools *iTools)
{
    // Climbs from iTools through the lists it was dropped from, marking each parent to read its
    // items again, and stops at the first list that was not dropped.
    TTools *L = iTools;
    // A chain is a few levels deep; the bound only guards against hosts that name each other.
    for (Integer Guard = 0; L && L->Bar && Guard <= BarsHosts().BarsList.size(); ++Guard) {
        TBars *H = L->Bar->Bars();
        if (!H)
            return;
        const bool IsMenu = H->RibPanelType == rptMenuDropped;
        // A list counts as dropped when it names a parent tool or its host was opened from a
        // not-hit button or a menu.
        const bool IsDropped = !L->ParentToolUniqId.isEmpty() || H->RibPanelType == rptNotHitDropped || IsMenu;
        if (!IsDropped) {
            // The root list of a drop-down-style host skips its loaded items, except in designer
            // mode.
            if (H->IsDropDownStyle && !RibbonOptions().RibbonDesignerMode)
                L->SkipLoadedItems();
            return;
        }
        TBars *P = H->ParentBars;
        if (!P)
            return;
        // In designer mode a menu-dropped list falls through to the parent's active list like
        // other drops.
        if (IsMenu && !RibbonOptions().RibbonDesignerMode) {
            // The menu showed a bar of the parent host by its name: that bar is read again.
            TBar *Same = P->BarByOrderName_SimpleW(L->Bar->GetOrderString_SimpleW());
            if (!Same || !Same->Tools)
                return;
            Same->Tools->SkipLoadedItems();
            L = Same->Tools;
            continue;
        }
        TTools *A = P->GetActiveTools();
        if (!A)
            return;
        // A list opened from a tool marks that tool; one from the not-hit button marks the button
        // for refresh.
        if (!L->ParentToolUniqId.isEmpty()) {
            if (TTool *T = A->ToolByUniqIdStr(L->ParentToolUniqId))
                T->IsNeedRereadItems = true;
        } else if (H->RibPanelType == rptNotHitDropped || L->IsNotHitTools()) {
            A->SetNeedRefresh_NotHitBut(true);
        }
        L = A;
    }
}
