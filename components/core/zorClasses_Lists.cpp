/*
 * Implements a growable list of untyped pointers whose bad indexes, counts and capacities raise
 * EListError, set operations between such lists, and collections that own items created through an
 * item-class factory. TFList keeps FList as large as FCapacity; only the first FCount entries are
 * live, Add and Insert call Grow when full, and SetCapacity reallocates and copies the live
 * entries. A TFCollectionItem's constructor and destructor both go through JoinCollection, so
 * creating an item appends it to its collection's FItems and deleting it removes it. TFCollection
 * deletes its items in Clear and in its destructor.
 */
#include "zorClasses_Lists.h"

#include "SysUtils.h"
#include "SysUtils_Format.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace {

const QString SListIndexError = QStringLiteral("List index out of bounds (%d)");
const QString SListCapacityError = QStringLiteral("List capacity out of bounds (%d)");
const QString SListCountError = QStringLiteral("List count out of bounds (%d)");

} // namespace

// ---- TFList ----

TFList::~TFList()
{
    // The destructor cannot reach an override of Clear; the base's is all a list needs here.
    TFList::Clear();
}

void TFList::Error(const QString &Msg, Integer Data) { throw EListError(Format(Msg, Data)); }

// Limit is the highest valid index: callers pass FCount for insertion points and FCount - 1 for
// existing entries, so an empty list rejects every Get, Delete and Last.
void TFList::CheckIndex(Integer Index, Integer Limit) const
{
    if (Index < 0 || Index > Limit)
        Error(SListIndexError, Index);
}

Integer TFList::Add(void *Item)
{
    if (FCount == FCapacity)
        Grow();
    FList[FCount] = Item;
    return FCount++;
}

void TFList::Insert(Integer Index, void *Item)
{
    CheckIndex(Index, FCount);
    if (FCount == FCapacity)
        Grow();
    // Shifts entries Index..FCount-1 one slot right into the room Grow ensured; e.g. with count 3,
    // inserting at 1 moves entries 1 and 2 to 2 and 3.
    std::move_backward(FList.begin() + Index, FList.begin() + FCount, FList.begin() + FCount + 1);
    FList[Index] = Item;
    ++FCount;
}

void TFList::Delete(Integer Index)
{
    CheckIndex(Index, FCount - 1);
    // The count drops first so the move copies entries Index+1 up to the old last one down by one;
    // the old last slot is not cleared.
    --FCount;
    std::move(FList.begin() + Index + 1, FList.begin() + FCount + 1, FList.begin() + Index);
}

void *TFList::Get(Integer Index) const
{
    CheckIndex(Index, FCount - 1);
    return FList[Index];
}

void *TFList::Last() const { return Get(FCount - 1); }

Integer TFList::IndexOf(const void *Item) const
{
    const auto End = FList.begin() + FCount;
    const auto Found = std::find(FList.begin(), End, Item);
    return Found == End ? -1 : Integer(Found - FList.begin());
}

Integer TFList::Remove(const void *Item)
{
    const Integer Index = IndexOf(Item);
    if (Index >= 0)
        Delete(Index);
    return Index;
}

void TFList::Move(Integer CurIndex, Integer NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    if (CurIndex < 0 || CurIndex >= FCount)
        Error(SListIndexError, NewIndex);
    CheckIndex(NewIndex, FCount - 1);
    const auto Cur = FList.begin() + CurIndex;
    const auto New = FList.begin() + NewIndex;
    // Rotation moves one entry and shifts those between; e.g. [A,B,C,D] with Move(1,3) gives
    // [A,C,D,B], and Move(3,1) gives [A,D,B,C].
    if (CurIndex < NewIndex)
        std::rotate(Cur, Cur + 1, New + 1);
    else
        std::rotate(New, Cur, Cur + 1);
}

void TFList::Clear()
{
    // The count goes to 0 first, so SetCapacity(0) passes its rule that capacity never drops below
    // the count.
    SetCount(0);
    SetCapacity(0);
}

void TFList::SetCapacity(Integer Value)
{
    if (Value < FCount || Value > MaxListSize)
        Error(SListCapacityError, Value);
    if (Value == FCapacity)
        return;
    std::vector<void *> Resized(size_t(Value), nullptr);
    std::copy(FList.begin(), FList.begin() + FCount, Resized.begin());
    FList.swap(Resized);
    FCapacity = Value;
}

void TFList::SetCount(Integer Value)
{
    if (Value < 0 || Value > MaxListSize)
        Error(SListCountError, Value);
    if (Value > FCapacity)
        SetCapacity(Value);
    if (Value > FCount)
        std::fill(FList.begin() + FCount, FList.begin() + Value, nullptr);
    FCount = Value;
}

void TFList::Grow()
{
    // Below the limit the sum stays far from Integer's end; above it the capacity check raises.
    const Integer Delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
    // Capacities 0, 4 and 8 grow by 4, those from 9 to 64 by 16, larger ones by a quarter, e.g. 80
    // to 100.
    SetCapacity(FCapacity + Delta);
}

// With ListB, ListA is the destination side and ListB the operand; without it, this list is the
// destination and ListA the operand; a null list counts as empty. Both sides are copied first, so
// this may also be ListA or ListB.
void TFList::Assign(const TFList *ListA, TFListAssignOp AOperator, const TFList *ListB)
{
    const auto Entries = [](const TFList *L) {
        return L ? std::vector<void *>(L->FList.begin(), L->FList.begin() + L->FCount) : std::vector<void *>();
    };
    const std::vector<void *> Dest = ListB ? Entries(ListA) : Entries(this);
    const std::vector<void *> Operand = Entries(ListB ? ListB : ListA);
    const std::unordered_set<void *> InDest(Dest.begin(), Dest.end());
    const std::unordered_set<void *> InOperand(Operand.begin(), Operand.end());

    std::vector<void *> Result;
    const auto Keep = [&Result](const std::vector<void *> &From, const std::unordered_set<void *> &Other,
                                bool InOther) {
        for (void *P : From)
            if (Other.contains(P) == InOther)
                Result.push_back(P);
    };
    // Example with destination [A,B,C] and operand [B,D]: laCopy gives [B,D], laAnd [B], laOr
    // [A,B,C,D], laXor [A,C,D], laSrcUnique [D], laDestUnique [A,C].
    switch (AOperator) {
    case laCopy:
        Result = Operand;
        break;
    case laAnd:
        Keep(Dest, InOperand, true);
        break;
    case laOr:
        Result = Dest;
        Keep(Operand, InDest, false);
        break;
    case laXor:
        Keep(Dest, InOperand, false);
        Keep(Operand, InDest, false);
        break;
    case laSrcUnique:
        Keep(Operand, InDest, false);
        break;
    case laDestUnique:
        Keep(Dest, InOperand, false);
        break;
    }
    // SetCount grows the capacity if needed; the result then overwrites the list from its first
    // slot.
    SetCount(Integer(Result.size()));
    std::copy(Result.begin(), Result.end(), FList.begin());
}

// ---- TFCollectionItem ----

TFCollectionItem::TFCollectionItem(TFCollection *Collection) { TFCollectionItem::JoinCollection(Collection); }

TFCollectionItem::~TFCollectionItem() { TFCollectionItem::JoinCollection(nullptr); }

TFCollectionItem *TFCollectionItem::CreateToIndex(TFCollectionItemClass ItemClass, TFCollection *Collection,
                                                  Integer iToIndex)
{
    // Index equal to the current count is allowed: the new item is appended there by its
    // constructor before MoveToIndex places it.
    if (Collection && (iToIndex < 0 || iToIndex > Collection->Count()))
        TFList::Error(SListIndexError, iToIndex);
    std::unique_ptr<TFCollectionItem> Item(ItemClass(Collection));
    // The item's own constructor may have changed the collection; then Move raises and the
    // guard frees the item, which takes it out again.
    Item->MoveToIndex(iToIndex);
    return Item.release();
}

void TFCollectionItem::DetachItem()
{
    TFList &Items = FCollection->FItems;
    // An item that is last is taken out without the linear search Remove does.
    if (Items.Count() > 0 && Items.Last() == this)
        Items.Delete(Items.Count() - 1);
    else
        Items.Remove(this);
    FCollection = nullptr;
}

void TFCollectionItem::AttachItem(TFCollection *Value)
{
    Value->FItems.Add(this);
    FCollection = Value;
}

void TFCollectionItem::JoinCollection(TFCollection *Value)
{
    // Rejoining the same collection does nothing, so the item is never listed twice.
    if (Value == FCollection)
        return;
    if (FCollection)
        DetachItem();
    if (Value)
        AttachItem(Value);
}

Integer TFCollectionItem::IndexInCollection() const { return FCollection ? FCollection->FItems.IndexOf(this) : -1; }

void TFCollectionItem::MoveToIndex(Integer Value)
{
    const Integer Cur = IndexInCollection();
    // Cur is -1 when the item has no collection, so the move is skipped.
    if (Cur >= 0 && Cur != Value)
        FCollection->FItems.Move(Cur, Value);
}

// ---- TFCollection ----

TFCollection::TFCollection(TFCollectionItemClass ItemClass) : FItemClass(ItemClass) { Q_ASSERT(ItemClass); }

TFCollection::~TFCollection() { Clear(); }

// The factory's item constructor appends the new item to this collection.
TFCollectionItem *TFCollection::Add() { return FItemClass(this); }

TFCollectionItem *TFCollection::Insert(Integer Index)
{
    return TFCollectionItem::CreateToIndex(FItemClass, this, Index);
}

void TFCollection::Clear()
{
    // Always the last one: its destructor takes it out through the fast path, and an item whose
    // destructor frees others cannot leave a stale index behind.
    while (FItems.Count() > 0)
        delete GetItem(FItems.Count() - 1);
    FItems.Clear();
}

TFCollectionItem *TFCollection::GetItem(Integer Index) const
{
    return static_cast<TFCollectionItem *>(FItems.Get(Index));
}

void TFCollection::Assign(const TPersistent *Source)
{
    const auto *From = dynamic_cast<const TFCollection *>(Source);
    if (!From) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this check Clear would empty the source before copying from it.
    if (From == this)
        return;
    Clear();
    // Each new item comes from this collection's own item class and then copies the source item at
    // the same index.
    for (Integer I = 0; I < From->Count(); ++I)
        Add()->Assign(From->GetItem(I));
}
