// Renaming a group in place with a memo over its caption, storing a changed tool and showing its
// list again.
#include "WinKeys.h"
#include "ZorControls_GroupBox.h"
#include "ZorControls_Memo.h"
#include "zorBar.h"
#include "zorRibbonState.h"
#include "zorToolsHost.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Colors.h"
#include "zorUtilsLib_Gradients.h"

#include <QApplication>

// Picks the memo's place as its text changes. It grows to the widest line plus 2, capped at 400.
// It shrinks only down to the width it started with, is never wider than the parent, and stays
// centred on the caption while clamped inside the parent. Example: widest 120, current 100, min
// 80, centre 300, parent 350: Wanted 122 > 100 gives W 122; Left = 300 - 61 = 239, clamped to 350
// - 122 = 228.
TRect RenameMemoPlace(Integer iWidestLine, Integer iCurWidth, Integer iMinWidth, Integer iCenterX, Integer iParentWidth,
                      Integer iTop, Integer iHeight)
{
    const Integer Wanted = std::min(iWidestLine + 2, 400);
    Integer W = Wanted > iCurWidth ? Wanted : std::max(Wanted, iMinWidth);
    // A negative parent width is taken as 0, so W is never negative.
    W = std::min(W, std::max(iParentWidth, 0));
    const Integer Left = std::clamp(iCenterX - W / 2, 0, std::max(iParentWidth - W, 0));
    return Bounds(Left, iTop, W, iHeight);
}

namespace {

// The width in pixels of the longest CRLF-separated line, in the memo's own font; empty text gives
// 0.
Integer WidestLine(TZorMemo *M)
{
    const QFontMetrics &FM = M->Font().QtMetrics();
    const QStringList Lines = M->Text().split(QStringLiteral("\r\n"));
    Integer W = 0;
    for (const QString &L : Lines)
        W = std::max<Integer>(W, FM.horizontalAdvance(L));
    return W;
}

// Runs on each text change and reads the centre and minimum width stored when the rename started,
// so it depends on DoRenameGroupTool having set them.
void OnRenameMemoChange(QObject *Sender)
{
    auto *M = static_cast<TZorMemo *>(Sender);
    QWidget *P = M->parentWidget();
    if (!P)
        return;
    const TRect R = RenameMemoPlace(WidestLine(M), M->width(), RibRename().RenameMemoMinWidth,
                                    RibRename().RenameMemoCenterX, P->width(), M->y(), M->height());
    M->setGeometry(R.Left, R.Top, R.Width(), R.Height());
}

} // namespace

// Only the id is kept, and the rename starts from the event loop. A second call before delivery
// replaces the id, so only the latest group is renamed.
void TRibBack::PostStartRename(TTool *iGroup)
{
    if (!iGroup)
        return;
    FRenamePendingId = iGroup->D.UniqId;
    PostMessage(this, WM_RibStartRename);
}

void TRibBack::StartRenamePending()
{
    // Taking the id and leaving it empty makes any further WM_RibStartRename already in the queue
    // do nothing.
    const QByteArray Id = std::exchange(FRenamePendingId, QByteArray());
    TTool *T = CurTools && !Id.isEmpty() ? CurTools->ToolByUniqIdStr(Id) : nullptr;
    // The tool may have gone or changed by now; only a group that still has its box is renamed.
    if (T && T->D.ToolType == ttGroup && T->D.Control)
        T->DoRenameGroupTool(T->D.Control);
}

void TTool::DoRenameGroupTool(QObject *Sender)
{
    TRibBack *Rib = RibBack();
    TTools *L = Tools();
    // A sender that is the group's second box edits over that box; any other sender uses the
    // first.
    auto *Box = dynamic_cast<TCustomZorGroupBox *>(Sender && Sender == D.Control2 ? D.Control2 : D.Control);
    if (!Rib || !L || !Box || !Box->parentWidget())
        return;
    const QPointer<TCustomZorGroupBox> BoxGuard(Box);
    const QByteArray Id = D.UniqId;
    // Clearing the selection runs host code that may free the box or this tool, hence the checks
    // after it.
    if (TToolsHost *const H = Host(); H && !CallHost([H, L] { H->ClearSelectionInAllHosts(L); }))
        return;
    if (!BoxGuard)
        return;
    DisableControlRedraw(Box);
    MouseInControlDirectly(true, true);

    TRect R;
    Box->GetCapTextRect(R);
    // The caption rectangle comes in the box's coordinates and is moved into the parent's, where
    // the memo lives, one pixel lower.
    R = Rect(R.Left + Box->x(), R.Top + Box->y() + 1, R.Right + Box->x(), R.Bottom + Box->y());
    TColor Top, Bot, TextColor = Box->CapFont().Color();
    if (const TPGroupBoxOffice20007Colors Set = Box->GetCurOffice2007Ptr()) {
        Top = Set->CapTop;
        Bot = Set->CapBot;
        TextColor = Set->CapTextColor;
    } else {
        Top = Box->CapColor1();
        Bot = Box->CapColor2();
    }
    if (const TPDirectlyMouseCapColors Hot = Box->Look().PDirectlyMouseCapColors) {
        Top = Hot->CapTop;
        Bot = Hot->CapBot;
    }
    // The memo's background is derived from the middle of the caption gradient. The flag tells
    // ContrastColorToInverse whether the text is darker than that middle.
    const TColor Avg = AverageColors(Top, Bot);
    const TColor Back = ContrastColorToInverse(Avg, GetColorLuminance(TextColor) < GetColorLuminance(Avg));

    // Any earlier editor is removed first. That can free tools, so the box and this tool's id are
    // checked again before the new memo is made.
    Rib->KillRenameMemo_AndDelMouseInControl();
    if (!BoxGuard || L->ToolByUniqIdStr(Id) != this)
        return;
    RibRename().RenameToolUniqId = Id;
    auto *M = new TZorMemo(Box->parentWidget());
    RibRename().RenameMemo = M;
    M->SetReadOnly(IsReadOnly());
    const QPointer<TRibBack> RibGuard(Rib);
    // The memo is deleted later, possibly after another rename has begun, so it clears the shared
    // state only while it is still the current memo.
    M->OnDestroy = [RibGuard](QObject *Sender) {
        // A memo that is no longer the current one leaves the current rename alone.
        if (RibRename().RenameMemo != Sender)
            return;
        if (RibGuard)
            RibGuard->DelMouseInControl_ForRenameMemo();
        RibRename().RenameMemo = nullptr;
        RibRename().RenameToolUniqId.clear();
    };
    TFont F = Box->CapFont();
    F.SetColor(TextColor);
    M->SetFont(F);
    M->SetColor(Back);
    M->SetWordWrap(false);
    M->SetMaxLength(MaxGroupCaptionLength);
    M->SetText(D.ToolCaptionW);
    // wParam 1 stores the text and 0 drops it. The end is posted, not run, because it deletes the
    // memo whose handler is running.
    const auto PostEnd = [RibGuard](WPARAM W, LPARAM Lp) {
        if (RibGuard)
            PostMessage(RibGuard, WM_RibEndRename, W, Lp);
    };
    // Return stores unless the memo is read-only, and Escape cancels. Setting Key to 0 keeps the
    // memo from acting on them.
    M->OnKeyDown = [PostEnd](QObject *S, Word &Key, TShiftState) {
        if (Key == VK_RETURN) {
            PostEnd(static_cast<TZorMemo *>(S)->ReadOnly() ? 0 : 1, 0);
            Key = 0;
        } else if (Key == VK_ESCAPE) {
            PostEnd(0, 0);
            Key = 0;
        }
    };
    // The caption is one line: a line feed is swallowed, and a carriage return ends the rename as
    // Return does.
    M->OnKeyPress = [PostEnd](QObject *S, QChar &Key) {
        if (Key == QChar('\r')) {
            PostEnd(static_cast<TZorMemo *>(S)->ReadOnly() ? 0 : 1, 0);
            Key = QChar();
        } else if (Key == QChar('\n')) {
            Key = QChar();
        }
    };
    // Leaving the memo cancels; KillRenameMemo_AndDelMouseInControl clears this handler first, so
    // its own removal posts nothing.
    M->OnExit = [PostEnd](QObject *S) {
        UnwatchFocusLeave(static_cast<QWidget *>(S));
        PostEnd(0, 0);
    };
    M->OnChange = OnRenameMemoChange;
    M->SetBorderRound(true);
    M->SetBorderStyle(bsNone);
    // The starting width is the caption text's width plus 1, at most the caption rectangle's width
    // and at least 8. Example: text 60 in a 100-wide caption gives W 60, centred 50 px from its
    // left.
    const Integer TextW = M->Font().QtMetrics().horizontalAdvance(D.ToolCaptionW) + 1;
    const Integer W = std::max(std::min(TextW, R.Width()), 8);
    RibRename().RenameMemoCenterX = R.Left + R.Width() / 2;
    RibRename().RenameMemoMinWidth = W;
    M->setGeometry(RibRename().RenameMemoCenterX - W / 2, R.Top, W, R.Height());
    EnableControlRedrawAndRepaint(Box);
    M->show();
    TrySetFocus(M);
    M->SelectAll();
    // Focus lost elsewhere arrives as WM_RibRenameLostFocus, which posts the end with wParam 0 and
    // lParam 1.
    WatchFocusLeave(M, Rib, WM_RibRenameLostFocus);
}

// The text is stored only for wParam 1 and when the trimmed text differs. Example: "Tools  " over
// caption "Tools" trims to "Tools" and stores nothing.
void TRibBack::DoEndRename(WPARAM wParam, LPARAM lParam)
{
    if (!RibRename().RenameMemo || !CurTools)
        return;
    const QPointer<TRibBack> Self(this);
    TTools *Result = CurTools;
    if (wParam == 1)
        if (TTool *T = CurTools->ToolByUniqIdStr(RibRename().RenameToolUniqId)) {
            QString Text = RibRename().RenameMemo->Text();
            while (!Text.isEmpty() && Text.back().isSpace())
                Text.chop(1);
            if (Text != T->D.ToolCaptionW) {
                T->D.ToolCaptionW = Text;
                // Saving and reshowing can free this ribbon; Self tells whether anything of it may
                // still be used.
                Result = T->SaveChangedTool_AndReshow();
                if (!Self)
                    return;
            }
        }
    if (!Result) {
        KillRenameMemo_AndDelMouseInControl(); // no list was shown, so no host to tell; the editor goes all the same
        return;
    }
    // The list shown may lie on another ribbon (a panel dropped from this one): that ribbon ends the rename and
    // tells its host.
    TRibBack *R = Result->FRibBack && Result->Host ? Result->FRibBack : this;
    // The message goes to the ribbon that shows the result, found through its host when it is not
    // this one.
    const QPointer<TRibBack> Target(R == this ? this : dynamic_cast<TRibBack *>(Result->Host->RibWidget(R)));
    if (TToolsHost *const H = Result->Host; R != this && H)
        CallOut(Result->LifeToken(), TCallOutStep([H, R] { H->KillRenameMemo_AndDelMouseInControl(R); }));
    else
        KillRenameMemo_AndDelMouseInControl();
    // lParam passes on how the rename ended: 1 from focus loss, 0 from the keys.
    if (Target)
        CallOut(Target, Target->MessageFunc, mnAfterCloseRenameCell, QString(), lParam, 0, 0, 0);
}

// Looks in this ribbon's list first, then in every host. It returns true only when it took the
// mouse-in state off a tool; a selected tool keeps it.
bool TRibBack::DelMouseInControl_ForRenameMemo()
{
    if (RibRename().RenameToolUniqId.isEmpty())
        return false;
    TTool *T = CurTools ? CurTools->ToolByUniqIdStr(RibRename().RenameToolUniqId) : nullptr;
    if (!T && ABars)
        T = ABars->FindToolInHosts(RibRename().RenameToolUniqId);
    if (!T || T->IsSelect())
        return false;
    T->MouseInControlDirectly(false, true);
    return true;
}

// Returns whether the memo or a child of it had focus.
bool TRibBack::KillRenameMemo_AndDelMouseInControl()
{
    DelMouseInControl_ForRenameMemo();
    RibRename().RenameToolUniqId.clear();
    TZorMemo *M = RibRename().RenameMemo;
    if (!M)
        return false;
    const bool HadFocus = M->hasFocus() || M->isAncestorOf(QApplication::focusWidget());
    UnwatchFocusLeave(M);
    // The handlers are dropped before deletion, so the memo's later destruction neither clears a
    // newer rename nor posts an end.
    M->OnDestroy = nullptr;
    M->OnExit = nullptr;
    RibRename().RenameMemo = nullptr;
    M->hide();
    M->deleteLater();
    return HadFocus;
}

// ---- Storing and showing again ----

TTools *TTool::SaveChangedTool_AndReshow()
{
    TTools *L = Tools();
    TToolsHost *H = Host();
    if (!L)
        return nullptr;
    // Saving runs host code that may free the list; the token shows that before it is reshown.
    const std::weak_ptr<char> Life = L->LifeToken();
    if (RibbonOptions().RibbonDesignerMode) {
        CheckDuplicate_ChangeTool_ToParent_ForDesigner();
    } else if (H) {
        QString File;
        bool IsNamed = false;
        // The tool is written to a file only when the host reports the bar as named and gives that
        // file.
        if (CallHost([&, Bar = L->Bar] { IsNamed = H->CheckForDuplicateBarAndSave(Bar, File); }) && IsNamed)
            ReSaveTool(File);
    }
    if (Life.expired())
        return nullptr;
    // Outside designer mode the bar is reloaded.
    return L->ReshowTools_AndMarkChanges(false, !RibbonOptions().RibbonDesignerMode, L->IsNotHitTools(), false);
}

TTools *TTools::ReshowTools_AndMarkChanges(bool iIsKeepSelection, bool iIsReload, bool iIsRefreshManyLevels,
                                           bool iIsLockProcSelection)
{
    const bool SavedLock = RibSelect().SelProcLock;
    if (iIsLockProcSelection)
        RibSelect().SelProcLock = true;
    // In designer mode the ids of the bars stack before the reshow are taken, so the host can
    // compare them afterwards.
    const TIntArray IdsBefore = RibbonOptions().RibbonDesignerMode && Host ? Host->BarsStackIds(this) : TIntArray();
    TTools *Result = nullptr;
    bool IsDone = false;
    // Each step may free this list: nothing of it is touched after one that did.
    const std::weak_ptr<char> Life = FLifeToken;
    TToolsHost *const H = Host;
    // The host may reshow a whole chain of lists; IsDone then skips this list's own reshow.
    if (iIsRefreshManyLevels && H)
        CallOut(Life, TCallOutStep([&] { Result = H->ReshowChainOfLists(this, iIsKeepSelection, iIsReload, IsDone); }));
    // Only a reshow that succeeded, followed by marking the parents changed, makes this list the
    // result.
    if (!IsDone && !Life.expired() && ShowNewTools(iIsKeepSelection, iIsReload) &&
        (!H || CallOut(Life, TCallOutStep([this, H] { H->MarkParentsChanged(this); }))))
        Result = this;
    if (iIsLockProcSelection)
        RibSelect().SelProcLock = SavedLock;
    TToolsHost *const ResultHost = Result && RibbonOptions().RibbonDesignerMode ? Result->Host : nullptr;
    // A failed check of the bar ids in designer mode gives no result.
    if (ResultHost && !CallOut(Result->LifeToken(), TCallOutStep([ResultHost, Result, &IdsBefore] {
                                   ResultHost->CheckChangeBarsUniqIds(Result, IdsBefore);
                               })))
        return nullptr;
    return Result;
}
