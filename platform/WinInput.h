#pragma once
// Key states, the cursor position and queued input, over Qt and the X server. For the
// user-interface thread.
#include "WinGeometry.h"
#include "WinTypes.h"

class QWidget;

using SHORT = int16_t;

// The mouse-key flags of mouse messages and of a drag's key state.
inline constexpr Word MK_LBUTTON = 0x0001;
inline constexpr Word MK_RBUTTON = 0x0002;
inline constexpr Word MK_SHIFT = 0x0004;
inline constexpr Word MK_CONTROL = 0x0008;
inline constexpr Word MK_MBUTTON = 0x0010;
inline constexpr Word MK_ALT = 0x0020;

// The state of a virtual key as GetKeyState gives it: negative while the key is down; bit 0 set
// while Caps Lock is on, where the X server tells.
// - The mouse buttons are the pointer's buttons anywhere on the screen: the X server's pointer
//   state, which also sees a button held while the window manager moves a window; without X,
//   Qt's view of the buttons pressed on the application's windows.
// - Shift, Ctrl and Alt come from Qt's keyboard query (the X server's state on X).
// - Every other key is down between the press and the release that the application received, as
//   GetKeyState follows the keys of the thread's own input. Switching to another application
//   forgets them, since their releases go elsewhere.
SHORT GetKeyState(Integer vk);

// The cursor position in screen coordinates; False when no screen tells it.
bool GetCursorPos(TPoint &p);

// Throws away the input that reached the application but was not delivered yet: the window
// system is synchronised and every pending event is dispatched once, with keyboard events
// (key presses and releases, shortcuts, input-method text) for every window dropped. Posted events
// and timers that are due run as in any event-loop pass. Dropped key events still count for
// GetKeyState.
void RemoveQueuedKeyboardInput();

// The same for the mouse events (moves, presses, releases, double clicks, wheel) of one widget.
void RemoveQueuedMouseInput(QWidget *target);

// Both in one pass: the keyboard events and the mouse events of every receiver.
void RemoveQueuedInput();
