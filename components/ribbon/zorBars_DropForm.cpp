// The drop-down tool panel: a frameless, topmost tool window with rounded corners that holds the ribbon's
// sheets under the tabs of a rolled-up host, and closes itself shortly after the focus leaves it.
#include "zorBars.h"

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

#include <algorithm>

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
    if (DropDownToolsForm == this)
        DropDownToolsForm = nullptr;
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
    if (FormBars && FormBars->Pages && FormBars->Pages->SheetsBackPanel &&
        FormBars->Pages->SheetsBackPanel->parentWidget() == this)
        FormBars->Pages->SheetsBackPanel->setGeometry(rect());
}

void TfmBar::Proc_KillFocus(const TCWPStruct *Msg)
{
    QWidget *To = Msg ? Msg->wParam : nullptr;
    if (To == this || DropDownDialogLock > 0)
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
        [this](TTimerThread *Sender) { OnTerminateTimerThread(Sender); }, false, nullptr, 0, WPARAM(0), BarsClock);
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
    if (FormBars)
        FormBars->CheckCloseDropDownToolsForm();
}

void TfmBar::KeyDown(Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        if (RibSelector) {
            if (FormBars)
                FormBars->DestroyRibSelector();
        } else if (FormBars && !FormBars->CheckSkipRibbonToolsSelection_InAllHosts()) {
            FormBars->CheckCloseDropDownToolsForm();
        }
    } else if (Key == VK_DELETE) {
        if (TBars *B = FormBars) {
            // The deletion may free the host; its lock is given back all the same, also when the host fails.
            TBarsItem Item;
            MakeBarsItem(Item, B);
            const Integer Before = DropDownDialogLock;
            B->StartDialog_ForDropDown_LockClose(false);
            const bool IsCounted = DropDownDialogLock != Before;
            const auto End = qScopeGuard([Item, IsCounted] {
                if (TBars *H = LiveHost(Item))
                    H->EndDialog_ForDropDown_LockClose(false, false);
                else if (IsCounted)
                    DropDownDialogLock = std::max<Integer>(0, DropDownDialogLock - 1);
            });
            B->CheckDeleteSelectedTools(true);
        }
    } else if (FormBars) {
        FormBars->ProcKeyDown_OnDropDownToolsForm(Key, Shift);
    }
}

void TfmBar::keyPressEvent(QKeyEvent *Event)
{
    QWidget::keyPressEvent(Event);
    Word Key = Word(QtKeyToVirtualKey(Event->key(), Event->modifiers()));
    const QPointer<TfmBar> Self(this);
    try {
        KeyDown(Key, KeyShiftState(Event->modifiers()));
    } catch (...) {
        // Qt's event loop cannot carry an exception; the lock is balanced already.
    }
    if (Self)
        Event->accept();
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
    if (FormBars && FormBars->Pages)
        FormBars->Pages->SetActivePageIndex(-1);
}
