/*
 * Looks up the horizontal or vertical scroll bar of the QAbstractScrollArea whose viewport a
 * widget is, then reads or sets that bar's value; without such a bar, callers answer 0, False or
 * nothing.
 */
#include "WinScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QScrollBar *ScrollBarOf(QWidget *Wnd, Integer Bar)
{
    // Only a viewport counts: its parent must be the scroll area, and that area's viewport must be
    // this widget.
    auto *area = Wnd ? qobject_cast<QAbstractScrollArea *>(Wnd->parentWidget()) : nullptr;
    if (!area || area->viewport() != Wnd || (Bar != SB_HORZ && Bar != SB_VERT))
        return nullptr;
    return Bar == SB_HORZ ? area->horizontalScrollBar() : area->verticalScrollBar();
}

} // namespace

Integer GetScrollPos(QWidget *Wnd, Integer Bar)
{
    const QScrollBar *bar = ScrollBarOf(Wnd, Bar);
    return bar ? bar->value() : 0;
}

bool GetScrollRange(QWidget *Wnd, Integer Bar, Integer &MinPos, Integer &MaxPos)
{
    MinPos = 0;
    MaxPos = 0;
    const QScrollBar *bar = ScrollBarOf(Wnd, Bar);
    if (!bar || bar->maximum() <= bar->minimum())
        return false;
    MinPos = bar->minimum();
    // The bar's maximum is the last position of the viewport's near edge, so the viewport's extent
    // is added: maximum 300 with height 200 gives content 0 to 500.
    MaxPos = bar->maximum() + (Bar == SB_HORZ ? Wnd->width() : Wnd->height());
    return true;
}

void ScrollToThumbPosition(QWidget *Wnd, Integer Bar, Integer Pos)
{
    // QScrollBar::setValue keeps Pos within the bar's minimum and maximum.
    if (QScrollBar *bar = ScrollBarOf(Wnd, Bar))
        bar->setValue(Pos);
}
