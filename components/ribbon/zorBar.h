#pragma once
// The tools of a ribbon bar: a button, a vertical separator, the start or the end of a group, each
// kept in a plain record, and the ordered, nestable lists of them (a button's drop-down list is a
// further list one level deeper). Also the tools' own text form and the ribbon that shows them. What they ask of
// the host is in zorToolsHost.h, the unit's global records in zorRibbonState.h. User-interface thread only.
#include "Classes.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinMessages.h"
#include "WinOle.h"
#include "WinTypes.h"
#include "ZorSep.h"
#include "zorButStyles.h"
#include "zorClasses_Lists.h"
#include "zorControlsLib.h"
#include "zorFileDrop.h"
#include "zorUni_Lib_Images.h"
#include "zorUni_Lib_Program.h"
#include "zorUni_Lib_Strings.h"
#include "zorResizer.h"
#include "zorRibbonPalette.h"
#include "zorUtilsLib_Bitmaps.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QPainter;
class TZorPopup;
class QWidget;
class TDragDropInfo;
class TFileDropSource;
class TFileDropTarget;
class TTimerClock;
class TTimerThread;
class TWindowTimers;
class TZorBut;
class TZorGroupBox;
class TRibBack;
class TBar;
class TTool;
class TTools;
class TToolsHost;

// ---- Call-outs ----

// A host operation as the handler of a CallOut (zorControlsLib.h): a step that makes the call.
using TCallOutStep = std::function<void()>;

// A step handed to a call-out without being copied (a step made into a TCallOutStep is copied twice over, on
// the heap when it holds more than a pointer): it refers to the caller's callable, which outlives the call as a
// temporary or a local of the caller does. Never one kept in an object a host may free.
class TStepRef {
public:
    template <class S, class = std::enable_if_t<!std::is_same_v<std::decay_t<S>, TStepRef>>>
    TStepRef(const S &Step) : FStep(&Step), FRun([](const void *P) { (*static_cast<const S *>(P))(); })
    {
        if constexpr (std::is_constructible_v<bool, const S &>)
            if (!Step)
                FStep = nullptr;
    }
    explicit operator bool() const { return FStep != nullptr; }
    void operator()() const { FRun(FStep); }

private:
    const void *FStep;
    void (*FRun)(const void *);
};
// Like a TCallOutStep, a host's operation: reported when reached where no host's handler may run, never waiting.
template <>
struct THandlerKind<TStepRef> {
    static constexpr bool IsHost = true, CanWait = false;
};

// CallOut for a part that is no QObject (a list of tools, a bars host): its life token tells whether it still
// lives after the handler ran. Such call-outs need their answers: one reached inside Qt's delivery of an enter, a
// leave, a resize or a right press (TStepsInEvent) is reported as the caller's fault, and runs.
template <class F, class... A>
bool CallOut(const std::weak_ptr<char> &Life, const F &Handler, A &&...Args)
{
    if (Handler) {
        if (TStepsInEvent::Active())
            ReportCallOutInEvent();
        const F handler = Handler;
        handler(std::forward<A>(Args)...);
    }
    return !Life.expired();
}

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
    // Two values, one at a time. From the wrapping onto lines on: the x on the one-line layout (for a group member
    // relative to its group, as Left); a tool outside groups after a group that continues on the next line moves
    // left in it, as in Left, by the room the group's two boxes saved. During a shrink or widen pass of a one-line
    // ribbon: Left before the pass, which the pass's undo puts back when it gained nothing.
    Integer LeftOnOneLine = 0;
    Integer WidthOnOneLine = 0;
    Integer ToolTop = 0;
    Integer Width = 0; // stored when fixed
    Integer Height = 0;
    bool IsAutoWidth = false; // False when a width was stored
    // Two values, one at a time. From the wrapping onto lines on, for a group that continues on the next line: the
    // width of its second box (0: none). During a shrink or widen pass of a one-line ribbon, for an auto-width tool
    // the pass scales: Width before the pass, which the pass's undo puts back when it gained nothing (0: not scaled);
    // the passes end with it 0 for every tool.
    Integer Width2 = 0;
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
    QString CaptionFontName;     // empty: the ribbon's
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

// Pixels between two lines.
inline constexpr Integer LineGap = 4;
// The margins of a list that has no ribbon.
inline constexpr TRect DefRibMargs{2, 1, 2, 5};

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
    Integer Self_MaxIconSize = 64;
    Integer Self_NotHitButDX = 0; // gap of the not-fitting-tools button from the right edge
    Integer FOneSubLineHeight = 22;
    // Height of the upper glass part of a line band; below 0: a fifth of the line.
    Integer BackGlassHeight = -1;
    // The painted background, owned; freed when the lines change and built again on the next paint.
    TBitmap *FBackBmp = nullptr;
    TOnGetRibbonWidth OnGetMaxWidth;
    TAfterReshowToolsProc AfterReshowTools;

    void FreeBackBmp();
};

// Every child control of W goes, the last first: hidden now, deleted from the event loop, since the
// layout may run inside a handler of one of them.
void FreeChildControlsOf(QWidget *W);

// The least width of a tool of each kind read from text.
Integer MinToolWidth(TToolType iToolType);

// The largest icon of a bar that sets none.
inline constexpr Integer DefMaxIconSize = 64;
// The sizes of a tool's small and large icon.
inline constexpr Integer SmallIconSize = 16;
inline constexpr Integer LargeIconSize = 32;

// What a tool text may set or build, whoever wrote it: its drop-down lists nest at most MaxToolLevel deep
// (level 0 is the bar's own list), it holds at most MaxToolsInText tools, a fixed width is at most
// MaxToolWidth pixels (wider than any screen, and small enough that the widths of a whole bar add up in 32
// bits), and its ribbon properties ask for at most MaxRibLines lines and icons of at most MaxRibIconSize
// pixels. Sub-lines run 0 .. 7 anyway.
inline constexpr Integer MaxToolLevel = 32;
inline constexpr Integer MaxToolsInText = 10000;
inline constexpr Integer MaxToolWidth = 16384;
inline constexpr Integer MaxRibLines = 16;
inline constexpr Integer MaxRibIconSize = 256;

// ---- Selecting and resizing tools with the mouse ----

// What a press means beyond its button.
struct TToolGestures {
    bool IsBothOrMiddle = false; // left and right together, or the middle button
    bool IsSelect = false;       // Ctrl; Shift while some tool is selected; or both-or-middle
    bool IsRightOnly = false;
    bool IsLeftDouble = false;
};
TToolGestures DecodeToolGestures(TMouseButton iButton, TShiftState iShift, bool iIsAnySelected);

// How far a tool's resize frame reaches beyond the tool's control on each side.
TRect RealSizeDeltas(TToolType iToolType);

// A tool being resized, as the snapping to sub-lines sees it.
struct TSubLineSnap {
    Integer ToolTop = 0; // the tool's place
    Integer Height = 0;
    Integer SubLineTop = 0;
    Integer SubLineCount = 0;  // the tool's own; 0 or less: down to the bottom of its line
    Integer ShownSubLines = 1; // the sub-lines it covers now
    Integer MaxSubLines = 0;   // the most a tool of its kind may use on the ribbon
    Integer MinWidth = 0;
};
struct TSnappedSize {
    Integer SubLineTop = 0;
    Integer SubLineCount = 0;
    Integer Width = 0;
};

// Keeps sub-lines within iMax: a negative top or count, a top at or beyond iMax, or a top and count beyond it
// are put right (0) and give False.
bool ValidateSubLines(Integer &iTop, Integer &iCount, Integer iMax);
// Snaps the tool's new place R (from the resize frame) to whole sub-lines and checks the width: False refuses
// the resize (R's width may have been raised to the minimum then). iSize gets what an accepted resize gives.
bool SnapToSubLines(const TSubLineSnap &iTool, TRect &R, TSnappedSize &iSize);

// The directions a resize frame's cursor shows.
void ResizeCursorDirections(Qt::CursorShape iCursor, bool &iIsHor, bool &iIsVer);

// The ribbon's sub-line count after a height drag over iDistance pixels, from iStartSubLines: whole sub-lines
// of iSubLineHeight, halves to even, 1 .. 8.
Integer DraggedSubLineCount(Integer iDistance, Integer iSubLineHeight, Integer iStartSubLines);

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

    // A host operation (a call-out) about this tool: True while the tool and its list still live afterwards.
    bool CallHost(TStepRef Step);

    void ReloadToolItemsFromParent();
    // These call the host: they answer False also when it freed the tool on the way.
    bool ReloadItems();
    // Reads the drop-down list again when it is marked for that.
    bool CheckRereadItems();
    bool CheckDuplicate_ChangeTool_ToParent_ForDesigner();
    bool CheckDuplicate_InsertTool_ToParent_ForDesigner(Integer iAddCount);
    // The host writes the tool; True when it did.
    bool ReSaveTool(const QString &iDirectlyFileName);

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
    // ---- Selecting and resizing ----
    // Selects the tool (makes its resize frames) or deselects it (frees them), with the mouse-over look; a
    // group continued from a parent bar changes with its groups along the chain of bars hosts. iIsLockProcSel
    // keeps the host from hearing of it.
    void CreateResizer_MouseInControlDirectly(bool iIsLockProcSel, bool iIsSelect);
    // The resize frames over the first control and, when there is one, the second, in the palette's glass.
    void CreateResizer(const TRibbonPalette *iPPalette);
    // The frames go (later: they may be running a handler of theirs); the tool is no longer selected.
    void FreeResizers();
    // The tool as the snapping of its resize frame sees it, and the most sub-lines a tool of its place may use.
    TSubLineSnap GetSubLineSnap() const;
    Integer GetMaxSubLines() const;
    // The first frame's new place of the tool (BeforeResize): snapped to sub-lines for buttons and separators,
    // and what it gives recorded for the end of the drag.
    void SnapFrameResize(TRect &iR, bool &iIsDoResize);
    // The first frame's drag ended: an accepted new size is stored for the tool, or for every selected one when
    // the host says so, and the tools are shown again; otherwise only the frames are laid over them again.
    void ApplyFrameResize(TResizedType iResizedType);
    // A double click on a frame: iIsWidth makes the width automatic again, iIsSubLines the sub-line count.
    void ResetSizeByDoubleClick(bool iIsWidth, bool iIsSubLines);
    // A tool is selected while it has its resize frame.
    bool IsSelect() const { return Resizer != nullptr; }
    // False when the host freed the tool on the way.
    bool SkipSelect(bool iIsLockProcSel);
    // The tool's control has its drop list open.
    bool IsDroppedDown() const;
    // A button with drop-down items whose control is a list button.
    bool IsCanDropPanel() const;

    // ---- Controls ----
    // The ribbon that shows the tool; nil without one (or without a real one).
    TRibBack *RibBack() const;
    // Shows or removes the mouse-over look; iIsChangeForSrcGrp: also on the continued group up the chain.
    void MouseInControlDirectly(bool iIsInControl, bool iIsChangeForSrcGrp);
    void OnToolButtonClick(QObject *Sender);
    void ProcToolButtonClick(bool iIsImmediateRunCommand, bool &iIsCloseDropDown);
    void OnToolShowList(QObject *Sender);
    // Starts renaming a group in place over the caption of the box Sender (its second box or the first).
    void DoRenameGroupTool(QObject *Sender);
    // Writes the changed tool (or copies it up in designer mode) and shows its list again: the list shown, nil when
    // none was.
    TTools *SaveChangedTool_AndReshow();
    // The controls' mouse events; the second control is told by Sender.
    void OnToolMouseDown(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void OnToolMouseUp(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void OnToolMouseMove(QWidget *Sender, TShiftState Shift, Integer X, Integer Y);
    // The tool that an event of Sender (one of this tool's controls) is for: for a group box the member under
    // the point, with Sender and X, Y made the member's; nil when the ribbon does not show the list.
    TTool *ToolOfControlEvent(QWidget *&Sender, bool &IsFirstLine, Integer &X, Integer &Y);
    // The press and the release of the tool (X, Y in Sender, one of its controls).
    void ToolMouseDown(QWidget *Sender, TMouseButton Button, bool IsFirstLine, Integer X, Integer Y, TShiftState Shift);
    void ToolMouseUp(QWidget *Sender, TMouseButton Button, bool IsFirstLine, Integer X, Integer Y, TShiftState Shift);

    // ---- Coordinates (first control: the tool's place; second: the group's continuation) ----
    // The laid-out place, in ribbon client coordinates and on the screen.
    TPoint GetRibbonPoint_Virt(bool iIsForFirstControl) const;
    TRect GetRibbonRect_Virt(bool iIsForFirstControl) const;
    TPoint GetScreenPoint_Virt(bool iIsForFirstControl) const;
    TRect GetScreenRect_Virt(bool iIsForFirstControl) const;
    // The real controls.
    TPoint GetScreenPoint_Real(bool iIsForFirstControl) const;
    TPoint GetRibbonPoint_Real(bool iIsForFirstControl) const;
    TRect GetRibbonRect_Real(bool iIsForFirstControl) const;
    TPoint GetRibbonPoint_ByControl_Real(QObject *Sender, Integer dx, Integer dy) const;
    TPoint GetToolPoint_ByRibbonPoint_Real(Integer dx, Integer dy, bool iIsForFirstControl) const;
    bool IsExistToolControl2() const;
    // The part of the line's upper glass band over the control.
    Integer GetToolGlassHeight(bool iIsForFirstControl) const;
    // The pointer is over the drop part (the triangle) of the tool's list button.
    bool IsMouseOverDropDown() const;

private:
    // Changes the tool, or every selected visible tool when the host answers so, under the host's dialog lock
    // and with the bar's file named; iChange tells whether it changed one. Then the tools are shown again
    // (True), or, when the host refused, only the selection is refreshed (False).
    bool ChangeToolOrSelected(const std::function<bool(TTool *)> &iChange, bool iIsResize);
    // In designer mode the host marks the parent bar to be saved, which may free it or this tool: False when this tool
    // went; iInto (a list of the parent bar) becomes nil when it went.
    bool MarkParentBarToSave(TTools *iParent, TTools *&iInto);
    void LoadIconHandle(Integer iSize, HICON iGivenIcon, HICON &Icon, Integer &W, Integer &H);
    void FreeListItems();
};

// The largest image of a tool: one sub-line in a quick-access row, else eight.
Integer LimitImageSize(TToolsHost *Host, Integer OneSubLineHeight);

// What a list of tools is doing: the reading that adds its tools, a re-show in progress, and how the list of
// its not-fitting-tools button is to open. The list changes it; others read it through State() and change it
// only through the list's named operations.
struct TToolsState {
    Integer CurAddedSubLine = 0;
    TTool *LastAddTool = nullptr;
    QList<TTools *> ToolsForItems; // while reading: the list of each deeper level that is open
    bool IsIn_ShowNewTools = false;
    bool IsDropNotHitDirectlyNow = false; // the ribbon opens the not-fitting-tools list itself
    bool IsNeedRefresh_NotHitBut = false; // that list is laid out again before it opens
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
    bool IsOneSubLineRibbon = false;
    TRibBack *FRibBack = nullptr;
    TBar *Bar = nullptr;
    bool IsKeepIconsInTools = false;
    TToolsData FData;
    QByteArray AfterTool_UniqId; // list of tools that did not fit: the tool they start after
    Integer Level = 0;
    QByteArray ParentToolUniqId; // drop-down list: the owning button's id
    QByteArray HiddenTool_UniqId;
    bool IsPassTools_Between_FirstGrp_AndTool_WhenThisNotHitTools = false;
    Integer MinFormWidth = 0;
    QPointer<TZorBut> NotHitBut; // a child of the ribbon
    Integer OneSubLineHeight = 0;
    bool IsOnlyCheckToolExists = false; // reading stops after the first tool
    TToolsHost *Host = nullptr;

    TTool *GetItem(Integer i) const;
    TTool *Items(Integer i) const { return GetItem(i); }

    // ---- Run-time state ----
    const TToolsState &State() const { return FState; }
    // The tools that did not fit changed: the list of the not-fitting-tools button is laid out again before it
    // opens next.
    void SetNeedRefresh_NotHitBut(bool Value) { FState.IsNeedRefresh_NotHitBut = Value; }

    TTool *AddTool(TToolType iToolType, const QByteArray &iUniqId, Integer iInsertInd, Integer iSubLineTop,
                   Integer iSubLineHeight);
    TTool *AddNewTool(TToolType iToolType, Integer iInsertInd, Integer iSubLineTop, Integer iSubLineHeight);
    // A new list for iTool's drop-down items in this list's surroundings.
    TTools *NewItemsList(const QByteArray &iParentToolUniqId, Integer iLevel) const;

    TTool *ToolByUniqIdStr(const QByteArray &iUniqId) const;
    TTool *ToolByUniqIdStr_Recursive(const QByteArray &iUniqId) const;
    bool IsFindToolOrItem(const QByteArray &iUniqId) const;
    TTool *FindToolByPtr(const TTool *iTool) const;
    // iTool is still in this list as the tool of id iUniqId, after call-outs that may free tools (and put others at
    // their addresses).
    bool HoldsTool(const TTool *iTool, const QByteArray &iUniqId) const;
    // The bar of this list can take iCount more tools: what it holds at every level (in the first bar of the chain
    // when the list is shown by a host dropped from another) and iCount come to at most MaxToolsInText, as many as
    // a read of the bar gives back. A tool of the bar whose id iLeaving names (one that a move within the bar takes
    // out once its copy is in) counts once.
    bool BarHasRoomFor(Int64 iCount, QSet<QByteArray> iLeaving = {}) const;

    void ClearTools_WithKeepIconsInControls();
    // The host reads the list when it has not yet; False when it freed the list as it read it.
    bool CheckLoadItems();
    void SkipLoadedItems() { FData.FIsLoaded = false; }
    bool IsNotHitTools() const { return !AfterTool_UniqId.isEmpty() && ParentToolUniqId.isEmpty(); }

    // The host writes the new tool (and iTool2) to the bar file; a tool it refused is freed, unless the host freed
    // it (or this list) itself. True when it was written.
    bool DoSaveToolToFile(TTool *iTool, Integer iNewCount, const QString &iDirectlyFileName);
    bool NewTool_Save_Show_MayDelete(TTool *iTool, TTool *iTool2, const QString &iDirectlyFileName);
    // Counts the tools freed from this list: unchanged across a call-out, the call-out freed none of them.
    quint64 FreedToolCount() const { return FFreedTools; }

    // ---- Text form ----
    bool DoLoadTools(TToolTextFormat iFormat, bool iIsSkipGroups, Integer iStartInd, Integer iSubLineTop,
                     Integer iSubLineHeight, Integer dySubTop, bool iIsSaveToFile, bool iIsCalcUniqId,
                     const TCheckFileEOFFunc &iCheckEOFFunc, const TReadNextLineFromFileProc &iReadLineProc,
                     const QString &iDirectlyFileName, TStringArray *pSaveAddedTools, TTool *iToTool,
                     bool iIsDirectlySimpleFind, bool iIsLoadOnlyRibProps);
    // Inserts the tools of a text (a drop, a paste, an import) and writes them to the bar's file. A text with more
    // head lines than the bar has room for (BarHasRoomFor) is refused whole: nothing is inserted or written. With
    // iIsMoveWithinBar the tools of the bar that the text names leave it afterwards, and do not count twice.
    bool InsertToolsFromText(const QByteArray &iText, TToolTextFormat iFormat, bool iIsSkipGroups, Integer iStartInd,
                             Integer iSubLineTop, Integer iSubLineHeight, bool iIsReshowTools, TTools *&iTools,
                             TStringArray *pSaveAddedTools, bool iIsMoveWithinBar = false);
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
    bool DoLoadTool_OfTotalBarFile(QByteArray &iFirstLine, Integer iInsInd, Integer iSubLineTop, Integer iSubLineHeight,
                                   const TCheckFileEOFFunc &iCheckEOFFunc,
                                   const TReadNextLineFromFileProc &iReadLineProc);

    // ---- Selection by UniqId (what a tool drag carries and deletes) ----
    // The UniqIds of the selected tools in list order; with iIsIncludeInnerTools also the members of selected
    // groups, and with iIsTryUseSrcGroup as well a group continued from a parent bar stands for its source
    // group's whole range.
    void SaveSelectedTo(bool iIsIncludeInnerTools, TStringArray &iArr, bool iIsTryUseSrcGroup);
    // Selects every listed tool that is here.
    void RestoreSaveSelected(bool iIsLockProcSel, const TStringArray &iIds);
    // The host deletes the listed tools from the bar file, the last first, stopping at the first failure; the
    // list is cleared. False when a deletion failed or the list was destroyed meanwhile.
    bool DeleteSavedFrom(TStringArray &iSaveSelectedTools, const QString &iDirectlyFileName);

    // ---- A button for a dropped file ----
    // A new button at iInsInd in the sub-lines given that runs a dropped file or folder, with its icon, saved to
    // iDirectlyFileName (empty: the host names the bar's file). Nil when the bar is full, or when the host refuses
    // the file or the save.
    TTool *AddTool_Button_AndSaveW(Integer iInsInd, Integer iSubLineTop, Integer iSubLineHeight, bool iIsFile,
                                   const QString &iFullFilePathW, const QString &iHintW,
                                   const QByteArray &iIconFromPidl, bool iIsAutoSetCaptions,
                                   const QString &iDirectlyFileName);
    // Finds the icon of a new button (see the picture hook of zorBar_Drop.h); iIsIconConverted tells that it was
    // made from a picture, iSrcURL the address a fetched picture came from, iPictureFileName_FromInternet the
    // file the hook made for it (the caller deletes it). False when no icon was found.
    bool AutoLoadIconFileW(QWidget *iParentForm, TTool *iTool, bool iIsFile, const QString &iFullFilePathW,
                           const QByteArray &iIconFromPidl, bool &iIsIconConverted, QString &iSrcURL,
                           QString &iPictureFileName_FromInternet);
    // A picture file (jpg, bmp, png, gif, tif) as a large icon no larger than the ribbon's image limit and the
    // bar's largest icon; iHIconSmall becomes 0. True when the large icon was made.
    bool CheckGetPicture(const QString &iFullFileName, HICON &iHIconSmall, HICON &iHIconLarge,
                         QString &iIconFromFileName, Integer &iIconInFileIndex);
    // The largest image of a tool in this list's ribbon (LimitImageSize).
    Integer GetLimitImageSize() const;
    // The largest icon of a new button: the image limit, or the bar's largest icon (DefMaxIconSize unset) below it.
    Integer MaxIconSizeHere() const;

    // ---- Layout ----
    // Never used again by another list, so a posted message names the list by it.
    const quint64 Id;
    // Expires when the list is destroyed: a call out watches it.
    std::weak_ptr<char> LifeToken() const { return FLifeToken; }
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

    // A host operation (a call-out): True while this list, and the ribbon window it had, still live afterwards.
    bool CallHost(TStepRef Step);
    // The full re-show: lays the tools out and rebuilds the ribbon's controls. False when a call-out freed this
    // list or its ribbon's window; nothing of it is touched then.
    bool ShowNewTools(bool iIsKeepSelection, bool iIsReload);
    // The layout; iIsExistNotHit tells that tools were left out for lack of room. It and its passes that ask the
    // host answer False when the host freed the list.
    bool SetToolsPlaces(bool &iIsExistNotHit);
    bool CalcPlacesForOneLineRibbon(bool iIsOneLine_ShrinkPanel, bool iIsExpandToFullWidth);
    void SetGroupPointers();
    void CalcToolPlaceForOneLineRibbon(TTool *iToolThis);
    void CalcGroupWidth(TTool *iGroup, bool iIsWithCaption);
    void ShrinkToolsToWidth(Integer iNowWidth, Integer iLimitWidth);
    void ExpandToolsToWidth(Integer iNowWidth, Integer iLimitWidth);
    // Wrapping onto lines; returns the number of lines used.
    Integer CalcAndSetLineInds_AndX_CreateSecondGroupBox(bool &iIsExistNotHit);
    bool CalcAndSetToolsHeight_Y_AndLineHeights(Integer iLineCount);
    void CalcInGroupDYs(Integer iFromInd, Integer iLineInd, Integer iLineHeight, Integer &qnSubLines_InGrp,
                        Integer &iSubLineGrpTop, Integer &dyInGrp) const;

    // Sub-line ranges. Line -1 is the unplaced tools, during a layout all of them. _Start: the same on
    // the stored sub-lines.
    void GetLineMinMaxSubLines(Integer iLineInd, Integer &iTop, Integer &iBot) const;
    void GetLineMinMaxSubLines_Start(Integer iLineInd, Integer &iTop, Integer &iBot) const;
    // The sub-line count (iBot - iTop + 1 of GetLineMinMaxSubLines) of every line from 0 that holds a tool
    // with a span, in one scan of the tools.
    QHash<Integer, Integer> LineSubLineCounts() const;
    // The range of the tools iFromInd .. iToInd (iToInd below 0: to the next group or group end) on a
    // line; iAdd more for group members; iQnSubLines above 0 caps it.
    void GetGroupMaxMinSublines(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd, Integer &iSubLineTop,
                                Integer &iSubLineBot, Integer iQnSubLines) const;
    void GetGroupMaxMinSublines_Start(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd,
                                      Integer &iSubLineTop, Integer &iSubLineBot, Integer iQnSubLines) const;
    Integer GetAllSublineCount(Integer iFromI) const;

    Integer GetAllLinesHeight() const;
    Integer CalcToolsWidth() const;
    // A ribbon x on line iLineInd as an x of the one-line layout.
    Integer X_To_OneLineX(Integer x, Integer iLineInd) const;
    bool IsTool_AllHeight(Integer iToolInd) const;
    // These two answer False when a call-out freed the list or its ribbon's window.
    bool CreateToolControls(bool iIsKeepSelection);
    bool ApplyRibbonSize(bool iIsActive, Integer iHeight);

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
    // The ribbon goes: the list and its drop-down lists lose it, and their tools the controls it held.
    void ClearRibBackPointers_Recursive();
    bool IsReadOnly() const;

    // Index of the last tool of the range that starts at iInd (see TTool::GetToolDiapasonEnd).
    Integer DiapasonEnd(Integer iInd) const;
    // ---- The ribbon's height, dragged at its edge ----
    // iRibPoint: the press, in ribbon coordinates.
    void StartHeightDrag(const TPoint &iRibPoint);
    // The pointer moved to the screen row iScreenY; without the left button down the drag ends.
    void StepHeightDrag(Integer iScreenY, bool iIsLeftDown);
    // A dropped panel's new height is written into the properties of the tool it dropped from.
    void EndHeightDrag();
    // A double click on the edge: the bar's sub-line counts go back to the host's defaults.
    void ResetRibbonHeight();

    // ---- Controls ----
    // The top of line iLineInd in the ribbon.
    Integer GetLineTop(Integer iLineInd) const;
    Integer GetLineHeight(Integer iLineInd) const;
    // The tool whose laid-out place holds the ribbon point (last to first); iIsFirstControl tells which
    // of its places. Group ends and tools that are not visible are skipped.
    TTool *FindToolByRibbonPoint(const TPoint &P, bool &iIsFirstControl) const;
    // The first tool whose first or second control is iControl.
    TTool *FindToolByControl(const QObject *iControl) const;
    // Shows the list again after a change (see the ribbon's re-show message); nil when that failed.
    TTools *ReshowTools_AndMarkChanges(bool iIsKeepSelection, bool iIsReload, bool iIsRefreshManyLevels,
                                       bool iIsLockProcSelection);

private:
    bool ReshowOnRibbon(bool iIsKeepSelection);
    void SubLineRange(Integer iFromInd, Integer iToInd, Integer iLineInd, Integer iAdd, Integer &iTop, Integer &iBot,
                      Integer iQn, bool iIsStart) const;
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
    bool CreateNotHitBut();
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
    TToolsState FState;
    friend struct TToolsTestSeam; // the tests open the not-fitting-tools list as the ribbon does
    // Lives as long as the list; a call out watches it to learn whether the list was destroyed.
    std::shared_ptr<char> FLifeToken = std::make_shared<char>();
    quint64 FFreedTools = 0; // a tool's destructor counts itself
    friend class TTool;
    bool SaveNewTools(TTool *iTool, TTool *iTool2, Integer iNewCount, const QString &iDirectlyFileName);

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

// The host's progress display while tools are added to a list: started at once, and ended however the scope is
// left while the host lives. The host may free the list, or itself, from each of its steps.
class TAddToolsProgress {
public:
    explicit TAddToolsProgress(TTools &iList);
    ~TAddToolsProgress();
    TAddToolsProgress(const TAddToolsProgress &) = delete;
    TAddToolsProgress &operator=(const TAddToolsProgress &) = delete;
    // False when the host stops the process, or when the list is gone.
    bool Percent(Integer iPercent);
    bool Lives() const { return !FLife.expired(); }

private:
    TToolsHost *FHost;
    std::weak_ptr<char> FHostLife;
    std::weak_ptr<char> FLife;
};

// The text of one tool at level iLevel (negative: its list's) and its drop-down items.
void GetToolString_ForSave(TTool *iTool, Integer iLevel, QByteArray &iText);

// The line starts an entry of an outside button-bar format (always False for the own format).
bool IsOutsideEntryHead(TToolTextFormat iFormat, const QByteArray &iLine);

// A head line "Tool=level,type,id": False for an invalid one.
bool ParseToolHead(const QByteArray &iLine, Integer &iLevel, TToolType &iType, QByteArray &iId);
// The smallest SubLineTop of the text's outer blocks (0 with none).
Integer GetMinOuterSubLineTop(const QByteArray &iText);

// ---- The ribbon ----

// Clipboard and drag formats of tools, registered at start.
extern const Word ToolFormat1;
extern const Word ToolFormat2;

// Messages of the ribbon's window.
inline constexpr UINT WM_RibStartToolDrag = WM_USER + 1;
inline constexpr UINT WM_RibEndRename = WM_USER + 2;   // wParam 1: take the text; lParam to the host
inline constexpr UINT WM_RibStartRename = WM_USER + 3; // the group named by the ribbon's FRenamePendingId
inline constexpr UINT WM_RibRenameLostFocus = WM_USER + 4;
inline constexpr UINT WM_RibReshowTools = WM_USER + 5; // wParam: keep the selection; lParam > 0: tell the host
inline constexpr UINT WM_RibRefreshSelection = WM_USER + 6;
inline constexpr UINT WM_RibAfterCloseAddForm = WM_USER + 7;
inline constexpr UINT WM_RibPopupClosed = WM_USER + 8;
inline constexpr UINT WM_RibPendingToolPress = WM_USER + 12;
inline constexpr UINT WM_RibActivateParent = WM_USER + 13;
inline constexpr UINT WM_RibSetTriangle = WM_USER + 16;

// The kind of the button that a tool gets (check box 5; drop-down kinds 2 to 4 make a list button).
Byte ToolButtonKind(const TToolData &D, bool iIsCheckBox, Integer iOneSubLineHeight);
// The margins of a tool button by its place in a joined run; iAddDY: the ribbon's ButtonAddDY.
TRect ToolButtonMargins(TGroupBrdType iType, TRect iMargs, Integer iAddDY);
// The offset of a separator iSepWidth wide in a tool iWidth wide.
Integer SeparatorControlDX(TSepOrient iOrient, Integer iWidth, Integer iSepWidth);
// Small button iIndex of iCount on a control.
TRect SmallButtonRect(Integer iControlW, Integer iControlH, Integer iCount, Integer iIndex);
// The rename memo's place for a widest line while typing: up to 400 px, never narrower than the
// opening width unless the text grew past it, centred on iCenterX and kept inside the parent.
TRect RenameMemoPlace(Integer iWidestLine, Integer iCurWidth, Integer iMinWidth, Integer iCenterX, Integer iParentWidth,
                      Integer iTop, Integer iHeight);

// What the background of a ribbon is painted from.
struct TRibBackParams {
    Integer W = 0;
    Integer H = 0;
    TRect RibMargs;
    bool HasTools = false;        // else one band over the body
    QList<Integer> LineHeights;   // with HasTools
    Integer BackGlassHeight = -1; // below 0: a fifth of the line
    Integer Bottom = 0;           // the bottom border
    bool TopLine = false;
    bool LeftLine = false;
    bool Dropped = false; // the drop-down colours
    bool HasRightBorderIcon = false;
    friend bool operator==(const TRibBackParams &, const TRibBackParams &) = default;
};
// The areas of W's children within Area that hide W's background: buttons and group boxes that paint each of their
// pixels and call no handler while they paint.
std::vector<QRect> HiddenByChildren(const QWidget &W, const QRect &Area);
// The parts of Area that none of Covers covers, as rectangles (bands of one height merged down).
std::vector<QRect> UncoveredParts(const QRect &Area, std::vector<QRect> Covers);
// The ribbon's background: line bands, separators between lines and the border lines; on Store's pixels when
// given.
QImage BuildBackBitmap(const TRibBackParams &P, const TRibbonPalette &Pal, TPixelStore *Store = nullptr);

// The measures of the empty-ribbon texts: the size of a text at a font size.
using TMeasureEmptyText = std::function<TSize(const QString &Text, Integer iSize, bool iIsBold)>;
// The ascent of the font at a size.
using TMeasureAscent = std::function<Integer(Integer iSize, bool iIsBold)>;
struct TEmptyTextFit {
    Integer Size1 = 0; // 0: nothing fits
    Integer Size2 = 0;
    Integer OneLineDY = 0; // INT_MAX: stacked
};
TEmptyTextFit FitEmptyTextSizes(const QString &T1, const QString &T2, Integer AvailW, Integer AvailH,
                                const TMeasureEmptyText &Measure, const TMeasureAscent &Ascent);

// What a ribbon is doing: the empty-ribbon texts as fitted, the tool under the hint, and a drag over it with what
// its drop left behind (the insertion place, the pending drop-down delay, the refresh after the drop, the tools
// it added, the file it wrote). The ribbon changes it; others read it through State() and change it only
// through the ribbon's named operations.
struct TRibBackState {
    TTool *HintForTool = nullptr; // the tool whose hint is showing
    // The empty-ribbon texts, and their font sizes as fitted: FEmptyTxtSize1 0, nothing fits; FEmptyTxtOneLineDY
    // INT_MAX, the texts stand one under the other, else the y of the second one beside the first.
    QString FEmptyTxt1;
    Integer FEmptyTxtSize1 = 0;
    QString FEmptyTxt2;
    Integer FEmptyTxtSize2 = 0;
    Integer FEmptyTxtOneLineDY = 0;
    TWhatNowDrag WhatNowDrag = wndFiles; // what is being dragged over the ribbon
    TTool *FToolOverDragging = nullptr;  // the tool highlighted while something is dragged over it
    // The insertion place found while dragging.
    Integer FInsertDroppedObject_InIndex_OfTools = -1;
    Integer FInsertDroppedObject_InSubLineTop = 0;
    Integer FInsertDroppedObject_InSubLineHeight = 0;
    // The pending drop-down delay: its message and wParam (0: none).
    UINT FDropDown_ForMesNum = 0;
    WPARAM FDropDown_ForToolIndex = 0;
    // The bar a drag started from, shown again by the after-drop refresh when the drop went into a panel it dropped.
    Integer FRefreshSourceBarUniqId = -1;
    // That refresh waiting in the queue: the window it was posted to (nil: none) and its parameters.
    QPointer<QWidget> FNeedRefreshAfterDrop_ForHandle;
    WPARAM FNeedRefreshAfterDrop_WParam = 0;
    LPARAM FNeedRefreshAfterDrop_LParam = 0;
    TStringArray FSaveAddedTools; // the UniqIds of the tools the last drop added, to select them again
    Integer DroppedCount = 0;     // how many tools the last drop added
    // The bar file a drop wrote last and the simple order string of its bar.
    QString LastDirectlyFileName;
    QString LastDirectlyFileName_ForBarOrderSimple;
};

// The ribbon: the controls of the current bar's tools sit on it.
class TRibBack : public QWidget, public TRibLayout {
public:
    TRibBack(QWidget *AOwner, bool iIsDestroyToolsAndBars_OnFree, bool iIsInAdditionalDroppedWin,
             bool *iPIsShowOverlayArrowForLnk, TColor *iPHintBackColor, Integer iRibOneSublineHeight);
    ~TRibBack() override;

    // Every child control of the ribbon goes, the last first (hidden now, freed from the event loop).
    void FreeChildControls();
    static void CalcGroupCapHeight();
    void FitEmptyTexts();
    void GetBorderParams(Integer &iBottom, bool &iTopLine, bool &iLeftLine, TColor &iTopColor, TColor &iBot4Color,
                         bool &iDropped) const;
    TRibBackParams BackParams() const;
    void BuildBackBitmap();
    void RebuildBack();
    void StartRubberBand(Integer iStartX, Integer iStartY, bool iIsClearSelection, bool iIsForFirstControl,
                         TTool *iTool);
    bool IsInResizeZone(Integer iY) const;
    void OnResizeSheet(QObject *Sender);
    void SetTextDragOnEmptyRibbon(const QString &iText1, const QString &iText2);
    // The tool controls' hint events.
    void OnToolMouseEnter(QObject *Sender);
    void OnToolMouseLeave(QObject *Sender);
    // The two boxes of a group that continues on the next line act as one.
    void OnGrpAnimationStep1(TTool *iTool, Integer iInd);
    void OnGrpAnimationStep2(TTool *iTool, Integer iInd);
    void OnGrpCheckMouse1(TTool *iTool, bool &iIsInControl);
    void OnGrpCheckMouse2(TTool *iTool, bool &iIsInControl);
    void OnGrpMouseEnter1(TTool *iTool);
    void OnGrpMouseEnter2(TTool *iTool);

    // The controls of one visible tool.
    void BuildToolControls(TTool *iTool, bool iIsSelectedLook);
    // Shows the group boxes made since the last call (a group shows once its members are built).
    void ShowPendingGroupBoxes();
    Integer GetLimitImageSize() const;
    bool DelMouseInControl_ForRenameMemo();
    // Renames the group later, from the event loop (the tool is named by its id).
    void PostStartRename(TTool *iGroup);
    // True when the memo had the focus.
    bool KillRenameMemo_AndDelMouseInControl();

    // The mouse on the ribbon: the band, the drag start, the height drag, the resize cursor.
    void MouseMove(TShiftState Shift, Integer X, Integer Y);
    // These two answer False when the host freed the ribbon on the way.
    bool MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    bool MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // Starts dragging the selected tools.
    void StartToolDrag();

    // ---- Drag and drop (zorBar_Drop.h) ----
    // The insertion place for screen point p; iX, iY, iH give the marker in ribbon coordinates. With iIsCanDropList
    // the not-fitting-tools button and drop-down buttons open their lists while something hovers over them.
    bool CalcInsertPos(Integer &iX, Integer &iY, Integer &iH, TPoint p, bool iIsAlwaysShowInsert,
                       TWhatNowDrag iWhatNowDrag, bool iIsCanDropList, TTool *&iPopupForTool);
    // Moves the drag-over highlight to a tool (nil: none).
    void ToolOverDragging(TTool *iTool);
    void CheckCloseDropDowns_ByTimer();
    void doCloseAllDropDowns();
    // The drop handler of the ribbon's drop target.
    void OnRibbonSheetDropped(Word iFormatNum, std::unique_ptr<TDragDropInfo> &DropInfo, const QByteArray &Medium,
                              TPoint DropPoint, bool IsDragByLeftButton, Integer &dwEffect);
    // The file a drop wrote last and the simple order string of the bar it belongs to; a move out of that bar
    // deletes the tools from that file.
    void SetLastDirectlyFileName(const QString &iFileName, const QString &iBarOrderSimple)
    {
        FState.LastDirectlyFileName = iFileName;
        FState.LastDirectlyFileName_ForBarOrderSimple = iBarOrderSimple;
    }
    // The drag loop a tool drag runs (DoDragDropAndPurgeInput unless a test puts another in).
    std::function<HRESULT(std::unique_ptr<QMimeData> DataObj, QObject *DragSource, const TFileDropSource &DropSource,
                          Integer OKEffects, Integer &Effect)>
        ToolDragLoop;
    // The clock of the drop-down delays (the real one when unset).
    std::shared_ptr<TTimerClock> DropDownClock;
    // The ribbon-height drag in progress follows the point.
    void ContinueHeightDrag(TShiftState Shift, Integer iY);
    // A press on a tool's control that was waiting for the event loop.
    void ProcPendingToolMouseDown();
    // The ribbon-height hint over the ribbon's top (an empty text frees it).
    void ShowHeightHint();
    // Paints the background and the ribbon's own drawing on a canvas of its size.
    void Paint(QPainter &P, const QRect &Clip);

    // Before the ribbon's own handling of a press.
    TMouseEvent OnMouseDown;

    // ---- Run-time state ----
    const TRibBackState &State() const { return FState; }
    // A tool going: the drag highlight and the hint forget it.
    void ForgetTool(const TTool *iTool)
    {
        if (FState.FToolOverDragging == iTool)
            FState.FToolOverDragging = nullptr;
        if (FState.HintForTool == iTool)
            FState.HintForTool = nullptr;
    }
    // The shared hint window shows something else now: leaving a tool leaves it.
    void ClearHintForTool() { FState.HintForTool = nullptr; }

    bool FIsDestroyToolsAndBars_OnFree = false;
    bool FIsInAdditionalDroppedWin = false;
    TTools *CurTools = nullptr;
    TToolsHost *ABars = nullptr;
    Integer ContextNum = 0;
    TMessageFunc MessageFunc;
    TDropOnMeProc DropOnMeProc;
    bool *PIsShowOverlayArrowForLnk = nullptr;
    TOuterSetGroupProps OuterSetGroupProps;
    TPRibbonPalette PPalette; // the options' DefaultRibbonPalette unless the host points it elsewhere
    TColor *PHintBackColor = nullptr;
    HICON *PRightBorderIcon = nullptr;
    Integer RightBorderIcon_Width = 0;
    Integer RightBorderIcon_Height = 0;
    Integer ButtonAddDY = 0;
    Integer SeparatorAddDY = 0;
    bool IsInFullSeparateBorders = false;
    Integer RoundBorders = 0;
    Integer BarUniqid_ForProc = 0;
    QByteArray ToolUniqid_ForProc;
    // The ribbon's font, which the layout sets.
    TFont RibFont;
    // A canvas for measuring, in the tool font.
    TCanvas &MeasureCanvas();

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    bool IsPassedOnByChild(const QPoint &P) const;
    void ApplyRoundRegion();
    // The re-show that a size change asks for, from the event loop.
    void ReshowForNewSize();
    void DoEndRename(WPARAM wParam, LPARAM lParam);
    void StartRenamePending();
    void CheckRubberBand(TShiftState Shift, Integer X, Integer Y);
    void BuildButton(TTool *T, bool iIsSelectedLook, QWidget *Parent);
    void BuildSeparator(TTool *T, QWidget *Parent);
    void BuildGroup(TTool *T, bool iIsSelectedLook);
    TZorGroupBox *MakeGroupBox(TTool *T, bool iIsSelectedLook, bool iIsSecond);
    void BuildSmallButtons(TTool *T, QWidget *Control, bool iIsSecond);
    // The parent of a tool's control: its group box (the second one on a later line), else the ribbon.
    QWidget *ControlParentOf(TTool *T) const;
    void HoldGroupBox(QWidget *iBox);
    // The sub-lines of a tool's line, worked out once per layout.
    Integer LineSubLines(const TTool *T);
    void ToolMouseEnterLeave(QObject *Sender, bool iIsEnter);

    // ---- Drag and drop ----
    void CreateDropTarget();
    void OnRibDragEnter(const QMimeData *DataObj, Integer KeyState, TPoint P, Integer &Effect, bool IsLeftButton);
    void OnRibDragOver(Integer KeyState, TPoint P, Integer &Effect, bool IsLeftButton);
    void OnRibDragLeave();
    // Mode 0 enter, 1 leave, 2 over.
    void UpdateDragFeedback(TPoint P, Integer iMode);
    bool CanTakeDrop() const;
    bool BuildDragImage(TPoint P);
    QByteArray CollectSelectedToolsText(bool &iIsIncludeGroup);
    // iUniqueNum: the number of the ribbon's host at the drag start; iBarUniqId: the source bar's UniqId.
    void AfterToolDragDone(uint32_t iUniqueNum, Integer iEffect, const TStringArray &iIds, Integer iBarUniqId,
                           bool iIsOutside);
    void DropOnTool(std::unique_ptr<TDragDropInfo> &DropInfo, TPoint DropPoint, bool IsDragByLeftButton);
    void AfterDropRefresh(WPARAM wParam, LPARAM lParam);
    void StartDropDownDelay(DWORD iDelay, UINT iMesNum, WPARAM iWParam);
    void CancelDropDownDelay();
    void DropDownWhileDragging(WPARAM iToolIndex);
    void CloseDropDownsWhileDragging();
    void OnRibTimer(int iId);
    // The drag-and-drop messages; False for any other.
    bool DoDragDropMessage(UINT iMsg, WPARAM wParam, LPARAM lParam);
    TRibBackState FState;
    // The drop target of the ribbon's window (nil once freed).
    QPointer<TFileDropTarget> FSheetDropTarget;
    bool FNotHitListWatched = false; // the not-fitting-tools list was opened by a hover: timer 1 watches it
    TTimerThread *FDropDownTimer = nullptr;
    TWindowTimers *FTimers = nullptr;
    Integer FLastDragKeys = 0;

    QImage FMeasureImage{4, 4, QImage::Format_ARGB32};
    TCanvas FMeasureCanvas{&FMeasureImage};
    bool FIsFreeBackAfterPaint = false;
    // The last backgrounds painted, the newest first, each with what it was painted from and on pixels of its
    // own that are kept over size changes: a return to the size and lines of the one before (a window that
    // goes back and forth between two widths) paints none anew.
    struct TKeptBack {
        QImage Image;
        TRibBackParams Params;
        TRibbonPalette Palette;
        qint64 DesktopColours = 0; // the application palette, which system colours stand for
        TPixelStore Pixels;
    };
    TKeptBack FKeptBacks[2];
    QByteArray FRenamePendingId;
    QList<QPointer<QWidget>> FPendingBoxes; // group boxes made and not yet shown
    bool FIsPendingBoxesPosted = false;     // the event loop shows what is still pending in its next turn
    QHash<Integer, Integer> FLineSubLines;  // by line, until the next layout
    bool FCalledOut = false;                // the host was called while a tool's controls were made
    bool FIsReshowForSizePosted = false;
    TPressSteps *FPressSteps = nullptr; // a child
};
