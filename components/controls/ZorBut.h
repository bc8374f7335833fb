#pragma once
// A painted push button of up to two parts: the main part, which clicks, and a drop part with a small
// downward triangle, which opens a list. Either part can be missing or disabled on its own, the main part
// can latch down, and the whole button can be a drop part. The button keeps no look of its own: it points
// to shared appearance records per surface state (filled by a style or the host).
//
// The button is three layers: its state (hot, pressed, down, enabled per part, the hot blending and the
// mouse-leave watch) in the VCL-named handlers below, which run without painting; the painter, which
// composes the whole button on any canvas (DrawButtonTo); and the Qt event overrides, which only forward.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "zorButLib.h"
#include "zorDrawPlug.h"
#include "zorShine.h"
#include "zorUni_Lib_Strings.h"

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

// One cached part surface: the painted area inside the borders for one size, blend and surface.
struct TButCache {
    Integer CWidth = 0;
    Integer CHeight = 0;
    TDrawSurfaceState State1 = dssSimple; // blended from
    TDrawSurfaceState State2 = dssSimple; // blended to
    bool IsMainPart = false;
    Integer Percent = 0;
    TButSurface ButSurface;
    std::unique_ptr<TBitmap> BMP;
};
using TPButCache = TButCache *;

// The process-wide surface cache, oldest first, at most ButCacheLimit entries.
inline constexpr int ButCacheLimit = 100;
const std::vector<std::unique_ptr<TButCache>> &ButCaches();
void FreeButCaches();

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

class TZorBut : public QWidget {
public:
    // The fade in progress (a type of its own, unlike the painted panel's).
    enum TDrawState { dsNone, dsMouseEnter, dsMouseLeave };

    explicit TZorBut(QWidget *AOwner = nullptr);
    ~TZorBut() override;

    // Stores every appearance pointer and copies the zone and both text descriptions; no repaint.
    void SetZorButAllDescs(TBitmap **pBmpPattern, TColor *ipParentColor, TPButtonColorsRec pSurfaceColors,
                           TPBordersFormRec pBrdForm, TTriangleZone iTrZone, TPButtonTrianglePos pTrPos,
                           TPButtonColorsRec pTrSurfaceColors, TPBordersFormRec pTrBrdForm,
                           TPTriangleColors pTrColors, TButtonTextDesc iTxtMainPartDesc,
                           TButtonTextDesc iTxtTrPartDesc, TPButtonTextStates pTxtMainPartStates,
                           TPButtonTextStates pTxtTrPartStates, TPButtonGlassSizes pGSizes,
                           TPButtonFrameForm ipFrameForm, TPButtonFrameGlassHeights pFrameGlassSizes,
                           TPBlendSpeed ipBlendSpeed);

    // ---- Properties ----
    bool AllowDown() const { return FAllowDown; }
    void SetAllowDown(bool Value) { FAllowDown = Value; }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // The button's own enabled state; a disabled plain button that shows hints keeps its window enabled.
    bool Enabled() const { return FMyEnabled; }
    void SetEnabled(bool Value);
    bool EnabledPartMain() const { return FEnabledPartMain; }
    void SetEnabledPartMain(bool Value);
    bool EnabledPartTriangle() const { return FEnabledPartTriangle; }
    void SetEnabledPartTriangle(bool Value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    const QString &CaptionTr() const { return FCaptionTr; }
    void SetCaptionTr(const QString &Value);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value);
    TCustomImageList *ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList *Value);
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &Value) { setToolTip(Value); }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    bool IsDrawTriangle() const { return FIsDrawTriangle; }
    void SetIsDrawTriangle(bool Value) { FIsDrawTriangle = Value; }
    bool DownListExist() const { return FDownListExist; }
    bool MouseInControl_Directly() const { return FMouseInControl_Directly; }
    void SetMouseInControl_Directly(bool Value);
    bool CanFocusing() const { return FCanFocusing; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown; // may set IsSkipMouseDown to cancel the press
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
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
    void SkipClick_ForMouseUp() { FIsMouseDown = false; }
    void GetPartRects(TRect &MainR, TRect &TriangleR, bool WithMargins) const;
    bool PartExists(bool IsMainPart) const;
    bool IsPartEnabled(bool IsMainPart) const;
    bool IsWholeButtonTriangle() const { return Surf.TriangleZone.ZoneSize > 0 && Surf.TriangleZone.IsWholeButtonTriangle; }

    // Opens the drop list; the base button has none. A press or keyboard click on the drop part calls it
    // with False, hosts with True.
    virtual void DropList(bool iIsDirectlyDrop);

    // ---- Handlers (the widget's events forward here) ----
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void Click();
    virtual void DblClick();
    void CMMouseEnter();
    void CMMouseLeave();
    // Ends the hot look when the mouse is no longer over the button.
    void CheckMouseLeave();
    void WMTimer(int TimerId);
    // A dialog key (Enter, Space) on the focused button: True when it was used.
    bool DialogKey(Integer Key, TShiftState Shift);
    // A typed character, or an accelerator: True when it was used.
    bool DialogChar(QChar Key, TShiftState Shift);
    // Keys of the focused button (scrolling, moving the focus between the parts): True when used.
    virtual bool KeyDown(Integer Key, TShiftState Shift);
    // 1 when the keyboard click did something, else 0.
    Integer KeyboardClick();
    // A copy of *Shine is drawn over the picture at once; nullptr removes a shine.
    void SetShine(const TOneShine *Shine);
    const TWindowTimers &Timers() const { return *FTimers; }

    // ---- Painting ----
    // Composes the whole button off-screen and copies it to Target at (0, 0).
    void DrawButtonTo(TCanvas &Target);
    // The whole button in Bmp, which takes the button's size.
    void ComposeButton(TBitmap &Bmp);
    void GetPicSize(bool WithPic, Integer &W, Integer &H) const;
    void GetTriangleParams(bool IsMainPart, TDrawSurfaceState State, TColor &Color, TColor &Color3DBrd,
                           Integer &TrSize, Integer &TriWidth, Integer &TriHeight) const;

    // ---- Fields that hosts, styles and derived buttons use ----
    bool FIsMouseDown = false;
    bool FMouseInControl = false;
    bool FIsMouseOnMainPart = false;
    bool FIsMouseDownOnMainPart = false;
    Integer FTimerBlendPercent = 0;
    bool FIsMouseOnMainPart_BeforeLeave = false;
    TDrawSurfaceState FMainPartDrawState_BeforeLeave = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState_BeforeLeave = dssSimple;
    TDrawSurfaceState FMainPartDrawState_Metamorphose1 = dssSimple;
    TDrawSurfaceState FMainPartDrawState_Metamorphose2 = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState_Metamorphose1 = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState_Metamorphose2 = dssSimple;
    bool FIsFocusOnMainPart = true;
    Integer FShadow = 0;
    bool FShadowBelow = false;
    Integer TimerBlendPercent_ForCacheAndRealUse = 0;
    Integer FSaveTimerBlendPercent_ForEnterLeave = 0;
    Integer FTimerBlendStep = 0;
    TDrawState FDrawState = dsNone;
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
    TDrawSurfaceState FMainPartDrawState = dssSimple;
    TDrawSurfaceState FTrianglePartDrawState = dssSimple;
    TPBlendSpeed PBlendSpeed = nullptr; // nullptr: ButDefaultBlendPause, ButDefaultBlendStep
    HICON IconHandle = 0;
    bool IsDestroyIcon = false; // the button destroys IconHandle
    Integer IconWidth = 16;
    Integer IconHeight = 16;
    TCanvas *CanvasCur = nullptr; // the canvas of the paint in progress
    TRect Margs;                  // around both parts
    Integer ModalResult = 0;
    TFocusStyle FocusStyle = fsBlackAndWhite;
    Integer CurPicX = 0;
    Integer CurPicY = 0;
    DWORD FTimeClose = 0; // tick count when the drop list last closed
    bool IsUseSelfFontColor = false;
    bool IsSkipMouseDown = false;
    bool WhenPressDown_DownListExisted = false;
    bool IsMayIconEnabled = true;
    bool IsIconAllwaysEnabled = false;
    TPOneShine PCurShine = nullptr; // nullptr or &CurShine
    TOneShine CurShine;
    Integer SavePic_X = 0;
    Integer SavePic_Y = 0;
    Integer SavePic_W = 0;
    Integer SavePic_H = 0;
    Integer xTxt = 0, yTxt = 0, xPic = 0, yPic = 0, xTr = 0, yTr = 0;
    bool IsImmediatelyShowHot = false;
    bool IsUseSmoothDrawIcon = false;
    bool IsMotionless_UnderClick = false;
    bool IsConsiderThatImageExists = false;
    bool isSkipProcEnter_WhenDownState = false;
    TColor Color = clWindow;

protected:
    // Makes the button a tab stop that takes the keyboard focus (the focusable variants).
    void SetCanFocusing(bool Value);
    // A press on the drop part found the list open: a list button closes it here.
    virtual void DropPartPressedWithListOpen() {}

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

    bool FDownListExist = false;

private:
    struct TPartSurfaceDesc;
    struct TPartLayout;

    void StartBlend(Integer Percent, Integer Step);
    void BlendTick();
    bool CanTakeFocus() const;
    void UpdateAccelShortcut();

    void DrawPartSurfaces(TCanvas &Canvas, const TRect &MainR, const TRect &TriR);
    bool PreparePartSurface(bool IsMainPart, TPartSurfaceDesc &Desc, bool &IncludeNext, bool &NeedBack);
    void DrawPartSurface(TCanvas &Canvas, const TPartSurfaceDesc &Desc, TRect R, Integer LimitBottom,
                         bool IsMainPart, TDrawSurfaceState StateIndex);
    void DrawPartContent(TCanvas &Canvas, const TRect &R, const QString &Text, bool IsMainPart, bool WithPic);
    void LayoutPartContent(const TRect &R, const TButtonTextDesc &Desc, const TButtonTrianglePos &Pos,
                           TPartLayout &L);
    void DrawPicture(TCanvas &Canvas, Integer X, Integer Y, bool IconEnabled);
    void DrawCaption(TCanvas &Canvas, const QString &Text, const TPartLayout &L, const TButtonTextDesc &Desc,
                     const TButtonTextStates *States, TDrawSurfaceState State, Integer Shift);

    bool FAllowDown = false;
    bool FDown = false;
    bool FCanFocusing = false;
    bool FEnabledPartMain = true;
    bool FEnabledPartTriangle = true;
    TCustomImageList *FImageList = nullptr;
    Integer FImageIndex = 0;
    QString FCaption;
    QString FCaptionTr;
    bool FIsDrawTriangle = true;
    bool FMyEnabled = true;
    bool FMouseInControl_Directly = false;
    bool FShowHint = false;
    TFont FFont;
    TWindowTimers *FTimers;
    int FAccelShortcutId = 0;
};
