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

#include <cstdint>

class QWidget;

bool IsForm(const QWidget *w);

// A control's Parent: the widget it lies on; nullptr for a window, whose parentWidget() is its owner.
QWidget *ParentControl(const QWidget *w);

// The widget's outer rectangle in screen coordinates (with the window frame for a window, as its window manager
// reports it); empty for nullptr.
TRect GetWindowRect(const QWidget *w);

// The number that names a window in a posted message, in place of its handle: a message can outlive its
// window, and a number is looked up again where an address would be followed. The same window keeps its
// number, which no other window gets; 0 for nullptr. Both on the application's thread.
uintptr_t WindowId(QWidget *w);
// The window of a number while it lives, else nullptr.
QWidget *WindowOfId(uintptr_t id);
