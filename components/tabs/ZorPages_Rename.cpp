// Renaming a tab in place: an editor over the tab, ended by Enter (the text is taken), Escape or the focus going
// to another form (cancelled). The end is posted to the tab, so the editor is never freed under its own key
// handling.
#include "ZorPages.h"

#include "WinKeys.h"
#include "ZorControls_Memo.h"
#include "zorControlsLib.h"
#include "zorUni_LibControls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

void TZorPages::StartRenameTab(TTab *iTab)
{
    // The editor goes over the tab: a tab off the strip has no place for it.
    if (!iTab || iTab->FPanelPages != this || !FTabsBackPanel || iTab->parentWidget() != FTabsBackPanel ||
        iTab->isHidden())
        return;
    const QPointer<TZorPages> self(this);
    const QPointer<TTab> tab(iTab);
    CancelRenameSomeTab();
    if (!self || !tab)
        return;
    QString text = tab->Caption();
    TRect r = Bounds(tab->x(), tab->y(), tab->width(), tab->height());
    if (!CallOut(this, OnBeforeRenameTab, tab.data(), text, r) || !tab || !FTabsBackPanel)
        return;
    auto *memo = new TZorMemo(FTabsBackPanel);
    memo->SetBorderStyle(bsNone);
    // The tab is one line high: the text goes to the editor's edges.
    if (auto *edit = qobject_cast<QPlainTextEdit *>(memo->EditWidget()))
        edit->document()->setDocumentMargin(0);
    memo->SetWordWrap(IsCanTabDoubleLine_WhileRenaming);
    memo->SetWantReturns(false);
    memo->SetMaxLength(MaxTabCaptionLength);
    memo->SetText(text);
    memo->setGeometry(r.Left, r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1));
    memo->OnKeyDown = [tab](QObject *, Word &Key, TShiftState) {
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            if (tab)
                PostMessage(tab, TabMsg_RenameEnd, Key == VK_RETURN ? 1 : 0, 0);
            Key = 0;
        }
    };
    FState.FRenamingMemo = memo;
    FState.FRenamingTab = tab;
    FState.FRenamingTabStartWidth = tab->width();
    memo->show();
    memo->raise();
    memo->setFocus(Qt::OtherFocusReason);
    memo->SelectAll();
    WatchFocusLeave(memo->EditWidget(), tab, TabMsg_RenameFocusLost);
}

TTab *TZorPages::RenamingTab() const { return FState.FRenamingMemo ? FState.FRenamingTab.data() : nullptr; }

bool TZorPages::CancelRenameSomeTab()
{
    if (!FState.FRenamingMemo)
        return false;
    if (TTab *tab = FState.FRenamingTab)
        tab->RenameEnd(false, false);
    else
        FreeRenamingMemo();
    return true;
}

void TZorPages::PostRenameCancel()
{
    if (FState.FRenamingMemo)
        QCoreApplication::postEvent(FState.FRenamingMemo->EditWidget(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

void TZorPages::FreeRenamingMemo()
{
    FState.FRenamingTab = nullptr;
    if (TZorMemo *memo = FState.FRenamingMemo) {
        FState.FRenamingMemo = nullptr;
        UnwatchFocusLeave(memo->EditWidget());
        // It may be in the middle of its own handling.
        memo->hide();
        memo->deleteLater();
    }
}

void TTab::RenameEnd(bool iIsAccept, bool iIsExitByJumpToOtherForm)
{
    TZorPages *pages = FPanelPages;
    // Only the rename of this tab that still runs ends here: a late message of an earlier one does nothing.
    if (!pages || !pages->State().FRenamingMemo || pages->State().FRenamingTab != this)
        return;
    const QPointer<TTab> self(this);
    bool done = iIsAccept;
    if (done) {
        QString name = pages->State().FRenamingMemo->Text();
        bool change = true;
        if (!CallOut(pages, pages->OnUserEnterNewTabName, this, name, change) || !self)
            return;
        if (change) {
            SetCaption(name);
            update();
        } else {
            done = false;
        }
    }
    pages->FreeRenamingMemo();
    if (pages->OnAfterUserRenameTab)
        CallOut(pages, pages->OnAfterUserRenameTab, this, done, iIsExitByJumpToOtherForm);
    else
        pages->SetTabSizesAndCoords(0);
}

bool TTab::event(QEvent *Event)
{
    if (const TMessageEvent *m = AsMessage(Event)) {
        if (m->Msg() == TabMsg_RenameEnd) {
            RenameEnd(m->WParam != 0, m->LParam > 0);
            return true;
        }
        if (m->Msg() == TabMsg_RenameFocusLost) {
            if (FPanelPages && FPanelPages->State().FRenamingMemo)
                UnwatchFocusLeave(FPanelPages->State().FRenamingMemo->EditWidget());
            PostMessage(this, TabMsg_RenameEnd, 0, 1);
            return true;
        }
    }
    return TZorPanel::event(Event);
}
