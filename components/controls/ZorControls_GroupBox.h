#pragma once
// A container with a caption strip: a gradient strip whose caption has a text effect and an optional picture
// (icon or bitmap, with shadow and reflection), above or below a framed client area. The frame is a plain
// cut-corner frame, an etched double frame, or the glass frame of a colour set; given an array of colour sets,
// the box steps through them, one every 20 ms, towards the last set when the mouse enters and back to the first
// when it leaves. Every paint is composed off the screen over the parent's background.
//
// Split like the button: records of what the box is doing (TZorGroupBoxState), how it looks
// (TZorGroupBoxLook) and what it shows (TZorGroupBoxContent), a free painter (PaintZorGroupBox) and the
// widget, which owns the records, runs the hot animation and lets others read the records.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "zorButLib.h"
#include "zorControlsLib.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Gradients.h"
#include "zorUtilsLib_TextDevice.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// A whole box's picture for one size, state, look, content and background, shared like the button's faces.
struct TBoxFace;
inline constexpr size_t BoxFacesKeptBytes = size_t(8) << 20;
// The faces that boxes show or the cache keeps.
size_t BoxFaceCount();
// Forgets the kept faces; a box that shows one keeps it while it fits.
void FreeBoxFaces();

using TOnChangeAnimationTimer = std::function<void(QObject *Sender, Integer iCurOffice2007Ind)>;
// iIsInControl starts as the box's own verdict.
using TOnCheckMouseInControl = std::function<void(QObject *Sender, bool &iIsInControl)>;

// Window timers of the group box.
inline constexpr Integer GroupBoxLeaveWatchTimer = 1; // a leave the platform did not report
inline constexpr Integer GroupBoxAnimationTimer = 2;  // one colour-set step
inline constexpr Integer GroupBoxLeaveWatchInterval = 200;
inline constexpr Integer GroupBoxAnimationInterval = 20;
// MirrorDown of a picture without reflection.
inline constexpr Integer GroupBoxNoMirror = -1000;

// What the box is doing: the colour-set animation, the hot state its owner declares and whether its host heard the
// mouse come in (an enter not yet followed by a leave).
struct TZorGroupBoxState {
    bool FMouseInControl_Directly = false;
    bool FMouseInControl = false;
    Integer CurOffice2007Ind = 0;
    Integer CurOffice2007Step = 0; // +1 towards the last set, -1 towards the first
    bool Enabled = true;           // the window's (the widget keeps it)
};

// How the box looks.
struct TZorGroupBoxLook {
    TColor FBorderColor = 0xCE7422; // clNone: no plain frame
    TColor FCapColor1 = 0xF7E0CC;
    TColor FCapColor2 = 0xEAB482;
    TGradientKind FCapGradKind = gkCenterHor;
    Integer FCapGradDensity = 50;
    TTextEffect FCapEffect = teCloud;
    TColor FCapCloudColor = 0xDA833A; // the shadow or the cloud
    Integer FCapCloudOpaque = 50;
    bool FTransparent = false; // the client area is not filled with Color
    Integer FSpaceLeft = 4;
    Integer FSpacePicRight = 4;
    Integer FSpaceRight = 4;
    Integer FSpaceBottom = 1;
    Integer FShadow = 3; // picture shadow offset
    bool FShadowBelow = false;
    Integer FMirrorDown = GroupBoxNoMirror; // where the reflection starts
    TFont FCapFont = DefaultCapFont();
    TColor FColor = clWhite;
    bool FCtl3D = false;       // the etched look: a double frame in Color lightened and darkened
    Integer CapTopBotMarg = 0; // extra caption margin above and below
    // The parent's background: a bitmap to copy from (its area under the box), or a pattern to tile. Set to a
    // variable that holds nullptr, PParentBmp gives no background: the box starts from Color.
    TBitmap **PParentBmp = nullptr;
    TBitmap **PParentPattern = nullptr;
    bool *PIsAnimateHot = nullptr;                                     // pointing to False: no colour-set animation
    TPPGroupBoxOffice20007Colors_Arr PPOffice2007Colors_Arr = nullptr; // the host's colour sets
    Integer GlassHeightTop = 0; // bottom of the upper glass band, in box coordinates
    TPDirectlyMouseCapColors PDirectlyMouseCapColors = nullptr;
    bool IsCapDown = false;
    bool IsCapCenterAlignment = false;
    bool IsDrawLeftSide = true;
    bool IsDrawRightSide = true;
    bool IsDrawTopBottomSides = true;
    // The classic look: no caption gradient, the frame starts halfway down the caption.
    bool IsSimpleBorder = false;
    // CapFont's colour stays also with a colour set.
    bool IsUseSelfFontColor = false;
    friend bool operator==(const TZorGroupBoxLook &, const TZorGroupBoxLook &) = default;

    // Bold, in $FCF3EB.
    static TFont DefaultCapFont();
};

// What the box shows in its caption strip.
struct TZorGroupBoxContent {
    QString FCaption;
    const TBitmap *FBitmap = nullptr; // the picture when there is no icon (not owned)
    HICON IconHandle = 0;
    Integer IconWidth = 0;
    Integer IconHeight = 0;
    friend bool operator==(const TZorGroupBoxContent &, const TZorGroupBoxContent &) = default;
};

// The places of a box's parts (GetGroupRects).
struct TZorGroupBoxRects {
    TPGroupBoxOffice20007Colors pStyle2007 = nullptr;
    TRect iCapR, iBrdR, iClientR; // iClientR only when iIsDrawClient
    bool iIsDrawClient = false;
    Integer hCap = 0, CapYStart = 0, CapTextXOffset = 0, wdBrd = 0, wdBrd_RightBot = 0;
};

// What the painter asks of its caller; all optional.
struct TZorGroupBoxPaintHooks {
    QObject *Sender = nullptr;           // when set, the painter stops as soon as a hook has freed it
    TPoint Pos;                          // the box's place in its parent: its place in the parent's bitmap and pattern
    const TTextDevice *Device = nullptr; // the default one when not given
    std::function<void(TCanvas &Canvas)> DrawParentImage; // the parent behind, without bitmap and pattern
    std::function<void(TCanvas &Canvas)> Paint;           // OnPaint, last
};

// The colour set in use: nullptr without sets, the last one while MouseInControl_Directly, else entry
// CurOffice2007Ind, the first when that is out of range.
TPGroupBoxOffice20007Colors ZorGroupBoxColorSet(const TZorGroupBoxState &S, const TZorGroupBoxLook &L);
// Height of the caption strip with SpaceBottom, measured in Canvas (whose font becomes CapFont); CapYStart: how
// far a picture taller than the caption reaches beyond it; CapTextXOffset: where the text starts.
Integer ZorGroupBoxCapHeight(const TZorGroupBoxLook &L, const TZorGroupBoxContent &C, const TTextDevice &Device,
                             TCanvas &Canvas, Integer &CapYStart, Integer &CapTextXOffset);
TZorGroupBoxRects ZorGroupBoxRects(const TZorGroupBoxState &S, const TZorGroupBoxLook &L, const TZorGroupBoxContent &C,
                                   const TTextDevice &Device, TCanvas &Canvas, Integer W, Integer H);
// Paints the whole box over R of Canvas: background, client, caption strip, frame, caption, picture, then
// Hooks.Paint. False when a hook freed Hooks.Sender: then painting stopped at once.
bool PaintZorGroupBox(TCanvas &Canvas, const TRect &R, const TZorGroupBoxState &State, const TZorGroupBoxLook &Look,
                      const TZorGroupBoxContent &Content, const TZorGroupBoxPaintHooks &Hooks = {});

class TCustomZorGroupBox : public QWidget {
public:
    // Owner is the parent widget. 185 x 105, white, flat, a cut-corner frame in $CE7422, a centre gradient
    // caption strip with a clouded bold caption.
    explicit TCustomZorGroupBox(QWidget *AOwner = nullptr);
    ~TCustomZorGroupBox() override;

    // Setters store the value and repaint when it changed.
    TColor BorderColor() const { return FLook.FBorderColor; } // clNone: no plain frame
    void SetBorderColor(TColor Value);
    TColor CapColor1() const { return FLook.FCapColor1; }
    void SetCapColor1(TColor Value);
    TColor CapColor2() const { return FLook.FCapColor2; }
    void SetCapColor2(TColor Value);
    TGradientKind CapGradKind() const { return FLook.FCapGradKind; }
    void SetCapGradKind(TGradientKind Value);
    Integer CapGradDensity() const { return FLook.FCapGradDensity; }
    void SetCapGradDensity(Integer Value);
    TTextEffect CapEffect() const { return FLook.FCapEffect; }
    void SetCapEffect(TTextEffect Value);
    TColor CapCloudColor() const { return FLook.FCapCloudColor; } // the shadow or the cloud
    void SetCapCloudColor(TColor Value);
    Integer CapCloudOpaque() const { return FLook.FCapCloudOpaque; }
    void SetCapCloudOpaque(Integer Value);
    // The caption picture when there is no icon; the box keeps its own copy (nullptr removes it).
    const TBitmap *Bitmap() const { return FBitmap.get(); }
    void SetBitmap(const TBitmap *Value);
    // The client area is not filled with Color.
    bool Transparent() const { return FLook.FTransparent; }
    void SetTransparent(bool Value);
    Integer SpaceLeft() const { return FLook.FSpaceLeft; }
    void SetSpaceLeft(Integer Value);
    Integer SpacePicRight() const { return FLook.FSpacePicRight; }
    void SetSpacePicRight(Integer Value);
    Integer SpaceRight() const { return FLook.FSpaceRight; }
    void SetSpaceRight(Integer Value);
    Integer SpaceBottom() const { return FLook.FSpaceBottom; }
    void SetSpaceBottom(Integer Value);
    Integer Shadow() const { return FLook.FShadow; } // picture shadow offset
    void SetShadow(Integer Value);
    bool ShadowBelow() const { return FLook.FShadowBelow; }
    void SetShadowBelow(bool Value);
    Integer MirrorDown() const { return FLook.FMirrorDown; } // where the reflection starts; GroupBoxNoMirror: none
    void SetMirrorDown(Integer Value);
    const TFont &CapFont() const { return FLook.FCapFont; }
    void SetCapFont(const TFont &Value);
    // The owner declares the box hot: the last colour set and PDirectlyMouseCapColors show at once.
    bool MouseInControl_Directly() const { return FState.FMouseInControl_Directly; }
    void SetMouseInControl_Directly(bool Value);
    const QString &Caption() const { return FContent.FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FLook.FColor; }
    void SetColor(TColor Value);
    // The etched look: a double frame in Color lightened and darkened.
    bool Ctl3D() const { return FLook.FCtl3D; }
    void SetCtl3D(bool Value);
    // The caption icon of Width x Height, destroyed with the box while IsDestroyIcon is set.
    HICON IconHandle() const { return FContent.IconHandle; }
    void SetIcon(HICON Icon, Integer Width, Integer Height);
    bool IsDestroyIcon() const { return FIsDestroyIcon; }
    void SetIsDestroyIcon(bool Value) { FIsDestroyIcon = Value; }

    // ---- The records ----
    const TZorGroupBoxState &State() const { return FState; }
    const TZorGroupBoxLook &Look() const { return FLook; }
    // Stores the whole look, repaints and gives the children their new area.
    void SetLook(const TZorGroupBoxLook &Value);
    const TZorGroupBoxContent &Content() const { return FContent; }

    TNotifyEvent OnPaint; // draws on BackBmp before it goes on the screen; may not free the box
    // BackBmp stays between paints also without OnPaint, for children that draw it behind them.
    bool KeepBackBmp = false;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnMouseEnter;
    TOnChangeAnimationTimer OnChangeAnimationTimer;
    TOnCheckMouseInControl OnCheckMouseInControl;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    // The platform's mouse-down event of the box.
    void SetOnMouseDown(TMouseEvent Handler);

    // The surface of the paint in progress (BackBmp's), else a canvas for measuring.
    TCanvas &Canvas();
    // The off-screen surface; kept between paints only while OnPaint or KeepBackBmp is set.
    const TBitmap *BackBmp() const { return FBackBmp.get(); }
    // The variable that holds BackBmp, for children that draw the box's surface behind them.
    TBitmap **PBackBmp() { return &FBackBmpRef; }

    // Height of the caption strip with SpaceBottom; CapYStart: how far a picture taller than the caption
    // reaches beyond it; CapTextXOffset: where the text starts. Sets Canvas()'s font to CapFont.
    Integer GetCapHeight(Integer &CapYStart, Integer &CapTextXOffset);
    // The icon's size, else the bitmap's, else 0 x 0.
    void GetImageSize(Integer &iWidth, Integer &iHeight) const;
    // The colour set in use: nullptr without sets, the last one while MouseInControl_Directly, else entry
    // CurOffice2007Ind, the first when that is out of range.
    TPGroupBoxOffice20007Colors GetCurOffice2007Ptr() const;
    // The caption strip, the frame and (when iIsDrawClient) the glass client rectangle, with the sizes they
    // come from. iClientR is set only when iIsDrawClient.
    void GetGroupRects(TPGroupBoxOffice20007Colors &pStyle2007, TRect &iCapR, TRect &iBrdR, TRect &iClientR,
                       bool &iIsDrawClient, Integer &hCap, Integer &CapYStart, Integer &CapTextXOffset, Integer &wdBrd,
                       Integer &wdBrd_RightBot);
    void GetCapRect(TRect &iCapR);
    // The strip from CapTextXOffset to SpaceRight before its right edge.
    void GetCapTextRect(TRect &iCapR);
    // The cursor lies in the box's screen rectangle (children count as part of the box).
    bool CheckMouseInGroupBox_OnlyInThis() const;
    void KillAllTimers();
    // Shows colour set iInd (the step of a paired box) and repaints later.
    void SetCurOffice2007Ind(Integer iInd);
    // The area left to the children: without the caption strip and the frame.
    virtual void AdjustClientRect(TRect &Rect);
    // Gives the children the area AdjustClientRect leaves (Qt's layouts then place them in it).
    void Realign();

    // The caption's accelerator Key was typed: the first child that takes the focus gets it. True when handled.
    bool DialogChar(char32_t Key);
    // The mouse came in or went out (Qt's enter and leave events come here).
    void CMMouseEnter();
    void CMMouseLeave();
    // A window timer of the box went off.
    void WMTimer(Integer TimerId);
    const TWindowTimers &Timers() const { return *FTimers; }

    // The device that measures and draws the caption (the default one unless set; not owned).
    void SetTextDevice(const TTextDevice *Device);

protected:
    virtual void Paint();

    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    // The mouse lies over the box, as the owner may decide; False also when the owner freed the box.
    bool IsMouseIn(bool &Alive);
    bool IsAnimationOff() const;
    Integer ColorSetCount() const;
    // False when a handler freed the box.
    bool RunLeaveSteps();
    bool StartAnimation(Integer Step);
    bool AnimationStep();
    void UpdateAccelShortcut();
    // Stores Value and repaints when it changed; with Realign the children get their new area.
    template <class T>
    void SetLookField(T &Field, const T &Value, bool Realign = false);

    TZorGroupBoxState FState;
    TZorGroupBoxLook FLook;
    TZorGroupBoxContent FContent;
    TWindowTimers *FTimers = nullptr;
    std::unique_ptr<TBitmap> FBackBmp;
    TBitmap *FBackBmpRef = nullptr;        // FBackBmp.get()
    std::shared_ptr<const TBoxFace> FFace; // what the last paint showed, when the face cache painted it
    std::unique_ptr<TBitmap> FBitmap;
    bool FIsDestroyIcon = true; // the box destroys its icon
    QImage FMeasureImage;
    std::unique_ptr<TCanvas> FMeasureCanvas;
    const TTextDevice *FDevice = &DefaultTextDevice();
    int FAccelShortcutId = 0;
    TControlClick FClick;
};

class TZorGroupBox : public TCustomZorGroupBox {
public:
    using TCustomZorGroupBox::TCustomZorGroupBox;
};
