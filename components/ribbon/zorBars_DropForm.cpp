// The drop-down tool panel: a frameless, topmost tool window with rounded corners that holds the ribbon's
// sheets under the tabs of a rolled-up host, and closes itself shortly after the focus leaves it.
#include "zorBars.h"
#include "zorRibbonState.h"

#include "WinKeys.h"
#include "ZorControls_Edit.h"
#include "ZorPopup.h"
#include "ZorSep.h"
#include "zorSelector.h"
#include "zorUni_LibControls_TimerThread.h"
#include "zorUni_Lib_Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScopeGuard>

namespace {

constexpr DWORD FocusLossCloseDelay = 100;
constexpr Integer PanelCorner = 5;

} // namespace

TfmBar::TfmBar(QWidget *AOwner) : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFocusPolicy(Qt::StrongFocus);
}

TfmBar::~TfmBar()
{
    CheckDisconnectTimerThread();
    RemoveHookForFocus(this);
    if (DropDownPanel().DropDownToolsForm == this)
        DropDownPanel().DropDownToolsForm = nullptr;
}

void TfmBar::ApplyRoundShape() { setMask(RoundRectRegion(0, 0, width() + 1, height() + 1, PanelCorner, PanelCorner)); }

void TfmBar::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    ApplyRoundShape();
}

void TfmBar::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    ApplyRoundShape();
    // The ribbon's sheets fill the panel.
    if (FormBars && FormBars->Pages && FormBars->Pages->SheetsBackPanel() &&
        FormBars->Pages->SheetsBackPanel()->parentWidget() == this)
        FormBars->Pages->SheetsBackPanel()->setGeometry(rect());
}

void TfmBar::Proc_KillFocus(const TCWPStruct *Msg)
{
    QWidget *To = Msg ? Msg->wParam : nullptr;
    if (To == this || DropDownPanel().DropDownDialogLock > 0)
        return;
    if (FormBars && FormBars->CheckExclude_ForDropDown(To))
        return;
    if (To && IsWindowOrChild(this, To))
        return;
    if (isActiveWindow())
        return;
    CheckDisconnectTimerThread();
    const std::lock_guard Lock(TimerThreadLock());
    FTimerThread = CreateZorThread<TTimerThread>(
        FocusLossCloseDelay, [this] { CloseByFocusLoss(); },
        [this](TTimerThread *Sender) { OnTerminateTimerThread(Sender); }, false, nullptr, 0, WPARAM(0),
        BarsHosts().BarsClock);
}

void TfmBar::OnTerminateTimerThread(TTimerThread *Sender)
{
    if (FTimerThread == Sender)
        FTimerThread = nullptr;
}

void TfmBar::CheckDisconnectTimerThread()
{
    const std::lock_guard Lock(TimerThreadLock());
    if (FTimerThread) {
        FTimerThread->DisconnectTimer();
        FTimerThread = nullptr;
    }
}

void TfmBar::CloseByFocusLoss()
{
    CheckDisconnectTimerThread();
    if (TBars *const B = FormBars)
        B->CallHost([B] { B->CheckCloseDropDownToolsForm(); });
}

void TfmBar::KeyDown(Word &Key, TShiftState Shift)
{
    // The host may free the panel, or itself, from any of its steps.
    TBars *const B = FormBars;
    if (!B)
        return;
    if (Key == VK_ESCAPE) {
        bool IsCleared = false;
        if (RibSelect().RibSelector)
            B->CallHost([B] { B->DestroyRibSelector(); });
        else if (B->CallHost([B, &IsCleared] { IsCleared = B->CheckSkipRibbonToolsSelection_InAllHosts(); }) &&
                 !IsCleared)
            B->CallHost([B] { B->CheckCloseDropDownToolsForm(); });
    } else if (Key == VK_DELETE) {
        // A host that its deletion frees gives its lock back as it goes; a failing one ends it here.
        if (!B->CallHost([B] { B->StartDialog_ForDropDown_LockClose(false); }))
            return;
        auto End = qScopeGuard([B] { B->CallHost([B] { B->EndDialog_ForDropDown_LockClose(false, false); }); });
        if (!B->CallHost([B] { B->CheckDeleteSelectedTools(true); }))
            End.dismiss();
    } else {
        B->CallHost([&] { B->ProcKeyDown_OnDropDownToolsForm(Key, Shift); });
    }
}

void TfmBar::keyPressEvent(QKeyEvent *Event)
{
    QWidget::keyPressEvent(Event);
    // The panel takes every key, also one whose handling freed it.
    Event->accept();
    Word Key = Word(QtKeyToVirtualKey(Event->key(), Event->modifiers()));
    try {
        KeyDown(Key, KeyShiftState(Event->modifiers()));
    } catch (...) {
        // Qt's event loop cannot carry an exception; the lock is balanced already.
    }
}

void TfmBar::DoClose()
{
    RemoveHookForFocus(this);
    CheckDisconnectTimerThread();
}

void TfmBar::closeEvent(QCloseEvent *Event)
{
    QWidget::closeEvent(Event);
    DoClose();
    // Closed, by the host or by the system, the panel leaves no tab active.
    if (TBars *const B = FormBars; B && B->Pages)
        B->CallHost([B] { B->Pages->SetActivePageIndex(-1); });
}
