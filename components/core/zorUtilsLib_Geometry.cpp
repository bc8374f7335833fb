/*
 * Implements rectangle and point helpers, monitor-area lookups, popup placement and pie rendering.
 * CalcPopupPos takes its area from a TMonitorAreas, copies sizes and edges into a TPopupFit of
 * 64-bit values, then tries positions in order: Start, then Check, then Refit, and finally a
 * recursive call that places the box below a widened anchor. RenderPieBitmap samples each pixel 5
 * x 5 times, and a TSegmentWalk maps each sample's angle to its segment colour. DrawProgressPie
 * builds one or two segments from a fraction and draws the resulting bitmap over the canvas that
 * the renderer also reads.
 */
#include "zorUtilsLib_Geometry.h"

#include "WinWindows.h"
#include "zorUni_LibControls.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

// ---- Rectangles and points ----

bool IsPointInRect(const TPoint &P, const TRect &R)
{
    return R.Left <= P.X && P.X < R.Right && R.Top <= P.Y && P.Y < R.Bottom;
}

bool GetRectIntersection(TRect &Dest, const TRect &Rect, const TRect &Source)
{
    // Edges touching rectangles give an empty result: {0,0,10,10} and {10,0,20,10} give Left 10
    // and Right 10, so the function returns false.
    Dest = {std::max(Rect.Left, Source.Left), std::max(Rect.Top, Source.Top), std::min(Rect.Right, Source.Right),
            std::min(Rect.Bottom, Source.Bottom)};
    return Dest.Left < Dest.Right && Dest.Top < Dest.Bottom;
}

Int64 GetOverlapArea(const TRect &Rect1, const TRect &Rect2)
{
    TRect common;
    if (!GetRectIntersection(common, Rect1, Rect2))
        return 0;
    // The widening to Int64 comes before the subtraction, so a width or height that passes the
    // Integer range does not overflow.
    return (Int64(common.Right) - common.Left) * (Int64(common.Bottom) - common.Top);
}

Int64 GetPointsDistance(const TPoint &P1, const TPoint &P2)
{
    return std::max(std::abs(Int64(P1.X) - P2.X), std::abs(Int64(P1.Y) - P2.Y));
}

Int64 GetRectMoveDistance(const TRect &Rect1, const TRect &Rect2)
{
    return std::max(GetPointsDistance({Rect1.Left, Rect1.Top}, {Rect2.Left, Rect2.Top}),
                    GetPointsDistance({Rect1.Right, Rect1.Bottom}, {Rect2.Right, Rect2.Bottom}));
}

Int64 GetNearestCornerDistance(const TPoint &P, const TRect &R)
{
    if (IsPointInRect(P, R))
        return 0;
    const Int64 x = P.X, y = P.Y;
    // Right - 1 and Bottom - 1 are the last pixels inside. Both axes take their nearer corner even
    // when the point lies within one axis's range. With P (15,3) and R {0,0,10,10}, min(15,6) +
    // min(3,6) = 9.
    return std::min(std::abs(R.Left - x), std::abs(R.Right - 1 - x)) +
           std::min(std::abs(R.Top - y), std::abs(R.Bottom - 1 - y));
}

Integer GetOverlapQuarter(const TRect &Area, const TRect &Rect)
{
    // Integer division puts the centre at the left or upper middle pixel for odd sizes.
    const Integer cx = Area.Left + (Area.Right - Area.Left) / 2;
    const Integer cy = Area.Top + (Area.Bottom - Area.Top) / 2;
    const Integer w = Rect.Width(), h = Rect.Height();
    // The fifth candidate is a box of Rect's own size centred on (cx, cy). Its bottom adds h - h /
    // 2, so its height stays h when h is odd.
    const TRect candidates[] = {
        {Area.Left, Area.Top, cx, cy},
        {cx, Area.Top, Area.Right, cy},
        {cx, cy, Area.Right, Area.Bottom},
        {Area.Left, cy, cx, Area.Bottom},
        {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy + h - h / 2},
    };
    const Integer quarterOf[] = {0, 1, 2, 3, -1};
    Int64 best = 0;
    Integer result = -1;
    for (int i = 0; i < 5; ++i) {
        const Int64 overlap = GetOverlapArea(candidates[i], Rect);
        // The comparison is strict and best starts at 0, so no overlap keeps -1 and ties keep the
        // earlier candidate. In Area {0,0,100,100}, Rect {40,40,60,60} overlaps each quarter by
        // 100 but the centre box by 400, which gives -1.
        if (overlap > best) {
            best = overlap;
            result = quarterOf[i];
        }
    }
    return result;
}

TRect GetRectAroundPoint(const TPoint &P, Integer Radius)
{
    // The right and bottom edges are excluded, so the covered pixels run from P - Radius to P +
    // Radius - 1 on each axis.
    return {P.X - Radius, P.Y - Radius, P.X + Radius, P.Y + Radius};
}

TRect GetClientScreenRect(const QWidget *Control)
{
    if (!Control)
        return {};
    // Maps the widget's local origin to the screen. Width and height come from the widget itself.
    const QPoint origin = Control->mapToGlobal(QPoint(0, 0));
    return Bounds(origin.x(), origin.y(), Control->width(), Control->height());
}

bool GetWndRect(const QWidget *Wnd, TRect &R)
{
    // R is written even for nullptr; the result only reports whether a widget was given.
    R = GetWindowRect(Wnd);
    return Wnd != nullptr;
}

// ---- Monitors ----

TRect TMonitorAreas::BoundsAtPoint(const TPoint &P) const
{
    // Each area method wraps an out-parameter lookup and returns the rectangle it filled.
    TRect r;
    GetMonitorBoundsAtPoint(P, r);
    return r;
}

TRect TMonitorAreas::BoundsOfRect(const TRect &R) const
{
    TRect r;
    GetMonitorBoundsOfRect(R, r);
    return r;
}

TRect TMonitorAreas::WorkAreaAtPoint(const TPoint &P) const
{
    TRect r;
    GetWorkAreaAtPoint(P, r);
    return r;
}

TRect TMonitorAreas::WorkAreaOfRect(const TRect &R) const
{
    TRect r;
    GetWorkAreaOfRect(R, r);
    return r;
}

const TMonitorAreas &ScreenMonitorAreas()
{
    // A function-local static is built once, on the first call. The default arguments of the
    // placement functions share it.
    static const TMonitorAreas screens;
    return screens;
}

// ---- Popup placement ----

namespace {

// Positions are worked out in 64 bits: sums of far-off coordinates and sizes do not overflow.
struct TPos {
    Int64 X = 0;
    Int64 Y = 0;
};

struct TPopupFit {
    // The box's width and height, held in 64 bits like the edges below.
    Int64 cx, cy;
    Int64 AnchorLeft, AnchorTop, AnchorRight, AnchorBottom;
    Int64 AreaLeft, AreaTop, AreaRight, AreaBottom;
    bool IsLeftToRight;
    bool IsBeside;

    TPopupFit(const TSize &size, const TRect &anchor, const TRect &area, bool isLeftToRight, bool isBeside)
        : cx(size.cx), cy(size.cy), AnchorLeft(anchor.Left), AnchorTop(anchor.Top), AnchorRight(anchor.Right),
          AnchorBottom(anchor.Bottom), AreaLeft(area.Left), AreaTop(area.Top), AreaRight(area.Right),
          AreaBottom(area.Bottom), IsLeftToRight(isLeftToRight), IsBeside(isBeside)
    {
    }

    TPos Start() const
    {
        // Beside and left to right, the box starts one pixel inside the anchor's right edge, level
        // with its top. Below, it starts under the anchor, aligned to the anchor's left edge, or
        // to its right edge when right to left.
        if (IsLeftToRight)
            return IsBeside ? TPos{AnchorRight - 1, AnchorTop} : TPos{AnchorLeft, AnchorBottom};
        return IsBeside ? TPos{AnchorLeft - cx, AnchorTop} : TPos{AnchorRight - cx, AnchorBottom};
    }

    // The box at P lies in the area: its top-left inside, its bottom-right corner at most on the far edges.
    bool Inside(const TPos &P) const
    {
        return AreaLeft <= P.X && P.X < AreaRight && AreaTop <= P.Y && P.Y < AreaBottom && P.X + cx <= AreaRight &&
               P.Y + cy <= AreaBottom;
    }

    // How far the box at P must move to fit, DX and DY; a box beside the anchor that passes the area's right
    // edge goes to the anchor's other side instead, when it fits there. True when the box fits.
    bool Check(TPos &P, Int64 &DX, Int64 &DY) const
    {
        // A positive DX means the box starts left of the area. Otherwise a negative AreaRight -
        // P.X - cx means it passes the right edge.
        DX = AreaLeft - P.X;
        if (DX <= 0) {
            DX = AreaRight - P.X - cx;
            if (DX >= 0) {
                DX = 0;
            } else if (IsBeside) {
                // Left to right, the other side is the anchor's left; right to left, it is one
                // pixel inside the anchor's right. Either way DX becomes 0, so CalcPopupPos tests
                // Inside again for boxes beside the anchor.
                const Int64 c = IsLeftToRight ? AnchorLeft - cx : AnchorRight - 1;
                if (c >= AreaLeft && c + cx <= AreaRight)
                    P.X = c;
                DX = 0;
            } else if (P.X + DX < AreaLeft) {
                // A box wider than the area is pulled back to AreaLeft and sticks out on the
                // right. In area 0..100, cx 150 at X 90 gives DX -140, which is then cut to -90.
                DX = AreaLeft - P.X;
            }
        }
        DY = AreaTop - P.Y;
        if (DY <= 0) {
            DY = AreaBottom - P.Y - cy;
            if (DY >= 0)
                DY = 0;
            else if (P.Y + DY < AreaTop)
                DY = AreaTop - P.Y;
        }
        return DX == 0 && DY == 0;
    }

    // The position of the box that does not fit where it starts (DX0, DY0 from the start's check): shifted into
    // the area, above (below) the anchor, or on the anchor's other side.
    TPos Refit(TPos p, Int64 dx0, Int64 dy0, bool &done) const
    {
        done = false;
        // A box beside the anchor that misses only vertically first slides by dy0 along the
        // anchor. done tells the caller the position is final.
        if (IsBeside && dy0 != 0) {
            p.Y += dy0;
            if (Inside(p)) {
                done = true;
                return p;
            }
        }
        p.X += dx0;
        // With no vertical miss, the horizontal shift alone is the answer.
        if (dy0 == 0)
            return p;
        Int64 dx = 0, dy = 0;
        // Next candidate: the box ends at the anchor's bottom edge (beside), or sits just above
        // the anchor (below).
        p.Y = IsBeside ? AnchorBottom - cy : AnchorTop - cy;
        if (Check(p, dx, dy))
            return p;
        // Then the box goes at the anchor's bottom shifted by dy0, first on the anchor's trailing
        // side (r), then on its leading side. When neither fits, r is kept.
        p.Y = AnchorBottom + dy0;
        const Int64 r = IsLeftToRight ? AnchorRight : AnchorLeft - cx;
        p.X = r;
        if (Check(p, dx, dy))
            return p;
        p.X = IsLeftToRight ? AnchorLeft - cx : AnchorRight;
        if (!Check(p, dx, dy))
            p.X = r;
        return p;
    }
};

TPoint ToPoint(const TPos &p) { return {ClampToInteger(p.X), ClampToInteger(p.Y)}; }

} // namespace

TPoint CalcPopupPos(const TSize &Size, const TRect &Anchor, bool IsLeftToRight, bool UseWorkArea, bool IsBeside,
                    bool UseMonitorAtPoint, Integer X, Integer Y, const TMonitorAreas &Monitors)
{
    // The work area at the point takes precedence over UseWorkArea, which takes precedence over
    // the monitor bounds.
    const TRect area = UseMonitorAtPoint ? Monitors.WorkAreaAtPoint({X, Y})
                       : UseWorkArea     ? Monitors.WorkAreaOfRect(Anchor)
                                         : Monitors.BoundsOfRect(Anchor);
    const TPopupFit fit(Size, Anchor, area, IsLeftToRight, IsBeside);
    TPos p = fit.Start();
    Int64 dx0 = 0, dy0 = 0;
    if (!fit.Check(p, dx0, dy0)) {
        bool done = false;
        p = fit.Refit(p, dx0, dy0, done);
        if (done)
            return ToPoint(p);
    }
    // A box below the anchor is returned as placed. A box beside the anchor is returned only when
    // it truly lies inside the area.
    if (!IsBeside || fit.Inside(p))
        return ToPoint(p);

    // Beside the anchor it fits nowhere: below it, right-aligned to the area's edge.
    TRect widened = Anchor;
    widened.Right = area.Right;
    // The anchor is stretched to the area's right edge and placed below it, right to left, so the
    // box lands right-aligned to the area's edge. IsBeside is false, so this call returns before
    // reaching this fallback again.
    const TPoint q = CalcPopupPos(Size, widened, false, UseWorkArea, false, false, 0, 0, Monitors);
    if (IsLeftToRight && !fit.Inside({q.X, q.Y})) {
        const Int64 dx = fit.AreaRight - p.X - fit.cx;
        const Int64 dy = std::min<Int64>(0, fit.AreaBottom - p.Y - fit.cy);
        const TPos shifted{p.X + dx, p.Y + dy};
        // The shifted position is used only when it moves the box left and then fits.
        if (dx < 0 && fit.Inside(shifted))
            return ToPoint(shifted);
    }
    return q;
}

void CenterOnPointInMonitor(Integer &X, Integer &Y, Integer Width, Integer Height, const TMonitorAreas &Monitors)
{
    const TRect bounds = Monitors.BoundsAtPoint({X, Y});
    // The low edge is checked first. For bounds 0..1920, X 1900 and Width 200, start 1800 ends at
    // 2000, so the box is moved to 1720.
    auto place = [](Integer &v, Integer size, Int64 low, Int64 high) {
        Int64 start = Int64(v) - size / 2;
        if (start < low)
            start = low;
        else if (start + size > high)
            start = high - size;
        v = ClampToInteger(start);
    };
    place(X, Width, bounds.Left, bounds.Right);
    place(Y, Height, bounds.Top, bounds.Bottom);
}

// ---- Pie diagram ----

TDiagValue MakeDiagValue(double Value, uint32_t Color)
{
    // Byte 0 goes into the first field, byte 1 into the second and byte 2 into the third, which is
    // the order the scan line receives.
    return {Value, {Byte(Color), Byte(Color >> 8), Byte(Color >> 16)}};
}

namespace {

constexpr int PieSamples = 5; // samples per pixel and side

T24bitColor PixelBytes(uint32_t pixel) { return {Byte(pixel), Byte(pixel >> 8), Byte(pixel >> 16)}; }

// Finds the segment of a position on the pie, walking from the last one found: a position on a bound stays in
// the current segment, so a segment of no width takes no sample.
class TSegmentWalk {
public:
    explicit TSegmentWalk(const std::vector<TDiagValue> &values) : FValues(values)
    {
        double sum = 0;
        for (const TDiagValue &v : values) {
            // Segment i covers the cumulative range FLower[i]..FUpper[i]. For values {2,0,3} the
            // ranges are 0..2, 2..2 and 2..5.
            FLower.push_back(sum);
            sum += v.Value;
            FUpper.push_back(sum);
        }
    }
    const T24bitColor &ColorAt(double position)
    {
        // Neighbouring samples usually share a segment, so stepping from FCurrent costs little.
        // With {2,0,3}, position 2.1 from segment 0 passes the empty segment 1 and stops at 2.
        while (FCurrent > 0 && FLower[FCurrent] > position)
            --FCurrent;
        while (FCurrent + 1 < FUpper.size() && position > FUpper[FCurrent])
            ++FCurrent;
        return FValues[FCurrent].Color;
    }

private:
    // The walk refers to the caller's vector, so it must not outlive it. Here it lives within one
    // RenderPieBitmap call.
    const std::vector<TDiagValue> &FValues;
    std::vector<double> FLower, FUpper;
    size_t FCurrent = 0;
};

} // namespace

std::unique_ptr<TBitmap> RenderPieBitmap(const std::vector<TDiagValue> &Values, Integer Radius, uint32_t BackColor,
                                         uint32_t RimColor, const TCanvas *DeviceContext, Integer OriginX,
                                         Integer OriginY)
{
    if (Radius <= 1 || Values.empty())
        return nullptr;
    double total = 0;
    for (const TDiagValue &v : Values) {
        if (!std::isfinite(v.Value) || v.Value < 0)
            return nullptr;
        total += v.Value;
    }
    // The comparison is written negated so that a NaN total fails it. isfinite catches finite
    // values whose sum reaches infinity.
    if (!(total > 0) || !std::isfinite(total))
        return nullptr;
    try {
        const Int64 side = 2 * Int64(Radius);
        if (side > std::numeric_limits<Integer>::max())
            return nullptr;
        auto bitmap = std::make_unique<TBitmap>(Integer(side), Integer(side), pf24bit);
        if (bitmap->Empty())
            return nullptr;
        const double s = double(Radius) * PieSamples;
        // This equals (1 - 1/Radius) squared, the squared radius one pixel inside the edge.
        // Samples between it and 1 form the rim. For Radius 10 it is 0.81.
        const double innerLimit = (1 - PieSamples / s) * (1 - PieSamples / s);
        const T24bitColor rim = PixelBytes(RimColor), back = PixelBytes(BackColor);
        TSegmentWalk walk(Values);
        std::vector<uint32_t> sums(size_t(side) * 3);
        const Int64 samplesPerSide = side * PieSamples;
        for (Int64 row = 0; row < side; ++row) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int k = 0; k < PieSamples; ++k) {
                const Int64 i = row * PieSamples + k;
                // The half-sample offset keeps every sample off the exact centre, so d is never 0
                // and the division by sqrt(d) stays defined. The clamp absorbs rounding past ±1.
                const double y = (double(i) - s + 0.5) / s;
                for (Int64 j = 0; j < samplesPerSide; ++j) {
                    const double x = (double(j) - s + 0.5) / s;
                    const double d = x * x + y * y;
                    T24bitColor sample;
                    if (d < innerLimit) {
                        const double angle = std::acos(std::clamp(x / std::sqrt(d), -1.0, 1.0));
                        const double sign = y < 0 ? -1.0 : 1.0;
                        // At nine o'clock the position is 0 just above the axis and total just
                        // below it. It reaches total / 2 at three o'clock going through twelve,
                        // which is clockwise on screen.
                        sample = walk.ColorAt((angle * sign / (2 * std::numbers::pi) + 0.5) * total);
                    } else if (d < 1) {
                        sample = rim;
                    } else if (DeviceContext) {
                        // Samples outside the circle read the canvas pixel under their own pixel
                        // column, converted to pixel order.
                        sample = PixelBytes(SwapRedBlue(
                            DeviceContext->Pixels(Integer(OriginX + j / PieSamples), Integer(OriginY + row))));
                    } else {
                        sample = back;
                    }
                    uint32_t *sum = &sums[size_t(j / PieSamples) * 3];
                    sum[0] += sample.R;
                    sum[1] += sample.G;
                    sum[2] += sample.B;
                }
            }
            uint8_t *line = bitmap->ScanLine(Integer(row));
            for (size_t c = 0; c < sums.size(); ++c)
                line[c] = uint8_t((sums[c] + 12) / 25);
        }
        return bitmap;
    } catch (const std::exception &) {
        return nullptr;
    }
}

void DrawProgressPie(TCanvas &Canvas, const TRect &Rect, TColor BackColor, TColor RestColor, TColor DoneColor,
                     TColor RimColor, double Fraction)
{
    // A hair outside 0..1 (or no number at all) still draws the nearest pie.
    if (!(Fraction > 0))
        Fraction = 0;
    else if (Fraction > 1)
        Fraction = 1;
    std::vector<TDiagValue> values;
    if (Fraction == 0) {
        values.push_back(MakeDiagValue(1000, SwapRedBlue(ColorToRGB(RestColor))));
    } else if (Fraction == 1) {
        values.push_back(MakeDiagValue(1000, SwapRedBlue(ColorToRGB(DoneColor))));
    } else {
        // Adding 1 to each share keeps both segments at least 1/1002 of the circle. With Fraction
        // 0.25 the shares are 251 and 751 of 1002.
        values.push_back(MakeDiagValue(Fraction * 1000 + 1, SwapRedBlue(ColorToRGB(DoneColor))));
        values.push_back(MakeDiagValue((1 - Fraction) * 1000 + 1, SwapRedBlue(ColorToRGB(RestColor))));
    }
    // The radius is half the width, rounded down. A width below 4 gives a radius of 1 or less, so
    // no bitmap is made and nothing is drawn.
    const std::unique_ptr<TBitmap> pie =
        RenderPieBitmap(values, (Rect.Right - Rect.Left) >> 1, SwapRedBlue(ColorToRGB(BackColor)),
                        SwapRedBlue(ColorToRGB(RimColor)), &Canvas, Rect.Left, Rect.Top);
    if (pie)
        Canvas.Draw(Rect.Left, Rect.Top, *pie);
}
