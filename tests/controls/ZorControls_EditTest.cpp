// The edit control: word jumps and deletions, the library's keys and characters, the drawn border,
// the window mask, the empty state and the mouse and message events.
#include "EditTestSupport.h"
#include "ZorControls_Edit.h"
#include "ZorControls_Memo.h"
#include "FreedByHandler.h"
#include "WinKeys.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

// Each row gives a start and the two positions word jumps reach from it. For "abc  def" from 0, a
// right jump passes "abc" and the two spaces to stop at 5, the start of "def". From 6, inside
// "def", the left jump goes back to 5 and the right jump runs to the end at 8. For "  abc" from 0,
// the right jump skips the leading spaces and stops at 2. For "a.b,c" from 0 it stops at 2, so "."
// ends a word.
TEST(EditWords, JumpsToWordStarts)
{
    // Here from is the caret before the jump, left is where WordJumpLeft lands and right is where
    // WordJumpRight lands.
    const struct {
        const char *text;
        Integer from, left, right;
    } cases[] = {
        {"abc  def", 0, 0, 5},   {"abc  def", 5, 0, 8}, {"abc  def", 8, 5, 8},
        {"abc  def", 6, 5, 8},   {"abc def", 7, 4, 7},  {"abc def", 4, 0, 7},
        {"", 0, 0, 0},           {"abc", 3, 0, 3},      {"  abc", 0, 0, 2},
        {"a.b,c", 0, 0, 2},      {"a.b,c", 4, 2, 5},    {"x_y z", 0, 0, 4}, // "_" belongs to the word
        {"abc\r\ndef", 3, 0, 5},                                            // a line break is a delimiter
    };
    // Both directions are checked from the same start, so one row pins both functions.
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(WordJumpLeft(text, c.from), c.left) << c.text << " from " << c.from;
        EXPECT_EQ(WordJumpRight(text, c.from), c.right) << c.text << " from " << c.from;
    }
}

// SameKindRunEnd reads forward from the character at pos, and SameKindRunStart reads back from the
// character before it. For "abc def" at 3, the end is 4 (the single space) and the start is 0 (the
// run "abc" left of the caret). For "abc  ..def" at 3, the end is 7, so spaces and dots count as
// one kind.
TEST(EditWords, RunsOfOneKind)
{
    // Here end is where SameKindRunEnd stops from pos, and start is where SameKindRunStart stops.
    const struct {
        const char *text;
        Integer pos, end, start;
    } cases[] = {
        {"abc def", 0, 3, 0}, {"abc def", 3, 4, 0},    {"abc def", 4, 7, 3},
        {"abc def", 7, 7, 4}, {"abc  ..def", 3, 7, 0}, {"", 0, 0, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(SameKindRunEnd(text, c.pos), c.end) << c.text << " at " << c.pos;
        EXPECT_EQ(SameKindRunStart(text, c.pos), c.start) << c.text << " at " << c.pos;
    }
}

// KeyTypedChar turns a key, its modifiers and its text into the character code typed. Ctrl with a
// letter gives 1 to 26 whatever Shift does, so Ctrl+Shift+Z gives 26. Ctrl+Backspace gives 127 and
// Ctrl+Enter gives 10. Ctrl+Alt+A, Delete (despite its text 0x7f) and an arrow all give 0, meaning
// no character.
TEST(EditKeys, TypedCharacters)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        char16_t expected;
    } cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_Backspace, Qt::ControlModifier, "", 127},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::ControlModifier, "", 10},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        {Qt::Key_A, Qt::ControlModifier, "a", 1},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Z", 26},
        {Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "", 0},
        {Qt::Key_A, Qt::ShiftModifier, "A", u'A'},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
        {Qt::Key_Left, Qt::NoModifier, "", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyTypedChar(c.key, c.modifiers, QString::fromLatin1(c.text)).unicode(), c.expected)
            << "key " << std::hex << c.key;
}

// Room counts code units, and a character is never split at the cut. "a😀" with room 2 keeps only
// "a", because the emoji takes two units. Room 1 keeps nothing of "éx", so its first character
// takes more than one unit. "ab\r\ncd" with room 3 keeps 2, so the line break stays whole. A
// negative room and an empty text both give 0.
TEST(EditLimit, WhatFitsIsCutOnlyBetweenWholeCharacters)
{
    const struct {
        const char16_t *text;
        qsizetype room, fits;
    } cases[] = {
        {u"abc", 5, 3}, {u"abc", 2, 2}, {u"abc", 0, 0},      {u"abc", -1, 0},     {u"a😀", 2, 1}, {u"a😀", 3, 3},
        {u"éx", 1, 0},  {u"éx", 2, 2},  {u"ab\r\ncd", 3, 2}, {u"ab\r\ncd", 4, 4}, {u"", 3, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FittingLength(QString::fromUtf16(c.text), c.room), c.fits)
            << QString::fromUtf16(c.text).toStdString() << " in " << c.room;
}

// A rounded region drops three pixels at each corner: the corner pixel and its two neighbours
// along the edges.
TEST(EditRegion, RoundCornersLoseThreePixelsEach)
{
    const QRegion square = EditWindowRegion(20, 10, false);
    EXPECT_EQ(square, QRegion(0, 0, 20, 10));
    const QRegion round = EditWindowRegion(20, 10, true);
    for (const QPoint &p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(19, 0), QPoint(18, 0), QPoint(19, 1),
                            QPoint(0, 9), QPoint(1, 9), QPoint(0, 8), QPoint(19, 9), QPoint(18, 9), QPoint(19, 8)})
        EXPECT_FALSE(round.contains(p)) << p.x() << "," << p.y();
    for (const QPoint &p : {QPoint(1, 1), QPoint(2, 0), QPoint(0, 2), QPoint(18, 8), QPoint(10, 5)})
        EXPECT_TRUE(round.contains(p)) << p.x() << "," << p.y();
    // At 3 by 3, cutting the corners would leave almost nothing, so the full square is returned.
    EXPECT_EQ(EditWindowRegion(3, 3, true), QRegion(0, 0, 3, 3)) << "too small to round";
}

// The tick count comes from the test.
class ClockedEdit : public TCustomZorEdit {
public:
    using TCustomZorEdit::TCustomZorEdit;
    // Tests add to Now to make time pass without waiting.
    DWORD Now = 1000;

protected:
    // The edit reads its key timing only through this override, so a test can set the exact number
    // of milliseconds between keys.
    DWORD KeyTick() const override { return Now; }
};

// Each test gets a shown, active form with the edit focused, plus a plain line edit to move the
// focus to.
class Edit : public testing::Test {
protected:
    // Both outlive the form, whose end may still raise events.
    QStringList FSeen;
    // Holds the character code of every OnKeyPress, in order.
    QList<ushort> FPressed;
    // KeyRecordingForm records the keys that reach the form past the edit, in KeysReached.
    KeyRecordingForm FForm;
    // The form owns the edit and deletes it, so this pointer is never freed here.
    ClockedEdit *FEdit = new ClockedEdit(&FForm);
    // Gives the focus a place to leave the edit for, so the enter, exit and auto-select paths run.
    QLineEdit *FOther = new QLineEdit(&FForm);

    void SetUp() override
    {
        FEdit->move(10, 10);
        FOther->move(10, 100);
        FEdit->OnKeyPress = [this](QObject *, QChar &Key) { FPressed.append(Key.unicode()); };
        // Without an active window, setFocus would not deliver real focus events.
        ASSERT_TRUE(FForm.ShowActive());
        FEdit->setFocus(Qt::OtherFocusReason);
        // Lets the focus-in arrive before the test starts, so it does not hit the test's first
        // step.
        QCoreApplication::processEvents();
    }

    // Keys and mouse events go to the inner editing widget, because that is the widget that holds
    // the focus.
    QWidget *W() const { return FEdit->EditWidget(); }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // keyClick sends both the press and the release.
        QTest::keyClick(W(), Qt::Key(key), modifiers);
    }

    // The text with the caret at Caret and nothing selected.
    void Start(const QString &Text, Integer Caret)
    {
        // SetSelStart with no SelLength leaves an empty selection at the caret.
        FEdit->SetText(Text);
        FEdit->SetSelStart(Caret);
        // Flushes the events that the text change queued.
        QCoreApplication::processEvents();
    }

    // RGB32 makes pixel() comparable with qRgb values.
    QImage Picture() const { return FEdit->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Edit, StartsWithTheLibraryDefaults)
{
    TCustomZorEdit fresh;
    EXPECT_EQ(fresh.width(), 121);
    // The default height is the font's tmHeight plus 6.
    EXPECT_EQ(fresh.height(), fresh.Font().Metrics().tmHeight + 6) << "automatic height";
    EXPECT_EQ(fresh.BorderStyle(), bsSingle);
    EXPECT_TRUE(fresh.BorderRound());
    EXPECT_EQ(fresh.ColorBorder(), clBlack);
    EXPECT_TRUE(fresh.TabStop());
    EXPECT_TRUE(fresh.AutoSelect());
    EXPECT_TRUE(fresh.HideSelection());
    EXPECT_FALSE(fresh.ReadOnly());
    EXPECT_EQ(fresh.MaxLength(), 0);
    EXPECT_TRUE(fresh.PasswordChar().isNull());
    EXPECT_EQ(fresh.EmptyFont(), nullptr);
}

// These steps follow the same path as the "abc  def" rows of the word jump table: 0 to 5 to 8,
// then back to 5 and 0.
TEST_F(Edit, CtrlArrowsJumpByWords)
{
    Start(QStringLiteral("abc  def"), 0);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(FEdit->SelStart(), 5);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(FEdit->SelStart(), 8);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(FEdit->SelStart(), 5);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(FEdit->SelStart(), 0);
    EXPECT_TRUE(FPressed.isEmpty()) << "the arrows type no characters";
}

TEST_F(Edit, CtrlBackspaceAndCtrlDeleteRemoveOneRunAtATime)
{
    // From 7, each Ctrl+Backspace removes one run left of the caret: "def", then the space, then
    // "abc". The last press finds nothing to remove.
    Start(QStringLiteral("abc def"), 7);
    const QStringList afterBackspaces = {QStringLiteral("abc "), QStringLiteral("abc"), QString(), QString()};
    for (const QString &expected : afterBackspaces) {
        Key(Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(FEdit->Text(), expected);
    }
    Start(QStringLiteral("abc def"), 0);
    // Ctrl+Delete at 0 removes the run "abc" to the right and leaves the caret at 0.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FEdit->Text(), QStringLiteral(" def"));
    EXPECT_EQ(FEdit->SelStart(), 0);

    Start(QStringLiteral("abc def"), 0);
    // A 5-character selection "abc d" is removed instead of a run, which leaves "ef".
    FEdit->SetSelLength(5);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FEdit->Text(), QStringLiteral("ef")) << "a selection goes as a whole";
}

TEST_F(Edit, ReadOnlyTextStaysAgainstWordDeletion)
{
    // ReadOnly is set before the text, so both deletions meet a read-only field.
    FEdit->SetReadOnly(true);
    Start(QStringLiteral("abc def"), 4);
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FEdit->Text(), QStringLiteral("abc def"));
}

// Select all must not type Ctrl+A's character 1 into OnKeyPress.
TEST_F(Edit, CtrlASelectsAll)
{
    Start(QStringLiteral("abc def"), 2);
    Key(Qt::Key_A, Qt::ControlModifier);
    // The selection is checked after the queued events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(FEdit->SelStart(), 0);
    EXPECT_EQ(FEdit->SelLength(), 7);
    EXPECT_TRUE(FPressed.isEmpty()) << "the Ctrl+A character is dropped";
}

// The flag is set in every pass, and Start resets the text. With the flag set, both Left and Right
// collapse the selection 1..4 to a caret at 4, its right end.
TEST_F(Edit, ArrowOnSelectionCanGoToItsRightEnd)
{
    for (int key : {Qt::Key_Left, Qt::Key_Right}) {
        FEdit->IsRightLeftKey_PlaceCursor_At_BlockRight = true;
        Start(QStringLiteral("abcdef"), 1);
        FEdit->SetSelLength(3);
        Key(key);
        EXPECT_EQ(FEdit->SelStart(), 4);
        EXPECT_EQ(FEdit->SelLength(), 0);
    }
    // With the flag off, Left falls through to the line edit's own handling and lands left of 4.
    FEdit->IsRightLeftKey_PlaceCursor_At_BlockRight = false;
    Start(QStringLiteral("abcdef"), 1);
    FEdit->SetSelLength(3);
    Key(Qt::Key_Left);
    EXPECT_LT(FEdit->SelStart(), 4) << "the field's own Left";
}

// Return and Escape go to OnKeyPress as 13 and 27, change nothing and still reach the form.
TEST_F(Edit, EnterAndEscInsertNothingAndReachTheForm)
{
    Start(QStringLiteral("ab"), 1);
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        FForm.KeysReached.clear();
        Key(key);
        EXPECT_EQ(FEdit->Text(), QStringLiteral("ab"));
        EXPECT_EQ(FForm.KeysReached, QList<int>{key}) << "the dialog still acts on it";
    }
    EXPECT_EQ(FPressed, (QList<ushort>{13, 27})) << "OnKeyPress saw both";
    FForm.KeysReached.clear();
    // Ctrl+Backspace is handled by the edit itself, so the form never sees it.
    Key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(FForm.KeysReached.isEmpty()) << "a handled character goes nowhere else";
}

// After a handled Ctrl key, a Ctrl character typed less than 100 ms later is dropped. At 99 ms it
// is dropped, at 100 ms it is typed, and with Shift also down it is typed at 50 ms.
TEST_F(Edit, CharacterAfterAHandledCtrlKeyIsDropped)
{
    const struct {
        DWORD after;
        Qt::KeyboardModifiers modifiers;
        bool dropped;
    } cases[] = {
        {0, Qt::ControlModifier, true},
        {99, Qt::ControlModifier, true},
        {100, Qt::ControlModifier, false},
        {50, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const auto &c : cases) {
        Start(QStringLiteral("abc def"), 0);
        // Ctrl+Right is a Ctrl key the edit handles itself, which starts the 100 ms window.
        Key(Qt::Key_Right, Qt::ControlModifier);
        // Moves the fake clock on by the row's gap from the handled key.
        FEdit->Now += c.after;
        FPressed.clear();
        Key(Qt::Key_B, c.modifiers);
        EXPECT_EQ(FPressed.isEmpty(), c.dropped) << "after " << c.after << " ms";
        // Each character clears what was remembered.
        FPressed.clear();
        // The second B comes after the first, which cleared the memory, so it always reaches
        // OnKeyPress once.
        Key(Qt::Key_B, c.modifiers);
        EXPECT_EQ(FPressed.size(), 1);
    }
}

// Each row sends an X press with its own modifiers and the text "x". OnKeyDown may consume it by
// zeroing the key, and OnKeyPress may replace or clear the character.
TEST_F(Edit, OnKeyDownAndOnKeyPressDecideWhatIsTyped)
{
    const struct {
        Qt::KeyboardModifiers consumedWith; // OnKeyDown consumes X pressed with these
        QChar replaceWith;                  // OnKeyPress turns "x" into this
        const char *expected;
    } cases[] = {
        {Qt::NoModifier, QChar(), "x"}, // a consumed key still types its character
        {Qt::AltModifier, QChar(), ""}, // unless Alt (or Ctrl) was down
        {Qt::ShiftModifier, QChar(), "x"}, {Qt::MetaModifier, QChar(u'y'), "y"}, {Qt::MetaModifier, QChar(0x0), ""},
    };
    for (const auto &c : cases) {
        Start(QString(), 0);
        // The handler captures c by reference, so each pass reads its own row.
        FEdit->OnKeyDown = [&](QObject *, Word &Key, TShiftState Shift) {
            if (Key == 'X' && Shift == KeyShiftState(c.consumedWith))
                Key = 0;
        };
        // Only the Meta rows change the character. Setting it to 0 types nothing, as the last row
        // expects.
        FEdit->OnKeyPress = [&](QObject *, QChar &Key) {
            if (Key == u'x' && c.consumedWith == Qt::MetaModifier)
                Key = c.replaceWith;
        };
        // The event is built by hand so that it carries the text "x" whatever the modifiers.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, c.consumedWith, QStringLiteral("x"));
        QApplication::sendEvent(W(), &press);
        EXPECT_EQ(FEdit->Text(), QString::fromLatin1(c.expected));
    }
}

// Entering by focus, not by mouse, selects the whole "abc" while AutoSelect is on.
TEST_F(Edit, AutoSelectOnEnteringWithoutTheMouse)
{
    FEdit->SetText(QStringLiteral("abc"));
    FOther->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    FEdit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(FEdit->SelLength(), 3);

    // With AutoSelect off, the caret at 1 survives leaving and entering again with nothing
    // selected.
    FEdit->SetAutoSelect(false);
    FEdit->SetSelStart(1);
    FOther->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    FEdit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(FEdit->SelLength(), 0);
}

// SetUp left the edit focused, so moving to FOther gives "exit" first and coming back gives
// "enter".
TEST_F(Edit, EnterAndExitEvents)
{
    FEdit->OnEnter = [&](QObject *) { FSeen << QStringLiteral("enter"); };
    FEdit->OnExit = [&](QObject *) { FSeen << QStringLiteral("exit"); };
    FOther->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    FEdit->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(FSeen, (QStringList{QStringLiteral("exit"), QStringLiteral("enter")}));
}

// Two typed characters give 2 changes. Setting the same "ab" gives none. "c" and Clear give one
// each, for 4.
TEST_F(Edit, ChangeOnlyWhenTheTextChanges)
{
    int changes = 0;
    FEdit->OnChange = [&](QObject *Sender) {
        EXPECT_EQ(Sender, FEdit);
        ++changes;
    };
    Start(QString(), 0);
    changes = 0;
    QTest::keyClicks(W(), QStringLiteral("ab"));
    EXPECT_EQ(changes, 2);
    FEdit->SetText(QStringLiteral("ab"));
    EXPECT_EQ(changes, 2);
    FEdit->SetText(QStringLiteral("c"));
    EXPECT_EQ(changes, 3);
    FEdit->Clear();
    EXPECT_EQ(changes, 4);
}

// A limit of 3 drops the "d". A limit of 0 removes the limit, so typing goes on.
TEST_F(Edit, MaxLengthLimitsTyping)
{
    Start(QString(), 0);
    FEdit->SetMaxLength(3);
    QTest::keyClicks(W(), QStringLiteral("abcd"));
    EXPECT_EQ(FEdit->Text(), QStringLiteral("abc"));
    FEdit->SetMaxLength(0);
    QTest::keyClicks(W(), QStringLiteral("de"));
    EXPECT_EQ(FEdit->Text(), QStringLiteral("abcde"));
}

// The single-line field keeps a text only up to its limit, and cuts it between whole characters.
TEST_F(Edit, ATextSetOrKeptPastTheLimitIsCutBetweenWholeCharacters)
{
    // "abcd😀" is six code units and the emoji does not fit whole into 5, so only "abcd" is kept.
    FEdit->SetMaxLength(5);
    FEdit->SetText(u"abcd\U0001F600"_s);
    EXPECT_EQ(FEdit->Text(), "abcd");
    FEdit->SetMaxLength(0);
    FEdit->SetText(u"abcd\U0001F600x"_s);
    // Lowering the limit cuts a text already held, by the same rule.
    FEdit->SetMaxLength(5);
    EXPECT_EQ(FEdit->Text(), "abcd");
    FEdit->SetSelStart(4);
    // With the caret at 4 and nothing selected, the emoji would be inserted after "abcd" and is
    // cut.
    FEdit->SetSelTextW(u"\U0001F600"_s);
    EXPECT_EQ(FEdit->Text(), "abcd") << "set in place of the selection";
}

// SetTextLimit limits typing without changing the MaxLength property.
TEST_F(Edit, SetTextLimitLimitsTypingButKeepsMaxLength)
{
    Start(QString(), 0);
    FEdit->SetTextLimit(2);
    QTest::keyClicks(W(), QStringLiteral("abc"));
    EXPECT_EQ(FEdit->Text(), QStringLiteral("ab"));
    EXPECT_EQ(FEdit->MaxLength(), 0);
}

// For each case, OnChange must fire once for SetText and once per typed character, and the last
// change must already show the converted case.
TEST_F(Edit, CharCaseKeepsTypedAndSetTextInItsCase)
{
    struct Case {
        TEditCharCase CharCase;
        QString Set, Typed, Expected;
    } Cases[] = {
        {ecUpperCase, "Mix", "eD", "MIXED"},
        {ecLowerCase, "MiX", "Ed", "mixed"},
        {ecNormal, "Mi", "xEd", "MixEd"},
    };
    for (const Case &C : Cases) {
        // Each row first returns to ecNormal, then sets its own case.
        FEdit->SetCharCase(ecNormal);
        FEdit->SetCharCase(C.CharCase);
        QStringList Changes;
        FEdit->OnChange = [&](QObject *) { Changes.append(FEdit->Text()); };
        FEdit->SetText(C.Set);
        FEdit->SetSelStart(C.Set.size());
        QTest::keyClicks(W(), C.Typed);
        EXPECT_EQ(FEdit->Text(), C.Expected) << C.CharCase;
        EXPECT_EQ(FEdit->SelStart(), C.Expected.size()) << C.CharCase;
        // Every change is told once, in the text's final case.
        EXPECT_EQ(Changes.size(), 1 + C.Typed.size()) << C.CharCase;
        EXPECT_EQ(Changes.back(), C.Expected) << C.CharCase;
        FEdit->OnChange = nullptr;
    }
    FEdit->SetCharCase(ecNormal);
    FEdit->SetText(QStringLiteral("Ab"));
    // Switching the case converts the text already there, so "Ab" becomes "AB".
    FEdit->SetCharCase(ecUpperCase);
    EXPECT_EQ(FEdit->Text(), QStringLiteral("AB"));
}

// The case changes character by character, as the system's field does: the text keeps its length, so it stays
// within the limit and the caret stays after what was typed ("ß" has no one-letter capital and stays).
TEST_F(Edit, CharCaseKeepsTheLengthTheLimitAndTheCaret)
{
    // The limits are tight: a capital that grew longer, as "ß" or the ligature would, could not
    // fit beside what follows.
    const struct {
        TEditCharCase CharCase;
        Integer MaxLength;
        QStringList Typed;
        QString Expected;
    } Cases[] = {
        {ecUpperCase, 3, {"a", "\u00DF", "b"}, "A\u00DFB"},
        {ecUpperCase, 2, {"\uFB01", "x"}, "\uFB01X"}, // the ligature "fi"
        {ecUpperCase, 3, {"\U0001F600", "a"}, "\U0001F600A"},
    };
    for (const auto &C : Cases) {
        FEdit->SetCharCase(C.CharCase);
        FEdit->SetMaxLength(C.MaxLength);
        FEdit->SetText(QString());
        for (const QString &Typed : C.Typed) {
            // A press with Qt::Key_unknown carries just the text, as typed input.
            QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Typed);
            QApplication::sendEvent(W(), &Press);
        }
        EXPECT_EQ(FEdit->Text(), C.Expected) << C.CharCase;
        EXPECT_EQ(FEdit->SelStart(), C.Expected.size()) << C.CharCase;
    }
}

// The displayed text changes with the mask while the real text stays "abc".
TEST_F(Edit, PasswordCharMasksTheLiveText)
{
    auto *line = static_cast<QLineEdit *>(W());
    Start(QStringLiteral("abc"), 3);
    // Modified is set first, so the check at 685 shows that changing the mask does not rewrite the
    // text.
    FEdit->SetModified(true);
    FEdit->SetPasswordChar(u'*');
    EXPECT_EQ(line->displayText(), QStringLiteral("***"));
    FEdit->SetPasswordChar(u'#');
    EXPECT_EQ(line->displayText(), QStringLiteral("###"));
    EXPECT_TRUE(FEdit->Modified()) << "the text is not set again";
    FEdit->SetPasswordChar(QChar());
    EXPECT_EQ(line->displayText(), QStringLiteral("abc"));
}

// The selection is "bcde". The buffer size includes the terminating null: 3 gives "bc" plus a null
// and returns 2. Size 8 gives all 4 plus a null. Size 0 or a null buffer returns 0.
TEST_F(Edit, SelectedTextIntoABuffer)
{
    Start(QStringLiteral("abcdef"), 1);
    FEdit->SetSelLength(4);
    QChar buffer[8];
    // The '?' fill shows exactly which slots the call wrote.
    std::fill(std::begin(buffer), std::end(buffer), QChar(u'?'));
    EXPECT_EQ(FEdit->GetSelTextBuf(buffer, 3), 2);
    EXPECT_EQ(QString(buffer, 3), QString(QStringLiteral("bc")) + QChar());
    EXPECT_EQ(FEdit->GetSelTextBuf(buffer, 8), 4);
    EXPECT_EQ(QString(buffer, 5), QString(QStringLiteral("bcde")) + QChar());
    EXPECT_EQ(FEdit->GetSelTextBuf(buffer, 0), 0);
    EXPECT_EQ(FEdit->GetSelTextBuf(nullptr, 8), 0);
}

// Out-of-range positions are clamped: caret 10 in "abc" becomes 3, and -4 becomes 0.
TEST_F(Edit, SelectionIsKeptWithinTheText)
{
    Start(QStringLiteral("abc"), 10);
    EXPECT_EQ(FEdit->SelStart(), 3);
    FEdit->SetSelStart(-4);
    EXPECT_EQ(FEdit->SelStart(), 0);
    // A length of 99 from 0 is cut to the 3 characters present, so the next insertion replaces the
    // whole text.
    FEdit->SetSelLength(99);
    EXPECT_EQ(FEdit->SelLength(), 3);
    FEdit->SetSelTextW(QStringLiteral("x"));
    EXPECT_EQ(FEdit->Text(), QStringLiteral("x"));
}

TEST_F(Edit, BorderAndRoundCorners)
{
    FEdit->SetColor(clWhite);
    const Integer w = FEdit->width(), h = FEdit->height();
    QImage image = Picture();
    // The middles of all four edges are black, and so is the pixel one step in from each corner,
    // where the rounded border turns.
    for (const QPoint &p : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1),
                            QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    // The window mask cuts the same corners that EditWindowRegion does.
    EXPECT_EQ(FEdit->mask(), EditWindowRegion(w, h, true));

    FEdit->SetBorderRound(false);
    image = Picture();
    // Without rounding, (1,1) lies inside the border and shows the white background.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255)) << "no corner pixels";
    EXPECT_EQ(FEdit->mask(), QRegion(0, 0, w, h));

    // After a resize, the mask is the new full rectangle.
    FEdit->resize(60, 30);
    EXPECT_EQ(FEdit->mask(), QRegion(0, 0, 60, 30)) << "the mask follows the size";

    // With no border, the top edge is background and the inner field covers the whole control.
    FEdit->SetBorderStyle(bsNone);
    image = Picture();
    EXPECT_EQ(image.pixel(30, 0), qRgb(255, 255, 255));
    EXPECT_EQ(W()->geometry(), QRect(0, 0, 60, 30)) << "the field fills the control";
}

TEST_F(Edit, AutomaticHeightFollowsTheFont)
{
    TFont font;
    font.SetHeight(-20);
    FEdit->SetFont(font);
    // The automatic height follows the font: its tmHeight plus 6, or plus 8 with Ctl3D.
    EXPECT_EQ(FEdit->height(), font.Metrics().tmHeight + 6);
    FEdit->SetCtl3D(true);
    EXPECT_EQ(FEdit->height(), font.Metrics().tmHeight + 8);
    // With AutoSize off, a font change keeps the height set by hand.
    FEdit->SetAutoSize(false);
    FEdit->resize(FEdit->width(), 50);
    FEdit->SetFont(TFont());
    EXPECT_EQ(FEdit->height(), 50);
}

// The caption and icon show only while the edit is empty, unfocused and has an EmptyFont.
TEST_F(Edit, EmptyStateShowsWhileEmptyAndUnfocused)
{
    FEdit->SetColor(clWhite);
    FEdit->resize(120, 30);
    TFont red;
    red.SetColor(RGB(255, 0, 0));
    FEdit->SetEmptyFont(&red);
    FEdit->SetEmptyCaption(QStringLiteral("Search"));
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(qRgb(0, 200, 0));
    ICONINFO info;
    info.hbmColor = green;
    info.hbmMask = QImage(8, 8, QImage::Format_Mono);
    info.hbmMask.fill(0);
    // The 8 by 8 icon is drawn near the left edge and centred in the 30-pixel height, so its top
    // is at row 11 and row 14 is inside it.
    FEdit->SetEmptyIcon(CreateIconIndirect(&info), 8, 8);

    // The thresholds accept any strongly red pixel, so antialiased text still counts.
    const auto redInCaption = [](const QImage &image, int fromX, int toX) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                if (const QColor c = image.pixelColor(x, y); c.red() > 150 && c.green() < 110 && c.blue() < 110)
                    return true;
        return false;
    };
    FOther->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QImage image = Picture();
    EXPECT_EQ(image.pixel(5, (30 - 8) / 2 + 3), qRgb(0, 200, 0)) << "the picture";
    // The caption is drawn from x = 12, right of the icon, and never over it.
    EXPECT_TRUE(redInCaption(image, 12, 120)) << "the caption behind the picture";
    EXPECT_FALSE(redInCaption(image, 0, 12));

    FEdit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    image = Picture();
    EXPECT_FALSE(redInCaption(image, 0, 120)) << "focused";
    // Once the edit is focused, neither the caption nor the icon is drawn.
    EXPECT_NE(image.pixel(5, (30 - 8) / 2 + 3), qRgb(0, 200, 0));

    FOther->setFocus(Qt::OtherFocusReason);
    FEdit->SetText(QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(redInCaption(Picture(), 0, 120)) << "with text";

    FEdit->SetText(QString());
    FEdit->SetEmptyFont(nullptr);
    // The caption is kept but has no font, so nothing is drawn.
    EXPECT_FALSE(redInCaption(Picture(), 0, 120)) << "no caption without its font";
}

// CreateIconIndirect makes one icon and CopyIcon a second one, which is handed to the edit. When
// the edit goes, only that copy is destroyed.
TEST_F(Edit, EmptyIconIsOwned)
{
    const Integer before = LiveIconCount();
    {
        TCustomZorEdit edit;
        edit.SetEmptyIcon(CopyIcon(CreateIconIndirect([] {
                              // The ICONINFO is static, so the pointer the lambda returns stays
                              // valid after it returns.
                              static ICONINFO info;
                              info.hbmColor = QImage(4, 4, QImage::Format_ARGB32);
                              info.hbmColor.fill(Qt::red);
                              info.hbmMask = QImage(4, 4, QImage::Format_Mono);
                              return &info;
                          }())),
                          4, 4);
        EXPECT_EQ(LiveIconCount(), before + 2);
    }
    EXPECT_EQ(LiveIconCount(), before + 1) << "the control destroyed its own icon";
}

TEST_F(Edit, MouseEventsInControlCoordinates)
{
    // The press at (10,5) on the inner widget is reported as (11,6), in the control's coordinates.
    // Button 0 is the left button.
    FEdit->OnMouseDown = [&](QWidget *, TMouseButton Button, TShiftState, Integer X, Integer Y) {
        FSeen << QStringLiteral("down %1 %2,%3").arg(Button).arg(X).arg(Y);
    };
    FEdit->OnMouseUp = [&](QWidget *, TMouseButton, TShiftState, Integer X, Integer Y) {
        FSeen << QStringLiteral("up %1,%2").arg(X).arg(Y);
    };
    FEdit->OnClick = [&](QObject *) { FSeen << QStringLiteral("click"); };
    FEdit->OnCaptureChanged = [&](QObject *) { FSeen << QStringLiteral("capture"); };
    QTest::mousePress(W(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseRelease(W(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    // The click comes after the release, and the capture change comes last.
    EXPECT_EQ(FSeen, (QStringList{QStringLiteral("down 0 11,6"), QStringLiteral("up 11,6"), QStringLiteral("click"),
                                  QStringLiteral("capture")}));
}

TEST_F(Edit, MouseEnterAndLeave)
{
    FEdit->OnMouseEnter = [&](QObject *) { FSeen << QStringLiteral("enter"); };
    FEdit->OnMouseLeave = [&](QObject *) { FSeen << QStringLiteral("leave"); };
    // Wherever an earlier test left the pointer, it starts off the control.
    QCursor::setPos(FForm.mapToGlobal(QPoint(200, 150)));
    QTest::mouseMove(FForm.windowHandle(), QPoint(200, 150));
    QCoreApplication::processEvents();
    FSeen.clear();
    // The pointer goes from off the control to on it, then inside the field, then off again. That
    // must give exactly one enter and one leave.
    for (const QPoint &p : {QPoint(200, 150), QPoint(20, 15), QPoint(12, 12), QPoint(200, 150)}) {
        // (12, 12) is over the field inside the control: still in the control.
        QTest::mouseMove(FForm.windowHandle(), p);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(FSeen, (QStringList{QStringLiteral("enter"), QStringLiteral("leave")}));
}

// SendMessage calls OnMyCommand at once, while PostMessage needs the event loop to run.
TEST_F(Edit, PrivateCommandMessage)
{
    QObject *sender = nullptr;
    WPARAM w = 0;
    LPARAM l = 0;
    FEdit->OnMyCommand = [&](QObject *Sender, WPARAM iWParam, LPARAM iLParam) {
        sender = Sender;
        w = iWParam;
        l = iLParam;
    };
    SendMessage(FEdit, EditCommandMessage, 7, -2);
    EXPECT_EQ(sender, FEdit);
    EXPECT_EQ(w, WPARAM(7));
    EXPECT_EQ(l, LPARAM(-2));
    PostMessage(FEdit, EditCommandMessage, 9, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(w, WPARAM(9));
}

// The edit is deleted while it holds the focus. OnExit must not run from its destructor.
TEST_F(Edit, DestroyedWhileFocusedCallsNothing)
{
    bool exited = false;
    auto *edit = new TCustomZorEdit(&FForm);
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    edit->OnExit = [&](QObject *) { exited = true; };
    delete edit;
    EXPECT_FALSE(exited);
}

// The limit counts code units, as the system's field does, and what comes in is cut before a character that would
// not fit whole, whichever way it comes: typed, pasted, dropped or committed by an input method.
template <class T>
void ExpectTheLimitKeepsCharactersWhole()
{
    // The same steps run against both the edit and the memo.
    KeyRecordingForm form;
    auto *e = new T(&form);
    e->resize(120, 60);
    ASSERT_TRUE(form.ShowActive());
    e->EditWidget()->setFocus();
    QWidget *const w = e->EditWidget();
    // Drops go to where the text is shown; one past its end puts them there.
    auto *const area = qobject_cast<QAbstractScrollArea *>(w);
    QWidget *const shown = area ? area->viewport() : w;
    using TBring = std::function<void(const QString &)>;
    const TBring type = [w](const QString &Text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Text);
        QApplication::sendEvent(w, &press);
    };
    const TBring paste = [w](const QString &Text) {
        QApplication::clipboard()->setText(Text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    };
    const TBring drop = [shown](const QString &Text) {
        QMimeData data;
        data.setText(Text);
        // The drop lands near the bottom-right corner, which places it past the end of the text.
        QDropEvent dropped(QPointF(shown->width() - 2, shown->height() - 2), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(shown, &dropped);
    };
    const TBring commit = [w](const QString &Text) {
        QInputMethodEvent committed;
        committed.setCommitString(Text);
        QApplication::sendEvent(w, &committed);
    };
    const struct {
        const char *way;
        TBring bring;
        QString text;
        Integer caret;
        QString brought, expected;
    } cases[] = {
        {"typed", type, "abcd", 4, u"\U0001F600"_s, "abcd"},
        {"pasted", paste, "abcd", 4, u"e\U0001F600"_s, "abcde"},
        {"pasted", paste, "abcd", 4, u"\U0001F600e"_s, "abcd"},
        {"dropped", drop, "abcd", 4, u"\U0001F600"_s, "abcd"},
        {"committed", commit, "abcd", 4, u"x\U0001F600"_s, "abcdx"},
        {"committed", commit, "abcd", 4, u"e\u0301"_s, "abcd"}, // a letter and its mark
        {"committed", commit, "abcde", 0, "XYZ", "abcde"},
    };
    // Each row starts again: the limit is set before the text, and the caret is placed.
    for (const auto &c : cases) {
        // Names the way and the text in any failure message.
        SCOPED_TRACE(testing::Message() << c.way << " " << c.brought.toStdString());
        e->SetMaxLength(5);
        e->SetText(c.text);
        e->SetSelStart(c.caret);
        c.bring(c.brought);
        EXPECT_EQ(e->Text(), c.expected);
    }
}

// The edit's editing widget is used directly as the drop target.
TEST(EditLimit, WhatComesInKeepsItsCharactersWholeInAnEdit) { ExpectTheLimitKeepsCharactersWhole<TCustomZorEdit>(); }
// The memo's editing widget is a scroll area, so drops reach it through the viewport.
TEST(EditLimit, WhatComesInKeepsItsCharactersWholeInAMemo) { ExpectTheLimitKeepsCharactersWhole<TZorMemo>(); }

// The one-line field and the memo share their input handling; both are driven through their editing widget.
template <class T>
void ExpectEditHandlersMayFree()
{
    TInputForm in;
    // Makes the form active so the focus changes in the cases take effect.
    QApplication::setActiveWindow(&in.Form);
    using B = TCustomZorEdit;
    // The focus is set before each key, so the key reaches the editing widget.
    const auto key = [](B *e, Qt::Key K) {
        e->EditWidget()->setFocus();
        QTest::keyClick(e->EditWidget(), K);
    };
    // The key handlers free the control inside its own key event.
    const auto freeKey = [](QObject *s, Word &, TShiftState) { delete s; };
    // Frees the control and delivers the deferred deletes itself, as QTest::qWait does: the editing widget, which is
    // still inside its own event, must stay until it has left it.
    const auto freeAndDeliver = [](QObject *s) {
        delete s;
        // Runs the deferred deletes inside the handler, which tests that nothing queued for later
        // still refers to the freed control.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Each case gives a name, the step that installs a handler freeing the control, and the action
    // that fires that handler.
    const TFreeCase<B> cases[] = {
        {"mouse down", [](B &e) { e.OnMouseDown = FreeMouseSender; }, [&](B *) { in.Click(); }},
        {"right press", [](B &e) { e.OnMouseDown = FreeMouseSender; }, [&](B *) { in.Click(Qt::RightButton); }},
        {"mouse up", [](B &e) { e.OnMouseUp = FreeMouseSender; }, [&](B *) { in.Click(); }},
        {"click", [](B &e) { e.OnClick = FreeSender; }, [&](B *) { in.Click(); }},
        {"capture ends", [](B &e) { e.OnCaptureChanged = FreeSender; }, [&](B *) { in.Click(); }},
        {"double click", [](B &e) { e.OnDblClick = FreeSender; }, [&](B *) { in.DoubleClick(); }},
        {"mouse move", [](B &e) { e.OnMouseMove = [](QWidget *w, TShiftState, Integer, Integer) { delete w; }; },
         [&](B *) { in.Drag(); }},
        {"enter", [](B &e) { e.OnMouseEnter = FreeSender; }, [&](B *) { in.To(in.Inside); }},
        {"leave", [](B &e) { e.OnMouseLeave = FreeSender; }, [&](B *) { in.Leave(); }},
        {"key down", [&](B &e) { e.OnKeyDown = freeKey; }, [&](B *e) { key(e, Qt::Key_Left); }},
        {"key up", [&](B &e) { e.OnKeyUp = freeKey; }, [&](B *e) { key(e, Qt::Key_Left); }},
        {"key press", [](B &e) { e.OnKeyPress = [](QObject *s, QChar &) { delete s; }; },
         [&](B *e) { key(e, Qt::Key_A); }},
        {"change", [](B &e) { e.OnChange = FreeSender; }, [&](B *e) { key(e, Qt::Key_A); }},
        {"focus in", [](B &e) { e.OnEnter = FreeSender; }, [](B *e) { e->EditWidget()->setFocus(); }},
        {"change, deleting at once", [&](B &e) { e.OnChange = freeAndDeliver; }, [&](B *e) { key(e, Qt::Key_A); }},
        {"focus in, deleting at once", [&](B &e) { e.OnEnter = freeAndDeliver; },
         [](B *e) { e->EditWidget()->setFocus(); }},
        {"key down, deleting at once",
         [&](B &e) { e.OnKeyDown = [&](QObject *s, Word &, TShiftState) { freeAndDeliver(s); }; },
         [&](B *e) { key(e, Qt::Key_Left); }},
        {"key press, deleting at once", [&](B &e) { e.OnKeyPress = [&](QObject *s, QChar &) { freeAndDeliver(s); }; },
         [&](B *e) { key(e, Qt::Key_A); }},
        {"focus out", [](B &e) { e.OnExit = FreeSender; },
         [&](B *e) {
             // The focus enters the edit first and then moves to the form, so OnExit fires.
             e->EditWidget()->setFocus();
             in.Form.setFocus();
         }},
        {"command", [](B &e) { e.OnMyCommand = [](QObject *s, WPARAM, LPARAM) { delete s; }; },
         [](B *e) {
             // The message is posted, so the handler frees the control from inside the event loop.
             PostMessage(e, EditCommandMessage, 1, 2);
             QCoreApplication::processEvents();
         }},
    };
    // For each case, a new T is created and placed on the form. Afterwards, the pointer is moved
    // away.
    ExpectEachHandlerMayFree<B>(
        cases,
        [&] {
            auto *e = new T(&in.Form);
            // AutoSize is turned off before in.Place places the control.
            e->SetAutoSize(false);
            return in.Place(e);
        },
        [&] { in.To(in.Away); });
}

// The same freeing cases run against the single-line edit.
TEST(EditFreed, AHandlerMayFreeItsEdit) { ExpectEditHandlersMayFree<TCustomZorEdit>(); }
// The same freeing cases run against the memo.
TEST(EditFreed, AHandlerMayFreeItsMemo) { ExpectEditHandlersMayFree<TZorMemo>(); }

} // namespace
