/*
 * Supplies TFakeBars, a bars host that implements the host hooks of TBars for ribbon tests, and
 * TDropBut, a list button whose drop runs a test callback. TFakeBars counts or records the calls
 * the tests inspect, answers the rest with fixed values and can build a real TRibBack. Hooks that
 * may end in freeing the host share two devices. At runs a one-shot Free callback after the
 * operation named by FreeIn. FakeLife lets an override see, through a weak pointer, that the host
 * died during the base call.
 */
#pragma once
// A bars host for the tests: every host operation answers plainly and records what the library asked of
// it; its ribbon (optional) is a real one in a window of its own.
#include "ZorBut.h"
#include "zorBars.h"
#include "zorResizer.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>

class TFakeBars : public TBars {
public:
    // Items made by Add are TBar. With iWithRibbon, the ribbon is parented to RibWindow, linked
    // back through ABars, sized 400 by 80 and set as RibBack for the base class.
    explicit TFakeBars(TBars *iParent = nullptr, TRibPanelType iType = rptStandard, bool iWithRibbon = true)
        : TBars(ItemClassOf<TBar>, iParent, iType)
    {
        if (iWithRibbon) {
            Rib = new TRibBack(&RibWindow, false, false, nullptr, nullptr, 22);
            Rib->ABars = this;
            RibWindow.resize(400, 80);
            Rib->setGeometry(0, 0, 400, 80);
            RibBack = Rib;
        }
    }
    ~TFakeBars() override
    {
        // Bars are destroyed before the ribbon; QPointer leaves Rib null if the ribbon is already
        // gone, and deleting null does nothing.
        DestroyBars();
        // While the host is whole: the ribbon may still ask it.
        delete Rib.data();
    }

    // A bar with its name and source, and a tab on the tab control when there is one.
    TBar *AddBar(const QString &Name, TRibAppearType Appear = ratFixTab, TBarTabType Kind = bttFix, int16_t Source = 0)
    {
        // The cast holds because the constructor gave TBar as the item class.
        auto *B = static_cast<TBar *>(Add());
        B->BarNameW = Name;
        B->RibAppearType = Appear;
        B->BarTabType = Kind;
        B->BarSource = Source;
        // A tab is added at the end only when a tab control exists; if insertion yields no
        // cluster, the bar gets no Tab.
        if (Pages) {
            TPTabCluster C = Pages->InsertTabAndSheet(Pages->TabCount(), false, Pages->TabCount());
            if (C) {
                C->FTabPanel->SetCaption(Name);
                B->Tab = C->FTabPanel;
            }
        }
        return B;
    }
    void SetDefault(TBar *B) { SetDefaultBar(B); }

    // A host that frees something (itself, say), once, right after its operation of that name.
    QByteArray FreeIn;
    std::function<void()> Free;
    // Exchanging Free for null before calling it makes it run at most once. The callable also
    // lives outside the host while it runs, so it may delete the host.
    void At(const char *Op)
    {
        if (FreeIn == Op && Free)
            std::exchange(Free, nullptr)();
    }
    // Expires with the host, for its own operations that go on after the library's.
    std::shared_ptr<char> FakeLife = std::make_shared<char>();

    // ---- The ribbon ----
    QWidget RibWindow;
    // QPointer, so it turns null if the ribbon is deleted elsewhere.
    QPointer<TRibBack> Rib;
    // The tools the ribbon currently shows, or null without a ribbon.
    TTools *Shown() const { return Rib ? Rib->CurTools : nullptr; }
    Integer ChildFrees = 0;
    void FreeChildControls(TRibBack *R) override
    {
        // Counted and passed to the base first, so a Free hook on this name runs only after the
        // base has freed the children.
        ++ChildFrees;
        TBars::FreeChildControls(R);
        At("FreeChildControls");
    }

    // ---- What the tests set and read ----
    Integer DefaultChanges = 0;
    // One W,H pair per DoSetNewRibbonWidthHeight call, in call order.
    QList<std::pair<Integer, Integer>> RibbonSizes;
    bool HasDefProp = false;
    TRibProp DefProp;
    std::function<void(const TRect &, TNotifyEvent)> OnDropToolsMenu;
    std::function<void()> OnDelete;
    Integer Deletes = 0;
    bool CanRoll = true;
    QList<HWND> ActivatedWindows;
    Integer PanelShows = 0;
    QList<Word> OtherKeys;
    Integer Locks = 0;
    Integer Unlocks = 0;
    // The ribbon sits over the tab control's sheets, which a tab change raises.
    bool RaiseRibbon = false;
    // The weak copy outlives the host. If the base call freed the host, Life has expired and no
    // member may be touched.
    void OnBeforeChangeRibbonTab(QObject *Sender, Integer iNewIndex, bool &iIsDoChange) override
    {
        const std::weak_ptr<char> Life = FakeLife;
        TBars::OnBeforeChangeRibbonTab(Sender, iNewIndex, iIsDoChange);
        if (!Life.expired())
            At("OnBeforeChangeRibbonTab");
    }
    void OnAfterChangeRibbonTab(QObject *Sender) override
    {
        const std::weak_ptr<char> Life = FakeLife;
        TBars::OnAfterChangeRibbonTab(Sender);
        if (Life.expired())
            return;
        if (RaiseRibbon && Rib)
            Rib->raise();
        At("OnAfterChangeRibbonTab");
    }
    // The tool text of each bar by its name, read when the bar's tools are first needed.
    QHash<QString, QByteArray> BarTexts;
    // Feeds the bar's text from BarTexts through DoLoadTools, line by line via the two lambdas,
    // then clears the scan text. A null bar, a bar without tools or a name absent from BarTexts
    // loads nothing.
    void ReadToolsFromFile(TBar *B) override
    {
        TTools *L = B ? B->Tools : nullptr;
        if (!L || !BarTexts.contains(B->BarNameW))
            return;
        L->FData.FScanText = BarTexts.value(B->BarNameW);
        L->FData.FScanPos = 1;
        L->DoLoadTools(
            ttfRyn, false, -1, 0, 0, 0, false, false, [L] { return L->IsScanTextEnd(); },
            [L](QByteArray &S) { L->ReadScanTextLine(S); }, QString(), nullptr, nullptr, false, false);
        L->FData.FScanText.clear();
    }
    // The selection each list reports, and the selections given back.
    QHash<TTools *, TStringArray> Selections;
    QList<std::pair<TTools *, TStringArray>> Restored;

    // A list with no entry in Selections reports an empty array.
    void SaveSelectedTo(TTools *L, TStringArray &Ids) override { Ids = Selections.value(L); }
    // A selected tool has a real frame, as a tool keeps it.
    void CreateResizer_MouseInControlDirectly(TTool *T, bool, bool iIsSelect) override
    {
        // Selecting gives the tool a TZorResizer if it has none; unselecting deletes the one it
        // has.
        if (iIsSelect && !T->Resizer)
            T->Resizer = new TZorResizer(nullptr, nullptr, nullptr, nullptr, rtAuto, nullptr, nullptr, nullptr);
        if (!iIsSelect && T->Resizer)
            delete T->Resizer.data();
    }
    // Records each list and its ids, in call order.
    void RestoreSaveSelected(TTools *L, bool, const TStringArray &Ids) override { Restored.append({L, Ids}); }

    std::function<void()> OnDefaultChanged;
    void DefaultBarChanged(Integer, Integer, Integer) override
    {
        ++DefaultChanges;
        if (OnDefaultChanged)
            OnDefaultChanged();
    }
    // Source 0 gives 'A'; source 2 gives 'C'.
    QChar GetBarSourceCharW(Integer iBarSource) override { return QChar(u'A' + iBarSource); }
    bool GetDefRibProp(TBar *, TRibProp &iRP) override
    {
        if (HasDefProp)
            iRP = DefProp;
        // The answer is taken before At, because a Free hook there may delete the host and
        // HasDefProp with it.
        const bool Has = HasDefProp;
        At("GetDefRibProp");
        return Has;
    }
    void DoSetNewRibbonWidthHeight(Integer W, Integer H) override
    {
        RibbonSizes.append({W, H});
        At("DoSetNewRibbonWidthHeight");
    }
    void DropToolsMenu(const TRect &R, TNotifyEvent Close, bool) override
    {
        // OnDropToolsMenu may free the host, so At runs only while Life shows it alive.
        const std::weak_ptr<char> Life = FakeLife;
        if (OnDropToolsMenu)
            OnDropToolsMenu(R, Close);
        if (!Life.expired())
            At("DropToolsMenu");
    }
    void CheckDeleteSelectedTools(bool) override
    {
        ++Deletes;
        if (OnDelete)
            OnDelete();
    }
    bool IsCanRollByDblClick() override
    {
        // Read before At for the same reason as in GetDefRibProp.
        const bool Can = CanRoll;
        At("IsCanRollByDblClick");
        return Can;
    }
    void SetActiveRibWindow(HWND W) override { ActivatedWindows.append(W); }
    void OnShowDropDownToolsForm() override
    {
        ++PanelShows;
        At("OnShowDropDownToolsForm");
    }
    // Records each key passed on, without changing it.
    void ProcKeyDown_OnDropDownToolsForm(Word &Key, TShiftState) override { OtherKeys.append(Key); }
    void LockBackControl() override
    {
        // Locks and Unlocks are counted separately so a test can check that they balance.
        ++Locks;
        At("LockBackControl");
    }
    void UnLockBackControl() override
    {
        ++Unlocks;
        At("UnLockBackControl");
    }

    // ---- The rest answers plainly ----
    void SetAppearTypesOfBars() override {}
    void OnRibbonTabMouseUp(QObject *, TMouseButton, TShiftState, Integer, Integer) override {}
    TBar *AddNewRibbon(bool, bool) override { return nullptr; }
    void ProcChange_TabsFrame_Height_ByRoll() override { At("ProcChange_TabsFrame_Height_ByRoll"); }
    void RefreshFrame_AfterChangeTabs(bool) override {}
    QString GetToolWidthHint(bool, Integer) override { return {}; }
    QString GetToolHeightHint(Integer, Integer) override { return {}; }
    QString GetToolResizerHint(bool, bool) override { return {}; }
    bool AskUserDeleteSelectedVisibleTools(bool) override { return false; }
    bool DoDeleteTools(bool, bool, bool, bool, Integer, Integer, TTools *&, const QString &) override { return false; }
    bool DoDeleteToolsDiapason_FromFile(TTools *, const QByteArray &, const QByteArray &, bool, bool,
                                        const QString &) override
    {
        return false;
    }
    Integer GetDragToolsCountTextWidth(TCanvas *, Integer) override { return 0; }
    void DrawDragToolsCount(TCanvas *, Integer, TRect) override {}
    bool AskForResizeAllSelected(TModalResult &, Integer) override { return false; }
    bool ReloadRibbon(TBar *, TTool *) override { return true; }
    void ProcDoubleClick_OnSelectedTool(TTool *) override {}
    void ProcDoubleClick_OnSeparatorOrGroup_NotSelected_NotCtrlShift_NotConstructor(TTool *) override {}
    void ProcMouseDownOrUp_OnRibbon(TMouseButton, TShiftState, Integer, Integer, bool) override {}
    Integer ShowMenuCopyOrMoveTools(TPoint) override { return 0; }
    void FreeAddToolsWin() override {}
    void FreeForms_BeforeShowList() override { At("FreeForms_BeforeShowList"); }
    void AfterMouseDownOnTool(TTool *, TMouseButton, TShiftState) override {}
    void Proc_OnChangeToolsSelection(TBar *, bool) override {}
    HWND GetExcludeHandleForSelector() override { return nullptr; }
    // Strings pass through with no variables replaced or escaped.
    QString ReplaceVariablesInStringW(const QString &S) override { return S; }
    QString EscapeVariablesInStringW(const QString &S) override { return S; }
    void KillAllRenames() override {}
    bool InsertInRibFile_Tools(TTools *, Integer, Integer) override { return false; }
    void SetMenuItemProps_BySpecId(TTool *, TPItemDescription, Integer, QObject *) override {}
    void ToolsToPopupMenu(TRibPanelType, const QByteArray &, Integer, const QByteArray &, TTools *, Integer, Integer,
                          TZorPopup *, bool, Integer, Integer, Integer, bool) override
    {
    }
    bool IsCheckBox_BySpecId(Integer) override { return false; }
    void OnGetToolHint_Caption(TTool *, QString &, QString &, QString &, int8_t &, int8_t &, QString &) override {}
    // Fills in a null icon of zero size rather than leaving the outputs unset.
    void OnSetDefaultIconToButton(TTool *, Integer, HICON &I, Integer &W, Integer &H) override
    {
        I = 0;
        W = H = 0;
    }
    HICON GetDefaultIcon_ByThisProgram_ByExtensionW(bool, const QString &, Integer) override { return 0; }
    HICON GetDefaultIcon_ByThisProgramW(bool, const QString &, Integer) override { return 0; }
    bool IsUseOSIcon(bool) override { return false; }
    void GetShowListProc(TTool *, TNotifyEvent &) override {}
    void SetButtonProps_OnDraw_OnGetText(TZorBut *, TTool *) override {}
    void ProcPopupClosedMessage(HWND, TMessage &) override {}
    bool DoSaveToolToBarFile(TTool *, TTool *, Integer, const QString &) override { return true; }
    bool Ask_IsCreateButForManyFiles(Integer) override { return false; }
    bool CheckForDuplicateBarAndSave(TBar *, QString &) override { return false; }
    void Mes_CanNotInsert_DroppedTools_To_ItSelf() override {}
    // A bar's file name is its name plus .bar, so Main gives Main.bar; a null bar gives an empty
    // string.
    QString GetBarFileNameW(TBar *B, const QString &) override { return B ? B->BarNameW + ".bar" : QString(); }
    TFreezeType CheckCreateFreezeDynamicBarW(int16_t, const QString &) override { return ftNone; }
    QString GetRibbonHeightHint(Integer, Integer) override { return {}; }
    void RedrawForm_During_ResizeRibbon() override {}
    void ApplyRibProp_ToBar_DuringCreate(TBar *, bool) override {}
    void ProcChangeProp_OfBar(TBar *) override {}
    void FillNotHitList(TZorPopup *, TTools *) override {}
    void DoCommand_AfterMessageCloseAddForm(Integer) override {}
    void ExecuteButtonCommand(TTool *, bool, bool &) override {}
    QString GetLangNameW(TBar *) override { return {}; }
    Integer GetToolsFitLimitWidth() override { return 0; }
    bool FillSmallButtonsBySpecId(TTool *, Integer) override { return false; }
    void SkipFocusToMainForm_Before_CloseOldMenuPopup(bool) override
    {
        At("SkipFocusToMainForm_Before_CloseOldMenuPopup");
    }
    void SkipFocusToMainForm_After_CloseOldMenuPopup(bool) override
    {
        At("SkipFocusToMainForm_After_CloseOldMenuPopup");
    }
    void CheckAddBar_ToSave_UnderConstructor(TBar *) override {}
    QList<TIntArray> CheckedBarIds;
    // Each id array checked is kept, in call order.
    void CheckChangeBarsUniqIds(const TIntArray &Ids) override { CheckedBarIds.append(Ids); }
    void ShowRibbonPopupMenu_AfterMessage(Integer, Integer) override {}
    void DoAfterNotShowToolList_RefreshBar_ShowToolList() override {}
    HICON GetButtonSpecIcon(TTool *, bool &) override { return 0; }
    void InsertStringToRibProps(TBar *, const QString &) override {}
    void ProgressStart(TRibProcessType) override {}
    bool ProgressPercent(Integer) override { return true; }
    void ProgressFinish() override {}
    bool LoadRibPropsFromFile(TBar *) override { return false; }
    bool LoadRibPropsFromIni(TBar *) override { return false; }
    void ChangeSubRibHeight_InStrRibProp(const QString &, QString &, Integer, Integer) override {}
    bool IsCanReadPropsFromThisRibFile(TBar *) override { return true; }
    DWORD ShowToolsChain(TTools *, Integer, Integer, Integer, bool, DWORD, Byte) override { return 0; }
    HICON GetDefaultIcon(Integer) override { return 0; }
    QList<QStringList> Runs;
    // Records each argv instead of starting a program.
    void ExecuteToolArgv(TTool *, const QStringList &Argv, const QString &) override { Runs.append(Argv); }
};

// A list button whose drop, instead of a popup list, runs what the test gives (a new panel host, say).
class TDropBut : public TZorButList {
public:
    using TZorButList::TZorButList;
    // Run by DropList after it sets FDownListExist.
    std::function<void()> OnDrop;
    void DropList(bool) override
    {
        FState.FDownListExist = true;
        if (OnDrop)
            OnDrop();
    }
};
