// The list box window's selection and the user's input: clicks, keys, scroll codes and the wheel.
#include "ListBoxWindow.h"

#include "WinKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Twenty rows of 16 in a 100 x 80 client area: five whole rows.
struct Window {
    // Each window is built with LBS_NOTIFY so that notification codes reach OnNotify, which
    // appends them to Notes in order.
    TListBoxWindow W;
    std::vector<Word> Notes;

    explicit Window(DWORD Style, Integer Count = 20) : W(Style | LBS_NOTIFY)
    {
        W.OnNotify = [this](Word Code) { Notes.push_back(Code); };
        W.SetClientSize(100, 80);
        for (Integer I = 0; I < Count; ++I) {
            const QString S = QString::number(I);
            // The text goes in as a pointer to a QString, so S must outlive the call;
            // DefWindowProc handles it before the loop moves on.
            W.DefWindowProc(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&S));
        }
    }
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) { return W.DefWindowProc(Msg, WParam, LParam); }
    void ClickRow(Integer Row, Word Keys = MK_LBUTTON)
    {
        // y = Row * 16 + 4 lands inside the wanted row, e.g. row 3 at y 52; a plain left-button
        // click is the default.
        Send(WM_LBUTTONDOWN, Keys, MakePointLParam(10, Row * 16 + 4));
    }
    Integer Top() { return Integer(Send(LB_GETTOPINDEX)); }
    std::vector<Integer> SelectedItems()
    {
        std::vector<Integer> Result;
        // Selection is read item by item with LB_GETSEL, where a positive answer means selected.
        for (Integer I = 0; I < Integer(Send(LB_GETCOUNT)); ++I)
            if (Send(LB_GETSEL, WPARAM(I)) > 0)
                Result.push_back(I);
        return Result;
    }
};

TEST(ListBoxWindowInput, ExtendedClicksSelectRangesAndToggles)
{
    Window X(LBS_EXTENDEDSEL);
    X.ClickRow(1);
    // Shift extends from the row first clicked, so rows 1 to 3 become selected; the control click
    // then toggles row 2 off and moves the caret there.
    X.ClickRow(3, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(X.SelectedItems(), (std::vector<Integer>{1, 2, 3}));
    X.ClickRow(2, MK_LBUTTON | MK_CONTROL);
    EXPECT_EQ(X.SelectedItems(), (std::vector<Integer>{1, 3}));
    EXPECT_EQ(X.Send(LB_GETSELCOUNT), 2);
    EXPECT_EQ(X.Send(LB_GETCARETINDEX), 2);
    X.ClickRow(4);
    EXPECT_EQ(X.SelectedItems(), (std::vector<Integer>{4}));
    // Each of the four clicks changed the selection, so each sends one LBN_SELCHANGE.
    EXPECT_EQ(X.Notes, (std::vector<Word>(4, LBN_SELCHANGE)));
    EXPECT_EQ(X.Send(LB_SETCURSEL, 2), LB_ERR) << "a multi-select window has no single current item";
    // For LB_SETSEL the index goes in lParam: 20 equals the count and is refused, while -1 selects
    // all 20 items.
    EXPECT_EQ(X.Send(LB_SETSEL, 1, 20), LB_ERR);
    X.Send(LB_SETSEL, 1, -1);
    EXPECT_EQ(X.Send(LB_GETSELCOUNT), 20);
}

TEST(ListBoxWindowInput, SingleSelectNotifiesOnlyChangesAndDoubleClicks)
{
    Window X(0);
    EXPECT_EQ(X.Send(LB_GETSELCOUNT), LB_ERR);
    X.ClickRow(2);
    // Clicking the already current row again changes nothing, so it sends no LBN_SELCHANGE.
    X.ClickRow(2);
    X.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakePointLParam(10, 2 * 16 + 4));
    EXPECT_EQ(X.Notes, (std::vector<Word>{LBN_SELCHANGE, LBN_DBLCLK}));
    X.Send(WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(10, 200));
    EXPECT_EQ(X.Send(LB_GETCURSEL), 2) << "a click below the client area selects nothing";
    // The low word 4 is the last of the five rows shown from top 0, and the high word 1 marks the
    // point as outside the client area.
    EXPECT_EQ(X.Send(LB_ITEMFROMPOINT, 0, MakePointLParam(10, 200)), MAKEWPARAM(4, 1));
}

struct ListKeyCase {
    Integer From;
    Integer Key;
    Integer Current;
    Integer Top;
};

void PrintTo(const ListKeyCase &C, std::ostream *Out) { *Out << "key " << C.Key << " from " << C.From; }

class ListBoxWindowKeys : public ::testing::TestWithParam<ListKeyCase> {};

TEST_P(ListBoxWindowKeys, MoveTheCurrentItemIntoView)
{
    const ListKeyCase C = GetParam();
    Window X(0);
    // From -1 clears the current item; Notes are then cleared so that only the key's notification
    // is counted.
    X.Send(LB_SETCURSEL, WPARAM(C.From));
    X.Notes.clear();
    X.Send(WM_KEYDOWN, WPARAM(C.Key), 0);
    EXPECT_EQ(X.Send(LB_GETCURSEL), C.Current);
    EXPECT_EQ(X.Top(), C.Top);
    // A key that leaves the current item where it was, such as VK_UP at 0 or VK_DOWN at 19, must
    // send nothing.
    EXPECT_EQ(X.Notes.size(), C.From == C.Current ? 0u : 1u);
}

// With five rows shown, VK_DOWN from 4 reaches 5 and sets top to 1 so that 5 is the last row in
// view; VK_NEXT moves a page of five; VK_END reaches 19 with top 15 = 20 - 5. In one column
// VK_RIGHT moves down like VK_DOWN.
INSTANTIATE_TEST_SUITE_P(Keys, ListBoxWindowKeys,
                         ::testing::Values(ListKeyCase{-1, VK_DOWN, 0, 0}, ListKeyCase{4, VK_DOWN, 5, 1},
                                           ListKeyCase{0, VK_UP, 0, 0}, ListKeyCase{0, VK_NEXT, 5, 1},
                                           ListKeyCase{10, VK_PRIOR, 5, 5}, ListKeyCase{3, VK_END, 19, 15},
                                           ListKeyCase{19, VK_HOME, 0, 0}, ListKeyCase{19, VK_DOWN, 19, 15},
                                           ListKeyCase{2, VK_RIGHT, 3, 0}));

TEST(ListBoxWindowInput, ColumnsMoveAcrossByRowsPerColumn)
{
    // A column width of 50 fits two columns in the width of 100, and the height of 80 holds five
    // rows per column, so item 1 sits beside 6 and 11.
    Window X(LBS_MULTICOLUMN, 30);
    X.Send(LB_SETCOLUMNWIDTH, 50);
    X.Send(LB_SETCURSEL, 1);
    X.Send(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(X.Send(LB_GETCURSEL), 6);
    X.Send(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(X.Send(LB_GETCURSEL), 11);
    // Top 5 starts the second column, showing columns two and three; SB_LINEUP then scrolls back
    // by one column.
    EXPECT_EQ(X.Top(), 5) << "the third column comes into view, the first goes";
    X.Send(WM_HSCROLL, MAKEWPARAM(SB_LINEUP, 0));
    EXPECT_EQ(X.Top(), 0);
    X.Send(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
    EXPECT_EQ(X.Top(), 0) << "columns do not scroll up and down";
}

struct ScrollCase {
    UINT Msg;
    WPARAM WParam;
    Integer StartTop;
    Integer Top;
};

void PrintTo(const ScrollCase &C, std::ostream *Out)
{
    *Out << "message " << C.Msg << " (" << C.WParam << ") from top " << C.StartTop;
}

class ListBoxWindowScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ListBoxWindowScroll, MovesTheTopIndexWithinTheItems)
{
    const ScrollCase C = GetParam();
    Window X(0);
    X.Send(LB_SETTOPINDEX, WPARAM(C.StartTop));
    X.Send(C.Msg, C.WParam);
    EXPECT_EQ(X.Top(), C.Top);
    EXPECT_TRUE(X.Notes.empty()) << "scrolling selects nothing";
}

// The top index is clamped to 20 - 5 = 15, so a page down from 14 stops there. SB_THUMBTRACK takes
// its position from the high word. WM_HSCROLL does nothing in one column. A wheel notch toward the
// user scrolls down 3 rows, two notches up from 10 reach 4, and one up from 1 stops at 0.
INSTANTIATE_TEST_SUITE_P(Codes, ListBoxWindowScroll,
                         ::testing::Values(ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, 1},
                                           ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0, 0},
                                           ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 2, 7},
                                           ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 14, 15},
                                           ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 9), 0, 9},
                                           ScrollCase{WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0, 15},
                                           ScrollCase{WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 3, 3},
                                           ScrollCase{WM_MOUSEWHEEL, MAKEWPARAM(0, Word(-WHEEL_DELTA)), 0, 3},
                                           ScrollCase{WM_MOUSEWHEEL, MAKEWPARAM(0, Word(2 * WHEEL_DELTA)), 10, 4},
                                           ScrollCase{WM_MOUSEWHEEL, MAKEWPARAM(0, Word(WHEEL_DELTA)), 1, 0}));

TEST(ListBoxWindowInput, DeletingKeepsTheSelectedFlagsInStep)
{
    Window X(LBS_EXTENDEDSEL, 5);
    // Here wParam 1 means select, and lParam 3 is the item.
    X.Send(LB_SETSEL, 1, 3);
    X.Send(LB_DELETESTRING, 1);
    // Deleting item 1 moves the selected item 3 down to 2, and inserting at 0 moves it back up to
    // 3.
    EXPECT_EQ(X.SelectedItems(), (std::vector<Integer>{2}));
    const QString S = "new";
    X.Send(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(&S));
    EXPECT_EQ(X.SelectedItems(), (std::vector<Integer>{3}));
}

TEST(ListBoxWindowInput, PointsKeepTheirSigns)
{
    // Negative values and both 16-bit extremes must survive the trip through an lParam, so each
    // word is read back with its sign.
    for (const TPoint P : {TPoint{0, 0}, TPoint{-5, 7}, TPoint{32767, -32768}})
        EXPECT_EQ(PointFromLParam(MakePointLParam(P.X, P.Y)), P);
}

} // namespace
