// The list box's input on a shown offscreen widget: navigation over items that cannot be selected, entering,
// typed-character search, the quick-search filter, hot delete, the keyboard mark on item buttons, the wheel,
// the scroll timers and selection in a multi-select list.
#include "ZorControls_ListBox.h"
#include "FreedByHandler.h"

#include "SysUtils.h"
#include "WinKeys.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A list box whose tick count the test sets, and that may take quick-search keys as a drop list does.
class TestListBox : public TZorCustomListBox {
public:
    // The tick count that KeyTick hands to the list; the typed-search tests set it before each
    // key, so the pause between keys is exact and no real clock is read.
    DWORD Now = 100000;
    // Returned by IsQuickSearchList; it stays false unless a test turns it on, so a plain box
    // takes no quick-search keys.
    bool QuickSearch = false;

protected:
    DWORD KeyTick() const override { return Now; }
    bool IsQuickSearchList() const override { return QuickSearch; }
};

// One OnEnterItem call as the fixture records it; the defaulted == lets EXPECT_EQ compare whole
// recorded vectors.
struct Entry {
    Integer Item;
    Word Key;
    // The tests expect 70 for a release at x 30 and 10 for one at x 90 in the 100-pixel client
    // area, so it is the distance from the point to the right edge.
    Integer FromRight;
    bool operator==(const Entry &) const = default;
};

// Five rows of 16 pixels in a 100 x 80 client area.
class ListBoxInput : public ::testing::Test {
protected:
    TestListBox box;
    std::vector<Entry> entries;
    // Counts OnSelectItem calls; tests reset it after a first SetItemIndex so only the step under
    // test is counted.
    Integer selectEvents = 0;
    Integer clicks = 0;

    // Installs the three handlers before any test acts, so every entry, selection and click the
    // box reports lands in the fields above.
    void SetUp() override
    {
        box.SetStyle(lbOwnerDrawFixed);
        // The border is added on both sides so the client area is exactly 100 x 80, which holds
        // five 16-pixel rows.
        box.resize(100 + 2 * SingleBorderWidth, 80 + 2 * SingleBorderWidth);
        // The box is shown so QTest key and mouse events reach it.
        box.show();
        box.OnEnterItem = [this](QObject *, Integer I, Word Key, Integer FromRight) {
            entries.push_back({I, Key, FromRight});
        };
        box.OnSelectItem = [this](QObject *) { ++selectEvents; };
        box.OnClick = [this](QObject *) { ++clicks; };
    }
    void Fill(const QStringList &Texts)
    {
        for (const QString &S : Texts)
            box.ItemsW()->Add(S);
    }
    void Fill(Integer N)
    {
        for (Integer I = 0; I < N; ++I)
            box.ItemsW()->Add(QString("item %1").arg(I));
    }
    // The widget point in the middle of a row of the single column.
    QPoint RowPoint(Integer Row, Integer X = 50) const
    {
        // Row * 16 + 8 is the middle of a row and the border moves it into widget coordinates,
        // e.g. row 3 gives y 56 plus the border width.
        return {X + SingleBorderWidth, Row * 16 + 8 + SingleBorderWidth};
    }
    // The set is captured by copy, so the handler keeps working after the caller's set is gone; an
    // empty set still installs a handler that allows every item.
    void Reject(const std::set<Integer> &Items)
    {
        box.OnEnabledItem = [Items](QWidget *, Integer I, bool &Enabled) { Enabled = !Items.count(I); };
    }
};

// ---- Navigation over items that cannot be selected ----

struct NavCase {
    Integer From;
    Qt::Key Key;
    bool Ring;
    Integer Expected;
};

// Gives each parameterised case a readable name in the test output.
void PrintTo(const NavCase &C, std::ostream *Out)
{
    *Out << "key " << QKeySequence(C.Key).toString().toStdString() << " from " << C.From
         << (C.Ring ? " in a ring" : "");
}

class ListBoxNavigation : public ListBoxInput, public ::testing::WithParamInterface<NavCase> {};

TEST_P(ListBoxNavigation, SkipsRejectedItems)
{
    // With items 0, 2, 3, 4 and 9 rejected, the enabled items are 1, 5, 6, 7 and 8.
    const NavCase C = GetParam();
    Fill(10);
    Reject({0, 2, 3, 4, 9});
    box.Ring = C.Ring;
    box.SetItemIndex(C.From);
    QTest::keyClick(&box, C.Key);
    EXPECT_EQ(box.ItemIndex(), C.Expected);
}

// Traces: Down from 1 jumps over 2 to 4 to 5; Down from 8 stays, as 9 is rejected and there is no
// ring; in a ring it wraps to 1, since 0 is rejected; Up from 1 wraps to 8; Home and End land on 1
// and 8; Right in one column moves like Down; PageDown from 1 steps five rows to 6; PageUp from 8
// reaches rejected 3 and is expected on 5.
INSTANTIATE_TEST_SUITE_P(Keys, ListBoxNavigation,
                         ::testing::Values(NavCase{1, Qt::Key_Down, false, 5}, NavCase{5, Qt::Key_Up, false, 1},
                                           NavCase{8, Qt::Key_Down, false, 8}, NavCase{8, Qt::Key_Down, true, 1},
                                           NavCase{1, Qt::Key_Up, true, 8}, NavCase{5, Qt::Key_Home, false, 1},
                                           NavCase{1, Qt::Key_End, false, 8}, NavCase{1, Qt::Key_Right, false, 5},
                                           NavCase{8, Qt::Key_PageUp, false, 5},
                                           NavCase{1, Qt::Key_PageDown, false, 6}));

// No OnEnabledItem is set here, so the ring applies to every item: Down from the last item gives 0
// and Up from 0 gives 3.
TEST_F(ListBoxInput, RingWrapsAPlainList)
{
    Fill(4);
    box.Ring = true;
    box.SetItemIndex(3);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ItemIndex(), 0);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.ItemIndex(), 3);
    QTest::keyClick(&box, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(box.ItemIndex(), 2) << "with a shift key the window moves on its own";
}

TEST_F(ListBoxInput, RightInColumnsMovesAColumnAndStopsOnTheLastItem)
{
    // Twelve items in two columns of five visible rows, so Right is expected to add five, and from
    // 6 it stops on the last item, 11.
    Fill(12);
    box.SetColumns(2);
    // An empty rejection set still routes the keys through the enabled-item checks.
    Reject({});
    box.SetItemIndex(1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.ItemIndex(), 6);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.ItemIndex(), 11);
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.ItemIndex(), 6);
}

// A rejected index set by the program leaves the old index and raises no OnSelectItem.
TEST_F(ListBoxInput, ProgramSelectionOfARejectedItemIsDropped)
{
    Fill(5);
    Reject({3});
    box.SetItemIndex(1);
    // The first SetItemIndex may already have counted a selection.
    selectEvents = 0;
    box.SetItemIndex(3);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(selectEvents, 0);
}

// ---- Mouse ----

TEST_F(ListBoxInput, ClickOnARejectedItemChangesNothing)
{
    // The click on rejected row 3 must change nothing and fire no handler; the later click on row
    // 2 at x 30 selects, clicks and enters once, with FromRight 100 - 30 = 70.
    Fill(5);
    Reject({3});
    box.SetItemIndex(1);
    selectEvents = 0;
    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(3));
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(selectEvents, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(entries.empty());

    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(2, 30));
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(selectEvents, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(entries, (std::vector<Entry>{{2, ItemButtonEntry_LeftUp, 70}}));
}

TEST_F(ListBoxInput, RightReleaseEntersAndTellsSo)
{
    // A right release at x 90 enters item 4 with FromRight 10.
    Fill(5);
    QTest::mouseClick(&box, Qt::RightButton, {}, RowPoint(4, 90));
    EXPECT_EQ(entries, (std::vector<Entry>{{4, ItemButtonEntry_RightUp, 10}}));
    // While IsInDragging is set, the left click that follows must enter nothing.
    box.IsInDragging = true;
    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(entries.size(), 1u) << "nothing is entered during a drag";
}

TEST_F(ListBoxInput, SkippedReleaseAfterDragCancel)
{
    Fill(5);
    // Cancelling a drag sets IsSkipLeftMouseUp, so the next left release is swallowed.
    box.DragCanceled();
    ASSERT_TRUE(box.IsSkipLeftMouseUp);
    // Perform delivers a bare release with no press before it, so the skip flag is still set when
    // it arrives.
    box.Perform(WM_LBUTTONUP, 0, MakePointLParam(10, 20));
    EXPECT_TRUE(entries.empty());
    // A full click brings a press first, which is expected to clear the skip, so its release
    // enters.
    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(entries.size(), 1u) << "the next press clears the skip";
}

// ---- Keys that enter ----

TEST_F(ListBoxInput, EnterSpaceAndAcceleratorsEnter)
{
    // Return, Space and the accelerator letter each enter: Return is recorded as key 13, and 'x'
    // also moves the selection to "E&xit".
    Fill({"&Open", "&Save", "E&xit"});
    box.SetItemIndex(1);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Space);
    box.IsWantAccelChar = true;
    QTest::keyClick(&box, 'x');
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(entries, (std::vector<Entry>{
                           {1, 13, EnterFromKeyboard}, {1, ' ', EnterFromKeyboard}, {2, 'x', EnterFromKeyboard}}));
    // With accelerators off, the letter goes to the typed search and enters nothing.
    box.IsWantAccelChar = false;
    QTest::keyClick(&box, 'o');
    EXPECT_EQ(entries.size(), 3u) << "without accelerators a letter searches";
    EXPECT_EQ(box.ItemIndex(), 2) << "no text begins with o";
}

// ---- Typed-character search ----

struct Typed {
    char Ch;
    // The key's time in ticks after Start.
    DWORD At;
};

struct SearchCase {
    const char *Name;
    std::vector<Typed> Keys;
    Integer Expected;
};

void PrintTo(const SearchCase &C, std::ostream *Out) { *Out << C.Name; }

class ListBoxSearch : public ListBoxInput, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ListBoxSearch, FindsTheFirstItemThatBeginsWithTheTypedText)
{
    // The search starts from item 2 in a list whose last text is capitalised.
    Fill({"apple", "abc", "abd", "banana", "Cherry"});
    box.SetItemIndex(2);
    // Start lies 256 ticks below the 32-bit wrap, so any offset of 256 or more wraps: At 300 gives
    // Now 44, and the elapsed time must still come out as 300.
    const DWORD Start = 0xFFFFFF00; // the tick count wraps during the typing
    for (const Typed &T : GetParam().Keys) {
        box.Now = Start + T.At;
        if (T.Ch == '\b')
            QTest::keyClick(&box, Qt::Key_Backspace);
        else
            QTest::keyClick(&box, T.Ch);
    }
    EXPECT_EQ(box.ItemIndex(), GetParam().Expected);
}

// Traces: "ab" within 300 ticks finds abc (1); "abd" finds 2; a 500-tick gap starts a new search,
// so "b" finds banana (3); 499-tick gaps keep "abc" growing, finding 1; "cH" finds Cherry (4); "z"
// keeps 2; Backspace turns "abd" into "ab" (1); "b" then Backspace leaves an empty text, which
// gives item 0.
INSTANTIATE_TEST_SUITE_P(Cases, ListBoxSearch,
                         ::testing::Values(SearchCase{"QuickPair", {{'a', 0}, {'b', 300}}, 1},
                                           SearchCase{"ThreeKeys", {{'a', 0}, {'b', 100}, {'d', 200}}, 2},
                                           SearchCase{"PauseStartsAgain", {{'a', 0}, {'b', 500}}, 3},
                                           SearchCase{"JustBeforeThePause", {{'a', 0}, {'b', 499}, {'c', 998}}, 1},
                                           SearchCase{"IgnoresCase", {{'c', 0}, {'H', 10}}, 4},
                                           SearchCase{"NoMatchKeepsTheItem", {{'z', 0}}, 2},
                                           SearchCase{
                                               "BackspaceShortens", {{'a', 0}, {'b', 10}, {'d', 20}, {'\b', 30}}, 1},
                                           SearchCase{"BackspaceToEmptyTakesTheFirst", {{'b', 0}, {'\b', 10}}, 0}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// A fresh list has no current item, and with AutoComplete off typing leaves it at -1.
TEST_F(ListBoxInput, SearchIsOffWithoutAutoComplete)
{
    Fill({"apple", "banana"});
    box.AutoComplete = false;
    QTest::keyClick(&box, 'b');
    EXPECT_EQ(box.ItemIndex(), -1);
}

// Every item is selected first; the search must leave only the found item selected.
TEST_F(ListBoxInput, SearchInAMultiSelectListKeepsOnlyTheFoundItem)
{
    box.SetMultiSelect(true);
    Fill({"apple", "banana", "cherry"});
    box.SelectAll();
    QTest::keyClick(&box, 'c');
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(box.SelCount(), 1);
    EXPECT_TRUE(box.Selected(2));
}

// ---- Described lists: quick search, hot delete and item buttons ----

class ListBoxDescribed : public ListBoxInput {
protected:
    TListsDescription lister;
    // Counts calls to the quick-search filter, so a test can show that none was made.
    Integer filterCalls = 0;

    TListDescription &List() { return lister.Lists[0]; }
    // Builds one described list with an item per text, points the box at it as list 0, and sets
    // the item count to match.
    void Describe(const QStringList &Texts)
    {
        lister.Lists.resize(1);
        for (const QString &S : Texts) {
            TItemDescription ID;
            ID.LeftT = S;
            List().ItemDescs.push_back(ID);
        }
        box.PLister = &lister;
        box.ListInd = 0;
        box.SetItemsCount(Texts.size());
    }
    // Keeps the items whose text holds the search text; refuses a text that nothing holds.
    void FilterByContaining()
    {
        // Accepts an empty text without touching the items; otherwise it keeps the items whose
        // text holds the search text, and returns false when none do, which refuses the character.
        List().OnQuickSearchFilter = [this](QObject *, TPListDescription pLD, const TItemDescriptions &All,
                                            const QString &Text, const QString &) {
            ++filterCalls;
            if (Text.isEmpty())
                return true;
            TItemDescriptions Shown;
            for (size_t I = 0; I < All.size(); ++I)
                if (All[I].LeftT.contains(Text, Qt::CaseInsensitive)) {
                    Shown.push_back(All[I]);
                    // Stores each kept item's position in All plus one.
                    Shown.back().Tag = intptr_t(I + 1);
                }
            if (Shown.empty())
                return false;
            pLD->ItemDescs = Shown;
            return true;
        };
    }
    QStringList Shown()
    {
        QStringList Result;
        for (const TItemDescription &ID : List().ItemDescs)
            Result << ID.LeftT;
        return Result;
    }
};

TEST_F(ListBoxDescribed, QuickSearchFiltersRefusesAndRestores)
{
    // Trace: "r" keeps red, green and grey; "re" keeps the same three; "rez" matches nothing and
    // is refused, leaving "re".
    Describe({"red", "green", "blue", "grey", "black"});
    FilterByContaining();
    box.QuickSearch = true;
    box.SetItemIndex(0);
    QTest::keyClick(&box, Qt::Key_R);
    EXPECT_EQ(box.QuickSearchText, "r");
    EXPECT_EQ(Shown(), (QStringList{"red", "green", "grey"}));
    EXPECT_EQ(box.Count(), 3);
    QTest::keyClick(&box, Qt::Key_E);
    EXPECT_EQ(Shown(), (QStringList{"red", "green", "grey"}));
    QTest::keyClick(&box, Qt::Key_Z);
    EXPECT_EQ(box.QuickSearchText, "re") << "a refused character is taken back";
    EXPECT_EQ(Shown(), (QStringList{"red", "green", "grey"}));

    // Index 2 of the filtered list is grey, which is index 3 of the full list.
    box.SetItemIndex(2); // grey, item 3 of the full list
    // Escape clears the search text and brings back all five items, with grey still current at its
    // full-list index.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.QuickSearchText.isEmpty());
    EXPECT_EQ(Shown(), (QStringList{"red", "green", "blue", "grey", "black"}));
    EXPECT_EQ(box.Count(), 5);
    EXPECT_EQ(box.ItemIndex(), 3) << "the item current in the filtered list stays current";
}

TEST_F(ListBoxDescribed, ItemsDeletedDuringAQuickSearchStayDeleted)
{
    Describe({"red", "green", "blue", "grey", "black"});
    FilterByContaining();
    box.QuickSearch = true;
    QTest::keyClick(&box, Qt::Key_R);
    ASSERT_EQ(Shown(), (QStringList{"red", "green", "grey"}));
    // Each call removes the first shown item, first red and then green, leaving only grey.
    DeleteDescribedItem(box, 0);
    DeleteDescribedItem(box, 0);
    EXPECT_EQ(Shown(), (QStringList{"grey"}));
    box.SetItemIndex(0);
    // After Escape the full list comes back without the deleted items, so grey moves to index 1 of
    // blue, grey, black.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_EQ(Shown(), (QStringList{"blue", "grey", "black"}));
    EXPECT_EQ(box.ItemIndex(), 1) << "grey stays current";
}

TEST_F(ListBoxDescribed, BackspaceWidensTheQuickSearch)
{
    Describe({"red", "green", "blue"});
    FilterByContaining();
    box.QuickSearch = true;
    // "bl" leaves only blue; one Backspace returns to "b", and a second empties the text, which
    // the filter accepts with the full list.
    QTest::keyClick(&box, Qt::Key_B);
    QTest::keyClick(&box, Qt::Key_L);
    EXPECT_EQ(Shown(), (QStringList{"blue"}));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.QuickSearchText, "b");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), (QStringList{"red", "green", "blue"}));
}

// The search takes what the key types in any layout, also a letter without a key code of its own and a character
// beyond the basic plane.
TEST_F(ListBoxDescribed, QuickSearchTakesTheTextTheKeyTypes)
{
    Describe({"\u0436\u0443\u043a", "red", "\U0001F600 smile", "grey"}); // "жук", an emoji
    FilterByContaining();
    box.QuickSearch = true;
    // Sends a key press whose text is given apart from its key code, as a keyboard layout would
    // report it.
    const auto Type = [this](int Key, const QString &Text) {
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(&box, &Press);
    };
    // The Cyrillic letter matches only the first item.
    Type(0x0416, QStringLiteral("\u0436")); // the key of "Ж", as a Cyrillic layout reports it
    EXPECT_EQ(box.QuickSearchText, QStringLiteral("\u0436"));
    EXPECT_EQ(Shown(), QStringList{"\u0436\u0443\u043a"});
    QTest::keyClick(&box, Qt::Key_Escape);
    // A key code the toolkit does not know, with an emoji as its text.
    Type(Qt::Key_unknown, QStringLiteral("\U0001F600"));
    EXPECT_EQ(box.QuickSearchText, QStringLiteral("\U0001F600"));
    EXPECT_EQ(Shown(), QStringList{"\U0001F600 smile"});
    // The emoji is two UTF-16 units in a QString, and a refused one must be removed as a pair,
    // leaving the first emoji whole.
    Type(Qt::Key_unknown, QStringLiteral("\U0001F601"));
    EXPECT_EQ(box.QuickSearchText, QStringLiteral("\U0001F600")) << "a refused character goes back whole";
}

TEST_F(ListBoxDescribed, OnlyADropListTakesQuickSearchKeys)
{
    // QuickSearch is false here, so 'g' starts no quick search and the filter is never called.
    Describe({"red", "green"});
    FilterByContaining();
    QTest::keyClick(&box, Qt::Key_G);
    EXPECT_TRUE(box.QuickSearchText.isEmpty());
    EXPECT_EQ(filterCalls, 0);
}

TEST_F(ListBoxDescribed, HotDeleteAsksAndRemoves)
{
    // Only item 2 carries ifHotDelete.
    Describe({"a", "b", "c", "d"});
    List().ItemDescs[2].Flags.Include(ifHotDelete);
    bool allow = false;
    std::vector<Integer> asked;
    // Records the item asked about and answers with the current value of allow.
    box.OnDeleteItem = [&](QWidget *, Integer, Integer Item, bool &Can) {
        asked.push_back(Item);
        Can = allow;
    };
    box.SetItemIndex(1);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_TRUE(asked.empty()) << "an item without the flag is not deleted";
    box.SetItemIndex(2);
    // The host says no, so all four items stay.
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.Count(), 4) << "the host refused";
    allow = true;
    QTest::keyClick(&box, Qt::Key_Delete);
    // Item 2 was asked about twice, once refused and once allowed; item 1 was never asked.
    EXPECT_EQ(asked, (std::vector<Integer>{2, 2}));
    EXPECT_EQ(Shown(), (QStringList{"a", "b", "d"}));
    EXPECT_EQ(box.Count(), 3);
}

TEST_F(ListBoxDescribed, DisabledItemsAreSkippedAndNotEntered)
{
    // Item 1 is disabled through its description, with no OnEnabledItem.
    Describe({"a", "b", "c"});
    List().ItemDescs[1].Flags.Include(ifDisabled);
    box.SetItemIndex(0);
    // Down from 0 skips disabled item 1.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ItemIndex(), 2);
    // A click on the disabled row changes nothing and enters nothing.
    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(1));
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_TRUE(entries.empty());
}

class ListBoxItemButtons : public ListBoxDescribed {
protected:
    // Button indexes passed to OnClickBut.
    std::vector<Integer> buttonClicks;
    std::vector<Integer> marks; // the button of every mark change

    // Each of the three items gets two focusable 16-pixel buttons at x 60 and x 80 of the
    // 100-pixel row; item 0 is current to start.
    void SetUp() override
    {
        ListBoxDescribed::SetUp();
        Describe({"a", "b", "c"});
        TItemButtonDesc B;
        B.Width = 16;
        B.ButEnabled = B.ButCanFocus = true;
        B.OnClickBut = [this](QWidget *, Integer, Integer, Integer Button) { buttonClicks.push_back(Button); };
        B.Left = -40; // x 60 of 100
        // Button list 0 holds two copies of the same button; the second is then moved further
        // right.
        lister.Buttons.push_back({B, B});
        lister.Buttons[0][1].Left = -20; // x 80
        for (TItemDescription &ID : List().ItemDescs)
            ID.ButtonsListInd = 0;
        // Records the button index of every mark change.
        box.OnListMouseOverButton = [this](QWidget *, Integer, Integer, Integer Button) { marks.push_back(Button); };
        box.SetItemIndex(0);
    }
    // The marked button index, or -1 when no button is marked.
    Integer Marked() const { return lister.DrawnItemButton_MouseOnButton ? lister.DrawnItemButton_ButtonInd : -1; }
};

TEST_F(ListBoxItemButtons, ArrowsStepOverTheButtonsAndOnToTheNextItem)
{
    // Trace: Right marks button 0, then button 1; a third Right moves to item 1 and keeps button 1
    // marked; two Lefts mark button 0 and then the item itself, giving the marks 0, 1, 1, 0, -1.
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(Marked(), 0) << "the first button right of the middle";
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(Marked(), 1);
    QTest::keyClick(&box, Qt::Key_Right);
    EXPECT_EQ(box.ItemIndex(), 1) << "past the last button the next item";
    EXPECT_EQ(Marked(), 1) << "the mark follows onto the same button";
    EXPECT_EQ(lister.DrawnItemButton_ItemInd, 1);
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(Marked(), -1) << "back on the item itself";
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(marks, (std::vector<Integer>{0, 1, 1, 0, -1}));
}

TEST_F(ListBoxItemButtons, EnterClicksTheMarkedButtonInsteadOfEntering)
{
    // The engine clicks the marked button where the mouse rests on it.
    QCursor::setPos(box.mapToGlobal(RowPoint(0, 64)));
    QTest::keyClick(&box, Qt::Key_Right);
    QTest::keyClick(&box, Qt::Key_Return);
    // Return clicks the marked button 0, and OnEnterItem is not called.
    EXPECT_EQ(buttonClicks, (std::vector<Integer>{0}));
    EXPECT_TRUE(entries.empty());
}

TEST_F(ListBoxItemButtons, AnItemUsableOnlyByButtonsIsSelectedOnOne)
{
    // Item 1 can be chosen only through its buttons.
    List().ItemDescs[1].Flags.Include(ifDisabledButButtons);
    box.SetItemIndex(1);
    // Both buttons lie right of the middle at x 50, so selecting item 1 marks none.
    EXPECT_EQ(Marked(), -1) << "no button left of the middle";
    // Button 0 moves left of the middle.
    lister.Buttons[0][0].Left = 10;
    box.SetItemIndex(0);
    // Clears the drawn-button state left by earlier selections, so the next check sees only what
    // selecting item 1 does.
    ResetDrawnItemButton(lister);
    box.SetItemIndex(1);
    EXPECT_EQ(Marked(), 0);
    EXPECT_EQ(lister.DrawnItemButton_ItemInd, 1);
}

// ---- Mouse moves ----

TEST_F(ListBoxDescribed, HoverSelectsOnlyOnARealMove)
{
    // IsChangeActiveItem_OnMouseMove lets hovering over a row select it.
    Describe({"a", "b", "c", "d", "e", "f", "g"});
    List().IsChangeActiveItem_OnMouseMove = true;
    QTest::mouseMove(&box, RowPoint(3));
    EXPECT_EQ(box.ItemIndex(), 3);
    box.SetItemIndex(0);
    // The client point of row 3's middle, reached already by the mouseMove, while the top item and
    // the count are unchanged.
    box.Perform(WM_MOUSEMOVE, 0, MakePointLParam(50, 3 * 16 + 8));
    EXPECT_EQ(box.ItemIndex(), 0) << "the same place, top and count: no move";
    box.SetTopIndex(1);
    // The same point with the top moved to 1 now lies over item 4, so it is a real move.
    box.Perform(WM_MOUSEMOVE, 0, MakePointLParam(50, 3 * 16 + 8));
    EXPECT_EQ(box.ItemIndex(), 4) << "the list scrolled under the mouse";
}

TEST_F(ListBoxDescribed, HoverOnADisabledItemClearsTheSelectionWhenAsked)
{
    Describe({"a", "b", "c"});
    List().IsChangeActiveItem_OnMouseMove = true;
    List().ItemDescs[2].Flags.Include(ifDisabled);
    // IsRemoveActiveItemOnDisabled makes hovering over disabled item 2 drop the current item to
    // -1.
    lister.IsRemoveActiveItemOnDisabled = true;
    QTest::mouseMove(&box, RowPoint(1));
    QTest::mouseMove(&box, RowPoint(2));
    EXPECT_EQ(box.ItemIndex(), -1);
}

// ---- Wheel, scrolling and the scroll timers ----

TEST_F(ListBoxInput, WheelScrollsAndTellsTheHost)
{
    Fill(20);
    Integer scrolls = 0;
    box.OnScroll = [&](QObject *) { ++scrolls; };
    const QPoint Local = RowPoint(1);
    // One notch down, which the test expects to scroll three rows, from top 0 to 3.
    QWheelEvent Wheel(Local, box.mapToGlobal(Local), {}, {0, -WHEEL_DELTA}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&box, &Wheel);
    EXPECT_TRUE(Wheel.isAccepted());
    EXPECT_EQ(box.TopIndex(), 3);
    EXPECT_EQ(scrolls, 1);

    // A screen point above and left of the box, since the wheel message carries screen
    // coordinates.
    const QPoint Outside = box.mapToGlobal(QPoint(-50, -50));
    const LRESULT Mine =
        box.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, Word(-WHEEL_DELTA)), MakePointLParam(Outside.x(), Outside.y()));
    // The message returns 0 and the top stays, yet OnScroll is expected to fire a second time.
    EXPECT_EQ(Mine, 0) << "a wheel outside the list is the parent's";
    EXPECT_EQ(box.TopIndex(), 3);
    EXPECT_EQ(scrolls, 2);
}

TEST_F(ListBoxInput, TallItemsInColumnsWheelByPages)
{
    // Rows of 210 pixels in a 430-pixel client area, so two whole rows fit and one notch scrolls
    // by two rows.
    box.SetItemHeight(210);
    box.resize(100 + 2 * SingleBorderWidth, 430 + 2 * SingleBorderWidth);
    Fill(10);
    box.SetColumns(1);
    box.Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, Word(-WHEEL_DELTA)),
                MakePointLParam(box.mapToGlobal(RowPoint(0)).x(), box.mapToGlobal(RowPoint(0)).y()));
    EXPECT_EQ(box.TopIndex(), 2) << "two items fit the height";
}

struct TimerCase {
    WPARAM Id;
    Integer StartTop;
    // The expected top after the timer message, and whether OnScrollByTimer fired.
    Integer Top;
    bool Told;
};

void PrintTo(const TimerCase &C, std::ostream *Out) { *Out << "timer " << C.Id << " from top " << C.StartTop; }

class ListBoxScrollTimers : public ListBoxInput, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(ListBoxScrollTimers, MoveTheTopIndex)
{
    const TimerCase C = GetParam();
    Fill(20);
    bool told = false;
    box.OnScrollByTimer = [&](QObject *, TMessage &) { told = true; };
    box.SetTopIndex(C.StartTop);
    box.Perform(WM_TIMER, C.Id);
    EXPECT_EQ(box.TopIndex(), C.Top);
    EXPECT_EQ(told, C.Told);
}

// Traces with 20 items and five visible rows: timer 1 scrolls one row down and 2 one row up, doing
// nothing at the top; 3 scrolls five rows down, from 2 to 7, and does nothing at top 15, the last
// possible top; 4 scrolls five rows up, stopping at 0; the drag timer and 9 leave the top and are
// not reported.
INSTANTIATE_TEST_SUITE_P(Ids, ListBoxScrollTimers,
                         ::testing::Values(TimerCase{1, 0, 1, true}, TimerCase{2, 3, 2, true},
                                           TimerCase{2, 0, 0, false}, TimerCase{3, 2, 7, true},
                                           TimerCase{4, 3, 0, true}, TimerCase{3, 15, 15, false},
                                           TimerCase{DragScrollTimerId, 4, 4, false}, TimerCase{9, 4, 4, false}));

TEST_F(ListBoxInput, TimersRunThroughTheWindowTimers)
{
    Fill(20);
    // Starts timer 1 with a one-millisecond interval through the box's own timer set, then stops
    // it.
    box.Timers().SetTimer(1, 1);
    EXPECT_TRUE(box.Timers().IsActive(1));
    box.Timers().KillTimer(1);
    EXPECT_FALSE(box.Timers().IsActive(1));
}

TEST_F(ListBoxInput, SmoothScrollingRepaintsAJumpOnce)
{
    Fill(20);
    // A global setting; it is turned off again right after the jump, so later tests do not run
    // with smooth scrolling.
    SetListBoxSmoothScrolling(true);
    bool redrawDuringJump = true;
    // Records whether painting was on when the selection was reported.
    box.OnSelectItem = [&](QObject *) { redrawDuringJump = box.updatesEnabled(); };
    box.SetItemIndex(15);
    SetListBoxSmoothScrolling(false);
    EXPECT_TRUE(box.updatesEnabled());
    EXPECT_TRUE(redrawDuringJump) << "redraw is on again before the selection is told";
    // Item 15 ends up on the last of five visible rows, so the top is 15 - 5 + 1 = 11.
    EXPECT_EQ(box.TopIndex(), 11);
}

// ---- Selection of a multi-select list ----

TEST_F(ListBoxInput, MultiSelectSelectionCopiesAndDeletes)
{
    box.SetMultiSelect(true);
    Fill({"a", "b", "c", "d"});
    // Item 3's text is mixed Cyrillic, symbol and CJK characters, to check that copying keeps
    // them.
    box.ItemsW()->SetStrings(3, QStringLiteral("d \u0436\u20ac\u4e2d"));
    box.SetSelected(1, true);
    box.SetSelected(3, true);
    EXPECT_EQ(box.SelCount(), 2);
    // Index 4 is one past the four items, and -2 is below range; both throw.
    EXPECT_THROW(box.Selected(4), EListError);
    EXPECT_THROW(box.SetSelected(-2, true), EListError);
    TStringList copy;
    // The copy ends each selected text with a newline.
    box.CopySelection(&copy);
    // Every script comes over unchanged.
    EXPECT_EQ(copy.Text(), QStringLiteral("b\nd \u0436\u20ac\u4e2d\n"));
    // Deleting b and d leaves a and c.
    box.DeleteSelected();
    EXPECT_EQ(box.ItemsW()->Text(), "a\nc\n");
    box.SelectAll();
    box.ClearSelection();
    EXPECT_EQ(box.SelCount(), 0);
}

TEST_F(ListBoxInput, CtrlClickTogglesInAnExtendedList)
{
    box.SetMultiSelect(true);
    Fill(5);
    QTest::mouseClick(&box, Qt::LeftButton, {}, RowPoint(1));
    // The first Ctrl-click adds 3 and the second takes 1 away again, leaving only 3 selected with
    // the caret on 1.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ControlModifier, RowPoint(3));
    QTest::mouseClick(&box, Qt::LeftButton, Qt::ControlModifier, RowPoint(1));
    EXPECT_EQ(box.SelCount(), 1);
    EXPECT_TRUE(box.Selected(3));
    EXPECT_EQ(box.ItemIndex(), 1) << "the caret is the last item clicked";
}

TEST_F(ListBoxInput, SingleSelectDeselectIsNoError)
{
    Fill(3);
    box.SetSelected(2, true);
    // Deselecting the current item of a single-select list clears the current item to -1; index 7
    // is out of range for three items.
    EXPECT_NO_THROW(box.SetSelected(2, false));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_THROW(box.SetSelected(7, true), EListError);
}

TEST(ListBoxFreed, AHandlerMayFreeItsListBox)
{
    TInputForm in;
    // Focus is set first so the key reaches the box.
    const auto key = [&](TZorCustomListBox *b, Qt::Key K) {
        b->setFocus();
        QTest::keyClick(b, K);
    };
    const auto wheel = [&](TZorCustomListBox *b, int Delta) {
        // A wheel event at widget point (20, 20) with the given vertical delta.
        QWheelEvent e(QPointF(20, 20), QPointF(b->mapToGlobal(QPoint(20, 20))), {}, QPoint(0, Delta), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(b, &e);
    };
    using B = TZorCustomListBox;
    // Handler bodies that delete their sender in the middle of the box's own event handling.
    const auto freeKey = [](QObject *s, Word &, TShiftState) { delete s; };
    const auto freeWheel = [](QObject *s, TShiftState, const TPoint &, bool &) { delete s; };
    const auto freeEnabled = [](QWidget *s, Integer, bool &) { delete s; };
    // Counts the OnClick calls of the double-click case; the box is deleted on the second one.
    int clicks = 0;
    const TFreeCase<B> cases[] = {
        {"mouse down", [](B &b) { b.OnMouseDown = FreeMouseSender; }, [&](B *) { in.Click(); }},
        {"right press", [](B &b) { b.OnMouseDown = FreeMouseSender; }, [&](B *) { in.Click(Qt::RightButton); }},
        {"mouse up", [](B &b) { b.OnMouseUp = FreeMouseSender; }, [&](B *) { in.Click(); }},
        {"mouse move", [](B &b) { b.OnMouseMove = [](QWidget *w, TShiftState, Integer, Integer) { delete w; }; },
         [&](B *) { in.To(in.Inside); }},
        {"click", [](B &b) { b.OnClick = FreeSender; }, [&](B *) { in.Click(); }},
        {"double click", [](B &b) { b.OnDblClick = FreeSender; }, [&](B *) { in.DoubleClick(); }},
        {"item selected by the mouse", [](B &b) { b.OnSelectItem = FreeSender; }, [&](B *) { in.Click(); }},
        {"item entered by the mouse",
         [](B &b) { b.OnEnterItem = [](QObject *s, Integer, Word, Integer) { delete s; }; }, [&](B *) { in.Click(); }},
        {"item entered by a right click",
         [](B &b) { b.OnEnterItem = [](QObject *s, Integer, Word, Integer) { delete s; }; },
         [&](B *) { in.Click(Qt::RightButton); }},
        {"item entered by its accelerator",
         [](B &b) {
             // Adds "&Quit" with accelerators on, so Q enters it.
             b.IsWantAccelChar = true;
             b.ItemsW()->Add(QStringLiteral("&Quit"));
             b.OnEnterItem = [](QObject *s, Integer, Word, Integer) { delete s; };
         },
         [&](B *b) { key(b, Qt::Key_Q); }},
        {"item entered by Enter", [](B &b) { b.OnEnterItem = [](QObject *s, Integer, Word, Integer) { delete s; }; },
         [&](B *b) {
             // Item 1 is made current so Return has an item to enter.
             b->SetItemIndex(1);
             key(b, Qt::Key_Return);
         }},
        {"item selected by a key", [](B &b) { b.OnSelectItem = FreeSender; }, [&](B *b) { key(b, Qt::Key_Down); }},
        {"asked whether a key may select an item", [&](B &b) { b.OnEnabledItem = freeEnabled; },
         [&](B *b) { key(b, Qt::Key_Down); }},
        {"item selected by a page key", // the window's own page step, then the walk over enabled items
         [](B &b) {
             // Leaves Enabled as passed in, just so the enabled-item path runs.
             b.OnEnabledItem = [](QWidget *, Integer, bool &) {};
             b.OnSelectItem = FreeSender;
         },
         [&](B *b) { key(b, Qt::Key_PageDown); }},
        {"click of a double click", // the window tells of the double click after the selection it made
         [&](B &b) {
             // Multi-select, where the double click is expected to bring a second OnClick after
             // the selection.
             b.SetMultiSelect(true);
             clicks = 0;
             b.OnClick = [&](QObject *s) {
                 if (++clicks == 2)
                     delete s;
             };
         },
         [&](B *) { in.DoubleClick(); }},
        {"key down", [&](B &b) { b.OnKeyDown = freeKey; }, [&](B *b) { key(b, Qt::Key_Down); }},
        {"key up", [&](B &b) { b.OnKeyUp = freeKey; }, [&](B *b) { key(b, Qt::Key_Down); }},
        {"key press", [](B &b) { b.OnKeyPress = [](QObject *s, QChar &) { delete s; }; },
         [&](B *b) { key(b, Qt::Key_A); }},
        {"wheel down", [&](B &b) { b.OnMouseWheelDown = freeWheel; }, [&](B *b) { wheel(b, -120); }},
        {"wheel up", [&](B &b) { b.OnMouseWheelUp = freeWheel; }, [&](B *b) { wheel(b, 120); }},
        {"scroll", [](B &b) { b.OnScroll = FreeSender; }, [&](B *b) { wheel(b, -120); }},
        {"enter", [](B &b) { b.OnMouseEnter = FreeSender; }, [&](B *) { in.To(in.Inside); }},
        {"leave", [](B &b) { b.OnMouseLeave = FreeSender; }, [&](B *) { in.Leave(); }},
        {"resize", [](B &b) { b.OnResize = FreeSender; },
         [](B *b) {
             b->resize(b->width() + 10, b->height());
             // The resize event is delivered only when events are processed.
             QCoreApplication::processEvents();
         }},
        {"scroll timer", [](B &b) { b.OnScrollByTimer = [](QObject *s, TMessage &) { delete s; }; },
         [](B *b) {
             // The pointer turns null when the box is deleted; the case waits up to five seconds
             // for timer 1 to fire and its handler to free the box.
             const QPointer<B> alive(b);
             b->Timers().SetTimer(1, 1);
             EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
         }},
    };
    ExpectEachHandlerMayFree<B>(
        cases,
        [&] {
            // Each box built here is owned by the form and has 30 items.
            auto *b = new B(&in.Form);
            b->SetStyle(lbOwnerDrawFixed);
            for (Integer I = 0; I < 30; ++I)
                b->ItemsW()->Add(QString("item %1").arg(I));
            return in.Place(b);
        },
        [&] { in.To(in.Away); });
}

// A list box driven by a list description, and a virtual one that searches its host's data.
TEST(ListBoxFreed, AHandlerMayFreeItsDescribedOrVirtualListBox)
{
    TInputForm in;
    TListsDescription lister;
    using B = TestListBox;
    // Item 0 is made current and the box focused before the key.
    const auto key = [](B *b, Qt::Key K) {
        b->SetItemIndex(0);
        b->setFocus();
        QTest::keyClick(b, K);
    };
    const TFreeCase<B> cases[] = {
        {"quick search filter",
         [&](B &b) {
             b.QuickSearch = true;
             // Deletes the box through the reference captured at setup and still accepts the text.
             lister.Lists[0].OnQuickSearchFilter = [&b](auto &&...) {
                 delete &b;
                 return true;
             };
         },
         [&](B *b) { key(b, Qt::Key_R); }},
        {"asked whether to delete",
         [](B &b) { b.OnDeleteItem = [](QWidget *s, Integer, Integer, bool &) { delete s; }; },
         [&](B *b) { key(b, Qt::Key_Delete); }},
        {"virtual data searched",
         [](B &b) {
             // Turns the box into a virtual list that takes its texts from OnData, so typing 'I'
             // asks OnDataFind for a match, and that handler frees the box.
             b.PLister = nullptr;
             b.SetStyle(lbVirtualOwnerDraw);
             b.SetCount(5);
             b.OnData = [](QWidget *, Integer I, QString &S) { S = QString("item %1").arg(I); };
             b.OnDataFind = [](QWidget *s, const QString &) -> Integer {
                 delete s;
                 return 1;
             };
         },
         [&](B *b) { key(b, Qt::Key_I); }},
    };
    ExpectEachHandlerMayFree<B>(
        cases,
        [&] {
            // Rebuilt whenever a box is made, so each box starts from the same three hot-delete
            // items, and any OnQuickSearchFilter installed by an earlier case is cleared by the
            // assign.
            lister.Lists.assign(1, {});
            for (const char *Text : {"red", "green", "blue"}) {
                TItemDescription ID;
                ID.LeftT = QString::fromLatin1(Text);
                // Without the flag, Delete would never call OnDeleteItem.
                ID.Flags.Include(ifHotDelete);
                lister.Lists[0].ItemDescs.push_back(ID);
            }
            auto *b = new B;
            // The box is made without a parent and then given the form as its parent.
            b->setParent(&in.Form);
            b->SetStyle(lbOwnerDrawFixed);
            b->PLister = &lister;
            b->ListInd = 0;
            b->SetItemsCount(3);
            return in.Place(b);
        },
        [&] { in.To(in.Away); });
}

} // namespace
