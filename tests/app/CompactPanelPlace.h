#pragma once
// Where the compact panel lies against the normal window, both as the X server shows them (with the frame).
#include <QRect>

// The panel that a start makes of the normal window in the bottom-right quarter of the screen: 171 high, wider than
// 176 where the summary lines need it, at the normal window's bottom-right corner.
inline bool IsPanelOf(const QRect &Panel, const QRect &Normal)
{
    return Panel.height() == 171 && Panel.width() >= 176 && Panel.bottomRight() == Normal.bottomRight();
}
