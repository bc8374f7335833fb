/*
 * The TStrings view of a list box's items. Each operation either asks the list box window through
 * Perform with LB_ messages or, for a virtual style, goes to the list box's virtual text, object
 * and find calls. On a virtual list, edits are ignored and Add answers -1. Replacing, exchanging
 * and moving an item are built from a delete and an insert, with the item's data word carried
 * across by hand and the current item put back. The update state turns the window's redraw off,
 * and Refresh repaints when it is turned back on.
 */
#include "ZorControls_ListBox.h"

#include "SysUtils.h"

namespace {

const QString SInsertLineError = QStringLiteral("Unable to insert a line");

} // namespace

bool TZorListBoxStrings::IsVirtual() const { return ListBox->IsVirtual(); }

QString TZorListBoxStrings::Get(Integer Index) const
{
    QString S;
    if (IsVirtual()) {
        ListBox->GetVirtualText(Index, S);
        return S;
    }
    // The length is asked first. LB_ERR means Index is outside the items and raises the list index
    // error. A length of 0 skips the text request and answers an empty string.
    const LRESULT Len = ListBox->Perform(LB_GETTEXTLEN, WPARAM(Index));
    if (Len == LB_ERR)
        Error(SListIndexError, Index);
    if (Len > 0) {
        const LRESULT Got = ListBox->Perform(LB_GETTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(&S));
        // The window answers the number of characters it copied; a negative answer leaves S empty.
        S.truncate(qMax<LRESULT>(Got, 0));
    }
    return S;
}

Integer TZorListBoxStrings::GetCount() const { return Integer(ListBox->Perform(LB_GETCOUNT)); }

TObject *TZorListBoxStrings::GetObject(Integer Index) const
{
    if (IsVirtual())
        return ListBox->GetVirtualObject(Index);
    // The index is checked, not the data: an item may hold the same value as the window's error answer.
    CheckIndex(Index, GetCount() - 1);
    // The item's data word is read back as the object pointer that PutObject stored.
    return reinterpret_cast<TObject *>(ListBox->ReadItemData(Index));
}

void TZorListBoxStrings::Put(Integer Index, const QString &S)
{
    // A virtual list has no text to replace; deleting the item here would only shrink the list.
    if (IsVirtual())
        return;
    CheckIndex(Index, GetCount() - 1);
    // Deleting and reinserting at Index can move or clear the selection, so the current item is
    // saved here and restored last.
    const Integer OldItemIndex = ListBox->ItemIndex();
    const LPARAM TempData = ListBox->ReadItemData_Inner(Index);
    // Data 0 while the item is deleted, so nothing it points to is touched by the deletion.
    ListBox->WriteItemData_Inner(Index, 0);
    Delete(Index);
    InsertObject(Index, S, nullptr);
    // InsertObject stored a null object, so the old data word goes back through the inner writer
    // and the item keeps it.
    ListBox->WriteItemData_Inner(Index, TempData);
    ListBox->SetItemIndex(OldItemIndex);
}

void TZorListBoxStrings::PutObject(Integer Index, TObject *AObject)
{
    // Index -1 stores nothing, and neither does a virtual list.
    if (Index != -1 && !IsVirtual())
        ListBox->WriteItemData(Index, reinterpret_cast<LPARAM>(AObject));
}

void TZorListBoxStrings::SetUpdateState(bool Updating)
{
    // Updating true turns the window's redraw off; false turns it on again and repaints the whole
    // list.
    ListBox->Perform(WM_SETREDRAW, WPARAM(!Updating));
    if (!Updating)
        ListBox->Refresh();
}

Integer TZorListBoxStrings::Add(const QString &S)
{
    if (IsVirtual())
        return -1;
    const LRESULT Result = ListBox->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&S));
    if (Result < 0)
        throw EOutOfResources(SInsertLineError);
    return Integer(Result);
}

Integer TZorListBoxStrings::AddObject(const QString &S, TObject *AObject)
{
    const Integer Result = Add(S);
    // The -1 of a virtual list stores no object.
    if (Result >= 0)
        ListBox->FItems->PutObject(Result, AObject);
    return Result;
}

void TZorListBoxStrings::Clear() { ListBox->ResetAllItems(); }

void TZorListBoxStrings::Delete(Integer Index) { ListBox->DeleteItemString(Index); }

void TZorListBoxStrings::Exchange(Integer Index1, Integer Index2)
{
    if (IsVirtual())
        return;
    // Put keeps the replaced item's own data word, so the words are swapped by hand. With A(dA) at
    // Index1 and B(dB) at Index2, Put(Index1, B) gives B(dA), the write gives B(dB), Put(Index2,
    // A) gives A(dB), and the last write gives A(dA). The current item then follows its item to
    // the other index.
    Updating([&] {
        const Integer OldItemIndex = ListBox->ItemIndex();
        const LPARAM TempData = ListBox->ReadItemData_Inner(Index1);
        const QString TempString = Get(Index1);
        Put(Index1, Get(Index2));
        ListBox->WriteItemData_Inner(Index1, ListBox->ReadItemData_Inner(Index2));
        Put(Index2, TempString);
        ListBox->WriteItemData_Inner(Index2, TempData);
        if (OldItemIndex == Index1)
            ListBox->SetItemIndex(Index2);
        else if (OldItemIndex == Index2)
            ListBox->SetItemIndex(Index1);
    });
}

Integer TZorListBoxStrings::IndexOf(const QString &S) const
{
    if (IsVirtual())
        return ListBox->FindVirtualText(S);
    // A start of -1 searches the whole list. The window's answer is returned as it is, so a miss
    // comes back as its error value.
    return Integer(ListBox->Perform(LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(&S)));
}

void TZorListBoxStrings::Insert(Integer Index, const QString &S)
{
    if (IsVirtual())
        return;
    if (ListBox->Perform(LB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(&S)) < 0)
        throw EOutOfResources(SInsertLineError);
}

void TZorListBoxStrings::InsertObject(Integer Index, const QString &S, TObject *AObject)
{
    Insert(Index, S);
    ListBox->FItems->PutObject(Index, AObject);
}

void TZorListBoxStrings::Move(Integer CurIndex, Integer NewIndex)
{
    if (IsVirtual())
        return;
    Updating([&] {
        // FMoving is true only while the item is deleted and reinserted. It is cleared again
        // before any exception from those steps goes on.
        ListBox->FMoving = true;
        try {
            if (CurIndex != NewIndex) {
                const QString TempString = Get(CurIndex);
                // Checked before the item leaves its place, so a bad target loses nothing.
                CheckIndex(NewIndex, GetCount() - 1);
                const LPARAM TempData = ListBox->ReadItemData_Inner(CurIndex);
                // As in Put, data 0 while the item is deleted.
                ListBox->WriteItemData_Inner(CurIndex, 0);
                Delete(CurIndex);
                Insert(NewIndex, TempString);
                // Insert leaves the data alone, so the saved word is written at the item's new
                // place.
                ListBox->WriteItemData_Inner(NewIndex, TempData);
            }
        } catch (...) {
            ListBox->FMoving = false;
            throw;
        }
        ListBox->FMoving = false;
    });
}
