#pragma once
// The store behind a list box control: the item texts and per-item data, the current item, and
// the list-box messages that read and change them, with the answers and error values of the
// system's list box. Texts travel as QString pointers in the message's LParam: a text to store
// or search is a const QString *, LB_GETTEXT fills the QString * it is given (never a raw buffer
// of a size the window cannot know).
//
// In no-data style (LBS_NODATA) the window keeps only a count: adding, inserting, deleting and
// LB_SETCOUNT change the count, texts and data are not kept, and the text and search messages
// answer LB_ERR. The control itself answers for texts then.
#include "WinMessages.h"
#include "WinTypes.h"

#include <QString>

#include <vector>

inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

inline constexpr UINT LB_ADDSTRING = 0x0180;       // 0, const QString *: the new index
inline constexpr UINT LB_INSERTSTRING = 0x0181;    // index (-1 appends), const QString *: the index
inline constexpr UINT LB_DELETESTRING = 0x0182;    // index: the count left
inline constexpr UINT LB_RESETCONTENT = 0x0184;    // removes every item
inline constexpr UINT LB_SETCURSEL = 0x0186;       // index or -1; LB_ERR for -1 too
inline constexpr UINT LB_GETCURSEL = 0x0188;       // the current item, LB_ERR for none
inline constexpr UINT LB_GETTEXT = 0x0189;         // index, QString *: the length
inline constexpr UINT LB_GETTEXTLEN = 0x018A;      // index: the length
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_FINDSTRING = 0x018F;      // start, const QString *: the index
inline constexpr UINT LB_GETITEMDATA = 0x0199;     // index: the data
inline constexpr UINT LB_SETITEMDATA = 0x019A;     // index (-1 for every item), data
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2; // start, const QString *: the index
inline constexpr UINT LB_SETCOUNT = 0x01A7;        // count (no-data style only)

inline constexpr DWORD LBS_SORT = 0x0002;       // LB_ADDSTRING places the text in order
inline constexpr DWORD LBS_HASSTRINGS = 0x0040; // the window keeps the texts
inline constexpr DWORD LBS_NODATA = 0x2000;     // the window keeps only a count

// The largest number of items a window holds (the count must fit an Integer).
inline constexpr Integer MaxListBoxItems = 0x7FFFFFFF;

class TListBoxWindow {
public:
    // ItemLimit: beyond it adding and inserting answer LB_ERRSPACE.
    explicit TListBoxWindow(DWORD Style, Integer ItemLimit = MaxListBoxItems);

    DWORD Style() const { return FStyle; }
    bool IsNoData() const { return (FStyle & LBS_NODATA) != 0; }

    // The window's own handling of a message; 0 for messages it does not know.
    LRESULT DefWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    struct TItem {
        QString Text;
        LPARAM Data = 0;
    };

    bool IsValidIndex(Integer Index) const { return Index >= 0 && Index < FCount; }

    LRESULT AddString(const QString *S);
    LRESULT InsertString(Integer Index, const QString *S);
    LRESULT DeleteString(Integer Index);
    void ResetContent();
    LRESULT SetCurSel(Integer Index);
    LRESULT GetText(Integer Index, QString *Dest) const;
    LRESULT GetTextLen(Integer Index) const;
    LRESULT FindString(Integer Start, const QString *S, bool Exact) const;
    LRESULT GetItemData(Integer Index) const;
    LRESULT SetItemData(Integer Index, LPARAM Data);
    LRESULT SetCount(Integer Value);

    // The place of a new text in a sorted window: after every item not greater than S.
    Integer SortedPlace(const QString &S) const;
    // Places an item at Index (0..Count); LB_ERRSPACE when the window is full.
    LRESULT InsertItem(Integer Index, const QString &S);

    DWORD FStyle;
    Integer FItemLimit;
    Integer FCount = 0;
    std::vector<TItem> FItems; // empty in no-data style
    Integer FCurSel = -1;
};
