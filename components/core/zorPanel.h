#pragma once
// A panel that paints itself completely: bevels in colours derived from its own, a plain or gradient
// background, a bitmap or icon pattern, then the owner's drawing (OnDraw) and last a shine icon. While the
// mouse is over it, it can blend its colours towards hot colours in timed steps and back when the mouse
// leaves; it also checks the mouse itself, so that a leave it never got does not keep it lit.
//
// Every paint is composed in an off-screen image through a canvas and then put on the screen, so the panel
// is always double-buffered. Qt always keeps children out of their parent's painting.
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

class TZorPanel : public QWidget {
public:
    explicit TZorPanel(QWidget *AOwner = nullptr);
    ~TZorPanel() override;

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    Integer BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value); // at least 1

    // Colour, gradient end colours, kind and skew; setting a different value repaints.
    TColor Color() const;
    void SetColor(TColor Value); // also ends ParentColor
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TGradientKind GradKind() const { return FGradKind; }
    void SetGradKind(TGradientKind Value);
    TColor Color1() const { return FColor1; }
    void SetColor1(TColor Value);
    TColor Color2() const { return FColor2; }
    void SetColor2(TColor Value);
    int8_t GradDensityPercent() const { return FGradDensityPercent; }
    void SetGradDensityPercent(int8_t Value);

    // Hot versions of Color, Color1 and Color2; clNone: not set.
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor Value) { FHotColor = Value; }
    TColor HotColor1() const { return FHotColor1; }
    void SetHotColor1(TColor Value) { FHotColor1 = Value; }
    TColor HotColor2() const { return FHotColor2; }
    void SetHotColor2(TColor Value) { FHotColor2 = Value; }
    // Lighten the colours when hot even without hot colours.
    bool HotAuto() const { return FHotAuto; }
    void SetHotAuto(bool Value) { FHotAuto = Value; }
    bool FlickOff() const { return FFlickOff; }
    void SetFlickOff(bool Value) { FFlickOff = Value; }

    // The panel keeps its own transparent copy of the pattern; nullptr removes it.
    const TBitmap *Pattern() const { return FPattern.get(); }
    void SetPattern(const TBitmap *Value);
    TPatternPlace PatternPlace() const { return FPatternPlace; }
    void SetPatternPlace(TPatternPlace Value);
    TPatternStyle PatternStyle() const { return FPatternStyle; }
    void SetPatternStyle(TPatternStyle Value);
    Integer PatternScale() const { return FPatternScale; }
    void SetPatternScale(Integer Value);
    Integer PatternMono() const { return FPatternMono; }
    void SetPatternMono(Integer Value);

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
    TPanelDrawEvent OnDraw;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    // The platform's mouse-down event of the panel (the handler SetChildrenOnMouseDown also sets).
    void SetOnMouseDown(TMouseEvent Handler);

    bool MouseInControl = false;
    bool FHotAuto = false;
    bool FFlickOff = false; // no effect: the panel always paints through its off-screen image
    Integer FTimerBlendPercent = 0; // 0..100: how far the colours are blended towards hot
    Integer FTimerBlendStep = 0;    // +PanelBlendStep or -PanelBlendStep
    TCanvas *CurCanvas = nullptr;   // the canvas OnDraw paints on
    TColor CurColor = clBtnFace;    // the background colour of the last paint
    bool IsCheckLeave = false;      // check the mouse also after an enter that does not light the panel
    HICON PatternIcon = 0;          // owned: destroyed with the panel
    Integer PatternIconWidth = 0;
    Integer PatternIconHeight = 0;
    TColor PatternMonoColor = 0;
    // No effect: a widget here has no erase step before its paint.
    bool IsDrawInEraseBackground = false;
    bool IsCancelEraseBackground = false;
    TPOneShine PCurShine = nullptr; // nullptr or &CurShine
    TOneShine CurShine;
    TDrawState FDrawState = dsNone;

    // Starts the hot look when the mouse is over the panel and it was not in it, ends it when the mouse has
    // left; while the mouse stays, checks again in PanelCheckInterval.
    void CheckMouseInControl();
    // The shine message: a copy of *Shine is drawn over the panel at once; nullptr removes a shine.
    void SetShine(const TOneShine *Shine);
    // A window timer of the panel went off.
    void WMTimer(Integer TimerId);
    const TWindowTimers &Timers() const { return *FTimers; }

    virtual void DoMouseEnter();
    virtual void DoMouseLeave();

protected:
    // Paints the whole client rectangle on Canvas().
    virtual void Paint();

    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    bool IsHotTracking() const;
    // Base blended towards Hot by FTimerBlendPercent.
    TColor HotBlend(TColor Base, TColor Hot) const;
    // The top-left and bottom-right colours of a bevel; C is the background colour of this paint.
    void BevelColors(TBevelCut Bevel, TColor C, TColor &TopColor, TColor &BottomColor) const;
    void StartBlending(Integer From, Integer Step);
    void StoreAndRepaint(TColor &Field, TColor Value);

    TWindowTimers *FTimers;
    TBitmap FBuffer;
    TBorderStyle FBorderStyle = bsNone;
    TBevelCut FBevelOuter = bvNone;
    TBevelCut FBevelInner = bvNone;
    Integer FBevelWidth = 1;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TGradientKind FGradKind = gkNone;
    TColor FColor1 = clBtnFace;
    TColor FColor2 = clBtnFace;
    int8_t FGradDensityPercent = 50;
    TColor FHotColor = clNone;
    TColor FHotColor1 = clNone;
    TColor FHotColor2 = clNone;
    std::unique_ptr<TBitmap> FPattern;
    TPatternPlace FPatternPlace = ppNone;
    TPatternStyle FPatternStyle = psSquare;
    Integer FPatternScale = 1;
    Integer FPatternMono = -1;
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
