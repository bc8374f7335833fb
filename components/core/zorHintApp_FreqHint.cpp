// The frequent hint: a hint that a program shows at a point of its choosing, updates after a delay and
// frees after a time or when a watched window is lost.
#include "zorHintApp.h"

#include "WinTimers.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Window.h"

#include <algorithm>
#include <limits>

namespace {
// Ids of this window's own timers. They share one timer set with the base window's HintFadeTimer
// (100), which OnTimer passes on to the base, so they must keep clear of that number.
constexpr int TimerHide = 1;
constexpr int TimerWatch = 2;
constexpr int TimerShow = 3;
constexpr int WatchIntervalMs = 50;

// Fits a DWORD delay into the int that the timer takes: 3,000,000,000 ms becomes 2,147,483,647
// rather than wrapping to a negative interval.
int TimerInterval(DWORD Ms) { return int(std::min<DWORD>(Ms, std::numeric_limits<int>::max())); }
} // namespace

// Takes the watch windows that the caller left in HintApp. Each watch flag records whether its
// window was set at construction, so a lose-watch window that is later gone still counts as
// watched, and ShouldHide then reads it as lost.
TZorFreqHintWindow::TZorFreqHintWindow(QWidget *AOwner)
    : TZorHintWindow(AOwner),
      FParentWindowHandle_ForCheckLose_VisibleOrActive(HintApp().FreqHintParentWnd_ForCheckLose),
      FParentWindowHandle_ForCheck_MouseOver(HintApp().FreqHintParentWnd_ForCheckMouse),
      FWatchLose(!HintApp().FreqHintParentWnd_ForCheckLose.isNull()),
      FWatchMouse(!HintApp().FreqHintParentWnd_ForCheckMouse.isNull())
{
    // Cleared at once so that the next window created does not inherit these watches.
    HintApp().FreqHintParentWnd_ForCheckLose = nullptr;
    HintApp().FreqHintParentWnd_ForCheckMouse = nullptr;
}

void TZorFreqHintWindow::ShowNow(const QString &AHint, bool Repaint)
{
    // Both pending timers stop first, so a text still waiting from ShowAfter cannot replace this
    // one later, and the hide time restarts from this showing.
    Timers().KillTimer(TimerHide);
    Timers().KillTimer(TimerShow);
    Integer w, h;
    MeasureHint(AHint, MaxWidth, w, h);
    // Without centring, the top-left sits at ScreenPoint1. Centred, a 120 x 40 hint at (500, 300)
    // gets its top-left at (440, 280).
    TRect r = Bounds(ScreenPoint1.X, ScreenPoint1.Y, w, h);
    if (IsScreenPoint1_IsCenterPlace)
        r = Bounds(r.Left - w / 2, r.Top - h / 2, w, h);
    // The hint's own top-left chooses the monitor that it is kept inside.
    ActivateHintW({r.Left, r.Top}, r, AHint);
    // repaint draws at once instead of waiting for the event loop. ShowFreqHint asks for this only
    // when an existing window updates with no delay.
    if (Repaint)
        repaint();
    // A HideMillisec of 0 sets no hide timer, so the hint stays until it is freed.
    if (HideMillisec > 0)
        Timers().SetTimer(TimerHide, TimerInterval(HideMillisec));
    if (FWatchLose || FWatchMouse)
        StartCheckHideHint_ByParentLoseFocus();
}

// NextCaption holds the single waiting text, so a second call before the delay ends replaces the
// text and restarts the wait. The hide timer also stops, so a hint that waits for its update is
// not freed meanwhile.
void TZorFreqHintWindow::ShowAfter(const QString &AHint, DWORD Delay)
{
    Timers().KillTimer(TimerHide);
    Timers().KillTimer(TimerShow);
    NextCaption = AHint;
    Timers().SetTimer(TimerShow, TimerInterval(Delay));
}

bool TZorFreqHintWindow::ShouldHide() const
{
    // The visibility watch counts as lost when its window is gone or hidden, or when
    // IsActiveWindowForeground is false. The mouse watch counts as lost when the mouse is not over
    // its window.
    if (FWatchLose) {
        const QWidget *w = FParentWindowHandle_ForCheckLose_VisibleOrActive;
        if (!w || !w->isVisible() || !IsActiveWindowForeground())
            return true;
    }
    return FWatchMouse && !IsMouseOverWindow(FParentWindowHandle_ForCheck_MouseOver);
}

void TZorFreqHintWindow::StartCheckHideHint_ByParentLoseFocus()
{
    // Once FreeHint has run, the watch is no longer restarted.
    if (!FFreeing)
        Timers().SetTimer(TimerWatch, WatchIntervalMs);
}

void TZorFreqHintWindow::FreeHint()
{
    if (FFreeing)
        return;
    FFreeing = true;
    // All four timers stop, the base's fade among them, so that none fires on a window that waits
    // for deletion.
    for (int id : {TimerHide, TimerWatch, TimerShow, HintFadeTimer})
        Timers().KillTimer(id);
    hide();
    // Often called from the window's own timer: the object goes once that event is over.
    deleteLater();
}

void TZorFreqHintWindow::OnTimer(int Id)
{
    switch (Id) {
    case TimerHide:
        FreeHint();
        break;
    case TimerWatch:
        // The watch is killed before the check and set again only when the hint stays. Each check
        // therefore follows the last by 50 ms, and a freed window keeps no watch timer.
        Timers().KillTimer(TimerWatch);
        if (ShouldHide())
            FreeHint();
        else
            Timers().SetTimer(TimerWatch, WatchIntervalMs);
        break;
    case TimerShow:
        // When a watch is already lost, the waiting text is dropped and the pending timers stop.
        // The window itself is not freed at this point.
        if (ShouldHide()) {
            Timers().KillTimer(TimerHide);
            Timers().KillTimer(TimerShow);
        } else {
            ShowNow(NextCaption, false);
        }
        break;
    default:
        // Any other id, the fade included, goes to the base window.
        TZorHintWindow::OnTimer(Id);
        break;
    }
}

void ShowFreqHint(const QString &Text, const TPoint &ScreenPoint, DWORD ShowDelay, DWORD HideMillisec,
                  DWORD UpdateDelay, QWidget *Owner, TColor Color, Integer MaxWidth,
                  QPointer<TZorFreqHintWindow> &HintWin, Integer WidthCountDX, Integer HeightCountDY,
                  Integer ScreenPoint2X, Integer ScreenPoint2Y, Integer WidthCountDX2, Integer HeightCountDY2,
                  bool IsCenterPlace)
{
    // A window that is being freed counts as gone, so a new text builds a new window instead of
    // reusing one that deleteLater will remove.
    if (HintWin && HintWin->IsFreeing())
        HintWin = nullptr;
    if (Text.isEmpty()) {
        // HintWin is cleared before FreeHint, so the caller's pointer never names the window being
        // freed.
        if (TZorFreqHintWindow *old = HintWin) {
            HintWin = nullptr;
            old->FreeHint();
        }
        return;
    }
    const bool IsNew = HintWin.isNull();
    if (IsNew) {
        HintWin = new TZorFreqHintWindow(Owner);
        // The fade time applies only to a new window, but it is cleared on every call, so a value
        // set for one call never reaches a later one.
        if (HintApp().FreqHintAnimateDelay > 0)
            HintWin->SetAnimateShowDelay(HintApp().FreqHintAnimateDelay);
    }
    HintApp().FreqHintAnimateDelay = 0;

    // Colour and placement are set on every call, for new and existing windows alike, before
    // ShowNow or ShowAfter reads them.
    TZorFreqHintWindow &w = *HintWin;
    w.SetColor(Color);
    w.HideMillisec = HideMillisec;
    w.IsScreenPoint1_IsCenterPlace = IsCenterPlace;
    w.ScreenPoint1 = ScreenPoint;
    w.ScreenPoint2 = {ScreenPoint2X, ScreenPoint2Y};
    w.WidthCountDX = WidthCountDX;
    w.HeightCountDY = HeightCountDY;
    w.WidthCountDX2 = WidthCountDX2;
    w.HeightCountDY2 = HeightCountDY2;
    w.MaxWidth = MaxWidth;

    // A new window waits ShowDelay. An existing one waits UpdateDelay, or with 0 shows at once and
    // repaints, so the changed text appears without waiting for the event loop.
    if (IsNew) {
        if (ShowDelay > 0)
            w.ShowAfter(Text, ShowDelay);
        else
            w.ShowNow(Text, false);
    } else if (UpdateDelay == 0) {
        w.ShowNow(Text, true);
    } else {
        w.ShowAfter(Text, UpdateDelay);
    }
}
