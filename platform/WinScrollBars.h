#pragma once
// Window scroll bars over Qt's scroll areas. A widget's scroll bars are those of the QAbstractScrollArea whose
// viewport it is: positions are the bars' values, and the content runs from the bar's minimum to its maximum plus
// the viewport's extent. Any other widget has no scroll bars.
#include "WinTypes.h"

class QWidget;

inline constexpr Integer SB_HORZ = 0;
inline constexpr Integer SB_VERT = 1;

// 0 without a scroll bar.
Integer GetScrollPos(QWidget *Wnd, Integer Bar);
// The content's range; both 0 (and False) when there is no scroll bar or nothing to scroll.
bool GetScrollRange(QWidget *Wnd, Integer Bar, Integer &MinPos, Integer &MaxPos);
// What WM_HSCROLL (SB_HORZ) or WM_VSCROLL with SB_THUMBPOSITION does: the content scrolls to Pos, kept within the
// bar's limits. Nothing without a scroll bar.
void ScrollToThumbPosition(QWidget *Wnd, Integer Bar, Integer Pos);
