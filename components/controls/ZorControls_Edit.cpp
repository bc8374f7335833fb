/*
 * A single-line edit control built from a QLineEdit subclass that sits inside a host widget. The
 * host paints the background, the border, the rounded mask and an empty-state icon and caption,
 * and filters the editing widget's key, mouse and focus events. Each key press is split into a
 * KeyDown step and a KeyPress step, and a character those steps change is sent back to the widget
 * as a new key event. Text that would pass the length limit is cut only between whole characters.
 * A use count on the editing widget keeps it alive while a handler that frees the control is still
 * running.
 */
#include "ZorControls_Edit.h"

#include "WinKeys.h"
#include "WinTime.h"
#include "zorControlsLib.h"
#include "zorUni_Lib_Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <tuple>

namespace {

// The system's border height.
constexpr Integer SM_CYBORDER = 1;
// A character message this soon after a handled Ctrl or Alt key belongs to that key.
constexpr DWORD CharAfterKeyMs = 100;
// The single-line limit when none is set.
constexpr Integer LineDefaultLimit = 0x7FFFFFFE;

// Index must lie inside Text; the callers keep p - 1 and p within 0..Length - 1.
bool IsDelimiterAt(const QString &Text, Integer Index) { return IsWordDelimiter(Text.at(Index)); }

// A word starts at caret position p: a delimiter before it and a word character after it.
bool IsWordStart(const QString &Text, Integer p) { return IsDelimiterAt(Text, p - 1) && !IsDelimiterAt(Text, p); }

// Shows its own character in password fields.
class TPasswordStyle : public QProxyStyle {
public:
    // The mask character handed out for the password-character style hint.
    QChar Char;

    // Only the password character is overridden; every other hint goes to the wrapped base style.
    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *ReturnData) const override
    {
        if (Hint == SH_LineEdit_PasswordCharacter)
            return Char.unicode();
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }
};

// The single-line editing widget. Qt cuts what comes in at the limit wherever it falls; whatever would be cut
// inside a character is cut before it here.
class TLineEditor final : public TKeptEditor<QLineEdit> {
protected:
    // A paste, or typed text, that would pass the limit is inserted cut here. Text that fits makes
    // InsertCut return false, so QLineEdit handles the event itself with its normal editing and
    // undo.
    void keyPressEvent(QKeyEvent *Event) override
    {
        const QString Typed = Event->text();
        if (!isReadOnly() && (Event->matches(QKeySequence::Paste) ? InsertCut(QGuiApplication::clipboard()->text())
                                                                  : IsTypedText(Typed) && InsertCut(Typed))) {
            Event->accept();
            return;
        }
        QLineEdit::keyPressEvent(Event);
    }

    // The room is widened by the replaced length because an input-method commit replaces that many
    // characters.
    void inputMethodEvent(QInputMethodEvent *Event) override
    {
        HandleFittingCommit(Event, Event->commitString(), Room(),
                            [this](QInputMethodEvent *E) { QLineEdit::inputMethodEvent(E); });
    }

    // The selection's middle click.
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // Deselecting first means Room counts the whole text, because the middle-click text goes
        // in at the caret instead of replacing the selection. Text that fits falls through to
        // QLineEdit's own middle-click handling.
        if (Event->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            if (InsertCut(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
                Event->accept();
                return;
            }
        }
        QLineEdit::mouseReleaseEvent(Event);
    }

    void dropEvent(QDropEvent *Event) override
    {
        // The drop puts the caret at the mouse and inserts there.
        const QString Text = Event->mimeData()->text();
        // The room here is the limit minus the whole text, with the selection not counted.
        const qsizetype Fit = FittingLength(Text, maxLength() - text().size());
        if (Fit == Text.size()) {
            QLineEdit::dropEvent(Event);
            return;
        }
        // The drop is rebuilt around cut mime data. Its action and acceptance are copied back so
        // that the drag source sees the result.
        QMimeData Cut;
        Cut.setText(Text.left(Fit));
        QDropEvent Drop(Event->position(), Event->possibleActions(), &Cut, Event->buttons(), Event->modifiers());
        Drop.setDropAction(Event->dropAction());
        QLineEdit::dropEvent(&Drop);
        Event->setDropAction(Drop.dropAction());
        Event->setAccepted(Drop.isAccepted());
    }

    // The standard menu's Paste is rewired to cut at the limit. When the clipboard text fits,
    // insert runs instead, unless there is nothing to paste and nothing selected to replace. The
    // menu deletes itself once it closes.
    void contextMenuEvent(QContextMenuEvent *Event) override
    {
        QMenu *Menu = createStandardContextMenu();
        if (QAction *Paste = Menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            disconnect(Paste, &QAction::triggered, this, nullptr);
            connect(Paste, &QAction::triggered, this, [this] {
                const QString Clip = QGuiApplication::clipboard()->text();
                if (!InsertCut(Clip) && (!Clip.isEmpty() || hasSelectedText()))
                    insert(Clip);
            });
        }
        Menu->setAttribute(Qt::WA_DeleteOnClose);
        Menu->popup(Event->globalPos());
    }

public:
    // Inserts the whole characters of Text that fit when the limit would cut it: true then.
    bool InsertCut(const QString &Text)
    {
        // Example: limit 10, text of 8 characters, no selection, so Room is 2. Pasting "abc" gives
        // Fit 2, which inserts "ab" and returns true. Pasting "ab" gives Fit 2, equal to the size,
        // so it returns false and the caller inserts normally.
        const qsizetype Fit = FittingLength(Text, Room());
        if (Fit == Text.size())
            return false;
        insert(Text.left(Fit));
        return true;
    }

private:
    // What may still come in place of the selection.
    qsizetype Room() const { return maxLength() - (text().size() - selectionLength()); }
};

// Adapts the line editor to the TEditWindow interface that TCustomZorEdit drives. Here the widget
// and the mouse widget are the same object.
class TLineEditWindow final : public TEditWindow {
public:
    TLineEditWindow() : FEdit(new TLineEditor)
    {
        FEdit->setFrame(false);
        // The large default limit replaces QLineEdit's own default of 32767, so only limits set
        // through SetTextLimit apply.
        FEdit->setMaxLength(LineDefaultLimit);
        // Every text change, whether typed or set, reaches OnTextChanged while it is assigned. The
        // control clears it when it is destroyed.
        FTextWatch = QObject::connect(FEdit, &QLineEdit::textChanged, FEdit, [this] {
            if (OnTextChanged)
                OnTextChanged();
        });
    }

    QWidget *Widget() const override { return FEdit; }
    QWidget *MouseWidget() const override { return FEdit; }
    TEditorKeep &Keep() const override { return FEdit->Keep; }
    bool MultiLine() const override { return false; }
    QString Text() const override { return FEdit->text(); }

    // The field keeps a text only up to its limit, as Qt's does, but cut between whole characters.
    bool SetText(const QString &Value) override
    {
        // This editor never refuses a text, so it always reports true. ApplyCharCase goes on only
        // on true.
        FEdit->setText(Value.left(FittingLength(Value, FEdit->maxLength())));
        return true;
    }

    // With no selection, both ends are the caret, so SelLength reads 0.
    void GetSel(Integer &Start, Integer &End) const override
    {
        if (FEdit->hasSelectedText()) {
            Start = FEdit->selectionStart();
            End = FEdit->selectionEnd();
        } else {
            Start = End = FEdit->cursorPosition();
        }
    }

    // Both ends are clamped into the text. Equal ends only move the caret.
    void SetSel(Integer Start, Integer End) override
    {
        const Integer Length = Integer(FEdit->text().size());
        Start = std::clamp(Start, 0, Length);
        End = std::clamp(End, 0, Length);
        if (Start == End)
            FEdit->setCursorPosition(End);
        else
            FEdit->setSelection(Start, End - Start);
    }

    // Replacement text that fits goes through a plain insert.
    void ReplaceSel(const QString &Value) override
    {
        if (!FEdit->InsertCut(Value))
            FEdit->insert(Value);
    }
    bool Modified() const override { return FEdit->isModified(); }
    void SetModified(bool Value) override { FEdit->setModified(Value); }
    bool CanUndo() const override { return FEdit->isUndoAvailable(); }
    void SetReadOnly(bool Value) override { FEdit->setReadOnly(Value); }
    // A limit of 0 or less means the default. A longer existing text is cut at a whole-character
    // boundary before the limit is set, so Qt never cuts it in the middle of a character.
    void SetTextLimit(Integer Limit) override
    {
        const Integer Max = Limit > 0 ? Limit : LineDefaultLimit;
        const QString Kept = FEdit->text();
        if (Kept.size() > Max)
            SetText(Kept.left(FittingLength(Kept, Max)));
        FEdit->setMaxLength(Max);
    }

    // A null character turns masking off. The proxy style is made once and only its Char changes
    // on later calls.
    void SetPasswordChar(QChar Value) override
    {
        if (Value.isNull()) {
            FEdit->setEchoMode(QLineEdit::Normal);
            return;
        }
        if (!FStyle) {
            // The field owns its style, so the style outlives it.
            FStyle = new TPasswordStyle;
            FStyle->setParent(FEdit);
        }
        FStyle->Char = Value;
        FEdit->setStyle(FStyle);
        FEdit->setEchoMode(QLineEdit::Password);
    }

private:
    TLineEditor *FEdit;
    TPasswordStyle *FStyle = nullptr;
};

} // namespace

// Scans back from SelStart - 1 for a word start. Position 0 is never tested, so the scan ends at
// 0. Example with space as a delimiter: text "foo bar" and SelStart 7 give 4. A SelStart beyond
// the text gives Length.
Integer WordJumpLeft(const QString &Text, Integer SelStart)
{
    const Integer Length = Integer(Text.size());
    for (Integer p = SelStart - 1; p > 0; --p)
        if (p >= Length || IsWordStart(Text, p))
            return std::min(p, Length);
    return 0;
}

// Scans forward from at least 1 for the first word start after SelStart, and gives Length when
// there is none. Example with space as a delimiter: "foo bar" and SelStart 0 give 4.
Integer WordJumpRight(const QString &Text, Integer SelStart)
{
    const Integer Length = Integer(Text.size());
    for (Integer p = std::max(SelStart + 1, 1); p < Length; ++p)
        if (IsWordStart(Text, p))
            return p;
    return Length;
}

// Extends forward over characters of the same kind, delimiter or not, as the one at Pos. Example
// with space as a delimiter: "ab  cd" with Pos 2 gives 4. A Pos outside the text comes back
// unchanged.
Integer SameKindRunEnd(const QString &Text, Integer Pos)
{
    const Integer Length = Integer(Text.size());
    if (Pos < 0 || Pos >= Length)
        return Pos;
    const bool Delimiter = IsDelimiterAt(Text, Pos);
    Integer End = Pos + 1;
    while (End < Length && IsDelimiterAt(Text, End) == Delimiter)
        ++End;
    return End;
}

// Uses the kind of the character before Pos and walks back to where that run starts. Example: "ab
// cd" with Pos 6 gives 4. A Pos of 0 or past the end comes back unchanged.
Integer SameKindRunStart(const QString &Text, Integer Pos)
{
    if (Pos <= 0 || Pos > Integer(Text.size()))
        return Pos;
    const bool Delimiter = IsDelimiterAt(Text, Pos - 1);
    Integer Start = Pos - 1;
    while (Start > 0 && IsDelimiterAt(Text, Start - 1) == Delimiter)
        --Start;
    return Start;
}

// Gives the longest prefix length, at most Room, that ends on a grapheme boundary. Example: "ae"
// followed by a combining accent (3 code units) with Room 2 lands inside the accented character,
// so the result is 1. The max with 0 covers toPreviousBoundary returning -1.
qsizetype FittingLength(const QString &Text, qsizetype Room)
{
    if (Room >= Text.size())
        return Text.size();
    if (Room <= 0)
        return 0;
    QTextBoundaryFinder Characters(QTextBoundaryFinder::Grapheme, Text);
    Characters.setPosition(Room);
    if (Characters.isAtBoundary())
        return Room;
    return std::max<qsizetype>(Characters.toPreviousBoundary(), 0);
}

// If the whole commit fits, Handle gets the original event. Otherwise Handle gets a copy with the
// same preedit, attributes and replacement range but a cut commit string, and the copy's
// acceptance goes back onto Event.
void HandleFittingCommit(QInputMethodEvent *Event, const QString &Text, qsizetype Room,
                         const std::function<void(QInputMethodEvent *)> &Handle)
{
    const qsizetype Fit = FittingLength(Text, Room + Event->replacementLength());
    if (Fit == Text.size()) {
        Handle(Event);
        return;
    }
    QInputMethodEvent Cut(Event->preeditString(), Event->attributes());
    Cut.setCommitString(Text.left(Fit), Event->replacementStart(), Event->replacementLength());
    Handle(&Cut);
    Event->setAccepted(Cut.isAccepted());
}

// Text that starts with a control character, such as the text of Backspace or Enter, is left for
// the widget's own key handling.
bool IsTypedText(const QString &Text) { return !Text.isEmpty() && Text.front().category() != QChar::Other_Control; }

// Maps a key to the character code a Windows character message would carry. Ctrl+Backspace gives
// 127 and Ctrl+Enter gives 10. Ctrl+letter without Alt gives a control code, so Ctrl+A gives 1.
// Any other key gives its single printable text, and a null QChar means no character.
QChar KeyTypedChar(int QtKey, Qt::KeyboardModifiers Modifiers, const QString &Text)
{
    const bool Ctrl = Modifiers.testFlag(Qt::ControlModifier);
    switch (QtKey) {
    case Qt::Key_Backspace:
        return QChar(Ctrl ? 127 : 8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(Ctrl ? 10 : 13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Tab:
        return QChar(9);
    default:
        break;
    }
    if (Ctrl && !Modifiers.testFlag(Qt::AltModifier) && QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)
        return QChar(char16_t(QtKey - Qt::Key_A + 1));
    if (Text.size() == 1 && Text.at(0).isPrint())
        return Text.at(0);
    return {};
}

// Only Shift, Alt and Ctrl are mapped; other modifiers give no flag.
TShiftState KeyShiftState(Qt::KeyboardModifiers Modifiers)
{
    TShiftState Shift = 0;
    if (Modifiers.testFlag(Qt::ShiftModifier))
        Shift |= ssShift;
    if (Modifiers.testFlag(Qt::AltModifier))
        Shift |= ssAlt;
    if (Modifiers.testFlag(Qt::ControlModifier))
        Shift |= ssCtrl;
    return Shift;
}

// For round corners, three pixels come off each corner: two on the edge row and one on the row
// next to it. Below 4 pixels either way the rectangle stays square. Negative sizes give an empty
// region.
QRegion EditWindowRegion(Integer Width, Integer Height, bool Round)
{
    QRegion Region(0, 0, std::max(Width, 0), std::max(Height, 0));
    if (!Round || Width < 4 || Height < 4)
        return Region;
    for (const auto &[x, y, w] : {std::tuple{0, 0, 2},
                                  {0, 1, 1},
                                  {Width - 2, 0, 2},
                                  {Width - 1, 1, 1},
                                  {0, Height - 1, 2},
                                  {0, Height - 2, 1},
                                  {Width - 2, Height - 1, 2},
                                  {Width - 1, Height - 2, 1}})
        Region -= QRegion(x, y, w, 1);
    return Region;
}

TCustomZorEdit::TCustomZorEdit(QWidget *AOwner) : TCustomZorEdit(AOwner, std::make_unique<TLineEditWindow>()) {}

// The last Leave after a Release frees the widget. It uses deleteLater because the widget may
// still be inside its own event handling.
void TEditorKeep::Leave()
{
    if (--FUses == 0 && FReleased)
        FEditor->deleteLater();
}

// With no calls running, the editor is deleted at once. Otherwise it is hidden and unparented so
// it no longer belongs to the dying control, and the last Leave frees it.
void TEditorKeep::Release()
{
    if (FUses == 0) {
        delete FEditor; // and this with it
        return;
    }
    FReleased = true;
    FEditor->hide();
    FEditor->setParent(nullptr);
}

// A call from the editing widget into the control, for as long as it runs: the widget outlives it.
class TCustomZorEdit::TWidgetCall {
public:
    // Enter on construction and Leave on destruction hold the editor for the call's scope. Alive
    // reports whether the control itself survived.
    explicit TWidgetCall(TCustomZorEdit *Edit) : FEdit(Edit), FKeep(Edit->FWindow->Keep()) { FKeep.Enter(); }
    ~TWidgetCall() { FKeep.Leave(); }
    bool Alive() const { return !FEdit.isNull(); }

private:
    // A QPointer to a QObject turns null when the control is destroyed, which is what Alive
    // checks.
    const QPointer<TCustomZorEdit> FEdit;
    TEditorKeep &FKeep;
};

// The filters on the editing widget, and on the mouse widget when it is a separate one, route
// every event through eventFilter first. The text-changed callback runs inside a TWidgetCall, so a
// handler that frees the control leaves the widget alive. The starting size is 121 by 25 before
// AdjustHeight sets the height.
TCustomZorEdit::TCustomZorEdit(QWidget *AOwner, std::unique_ptr<TEditWindow> Window)
    : QWidget(AOwner), FWindow(std::move(Window))
{
    QWidget *Edit = FWindow->Widget();
    Edit->setParent(this);
    Edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    Edit->installEventFilter(this);
    if (FWindow->MouseWidget() != Edit)
        FWindow->MouseWidget()->installEventFilter(this);
    FWindow->MouseWidget()->setMouseTracking(true);
    FPressSteps = new TPressSteps(this, FWindow->MouseWidget());
    FWindow->OnTextChanged = [this] {
        const TWidgetCall Call(this);
        TextChanged();
    };
    setFocusProxy(Edit);
    SetTabStop(true);
    FFont.SetColor(clWindowText);
    Edit->setFont(FFont.QtFont());
    ApplyPalette();
    resize(121, 25);
    AdjustHeight();
}

TCustomZorEdit::~TCustomZorEdit()
{
    // The widget goes first, so that nothing it does on its way out reaches this half-gone control: not
    // even the leave that Qt sends here when the widget under the mouse goes.
    FDestroying = true;
    FWindow->Widget()->removeEventFilter(this);
    FWindow->MouseWidget()->removeEventFilter(this);
    // Clearing the callback means a text signal fired during teardown has nowhere to go.
    FWindow->OnTextChanged = nullptr;
    // Release deletes the editor or hands its deletion to the last running call.
    FWindow->Keep().Release();
    if (FEmptyIcon)
        DestroyIcon(FEmptyIcon);
}

QWidget *TCustomZorEdit::EditWidget() const { return FWindow->Widget(); }

QString TCustomZorEdit::Text() const { return FWindow->Text(); }

// An unchanged text is not set again, so it raises no change.
void TCustomZorEdit::SetText(const QString &Value)
{
    if (Value != Text())
        FWindow->SetText(Value);
}

bool TCustomZorEdit::Modified() const { return FWindow->Modified(); }

void TCustomZorEdit::SetModified(bool Value) { FWindow->SetModified(Value); }

bool TCustomZorEdit::CanUndo() const { return FWindow->CanUndo(); }

Integer TCustomZorEdit::SelStart() const
{
    Integer Start = 0, End = 0;
    FWindow->GetSel(Start, End);
    return Start;
}

void TCustomZorEdit::SetSelStart(Integer Value) { FWindow->SetSel(Value, Value); }

Integer TCustomZorEdit::SelLength() const
{
    Integer Start = 0, End = 0;
    FWindow->GetSel(Start, End);
    return End - Start;
}

void TCustomZorEdit::SetSelLength(Integer Value)
{
    const Integer Start = SelStart();
    FWindow->SetSel(Start, Start + Value);
}

void TCustomZorEdit::SetSelTextW(const QString &Value) { FWindow->ReplaceSel(Value); }

// Copies at most BufSize - 1 characters and then a null. Example: BufSize 4 and a selection of
// "hello" write "hel" and return 3.
Integer TCustomZorEdit::GetSelTextBuf(QChar *Buffer, Integer BufSize) const
{
    if (!Buffer || BufSize <= 0)
        return 0;
    const QString Selected = Text().mid(SelStart(), SelLength());
    const Integer Count = std::min(Integer(Selected.size()), BufSize - 1);
    std::copy_n(Selected.constData(), Count, Buffer);
    Buffer[Count] = QChar();
    return Count;
}

void TCustomZorEdit::Clear() { FWindow->SetText(QString()); }

// Queued, so the selection is made only when the event loop comes back to it, after the event now
// being handled.
void TCustomZorEdit::SelectAll() { QMetaObject::invokeMethod(EditWidget(), "selectAll", Qt::QueuedConnection); }

void TCustomZorEdit::SetPasswordChar(QChar Value)
{
    if (Value == FPasswordChar)
        return;
    FPasswordChar = Value;
    FWindow->SetPasswordChar(Value);
}

// A border change alters the height, the widget's inset, the painting and the mask, and the mask
// rebuild is forced.
void TCustomZorEdit::SetBorderStyle(TBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    AdjustHeight();
    LayoutEditWidget();
    update();
    UpdateRegion(true);
}

// UpdateRegion(false) still rebuilds here, because the saved round flag no longer matches.
void TCustomZorEdit::SetBorderRound(bool Value)
{
    if (Value == FBorderRound)
        return;
    FBorderRound = Value;
    UpdateRegion(false);
    repaint();
}

void TCustomZorEdit::SetReadOnly(bool Value)
{
    if (Value == FReadOnly)
        return;
    FReadOnly = Value;
    FWindow->SetReadOnly(Value);
}

// Goes through SetTextLimit, so 0 means the default limit and a longer text is cut.
void TCustomZorEdit::SetMaxLength(Integer Value)
{
    if (Value == FMaxLength)
        return;
    FMaxLength = Value;
    SetTextLimit(Value);
}

void TCustomZorEdit::SetHideSelection(bool Value)
{
    if (Value == FHideSelection)
        return;
    FHideSelection = Value;
    ApplyPalette();
}

void TCustomZorEdit::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    AdjustHeight();
}

void TCustomZorEdit::SetCtl3D(bool Value)
{
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    AdjustHeight();
    LayoutEditWidget();
    update();
    UpdateRegion(true);
}

// ClickFocus keeps focusing by mouse working but takes the field out of the Tab order.
void TCustomZorEdit::SetTabStop(bool Value)
{
    FTabStop = Value;
    EditWidget()->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TCustomZorEdit::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TCustomZorEdit::SetFont(const TFont &Value)
{
    FFont = Value;
    EditWidget()->setFont(FFont.QtFont());
    ApplyPalette();
    AdjustHeight();
    update();
}

// The control owns the icon: it destroys the one it replaces, unless that is the same handle, and
// the last one in the destructor.
void TCustomZorEdit::SetEmptyIcon(HICON Icon, Byte Width, Byte Height)
{
    if (FEmptyIcon && FEmptyIcon != Icon)
        DestroyIcon(FEmptyIcon);
    FEmptyIcon = Icon;
    FEmptyIcon_Width = Width;
    FEmptyIcon_Height = Height;
    update();
}

void TCustomZorEdit::SetEmptyCaption(const QString &Value)
{
    FEmptyCaption = Value;
    update();
}

void TCustomZorEdit::SetEmptyFont(const TFont *Value)
{
    // The font is copied. Without it the empty caption is not drawn.
    FEmptyFont = Value ? std::make_unique<TFont>(*Value) : nullptr;
    update();
}

void TCustomZorEdit::Change() { CallOut(this, OnChange, this); }

void TCustomZorEdit::SetTextLimit(Integer Limit) { FWindow->SetTextLimit(Limit); }

void TCustomZorEdit::SetCharCase(TEditCharCase Value)
{
    if (Value == FCharCase)
        return;
    FCharCase = Value;
    ApplyCharCase();
}

namespace {

// The text in the case, character by character as the system's field changes it: each character takes its own
// one-character case, so the text keeps its length (the limit and the caret hold) and "ß" stays.
QString InCase(const QString &Text, TEditCharCase Case)
{
    if (Case == ecNormal)
        return Text;
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const bool Pair = Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate();
        const char32_t C = Pair ? QChar::surrogateToUcs4(Text[I], Text[I + 1]) : Text[I].unicode();
        const char32_t Changed = Case == ecUpperCase ? QChar::toUpper(C) : QChar::toLower(C);
        if (QChar::requiresSurrogates(Changed) != Pair) { // a case beyond the plane would change the length
            Result += Text.mid(I, Pair ? 2 : 1);
        } else if (Pair) {
            Result += QChar(QChar::highSurrogate(Changed));
            Result += QChar(QChar::lowSurrogate(Changed));
        } else {
            Result += QChar(char16_t(Changed));
        }
        // A surrogate pair has already been handled, so its low half is skipped.
        I += Pair ? 1 : 0;
    }
    return Result;
}

} // namespace

// Returns true when it rewrote the text. The selection and the modified flag are put back
// afterwards, because SetText resets both.
bool TCustomZorEdit::ApplyCharCase()
{
    const QString Old = Text();
    const QString New = InCase(Old, FCharCase);
    if (New == Old)
        return false;
    Integer Start = 0, End = 0;
    FWindow->GetSel(Start, End);
    const bool WasModified = FWindow->Modified();
    // The replaced text comes back here once, already in its case, and is reported then.
    if (!FWindow->SetText(New))
        return false;
    FWindow->SetSel(Start, End);
    FWindow->SetModified(WasModified);
    return true;
}

// Recased means the nested change raised by ApplyCharCase already repainted and called Change, so
// reporting again would double it. A false CallOut means the control is gone.
void TCustomZorEdit::TextChanged()
{
    bool Recased = false;
    if (!CallOut(this, [&] { Recased = ApplyCharCase(); }) || Recased)
        return;
    update();
    Change();
}

void TCustomZorEdit::AdjustHeight()
{
    // Example: a font height of 16 with Ctl3D gives 16 + 8 = 24 pixels.
    if (FAutoSize && FBorderStyle == bsSingle)
        resize(width(), FFont.Metrics().tmHeight + (FCtl3D ? 8 : 6) * SM_CYBORDER);
}

void TCustomZorEdit::LayoutEditWidget()
{
    // The editing widget sits inside the border: 0 without a border, SingleBorderWidth for the 3D
    // edge, 1 for the flat frame.
    const Integer Inset = FBorderStyle == bsNone ? 0 : FCtl3D ? SingleBorderWidth : 1;
    EditWidget()->setGeometry(Inset, Inset, std::max(width() - 2 * Inset, 0), std::max(height() - 2 * Inset, 0));
}

void TCustomZorEdit::ApplyPalette()
{
    // The widget is see-through: this control paints the background, the border and the empty state.
    QPalette Palette = EditWidget()->palette();
    for (QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        Palette.setColor(Group, QPalette::Base, Qt::transparent);
        Palette.setColor(Group, QPalette::Window, Qt::transparent);
    }
    const QColor TextColor = ColorToQColor(FFont.Color());
    Palette.setColor(QPalette::Active, QPalette::Text, TextColor);
    Palette.setColor(QPalette::Inactive, QPalette::Text, TextColor);
    // With hidden selection, an unfocused field draws selected text as plain text with no
    // highlight. Otherwise the inactive colours copy the active ones, so the selection looks the
    // same with or without focus.
    if (FHideSelection) {
        Palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
        Palette.setColor(QPalette::Inactive, QPalette::HighlightedText, TextColor);
    } else {
        Palette.setColor(QPalette::Inactive, QPalette::Highlight, Palette.color(QPalette::Active, QPalette::Highlight));
        Palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         Palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    EditWidget()->setPalette(Palette);
    EditWidget()->setAutoFillBackground(false);
    if (FWindow->MouseWidget() != EditWidget())
        FWindow->MouseWidget()->setAutoFillBackground(false);
}

// A one-pixel frame in FColorBorder. With round corners, one inner pixel per corner fills the step
// that the window mask leaves.
void TCustomZorEdit::DrawStyleEditBorder(TCanvas &Canvas) const
{
    const Integer W = width(), H = height();
    Canvas.Brush.Color = FColorBorder;
    Canvas.Brush.Style = bsSolid;
    Canvas.FrameRect(Rect(0, 0, W, H));
    if (FBorderRound)
        for (const TPoint &P : {TPoint{1, 1}, TPoint{1, H - 2}, TPoint{W - 2, 1}, TPoint{W - 2, H - 2}})
            Canvas.SetPixel(P.X, P.Y, FColorBorder);
}

void TCustomZorEdit::UpdateRegion(bool Force)
{
    // The saved round flag and size skip rebuilding an unchanged mask, unless Force is set.
    if (!Force && FSaveBorderRound == FBorderRound && FSaveWidth == width() && FSaveHeight == height())
        return;
    FSaveBorderRound = FBorderRound;
    FSaveWidth = width();
    FSaveHeight = height();
    setMask(EditWindowRegion(width(), height(), FBorderRound));
}

void TCustomZorEdit::paintEvent(QPaintEvent *)
{
    // Everything is painted into an image first and then drawn in one call.
    QImage Image(width(), height(), QImage::Format_ARGB32);
    {
        TCanvas Canvas(&Image);
        Canvas.Brush.Color = FColor;
        Canvas.FillRect(Rect(0, 0, width(), height()));
        if (FBorderStyle == bsSingle) {
            if (FCtl3D) {
                TRect R = Rect(0, 0, width(), height());
                DrawSunkenEdge(Canvas, R);
            } else {
                DrawStyleEditBorder(Canvas);
            }
        }
        // The empty state shows only while there is no text and no focus. DoEnter and DoExit
        // repaint so that it follows the focus.
        if (Text().isEmpty() && !hasFocus()) {
            Integer X = 2;
            if (FEmptyIcon) {
                // The icon is centred vertically at x 2. The caption then starts 2 pixels after
                // it.
                DrawIconEx(Image, 2, (height() - FEmptyIcon_Height) / 2, FEmptyIcon, FEmptyIcon_Width,
                           FEmptyIcon_Height);
                X = FEmptyIcon_Width + 4;
            }
            if (FEmptyFont && !FEmptyCaption.isEmpty()) {
                Canvas.Font = *FEmptyFont;
                Canvas.Brush.Color = FColor;
                Canvas.TextOut(X, 2, FEmptyCaption);
            }
        }
    }
    QPainter(this).drawImage(0, 0, Image);
}

void TCustomZorEdit::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    LayoutEditWidget();
    UpdateRegion(true);
}

void TCustomZorEdit::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    WaitCallOut(this, OnMouseEnter, this);
}

void TCustomZorEdit::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    WaitCallOut(this, OnMouseLeave, this);
}

bool TCustomZorEdit::event(QEvent *Event)
{
    // Once destruction starts, every event is refused before any handling, including those Qt
    // sends while the widget goes.
    if (FDestroying)
        return false;
    // The edit command message is turned into OnMyCommand and counts as handled.
    if (TMessageEvent *Message = AsMessage(Event); Message && Message->Msg() == EditCommandMessage) {
        CallOut(this, OnMyCommand, this, Message->WParam, Message->LParam);
        return true;
    }
    return QWidget::event(Event);
}

void TCustomZorEdit::DoEnter()
{
    if (CallOut(this, OnEnter, this))
        update();
}

void TCustomZorEdit::DoExit()
{
    if (CallOut(this, OnExit, this))
        update();
}

DWORD TCustomZorEdit::KeyTick() const { return GetTickCount(); }

// With no selection, the run of same-kind characters before or after the caret is selected first.
// With a selection, only the selection is deleted.
void TCustomZorEdit::DeleteSameKindRun(bool Backward)
{
    // A read-only field keeps its text against these keys as against any other.
    if (FReadOnly)
        return;
    if (SelLength() == 0) {
        const QString Current = Text();
        const Integer Caret = SelStart();
        const Integer Other = Backward ? SameKindRunStart(Current, Caret) : SameKindRunEnd(Current, Caret);
        FWindow->SetSel(std::min(Caret, Other), std::max(Caret, Other));
    }
    FWindow->ReplaceSel(QString());
}

void TCustomZorEdit::KeyDown(Word &Key, TShiftState Shift)
{
    // A handler that frees the control ends the key here, and Key 0 marks it as consumed.
    if (!CallOut(this, OnKeyDown, this, Key, Shift)) {
        Key = 0;
        return;
    }
    const bool Horizontal = Key == VK_LEFT || Key == VK_RIGHT;
    if (Key == 'A' && (Shift & ssCtrl)) {
        SelectAll();
        Key = 0;
    } else if (Horizontal && Shift == 0 && IsRightLeftKey_PlaceCursor_At_BlockRight && SelLength() > 0) {
        SetSelStart(SelStart() + SelLength());
        Key = 0;
    } else if (Horizontal && Shift == ssCtrl) {
        SetSelStart(Key == VK_LEFT ? WordJumpLeft(Text(), SelStart()) : WordJumpRight(Text(), SelStart()));
        Key = 0;
    } else if (Key == VK_DELETE && Shift == ssCtrl) {
        DeleteSameKindRun(false);
        Key = 0;
    }
}

void TCustomZorEdit::KeyPress(QChar &Key)
{
    if (!CallOut(this, OnKeyPress, this, Key)) {
        Key = QChar();
        return;
    }
    // Enter in a single-line field and Esc are swallowed as characters. EditKeyPress still passes
    // them on to the dialog.
    if ((Key == u'\r' && !FWindow->MultiLine()) || Key == QChar(27)) {
        Key = QChar();
    } else if (Key == QChar(127)) {
        DeleteSameKindRun(true);
        Key = QChar();
    }
}

// The remembered key is one-shot and is cleared whether or not it matches. Example: Ctrl+A is
// handled in KeyDown and records ssCtrl, then its character code 1 arrives with the same modifiers
// within 100 ms and is dropped.
bool TCustomZorEdit::CharSuppressed(TShiftState Shift)
{
    if (FProcessed_KeyDown_ShiftState == 0)
        return false;
    const TShiftState Remembered = FProcessed_KeyDown_ShiftState;
    const DWORD Since = KeyTick() - FProcessed_KeyDown_Time;
    FProcessed_KeyDown_ShiftState = 0;
    FProcessed_KeyDown_Time = 0;
    return Shift == Remembered && Since < CharAfterKeyMs && (Shift & (ssCtrl | ssAlt));
}

// FForwardingChar lets EditKeyPress pass the synthetic event straight to QLineEdit. It is reset
// only if the control survived the send.
void TCustomZorEdit::ForwardChar(QChar Ch)
{
    QKeyEvent Typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(Ch));
    FForwardingChar = true;
    if (CallOut(this, [&] { QCoreApplication::sendEvent(EditWidget(), &Typed); }))
        FForwardingChar = false;
}

// One Qt key press is both the key and the character it types: the key goes through KeyDown, the
// character through KeyPress; the widget sees the event only when neither changed anything.
bool TCustomZorEdit::EditKeyPress(QKeyEvent *Event)
{
    // The character that ForwardChar sends is for the widget alone.
    if (FForwardingChar)
        return false;
    const TShiftState Shift = KeyShiftState(Event->modifiers());
    Word Key = Word(QtKeyToVirtualKey(Event->key(), Event->modifiers()));
    // Without a use for Tab the dialog moves the focus, before the field sees the key.
    if (Key == VK_TAB && !WantsTab() && !(Shift & (ssCtrl | ssAlt)))
        return false;
    const Word Pressed = Key;
    // Key is 0 when the Qt key has no virtual-key code, and then KeyDown is skipped.
    if (Key != 0) {
        if (!CallOut(this, [&] { KeyDown(Key, Shift); }))
            return true;
        // A key that KeyDown consumed is remembered, so that its character can be dropped by
        // CharSuppressed.
        if (Key == 0) {
            FProcessed_KeyDown_ShiftState = Shift;
            FProcessed_KeyDown_Time = KeyTick();
        }
    }
    const bool KeyConsumed = Pressed != 0 && Key == 0;
    const QChar Typed = KeyTypedChar(Event->key(), Event->modifiers(), Event->text());
    // A key with no character is taken only if KeyDown consumed it.
    if (Typed.isNull())
        return KeyConsumed;
    QChar Ch = Typed;
    if (CharSuppressed(Shift))
        Ch = QChar();
    else if (!CallOut(this, [&] { KeyPress(Ch); }))
        return true;
    if (Ch.isNull()) {
        // Enter and Esc still reach the dialog: its default and cancel buttons act on them.
        if (Pressed == VK_RETURN || Pressed == VK_ESCAPE)
            Event->ignore();
        return true;
    }
    // An untouched key and character leave the original event to QLineEdit. A changed character
    // goes back to the widget in its place.
    if (!KeyConsumed && Ch == Typed)
        return false;
    ForwardChar(Ch);
    return true;
}

bool TCustomZorEdit::EditKeyRelease(QKeyEvent *Event)
{
    Word Key = Word(QtKeyToVirtualKey(Event->key(), Event->modifiers()));
    if (Key == 0 || !OnKeyUp)
        return false;
    // The release is taken when the handler freed the control or set Key to 0.
    return !CallOut(this, OnKeyUp, this, Key, KeyShiftState(Event->modifiers())) || Key == 0;
}

void TCustomZorEdit::EditMouse(QMouseEvent *Event)
{
    // Positions are mapped into the control's coordinates before they reach handlers.
    const QPoint P = FWindow->MouseWidget()->mapTo(this, Event->position().toPoint());
    const TShiftState Shift = MouseShiftState(*Event);
    TMouseButton Button = mbLeft;
    const bool Known = MouseButtonOf(*Event, Button);
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A left double click raises OnDblClick before the press handling, and stops if the
        // control was freed.
        if (Event->type() == QEvent::MouseButtonDblClick && Button == mbLeft && !CallOut(this, OnDblClick, this))
            return;
        if (Known)
            FPressSteps->Run(
                *Event, [this, Button, Shift, P] { CallOut(this, OnMouseDown, this, Button, Shift, P.x(), P.y()); });
        break;
    case QEvent::MouseButtonRelease:
        if (Known && !CallOut(this, OnMouseUp, this, Button, Shift, P.x(), P.y()))
            return;
        // OnClick follows a left release inside the control.
        if (Button == mbLeft && rect().contains(P) && !CallOut(this, OnClick, this))
            return;
        // The control holds the mouse from a press until the last button is up.
        if (Event->buttons() == Qt::NoButton)
            CallOut(this, OnCaptureChanged, this);
        break;
    case QEvent::MouseMove:
        CallOut(this, OnMouseMove, this, Shift, P.x(), P.y());
        break;
    default:
        break;
    }
}

bool TCustomZorEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    const TWidgetCall Call(this);
    // A handler freed the control: the event is taken, and the widget, kept until the event loop, sees nothing.
    const auto gone = [Event] {
        Event->accept();
        return true;
    };
    if (!RunWaitingSteps(this, Event))
        return gone();
    // Mouse events are only reported to the host. Unless the control was freed, they then go on to
    // the widget.
    if (Watched == FWindow->MouseWidget()) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            EditMouse(static_cast<QMouseEvent *>(Event));
            if (!Call.Alive())
                return gone();
            break;
        default:
            break;
        }
    }
    if (Watched != EditWidget())
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::KeyPress: {
        const bool taken = EditKeyPress(static_cast<QKeyEvent *>(Event));
        return Call.Alive() ? taken : gone();
    }
    case QEvent::KeyRelease: {
        const bool taken = EditKeyRelease(static_cast<QKeyEvent *>(Event));
        return Call.Alive() ? taken : gone();
    }
    case QEvent::FocusIn:
        // A popup menu takes the focus only for a while; the field is not left.
        if (static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason) {
            // Auto-select is skipped when the focus comes from a left click, so the click can
            // still place the caret.
            if (FAutoSelect && !FWindow->MultiLine() && !(QApplication::mouseButtons() & Qt::LeftButton))
                SelectAll();
            DoEnter();
        }
        break;
    case QEvent::FocusOut:
        if (static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason)
            DoExit();
        break;
    case QEvent::ContextMenu:
        // The context menu focuses the field first, so its edit actions act on this field.
        EditWidget()->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    return Call.Alive() ? QWidget::eventFilter(Watched, Event) : gone();
}
