/*
 * Tests how the OLE layer turns clipboard formats and drag-and-drop state into Qt terms.
 * Registered format names give numbers from 0xC000 up, each with a MIME type built from the name.
 * Names that differ only in case give the same number, and names with no letters or digits give 0.
 * CF_HDROP maps to text/uri-list, while other unregistered numbers map to an empty type.
 */
#include "WinOle.h"

#include <gtest/gtest.h>

namespace {

TEST(WinOle, RegisteredFormatsAreMimeTypesOfTheProgram)
{
    struct Case {
        const char *Name;
        const char *Mime;
    };
    const Case cases[] = {
        {"Zorvane Tab Format", "application/x-zorvane-tab-format"},
        {"Zorvane Tool Format 1", "application/x-zorvane-tool-format-1"},
        {"Shell IDList Array", "application/x-zorvane-shell-idlist-array"},
        {"  A--b  ", "application/x-zorvane-a-b"},
        {"Größe", "application/x-zorvane-gru00f6u00dfe"},
    };
    for (const Case &c : cases) {
        const Word number = RegisterClipboardFormatW(c.Name);
        EXPECT_GE(number, 0xC000) << c.Name;
        EXPECT_EQ(ClipboardFormatMimeType(number).toStdString(), c.Mime) << c.Name;
    }
    EXPECT_EQ(RegisterClipboardFormatW("zorvane tab FORMAT"), RegisterClipboardFormatW("Zorvane Tab Format"));
    EXPECT_NE(RegisterClipboardFormatW("Zorvane Tool Format 1"), RegisterClipboardFormatW("Zorvane Tool Format 2"));
    EXPECT_EQ(RegisterClipboardFormatW(""), 0);
    // A name made only of spaces and punctuation is refused, just like the empty name.
    EXPECT_EQ(RegisterClipboardFormatW(" - "), 0);
    EXPECT_EQ(ClipboardFormatMimeType(CF_HDROP), "text/uri-list");
    // Numbers that were never registered, and built-in formats other than CF_HDROP, give an empty
    // type.
    EXPECT_EQ(ClipboardFormatMimeType(0xFFFF), "");
    EXPECT_EQ(ClipboardFormatMimeType(2), "");
}

TEST(WinOle, KeyStatesAndEffects)
{
    EXPECT_EQ(KeyStateOf(Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier), MK_LBUTTON | MK_RBUTTON | MK_SHIFT);
    EXPECT_EQ(KeyStateOf(Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier), MK_MBUTTON | MK_CONTROL | MK_ALT);
    EXPECT_EQ(KeyStateOf(Qt::NoButton, Qt::NoModifier), 0);
    // Every combination of the copy, move and link bits survives the round trip through Qt drop
    // actions.
    for (Integer effect = 0; effect < 8; ++effect)
        EXPECT_EQ(DropActionsToEffect(EffectToDropActions(effect)), effect);
    // The scroll bit has no Qt action and is dropped; the move bit is kept.
    EXPECT_EQ(EffectToDropActions(DROPEFFECT_SCROLL | DROPEFFECT_MOVE), Qt::MoveAction);
}

} // namespace
