#pragma once
// Window, keyboard and message helpers. Windows are QWidget* (nullptr stands for 0; WinWindows.h
// says how the window styles and the parent chain map onto Qt); messages are the window messages
// of WinMessages.h; keys are the virtual-key codes of WinKeys.h.
#include "WinGeometry.h"
#include "WinKeys.h"
#include "WinMessages.h"
#include "WinTypes.h"

#include <QString>

class QWidget;

// The text that the key types under the current state of Shift, Ctrl, Alt and Caps Lock, on the
// US layout: Ctrl with a letter gives its control character. A key that types nothing gives the
// single character whose code is VKey. Flags bit 0 asks for a press, as does 0: the text is the same.
void VirtualKeyToText(Integer VKey, Word Flags, QString &Text);

// True while the key is down (GetKeyState of WinInput.h).
bool IsKeyDown(Integer VKey);

// Throw away the keyboard input of every window, and the mouse input of one window, that reached
// the application and was not delivered yet (see WinInput.h: one event-loop pass runs).
void RemoveKeyboardMessages();
void RemoveMouseMessages(QWidget *Wnd);

// Polls, without sleeping, for a posted message with the number Msg to any object of the calling
// thread and removes it: True as soon as one is removed, False once TimeoutMs have passed (at once
// for 0, without looking).
bool WaitForMessage(UINT Msg, DWORD TimeoutMs);

// The cursor in screen coordinates; (-100000, -100000) when no screen tells it.
void GetMousePos(TPoint &P);

// True when the application has an active window and holds the window system's focus.
bool IsActiveWindowForeground();

bool HasVisibleStyle(const QWidget *Wnd);

// True when Wnd is Ancestor (not nullptr) or Ancestor lies on Wnd's parent chain.
bool IsWindowOrChild(const QWidget *Ancestor, const QWidget *Wnd);

// Wnd itself when it is nullptr or a window of its own, else the first window on its parent chain.
QWidget *GetTopLevelWindow(QWidget *Wnd);

// Puts a window into or out of the topmost band. The window is neither re-created nor shown nor
// activated: a hidden window stays hidden and keeps the flag for its next show. (On X, Qt gives a
// window whose band was changed a new native window at its next show; ask windowHandle() for the
// id, not QWidget::winId().) A child control has no band of its own and is left alone.
void SetWindowTopmost(QWidget *Wnd, bool OnTop);

// The version level of the platform: 10.0, at which every feature that the library tests the
// version for (drag windows, drop shadows) exists here.
void GetWindowsVersion(Integer &Major, Integer &Minor);
