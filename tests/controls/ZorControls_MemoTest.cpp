// The memo: its line list over the editing widget, the text writer, the caret as line and column,
// positions across line breaks, and Enter, Tab and the limit in a multi-line field.
#include "EditTestSupport.h"
#include "SysUtils.h"
#include "ZorControls_Memo.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Turns every "|" in a Latin-1 literal into CR LF, so "abc|def" becomes "abc\r\ndef". Other
// characters pass through unchanged, including any bare "\n" or "\r".
QString Crlf(const char *Text) { return QString::fromLatin1(Text).replace(QStringLiteral("|"), CRLF); }

// Each case loads a fresh memo, edits its line list and checks the text and count that result. A
// trailing break adds no line ("abc|" has one line, "abc||" two). Add puts a break before the new
// line when the text lacks one. Insert, Delete and SetStrings with an index past the end or below
// zero change nothing. SetStrings at index Count writes into the empty line after a trailing
// break.
TEST(MemoLines, EditsAtEveryEnd)
{
    // "|" stands for CR LF.
    const struct {
        // Text loaded before the edit, with "|" for CR LF.
        const char *before;
        std::function<void(TStrings &)> edit;
        // Whole text expected after the edit, also in "|" form.
        const char *after;
        // Line count expected after the edit. It is zero for empty text.
        Integer count;
    } cases[] = {
        {"", [](TStrings &) {}, "", 0},
        {"abc", [](TStrings &) {}, "abc", 1},
        {"abc|", [](TStrings &) {}, "abc|", 1},
        {"abc||", [](TStrings &) {}, "abc||", 2},
        {"", [](TStrings &L) { L.Add(QStringLiteral("x")); }, "x|", 1},
        {"abc", [](TStrings &L) { L.Add(QStringLiteral("x")); }, "abc|x", 2},
        {"abc|", [](TStrings &L) { L.Add(QStringLiteral("x")); }, "abc|x|", 2},
        {"abc|", [](TStrings &L) { L.Insert(2, QStringLiteral("x")); }, "abc|", 1},
        {"abc", [](TStrings &L) { L.Insert(5, QStringLiteral("x")); }, "abc", 1},
        {"abc", [](TStrings &L) { L.Insert(-1, QStringLiteral("x")); }, "abc", 1},
        {"abc|def", [](TStrings &L) { L.Insert(0, QStringLiteral("x")); }, "x|abc|def", 3},
        {"abc|def", [](TStrings &L) { L.Insert(1, QStringLiteral("x")); }, "abc|x|def", 3},
        {"abc|def", [](TStrings &L) { L.Delete(0); }, "def", 1},
        {"abc|def", [](TStrings &L) { L.Delete(1); }, "abc|", 1},
        {"abc|def|", [](TStrings &L) { L.Delete(1); }, "abc|", 1},
        {"abc|def", [](TStrings &L) { L.Delete(2); }, "abc|def", 2},
        {"abc|def", [](TStrings &L) { L.Delete(-1); }, "abc|def", 2},
        {"abc|def", [](TStrings &L) { L.SetStrings(1, QStringLiteral("xy")); }, "abc|xy", 2},
        {"abc|", [](TStrings &L) { L.SetStrings(1, QStringLiteral("xy")); }, "abc|xy", 2},
        {"abc|", [](TStrings &L) { L.SetStrings(2, QStringLiteral("xy")); }, "abc|", 1},
        {"abc|def", [](TStrings &L) { L.Clear(); }, "", 0},
        {"a\nb\rc", [](TStrings &) {}, "a|b|c", 3}, // the widget breaks lines at LF and CR alike
    };
    // A new memo for every case, so no text or change state carries from one case into the next.
    for (const auto &c : cases) {
        TZorMemo memo;
        // In the last case Crlf leaves the bare LF and CR alone, so the memo receives them raw.
        memo.SetText(Crlf(c.before));
        c.edit(*memo.Lines());
        // The streamed before and after strings name the failing case in the test output.
        EXPECT_EQ(memo.Text(), Crlf(c.after)) << c.before << " -> " << c.after;
        EXPECT_EQ(memo.Lines()->Count(), c.count) << c.before << " -> " << c.after;
    }
}

// Strings(i) returns the whole line, and any index that has no line yields an empty string rather
// than an error.
TEST(MemoLines, ReadsWholeLines)
{
    TZorMemo memo;
    // Five thousand characters, far longer than the other lines, to show that reading a line
    // returns all of it.
    const QString longLine(5000, u'w');
    memo.SetText(QStringLiteral("abc") + CRLF + longLine + CRLF);
    EXPECT_EQ(memo.Lines()->Strings(0), QStringLiteral("abc"));
    EXPECT_EQ(memo.Lines()->Strings(1), longLine) << "a long line is not cut";
    // Index 2 follows the trailing CR LF and reads back empty.
    EXPECT_EQ(memo.Lines()->Strings(2), QString()) << "the empty last line";
    EXPECT_EQ(memo.Lines()->Strings(7), QString());
    EXPECT_EQ(memo.Lines()->Strings(-1), QString());
}

// The line list's text writer maps LF, CR and CR LF alike to CR LF. It fires OnChange only when
// the normalised text differs from what the memo already holds.
TEST(MemoLines, TextWriterNormalisesAndSkipsTheSameText)
{
    TZorMemo memo;
    int changes = 0;
    // Counts every change notice. Each SetText below is checked against this running total.
    memo.OnChange = [&](QObject *) { ++changes; };
    memo.Lines()->SetText(QStringLiteral("a\nb\rc\r\nd"));
    EXPECT_EQ(memo.Text(), Crlf("a|b|c|d"));
    EXPECT_EQ(memo.Lines()->Text(), Crlf("a|b|c|d"));
    EXPECT_EQ(changes, 1);
    // LF-only breaks normalise to the same CR LF text already held, so no second notice follows.
    memo.Lines()->SetText(QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(changes, 1) << "normalises to the same text";
    // Clearing is a real change: the count rises to 2 and no line is left.
    memo.Lines()->SetText(QString());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(memo.Lines()->Count(), 0);
}

// Text one character over MemoCapacity is refused as a whole, and the memo keeps its previous
// contents.
TEST(MemoLines, TooLongTextIsRefused)
{
    TZorMemo memo;
    memo.SetText(QStringLiteral("keep"));
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
    // type.
    EXPECT_THROW(
        {
            try {
                memo.Lines()->SetText(QString(MemoCapacity + 1, u'x'));
            } catch (const EInvalidOperation &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Text exceeds memo capacity"));
                throw;
            }
        },
        EInvalidOperation);
    EXPECT_EQ(memo.Text(), QStringLiteral("keep"));
}

// SetLines replaces the old text with a copy of the source's lines, each followed by CR LF. This
// is why the result ends in a break. Painting stays off while the copy runs and is back on
// afterwards.
TEST(MemoLines, AssignCopiesLinesInOneUpdate)
{
    TZorMemo source, target;
    source.SetText(Crlf("one|two|three"));
    target.SetText(QStringLiteral("old"));
    bool frozen = false;
    // Latches true once any change notice arrives while updates are disabled. A later notice with
    // updates on cannot reset it.
    target.OnChange = [&](QObject *) { frozen = frozen || !target.updatesEnabled(); };
    target.SetLines(*source.Lines());
    EXPECT_EQ(target.Text(), Crlf("one|two|three|"));
    EXPECT_TRUE(frozen) << "painting waits for the end";
    EXPECT_TRUE(target.updatesEnabled());

    // BeginUpdate and EndUpdate keep a depth count. Painting comes back only when the last
    // EndUpdate matches the first BeginUpdate.
    target.Lines()->BeginUpdate();
    target.Lines()->BeginUpdate();
    target.Lines()->EndUpdate();
    EXPECT_FALSE(target.updatesEnabled()) << "brackets nest";
    target.Lines()->EndUpdate();
    EXPECT_TRUE(target.updatesEnabled());
}

// OnDestroy fires during destruction while the line list can still be read. The block scope ends
// the memo's life before the check below.
TEST(MemoLines, OnDestroyComesFirst)
{
    bool called = false;
    {
        TZorMemo memo;
        memo.SetText(QStringLiteral("x"));
        memo.OnDestroy = [&](QObject *Sender) {
            called = true;
            // The sender handed to OnDestroy is the memo itself, reached through its
            // TCustomZorMemo base.
            EXPECT_EQ(static_cast<TCustomZorMemo *>(Sender)->Lines()->Count(), 1) << "the lines are still there";
        };
    }
    EXPECT_TRUE(called);
}

// A memo and a line edit as children of a form that records the keys reaching it. The line edit is
// the place focus can go to. FPressed collects the characters the memo's OnKeyPress sees.
class Memo : public testing::Test {
protected:
    QList<ushort> FPressed;
    // Declared before the two children, so the form already exists when their initialisers pass it
    // as parent. As parent, it deletes them.
    KeyRecordingForm FForm;
    TZorMemo *FMemo = new TZorMemo(&FForm);
    QLineEdit *FOther = new QLineEdit(&FForm);

    void SetUp() override
    {
        // Places the line edit at y 150, so it does not start at the same spot as the memo.
        FOther->move(10, 150);
        FMemo->OnKeyPress = [this](QObject *, QChar &Key) { FPressed.append(Key.unicode()); };
        // The test stops here if the form could not be shown active. Key clicks need an active
        // window.
        ASSERT_TRUE(FForm.ShowActive());
        FMemo->setFocus(Qt::OtherFocusReason);
        // Lets the focus change be delivered before any key is sent.
        QCoreApplication::processEvents();
    }

    // The inner editing widget inside the memo. Keys and pastes go to it directly, because it is
    // what handles them.
    QWidget *W() const { return FMemo->EditWidget(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(W(), Qt::Key(key), modifiers);
    }
};

// The mask covers the full 185 by 89 rectangle, since no rounded border cuts its corners.
TEST_F(Memo, StartsWithTheMemoDefaults)
{
    EXPECT_EQ(FMemo->width(), 185);
    EXPECT_EQ(FMemo->height(), 89);
    EXPECT_FALSE(FMemo->AutoSize());
    EXPECT_FALSE(FMemo->BorderRound());
    EXPECT_EQ(FMemo->mask(), QRegion(0, 0, 185, 89));
    EXPECT_TRUE(FMemo->WordWrap());
    EXPECT_TRUE(FMemo->WantReturns());
    EXPECT_FALSE(FMemo->WantTabs());
    EXPECT_EQ(FMemo->ScrollBars(), ssNone);
    EXPECT_EQ(FMemo->Alignment(), taLeftJustify);
}

TEST_F(Memo, CaretAsLineAndColumn)
{
    FMemo->SetText(Crlf("abcdef|ghijkl|mn"));
    FMemo->SetSelStart(8 + 3);
    EXPECT_EQ(FMemo->GetCaretPos(), (TPoint{3, 1}));
    FMemo->SetCaretPos({1, 2});
    EXPECT_EQ(FMemo->SelStart(), 17);
    FMemo->SetCaretPos({9, 2});
    EXPECT_EQ(FMemo->GetCaretPos(), (TPoint{2, 2})) << "kept within the line";
    FMemo->SetCaretPos({0, 5});
    EXPECT_EQ(FMemo->GetCaretPos(), (TPoint{2, 2})) << "no such line";
}

// Positions count each CR LF as two. From 2, nine characters cover "c", a break, "def", a break
// and "g" (1+2+3+2+1). Position 4 lies between CR and LF and is moved back to 3.
TEST_F(Memo, PositionsCountLineBreaksAsTwoCharacters)
{
    FMemo->SetText(Crlf("abc|def|ghi"));
    FMemo->SetSelStart(2);
    FMemo->SetSelLength(9);
    EXPECT_EQ(FMemo->Text().mid(FMemo->SelStart(), FMemo->SelLength()), Crlf("c|def|g"));
    FMemo->SetSelStart(4); // between CR and LF: the end of the line
    EXPECT_EQ(FMemo->SelStart(), 3);

    FMemo->SetSelStart(3);
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(FMemo->SelStart(), 5) << "to the next line's first word";
    // Ctrl+Delete at 5 removes the word "def" and leaves both breaks, giving "abc\r\n\r\nghi".
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FMemo->Text(), Crlf("abc||ghi"));
    FMemo->SetSelStart(3);
    // At 3 a single Ctrl+Delete takes both consecutive breaks, joining "abc" and "ghi".
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(FMemo->Text(), QStringLiteral("abcghi")) << "the run of line breaks goes at once";
}

// With returns wanted, Enter inserts CR LF at the caret and the form sees nothing. With returns
// not wanted, Enter and Ctrl+Enter leave the text alone and both reach the form. Escape reaches it
// as well, so the form's count reaches 3.
TEST_F(Memo, EnterMakesALineUnlessReturnsAreNotWanted)
{
    FMemo->SetText(QStringLiteral("ab"));
    FMemo->SetSelStart(1);
    Key(Qt::Key_Return);
    EXPECT_EQ(FMemo->Text(), Crlf("a|b"));
    EXPECT_TRUE(FForm.KeysReached.isEmpty());

    FMemo->SetWantReturns(false);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FMemo->Text(), Crlf("a|b"));
    EXPECT_EQ(FForm.KeysReached, (QList<int>{Qt::Key_Return, Qt::Key_Return})) << "to the dialog";
    Key(Qt::Key_Escape);
    EXPECT_EQ(FForm.KeysReached.size(), 3);
}

// Without WantTabs, Tab types nothing and moves focus to the line edit. With it, focus must first
// be given back and delivered. Tab then types a tab character and focus stays in the memo.
TEST_F(Memo, TabTypesOnlyWhenWanted)
{
    FMemo->SetText(QString());
    Key(Qt::Key_Tab);
    EXPECT_EQ(FMemo->Text(), QString());
    EXPECT_TRUE(FOther->hasFocus()) << "Tab moves on";

    FMemo->SetWantTabs(true);
    FMemo->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    Key(Qt::Key_Tab);
    EXPECT_EQ(FMemo->Text(), QStringLiteral("\t"));
    EXPECT_TRUE(FMemo->hasFocus());
}

// MaxLength counts CR LF as two. "ab" is 2, Enter makes 4 and "c" makes 5, so "d" and "e" are
// refused.
TEST_F(Memo, MaxLengthCountsLineBreaksAsTwo)
{
    FMemo->SetMaxLength(5);
    FMemo->SetText(QString());
    QTest::keyClicks(W(), QStringLiteral("ab"));
    Key(Qt::Key_Return);
    QTest::keyClicks(W(), QStringLiteral("cde"));
    EXPECT_EQ(FMemo->Text(), Crlf("ab|c"));

    FMemo->SetText(QStringLiteral("a"));
    FMemo->SetSelStart(1);
    // One character of room is left after "a", so the paste fits "b" (1), a break (2) and "c" (1),
    // which fills 5.
    QApplication::clipboard()->setText(QStringLiteral("b\ncdef"));
    // The code treats the edit widget as a QPlainTextEdit and calls its own paste.
    static_cast<QPlainTextEdit *>(W())->paste();
    EXPECT_EQ(FMemo->Text(), Crlf("ab|c")) << "a paste is cut to the room left";
    FMemo->SetText(QStringLiteral("abc"));
    FMemo->SetSelStart(3);
    // After "abc" two places are left: "d" takes one. The break needs two, so it is dropped whole
    // and "e" with it.
    QApplication::clipboard()->setText(QStringLiteral("d\ne"));
    static_cast<QPlainTextEdit *>(W())->paste();
    EXPECT_EQ(FMemo->Text(), QStringLiteral("abcd")) << "never half a line break";
}

// Focus leaves for the line edit and comes back with each change delivered, and the caret
// selection of length 0 is kept.
TEST_F(Memo, EnteringKeepsTheSelection)
{
    // AutoSelect is for single-line fields only.
    FMemo->SetText(QStringLiteral("abc"));
    FMemo->SetSelStart(1);
    FOther->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    FMemo->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(FMemo->SelLength(), 0);
}

} // namespace
