/*
 * Wraps every override of the fake bars host in Note or Noted. These run the forwarded call, then
 * append the operation's name to a record that can be shared, and run the test's FreeWith once
 * when that name equals FreeAt. Names are noted only as calls return, so an operation called from
 * inside another is listed before the one that called it. For example, if ReshowChainOfLists calls
 * ReshowFirstParentBars, Calls reads ReshowFirstParentBars and then ReshowChainOfLists. A weak
 * pointer taken before each call lets the wrapper skip the note when the call freed this host. A
 * few overrides answer the library's questions with fixed values instead of passing on the fake's
 * result.
 */
#pragma once
// A bars host that notes each operation the library calls, as it returns, and right then frees what a test asks at
// the operation it names (its ribbon, its bars, itself). The questions are answered so that the library goes on.
#include "BarsTestSupport.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <utility>

// Takes over TFakeBars' constructors unchanged, so it is built just as the fake is; only the
// overrides below differ.
class TNotingBars : public TFakeBars {
public:
    using TFakeBars::TFakeBars;

    // The hosts of a chain of panels share one record, as the operations of one program.
    struct TNotes {
        // Full noted names, suffix included, in the order the operations returned; a freed
        // operation is still listed, because Done appends before it runs FreeWith.
        QList<QByteArray> Calls;
        // Matched against the full noted name. With Name set to child, FreeAt must read
        // RenewRibShape (child): a bare RenewRibShape never matches that host.
        QByteArray FreeAt;
        // Fires at most once. Done swaps it out for null before calling it, so a later match, even
        // one reached from inside FreeWith itself, finds it empty.
        std::function<void()> FreeWith;
    };
    // Each host starts with a record of its own. Hosts share one when a test assigns them the same
    // pointer, and the record then lives as long as any host or local copy holds it.
    std::shared_ptr<TNotes> Notes = std::make_shared<TNotes>();
    // Follows the names of this host's operations there, when it shares the record.
    QByteArray Name;

private:
    // The operation ran; it is noted, and what the test frees at it goes now: nothing of this host is touched after.
    void Done(const char *Op)
    {
        // The local copy keeps the record alive while FreeWith runs, even when FreeWith frees this
        // host and with it the Notes member.
        const std::shared_ptr<TNotes> N = Notes;
        // Example: Op ReloadRibbon with Name left gives ReloadRibbon (left); with an empty Name
        // the note is just ReloadRibbon.
        const QByteArray Noted = Name.isEmpty() ? QByteArray(Op) : Op + (" (" + Name + ')');
        N->Calls.append(Noted);
        // The name is appended before this test, so FreeWith already finds its own operation in
        // Calls. Nothing of this host is read once FreeWith has been called.
        if (N->FreeAt == Noted && N->FreeWith)
            std::exchange(N->FreeWith, nullptr)();
    }
    // An operation of the library's bars host may call further ones, which may free this host.
    template <class F>
    void Note(const char *Op, F Run)
    {
        // Life is the only thing read once Run returns. If it has expired, Done is skipped, so
        // nothing of a host freed during the operation is read, and that operation goes unnoted.
        const std::weak_ptr<char> Life = FakeLife;
        Run();
        if (!Life.expired())
            Done(Op);
    }
    // Works like Note for operations that return a value. The value is held in a local of this
    // frame before Done, so it can still be returned when FreeWith frees the host at this very
    // operation.
    template <class F>
    auto Noted(const char *Op, F Run)
    {
        const std::weak_ptr<char> Life = FakeLife;
        auto Result = Run();
        if (!Life.expired())
            Done(Op);
        return Result;
    }

public:
    // ---- The ribbon ----
    void BuildToolControls(TTool *T, bool S) override
    {
        // Every override has this shape. The lambda captures the arguments by reference, which
        // stay valid because Note calls it before the override returns.
        Note("BuildToolControls", [&] { TFakeBars::BuildToolControls(T, S); });
    }
    TZorBut *CreateNotHitBut(TRibBack *R, TTools *L) override
    {
        return Noted("CreateNotHitBut", [&] { return TFakeBars::CreateNotHitBut(R, L); });
    }
    void CreateResizer_MouseInControlDirectly(TTool *T, bool Lock, bool Select) override
    {
        // Qualified call to TToolsHost's version, passing over TFakeBars' override, so the resizer
        // code of TToolsHost runs under the note.
        Note("CreateResizer_MouseInControlDirectly",
             [&] { TToolsHost::CreateResizer_MouseInControlDirectly(T, Lock, Select); });
    }
    void DestroyRibSelector() override
    {
        Note("DestroyRibSelector", [&] { TFakeBars::DestroyRibSelector(); });
    }
    void FreeChildControls(TRibBack *R) override
    {
        Note("FreeChildControls", [&] { TFakeBars::FreeChildControls(R); });
    }
    void KillRenameMemo_AndDelMouseInControl(TRibBack *R) override
    {
        Note("KillRenameMemo_AndDelMouseInControl", [&] { TFakeBars::KillRenameMemo_AndDelMouseInControl(R); });
    }
    void RenewRibShape(TRibBack *R) override
    {
        Note("RenewRibShape", [&] { TFakeBars::RenewRibShape(R); });
    }
    Integer RibDefaultWidth(TRibBack *R) override
    {
        return Noted("RibDefaultWidth", [&] { return TFakeBars::RibDefaultWidth(R); });
    }
    void SetRibBackSize(Integer W, Integer H) override
    {
        Note("SetRibBackSize", [&] { TFakeBars::SetRibBackSize(W, H); });
    }
    void SetRibFont(TRibBack *R, const TFont &F) override
    {
        Note("SetRibFont", [&] { TFakeBars::SetRibFont(R, F); });
    }
    void ToolOverDragging(TRibBack *R, TTool *T) override
    {
        Note("ToolOverDragging", [&] { TFakeBars::ToolOverDragging(R, T); });
    }
    Integer GetToolsFitLimitWidth() override
    {
        return Noted("GetToolsFitLimitWidth", [&] { return TFakeBars::GetToolsFitLimitWidth(); });
    }
    bool IsBarActive(TBar *B) override
    {
        return Noted("IsBarActive", [&] { return TFakeBars::IsBarActive(B); });
    }
    void SetFocusToRibBack() override
    {
        Note("SetFocusToRibBack", [&] { TFakeBars::SetFocusToRibBack(); });
    }
    void FreeForms_BeforeShowList() override
    {
        Note("FreeForms_BeforeShowList", [&] { TFakeBars::FreeForms_BeforeShowList(); });
    }
    void FillNotHitList(TZorPopup *P, TTools *L) override
    {
        Note("FillNotHitList", [&] { TFakeBars::FillNotHitList(P, L); });
    }
    void ReshowFirstParentBars(bool R) override
    {
        Note("ReshowFirstParentBars", [&] { TFakeBars::ReshowFirstParentBars(R); });
    }
    TTools *ReshowChainOfLists(TTools *L, bool K, bool R, bool &Done) override
    {
        // Inside this override the name Done means the library's out flag, which hides the private
        // Done. The flag is written by the fake and reaches the caller through the reference.
        return Noted("ReshowChainOfLists", [&] { return TFakeBars::ReshowChainOfLists(L, K, R, Done); });
    }
    void MarkParentsChanged(TTools *L) override
    {
        Note("MarkParentsChanged", [&] { TFakeBars::MarkParentsChanged(L); });
    }
    void CheckChangeBarsUniqIds(TTools *L, const TIntArray &Ids) override
    {
        // Calls TBars' own id check directly, skipping any TFakeBars override. The selection save
        // and restore below do the same.
        Note("CheckChangeBarsUniqIds", [&] { TBars::CheckChangeBarsUniqIds(L, Ids); });
    }

    // ---- Selection and the tools' controls ----
    void ToolsSelectionChanged(TBar *B, bool D) override
    {
        Note("ToolsSelectionChanged", [&] { TFakeBars::ToolsSelectionChanged(B, D); });
    }
    void SaveSelectedTo(TTools *L, TStringArray &Ids) override
    {
        Note("SaveSelectedTo", [&] { TBars::SaveSelectedTo(L, Ids); });
    }
    void RestoreSaveSelected(TTools *L, bool Lock, const TStringArray &Ids) override
    {
        Note("RestoreSaveSelected", [&] { TBars::RestoreSaveSelected(L, Lock, Ids); });
    }
    void ClearSelectionInAllHosts(TTools *L) override
    {
        Note("ClearSelectionInAllHosts", [&] { TFakeBars::ClearSelectionInAllHosts(L); });
    }
    void ExecuteButtonCommand(TTool *T, bool I, bool &Close) override
    {
        Note("ExecuteButtonCommand", [&] { TFakeBars::ExecuteButtonCommand(T, I, Close); });
    }
    void ExecuteToolArgv(TTool *T, const QStringList &Argv, const QString &Path) override
    {
        Note("ExecuteToolArgv", [&] { TFakeBars::ExecuteToolArgv(T, Argv, Path); });
    }
    void CheckCloseDropDownToolsForm() override
    {
        Note("CheckCloseDropDownToolsForm", [&] { TFakeBars::CheckCloseDropDownToolsForm(); });
    }
    void FreeAddToolsWin() override
    {
        Note("FreeAddToolsWin", [&] { TFakeBars::FreeAddToolsWin(); });
    }
    void DoCommand_AfterMessageCloseAddForm(Integer C) override
    {
        Note("DoCommand_AfterMessageCloseAddForm", [&] { TFakeBars::DoCommand_AfterMessageCloseAddForm(C); });
    }
    void ProcPopupClosedMessage(TRibBack *R, UINT M, WPARAM W, LPARAM L) override
    {
        // This overload goes to TBars directly. The HWND overload below goes to the fake and is
        // noted with a suffix, so a FreeAt can pick either one.
        Note("ProcPopupClosedMessage", [&] { TBars::ProcPopupClosedMessage(R, M, W, L); });
    }
    void ProcPopupClosedMessage(HWND H, TMessage &M) override
    {
        // The fixed suffix tells this overload apart in Calls from the ribbon one above, even on a
        // host whose Name is empty.
        Note("ProcPopupClosedMessage (bars host)", [&] { TFakeBars::ProcPopupClosedMessage(H, M); });
    }
    std::function<void(QObject *)> GetShowListProc(TTool *T) override
    {
        // The list procedure comes from TBars itself. The overload below that fills a TNotifyEvent
        // goes to the fake and is noted under its own suffixed name.
        return Noted("GetShowListProc", [&] { return TBars::GetShowListProc(T); });
    }
    void GetShowListProc(TTool *T, TNotifyEvent &E) override
    {
        Note("GetShowListProc (bars host)", [&] { TFakeBars::GetShowListProc(T, E); });
    }
    HICON GetButtonSpecIcon(TTool *T, bool &D) override
    {
        return Noted("GetButtonSpecIcon", [&] { return TFakeBars::GetButtonSpecIcon(T, D); });
    }
    void SetButtonProps_OnDraw_OnGetText(TZorBut *B, TTool *T) override
    {
        Note("SetButtonProps_OnDraw_OnGetText", [&] { TFakeBars::SetButtonProps_OnDraw_OnGetText(B, T); });
    }
    void AfterChangeToolsProps() override
    {
        Note("AfterChangeToolsProps", [&] { TFakeBars::AfterChangeToolsProps(); });
    }

    // ---- The mouse ----
    void KillAllRenames() override
    {
        Note("KillAllRenames", [&] { TFakeBars::KillAllRenames(); });
    }
    void ProcDoubleClick_OnSelectedTool(TTool *T) override
    {
        Note("ProcDoubleClick_OnSelectedTool", [&] { TFakeBars::ProcDoubleClick_OnSelectedTool(T); });
    }
    void ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(TTool *T) override
    {
        Note("ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor",
             [&] { TFakeBars::ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(T); });
    }
    void AfterMouseDownOnTool(TTool *T, TMouseButton B, TShiftState S) override
    {
        Note("AfterMouseDownOnTool", [&] { TFakeBars::AfterMouseDownOnTool(T, B, S); });
    }
    void ProcMouseDownOrUp_OnRibbon(TRibBack *R, TMouseButton B, TShiftState S, Integer X, Integer Y, bool D) override
    {
        // Reaches TToolsHost's handling of a press on the ribbon rather than the fake's.
        Note("ProcMouseDownOrUp_OnRibbon", [&] { TToolsHost::ProcMouseDownOrUp_OnRibbon(R, B, S, X, Y, D); });
    }

    // ---- Files, questions and progress ----
    bool ReloadRibbon(TBar *B, TTool *T) override
    {
        return Noted("ReloadRibbon", [&] { return TFakeBars::ReloadRibbon(B, T); });
    }
    void ReadToolsFromFile(TBar *B) override
    {
        Note("ReadToolsFromFile", [&] { TFakeBars::ReadToolsFromFile(B); });
    }
    void CheckAddBar_ToSave_UnderConstructor(TBar *B) override
    {
        Note("CheckAddBar_ToSave_UnderConstructor", [&] { TFakeBars::CheckAddBar_ToSave_UnderConstructor(B); });
    }
    bool DoSaveToolToBarFile(TTool *T, TTool *T2, Integer N, const QString &F) override
    {
        return Noted("DoSaveToolToBarFile", [&] { return TFakeBars::DoSaveToolToBarFile(T, T2, N, F); });
    }
    // The bar's file is known: the library goes on to write.
    bool CheckForDuplicateBarAndSave(TBar *B, QString &F) override
    {
        // The fake is not called here. The out name becomes the bar's name plus .bar, so a bar
        // named main is written to main.bar. With no bar the name is empty, and the library is
        // still told to go on.
        return Noted("CheckForDuplicateBarAndSave", [&] {
            F = B ? B->BarNameW + ".bar" : QString();
            return true;
        });
    }
    void RememberDirectlyFileName(TBar *B, const QString &F) override
    {
        Note("RememberDirectlyFileName", [&] { TFakeBars::RememberDirectlyFileName(B, F); });
    }
    bool DoDeleteToolsDiapason_FromFile(TTools *L, const QByteArray &A, const QByteArray &B, bool E, bool M,
                                        const QString &F) override
    {
        // The fake's answer is dropped: the library always sees the deletion as done.
        return Noted("DoDeleteToolsDiapason_FromFile", [&] {
            TFakeBars::DoDeleteToolsDiapason_FromFile(L, A, B, E, M, F);
            return true;
        });
    }
    void Mes_CanNotInsert_DroppedTools_To_ItSelf() override
    {
        Note("Mes_CanNotInsert_DroppedTools_To_ItSelf", [&] { TFakeBars::Mes_CanNotInsert_DroppedTools_To_ItSelf(); });
    }
    Integer ShowMenuCopyOrMoveTools(TPoint P) override
    {
        // The fake still runs, so whatever it records about the menu happens, but the effect
        // handed back is always copy.
        return Noted("ShowMenuCopyOrMoveTools", [&] {
            TFakeBars::ShowMenuCopyOrMoveTools(P);
            return Integer(DROPEFFECT_COPY);
        });
    }
    bool Ask_IsCreateButForManyFiles(Integer N) override
    {
        // Always answers yes, whatever the fake returns, so the library goes on to make the
        // buttons.
        return Noted("Ask_IsCreateButForManyFiles", [&] {
            TFakeBars::Ask_IsCreateButForManyFiles(N);
            return true;
        });
    }
    void ProgressStart(TRibProcessType T) override
    {
        Note("ProgressStart", [&] { TFakeBars::ProgressStart(T); });
    }
    bool ProgressPercent(Integer P) override
    {
        // Unlike the questions above, the fake's answer is passed on, so a stop it returns reaches
        // the library.
        return Noted("ProgressPercent", [&] { return TFakeBars::ProgressPercent(P); });
    }
    void ProgressFinish() override
    {
        Note("ProgressFinish", [&] { TFakeBars::ProgressFinish(); });
    }
    DWORD ShowToolsChain(TTools *L, Integer A, Integer B, Integer R, bool I, DWORD P, Byte S) override
    {
        // The value ShowToolsChain returns comes from the fake unchanged.
        return Noted("ShowToolsChain", [&] { return TFakeBars::ShowToolsChain(L, A, B, R, I, P, S); });
    }

    // ---- Resizing tools and the ribbon's height ----
    void StartDialog_ForDropDown_LockClose(bool S) override
    {
        // The start and end of the drop-down lock are noted separately, so a test can free at
        // either edge of the locked stretch.
        Note("StartDialog_ForDropDown_LockClose", [&] { TFakeBars::StartDialog_ForDropDown_LockClose(S); });
    }
    void EndDialog_ForDropDown_LockClose(bool F, bool C) override
    {
        Note("EndDialog_ForDropDown_LockClose", [&] { TFakeBars::EndDialog_ForDropDown_LockClose(F, C); });
    }
    // Every selected tool changes.
    bool AskForResizeAllSelected(TModalResult &Res, Integer N) override
    {
        // Res is overwritten with 2 after the fake has written to it, and the call returns true,
        // so the outcome never depends on what the fake answered.
        return Noted("AskForResizeAllSelected", [&] {
            TFakeBars::AskForResizeAllSelected(Res, N);
            Res = 2;
            return true;
        });
    }
    void SetBarSubLineCounts(TBar *B, Integer Min, Integer Max) override
    {
        Note("SetBarSubLineCounts", [&] { TFakeBars::SetBarSubLineCounts(B, Min, Max); });
    }
    void ApplyProp_To_RibBack(TBar *B) override
    {
        Note("ApplyProp_To_RibBack", [&] { TFakeBars::ApplyProp_To_RibBack(B); });
    }
    void ProcChangeProp_OfBar(TBar *B) override
    {
        Note("ProcChangeProp_OfBar", [&] { TFakeBars::ProcChangeProp_OfBar(B); });
    }
    void RedrawForm_During_ResizeRibbon() override
    {
        Note("RedrawForm_During_ResizeRibbon", [&] { TFakeBars::RedrawForm_During_ResizeRibbon(); });
    }
    TTool *GetParentTool_OfBar(TBar *B) override
    {
        return Noted("GetParentTool_OfBar", [&] { return TFakeBars::GetParentTool_OfBar(B); });
    }
    QString ChangeSubRibHeight_InStrRibProp(const QString &O, const QString &P, Integer Min, Integer Max) override
    {
        // Goes to TBars' version, so the library's own rewrite of the prop string runs under the
        // note.
        return Noted("ChangeSubRibHeight_InStrRibProp",
                     [&] { return TBars::ChangeSubRibHeight_InStrRibProp(O, P, Min, Max); });
    }
    bool GetDefRibProp(TBar *B, TRibProp &P) override
    {
        return Noted("GetDefRibProp", [&] { return TFakeBars::GetDefRibProp(B, P); });
    }
    void LoadRibPropsFromFile(TBar *B, TRibProp &P) override
    {
        // One overload goes to TBars and the other to the fake; the suffix on the second keeps
        // their notes apart.
        Note("LoadRibPropsFromFile", [&] { TBars::LoadRibPropsFromFile(B, P); });
    }
    bool LoadRibPropsFromFile(TBar *B) override
    {
        return Noted("LoadRibPropsFromFile (bars host)", [&] { return TFakeBars::LoadRibPropsFromFile(B); });
    }

    // ---- The bars host's tabs and its drop-down style ----
    void OnBeforeChangeRibbonTab(QObject *S, Integer I, bool &Do) override
    {
        // Do is passed by reference into the fake, so whatever the fake sets reaches the library;
        // only the name is noted here.
        Note("OnBeforeChangeRibbonTab", [&] { TFakeBars::OnBeforeChangeRibbonTab(S, I, Do); });
    }
    void OnAfterChangeRibbonTab(QObject *S) override
    {
        Note("OnAfterChangeRibbonTab", [&] { TFakeBars::OnAfterChangeRibbonTab(S); });
    }
    void OnRibbonTabMouseDown_BeforeActive(QObject *S, TMouseButton B, TShiftState Sh, Integer X, Integer Y,
                                           bool &P) override
    {
        // P is passed by reference to the fake as well, so its answer reaches the library
        // unchanged.
        Note("OnRibbonTabMouseDown_BeforeActive",
             [&] { TFakeBars::OnRibbonTabMouseDown_BeforeActive(S, B, Sh, X, Y, P); });
    }
    void OnRibbonTabMouseDown_AfterActive(QObject *S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) override
    {
        Note("OnRibbonTabMouseDown_AfterActive", [&] { TFakeBars::OnRibbonTabMouseDown_AfterActive(S, B, Sh, X, Y); });
    }
    void RefreshDropDownRibbonsState() override
    {
        Note("RefreshDropDownRibbonsState", [&] { TFakeBars::RefreshDropDownRibbonsState(); });
    }
    void DropToolsMenu(const TRect &R, TNotifyEvent C, bool E) override
    {
        Note("DropToolsMenu", [&] { TFakeBars::DropToolsMenu(R, C, E); });
    }
    void DoSetNewRibbonWidthHeight(Integer W, Integer H) override
    {
        Note("DoSetNewRibbonWidthHeight", [&] { TFakeBars::DoSetNewRibbonWidthHeight(W, H); });
    }
    void SetActiveRibWindow(HWND W) override
    {
        Note("SetActiveRibWindow", [&] { TFakeBars::SetActiveRibWindow(W); });
    }
    void CheckDeleteSelectedTools(bool S) override
    {
        Note("CheckDeleteSelectedTools", [&] { TFakeBars::CheckDeleteSelectedTools(S); });
    }
    void ProcKeyDown_OnDropDownToolsForm(Word &K, TShiftState S) override
    {
        Note("ProcKeyDown_OnDropDownToolsForm", [&] { TFakeBars::ProcKeyDown_OnDropDownToolsForm(K, S); });
    }
    void OnShowDropDownToolsForm() override
    {
        Note("OnShowDropDownToolsForm", [&] { TFakeBars::OnShowDropDownToolsForm(); });
    }
    bool IsCanRollByDblClick() override
    {
        return Noted("IsCanRollByDblClick", [&] { return TFakeBars::IsCanRollByDblClick(); });
    }
    // The lock and the unlock are noted under separate names, so a FreeAt can land inside the
    // locked stretch or after it.
    void LockBackControl() override
    {
        Note("LockBackControl", [&] { TFakeBars::LockBackControl(); });
    }
    void UnLockBackControl() override
    {
        Note("UnLockBackControl", [&] { TFakeBars::UnLockBackControl(); });
    }
    void ProcChange_TabsFrame_Height_ByRoll() override
    {
        Note("ProcChange_TabsFrame_Height_ByRoll", [&] { TFakeBars::ProcChange_TabsFrame_Height_ByRoll(); });
    }
    void SkipFocusToMainForm_Before_CloseOldMenuPopup(bool C) override
    {
        // The Before and After calls are noted apart, so a test can free on either side of the old
        // popup's close.
        Note("SkipFocusToMainForm_Before_CloseOldMenuPopup",
             [&] { TFakeBars::SkipFocusToMainForm_Before_CloseOldMenuPopup(C); });
    }
    void SkipFocusToMainForm_After_CloseOldMenuPopup(bool C) override
    {
        Note("SkipFocusToMainForm_After_CloseOldMenuPopup",
             [&] { TFakeBars::SkipFocusToMainForm_After_CloseOldMenuPopup(C); });
    }
};
