/*
 * Tests the mapping between Windows virtual keys and Qt keys, and the characters that each virtual
 * key gives on the US layout. The key pairs map both ways. The alias cases map only from Qt to a
 * virtual key, so several Qt keys can lead to the same virtual key. Inputs with no counterpart
 * give Key_unknown or 0, and VirtualKeyChar gives a null QChar for keys that type no character.
 */
#include "WinKeys.h"

#include <gtest/gtest.h>

namespace {

// Pairs a virtual key with the Qt key and modifiers it maps to. Numpad keys carry KeypadModifier,
// which keeps them apart from the keys of the main row that have the same Qt key.
struct KeyCase {
    Integer vk;
    QKeyCombination qt;
};

// Both directions for keys with one Qt name.
const KeyCase KeyPairs[] = {
    {'A', Qt::Key_A},
    {'Z', Qt::Key_Z},
    {'0', Qt::Key_0},
    {'9', Qt::Key_9},
    {VK_NUMPAD0, QKeyCombination(Qt::KeypadModifier, Qt::Key_0)},
    {VK_NUMPAD9, QKeyCombination(Qt::KeypadModifier, Qt::Key_9)},
    {VK_MULTIPLY, QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk)},
    {VK_DECIMAL, QKeyCombination(Qt::KeypadModifier, Qt::Key_Period)},
    {VK_F1, Qt::Key_F1},
    {VK_F24, Qt::Key_F24},
    {VK_ESCAPE, Qt::Key_Escape},
    {VK_RETURN, Qt::Key_Return},
    {VK_PRIOR, Qt::Key_PageUp},
    {VK_NEXT, Qt::Key_PageDown},
    {VK_MENU, Qt::Key_Alt},
    {VK_SNAPSHOT, Qt::Key_Print},
    {VK_OEM_1, Qt::Key_Semicolon},
    {VK_OEM_7, Qt::Key_Apostrophe},
};

TEST(WinKeys, VirtualKeysAndQtKeysMapBothWays)
{
    for (const KeyCase &c : KeyPairs) {
        // Adds the virtual key to any failure message from this iteration.
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(VirtualKeyToQtKey(c.vk), c.qt);
        // The combination is split into key and modifiers, because QtKeyToVirtualKey takes them as
        // separate arguments.
        EXPECT_EQ(QtKeyToVirtualKey(c.qt.key(), c.qt.keyboardModifiers()), c.vk);
    }
}

// Shifted characters give their unshifted key, for example Exclam with Shift gives '1'.
// KeypadModifier decides between the main-row and numpad keys for Minus and Plus. Keypad Enter
// gives VK_RETURN and Backtab gives VK_TAB.
TEST(WinKeys, QtKeysOfShiftedCharactersAndAliasesFindTheirKey)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Integer vk;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},          {Qt::Key_ParenRight, Qt::ShiftModifier, '0'},
        {Qt::Key_Colon, Qt::ShiftModifier, VK_OEM_1},      {Qt::Key_QuoteDbl, Qt::ShiftModifier, VK_OEM_7},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, VK_OEM_3}, {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},  {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Home, Qt::KeypadModifier, VK_HOME},       {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_Super_L, Qt::NoModifier, VK_LWIN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(QtKeyToVirtualKey(c.key, c.modifiers), c.vk);
    }
}

TEST(WinKeys, KeysWithoutCounterpartGiveNothing)
{
    EXPECT_EQ(VirtualKeyToQtKey(VK_LBUTTON).key(), Qt::Key_unknown);
    EXPECT_EQ(VirtualKeyToQtKey(0xFF).key(), Qt::Key_unknown);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_unknown, Qt::NoModifier), 0);
    EXPECT_EQ(QtKeyToVirtualKey(0x0416, Qt::NoModifier), 0); // a Cyrillic letter: no key on the US layout
    // Negative key codes also give 0.
    EXPECT_EQ(QtKeyToVirtualKey(-5, Qt::NoModifier), 0);
}

// The shifted flag picks the character typed with Shift. Numpad digits give their digit even when
// shifted, Return gives a carriage return and Escape gives the 0x1B control character.
TEST(WinKeys, CharactersOfTheUsLayout)
{
    const struct {
        Integer vk;
        bool shifted;
        char16_t ch;
    } cases[] = {
        {'A', false, u'a'},       {'A', true, u'A'},         {'7', false, u'7'},           {'7', true, u'&'},
        {VK_OEM_5, false, u'\\'}, {VK_OEM_5, true, u'|'},    {VK_NUMPAD0 + 3, true, u'3'}, {VK_DIVIDE, false, u'/'},
        {VK_SPACE, true, u' '},   {VK_RETURN, false, u'\r'}, {VK_ESCAPE, false, 0x1B},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(VirtualKeyChar(c.vk, c.shifted), QChar(c.ch));
    }
    // Cursor, function and modifier keys, mouse buttons, and a value above any single byte all
    // give no character.
    for (Integer vk : {VK_LEFT, VK_F1 + 4, VK_SHIFT, VK_LBUTTON, Integer(0x100)})
        EXPECT_TRUE(VirtualKeyChar(vk, false).isNull()) << vk;
}

} // namespace
