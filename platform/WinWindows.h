#pragma once
// Windows and controls. A window handle of the library is the QWidget* of the window or control;
// nullptr stands for 0. Qt gives only top-level widgets a window of the window system, so a child
// control's "window" is the widget itself, and:
// - GetParent is QWidget::parentWidget(): the parent of a control, the owner of a top-level
//   window (a window created with a parent), as GetParent gives the owner of a popup window;
// - the WS_POPUP style is QWidget::isWindow(): the widget is a window of its own;
// - the WS_VISIBLE style is !QWidget::isHidden(): shown, or a child that appears with its parent;
// - a control's Left, Top, Width and Height are x(), y(), width() and height(): its geometry()
//   within its parent, and for a window its frame's position, which move() sets;
// - a form is a window of its own other than a tooltip: the hint windows are not forms.
#include "WinGeometry.h"

class QWidget;

bool IsForm(const QWidget *w);

// A control's Parent: the widget it lies on; nullptr for a window, whose parentWidget() is its owner.
QWidget *ParentControl(const QWidget *w);

// The widget's outer rectangle in screen coordinates (with the window frame for a window);
// empty for nullptr.
TRect GetWindowRect(const QWidget *w);
