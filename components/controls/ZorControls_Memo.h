#pragma once
// The multi-line form of the library's edit: alignment, scroll bars, word wrap, Tab and Enter
// handling, the caret as line and column, and a line list that reads and writes the lines straight
// in the editing widget. Line breaks are CR LF in the text and count two characters in positions.
#include "Classes_Strings.h"
#include "Panels.h"
#include "ZorControls_Edit.h"

#include <memory>

class QPlainTextEdit;
class TZorMemoStrings;

// The most characters a memo holds; a longer text is refused.
inline constexpr Integer MemoCapacity = 1 << 24;

class TCustomZorMemo : public TCustomZorEdit {
public:
    // 185 x 89, no automatic height, square corners, word wrap and Enter on, Tab off.
    explicit TCustomZorMemo(QWidget *AOwner = nullptr);
    ~TCustomZorMemo() override;

    TZorMemoStrings *Lines() const { return FLines.get(); }
    void SetLines(const TStrings &Value);

    // X is the column, Y the line of the selection's start (both from 0).
    virtual TPoint GetCaretPos() const;
    // Nothing for a line that does not exist; the column is kept within the line.
    virtual void SetCaretPos(const TPoint &Value);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);

    // Called first in the destructor.
    TNotifyEvent OnDestroy;

protected:
    void KeyPress(QChar &Key) override;
    bool WantsTab() const override { return FWantTabs; }

private:
    friend class TZorMemoStrings;

    QPlainTextEdit *FEditor;
    std::unique_ptr<TZorMemoStrings> FLines;
    TAlignment FAlignment = taLeftJustify;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TZorMemo : public TCustomZorMemo {
public:
    using TCustomZorMemo::TCustomZorMemo;
};

// The lines of a memo, read and written in its editing widget. A line exists from its index 0 up
// to the last line, which is the empty line behind a final line break; Count leaves that empty
// line out.
class TZorMemoStrings : public TStrings {
public:
    explicit TZorMemoStrings(TCustomZorMemo *AMemo) : Memo(AMemo) {}

    // Clears the memo.
    void Clear() override;
    // Removes the line and its line break; nothing for a line that does not exist.
    void Delete(Integer Index) override;
    // Before an existing line: S and CR LF. Behind the last line when it is not empty: CR LF and S.
    // Nothing otherwise.
    void Insert(Integer Index, const QString &S) override;

    TCustomZorMemo *const Memo;

protected:
    // The line's whole text; empty for a line that does not exist.
    QString Get(Integer Index) const override;
    Integer GetCount() const override;
    // Replaces the line's text; nothing for a line that does not exist.
    void Put(Integer Index, const QString &S) override;
    QString GetTextStr() const override;
    // Line breaks become CR LF; the same text again changes nothing. EInvalidOperation "Text
    // exceeds memo capacity" when the memo cannot hold it; the old text stays.
    void SetTextStr(const QString &Value) override;
    // Freezes the memo's painting while updating, and repaints it at the end.
    void SetUpdateState(bool Updating) override;
};
