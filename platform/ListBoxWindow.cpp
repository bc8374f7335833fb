/*
 * Keeps a list box's items, selection and layout, and answers list-box messages with the system
 * list box's results and error values. DefWindowProc unpacks each message and hands it to one
 * private method, so every change of state goes through those methods. FCount is the item count in
 * every style; FItems and FSelected follow it item for item, except that FItems stays empty in
 * no-data style and FSelected in single select. Each change of the items, the client size or a row
 * height ends by passing FTopIndex back through ClampedTop, so the top index stays inside the
 * items and the last page stays full.
 */
#include "ListBoxWindow.h"

#include "WinKeys.h"

#include <algorithm>
#include <new>

TListBoxWindow::TListBoxWindow(DWORD Style, Integer ItemLimit) : FStyle(Style), FItemLimit(ItemLimit) {}

LRESULT TListBoxWindow::DefWindowProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // Indexes are the low 32 bits of WParam, so WPARAM(-1) is -1.
    const auto Index = Integer(WParam);
    switch (Msg) {
    case LB_ADDSTRING:
        return AddString(reinterpret_cast<const QString *>(LParam));
    case LB_INSERTSTRING:
        return InsertString(Index, reinterpret_cast<const QString *>(LParam));
    case LB_DELETESTRING:
        return DeleteString(Index);
    case LB_RESETCONTENT:
        ResetContent();
        return 0;
    case LB_SETCURSEL:
        return SetCurSel(Index);
    case LB_GETCURSEL:
    case LB_GETCARETINDEX:
        // FCurSel is -1 when nothing is current, and -1 equals LB_ERR, so "no selection" needs no
        // separate case.
        return FCurSel;
    case LB_SETCARETINDEX:
        return SetCaretIndex(Index);
    case LB_GETSEL:
        return GetSel(Index);
    case LB_SETSEL:
        // Unlike the other indexed messages, LB_SETSEL takes its index from LParam; WParam is only
        // the select flag.
        return SetSel(WParam != 0, Integer(LParam));
    case LB_GETSELCOUNT:
        return IsMultiSel() ? LRESULT(std::count(FSelected.begin(), FSelected.end(), true)) : LB_ERR;
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(PointFromLParam(LParam));
    case WM_KEYDOWN:
        // For this window, WM_KEYDOWN carries the shift state in LParam rather than the system's
        // repeat and scan bits.
        KeyDown(Index, TShiftState(LParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Click(PointFromLParam(LParam), LOWORD(WParam), Msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The position is the signed high word of WParam.
        Scroll(LOWORD(WParam), int16_t(HIWORD(WParam)), Msg == WM_HSCROLL);
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(int16_t(HIWORD(WParam)));
        return 0;
    case LB_GETTEXT:
        return GetText(Index, reinterpret_cast<QString *>(LParam));
    case LB_GETTEXTLEN:
        return GetTextLen(Index);
    case LB_GETCOUNT:
        return FCount;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindString(Index, reinterpret_cast<const QString *>(LParam), Msg == LB_FINDSTRINGEXACT);
    case LB_GETITEMDATA:
        return GetItemData(Index);
    case LB_SETITEMDATA:
        return SetItemData(Index, LParam);
    case LB_SETCOUNT:
        return SetCount(Integer(WParam));
    case LB_GETTOPINDEX:
        return FTopIndex;
    case LB_SETTOPINDEX:
        return SetTopIndex(Index);
    case LB_GETITEMRECT:
        return GetItemRect(Index, reinterpret_cast<TRect *>(LParam));
    case LB_SETITEMHEIGHT:
        return SetItemHeight(Index, Integer(LParam));
    case LB_GETITEMHEIGHT:
        return IsVariable() && IsValidIndex(Index) ? FItems[size_t(Index)].Height : FItemHeight;
    case LB_SETCOLUMNWIDTH:
        FColumnWidth = std::max(Index, 0);
        return LB_OKAY;
    case LB_GETHORIZONTALEXTENT:
        return FHorizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        FHorizontalExtent = std::max(Index, 0);
        return 0;
    case LB_SETTABSTOPS: {
        const auto *Stops = reinterpret_cast<const Integer *>(LParam);
        // Only the first tab stop is kept; a count of zero or a null array clears it.
        FTabStop = Index > 0 && Stops ? Stops[0] : 0;
        return 1;
    }
    default:
        return 0;
    }
}

Integer TListBoxWindow::SortedPlace(const QString &S) const
{
    // The comparison is case-insensitive, and upper_bound puts a new text after any equal ones.
    // For example, with "a", "B", "c" stored, inserting "b" gives place 2, after "B".
    const auto Place = std::upper_bound(FItems.begin(), FItems.end(), S, [](const QString &Text, const TItem &Item) {
        return Text.compare(Item.Text, Qt::CaseInsensitive) < 0;
    });
    return Integer(Place - FItems.begin());
}

LRESULT TListBoxWindow::InsertItem(Integer Index, const QString &S)
{
    // FCount is checked rather than FItems.size(), so the limit also holds in no-data style.
    if (FCount >= FItemLimit)
        return LB_ERRSPACE;
    if (!IsNoData()) {
        try {
            // In no-data style only the count grows; a failed allocation leaves every field as it
            // was.
            FItems.insert(FItems.begin() + Index, TItem{S, 0});
        } catch (const std::bad_alloc &) {
            return LB_ERRSPACE;
        }
    }
    ++FCount;
    // The current item moves down with its row. Since Index is never negative, -1 for no selection
    // stays -1.
    if (FCurSel >= Index)
        ++FCurSel;
    if (IsMultiSel())
        FSelected.insert(FSelected.begin() + Index, false);
    // A variable-height item takes OnMeasureItem's answer, or the shared height when no handler is
    // set, kept to 1..255.
    if (IsVariable() && !IsNoData())
        FItems[size_t(Index)].Height =
            std::clamp(OnMeasureItem ? OnMeasureItem(Index) : FItemHeight, 1, MaxListBoxItemHeight);
    return Index;
}

LRESULT TListBoxWindow::AddString(const QString *S)
{
    const QString Text = S ? *S : QString();
    // In no-data style there are no texts to compare, so LBS_SORT is ignored and the item is
    // appended.
    const bool Sorted = (FStyle & LBS_SORT) && !IsNoData();
    return InsertItem(Sorted ? SortedPlace(Text) : FCount, Text);
}

LRESULT TListBoxWindow::InsertString(Integer Index, const QString *S)
{
    if (Index == -1)
        Index = FCount;
    // The index may equal FCount, which appends.
    if (Index < 0 || Index > FCount)
        return LB_ERR;
    return InsertItem(Index, S ? *S : QString());
}

LRESULT TListBoxWindow::DeleteString(Integer Index)
{
    if (!IsValidIndex(Index))
        return LB_ERR;
    if (!IsNoData())
        FItems.erase(FItems.begin() + Index);
    --FCount;
    if (IsMultiSel())
        FSelected.erase(FSelected.begin() + Index);
    // The anchor is dropped only when it falls past the new end; an anchor below the deleted row
    // keeps its number.
    if (FAnchor >= FCount)
        FAnchor = -1;
    // Deleting the current item leaves no selection, and deleting an item above it moves it up one
    // row.
    if (FCurSel == Index)
        FCurSel = -1;
    else if (FCurSel > Index)
        --FCurSel;
    FTopIndex = ClampedTop(FTopIndex);
    return FCount;
}

void TListBoxWindow::ResetContent()
{
    FItems.clear();
    FSelected.clear();
    FCount = 0;
    FCurSel = -1;
    FAnchor = -1;
    FTopIndex = 0;
}

LRESULT TListBoxWindow::SetCurSel(Integer Index)
{
    if (IsMultiSel() || (Index != -1 && !IsValidIndex(Index)))
        return LB_ERR;
    // Setting -1 clears the selection but still answers LB_ERR, as the system list box does.
    FCurSel = Index;
    if (Index == -1)
        return LB_ERR;
    MakeVisible(Index);
    return Index;
}

LRESULT TListBoxWindow::GetText(Integer Index, QString *Dest) const
{
    if (IsNoData() || !Dest || !IsValidIndex(Index))
        return LB_ERR;
    *Dest = FItems[Index].Text;
    return Dest->size();
}

LRESULT TListBoxWindow::GetTextLen(Integer Index) const
{
    if (IsNoData() || !IsValidIndex(Index))
        return LB_ERR;
    return FItems[Index].Text.size();
}

LRESULT TListBoxWindow::FindString(Integer Start, const QString *S, bool Exact) const
{
    if (IsNoData() || !S || S->isEmpty())
        return LB_ERR;
    // The search begins after Start and wraps round to Start itself; any start outside the
    // items searches from the first.
    const Integer First = IsValidIndex(Start) ? Start + 1 : 0;
    for (Integer I = 0; I < FCount; ++I) {
        const auto Index = Integer((Int64(First) + I) % FCount);
        const QString &Text = FItems[Index].Text;
        const bool Match =
            Exact ? Text.compare(*S, Qt::CaseInsensitive) == 0 : Text.startsWith(*S, Qt::CaseInsensitive);
        if (Match)
            return Index;
    }
    return LB_ERR;
}

LRESULT TListBoxWindow::GetItemData(Integer Index) const
{
    if (!IsValidIndex(Index))
        return LB_ERR;
    // A no-data window stores no data, so every valid index answers 0.
    return IsNoData() ? 0 : FItems[Index].Data;
}

LRESULT TListBoxWindow::SetItemData(Integer Index, LPARAM Data)
{
    // -1 sets the data of every stored item; in no-data style nothing is stored and the answer is
    // still LB_OKAY.
    if (Index == -1) {
        for (TItem &Item : FItems)
            Item.Data = Data;
        return LB_OKAY;
    }
    if (!IsValidIndex(Index))
        return LB_ERR;
    if (!IsNoData())
        FItems[Index].Data = Data;
    return LB_OKAY;
}

LRESULT TListBoxWindow::SetCount(Integer Value)
{
    // Only a no-data window takes a count directly; other styles must add their items one by one.
    if (!IsNoData() || Value < 0)
        return LB_ERR;
    if (Value > FItemLimit)
        return LB_ERRSPACE;
    FCount = Value;
    if (IsMultiSel())
        FSelected.assign(size_t(Value), false);
    // The new items all start unselected, and a current item past the new end is dropped.
    if (FCurSel >= FCount)
        FCurSel = -1;
    FAnchor = -1;
    FTopIndex = ClampedTop(FTopIndex);
    return LB_OKAY;
}

// ---- Selection ----

namespace {

// Pairs each shift flag with its MK_ bit; both conversions walk this one table.
constexpr std::pair<TShiftState, Word> MouseKeyOfShift[] = {
    {ssLeft, MK_LBUTTON}, {ssRight, MK_RBUTTON}, {ssMiddle, MK_MBUTTON}, {ssShift, MK_SHIFT}, {ssCtrl, MK_CONTROL}};

} // namespace

Word ShiftStateToMouseKeys(TShiftState Shift)
{
    Word Keys = 0;
    for (const auto &[State, Key] : MouseKeyOfShift)
        if (Shift & State)
            Keys |= Key;
    return Keys;
}

TShiftState MouseKeysToShiftState(Word Keys)
{
    TShiftState Shift = 0;
    for (const auto &[State, Key] : MouseKeyOfShift)
        if (Keys & Key)
            Shift |= State;
    return Shift;
}

namespace {

// A single switch for the whole process, off until SetListBoxSmoothScrolling is called.
bool SmoothScrolling = false;

} // namespace

bool IsListBoxSmoothScrolling() { return SmoothScrolling; }

void SetListBoxSmoothScrolling(bool Value) { SmoothScrolling = Value; }

void TListBoxWindow::Notify(Word Code)
{
    // Nothing is sent unless the style has LBS_NOTIFY and a handler is set.
    if ((FStyle & LBS_NOTIFY) && OnNotify)
        OnNotify(Code);
}

LRESULT TListBoxWindow::GetSel(Integer Index) const
{
    if (!IsValidIndex(Index))
        return LB_ERR;
    // In single select, only the current item counts as selected.
    return IsMultiSel() ? LRESULT(FSelected[size_t(Index)]) : LRESULT(Index == FCurSel);
}

LRESULT TListBoxWindow::SetSel(bool Select, Integer Index)
{
    // -1 selects or clears every item at once.
    if (!IsMultiSel() || (Index != -1 && !IsValidIndex(Index)))
        return LB_ERR;
    if (Index == -1)
        FSelected.assign(FSelected.size(), Select);
    else
        FSelected[size_t(Index)] = Select;
    return LB_OKAY;
}

LRESULT TListBoxWindow::SetCaretIndex(Integer Index)
{
    if (!IsMultiSel() || !IsValidIndex(Index))
        return LB_ERR;
    FCurSel = Index;
    MakeVisible(Index);
    return LB_OKAY;
}

void TListBoxWindow::UserSelect(Integer Index, TShiftState Shift, bool Toggle)
{
    if (!IsMultiSel()) {
        // Picking the current item again sends no LBN_SELCHANGE.
        if (Index == FCurSel)
            return;
        FCurSel = Index;
        MakeVisible(Index);
        Notify(LBN_SELCHANGE);
        return;
    }
    if (Toggle) {
        // A toggle flips one item and makes it the anchor of any later Shift range.
        FSelected[size_t(Index)] = !FSelected[size_t(Index)];
        FAnchor = Index;
    } else if (IsExtendedSel()) {
        // Without Shift, or with no anchor yet, the anchor moves to Index. The selection then
        // becomes exactly the range between anchor and Index: with the anchor at 2 and Index 5,
        // items 2 to 5 are selected and all others cleared.
        if (!(Shift & ssShift) || FAnchor < 0)
            FAnchor = Index;
        FSelected.assign(FSelected.size(), false);
        for (Integer I = std::min(FAnchor, Index); I <= std::max(FAnchor, Index); ++I)
            FSelected[size_t(I)] = true;
    }
    // A simple multi-select window given neither a toggle nor extended select changes no flags,
    // and only the caret moves.
    FCurSel = Index;
    MakeVisible(Index);
    Notify(LBN_SELCHANGE);
}

// ---- The user's input ----

Integer TListBoxWindow::NearestItem(const TPoint &P, bool &Outside) const
{
    // Points off the client area are still mapped to the nearest item, but Outside is set.
    Outside = P.X < 0 || P.Y < 0 || P.X >= FClientWidth || P.Y >= FClientHeight;
    // A point beyond the items is nearest to the last item shown.
    Integer Nearest = std::clamp(FTopIndex, 0, std::max(FCount - 1, 0));
    for (Integer I = Nearest; I < FCount; ++I) {
        TRect R;
        GetItemRect(I, &R);
        // The walk stops at the first row that starts past the client area, so only rows shown are
        // tested.
        if (R.Top >= FClientHeight || R.Left >= FClientWidth)
            break;
        if (!Outside && P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom)
            return I;
        Nearest = I;
    }
    // When no row contains P, the last row shown is the nearest item. An empty window answers 0
    // with Outside set.
    Outside = true;
    return Nearest;
}

LRESULT TListBoxWindow::ItemFromPoint(const TPoint &P) const
{
    bool Outside = false;
    const Integer Index = NearestItem(P, Outside);
    // The index is packed as a Word, so only its low 16 bits reach the low word; the high word is
    // 1 for a point outside the items or an empty window.
    return LRESULT(MAKEWPARAM(Word(Index), Outside || FCount == 0 ? 1 : 0));
}

void TListBoxWindow::KeyDown(Integer Key, TShiftState Shift)
{
    if (FCount == 0)
        return;
    // In a multi-column window, Left and Right jump by a whole column of rows.
    const Integer Rows = IsMultiColumn() ? RowsPerColumn() : 1;
    const Integer From = FCurSel;
    Integer To;
    switch (Key) {
    case VK_UP:
        To = From - 1;
        break;
    case VK_DOWN:
        To = From + 1;
        break;
    case VK_LEFT:
        To = From - Rows;
        break;
    case VK_RIGHT:
        To = From + Rows;
        break;
    case VK_PRIOR:
        To = From - PageRows();
        break;
    case VK_NEXT:
        To = From + PageRows();
        break;
    case VK_HOME:
        To = 0;
        break;
    case VK_END:
        To = FCount - 1;
        break;
    case VK_SPACE:
        // A simple multi-select window toggles the caret's item.
        if ((FStyle & LBS_MULTIPLESEL) && !IsExtendedSel() && From >= 0)
            UserSelect(From, Shift, true);
        return;
    default:
        return;
    }
    // With no current item, every moving key except End starts at the first item.
    if (From < 0)
        To = Key == VK_END ? FCount - 1 : 0;
    To = std::clamp(To, 0, FCount - 1);
    if ((FStyle & LBS_MULTIPLESEL) && !IsExtendedSel()) {
        // A simple multi-select window moves only its caret.
        FCurSel = To;
        MakeVisible(To);
        return;
    }
    UserSelect(To, Shift, false);
}

void TListBoxWindow::Click(const TPoint &P, Word Keys, bool Double)
{
    bool Outside = false;
    const Integer Index = NearestItem(P, Outside);
    if (FCount == 0 || Outside)
        return;
    // Simple multi-select toggles on every click, extended select only with Ctrl; single select
    // never toggles.
    const bool Toggle = IsMultiSel() && (!IsExtendedSel() || (Keys & MK_CONTROL));
    UserSelect(Index, MouseKeysToShiftState(Keys), Toggle);
    if (Double)
        Notify(LBN_DBLCLK);
}

Integer TListBoxWindow::PageRows() const
{
    if (!IsVariable())
        return std::max(FClientHeight / FItemHeight, 1);
    Integer Room = FClientHeight;
    Integer Rows = 0;
    // Variable rows are counted from the top down while they fit whole, so a taller row lowers the
    // page.
    for (Integer I = std::max(FTopIndex, 0); I < FCount && Room - RowHeight(I) >= 0; ++I) {
        Room -= RowHeight(I);
        ++Rows;
    }
    return std::max(Rows, 1);
}

Integer TListBoxWindow::VisibleColumns() const { return std::max(FClientWidth / std::max(FColumnWidth, 1), 1); }

// The target is first kept to the items, then ClampedTop keeps the last page full.
void TListBoxWindow::ScrollTo(Integer Top) { FTopIndex = ClampedTop(std::clamp(Top, 0, std::max(FCount - 1, 0))); }

void TListBoxWindow::MakeVisible(Integer Index)
{
    if (!IsValidIndex(Index))
        return;
    if (IsMultiColumn()) {
        const Integer Rows = RowsPerColumn();
        // Items fill columns top to bottom, so an item's column is its index divided by the rows
        // per column.
        const Integer Column = Index / Rows;
        const Integer First = FTopIndex / Rows;
        if (Column < First)
            ScrollTo(Column * Rows);
        else if (Column >= First + VisibleColumns())
            ScrollTo((Column - VisibleColumns() + 1) * Rows);
        return;
    }
    if (Index < FTopIndex) {
        ScrollTo(Index);
        return;
    }
    // The lowest top from which Index still fits whole.
    Integer Room = FClientHeight - RowHeight(Index);
    Integer Top = Index;
    while (Top > FTopIndex && Room - RowHeight(Top - 1) >= 0) {
        Room -= RowHeight(Top - 1);
        --Top;
    }
    if (Top > FTopIndex)
        ScrollTo(Top);
}

void TListBoxWindow::Scroll(Word Code, Integer Pos, bool Horizontal)
{
    // A multi-column window scrolls across by columns; a single column scrolls only up and down.
    if (Horizontal != IsMultiColumn())
        return;
    // A line is one row, or one column in a multi-column window; a page is the visible columns or
    // PageRows.
    const Integer Step = IsMultiColumn() ? RowsPerColumn() : 1;
    const Integer Page = IsMultiColumn() ? VisibleColumns() * Step : PageRows();
    switch (Code) {
    case SB_LINEUP:
        ScrollTo(FTopIndex - Step);
        break;
    case SB_LINEDOWN:
        ScrollTo(FTopIndex + Step);
        break;
    case SB_PAGEUP:
        ScrollTo(FTopIndex - Page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(FTopIndex + Page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // In a multi-column window the thumb position counts columns, so it is turned into the top
        // item of that column.
        ScrollTo(Pos * Step);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(FCount - 1);
        break;
    default:
        break;
    }
}

void TListBoxWindow::Wheel(Integer Delta)
{
    // Three rows, or one column, for each notch.
    const Integer Notches = Delta / WHEEL_DELTA;
    const Integer Step = IsMultiColumn() ? RowsPerColumn() : 3;
    ScrollTo(FTopIndex - Notches * Step);
}

// ---- Layout ----

void TListBoxWindow::SetClientSize(Integer Width, Integer Height)
{
    FClientWidth = std::max(Width, 0);
    FClientHeight = std::max(Height, 0);
    FTopIndex = ClampedTop(FTopIndex);
}

Integer TListBoxWindow::IntegralClientHeight(Integer Height) const
{
    if ((FStyle & LBS_NOINTEGRALHEIGHT) || IsVariable())
        return Height;
    // With 16-pixel rows, 50 gives 48, and 10 gives 16, because at least one row is always kept.
    return std::max(Height / FItemHeight, 1) * FItemHeight;
}

Integer TListBoxWindow::RowHeight(Integer Index) const
{
    return IsVariable() && IsValidIndex(Index) ? FItems[size_t(Index)].Height : FItemHeight;
}

Integer TListBoxWindow::RowsPerColumn() const { return std::max(FClientHeight / FItemHeight, 1); }

Integer TListBoxWindow::ClampedTop(Integer Index) const
{
    if (FCount == 0 || Index <= 0)
        return 0;
    Index = std::min(Index, FCount - 1);
    if (IsMultiColumn()) {
        const Integer Rows = RowsPerColumn();
        // Computed here the same way as VisibleColumns.
        const Integer Columns = std::max(FClientWidth / std::max(FColumnWidth, 1), 1);
        // The first item of the last column that can still be first shown. For example, with 25
        // items, 3 rows and 2 columns, this is (8 - 2 + 1) * 3 = 21, and a request for index 10
        // becomes 9, the top of its column.
        const Integer LastFirst = std::max((FCount - 1) / Rows - Columns + 1, 0) * Rows;
        return std::min(Index / Rows * Rows, LastFirst);
    }
    // The highest top from which the items below still fill the client area.
    Integer Room = FClientHeight;
    Integer Last = FCount;
    // Counts back from the end while rows fit whole. With ten 16-pixel rows and a height of 50,
    // Last stops at 7, so the top never passes 7.
    while (Last > 0 && Room - RowHeight(Last - 1) >= 0) {
        Room -= RowHeight(Last - 1);
        --Last;
    }
    return std::min(Index, Last);
}

LRESULT TListBoxWindow::SetTopIndex(Integer Index)
{
    // 0 is accepted even in an empty window.
    if (Index != 0 && !IsValidIndex(Index))
        return LB_ERR;
    FTopIndex = ClampedTop(Index);
    return LB_OKAY;
}

LRESULT TListBoxWindow::SetItemHeight(Integer Index, Integer Height)
{
    if (Height < 1 || Height > MaxListBoxItemHeight)
        return LB_ERR;
    // A fixed-height window ignores Index and sets the one shared height.
    if (IsVariable()) {
        if (!IsValidIndex(Index))
            return LB_ERR;
        FItems[size_t(Index)].Height = Height;
    } else {
        FItemHeight = Height;
    }
    FTopIndex = ClampedTop(FTopIndex);
    return LB_OKAY;
}

LRESULT TListBoxWindow::GetItemRect(Integer Index, TRect *Dest) const
{
    // Item 0 has a place even in an empty window: its row height is what the window shows.
    if (!Dest || (Index != 0 && !IsValidIndex(Index)))
        return LB_ERR;
    if (IsMultiColumn()) {
        const Integer Rows = RowsPerColumn();
        // Columns are counted from the first column shown, so columns left of it get negative x.
        const Integer Column = Index / Rows - FTopIndex / Rows;
        const Integer Width = FColumnWidth;
        *Dest = Bounds(Column * Width, Index % Rows * FItemHeight, Width, FItemHeight);
        return LB_OKAY;
    }
    Integer Top = 0;
    if (IsVariable()) {
        // A variable row's top adds the heights from the top index down to Index, or subtracts
        // them for an item above the top, which gives a negative y.
        for (Integer I = FTopIndex; I < Index; ++I)
            Top += RowHeight(I);
        for (Integer I = Index; I < FTopIndex; ++I)
            Top -= RowHeight(I);
    } else {
        // The product is taken in Int64 so a far index cannot overflow before the result is
        // narrowed.
        Top = Integer((Int64(Index) - FTopIndex) * FItemHeight);
    }
    *Dest = Bounds(0, Top, FClientWidth, RowHeight(Index));
    return LB_OKAY;
}
