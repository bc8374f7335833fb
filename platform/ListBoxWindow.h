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
//
// Selection: one current item, or with LBS_EXTENDEDSEL / LBS_MULTIPLESEL a selected flag per item and a
// caret. Setting the current item or the caret scrolls it into view. The user's input reaches the window as
// the messages below (keys, clicks, scrolling, the wheel); a change of selection the user made is told
// through OnNotify as LBN_SELCHANGE, a double click as LBN_DBLCLK.
#include "ControlEvents.h"
#include "WinGeometry.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinTypes.h"

#include <QString>

#include <functional>
#include <vector>

inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;

inline constexpr UINT LB_ADDSTRING = 0x0180;    // 0, const QString *: the new index
inline constexpr UINT LB_INSERTSTRING = 0x0181; // index (-1 appends), const QString *: the index
inline constexpr UINT LB_DELETESTRING = 0x0182; // index: the count left
inline constexpr UINT LB_RESETCONTENT = 0x0184; // removes every item
inline constexpr UINT LB_SETCURSEL = 0x0186;    // index or -1; LB_ERR for -1 too
inline constexpr UINT LB_GETCURSEL = 0x0188;    // the current item, LB_ERR for none
inline constexpr UINT LB_GETTEXT = 0x0189;      // index, QString *: the length
inline constexpr UINT LB_GETTEXTLEN = 0x018A;   // index: the length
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
inline constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;      // width of each column (multi-column style)
inline constexpr UINT LB_SETTOPINDEX = 0x0197;         // index: LB_ERR outside the items
inline constexpr UINT LB_GETITEMRECT = 0x0198;         // index, TRect *: LB_ERR for an index past the items
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;       // index, height 1..255: every row, or one item's when variable
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;       // index
inline constexpr UINT LB_SETSEL = 0x0185;              // select (0 or 1), index (-1: every item); multi-select only
inline constexpr UINT LB_GETSEL = 0x0187;              // index: 1 selected, 0 not, LB_ERR outside the items
inline constexpr UINT LB_GETSELCOUNT = 0x0190;         // LB_ERR in a single-select window
inline constexpr UINT LB_SETCARETINDEX = 0x019E;       // index; multi-select only
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9; // 0, client point: the nearest item, high word 1 when outside

// Input messages. Points travel as MakePointLParam; keys carry the TShiftState held in LParam.
inline constexpr UINT WM_KEYDOWN = 0x0100; // virtual key, TShiftState
inline constexpr UINT WM_CHAR = 0x0102;    // character
inline constexpr UINT WM_TIMER = 0x0113;   // timer id
inline constexpr UINT WM_HSCROLL = 0x0114; // MAKEWPARAM(SB_ code, position)
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEMOVE = 0x0200; // MK_ keys, client point
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A; // MAKEWPARAM(MK_ keys, delta), screen point
inline constexpr UINT WM_POINTERDOWN = 0x0246;

inline constexpr Integer WHEEL_DELTA = 120;

inline constexpr Word SB_LINEUP = 0;
inline constexpr Word SB_LINEDOWN = 1;
inline constexpr Word SB_PAGEUP = 2;
inline constexpr Word SB_PAGEDOWN = 3;
inline constexpr Word SB_THUMBPOSITION = 4;
inline constexpr Word SB_THUMBTRACK = 5;
inline constexpr Word SB_TOP = 6;
inline constexpr Word SB_BOTTOM = 7;
inline constexpr Word SB_ENDSCROLL = 8;

inline constexpr Word LBN_SELCHANGE = 1;
inline constexpr Word LBN_DBLCLK = 2;

inline constexpr WPARAM MAKEWPARAM(Word Low, Word High) { return WPARAM(Low) | (WPARAM(High) << 16); }
inline constexpr Word LOWORD(uintptr_t V) { return Word(V & 0xFFFF); }
inline constexpr Word HIWORD(uintptr_t V) { return Word((V >> 16) & 0xFFFF); }
// A point as two signed 16-bit halves, x low.
inline constexpr LPARAM MakePointLParam(Integer X, Integer Y)
{
    return LPARAM(uint32_t(Word(int16_t(X))) | (uint32_t(Word(int16_t(Y))) << 16));
}
inline constexpr TPoint PointFromLParam(LPARAM L)
{
    return {int16_t(LOWORD(uintptr_t(L))), int16_t(HIWORD(uintptr_t(L)))};
}
// The MK_ keys of a shift state.
Word ShiftStateToMouseKeys(TShiftState Shift);
TShiftState MouseKeysToShiftState(Word Keys);

// The system's smooth scrolling of list boxes. The window here never animates, so the switch only tells the
// controls that would avoid the animation; off unless set.
bool IsListBoxSmoothScrolling();
void SetListBoxSmoothScrolling(bool Value);

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002; // LB_ADDSTRING places the text in order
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
    // Hears LBN_SELCHANGE and LBN_DBLCLK (LBS_NOTIFY).
    std::function<void(Word Code)> OnNotify;

private:
    struct TItem {
        QString Text;
        LPARAM Data = 0;
        Integer Height = 0; // variable-height style only
    };

    bool IsVariable() const { return (FStyle & LBS_OWNERDRAWVARIABLE) != 0; }
    bool IsMultiSel() const { return (FStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool IsExtendedSel() const { return (FStyle & LBS_EXTENDEDSEL) != 0; }
    void Notify(Word Code);
    // The top index that shows Index whole (as far as it fits); the top index itself when it does already.
    void MakeVisible(Integer Index);
    // How many rows a page moves: the whole rows that fit below the top, at least 1.
    Integer PageRows() const;
    Integer VisibleColumns() const;
    // The item under P, else the last item shown with Outside set.
    Integer NearestItem(const TPoint &P, bool &Outside) const;
    LRESULT ItemFromPoint(const TPoint &P) const;
    LRESULT GetSel(Integer Index) const;
    LRESULT SetSel(bool Select, Integer Index);
    LRESULT SetCaretIndex(Integer Index);
    // The user's moves: a key, a click; Scroll moves the top index by a scroll bar code.
    void KeyDown(Integer Key, TShiftState Shift);
    void Click(const TPoint &P, Word Keys, bool Double);
    // Makes Index the current item (single select) or the caret with the selection the keys ask for.
    void UserSelect(Integer Index, TShiftState Shift, bool Toggle);
    void Scroll(Word Code, Integer Pos, bool Horizontal);
    void Wheel(Integer Delta);
    void ScrollTo(Integer Top);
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
    std::vector<TItem> FItems;   // empty in no-data style
    Integer FCurSel = -1;        // single select; the caret of a multi-select window
    Integer FAnchor = -1;        // where a Shift range starts
    std::vector<bool> FSelected; // multi-select only, one per item
    Integer FTopIndex = 0;
    Integer FItemHeight = 16;
    Integer FColumnWidth = 0;
    Integer FHorizontalExtent = 0;
    Integer FTabStop = 0;
    Integer FClientWidth = 0;
    Integer FClientHeight = 0;
};
