#pragma once
// The page control: a strip of tabs and a stack of sheets, one sheet per tab, of which only the active one
// shows. It is made of painted panels: the main tab back panel (TTabsExt) on the side of the tab position holds
// the strip (TTabs), which holds the tabs (TTab); the sheet back panel (TSheetsB) holds the sheets (TSheet).
// A tab and its sheet form a cluster; the control keeps the clusters in tab order. Tabs, sheet background and
// strip corners are painted by the procedures a host installs (zorDrawPlug.h); the control fills the drawing
// record D before each call. User-interface thread only.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinMessages.h"
#include "WinTimers.h"
#include "WinOle.h"
#include "WinTypes.h"
#include "ZorBut.h"
#include "zorDrawPlug.h"
#include "zorPanel.h"
#include "zorUtilsLib_TextDevice.h"

#include <QByteArray>
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TZorMemo;
class TZorPages;
class TTimerThread;
class TFileDropTarget;
class TFileDropSource;
class TDragDropInfo;
class TEnumFormatEtc;
class TTimerClock;
class TTab;
class TSheet;
class TTabsExt;
class TTabs;
class TSheetsB;

enum TTabStyle { ppsTabs, ppsMenu };
enum TTabWidthStyle { twsFix, twsByVal, twsAllVisible, twsAllVisibleAndByVal };
enum TDragTabsType { dttNone, dttInner, dttOuter };
enum TButPagesType { bpUp, bpDown, bpList };

struct TTabCluster {
    TTab *FTabPanel = nullptr;
    TSheet *FSheetPanel = nullptr;
};
using TPTabCluster = TTabCluster *; // valid until the cluster array changes
using TTabClusters = std::vector<TTabCluster>;

struct TWidthItem {
    bool IsFix = false;
    Integer Proportional = 0; // the tab's natural width
    Integer Calculated = 0;   // its width in the layout
};
struct TWidthItemsRec {
    std::vector<TWidthItem> Items;
};

// A tab's own width limits; 0 stands for "the control's" (TabSizeMin, TabSizeMax).
struct TTabConstraints {
    Integer MinWidth = 0;
    Integer MaxWidth = 0;
};

// The limits that apply to one tab, 0 = none.
struct TTabWidthLimits {
    Integer Min = 0;
    Integer Max = 0;
};
// A maximum above 0 cuts the width; only when it did not, a minimum above 0 raises it.
Integer ApplyTabWidthLimits(Integer Width, const TTabWidthLimits &Limits);

struct TWidthItemsFit {
    bool IsShrunk = false; // the natural widths did not fit the room
    bool IsGrown = false;  // spare room was shared out
};
// Shares Room among the items in proportion to their natural widths (Proportional, already filled): shrinks them
// down to their minimums when the widths do not fit, or gives each at most MaxAddWidth more when there is room to
// spare, within its limits. Calculated receives the widths; items held at a limit end with IsFix.
TWidthItemsFit FitWidthItems(TWidthItemsRec &Rec, const std::vector<TTabWidthLimits> &Limits, Integer Room,
                             Integer MaxAddWidth);

// ---- Events ----

using TBeforeChangeTabProc = std::function<void(QObject *Sender, Integer iNewIndex, bool &iIsDoChangeActiveTab)>;
using TOnDropTabFromOther = std::function<void(TZorPages *DropToPages, Integer InsertAfter, TTab *DroppedTab)>;
// DropInfo: the names the drop target made of the data (nullptr unless its format asks for them; a handler that
// takes it over owns it); Medium: the dropped block itself. DropPoint in the strip panel's client coordinates.
using TOnDropOuterDataOnTab =
    std::function<void(Integer iTabInd, Word iFormatNum, std::unique_ptr<TDragDropInfo> &DropInfo,
                       const QByteArray &Medium, TPoint DropPoint, bool IsDragByLeftButton, Integer &dwEffect)>;
using TOnCreateDropTarget = std::function<void(TFileDropTarget *iDropTarget)>;
using TOnUserEnterNewTabName = std::function<void(TTab *iTab, QString &iName, bool &iIsChangeName)>;
using TOnAfterUserRenameTab =
    std::function<void(TTab *iRenamedTab, bool iIsRenamingDone, bool iIsExitByJumpToOtherForm)>;
using TOnStartDragTab = std::function<void(TTab *iTab, bool &iIsCanDrag)>;
using TOnCanInsertTab = std::function<void(TZorPages *Sender, Integer iInsertAfterInd, bool &iIsCanInsert)>;
using TOnSetPageButProps = std::function<void(TZorPages *Sender, TButPagesType iButPagesType, TZorBut *iBut)>;
using TOnDrawText =
    std::function<void(TTab *iTab, TCanvas &iCanvas, TRect iTextR, uint32_t iTxtFlag, bool &iIsDefaultDrawText)>;
using TOnBeforeRenameTab = std::function<void(TTab *iTab, QString &iText, TRect &iRenMemoRect)>;
using TOnShowList = TNotifyEvent;
using TMouseCheckProcEvent = std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                Integer Y, bool &iIsProcClick)>;

// Window timers of the control.
inline constexpr int PagesScrollBackTimer = 70;
inline constexpr int PagesScrollForwardTimer = 71;
inline constexpr int PagesActivateAfterPauseTimer = 72;

// ---- Tab drag data ----

// "Zorvane Tab Format": tabs move between the controls of the process; "Zorvane Tab Inner Format": the same
// for controls whose tabs move only among themselves.
extern const Word TabDragFormat;
extern const Word TabDragInnerFormat;

// What a tab drag carries. Never the tab's address: the number under which the dragging control lists the tab
// while the drag runs, and the process and thread that started the drag. A receiver accepts the tab only on
// that thread of that process and while the list still holds it, so data from elsewhere or from an earlier
// drag names no tab.
struct TDragTabInfo {
    uint64_t TabId = 0;
    DWORD MainThreadId = 0;
    int64_t ProcessId = 0;
    friend bool operator==(const TDragTabInfo &, const TDragTabInfo &) = default;
};
QByteArray EncodeDragTabInfo(const TDragTabInfo &Info);
// False for any block that is not exactly what EncodeDragTabInfo makes.
bool DecodeDragTabInfo(const QByteArray &Block, TDragTabInfo &Info);
// The tab a dropped block names: nullptr unless it decodes, comes from this process and the calling thread,
// and names a tab whose drag is still running and that still exists.
TTab *FindDraggedTab(const QByteArray &Block);

// The data object of a tab drag: it offers one format, whose block is the encoded DragTabInfo. Its format list
// (what other programs see) names the outer tab format even when it offers the inner one; a receiver of this
// process asks by format (hasFormat), as a drop target does.
class THDropTab : public QMimeData {
public:
    THDropTab(const TDragTabInfo &iInfo, Integer iMainFormatNum);

    // S_OK with the block for aspect content, medium HGLOBAL and the offered format; else DV_E_FORMATETC.
    HRESULT GetData(const FORMATETC &formatetcIn, QByteArray &medium) const;
    HRESULT QueryGetData(const FORMATETC &formatetc) const;
    // DATADIR_GET: one entry, the outer tab format; other directions E_NOTIMPL.
    HRESULT EnumFormatEtc(DWORD dwDirection, std::unique_ptr<TEnumFormatEtc> &Enum) const;

    QStringList formats() const override;
    bool hasFormat(const QString &MimeType) const override;

    const TDragTabInfo DragTabInfo;

protected:
    QVariant retrieveData(const QString &MimeType, QMetaType Type) const override;

private:
    const Integer FMainFormatNum;
};

// The drag loop a tab drag runs (DoDragDropAndPurgeInput unless a test puts another in).
using TTabDragLoop = std::function<HRESULT(std::unique_ptr<QMimeData> DataObj, QObject *DragSource,
                                           const TFileDropSource &DropSource, Integer OKEffects, Integer &Effect)>;

// The control's own look, painted where the host installed no painter (hosts may call them from theirs): a tab
// as a body of its brush (or glass) below the strip margin, the active one framed and open toward its sheet,
// passive ones parted by a separator; the caption in GetTextRect in GetTabFontColor, the icon and the close
// button; the sheet background in the active tab's brush, framed and open under that tab; a strip corner as the
// strip's colour closed by a separator.
void DefaultTabDraw(TDPData_Tab_Draw &D);
void DefaultSheetsDraw(TDPData_Tab_Draw &D);
void DefaultTabsCorner(TDPData_Tab_Draw &D, bool IsListButton, bool Third);

// What the host sets for every tab control of the process.
struct TPagesOptions {
    // Set by a host that wants to hold the back panels' resize handling: while it points to False they do nothing.
    bool *PIsPagesResizeEnabled = nullptr;
    // An icon the list button shows instead of its drawn glyph (not owned; 0: none), with its size.
    HICON TabListButtonIcon = 0;
    Integer TabListButtonIconWidth = 0;
    Integer TabListButtonIconHeight = 0;
};
TPagesOptions &PagesOptions();
// The options back to their start values; what they point to is the host's and is only forgotten.
void ResetPagesOptions();

// ---- Scroll and list buttons of the strip ----

// Messages of the control and of its tabs.
inline constexpr UINT PagesMsg_ScrollButtonPressed = WM_USER + 3; // wParam 0: back, 1: forward
inline constexpr UINT TabMsg_RenameEnd = WM_USER + 1; // wParam != 0: take the text; lParam > 0: left to another form
inline constexpr UINT TabMsg_RenameFocusLost = WM_USER + 2; // the editor lost the focus to another form
// The rename editor takes at most this many characters: more than any strip can show, few enough to lay out at
// every key.
inline constexpr Integer MaxTabCaptionLength = 1024;

// The strip's scroll panel: a back button and a forward button (a third of the panel each along a side strip,
// half of its height above the list button on a top or bottom strip) and the list button.
inline constexpr Integer UpDownPanelSideHeight = 12; // for left and right tabs
inline constexpr Integer UpDownPanelWidth = 18;      // for top and bottom tabs
// Hold a scroll button: one step at once, the next after the first pause, then one per repeat pause.
inline constexpr Integer ScrollHoldFirstPause = 500;
inline constexpr Integer ScrollHoldRepeatPause = 200;

// The chevron of a scroll button on a W x H canvas: back (up or left) or forward (down or right), pointing
// along a side strip (IsSideStrip) or across a top or bottom one. An enabled button strokes in SignColor; a
// disabled one in its own colour ButColor lightened and darkened by 40, engraved.
void DrawScrollArrow(TCanvas &Canvas, Integer W, Integer H, bool IsForward, bool IsSideStrip, bool IsEnabled,
                     TColor SignColor, TColor ButColor);
// The list button's glyph on a W x H canvas: a white diamond with a shadow below right (in shades of the
// canvas's pixel at (2, 2), left out while pressed) and four green triangles; pressed, it moves by one pixel.
void DrawListGlyph(TCanvas &Canvas, Integer W, Integer H, bool IsPressed);

class TUpBut : public TZorBut {
public:
    TUpBut(QWidget *AOwner, TZorPages *iPanelPages) : TZorBut(AOwner), FPanelPages(iPanelPages) {}
    // The button's OnDraw: its chevron on CanvasCur.
    void DrawUpArrow();
    TZorPages *FPanelPages;
};
class TDownBut : public TZorBut {
public:
    TDownBut(QWidget *AOwner, TZorPages *iPanelPages) : TZorBut(AOwner), FPanelPages(iPanelPages) {}
    void DrawDownArrow();
    TZorPages *FPanelPages;
};
// The button that lists every tab.
class TListAllButton : public TZorButList {
public:
    TListAllButton(QWidget *AOwner, TZorPages *iPanelPages) : TZorButList(AOwner), FPanelPages(iPanelPages) {}
    // The glyph on CanvasCur.
    void DrawListButtonGlyph();
    // The glyph, then the strip's corner over the button.
    void DrawListButtonWithCorner();
    TZorPages *FPanelPages;
};

// ---- The control ----

// A control that keeps its children out of its painting and fills itself with Color.
class TWinControlCC : public QWidget {
public:
    explicit TWinControlCC(QWidget *AOwner = nullptr) : QWidget(AOwner) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TColor FColor = clWindow;
};

// What the control is doing: loading and laying out, an activation by timer 72, a press waiting for a tab drag
// and the drag, the pending delayed action, the rename editor, and what the last layout and tab list found. The
// control changes it; its tabs and hosts read it through State() and change it only through the control's named
// operations.
struct TZorPagesState {
    bool FStart = false;
    bool FLoading = false; // panels are being included one by one
    bool FAddTab = false;
    bool FInProcessTabsAlign = false; // the layout places tabs
    bool FInUpdatingOfTabs = false;   // the layout does nothing
    QPointer<TZorMemo> FRenamingMemo; // owned: the rename editor
    QPointer<TTab> FRenamingTab;      // the tab it renames
    Integer FRenamingTabStartWidth = 0;
    // A left or right press waits for the mouse to move far enough, then the drag runs.
    bool FIsWaitDrag = false;
    TTab *FDraggingTab = nullptr;               // the pressed, then the dragged tab
    TPoint FStartDragPoint;                     // the press on the screen
    Integer FInsertAfterInd = -2;               // -2: no place yet, -1: before the first tab, i: after tab i
    Integer FMainDragFormat = 0;                // the tab format the strip's drop target takes; 0 without one
    TTimerThread *FTimerThread = nullptr;       // the pending delayed action
    QWidget *FTimerThreadObj = nullptr;         // the control it belongs to
    Integer FActiveTabAfterPause_Index = -1;    // the tab timer 72 activates
    bool FIsNowActiveTab_ByTimer = false;       // timer 72 is activating it
    Integer TabsInListStartInd = 0;             // the host's items before the tabs in the tab list
    bool IsCurTabWidthMoreThanBackSize = false; // the last layout shrank the natural widths
    bool IsActivated_ByDragOver = false;        // data hovering over a tab is activating it
    DWORD TimeActiveTabByTimer = 0;             // tick count of the last activation by timer 72, else 0
    Integer TabIndex_ActivatedByTimer = -1;     // its index, else -1
    // The active page went: no page is active until a waiting step activates this neighbour of it, or tells the
    // host that none is left, unless an activation comes first.
    bool FIsNeighbourWaiting = false;
    QPointer<TTab> FWaitingNeighbour;
};

class TZorPages : public TWinControlCC {
public:
    // The control with the declared defaults and no back panels (CreateBackPanels makes them).
    TZorPages(QWidget *AOwner, bool iIsFolderTabsStyle);
    ~TZorPages() override;

    // ---- Clusters ----
    const TTabClusters &Tabs() const { return FTabs; }
    Integer TabCount() const { return Integer(FTabs.size()); }
    // Binds a back panel, strip, tab or sheet that was made for this control; a tab or sheet pairs with the
    // cluster that already names it as partner, else starts a cluster of its own.
    void IncludePagesPanel(QWidget *Panel);
    // While panels are being included one by one (a stored page set being rebuilt): no layout, no repaints.
    void BeginLoading() { FState.FLoading = true; }
    bool IsLoading() const { return FState.FLoading; }
    // The end of loading: pairs the clusters that name each other, lays everything out.
    void Loaded();
    void DeleteTabCluster(Integer i);
    // From the tab's and sheet's destructors: the cluster goes and the partner panel is freed. When its page was
    // active, no page is until, after the destructor, a neighbour becomes active through SetActivePageIndex: the
    // one that took its place, else the one before, else none (then only AfterChangeTab comes).
    void ExcludeTab(TTab *Tab);
    void ExcludeSheet(TSheet *Sheet);
    TPTabCluster GetTabClusterByTab(TTab *iTab, Integer &iInd);
    TPTabCluster GetActiveTabCluster();
    TTab *GetActiveTab();
    TSheet *GetActiveSheet();
    Integer GetTabIndByTab(TTab *iTab);
    TTab *GetTabByInd(Integer iInd) const; // nullptr outside the array
    // The cluster of the k-th tab (from 0) that has TabVisible; nullptr when there is none.
    TPTabCluster GetTabClusterByVisibleInd(Integer iVisibleInd);
    // The next (previous) cluster after (before) iInd whose tab has TabVisible; -1 none.
    Integer GetNextVisibleTabInd(Integer iInd) const;
    Integer GetPrevVisibleTabInd(Integer iInd) const;
    // The next one, or when there is none the previous one.
    Integer GetNextOrPrevVisibleTabInd(Integer iInd) const;
    // Activates the tab that GetNextOrPrevVisibleTabInd gives for the active index; nothing without one.
    void ActiveNextTab();
    void RefreshTabs(TTab *iExcludeTab);
    void SkipAll_MouseInControl_Directly();
    void BeginUpdateTabs() { FState.FInUpdatingOfTabs = true; }
    void EndUpdateTabs();

    // Makes the main tab back panel with its strip and the sheet back panel, bound to this control.
    void CreateBackPanels();
    // A new tab with its sheet at iPlace (clamped to 0..count; the same page stays active), then a layout; with
    // IsActivate the new page becomes active. nullptr also when a handler freed the control on the way.
    TPTabCluster InsertTabAndSheet(Integer iPlace, bool IsActivate, Integer iTabTag);

    // ---- Activation ----
    // These two answer False when a handler freed the control on the way.
    bool PanelClick(TTab *iTab);
    Integer ActivePageIndex() const { return D.activeTabInd; }
    bool SetActivePageIndex(Integer Value);
    // Activates the page iTabIndex after iDelay ms (timer 72).
    void ActiveTabAfterPause(Integer iTabIndex, Integer iDelay);
    void StopActiveTabAfterPause(TTab *iForTab);
    Integer ActiveTabAfterPause_Index() const { return FState.FActiveTabAfterPause_Index; }
    void SetActiveTabAfterPause_Index(Integer Value) { FState.FActiveTabAfterPause_Index = Value; }
    // A window timer of the control went off (70, 71, 72).
    void WMTimer(int TimerId);
    const TWindowTimers &Timers() const { return *FTimers; }
    // Ends a running rename without taking its text: the editor gets an Escape press.
    void PostRenameCancel();

    // ---- Layout ----
    // The layout calls the host's handlers: each of these answers False when one freed the control on the way.
    bool AlignAllInnerPanels(bool iIsMustChangeMainBackPanel);
    // Sizes and places the tabs; iShiftTabs -1 scrolls back by one tab, +1 forward, 0 keeps the place.
    bool SetTabSizesAndCoords(Integer iShiftTabs);
    void GetStartTabLeftTop(Integer &iStartLeft, Integer &iStartTop) const;
    Integer GetTabStripRoom() const;
    Integer GetFirstShownTabInd() const;
    Integer GetLastShownTabInd() const;
    Integer GetFirstTabVisibleInd() const;
    Integer CalcTabNaturalWidth(TTab *Tab);
    TTabWidthLimits TabWidthLimits(const TTab *Tab) const;
    Integer CalcTabsHeight(bool WithMarg);
    Integer GetTabsHeight() { return CalcTabsHeight(true); }
    Integer CalcSideTabsWidth();
    // Places every sheet inside the sheet back panel by the tab position, BorderSheetWidth and separator.
    void SetSheets_SizesAndPlaces();
    // The active sheet back in its place, shown in front, the others hidden (after a host moved or hid sheets).
    void RealignActiveSheet();
    // The least length of the strip (width for top and bottom tabs, height for left and right ones) that shows
    // every tab with TabVisible whole: their natural widths (or their heights) and additionalMargOfTabs.
    Integer GetTabsMinFullSize();
    // The scroll panel's creation, placement or removal (scroll and list buttons); iIsDecUpDownSize: the strip's
    // room is taken less the scroll panel. The buttons take the shared button presets (kind 0), which the host
    // fills before the panel is first needed: on the zeroed presets their surfaces paint black.
    bool CreateUpDownIfNeed(bool iIsDecUpDownSize);
    // The strip is not scrolled back: the first tab with TabVisible shows at the start (or there is none).
    bool CheckFirstIsFirst() const;
    // Nothing is scrolled out at the end: the last tab with TabVisible shows and ends inside the strip.
    bool CheckLastIsLast() const;
    // Shows both scroll buttons while either is enabled, hides both otherwise; the list button takes the rest.
    void CheckUpDownButtonsSizes();
    // A scroll button was pressed (posted by its press): one step, and while the button is still held the
    // repeat timer starts.
    void ScrollButtonPressed(bool IsForward);
    // The list button's list is about to show: one item per tab with TabVisible, after the host's items.
    void OnDropDownTabList(QObject *Sender);
    // An item of that list was chosen (Sender: the popup): its tab becomes active and the tabs are laid out.
    void OnTabListEnterItem(QObject *Sender);

    // ---- Renaming a tab in place ----
    // Opens an editor with the caption over iTab (a rename already running ends first, not taken); Enter takes
    // the text, Escape or the focus going to another form cancels.
    void StartRenameTab(TTab *iTab);
    // Ends a running rename without taking its text; False when none ran.
    bool CancelRenameSomeTab();
    TTab *RenamingTab() const;

    // ---- Painting ----
    // The separator colours of the active tab into D.
    void RecalcSepColors();
    // The corner after the last tab (on the strip) or on the list button, by the installed corner painter.
    void DrawTabsCorner(QWidget *Control, Integer X, bool IsListButton, TCanvas &Canvas);
    void RepaintTabsCorners();

    // ---- Tab drag and drop ----
    // Moves the cluster at iFromInd to iToInd (the ones between close up); the same page stays active, no change
    // event runs. Nothing unless both lie in 0..count - 1 and differ.
    void MovePage(Integer iFromInd, Integer iToInd);
    // Cancels the pending delayed action (hover scroll or activation).
    // Wait: also until the shot's thread has ended its run, for a control that is going away.
    void DisconnectTabTimerThread(bool Wait = false);
    // Makes the strip panel a drop target for the control's tab format (replacing one it had); false when the
    // host freed the control from OnCreateDropTarget.
    bool CreateTabsDropTarget();
    void FreeTabsDropTarget();
    // A left or right press on iTab at ScreenPoint: when the drag type and the tab count allow a drag, the press
    // waits for one, with no insertion place yet.
    void PrepareTabDrag(TTab *iTab, const TPoint &ScreenPoint);
    // The press is over (released, or its tab goes): nothing waits for a drag.
    void EndTabDragWait();
    // The mouse moved to CursorPos (screen) while a press waits for a drag: far enough away, the drag starts.
    void CheckTabDragStart(const TPoint &CursorPos);
    // Runs the drag of iTab (unless OnStartDragTab refuses) until it is dropped or cancelled.
    void StartTabDrag(TTab *iTab);
    // Where the screen point (X, Y) would insert a tab: FInsertAfterInd and the marker's place on the strip
    // (x for top and bottom tabs, y for left and right ones). False where nothing may go.
    bool CalcTabInsertPlace(Integer &MarkPos, Integer X, Integer Y);
    // No insertion place yet: a place found for an earlier press or drag is not taken for the next.
    void ForgetTabInsertPlace() { FState.FInsertAfterInd = -2; }
    // The strip's drop target exists and the data hovering over it is in the control's tab format.
    bool IsTabFormatDragged() const;
    // The delayed actions' time source (the system's unless a test sets another).
    std::shared_ptr<TTimerClock> DragTimerClock;
    TTabDragLoop TabDragLoop;

    // ---- Properties ----
    bool AStart() const { return FState.FStart; }
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle Value);
    TTabPosition TabPosition() const { return D.common_tabPosition; }
    void SetTabPosition(TTabPosition Value);
    TTabWidthStyle TabWidthStyle() const { return FTabWidthStyle; }
    void SetTabWidthStyle(TTabWidthStyle Value);
    Integer BorderSheetWidth() const { return D.borderSheetWidth; }
    void SetBorderSheetWidth(Integer Value);
    bool Panel3D() const { return FPanel3D; }
    void SetPanel3D(bool Value);
    Integer TabSizeMin() const { return FTabSizeMin; }
    void SetTabSizeMin(Integer Value);
    Integer TabSizeMax() const { return FTabSizeMax; }
    void SetTabSizeMax(Integer Value);
    Integer TabHeight() const { return FTabHeight; }
    void SetTabHeight(Integer Value) { FTabHeight = Value; }
    Integer TabMarg() const { return FTabMarg; }
    void SetTabMarg(Integer Value);
    TColor TabColor() const { return D.common_tabColor; }
    void SetTabColor(TColor Value) { SetTabAppearance(D.common_tabColor, Value); }
    TColor TabColorPas() const { return D.common_tabColorPas; }
    void SetTabColorPas(TColor Value) { SetTabAppearance(D.common_tabColorPas, Value); }
    TColor TabColorFont() const { return D.common_tabColorFont; }
    void SetTabColorFont(TColor Value) { SetTabAppearance(D.common_tabColorFont, Value); }
    TColor TabColorFontPas() const { return D.common_tabColorFontPas; }
    void SetTabColorFontPas(TColor Value) { SetTabAppearance(D.common_tabColorFontPas, Value); }
    bool UpDownRight() const { return FUpDownRight; }
    void SetUpDownRight(bool Value) { FUpDownRight = Value; }
    bool UpDownAlways() const { return FUpDownAlways; }
    void SetUpDownAlways(bool Value) { FUpDownAlways = Value; }
    TColor UpDownColor() const { return FUpDownColor; }
    void SetUpDownColor(TColor Value) { FUpDownColor = Value; }
    TColor UpDownColorSign() const { return FUpDownColorSign; }
    void SetUpDownColorSign(TColor Value) { FUpDownColorSign = Value; }
    TColor SepColor2() const { return D.common_sepColor2; }
    void SetSepColor2(TColor Value) { D.common_sepColor2 = Value; }
    TColor SepColor1() const { return D.common_sepColor1; }
    void SetSepColor1(TColor Value) { D.common_sepColor1 = Value; }
    TColor SepColor0() const { return D.common_sepColor0; }
    void SetSepColor0(TColor Value) { D.common_sepColor0 = Value; }
    TColor SepColorPas() const { return D.common_sepColorPas; }
    void SetSepColorPas(TColor Value) { D.common_sepColorPas = Value; }
    TColor SepColorGlass() const { return D.common_sepColorGlass; }
    void SetSepColorGlass(TColor Value) { D.common_sepColorGlass = Value; }
    TColor SepColorGlassPas() const { return D.common_sepColorGlassPas; }
    void SetSepColorGlassPas(TColor Value) { D.common_sepColorGlassPas = Value; }
    bool WrapTabs() const { return D.common_wrapTabs; }
    void SetWrapTabs(bool Value);
    bool IsUseTabActGlass() const { return D.common_isUseTabActGlass; }
    void SetIsUseTabActGlass(bool Value) { D.common_isUseTabActGlass = Value; }
    const TGlassRec &TabActGlass() const { return D.common_TabActGlass; }
    void SetTabActGlass(const TGlassRec &Value) { D.common_TabActGlass = Value; }
    bool IsUseTabPasGlass() const { return D.common_isUseTabPasGlass; }
    void SetIsUseTabPasGlass(bool Value) { D.common_isUseTabPasGlass = Value; }
    const TGlassRec &TabPasGlass() const { return D.common_tabPasGlass; }
    void SetTabPasGlass(const TGlassRec &Value) { D.common_tabPasGlass = Value; }
    bool IsTabPasGlass_OnlyOnHot() const { return D.common_isTabPasGlass_OnlyOnHot; }
    void SetIsTabPasGlass_OnlyOnHot(bool Value) { D.common_isTabPasGlass_OnlyOnHot = Value; }
    Integer PasTabIsolationMarg() const { return D.common_pasTabIsolationMarg; }
    void SetPasTabIsolationMarg(Integer Value) { D.common_pasTabIsolationMarg = Value; }
    Integer ImagesWidth() const { return D.common_imagesWidth; }
    void SetImagesWidth(Integer Value) { D.common_imagesWidth = Value; }
    Integer ImagesHeight() const { return D.common_imagesHeight; }
    void SetImagesHeight(Integer Value) { D.common_imagesHeight = Value; }
    TDragTabsType DragTabsType() const { return FDragTabsType; }
    // The strip's drop target follows: dttNone frees it, a drag type makes one for its format.
    void SetDragTabsType(TDragTabsType Value);
    // The font of the tabs, handed to the main tab back panel, whose children take it on.
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value);
    TUpBut *UpButton() const { return FUpButton; }
    TDownBut *DownButton() const { return FDownButton; }
    TListAllButton *TabListButton() const { return FTabListButton; }
    // What captions are measured with; the default device unless a test sets another (not owned).
    const TTextDevice *TextDevice = &DefaultTextDevice();

    // ---- Events ----
    TBeforeChangeTabProc BeforeClickTab;
    TBeforeChangeTabProc BeforeChangeTab;
    TNotifyEvent AfterChangeTab;
    TNotifyEvent OnClickCloseButton; // Sender: the tab
    TNotifyEvent OnAfterSetTabSizes;
    TOnDrawText OnDrawText;
    TOnShowList OnShowTabList;
    TOnSetPageButProps OnSetPageButProps;
    TOnBeforeRenameTab OnBeforeRenameTab;
    TOnUserEnterNewTabName OnUserEnterNewTabName;
    TOnAfterUserRenameTab OnAfterUserRenameTab;
    TOnDropTabFromOther OnDropTabFromOther;
    TOnDropOuterDataOnTab OnDropOuterDataOnTab;
    TOnCreateDropTarget OnCreateDropTarget;
    TOnStartDragTab OnStartDragTab;
    TOnCanInsertTab OnCanInsertTab;
    TNotifyEvent AfterTabDrop;

    // ---- Run-time state ----
    const TZorPagesState &State() const { return FState; }
    // An OnShowTabList handler that put items of its own before the tabs says how many.
    void SetTabsInListStartInd(Integer Value) { FState.TabsInListStartInd = Value; }

    // ---- Settings a host sets ----
    bool IsMonoSepTabColor = false;
    bool IsCanTabDoubleLine_WhileRenaming = false;
    Integer MaxAddWidthForTab = 0;
    bool IsActivateTabOnDragOver = false;
    Integer CodePage_OnDrag = 0;
    bool IsLeftRightTab_FixWidth = false;
    bool IsTabOnClick_AfterMouseUp = false;
    TDPData_Tab_Draw D;
    Integer ActTab_TabTopMarg = 0, ActTab_TextTopMarg = 0, PasTab_TabTopMarg = 0, PasTab_TextTopMarg = 0;
    Integer additionalMargOfTabs = 0;

    // ---- Panels ----
    TTabsExt *TabsMainBackPanel() const { return FTabsMainBackPanel; }
    TSheetsB *SheetsBackPanel() const { return FSheetsBackPanel; }
    TTabs *TabsBackPanel() const { return FTabsBackPanel; }
    // The panel of the scroll and list buttons; nullptr while the strip needs none.
    TZorPanelCC *UpDownPanel() const { return FUpDownPanel; }
    // Back panels leave the control when they are destroyed on their own.
    void ForgetBackPanel(QWidget *Panel);
    // Places the main tab back panel on its side and the sheet back panel in the rest.
    void AlignBackPanels();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    // The scroll panel goes with its buttons (later: it may be in the middle of one of their handlers).
    void FreeUpDownPanel();
    void CreateUpDownPanel();
    void PlaceUpDownPanel();
    // One step of a held scroll button (timer 70 back, 71 forward); it repeats while the button can scroll.
    void ScrollHoldTick(bool IsForward);
    // Drop target handlers of the strip panel.
    void OnTabsDragEnter(const QMimeData *dataObj, TPoint pt, Integer &dwEffect);
    void OnTabsDragOver(TPoint pt);
    void OnTabsDragLeave();
    void OnTabsDrop(Word iFormatNum, std::unique_ptr<TDragDropInfo> &DropInfo, const QByteArray &Medium,
                    TPoint DropPoint, bool IsDragByLeftButton, Integer &dwEffect);
    // Kind 0 enter, 1 leave, 2 over; IsTab: the data is in the tab format.
    void ShowTabDropFeedback(Integer X, Integer Y, bool IsTab, Integer Kind);
    void EndTabDragFeedback();
    // The index of the showing tab under a point of the strip panel; -1 none.
    Integer TabIndexAtStripPoint(const QPoint &P) const;
    // The host's answer whether a tab may go there; False when its handler freed the control.
    bool CanInsertTabAt(Integer iInsertAfterInd, bool &iIsCanInsert);
    // Every lit tab but iExcept goes dark.
    void ClearTabsHot(TTab *iExcept);
    // The pending delayed action becomes Action after Delay ms, for Obj.
    void StartTabTimerThread(QWidget *Obj, DWORD Delay, std::function<void()> Action);
    // One hover step over the back (forward) button; Stage 1, 2, 3 set the pause before the next step.
    void ScrollByHover(bool IsForward, Integer Stage);
    void ActivateTabByHover(const QPointer<TTab> &Tab);

    // A tab or sheet leaves with its partner while the layout waits; then one layout.
    void ExcludeWithOneLayout(TTab *Tab, TSheet *Sheet);
    // The cluster at Ind leaves: the index of an active page after it follows; True when it is the active page or
    // the neighbour waiting to become active, for LeftPageAt after the cluster went.
    bool PageLeaves(Integer Ind);
    // The page at Ind went that was active or waiting to be: its neighbour waits to become active.
    void LeftPageAt(Integer Ind);
    // The waiting step of that activation.
    void ActivateWaitingNeighbour();
    void SetTabAppearance(TColor &Field, TColor Value);
    // The natural or styled width of every tab with TabVisible, in tab order (the layout's sizes pass).
    std::vector<Integer> CalcTabWidths();
    void CalcWidthItems(TWidthItemsRec &Rec);
    Integer MeasureCaption(TTab *Tab, const QString &Text);
    // A sheet's place in the sheet back panel (which must exist).
    TRect SheetRect() const;
    void FreeRenamingMemo();
    bool IsHorizontal() const { return D.common_tabPosition == pptpTop || D.common_tabPosition == pptpBottom; }

    QWidget *FOwner;
    TZorPagesState FState;
    TTabClusters FTabs;
    TTabsExt *FTabsMainBackPanel = nullptr;
    TSheetsB *FSheetsBackPanel = nullptr;
    TTabs *FTabsBackPanel = nullptr;
    TZorPanelCC *FUpDownPanel = nullptr;
    TTabStyle FStyle = ppsTabs;
    TTabWidthStyle FTabWidthStyle = twsAllVisibleAndByVal;
    Integer FTabSizeMin = 0;
    Integer FTabSizeMax = 200;
    Integer FTabHeight = -1;
    Integer FTabMarg = 0;
    TUpBut *FUpButton = nullptr;
    TDownBut *FDownButton = nullptr;
    TListAllButton *FTabListButton = nullptr;
    bool FPanel3D = false;
    bool FUpDownRight = true;
    bool FUpDownAlways = false;
    TColor FUpDownColor = clNone;
    TColor FUpDownColorSign = 0;
    TDragTabsType FDragTabsType = dttNone;
    TFont FFont;
    TWindowTimers *FTimers;

    friend class TTab;
    friend class TSheet;
    friend class TSheetsB;
};

// ---- The panels ----

// What a tab is doing: the mouse on its close button, the buttons pressed over it, the host's hot mark, and what
// the last layout gave it. The tab and its control change it; others read it through TabState() and change it
// only through the tab's named operations.
struct TTabState {
    bool FMouseOnCloseButton = false;
    bool FCloseButtonDown = false;            // a left press on the close button waits for its release
    TShiftState DownedButtons = 0;            // ssLeft, ssRight, ssMiddle of the buttons pressed over the tab
    bool MouseInControl_Directly = false;     // the host shows the tab hot (its tools are dropped)
    Integer FCurrentAddedSpace = 0;           // the width the layout added to the natural width
    bool IsTextWidthMoreThanTabWidth = false; // the tab's width limits cut its caption
};

class TTab : public TZorPanel {
public:
    explicit TTab(QWidget *AOwner = nullptr);
    ~TTab() override;
    // A tab that belongs to iPanelPages from the start.
    static TTab *CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages);

    TSheet *Sheet() const { return FSheet; }
    void SetSheet(TSheet *Value) { FSheet = Value; }
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool Value);
    bool CanActive() const { return FCanActive; }
    void SetCanActive(bool Value) { FCanActive = Value; }

    Integer GetTabIndex() const;
    bool IsActive() const;
    TColor GetTabBrushColor() const;
    // The separator colours of Self (may be nullptr: the control's own) into iPages->D.
    static void SetSepColors(TTab *Self, TZorPages *iPages);
    // The close button's square in the tab's coordinates.
    TRect CloseButtonRect() const;
    // Where the caption goes: the tab less its strip margin (the raised tab's margins when the active tab is
    // raised), the separator, the text margins, the icon and the close button.
    TRect GetTextRect() const;
    // The caption's colour: HotFontColor under the host's hot mark; the control's TabColorFont for the active
    // tab; ColorFontPas, else the control's TabColorFontPas, for a passive one; clNone falls back a step, at
    // last to the font's own colour.
    TColor GetTabFontColor() const;
    // The mouse at (X, Y) counts as on the close button (only with ShowCloseButton).
    bool IsOnCloseButton(Integer X, Integer Y) const;
    // Fills the drawing record and calls the installed tab painter on Canvas.
    void DrawTabTo(TCanvas &Canvas);
    void FillTabDrawData(TCanvas &Canvas);

    // Colours and appearance; clNone: the control's, clDefault: the control's separator colours.
    TColor ColorSepInAct = clNone;
    TColor ColorSepInPas = clNone;
    TColor ColorFontPas = clNone;
    TColor SepColorOutAct = clDefault, SepColor1 = clDefault, SepColor0 = clDefault;
    TColor SepColorGlass = clDefault, SepColorGlassPas = clDefault, SepColorOutPas = clDefault;
    TColor FlameColorAct = clDefault, FlameColorPas = clDefault;
    TColor HotFontColor = clNone;
    TColor LeftSepColor = clNone, RightSepColor = clNone;
    bool IsUseTabSelfActGlass = false, IsUseTabSelfPasGlass = false;
    TGlassRec FTabActGlass, FTabPasGlass;
    TMouseCheckProcEvent OnMouseDown_BeforeActive;
    // A press that went on after the activation it made (also a double click, with ssDouble).
    TMouseEvent OnMouseDown_AfterActive;
    TTabConstraints Constraints;
    TAlignment Alignment = taCenter;
    Integer Tag = 0;

    TZorPages *FPanelPages = nullptr;
    HICON IconHandle = 0; // owned
    Integer IconWidth = 0, IconHeight = 0;
    bool IsIconYCenter = false;
    TTabStyle TabStyle = ppsTabs;
    uintptr_t UserData = 0;
    TColorCateg ColorCateg = ccNone;

    // ---- Run-time state ----
    const TTabState &TabState() const { return FTabState; }
    bool MouseInControl_Directly() const { return FTabState.MouseInControl_Directly; }
    // The host's hot mark, stored only: the tab shows it at its next paint.
    void SetMouseInControl_Directly(bool Value) { FTabState.MouseInControl_Directly = Value; }
    // What the layout found: the width it added beyond the natural width, and whether the limits cut the caption.
    void SetCurrentAddedSpace(Integer Value) { FTabState.FCurrentAddedSpace = Value; }
    void SetIsTextWidthMoreThanTabWidth(bool Value) { FTabState.IsTextWidthMoreThanTabWidth = Value; }

    // The press handling; True when the press goes on to the panel's own handling (OnMouseDown, click).
    bool MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // After the panel's own release handling. These two answer False when a handler freed the tab.
    bool MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    bool MouseMove(TShiftState Shift, Integer X, Integer Y);
    // The end of renaming this tab: with iIsAccept the editor's text, if the host agrees, becomes the caption.
    // The editor goes, then OnAfterUserRenameTab runs, or without it the tabs are laid out.
    void RenameEnd(bool iIsAccept, bool iIsExitByJumpToOtherForm);

protected:
    bool event(QEvent *Event) override;
    void Paint() override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    void OnTabHot(THotType HotType);
    void SetMouseOnCloseButton(bool Value);

    TTabState FTabState;
    TSheet *FSheet = nullptr;
    bool FTabVisible = false;
    bool FShowCloseButton = false;
    bool FCanActive = true;
};

class TSheet : public TZorPanel {
public:
    explicit TSheet(QWidget *AOwner = nullptr) : TZorPanel(AOwner) {}
    ~TSheet() override;
    static TSheet *CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages);
    TTab *Tab() const { return FTab; }
    void SetTab(TTab *Value) { FTab = Value; }
    TZorPages *FPanelPages = nullptr;

private:
    TTab *FTab = nullptr;
};

class TTabsExt : public TZorPanel {
public:
    explicit TTabsExt(QWidget *AOwner = nullptr) : TZorPanel(AOwner) {}
    ~TTabsExt() override;
    static TTabsExt *CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages);
    TZorPages *FPanelPages = nullptr;
};

class TTabs : public TZorPanel {
public:
    explicit TTabs(QWidget *AOwner = nullptr) : TZorPanel(AOwner) {}
    ~TTabs() override;
    static TTabs *CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages);
    TZorPages *FPanelPages = nullptr;
    TFileDropTarget *FDropTarget = nullptr; // owned

protected:
    void resizeEvent(QResizeEvent *Event) override;
};

class TSheetsB : public TZorPanel {
public:
    explicit TSheetsB(QWidget *AOwner = nullptr) : TZorPanel(AOwner) {}
    ~TSheetsB() override;
    static TSheetsB *CreateAndInclude(QWidget *AOwner, TZorPages *iPanelPages);
    TZorPages *FPanelPages = nullptr;

protected:
    void Paint() override;
    void resizeEvent(QResizeEvent *Event) override;
};
