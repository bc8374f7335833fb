#pragma once
// A light pointer list and an owning collection whose items register and unregister themselves:
// no notifications, no update counting, no owner links beyond an item's collection.
#include "Classes.h"
#include "WinTypes.h"

#include <QString>
#include <vector>

inline constexpr Integer MaxListSize = 0x7FFFFFF;

enum TFListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };

class TFList {
public:
    TFList() = default;
    TFList(const TFList &) = delete;
    TFList &operator=(const TFList &) = delete;
    virtual ~TFList();

    Integer Add(void *Item);
    // Index may be Count (an append).
    void Insert(Integer Index, void *Item);
    void Delete(Integer Index);
    void *Get(Integer Index) const;
    void *Last() const;
    Integer IndexOf(const void *Item) const;
    Integer Remove(const void *Item);
    void Move(Integer CurIndex, Integer NewIndex);
    virtual void Clear();

    // Sets this list from ListA combined with ListB by the operator; without ListB this list itself
    // takes ListA's place and ListA is the other operand. Order is kept: this list's survivors first,
    // then what comes from the other operand in its order. laCopy: the operand; laAnd: entries in
    // both; laOr: all entries, those of the operand that this list lacks appended; laXor: entries in
    // exactly one of them; laSrcUnique: the operand's entries that this list lacks; laDestUnique: this
    // list's entries that the operand lacks. Either list may be this list.
    void Assign(const TFList *ListA, TFListAssignOp AOperator = laCopy, const TFList *ListB = nullptr);

    Integer Capacity() const { return FCapacity; }
    void SetCapacity(Integer Value);
    Integer Count() const { return FCount; }
    // Growing fills the new entries with nil.
    void SetCount(Integer Value);
    void *const *List() const { return FList.data(); }

    // Raises EListError with Msg formatted with Data (Msg holds one %d).
    [[noreturn]] static void Error(const QString &Msg, Integer Data);

protected:
    // Raises the capacity by 4 up to 8, by 16 up to 64, then by a quarter.
    virtual void Grow();

private:
    void CheckIndex(Integer Index, Integer Limit) const;

    std::vector<void *> FList;
    Integer FCount = 0;
    Integer FCapacity = 0;
};

class TFCollection;
class TFCollectionItem;

// An item class: the virtual constructor Create(Collection) of one kind of item.
using TFCollectionItemClass = TFCollectionItem *(*)(TFCollection *Collection);

template <class T>
TFCollectionItem *ItemClassOf(TFCollection *Collection)
{
    return new T(Collection);
}

// An item lives in at most one collection; freeing it takes it out of there.
class TFCollectionItem : public TPersistent {
public:
    // Appends the item to Collection (when not nil). A subclass's constructor takes the collection
    // and passes it on first, so the item is already in its collection while the subclass sets
    // itself up; should the subclass's constructor throw, the base's destructor takes it out again.
    // The join is made by this class's JoinCollection, since a constructor cannot reach an override.
    explicit TFCollectionItem(TFCollection *Collection);
    TFCollectionItem(const TFCollectionItem &) = delete;
    TFCollectionItem &operator=(const TFCollectionItem &) = delete;
    ~TFCollectionItem() override;

    // Creates an item of ItemClass in Collection at iToIndex (0 .. Collection's count). A bad index
    // raises the list index error before anything is created; nothing is left behind when creation
    // throws. Without a collection the item is created on its own.
    static TFCollectionItem *CreateToIndex(TFCollectionItemClass ItemClass, TFCollection *Collection, Integer iToIndex);

    TFCollection *Collection() const { return FCollection; }
    // The writer of Collection: leaves the current collection and appends the item to Value.
    virtual void JoinCollection(TFCollection *Value);
    // Index: -1 without a collection.
    Integer Index() const { return IndexInCollection(); }
    Integer IndexInCollection() const;
    // The writer of Index; a bad Value raises the list index error.
    virtual void MoveToIndex(Integer Value);

private:
    void DetachItem();
    void AttachItem(TFCollection *Value);

    TFCollection *FCollection = nullptr;
};

// Owns its items; items are kept in FItems in order.
class TFCollection : public TPersistent {
public:
    explicit TFCollection(TFCollectionItemClass ItemClass);
    TFCollection(const TFCollection &) = delete;
    TFCollection &operator=(const TFCollection &) = delete;
    ~TFCollection() override;

    // A new item of the item class, appended.
    TFCollectionItem *Add();
    // A new item at Index (0 .. Count); a bad index raises before anything is created.
    TFCollectionItem *Insert(Integer Index);
    // Frees the items from the last to the first.
    void Clear();
    TFCollectionItem *GetItem(Integer Index) const;
    Integer Count() const { return FItems.Count(); }
    TFCollectionItemClass ItemClass() const { return FItemClass; }
    // From another collection: this one's items are replaced by new ones, each assigned from the
    // source item at its place. Assigning a collection to itself changes nothing.
    void Assign(const TPersistent *Source) override;

    TFList FItems;

private:
    TFCollectionItemClass FItemClass;
};
