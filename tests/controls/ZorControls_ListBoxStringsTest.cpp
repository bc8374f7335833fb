/*
 * Tests the list box's strings object, which keeps each text and its object in the window, and the
 * box's virtual mode, where events answer for the items. TProbeListBox records every message that
 * reaches its window procedure, can answer one in the window's place through Answer, logs each
 * call of the outer and inner item data pairs, and notes whether a deletion happens during a move.
 * ListBoxStrings starts each test with alpha, beta and gamma carrying objects A, B and C, and
 * checks texts, objects, the current item and the update bracket after each change. VirtualListBox
 * builds a virtual box of three items whose texts come from OnData.
 */
#include "ZorControls_ListBox.h"

#include "ErrorOf.h"
#include "SysUtils.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Records what reaches its window procedure and may answer a message in the window's place.
class TProbeListBox : public TZorCustomListBox {
public:
    // This name appears in the count error messages checked at the end of the file.
    TProbeListBox() { setObjectName(QStringLiteral("box1")); }

    // Message ids in the order the window procedure received them.
    QList<UINT> Sent;
    // When set and returning true, the message goes no further and its Result field is the answer.
    std::function<bool(TMessage &)> Answer;
    // The FMoving flag at each item deletion, to show whether it was part of a move.
    QList<bool> MovingAtDelete;
    QStringList DataCalls;

    using TZorCustomListBox::FMoving;

    // Each of the four overrides logs its name before calling the base, so DataCalls shows the
    // order in which the inner and outer data pairs call each other.
    LPARAM ReadItemData_Inner(Integer Index) override
    {
        DataCalls << QStringLiteral("read inner");
        return TZorCustomListBox::ReadItemData_Inner(Index);
    }
    void WriteItemData_Inner(Integer Index, LPARAM AData) override
    {
        DataCalls << QStringLiteral("write inner");
        TZorCustomListBox::WriteItemData_Inner(Index, AData);
    }
    LPARAM ReadItemData(Integer Index) override
    {
        DataCalls << QStringLiteral("read");
        return TZorCustomListBox::ReadItemData(Index);
    }
    void WriteItemData(Integer Index, LPARAM AData) override
    {
        DataCalls << QStringLiteral("write");
        TZorCustomListBox::WriteItemData(Index, AData);
    }
    void DeleteItemString(Integer Index) override
    {
        MovingAtDelete << FMoving;
        TZorCustomListBox::DeleteItemString(Index);
    }

protected:
    void WndProc(TMessage &Message) override
    {
        Sent << Message.Msg;
        if (Answer && Answer(Message))
            return;
        TZorCustomListBox::WndProc(Message);
    }
};

QStringList Lines(const TStrings &L)
{
    QStringList Result;
    for (Integer I = 0; I < L.Count(); ++I)
        Result << L.Strings(I);
    return Result;
}

// A, B and C are declared before Box, so they are destroyed after the box that holds pointers to
// them.
class ListBoxStrings : public testing::Test {
protected:
    void SetUp() override
    {
        Items().AddObject(QStringLiteral("alpha"), &A);
        Items().AddObject(QStringLiteral("beta"), &B);
        Items().AddObject(QStringLiteral("gamma"), &C);
    }
    TStrings &Items() { return *Box.ItemsW(); }
    QList<TObject *> Objects()
    {
        QList<TObject *> Result;
        for (Integer I = 0; I < Items().Count(); ++I)
            Result << Items().Objects(I);
        return Result;
    }

    QObject A, B, C;
    TProbeListBox Box;
};

// IndexOf ignores case but must match the whole text, and the -1 index given to SetObjects leaves
// every object as it was.
TEST_F(ListBoxStrings, WindowHoldsTextsAndObjects)
{
    EXPECT_EQ(Items().Add(QStringLiteral("delta")), 3);
    Items().Insert(0, QStringLiteral("first"));
    EXPECT_EQ(Lines(Items()), (QStringList{"first", "alpha", "beta", "gamma", "delta"}));
    EXPECT_EQ(Objects(), (QList<TObject *>{nullptr, &A, &B, &C, nullptr}));
    Items().SetObjects(4, &A);
    // -1 would give every item of the window the object.
    Items().SetObjects(-1, &B);
    Items().Delete(0);
    EXPECT_EQ(Objects(), (QList<TObject *>{&A, &B, &C, &A}));
    EXPECT_EQ(Box.Count(), 4);
    EXPECT_EQ(Items().IndexOf(QStringLiteral("GAMMA")), 2);
    EXPECT_EQ(Items().IndexOf(QStringLiteral("gam")), -1);
    EXPECT_EQ(Items().IndexOfObject(&C), 2);
    Items().Clear();
    EXPECT_EQ(Items().Count(), 0);
    EXPECT_EQ(Box.Count(), 0);
}

// SetText splits at both CR LF and LF and keeps the empty line; Text joins with LF and ends the
// last line with one, so a copy reads back the same lines.
TEST_F(ListBoxStrings, TextRoundTrip)
{
    Items().SetText(QStringLiteral("one\r\ntwo\n\nfour"));
    EXPECT_EQ(Lines(Items()), (QStringList{"one", "two", "", "four"}));
    EXPECT_EQ(Items().Text(), QStringLiteral("one\ntwo\n\nfour\n"));
    TStringList Copy;
    Copy.SetText(Items().Text());
    EXPECT_EQ(Lines(Copy), Lines(Items()));
}

// An object pointer with every bit set reads back as itself, and replacing the text keeps it.
TEST_F(ListBoxStrings, DataEqualToTheErrorAnswerReadsBack)
{
    TObject *const AllOnes = reinterpret_cast<TObject *>(intptr_t(-1));
    Items().SetObjects(1, AllOnes);
    EXPECT_EQ(Items().Objects(1), AllOnes);
    Items().SetStrings(1, QStringLiteral("beta2"));
    EXPECT_EQ(Objects(), (QList<TObject *>{&A, AllOnes, &C}));
}

// Each bad index raises with the index in its message, and an insert past the end raises out of
// resources; afterwards the items, the move flag and the update bracket are all as before.
TEST_F(ListBoxStrings, BadIndexesRaiseAndChangeNothing)
{
    const QString E3 = QStringLiteral("List index out of bounds (3)");
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().Strings(3); }), E3);
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().Strings(-1); }), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().Objects(3); }), E3);
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().SetStrings(3, QStringLiteral("x")); }), E3);
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().Exchange(0, 3); }), E3);
    EXPECT_EQ(ErrorOf<EListError>([&] { Items().Move(0, 3); }), E3);
    EXPECT_EQ(ErrorOf<EOutOfResources>([&] { Items().Insert(4, QStringLiteral("x")); }),
              QStringLiteral("Unable to insert a line"));
    EXPECT_EQ(Lines(Items()), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(Objects(), (QList<TObject *>{&A, &B, &C}));
    EXPECT_FALSE(Box.FMoving);
    EXPECT_EQ(Items().UpdateCount(), 0);
    EXPECT_TRUE(Box.updatesEnabled());
}

TEST_F(ListBoxStrings, FullWindowRaisesOutOfResources)
{
    // Refuses every add and insert with LB_ERRSPACE, as a full window would.
    Box.Answer = [](TMessage &M) {
        if (M.Msg != LB_ADDSTRING && M.Msg != LB_INSERTSTRING)
            return false;
        M.Result = LB_ERRSPACE;
        return true;
    };
    EXPECT_EQ(ErrorOf<EOutOfResources>([&] { Items().AddObject(QStringLiteral("x"), &A); }),
              QStringLiteral("Unable to insert a line"));
    EXPECT_EQ(ErrorOf<EOutOfResources>([&] { Items().Insert(0, QStringLiteral("x")); }),
              QStringLiteral("Unable to insert a line"));
    // A move deletes before it inserts: a refused insert must still close the bracket and the flag.
    EXPECT_THROW(Items().Move(0, 1), EOutOfResources);
    EXPECT_FALSE(Box.FMoving);
    EXPECT_EQ(Items().UpdateCount(), 0);
    EXPECT_TRUE(Box.updatesEnabled());
}

// Replacing the text of item 1 must leave the current item, 1 or 2, where it was and keep item 1's
// object.
TEST_F(ListBoxStrings, PutKeepsTheCurrentItemAndItsObject)
{
    for (Integer Current : {1, 2}) {
        Box.SetItemIndex(Current);
        Items().SetStrings(1, QStringLiteral("BETA") + QString::number(Current));
        EXPECT_EQ(Box.ItemIndex(), Current);
        EXPECT_EQ(Items().Strings(1), QStringLiteral("BETA") + QString::number(Current));
        EXPECT_EQ(Objects(), (QList<TObject *>{&A, &B, &C}));
    }
}

// The current item before the swap, the two indexes swapped, and the current item expected after.
struct ExchangeCase {
    Integer Current;
    Integer Index1, Index2;
    Integer CurrentAfter;
};

// Lets gtest print a failing case as its swap and current item.
void PrintTo(const ExchangeCase &C, std::ostream *Out)
{
    *Out << C.Index1 << " with " << C.Index2 << ", current " << C.Current;
}

class ListBoxExchange : public ListBoxStrings, public testing::WithParamInterface<ExchangeCase> {};

// Every case swaps items 0 and 2, so the current mark follows its item: 0 becomes 2, 2 becomes 0,
// and 1 or no item (-1) stays.
TEST_P(ListBoxExchange, SwapsTextsAndObjectsAndCarriesTheCurrentMark)
{
    const ExchangeCase &P = GetParam();
    Box.SetItemIndex(P.Current);
    Items().Exchange(P.Index1, P.Index2);
    EXPECT_EQ(Lines(Items()), (QStringList{"gamma", "beta", "alpha"}));
    EXPECT_EQ(Objects(), (QList<TObject *>{&C, &B, &A}));
    EXPECT_EQ(Box.ItemIndex(), P.CurrentAfter);
    EXPECT_TRUE(Box.updatesEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBoxExchange,
                         testing::Values(ExchangeCase{0, 0, 2, 2}, ExchangeCase{2, 0, 2, 0}, ExchangeCase{0, 2, 0, 2},
                                         ExchangeCase{1, 0, 2, 1}, ExchangeCase{-1, 2, 0, -1}));

// Each move deletes once with FMoving set and clears the flag afterwards; moving 0 to 2 and back
// restores the order.
TEST_F(ListBoxStrings, MoveCarriesTheObjectWhileFlaggedAsMoving)
{
    Items().Move(0, 2);
    EXPECT_EQ(Lines(Items()), (QStringList{"beta", "gamma", "alpha"}));
    EXPECT_EQ(Objects(), (QList<TObject *>{&B, &C, &A}));
    Items().Move(2, 0);
    EXPECT_EQ(Lines(Items()), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_EQ(Box.MovingAtDelete, (QList<bool>{true, true}));
    EXPECT_FALSE(Box.FMoving);
}

// Reading and writing an object go through the outer pair only.
TEST_F(ListBoxStrings, DataMovesThroughTheInnerPairObjectsThroughTheOuter)
{
    Box.DataCalls.clear();
    Items().Objects(0);
    Items().SetObjects(0, &B);
    EXPECT_EQ(Box.DataCalls, (QStringList{"read", "write"}));
    Box.DataCalls.clear();
    Items().SetStrings(0, QStringLiteral("x"));
    // The inner pair reaches the window through the outer one; Put's own insert writes its nil
    // object on the outer path before the kept data goes back through the inner one.
    EXPECT_EQ(Box.DataCalls,
              (QStringList{"read inner", "read", "write inner", "write", "write", "write inner", "write"}));
    EXPECT_EQ(Items().Objects(0), &B);
}

// Nested BeginUpdate calls switch redraw off only at the first and on only at the last, so two
// WM_SETREDRAW messages in all.
TEST_F(ListBoxStrings, OnlyTheOuterUpdateBracketSwitchesRedraw)
{
    Box.Sent.clear();
    Items().BeginUpdate();
    EXPECT_FALSE(Box.updatesEnabled());
    Items().BeginUpdate();
    Items().Add(QStringLiteral("x"));
    Items().EndUpdate();
    EXPECT_FALSE(Box.updatesEnabled());
    Items().EndUpdate();
    EXPECT_TRUE(Box.updatesEnabled());
    EXPECT_EQ(Box.Sent.count(WM_SETREDRAW), 2);
    // Assigning fills the window inside one bracket.
    TStringList Source;
    Source.SetText(QStringLiteral("p\nq"));
    Box.Sent.clear();
    Items().Assign(&Source);
    EXPECT_EQ(Box.Sent.first(), WM_SETREDRAW);
    EXPECT_EQ(Box.Sent.last(), WM_SETREDRAW);
    EXPECT_EQ(Box.Sent.count(WM_SETREDRAW), 2);
    EXPECT_EQ(Lines(Items()), (QStringList{"p", "q"}));
}

// Sorting keeps the index number 2, not the item: zeta now sits there, while gamma moves up to 1.
TEST_F(ListBoxStrings, SortedRecreatesTheWindowKeepingItemsObjectsAndCurrentIndex)
{
    Items().SetStrings(0, QStringLiteral("zeta"));
    Box.SetItemIndex(2);
    Box.SetSorted(true);
    EXPECT_TRUE(Box.Sorted());
    EXPECT_EQ(Lines(Items()), (QStringList{"beta", "gamma", "zeta"}));
    EXPECT_EQ(Objects(), (QList<TObject *>{&B, &C, &A}));
    EXPECT_EQ(Box.ItemIndex(), 2);
    // Sorting ignores case, so Delta goes between beta and gamma, and the later style change keeps
    // that order.
    EXPECT_EQ(Items().Add(QStringLiteral("Delta")), 1);
    Box.SetStyle(lbOwnerDrawFixed);
    EXPECT_EQ(Lines(Items()), (QStringList{"beta", "Delta", "gamma", "zeta"}));
}

// Assigning items to a virtual box switches it to its non-virtual style, lbVirtualOwnerDraw to
// lbOwnerDrawFixed and lbVirtual to lbStandard, while other styles stay.
TEST_F(ListBoxStrings, AssigningItemsLeavesTheVirtualStyle)
{
    struct Case {
        TListBoxStyle From, To;
    };
    TStringList Source;
    Source.AddObject(QStringLiteral("one"), &C);
    Source.Add(QStringLiteral("two"));
    for (const Case &K : {Case{lbVirtualOwnerDraw, lbOwnerDrawFixed}, Case{lbVirtual, lbStandard},
                          Case{lbOwnerDrawVariable, lbOwnerDrawVariable}}) {
        Box.SetStyle(K.From);
        Box.SetItemsW(&Source);
        EXPECT_EQ(Box.Style(), K.To);
        EXPECT_EQ(Lines(Items()), (QStringList{"one", "two"}));
        EXPECT_EQ(Items().Objects(0), &C);
        EXPECT_EQ(Box.Count(), 2);
    }
}

class VirtualListBox : public testing::Test {
protected:
    // The box starts sorted and holds an item, so the switch to lbVirtual below must clear both;
    // OnData also checks that the box passes itself as the control.
    void SetUp() override
    {
        Box.SetSorted(true);
        Box.ItemsW()->Add(QStringLiteral("gone"));
        Box.SetStyle(lbVirtual);
        Box.OnData = [this](QWidget *Control, Integer Index, QString &Data) {
            EXPECT_EQ(Control, &Box);
            Data = QStringLiteral("item %1").arg(Index);
        };
        Box.SetCount(3);
    }
    TStrings &Items() { return *Box.ItemsW(); }

    TProbeListBox Box;
};

// After switching to a virtual style, sorting stays off even when set again.
TEST(VirtualListBoxStyle, SwitchingToVirtualClearsTheItemsAndSorting)
{
    TProbeListBox Fresh;
    Fresh.SetSorted(true);
    Fresh.ItemsW()->Add(QStringLiteral("gone"));
    Fresh.SetStyle(lbVirtualOwnerDraw);
    EXPECT_EQ(Fresh.Count(), 0);
    EXPECT_FALSE(Fresh.Sorted());
    Fresh.SetSorted(true);
    EXPECT_FALSE(Fresh.Sorted());
}

// Without OnDataObject an item's object is nil, and without OnDataFind IndexOf gives -1 even for
// an existing text; with OnData removed a text reads back empty.
TEST_F(VirtualListBox, EventsAnswerForTheItems)
{
    EXPECT_EQ(Box.Count(), 3);
    EXPECT_EQ(Items().Count(), 3);
    EXPECT_EQ(Lines(Items()), (QStringList{"item 0", "item 1", "item 2"}));
    EXPECT_EQ(Items().Objects(1), nullptr);
    EXPECT_EQ(Items().IndexOf(QStringLiteral("item 1")), -1);
    QObject O;
    Box.OnDataObject = [&](QWidget *, Integer Index, TObject *&DataObject) {
        if (Index == 1)
            DataObject = &O;
    };
    Box.OnDataFind = [](QWidget *, const QString &S) { return S == QStringLiteral("item 2") ? 2 : -1; };
    EXPECT_EQ(Items().Objects(1), &O);
    EXPECT_EQ(Items().IndexOf(QStringLiteral("item 2")), 2);
    EXPECT_EQ(Items().IndexOfObject(&O), 1);
    Box.OnData = nullptr;
    EXPECT_EQ(Items().Strings(0), QString());
}

// Every change made through the strings is ignored in virtual mode: adds return -1, no message
// reaches the window and the count stays 3.
TEST_F(VirtualListBox, ChangesSendNothingToTheWindow)
{
    QObject O;
    Box.Sent.clear();
    EXPECT_EQ(Items().Add(QStringLiteral("x")), -1);
    EXPECT_EQ(Items().AddObject(QStringLiteral("x"), &O), -1);
    Items().Insert(0, QStringLiteral("x"));
    Items().InsertObject(0, QStringLiteral("x"), &O);
    Items().SetObjects(0, &O);
    Items().SetStrings(0, QStringLiteral("x"));
    Items().Clear();
    Items().Exchange(0, 2);
    Items().Move(0, 2);
    EXPECT_TRUE(Box.Sent.isEmpty()) << Box.Sent.size();
    EXPECT_EQ(Box.Count(), 3);
}

// LB_GETTEXT writes into the QString its LPARAM points to and returns the length, 6 for "item 1";
// LB_GETTEXTLEN returns the length without writing, and indexes outside 0 to 2 give LB_ERR.
TEST_F(VirtualListBox, TextMessagesAreAnsweredByOnData)
{
    struct Case {
        UINT Msg;
        Integer Index;
        LRESULT Expected;
        const char *TextAfter;
    };
    for (const Case &K : {Case{LB_GETTEXT, 1, 6, "item 1"}, Case{LB_GETTEXTLEN, 2, 6, "untouched"},
                          Case{LB_GETTEXT, 3, LB_ERR, "untouched"}, Case{LB_GETTEXT, -1, LB_ERR, "untouched"},
                          Case{LB_GETTEXTLEN, 3, LB_ERR, "untouched"}}) {
        QString S = QStringLiteral("untouched");
        EXPECT_EQ(Box.Perform(K.Msg, WPARAM(K.Index), reinterpret_cast<LPARAM>(&S)), K.Expected) << K.Index;
        EXPECT_EQ(S, QString::fromUtf8(K.TextAfter));
    }
    // Without a string to write into, or without OnData, the window answers LB_ERR.
    EXPECT_EQ(Box.Perform(LB_GETTEXT, 0), LB_ERR);
    Box.OnData = nullptr;
    EXPECT_EQ(Box.Perform(LB_GETTEXTLEN, 0), LB_ERR);
}

// Deleting index 0 lowers the count, an index past the end is ignored, and the count survives a
// switch between virtual styles but not a switch to lbStandard.
TEST_F(VirtualListBox, CountFollowsTheWindowThroughDeletesAndRecreation)
{
    Items().Delete(0);
    EXPECT_EQ(Box.Count(), 2);
    Items().Delete(5);
    EXPECT_EQ(Box.Count(), 2);
    Box.SetStyle(lbVirtualOwnerDraw);
    EXPECT_EQ(Box.Count(), 2);
    EXPECT_EQ(Items().Count(), 2);
    Box.SetStyle(lbStandard);
    EXPECT_EQ(Box.Count(), 0);
    Box.SetStyle(lbVirtual);
    EXPECT_EQ(Box.Count(), 0);
    EXPECT_EQ(Items().Count(), 0);
}

// A negative count raises and keeps 3; in a non-virtual style setting the count raises instead,
// and the count is 0 after the switch.
TEST_F(VirtualListBox, CountErrorsKeepTheOldCount)
{
    EXPECT_EQ(ErrorOf<Exception>([&] { Box.SetCount(-1); }), QStringLiteral("Error setting box1.Count"));
    EXPECT_EQ(Box.Count(), 3);
    Box.SetStyle(lbStandard);
    EXPECT_EQ(ErrorOf<Exception>([&] { Box.SetCount(1); }),
              QStringLiteral("Listbox (box1) style must be virtual in order to set Count"));
    EXPECT_EQ(Box.Count(), 0);
}

} // namespace
