#pragma once
// Rectangle and point helpers, the placement of a popup box beside or below an anchor so that it stays on one
// monitor, the quarter of an area that a rectangle overlaps most, and an anti-aliased pie diagram.
// Rectangles leave out their right and bottom edges.
#include "Graphics.h"
#include "WinGeometry.h"
#include "WinTypes.h"
#include "zorUtilsLib_Colors.h"

#include <memory>
#include <vector>

class QWidget;

// Left <= X < Right and Top <= Y < Bottom.
bool IsPointInRect(const TPoint &P, const TRect &R);
// Dest := the rectangles' common part (its edges also when it is empty); true when it is not empty.
bool GetRectIntersection(TRect &Dest, const TRect &Rect, const TRect &Source);
// The area of the common part, 0 when the rectangles do not overlap.
Int64 GetOverlapArea(const TRect &Rect1, const TRect &Rect2);
// The larger of the horizontal and the vertical distance.
Int64 GetPointsDistance(const TPoint &P1, const TPoint &P2);
// The larger of the distances of the top-left corners and of the bottom-right corners.
Int64 GetRectMoveDistance(const TRect &Rect1, const TRect &Rect2);
// 0 inside the rectangle; else the horizontal plus the vertical distance to its nearest corner pixel.
Int64 GetNearestCornerDistance(const TPoint &P, const TRect &R);
// The quarter of Area that Rect overlaps most: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; -1 when
// it overlaps none, or overlaps a box of its own size centred in Area more than any quarter. Ties keep the
// earlier quarter.
Integer GetOverlapQuarter(const TRect &Area, const TRect &Rect);
TRect GetRectAroundPoint(const TPoint &P, Integer Radius);
// The control's client area in screen coordinates; empty for nullptr.
TRect GetClientScreenRect(const QWidget *Control);
// The window's outer rectangle in screen coordinates; false (and an empty rectangle) for nullptr.
bool GetWndRect(const QWidget *Wnd, TRect &R);

// Where placements find monitor rectangles, by the nearest-monitor rule. The default reads the screens; tests
// hand in their own layouts.
class TMonitorAreas {
public:
    virtual ~TMonitorAreas() = default;
    virtual TRect BoundsAtPoint(const TPoint &P) const;
    virtual TRect BoundsOfRect(const TRect &R) const;
    virtual TRect WorkAreaAtPoint(const TPoint &P) const;
    virtual TRect WorkAreaOfRect(const TRect &R) const;
};
const TMonitorAreas &ScreenMonitorAreas();

// The top-left corner for a box of Size next to Anchor that keeps it on one monitor: below the anchor (IsBeside
// false) or beside it (true), aligned to its left (IsLeftToRight) or right edge, flipped to the other side or
// above where it does not fit. The area is the work area at (X, Y) with UseMonitorAtPoint, else the work area
// (UseWorkArea) or the bounds of the anchor's monitor. A box larger than the area may stick out of it.
TPoint CalcPopupPos(const TSize &Size, const TRect &Anchor, bool IsLeftToRight, bool UseWorkArea, bool IsBeside,
                    bool UseMonitorAtPoint, Integer X, Integer Y, const TMonitorAreas &Monitors = ScreenMonitorAreas());
// Moves X, Y so that a Width x Height box centred on the point lies on the point's monitor.
void CenterOnPointInMonitor(Integer &X, Integer &Y, Integer Width, Integer Height,
                            const TMonitorAreas &Monitors = ScreenMonitorAreas());

// One segment of a pie: its share (any unit, only ratios count) and its three colour bytes in the order they are
// written to a 24-bit pixel (blue first): make it from SwapRedBlue of a colour.
struct TDiagValue {
    double Value = 0;
    T24bitColor Color;
};
static_assert(sizeof(TDiagValue) == 16);

// The low three bytes of Color in order.
TDiagValue MakeDiagValue(double Value, uint32_t Color);

// A new 24-bit bitmap of 2 Radius x 2 Radius pixels with the pie of Values, a one-pixel rim in RimColor, each
// pixel the rounded average of 5 x 5 samples. Segments start at nine o'clock and run clockwise. Outside the
// circle the samples take DeviceContext's pixel at (OriginX, OriginY) plus their pixel position, without a
// device context BackColor. Colours are pixel values ($RRGGBB). nullptr for a radius of 1 or less, no values, a
// negative or non-finite value, a total of 0, or a bitmap that cannot be made.
std::unique_ptr<TBitmap> RenderPieBitmap(const std::vector<TDiagValue> &Values, Integer Radius, uint32_t BackColor,
                                         uint32_t RimColor, const TCanvas *DeviceContext, Integer OriginX,
                                         Integer OriginY);
// A pie as wide as Rect at its top-left corner, the share Fraction (kept to 0..1) in DoneColor from nine o'clock
// clockwise and the rest in RestColor, blending into what the canvas shows around it (the canvas is always read,
// so BackColor, the background of a pie drawn without one, does not show).
void DrawProgressPie(TCanvas &Canvas, const TRect &Rect, TColor BackColor, TColor RestColor, TColor DoneColor,
                     TColor RimColor, double Fraction);
