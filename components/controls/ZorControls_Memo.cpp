/*
 * Builds the memo on a QPlainTextEdit, whose document stores one character per line break, while
 * every position and length the edit exposes counts a break as the two characters CR LF.
 * TMemoEditor converts between the two position schemes and refuses or trims incoming text that
 * would pass Limit. TMemoEditWindow adapts that editor to the TEditWindow interface that
 * TCustomZorEdit calls. TCustomZorMemo turns its alignment, scroll bar, wrap and Tab settings into
 * widget settings. TZorMemoStrings reads and edits single lines as document blocks.
 */
#include "ZorControls_Memo.h"

#include "SysUtils.h"
#include "zorUni_Lib_Strings.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// CR LF, a lone CR and a lone LF all become CR LF.
QString NormalizeLineBreaks(const QString &S)
{
    TStringArrayW Lines;
    TextToLinesW(Lines, S, true);
    return Lines.join(CRLF);
}

// The multi-line editing widget; it keeps what comes in (typed, pasted, dropped, committed by an input method)
// within the limit, cut only between whole characters.
class TMemoEditor final : public TKeptEditor<QPlainTextEdit> {
public:
    // Zero or below means no limit: Room then reports the largest Integer.
    Integer Limit = 0;

    // The text's length with CR LF breaks.
    Integer TextLength() const { return Integer(document()->characterCount() - 1 + document()->blockCount() - 1); }

    // Position in the text with CR LF breaks of a position in the document, and back; a position
    // between CR and LF is the end of its line.
    Integer TextPos(Integer DocPos) const { return DocPos + document()->findBlock(DocPos).blockNumber(); }

    // Reverses TextPos by finding the block whose CR LF start is not past Pos, then clamping the
    // offset to the block's last position. Example with lines "ab" and "cd": text position 3
    // (between CR and LF) gives 2, the end of "ab"; position 4 gives 3, the start of "cd".
    Integer DocPos(Integer Pos) const
    {
        Pos = std::max(Pos, 0);
        QTextBlock Block = document()->findBlock(std::min(Pos, Integer(document()->characterCount() - 1)));
        while (Block.isValid() && Block.position() + Block.blockNumber() > Pos)
            Block = Block.previous();
        if (!Block.isValid())
            return 0;
        return Block.position() + std::min(Pos - (Block.position() + Block.blockNumber()), Block.length() - 1);
    }

    // How many characters may still come in place of the selection.
    Integer Room() const
    {
        if (Limit <= 0)
            return std::numeric_limits<Integer>::max();
        const QTextCursor Cursor = textCursor();
        // The selection is measured in CR LF positions, so a selected break frees two characters.
        // Example: Limit 10, length 8, 2 selected gives Room 4.
        const Integer Selected = TextPos(Cursor.selectionEnd()) - TextPos(Cursor.selectionStart());
        return Limit - (TextLength() - Selected);
    }

protected:
    // The viewport's events run here, inside the widget too.
    bool viewportEvent(QEvent *Event) override
    {
        Keep.Enter();
        const bool Taken = QPlainTextEdit::viewportEvent(Event);
        Keep.Leave();
        return Taken;
    }

    void keyPressEvent(QKeyEvent *Event) override
    {
        const bool Break = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
        const QString Typed = Event->text();
        const bool Types = IsTypedText(Typed) || (Typed == u"\t" && !tabChangesFocus());
        // Enter needs two characters for CR LF. Tab counts only when it does not move focus. Keys
        // that type nothing need 0 and always pass.
        const Integer Needed = Break ? 2 : Types ? Integer(Typed.size()) : 0;
        // A key that would pass the limit is accepted and dropped. In read-only mode the base
        // handler sees it.
        if (Needed > 0 && Needed > Room() && !isReadOnly()) {
            Event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(Event);
    }

    // Pastes, drops and the selection's middle click.
    void insertFromMimeData(const QMimeData *Source) override
    {
        // Without a limit or without text, the widget's own insertion runs.
        if (Limit <= 0 || !Source->hasText()) {
            QPlainTextEdit::insertFromMimeData(Source);
            return;
        }
        // Breaks become CR LF before fitting, so each one counts two against Room, as in
        // TextLength.
        const QString Text = NormalizeLineBreaks(Source->text());
        insertPlainText(Text.left(FittingLength(Text, Room())));
    }

    // An input method's text replaces the selection and the range it names.
    void inputMethodEvent(QInputMethodEvent *Event) override
    {
        // Committed text is normalized the same way as pasted text before it is fitted to Room.
        HandleFittingCommit(Event, NormalizeLineBreaks(Event->commitString()), Room(),
                            [this](QInputMethodEvent *E) { QPlainTextEdit::inputMethodEvent(E); });
    }
};

class TMemoEditWindow final : public TEditWindow {
public:
    TMemoEditWindow() : FEdit(new TMemoEditor)
    {
        FEdit->setFrameShape(QFrame::NoFrame);
        // Forwards every document change to OnTextChanged when it is set; FTextWatch keeps the
        // connection.
        FTextWatch = QObject::connect(FEdit, &QPlainTextEdit::textChanged, FEdit, [this] {
            if (OnTextChanged)
                OnTextChanged();
        });
    }

    QWidget *Widget() const override { return FEdit; }
    QWidget *MouseWidget() const override { return FEdit->viewport(); }
    TEditorKeep &Keep() const override { return FEdit->Keep; }
    bool MultiLine() const override { return true; }

    QString Text() const override
    {
        QString S;
        // Blocks are joined with CR LF and nothing follows the last one, so lines "a" and "" give
        // "a\r\n".
        for (QTextBlock Block = FEdit->document()->begin(); Block.isValid(); Block = Block.next()) {
            if (Block != FEdit->document()->begin())
                S += CRLF;
            S += Block.text();
        }
        return S;
    }

    bool SetText(const QString &Value) override
    {
        // Longer text is refused with false and the old text stays.
        if (Value.size() > MemoCapacity)
            return false;
        FEdit->setPlainText(Value);
        return true;
    }

    void GetSel(Integer &Start, Integer &End) const override
    {
        const QTextCursor Cursor = FEdit->textCursor();
        // Both ends become CR LF positions; a caret at the start of the second line after "ab"
        // reports 4.
        Start = FEdit->TextPos(Cursor.selectionStart());
        End = FEdit->TextPos(Cursor.selectionEnd());
    }

    void SetSel(Integer Start, Integer End) override
    {
        QTextCursor Cursor = FEdit->textCursor();
        // The anchor goes to Start and the caret to End, so End below Start gives a backward
        // selection.
        Cursor.setPosition(FEdit->DocPos(Start));
        Cursor.setPosition(FEdit->DocPos(End), QTextCursor::KeepAnchor);
        FEdit->setTextCursor(Cursor);
    }

    void ReplaceSel(const QString &Value) override
    {
        QTextCursor Cursor = FEdit->textCursor();
        // Text goes in through the cursor, past TMemoEditor's input overrides, so neither
        // normalization nor Limit applies to it.
        Cursor.insertText(Value);
        FEdit->setTextCursor(Cursor);
    }

    bool Modified() const override { return FEdit->document()->isModified(); }
    void SetModified(bool Value) override { FEdit->document()->setModified(Value); }
    bool CanUndo() const override { return FEdit->document()->isUndoAvailable(); }
    void SetReadOnly(bool Value) override { FEdit->setReadOnly(Value); }
    // Only stored; text already present is not trimmed.
    void SetTextLimit(Integer Limit) override { FEdit->Limit = Limit; }

private:
    TMemoEditor *FEdit;
};

} // namespace

TCustomZorMemo::TCustomZorMemo(QWidget *AOwner)
    : TCustomZorEdit(AOwner, std::make_unique<TMemoEditWindow>()),
      FEditor(static_cast<QPlainTextEdit *>(Window().Widget())), FLines(std::make_unique<TZorMemoStrings>(this))
{
    SetAutoSize(false);
    SetBorderRound(false);
    resize(185, 89);
    // The widget gets the field defaults: Tab moves focus unless FWantTabs is set, and wrapping
    // follows the widget width.
    FEditor->setTabChangesFocus(!FWantTabs);
    SetAlignment(FAlignment);
    SetScrollBars(FScrollBars);
    FEditor->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// OnDestroy runs while the editor and its text still exist.
TCustomZorMemo::~TCustomZorMemo() { CallOut(this, OnDestroy, this); }

void TCustomZorMemo::SetLines(const TStrings &Value) { FLines->Assign(&Value); }

TPoint TCustomZorMemo::GetCaretPos() const
{
    const QTextCursor Cursor = FEditor->textCursor();
    const QTextBlock Block = FEditor->document()->findBlock(Cursor.selectionStart());
    // The column counts document characters within the line, from the selection's start.
    return {Cursor.selectionStart() - Block.position(), Block.blockNumber()};
}

void TCustomZorMemo::SetCaretPos(const TPoint &Value)
{
    const QTextBlock Block = FEditor->document()->findBlockByNumber(Value.Y);
    if (!Block.isValid())
        return;
    QTextCursor Cursor = FEditor->textCursor();
    // The column is clamped to the block's last position, before its separator, so a column that
    // is too large lands at the end of the line.
    Cursor.setPosition(Block.position() + std::clamp(Value.X, 0, Block.length() - 1));
    FEditor->setTextCursor(Cursor);
}

void TCustomZorMemo::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    // Leading and trailing mirror the sides for right-to-left reading.
    QTextOption Option = FEditor->document()->defaultTextOption();
    Option.setAlignment(Value == taRightJustify ? Qt::AlignTrailing
                        : Value == taCenter     ? Qt::AlignHCenter
                                                : Qt::AlignLeading);
    FEditor->document()->setDefaultTextOption(Option);
}

void TCustomZorMemo::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    const bool Horizontal = Value == ssHorizontal || Value == ssBoth;
    const bool Vertical = Value == ssVertical || Value == ssBoth;
    // Each bar is either always shown or always hidden; no setting shows a bar only when needed.
    FEditor->setHorizontalScrollBarPolicy(Horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FEditor->setVerticalScrollBarPolicy(Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TCustomZorMemo::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    FEditor->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomZorMemo::SetWantTabs(bool Value)
{
    FWantTabs = Value;
    FEditor->setTabChangesFocus(!Value);
}

void TCustomZorMemo::KeyPress(QChar &Key)
{
    TCustomZorEdit::KeyPress(Key);
    // The base handling runs first; a CR or LF is then cleared to a null QChar when returns are
    // not wanted.
    if ((Key == u'\r' || Key == u'\n') && !FWantReturns)
        Key = QChar();
}

QString TZorMemoStrings::Get(Integer Index) const
{
    const QTextBlock Block = Memo->FEditor->document()->findBlockByNumber(Index);
    return Index >= 0 && Block.isValid() ? Block.text() : QString();
}

Integer TZorMemoStrings::GetCount() const
{
    const QTextDocument *Document = Memo->FEditor->document();
    const Integer Lines = Document->blockCount();
    // An empty last block (length 1, only its separator) is not counted. Example: "a\r\nb\r\n" has
    // 3 blocks and Count 2; an empty memo gives 0.
    return Document->lastBlock().length() <= 1 ? Lines - 1 : Lines;
}

void TZorMemoStrings::Put(Integer Index, const QString &S)
{
    const QTextBlock Block = Memo->FEditor->document()->findBlockByNumber(Index);
    if (Index < 0 || !Block.isValid())
        return;
    QTextCursor Cursor = Memo->FEditor->textCursor();
    Cursor.setPosition(Block.position());
    // The selection ends before the block separator, so the line break stays.
    Cursor.setPosition(Block.position() + Block.length() - 1, QTextCursor::KeepAnchor);
    Cursor.insertText(S);
    Memo->FEditor->setTextCursor(Cursor);
}

void TZorMemoStrings::Insert(Integer Index, const QString &S)
{
    if (Index < 0)
        return;
    const QTextDocument *Document = Memo->FEditor->document();
    QTextCursor Cursor = Memo->FEditor->textCursor();
    // At an existing block, S and a break go before it. With the text "a\r\n", Insert(1, "b")
    // lands in the empty last block and gives "a\r\nb\r\n".
    if (const QTextBlock Block = Document->findBlockByNumber(Index); Block.isValid()) {
        Cursor.setPosition(Block.position());
        Cursor.insertText(S + CRLF);
    } else if (const QTextBlock Last = Document->findBlockByNumber(Index - 1);
               Index > 0 && Last.isValid() && Last.length() > 1) {
        Cursor.setPosition(Last.position() + Last.length() - 1);
        Cursor.insertText(CRLF + S);
    } else {
        return;
    }
    Memo->FEditor->setTextCursor(Cursor);
}

void TZorMemoStrings::Delete(Integer Index)
{
    const QTextBlock Block = Memo->FEditor->document()->findBlockByNumber(Index);
    if (Index < 0 || !Block.isValid())
        return;
    const QTextBlock Next = Block.next();
    QTextCursor Cursor = Memo->FEditor->textCursor();
    Cursor.setPosition(Block.position());
    Cursor.setPosition(Next.isValid() ? Next.position() : Block.position() + Block.length() - 1,
                       QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
    Memo->FEditor->setTextCursor(Cursor);
}

void TZorMemoStrings::Clear() { Memo->Clear(); }

QString TZorMemoStrings::GetTextStr() const { return Memo->Text(); }

void TZorMemoStrings::SetTextStr(const QString &Value)
{
    const QString Normalized = NormalizeLineBreaks(Value);
    // Comparing with the current text in its CR LF form makes the same text again a no-op.
    if (Normalized == Memo->Text())
        return;
    if (!Memo->Window().SetText(Normalized))
        throw EInvalidOperation(QStringLiteral("Text exceeds memo capacity"));
}

void TZorMemoStrings::SetUpdateState(bool Updating)
{
    // Widget updates stay off while updating; the final call turns them back on and repaints at
    // once.
    Memo->setUpdatesEnabled(!Updating);
    if (!Updating)
        Memo->repaint();
}
