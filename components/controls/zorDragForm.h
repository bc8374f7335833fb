#pragma once
// Visual feedback of drag operations and short window animations.
//
// Drag feedback (user-interface thread only): a half-transparent picture that follows the mouse and can be kept
// out of a rectangle that must stay visible (the drag image), and a thin vertical insertion marker. There is at
// most one of each in the process.
//
// Window animations: a copy of a picture shown in a small topmost window that moves, grows, shrinks and fades
// between rectangles and opacities in frames of 15 ms, step after step. Each animation's timing runs on its own
// thread, which frees itself at the end; widgets belong to the user-interface thread, so the thread hands every
// frame to that thread, which moves and paints the window. Frames the user-interface thread could not take in
// time are dropped, never queued, so a busy interface does not lengthen an animation.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinHandle.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "zorClasses_Thread.h"
#include "zorPanel.h"
#include "zorUni_LibControls_TimerThread.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// ---- Bitmap painters ----

// Draws the SrcW x SrcH picture at the top left of Src into the DestW x DestH box at X, Y of Dest. Without a
// margin colour (clNone), or when the sizes agree, the picture is stretched over the box. Otherwise it keeps
// its aspect: a picture that fits is centred unscaled, a larger one is shrunk to fit (halftone-smoothed with
// IsSmooth, else by nearest pixels) and centred, and the rest of the box is filled with MargColor.
void StretchBitmapWithMargins(TCanvas &Dest, Integer X, Integer Y, Integer DestW, Integer DestH, const QImage &Src,
                              Integer SrcW, Integer SrcH, TColor MargColor, bool IsSmooth);
// Paints the BmpW x BmpH picture over the whole canvas of window Wnd (its size is the window's), inside a
// one-pixel frame in FrameColor unless that is clNone.
void PaintBitmapInWindow(TCanvas &Dest, const QWidget *Wnd, const QImage &Bmp, Integer BmpW, Integer BmpH,
                         TColor MargColor, TColor FrameColor, bool IsSmooth);

// ---- Drag image ----

// The drag image window: a borderless tool window that paints its copy of the picture.
class TfmDrag : public QWidget {
public:
    // iParentWinHandle owns the window (nullptr: none); iIsTopMost puts it into the topmost band.
    TfmDrag(QWidget *iParentWinHandle, bool iIsTopMost);
    ~TfmDrag() override;

    Integer FHotX = 0; // the mouse point's offset inside the picture
    Integer FHotY = 0;
    const QPointer<QWidget> FParentWinHandle;
    const bool FIsTopMost;
    std::unique_ptr<TBitmap> FBitmap; // the copy of the picture

    // The window lets the mouse through to what lies below it.
    bool IsTransForClick() const { return FIsTransForClick; }
    void SetIsTransForClick(bool Value);
    bool IsStretchDraw = false; // paint the picture stretched over the window
    bool IsSmoothDraw = false;  // stretch with halftone smoothing
    TColor MargColor = clNone;  // margins of a picture fitted with its aspect kept; clNone: plain stretch
    TColor FrameColor = clNone; // a one-pixel frame; clNone: none

    // The whole window's opacity (used while AlphaBlend is on) and the colour shown as a hole (used while
    // TransparentColor is on).
    void SetAlphaBlend(bool Value, Byte AlphaBlendValue);
    void SetTransparentColor(bool Value, TColor TransparentColorValue);
    bool AlphaBlend() const { return FAlphaBlend; }
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    bool TransparentColor() const { return FTransparentColor; }
    TColor TransparentColorValue() const { return FTransparentColorValue; }

    // Paints the whole window's content on Canvas (the window's size).
    void PaintWindow(TCanvas &Canvas);

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    // WM_USER + 1: smooth stretching when the window is smaller than the picture, the whole window shown,
    // repainted at once.
    void RefitToWindow();

    bool FIsTransForClick = true;
    bool FAlphaBlend = false;
    Byte FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clNone;
};

class TInserterV;

// The globals of the drag windows that others read and set.
struct TDragFormState {
    // The forced size of the drag window; 0: the window keeps the picture's size. Set before each move by a
    // caller that stretches the image; BeginDragImage and EndDragImage reset them.
    Integer DragImageWidth = 0;
    Integer DragImageHeight = 0;
    // The current insertion marker, or nullptr.
    TInserterV *CurInserter = nullptr;
};
TDragFormState &DragForm();
// Ends the drag image and frees the marker: the unit back to its start.
void ResetDragFormState();

// The window of the current drag; nullptr when there is none.
TfmDrag *CurDragWindow();

// Frees the window of a previous drag and makes a hidden one for Bitmap: 100 of 255 opaque, MaskColor (unless
// clNone) shown as a hole, the hot spot at HotX, HotY of the picture, owned by ParentWnd.
void BeginDragImage(const TBitmap &Bitmap, TColor MaskColor, Integer HotX, Integer HotY, QWidget *ParentWnd);
// Shows the window, without activating it, with its hot spot at the screen point X, Y. LockWnd is not needed
// by a drag window.
void EnterDragImage(QWidget *LockWnd, Integer X, Integer Y);
// Moves the image's hot spot to the screen point X, Y, pushed out of the avoid rectangle (AvoidLeft, AvoidTop,
// AvoidWidth, AvoidHeight; all four 0: none). Shows the window and, with a forced size, resizes it.
void MoveDragImage(Integer X, Integer Y, Integer AvoidLeft, Integer AvoidTop, Integer AvoidWidth, Integer AvoidHeight);
// Hides the window; the next move decides the avoid side afresh.
void LeaveDragImage(QWidget *LockWnd);
// Frees the window and resets the forced size.
void EndDragImage();

// Which side of the avoid rectangle the image keeps to, and what the previous move saw.
enum TAvoidSide : Byte { asUnknown, asClear, asAbove, asBelow, asLeft, asRight };
struct TDragAvoidState {
    TAvoidSide Side = asUnknown;
    TRect LastAvoid{};
    TPoint LastMouse{};
    bool WasInside = false;
};
// The image's top-left for the mouse at X, Y: the hot spot at the mouse point, pushed out of Avoid (an empty
// rectangle at 0, 0 means none) to the side the state decides. Once pushed, the image keeps its side while the
// mouse moves inside the same rectangle; a mouse that jumps in decides by its direction, a first move by the
// rectangle's middle. Updates the state, remembers the rectangle and the mouse point.
TPoint PushOutOfAvoidRect(TDragAvoidState &State, Integer X, Integer Y, Integer HotX, Integer HotY, Integer Width,
                          Integer Height, const TRect &Avoid);

// ---- Insertion marker ----

inline constexpr Integer InserterWidth = 9;

// A black marker 9 pixels wide: a small triangle at the top and the bottom, joined by a line with a dotted
// white centre. It never takes the mouse (nor drags): they go to what lies below.
class TInserterV : public TZorPanel {
public:
    // Parent shows the marker; Owner (when not Parent) frees it with itself; *PVarPtr is cleared when the
    // marker goes.
    TInserterV(QObject *Owner, QWidget *Parent, TInserterV **PVarPtr);
    ~TInserterV() override;

    TInserterV **PVarPtr;
    QObject *Owner() const { return FOwner; }

private:
    QPointer<QObject> FOwner;
};

// The marker's shape and its white marks for a given height.
QRegion InserterRegion(Integer Height);
void DrawInserterMarks(TCanvas &Canvas, Integer Height);

// Replaces the marker by a hidden one of that height on Parent (none without Parent).
void CreateInserter(QObject *Owner, QWidget *Parent, Integer Height);
// Moves the marker onto Control (recreated there with the same owner and height).
void SetInserterParent(QWidget *Control);
void FreeInserter();
// Shows the marker with its centre column at X and its top at Y (in its parent's coordinates); Height >= 0
// gives it that height, below 0 keeps its height. Nothing happens when it already stands there.
void ShowInserter(Integer X, Integer Y, Integer Height);
void HideInserter();

// ---- Window animation ----

inline constexpr Integer AniFramePeriod = 15; // milliseconds per frame

struct TAnimationStep {
    TRect RFrom{};           // window rectangle (screen) at the start of the step
    TRect RTo{};             // and at its end
    Integer AlphaFrom = 255; // opacity 0..255 at the start and the end
    Integer AlphaTo = 255;
    TColor TransColor = clNone; // shown as a hole; clNone: none
    Integer Speed = 1000;       // units per second (pixels of corner travel or alpha steps), when SpeedTime is 0
    DWORD SpeedTime = 0;        // wanted duration in milliseconds; 0: derived from Speed
    Integer SpeedDensity = 50;  // progress curve 1..100: 50 linear, below slow start, above slow end
    Integer SpeedDensity2 = 0;  // > 0: the second half of the step shaped by this one
    Integer MinStepCount = 5;   // bounds of the number of frames
    Integer MaxStepCount = 30;
    DWORD PauseBefore = 0;            // before the animation (first step only)
    DWORD PauseAfter = 0;             // after the step
    int8_t ShiftStepInd = 1;          // added to the step index: 1 next, 0 repeat, negative back
    Integer OnStepFinishedMesNum = 0; // posted after the step (wParam thread handle, lParam thread id); 0: none
    QPointer<QObject> OnStepFinishedHandle;
};
using TAnimationSteps = std::vector<TAnimationStep>;
using TPAnimationStep = TAnimationStep *;

struct TAnimationParams {
    QPointer<QWidget> HWin;        // the window that shows the picture; nullptr: none yet
    TColor WinMargColor = clNone;  // margin colour of the picture painting; clNone: plain stretch
    TColor WinFrameColor = clNone; // one-pixel frame; clNone: none
    bool IsOuterWin = true;        // the window is the caller's, or made by the constructor for the caller
    bool IsHitTransparent = true;  // the window lets the mouse through
    bool IsDirectly_RedrawAllWindow_OnChangeSize = false; // repaint at once after each move; WM_USER + 1 at the end
    bool IsMonoSize_ChangeOnlyRegion = false;             // kept for callers; not read
    // Posted when the animation ends (wParam the window's WindowId, lParam 0).
    Integer OnDestroyMesNum = 0;
    QPointer<QObject> OnDestroyHandle;
    // Posted when the animation ends (wParam thread handle, lParam thread id); 0: none.
    Integer OnFinishedMesNum = 0;
    QPointer<QObject> OnFinishedHandle;
};

inline const TAnimationStep DefAnimationStep{};
inline const TAnimationParams DefAnimationParams{};

// Replaces the picture and its size before a paint (the window's size comes in).
using TAniWinDrawEvent =
    std::function<void(TCanvas &iDest, QWidget *iHWin, QImage &iHBmp, Integer &iWinWidth, Integer &iWinHeight)>;

// One stop request: the animation thread with that id ends at its next frame or pause tick.
struct TThreadIdent {
    DWORD AThreadId = 0;
    HANDLE AHandle = 0;
};
// Asks a running animation to stop; a request for a thread that has ended is dropped later.
void RequestAnimationStop(DWORD ThreadId, HANDLE ThreadHandle);

// Prepares the step for playing: its frame count from the travel distance and the speed (written into Speed
// when SpeedTime is set), kept within MinStepCount..MaxStepCount; returns frames x 1000.
Integer PrepareAnimationStep(TAnimationStep &Step);
// How far (0..AniCount) the step has come at K (1000, 2000, ... AniCount) along its progress curve.
Integer CalcProgress(const TAnimationStep &Step, Integer AniCount, Integer K);
// The window rectangle and opacity of the step at K.
void CalcAnimationFrame(const TAnimationStep &Step, Integer AniCount, Integer K, TRect &Rect, Integer &Alpha);

class TAniView;

// The window that an animation makes for itself: a topmost tool window that paints the attached
// animation's picture.
class TAniWindow : public QWidget {
public:
    TAniWindow(bool IsInputTransparent, bool IsLayered);
    void Attach(std::shared_ptr<TAniView> View) { FView = std::move(View); }
    void Detach() { FView.reset(); }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    std::shared_ptr<TAniView> FView;
};

class TAniThread : public TZorThread {
public:
    // Copies the picture, the parameters and the steps. With iParams.IsOuterWin the window is iParams.HWin or,
    // when that is nullptr, one made now for the caller (written back into iParams.HWin); otherwise, with
    // iIsInWin, the animation makes its own window at its first frame. iIsMouseAndPaintTransparent lets the
    // mouse through that window. A thread created suspended starts on Resume; one not suspended must be made
    // with CreateZorThread. Frees itself when it ends. iClock: the system's tick count and sleep unless given.
    // Call on the user-interface thread.
    TAniThread(TAnimationParams &iParams, const TAnimationSteps &iSteps, bool iIsInWin, bool iIsSuspend,
               bool iIsMouseAndPaintTransparent, const TBitmap &iBmp, DWORD &iThreadId, HANDLE &iThreadHandle,
               std::shared_ptr<TTimerClock> iClock = nullptr);
    ~TAniThread() override;

    // Before Resume: the paint hook of the animation's window (drawing: it may not free the window).
    void SetOnPrepareBmp(TAniWinDrawEvent Value);
    // Before Resume, on the user-interface thread: what a starter needs to wait for the first frame.
    std::shared_ptr<TAniView> View() const { return FView; }

    std::shared_ptr<void> UserDataPointer; // freed with the thread

protected:
    void Execute() override;
    // Hands one frame to the window (on the animation's thread).
    virtual void ShowNextBmp(const TRect &iNewRect, Integer iAlpha);

    Integer BmpWidth, BmpHeight;
    TRect OldRect{};
    Integer AniCount = 0;
    const bool IsInWin;
    const bool IsMouseAndPaintTransparent;
    TAnimationParams Pars;
    TAnimationSteps Steps;
    TPAnimationStep PCurStep = nullptr;
    bool IsTransColor = false;
    bool IsAlpha = false;

private:
    // A stop request for this thread, or (with WithWindowTest) its window destroyed from outside.
    bool CheckStop(bool WithWindowTest);
    // Terminated, the application ending, or CheckStop.
    bool ShouldAbort(bool WithWindowTest);
    // False when the pause was cut short.
    bool WaitWithChecks(DWORD Pause, bool WithWindowTest);
    void Play(bool &InitialPauseAborted);
    // False when the step was cut short.
    bool PlayStep();
    // Posted in every case: the window goes, the end messages follow.
    void EndAnimation(bool PostRedraw);

    const DWORD FThreadId;
    const std::shared_ptr<TTimerClock> FClock;
    const std::shared_ptr<TAniView> FView;
};

// On the user-interface thread: waits up to Milliseconds for the animation's first frame and shows it before
// returning; false when it did not come in time.
bool WaitForFirstAniFrame(TAniView &View, DWORD Milliseconds);

// ---- Starters (user-interface thread; each returns the animation's thread id) ----

// The picture at Pos, held at opacity Alpha for HoldTime ms, then faded to 10 in FadeTime ms. With WaitTime the
// call waits up to that long until the picture is on the screen.
DWORD StartFadeOutAnimation(const TBitmap &Bitmap, const TPoint &Pos, DWORD HoldTime, DWORD FadeTime, DWORD WaitTime,
                            Byte Alpha, TColor TransColor);
// A ring that grows around Center from Radius1 to Radius2 in SpeedTime ms while fading from AlphaFrom to 10,
// after PauseBefore ms; BackColor is shown as a hole.
DWORD StartWaveAnimation(const TPoint &Center, Integer Radius1, Integer Radius2, DWORD SpeedTime, Integer PenWidth,
                         Byte AlphaFrom, DWORD PauseBefore, TColor BackColor, TColor RingColor);
// The picture over Rect grows and shrinks back PulseCount times (only shrinks from grown without IsGrowAndBack).
// GrowV <= 0: the smaller side of Rect kept to 5..50; GrowH = GrowSameAsV: GrowV. The last pulse grows by
// LastGrow on every side when that is above 0. FinishedHandle gets FinishedMes when the animation ends.
inline constexpr Integer GrowSameAsV = Integer(0x80000001);
DWORD StartPulseAnimation(const TBitmap &Bitmap, const TRect &Rect, Integer PulseCount, bool IsGrowAndBack,
                          TColor TransColor, Integer GrowV, DWORD GrowTime, DWORD BackTime, Integer LastGrow,
                          DWORD FirstPause, QObject *FinishedHandle, Integer FinishedMes, Integer GrowH = GrowSameAsV);

// The parameters and steps the starters play.
void BuildFadeOutAnimation(const TPoint &Pos, Integer Width, Integer Height, DWORD HoldTime, DWORD FadeTime, Byte Alpha,
                           TColor TransColor, TAnimationParams &Params, TAnimationSteps &Steps);
void BuildWaveAnimation(const TPoint &Center, Integer Radius1, Integer Radius2, DWORD SpeedTime, Byte AlphaFrom,
                        DWORD PauseBefore, TColor BackColor, TAnimationParams &Params, TAnimationSteps &Steps);
void BuildPulseAnimation(const TRect &Rect, Integer PulseCount, bool IsGrowAndBack, TColor TransColor, Integer GrowV,
                         DWORD GrowTime, DWORD BackTime, Integer LastGrow, DWORD FirstPause, QObject *FinishedHandle,
                         Integer FinishedMes, Integer GrowH, TAnimationParams &Params, TAnimationSteps &Steps);

// A Size x Size bitmap in BackColor with a ring in RingColor, PenWidth wide, touching its edges.
std::unique_ptr<TBitmap> CreateRingBitmap(Integer Size, Integer PenWidth, TColor BackColor, TColor RingColor);
