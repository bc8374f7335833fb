/*
 * Unit tests for the list-drawing helpers, run under GoogleTest with Qt widgets and images. They
 * cover how an item's sub-list index is resolved, including lists added on demand and a callback
 * that answers "does it exist" once. They also cover item and button enabled states, button and
 * image geometry inside an item's rectangle, the size limits a list description imposes, lookups
 * in the stack of open lists, and icon destruction. A final seeded random test feeds arbitrary
 * descriptions through the same calls and checks that no returned index leads outside the lister.
 */
#include "zorListDrawLib.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

namespace {

// A lister with Count empty lists; list 0 holds one item per sub-list value given.
TListsDescription MakeLister(size_t Count, std::initializer_list<int16_t> SubLists = {})
{
    TListsDescription lister;
    lister.Lists.resize(Count);
    for (int16_t sub : SubLists) {
        TItemDescription item;
        item.FOtherListInd = sub;
        // Every item starts with a right margin of 12 so the cases can see when a failed "if it
        // exists" resolution sets it to 0.
        item.OtherMargRight = 12;
        lister.Lists[0].ItemDescs.push_back(item);
    }
    return lister;
}

// Builds a real 4x4 icon from a colour image and a mono mask, so destruction can be watched
// through IsLive and LiveIconCount.
HICON NewIcon()
{
    ICONINFO info;
    info.hbmColor = QImage(4, 4, QImage::Format_ARGB32);
    info.hbmColor.fill(0xFF336699);
    info.hbmMask = QImage(4, 4, QImage::Format_Mono);
    info.hbmMask.fill(0);
    return CreateIconIndirect(&info);
}

// An icon counts as live while IconImage still returns a non-null image for it; the icon tests
// expect destroyed handles to give a null image.
bool IsLive(HICON Icon) { return !IconImage(Icon).isNull(); }

} // namespace

// ---- Sub-list resolution ----

TEST(ListDrawLibSubList, ResolvesStoredAndOnDemandIndexes)
{
    // stored is the item's FOtherListInd before resolution; expected is the returned index;
    // storedAfter, listsAfter and margAfter are the item's index, the list count and the item's
    // right margin afterwards.
    struct Case {
        const char *name;
        int16_t stored;
        std::optional<bool> exists; // the answer of OnCheckExists_OtherList; none: not assigned
        int16_t expected;
        int16_t storedAfter;
        size_t listsAfter;
        int16_t margAfter;
    };
    // Stored indexes are returned only when they name an existing list (0 or 1 here); 5 and -7
    // return -1 but stay stored. OtherList_OnDemand appends list 2, returns it and stores it, so
    // the count goes from 2 to 3. OtherList_IfExists does the same on a yes; on a no, or with no
    // callback, it stores -1 and clears the margin to 0.
    const Case cases[] = {
        {"none", -1, {}, -1, -1, 2, 12},
        {"existing list", 1, {}, 1, 1, 2, 12},
        {"the list itself", 0, {}, 0, 0, 2, 12},
        {"missing list", 5, {}, -1, 5, 2, 12},
        {"negative other than -1", -7, {}, -1, -7, 2, 12},
        {"on demand", OtherList_OnDemand, {}, 2, 2, 3, 12},
        {"on demand if it exists, yes", OtherList_IfExists, true, 2, 2, 3, 12},
        {"on demand if it exists, no", OtherList_IfExists, false, -1, -1, 2, 0},
        {"on demand if it exists, nobody asked", OtherList_IfExists, {}, -1, -1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListsDescription lister = MakeLister(2, {c.stored});
        int asked = 0;
        // The callback is set only when the case gives an answer. It checks that it receives this
        // lister and the position (0, 0), and counts its calls.
        if (c.exists)
            lister.OnCheckExists_OtherList = [&](TListsDescription &L, Integer List, Integer Item) {
                EXPECT_EQ(&L, &lister);
                EXPECT_EQ(List, 0);
                EXPECT_EQ(Item, 0);
                ++asked;
                return *c.exists;
            };
        // The second resolution must give the same answer without adding or asking again.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(0, 0), c.expected);
            const TItemDescription &item = lister.Lists[0].ItemDescs[0];
            EXPECT_EQ(item.FOtherListInd, c.storedAfter);
            EXPECT_EQ(item.OtherMargRight, c.margAfter);
            EXPECT_EQ(lister.Lists.size(), c.listsAfter);
        }
        // One call across two rounds shows the answer is cached by rewriting FOtherListInd, so the
        // callback is not consulted again.
        EXPECT_EQ(asked, c.exists ? 1 : 0);
        // A list added on demand starts with no items.
        if (c.listsAfter == 3) {
            EXPECT_TRUE(lister.Lists[2].ItemDescs.empty());
        }
    }
}

TEST(ListDrawLibSubList, IndexesOutsideTheListerNameNoSubList)
{
    // The pairs test each way of falling outside: lists -1 and 2 do not exist, items -1 and 1 are
    // outside list 0's single item, and list 1 has no items. None of them may add a list.
    TListsDescription lister = MakeLister(2, {1});
    for (auto [list, item] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 1}, {1, 0}})
        EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(list, item), -1) << list << "," << item;
    EXPECT_EQ(lister.Lists.size(), 2u);
}

TEST(ListDrawLibSubList, LoopsResolveWithoutGrowingAndAStackWalkEnds)
{
    // List 0 opens 1, 1 opens 2 and back to 0, 2 opens itself.
    TListsDescription lister = MakeLister(3, {1});
    lister.Lists[1].ItemDescs.resize(2);
    lister.Lists[1].ItemDescs[0].FOtherListInd = 2;
    lister.Lists[1].ItemDescs[1].FOtherListInd = 0;
    lister.Lists[2].ItemDescs.resize(1);
    lister.Lists[2].ItemDescs[0].FOtherListInd = 2;

    // Open the first item's sub-list at every level while the list is not open yet, as the popup does.
    TListControls_arr stack{{0, -1, {}, {}, {}}};
    // Trace: from list 0, item 0 gives 1, which is pushed. List 1, item 0 gives 2, which is
    // pushed. List 2, item 0 gives 2 again, which is already on the stack, so the walk stops at
    // three entries. The step cap keeps a broken resolution from looping forever.
    for (int steps = 0; steps < 10; ++steps) {
        const Integer sub = lister.GetOtherListInd_MaybeAddList(stack.back().ListInd, 0);
        // Stop on no sub-list, or on one that is already open. Without the FindListStackInd check
        // the self-link of list 2 would keep pushing.
        if (sub < 0 || FindListStackInd(stack, sub) >= 0)
            break;
        stack.push_back({sub, 0, {}, {}, {}});
    }
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[2].ListInd, 2);
    // The back link from list 1 to list 0 and the self-link of list 2 resolve to existing lists
    // without adding any.
    EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(1, 1), 0);
    EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(2, 0), 2);
    EXPECT_EQ(lister.Lists.size(), 3u);
}

TEST(ListDrawLibSubList, AnswerThatChangesTheListsIsSafe)
{
    struct Case {
        const char *name;
        std::function<void(TListsDescription &)> change;
        int16_t expected;
    };
    // Each callback reshapes the lister mid-resolution. Emptied lists or a deleted item give -1. A
    // reallocated item array must still receive the new list index 2, so the result cannot rest on
    // a reference taken before the call. An index written by the callback itself, 1, is returned
    // instead of adding a list.
    const Case cases[] = {
        {"lists emptied", [](TListsDescription &L) { L.Lists.clear(); }, -1},
        {"item deleted", [](TListsDescription &L) { L.Lists[0].ItemDescs.clear(); }, -1},
        {"items reallocated", [](TListsDescription &L) { L.Lists[0].ItemDescs.resize(1000); }, 2},
        {"sub-list named by the answer", [](TListsDescription &L) { L.Lists[0].ItemDescs[0].FOtherListInd = 1; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListsDescription lister = MakeLister(2, {OtherList_IfExists});
        // Always answers yes after applying the case's change to the same lister it is given.
        lister.OnCheckExists_OtherList = [&](TListsDescription &L, Integer, Integer) {
            c.change(L);
            return true;
        };
        EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(0, 0), c.expected);
        // The stored index is checked only when resolution succeeded, since in the failing cases
        // the item may no longer exist.
        if (c.expected >= 0) {
            EXPECT_EQ(lister.Lists[0].ItemDescs[0].FOtherListInd, c.expected);
        }
    }
}

TEST(ListDrawLibSubList, ListsAddedOnDemandKeepHeldListsValid)
{
    TListsDescription lister = MakeLister(1);
    lister.Lists[0].Cap = QStringLiteral("main");
    for (int i = 0; i < 500; ++i) {
        TItemDescription item;
        item.FOtherListInd = OtherList_OnDemand;
        lister.Lists[0].ItemDescs.push_back(item);
    }
    // A pointer to list 0 is held across 500 additions. It must still point at the same list with
    // the same caption, so adding lists on demand must not move lists already stored.
    const TListDescription *main = &lister.Lists[0];
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(lister.GetOtherListInd_MaybeAddList(0, i), i + 1);
    EXPECT_EQ(main, &lister.Lists[0]);
    EXPECT_EQ(main->Cap, QStringLiteral("main"));
}

TEST(ListDrawLibSubList, NoListIsAddedPastTheMarkers)
{
    // With MaxListsCount - 1 lists, one more may be added and gets index MaxListsCount - 1. With
    // MaxListsCount lists resolution returns -1, adds nothing and leaves the OtherList_OnDemand
    // marker stored.
    struct Case {
        size_t lists;
        int16_t expected;
    };
    for (const Case &c :
         {Case{size_t(MaxListsCount) - 1, int16_t(MaxListsCount - 1)}, Case{size_t(MaxListsCount), -1}}) {
        SCOPED_TRACE(c.lists);
        TListsDescription lister = MakeLister(c.lists, {OtherList_OnDemand});
        EXPECT_EQ(lister.GetOtherListInd_MaybeAddList(0, 0), c.expected);
        // The count grows by one only when a list was added.
        EXPECT_EQ(lister.Lists.size(), c.expected < 0 ? c.lists : c.lists + 1);
        EXPECT_EQ(lister.Lists[0].ItemDescs[0].FOtherListInd, c.expected < 0 ? OtherList_OnDemand : c.expected);
    }
}

// ---- Enabled states ----

TEST(ListDrawLibEnabled, StatesAndPlacesFollowFlagPrecedence)
{
    struct Case {
        TItemFlags flags;
        Integer enabledState;
        Integer place;
    };
    // ifDisabled gives state 1 and ifDisabledButButtons gives state 2; with both set, ifDisabled
    // wins. ifRightAfterLeft gives place 1 and ifRightBelow gives place 2; with both set,
    // ifRightAfterLeft wins.
    const Case cases[] = {
        {{}, 0, 0},
        {{ifDisabled}, 1, 0},
        {{ifDisabledButButtons}, 2, 0},
        {{ifDisabled, ifDisabledButButtons}, 1, 0},
        {{ifRightAfterLeft}, 0, 1},
        {{ifRightBelow}, 0, 2},
        {{ifRightAfterLeft, ifRightBelow}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags.Bits());
        TItemDescription item;
        item.Flags = c.flags;
        EXPECT_EQ(ItemEnabledState(item), c.enabledState);
        EXPECT_EQ(RightTextPlace(item), c.place);
    }
}

TEST(ListDrawLibEnabled, ItemWithUsableButtonsIsEnabledByItsButtons)
{
    struct Case {
        const char *name;
        TItemFlags flags;
        int16_t buttonsListInd;
        bool withLister;
        bool expected;
        bool hasEnabledButton;
    };
    // Button set 0: one focusable button that ignores the mouse; set 1: one enabled button that cannot take
    // the focus; set 2: empty.
    const Case cases[] = {
        {"enabled item", {}, -1, true, true, true},
        {"disabled item", {ifDisabled}, 0, true, false, false},
        {"focusable button", {ifDisabledButButtons}, 0, true, true, false},
        {"button for the mouse only", {ifDisabledButButtons}, 1, true, false, true},
        {"empty button set", {ifDisabledButButtons}, 2, true, false, false},
        {"no button set", {ifDisabledButButtons}, -1, true, false, false},
        {"set beyond the lister", {ifDisabledButButtons}, 3, true, true, false},
        {"no lister", {ifDisabledButButtons}, 0, false, true, false},
    };
    // The three button sets described above. The defaults leave set 0's button not enabled and set
    // 1's button unable to take focus.
    TListsDescription lister;
    lister.Buttons.resize(3);
    lister.Buttons[0].resize(1);
    lister.Buttons[0][0].ButCanFocus = true;
    lister.Buttons[1].resize(1);
    lister.Buttons[1][0].ButEnabled = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TItemDescription item;
        item.Flags = c.flags;
        item.ButtonsListInd = c.buttonsListInd;
        // The out flag starts opposite to its expected value, so the check below proves the call
        // writes it.
        bool hasEnabledButton = !c.hasEnabledButton;
        EXPECT_EQ(IsItemDescEnabled(item, c.withLister ? &lister : nullptr, hasEnabledButton), c.expected);
        EXPECT_EQ(hasEnabledButton, c.hasEnabledButton);
        // The overload without the out flag must give the same answer.
        EXPECT_EQ(IsItemDescEnabled(item, c.withLister ? &lister : nullptr), c.expected);
    }
}

TEST(ListDrawLibEnabled, ResetsClearTheirOwnShareOfTheButtonState)
{
    TListsDescription lister;
    // Sets every piece of button and hint state to a non-default value, so each reset shows
    // exactly which fields it clears.
    const auto press = [&] {
        lister.DrawnItemButton_ListInd = 1;
        lister.DrawnItemButton_ItemInd = 2;
        lister.DrawnItemButton_ButtonInd = 3;
        lister.DrawnItemButton_MouseOnButton = true;
        lister.ItemButton_MouseDown = true;
        lister.OldItemButton_MouseDown = true;
        lister.HintShowFor_ListInd = 4;
        lister.IsInDownFormShowing = true;
    };
    press();
    // Clears only the drawn-button indexes and the mouse-over flag; the mouse-down and hint state
    // survive.
    ResetDrawnItemButton(lister);
    EXPECT_EQ(lister.DrawnItemButton_ListInd, -1);
    EXPECT_EQ(lister.DrawnItemButton_ItemInd, -1);
    EXPECT_EQ(lister.DrawnItemButton_ButtonInd, -1);
    EXPECT_FALSE(lister.DrawnItemButton_MouseOnButton);
    EXPECT_TRUE(lister.ItemButton_MouseDown);
    EXPECT_EQ(lister.HintShowFor_ListInd, 4);

    press();
    // Also clears both mouse-down flags, the hint's list index and IsInDownFormShowing.
    ResetItemButtonState(lister);
    EXPECT_EQ(lister.DrawnItemButton_ButtonInd, -1);
    EXPECT_FALSE(lister.DrawnItemButton_MouseOnButton);
    EXPECT_FALSE(lister.ItemButton_MouseDown);
    EXPECT_FALSE(lister.OldItemButton_MouseDown);
    EXPECT_EQ(lister.HintShowFor_ListInd, -1);
    EXPECT_FALSE(lister.IsInDownFormShowing);
}

// ---- Geometry ----

TEST(ListDrawLibGeometry, ItemButtonRectangles)
{
    struct Case {
        const char *name;
        TItemButtonDesc button;
        TRect item;
        bool pressed;
        TRect expected;
    };
    // Builds a button description; DownOnClick sets IsDownOnClick, which makes a pressed button
    // move.
    const auto button = [](Integer Left, Integer Top, Integer Width, Integer Height, bool DownOnClick = false) {
        TItemButtonDesc b;
        b.Left = Left;
        b.Top = Top;
        b.Width = Width;
        b.Height = Height;
        b.IsDownOnClick = DownOnClick;
        return b;
    };
    // A negative Left counts from the item's right edge: -20 on a 200-wide item gives 180..196. A
    // negative Top counts from the bottom: -8 on an item ending at 60 gives 52..58. A height of
    // zero or below sizes the button from the item: 0 with Top 0 spans the whole 40..60 item.
    // Pressing an IsDownOnClick button moves its left, top and right by one; without the flag,
    // pressed equals unpressed.
    const Case cases[] = {
        {"from the right edge", button(-20, 2, 16, 14), {0, 0, 200, 20}, false, {180, 2, 196, 16}},
        {"item height less 2", button(4, 1, 10, -2), {0, 0, 200, 20}, false, {4, 1, 14, 19}},
        {"item height", button(4, 0, 10, 0), {0, 40, 200, 60}, false, {4, 40, 14, 60}},
        {"from the bottom edge", button(5, -8, 6, 6), {10, 40, 110, 60}, false, {15, 52, 21, 58}},
        {"pressed, own height", button(4, 2, 10, 12, true), {0, 0, 200, 20}, true, {5, 3, 15, 14}},
        {"pressed, item height", button(4, 2, 10, -4, true), {0, 0, 200, 20}, true, {5, 3, 15, 19}},
        {"pressed without moving down", button(4, 2, 10, 12), {0, 0, 200, 20}, true, {4, 2, 14, 14}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetItemButtonRect(c.button, c.item, c.pressed), c.expected);
    }
}

TEST(ListDrawLibGeometry, ButtonAtPointTakesTheFirstButtonHoldingIt)
{
    // A disabled button at 10..20 lies over an enabled one at 15..35; a right-anchored one at 180..196.
    TItemButtonDescs buttons(3);
    buttons[0].Left = 10;
    buttons[0].Width = 10;
    buttons[1].Left = 15;
    buttons[1].Width = 20;
    buttons[1].ButEnabled = true;
    buttons[2].Left = -20;
    buttons[2].Width = 16;
    buttons[2].Top = 2;
    buttons[2].Height = -4;
    buttons[2].ButEnabled = true;
    const TRect item{0, 100, 200, 120};
    struct Case {
        TPoint p;
        Integer expected;
    };
    // Rectangles are half-open: 10, 100 is inside button 0, while 20 and 35 are already past the
    // right edges of buttons 0 and 1. At 17, 110 both buttons hold the point, but the first
    // holder, the disabled button 0, hides button 1 and gives -1. Button 2, right-anchored from
    // 180, holds 180, 102 and 195, 117 but not 180, 101.
    const Case cases[] = {
        {{9, 105}, -1},  {{10, 100}, -1}, {{17, 110}, -1}, {{20, 110}, 1},   {{34, 119}, 1},   {{35, 110}, -1},
        {{25, 120}, -1}, {{180, 102}, 2}, {{195, 117}, 2}, {{180, 101}, -1}, {{196, 110}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ItemButtonAtPoint(item, buttons, c.p), c.expected) << c.p.X << "," << c.p.Y;
    // An empty button set never hits.
    EXPECT_EQ(ItemButtonAtPoint(item, {}, {20, 110}), -1);
}

TEST(ListDrawLibGeometry, ImagePositionInsideTheItem)
{
    struct Case {
        const char *name;
        int16_t picMargTop, picDX, picDY, imageHeight;
        TRect item;
        Integer x, y;
    };
    // Centred (PicMargTop -1) in a 20-high item from 0: (0 + 20 - 16) / 2 = 2, and x is Left + 14
    // + PicDX. The "above the origin" row expects -18, which matches (Top + Bottom - ImageHeight)
    // / 2 = -37 / 2 rounded toward zero, not -21 + 5 / 2 = -19. With a fixed top, y is Top +
    // PicMargTop = 44 and PicDY 7 is not added.
    const Case cases[] = {
        {"centred", -1, 0, 0, 16, {0, 0, 200, 20}, 14, 2},
        {"centred, odd room", -1, 0, 0, 16, {0, 0, 200, 21}, 14, 2},
        {"centred and moved", -1, 5, -3, 16, {10, 40, 200, 60}, 29, 39},
        {"centred above the origin", -1, 0, 0, 16, {-50, -21, 0, 0}, -36, -18},
        {"fixed top", 4, 0, 7, 16, {0, 40, 200, 60}, 14, 44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TItemDescription item;
        item.PicMargTop = c.picMargTop;
        item.PicDX = c.picDX;
        item.PicDY = c.picDY;
        item.ImageHeight = c.imageHeight;
        Integer x = 0, y = 0;
        // GetItemImagePos takes y before x.
        ASSERT_TRUE(GetItemImagePos(&item, c.item, y, x));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // With no item the call returns false and leaves both outputs as they were.
    Integer x = 7, y = 8;
    EXPECT_FALSE(GetItemImagePos(nullptr, {0, 0, 10, 10}, y, x));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(ListDrawLibGeometry, SizeLimitsReplaceOnlyTheSetValues)
{
    struct Case {
        const char *name;
        Integer listWidth, listHeight, listMinWidth, listMaxWidth, listMaxHeight;
        Integer width, height, maxHeight, maxWidth, minWidth;
    };
    // Arguments start as 1, 2, 3, 4, 5 (width, height, max height, max width, min width).
    const Case cases[] = {
        {"none set", -1, -1, -1, -1, -1, 1, 2, 3, 4, 5},
        {"all set", 10, 20, 30, 40, 50, 10, 20, 50, 40, 30},
        {"zero is set", 0, -1, 0, -1, 0, 0, 2, 0, 4, 0},
        {"only the height", -1, 77, -1, -1, -2, 1, 77, 3, 4, 5},
    };
    // Each list value replaces its argument only when set. 0 counts as set, while -1 and -2 leave
    // the argument alone. ListMinWidth feeds minWidth and ListMaxHeight feeds maxHeight, as the
    // "all set" row shows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListDescription list;
        list.ListWidth = c.listWidth;
        list.ListHeight = c.listHeight;
        list.ListMinWidth = c.listMinWidth;
        list.ListMaxWidth = c.listMaxWidth;
        list.ListMaxHeight = c.listMaxHeight;
        Integer width = 1, height = 2, maxHeight = 3, maxWidth = 4, minWidth = 5;
        ApplyListSizeLimits(list, width, height, maxHeight, maxWidth, minWidth);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(maxHeight, c.maxHeight);
        EXPECT_EQ(maxWidth, c.maxWidth);
        EXPECT_EQ(minWidth, c.minWidth);
    }
}

TEST(ListDrawLibGeometry, StyleAndButtonSetLookupsAreChecked)
{
    TListsDescription lister;
    lister.Styles.resize(2);
    lister.Styles[1].RightField_Width = 25;
    lister.Buttons.resize(1);
    struct Case {
        Integer styleInd;
        int16_t buttonsListInd;
        int16_t otherMargRight;
        bool hasStyle, hasButtons;
        Integer rightField;
    };
    // Styles 0 and 1 exist, as does button set 0. RightFieldWidth takes the style's
    // RightField_Width (25) only when both the style and the button set resolve. Otherwise it
    // falls back to OtherMargRight: 30 with no buttons, 15 with no style.
    const Case cases[] = {
        {1, 0, 15, true, true, 25},  {1, -1, 30, true, false, 30}, {0, 1, 15, true, false, 15},
        {2, 0, 15, false, true, 15}, {-1, 0, 0, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.styleInd);
        TItemDescription item;
        item.StyleInd = c.styleInd;
        item.ButtonsListInd = c.buttonsListInd;
        item.OtherMargRight = c.otherMargRight;
        EXPECT_EQ(lister.ItemStyle(item) != nullptr, c.hasStyle);
        EXPECT_EQ(lister.ItemButtons(item) != nullptr, c.hasButtons);
        EXPECT_EQ(lister.RightFieldWidth(item), c.rightField);
    }
}

// ---- List stack ----

TEST(ListDrawLibStack, FindsEntriesByListIndex)
{
    // ListInd 3 appears twice; the first entry, 1, is returned. An empty stack finds nothing.
    const TListControls_arr stack{{0, -1, {}, {}, {}}, {3, 1, {}, {}, {}}, {3, 2, {}, {}, {}}};
    EXPECT_EQ(FindListStackInd(stack, 0), 0);
    EXPECT_EQ(FindListStackInd(stack, 3), 1);
    EXPECT_EQ(FindListStackInd(stack, 1), -1);
    EXPECT_EQ(FindListStackInd({}, 0), -1);
}

TEST(ListDrawLibStack, FindsEntriesByWindow)
{
    // The forms live on the stack and own the child widgets created below, which are deleted with
    // them.
    QWidget form0, form1, unrelated;
    auto *list0 = new QWidget(&form0);
    auto *inner0 = new QWidget(list0);
    auto *list1 = new QWidget(&form1);
    auto *stray = new QWidget(&form1); // a child of form 1 that is no list
    auto *gone = new QWidget(&form0);
    TListControls_arr stack{{0, -1, &form0, &form0, list0}, {2, 0, &form1, &form1, list1}, {4, 1, {}, {}, gone}};
    delete gone; // the entry's list went away: it must match nothing, not even "no window"

    struct Case {
        const char *name;
        QWidget *wnd;
        Integer expected;
        bool isForm;
    };
    const Case cases[] = {
        {"main list", list0, 0, false},
        {"main form", &form0, 0, true},
        {"inside the main list", inner0, 0, false},
        {"second list", list1, 1, false},
        {"second form", &form1, 1, true},
        {"inside the second form", stray, 1, false},
        {"unrelated window", &unrelated, -1, true},
        {"no window", nullptr, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool isForm = c.expected < 0 ? c.isForm : !c.isForm; // left alone when nothing is found
        // isForm reports whether the match was the entry's form itself rather than its list, or a
        // widget inside the list or form.
        EXPECT_EQ(FindListStackIndByHandle(stack, c.wnd, isForm), c.expected);
        EXPECT_EQ(isForm, c.isForm);
    }

    // The first entry wins: a list placed inside an earlier entry's form is found through that form.
    stack[1].List = inner0;
    // inner0 sits in list0 inside form0, so entry 0, checked first, claims it as part of its list
    // before entry 1's list is considered.
    bool isForm = true;
    EXPECT_EQ(FindListStackIndByHandle(stack, inner0, isForm), 0);
    EXPECT_FALSE(isForm);
}

// ---- Icons ----

TEST(ListDrawLibIcons, DestroysTheIconsTheListsOwnOrAll)
{
    struct Case {
        const char *name;
        bool list0Owns, list1Owns, isAll;
        bool item0Gone, item1Gone, buttonsGone;
    };
    const Case cases[] = {
        {"nothing owned", false, false, false, false, false, false},
        {"one list owns", false, true, false, false, true, false},
        {"both own", true, true, false, true, true, false},
        {"all", false, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline lets each case check that it leaves no icon alive.
        const Integer liveBefore = LiveIconCount();
        TListsDescription lister = MakeLister(2);
        lister.Lists[0].IsMustDestroyIcons = c.list0Owns;
        lister.Lists[1].IsMustDestroyIcons = c.list1Owns;
        lister.Lists[0].ItemDescs.resize(2);
        lister.Lists[0].ItemDescs[0].IconHandle = NewIcon();
        lister.Lists[1].ItemDescs.resize(1);
        lister.Lists[1].ItemDescs[0].IconHandle = NewIcon();
        lister.Buttons.resize(2);
        lister.Buttons[1].resize(1);
        TItemButtonDesc &button = lister.Buttons[1][0];
        for (TItemButProp *prop : {&button.PasItem_ButProp, &button.ActItem_ButProp, &button.Hot_ButProp})
            prop->IconHandle = NewIcon();
        const HICON item0 = lister.Lists[0].ItemDescs[0].IconHandle;
        const HICON item1 = lister.Lists[1].ItemDescs[0].IconHandle;
        const HICON hot = button.Hot_ButProp.IconHandle;

        // Without isAll, only icons of lists with IsMustDestroyIcons are destroyed, and button
        // icons are kept. isAll destroys every one. A destroyed handle is reset to 0 in its
        // description.
        DestroyListerIcons(lister, c.isAll);
        EXPECT_EQ(IsLive(item0), !c.item0Gone);
        EXPECT_EQ(IsLive(item1), !c.item1Gone);
        EXPECT_EQ(IsLive(hot), !c.buttonsGone);
        EXPECT_EQ(lister.Lists[0].ItemDescs[0].IconHandle == 0, c.item0Gone);
        EXPECT_EQ(lister.Lists[1].ItemDescs[0].IconHandle == 0, c.item1Gone);
        EXPECT_EQ(button.PasItem_ButProp.IconHandle == 0, c.buttonsGone);
        EXPECT_EQ(button.ActItem_ButProp.IconHandle == 0, c.buttonsGone);
        EXPECT_EQ(button.Hot_ButProp.IconHandle == 0, c.buttonsGone);

        // Destroys whatever the case left, so the live count returns to the baseline.
        DestroyListerIcons(lister, true);
        EXPECT_EQ(LiveIconCount(), liveBefore);
    }
}

TEST(ListDrawLibIcons, IconSharedByTwoItemsIsDestroyedOnce)
{
    TListsDescription lister = MakeLister(1);
    const Integer liveBefore = LiveIconCount();
    // The baseline is taken before the icon is made, so the final count shows it was destroyed and
    // nothing else was.
    const HICON icon = NewIcon();
    lister.Lists[0].ItemDescs.resize(2);
    lister.Lists[0].ItemDescs[0].IconHandle = icon;
    lister.Lists[0].ItemDescs[1].IconHandle = icon;
    DestroyListerIcons(lister, true);
    // The second full destruction must be harmless, since every handle was already reset.
    DestroyListerIcons(lister, true);
    EXPECT_FALSE(IsLive(icon));
    EXPECT_EQ(LiveIconCount(), liveBefore);
}

// ---- Random descriptions ----

TEST(ListDrawLibRandom, IndexesFromAnyFillerNeverLeadOutsideTheLister)
{
    // A fixed seed makes every run build the same descriptions.
    std::mt19937 random(20240611);
    const auto pick = [&](Integer Low, Integer High) {
        return std::uniform_int_distribution<Integer>(Low, High)(random);
    };
    // Sub-list markers and special values mixed in with small plain indexes, including the int16_t
    // minimum.
    const int16_t markers[] = {OtherList_IfExists, OtherList_OnDemand, -1, -32768, 32765};
    for (int round = 0; round < 200; ++round) {
        TListsDescription lister;
        lister.Lists.resize(size_t(pick(1, 5)));
        lister.Buttons.resize(size_t(pick(0, 3)));
        for (TItemButtonDescs &set : lister.Buttons) {
            set.resize(size_t(pick(0, 3)));
            for (TItemButtonDesc &b : set) {
                b.Left = pick(-50, 50);
                b.Top = pick(-20, 20);
                b.Width = pick(-5, 40);
                b.Height = pick(-25, 25);
                b.ButEnabled = pick(0, 1);
                b.ButCanFocus = pick(0, 1);
            }
        }
        for (TListDescription &list : lister.Lists) {
            list.ItemDescs.resize(size_t(pick(0, 4)));
            for (TItemDescription &item : list.ItemDescs) {
                // Half the items get a marker; the rest get an index from -3 to 8, which may or
                // may not name a list.
                item.FOtherListInd = pick(0, 1) ? markers[pick(0, 4)] : int16_t(pick(-3, 8));
                item.ButtonsListInd = int16_t(pick(-2, 4));
                item.StyleInd = pick(-2, 2);
                item.Flags = TItemFlags{TItemFlag(pick(0, 19)), TItemFlag(pick(0, 19))};
            }
        }
        // The existence answer is random, so on-demand adds happen at unpredictable points.
        lister.OnCheckExists_OtherList = [&](TListsDescription &, Integer, Integer) { return pick(0, 1) == 1; };

        for (int call = 0; call < 20; ++call) {
            // Indexes run one past each end of the lists and beyond the at most four items, so
            // out-of-range lookups are exercised. The list count can grow between calls.
            const Integer listInd = pick(-1, Integer(lister.Lists.size()));
            const Integer itemInd = pick(-1, 4);
            const Integer sub = lister.GetOtherListInd_MaybeAddList(listInd, itemInd);
            // Resolution must return -1 or an index ListAt accepts.
            ASSERT_TRUE(sub == -1 || lister.ListAt(sub)) << sub;
            if (const TItemDescription *item = lister.ItemAt(listInd, itemInd)) {
                // Called only to run on arbitrary flags and button sets; its answer is not
                // checked.
                IsItemDescEnabled(*item, &lister);
                if (const TItemButtonDescs *buttons = lister.ItemButtons(*item)) {
                    const Integer hit = ItemButtonAtPoint({0, 0, 100, 20}, *buttons, {pick(-5, 105), pick(-5, 25)});
                    // Any hit must name an existing, enabled button in the item's set.
                    ASSERT_TRUE(hit == -1 || (hit < Integer(buttons->size()) && (*buttons)[size_t(hit)].ButEnabled));
                }
            }
        }
    }
}
