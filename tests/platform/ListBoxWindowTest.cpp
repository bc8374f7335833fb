/*
 * Tests the list box window's item messages sent straight to DefWindowProc. These cover adding,
 * inserting, deleting and reading texts, prefix and exact search, the current item and item data
 * across edits, sorted and size-limited windows, and LBS_NODATA windows that hold only a count.
 * Texts travel as a pointer to a QString in lParam, and every parameterised case builds its own
 * window, so no case sees another's changes.
 */
#include "ListBoxWindow.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The pointer is only valid while S lives, so it is used only within the same call.
LPARAM TextParam(const QString &S) { return reinterpret_cast<LPARAM>(&S); }

// When the last argument is a QString, this overload is chosen and passes its address. The other
// overload takes a raw lParam and defaults it to 0, which is how a call with no text is made.
LRESULT Send(TListBoxWindow &W, UINT Msg, Integer Index, const QString &S)
{
    return W.DefWindowProc(Msg, WPARAM(Index), TextParam(S));
}

LRESULT Send(TListBoxWindow &W, UINT Msg, Integer Index = 0, LPARAM LParam = 0)
{
    return W.DefWindowProc(Msg, WPARAM(Index), LParam);
}

void Fill(TListBoxWindow &W, const QStringList &Texts)
{
    for (const QString &S : Texts)
        Send(W, LB_ADDSTRING, 0, S);
}

// Each text is read back through LB_GETTEXT into a QString, and the answer is checked to be that
// text's length.
QStringList Texts(TListBoxWindow &W)
{
    QStringList Result;
    const LRESULT N = Send(W, LB_GETCOUNT);
    for (Integer I = 0; I < N; ++I) {
        QString S;
        const LRESULT Len = Send(W, LB_GETTEXT, I, reinterpret_cast<LPARAM>(&S));
        EXPECT_EQ(Len, S.size());
        Result << S;
    }
    return Result;
}

struct FindCase {
    UINT Msg;
    Integer Start;
    const char *Text; // nullptr: no text at all
    LRESULT Expected;
};

void PrintTo(const FindCase &C, std::ostream *Out)
{
    *Out << "message " << C.Msg << " from " << C.Start << " for " << (C.Text ? C.Text : "no text");
}

class ListBoxWindowFind : public testing::TestWithParam<FindCase> {};

TEST_P(ListBoxWindowFind, SearchesAfterStartAndWrapsRound)
{
    TListBoxWindow W(LBS_HASSTRINGS);
    Fill(W, {"Apple", "apricot", "Banana", "apple", "Cherry", ""});
    const FindCase &C = GetParam();
    const QString Text = QString::fromUtf8(C.Text);
    // lParam stays 0 when the case has no text, so the window is searched with no text at all.
    EXPECT_EQ(W.DefWindowProc(C.Msg, WPARAM(C.Start), C.Text ? TextParam(Text) : 0), C.Expected);
}

// The items are Apple 0, apricot 1, Banana 2, apple 3, Cherry 4 and an empty one 5. From 1, "ap"
// tries 2 then 3 and finds 3. From 3 it tries 4, 5 and then wraps to find 0. From 4, "ch" checks 5
// and 0 to 3 before 4 itself. Exact "apple" from 0 skips Apple and finds 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxWindowFind,
    testing::Values(
        // Prefix search, case-insensitive, from every start index; the search wraps round.
        FindCase{LB_FINDSTRING, -1, "ap", 0}, FindCase{LB_FINDSTRING, 0, "ap", 1}, FindCase{LB_FINDSTRING, 1, "ap", 3},
        FindCase{LB_FINDSTRING, 2, "ap", 3}, FindCase{LB_FINDSTRING, 3, "ap", 0}, FindCase{LB_FINDSTRING, 4, "ap", 0},
        FindCase{LB_FINDSTRING, 5, "ap", 0}, FindCase{LB_FINDSTRING, -1, "AP", 0},
        FindCase{LB_FINDSTRING, 0, "CHERRY", 4}, FindCase{LB_FINDSTRING, 4, "ch", 4},
        // A start outside the items searches the whole list from the first.
        FindCase{LB_FINDSTRING, 6, "ap", 0}, FindCase{LB_FINDSTRING, 100, "b", 2}, FindCase{LB_FINDSTRING, -7, "ap", 0},
        // A text longer than every item matches none; no or an empty text is an error.
        FindCase{LB_FINDSTRING, -1, "Banana split", LB_ERR}, FindCase{LB_FINDSTRING, -1, "", LB_ERR},
        FindCase{LB_FINDSTRING, -1, nullptr, LB_ERR},
        // Exact search: the whole text, case-insensitive; the start item itself comes last.
        FindCase{LB_FINDSTRINGEXACT, -1, "APPLE", 0}, FindCase{LB_FINDSTRINGEXACT, 0, "apple", 3},
        FindCase{LB_FINDSTRINGEXACT, 3, "apple", 0}, FindCase{LB_FINDSTRINGEXACT, 2, "banana", 2},
        FindCase{LB_FINDSTRINGEXACT, -1, "ap", LB_ERR}, FindCase{LB_FINDSTRINGEXACT, -1, "", LB_ERR},
        FindCase{LB_FINDSTRINGEXACT, 6, "cherry", 4}));

TEST(ListBoxWindow, EmptyWindowFindsNothing)
{
    TListBoxWindow W(LBS_HASSTRINGS);
    EXPECT_EQ(Send(W, LB_FINDSTRING, -1, QStringLiteral("a")), LB_ERR);
    EXPECT_EQ(Send(W, LB_FINDSTRINGEXACT, 0, QStringLiteral("a")), LB_ERR);
}

struct StepCase {
    const char *Name;
    // Step makes one change or query and returns the window's answer; After is the texts expected
    // once it has run.
    std::function<LRESULT(TListBoxWindow &)> Step;
    LRESULT Expected;
    QStringList After;
};

void PrintTo(const StepCase &C, std::ostream *Out) { *Out << C.Name; }

class ListBoxWindowItems : public testing::TestWithParam<StepCase> {};

TEST_P(ListBoxWindowItems, AnswersAndLeavesTheItems)
{
    TListBoxWindow W(LBS_HASSTRINGS);
    Fill(W, {"a", "b", "c"});
    const StepCase &C = GetParam();
    EXPECT_EQ(C.Step(W), C.Expected) << C.Name;
    EXPECT_EQ(Texts(W), C.After) << C.Name;
}

// An add answers the new index, and an insert at the count appends. Inserts past the count or at
// -2 and deletes at the count or at -1 are refused and leave the items as they were. A delete
// answers the count left, LB_GETTEXT with no buffer is refused, LB_SETCOUNT is refused for a
// window with texts, and an unknown message answers 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxWindowItems,
    testing::Values(
        StepCase{"add appends",
                 [](auto &W) { return Send(W, LB_ADDSTRING, 0, QStringLiteral("d")); },
                 3,
                 {"a", "b", "c", "d"}},
        StepCase{"insert first",
                 [](auto &W) { return Send(W, LB_INSERTSTRING, 0, QStringLiteral("x")); },
                 0,
                 {"x", "a", "b", "c"}},
        StepCase{"insert -1 appends",
                 [](auto &W) { return Send(W, LB_INSERTSTRING, -1, QStringLiteral("x")); },
                 3,
                 {"a", "b", "c", "x"}},
        StepCase{"insert at count",
                 [](auto &W) { return Send(W, LB_INSERTSTRING, 3, QStringLiteral("x")); },
                 3,
                 {"a", "b", "c", "x"}},
        StepCase{"insert past count",
                 [](auto &W) { return Send(W, LB_INSERTSTRING, 4, QStringLiteral("x")); },
                 LB_ERR,
                 {"a", "b", "c"}},
        StepCase{"insert -2",
                 [](auto &W) { return Send(W, LB_INSERTSTRING, -2, QStringLiteral("x")); },
                 LB_ERR,
                 {"a", "b", "c"}},
        StepCase{"add without text", [](auto &W) { return Send(W, LB_ADDSTRING); }, 3, {"a", "b", "c", ""}},
        StepCase{"delete answers the count left", [](auto &W) { return Send(W, LB_DELETESTRING, 1); }, 2, {"a", "c"}},
        StepCase{"delete at count", [](auto &W) { return Send(W, LB_DELETESTRING, 3); }, LB_ERR, {"a", "b", "c"}},
        StepCase{"delete -1", [](auto &W) { return Send(W, LB_DELETESTRING, -1); }, LB_ERR, {"a", "b", "c"}},
        StepCase{"reset", [](auto &W) { return Send(W, LB_RESETCONTENT); }, 0, {}},
        StepCase{"text length", [](auto &W) { return Send(W, LB_GETTEXTLEN, 2); }, 1, {"a", "b", "c"}},
        StepCase{"text length at count", [](auto &W) { return Send(W, LB_GETTEXTLEN, 3); }, LB_ERR, {"a", "b", "c"}},
        StepCase{"text into nothing", [](auto &W) { return Send(W, LB_GETTEXT, 0); }, LB_ERR, {"a", "b", "c"}},
        StepCase{
            "count on a window with texts", [](auto &W) { return Send(W, LB_SETCOUNT, 5); }, LB_ERR, {"a", "b", "c"}},
        StepCase{"unknown message", [](auto &W) { return Send(W, 0x01FF, 1); }, 0, {"a", "b", "c"}}),
    [](const auto &Info) {
        // A test name may hold only letters, digits and underscores, so every other character
        // becomes '_', e.g. "add appends" gives add_appends. The cast to unsigned char keeps
        // isalnum from getting a negative char.
        std::string Name = Info.param.Name;
        for (char &C : Name)
            if (!isalnum(static_cast<unsigned char>(C)))
                C = '_';
        return Name;
    });

struct SelectionCase {
    const char *Name;
    // Step answers nothing, and any check of its own result is made inside it.
    std::function<void(TListBoxWindow &)> Step;
    LRESULT Expected;
};

void PrintTo(const SelectionCase &C, std::ostream *Out) { *Out << C.Name; }

class ListBoxWindowSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(ListBoxWindowSelection, CurrentItemFollowsItsItem)
{
    TListBoxWindow W(LBS_HASSTRINGS);
    Fill(W, {"a", "b", "c", "d"});
    // ASSERT stops the case at once if item 2 cannot be made current, since every expected value
    // counts from 2.
    ASSERT_EQ(Send(W, LB_SETCURSEL, 2), 2);
    GetParam().Step(W);
    EXPECT_EQ(Send(W, LB_GETCURSEL), GetParam().Expected) << GetParam().Name;
}

// An insert at or before the current item pushes it from 2 to 3, while one after it leaves it
// alone. Deleting an earlier item pulls it down to 1, and deleting the item itself or resetting
// leaves none current. A refused LB_SETCURSEL keeps 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxWindowSelection,
    testing::Values(
        SelectionCase{"insert before", [](auto &W) { Send(W, LB_INSERTSTRING, 0, QStringLiteral("x")); }, 3},
        SelectionCase{"insert at it", [](auto &W) { Send(W, LB_INSERTSTRING, 2, QStringLiteral("x")); }, 3},
        SelectionCase{"insert after", [](auto &W) { Send(W, LB_INSERTSTRING, 3, QStringLiteral("x")); }, 2},
        SelectionCase{"delete before", [](auto &W) { Send(W, LB_DELETESTRING, 0); }, 1},
        SelectionCase{"delete it", [](auto &W) { Send(W, LB_DELETESTRING, 2); }, LB_ERR},
        SelectionCase{"delete after", [](auto &W) { Send(W, LB_DELETESTRING, 3); }, 2},
        SelectionCase{"reset", [](auto &W) { Send(W, LB_RESETCONTENT); }, LB_ERR},
        SelectionCase{"select at count", [](auto &W) { EXPECT_EQ(Send(W, LB_SETCURSEL, 4), LB_ERR); }, 2},
        SelectionCase{"select -2", [](auto &W) { EXPECT_EQ(Send(W, LB_SETCURSEL, -2), LB_ERR); }, 2},
        // -1 clears the selection and still answers LB_ERR.
        SelectionCase{"select none", [](auto &W) { EXPECT_EQ(Send(W, LB_SETCURSEL, -1), LB_ERR); }, LB_ERR}));

TEST(ListBoxWindow, ItemDataStaysWithItsItem)
{
    TListBoxWindow W(LBS_HASSTRINGS);
    Fill(W, {"a", "b", "c"});
    EXPECT_EQ(Send(W, LB_GETITEMDATA, 1), 0);
    EXPECT_EQ(Send(W, LB_SETITEMDATA, 1, 111), LB_OKAY);
    EXPECT_EQ(Send(W, LB_SETITEMDATA, 2, 222), LB_OKAY);
    Send(W, LB_DELETESTRING, 0);
    Send(W, LB_INSERTSTRING, 2, QStringLiteral("x"));
    // Deleting "a" moves b's 111 to index 0 and c's 222 to 1, and the new "x" at index 2 starts
    // with data 0.
    EXPECT_EQ(Send(W, LB_GETITEMDATA, 0), 111);
    EXPECT_EQ(Send(W, LB_GETITEMDATA, 1), 222);
    EXPECT_EQ(Send(W, LB_GETITEMDATA, 2), 0);
    // Index 3 equals the count, so it is refused like -1.
    EXPECT_EQ(Send(W, LB_GETITEMDATA, 3), LB_ERR);
    EXPECT_EQ(Send(W, LB_GETITEMDATA, -1), LB_ERR);
    EXPECT_EQ(Send(W, LB_SETITEMDATA, 3, 5), LB_ERR);
    // -1 gives every item the data.
    EXPECT_EQ(Send(W, LB_SETITEMDATA, -1, 7), LB_OKAY);
    for (Integer I = 0; I < 3; ++I)
        EXPECT_EQ(Send(W, LB_GETITEMDATA, I), 7);
}

TEST(ListBoxWindow, SortedWindowAddsInOrderButInsertsInPlace)
{
    TListBoxWindow W(LBS_HASSTRINGS | LBS_SORT);
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("b")), 0);
    // An add goes where it sorts ignoring case and answers that index, so "A" lands at 0 ahead of
    // "b".
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("A")), 0);
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("c")), 2);
    // Equal ignoring case: after the one already there.
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("a")), 1);
    // LB_INSERTSTRING ignores the sort, so "z" stays at the index it was given.
    EXPECT_EQ(Send(W, LB_INSERTSTRING, 0, QStringLiteral("z")), 0);
    EXPECT_EQ(Texts(W), (QStringList{"z", "A", "a", "b", "c"}));
}

TEST(ListBoxWindow, FullWindowAnswersErrSpace)
{
    // The second argument caps the window at two items.
    TListBoxWindow W(LBS_HASSTRINGS, 2);
    Fill(W, {"a", "b"});
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("c")), LB_ERRSPACE);
    EXPECT_EQ(Send(W, LB_INSERTSTRING, 0, QStringLiteral("c")), LB_ERRSPACE);
    EXPECT_EQ(Texts(W), (QStringList{"a", "b"}));
    Send(W, LB_DELETESTRING, 0);
    // With "a" deleted only "b" is left, so the add is placed after it at index 1.
    EXPECT_EQ(Send(W, LB_ADDSTRING, 0, QStringLiteral("c")), 1);
}

struct NoDataCase {
    const char *Name;
    std::function<LRESULT(TListBoxWindow &)> Step;
    LRESULT Expected;
    // CountAfter is what LB_GETCOUNT must answer once Step has run.
    LRESULT CountAfter;
};

void PrintTo(const NoDataCase &C, std::ostream *Out) { *Out << C.Name; }

class ListBoxWindowNoData : public testing::TestWithParam<NoDataCase> {};

TEST_P(ListBoxWindowNoData, HoldsOnlyACount)
{
    // The cap is 1000 items, and each case starts from five items set by count alone.
    TListBoxWindow W(LBS_NODATA, 1000);
    ASSERT_EQ(Send(W, LB_SETCOUNT, 5), LB_OKAY);
    const NoDataCase &C = GetParam();
    EXPECT_EQ(C.Step(W), C.Expected) << C.Name;
    EXPECT_EQ(Send(W, LB_GETCOUNT), C.CountAfter) << C.Name;
}

// A count of 1000 equals the cap and is kept, 1001 answers LB_ERRSPACE and -1 answers LB_ERR, both
// leaving 5. Text and search messages are refused, and item data is accepted but reads back 0. A
// delete answers the 4 left, an add counts one more and answers its index 5, and a reset leaves 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxWindowNoData,
    testing::Values(
        NoDataCase{"set count", [](auto &W) { return Send(W, LB_SETCOUNT, 1000); }, LB_OKAY, 1000},
        NoDataCase{"set count 0", [](auto &W) { return Send(W, LB_SETCOUNT, 0); }, LB_OKAY, 0},
        NoDataCase{"negative count", [](auto &W) { return Send(W, LB_SETCOUNT, -1); }, LB_ERR, 5},
        NoDataCase{"count past the limit", [](auto &W) { return Send(W, LB_SETCOUNT, 1001); }, LB_ERRSPACE, 5},
        NoDataCase{"text",
                   [](auto &W) {
                       // The buffer starts filled so the case can see that a refused LB_GETTEXT
                       // leaves it as it was.
                       QString S = QStringLiteral("kept");
                       const LRESULT R = Send(W, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&S));
                       EXPECT_EQ(S, QStringLiteral("kept"));
                       return R;
                   },
                   LB_ERR, 5},
        NoDataCase{"text length", [](auto &W) { return Send(W, LB_GETTEXTLEN, 0); }, LB_ERR, 5},
        NoDataCase{"find", [](auto &W) { return Send(W, LB_FINDSTRING, -1, QStringLiteral("a")); }, LB_ERR, 5},
        NoDataCase{"find exact", [](auto &W) { return Send(W, LB_FINDSTRINGEXACT, -1, QStringLiteral("a")); }, LB_ERR,
                   5},
        NoDataCase{"data is not kept",
                   [](auto &W) {
                       EXPECT_EQ(Send(W, LB_SETITEMDATA, 1, 9), LB_OKAY);
                       return Send(W, LB_GETITEMDATA, 1);
                   },
                   0, 5},
        NoDataCase{"data at count", [](auto &W) { return Send(W, LB_GETITEMDATA, 5); }, LB_ERR, 5},
        NoDataCase{"delete", [](auto &W) { return Send(W, LB_DELETESTRING, 4); }, 4, 4},
        NoDataCase{"delete at count", [](auto &W) { return Send(W, LB_DELETESTRING, 5); }, LB_ERR, 5},
        NoDataCase{"add counts an item", [](auto &W) { return Send(W, LB_ADDSTRING, 0, QStringLiteral("a")); }, 5, 6},
        NoDataCase{"reset", [](auto &W) { return Send(W, LB_RESETCONTENT); }, 0, 0}));

TEST(ListBoxWindow, NoDataCountBelowTheCurrentItemClearsIt)
{
    TListBoxWindow W(LBS_NODATA);
    Send(W, LB_SETCOUNT, 10);
    ASSERT_EQ(Send(W, LB_SETCURSEL, 7), 7);
    // A count of 8 still holds index 7, so item 7 stays current. A count of 7 makes 7 equal the
    // count, which clears it.
    Send(W, LB_SETCOUNT, 8);
    EXPECT_EQ(Send(W, LB_GETCURSEL), 7);
    Send(W, LB_SETCOUNT, 7);
    EXPECT_EQ(Send(W, LB_GETCURSEL), LB_ERR);
}

} // namespace
