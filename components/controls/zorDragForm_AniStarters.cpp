/*
 * Builds the steps for three ready-made animations and starts each on a TAniThread in a window of
 * its own. The first holds a picture and then fades it, the second grows and fades a ring, and the
 * third runs repeated pulses. The Build functions only fill Params and Steps, starting from
 * DefAnimationParams and DefAnimationStep. The Start functions build, then pass the result with a
 * bitmap to StartInOwnWindow and return the thread id that RequestAnimationStop takes.
 */
#include "zorDragForm.h"

#include "zorUtilsLib_Geometry.h"

#include <algorithm>

namespace {

// Grows R by DX on the left and right and by DY on the top and bottom; for example {10, 10, 20,
// 20} with 2, 3 gives {8, 7, 22, 23}.
TRect Widened(const TRect &R, Integer DX, Integer DY) { return {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY}; }

// Plays the steps in a window of the animation's own that lets the mouse through.
DWORD StartInOwnWindow(TAnimationParams &Params, const TAnimationSteps &Steps, const TBitmap &Bitmap,
                       DWORD FirstFrameWait)
{
    DWORD threadId = 0;
    HANDLE threadHandle = 0;
    // In its own window, created suspended, and letting the mouse and painting pass through.
    auto *thread = new TAniThread(Params, Steps, true, true, true, Bitmap, threadId, threadHandle);
    // The thread may be gone as soon as it runs.
    const std::shared_ptr<TAniView> view = thread->View();
    thread->Resume();
    // With a wait, the first frame is on screen before the call returns.
    if (FirstFrameWait > 0)
        WaitForFirstAniFrame(*view, FirstFrameWait);
    return threadId;
}

} // namespace

// Two steps at one rectangle of the bitmap's size. The first keeps Alpha unchanged, so its time is
// spent in the HoldTime pause. The second fades from Alpha to 10 over FadeTime. Redraw-all
// repaints each frame at once.
void BuildFadeOutAnimation(const TPoint &Pos, Integer Width, Integer Height, DWORD HoldTime, DWORD FadeTime, Byte Alpha,
                           TColor TransColor, TAnimationParams &Params, TAnimationSteps &Steps)
{
    Params = DefAnimationParams;
    Params.IsOuterWin = false;
    Params.IsDirectly_RedrawAllWindow_OnChangeSize = true;
    const TRect r = Rect(Pos.X, Pos.Y, Pos.X + Width, Pos.Y + Height);
    TAnimationStep hold = DefAnimationStep;
    hold.RFrom = hold.RTo = r;
    hold.AlphaFrom = hold.AlphaTo = Alpha;
    hold.PauseAfter = HoldTime;
    hold.MaxStepCount = 1000;
    hold.TransColor = TransColor;
    TAnimationStep fade = DefAnimationStep;
    fade.RFrom = fade.RTo = r;
    fade.AlphaFrom = Alpha;
    fade.AlphaTo = 10;
    fade.SpeedTime = FadeTime;
    fade.MaxStepCount = 1000;
    fade.TransColor = TransColor;
    Steps = {hold, fade};
}

// One step that grows a rectangle around Center from Radius1 to Radius2 while fading from
// AlphaFrom to 10; BackColor is the colour key, so the bitmap's background becomes holes.
void BuildWaveAnimation(const TPoint &Center, Integer Radius1, Integer Radius2, DWORD SpeedTime, Byte AlphaFrom,
                        DWORD PauseBefore, TColor BackColor, TAnimationParams &Params, TAnimationSteps &Steps)
{
    Params = DefAnimationParams;
    Params.IsOuterWin = false;
    TAnimationStep ring = DefAnimationStep;
    ring.RFrom = GetRectAroundPoint(Center, Radius1);
    ring.RTo = GetRectAroundPoint(Center, Radius2);
    ring.AlphaFrom = AlphaFrom;
    ring.AlphaTo = 10;
    ring.SpeedTime = SpeedTime;
    ring.MaxStepCount = 1000;
    ring.TransColor = BackColor;
    ring.PauseBefore = PauseBefore;
    Steps = {ring};
}

// Each pulse shrinks from a widened rectangle back to Rect, with a grow step before it when
// IsGrowAndBack is set. The last pulse widens by LastGrow on every side when that is positive. A
// GrowV of 0 or less defaults to the smaller side clamped to 5..50: 30 x 200 gives 30, and 200 x
// 300 gives 50. A PulseCount of 0 or less builds no steps.
void BuildPulseAnimation(const TRect &Rect, Integer PulseCount, bool IsGrowAndBack, TColor TransColor, Integer GrowV,
                         DWORD GrowTime, DWORD BackTime, Integer LastGrow, DWORD FirstPause, QObject *FinishedHandle,
                         Integer FinishedMes, Integer GrowH, TAnimationParams &Params, TAnimationSteps &Steps)
{
    Params = DefAnimationParams;
    Params.IsOuterWin = false;
    if (FinishedHandle) {
        Params.OnFinishedHandle = FinishedHandle;
        Params.OnFinishedMesNum = FinishedMes;
    }
    if (GrowV <= 0)
        GrowV = std::clamp(std::min(Rect.Width(), Rect.Height()), 5, 50);
    if (GrowH == GrowSameAsV)
        GrowH = GrowV;
    Steps.clear();
    for (Integer pulse = 1; pulse <= PulseCount; ++pulse) {
        const TRect grown =
            pulse == PulseCount && LastGrow > 0 ? Widened(Rect, LastGrow, LastGrow) : Widened(Rect, GrowH, GrowV);
        TAnimationStep step = DefAnimationStep;
        // At least one frame, so a step that does not move still shows its end.
        step.MinStepCount = 1;
        step.TransColor = TransColor;
        if (IsGrowAndBack) {
            step.RFrom = Rect;
            step.RTo = grown;
            step.SpeedTime = GrowTime;
            Steps.push_back(step);
        }
        step.RFrom = grown;
        step.RTo = Rect;
        step.SpeedTime = BackTime;
        Steps.push_back(step);
    }
    if (!Steps.empty())
        Steps.front().PauseBefore = FirstPause;
}

// Fills a Size x Size 32-bit bitmap with BackColor and draws a ring inset by half the pen width so
// the stroke stays inside; for example Size 100 with pen 6 draws from 3 to 97. A negative size
// gives an empty bitmap.
std::unique_ptr<TBitmap> CreateRingBitmap(Integer Size, Integer PenWidth, TColor BackColor, TColor RingColor)
{
    auto bitmap = std::make_unique<TBitmap>(std::max(Size, 0), std::max(Size, 0), pf32bit);
    TCanvas &canvas = bitmap->Canvas();
    canvas.Brush.Color = BackColor;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect({0, 0, bitmap->Width(), bitmap->Height()});
    canvas.Pen.Color = RingColor;
    canvas.Pen.Width = PenWidth;
    canvas.Brush.Style = bsClear;
    const Integer inset = PenWidth / 2;
    canvas.Ellipse(inset, inset, Size - inset, Size - inset);
    return bitmap;
}

// The bitmap's size sets the window's rectangle; WaitTime is the longest wait for the first frame.
DWORD StartFadeOutAnimation(const TBitmap &Bitmap, const TPoint &Pos, DWORD HoldTime, DWORD FadeTime, DWORD WaitTime,
                            Byte Alpha, TColor TransColor)
{
    TAnimationParams params;
    TAnimationSteps steps;
    BuildFadeOutAnimation(Pos, Bitmap.Width(), Bitmap.Height(), HoldTime, FadeTime, Alpha, TransColor, params, steps);
    return StartInOwnWindow(params, steps, Bitmap, WaitTime);
}

DWORD StartWaveAnimation(const TPoint &Center, Integer Radius1, Integer Radius2, DWORD SpeedTime, Integer PenWidth,
                         Byte AlphaFrom, DWORD PauseBefore, TColor BackColor, TColor RingColor)
{
    TAnimationParams params;
    TAnimationSteps steps;
    BuildWaveAnimation(Center, Radius1, Radius2, SpeedTime, AlphaFrom, PauseBefore, BackColor, params, steps);
    // 2 * Radius2 across; the ring can be freed on return because the thread keeps its own copy of
    // the image.
    const std::unique_ptr<TBitmap> ring = CreateRingBitmap(2 * Radius2, PenWidth, BackColor, RingColor);
    return StartInOwnWindow(params, steps, *ring, 0);
}

DWORD StartPulseAnimation(const TBitmap &Bitmap, const TRect &Rect, Integer PulseCount, bool IsGrowAndBack,
                          TColor TransColor, Integer GrowV, DWORD GrowTime, DWORD BackTime, Integer LastGrow,
                          DWORD FirstPause, QObject *FinishedHandle, Integer FinishedMes, Integer GrowH)
{
    TAnimationParams params;
    TAnimationSteps steps;
    BuildPulseAnimation(Rect, PulseCount, IsGrowAndBack, TransColor, GrowV, GrowTime, BackTime, LastGrow, FirstPause,
                        FinishedHandle, FinishedMes, GrowH, params, steps);
    // The pulse animation does not wait for the first frame.
    return StartInOwnWindow(params, steps, Bitmap, 0);
}
