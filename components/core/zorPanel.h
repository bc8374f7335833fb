#pragma once
// A panel that paints itself completely: bevels in colours derived from its own, a plain or gradient
// background, a bitmap or icon pattern, then the owner's drawing (OnDraw) and last a shine icon. While the
// mouse is over it, it can blend its colours towards hot colours in timed steps and back when the mouse
// leaves; it also checks the mouse itself, so that a leave it never got does not keep it lit.
//
// The panel is split like the button: a plain record of what it is doing (TZorPanelState), one of how it
// looks (TZorPanelLook), a free painter (PaintZorPanel) that needs no widget, and the widget, which owns
// the records, forwards Qt's events and lets others read the records. Every paint is composed in an
// off-screen image through a canvas and then put on the screen, so the panel is always double-buffered.
// Qt always keeps children out of their parent's painting.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "Panels.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTimers.h"
#include "WinTypes.h"
#include "zorControlsLib.h"
#include "zorShine.h"
#include "zorUni_LibControls.h"
#include "zorUtilsLib_Gradients.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

enum THotType { htEnter, htLeave };
// Asked on every enter and leave; AllowIlluminate starts as the panel's own verdict.
using THotEvent = std::function<void(QObject *Sender, THotType HotType, bool &AllowIlluminate)>;
// The owner's drawing on the panel's canvas (also in CurCanvas) over the client rectangle.
using TPanelDrawEvent = std::function<void(TCanvas &Canvas)>;

// Window timers of the panel.
inline constexpr Integer PanelBlendTimer = 1; // one blend step
inline constexpr Integer PanelCheckTimer = 2; // is the mouse still over the panel?
inline constexpr Integer PanelBlendInterval = 20;
inline constexpr Integer PanelCheckInterval = 100;
inline constexpr Integer PanelBlendStep = 15; // percent per blend step

// What the panel is doing: the hot blending.
struct TZorPanelState {
    bool MouseInControl = false;
    Integer FTimerBlendPercent = 0; // 0..100: how far the colours are blended towards hot
    Integer FTimerBlendStep = 0;    // +PanelBlendStep or -PanelBlendStep
    TDrawState FDrawState = dsNone;
};

// How the panel looks. The painter takes FColor as it stands (the widget puts its parent's colour there
// while ParentColor is set).
struct TZorPanelLook {
    TBevelCut FBevelOuter = bvNone;
    TBevelCut FBevelInner = bvNone;
    Integer FBevelWidth = 1;
    TColor FColor = clBtnFace;
    TGradientKind FGradKind = gkNone;
    TColor FColor1 = clBtnFace;
    TColor FColor2 = clBtnFace;
    int8_t FGradDensityPercent = 50;
    TColor FHotColor = clNone; // hot versions of the colours; clNone: not set
    TColor FHotColor1 = clNone;
    TColor FHotColor2 = clNone;
    bool FHotAuto = false;             // lighten the colours when hot even without hot colours
    const TBitmap *FPattern = nullptr; // not owned (the widget keeps its own copy)
    TPatternPlace FPatternPlace = ppNone;
    TPatternStyle FPatternStyle = psSquare;
    Integer FPatternScale = 1;
    Integer FPatternMono = -1;
    HICON PatternIcon = 0; // not owned (the widget destroys its own)
    Integer PatternIconWidth = 0;
    Integer PatternIconHeight = 0;
    TColor PatternMonoColor = 0;
};

// What the painter asks of its caller; both optional.
struct TZorPanelPaintHooks {
    QObject *Sender = nullptr;                 // when set, the painter stops as soon as Draw has freed it
    std::function<void(TCanvas &Canvas)> Draw; // the owner's drawing, after background and pattern
};

// Paints the panel over R of Canvas: bevels, background, pattern, the owner's drawing and the shine (its
// place counted from R's corner). CurColor gets the background colour of this paint. False when Draw freed
// Hooks.Sender: then painting stopped at once.
bool PaintZorPanel(TCanvas &Canvas, const TRect &R, const TZorPanelState &State, const TZorPanelLook &Look,
                   const TOneShine *Shine, TColor &CurColor, const TZorPanelPaintHooks &Hooks = {});

class TZorPanel : public QWidget {
public:
    explicit TZorPanel(QWidget *AOwner = nullptr);
    ~TZorPanel() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TBevelCut BevelOuter() const { return FLook.FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return FLook.FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    Integer BevelWidth() const { return FLook.FBevelWidth; }
    void SetBevelWidth(Integer Value); // at least 1

    // Colour, gradient end colours, kind and skew; setting a different value repaints.
    TColor Color() const;
    void SetColor(TColor Value); // also ends ParentColor
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TGradientKind GradKind() const { return FLook.FGradKind; }
    void SetGradKind(TGradientKind Value);
    TColor Color1() const { return FLook.FColor1; }
    void SetColor1(TColor Value);
    TColor Color2() const { return FLook.FColor2; }
    void SetColor2(TColor Value);
    int8_t GradDensityPercent() const { return FLook.FGradDensityPercent; }
    void SetGradDensityPercent(int8_t Value);

    // Hot versions of Color, Color1 and Color2; clNone: not set.
    TColor HotColor() const { return FLook.FHotColor; }
    void SetHotColor(TColor Value) { FLook.FHotColor = Value; }
    TColor HotColor1() const { return FLook.FHotColor1; }
    void SetHotColor1(TColor Value) { FLook.FHotColor1 = Value; }
    TColor HotColor2() const { return FLook.FHotColor2; }
    void SetHotColor2(TColor Value) { FLook.FHotColor2 = Value; }
    // Lighten the colours when hot even without hot colours.
    bool HotAuto() const { return FLook.FHotAuto; }
    void SetHotAuto(bool Value) { FLook.FHotAuto = Value; }
    bool FlickOff() const { return FFlickOff; }
    void SetFlickOff(bool Value) { FFlickOff = Value; }

    // The panel keeps its own transparent copy of the pattern; nullptr removes it.
    const TBitmap *Pattern() const { return FPattern.get(); }
    void SetPattern(const TBitmap *Value);
    TPatternPlace PatternPlace() const { return FLook.FPatternPlace; }
    void SetPatternPlace(TPatternPlace Value);
    TPatternStyle PatternStyle() const { return FLook.FPatternStyle; }
    void SetPatternStyle(TPatternStyle Value);
    Integer PatternScale() const { return FLook.FPatternScale; }
    void SetPatternScale(Integer Value);
    Integer PatternMono() const { return FLook.FPatternMono; }
    void SetPatternMono(Integer Value);
    // An icon pattern of Width x Height cells, used instead of the bitmap; the panel owns it (and destroys
    // the one it replaces).
    HICON PatternIcon() const { return FLook.PatternIcon; }
    void SetPatternIcon(HICON Icon, Integer Width, Integer Height);
    TColor PatternMonoColor() const { return FLook.PatternMonoColor; }
    void SetPatternMonoColor(TColor Value);

    const TZorPanelState &State() const { return FState; }
    const TZorPanelLook &Look() const { return FLook; }
    // Lights the panel fully, or puts it out, at once: no fade, no timers (as a drag passing over it).
    void SetHotAtOnce(bool Hot);

    // A text of the panel's own; the panel does not draw it.
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }

    // The font OnDraw finds on the canvas: the parent panel's while ParentFont is set.
    const TFont &Font() const;
    void SetFont(const TFont &Value); // also ends ParentFont
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    // The canvas the panel paints on (an image of the client size).
    TCanvas &Canvas() { return FBuffer.Canvas(); }
    // (0, 0) to the client size: the widget inside its border.
    TRect ClientRect() const;

    THotEvent OnHot;
    TPanelDrawEvent OnDraw; // drawing: may not free the panel
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize; // after a resize, not inside it: it waits its turn (WaitStep)
    // The platform's mouse-down event of the panel (the handler SetChildrenOnMouseDown also sets).
    void SetOnMouseDown(TMouseEvent Handler);

    TCanvas *CurCanvas = nullptr; // the canvas OnDraw paints on
    TColor CurColor = clBtnFace;  // the background colour of the last paint
    bool IsCheckLeave = false;    // check the mouse also after an enter that does not light the panel
    // No effect: a widget here has no erase step before its paint.
    bool IsDrawInEraseBackground = false;
    bool IsCancelEraseBackground = false;
    TPOneShine PCurShine = nullptr; // nullptr or &CurShine
    TOneShine CurShine;

    // Starts the hot look when the mouse is over the panel and it was not in it, ends it when the mouse has
    // left; while the mouse stays, checks again in PanelCheckInterval.
    void CheckMouseInControl();
    // The shine message: a copy of *Shine is drawn over the panel at once; nullptr removes a shine.
    void SetShine(const TOneShine *Shine);
    // A window timer of the panel went off.
    void WMTimer(Integer TimerId);
    const TWindowTimers &Timers() const { return *FTimers; }

    // The hot look starts or ends and the host is told; False when a handler freed the panel.
    virtual bool DoMouseEnter();
    virtual void DoMouseLeave();

protected:
    // Paints the whole client rectangle on Canvas(); OnDraw may free the panel.
    virtual void Paint();

    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    bool IsHotTracking() const;
    // Whether the hot look may start (Entering) or end.
    bool HotAllowed(bool Entering) const;
    // The look after OnHot's answer, then the check (an enter) or OnMouseLeave; False when a handler freed the panel.
    bool ShowHot(THotType Type, bool Allow);
    // OnHot, whose answer may change Allow, then the look; the panel's state has stepped already. False when a
    // handler freed the panel.
    bool TellHot(THotType Type, bool Allow);
    // Qt's enter or leave event.
    void HotInEvent(THotType Type);
    void StartBlending(Integer From, Integer Step);

    TZorPanelState FState;
    TZorPanelLook FLook;
    TWindowTimers *FTimers;
    TBitmap FBuffer;
    TBorderStyle FBorderStyle = bsNone;
    bool FParentColor = false;
    bool FFlickOff = false; // no effect: the panel always paints through its off-screen image
    std::unique_ptr<TBitmap> FPattern;
    QString FCaption;
    TFont FFont;
    bool FParentFont = true;
    TControlClick FClick;
};

// The panel with the style that keeps children out of its painting; Qt always does, so it is the same panel.
class TZorPanelCC : public TZorPanel {
public:
    using TZorPanel::TZorPanel;
};
