#pragma once
// The tools of a ribbon bar: a button, a vertical separator, the start or the end of a group, each
// kept in a plain record, and the ordered, nestable lists of them (a button's drop-down list is a
// further list one level deeper). Also the tools' own text form. User-interface thread only.
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "ZorSep.h"
#include "zorButStyles.h"
#include "zorClasses_Lists.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorResizer.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_FontRec.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TZorPopup;
class QWidget;
class TDragDropInfo;
class TZorBut;
class TZorGroupBox;
class TRibBack;
class TBar;
class TTool;
class TTools;

// ---- Types of the unit ----

enum TToolType { ttButton, ttVerSeparator, ttGroup, ttGroupEnd };
// tvtTempHide: hidden by the layout for the moment; tvtHide: hidden by the user.
enum TToolVisibleType { tvtVisible, tvtTempHide, tvtHide };
enum TToolTextFormat { ttfRyn, ttfTotalClipboard, ttfTotalFile };
enum TToolChangeType { tctNone, tctChangeOnlyProps, tctChangeAll };
enum TNormalizeRes { nrOk, nrNoTry, nrCorrectedOk, nrCorrectionError };
enum TButBorderOper {
    bboForMany_UnionBorder,
    bboForOne_WholeBorder,
    bboRemove_ForOne_Border,
    bboForOne_StartBorder,
    bboForOne_MiddleBorder,
    bboForOne_EndBorder
};
using TButBorderOpers = Byte; // bit (1 << TButBorderOper)
enum TMesNum {
    mnFileOrDirNotExist,
    mnDO_SAVE_ALL_RIBBON,
    mnSHOW_POPUP_MENU,
    mnSkipToolsSelection_InAllBars,
    mnAfterCloseRenameCell,
    mnDoYouWantCorrect_RibErrors,
    mnErrorsCorrectedMes,
    mnErrorsNoCorrectedMes
};
enum TUserAnswer { uaBreak, uaSkip, uaContinue, uaCancel, uaOk, uaBad };
enum TWhatNowDrag { wndFiles, wndTools_NoGroup, wndTools_WithGroup };

// True when the line source is exhausted.
using TCheckFileEOFFunc = std::function<bool()>;
// Delivers the next line.
using TReadNextLineFromFileProc = std::function<void(QByteArray &S)>;
// The ribbon's message and question hook.
using TMessageFunc = std::function<TUserAnswer(TMesNum iMesNum, const QString &iParam1, intptr_t iIntParam1,
                                               Integer iIntParam2, Integer iIntParam3, Integer iIntParam4)>;
using TDropOnMeProc =
    std::function<void(TTool *iTool, TDragDropInfo *iDropInfo, TPoint DropPoint, bool IsDragByLeftButton)>;
// Lets the host adjust a group box that was just made.
using TOuterSetGroupProps = std::function<void(TTool *iTool, TZorGroupBox *iGroup)>;
using TAfterReshowToolsProc = std::function<void(TTools *iTools)>;
using TOnGetRibbonWidth = std::function<Integer(TRibBack *Sender)>;
// A bar's caption translator: iCapType 0 caption, 1 caption in menus, 2 hint, 3 short caption.
using TTransDynCapsFuncW =
    std::function<QString(Integer iCapType, const QString &iRibbonName, const QByteArray &iToolId)>;

// One stored image of a tool's icon.
struct TIconInstance {
    TIcoMem IcoMem;
    Integer Width = 0;
    Integer Height = 0;
};
using TIconInstances = QList<TIconInstance>;

// One small button that the host puts on a tool's control.
struct TGrpSmallButton {
    HICON IconHandle = 0;
    Integer IconSize = 0;
    TNotifyEvent OnClick;
    QString HintW;
    QWidget *SmallControl = nullptr;  // made on the tool's first control
    QWidget *SmallControl2 = nullptr; // made on the second one
    Integer Tag = 0;
};
using TGrpSmallButtons = QList<TGrpSmallButton>;

// All settings of one tool.
struct TToolData {
    TToolType ToolType = ttButton;
    TToolVisibleType VisibleType = tvtVisible;
    Integer Left = 0; // for a group member relative to its group box
    Integer LeftOnOneLine = 0;
    Integer WidthOnOneLine = 0;
    Integer ToolTop = 0;
    Integer Width = 0; // stored when fixed
    Integer Height = 0;
    bool IsAutoWidth = false; // False when a width was stored
    Integer Width2 = 0;       // second box of a group that continues on the next line
    bool IsAllInclude = false;
    // Lines are not capped, so the line and sub-line numbers take the full integer width.
    Integer LineInd = 0;            // -1 while the layout has not placed the tool
    Integer SubLineTop = 0;         // in effect
    Integer SubLineTop_Start = 0;   // as stored
    Integer SubLineCount = 0;       // in effect; 0 or less: down to the bottom of the line
    Integer SubLineCount_Start = 0; // as stored
    Integer ControlDX = 0;
    Integer ControlDY = 0;
    QByteArray UniqId;
    TGrpSmallButtons SmallButtons;
    QWidget *Control = nullptr; // not owned
    QWidget *Control2 = nullptr;
    bool IsWithDropList = false;
    HICON IcoHandleCur = 0; // owned by the tool
    QString IconFromFileW;  // may hold host variables
    Integer IconInFileIndex = 0;
    bool IsSaveIcon = false;
    bool IsShowIcon = false;
    bool IsUseIconSmooth = false;
    Integer DstIcoWidth = 0;
    Integer DstIcoHeight = 0;
    int16_t SpecID = 0; // above 0: a special tool of the host
    TGroupBrdType GroupBrdType = gbtNone;
    QString CmdW;
    QString ParamsW;
    QString WorkPathW;
    TRunWinType RunWinType = rwtNormal;
    QString CDCmdW;
    bool IsShowToolHint = false;
    QString ToolHintW;
    QString ToolCaptionW;
    int8_t ToolCaption_Hide_IfSublines_EqualOrLess = 0;      // 0: never
    int8_t ToolCaption_HideByRib_IfSublines_EqualOrLess = 0; // 0: never
    int8_t ToolCaption_Short_IfSublines_EqualOrLess = 0;
    int8_t ToolCaption_ShortByRib_IfSublines_EqualOrLess = 0; // 0: never
    QString ToolCaption_Short;
    QString ToolCaptionInMenuW;
    bool CaptionPlaceAtBottom = false;
    TFontStyles CaptionStyle;
    TFontStyles CaptionStyleInMenu;
    QString CaptionFontName; // empty: the ribbon's
    Integer CaptionFontSize = 0; // 0: the ribbon's
    Integer CaptionColor = 0;    // -1: none
    Integer CaptionColorInMenu = 0;
    bool CaptionIsVCenter = false;
    TVerTextOrient CaptionTextOrient = voDownToUp;
    TSepOrient SepOrient = soNone;
    bool SepShow = false;
    QString SubRibProps; // ribbon properties of the panel that this button drops
    QString SubRibProps_NotHit;
    TTools *ListItems = nullptr; // owned by the tool
    bool IsShowFirstItem = false;
    bool IsTriangleAtRight = false;
    bool IsWholeTriangle = false;
    bool IsTriangleZoneSizeAuto = false;
    Integer TriangleZoneSize = 0; // -1: none
    Integer tmpTriangleZoneSize = 0;
    bool IsTextInTriangle = false;
    bool IsShowTriangle = false;
    bool IsAsToolPanel_OnDrop = false;
    Integer MinGrpHeight_AtDropList = 0;
    Integer MinItemHeight_AtDropList = 0;
    TTool *GrpTool = nullptr; // set by the layout
    bool IsGrpContinue = false;
};

// The ribbon properties of a bar; -1 (the two panel flags) or 0 and less (the counts) is not set.
struct TRibProp {
    QString BarOrderNameW;
    Integer OneLine_ShrinkPanel = -1;
    Integer OneLine_ExpandPanel = -1;
    Integer SubLine_MinCount = 0;
    Integer SubLine_MaxCount = 0;
    Integer Line_MinCount = 0;
    Integer Line_MaxCount = 0;
    Integer Max_IconSize = 0;
    Integer MenuGrpHeight = 0;
    Integer MenuItemHeight = 0;
    bool IsRibPropChanged = false;
};

// Fills iRP from a ribbon-property list ("Fit=1;SubMin=2;..."); sub-line counts are capped at 8 and
// a maximum below the minimum lowers the minimum. BarOrderNameW := iOrderNameW with its "#" escapes
// undone. Always True.
bool ParseRibPropList(TRibProp &iRP, const QString &iOrderNameW, const QString &iPropsW);

// ---- The ribbon's layout ----

// One line of a layout: its number of sub-lines and the first sub-line in use.
struct TLineDesc {
    Integer SubCount = 0;
    Integer Top = 0;
};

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

// Pixels between two lines.
inline constexpr Integer LineGap = 4;
// The margins of a list that has no ribbon.
inline constexpr TRect DefRibMargs{2, 1, 2, 5};
// The height of a group's caption band, which the ribbon works out once.
extern Integer GroupCapHeight;
// The tool font, which the host fills; each layout gives it to the ribbon.
extern TFontRec ToolFontRec;
// Held while the selection changes in bulk, so that the host hears of it once.
extern bool SelProcLock;
// The icon of the button for the tools that did not fit; the host fills it (none by default).
extern HICON NotHitIcon;
extern Integer NotHitIconWidth;
extern Integer NotHitIconHeight;

// Messages that the layout posts to its ribbon about the button for the tools that did not fit: open
// its list, and rebuild the ribbon, then open the list. WParam is the list's Id, never its address.
inline constexpr UINT WM_NotHitRefreshAndDrop = WM_USER + 11;
inline constexpr UINT WM_NotHitDropDirectly = WM_USER + 17;
inline constexpr Integer NotHitButWidth = 11;
// The button style of the not-fitting-tools button: the list button.
inline constexpr Byte NotHitButKind = 4;

// The ribbon's fields that steer the layout of its tools. The ribbon owns them and keeps Width and
// Height equal to its own size; the bar's ribbon properties fill the limits.
struct TRibLayout {
    TRibLayout() = default;
    TRibLayout(const TRibLayout &) = delete;
    TRibLayout &operator=(const TRibLayout &) = delete;
    ~TRibLayout() { FreeBackBmp(); }

    Integer Width = 0;
    Integer Height = 0;
    TRect RibMargs = DefRibMargs;
    bool Self_IsOneLine_ShrinkPanel = false;
    bool Self_IsOneLine_ExpandPanel = false;
    Integer Self_RibSubLineMinCount = 3;
    Integer Self_RibSubLineMaxCount = 8;
    Integer Self_RibLineMinCount = 1;
    Integer Self_RibLineMaxCount = 2;
    Integer Self_NotHitButDX = 0; // gap of the not-fitting-tools button from the right edge
    Integer FOneSubLineHeight = 22;
    // The painted background, owned; freed when the lines change and built again on the next paint.
    TBitmap *FBackBmp = nullptr;
    TOnGetRibbonWidth OnGetMaxWidth;
    TAfterReshowToolsProc AfterReshowTools;

    void FreeBackBmp();
};

// ---- What the tools ask of their surroundings ----

// The ribbon that shows a list, the list's bar and the bars host around it belong to the host
// application; the tools reach them only through this interface, which the bars host supplies. A list
// without one (Host nil) stands alone: no variables are replaced and nothing is read, written or
// shown through a host. The ribbon calls are made only for a list that has a ribbon (FRibBack).
class TToolsHost {
public:
    virtual ~TToolsHost() = default;

    // The ribbon.
    Integer RibOneSubLineHeight(TRibBack *iRib) { return RibLayout(iRib) ? RibLayout(iRib)->FOneSubLineHeight : 0; }
    Integer RibSubLineMinCount(TRibBack *iRib) { return RibLayout(iRib) ? RibLayout(iRib)->Self_RibSubLineMinCount : 0; }
    Integer RibSubLineMaxCount(TRibBack *iRib) { return RibLayout(iRib) ? RibLayout(iRib)->Self_RibSubLineMaxCount : 0; }
    // Computes the group caption height once.
    virtual void CalcGroupCapHeight(TRibBack *) {}
    // The tool is being freed: the ribbon forgets it as the tool dragged over.
    virtual void ToolFreed(TRibBack *, TTool *) {}
    // The list is being freed: the layout and drop code forget it.
    virtual void ToolsFreed(TTools *) {}
    // The record the ribbon is resetting its properties into, else nil.
    virtual TRibProp *RibPropResetTarget(TRibBack *) { return nullptr; }
    // The ribbon's canvas, its handle created (nil when there is none), and the ribbon's font.
    virtual TCanvas *RibCanvas(TRibBack *) { return nullptr; }
    virtual TFont RibFont(TRibBack *) { return TFont(); }
    // The ribbon shows the list again; returns the list it shows then.
    virtual TTools *ReshowTools_AndMarkChanges(TTools *iTools, bool /*iIsManyLevels*/) { return iTools; }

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
    virtual void OnSetDefaultIconToButton(TTool *, HICON &iIcon, Integer &iWidth, Integer &iHeight)
    {
        iIcon = 0;
        iWidth = iHeight = 0;
    }
    virtual void FillSmallButtonsBySpecId(TTool *, int16_t) {}
    // The host command of that number is a check box.
    virtual bool IsCheckBox_BySpecId(int16_t) { return false; }
    virtual bool IsCanReadPropsFromThisRibFile(TBar *) { return true; }
    virtual void InsertStringToRibProps(TBar *, const QString &) {}
    // The host shows the tools that did not fit (a host of the kind rptNotHitDropped).
    virtual bool IsNotHitDroppedHost(TBar *) { return false; }
    virtual void ProgressStart(Integer) {}
    // False stops the process.
    virtual bool ProgressPercent(Integer) { return true; }
    virtual void ProgressFinish() {}
    // Names the file of the bar for a text being inserted; False refuses the insertion.
    virtual bool CheckForDuplicateBarAndSave(TBar *, QString &FileName) = 0;
    // The topmost bars host's ribbon remembers the file written last and the bar it belongs to.
    virtual void RememberDirectlyFileName(TBar *, const QString &) {}
    virtual QString GetBarFileNameW() { return {}; }

    // ---- The layout ----
    // The ribbon's layout fields, nil when it has none; its window, nil when it has none.
    virtual TRibLayout *RibLayout(TRibBack *) { return nullptr; }
    virtual QWidget *RibWidget(TRibBack *) { return nullptr; }
    // The ribbon's width when it has no OnGetMaxWidth: the host's tabs frame, else the work area of
    // the monitor that shows the ribbon's window (0 without one).
    virtual Integer RibDefaultWidth(TRibBack *iRib);
    virtual void SetRibFont(TRibBack *, const TFont &) {}
    // Frees every child control of the ribbon, the last first: hidden now, deleted from the event loop,
    // since the layout may run inside a handler of one of them.
    virtual void FreeChildControls(TRibBack *iRib);
    virtual void KillRenameMemo_AndDelMouseInControl(TRibBack *) {}
    // Moves the drag-over highlight to a tool (nil: none).
    virtual void ToolOverDragging(TRibBack *, TTool *) {}
    // The ribbon's window takes the shape of its new size.
    virtual void RenewRibShape(TRibBack *) {}
    virtual bool IsBarActive(TBar *) { return false; }
    // The height of the bar's bottom border under the lines.
    virtual Integer GetBrdBottomHeight(TBar *) = 0;
    virtual TRibPanelType RibPanelType() { return rptStandard; }
    // The width that a one-line ribbon shrinks or widens its tools to.
    virtual Integer GetToolsFitLimitWidth() = 0;
    // The ribbon takes its new size (wd 0: its width stays).
    virtual void SetRibBackSize(Integer /*wd*/, Integer /*h*/) {}
    virtual void OnChangeToolsSelection(TBar *, bool /*iIsDestroyingBar*/) {}
    // The UniqIds of the selected tools, and selecting them again.
    virtual void SaveSelectedTo(TTools *, TStringArray &) {}
    virtual void RestoreSaveSelected(TTools *, bool /*iIsLockProcSel*/, const TStringArray &) {}
    // Makes the controls of a visible tool on the ribbon; iIsSelectedLook: it stays selected.
    virtual void BuildToolControls(TTool *, bool /*iIsSelectedLook*/) {}
    // Selects a tool (makes its resize frames) or deselects it; iIsLockProcSel keeps the host from
    // hearing of it.
    virtual void CreateResizer_MouseInControlDirectly(TTool *, bool /*iIsLockProcSel*/, bool /*iIsSelect*/) {}
    virtual void FreeForms_BeforeShowList() {}
    virtual void SetFocusToRibBack() {}
    // Makes the button for the tools that did not fit, a child of the ribbon's window; the layout
    // places it. nullptr: the list makes a list button of the ribbon's style itself.
    virtual TZorBut *CreateNotHitBut(TRibBack *, TTools *) { return nullptr; }
    // Fills the popup's list with the tools of iTools that did not fit, as the ribbon opens it.
    virtual void FillNotHitList(TZorPopup *, TTools *) {}
};

// ---- Unit switches ----

// The host's ribbon designer edits the ribbon: changes go into the parent bar instead of files.
extern bool RibbonDesignerMode;
// A button made for a dropped file always keeps its icon images.
extern bool IsSaveIconsOfNewButtons;
// Assign copies the current icon handle; else the copy starts without one.
extern bool IsCopyIconOnAssign;

// The least width of a tool of each kind read from text.
Integer MinToolWidth(TToolType iToolType);

// The largest icon of a bar that sets none.
inline constexpr Integer DefMaxIconSize = 64;

// What a tool text may set or build, whoever wrote it: its drop-down lists nest at most MaxToolLevel deep
// (level 0 is the bar's own list), it holds at most MaxToolsInText tools, and its ribbon properties ask for at
// most MaxRibLines lines and icons of at most MaxRibIconSize pixels. Sub-lines run 0 .. 7 anyway.
inline constexpr Integer MaxToolLevel = 32;
inline constexpr Integer MaxToolsInText = 10000;
inline constexpr Integer MaxRibLines = 16;
inline constexpr Integer MaxRibIconSize = 256;

// ---- Tools ----

class TTool : public TFCollectionItem {
public:
    explicit TTool(TFCollection *Collection);
    ~TTool() override;
    void Assign(const TPersistent *Source) override;

    TToolData D;
    TIconInstances IcoMems;
    // Size of the image that IcoHandleCur was made from; 0 when it came straight from its file.
    Integer HotData_SrcIconWidth = 0;
    Integer HotData_SrcIconHeight = 0;
    bool IsNeedRereadItems = false;
    // Owned, made while the tool is selected: the tool frees them (later: they may be running a handler of
    // theirs). Guarded, as they also go with their parent window.
    QPointer<TZorResizer> Resizer;
    QPointer<TZorResizer> Resizer2;
    uint16_t Corresponding_ListInd = 0;
    uint16_t Corresponding_ItemInd = 0;

    TTools *Tools() const;
    TBar *GetBar() const;
    TToolsHost *Host() const;
    bool IsReadOnly() const;

    // Index of the last tool of the range that starts here: the tool itself, or for a group its group
    // end, the tool before the next group, or the last tool. _DecIndex: one less at a group end.
    Integer GetToolDiapasonEnd() const;
    Integer GetToolDiapasonEnd_DecIndex() const;
    // For a group continued from a parent bar, the first same-id group that does not continue.
    TTool *GetFirstSrcTool();
    QString GetHintW(bool iIsCmdPrefer) const;

    bool ReloadItems();
    void ReloadToolItemsFromParent();
    // Reads the drop-down list again when it is marked for that.
    void CheckRereadItems();
    bool ReSaveTool(const QString &iDirectlyFileName);
    void CheckDuplicate_ChangeTool_ToParent_ForDesigner();
    void CheckDuplicate_InsertTool_ToParent_ForDesigner(Integer iAddCount);

    // Icon images. Replaces the images by those of the two icons (0: none), small first.
    void SetIconImages(HICON iSmall, HICON iLarge);
    // Makes IcoHandleCur from the image nearest the wanted size (or destroys it when no icon is shown).
    void MakeCurIconFromImages();
    // Loads IcoHandleCur at a size (0 or less: the smaller wanted side) when there is none.
    void LoadCurIcon(Integer iSize, HICON iGivenIcon);
    // Reads the images again from the icon file (when one is set) and makes the current icon.
    void RereadIconFromFile(HICON iGivenSmall, HICON iGivenLarge);
    void DestroyCurIcon();

    // The caption shown with iToolSubLines sub-lines in a line of iLineSubLines (0 or less: work
    // them out).
    QString GetCaptionForSubLines(Integer iToolSubLines, Integer iLineSubLines) const;
    // The tool's own sub-line count for the caption rule; iLowerBound tells that it bounds only.
    Integer GetCaptionSubLineCount(bool &iLowerBound) const;

    // ---- Width ----
    // The ribbon's canvas with the caption font set; nil when the list has no ribbon.
    TCanvas *GetCanvas_ForCaption() const;
    // Font becomes the ribbon's font with the caption's style, name, size and colour; True when the
    // tool has a colour of its own.
    bool AssignCaptionFont(TFont &Font) const;
    // The caption's measures in the caption font; 0 without a ribbon.
    Integer GetCaptionTextWidth(const QString &Text) const;
    Integer GetCaptionTextHeight(const QString &Text) const;
    // Sets Width of an auto-width tool by kind. (iTop, iBot): the sub-lines of the tool's line, filled
    // from the stored sub-lines on first need (iTop below 0).
    void CalcToolWidth(Integer &iTop, Integer &iBot);
    // The width a button needs; with iIsFixedWidth, or for a button with a stored width, icon and drop
    // zone are fitted into Width instead. Sets the icon size and the drop zone in effect.
    Integer CalcButtonWidth(Integer &iTop, Integer &iBot, bool iIsFixedWidth);
    void CalcSeparatorWidth();
    // The tool is a host command that shows as a check box.
    bool IsCheckBox_SlowCheck() const;

    // ---- Layout ----
    // The x on the one-line layout, in the ribbon also for a group member.
    Integer GetLeftOnOneLine() const;
    TRect GetRibMargs() const;
    // A tool is selected while it has its resize frame.
    bool IsSelect() const { return Resizer != nullptr; }
    void SkipSelect(bool iIsLockProcSel);
    // The tool's control has its drop list open.
    bool IsDroppedDown() const;
    // A button with drop-down items whose control is a list button.
    bool IsCanDropPanel() const;
    // The pointer is over the drop part (the triangle) of the tool's list button.
    bool IsMouseOverDropDown() const;

private:
    void LoadIconHandle(Integer iSize, HICON iGivenIcon, HICON &Icon, Integer &W, Integer &H);
    void FreeListItems();
};

class TTools : public TFCollection {
public:
    TTools(TFCollectionItemClass ItemClass, Integer iLevel, TRibBack *iRibBack, TBar *iBar,
           const QByteArray &iParentToolUniqId, TToolsHost *iHost = nullptr);
    ~TTools() override;
    void Assign(const TPersistent *Source) override;

    struct TToolsData {
        bool FIsLoaded = false;
        QByteArray FScanText;
        Integer FScanPos = 1; // 1-based
    };

    QList<Integer> LineHeights;
    Integer CurAddedSubLine = 0;
    TTool *LastAddTool = nullptr;
    QList<TTools *> ToolsForItems; // while reading: the list of each deeper level that is open
    bool IsOneSubLineRibbon = false;
    bool IsDropNotHitDirectlyNow = false;
    TRibBack *FRibBack = nullptr;
    TBar *Bar = nullptr;
    bool IsKeepIconsInTools = false;
    TToolsData FData;
    QByteArray AfterTool_UniqId; // list of tools that did not fit: the tool they start after
    Integer Level = 0;
    QByteArray ParentToolUniqId; // drop-down list: the owning button's id
    bool IsIn_ShowNewTools = false;
    QByteArray HiddenTool_UniqId;
    bool IsPassTools_Between_FirstGrp_AndTool_WhenThisNotHitTools = false;
    Integer MinFormWidth = 0;
    QPointer<TZorBut> NotHitBut; // a child of the ribbon
    Integer OneSubLineHeight = 0;
    bool IsOnlyCheckToolExists = false; // reading stops after the first tool
    bool IsNeedRefresh_NotHitBut = false;
    TToolsHost *Host = nullptr;

    TTool *GetItem(Integer i) const;
    TTool *Items(Integer i) const { return GetItem(i); }

    TTool *AddTool(TToolType iToolType, const QByteArray &iUniqId, Integer iInsertInd, Integer iSubLineTop,
                   Integer iSubLineHeight);
    TTool *AddNewTool(TToolType iToolType, Integer iInsertInd, Integer iSubLineTop, Integer iSubLineHeight);
    // A new list for iTool's drop-down items in this list's surroundings.
    TTools *NewItemsList(const QByteArray &iParentToolUniqId, Integer iLevel) const;

    TTool *ToolByUniqIdStr(const QByteArray &iUniqId) const;
    TTool *ToolByUniqIdStr_Recursive(const QByteArray &iUniqId) const;
    bool IsFindToolOrItem(const QByteArray &iUniqId) const;
    TTool *FindToolByPtr(const TTool *iTool) const;

    void ClearTools_WithKeepIconsInControls();
    void CheckLoadItems();
    void SkipLoadedItems() { FData.FIsLoaded = false; }
    bool IsNotHitTools() const { return !AfterTool_UniqId.isEmpty() && ParentToolUniqId.isEmpty(); }

    bool DoSaveToolToFile(TTool *iTool, Integer iNewCount, const QString &iDirectlyFileName);
    bool NewTool_Save_Show_MayDelete(TTool *iTool, TTool *iTool2, const QString &iDirectlyFileName);

    // ---- Text form ----
    bool DoLoadTools(TToolTextFormat iFormat, bool iIsSkipGroups, Integer iStartInd, Integer iSubLineTop,
                     Integer iSubLineHeight, Integer dySubTop, bool iIsSaveToFile, bool iIsCalcUniqId,
                     const TCheckFileEOFFunc &iCheckEOFFunc, const TReadNextLineFromFileProc &iReadLineProc,
                     const QString &iDirectlyFileName, TStringArray *pSaveAddedTools, TTool *iToTool,
                     bool iIsDirectlySimpleFind, bool iIsLoadOnlyRibProps);
    bool InsertToolsFromText(const QByteArray &iText, TToolTextFormat iFormat, bool iIsSkipGroups,
                             Integer iStartInd, Integer iSubLineTop, Integer iSubLineHeight, bool iIsReshowTools,
                             TTools *&iTools, TStringArray *pSaveAddedTools);
    bool CheckCanInsertDroppedW(const QByteArray &sA, const QString &iFileNameW, Integer iInsInd) const;
    QByteArray GetToolsString_ForSave(Integer iInd1, Integer iInd2, Integer iItemLevel);

    // The list's own text as a line source.
    bool IsScanTextEnd() const;
    void ReadScanTextLine(QByteArray &S);

    // Reads the block whose head is iFirstLine and leaves the next unread head (or nothing) there.
    // False when the block could not be placed; iIsEnded tells that it lay outside iToLevel, which
    // ends the reading.
    bool DoLoadTool(QByteArray &iFirstLine, Integer iInsInd, Integer iTrimSubLineTop, Integer iTrimSubLineHeight,
                    Integer dySubTop, bool iIsCalcUniqId, const TCheckFileEOFFunc &iCheckEOFFunc,
                    const TReadNextLineFromFileProc &iReadLineProc, Integer iToLevel, Integer iLevelDelta,
                    bool &iIsEnded);
    // Fits a tool into the sub-lines iTop .. iTop + iHeight - 1 (iHeight 0 or less: no bottom).
    void FitToolToSubLines(TTool *iTool, Integer iTop, Integer iHeight) const;

    // ---- Outside button-bar formats ----
    // One entry of a button bar's clipboard text (head "TOTALCMD#BAR#DATA" in iFirstLine) or of a
    // button-bar file ("BUTTONn=icon" in iFirstLine) becomes a new tool at iInsInd (negative: appended),
    // fitted into the sub-lines (iSubLineTop, iSubLineHeight). iFirstLine then holds the first line after
    // the entry, empty when none is left. False when the entry could not be read; nothing is added then.
    // The reading loop copies each tool added so into the parent bar.
    bool DoLoadTool_OfTotalClipboard(QByteArray &iFirstLine, Integer iInsInd, Integer iSubLineTop,
                                     Integer iSubLineHeight, const TCheckFileEOFFunc &iCheckEOFFunc,
                                     const TReadNextLineFromFileProc &iReadLineProc);
    bool DoLoadTool_OfTotalBarFile(QByteArray &iFirstLine, Integer iInsInd, Integer iSubLineTop,
                                   Integer iSubLineHeight, const TCheckFileEOFFunc &iCheckEOFFunc,
                                   const TReadNextLineFromFileProc &iReadLineProc);

    // ---- Layout ----
    // Never used again by another list, so a posted message names the list by it.
    const quint64 Id;
    // The state of one one-line pass, and of a shrink or widen pass.
    struct TOneLinePass {
        QList<Integer> SubLineColumns; // for each sub-line the next free x
        Integer OneLineStartX = 0;     // where a tool that starts a new column is put
        TTool *OpenGroup = nullptr;
        Integer OpenGroupInd = -1;
        Integer CaptionSlack = 0; // what group captions added beyond the groups' content
        Integer StackCarry = 0;   // next free sub-line below tools that were moved to the top
    };
    TOneLinePass Pass;

    // The ribbon's layout fields: nil without a ribbon; RibFields gives the defaults then.
    TRibLayout *Rib() const;
    const TRibLayout &RibFields() const;
    TRect GetRibMargs() const;

    // The full re-show: lays the tools out and rebuilds the ribbon's controls. False only when a call
    // out (a reload) destroyed this list; nothing of it is touched then.
    bool ShowNewTools(bool iIsKeepSelection, bool iIsReload);
    // The layout; iIsExistNotHit tells that tools were left out for lack of room.
    void SetToolsPlaces(bool &iIsExistNotHit);
    void CalcPlacesForOneLineRibbon(bool iIsOneLine_ShrinkPanel, bool iIsExpandToFullWidth);
    void SetGroupPointers();
    void CalcToolPlaceForOneLineRibbon(TTool *iToolThis);
    void CalcGroupWidth(TTool *iGroup, bool iIsWithCaption);
    void ShrinkToolsToWidth(Integer iNowWidth, Integer iLimitWidth);
    void ExpandToolsToWidth(Integer iNowWidth, Integer iLimitWidth);
    // Wrapping onto lines; returns the number of lines used.
    Integer CalcAndSetLineInds_AndX_CreateSecondGroupBox(bool &iIsExistNotHit);
    void CalcAndSetToolsHeight_Y_AndLineHeights(Integer iLineCount);
    void CalcInGroupDYs(Integer iFromInd, Integer iLineInd, Integer iLineHeight, Integer &qnSubLines_InGrp,
                        Integer &iSubLineGrpTop, Integer &dyInGrp) const;

    // Sub-line ranges. Line -1 is the unplaced tools, during a layout all of them. _Start: the same on
    // the stored sub-lines.
    void GetLineMinMaxSubLines(Integer iLineInd, Integer &iTop, Integer &iBot) const;
    void GetLineMinMaxSubLines_Start(Integer iLineInd, Integer &iTop, Integer &iBot) const;
    // The range of the tools iFromInd .. iToInd (iToInd below 0: to the next group or group end) on a
    // line; iAdd more for group members; iQnSubLines above 0 caps it.
    void GetGroupMaxMinSublines(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd,
                                Integer &iSubLineTop, Integer &iSubLineBot, Integer iQnSubLines) const;
    void GetGroupMaxMinSublines_Start(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd,
                                      Integer &iSubLineTop, Integer &iSubLineBot, Integer iQnSubLines) const;
    Integer GetAllSublineCount(Integer iFromI) const;

    Integer GetAllLinesHeight() const;
    Integer CalcToolsWidth() const;
    // A ribbon x on line iLineInd as an x of the one-line layout.
    Integer X_To_OneLineX(Integer x, Integer iLineInd) const;
    bool IsTool_AllHeight(Integer iToolInd) const;
    void CreateToolControls(bool iIsKeepSelection);
    void ApplyRibbonSize(bool iIsActive, Integer iHeight);

    // The ribbon's handling of the messages about the not-fitting-tools button; iCurTools is the list
    // that the ribbon shows. False for any other message.
    static bool DoNotHitMessage(TTools *iCurTools, UINT iMsg, WPARAM iToolsId);

    // ---- Selection ----
    Integer GetSelectedToolsCount() const;
    bool IsExistsSelectedTools() const;
    // Deselects every tool; True when one was selected.
    bool CheckSkipRibbonToolsSelection(bool iIsLockProcSel);
    // The resize frames go over their controls again.
    void RefreshSelection();
    // The not-fitting-tools button or a tool that drops a panel has its list open.
    bool IsExistChildDrop() const;
    // Closes the open lists of the not-fitting-tools button and, with iIsControlsExists, of the tools that
    // drop a panel, except the one of iExcludeControl; True when a list was closed.
    bool CloseDroppedDownTools(const QWidget *iExcludeControl, bool iIsControlsExists);
    void FreeIcons();
    void ClearRibBackPointers_Recursive();
    bool IsReadOnly() const;

    // Index of the last tool of the range that starts at iInd (see TTool::GetToolDiapasonEnd).
    Integer DiapasonEnd(Integer iInd) const;

private:
    bool ReshowOnRibbon(bool iIsKeepSelection);
    void SubLineRange(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd, Integer &iTop,
                      Integer &iBot, Integer iQn, bool iIsStart) const;
    // Raises a line's range to the ribbon's least sub-lines and cuts it to the most.
    void LimitLineRange(Integer &iTop, Integer &iBot) const;
    void StartPassRange();
    void NoteFitted(Integer iInd);
    // The sub-line span of one tool for a range, false when it does not count.
    bool ToolSubLineSpan(const TTool *T, Integer iLineInd, Integer iAdd, Integer iQn, bool iIsStart, Integer &iTop,
                         Integer &iLast) const;
    void FitToolSubLines(TTool *T);
    Integer FitLineSubLines(Integer &iTop, Integer iBot) const;
    void CalcGroupWidthAt(Integer iGroupInd, bool iIsWithCaption);
    void ResetSubLineColumns(Integer iStartX);
    // A placement pass over the one-line layout, scaling auto widths by iLimitWidth / iNowWidth when
    // iIsScale; returns the right end reached.
    Integer PlaceOnOneLine(bool iIsScale, Integer iNowWidth, Integer iLimitWidth);
    // Undoes the last pass (it gained nothing), then fits icons and drop zones into the widths found.
    void FinishFitToWidth(bool iIsUndoLastPass);
    void CreateNotHitBut();
    // The not-fitting-tools button's list: opened by the user, the ribbon rebuilds and opens it later
    // (a posted message); opened by the ribbon, the host fills it.
    void OnNotHitButShowList(TZorPopup *Sender);

    // The range of line -1 during a one-line pass, kept as the tools are fitted instead of scanned:
    // the fitted tools up to FittedTo, and the others as they were when the pass began.
    struct TPassRange {
        bool Active = false;
        Integer FittedTo = -1;
        Integer FittedTop = 0;
        Integer FittedLast = 0;
        QList<Integer> RestTop; // from each index to the end
        QList<Integer> RestLast;
    };
    TPassRange FPassRange;
    // Lives as long as the list; a call out watches it to learn whether the list was destroyed.
    std::shared_ptr<char> FLifeToken = std::make_shared<char>();

    // The tool that AddTool added last, its index and the group open after it (-1: none), so that the next
    // tool added right behind it needs no walk back through the list (reading stays linear).
    const TTool *FAddedTool = nullptr;
    Integer FAddedIndex = -1;
    Integer FAddedOpenGroup = -1;
    // The index of the group open before iIndex (-1: none), walking back; for a new tool, from the tool
    // added last when it lies right before.
    Integer OpenGroupBefore(Integer iIndex) const;
    Integer GroupIndexForNewTool(Integer iIndex) const;
    // A tool added from an outside entry is fitted and gets its icon images from its file.
    void FinishOutsideEntry(TTool *iTool, Integer iSubLineTop, Integer iSubLineHeight);
    // A ribbon-property line; True when it was taken.
    bool ReadRibPropLine(const QByteArray &Line);
};

// The text of one tool at level iLevel (negative: its list's) and its drop-down items.
void GetToolString_ForSave(TTool *iTool, Integer iLevel, QByteArray &iText);

// The line starts an entry of an outside button-bar format (always False for the own format).
bool IsOutsideEntryHead(TToolTextFormat iFormat, const QByteArray &iLine);

// A head line "Tool=level,type,id": False for an invalid one.
bool ParseToolHead(const QByteArray &iLine, Integer &iLevel, TToolType &iType, QByteArray &iId);
// The smallest SubLineTop of the text's outer blocks (0 with none).
Integer GetMinOuterSubLineTop(const QByteArray &iText);
