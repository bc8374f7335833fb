#pragma once
// Bars and bars hosts: a bar is one tab of the tool ribbon (a named list of tools with the properties that
// steer its layout); a bars host is the collection of bars that one tab control and one ribbon show, bar i
// on tab i. Hosts also show what drops from a ribbon (a button's panel, the tools that did not fit, a bar
// dropped as a menu); such a host names the host it dropped from, and chains of them can be saved and opened
// again. The host application derives from TBars and supplies files, menus, dialogs and messages through
// the abstract operations. User-interface thread only.
#include "ControlEvents.h"
#include "ZorPages.h"
#include "zorListDrawLib.h"
#include "zorToolsHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TBars;
class TfmBar;
class TTimerClock;
class TTimerThread;
class TZorPopup;
struct TCWPStruct;

// ---- Types ----

enum TBarTabType { bttFix, bttDynamic, bttAddNewTabButton };
// How a bar shows when its tab is clicked: as the active tab, or with its tools dropped under the tab.
enum TRibAppearType { ratFixTab, ratDropPanel, ratDropMenu };
enum TFreezeType { ftNone, ftFreezeTop, ftFreezeBottom, ftDropPanel, ftDropMenu };
using TModalResult = Integer;

// The host's selection-change event; (nil, True) when the host is destroyed.
using TOnChangeBarSel = std::function<void(TBar *iBa, bool iIsDestroyingBar)>;
// Translates a file name for the host's bar reading.
using TTransNameFuncW = QString (*)(const QString &iFileNameW);

// Properties not set: both panel flags -1, the sub-line counts and the icon size 0; the rest stays.
void InitRibProp(TRibProp &iRP);

// A ribbon that the host keeps hidden or frozen; the library only keeps the host's two lists of them.
struct THiddenRibbon {
    int16_t BarSource = 0;
    QString PhysicalNameW;
    TFreezeType FreezeType = ftNone;
    TFreezeType FreezeTypeDefault = ftNone;
    QObject *AObject = nullptr;
    bool IsTempHide = false;
    int16_t HideBuild = 0;
};
using THiddenRibbons = QList<THiddenRibbon>;
using TPHiddenRibbons = THiddenRibbons *;

// An entry of the list of living hosts. The number tells a host from a later one at the same address.
struct TBarsItem {
    TBars *FBars = nullptr;
    uint32_t FUniqueNum = 0;
};
using TBarsArr = QList<TBarsItem>;

// ---- A bar ----

class TBar : public TFCollectionItem {
public:
    // Appended to its host (Collection); gets the next UniqId, an empty tool list and unset properties.
    explicit TBar(TFCollection *Collection);
    ~TBar() override;

    Integer UniqId = 0;
    TBarTabType BarTabType = bttFix;
    int16_t BarSource = 0;
    TTransDynCapsFuncW TransCapsFunc;
    bool IsReadOnlyBar = false;
    QString BarNameW;
    QString RealNameW; // empty when it is BarNameW
    QPointer<TTab> Tab;
    Integer OrderNum = 0;
    TTools *Tools = nullptr; // owned
    TRibAppearType RibAppearType = ratFixTab;
    TRibProp FRibProp;
    bool FIsRibPropReaded = false;
    bool IsLock_ApplyProp_To_RibBack = false;

    TBars *Bars() const;
    // Without a tab control: the host's first bar; else its tab is the active one.
    bool IsActive() const;
    QString GetPhysicalNameW() const;
    // The host's character for the source, directly followed by the physical name.
    QString GetOrderString_SimpleW() const;
    // The simple order string, with "/<NotHit>" in a host of the tools that did not fit, and "/" with the
    // parent tool's id in a button's panel (nothing for an empty id).
    QString GetOrderStringW() const;
    Integer GetBrdBottomHeight() const;
    // The bar of the parent host with the same simple order string; nil when none.
    TBar *GetParentBar() const;
    // The tool a dropped host's bar came from; pRibPropStr receives its property text.
    TTool *GetParentTool_OfBar(QString *pRibPropStr) const;
    // Read once, from the parent tool's text.
    TRibProp *GetRibPropOfBar();
    // The ribbon takes the first value set: the bar's, the host's default, the fallback. False when the host freed
    // the bar or itself as it gave its defaults.
    bool ApplyProp_To_RibBack();
};

// ---- A saved chain of dropped panels ----

struct TToolsDesc {
    QByteArray UniqId; // empty: the tools that did not fit; for a menu the bar's simple order string (UTF-8)
    bool IsFromMenu = false;
    TStringArray Selection;
};

struct TDropChainDesc {
    QList<TToolsDesc> DroppedTools;
    TBarsArr BarsStack;
    TStringArray LastSelection;
    Integer LastSelection_ForBarInd = -1;
    QList<TWinArr> Forms_Arr_Arr;
};

// ---- A bars host ----

// What a bars host is doing: its number in the list of hosts, its stored default bar, the steps of its tab
// presses and of its destruction. The host changes it; others read it through State().
struct TBarsState {
    uint32_t UniqueNumOfBars = 0;     // tells the host from a later one at the same address in the list of hosts
    TBar *DefaultBar = nullptr;       // the stored default bar (see GetDefaultBar)
    bool FInTabDeleting = false;      // the host is being destroyed: its bars leave home bar, default bar and tab alone
    bool FIsShowDropDownForm = false; // in drop-down style: the last tab press is to show the drop-down panel
    bool IsShowByDragOver = false;    // a bar's tools are dropped because a drag rests on its tab
};

class TBars : public TFCollection, public TToolsHost {
public:
    // Sets ParentBars and the kind, and appends the host to BarsList with a new number.
    TBars(TFCollectionItemClass ItemClass, TBars *iParentBars, TRibPanelType iRibPanelType);
    ~TBars() override;

    bool FIsChanged = false;
    QPointer<TZorPages> Pages;
    QPointer<TRibBack> RibBack; // nil also once the ribbon is gone
    QPointer<QWidget> FTabsFrame;
    TColor BackColor = clBtnFace;
    bool IsExistAddNewBar_InEnd = false;
    TBar *HomeBar = nullptr;
    bool IsDropDownStyle = false;
    TRibPanelType RibPanelType = rptStandard;
    TMessageFunc MessageFunc;
    TDropOnMeProc DropOnMeProc;
    TOuterSetGroupProps OuterSetGroupProps;
    QPointer<QWidget> FormBackControl_ForLock;
    bool IsSkip_AutoReset_DefaultBar = false;
    TOnChangeBarSel OnChangeToolsSelection;
    TNotifyEvent OnAfterChangeToolsProps_RefreshApplyButton;
    TBars *ParentBars = nullptr;
    QPointer<TZorPopup> FShowingOnThisPopup;

    TBar *GetItem(Integer i) const;
    TBar *Items(Integer i) const { return GetItem(i); }

    // ---- Run-time state ----
    const TBarsState &State() const { return FState; }
    // A bar being freed stops being the default without telling the host: it must free nothing there.
    void ForgetDefaultBar() { FState.DefaultBar = nullptr; }
    // A host operation or a handler that reaches one (a call-out): True while this host still lives afterwards.
    bool CallHost(const TCallOutStep &Step) { return CallOut(HostLifeToken(), Step); }

    // ---- Lookups ----
    TBar *BarByOrderName_SimpleW(const QString &iOrderNameW) const;
    TTab *GetTabByBar(TBar *iBar) const;
    TBar *GetBarByTab(const TTab *iTab) const;
    TBar *GetActiveBar() const;
    TTools *GetActiveTools() const;
    TBar *GetFirstDynamicBar() const;
    TBar *GetFirstFixBar(const TBar *iExludeBar) const;
    // A dynamic bar wins over the stored default; excluded, the first fixed bar that shows as a tab.
    TBar *GetDefaultBar(const TBar *iExcludeBar) const;
    TTab *GetDefaultTab() const;
    void SetNewDefaultBar_Exclude(const TBar *iExcludeBar);

    // ---- The ribbon ----
    // The bar's tab becomes active; nil, or a bar in drop-down style, empties the ribbon. The host may free itself
    // from what this calls.
    void ActivateBar(TBar *iBar);
    void SetRibBackSize(Integer wd, Integer h) override;
    void SetFocusToRibBack() override;
    // Deselects the tools of every host; True when one was selected.
    bool CheckSkipRibbonToolsSelection_InAllHosts();
    // Marks the tools of the bars to be read again, except the open lists and the bars they came from.
    void FreeAllReadedTools_ExcludeW(TTools *iTools1, TTools *iTools2, const QString &iDragFromBarOrderNameW);

    // ---- Tabs ----
    virtual void OnRibbonTabMouseDown_BeforeActive(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                   Integer Y, bool &iIsProcClick);
    virtual void OnRibbonTabMouseDown_AfterActive(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                  Integer Y);
    virtual void OnBeforeChangeRibbonTab(QObject *Sender, Integer iNewIndex, bool &iIsDoChangeActiveTab);
    virtual void OnAfterChangeRibbonTab(QObject *Sender);
    void OnToolsPopup_Close(QObject *Sender);
    TRibAppearType DropPanelOrMenu_ForBar(TBar *iBar, bool iIsEnabled);
    // Connects the handlers above to the tab control and to its tabs.
    void ConnectTabHandlers();

    // ---- Drop-down style ----
    void Change_RollOfRibbons(TTab *iOpenTab);
    virtual void RefreshDropDownRibbonsState();
    void ShowRibbonPanel_Or_PrepareDropDownForm(QWidget *iParent, QWidget *iTabsFrame);
    void ShowRibbonPanel_IfItInDropDownStyle();
    void CheckCloseDropDownToolsForm() override;
    void TryActivateDropDown_OrHideDropDown();
    bool CheckExclude_ForDropDown(const QWidget *iHandle) const;
    // A dialog shown while a panel may be open is bracketed by these two.
    virtual void StartDialog_ForDropDown_LockClose(bool iIsFromStart);
    virtual void EndDialog_ForDropDown_LockClose(bool iIsFinish, bool iIsCheckCloseDropDown);

    // ---- Chains of hosts ----
    void FillBarsStack(TBarsArr &iBarsStack, TBar *iBarInChain);
    void FillBarsStackIds(TIntArray &iBarsStackIds, TBar *iBarInChain);
    TBars *GetFirstParentBars();
    static TBar *GetFirstParentBar(TBar *iBar);

    // ---- What the tools ask of their host ----
    bool IsReadOnlyBar(TBar *iBar) override;
    TTransDynCapsFuncW TransCapsFunc(TBar *iBar) override;
    QString RealNameW(TBar *iBar) override;
    QString BarOrderNameW(TBar *iBar) override;
    void SetRibPropReaded(TBar *iBar) override;
    Integer BarMaxIconSize(TBar *iBar) override;
    void ApplyProp_To_RibBack(TBar *iBar) override;
    QList<TTools *> ActiveToolsOfChain(TBar *iBar) override;
    TTools *ParentBarTools(TBar *iBar) override;
    TTools *FirstParentBarTools(TBar *iBar) override;
    bool IsNotHitDroppedHost(TBar *) override { return RibPanelType == rptNotHitDropped; }
    bool IsBarActive(TBar *iBar) override;
    Integer GetBrdBottomHeight(TBar *iBar) override;
    // The ribbon is as wide as the tabs frame when the host has one.
    Integer RibDefaultWidth(TRibBack *iRib) override;
    TRibPanelType HostPanelType() override { return RibPanelType; }
    void ToolsSelectionChanged(TBar *iBar, bool iIsDestroyingBar) override;
    // The file of the active bar.
    QString GetBarFileNameW() override;
    bool IsHostDropDownStyle() override { return IsDropDownStyle; }
    // A saved selection goes with its list.
    void ToolsFreed(TTools *iTools) override;
    // The selection kept across a re-show that reads the list again: the selected tools by id.
    void SaveSelectedTo(TTools *iTools, TStringArray &iIds) override;
    void RestoreSaveSelected(TTools *iTools, bool iIsLockProcSel, const TStringArray &iIds) override;
    // The bars' tools that the ribbon showed forget it.
    void RibBackDestroyed(TRibBack *iRib) override;
    void ClearSelectionInAllHosts(TTools *iTools) override;
    TTools *FindBarToolsByUniqId(Integer iUniqId) override;
    TTool *FindToolInHosts(const QByteArray &iUniqId) override;
    // The same-id group in the active bar of every host of the chain takes the mouse-over look too.
    void SetSrcGroupMouseInControl(TTool *iTool, bool iIsInControl) override;
    Integer TopContextNum(TRibBack *iRib) override;
    void AfterChangeToolsProps() override;
    // The ids of the active bars of the chain that the list's bar belongs to, and the check of ids taken so.
    TIntArray BarsStackIds(TTools *iTools) override;
    void CheckChangeBarsUniqIds(TTools *iTools, const TIntArray &iIdsBefore) override;
    // The first host of the list's chain shows its tools again and the open panels of the chain open again.
    TTools *ReshowChainOfLists(TTools *iTools, bool iIsKeepSelection, bool iIsReload, bool &iIsDone) override;
    // Marks the lists that the list dropped from, up the chain, to be read or refreshed again.
    void MarkParentsChanged(TTools *iTools) override;
    std::function<void(QObject *iPopup)> GetShowListProc(TTool *iTool) override;
    void ProcPopupClosedMessage(TRibBack *iRib, UINT iMsg, WPARAM wParam, LPARAM lParam) override;
    // Every host, the last first, shows the first parent bar of its active bar again (each bar once).
    void ReshowFirstParentBars(bool iIsReload) override;
    // The topmost host's ribbon keeps the file and the simple order string of the bar's first parent bar.
    void RememberDirectlyFileName(TBar *iBar, const QString &iFileName) override;
    TTool *GetParentTool_OfBar(TBar *iBar) override;
    // The bar's own properties (read first when not yet read) take the counts.
    void SetBarSubLineCounts(TBar *iBar, Integer iMin, Integer iMax) override;
    // The ribbon-height code's forms of the host's two operations below.
    void LoadRibPropsFromFile(TBar *iBar, TRibProp &iProp) override;
    QString ChangeSubRibHeight_InStrRibProp(const QString &iOrderName, const QString &iProps, Integer iMin,
                                            Integer iMax) override;

    // ---- The host's operations ----
    virtual void SetAppearTypesOfBars() = 0;
    virtual void OnRibbonTabMouseUp(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) = 0;
    virtual TBar *AddNewRibbon(bool iIsAskRename, bool iIsForAllUsers) = 0;
    virtual void ProcChange_TabsFrame_Height_ByRoll() = 0;
    // Frees the ribbon's rubber band.
    void ReadToolsFromFile(TBar *iBar) override = 0;
    virtual void DropToolsMenu(const TRect &iR, TNotifyEvent iOnClosePopup, bool iIsEnabled) = 0;
    virtual void DoSetNewRibbonWidthHeight(Integer iWidth, Integer iHeight) = 0;
    virtual void RefreshFrame_AfterChangeTabs(bool iUpdateNow) = 0;
    virtual QString GetToolWidthHint(bool iIsAuto, Integer iWidth) = 0;
    virtual QString GetToolHeightHint(Integer iSubLineTop, Integer iSubLineCount) = 0;
    virtual QString GetToolResizerHint(bool iIsCanAutoWidth, bool iIsCanHeightToLineEnd) = 0;
    virtual bool AskUserDeleteSelectedVisibleTools(bool iIsInAllRibbons) = 0;
    virtual void CheckDeleteSelectedTools(bool iIsDoStartDialog) = 0;
    virtual bool DoDeleteTools(bool iIsAskUser, bool iIsForGroupDelAllInner, bool iIsReshowTools, bool iIsShowErrMes,
                               Integer iInd1, Integer iInd2, TTools *&iTools, const QString &iDirectlyFileName) = 0;
    virtual bool DoDeleteToolsDiapason_FromFile(TTools *iTools, const QByteArray &iUniqId1, const QByteArray &iUniqId2,
                                                bool iIsCanDelToEnd_IfNoFindEnd, bool iIsShowErrMes,
                                                const QString &iDirectlyFileName) = 0;
    virtual Integer GetDragToolsCountTextWidth(TCanvas *iCanvas, Integer iCnt) = 0;
    virtual void DrawDragToolsCount(TCanvas *iCanvas, Integer iCnt, TRect iR) = 0;
    virtual bool AskForResizeAllSelected(TModalResult &iRes, Integer iSelectedCount) = 0;
    bool ReloadRibbon(TBar *iBar, TTool *iToTool) override = 0;
    virtual void ProcDoubleClick_OnSelectedTool(TTool *iTool) = 0;
    virtual void ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(TTool *iTool) = 0;
    virtual void ProcMouseDownOrUp_OnRibbon(TMouseButton Button, TShiftState Shift, Integer X, Integer Y,
                                            bool iIsDown) = 0;
    virtual Integer ShowMenuCopyOrMoveTools(TPoint DropPoint) = 0;
    void FreeAddToolsWin() override = 0;
    void FreeForms_BeforeShowList() override = 0;
    virtual void AfterMouseDownOnTool(TTool *iTool, TMouseButton Button, TShiftState Shift) = 0;
    virtual void Proc_OnChangeToolsSelection(TBar *iBar, bool iIsDestroyingBar) = 0;
    HWND GetExcludeHandleForSelector() override = 0;
    QString ReplaceVariablesInStringW(const QString &iHint) override = 0;
    QString EscapeVariablesInStringW(const QString &S) override = 0;
    virtual void KillAllRenames() = 0;
    virtual void OnShowDropDownToolsForm() = 0;
    virtual void ProcKeyDown_OnDropDownToolsForm(Word &Key, TShiftState Shift) = 0;
    virtual bool IsCanRollByDblClick() = 0;
    virtual bool InsertInRibFile_Tools(TTools *iTools, Integer iFromI, Integer iToI) = 0;
    virtual void SetMenuItemProps_BySpecId(TTool *iTool, TPItemDescription pID, Integer iIconSize,
                                           QObject *iAddObject) = 0;
    virtual void ToolsToPopupMenu(TRibPanelType iType, const QByteArray &iAfterTool_UniqId, Integer iLevel_OfAfterTools,
                                  const QByteArray &iDroppedToolUniqId, TTools *iTools, Integer iFromI, Integer iToI,
                                  TZorPopup *iPopup, bool iIsShowAsPanel, Integer iMaxIconSize,
                                  Integer iMinGrpHeight_AtDropList, Integer iMinItemHeight_AtDropList,
                                  bool iIsShowFirstButItem) = 0;
    bool IsCheckBox_BySpecId(Integer iSpecID) override = 0;
    virtual void OnGetToolHint_Caption(TTool *iTool, QString &iHint, QString &iCaption, QString &iCaptionShort,
                                       int8_t &iToolCaption_Hide_IfSublines_EqualOrLess,
                                       int8_t &iToolCaption_Short_IfSublines_EqualOrLess, QString &iCaptionAtMenu) = 0;
    void OnSetDefaultIconToButton(TTool *iTool, Integer iIconSize, HICON &iHIcon, Integer &iWidth,
                                  Integer &iHeight) override = 0;
    virtual HICON GetDefaultIcon_ByThisProgram_ByExtensionW(bool iIsFile, const QString &iFileNameW, Integer iSize) = 0;
    virtual HICON GetDefaultIcon_ByThisProgramW(bool iIsFile, const QString &iFileNameW, Integer iSize) = 0;
    virtual bool IsUseOSIcon(bool iIsFile) = 0;
    virtual void GetShowListProc(TTool *iTool, TNotifyEvent &iOnShowList) = 0;
    void SetButtonProps_OnDraw_OnGetText(TZorBut *iBut, TTool *iTool) override = 0;
    virtual void ProcPopupClosedMessage(HWND iHandle, TMessage &Message) = 0;
    bool DoSaveToolToBarFile(TTool *iTool, TTool *iTool2, Integer iNewCount,
                             const QString &iDirectlyFileName) override = 0;
    virtual bool Ask_IsCreateButForManyFiles(Integer iCount) = 0;
    bool CheckForDuplicateBarAndSave(TBar *iBar, QString &iDirectlyFileName) override = 0;
    virtual void Mes_CanNotInsert_DroppedTools_To_ItSelf() = 0;
    virtual QString GetBarFileNameW(TBar *iBar, const QString &iRealNameW) = 0;
    virtual TFreezeType CheckCreateFreezeDynamicBarW(int16_t iBarSource, const QString &iNameW) = 0;
    virtual void LockBackControl() = 0;
    virtual void UnLockBackControl() = 0;
    virtual QString GetRibbonHeightHint(Integer iMinCount, Integer iMaxCount) = 0;
    virtual void RedrawForm_During_ResizeRibbon() = 0;
    virtual QChar GetBarSourceCharW(Integer iBarSource) = 0;
    virtual void ApplyRibProp_ToBar_DuringCreate(TBar *iBar, bool iIsApplyToRibBack) = 0;
    virtual void ProcChangeProp_OfBar(TBar *iBar) = 0;
    virtual void SetActiveRibWindow(HWND iFormHandle) = 0;
    virtual void FillNotHitList(TZorPopup *iPopup, TTools *iTools) = 0;
    void DoCommand_AfterMessageCloseAddForm(Integer iComNum) override = 0;
    void ExecuteButtonCommand(TTool *iTool, bool iIsImmediateRunCommand, bool &iIsCloseDropDown) override = 0;
    virtual QString GetLangNameW(TBar *iBar) = 0;
    Integer GetToolsFitLimitWidth() override = 0;
    bool FillSmallButtonsBySpecId(TTool *iTool, Integer iSpecId) override = 0;
    virtual void SkipFocusToMainForm_Before_CloseOldMenuPopup(bool iIsContinueShowNewWin) = 0;
    virtual void SkipFocusToMainForm_After_CloseOldMenuPopup(bool iIsContinueShowNewWin) = 0;
    void CheckAddBar_ToSave_UnderConstructor(TBar *iBar) override = 0;
    virtual void CheckChangeBarsUniqIds(const TIntArray &iBarsStackIds) = 0;
    virtual void ShowRibbonPopupMenu_AfterMessage(Integer X, Integer Y) = 0;
    // The host's default properties; False when it has none.
    virtual bool GetDefRibProp(TBar *iBar, TRibProp &iRP) = 0;
    virtual void DoAfterNotShowToolList_RefreshBar_ShowToolList() = 0;
    HICON GetButtonSpecIcon(TTool *iTool, bool &iIsNeedDestroyIcon) override = 0;
    void InsertStringToRibProps(TBar *iBar, const QString &s) override = 0;
    void ProgressStart(TRibProcessType iRibProcType) override = 0;
    bool ProgressPercent(Integer iPercent) override = 0;
    void ProgressFinish() override = 0;
    virtual bool LoadRibPropsFromFile(TBar *iBar) = 0;
    virtual bool LoadRibPropsFromIni(TBar *iBar) = 0;
    virtual void ChangeSubRibHeight_InStrRibProp(const QString &iOrderName, QString &iRibPropStr,
                                                 Integer iSubLine_MinCount, Integer iSubLine_MaxCount) = 0;
    bool IsCanReadPropsFromThisRibFile(TBar *iBar) override = 0;
    virtual DWORD ShowToolsChain(TTools *iTools, Integer iMainToolInd1, Integer iMainToolInd2, Integer iChainRadius,
                                 bool iIsBreakChainAtBreak, DWORD iPause, Byte iAlphaStart) = 0;
    virtual HICON GetDefaultIcon(Integer iSize) = 0;
    // Runs a tool's command as an argument vector, never through a shell; {"cd", folder} is the host's own.
    void ExecuteToolArgv(TTool *iTool, const QStringList &Argv, const QString &WorkPath) override = 0;

protected:
    // Called with zeros whenever the default bar changes, also by a bar being freed: it must free nothing.
    virtual void DefaultBarChanged(Integer, Integer, Integer) = 0;
    void SetDefaultBar(TBar *iBar);
    // The host's destructor steps; a host whose own destructor still has to see the ribbon calls this
    // first, as the bars it frees ask the host about the ribbon. Runs once.
    void DestroyBars();

private:
    void DoStartDialog_ForDropDown_LockClose(bool iIsFromStart);
    void DoEndDialog_ForDropDown_LockClose(bool iIsFinish, bool iIsCheckCloseDropDown);
    // The dropped kinds and drop-down style take part in the dialog lock.
    bool IsDialogLockHost() const;
    // A start from start or a finish sets the lock afresh: the starts counted before end nothing.
    static void ForgetDialogLocks();
    // The starts of this host that count in DropDownDialogLock and that its ends count down, also after the host
    // left drop-down style; the host gives them back when it goes.
    Integer FDialogLocks = 0;
    bool FIsBarsDestroyed = false;
    TBarsState FState;
};

// ---- The drop-down tool panel ----

// The ribbon's sheets, moved into a frameless, topmost window under the tabs while the host is rolled up.
// It closes itself 100 ms after the focus leaves it for a window that is not its own or excluded.
class TfmBar : public QWidget {
public:
    explicit TfmBar(QWidget *AOwner);
    ~TfmBar() override;

    TBars *FormBars = nullptr;

    void Proc_KillFocus(const TCWPStruct *Msg);
    void OnTerminateTimerThread(TTimerThread *Sender);
    void CheckDisconnectTimerThread();
    bool IsClosePending() const { return FTimerThread != nullptr; }
    // The key handling for the tools it shows.
    void KeyDown(Word &Key, TShiftState Shift);
    // Closes it: the focus watch goes and a pending close with it.
    void DoClose();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void CloseByFocusLoss();
    void ApplyRoundShape();
    TTimerThread *FTimerThread = nullptr;
};

// ---- Unit state ----

// The hosts of the process.
struct TBarsHostsState {
    Integer BarUniqIdCounter = 0;
    TBars *MainBars = nullptr;
    TStringArray SavedSelection;
    TTools *SavedSelectionTools = nullptr;
    // The host's list of the ribbons it keeps hidden.
    THiddenRibbons HiddenRibbons;
    // Every living host, in the order they were made.
    TBarsArr BarsList;
    // A running tool drag: the host of the bar it started from (the first parent bar of the dragged list's bar) and
    // that bar's UniqId (-1: none); the host of the ribbon the drag is over. An entry counts only while its host
    // lives.
    TBarsItem DragSourceBars;
    Integer DragSourceBarUniqId = -1;
    TBarsItem DragBarsHost;
    // Where the tab rules and the panel's close delay read the time; the system's when nil.
    std::shared_ptr<TTimerClock> BarsClock;
};
TBarsHostsState &BarsHosts();
// The host of the entry while it lives, else nil.
TBars *LiveHost(const TBarsItem &iItem);

// The drop-down panel and the menus over it.
struct TDropDownPanelState {
    // Windows whose getting the focus (they or a window inside them) leaves the drop-down panel open.
    QList<QPointer<QWidget>> DropDownExcludes;
    QPointer<TZorPopup> BarMenuPopup;
    // While above 0 the drop-down panel is not closed by focus loss.
    Integer DropDownDialogLock = 0;
    bool IsTabMenuShowing = false;
    DWORD TabMenuCloseTick = 0;
    QPointer<TfmBar> DropDownToolsForm;
};
TDropDownPanelState &DropDownPanel();

// ---- Routines over the hosts and chains ----

void MakeBarsItem(TBarsItem &iItem, TBars *iBars);
Integer IndexOfHostInList(const TBars *iBars);
Integer IndexOfHostEntry(const TBars *iBars, uint32_t iUniqueNum);
// The entry goes, and every host that named it as its parent gets nil there.
void RemoveHostFromList(const TBars *iBars);
bool IsBarAlive(const TBar *iBar);
TBar *FindBarByUniqId(Integer iUniqId);
TBar *FindBarByOrderString(const QString &iOrderNameW);
Integer IndexOfHostInStack(const TBarsArr &iStack, const TBars *iBars);
Integer IndexOfToolsHostInStack(const TBarsArr &iStack, const TTools *iTools);
Integer IndexOfStackHostByWindow(const TBarsArr &iStack, const QWidget *iWnd);
TTools *StackActiveTools(const TBarsArr &iStack, Integer i);
bool ClearSelectionInAllHosts(TTools *iTools, bool iIsLockProcSel);
void AddStringToArray(TStringArray &iArr, const QByteArray &s);

// Records the open panels of the description's chain, taking their windows over (disabled, left on the
// screen) so that the chain can be rebuilt under them.
void SaveDropChain(TDropChainDesc &iDesc, bool iIsKeepSelection);
// Opens the recorded levels again as far as they still exist; the tools of the deepest host reached.
TTools *ReopenDropChain(const TDropChainDesc &iDesc, bool iIsRestoreSelection);
// Frees the windows taken over, the last first; one that fails does not keep the others.
void FreeChainForms(TDropChainDesc &iDesc);
// The focus watch of the drop-down panel.
void DropDownFormFocusHook(QObject *iObject, const TCWPStruct *Msg);
