/*
 * Draws and tracks the rubber band for a drag on the parent. The constructor records the anchor in
 * content coordinates (client point plus scroll positions), writes itself into the caller's
 * guarded variable and starts a 20 ms liveness timer. Each tick, and each MoveSizerTo, checks that
 * the drag still holds; when it does not, the selector clears the variable, hides and is freed
 * from the event loop. MoveSizerTo clamps the free corner to the content range, scrolls the parent
 * to keep it visible, then spans the widget from anchor to corner in client coordinates. The mask
 * keeps only a one-pixel ring, which paintEvent dots.
 */
#include "zorSelector.h"

#include "WinScrollBars.h"
#include "zorUni_LibControls.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr int AliveTimer = 1;
constexpr int AliveTimerMs = 20;

// The content range along one axis: the scroll range when the parent has one, else the client span.
void AxisRange(QWidget *Parent, Integer Bar, Integer ClientLow, Integer ClientHigh, Integer &Low, Integer &High)
{
    // A failed query or an empty 0..0 range means the axis does not scroll, so the client span
    // less margins is the whole range.
    if (!GetScrollRange(Parent, Bar, Low, High) || (Low == 0 && High == 0)) {
        Low = ClientLow;
        High = ClientHigh;
    }
}

// The position that brings V into the visible span [VisibleLow, VisibleLow + Extent); none when it is in view.
std::optional<Integer> AutoScrollPos(Integer V, Integer VisibleLow, Integer Extent)
{
    // Example: VisibleLow 100, Extent 50: V 90 gives 90 (V becomes the first visible), V 160 gives
    // 111 (111 + 49 = 160, V becomes the last visible), V 120 gives none.
    if (V < VisibleLow)
        return V;
    if (V >= VisibleLow + Extent)
        return V - Extent + 1;
    return std::nullopt;
}

} // namespace

TZorSelector::TZorSelector(QWidget *iOwnerAndParent, Integer iStartX, Integer iStartY, TPZorSelector pZorSelector,
                           QObject *iVarOwner, HWND iExcludeHandle)
    : QWidget(iOwnerAndParent), StartX(iStartX + GetScrollPos(iOwnerAndParent, SB_HORZ)),
      StartY(iStartY + GetScrollPos(iOwnerAndParent, SB_VERT)), ExcludeHandle(iExcludeHandle),
      FPZorSelector(pZorSelector), FVarOwner(iVarOwner), FIsVarOwned(iVarOwner != nullptr),
      FTimers(this, [this](int id) { OnTimer(id); })
{
    // The parent keeps receiving the drag's moves and release even though the band lies over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts empty at the client point; MoveSizerTo gives it its extent.
    setGeometry(Bounds(iStartX, iStartY, 0, 0).toQRect());
    if (FPZorSelector)
        *FPZorSelector = this;
    // Polling lets the selector go even when no further MoveSizerTo comes.
    FTimers.SetTimer(AliveTimer, AliveTimerMs);
    show();
}

// The guarded variable clears itself; writing it here could reach an owner that is already gone.
TZorSelector::~TZorSelector() = default;

void TZorSelector::ClearCallerVariable()
{
    // A newer selector may have taken the variable, so it is cleared only while it still names
    // this one, and for an owned variable only while the owner lives; FPZorSelector is then
    // dropped so the variable is written at most once.
    if (FPZorSelector && (!FIsVarOwned || FVarOwner) && *FPZorSelector == this)
        *FPZorSelector = nullptr;
    FPZorSelector = nullptr;
}

bool TZorSelector::CheckAlive()
{
    QWidget *parent = parentWidget();
    const QWindow *foreground = QGuiApplication::focusWindow();
    // A null parent always ends the drag; ExcludeHandle is guarded, so once it is gone only the
    // first condition can keep the selector.
    const bool alive = parent && ((IsControlFormForeground(parent) && QWidget::mouseGrabber() == parent) ||
                                  (ExcludeHandle && foreground && ExcludeHandle->windowHandle() == foreground));
    if (!alive) {
        ClearCallerVariable();
        FTimers.KillTimer(AliveTimer);
        hide();
        // deleteLater, not delete: the timer handler or MoveSizerTo that made the check returns on
        // a still-valid object.
        deleteLater();
    }
    return alive;
}

void TZorSelector::OnTimer(int id)
{
    if (id != AliveTimer)
        return;
    // Re-armed only when alive, so a selector on its way out gets no further ticks.
    FTimers.KillTimer(AliveTimer);
    if (CheckAlive())
        FTimers.SetTimer(AliveTimer, AliveTimerMs);
}

TRect TZorSelector::ParentClientLessMargs() const
{
    const QWidget *parent = parentWidget();
    const Integer w = parent ? parent->width() : 0;
    const Integer h = parent ? parent->height() : 0;
    // Example: parent 300 by 200, Margs (5, 5, 5, 5) gives Left 5, Top 5, Right 295, Bottom 195.
    return Rect(Margs.Left, Margs.Top, w - Margs.Right, h - Margs.Bottom);
}

void TZorSelector::MoveSizerTo(Integer iX, Integer iY)
{
    if (!CheckAlive())
        return;
    QWidget *parent = parentWidget();
    const Integer sx = GetScrollPos(parent, SB_HORZ);
    const Integer sy = GetScrollPos(parent, SB_VERT);
    const TRect client = ParentClientLessMargs();

    Integer lowX, highX, lowY, highY;
    AxisRange(parent, SB_HORZ, client.Left, client.Right, lowX, highX);
    AxisRange(parent, SB_VERT, client.Top, client.Bottom, lowY, highY);
    // The range's high end is exclusive. Example: lowX 0, highX 300, iX 350 with scroll 20 gives
    // 370, clamped to 299.
    const Integer x = std::max(lowX, std::min(iX + sx, highX - 1));
    const Integer y = std::max(lowY, std::min(iY + sy, highY - 1));

    // The visible span in content coordinates starts at the client's left plus the scroll
    // position, so a corner outside it scrolls the parent by just enough.
    if (const auto pos = AutoScrollPos(x, client.Left + sx, client.Width()))
        ScrollToThumbPosition(parent, SB_HORZ, *pos);
    if (const auto pos = AutoScrollPos(y, client.Top + sy, client.Height()))
        ScrollToThumbPosition(parent, SB_VERT, *pos);

    // Read again because scrolling may have moved the view, or been limited by the range.
    const Integer sx2 = GetScrollPos(parent, SB_HORZ);
    const Integer sy2 = GetScrollPos(parent, SB_VERT);
    // Both anchor and corner are included, hence + 1. Example: StartX 50, x 40, scroll 0 gives
    // left 40 and width 11.
    setGeometry(std::min(x, StartX) - sx2, std::min(y, StartY) - sy2, std::abs(x - StartX) + 1,
                std::abs(y - StartY) + 1);
}

TRect TZorSelector::GetSelectRect() const { return TRect::fromQRect(geometry()); }

TRect TZorSelector::GetSelectRect_ClipedByMargs() const
{
    return TRect::fromQRect(GetSelectRect().toQRect().intersected(ParentClientLessMargs().toQRect()));
}

void TZorSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At least 2 by 2 is needed before there is an interior to cut away; smaller sizes keep the
    // mask as it was.
    if (width() >= 2 && height() >= 2)
        setMask(QRegion(0, 0, width(), height()).subtracted(QRegion(1, 1, width() - 2, height() - 2)));
}

// Every other pixel of the outline, the top left corner one of them.
void TZorSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    const int w = width(), h = height();
    // Parity of x + y gives a checkerboard, so the dots alternate along each edge and (0, 0) is
    // always drawn.
    const auto dot = [&painter](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.drawPoint(x, y);
    };
    for (int x = 0; x < w; ++x) {
        dot(x, 0);
        dot(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        dot(0, y);
        dot(w - 1, y);
    }
}
