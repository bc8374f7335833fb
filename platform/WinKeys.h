#pragma once
// Windows virtual-key codes and their Qt counterparts. Letters and digits are their upper-case
// ASCII codes, as on Windows ('A' = 0x41, '0' = 0x30).
#include "WinTypes.h"

#include <QChar>
#include <QKeyCombination>

inline constexpr Integer VK_LBUTTON = 0x01;
inline constexpr Integer VK_RBUTTON = 0x02;
inline constexpr Integer VK_CANCEL = 0x03;
inline constexpr Integer VK_MBUTTON = 0x04;
inline constexpr Integer VK_XBUTTON1 = 0x05;
inline constexpr Integer VK_XBUTTON2 = 0x06;
inline constexpr Integer VK_BACK = 0x08;
inline constexpr Integer VK_TAB = 0x09;
inline constexpr Integer VK_CLEAR = 0x0C;
inline constexpr Integer VK_RETURN = 0x0D;
inline constexpr Integer VK_SHIFT = 0x10;
inline constexpr Integer VK_CONTROL = 0x11;
inline constexpr Integer VK_MENU = 0x12;
inline constexpr Integer VK_PAUSE = 0x13;
inline constexpr Integer VK_CAPITAL = 0x14;
inline constexpr Integer VK_ESCAPE = 0x1B;
inline constexpr Integer VK_SPACE = 0x20;
inline constexpr Integer VK_PRIOR = 0x21;
inline constexpr Integer VK_NEXT = 0x22;
inline constexpr Integer VK_END = 0x23;
inline constexpr Integer VK_HOME = 0x24;
inline constexpr Integer VK_LEFT = 0x25;
inline constexpr Integer VK_UP = 0x26;
inline constexpr Integer VK_RIGHT = 0x27;
inline constexpr Integer VK_DOWN = 0x28;
inline constexpr Integer VK_SELECT = 0x29;
inline constexpr Integer VK_PRINT = 0x2A;
inline constexpr Integer VK_EXECUTE = 0x2B;
inline constexpr Integer VK_SNAPSHOT = 0x2C;
inline constexpr Integer VK_INSERT = 0x2D;
inline constexpr Integer VK_DELETE = 0x2E;
inline constexpr Integer VK_HELP = 0x2F;
inline constexpr Integer VK_LWIN = 0x5B;
inline constexpr Integer VK_RWIN = 0x5C;
inline constexpr Integer VK_APPS = 0x5D;
inline constexpr Integer VK_SLEEP = 0x5F;
inline constexpr Integer VK_NUMPAD0 = 0x60;
inline constexpr Integer VK_NUMPAD9 = 0x69;
inline constexpr Integer VK_MULTIPLY = 0x6A;
inline constexpr Integer VK_ADD = 0x6B;
inline constexpr Integer VK_SEPARATOR = 0x6C;
inline constexpr Integer VK_SUBTRACT = 0x6D;
inline constexpr Integer VK_DECIMAL = 0x6E;
inline constexpr Integer VK_DIVIDE = 0x6F;
inline constexpr Integer VK_F1 = 0x70;
inline constexpr Integer VK_F24 = 0x87;
inline constexpr Integer VK_NUMLOCK = 0x90;
inline constexpr Integer VK_SCROLL = 0x91;
inline constexpr Integer VK_OEM_1 = 0xBA;      // ;:
inline constexpr Integer VK_OEM_PLUS = 0xBB;   // =+
inline constexpr Integer VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr Integer VK_OEM_MINUS = 0xBD;  // -_
inline constexpr Integer VK_OEM_PERIOD = 0xBE; // .>
inline constexpr Integer VK_OEM_2 = 0xBF;      // /?
inline constexpr Integer VK_OEM_3 = 0xC0;      // `~
inline constexpr Integer VK_OEM_4 = 0xDB;      // [{
inline constexpr Integer VK_OEM_5 = 0xDC;      // \|
inline constexpr Integer VK_OEM_6 = 0xDD;      // ]}
inline constexpr Integer VK_OEM_7 = 0xDE;      // '"

// The Qt key of a virtual key; keys of the number block carry Qt::KeypadModifier.
// Qt::Key_unknown for a code without a key (the mouse buttons among them).
QKeyCombination VirtualKeyToQtKey(Integer vk);

// The virtual key of a Qt key event's key and modifiers (Qt::KeypadModifier picks the number block);
// the key of a typed character is found on the US layout, shifted or not. 0 when there is none.
Integer QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The character that the key types on the US layout, shifted or not; a null QChar for keys that
// type none (function, cursor and modifier keys).
QChar VirtualKeyChar(Integer vk, bool shifted);
