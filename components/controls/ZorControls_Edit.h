#pragma once
// The library's text field over a Qt editing widget (a single-line one here, a multi-line one for
// the memo). Beyond the widget's own editing it draws a one-pixel border, optionally with rounded
// corners cut by the window mask; shows a picture and a caption while empty and unfocused; moves
// the caret and deletes by words with the library's word delimiters; selects all on Ctrl + A;
// keeps Enter and Esc out of single-line fields; drops the character that follows a Ctrl or Alt
// key it handled; and reports mouse enter and leave, the end of the mouse capture and a private
// command message.
#include "Classes.h"
#include "ControlEvents.h"
#include "Graphics.h"
#include "Panels.h"
#include "WinIcons.h"
#include "WinMessages.h"
#include "WinTypes.h"
#include "zorControlsLib.h"

#include <QEvent>
#include <QRegion>
#include <QString>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;

using TKeyEvent = std::function<void(QObject *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
using TOnMyCommand = std::function<void(QObject *Sender, WPARAM iWParam, LPARAM iLParam)>;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The private command message; its parameters go to OnMyCommand.
inline constexpr UINT EditCommandMessage = WM_USER + 3;

// Word jumps over Text with caret positions 0..Length(Text) (position p lies before the character
// at index p). Left: from SelStart - 1 down, the first p > 0 after a delimiter and before a word
// character, else 0. Right: from SelStart + 1 up, the first p < Length after a delimiter and before
// a word character, else Length. Delimiters are those of IsWordDelimiter.
Integer WordJumpLeft(const QString &Text, Integer SelStart);
Integer WordJumpRight(const QString &Text, Integer SelStart);
// The other end of the run of characters of one kind (word characters or delimiters) that starts
// at caret position Pos (forward: the kind of the character after Pos) or ends there (backward:
// the kind of the character before Pos). Pos itself when there is no such character.
Integer SameKindRunEnd(const QString &Text, Integer Pos);
Integer SameKindRunStart(const QString &Text, Integer Pos);

// How much of the start of Text fits into Room code units in whole characters (a letter with its combining
// marks, a pair of surrogates, a CR LF).
qsizetype FittingLength(const QString &Text, qsizetype Room);

// Hands an input method's Event to Handle (the editing widget's own handling) with its committed Text (the event's,
// or that with CR LF breaks) cut to the whole characters that fit into Room and the range the commit replaces.
void HandleFittingCommit(QInputMethodEvent *Event, const QString &Text, qsizetype Room,
                         const std::function<void(QInputMethodEvent *)> &Handle);

// Whether a key's text goes into a field as it is: it is not a control character (a pair of surrogates is text).
bool IsTypedText(const QString &Text);

// The character a key types, as the system's character message carries it: Backspace #8 (with
// Ctrl #127), Enter #13 (with Ctrl #10), Esc #27, Tab #9, Ctrl + a letter its control code, else
// the key's printable text; a null QChar for keys that type nothing.
QChar KeyTypedChar(int QtKey, Qt::KeyboardModifiers Modifiers, const QString &Text);
// Shift, Ctrl and Alt of a key event.
TShiftState KeyShiftState(Qt::KeyboardModifiers Modifiers);

// The control's window shape: its rectangle, with Round less three pixels at each corner (the
// corners of a 5 x 5 ellipse).
QRegion EditWindowRegion(Integer Width, Integer Height, bool Round);

// Counts the times Qt or the control is inside an editing widget (the widget's own events, the control's
// filter of them, its change signal). A widget whose control goes meanwhile finishes alone and goes once the
// last of them is over, later in the event loop: a handler that frees the control and then delivers the deferred
// deletes itself (as QTest::qWait does) frees nothing that Qt is still in.
class TEditorKeep {
public:
    explicit TEditorKeep(QWidget *Editor) : FEditor(Editor) {}
    TEditorKeep(const TEditorKeep &) = delete;
    TEditorKeep &operator=(const TEditorKeep &) = delete;
    void Enter() { ++FUses; }
    void Leave();
    // The control goes: the widget with it, or, while in use, hidden and without a parent until the last use.
    void Release();

private:
    QWidget *FEditor;
    int FUses = 0;
    bool FReleased = false;
};

// An editing widget of Qt's that counts its own events in Keep.
template <class W>
class TKeptEditor : public W {
public:
    TEditorKeep Keep{this};

protected:
    bool event(QEvent *Event) override
    {
        // A deferred delete frees the widget, and Keep with it.
        if (Event->type() == QEvent::DeferredDelete)
            return W::event(Event);
        Keep.Enter();
        const bool Taken = W::event(Event);
        Keep.Leave();
        return Taken;
    }
};

// The system edit under the control: text, selection and flags of one Qt editing widget.
// Positions count a line break as the two characters CR LF, as the control's Text holds it.
class TEditWindow {
public:
    virtual ~TEditWindow() { QObject::disconnect(FTextWatch); }
    // The widget that takes the focus and the keys, and the one that gets the mouse.
    virtual QWidget *Widget() const = 0;
    virtual QWidget *MouseWidget() const = 0;
    virtual TEditorKeep &Keep() const = 0;
    virtual bool MultiLine() const = 0;
    virtual QString Text() const = 0;
    // False when the text is more than the widget can hold; the old text stays.
    virtual bool SetText(const QString &Value) = 0;
    virtual void GetSel(Integer &Start, Integer &End) const = 0;
    // Start and End are kept within the text; the caret goes to End.
    virtual void SetSel(Integer Start, Integer End) = 0;
    virtual void ReplaceSel(const QString &Value) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool Value) = 0;
    virtual bool CanUndo() const = 0;
    virtual void SetReadOnly(bool Value) = 0;
    // What the user may type; 0 is the widget's own limit.
    virtual void SetTextLimit(Integer Limit) = 0;
    // Multi-line widgets show no password characters.
    virtual void SetPasswordChar(QChar Value) { (void)Value; }

    // Called after every change of the text, typed or set.
    std::function<void()> OnTextChanged;

protected:
    // The widget's change signal, cut when this goes: the widget may outlive it by a moment.
    QMetaObject::Connection FTextWatch;
};

class TCustomZorEdit : public QWidget {
public:
    // Owner is the parent widget. 121 x 25, then the automatic height; a border with rounded
    // corners; TabStop, AutoSize, AutoSelect and HideSelection on.
    explicit TCustomZorEdit(QWidget *AOwner = nullptr);
    ~TCustomZorEdit() override;

    // The editing widget inside: it holds the focus and gets the keys.
    QWidget *EditWidget() const;

    QString Text() const;
    void SetText(const QString &Value);
    bool Modified() const;
    void SetModified(bool Value);
    bool CanUndo() const;
    Integer SelStart() const;
    virtual void SetSelStart(Integer Value);
    Integer SelLength() const;
    virtual void SetSelLength(Integer Value);
    // Replaces the selection with Value.
    void SetSelTextW(const QString &Value);
    // Copies the selected text, at most BufSize - 1 characters and a terminating #0, into Buffer;
    // returns the number of characters copied.
    virtual Integer GetSelTextBuf(QChar *Buffer, Integer BufSize) const;
    virtual void Clear();
    // Selects the whole text once the events in the queue are handled.
    void SelectAll();

    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool BorderRound() const { return FBorderRound; }
    void SetBorderRound(bool Value);
    TColor ColorBorder() const { return FColorBorder; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    // How much the user may type (0: the editing widget's own limit); MaxLength is not changed.
    virtual void SetTextLimit(Integer Limit);
    // Upper or lower case: the text is kept in that case, typed, pasted or set.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    // Kept for hosts that set it: there is no OEM code page here to pass the text through, so it stays as is.
    bool OEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value) { FOEMConvert = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    // A sunken edge two pixels wide instead of the drawn border.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &Value);

    // The empty-state picture (owned from now on; 0 removes it) in its size, and the caption in
    // EmptyFont, which is drawn only when a font is set (nullptr removes it).
    HICON EmptyIcon() const { return FEmptyIcon; }
    void SetEmptyIcon(HICON Icon, Byte Width, Byte Height);
    const QString &EmptyCaption() const { return FEmptyCaption; }
    void SetEmptyCaption(const QString &Value);
    const TFont *EmptyFont() const { return FEmptyFont.get(); }
    void SetEmptyFont(const TFont *Value);

    // Left and Right on a selection put the caret at the selection's right end.
    bool IsRightLeftKey_PlaceCursor_At_BlockRight = false;

    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnCaptureChanged;
    TOnMyCommand OnMyCommand;

protected:
    // For the multi-line form: the control over Window.
    TCustomZorEdit(QWidget *AOwner, std::unique_ptr<TEditWindow> Window);

    TEditWindow &Window() const { return *FWindow; }

    virtual void Change();
    // OnKeyDown, then the library's keys; a key set to 0 is consumed.
    virtual void KeyDown(Word &Key, TShiftState Shift);
    // OnKeyPress, then the library's characters; a character set to #0 is dropped.
    virtual void KeyPress(QChar &Key);
    virtual void DoEnter();
    virtual void DoExit();
    // Tab is a character of the field rather than a move to the next control.
    virtual bool WantsTab() const { return false; }
    // The tick count for the character suppression.
    virtual DWORD KeyTick() const;

    // A one-pixel frame of the client rectangle in ColorBorder; with BorderRound also the pixel
    // one step inside each corner.
    void DrawStyleEditBorder(TCanvas &Canvas) const;
    // Unless Force, nothing when BorderRound and the size are those of the last update.
    void UpdateRegion(bool Force);

    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void TextChanged();
    // Puts the text into CharCase; False when it was so already.
    bool ApplyCharCase();
    void AdjustHeight();
    void LayoutEditWidget();
    void ApplyPalette();
    void DeleteSameKindRun(bool Backward);
    bool CharSuppressed(TShiftState Shift);
    void ForwardChar(QChar Ch);
    bool EditKeyPress(QKeyEvent *Event);
    bool EditKeyRelease(QKeyEvent *Event);
    void EditMouse(QMouseEvent *Event);

    std::unique_ptr<TEditWindow> FWindow;
    Integer FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
    bool FOEMConvert = false;
    TBorderStyle FBorderStyle = bsSingle;
    bool FBorderRound = true;
    TColor FColorBorder = clBlack;
    QChar FPasswordChar;
    bool FReadOnly = false;
    bool FAutoSize = true;
    bool FAutoSelect = true;
    bool FHideSelection = true;
    bool FCtl3D = false;
    bool FTabStop = true;
    TColor FColor = clWindow;
    TFont FFont;
    bool FSaveBorderRound = false;
    Integer FSaveWidth = -1;
    Integer FSaveHeight = 0;
    TShiftState FProcessed_KeyDown_ShiftState = 0;
    DWORD FProcessed_KeyDown_Time = 0;
    bool FForwardingChar = false;
    bool FDestroying = false;
    // A call from the editing widget (its events and its change signal) under way: the widget outlives it.
    class TWidgetCall;
    TPressSteps *FPressSteps = nullptr;
    HICON FEmptyIcon = 0;
    Byte FEmptyIcon_Width = 0;
    Byte FEmptyIcon_Height = 0;
    QString FEmptyCaption;
    std::unique_ptr<TFont> FEmptyFont;
};
