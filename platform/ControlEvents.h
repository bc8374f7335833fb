#pragma once
// The mouse-down event of any control. Qt's widgets have no OnMouseDown; the handler set here is
// called for a press or double click of the left, right or middle button on the control itself
// (not on a child control over it), in the control's coordinates, before the control handles the
// press as usual.
#include "WinTypes.h"

#include <functional>

class QMouseEvent;
class QWidget;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = Word;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;

using TMouseEvent = std::function<void(QWidget *Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(QWidget *Sender, TShiftState Shift, Integer X, Integer Y)>;

// The left, right or middle button of a mouse event; False for any other button.
bool MouseButtonOf(const QMouseEvent &Event, TMouseButton &Button);
// The modifier keys and the mouse buttons held during a mouse event (ssDouble for a double click).
TShiftState MouseShiftState(const QMouseEvent &Event);

// Replaces the control's handler; an empty one removes it.
void SetOnMouseDown(QWidget *control, TMouseEvent handler);
