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
//
// The window also lays its items out on a client area the control gives it: one column of rows from the
// top index down, or with LBS_MULTICOLUMN columns of equal width filled top to bottom. Rows share one height,
// or with LBS_OWNERDRAWVARIABLE each item has its own, asked of OnMeasureItem when the item is inserted.
// Without LBS_NOINTEGRALHEIGHT the window answers a client height that holds whole rows.
#include "WinGeometry.h"
#include "WinMessages.h"
#include "WinTypes.h"

#include <QString>

#include <functional>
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
inline constexpr UINT LB_GETTOPINDEX = 0x018E;     // the first item shown
inline constexpr UINT LB_SETTABSTOPS = 0x0192;     // count, const Integer *: the tab stops
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194; // the width the rows can scroll across
inline constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;  // width of each column (multi-column style)
inline constexpr UINT LB_SETTOPINDEX = 0x0197;     // index: LB_ERR outside the items
inline constexpr UINT LB_GETITEMRECT = 0x0198;     // index, TRect *: LB_ERR for an index past the items
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;   // index, height 1..255: every row, or one item's when variable
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;   // index

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;       // LB_ADDSTRING places the text in order
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020; // each item's own height
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040; // the window keeps the texts
inline constexpr DWORD LBS_NODATA = 0x2000;     // the window keeps only a count

// The largest number of items a window holds (the count must fit an Integer).
inline constexpr Integer MaxListBoxItems = 0x7FFFFFFF;
// The tallest row a window holds.
inline constexpr Integer MaxListBoxItemHeight = 255;

class TListBoxWindow {
public:
    // ItemLimit: beyond it adding and inserting answer LB_ERRSPACE.
    explicit TListBoxWindow(DWORD Style, Integer ItemLimit = MaxListBoxItems);

    DWORD Style() const { return FStyle; }
    bool IsNoData() const { return (FStyle & LBS_NODATA) != 0; }

    // The window's own handling of a message; 0 for messages it does not know.
    LRESULT DefWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam);

    // The client area the items are laid out on.
    void SetClientSize(Integer Width, Integer Height);
    // The client height the window takes for a wanted one: whole rows (at least one) unless
    // LBS_NOINTEGRALHEIGHT or LBS_OWNERDRAWVARIABLE is set.
    Integer IntegralClientHeight(Integer Height) const;
    Integer TabStop() const { return FTabStop; }

    // Asked for the height of each item a variable-height window inserts; the answer is kept to 1..255.
    std::function<Integer(Integer Index)> OnMeasureItem;

private:
    struct TItem {
        QString Text;
        LPARAM Data = 0;
        Integer Height = 0; // variable-height style only
    };

    bool IsVariable() const { return (FStyle & LBS_OWNERDRAWVARIABLE) != 0; }
    bool IsMultiColumn() const { return (FStyle & LBS_MULTICOLUMN) != 0; }
    Integer RowHeight(Integer Index) const;
    Integer RowsPerColumn() const;
    LRESULT GetItemRect(Integer Index, TRect *Dest) const;
    LRESULT SetTopIndex(Integer Index);
    LRESULT SetItemHeight(Integer Index, Integer Height);
    // The top index kept to the items: the last page stays full, a column starts at a column's top.
    Integer ClampedTop(Integer Index) const;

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
    Integer FTopIndex = 0;
    Integer FItemHeight = 16;
    Integer FColumnWidth = 0;
    Integer FHorizontalExtent = 0;
    Integer FTabStop = 0;
    Integer FClientWidth = 0;
    Integer FClientHeight = 0;
};
