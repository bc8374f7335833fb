// The bars host and its tab control: tabs whose bar drops its tools, the drop-down style (the ribbon
// rolled up to its tabs, the tools shown in a panel under them) and the dialog lock that keeps that panel
// open while the host shows a dialog.
#include "zorBars.h"
#include "zorRibbonState.h"

#include "ZorPopup.h"
#include "WinTime.h"
#include "zorUni_LibControls.h"
#include "zorUni_LibControls_TimerThread.h"
#include "zorUni_Lib_Window.h"
#include "zorUtilsLib_Geometry.h"
#include "zorUtilsLib_Gradients.h"

namespace {

// A press on a menu tab this soon after its tools closed is the press that closed them.
constexpr DWORD TabMenuReopenPause = 50;

// Ticks come from the hosts' clock when one is set, else from the system; in this file they are
// only compared as unsigned differences, so a wrap of the counter does no harm.
DWORD BarsTick() { return BarsHosts().BarsClock ? BarsHosts().BarsClock->TickCount() : GetTickCount(); }

} // namespace

// ---- Tab handlers ----

void TBars::ConnectTabHandlers()
{
    // Without a tab control there is nothing to hook.
    if (!Pages)
        return;
    Pages->BeforeChangeTab = [this](QObject *Sender, Integer iNewIndex, bool &iIsDoChange) {
        OnBeforeChangeRibbonTab(Sender, iNewIndex, iIsDoChange);
    };
    Pages->AfterChangeTab = [this](QObject *Sender) { OnAfterChangeRibbonTab(Sender); };
    // Bars without a tab are skipped; the before-activation handler can cancel the click through
    // its flag.
    for (Integer I = 0; I < Count(); ++I) {
        TTab *T = GetItem(I)->Tab;
        if (!T)
            continue;
        T->OnMouseDown_BeforeActive = [this](QObject *Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                             Integer Y, bool &iIsProcClick) {
            OnRibbonTabMouseDown_BeforeActive(Sender, Button, Shift, X, Y, iIsProcClick);
        };
        T->OnMouseDown_AfterActive = [this](QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                            Integer Y) {
            OnRibbonTabMouseDown_AfterActive(Sender, Button, Shift, X, Y);
        };
    }
}

void TBars::OnBeforeChangeRibbonTab(QObject *, Integer iNewIndex, bool &iIsDoChangeActiveTab)
{
    // An out-of-range index or a tab with no bar leaves the caller's change flag as it was passed.
    if (!Pages || iNewIndex < 0 || iNewIndex >= Pages->TabCount())
        return;
    TTab *T = Pages->GetTabByInd(iNewIndex);
    TBar *B = GetBarByTab(T);
    if (!B)
        return;
    // Only fixed tabs switch the active page, or any tab in designer mode; for other bars the page
    // stays and their tools are dropped instead, unless the mouse is directly in the tab.
    iIsDoChangeActiveTab = B->RibAppearType == ratFixTab || RibbonOptions().RibbonDesignerMode;
    if (!iIsDoChangeActiveTab && !T->MouseInControl_Directly())
        DropPanelOrMenu_ForBar(B, IsWindowChainEnabled(T));
}

// Returns the bar's appearance type once its tools were dropped, else ratFixTab; the steps run in
// order: clear the menu flag, close the old popup, free the forms, drop the tools.
TRibAppearType TBars::DropPanelOrMenu_ForBar(TBar *iBar, bool iIsEnabled)
{
    if (!iBar || !iBar->Tab)
        return ratFixTab;
    // After each host call the token and the tab pointer tell whether the host and the tab still
    // exist.
    const std::weak_ptr<char> Life = HostLifeToken();
    const QPointer<TTab> T = iBar->Tab.data();
    DropDownPanel().IsTabMenuShowing = false;
    if (Pages)
        Pages->SkipAll_MouseInControl_Directly();
    // Taken before the old popup closes, so that both focus steps get the same answer.
    const bool HadOpenList = DropDownPanel().BarMenuPopup && DropDownPanel().BarMenuPopup->GetMainDropWin();
    // Every step may free the host: nothing of it is touched after one that did.
    if (!CallHost([this, HadOpenList] { SkipFocusToMainForm_Before_CloseOldMenuPopup(HadOpenList); }))
        return ratFixTab;
    TRibAppearType Res = ratFixTab;
    // Run on the normal exit and on an exception alike, but only while the host is alive.
    const auto After = [&] {
        if (!Life.expired())
            CallHost([this, HadOpenList] { SkipFocusToMainForm_After_CloseOldMenuPopup(HadOpenList); });
    };
    try {
        if (const QPointer<TZorPopup> Old = DropDownPanel().BarMenuPopup.data()) {
            // The slot is cleared before the close, so anything the close sets off finds no popup
            // there.
            DropDownPanel().BarMenuPopup = nullptr;
            // It may be running a handler of its own, and its close handlers may free the host.
            const bool Lives = CallHost([&Old] { Old->CloseLists_Immediate(); });
            // The close may already have freed it; deleteLater defers the deletion until control
            // is back in the event loop.
            if (Old)
                Old->deleteLater();
            if (!Lives)
                return Res;
        }
        if (!CallHost([this] { FreeForms_BeforeShowList(); }))
            return Res;
        // The tab or the bar may have died during the steps above.
        if (T && IsBarAlive(iBar)) {
            const TRect R = GetClientScreenRect(T);
            // The panel is at least as wide as the tab on screen: a tab 80 px wide gives tools at
            // least 80 px wide.
            if (iBar->Tools)
                iBar->Tools->MinFormWidth = R.Width();
            DropDownPanel().IsTabMenuShowing = true;
            T->SetMouseInControl_Directly(true);
            // The drag-over flag holds only while the drop runs; it is reset afterwards, and also
            // on an exception if the host still lives.
            FState.IsShowByDragOver = Pages && Pages->State().IsActivated_ByDragOver;
            Res = iBar->RibAppearType;
            // The token is captured, so a close that comes after the host is freed does nothing.
            const TNotifyEvent OnClose = [this, Life](QObject *Sender) {
                if (!Life.expired())
                    OnToolsPopup_Close(Sender);
            };
            bool Lives = false;
            try {
                Lives = CallHost([&] { DropToolsMenu(R, OnClose, iIsEnabled); });
            } catch (...) {
                if (!Life.expired())
                    FState.IsShowByDragOver = false;
                throw;
            }
            if (!Lives)
                return Res;
            FState.IsShowByDragOver = false;
        }
    } catch (...) {
        After();
        throw;
    }
    After();
    return Res;
}

// The close time is stamped so that the press which closed the tools can be recognised in the
// mouse-down handler.
void TBars::OnToolsPopup_Close(QObject *)
{
    DropDownPanel().IsTabMenuShowing = false;
    if (Pages)
        Pages->SkipAll_MouseInControl_Directly();
    DropDownPanel().TabMenuCloseTick = BarsTick();
}

void TBars::OnRibbonTabMouseDown_BeforeActive(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer, Integer,
                                              bool &iIsProcClick)
{
    auto *T = dynamic_cast<TTab *>(Sender);
    // In drop-down style a left press on the tab that is already active, or a double press, means
    // no panel is shown after activation.
    if (IsDropDownStyle && Button == mbLeft) {
        const bool OnActive = Pages && T && Pages->ActivePageIndex() >= 0 && Pages->GetActiveTab() == T;
        FState.FIsShowDropDownForm = !(OnActive || (Shift & ssDouble));
    }
    // Tools closed at tick 1000 and a press at tick 1030 give 30, which is below 50, so the press
    // counts as the closing one.
    const bool JustClosed = DWORD(BarsTick() - DropDownPanel().TabMenuCloseTick) < TabMenuReopenPause;
    // For menu-style tabs only, a single press while their tools show under the mouse, or right
    // after they closed, is not processed, so it cannot reopen them.
    if (((DropDownPanel().IsTabMenuShowing && T && T->MouseInControl_Directly()) || JustClosed) &&
        !(Shift & ssDouble) && T && T->TabStyle == ppsMenu)
        iIsProcClick = false;
}

void TBars::OnRibbonTabMouseDown_AfterActive(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer, Integer)
{
    auto *T = dynamic_cast<TTab *>(Sender);
    // Only tab-style tabs that can become active are handled.
    if (!T || !T->CanActive() || T->TabStyle != ppsTabs)
        return;
    if (Shift & ssDouble) {
        bool CanRoll = false;
        // Asking the host may free it: the roll happens only if the call returned and the host
        // allows it.
        if (CallHost([this, &CanRoll] { CanRoll = IsCanRollByDblClick(); }) && CanRoll)
            Change_RollOfRibbons(T);
    } else if (Button == mbLeft && IsDropDownStyle) {
        // The choice was made in the before-activation handler.
        if (FState.FIsShowDropDownForm)
            ShowRibbonPanel_IfItInDropDownStyle();
        else
            ActivateBar(nullptr);
    }
}

void TBars::OnAfterChangeRibbonTab(QObject *)
{
    TBar *B = GetActiveBar();
    if (!B || !B->Tools)
        return;
    // The previous tools free their icons before the new bar's tools take their place in the
    // ribbon background.
    if (RibBack) {
        if (TTools *Old = RibCurTools(RibBack))
            Old->FreeIcons();
        SetRibCurTools(RibBack, B->Tools);
    }
    // The bar's properties, the reading of its tools and the re-show call the host, which may free the bar or itself.
    if (!B->ApplyProp_To_RibBack() || !CallHost([B] { B->Tools->CheckLoadItems(); }) || !IsBarAlive(B))
        return;
    if (RibbonOptions().IsRibbonReady) {
        QWidget *Parent = FTabsFrame ? FTabsFrame->parentWidget() : nullptr;
        if (IsDropDownStyle && Parent) {
            // Sized without a re-show; the tools are shown right after.
            RibbonOptions().IsRibbonReady = false;
            // The ribbon, its layout and the drop-down panel all take the parent's width: a parent
            // 900 px wide makes all three 900 px wide.
            const Integer W = Parent->width();
            if (TRibLayout *R = RibBack ? RibLayout(RibBack) : nullptr)
                R->Width = W;
            if (QWidget *RW = RibBack ? RibWidget(RibBack) : nullptr)
                RW->resize(W, RW->height());
            if (DropDownPanel().DropDownToolsForm)
                DropDownPanel().DropDownToolsForm->resize(W, DropDownPanel().DropDownToolsForm->height());
            RibbonOptions().IsRibbonReady = true;
        }
        TTools *L = B->Tools;
        bool IsShown = false;
        if (!CallHost([L, &IsShown] { IsShown = L->ShowNewTools(false, false); }) || !IsShown || !IsBarAlive(B))
            return;
        // A saved selection is restored only into the tools it was saved from, and only when it is
        // not empty.
        if (L == BarsHosts().SavedSelectionTools && !BarsHosts().SavedSelection.isEmpty() &&
            !CallHost([this, L] { RestoreSaveSelected(L, false, BarsHosts().SavedSelection); }))
            return;
    }
    if (IsDropDownStyle)
        ShowRibbonPanel_IfItInDropDownStyle();
}

// ---- Drop-down style ----

void TBars::Change_RollOfRibbons(TTab *iOpenTab)
{
    // The tab change runs the tab handlers, which may free the host.
    const auto Activate = [this](Integer I) { return CallHost([this, I] { Pages->SetActivePageIndex(I); }); };
    // Leaving drop-down style activates the given tab, or the default one; entering it leaves no
    // tab active. The style flips only if the host survived the activation.
    if (IsDropDownStyle) {
        TTab *T = iOpenTab ? iOpenTab : GetDefaultTab();
        if (T && Pages && !Activate(Pages->GetTabIndByTab(T)))
            return;
    } else if (Pages && !Activate(-1)) {
        return;
    }
    IsDropDownStyle = !IsDropDownStyle;
    CallHost([this] { RefreshDropDownRibbonsState(); });
}

void TBars::RefreshDropDownRibbonsState()
{
    // Reapplies the layout with the tabs frame's current parent.
    ShowRibbonPanel_Or_PrepareDropDownForm(FTabsFrame ? FTabsFrame->parentWidget() : nullptr, FTabsFrame);
}

void TBars::ShowRibbonPanel_Or_PrepareDropDownForm(QWidget *iParent, QWidget *iTabsFrame)
{
    FTabsFrame = iTabsFrame;
    // The host's steps may free it: nothing of it is touched after one that did, not even to unlock.
    if (RibbonOptions().IsRibbonReady && !CallHost([this] { LockBackControl(); }))
        return;
    const std::weak_ptr<char> Life = HostLifeToken();
    // Readiness is checked again at unlock time, and the unlock is skipped once the host is gone.
    const auto Unlock = [this, &Life] {
        if (!Life.expired() && RibbonOptions().IsRibbonReady)
            CallHost([this] { UnLockBackControl(); });
    };
    try {
        QWidget *Sheets = Pages ? Pages->SheetsBackPanel() : nullptr;
        // The drop-down panel of another host holds that host's sheets: it stays with it.
        TfmBar *const OwnPanel =
            DropDownPanel().DropDownToolsForm && DropDownPanel().DropDownToolsForm->FormBars == this
                ? DropDownPanel().DropDownToolsForm.data()
                : nullptr;
        // Leaving drop-down style: the sheets go back into the tab control, collapsed to zero
        // height when no tab is active, and the own panel is unlinked from the shared slot and
        // from this host before it closes.
        if (Pages && !IsDropDownStyle && OwnPanel) {
            TfmBar *F = OwnPanel;
            DisableControlRedraw(F);
            if (Sheets) {
                Sheets->setParent(Pages);
                if (Pages->ActivePageIndex() < 0)
                    Sheets->resize(Sheets->width(), 0);
                Sheets->show();
            }
            DropDownPanel().DropDownToolsForm = nullptr;
            F->FormBars = nullptr;
            F->DoClose();
            F->hide();
            F->deleteLater();
            if (!CallHost([this] { Pages->AlignAllInnerPanels(true); }))
                return;
        }
        // Entering drop-down style: the tabs frame shrinks to the height of the tab row, and a
        // panel 10 px high is made just below it when none exists.
        if (Pages && IsDropDownStyle && iTabsFrame) {
            const Integer RowH = Pages->TabsMainBackPanel() ? Pages->TabsMainBackPanel()->height() : 0;
            iTabsFrame->resize(iTabsFrame->width(), RowH);
            if (!CallHost([this] { ProcChange_TabsFrame_Height_ByRoll(); }))
                return;
            if (!DropDownPanel().DropDownToolsForm) {
                auto *F = new TfmBar(iTabsFrame);
                F->FormBars = this;
                DropDownPanel().DropDownToolsForm = F;
                const QPoint P = iTabsFrame->mapToGlobal(QPoint(0, 0));
                F->setGeometry(P.x(), P.y() + iTabsFrame->height(), iParent ? iParent->width() : iTabsFrame->width(),
                               10);
            }
            // The sheets move into the panel only when it belongs to this host, and fill it.
            if (Sheets && DropDownPanel().DropDownToolsForm->FormBars == this) {
                Sheets->setParent(DropDownPanel().DropDownToolsForm);
                Sheets->setGeometry(DropDownPanel().DropDownToolsForm->rect());
                Sheets->show();
            }
        }
        // The tabs frame sits at its parent's top-left corner and spans the parent's width.
        if (iTabsFrame) {
            if (iParent && iTabsFrame->parentWidget() != iParent)
                iTabsFrame->setParent(iParent);
            iTabsFrame->move(0, 0);
            if (iParent)
                iTabsFrame->resize(iParent->width(), iTabsFrame->height());
            iTabsFrame->show();
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TBars::ShowRibbonPanel_IfItInDropDownStyle()
{
    TfmBar *F = DropDownPanel().DropDownToolsForm;
    if (!IsDropDownStyle || !FTabsFrame || !F || F->FormBars != this)
        return;
    // The panel goes directly below the tabs frame at the parent's full width and keeps its own
    // height.
    const QPoint P = FTabsFrame->mapToGlobal(QPoint(0, 0));
    QWidget *Parent = FTabsFrame->parentWidget();
    F->setGeometry(P.x(), P.y() + FTabsFrame->height(), Parent ? Parent->width() : FTabsFrame->width(), F->height());
    F->show();
    // The focus hook is added only if the panel still exists after the host's show handler.
    if (!CallHost([this] { OnShowDropDownToolsForm(); }) || !DropDownPanel().DropDownToolsForm)
        return;
    AddHookForFocus(DropDownPanel().DropDownToolsForm, DropDownFormFocusHook);
}

void TBars::CheckCloseDropDownToolsForm()
{
    // A dialog lock above zero keeps the panel open.
    if (!IsDropDownStyle || !DropDownPanel().DropDownToolsForm || DropDownPanel().DropDownDialogLock > 0 || !Pages)
        return;
    // The panel's closing leaves no tab active: the tab handlers may free the host.
    if (CallHost([] { DropDownPanel().DropDownToolsForm->close(); }) && Pages)
        CallHost([this] { Pages->SetActivePageIndex(-1); });
}

void TBars::TryActivateDropDown_OrHideDropDown()
{
    TfmBar *F = DropDownPanel().DropDownToolsForm;
    // Only a visible panel that is not the active window is handled.
    if (!F || F->isActiveWindow() || !F->isVisible())
        return;
    // A panel that does not become active is closed, unless a dialog holds it.
    if (F->isEnabled()) {
        F->activateWindow();
        if (F->isActiveWindow() || DropDownPanel().DropDownDialogLock > 0)
            return;
    }
    CallHost([this] { CheckCloseDropDownToolsForm(); });
}

bool TBars::CheckExclude_ForDropDown(const QWidget *iHandle) const
{
    if (!iHandle)
        return false;
    // Excludes that have already been freed are null and skipped.
    for (const QPointer<QWidget> &W : DropDownPanel().DropDownExcludes)
        if (W && IsWindowOrChild(W, iHandle))
            return true;
    return false;
}

void DropDownFormFocusHook(QObject *, const TCWPStruct *Msg)
{
    // Passes focus messages to the current panel, if there is one.
    if (TfmBar *F = DropDownPanel().DropDownToolsForm)
        F->Proc_KillFocus(Msg);
}

// ---- Dialog lock ----

bool TBars::IsDialogLockHost() const
{
    // Only these hosts count dialog locks; the start of any other host does nothing.
    return IsDropDownStyle || RibPanelType == rptButtonDropped || RibPanelType == rptNotHitDropped ||
           RibPanelType == rptMenuDropped;
}

void TBars::StartDialog_ForDropDown_LockClose(bool iIsFromStart) { DoStartDialog_ForDropDown_LockClose(iIsFromStart); }

void TBars::EndDialog_ForDropDown_LockClose(bool iIsFinish, bool iIsCheckCloseDropDown)
{
    DoEndDialog_ForDropDown_LockClose(iIsFinish, iIsCheckCloseDropDown);
}

// Clears the count of every live host in the list; the shared count is reset by the callers.
void TBars::ForgetDialogLocks()
{
    for (const TBarsItem &Item : BarsHosts().BarsList)
        if (TBars *H = LiveHost(Item))
            H->FDialogLocks = 0;
}

void TBars::DoStartDialog_ForDropDown_LockClose(bool iIsFromStart)
{
    if (!IsDialogLockHost())
        return;
    if (iIsFromStart) {
        // A start from the beginning discards earlier counts, so after an unbalanced pair the
        // counts start again at 1.
        ForgetDialogLocks();
        DropDownPanel().DropDownDialogLock = 0;
    }
    // The host's own count lets its end undo exactly what its start added to the shared count.
    ++FDialogLocks;
    ++DropDownPanel().DropDownDialogLock;
}

void TBars::DoEndDialog_ForDropDown_LockClose(bool iIsFinish, bool iIsCheckCloseDropDown)
{
    // An end counts where its start counted, also when the host has left drop-down style in between (the ribbon
    // rolled down); a dialog of the main host, whose start counts nothing, leaves a panel's lock alone.
    if (FDialogLocks > 0) {
        --FDialogLocks;
        // Clamped at zero, because a start from the beginning may have reset the shared count
        // while this host still had its own: shared 0, own 1 gives shared 0.
        DropDownPanel().DropDownDialogLock = std::max<Integer>(DropDownPanel().DropDownDialogLock - 1, 0);
        if (iIsFinish) {
            ForgetDialogLocks();
            DropDownPanel().DropDownDialogLock = 0;
        }
    }
    if (iIsCheckCloseDropDown)
        TryActivateDropDown_OrHideDropDown();
}
