#pragma once
// Hint windows. TZorHintWindow is a borderless hint with a one-pixel frame whose text may be colour-text
// mark-up and may begin with inline icons; it is kept inside its monitor, shown on top without taking the
// focus, and can fade in. The application's hint handling (InstallHintHandler) gives every tooltip of the
// program to one such window. TZorFreqHintWindow is a hint that a program shows at a point of its choosing,
// updates and hides on its own (ShowFreqHint).
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTypes.h"
#include "zorUtilsLib_FontRec.h"
#include "zorUtilsLib_TextDevice.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class TWindowTimers;

// ---- Inline icons ----

struct THintIcon {
    Integer Top = 0;
    HICON IconHandle = 0; // a number of the live icon table: one that names no icon draws nothing
    Integer Width = 0;
    Integer Height = 0;
};
using THintIcons = std::vector<THintIcon>;

// Icons larger than this on a side do not parse: a hint text may come from a language file.
inline constexpr Integer MaxHintIconSide = MaxIconSide;

// Takes the entries "{*Ico " Top "," Handle "," Width "x" Height "*}" (decimal digits; Top and the sides at
// most MaxHintIconSide, the sides above 0) off the start of Text into Icons. The first entry that does not
// parse ends the reading and stays in the text with the rest.
void TakeHintIcons(QString &Text, THintIcons &Icons);

// ---- Unit globals ----

inline constexpr TColor HintFrameColor = clBtnShadow;

// The globals of the hint unit.
struct THintAppState {
    // The font of every hint window, applied on every measure and paint; the program fills it at start (until
    // then the form font at 8 points).
    TFontRec HintFontRec{FormFontName, 8, {}};
    // The window that shall own the next hint window created or activated; set by the hint handler, used and
    // cleared by that window. A window that is gone reads as none.
    QPointer<QWidget> NextHintOwner;
    // Read by the next window that ShowFreqHint creates, then cleared: its fade-in time and its watch windows.
    DWORD FreqHintAnimateDelay = 0;
    QPointer<QWidget> FreqHintParentWnd_ForCheckLose;
    QPointer<QWidget> FreqHintParentWnd_ForCheckMouse;
};
THintAppState &HintApp();
// The unit's globals back to their start values, with the application's hint handling uninstalled.
void ResetHintAppState();

inline constexpr Integer NoScreenPoint = -1000000;
inline constexpr int HintFadeTimer = 100;

// True when a hint of Width x Height activated at tick Now fades in: more than 250 ms after the previous
// activation ended (ticks wrap), smaller than 90,000 square pixels, with a fade time and the desktop's
// tooltip animation on.
bool ShouldFadeInHint(DWORD Now, DWORD LastActive, Integer Width, Integer Height, DWORD AnimateShowDelay,
                      bool SystemAnimation);

// ---- The hint window ----

class TZorHintWindow : public QWidget {
    Q_OBJECT

public:
    // The window belongs to AOwner; without one, to NextHintOwner when that is set (which is then cleared).
    explicit TZorHintWindow(QWidget *AOwner = nullptr);
    ~TZorHintWindow() override;

    const QString &Caption() const { return FCaptionW; }
    // Outside an activation the window takes the size of the new text, keeping its place.
    void SetCaption(const QString &Value);
    // The background colour (the desktop's tooltip background unless set).
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // The fade-in time in ms, 0 = none. Setting it above 0 makes the window transparent until its next
    // activation, which fades it in or shows it opaque at once.
    DWORD AnimateShowDelay() const { return FAnimateShowDelay; }
    void SetAnimateShowDelay(DWORD Value);
    // The opacity the fade has reached, 0..255; a window fades in at most once.
    Byte CurAlpha() const { return FCurAlpha; }

    // Shifts of the hint rectangle in multiples of its own width and height, and the place for a hint
    // that does not fit its monitor (X = NoScreenPoint: none).
    Integer WidthCountDX = 0;
    Integer HeightCountDY = 0;
    Integer WidthCountDX2 = 0;
    Integer HeightCountDY2 = 0;
    TPoint ScreenPoint2{NoScreenPoint, NoScreenPoint};

    // The size of a hint text (icons and mark-up included) for a text width of at most MaxWidth.
    void MeasureHint(const QString &Text, Integer MaxWidth, Integer &W, Integer &H) const;
    TRect CalcHintRect(Integer MaxWidth, const QString &AHint) const;
    // Shows AHint in Rect, on the monitor of Rect's top-left.
    void ActivateHint(const TRect &Rect, const QString &AHint);
    // Shows AHint in iRect after the count shifts, moved to ScreenPoint2 when it does not fit the monitor
    // nearest to iOnMonitorOverPoint, and kept inside that monitor; on top, not activated, fading in when
    // ShouldFadeInHint says so and opaque otherwise.
    void ActivateHintW(const TPoint &iOnMonitorOverPoint, TRect iRect, const QString &AHint);

    // Draws the frame, the icons and the text on a canvas of the window's size (the background is
    // already filled in the window's colour).
    void Paint(TCanvas &Canvas) const;

    // The device that measures and draws the text (the default one unless set; not owned).
    void SetTextDevice(const TTextDevice *Device);

protected:
    void paintEvent(QPaintEvent *Event) override;
    // Window timers; HintFadeTimer is the fade.
    virtual void OnTimer(int Id);
    TWindowTimers &Timers() const { return *FTimers; }

private:
    void ApplyHintFont(TCanvas &Canvas) const;
    void StartFade(DWORD Delay);
    void FadeStep();
    void SetOpacity(Byte Alpha);

    bool FActivating = false;
    DWORD FLastActive = 0;
    QString FCaptionW;
    DWORD FAnimateShowDelay = 0;
    DWORD FAnimateOneStepDelay = 0;
    Byte FCurAlpha = 0;
    TColor FColor = clInfoBk;
    const TTextDevice *FDevice = &DefaultTextDevice();
    TWindowTimers *FTimers;
};

// ---- The application's hint handling ----

// Gives every tooltip of the application to one TZorHintWindow: a widget's tooltip, or its nearest
// parent's, shows below the cursor when the widget's form is the foreground window (or is marked with
// SetHintsWithoutForeground), and hides when the mouse leaves the widget, on a click, a key or the wheel,
// when the form loses the focus, and after a time that grows with the text. Install once after the application object
// exists; uninstalling frees the window.
void InstallHintHandler();
void UninstallHintHandler();
// Marks a form whose controls show their hints although it is not the foreground window: a tool window that is
// shown without taking the activation.
void SetHintsWithoutForeground(QWidget *Form);
// The application's hint window; nullptr before the first hint and after its owner went.
TZorHintWindow *ApplicationHintWindow();

// ---- The frequent hint ----

class TZorFreqHintWindow;

class TZorFreqHintWindow : public TZorHintWindow {
    Q_OBJECT

public:
    explicit TZorFreqHintWindow(QWidget *AOwner);

    // A window that must stay a live, visible window while the application is in the foreground, and
    // one that must stay under the mouse; a watched window that is gone counts as lost.
    QPointer<QWidget> FParentWindowHandle_ForCheckLose_VisibleOrActive;
    QPointer<QWidget> FParentWindowHandle_ForCheck_MouseOver;
    bool IsScreenPoint1_IsCenterPlace = false;
    TPoint ScreenPoint1;
    Integer MaxWidth = 0;
    QString NextCaption;
    DWORD HideMillisec = 0; // the shown hint frees itself after this time; 0 = never

    // Measures AHint, places it at ScreenPoint1 (centred on it or with its top-left there) and activates
    // it; starts the hide and watch timers.
    void ShowNow(const QString &AHint, bool Repaint);
    // Stops the hide time and shows AHint after Delay ms, replacing a text that still waits.
    void ShowAfter(const QString &AHint, DWORD Delay);
    bool ShouldHide() const;
    void StartCheckHideHint_ByParentLoseFocus();
    // Hides the window at once and frees it after the current event; from then on it counts as gone for
    // ShowFreqHint.
    void FreeHint();
    bool IsFreeing() const { return FFreeing; }

protected:
    void OnTimer(int Id) override;

private:
    bool FWatchLose = false;  // the visibility watch was set
    bool FWatchMouse = false; // the mouse watch was set
    bool FFreeing = false;
};

// Shows, updates or frees the frequent hint held in HintWin (cleared when the window goes). An empty text
// frees it. A new window belongs to Owner and shows Text after ShowDelay ms (at once for 0); an existing
// one shows Text after UpdateDelay ms (at once, repainted, for 0). The hint frees itself HideMillisec ms
// after it was shown (0: never) and when a watch window is lost.
void ShowFreqHint(const QString &Text, const TPoint &ScreenPoint, DWORD ShowDelay, DWORD HideMillisec,
                  DWORD UpdateDelay, QWidget *Owner, TColor Color, Integer MaxWidth,
                  QPointer<TZorFreqHintWindow> &HintWin, Integer WidthCountDX, Integer HeightCountDY,
                  Integer ScreenPoint2X, Integer ScreenPoint2Y, Integer WidthCountDX2, Integer HeightCountDY2,
                  bool IsCenterPlace);
