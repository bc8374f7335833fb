#pragma once
// The Windows rectangle, point and size records. A rectangle holds Left <= x < Right, Top <= y < Bottom.
#include "WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
    QPoint toQPoint() const { return {X, Y}; }
    static TPoint fromQPoint(const QPoint &p) { return {p.x(), p.y()}; }
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    friend bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    Integer Width() const { return Right - Left; }
    Integer Height() const { return Bottom - Top; }
    friend bool operator==(const TRect &, const TRect &) = default;
    // QRect's right and bottom are inclusive; the conversions keep the exclusive edges.
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
};

inline TPoint Point(Integer x, Integer y) { return {x, y}; }
inline TRect Rect(Integer left, Integer top, Integer right, Integer bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(Integer left, Integer top, Integer width, Integer height)
{
    return {left, top, left + width, top + height};
}
