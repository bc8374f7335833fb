/*
 * Picks the monitor for a point, rectangle or window from the screens' geometries. A rectangle
 * gets the screen it overlaps most; otherwise, as for a point, it gets the screen with the
 * smallest squared gap distance. Edges are widened to 64 bits and squared distances to 128 bits,
 * so sums near the 32-bit limits cannot overflow. Each public lookup rebuilds the rectangle list
 * from QGuiApplication::screens() and maps the chosen index back to a QScreen; all of them return
 * null without a QGuiApplication.
 */
#include "WinMonitors.h"
#include "WinWindows.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// A rectangle with edges that may lie past the 32-bit range (a point's right edge).
struct Area {
    // Right and Bottom are exclusive edges, as in TRect.
    Int64 Left, Top, Right, Bottom;
};

Area AreaOf(const TRect &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// Gap between two ranges of pixels [a0, a1) and [b0, b1), each at least one pixel wide.
Int64 Gap(Int64 a0, Int64 a1, Int64 b0, Int64 b1)
{
    // An empty or inverted range counts as its first pixel, e.g. [5, 5) becomes [5, 6).
    a1 = std::max(a1, a0 + 1);
    b1 = std::max(b1, b0 + 1);
    // This is the distance from the last pixel of one range to the first pixel of the other.
    // Example: [0, 10) and [12, 20) give 12 - 9 = 3; adjacent [0, 10) and [10, 20) give 1;
    // overlapping ranges give 0.
    return std::max<Int64>({0, b0 - (a1 - 1), a0 - (b1 - 1)});
}

// Squared, in 128 bits: gaps across the whole 32-bit range square past 64 bits.
__int128 SquaredDistance(const Area &a, const Area &b)
{
    const __int128 dx = Gap(a.Left, a.Right, b.Left, b.Right);
    const __int128 dy = Gap(a.Top, a.Bottom, b.Top, b.Bottom);
    return dx * dx + dy * dy;
}

Int64 OverlapArea(const Area &a, const Area &b)
{
    const Int64 w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const Int64 h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

int Nearest(const QList<TRect> &monitors, const Area &r)
{
    int best = -1;
    __int128 bestDistance = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const __int128 d = SquaredDistance(AreaOf(monitors[i]), r);
        // The strict comparison keeps the first of equally near monitors; best stays -1 for an
        // empty list.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QList<TRect> ScreenRects()
{
    QList<TRect> rects;
    if (qGuiApp)
        for (const QScreen *s : QGuiApplication::screens())
            rects.append(TRect::fromQRect(s->geometry()));
    return rects;
}

QScreen *ScreenAt(int index)
{
    // The index comes from ScreenRects, which lists the screens in the same order, so it selects
    // the same screen.
    return index >= 0 && qGuiApp && index < QGuiApplication::screens().size() ? QGuiApplication::screens()[index]
                                                                              : nullptr;
}

} // namespace

int NearestRectToPoint(const QList<TRect> &monitors, const TPoint &p)
{
    // The point becomes a one-pixel area, and the +1 is done in 64 bits so that a coordinate at
    // the 32-bit maximum does not wrap.
    return Nearest(monitors, Area{p.X, p.Y, Int64(p.X) + 1, Int64(p.Y) + 1});
}

int NearestRectToRect(const QList<TRect> &monitors, const TRect &r)
{
    int best = -1;
    Int64 bestArea = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const Int64 area = OverlapArea(AreaOf(monitors[i]), AreaOf(r));
        // A strict comparison means that a zero overlap never wins and the first of equal overlaps
        // is kept.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // When nothing overlaps, including for an empty rectangle, it falls back to the nearest
    // monitor by distance.
    return best >= 0 ? best : Nearest(monitors, AreaOf(r));
}

QScreen *MonitorFromPoint(const TPoint &p) { return ScreenAt(NearestRectToPoint(ScreenRects(), p)); }

QScreen *MonitorFromRect(const TRect &r) { return ScreenAt(NearestRectToRect(ScreenRects(), r)); }

QScreen *MonitorFromWindow(const QWidget *w) { return w ? MonitorFromRect(GetWindowRect(w)) : nullptr; }

QScreen *PrimaryMonitor() { return qGuiApp ? QGuiApplication::primaryScreen() : nullptr; }

// indexOf yields -1 for a screen that is not in the list.
Integer MonitorNum(const QScreen *screen) { return qGuiApp ? Integer(QGuiApplication::screens().indexOf(screen)) : -1; }

TRect MonitorBoundsRect(const QScreen *screen) { return screen ? TRect::fromQRect(screen->geometry()) : TRect{}; }

TRect MonitorWorkareaRect(const QScreen *screen)
{
    return screen ? TRect::fromQRect(screen->availableGeometry()) : TRect{};
}
