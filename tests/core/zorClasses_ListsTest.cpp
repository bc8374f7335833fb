/*
 * Tests for TFList, a growable list of untyped pointers, and for TFCollection with its
 * TFCollectionItem entries. The list tests fill lists with the addresses of single letters and
 * read them back as a word, so each case is checked by comparing strings. They cover growth,
 * editing, lookups, range errors and the set operations of Assign. The collection tests use item
 * classes that count their constructions and destructions and record their names when freed, so
 * ownership, order of freeing and failure handling can be checked from those counters.
 */
#include "zorClasses_Lists.h"

#include "ErrorOf.h"
#include "SysUtils.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Entries are the addresses of letters, so a list reads back as a word.
char Letters[] = "ABCDEFGHXYZ";

// Returns the address of the letter's slot in Letters, so the same letter always gives the same
// pointer and two entries compare equal exactly when they name the same letter.
void *P(char Letter) { return &Letters[QByteArray(Letters).indexOf(Letter)]; }

// Reads the list back one entry per character; a null entry prints as a dot, any other entry is
// dereferenced as the letter it points to.
QString Spelled(const TFList &L)
{
    QString S;
    for (Integer I = 0; I < L.Count(); ++I)
        S += L.Get(I) ? QChar(*static_cast<char *>(L.Get(I))) : QChar(u'.');
    return S;
}

// Appends the address of each letter in the given text, in order, through Add so the list grows
// the usual way.
void Fill(TFList &L, const char *Entries)
{
    for (const char *C = Entries; *C; ++C)
        L.Add(P(*C));
}

// Records each distinct capacity seen while 119 nil entries are appended; the step is 4 up to 12,
// then 16 up to 76, then a quarter of the old capacity, so 76 becomes 95, 95 becomes 118 and 118
// becomes 147 on the 119th Add.
TEST(TFList, GrowsBy4ThenBy16ThenByAQuarter)
{
    TFList L;
    QList<Integer> Capacities{L.Capacity()};
    for (int I = 0; I < 119; ++I) {
        L.Add(nullptr);
        if (L.Capacity() != Capacities.last())
            Capacities << L.Capacity();
    }
    EXPECT_EQ(Capacities, (QList<Integer>{0, 4, 8, 12, 28, 44, 60, 76, 95, 118, 147}));
    EXPECT_EQ(L.Count(), 119);
}

// One named edit on a full ABCD list and the word it should leave; Name also becomes the test name
// through PrintTo and the name generator below.
struct ListOp {
    const char *Name;
    std::function<void(TFList &)> Run;
    const char *Expected;
};

void PrintTo(const ListOp &C, std::ostream *Out) { *Out << C.Name; }

class TFListEdits : public testing::TestWithParam<ListOp> {};

// The list starts full (ABCD in capacity 4), so inserts also cross a growth.
TEST_P(TFListEdits, GiveTheExpectedOrder)
{
    // Four entries in a fresh list fill the first capacity of 4 exactly, which the assertion
    // checks before the edit runs.
    TFList L;
    Fill(L, "ABCD");
    ASSERT_EQ(L.Capacity(), 4);
    GetParam().Run(L);
    EXPECT_EQ(Spelled(L), GetParam().Expected);
}

// MoveInPlace uses 9 for both indices, so the case expects no error when source and target are
// equal even though 9 is out of range; RemoveFirstOfTwins appends a second B and expects only the
// first one to go.
INSTANTIATE_TEST_SUITE_P(TFList, TFListEdits,
                         testing::Values(ListOp{"InsertFirst", [](TFList &L) { L.Insert(0, P('X')); }, "XABCD"},
                                         ListOp{"InsertMiddle", [](TFList &L) { L.Insert(2, P('X')); }, "ABXCD"},
                                         ListOp{"InsertAtCountAppends", [](TFList &L) { L.Insert(4, P('X')); },
                                                "ABCDX"},
                                         ListOp{"DeleteFirst", [](TFList &L) { L.Delete(0); }, "BCD"},
                                         ListOp{"DeleteMiddle", [](TFList &L) { L.Delete(1); }, "ACD"},
                                         ListOp{"DeleteLast", [](TFList &L) { L.Delete(3); }, "ABC"},
                                         ListOp{"MoveFirstToEnd", [](TFList &L) { L.Move(0, 3); }, "BCDA"},
                                         ListOp{"MoveLastToFront", [](TFList &L) { L.Move(3, 0); }, "DABC"},
                                         ListOp{"MoveOneUp", [](TFList &L) { L.Move(1, 2); }, "ACBD"},
                                         ListOp{"MoveOneDown", [](TFList &L) { L.Move(2, 1); }, "ACBD"},
                                         ListOp{"MoveInPlace", [](TFList &L) { L.Move(9, 9); }, "ABCD"},
                                         ListOp{"RemoveFirstOfTwins",
                                                [](TFList &L) {
                                                    L.Add(P('B'));
                                                    L.Remove(P('B'));
                                                },
                                                "ACDB"},
                                         ListOp{"RemoveMissing", [](TFList &L) { L.Remove(P('Z')); }, "ABCD"},
                                         ListOp{"ShrinkCount", [](TFList &L) { L.SetCount(2); }, "AB"},
                                         // Entries revealed by growing the count again are nil, not the old pointers.
                                         ListOp{"RegrowCountFillsNil",
                                                [](TFList &L) {
                                                    L.SetCount(1);
                                                    L.SetCount(6);
                                                },
                                                "A....."},
                                         ListOp{"ClearEmpties", [](TFList &L) { L.Clear(); }, ""}),
                         [](const testing::TestParamInfo<ListOp> &I) { return std::string(I.param.Name); });

// IndexOf returns the first match, Remove returns the index it removed from or -1, and Clear drops
// both count and capacity to zero, while SetCapacity afterwards changes capacity only.
TEST(TFList, LookupsAndClear)
{
    TFList L;
    Fill(L, "ABCB");
    EXPECT_EQ(L.IndexOf(P('B')), 1);
    EXPECT_EQ(L.IndexOf(P('Z')), -1);
    EXPECT_EQ(L.Remove(P('C')), 2);
    EXPECT_EQ(L.Remove(P('Z')), -1);
    EXPECT_EQ(L.Last(), P('B'));
    EXPECT_EQ(L.List()[0], P('A'));
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.Capacity(), 0);
    L.SetCapacity(10);
    EXPECT_EQ(L.Capacity(), 10);
    EXPECT_EQ(L.Count(), 0);
}

// One failing call on an ABC list and the exact message its EListError must carry.
struct ListError {
    const char *Name;
    std::function<void(TFList &)> Run;
    const char *Message;
};

void PrintTo(const ListError &C, std::ostream *Out) { *Out << C.Name; }

class TFListErrors : public testing::TestWithParam<ListError> {};

// Three entries leave capacity at 4, so the checks after the error show that a rejected call
// changes neither the entries nor the capacity.
TEST_P(TFListErrors, RaiseWithTheTextAndLeaveTheListAlone)
{
    TFList L;
    Fill(L, "ABC");
    EXPECT_EQ(ErrorOf<EListError>([&] { GetParam().Run(L); }), GetParam().Message);
    EXPECT_EQ(Spelled(L), "ABC");
    EXPECT_EQ(L.Capacity(), 4);
}

// Valid indices for Get and Delete are 0 to Count-1 and for Insert 0 to Count; capacity must lie
// between the count and a limit, and the message prints the rejected value in decimal.
INSTANTIATE_TEST_SUITE_P(
    TFList, TFListErrors,
    testing::Values(
        ListError{"GetPastEnd", [](TFList &L) { L.Get(3); }, "List index out of bounds (3)"},
        ListError{"GetNegative", [](TFList &L) { L.Get(-1); }, "List index out of bounds (-1)"},
        ListError{"InsertPastCount", [](TFList &L) { L.Insert(4, P('X')); }, "List index out of bounds (4)"},
        ListError{"InsertNegative", [](TFList &L) { L.Insert(-1, P('X')); }, "List index out of bounds (-1)"},
        ListError{"DeleteAtCount", [](TFList &L) { L.Delete(3); }, "List index out of bounds (3)"},
        ListError{"MoveToPastEnd", [](TFList &L) { L.Move(0, 3); }, "List index out of bounds (3)"},
        // A bad source index is reported with the target index.
        ListError{"MoveFromPastEnd", [](TFList &L) { L.Move(5, 1); }, "List index out of bounds (1)"},
        ListError{"CapacityBelowCount", [](TFList &L) { L.SetCapacity(2); }, "List capacity out of bounds (2)"},
        ListError{"CapacityAboveLimit", [](TFList &L) { L.SetCapacity(0x8000000); },
                  "List capacity out of bounds (134217728)"},
        ListError{"CountNegative", [](TFList &L) { L.SetCount(-1); }, "List count out of bounds (-1)"},
        ListError{"CountAboveLimit", [](TFList &L) { L.SetCount(0x8000000); }, "List count out of bounds (134217728)"}),
    [](const testing::TestParamInfo<ListError> &I) { return std::string(I.param.Name); });

// With no entries, Last reads index Count-1, which is -1, and reports that value.
TEST(TFList, LastOfAnEmptyListRaisesWithMinusOne)
{
    TFList L;
    EXPECT_EQ(ErrorOf<EListError>([&] { L.Last(); }), "List index out of bounds (-1)");
}

// One TFListAssignOp and the word it should produce from ABCD and CDEF.
struct SetCase {
    TFListAssignOp Op;
    const char *Expected;
};

// The operation is printed as its numeric value, since the enum has no text here.
void PrintTo(const SetCase &C, std::ostream *Out) { *Out << "operation " << int(C.Op); }

class TFListSetOps : public testing::TestWithParam<SetCase> {};

// ABCD with CDEF: once into a third list (dest := A op B) and once in place (self op B).
TEST_P(TFListSetOps, CombineInOrder)
{
    // Dest starts as XYZ so the first check also shows that its old entries are dropped before the
    // result is built.
    TFList A, B, Dest;
    Fill(A, "ABCD");
    Fill(B, "CDEF");
    Fill(Dest, "XYZ");
    // The three-operand form reads A and B and writes Dest; the two-operand form that follows uses
    // A itself as the first operand, and both must give the same word.
    Dest.Assign(&A, GetParam().Op, &B);
    EXPECT_EQ(Spelled(Dest), GetParam().Expected);
    A.Assign(&B, GetParam().Op);
    EXPECT_EQ(Spelled(A), GetParam().Expected);
    // The source operand is only read, never changed.
    EXPECT_EQ(Spelled(B), "CDEF");
}

// Results keep the order of the first operand followed by new ones from the second: And keeps A's
// entries also in B (CD), Or appends B's entries missing from A (ABCDEF), Xor gives A's unshared
// then B's unshared (ABEF), SrcUnique keeps B's unshared (EF) and DestUnique keeps A's unshared
// (AB).
INSTANTIATE_TEST_SUITE_P(TFList, TFListSetOps,
                         testing::Values(SetCase{laCopy, "CDEF"}, SetCase{laAnd, "CD"}, SetCase{laOr, "ABCDEF"},
                                         SetCase{laXor, "ABEF"}, SetCase{laSrcUnique, "EF"},
                                         SetCase{laDestUnique, "AB"}));

TEST(TFList, SetOperationsMayNameThisListAsAnOperand)
{
    TFList A, B;
    Fill(A, "ABCD");
    Fill(B, "BX");
    // A is both destination and second operand here, so its entries must still be read after the
    // result begins with B's; the result is B then A's entries not in B, BXACD.
    A.Assign(&B, laOr, &A);
    EXPECT_EQ(Spelled(A), "BXACD");
    // Xor of a list with itself leaves nothing, since every entry is shared.
    A.Assign(&A, laXor);
    EXPECT_EQ(Spelled(A), "");
    Fill(A, "AB");
    // With a null source and no operation named, the list ends up empty.
    A.Assign(nullptr);
    EXPECT_EQ(Spelled(A), "");
}

// ---- collections ----

int Alive = 0;
// Alive counts items currently living, Created counts constructor runs, and Freed lists names in
// destruction order; SetUp resets all three before each test.
int Created = 0;
QStringList Freed;

// An item that updates the counters and carries a Name, so collection contents can be read back as
// text.
class TNamedItem : public TFCollectionItem {
public:
    explicit TNamedItem(TFCollection *Collection) : TFCollectionItem(Collection)
    {
        ++Alive;
        ++Created;
    }
    ~TNamedItem() override
    {
        --Alive;
        Freed << Name;
    }
    // Copies only Name from another TNamedItem; any other source goes to the base Assign, which
    // raises the conversion error tested at the end.
    void Assign(const TPersistent *Source) override
    {
        if (const auto *From = dynamic_cast<const TNamedItem *>(Source))
            Name = From->Name;
        else
            TFCollectionItem::Assign(Source);
    }
    QString Name;
};

// Fails half-way through its construction, after the base has joined the collection.
class TFailingItem : public TNamedItem {
public:
    // By the time this body runs the TNamedItem base is built and the item is the last entry of
    // its collection, as the check confirms; the throw then runs the base destructors, which must
    // take the item out again.
    explicit TFailingItem(TFCollection *Collection) : TNamedItem(Collection)
    {
        EXPECT_EQ(IndexInCollection(), Collection ? Collection->Count() - 1 : -1);
        throw std::runtime_error("no resources");
    }
};

class Collections : public testing::Test {
protected:
    void SetUp() override
    {
        Alive = 0;
        Created = 0;
        Freed.clear();
    }

    // Add builds an item of the collection's item class, so the cast holds only for collections
    // created with TNamedItem or a subclass.
    static TNamedItem *AddNamed(TFCollection &C, const QString &Name)
    {
        auto *Item = static_cast<TNamedItem *>(C.Add());
        Item->Name = Name;
        return Item;
    }

    // Besides joining the names, checks for every item that its stored index and owning collection
    // agree with its position.
    static QString Names(const TFCollection &C)
    {
        QStringList S;
        for (Integer I = 0; I < C.Count(); ++I) {
            EXPECT_EQ(C.GetItem(I)->IndexInCollection(), I);
            EXPECT_EQ(C.GetItem(I)->Collection(), &C);
            S << static_cast<TNamedItem *>(C.GetItem(I))->Name;
        }
        return S.join(u',');
    }
};

TEST_F(Collections, AddCreatesItemsOfTheItemClassThatAppendThemselves)
{
    TFCollection C(ItemClassOf<TNamedItem>);
    EXPECT_EQ(C.ItemClass(), ItemClassOf<TNamedItem>);
    AddNamed(C, "a");
    TNamedItem *B = AddNamed(C, "b");
    EXPECT_NE(dynamic_cast<TNamedItem *>(C.GetItem(1)), nullptr);
    EXPECT_EQ(B->Index(), 1);
    EXPECT_EQ(Names(C), "a,b");
    EXPECT_EQ(ErrorOf<EListError>([&] { C.GetItem(2); }), "List index out of bounds (2)");
}

TEST_F(Collections, OwnItemsAndFreeThemFromTheLast)
{
    {
        TFCollection C(ItemClassOf<TNamedItem>);
        for (const char *N : {"a", "b", "c"})
            AddNamed(C, N);
        // Deleting an item directly takes it out of its collection, leaving a and c with two
        // alive.
        delete C.GetItem(1);
        EXPECT_EQ(Names(C), "a,c");
        EXPECT_EQ(Alive, 2);
    }
    EXPECT_EQ(Alive, 0);
    // b was deleted by hand; the collection then frees the rest from the last, c before a.
    EXPECT_EQ(Freed, (QStringList{"b", "c", "a"}));
}

// An item that frees another one of its collection when it goes.
class TPairedItem : public TNamedItem {
public:
    using TNamedItem::TNamedItem;
    // Deletes its partner first, so a partner's name is recorded before this item's own.
    ~TPairedItem() override { delete Partner; }
    TFCollectionItem *Partner = nullptr;
};

TEST_F(Collections, ClearSurvivesItemsThatFreeOthers)
{
    TFCollection C(ItemClassOf<TPairedItem>);
    for (const char *N : {"a", "b", "c"})
        AddNamed(C, N);
    // c frees a while it goes, so Clear, working from the last item, must cope with a vanishing
    // from under it: a and c are recorded while c is freed, then b.
    static_cast<TPairedItem *>(C.GetItem(2))->Partner = C.GetItem(0);
    C.Clear();
    EXPECT_EQ(C.Count(), 0);
    EXPECT_EQ(Alive, 0);
    EXPECT_EQ(Freed, (QStringList{"a", "c", "b"}));
}

TEST_F(Collections, JoiningAnotherCollectionMovesTheItem)
{
    TFCollection First(ItemClassOf<TNamedItem>), Second(ItemClassOf<TNamedItem>);
    TNamedItem *A = AddNamed(First, "a");
    AddNamed(First, "b");
    AddNamed(Second, "x");
    // JoinCollection removes the item from its old collection and appends it to the new one;
    // joining the same collection again leaves its place unchanged.
    A->JoinCollection(&Second);
    EXPECT_EQ(Names(First), "b");
    EXPECT_EQ(Names(Second), "x,a");
    A->JoinCollection(&Second);
    EXPECT_EQ(Names(Second), "x,a");

    A->JoinCollection(nullptr);
    // After leaving every collection nothing owns the item, so the test frees it itself.
    const std::unique_ptr<TNamedItem> Free(A);
    EXPECT_EQ(A->Collection(), nullptr);
    EXPECT_EQ(A->Index(), -1);
    EXPECT_EQ(Names(Second), "x");
    A->MoveToIndex(3); // no collection: nothing to move
}

TEST_F(Collections, MoveToIndexReordersAndRejectsBadIndices)
{
    TFCollection C(ItemClassOf<TNamedItem>);
    for (const char *N : {"a", "b", "c", "d"})
        AddNamed(C, N);
    // Moving index 0 to 2 in a,b,c,d takes a out and puts it back at 2, giving b,c,a,d.
    C.GetItem(0)->MoveToIndex(2);
    EXPECT_EQ(Names(C), "b,c,a,d");
    C.GetItem(3)->MoveToIndex(0);
    EXPECT_EQ(Names(C), "d,b,c,a");
    // With four items the highest valid target is 3, so 4 is rejected and the order stays as it
    // was.
    EXPECT_EQ(ErrorOf<EListError>([&] { C.GetItem(1)->MoveToIndex(4); }), "List index out of bounds (4)");
    EXPECT_EQ(Names(C), "d,b,c,a");
}

struct InsertCase {
    Integer Index;
    const char *Expected;
};

void PrintTo(const InsertCase &C, std::ostream *Out) { *Out << "at " << C.Index; }

// Index 3 equals the count of three items, so that case appends.
class CollectionInserts : public Collections, public testing::WithParamInterface<InsertCase> {};

// Insert and CreateToIndex place the new item once, at the index.
TEST_P(CollectionInserts, PlaceTheNewItemAtTheIndex)
{
    TFCollection C(ItemClassOf<TNamedItem>);
    for (const char *N : {"a", "b", "c"})
        AddNamed(C, N);
    // The inserted item is renamed o next, so the item made by CreateToIndex at the same index
    // must land before it, which turns each n in the expected text into n,o.
    static_cast<TNamedItem *>(C.Insert(GetParam().Index))->Name = "n";
    EXPECT_EQ(Names(C), GetParam().Expected);
    static_cast<TNamedItem *>(C.GetItem(GetParam().Index))->Name = "o";
    static_cast<TNamedItem *>(TFCollectionItem::CreateToIndex(ItemClassOf<TNamedItem>, &C, GetParam().Index))->Name =
        "n";
    EXPECT_EQ(Names(C), QString(GetParam().Expected).replace("n", "n,o"));
}

INSTANTIATE_TEST_SUITE_P(Collections, CollectionInserts,
                         testing::Values(InsertCase{0, "n,a,b,c"}, InsertCase{1, "a,n,b,c"}, InsertCase{3, "a,b,c,n"}));

TEST_F(Collections, BadInsertIndexRaisesAndCreatesNothing)
{
    TFCollection C(ItemClassOf<TNamedItem>);
    for (const char *N : {"a", "b"})
        AddNamed(C, N);
    // With two items, -1 and 3 fall just outside the valid range 0 to 2 for placing a new item.
    for (Integer Bad : {-1, 3}) {
        const QString Expected = QStringLiteral("List index out of bounds (%1)").arg(Bad);
        EXPECT_EQ(ErrorOf<EListError>([&] { C.Insert(Bad); }), Expected);
        EXPECT_EQ(ErrorOf<EListError>([&] { TFCollectionItem::CreateToIndex(ItemClassOf<TNamedItem>, &C, Bad); }),
                  Expected);
    }
    EXPECT_EQ(Names(C), "a,b");
    // Created still counts only a and b, so both calls reject the index before any item is
    // constructed.
    EXPECT_EQ(Created, 2);
}

TEST_F(Collections, FailingConstructorLeavesNoEntryBehind)
{
    TFCollection C(ItemClassOf<TFailingItem>);
    TFCollection Named(ItemClassOf<TNamedItem>);
    AddNamed(Named, "a");
    // The collection of failing items gets a real neighbour to keep in place.
    AddNamed(Named, "b")->JoinCollection(&C);
    EXPECT_THROW(C.Add(), std::runtime_error);
    EXPECT_THROW(C.Insert(0), std::runtime_error);
    EXPECT_THROW(TFCollectionItem::CreateToIndex(ItemClassOf<TFailingItem>, &C, 0), std::runtime_error);
    EXPECT_EQ(Names(C), "b");
    // Only a and b remain alive, so each failed item's base destructor has run and no half-built
    // entry is left in C.
    EXPECT_EQ(Alive, 2);
}

TEST_F(Collections, CreateToIndexWithoutCollectionMakesAFreeItem)
{
    // Without a collection the index is not used, and the caller owns the item.
    const std::unique_ptr<TFCollectionItem> Item(TFCollectionItem::CreateToIndex(ItemClassOf<TNamedItem>, nullptr, 5));
    EXPECT_EQ(Item->Collection(), nullptr);
    EXPECT_EQ(Item->Index(), -1);
}

TEST_F(Collections, AssignCopiesEachItemIntoNewOnes)
{
    TFCollection Source(ItemClassOf<TNamedItem>), Dest(ItemClassOf<TNamedItem>);
    for (const char *N : {"a", "b", "c"})
        AddNamed(Source, N);
    AddNamed(Dest, "old");
    // Assign frees Dest's existing items and fills it with new items copied through their Assign,
    // so Dest never shares objects with Source.
    Dest.Assign(&Source);
    EXPECT_EQ(Names(Dest), "a,b,c");
    EXPECT_EQ(Freed, QStringList{"old"});
    EXPECT_NE(Dest.GetItem(0), Source.GetItem(0));
    EXPECT_EQ(Names(Source), "a,b,c");

    // Assigning a collection to itself keeps the same names, and Alive stays at six, three in each
    // collection.
    Dest.Assign(&Dest);
    EXPECT_EQ(Names(Dest), "a,b,c");
    EXPECT_EQ(Alive, 6);
}

TEST_F(Collections, AssignFromAnythingButACollectionIsTheAssignError)
{
    TFCollection C(ItemClassOf<TNamedItem>);
    TNamedItem *Item = AddNamed(C, "a");
    // The message names the source's class, or nil for a null source, and the collection keeps its
    // item.
    EXPECT_EQ(ErrorOf<EConvertError>([&] { C.Assign(Item); }), "Cannot assign a TNamedItem to a TFCollection");
    EXPECT_EQ(ErrorOf<EConvertError>([&] { C.Assign(nullptr); }), "Cannot assign a nil to a TFCollection");
    EXPECT_EQ(Names(C), "a");

    // Items without an Assign of their own cannot be copied either.
    TFCollection Plain(ItemClassOf<TFCollectionItem>), Other(ItemClassOf<TFCollectionItem>);
    Plain.Add();
    // The collection accepts Plain, but copying each plain item falls through to
    // TFCollectionItem's own Assign, which raises with both class names.
    EXPECT_EQ(ErrorOf<EConvertError>([&] { Other.Assign(&Plain); }),
              "Cannot assign a TFCollectionItem to a TFCollectionItem");
}

} // namespace
