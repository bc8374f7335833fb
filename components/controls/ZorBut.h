#pragma once
// A painted push button of up to two parts: the main part, which clicks, and a drop part with a small
// downward triangle, which opens a list. Either part can be missing or disabled on its own, the main part
// can latch down, and the whole button can be a drop part. The button keeps no look of its own: it points
// to shared appearance records per surface state (filled by a style or the host).
//
// The button is split in three: plain records of what it is doing (TZorButState), how it looks
// (TZorButLook) and what it shows (TZorButContent); a free painter (PaintZorBut) that turns the records into
// pixels on any canvas; and the widget, which owns the records, runs the state machine in the VCL-named
// handlers below, forwards Qt's events to them and lets others read the records through accessors.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "zorButLib.h"
#include "zorControlsLib.h"
#include "zorDrawPlug.h"
#include "zorShine.h"
#include "zorUni_Lib_Strings.h"
#include "ZorPopup.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

enum TFocusStyle { fsNone, fsBlackAndWhite };

// Replaces the caption drawing of a part.
using TDrawButText = std::function<void(QObject *Sender, TCanvas &iCanvas, TDrawSurfaceState iState)>;
// Lets the owner supply a caption just before it is used.
using TOnGetCaption = std::function<void(QObject *Sender, QString &iCaption)>;
// Keyboard scrolling like a combo box: -1 / 1 a line, -2 / 2 a page, -3 / 3 to the start or the end.
using TOnScrollBut = std::function<void(QObject *Sender, int8_t iScroll)>;

// An accelerator of a caption (for accelerator tables of hosts).
struct TAccelDesc {
    QChar AccelChar;
    Integer PosInStr = 0;
    Integer ForItemInd = 0;
};

// Where the button's surface look comes from. Two buttons with equal descriptions share cached surfaces.
struct TButSurface {
    TPButtonColorsRec PColorsDescs = nullptr; // the main part's colours
    TTriangleZone TriangleZone{0, false, true};
    TPButtonColorsRec PTriangleZoneColors = nullptr; // the drop part's colours
    TPButtonGlassSizes PGlassSizes = nullptr;
    TPButtonFrameForm PFrameForm = nullptr;
    TPButtonFrameGlassHeights PFrameGlassHeights = nullptr;

    friend bool operator==(const TButSurface &a, const TButSurface &b)
    {
        return a.PColorsDescs == b.PColorsDescs && a.TriangleZone.ZoneSize == b.TriangleZone.ZoneSize &&
               a.TriangleZone.IsWholeButtonTriangle == b.TriangleZone.IsWholeButtonTriangle &&
               a.TriangleZone.IsTriangleZoneInRight == b.TriangleZone.IsTriangleZoneInRight &&
               a.PTriangleZoneColors == b.PTriangleZoneColors && a.PGlassSizes == b.PGlassSizes &&
               a.PFrameForm == b.PFrameForm && a.PFrameGlassHeights == b.PFrameGlassHeights;
    }
};

// One cached part surface: the painted area inside the borders for one size, blend, surface and forms.
struct TButCache {
    Integer CWidth = 0;
    Integer CHeight = 0;
    TDrawSurfaceState State1 = dssSimple; // blended from
    TDrawSurfaceState State2 = dssSimple; // blended to
    bool IsMainPart = false;
    Integer Percent = 0;
    TButSurface ButSurface;
    TPBordersFormRec PBrdForms = nullptr; // the part's border forms: they decide the 3D frame
    std::unique_ptr<TBitmap> BMP;
};
using TPButCache = TButCache *;

// The process-wide surface cache, oldest first, at most ButCacheLimit entries.
inline constexpr int ButCacheLimit = 100;
const std::vector<std::unique_ptr<TButCache>> &ButCaches();
void FreeButCaches();

// A whole button's picture for one size, state, look, content and background. A button keeps the face it
// shows, and every button that would paint the same pixels shows the same face: a new button in the place of
// an old one is painted by a copy. Faces no button shows are kept up to ButFacesKeptBytes, the newest.
struct TButFace;
struct TButFaceUse;
inline constexpr size_t ButFacesKeptBytes = size_t(8) << 20;
// The faces that buttons show or the cache keeps.
size_t ButFaceCount();
// Forgets the kept faces; a button that shows one keeps it while it fits.
void FreeButFaces();

// How a caption lays out: lines, sizes and where a triangle that follows the text goes.
struct TButtonTextMeasure {
    Integer Overhang = 0;
    Integer TriOffsetY = 0;
    Integer TriOffsetX = 0;
    Integer TextHeight = 0;
    Integer TextWidth = 0;
    bool IsMultiLine = false;
    Integer LineHeight = 0;
    Integer TriAdd = 0;
    TStringArrayW Lines;
};

// Measures a caption in the canvas font; with Desc.Wrap its line breaks make lines. IsWithTriangle places
// a triangle of TriWidth, Space after the text (after the last line of several).
void MeasureButtonText(bool IsWithTriangle, const TButtonTextDesc &Desc, Integer Space, Integer TriWidth,
                       const TCanvas &Canvas, const QString &Text, TButtonTextMeasure &M);
// The size of a drop part's caption along its zone: the width for a zone at the right, else the height,
// with room for a triangle of TrSize. Canvas may be nullptr, and then OnGetCanvas gives one.
Integer GetTriangleZoneTextSize(const QString &Text, Integer TrSize, Integer Space, bool IsZoneAtRight,
                                bool IsWithTriangle, const TCanvas *Canvas,
                                const std::function<const TCanvas *()> &OnGetCanvas);

// Window timers of the button.
inline constexpr int ButBlendTimer = 1;
inline constexpr int ButLeaveWatchTimer = 2;
inline constexpr Integer ButLeaveWatchInterval = 200;
inline constexpr Integer ButDefaultBlendPause = 20;
inline constexpr Integer ButDefaultBlendStep = 15;
// The window system never runs a timer faster.
inline constexpr Integer ButMinTimerPause = 10;
// A press this soon after the list closed counts as a press on the open list.
inline constexpr DWORD ButPressAfterCloseMs = 20;
// A drop that is not direct is ignored this soon after the list closed.
inline constexpr DWORD ButDropAfterCloseMs = 50;

// ---- The records ----

// What the button is doing: hot, pressed, down, enabled per part, the fade, the focus. The handlers change
// it; the painter reads it and records the part states it painted.
struct TZorButState {
    // The fade in progress (a type of its own, unlike the painted panel's).
    enum TDrawState { dsNone, dsMouseEnter, dsMouseLeave };

    bool FDown = false; // the main part latched down
    bool FIsMouseDown = false;
    bool FMouseInControl = false;
    bool FIsMouseOnMainPart = false;
    bool FIsMouseDownOnMainPart = false;
    bool FEnabledPartMain = true;
    bool FEnabledPartTriangle = true;
    bool FDownListExist = false; // the drop list is open (a list button keeps it)
    bool FMyEnabled = true;      // the button's own enabled state
    bool FMouseInControl_Directly = false;
    bool FIsFocusOnMainPart = true;
    bool IsFocused = false; // the keyboard focus is on the button
    Integer FTimerBlendPercent = 0;
    bool FIsMouseOnMainPart_BeforeLeave = false;
    TDrawSurfaceState FMainPartDrawState_BeforeLeave = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState_BeforeLeave = dssSimple;
    TDrawSurfaceState FMainPartDrawState_Metamorphose1 = dssSimple; // blended from
    TDrawSurfaceState FMainPartDrawState_Metamorphose2 = dssSimple; // blended to
    TDrawSurfaceState FTrianglePartDrawState_Metamorphose1 = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState_Metamorphose2 = dssSimple;
    Integer TimerBlendPercent_ForCacheAndRealUse = 0; // the blend percent of the paint in progress
    Integer FSaveTimerBlendPercent_ForEnterLeave = 0; // reached while fading in; the fade-out starts there
    Integer FTimerBlendStep = 0;                      // negative while fading out
    TDrawState FDrawState = dsNone;
    TDrawSurfaceState FMainPartDrawState = dssSimple; // computed by the last paint
    TDrawSurfaceState FTrianglePartDrawState = dssSimple;
    DWORD FTimeClose = 0; // tick count when the drop list last closed
    bool IsSkipMouseDown = false;
    bool WhenPressDown_DownListExisted = false;
};

// How the button looks: the appearance records that SetZorButAllDescs hands over (shared, not owned) and the
// few flags of its own look.
struct TZorButLook {
    TBitmap **PParentPattern = nullptr;
    bool IsParentPattern_BackBmp = false;
    TColor *PParentColor = nullptr;
    TButSurface Surf;
    TPBordersFormRec PBrdFormDescs = nullptr;
    TPBordersFormRec PTriangleBrdFormDescs = nullptr;
    TPButtonTrianglePos PTrianglePos = nullptr;
    TPTriangleColors PTriangleColors = nullptr;
    TButtonTextDesc TextMainPartDesc;
    TButtonTextDesc TextTrPartDesc;
    TPButtonTextStates PTextMainPartStates = nullptr;
    TPButtonTextStates PTextTrPartStates = nullptr;
    TPBlendSpeed PBlendSpeed = nullptr; // nullptr: ButDefaultBlendPause, ButDefaultBlendStep
    TRect Margs;                        // around both parts
    TFocusStyle FocusStyle = fsBlackAndWhite;
    bool FIsDrawTriangle = true;
    bool IsUseSelfFontColor = false;
    bool IsMotionless_UnderClick = false;
    bool IsImmediatelyShowHot = false;
    TColor Color = clWindow;
    friend bool operator==(const TZorButLook &, const TZorButLook &) = default;
};

// What the button shows: captions, font and picture.
struct TZorButContent {
    QString FCaption;
    QString FCaptionTr;
    TFont FFont;
    TCustomImageList *FImageList = nullptr;
    Integer FImageIndex = 0;
    HICON IconHandle = 0;
    Integer IconWidth = 16;
    Integer IconHeight = 16;
    bool IsConsiderThatImageExists = false;
    Integer FShadow = 0; // shadow offset of an image-list picture
    bool FShadowBelow = false;
    bool IsMayIconEnabled = true;
    bool IsIconAllwaysEnabled = false;
    bool IsUseSmoothDrawIcon = false;
    const TOneShine *PCurShine = nullptr; // drawn over the picture's centre; nullptr: none
    friend bool operator==(const TZorButContent &, const TZorButContent &) = default;
};

// Where the last paint put the content of the parts.
struct TZorButLayout {
    Integer xTxt = 0, yTxt = 0, xPic = 0, yPic = 0, xTr = 0, yTr = 0;
    Integer CurPicX = 0; // the picture's place, drawn pressed
    Integer CurPicY = 0;
    // The picture of the last layout that had one: the centre of the shine.
    Integer SavePic_X = 0;
    Integer SavePic_Y = 0;
    Integer SavePic_W = 0;
    Integer SavePic_H = 0;
};

// What the painter asks of its caller; every hook is optional.
struct TZorButPaintHooks {
    QObject *Sender = nullptr; // when set, the painter stops as soon as a hook has freed it
    TPoint Pos;                // the button's place in its parent: its place in a parent pattern
    std::function<void(TCanvas &Canvas)> DrawParentImage; // the parent behind, without pattern and colour
    std::function<void(TCanvas &Canvas)> DrawBack;        // the owner paints every background instead
    std::function<void(bool IsMainPart, QString &Caption)> GetCaption;
    std::function<void(TCanvas &Canvas, TDrawSurfaceState State)> DrawButText; // replaces a caption
    std::function<void(TCanvas &Canvas)> Draw;                                 // after the button is painted
};

// ---- State, geometry and painting without a widget ----

bool ZorButPartEnabled(const TZorButState &S, bool IsMainPart);
TDrawSurfaceState ZorButSurfaceState(const TZorButState &S, bool IsMainPart);
// dssDown, dssHotDown, dssHotDownPas and dssUnderClick.
bool IsPressedLook(TDrawSurfaceState State);
// One tick of the fade; True when it has arrived at 0 or 100 % (or cannot move).
bool ZorButBlendTick(TZorButState &S);

bool IsWholeButtonTriangle(const TZorButLook &L);
// The parts of a W x H button, inside its Margs when WithMargins; TriangleR is left alone without a drop part.
void ZorButPartRects(const TZorButLook &L, Integer W, Integer H, TRect &MainR, TRect &TriangleR, bool WithMargins);
bool ZorButPartExists(const TZorButLook &L, bool IsMainPart);
bool ZorButOverTrianglePart(const TZorButLook &L, Integer W, Integer H, const TPoint &P);
void ZorButPicSize(const TZorButContent &C, bool WithPic, Integer &W, Integer &H);
void ZorButTriangleParams(const TZorButLook &L, bool IsMainPart, TDrawSurfaceState State, TColor &Color,
                          TColor &Color3DBrd, Integer &TrSize, Integer &TriWidth, Integer &TriHeight);

// Paints the whole button over R of Canvas: the background where a surface lets it show, the surfaces, the
// content of both parts, the focus frame, the owner's drawing and the shine. State gets the part states and
// the blend percent of this paint, Layout where the content went. False when a hook freed Hooks.Sender:
// then painting stopped at once.
bool PaintZorBut(TCanvas &Canvas, const TRect &R, TZorButState &State, const TZorButLook &Look,
                 const TZorButContent &Content, TZorButLayout &Layout, const TZorButPaintHooks &Hooks = {});

class TZorBut : public QWidget {
public:
    using TDrawState = TZorButState::TDrawState;
    using enum TZorButState::TDrawState;

    explicit TZorBut(QWidget *AOwner = nullptr);
    ~TZorBut() override;

    // Stores every appearance pointer and copies the zone and both text descriptions; no repaint.
    void SetZorButAllDescs(TBitmap **pBmpPattern, TColor *ipParentColor, TPButtonColorsRec pSurfaceColors,
                           TPBordersFormRec pBrdForm, TTriangleZone iTrZone, TPButtonTrianglePos pTrPos,
                           TPButtonColorsRec pTrSurfaceColors, TPBordersFormRec pTrBrdForm, TPTriangleColors pTrColors,
                           TButtonTextDesc iTxtMainPartDesc, TButtonTextDesc iTxtTrPartDesc,
                           TPButtonTextStates pTxtMainPartStates, TPButtonTextStates pTxtTrPartStates,
                           TPButtonGlassSizes pGSizes, TPButtonFrameForm ipFrameForm,
                           TPButtonFrameGlassHeights pFrameGlassSizes, TPBlendSpeed ipBlendSpeed);

    // ---- The records ----
    const TZorButState &State() const { return FState; }
    const TZorButLook &Look() const { return FLook; }
    // Stores the whole look and repaints.
    void SetLook(const TZorButLook &Value);
    const TZorButContent &Content() const { return FContent; }
    // Stores the whole content and repaints (the caption's accelerator follows).
    void SetContent(const TZorButContent &Value);
    const TZorButLayout &Layout() const { return FLayout; }

    // ---- Properties ----
    bool AllowDown() const { return FAllowDown; }
    void SetAllowDown(bool Value) { FAllowDown = Value; }
    bool Down() const { return FState.FDown; }
    void SetDown(bool Value);
    // The button's own enabled state; a disabled plain button that shows hints keeps its window enabled.
    bool Enabled() const { return FState.FMyEnabled; }
    void SetEnabled(bool Value);
    bool EnabledPartMain() const { return FState.FEnabledPartMain; }
    void SetEnabledPartMain(bool Value);
    bool EnabledPartTriangle() const { return FState.FEnabledPartTriangle; }
    void SetEnabledPartTriangle(bool Value);
    const QString &Caption() const { return FContent.FCaption; }
    void SetCaption(const QString &Value);
    const QString &CaptionTr() const { return FContent.FCaptionTr; }
    void SetCaptionTr(const QString &Value);
    const TFont &Font() const { return FContent.FFont; }
    void SetFont(const TFont &Value);
    TCustomImageList *ImageList() const { return FContent.FImageList; }
    void SetImageList(TCustomImageList *Value);
    Integer ImageIndex() const { return FContent.FImageIndex; }
    void SetImageIndex(Integer Value);
    Integer Shadow() const { return FContent.FShadow; }
    void SetShadow(Integer Value);
    bool ShadowBelow() const { return FContent.FShadowBelow; }
    void SetShadowBelow(bool Value);
    // The hint shows only while ShowHint is set.
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool IsDrawTriangle() const { return FLook.FIsDrawTriangle; }
    void SetIsDrawTriangle(bool Value);
    bool DownListExist() const { return FState.FDownListExist; }
    bool MouseInControl_Directly() const { return FState.FMouseInControl_Directly; }
    void SetMouseInControl_Directly(bool Value);
    bool CanFocusing() const { return FCanFocusing; }
    // An OnMouseDown handler sets it to cancel the press.
    void SetIsSkipMouseDown(bool Value) { FState.IsSkipMouseDown = Value; }
    // The picture as an icon of Width x Height, kept by the caller unless IsDestroyIcon is set.
    HICON IconHandle() const { return FContent.IconHandle; }
    void SetIcon(HICON Icon, Integer Width, Integer Height);
    // The button destroys its icon with itself.
    bool IsDestroyIcon() const { return FIsDestroyIcon; }
    void SetIsDestroyIcon(bool Value) { FIsDestroyIcon = Value; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown; // may call SetIsSkipMouseDown to cancel the press
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    // The drawing handlers, and the caption handlers when the paint asks them, may not free the button.
    TNotifyEvent OnDraw;     // after the button is painted, on CanvasCur
    TNotifyEvent OnDrawBack; // paints the background instead of the button, on CanvasCur
    TDrawButText OnDrawButText;
    TOnGetCaption OnGetCaption;
    TOnGetCaption OnGetCaptionTr;
    TOnScrollBut OnScrollAsCombo;

    // ---- State and layout ----
    TDrawSurfaceState GetDrawSurfaceState(bool iIsMainPart) const;
    bool IsButNowDown(bool iIsMainPart) const;
    bool GetIsMouse_OverTrianglePartOfButton(const TPoint &iLocalPoint) const;
    // The coming mouse-up makes no click.
    void SkipClick_ForMouseUp() { FState.FIsMouseDown = false; }
    void GetPartRects(TRect &MainR, TRect &TriangleR, bool WithMargins) const;
    bool PartExists(bool IsMainPart) const;
    bool IsPartEnabled(bool IsMainPart) const;
    bool IsWholeButtonTriangle() const { return ::IsWholeButtonTriangle(FLook); }

    // Opens the drop list; the base button has none. A press or keyboard click on the drop part calls it
    // with False, hosts with True.
    virtual void DropList(bool iIsDirectlyDrop);

    // ---- Handlers (the widget's events forward here) ----
    // The handlers call out to the host's events, which may free the button: whoever calls them from outside
    // must not touch the button afterwards without a guard.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void Click();
    virtual void DblClick();
    // The mouse entered or left: the button's own steps, then OnMouseEnter or OnMouseLeave, which wait when this
    // runs inside Qt's enter or leave event.
    void CMMouseEnter();
    void CMMouseLeave();
    // Ends the hot look when the mouse is no longer over the button.
    void CheckMouseLeave();
    void WMTimer(int TimerId);
    // A dialog key (Enter, Space) on the focused button: True when it was used.
    bool DialogKey(Integer Key, TShiftState Shift);
    // A typed character, or an accelerator: True when it was used.
    bool DialogChar(char32_t Key, TShiftState Shift);
    // Keys of the focused button (scrolling, moving the focus between the parts): True when used.
    virtual bool KeyDown(Integer Key, TShiftState Shift);
    // 1 when the keyboard click did something, else 0.
    Integer KeyboardClick();
    // A copy of *Shine is drawn over the picture at once; nullptr removes a shine.
    void SetShine(const TOneShine *Shine);
    // The button's timers (a child made when first asked for).
    const TWindowTimers &Timers() const { return OwnTimers(); }

    // ---- Painting ----
    // Whether a paint covers each pixel of the button and calls no owner's handler (which might free it): what
    // lies under the button never shows.
    bool PaintsWholeArea() const;
    // Composes the whole button off-screen and copies it to Target at (0, 0).
    void DrawButtonTo(TCanvas &Target);
    // The whole button in Bmp, which takes the button's size. False when a handler freed the button.
    bool ComposeButton(TBitmap &Bmp);
    void GetPicSize(bool WithPic, Integer &W, Integer &H) const;
    void GetTriangleParams(bool IsMainPart, TDrawSurfaceState State, TColor &Color, TColor &Color3DBrd, Integer &TrSize,
                           Integer &TriWidth, Integer &TriHeight) const;

    TCanvas *CanvasCur = nullptr; // the canvas of the paint in progress, for OnDraw and OnDrawBack
    Integer ModalResult = 0;
    bool isSkipProcEnter_WhenDownState = false; // Enter does not click while the button is down

protected:
    // Makes the button a tab stop that takes the keyboard focus (the focusable variants).
    void SetCanFocusing(bool Value);
    // A press on the drop part found the list open: a list button closes it here.
    virtual void DropPartPressedWithListOpen() {}
    // The tick count the list's close times are taken and compared by.
    virtual DWORD ButTick() const;

    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;

    // Derived buttons (the list button) drive the state themselves.
    TZorButState FState;
    TZorButLook FLook;
    TZorButContent FContent;

private:
    // The enter with the mouse at Local, up to OnMouseEnter.
    void MouseEnter(const QPoint &Local);
    void StartBlend(Integer Percent, Integer Direction);
    // False when a handler freed the button.
    bool BlendTick();
    bool CanTakeFocus() const;
    void UpdateAccelShortcut();

    TZorButLayout FLayout;
    std::shared_ptr<const TButFace> FFace; // what the last paint showed, when the face cache painted it
    bool IsFaceCached() const;
    // Whether the face a paint would show is known before it paints, over Bmp's pixels (nullptr: a new bitmap);
    // FFace then holds it.
    bool FindFace(TButFaceUse &Use, const TBitmap *Bmp);
    // The picture a paint of the widget would draw, when a face has it; nullptr otherwise.
    const QImage *ShownFace();
    TOneShine CurShine; // the shine FContent.PCurShine points to
    bool FAllowDown = false;
    bool FCanFocusing = false;
    bool FIsDestroyIcon = false;
    bool FShowHint = false;
    QString FHint;
    TWindowTimers &OwnTimers() const;
    void KillTimer(int Id);
    mutable TWindowTimers *FTimers = nullptr; // made on first use: most buttons never run one
    int FAccelShortcutId = 0;
};

// A button that is a tab stop and takes the keyboard focus.
class TZorButF : public TZorBut {
public:
    explicit TZorButF(QWidget *AOwner = nullptr);
};

// What the host sets for every button of the process.
struct TZorButOptions {
    // Whether the lists that list buttons open take the activation.
    bool IsActivateDropDowns = true;
};
TZorButOptions &ZorButOptions();
// The options back to their start values.
void ResetZorButOptions();

// The two-part button whose drop part opens a popup list over the button's own list description. Every drop
// makes a new popup with the button's list settings and events; its close comes back to the button, which
// then shows its hint again.
class TZorButList : public TZorBut {
public:
    explicit TZorButList(QWidget *AOwner = nullptr);
    ~TZorButList() override;

    // Opens the list; not directly (a press or key on the drop part), nothing happens right after a close.
    void DropList(bool iIsDirectlyDrop) override;
    // The open main list; nullptr without one.
    TDropList *GetMainListBox() const;
    // Hands the open list windows over to the caller: neither the popup nor the button frees them any more.
    void ClearStackFormsPointers_AndSaveToArray(TWinArr &iWinControls_Arr);
    // Alt + Down opens the list.
    bool KeyDown(Integer Key, TShiftState Shift) override;

    // The popup of the last drop (owned); nullptr before the first.
    TZorPopup *Popup() const { return FPopup; }

    bool ListAlignLeft = true;
    TColor ListBorderColor = clBlack;
    bool ListRing = false;
    TDrawItemEvent OnDrawItem; // drawing: may not free the button or its list
    TOnShowList OnShowList;
    TOnListDefaultItem OnListDefaultItem;
    TItemButtonOnClick OnListMouseOverButton;
    TCloseList OnCloseList; // the list closes; the popup's OnListClose tells what its fields hold then
    const TCustomImageList *ListImageList = nullptr; // not owned
    bool ListAutoSize = true;
    Integer ListWidth = 0;
    Integer ListHeight = 0;
    Integer ListMaxWidth = 0;
    Integer ListMaxHeight = 0;
    Integer ListAddWidth = 0;
    Integer ListItemHeight = 0;
    TFontStyles ListFontStyle;
    TNotifyEvent OnListClick;
    TNotifyEvent OnListEnterItem;
    TOnListBeforeEnterItem OnListBeforeEnterItem;
    TEnabledItemEvent OnListEnabledItem;
    TKeyEvent OnListKeyDown;
    TKeyEvent OnListKeyUp;
    TKeyPressEvent OnListKeyPress;
    TMouseEvent OnListMouseDown;
    TMouseEvent OnListMouseUp;
    TMouseMoveEvent OnListMouseMove;
    TMeasureItemWidthEvent OnListMeasureWidth;
    TMeasureItemEvent OnListMeasureHeight;
    TOnListDeleteItem OnListDeleteItem;

    TListsDescription Lister;
    TRect NearRect; // the anchor on the screen; all zero: the button's margin box
    TPoint OverCenterPoint;

protected:
    void DropPartPressedWithListOpen() override;

private:
    // The popup tells that its lists close.
    void ListClosed();

    QPointer<TZorPopup> FPopup;
    bool FSaveShowHint = false;
};

// The list button as a tab stop that takes the keyboard focus.
class TZorButListF : public TZorButList {
public:
    explicit TZorButListF(QWidget *AOwner = nullptr);
};
