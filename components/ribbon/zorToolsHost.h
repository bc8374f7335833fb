#pragma once
// What the tools, their lists and the ribbon ask of their surroundings: the host interface TToolsHost, which the bars
// host (zorBars.h) supplies, and the kinds it answers with. User-interface thread only.
#include "zorBar.h"

#include <functional>
#include <memory>

// The kind of a bars host: a ribbon in place, or a panel or menu that dropped from one.
enum TRibPanelType {
    rptStandard,
    rptQuickAccess,
    rptStandardFix,
    rptButtonDropped,
    rptNotHitDropped,
    rptMenuDropped,
    rptFreezeTop,
    rptFreezeBottom
};
// The process that the host's progress display reports.
enum TRibProcessType { rpsAddTools };

// The ribbon that shows a list, the list's bar and the bars host around it (TBars) belong to the host
// application; the tools reach them only through this interface, which the bars host supplies. A list
// without one (Host nil) stands alone: no variables are replaced and nothing is read, written or
// shown through a host. The ribbon calls are made only for a list that has a ribbon (FRibBack).
// A host may free a tool, the list, its ribbon, its bars or itself from any operation: the library calls each as a
// call-out (CallOut, TTools::CallHost, TTool::CallHost, TBars::CallHost) and touches nothing it freed. These are called
// without a guard, from measuring, painting, reading a tool text or a destructor, and must free nothing:
// - the ribbon's own parts: RibLayout, RibWidget, RibCurTools, SetRibCurTools, RibCanvas, RibFont, RibPropResetTarget,
//   TopContextNum, and CalcGroupCapHeight as a list is made;
// - notices of what goes: ToolFreed, ToolsFreed, RibBackDestroyed (and TBars::DefaultBarChanged);
// - plain answers: HostPanelType, IsHostDropDownStyle, IsNotHitDroppedHost, IsReadOnlyBar, IsCheckBox_BySpecId,
//   IsCanReadPropsFromThisRibFile, IsUseOSIcon, BarMaxIconSize, BarOrderNameW, RealNameW, TransCapsFunc,
//   GetBarFileNameW (and TBars::GetBarSourceCharW), ReplaceVariablesInStringW, EscapeVariablesInStringW,
//   GetExcludeHandleForSelector, GetBrdBottomHeight;
// - lookups: ActiveToolsOfChain, ParentBarTools, FirstParentBarTools, FindBarToolsByUniqId, FindToolInHosts,
//   BarsStackIds;
// - hint texts: GetToolResizerHint, GetToolWidthHint, GetToolHeightHint, GetRibbonHeightHint;
// - icons: GetDefaultIcon, GetDefaultIcon_ByThisProgram_ByExtensionW, GetDefaultIcon_ByThisProgramW,
//   OnSetDefaultIconToButton;
// - drawing: GetDragToolsCountTextWidth, DrawDragToolsCount, SetSrcGroupMouseInControl;
// - what a tool text being read stores: SetRibPropReaded, FillSmallButtonsBySpecId, InsertStringToRibProps.
class TToolsHost {
public:
    virtual ~TToolsHost() = default;

    // The ribbon.
    Integer RibOneSubLineHeight(TRibBack *iRib) { return RibLayout(iRib) ? RibLayout(iRib)->FOneSubLineHeight : 0; }
    Integer RibSubLineMinCount(TRibBack *iRib)
    {
        return RibLayout(iRib) ? RibLayout(iRib)->Self_RibSubLineMinCount : 0;
    }
    Integer RibSubLineMaxCount(TRibBack *iRib)
    {
        return RibLayout(iRib) ? RibLayout(iRib)->Self_RibSubLineMaxCount : 0;
    }
    // Computes the group caption height once.
    virtual void CalcGroupCapHeight(TRibBack *);
    // The tool is being freed: the ribbon forgets it as the tool dragged over.
    virtual void ToolFreed(TRibBack *iRib, TTool *iTool);
    // The list is being freed: the layout and drop code forget it.
    virtual void ToolsFreed(TTools *) {}
    // The record the ribbon is resetting its properties into, else nil.
    virtual TRibProp *RibPropResetTarget(TRibBack *) { return nullptr; }
    // The ribbon's canvas, its handle created (nil when there is none), and the ribbon's font.
    virtual TCanvas *RibCanvas(TRibBack *iRib);
    virtual TFont RibFont(TRibBack *iRib);
    // Shows the list again over many levels: the open panels of its chain of bars hosts are saved, the first
    // host's tools shown and the panels opened again; the list the reopening ends with (nil when showing failed).
    // iIsDone False: there is no such chain, nothing was done, and the list shows itself.
    virtual TTools *ReshowChainOfLists(TTools *, bool /*iIsKeepSelection*/, bool /*iIsReload*/, bool &iIsDone)
    {
        iIsDone = false;
        return nullptr;
    }

    // The bar.
    virtual bool IsReadOnlyBar(TBar *) { return false; }
    virtual TTransDynCapsFuncW TransCapsFunc(TBar *) { return {}; }
    virtual QString RealNameW(TBar *) { return {}; }
    virtual QString BarOrderNameW(TBar *) { return {}; }
    virtual void SetRibPropReaded(TBar *) {}
    // The bar's largest icon (TRibProp.Max_IconSize; 0 or less: not set).
    virtual Integer BarMaxIconSize(TBar *) { return 0; }
    // Applies the bar's properties to the ribbon unless the bar locks that.
    virtual void ApplyProp_To_RibBack(TBar *) {}

    // The bars host.
    virtual QString ReplaceVariablesInStringW(const QString &S) { return S; }
    // The text that ReplaceVariablesInStringW turns back into S: S as data, nothing in it replaced.
    virtual QString EscapeVariablesInStringW(const QString &S) { return S; }
    // Has the host read the drop-down list of iTool (whose list has ParentToolUniqId set).
    virtual bool ReloadRibbon(TBar *, TTool *) { return true; }
    // Has the host read the list of the bar.
    virtual void ReadToolsFromFile(TBar *) {}
    // The lists of the active bars along the chain of bars hosts, nearest first.
    virtual QList<TTools *> ActiveToolsOfChain(TBar *) { return {}; }
    // The list of the parent bar (nil when none or the bar itself), and of the topmost one.
    virtual TTools *ParentBarTools(TBar *) { return nullptr; }
    virtual TTools *FirstParentBarTools(TBar *) { return nullptr; }
    virtual void CheckAddBar_ToSave_UnderConstructor(TBar *) {}
    virtual bool DoSaveToolToBarFile(TTool *iTool, TTool *iTool2, Integer iNewCount,
                                     const QString &iDirectlyFileName) = 0;
    // Supplies the default icon of a button and its size.
    virtual void OnSetDefaultIconToButton(TTool *, Integer /*iIconSize*/, HICON &iIcon, Integer &iWidth,
                                          Integer &iHeight)
    {
        iIcon = 0;
        iWidth = iHeight = 0;
    }
    virtual bool FillSmallButtonsBySpecId(TTool *, Integer) { return false; }
    // The host command of that number is a check box.
    virtual bool IsCheckBox_BySpecId(Integer) { return false; }
    virtual bool IsCanReadPropsFromThisRibFile(TBar *) { return true; }
    virtual void InsertStringToRibProps(TBar *, const QString &) {}
    // The host shows the tools that did not fit (a host of the kind rptNotHitDropped).
    virtual bool IsNotHitDroppedHost(TBar *) { return false; }
    virtual void ProgressStart(TRibProcessType) {}
    // False stops the process.
    virtual bool ProgressPercent(Integer) { return true; }
    virtual void ProgressFinish() {}
    // Names the file of the bar for a text being inserted; False refuses the insertion.
    virtual bool CheckForDuplicateBarAndSave(TBar *, QString &FileName) = 0;
    // The topmost bars host's ribbon remembers the file written last and the bar it belongs to.
    virtual void RememberDirectlyFileName(TBar *, const QString &) {}
    virtual QString GetBarFileNameW() { return {}; }

    // ---- Drops ----
    // Tools were dropped into the drop-down list of one of themselves: the host says that this cannot be.
    virtual void Mes_CanNotInsert_DroppedTools_To_ItSelf() {}
    // The effect the user picks for tools dropped with the right button; none when the menu was cancelled.
    virtual Integer ShowMenuCopyOrMoveTools(TPoint /*iScreenPoint*/) { return 0; }
    // Asks whether many dropped files become buttons.
    virtual bool Ask_IsCreateButForManyFiles(Integer /*iCount*/) { return true; }
    // Icons of a button for a dropped file: the host's for its extension, the host's own for files or folders, and
    // the host's default icon of a size; each a new handle (0: none) that the caller destroys.
    virtual HICON GetDefaultIcon_ByThisProgram_ByExtensionW(bool /*IsFile*/, const QString &, Integer) { return 0; }
    virtual HICON GetDefaultIcon_ByThisProgramW(bool /*IsFile*/, const QString &, Integer) { return 0; }
    virtual HICON GetDefaultIcon(Integer /*iSize*/) { return 0; }
    // The system's icons come before the host's.
    virtual bool IsUseOSIcon(bool /*iIsFile*/) { return true; }
    // Deletes the tools iUniqId1 .. iUniqId2 of the list from the bar file iDirectlyFileName; False on failure.
    virtual bool DoDeleteToolsDiapason_FromFile(TTools * /*iTools*/, const QByteArray & /*iUniqId1*/,
                                                const QByteArray & /*iUniqId2*/, bool /*iIsCanDelToEnd_IfNoFindEnd*/,
                                                bool /*iIsShowErrMes*/, const QString & /*iDirectlyFileName*/)
    {
        return false;
    }
    // Shows the tools iMainToolInd1 .. iMainToolInd2 of the list with a passing chain of light (iChainRadius px,
    // stopping at breaks with iIsBreakChainAtBreak) after iPause ms, starting at iAlphaStart.
    virtual DWORD ShowToolsChain(TTools * /*iTools*/, Integer /*iMainToolInd1*/, Integer /*iMainToolInd2*/,
                                 Integer /*iChainRadius*/, bool /*iIsBreakChainAtBreak*/, DWORD /*iPause*/,
                                 Byte /*iAlphaStart*/)
    {
        return 0;
    }
    // Tools were dragged out of this process: every bars host shows the first parent bar of its active bar again
    // (the other process wrote the bar files), reading them anew with iIsReload.
    virtual void ReshowFirstParentBars(bool /*iIsReload*/) {}
    // The count of dragged tools under their drag image: its width, and drawing it into a row.
    virtual Integer GetDragToolsCountTextWidth(TCanvas *iCanvas, Integer iCnt);
    virtual void DrawDragToolsCount(TCanvas *iCanvas, Integer iCnt, TRect iR);
    // Runs a tool's command, given as an argument vector: Argv[0] is the program and the rest its arguments, each
    // as it stands, for a process of its own; {"cd", folder} asks the host to open or change to that folder itself.
    // Nothing of it is ever handed to a shell.
    virtual void ExecuteToolArgv(TTool *, const QStringList & /*Argv*/, const QString & /*WorkPath*/) {}

    // ---- The layout ----
    // The ribbon's layout fields, nil when it has none; its window, nil when it has none.
    virtual TRibLayout *RibLayout(TRibBack *iRib);
    virtual QWidget *RibWidget(TRibBack *iRib);
    // The list that the ribbon shows, nil when none; and giving it another one.
    virtual TTools *RibCurTools(TRibBack *iRib);
    virtual void SetRibCurTools(TRibBack *iRib, TTools *iTools);
    // The ribbon's width when it has no OnGetMaxWidth: the host's tabs frame, else the work area of
    // the monitor that shows the ribbon's window (0 without one).
    virtual Integer RibDefaultWidth(TRibBack *iRib);
    virtual void SetRibFont(TRibBack *iRib, const TFont &iFont);
    // Frees every child control of the ribbon, the last first: hidden now, deleted from the event loop,
    // since the layout may run inside a handler of one of them.
    virtual void FreeChildControls(TRibBack *iRib);
    virtual void KillRenameMemo_AndDelMouseInControl(TRibBack *iRib);
    // Moves the drag-over highlight to a tool (nil: none).
    virtual void ToolOverDragging(TRibBack *iRib, TTool *iTool);
    // The ribbon's window takes the shape of its new size.
    virtual void RenewRibShape(TRibBack *iRib);
    virtual bool IsBarActive(TBar *) { return false; }
    // The height of the bar's bottom border under the lines.
    virtual Integer GetBrdBottomHeight(TBar *) = 0;
    virtual TRibPanelType HostPanelType() { return rptStandard; }
    // The width that a one-line ribbon shrinks or widens its tools to.
    virtual Integer GetToolsFitLimitWidth() = 0;
    // The ribbon takes its new size (wd 0: its width stays).
    virtual void SetRibBackSize(Integer /*wd*/, Integer /*h*/) {}
    virtual void ToolsSelectionChanged(TBar *, bool /*iIsDestroyingBar*/) {}
    // The UniqIds of the selected tools, and selecting them again.
    virtual void SaveSelectedTo(TTools *, TStringArray &) {}
    virtual void RestoreSaveSelected(TTools *, bool /*iIsLockProcSel*/, const TStringArray &) {}
    // Makes the controls of a visible tool on the ribbon; iIsSelectedLook: it stays selected.
    virtual void BuildToolControls(TTool *iTool, bool iIsSelectedLook);
    // Selects a tool (makes its resize frames) or deselects it; iIsLockProcSel keeps the host from
    // hearing of it.
    virtual void CreateResizer_MouseInControlDirectly(TTool *iTool, bool iIsLockProcSel, bool iIsSelect);
    virtual void FreeForms_BeforeShowList() {}
    virtual void SetFocusToRibBack() {}
    // Makes the button for the tools that did not fit, a child of the ribbon's window; the layout
    // places it. nullptr: the list makes a list button of the ribbon's style itself.
    virtual TZorBut *CreateNotHitBut(TRibBack *, TTools *) { return nullptr; }

    // ---- The ribbon and its tool controls ----
    // The ribbon goes: the host forgets it, and every bar's tools lose their ribbon.
    virtual void RibBackDestroyed(TRibBack *) {}
    // The host is in drop-down style: its ribbon drops from its tabs.
    virtual bool IsHostDropDownStyle() { return false; }
    // A window whose being in front keeps a rubber band alive (nil: none).
    virtual HWND GetExcludeHandleForSelector() { return nullptr; }
    // Deselects the tools of every ribbon: iTools and the active lists of every bars host.
    virtual void ClearSelectionInAllHosts(TTools *iTools);
    // The context number of the topmost bars host's ribbon (for the pressed special tools).
    virtual Integer TopContextNum(TRibBack *iRib);
    // Runs a button's command; iIsCloseDropDown asks to close the drop-down tools form.
    virtual void ExecuteButtonCommand(TTool *, bool /*iIsImmediate*/, bool & /*iIsCloseDropDown*/) {}
    virtual void CheckCloseDropDownToolsForm() {}
    virtual void FreeAddToolsWin() {}
    virtual void DoCommand_AfterMessageCloseAddForm(Integer) {}
    virtual void ProcPopupClosedMessage(TRibBack *, UINT /*iMsg*/, WPARAM, LPARAM) {}
    // The procedure that fills a drop-down button's list (empty: the list stays as it is).
    virtual std::function<void(QObject *iPopup)> GetShowListProc(TTool *) { return {}; }
    // An icon of the host for a special tool; iIsDestroy: the button destroys it.
    virtual HICON GetButtonSpecIcon(TTool *, bool & /*iIsDestroy*/) { return 0; }
    // The host's last word on a button it made.
    virtual void SetButtonProps_OnDraw_OnGetText(TZorBut *, TTool *) {}
    // A continued group shows its mouse-over look in every host of the bar chain.
    virtual void SetSrcGroupMouseInControl(TTool *, bool /*iIsInControl*/) {}
    // A tool of that id in the first ribbon of the bars hosts that shows one (for the rename).
    virtual TTool *FindToolInHosts(const QByteArray &) { return nullptr; }
    // The list of the bar with that UniqId, searched in every bars host.
    virtual TTools *FindBarToolsByUniqId(Integer) { return nullptr; }
    // A list was shown again after a change: the lists above it along the chain of bars hosts are marked
    // to be read or refreshed again.
    virtual void MarkParentsChanged(TTools *) {}
    // In designer mode: the ids of the active bars along the list's chain of bars hosts, taken before a re-show,
    // and the host's check of them after it.
    virtual TIntArray BarsStackIds(TTools *) { return {}; }
    virtual void CheckChangeBarsUniqIds(TTools *, const TIntArray & /*iIdsBefore*/) {}
    // Tool properties changed (the host refreshes its apply button).
    virtual void AfterChangeToolsProps() {}

    // ---- Resizing tools ----
    // A dialog of the host is about to show (or has closed): open drop-down panels must not close meanwhile.
    virtual void StartDialog_ForDropDown_LockClose(bool /*iIsAlways*/) {}
    virtual void EndDialog_ForDropDown_LockClose(bool /*iIsAlways*/, bool /*iIsActivate*/) {}
    // With several tools selected: iAnswer 1 changes only the tool that was resized, any other answer every
    // selected one; False changes nothing.
    virtual bool AskForResizeAllSelected(Integer &iAnswer, Integer /*iCount*/)
    {
        iAnswer = 1;
        return true;
    }

    // ---- The ribbon's height ----
    // The bar's ribbon properties take new sub-line counts (0: not set).
    virtual void SetBarSubLineCounts(TBar *, Integer /*iMin*/, Integer /*iMax*/) {}
    virtual void ProcChangeProp_OfBar(TBar *) {}
    virtual void RedrawForm_During_ResizeRibbon() {}
    // The tool whose drop-down panel shows the bar; nil for a bar of its own.
    virtual TTool *GetParentTool_OfBar(TBar *) { return nullptr; }
    // iProps (a tool's panel properties) with the sub-line counts of the bar iOrderName changed.
    virtual QString ChangeSubRibHeight_InStrRibProp(const QString & /*iOrderName*/, const QString &iProps,
                                                    Integer /*iMin*/, Integer /*iMax*/)
    {
        return iProps;
    }
    // The host's default ribbon properties of a bar; False when it has none.
    virtual bool GetDefRibProp(TBar *, TRibProp &) { return false; }
    // Reads the bar's own ribbon properties from its file into iProp.
    virtual void LoadRibPropsFromFile(TBar *, TRibProp &) {}
    virtual QString GetRibbonHeightHint(Integer /*iMin*/, Integer /*iMax*/) { return {}; }
    // The hints of a resize frame: what its grips do (iIsHorAndFixed: a horizontal grip of a tool with a fixed
    // width; iIsVerAndCount: a vertical grip of a tool with a sub-line count), and the size it gives.
    virtual QString GetToolResizerHint(bool /*iIsHorAndFixed*/, bool /*iIsVerAndCount*/) { return {}; }
    virtual QString GetToolWidthHint(bool /*iIsAutoWidth*/, Integer /*iWidth*/) { return {}; }
    virtual QString GetToolHeightHint(Integer /*iSubLineTop*/, Integer /*iSubLineCount*/) { return {}; }
    // Fills the popup's list with the tools of iTools that did not fit, as the ribbon opens it.
    virtual void FillNotHitList(TZorPopup *, TTools *) {}

    // ---- The mouse on tools and on the ribbon ----
    // Ends a rename in any bars host.
    virtual void KillAllRenames() {}
    virtual void ProcDoubleClick_OnSelectedTool(TTool *) {}
    virtual void ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(TTool *) {}
    virtual void AfterMouseDownOnTool(TTool *, TMouseButton, TShiftState) {}
    // A press (iIsDown) or release on the ribbon's empty area, in ribbon coordinates.
    virtual void ProcMouseDownOrUp_OnRibbon(TRibBack *, TMouseButton, TShiftState, Integer /*X*/, Integer /*Y*/,
                                            bool /*iIsDown*/)
    {
    }
    // Frees the rubber band in progress.
    virtual void DestroyRibSelector();

    // Expires when the host goes: a call-out that may free the host watches it.
    std::weak_ptr<char> HostLifeToken() const { return FHostLife; }

private:
    std::shared_ptr<char> FHostLife = std::make_shared<char>();
};
