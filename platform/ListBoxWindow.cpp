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
    return FCount;
}

void TListBoxWindow::ResetContent()
{
    FItems.clear();
    FCount = 0;
    FCurSel = -1;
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
    return LB_OKAY;
}
