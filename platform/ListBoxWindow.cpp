#include "ListBoxWindow.h"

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
        return FCurSel;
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
        FTabStop = Index > 0 && Stops ? Stops[0] : 0;
        return 1;
    }
    default:
        return 0;
    }
}

Integer TListBoxWindow::SortedPlace(const QString &S) const
{
    const auto Place = std::upper_bound(FItems.begin(), FItems.end(), S, [](const QString &Text, const TItem &Item) {
        return Text.compare(Item.Text, Qt::CaseInsensitive) < 0;
    });
    return Integer(Place - FItems.begin());
}

LRESULT TListBoxWindow::InsertItem(Integer Index, const QString &S)
{
    if (FCount >= FItemLimit)
        return LB_ERRSPACE;
    if (!IsNoData()) {
        try {
            FItems.insert(FItems.begin() + Index, TItem{S, 0});
        } catch (const std::bad_alloc &) {
            return LB_ERRSPACE;
        }
    }
    ++FCount;
    if (FCurSel >= Index)
        ++FCurSel;
    if (IsVariable() && !IsNoData())
        FItems[size_t(Index)].Height =
            std::clamp(OnMeasureItem ? OnMeasureItem(Index) : FItemHeight, 1, MaxListBoxItemHeight);
    return Index;
}

LRESULT TListBoxWindow::AddString(const QString *S)
{
    const QString Text = S ? *S : QString();
    const bool Sorted = (FStyle & LBS_SORT) && !IsNoData();
    return InsertItem(Sorted ? SortedPlace(Text) : FCount, Text);
}

LRESULT TListBoxWindow::InsertString(Integer Index, const QString *S)
{
    if (Index == -1)
        Index = FCount;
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
    FCount = 0;
    FCurSel = -1;
    FTopIndex = 0;
}

LRESULT TListBoxWindow::SetCurSel(Integer Index)
{
    if (Index != -1 && !IsValidIndex(Index))
        return LB_ERR;
    FCurSel = Index;
    return Index == -1 ? LB_ERR : Index;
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
        const bool Match = Exact ? Text.compare(*S, Qt::CaseInsensitive) == 0 : Text.startsWith(*S, Qt::CaseInsensitive);
        if (Match)
            return Index;
    }
    return LB_ERR;
}

LRESULT TListBoxWindow::GetItemData(Integer Index) const
{
    if (!IsValidIndex(Index))
        return LB_ERR;
    return IsNoData() ? 0 : FItems[Index].Data;
}

LRESULT TListBoxWindow::SetItemData(Integer Index, LPARAM Data)
{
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
    if (!IsNoData() || Value < 0)
        return LB_ERR;
    if (Value > FItemLimit)
        return LB_ERRSPACE;
    FCount = Value;
    if (FCurSel >= FCount)
        FCurSel = -1;
    FTopIndex = ClampedTop(FTopIndex);
    return LB_OKAY;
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
    return std::max(Height / FItemHeight, 1) * FItemHeight;
}

Integer TListBoxWindow::RowHeight(Integer Index) const
{
    return IsVariable() && IsValidIndex(Index) ? FItems[size_t(Index)].Height : FItemHeight;
}

Integer TListBoxWindow::RowsPerColumn() const
{
    return std::max(FClientHeight / FItemHeight, 1);
}

Integer TListBoxWindow::ClampedTop(Integer Index) const
{
    if (FCount == 0 || Index <= 0)
        return 0;
    Index = std::min(Index, FCount - 1);
    if (IsMultiColumn()) {
        const Integer Rows = RowsPerColumn();
        const Integer Columns = std::max(FClientWidth / std::max(FColumnWidth, 1), 1);
        const Integer LastFirst = std::max((FCount - 1) / Rows - Columns + 1, 0) * Rows;
        return std::min(Index / Rows * Rows, LastFirst);
    }
    // The highest top from which the items below still fill the client area.
    Integer Room = FClientHeight;
    Integer Last = FCount;
    while (Last > 0 && Room - RowHeight(Last - 1) >= 0) {
        Room -= RowHeight(Last - 1);
        --Last;
    }
    return std::min(Index, Last);
}

LRESULT TListBoxWindow::SetTopIndex(Integer Index)
{
    if (Index != 0 && !IsValidIndex(Index))
        return LB_ERR;
    FTopIndex = ClampedTop(Index);
    return LB_OKAY;
}

LRESULT TListBoxWindow::SetItemHeight(Integer Index, Integer Height)
{
    if (Height < 1 || Height > MaxListBoxItemHeight)
        return LB_ERR;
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
        const Integer Column = Index / Rows - FTopIndex / Rows;
        const Integer Width = FColumnWidth;
        *Dest = Bounds(Column * Width, Index % Rows * FItemHeight, Width, FItemHeight);
        return LB_OKAY;
    }
    Integer Top = 0;
    if (IsVariable()) {
        for (Integer I = FTopIndex; I < Index; ++I)
            Top += RowHeight(I);
        for (Integer I = Index; I < FTopIndex; ++I)
            Top -= RowHeight(I);
    } else {
        Top = Integer((Int64(Index) - FTopIndex) * FItemHeight);
    }
    *Dest = Bounds(0, Top, FClientWidth, RowHeight(Index));
    return LB_OKAY;
}
