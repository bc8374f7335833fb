/*
 * Plays a list of animation steps on a worker thread and shows each computed frame in a window on
 * the user-interface thread. TAniThread::Execute runs Play, which walks the steps by each step's
 * index shift. PrepareAnimationStep turns a step into a frame count, CalcAnimationFrame gives each
 * frame's rectangle and alpha, and TAniView::PostFrame receives it. TAniView keeps only the newest
 * frame under its lock and has at most one ApplyLatest queued, which creates, moves and repaints
 * the window. A stop comes from thread termination, application shutdown, RequestAnimationStop's
 * shared list or destruction of the window; EndAnimation then posts Finish, which detaches or
 * deletes the window and posts the finished and destroy messages.
 */
#include "zorDragForm.h"

#include "VclApplication.h"
#include "WinTime.h"
#include "WinWindows.h"
#include "zorControlsLib.h"
#include "zorDragForm_Compose.h"
#include "zorUtilsLib_Geometry.h"

#include <QPaintEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

// The clock used when the thread is given none: tick counts and sleeps go straight to the system
// calls.
class TSystemClock : public TTimerClock {
public:
    DWORD TickCount() override { return GetTickCount(); }
    void Sleep(DWORD Milliseconds) override { ::Sleep(Milliseconds); }
};

// Each TAniThread takes the next value with an atomic increment, so the first id is 1 and threads
// built in parallel never share one.
std::atomic<DWORD> LastAniThreadId{0};

// Function-local statics, so the lock and the list exist before the first thread touches them.
std::mutex &StopRequestsLock()
{
    static std::mutex Lock;
    return Lock;
}
// Pending stops by thread id: CheckStop removes the entry for its own thread, and EndAnimation
// drops entries whose thread has already exited.
std::vector<TThreadIdent> &StopRequests()
{
    static std::vector<TThreadIdent> Requests;
    return Requests;
}

// A translucent window is needed as soon as any one step is partly transparent at either end or
// has a colour key; for example AlphaFrom 255 with AlphaTo 10 is enough.
bool NeedsLayer(const TAnimationSteps &Steps)
{
    return std::any_of(Steps.begin(), Steps.end(), [](const TAnimationStep &s) {
        return s.AlphaFrom < 255 || s.AlphaTo < 255 || s.TransColor != clNone;
    });
}

} // namespace

// What one frame shows.
struct TAniFrame {
    TRect Rect{};
    Integer Alpha = 255;
    TColor TransColor = clNone;
    // Alpha changes the window opacity only when IsAlpha is set, and TransColor is punched out
    // only when IsTransColor is set.
    bool IsAlpha = false;
    bool IsTransColor = false;
};

// The animation's window and picture on the user-interface thread, and the frames on their way there. The
// thread and the posted calls share it; the window is touched only on the user-interface thread.
class TAniView : public std::enable_shared_from_this<TAniView> {
public:
    // FOwnsWindow depends only on IsOuterWin, so Finish deletes the window whenever no outer
    // window was asked for, whoever created it.
    TAniView(const TAnimationParams &Pars, bool IsLayered, bool MakesOwnWindow, bool IsInputTransparent, QImage Picture)
        : FMargColor(Pars.WinMargColor), FFrameColor(Pars.WinFrameColor),
          FIsRedrawAll(Pars.IsDirectly_RedrawAllWindow_OnChangeSize), FOwnsWindow(!Pars.IsOuterWin),
          FMakesOwnWindow(MakesOwnWindow), FIsLayered(IsLayered), FIsInputTransparent(IsInputTransparent),
          FPicture(std::move(Picture))
    {
    }

    // When set, Paint hands it a copy of the picture and the window's size; when its call returns
    // false, nothing is drawn in that paint.
    TAniWinDrawEvent OnPrepareBmp;

    // ---- any thread ----

    bool UsesWindow() const { return FMakesOwnWindow || FHasOuterWindow.load(std::memory_order_relaxed); }
    // Set from the window's destroyed signal; the thread only polls it as a flag, so relaxed
    // ordering is enough.
    bool WindowGone() const { return FWindowGone.load(std::memory_order_relaxed); }

    // Keeps only the newest frame: the user-interface thread shows what is current when it gets there.
    void PostFrame(const TAniFrame &Frame)
    {
        bool post;
        {
            const std::lock_guard Lock(FLock);
            FLatest = Frame;
            ++FLatestSeq;
            post = !FApplyQueued;
            FApplyQueued = true;
        }
        // Wakes WaitForFirstFrame, which may be blocked on the user-interface thread.
        FChanged.notify_all();
        // Only the first frame after an ApplyLatest posts a call; later ones just replace FLatest
        // and raise the sequence. If posting fails, the flag is cleared so that the next frame
        // tries again.
        if (post && !PostToUserInterface([self = shared_from_this()] { self->ApplyLatest(); })) {
            const std::lock_guard Lock(FLock);
            FApplyQueued = false;
        }
    }

    // Lets WaitForFirstFrame give up at once when the animation ends without any frame.
    void MarkEnded()
    {
        {
            const std::lock_guard Lock(FLock);
            FEnded = true;
        }
        FChanged.notify_all();
    }

    // ---- user-interface thread ----

    // A window of the "AniWin" kind, at 0, 0 and 10 x 10, with the look of Frame.
    QWidget *CreateWin(const TAniFrame &Frame)
    {
        auto *window = new TAniWindow(FIsInputTransparent, FIsLayered);
        window->setGeometry(0, 0, 10, 10);
        // FShown is set first because ApplyOpacity reads the opacity from it; Show sets the real
        // position and size on the first frame.
        FShown = Frame;
        ApplyOpacity(window);
        Attach(window);
        return window;
    }

    // With an outer window, FHasOuterWindow becomes true here, and from then on UsesWindow lets
    // the thread post frames to it.
    void Attach(QWidget *Window)
    {
        FWindow = Window;
        FHasOuterWindow.store(!FMakesOwnWindow, std::memory_order_relaxed);
        if (auto *aniWindow = dynamic_cast<TAniWindow *>(Window))
            aniWindow->Attach(shared_from_this());
        // A weak pointer, so the connection does not keep the view alive after the thread and the
        // posted calls have let it go.
        const std::weak_ptr<TAniView> weak = weak_from_this();
        FGoneWatch = QObject::connect(Window, &QObject::destroyed, [weak] {
            if (const std::shared_ptr<TAniView> view = weak.lock())
                view->FWindowGone.store(true, std::memory_order_relaxed);
        });
    }

    // Clears the queued flag before reading, so a frame posted while this runs queues a new call.
    // It returns without showing anything when the newest sequence is already shown, for example
    // when WaitForFirstFrame applied it first.
    void ApplyLatest()
    {
        TAniFrame frame;
        {
            const std::lock_guard Lock(FLock);
            FApplyQueued = false;
            if (FLatestSeq == FAppliedSeq)
                return;
            frame = FLatest;
            FAppliedSeq = FLatestSeq;
        }
        Show(frame);
    }

    // Blocks the calling user-interface thread for up to Milliseconds until a frame arrives or the
    // animation ends. The posted ApplyLatest cannot run during the wait, so the frame is shown
    // directly here. Returns false when no frame came.
    bool WaitForFirstFrame(DWORD Milliseconds)
    {
        {
            std::unique_lock Lock(FLock);
            FChanged.wait_for(Lock, std::chrono::milliseconds(Milliseconds),
                              [this] { return FLatestSeq > 0 || FEnded; });
            if (FLatestSeq == 0)
                return false;
        }
        ApplyLatest();
        return true;
    }

    void Paint(TAniWindow *Window)
    {
        PaintWindowComposed(
            Window,
            [&](TCanvas &Canvas) {
                // A local QImage, so any change OnPrepareBmp makes detaches from FPicture and
                // never reaches it.
                QImage picture = FPicture;
                Integer w = picture.width(), h = picture.height();
                if (OnPrepareBmp) {
                    // With a handler, the size drawn is the window's current size, not the
                    // picture's.
                    const TRect r = GetWindowRect(Window);
                    w = r.Width();
                    h = r.Height();
                    if (!CallOut(Window, OnPrepareBmp, Canvas, Window, picture, w, h))
                        return;
                }
                PaintBitmapInWindow(Canvas, Window, picture, w, h, FMargColor, FFrameColor, false);
            },
            FShown.IsTransColor ? FShown.TransColor : clNone);
    }

    // Runs on the user-interface thread after the thread has ended. FFinished stops any
    // ApplyLatest still queued from showing a frame. The window id is read before a possible
    // delete. Detach keeps later paints from reaching this view.
    void Finish(bool PostRedraw, const TAnimationParams &Pars, WPARAM ThreadHandle, LPARAM ThreadId)
    {
        FFinished = true;
        QWidget *window = FWindow;
        const WPARAM windowId = WindowId(window);
        if (window) {
            if (PostRedraw)
                PostMessage(window, WM_USER + 1);
            // Disconnected before the delete, so deleting the window here does not set
            // FWindowGone.
            QObject::disconnect(FGoneWatch);
            if (auto *aniWindow = dynamic_cast<TAniWindow *>(window))
                aniWindow->Detach();
            if (FOwnsWindow)
                delete window;
        }
        // The finished message carries the thread's handle and id; the destroy message carries the
        // id of the window that was used.
        if (Pars.OnFinishedMesNum != 0)
            PostMessage(Pars.OnFinishedHandle, UINT(Pars.OnFinishedMesNum), ThreadHandle, ThreadId);
        if (Pars.OnDestroyHandle)
            PostMessage(Pars.OnDestroyHandle, UINT(Pars.OnDestroyMesNum), windowId, 0);
    }

private:
    void ApplyOpacity(QWidget *Window) const
    {
        // Alpha 0..255 maps to opacity 0.0..1.0; for example 128 gives about 0.502. Without
        // IsAlpha the window is fully opaque.
        Window->setWindowOpacity(FShown.IsAlpha ? std::clamp(FShown.Alpha, 0, 255) / 255.0 : 1.0);
    }

    void Show(const TAniFrame &Frame)
    {
        if (FFinished)
            return;
        if (!FWindow) {
            // A window destroyed from outside is not made again.
            if (!FMakesOwnWindow || FWindowGone.load(std::memory_order_relaxed))
                return;
            // The own window is made on the first frame that arrives, at that frame's look.
            CreateWin(Frame);
        }
        QWidget *window = FWindow;
        FShown = Frame;
        ApplyOpacity(window);
        window->setGeometry(Frame.Rect.Left, Frame.Rect.Top, Frame.Rect.Width(), Frame.Rect.Height());
        if (window->isHidden())
            window->show();
        // Redraw-all paints at once; otherwise Qt queues the paint.
        if (FIsRedrawAll)
            window->repaint();
        else
            window->update();
    }

    const TColor FMargColor, FFrameColor;
    const bool FIsRedrawAll, FOwnsWindow, FMakesOwnWindow, FIsLayered, FIsInputTransparent;
    const QImage FPicture;

    std::atomic<bool> FHasOuterWindow{false};
    std::atomic<bool> FWindowGone{false};

    std::mutex FLock;
    std::condition_variable FChanged;
    TAniFrame FLatest;
    // FLatestSeq counts posted frames and FAppliedSeq is the last one shown; 0 means no frame yet,
    // and equal values mean nothing new.
    uint64_t FLatestSeq = 0, FAppliedSeq = 0;
    bool FApplyQueued = false, FEnded = false;

    // User-interface thread only.
    QPointer<QWidget> FWindow;
    QMetaObject::Connection FGoneWatch;
    TAniFrame FShown;
    // Set by Finish; after that Show ignores frames still on their way.
    bool FFinished = false;
};

// Lets code outside this file wait on a view whose type is only declared there.
bool WaitForFirstAniFrame(TAniView &View, DWORD Milliseconds) { return View.WaitForFirstFrame(Milliseconds); }

// ---- The animation's own window ----

TAniWindow::TAniWindow(bool IsInputTransparent, bool IsLayered)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           (IsInputTransparent ? Qt::WindowTransparentForInput : Qt::WindowFlags()))
{
    // The window appears without taking focus; its background is translucent only when some step
    // needs a layer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, IsLayered);
    // Closing the window destroys it, which ends its animation.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing this window never quits the application.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TAniWindow::paintEvent(QPaintEvent *)
{
    // FView is empty after Detach, so a paint that arrives after Finish draws nothing.
    if (FView)
        FView->Paint(this);
}

// ---- Steps and frames ----

void RequestAnimationStop(DWORD ThreadId, HANDLE ThreadHandle)
{
    // The request stays until the thread with that id finds it in CheckStop, or until some
    // animation's EndAnimation sees that the handle's thread has exited.
    const std::lock_guard Lock(StopRequestsLock());
    StopRequests().push_back({ThreadId, ThreadHandle});
}

// Returns the frame count times 1000, which the thread keeps as AniCount. The distance is the
// larger of the rectangle's move and the change in alpha. For example, distance 200 with SpeedTime
// 500 sets Speed to 400 per second and lasts 500 ms, giving 500 / AniFramePeriod frames. The count
// is then clamped to MinStepCount and MaxStepCount, with the maximum winning if the two cross.
Integer PrepareAnimationStep(TAnimationStep &Step)
{
    const Int64 distance =
        std::max<Int64>(GetRectMoveDistance(Step.RFrom, Step.RTo), std::abs(Int64(Step.AlphaFrom) - Step.AlphaTo));
    Int64 duration;
    if (Step.SpeedTime > 0) {
        Step.Speed = Integer(std::clamp<Int64>(distance * 1000 / Step.SpeedTime, 1, INT32_MAX));
        // The wanted time itself: a slow step's speed rounds to whole units per second and would end early.
        duration = distance > 0 ? Int64(Step.SpeedTime) : 0;
    } else {
        // A speed of 0 would divide by zero: the default speed stands in.
        const Int64 speed = Step.Speed > 0 ? Step.Speed : DefAnimationStep.Speed;
        // For example, distance 300 at speed 600 lasts 300 * 1000 / 600 = 500 ms.
        duration = distance * 1000 / speed;
    }
    Int64 frames = duration / AniFramePeriod;
    if (frames < Step.MinStepCount)
        frames = Step.MinStepCount;
    if (frames > Step.MaxStepCount)
        frames = Step.MaxStepCount;
    // Capped at INT32_MAX / 1000 so that the multiplication cannot overflow; for example 25 frames
    // give 25000.
    return Integer(std::clamp<Int64>(frames, 0, INT32_MAX / 1000) * 1000);
}

// Maps frame K (in thousandths) to progress 0..AniCount. Density 50 is linear. Below 50, the
// exponent 50 / density makes the step start slow: with n 10000, density 25 and K 5000, the
// exponent is 2 and p is 2500. Above 50, the mirrored curve ends slow: density 75 gives 7500. With
// SpeedDensity2 set, frames up to n / 2 use SpeedDensity and later frames restart their own curve
// with SpeedDensity2.
Integer CalcProgress(const TAnimationStep &Step, Integer AniCount, Integer K)
{
    const Integer n = AniCount;
    Integer offset = 0, span = n, density = Step.SpeedDensity, t = K;
    if (Step.SpeedDensity2 > 0) {
        const Integer half = n / 2;
        if (K <= half) {
            span = half;
        } else {
            offset = half + 1;
            span = n - half;
            density = Step.SpeedDensity2;
            t = K - (half + 1);
        }
    }
    double p;
    if (density == 50) {
        p = double(offset) + t;
    } else if (density < 50) {
        const double e = 50.0 / density;
        p = offset + std::nearbyint(span * std::pow(double(t), e) / std::pow(double(span), e));
    } else {
        const double e = density == 100 ? 1.0 : 50.0 / (100 - density);
        p = double(span) + offset - std::nearbyint(span * std::pow(double(span - t), e) / std::pow(double(span), e));
    }
    // A curve that cannot be computed shows the phase's start.
    if (!std::isfinite(p))
        return offset;
    // Clamped to 0..n, so rounding never overshoots the step's end.
    return Integer(std::clamp(p, 0.0, double(std::max(n, 0))));
}

// Interpolates left, top, width, height and alpha by p / AniCount. Width and height are
// interpolated instead of right and bottom, so the size changes evenly. For example, Left 0 to 100
// at p 2500 of 10000 gives 25. The 64-bit product keeps large coordinates from overflowing.
void CalcAnimationFrame(const TAnimationStep &Step, Integer AniCount, Integer K, TRect &Rect, Integer &Alpha)
{
    if (AniCount <= 0) {
        Rect = Step.RFrom;
        Alpha = Step.AlphaFrom;
        return;
    }
    const Int64 p = CalcProgress(Step, AniCount, K);
    const auto along = [&](Integer From, Integer To) { return Integer(From + p * (Int64(To) - From) / AniCount); };
    const Integer left = along(Step.RFrom.Left, Step.RTo.Left);
    const Integer top = along(Step.RFrom.Top, Step.RTo.Top);
    const Integer width = along(Step.RFrom.Width(), Step.RTo.Width());
    const Integer height = along(Step.RFrom.Height(), Step.RTo.Height());
    Rect = {left, top, left + width, top + height};
    Alpha = along(Step.AlphaFrom, Step.AlphaTo);
}

// ---- The animation thread ----

TAniThread::TAniThread(TAnimationParams &iParams, const TAnimationSteps &iSteps, bool iIsInWin, bool iIsSuspend,
                       bool iIsMouseAndPaintTransparent, const TBitmap &iBmp, DWORD &iThreadId, HANDLE &iThreadHandle,
                       std::shared_ptr<TTimerClock> iClock)
    : TZorThread(iIsSuspend), BmpWidth(iBmp.Width()), BmpHeight(iBmp.Height()), IsInWin(iIsInWin),
      IsMouseAndPaintTransparent(iIsMouseAndPaintTransparent), Pars(iParams), Steps(iSteps),
      FThreadId(++LastAniThreadId), FClock(iClock ? std::move(iClock) : std::make_shared<TSystemClock>()),
      FView(std::make_shared<TAniView>(iParams, NeedsLayer(iSteps), !iParams.IsOuterWin && iIsInWin,
                                       iParams.IsHitTransparent || iIsMouseAndPaintTransparent, iBmp.Image().copy()))
{
    // The thread object deletes itself when it ends, so callers keep only what they took out of it
    // before Resume.
    FreeOnTerminate = true;
    EnsureDispatcher();
    // System colours resolve here: the palette belongs to the user-interface thread.
    for (TAnimationStep &step : Steps)
        if (step.TransColor != clNone)
            step.TransColor = ColorToRGB(step.TransColor);
    // Null when there are no steps; Play sets it again before each step.
    PCurStep = Steps.empty() ? nullptr : &Steps.front();
    // A given outer window is attached; without one, a window is created now with the first step's
    // starting look and handed back through iParams.HWin. Otherwise the view makes its own window
    // on the first frame.
    if (Pars.IsOuterWin) {
        TAniFrame look;
        if (PCurStep) {
            IsAlpha = PCurStep->AlphaFrom < 255 || PCurStep->AlphaTo < 255;
            IsTransColor = PCurStep->TransColor != clNone;
            look = {PCurStep->RFrom, PCurStep->AlphaFrom, PCurStep->TransColor, IsAlpha, IsTransColor};
        }
        if (Pars.HWin)
            FView->Attach(Pars.HWin);
        else
            iParams.HWin = Pars.HWin = FView->CreateWin(look);
    } else {
        Pars.HWin = nullptr;
    }
    // The id and handle go back through the references, so the caller can request a stop before
    // the thread runs.
    iThreadId = FThreadId;
    iThreadHandle = Handle();
}

TAniThread::~TAniThread() = default;

void TAniThread::SetOnPrepareBmp(TAniWinDrawEvent Value) { FView->OnPrepareBmp = std::move(Value); }

// Takes away only the first request with this thread's id. With WithWindowTest, a destroyed window
// that the animation shows in also stops it.
bool TAniThread::CheckStop(bool WithWindowTest)
{
    {
        const std::lock_guard Lock(StopRequestsLock());
        std::vector<TThreadIdent> &requests = StopRequests();
        const auto it = std::find_if(requests.begin(), requests.end(),
                                     [this](const TThreadIdent &r) { return r.AThreadId == FThreadId; });
        if (it != requests.end()) {
            requests.erase(it);
            return true;
        }
    }
    return WithWindowTest && FView->UsesWindow() && FView->WindowGone();
}

bool TAniThread::ShouldAbort(bool WithWindowTest)
{
    return Terminated() || ApplicationTerminated() || CheckStop(WithWindowTest);
}

// Sleeps in 1 ms slices and checks for a stop after each one. The unsigned subtraction stays
// correct when the tick count wraps. Returns true after the full pause and false on a stop.
bool TAniThread::WaitWithChecks(DWORD Pause, bool WithWindowTest)
{
    const DWORD start = FClock->TickCount();
    for (;;) {
        FClock->Sleep(1);
        if (ShouldAbort(WithWindowTest))
            return false;
        if (DWORD(FClock->TickCount() - start) >= Pause)
            return true;
    }
}

// An exception still ends the animation, so the window is released before it is rethrown.
void TAniThread::Execute()
{
    bool initialPauseAborted = false;
    try {
        Play(initialPauseAborted);
    } catch (...) {
        EndAnimation(false);
        throw;
    }
    // No redraw message is posted when the stop came during the opening pause.
    EndAnimation(!initialPauseAborted && Pars.IsDirectly_RedrawAllWindow_OnChangeSize);
}

// The opening pause is checked without the window test, because the window may not exist yet.
void TAniThread::Play(bool &InitialPauseAborted)
{
    if (Steps.empty())
        return;
    PCurStep = &Steps.front();
    if (PCurStep->PauseBefore > 0 && !WaitWithChecks(PCurStep->PauseBefore, false)) {
        // The stop was for the whole animation, so no step plays.
        InitialPauseAborted = true;
        return;
    }
    // A negative index ends the animation like one past the last step.
    for (Integer i = 0; i >= 0 && i < Integer(Steps.size());) {
        PCurStep = &Steps[size_t(i)];
        const bool played = PlayStep();
        // The step-finished message is posted even when the step was stopped, before Play returns.
        if (PCurStep->OnStepFinishedMesNum != 0)
            PostToUserInterface([Receiver = PCurStep->OnStepFinishedHandle, Msg = UINT(PCurStep->OnStepFinishedMesNum),
                                 ThreadHandle = WPARAM(Handle()),
                                 ThreadId = LPARAM(FThreadId)] { PostMessage(Receiver, Msg, ThreadHandle, ThreadId); });
        if (!played)
            return;
        // A shift of 1 goes to the next step, 0 repeats the step and a negative shift goes back.
        i += PCurStep->ShiftStepInd;
    }
}

// Shows the start frame, then frames at k = 1000, 2000, ... up to AniCount; for example AniCount
// 3000 gives three more frames, the last at RTo. AniCount 0 shows only the start. PauseAfter
// follows.
bool TAniThread::PlayStep()
{
    TAnimationStep &step = *PCurStep;
    AniCount = PrepareAnimationStep(step);
    IsAlpha = step.AlphaFrom < 255 || step.AlphaTo < 255;
    IsTransColor = step.TransColor != clNone;
    // Checked before the first frame too, so that a repeated step without frames still stops.
    if (ShouldAbort(true))
        return false;
    ShowNextBmp(step.RFrom, step.AlphaFrom);
    const DWORD start = FClock->TickCount();
    DWORD target = 0;
    for (Integer k = 1000; k <= AniCount; k += 1000) {
        if (ShouldAbort(true))
            return false;
        TRect r;
        Integer alpha;
        CalcAnimationFrame(step, AniCount, k, r, alpha);
        ShowNextBmp(r, alpha);
        // A fixed schedule from the step's start: a late frame shortens the next wait.
        target += AniFramePeriod;
        // Unsigned, so the elapsed time stays right when the tick count wraps.
        const DWORD elapsed = FClock->TickCount() - start;
        if (elapsed < target)
            FClock->Sleep(target - elapsed);
    }
    return step.PauseAfter == 0 || WaitWithChecks(step.PauseAfter, true);
}

void TAniThread::ShowNextBmp(const TRect &iNewRect, Integer iAlpha)
{
    // OldRect is kept even when there is no window to post to.
    OldRect = iNewRect;
    if (FView->UsesWindow())
        FView->PostFrame({iNewRect, iAlpha, PCurStep->TransColor, IsAlpha, IsTransColor});
}

// Removes stop requests whose thread has exited, or whose handle can no longer be queried, so
// requests aimed at ended animations do not pile up. MarkEnded comes first, so a waiter wakes up
// before Finish is queued.
void TAniThread::EndAnimation(bool PostRedraw)
{
    {
        const std::lock_guard Lock(StopRequestsLock());
        std::erase_if(StopRequests(), [](const TThreadIdent &r) {
            DWORD code = 0;
            return !GetExitCodeThread(r.AHandle, &code) || code != STILL_ACTIVE;
        });
    }
    FView->MarkEnded();
    // The parameters are copied into the call because it runs later on the user-interface thread,
    // when this self-deleting object may already be gone.
    PostToUserInterface([View = FView, PostRedraw, Pars = Pars, ThreadHandle = WPARAM(Handle()),
                         ThreadId = LPARAM(FThreadId)] { View->Finish(PostRedraw, Pars, ThreadHandle, ThreadId); });
}
