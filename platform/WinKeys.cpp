/*
 * Converts between virtual-key codes, Qt key codes and the characters of the US layout. Letters,
 * digits, number-block digits and F keys are computed from contiguous ranges, and all other keys
 * come from three tables. The order of the table searches matters. Space, Return, Tab, Backspace
 * and Escape appear both in SpecialKeys and in MainKeyChars. SpecialKeys is searched first in both
 * directions, so VK_RETURN becomes Qt::Key_Return rather than the '\r' code.
 */
#include "WinKeys.h"

#include <array>
#include <span>

namespace {

struct KeyPair {
    Integer vk;
    Qt::Key key;
};

// Keys that type no character, and their Qt names. Where a virtual key has two Qt names the first
// is the one VirtualKeyToQtKey gives.
constexpr std::array SpecialKeys = {
    KeyPair{VK_CANCEL, Qt::Key_Cancel},   KeyPair{VK_BACK, Qt::Key_Backspace},  KeyPair{VK_TAB, Qt::Key_Tab},
    KeyPair{VK_TAB, Qt::Key_Backtab},     KeyPair{VK_CLEAR, Qt::Key_Clear},     KeyPair{VK_RETURN, Qt::Key_Return},
    KeyPair{VK_RETURN, Qt::Key_Enter},    KeyPair{VK_SHIFT, Qt::Key_Shift},     KeyPair{VK_CONTROL, Qt::Key_Control},
    KeyPair{VK_MENU, Qt::Key_Alt},        KeyPair{VK_PAUSE, Qt::Key_Pause},     KeyPair{VK_CAPITAL, Qt::Key_CapsLock},
    KeyPair{VK_ESCAPE, Qt::Key_Escape},   KeyPair{VK_SPACE, Qt::Key_Space},     KeyPair{VK_PRIOR, Qt::Key_PageUp},
    KeyPair{VK_NEXT, Qt::Key_PageDown},   KeyPair{VK_END, Qt::Key_End},         KeyPair{VK_HOME, Qt::Key_Home},
    KeyPair{VK_LEFT, Qt::Key_Left},       KeyPair{VK_UP, Qt::Key_Up},           KeyPair{VK_RIGHT, Qt::Key_Right},
    KeyPair{VK_DOWN, Qt::Key_Down},       KeyPair{VK_SELECT, Qt::Key_Select},   KeyPair{VK_PRINT, Qt::Key_Printer},
    KeyPair{VK_EXECUTE, Qt::Key_Execute}, KeyPair{VK_SNAPSHOT, Qt::Key_Print},  KeyPair{VK_INSERT, Qt::Key_Insert},
    KeyPair{VK_DELETE, Qt::Key_Delete},   KeyPair{VK_HELP, Qt::Key_Help},       KeyPair{VK_LWIN, Qt::Key_Super_L},
    KeyPair{VK_LWIN, Qt::Key_Meta},       KeyPair{VK_RWIN, Qt::Key_Super_R},    KeyPair{VK_APPS, Qt::Key_Menu},
    KeyPair{VK_SLEEP, Qt::Key_Sleep},     KeyPair{VK_NUMLOCK, Qt::Key_NumLock}, KeyPair{VK_SCROLL, Qt::Key_ScrollLock},
};

struct KeyChars {
    Integer vk;
    char16_t plain;
    // The character typed with Shift held; for keys that type the same either way it equals plain.
    char16_t shifted;
};

// Characters of the US layout outside the letters, and those of the number block, which
// types the same with or without Shift.
constexpr std::array MainKeyChars = {
    KeyChars{VK_SPACE, u' ', u' '},     KeyChars{VK_RETURN, u'\r', u'\r'},   KeyChars{VK_TAB, u'\t', u'\t'},
    KeyChars{VK_BACK, u'\b', u'\b'},    KeyChars{VK_ESCAPE, 0x1B, 0x1B},     KeyChars{'0', u'0', u')'},
    KeyChars{'1', u'1', u'!'},          KeyChars{'2', u'2', u'@'},           KeyChars{'3', u'3', u'#'},
    KeyChars{'4', u'4', u'$'},          KeyChars{'5', u'5', u'%'},           KeyChars{'6', u'6', u'^'},
    KeyChars{'7', u'7', u'&'},          KeyChars{'8', u'8', u'*'},           KeyChars{'9', u'9', u'('},
    KeyChars{VK_OEM_1, u';', u':'},     KeyChars{VK_OEM_PLUS, u'=', u'+'},   KeyChars{VK_OEM_COMMA, u',', u'<'},
    KeyChars{VK_OEM_MINUS, u'-', u'_'}, KeyChars{VK_OEM_PERIOD, u'.', u'>'}, KeyChars{VK_OEM_2, u'/', u'?'},
    KeyChars{VK_OEM_3, u'`', u'~'},     KeyChars{VK_OEM_4, u'[', u'{'},      KeyChars{VK_OEM_5, u'\\', u'|'},
    KeyChars{VK_OEM_6, u']', u'}'},     KeyChars{VK_OEM_7, u'\'', u'"'},
};

// The number block's operator keys, which type the same with or without Shift; its digits are
// computed from the VK_NUMPAD0 range instead.
constexpr std::array PadKeyChars = {
    KeyChars{VK_MULTIPLY, u'*', u'*'}, KeyChars{VK_ADD, u'+', u'+'},     KeyChars{VK_SEPARATOR, u',', u','},
    KeyChars{VK_SUBTRACT, u'-', u'-'}, KeyChars{VK_DECIMAL, u'.', u'.'}, KeyChars{VK_DIVIDE, u'/', u'/'},
};

bool IsLetter(Integer vk) { return vk >= 'A' && vk <= 'Z'; }
bool IsDigit(Integer vk) { return vk >= '0' && vk <= '9'; }
bool IsPadDigit(Integer vk) { return vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9; }

} // namespace

QKeyCombination VirtualKeyToQtKey(Integer vk)
{
    if (IsLetter(vk) || IsDigit(vk))
        return Qt::Key(vk);
    if (IsPadDigit(vk))
        return QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + (vk - VK_NUMPAD0)));
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    for (const KeyPair &k : SpecialKeys)
        if (k.vk == vk)
            return k.key;
    for (const KeyChars &k : PadKeyChars)
        if (k.vk == vk)
            return QKeyCombination(Qt::KeypadModifier, Qt::Key(k.plain));
    for (const KeyChars &k : MainKeyChars)
        if (k.vk == vk)
            return Qt::Key(k.plain);
    return Qt::Key_unknown;
}

Integer QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        for (const KeyChars &k : PadKeyChars)
            if (k.plain == qtKey)
                return k.vk;
        // The number block's cursor keys (Num Lock off) and Enter are the main keys.
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair &k : SpecialKeys)
        if (k.key == qtKey)
            return k.vk;
    // Qt's non-character keys lie above 0xFFFF; any of them that is not in SpecialKeys has no
    // virtual key, and the check also keeps the char16_t cast below from truncating.
    if (qtKey < 0 || qtKey > 0xFFFF)
        return 0;
    // Upper-casing lets a lower-case character code such as 'q' (0x71) map to the letter key 'Q'
    // (0x51).
    const char16_t ch = QChar(char16_t(qtKey)).toUpper().unicode();
    if (IsLetter(ch) || IsDigit(ch))
        return ch;
    for (const KeyChars &k : MainKeyChars)
        if (k.plain == ch || k.shifted == ch)
            return k.vk;
    return 0;
}

QChar VirtualKeyChar(Integer vk, bool shifted)
{
    if (IsLetter(vk))
        return shifted ? QChar(char16_t(vk)) : QChar(char16_t(vk - 'A' + 'a'));
    if (IsPadDigit(vk))
        return QChar(char16_t(u'0' + (vk - VK_NUMPAD0)));
    for (std::span<const KeyChars> table :
         {std::span<const KeyChars>(MainKeyChars), std::span<const KeyChars>(PadKeyChars)})
        for (const KeyChars &k : table)
            if (k.vk == vk)
                return QChar(shifted ? k.shifted : k.plain);
    // Reached for keys found in no table, such as cursor, function and modifier keys.
    return {};
}
