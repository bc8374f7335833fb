#include "WinWindows.h"

#include <QWidget>

bool IsForm(const QWidget *w) { return w && w->isWindow() && w->windowType() != Qt::ToolTip; }

QWidget *ParentControl(const QWidget *w) { return w && !w->isWindow() ? w->parentWidget() : nullptr; }

TRect GetWindowRect(const QWidget *w)
{
    if (!w)
        return {};
    if (w->isWindow())
        return TRect::fromQRect(w->frameGeometry());
    return TRect::fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}
