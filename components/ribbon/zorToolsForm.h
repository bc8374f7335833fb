#pragma once
// The tool window: a small borderless window with a rounded outline that a host fills with buttons and
// separators and shows near a rectangle, for example under a pointed-at item. It can fade in, fade with the
// distance of the mouse pointer and slide into place; it closes itself when the focus leaves it, when a key is
// released in the application or when the pointer goes too far away, and its owner learns of each close through
// a callback. It is shown without taking the activation, and the hints of its buttons show all the same.
// User-interface thread only.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "ImgList.h"
#include "WinGeometry.h"
#include "WinIcons.h"
#include "WinTypes.h"
#include "zorUtilsLib_Geometry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class TWindowTimers;
class TZorBut;
class TZorSep;

// The owner's close callback: iComNum is the command of the chosen button (0 for none), iIsCloseForm whether the
// window is to close; then the callback frees it (delete or deleteLater, also from inside the window's timers).
using TProcCloseAddForm = std::function<void(QObject *Sender, Integer iComNum, bool iIsCloseForm)>;
// A handler of the application's events on behalf of iObject: Receiver is the event's receiver; setting Handled
// stops the event.
using TMessageEventWithObj = std::function<void(QObject *iObject, QObject *Receiver, QEvent *Msg, bool &Handled)>;
// Undoes a subscription to the application's events.
using TFreeAppMesProc = std::function<void(QObject *iObject)>;
// Subscribes iObject's handler to the application's events and gives back the procedure that undoes it.
using TSubscribeToAppMesProc =
    std::function<void(TMessageEventWithObj iMessageEventProc, QObject *iObject, TFreeAppMesProc &iFreeAppMesProc)>;

// A button caption with its font.
struct TCapDesc {
    QString CaptionW;
    QString FontName;
    Integer FontSize = 8;
    TFontStyles FontStyle;
};
using TPCapDesc = const TCapDesc *;

// Window timers of the tool window, each every ToolsWinTimerPause ms.
inline constexpr int ToolsWinTimer_Blend = 1;
inline constexpr int ToolsWinTimer_Focus = 2;
inline constexpr int ToolsWinTimer_Move = 4;
inline constexpr int ToolsWinTimerPause = 20;
// wParam: a command number; lParam 1: the owner hears of it, else the window closes with it.
inline constexpr UINT WM_TOOLSWIN_COMMAND = 0x0401;
// A coordinate ShowWin is not recommended.
inline constexpr Integer ToolsWinNoPos = -1000000;

// ---- The fading and the slide, without a window ----

// How far the pointer P is from the window's rectangle R: the largest of (Left - X), (Top - Y),
// (X - Right + 1), (Y - Bottom + 1) and 0.
Integer ToolsWinPointerDistance(const TRect &R, const TPoint &P);
// The alpha at pointer distance H: 255 - Round((1 - (HideDistance - H) / HideDistance) x 255), halves to even,
// at least MinAlpha. Below 1 the window is to close. 255 when HideDistance is 0 or less: no distance fading.
Integer ToolsWinDistanceAlpha(Integer H, Integer HideDistance, Byte MinAlpha);
// The alpha of a fade-in that is complete at tick FullShowTime, for the alpha B it leads to: B x (Interval - left)
// div Interval with left = FullShowTime - Now (unsigned, so the tick may wrap between). Ended tells that the fade-in
// is over (Now is FullShowTime, or the time left exceeds Interval); the alpha is then B.
Integer ToolsWinFadeInAlpha(Integer B, DWORD FullShowTime, DWORD Now, DWORD Interval, bool &Ended);
// The eased time of a slide at time T of MoveTime: T itself for Density 0 or 50; below 50 a slow start
// (MoveTime x (T / MoveTime)^(50 / Density)), above 50 a slow end, truncated. Density is taken within 0..100; a
// power that cannot be computed gives 0 below 50 and MoveTime above (so also Density 100). Within 0..MoveTime;
// MoveTime when that is 0 or less.
Integer ToolsWinEasedTime(Integer T, Integer MoveTime, Integer Density);

// One frame of a slide at eased time S of MoveTime.
struct TToolsWinSlideFrame {
    TPoint Pos;
    Integer Alpha = 255;
};
// Alpha (255 - AlphaStart) x S div MoveTime + AlphaStart, at least MinAlpha; the place Start + S x (End - Start)
// div MoveTime. The end frame when MoveTime is 0 or less.
TToolsWinSlideFrame ToolsWinSlideFrame(Integer S, Integer MoveTime, Byte AlphaStart, Byte MinAlpha, const TPoint &Start,
                                       const TPoint &End);

// Where a window of Size goes near NearRect: below it, aligned to its left edge, or above it where there is no
// room below; a recommended coordinate (not ToolsWinNoPos) replaces the computed one. With IsCheckMenuRect a
// window that would cover MenuRect moves above it, or below it where there is no room above. Kept inside the
// work area of NearRect's monitor.
TPoint CalcToolsWinPos(const TSize &Size, const TRect &NearRect, const TRect &MenuRect, bool IsCheckMenuRect,
                       Integer RecommendX, Integer RecommendY, const TMonitorAreas &Monitors = ScreenMonitorAreas());

// ---- The window ----

class TfmToolsWin : public QWidget {
public:
    // *iPVarPtr (when given) gets the window and reads nullptr once it is gone. The window is owned by
    // iParentHandle (the window it stays above), else by AOwner; it also goes when AOwner goes. ipBackColor is the
    // owner's background colour (nullptr: the button face). Buttons are iDefWidth x iDefHeight, separators
    // iSepWidth wide, all within a margin of iMarg. iHideDistance is the pointer distance at which the distance
    // fading closes the window; 0 or less turns that fading off. Without iSubscribeToAppMesProc the window
    // watches the application's events itself.
    TfmToolsWin(QPointer<TfmToolsWin> *iPVarPtr, QWidget *AOwner, QWidget *iParentHandle, const TColor *ipBackColor,
                TColor iBorderColor, TColor iSepColorLight, TColor iSepColorShadow, Integer iDefWidth,
                Integer iDefHeight, Integer iSepWidth, Integer iHideDistance, bool iIsDropShadow,
                TProcCloseAddForm iDoFreeProc, TSubscribeToAppMesProc iSubscribeToAppMesProc, bool iIsCheckLooseFocus,
                Integer iMarg);
    ~TfmToolsWin() override;

    // ---- Filling ----
    // A button at the end of the current line: iWidth wide (0 or less: the default width, or the caption's with
    // pCapDesc), with the picture iImgInd of iImgList or the icon iHIcon of iIconSize (0: 16), the hint, the
    // caption and its font. A click runs iProc; without iProc, or with iIsCloseOnClick, OnStandardButtonClick
    // follows. A transparent tool shows the window's background until the mouse is over it.
    TZorBut *AddButton(TCustomImageList *iImgList, Integer iImgInd, HICON iHIcon, Integer iIconSize, TNotifyEvent iProc,
                       Integer iComNum, const QString &iHint, Integer iWidth, bool iIsEnabled, bool iIsDown,
                       TPCapDesc pCapDesc, bool iIsCloseOnClick, bool iIsTransTool);
    TZorSep *AddSeparator();
    // An empty gap of wd pixels on the current line.
    void AddSpace(Integer wd);
    // Ends the current line; what follows goes on a new line below.
    void AddNextLine();
    // The first button with that command; nullptr when none.
    TZorBut *GetButton_ByComNum(Integer iComNum) const;
    // The window's size for what was added, margins included.
    TSize GetFutureWinSize() const;

    // ---- Showing and watching ----
    // Sizes the window, places it (CalcToolsWinPos) and shows it without activating it: sliding in from StartDX,
    // StartDY away when MoveTime is above 0, fading in over StartBlendInterval when that is above 0.
    void ShowWin(const TRect &iNearRect, const TRect &iMenuRect, bool iIsCheckMenuRect, Integer iRecommendX,
                 Integer iRecommendY);
    // The window fades with the pointer's distance (nothing when the hide distance is off).
    void StartCheckDistance();
    void StopCheckDistance();
    // From now on the window closes when the focus leaves the window that has it now for one outside this window
    // and the excluded ones.
    void StartCheckChangeFocus();
    // The owner tells that the focus left: the window closes unless the focus is in it or an excluded window.
    void OuterSay_LoseFocusAndClose();
    // The click of a button without its own handling: posts its command (no address) so that the owner hears of
    // it, or the window closes with it, after the button's handler has returned.
    void OnStandardButtonClick(QObject *Sender);

    // One step of the fading; False when the window closed through the owner's callback (and may be gone).
    bool DoBlendByDistanceOrTime();
    // True when the focus in w counts as lost: no window, or one outside this window and the excluded ones.
    bool IsFocusLost(const QWidget *w) const;
    // A move at x = -2 closes the window.
    void MouseMove(TShiftState Shift, Integer X, Integer Y);
    // The alpha the window has now; 255 when it is opaque.
    Integer Alpha() const { return FAlpha; }
    bool IsCheckDistance() const { return FIsCheckDistance; }
    bool IsCheckLooseFocus() const { return FIsCheckLooseFocus; }
    bool Activated() const { return FActivated; }
    // Paints the window on a canvas of its size.
    void Paint(TCanvas &Canvas) const;

    uintptr_t IdForUse = 0; // free for the owner
    bool IsDropShadow = false;
    DWORD StartBlendInterval = 0;
    QPointer<QWidget> ExcludeHandle_ForCheckLooseFocus;
    QPointer<QWidget> ExcludeHandle_ForCheckLooseFocus2;
    bool IsCheckDistance_AfterFormActivate = false;
    Byte Blend_Passive = 0; // alpha while the pointer is outside; 0: none
    DWORD MoveTime = 0;     // 0: no slide
    Integer MoveDensity = 0;
    Byte AlphaStart = 0;
    Integer StartDX = 0;
    Integer StartDY = 0;
    bool IsSkipLooseFocus = false;
    bool IsSkipKeyUp_Once = false;
    bool isSkipFree_BeforeLongOperation = false;
    Byte MinAlpha = 0;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;

private:
    struct TButtonLooks;
    struct TButtonEntry {
        QPointer<TZorBut> But;
        Integer ComNum = 0;
        bool IsCloseOnClick = false;
    };

    void CloseByCallback(Integer iComNum);
    bool CheckLooseFocus(const QWidget *w, Integer iComNum);
    void AppMessage(QObject *Receiver, QEvent *Msg, bool &Handled);
    void SetAlpha(Integer Alpha);
    void OnTimer(int Id);
    void MoveStep();
    void StartBlendTimer();
    bool IsPointerInside() const;
    void PlaceChild(QWidget *Child, Integer Width);

    TColor FDefaultBackColor = clBtnFace;
    const TColor *PBackColor; // never nullptr
    TColor FBorderColor;
    TColor FSepColorLight, FSepColorShadow;
    Integer FCalcWidth = 0, FCurX = 0, FCalcHeight = 0;
    Integer FDefWidth, FDefHeight, FSepWidth;
    TFreeAppMesProc FFreeAppMesProc;
    bool FIsAppEventFilter = false; // the window watches the application's events itself
    bool FIsCheckDistance = false;
    bool FActivated = false;
    TProcCloseAddForm FDoFreeProc;
    DWORD FFullShowTime = 0; // 0: no fade-in runs
    QPointer<QWidget> FStartFocusHandle;
    bool FIsCheckLooseFocus;
    Integer FMarg;
    DWORD FTimeAlreadyMoved = 0;
    Integer FMoveStartX = 0, FMoveStartY = 0, FMoveNeedX = 0, FMoveNeedY = 0;
    Integer FHideDistance;
    TPoint FOldCursorPos{ToolsWinNoPos, ToolsWinNoPos};
    Integer FAlpha = 255;
    std::vector<TButtonEntry> FButtons;
    std::unique_ptr<TButtonLooks> FLooks;
    TWindowTimers *FTimers;
};
