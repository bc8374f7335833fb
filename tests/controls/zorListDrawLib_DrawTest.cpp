// The described-item painter on an image, and the item-button tracking as state.
#include "zorListDrawLib.h"

#include "zorButLib.h"
#include "zorUtilsLib_Bitmaps.h"
#include "zorUtilsLib_Colors.h"

#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Every item rectangle is ItemW by ItemH and stacked by index, so index 1 covers rows 20 to 39 and
// index 3 covers rows 60 to 79.
constexpr Integer ItemW = 120;
constexpr Integer ItemH = 20;

// Each part of an item gets its own colour, so a single pixel read shows which step of the painter
// wrote it.
constexpr TColor ControlColor = 0x101010;
constexpr TColor ListBack = 0xF0F0F0;
constexpr TColor Marg = 0xC8C8C8;
constexpr TColor Sep = 0x505050;
constexpr TColor FocusFrame = 0x0000C0;
constexpr TColor FocusSep = 0x00C000;
// The focused glass takes four colours, but the checks here only read Color1, on the first row
// inside the frame.
constexpr TGlassRec FocusBack{0x400000, 0x500000, 0x600000, 0x700000};
constexpr TGlassRec FocusMarg{0x004000, 0x005000, 0x006000, 0x007000};

// A list control over an image: items are ItemH high one below the other.
class FakeList : public TDescribedListControl {
public:
    // The painter and ListWidget are handed this widget, and the button tests use it to map cursor
    // positions to screen coordinates.
    QWidget widget;
    // The image is four items high while only three items are described, so index 3 can be painted
    // as an item with no description.
    QImage image{ItemW, ItemH * 4, QImage::Format_ARGB32};
    TCanvas canvas{&image};
    TFont font;
    // ItemIndex returns this value as the current item; -1 means there is no current item.
    Integer itemIndex = -1;
    // Repaint requests are only recorded here, so tracking checks can count them without any
    // painting.
    std::vector<Integer> repainted;
    // Holds the (list, item) pairs that were sent to DrawListItem for items held by another list.
    std::vector<std::pair<Integer, Integer>> otherRepainted;
    QString hint;
    bool showHint = false;

    // An opaque fill that the painter never writes, so any pixel outside the painted rectangle
    // still reads back as this fill.
    FakeList() { image.fill(0xFF123456); }

    QWidget *ListWidget() override { return &widget; }
    TCanvas &ListCanvas() override { return canvas; }
    TColor Color() const override { return ControlColor; }
    const TFont &Font() const override { return font; }
    Integer ClientWidth() const override { return ItemW; }
    Integer ItemIndex() override { return itemIndex; }
    // The row for Index is Bounds(0, Index*20, 120, 20); for index 1 that gives rows 20 to 39.
    TRect ItemRect(Integer Index) override { return Bounds(0, Index * ItemH, ItemW, ItemH); }
    // Integer division picks the row, so y 30 gives item 1. The result is -1 with no list
    // description, above the top, or at or past the described items; y 65 gives -1 with three
    // items.
    Integer ItemAtPos(const TPoint &Pos, bool) override
    {
        const TListDescription *LD = GetListDescription();
        const Integer i = Pos.Y / ItemH;
        return LD && Pos.Y >= 0 && size_t(i) < LD->ItemDescs.size() ? i : -1;
    }
    // Records the index instead of painting, so each tracking step shows up as one entry.
    void DrawItemByInd(Integer Index) override { repainted.push_back(Index); }
    void DrawListItem(Integer iListInd, Integer iItemInd) override { otherRepainted.push_back({iListInd, iItemInd}); }
    // Hint and ShowHint are kept in plain fields so the hint checks can read what the tracking
    // set.
    QString Hint() const override { return hint; }
    void SetHint(const QString &Value) override { hint = Value; }
    bool ShowHint() const override { return showHint; }
    void SetShowHint(bool Value) override { showHint = Value; }
};

// A template item with no flags, no style (-1) and a 22-wide margin. The margin fills columns 0 to
// 20, its separator sits on column 21 and the body starts at 22.
TItemDescription PlainItem()
{
    TItemDescription item;
    item.Flags = {};
    item.StyleInd = -1;
    item.BackColor = ListBack;
    item.MargColor = Marg;
    item.SepColor = Sep;
    item.MargWidth = 22;
    return item;
}

// List 0 holds the items and the focus colours. List 1 stays empty and is only the sub-list that
// FOtherListInd and the list stack refer to.
class ListDrawPaint : public ::testing::Test {
protected:
    TListsDescription lister;
    FakeList list;

    void SetUp() override
    {
        lister.Lists.resize(2);
        TListDescription &LD = lister.Lists[0];
        LD.FocusedBackColors = FocusBack;
        LD.FocusedMargColors = FocusMarg;
        LD.FocusedFrameColor = FocusFrame;
        LD.FocusedMargSepColor = FocusSep;
        // Three described items, so index 3 is the undescribed one.
        LD.ItemDescs.assign(3, PlainItem());
        list.PLister = &lister;
        list.ListInd = 0;
    }
    // Returns a reference into list 0, so edits made between Paint calls reach the painter.
    TItemDescription &Item(size_t i = 0) { return lister.Lists[0].ItemDescs[i]; }
    TColor Px(Integer x, Integer y) const { return list.canvas.Pixels(x, y); }
    void Paint(Integer Index, TOwnerDrawState State = {})
    {
        // The row's own rectangle is passed, so painting one index leaves the rows of the other
        // items untouched.
        DrawDescribedItem(list, Index, list.ItemRect(Index), State);
    }
};

TEST_F(ListDrawPaint, AssignedItemPainterPaintsAlone)
{
    std::vector<Integer> asked;
    lister.Lists[0].OnDrawItem = [&](QWidget *, Integer Index, TRect, TOwnerDrawState) { asked.push_back(Index); };
    // A copy to compare against, to show that the assigned painter replaces all built-in drawing.
    const QImage before = list.image.copy();
    Paint(1, {odSelected});
    EXPECT_EQ(asked, std::vector<Integer>{1});
    EXPECT_EQ(list.image, before);
}

TEST_F(ListDrawPaint, ItemWithoutDescriptionIsFilledWithTheControlColour)
{
    // For index 3 the whole rectangle gets Color(); the two checks are its opposite corners,
    // (0,60) and (119,79).
    Paint(3); // one past the described items
    for (auto [x, y] : {std::pair{0, 60}, {ItemW - 1, 79}})
        EXPECT_EQ(Px(x, y), ControlColor);
    // Row 59 is the last row of item 2, which was never painted, so it still shows the fill as
    // Pixels returns it.
    EXPECT_EQ(Px(0, 59), 0x563412u) << "the item above is left alone";
}

TEST_F(ListDrawPaint, PlainItemHasMarginSeparatorAndBody)
{
    // Margin in columns 0 to 20, separator on column 21 (MargWidth - 1), body from column 22 to
    // the right edge 119.
    Paint(1);
    EXPECT_EQ(Px(0, 25), Marg);
    EXPECT_EQ(Px(20, 39), Marg);
    EXPECT_EQ(Px(21, 30), Sep) << "separator at the margin's last column";
    EXPECT_EQ(Px(22, 20), ListBack);
    EXPECT_EQ(Px(ItemW - 1, 39), ListBack);
    EXPECT_EQ(Px(0, 19), 0x563412u);
}

TEST_F(ListDrawPaint, SelectedItemIsFramedGlass)
{
    // When selected, the frame runs around the body from column 22 to 119 on rows 20 and 39. The
    // margin gets its own FocusSep top and left lines with FocusMarg glass inside them.
    Paint(1, {odSelected});
    const Integer top = ItemH;
    EXPECT_EQ(Px(22, top), FocusFrame);
    EXPECT_EQ(Px(60, top + ItemH - 1), FocusFrame);
    EXPECT_EQ(Px(ItemW - 1, top + 10), FocusFrame);
    EXPECT_EQ(Px(21, top + 10), FocusSep) << "the margin's separator over the frame's left column";
    EXPECT_EQ(Px(60, top + 1), FocusBack.Color1) << "the glass starts below the frame";
    EXPECT_EQ(Px(5, top), FocusSep) << "the margin's top line";
    EXPECT_EQ(Px(0, top + 10), FocusSep) << "the margin's left line";
    EXPECT_EQ(Px(5, top + 1), FocusMarg.Color1) << "the margin's glass";
}

// Shows how each focus type decides whether item 1 is painted selected, from the draw state, an
// open child list and the current index.
TEST_F(ListDrawPaint, FocusTypesDecideWhetherTheSelectionShows)
{
    struct Case {
        TDrawFocusType type;
        TOwnerDrawState state;
        bool childOpen;
        Integer current;
        bool focused;
    };
    const Case cases[] = {
        {dftDefault, {odSelected}, false, -1, true},
        {dftDefault, {}, false, 1, false},
        {dftOnlyIfFocusOrChildDropWin, {odSelected}, false, -1, false},
        {dftOnlyIfFocusOrChildDropWin, {odSelected, odFocused}, false, -1, true},
        {dftOnlyIfFocusOrChildDropWin, {odSelected}, true, -1, true},
        {dftDirectlyShow, {}, false, 1, true},
        {dftDirectlyShow, {}, false, 2, false},
    };
    // In these cases, dftDefault follows odSelected alone. dftOnlyIfFocusOrChildDropWin also needs
    // odFocused or a child list opened from item 1. dftDirectlyShow ignores the state and shows
    // only when the current index is 1.
    for (const Case &c : cases) {
        lister.DrawFocusType = c.type;
        // The stack is rebuilt for every case, so a child list from an earlier case cannot carry
        // over.
        lister.FListStack.clear();
        lister.FListStack.push_back({0, -1, {}, {}, {}});
        if (c.childOpen)
            lister.FListStack.push_back({1, 1, {}, {}, {}});
        list.itemIndex = c.current;
        Paint(1, c.state);
        // Column 60 on row 20 is on the frame's top row when the selection shows, and plain body
        // otherwise.
        EXPECT_EQ(Px(60, ItemH), c.focused ? FocusFrame : ListBack) << int(c.type) << " " << c.state.Bits();
    }
}

TEST_F(ListDrawPaint, DisabledItemIsPlainAndItsArrowFaded)
{
    // A disabled item ignores odSelected. FOtherListInd gives it a sub-list arrow 6 pixels in from
    // the right edge, drawn in CheckColor.
    Item(1).Flags.Include(ifDisabled);
    Item(1).FOtherListInd = 1;
    Item(1).OtherMargRight = 6;
    Item(1).CheckColor = clRed;
    Paint(1, {odSelected});
    EXPECT_EQ(Px(60, ItemH), ListBack);
    // The arrow's tip row: a triangle of size 3 at (Right - 6, middle).
    const Integer y = ItemH + ItemH / 2;
    // The tip is at x 120 - 6 = 114 on row 20 + 10 = 30. Disabled, it is drawn in the average of
    // CheckColor and the body colour.
    EXPECT_EQ(Px(ItemW - 6, y), AverageColors(clRed, ListBack));

    Item(1).Flags.Exclude(ifDisabled);
    // Once enabled and painted unselected, the same pixel shows CheckColor unmixed.
    Paint(1);
    EXPECT_EQ(Px(ItemW - 6, y), clRed);
}

// The item opens its sub-list through the right field. The style's field width is 0 and
// OtherMargRight is 20, so the zone starts at 120 + 2 - 20 = 102.
TEST_F(ListDrawPaint, SplitItemHighlightsWithoutItsRightZoneUntilItsSubListOpens)
{
    lister.Styles.resize(1);
    lister.Styles[0].RightField_Width = 0;
    TItemDescription &item = Item(1);
    item.StyleInd = 0;
    item.Flags.Include(ifSubListByRightField);
    item.FOtherListInd = 1;
    item.OtherMargRight = 20;
    list.itemIndex = 1;
    lister.FListStack = {{0, -1, {}, {}, {}}};
    Paint(1, {odSelected});
    const Integer zoneLeft = ItemW + 2 - 20;
    // While the sub-list is closed, its zone keeps the control colour, and the glass stops left of
    // the zone, as column 99 shows.
    EXPECT_EQ(Px(zoneLeft + 3, ItemH + 5), ControlColor) << "the closed sub-list's zone";
    EXPECT_EQ(Px(zoneLeft - 3, ItemH + 1), FocusBack.Color1);

    // This entry marks list 1 as opened from item 1, and the highlight then covers the zone too.
    lister.FListStack.push_back({1, 1, {}, {}, {}});
    Paint(1, {odSelected});
    EXPECT_EQ(Px(zoneLeft + 3, ItemH + 1), FocusBack.Color1) << "open: highlighted whole";
}

TEST_F(ListDrawPaint, MarksSitWhereTheirOrderPutsThem)
{
    // Each mark is drawn by the toolbox at its place; the item without it is the rest of the picture.
    constexpr TColor check = 0x0000A0;
    constexpr TColor ball = 0x00A000;
    constexpr TColor light = 0x00F0F0;
    constexpr TColor dark = 0x003000;
    // Marks are placed relative to x 3 and the middle row, 10, of item 0.
    const Integer X = 3;
    const Integer Y = ItemH / 2;
    struct Case {
        TMarkTypes marks;
        std::function<void(TCanvas &)> expected;
    };
    const std::vector<Case> cases = {
        {{mtCheck}, [&](TCanvas &c) { DrawCheckOrQuestionMark(c, X, Y - 6, check, true); }},
        {{mtTriangle}, [&](TCanvas &c) { DrawTriangleMark(c, X, Y, 4, check); }},
        {{mtCheck, mtTriangle},
         [&](TCanvas &c) {
             // Drawn alone, the triangle sits at X. After a check it moves 10 columns right.
             DrawCheckOrQuestionMark(c, X, Y - 6, check, true);
             DrawTriangleMark(c, X + 10, Y, 4, check);
         }},
        {{mtBall}, [&](TCanvas &c) { DrawBallMark(c, X, Y, dark, ball, light); }},
        {{mtEmptyBall}, [&](TCanvas &c) { DrawEmptyBallMark(c, X, Y, ball); }},
        {{mtRoundQuadEmpty}, [&](TCanvas &c) { DrawRoundQuadMark(c, X, Y - 2, 5, ball, dark, false); }},
        {{mtSmallCross}, [&](TCanvas &c) { DrawCrossMark(c, X, Y - 1, 4, ball); }},
        {{mtDownButtonForCheck, mtCheck},
         [&](TCanvas &c) {
             // The down button is a 17-by-17 rounded box from Y-8 to Y+9, and the check inside it
             // moves 5 columns right.
             DrawRoundedRect(c, {X, Y - 8, X + 17, Y + 9}, light, ball);
             DrawCheckOrQuestionMark(c, X + 5, Y - 6, check, true);
         }},
        {{mtCheckAbove}, [&](TCanvas &c) { DrawCheckOrQuestionMark(c, X, Y - 6, check, true); }},
    };
    // For each case, the item is painted without marks and copied, the expected marks are drawn on
    // the copy with the toolbox, and the item is painted again with its marks. The two whole
    // images must then match.
    for (const Case &c : cases) {
        TItemDescription &item = Item(0);
        item.CheckColor = check;
        item.BallColor = ball;
        item.BallColorLight = light;
        item.BallColorDark = dark;
        // The marks are cleared so that the baseline never holds marks from the previous case.
        item.MarkTypes = {};
        Paint(0);
        QImage expected = list.image.copy();
        TCanvas expectedCanvas(&expected);
        c.expected(expectedCanvas);
        item.MarkTypes = c.marks;
        Paint(0);
        EXPECT_EQ(list.image, expected) << c.marks.Bits();
    }
}

TEST_F(ListDrawPaint, MarkColourFollowsTheSelectionAndNoneHidesTheCheck)
{
    TItemDescription &item = Item(0);
    item.MarkTypes = {mtCheck};
    // With no margin and CheckColor clNone, the check draws nothing, so the marked item equals the
    // unmarked one.
    item.MargWidth = 0;
    item.CheckColor = clNone;
    Paint(0);
    const QImage withoutMark = list.image.copy();
    item.MarkTypes = {};
    Paint(0);
    EXPECT_EQ(list.image, withoutMark);

    item.MarkTypes = {mtCheck};
    item.CheckColor = clBlack;
    item.CheckColorFocus = clRed;
    // The focused glass is set to the body colour, so the only red left can come from the mark
    // drawn in CheckColorFocus.
    lister.Lists[0].FocusedBackColors = {ListBack, ListBack, ListBack, ListBack};
    Paint(0, {odSelected});
    bool sawFocusColour = false;
    // The check's exact pixels are not fixed here; any red in columns 3 to 12 shows the selected
    // colour was used.
    for (Integer x = 3; x < 13; ++x)
        for (Integer y = 0; y < ItemH; ++y)
            sawFocusColour = sawFocusColour || Px(x, y) == clRed;
    EXPECT_TRUE(sawFocusColour);
}

TEST_F(ListDrawPaint, LinesAcrossTheItem)
{
    TItemDescription &item = Item(0);
    item.UnderlineFromX = 30;
    item.UnderlineColor = clRed;
    // ifTopSeparator draws SepColor across all of row 0. ifUnderline draws the last row from
    // UnderlineFromX = 30, so column 29 stays body.
    item.Flags = {ifUnderline, ifTopSeparator};
    Paint(0);
    EXPECT_EQ(Px(0, 0), Sep);
    EXPECT_EQ(Px(ItemW - 1, 0), Sep);
    EXPECT_EQ(Px(29, ItemH - 1), ListBack);
    EXPECT_EQ(Px(30, ItemH - 1), clRed);
    EXPECT_EQ(Px(31, ItemH - 1), clRed);

    // With ifDottedLines the underline keeps columns 30 and 32 and skips 31 and 33. The middle
    // line on row 10 uses SepColor with the same gaps.
    item.Flags = {ifUnderline, ifDottedLines, ifMiddleLine};
    Paint(0);
    EXPECT_EQ(Px(30, ItemH - 1), clRed);
    EXPECT_EQ(Px(31, ItemH - 1), ListBack) << "dotted: every other pixel";
    EXPECT_EQ(Px(32, ItemH / 2), Sep);
    EXPECT_EQ(Px(33, ItemH / 2), ListBack);
}

TEST_F(ListDrawPaint, TemporaryBitmapGivesTheSamePixels)
{
    Item(1).MarkTypes = {mtBall, mtCheck};
    Item(1).Flags = {ifUnderline, ifMargJoint};
    Paint(1, {odSelected});
    const QImage direct = list.image.copy();
    // The image is refilled, so the second paint cannot inherit any pixel from the first.
    list.image.fill(0xFF123456);
    // Painting goes through a temporary bitmap, yet it must yield the same image and leave
    // CurCanvas pointing back at the list's canvas.
    list.IsUseTempBitmap = true;
    Paint(1, {odSelected});
    EXPECT_EQ(list.image, direct);
    EXPECT_EQ(list.CurCanvas, &list.canvas);
}

TEST_F(ListDrawPaint, AfterDrawItemFollowsThePainting)
{
    TColor seen = 0;
    // The callback reads the body while it runs, which proves the body was already painted before
    // AfterDrawItem was called.
    Item(2).AfterDrawItem = [&](QWidget *, Integer, TRect R, TOwnerDrawState) { seen = Px(60, R.Top + 5); };
    Paint(2);
    EXPECT_EQ(seen, ListBack);
}

// ---- Item buttons ----

constexpr TColor PasColor = 0x111180;
// Together with PasColor, these are the fills for an unselected item, a selected item and a hot
// button; each look is told apart by its fill alone.
constexpr TColor ActColor = 0x118011;
constexpr TColor HotColor = 0x801111;

// Adds button set 0, with two 20-by-16 buttons at x 40 and 70, top 2, both enabled, focusable and
// pressed on click. Every item uses this set.
class ListDrawButtons : public ListDrawPaint {
protected:
    void SetUp() override
    {
        ListDrawPaint::SetUp();
        lister.Buttons.resize(1);
        for (Integer left : {40, 70}) {
            TItemButtonDesc b;
            b.Left = left;
            b.Top = 2;
            b.Width = 20;
            b.Height = 16;
            b.ButEnabled = true;
            b.ButCanFocus = true;
            b.IsDownOnClick = true;
            b.PasItem_ButProp.ButBackColor = PasColor;
            b.ActItem_ButProp.ButBackColor = ActColor;
            b.Hot_ButProp.ButBackColor = HotColor;
            for (TItemButProp *p : {&b.PasItem_ButProp, &b.ActItem_ButProp, &b.Hot_ButProp}) {
                // Each look gets a clDefault outer frame and no inner frame, so the checks read
                // the fill one row inside the top edge.
                p->FrameColor = clDefault;
                p->FrameColor2 = clNone;
            }
            lister.Buttons[0].push_back(b);
        }
        for (TItemDescription &item : lister.Lists[0].ItemDescs)
            item.ButtonsListInd = 0;
        // The widget is given a size so the cursor positions that CursorAt sets land in its item
        // rows.
        list.widget.setGeometry(0, 0, ItemW, ItemH * 3);
    }
    TItemButtonDesc &Button(size_t i) { return lister.Buttons[0][i]; }
    // Writes the tracking state directly, just as mouse tracking would have left it for that item
    // and button.
    void HoldButton(Integer Item, Integer ButtonInd, bool OnButton, bool Down)
    {
        lister.DrawnItemButton_ListInd = 0;
        lister.DrawnItemButton_ItemInd = Item;
        lister.DrawnItemButton_ButtonInd = ButtonInd;
        lister.DrawnItemButton_MouseOnButton = OnButton;
        lister.ItemButton_MouseDown = Down;
    }
    // The cursor over the middle of button ButtonInd of item Item, or over the item's text.
    void CursorAt(Integer Item, Integer ButtonInd)
    {
        // x 10 lies on the text, left of both buttons; Left + 10 is a button's middle column. y is
        // the middle row of the item.
        const Integer x = ButtonInd < 0 ? 10 : Button(size_t(ButtonInd)).Left + 10;
        QCursor::setPos(list.widget.mapToGlobal(QPoint(x, Item * ItemH + 10)));
    }
};

TEST_F(ListDrawButtons, EachStateHasItsLook)
{
    struct Case {
        TOwnerDrawState state;
        bool onButton;
        bool down;
        TColor colour;
        Integer dy; // the pressed button moves down
    };
    const Case cases[] = {
        {{}, false, false, PasColor, 0},
        {{odSelected}, false, false, ActColor, 0},
        {{}, true, false, HotColor, 0},
        {{odSelected}, true, true, HotColor, 1},
    };
    // For item 1, one case per look: passive, active when selected, hot when the mouse is on it,
    // and hot moved one row down when it is also pressed.
    for (const Case &c : cases) {
        HoldButton(1, 0, c.onButton, c.down);
        Paint(1, c.state);
        // Row 22 is the buttons' top row in item 1.
        const Integer top = ItemH + 2;
        EXPECT_EQ(Px(50, top + c.dy + 1), c.colour) << c.state.Bits() << c.onButton << c.down;
        // Button 1 never holds the mouse, so only the selection decides its look.
        EXPECT_EQ(Px(80, top + 2), c.state.Contains(odSelected) ? ActColor : PasColor) << "the other button";
        if (c.dy) {
            EXPECT_NE(Px(50, top), c.colour) << "moved off its top row";
        }
    }
}

TEST_F(ListDrawButtons, ButtonOnAnotherItemIsNotHot)
{
    // The hot state belongs to item 2, so button 0 of item 1 keeps its passive look.
    HoldButton(2, 0, true, false);
    Paint(1);
    EXPECT_EQ(Px(50, ItemH + 5), PasColor);
}

TEST_F(ListDrawButtons, MarginsShrinkTheDrawnButtonAndFramesDefaultToTheFill)
{
    TItemButProp &p = Button(0).PasItem_ButProp;
    // Margins are left, top, right, bottom. The frame then runs from column 42 to 55 (40+20-4-1)
    // and from row 5 to 12 (2+16-5-1).
    p.Margs = {2, 3, 4, 5};
    p.FrameColor = clRed;
    // FrameColor2 clDefault draws the inner frame, row 6, in the fill colour.
    p.FrameColor2 = clDefault;
    // The bottom side is skipped, so row 12 holds fill instead of frame.
    p.SkipSides = SkipSide_Bottom;
    Paint(0);
    EXPECT_EQ(Px(41, 5), ListBack) << "inside the left margin";
    EXPECT_EQ(Px(42, 5), clRed) << "the frame's left side";
    EXPECT_EQ(Px(50, 5), clRed) << "the frame's top side";
    EXPECT_EQ(Px(50, 6), PasColor) << "the inner frame in the fill colour";
    EXPECT_EQ(Px(50, 2 + 16 - 5 - 1), PasColor) << "no bottom side";
    EXPECT_EQ(Px(54, 10), PasColor);
    EXPECT_EQ(Px(55, 10), clRed) << "the right side";
}

TEST_F(ListDrawButtons, ButtonWithoutFillOrFrameLeavesTheItem)
{
    // With no fill and no frame, the button draws nothing, and its columns 40 to 59 stay body
    // colour.
    for (TItemButtonDesc &b : lister.Buttons[0]) {
        b.PasItem_ButProp.ButBackColor = clNone;
        b.PasItem_ButProp.FrameColor = clNone;
    }
    Paint(0);
    for (Integer x = 40; x < 60; ++x)
        EXPECT_EQ(Px(x, 3), ListBack);
}

TEST_F(ListDrawButtons, DefaultFillIsTheListGlassInItsFrame)
{
    // A clDefault fill copies the list's focused look: FocusedFrameColor on the top row 2, then
    // the glass from row 3.
    Button(0).PasItem_ButProp.ButBackColor = clDefault;
    Paint(0);
    EXPECT_EQ(Px(50, 2), FocusFrame);
    EXPECT_EQ(Px(50, 3), FocusBack.Color1);
}

// ---- Tracking ----

TEST_F(ListDrawButtons, MovingBetweenButtonsRepaintsOnceAndHoversOncePerButton)
{
    std::vector<Integer> hovered;
    // Records the button index given on each change of hover; -1 means the cursor left the
    // buttons.
    const TItemButtonOnClick hover = [&](QWidget *, Integer, Integer, Integer b) { hovered.push_back(b); };
    // Stays twice on each button, then moves to the text. Hover fires and item 1 is repainted once
    // per change only, three times in all. The state still names item 1, with the mouse off any
    // button.
    for (Integer button : {0, 0, 1, 1, -1}) {
        CursorAt(1, button);
        UpdateItemButtonsByMouse(list, false, -2, hover);
    }
    EXPECT_EQ(hovered, (std::vector<Integer>{0, 1, -1}));
    EXPECT_EQ(list.repainted, (std::vector<Integer>{1, 1, 1}));
    EXPECT_EQ(lister.DrawnItemButton_ItemInd, 1);
    EXPECT_FALSE(lister.DrawnItemButton_MouseOnButton);
}

TEST_F(ListDrawButtons, LeavingAnItemRepaintsTheOneThatHeldTheButton)
{
    // The state is taken on item 0 and the cursor moves to item 2. Item 0 is then repainted
    // through DrawListItem as the pair (list 0, item 0).
    CursorAt(0, 1);
    UpdateItemButtonsByMouse(list, false, -2);
    CursorAt(2, 0);
    UpdateItemButtonsByMouse(list, false, -2);
    EXPECT_EQ(list.otherRepainted, (std::vector<std::pair<Integer, Integer>>{{0, 0}}));
}

TEST_F(ListDrawButtons, ReleaseClicksOnlyTheButtonItWentDownOn)
{
    struct Case {
        Integer releaseItem;
        Integer releaseButton;
        bool clicked;
    };
    // The press is always on item 1, button 0. A click follows only when the release is on that
    // same button of that same item.
    for (const Case &c : {Case{1, 0, true}, Case{1, 1, false}, Case{1, -1, false}, Case{2, 0, false}}) {
        // Clears the tracking state so a press or hot button from the previous case does not carry
        // over.
        ResetItemButtonState(lister);
        Integer clicks = 0;
        Button(0).OnClickBut = [&](QWidget *, Integer, Integer, Integer) { ++clicks; };
        CursorAt(1, 0);
        // Marking the mouse as down before the update records the press on the hot button.
        lister.ItemButton_MouseDown = true;
        UpdateItemButtonsByMouse(list, false, -2);
        CursorAt(c.releaseItem, c.releaseButton);
        UpdateItemButtonsByMouse(list, false, -2);
        // The release reports true in every case, and afterwards both the down flag and
        // IsInDownFormShowing are cleared.
        EXPECT_TRUE(ItemButtonUpOrKey(list, ItemButtonEntry_LeftUp));
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.releaseItem << " " << c.releaseButton;
        EXPECT_FALSE(lister.ItemButton_MouseDown);
        EXPECT_FALSE(lister.IsInDownFormShowing);
    }
}

TEST_F(ListDrawButtons, KeyPressesTheHotButtonOfTheCurrentItemAndRightReleaseOnlyAsks)
{
    Integer clicks = 0;
    Button(1).OnClickBut_Simple = [&](QObject *) { ++clicks; };
    list.itemIndex = 2;
    // Key 13 with no hot button returns false.
    EXPECT_FALSE(ItemButtonUpOrKey(list, 13)) << "no hot button yet";
    CursorAt(2, 1);
    UpdateItemButtonsByMouse(list, false, -2);
    // A right release returns true but does not run OnClickBut_Simple.
    EXPECT_TRUE(ItemButtonUpOrKey(list, ItemButtonEntry_RightUp));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(ItemButtonUpOrKey(list, 13));
    EXPECT_EQ(clicks, 1);
    list.itemIndex = 1;
    // Key 13 clicks only when the hot button's item is the current item.
    EXPECT_FALSE(ItemButtonUpOrKey(list, 13)) << "the hot button is not on the current item";
}

TEST_F(ListDrawButtons, AClickHandlerMayFreeItsListAndTheListerAndLeavesNoListShowing)
{
    for (const bool FreeLister : {false, true}) {
        // In the second pass the lister is a heap copy, so the handler can delete it while the
        // fixture's lister stays usable.
        auto *Lister = FreeLister ? new TListsDescription(lister) : &lister;
        // The list is on the heap so the click handler can delete it. Copying the geometry makes
        // CursorAt map to the same rows.
        auto *Own = new FakeList;
        Own->PLister = Lister;
        Own->ListInd = 0;
        Own->widget.setGeometry(list.widget.geometry());
        Own->itemIndex = 2;
        Lister->Buttons[0][1].OnClickBut = [&](QWidget *, Integer, Integer, Integer) {
            delete Own;
            if (FreeLister)
                delete Lister;
        };
        CursorAt(2, 1);
        UpdateItemButtonsByMouse(*Own, false, -2);
        // The key press must still return true after its handler has deleted the list, and the
        // lister in the second pass.
        EXPECT_TRUE(ItemButtonUpOrKey(*Own, 13)) << FreeLister;
        // The fixture's lister can only be checked when it was not the one deleted.
        if (!FreeLister) {
            EXPECT_FALSE(lister.IsInDownFormShowing);
        }
    }
}

class StackRecordingPopup : public TListsPopupLink {
public:
    std::vector<std::pair<Integer, Integer>> changes; // (item or -1, list or -1)
    // Stores the item together with the opened list, or the item with -1 for a close.
    void CheckChangeListStack(TDescribedListControl &, Integer ItemInd, bool IsOpen, Integer OtherListInd) override
    {
        changes.push_back({ItemInd, IsOpen ? OtherListInd : -1});
    }
    bool GetIsInListsClosing() const override { return false; }
};

TEST_F(ListDrawButtons, ClickOpensOrClosesSubListsThenCallsTheEvents)
{
    StackRecordingPopup popup;
    lister.PopupLink = &popup;
    std::vector<QString> calls;
    // Clicking button 0 on item 2 opens list 1 through the popup link and then calls
    // OnClickBut_First and OnClickBut_Simple. OnClickBut adds nothing to the calls.
    Button(0).ButOtherListInd = 1;
    Button(0).OnClickBut_First = [&](QWidget *, Integer, Integer, Integer) { calls.push_back("first"); };
    Button(0).OnClickBut_Simple = [&](QObject *) { calls.push_back("simple"); };
    Button(0).OnClickBut = [&](QWidget *, Integer, Integer, Integer) { calls.push_back("full"); };
    // This handler records the button index it receives, which is 1 here.
    Button(1).OnClickBut = [&](QWidget *, Integer, Integer, Integer b) { calls.push_back(QString::number(b)); };
    HoldButton(2, 0, true, false);
    ClickItemButton(list);
    HoldButton(2, 1, true, false);
    ClickItemButton(list);
    HoldButton(2, -1, false, false);
    ClickItemButton(list);
    // The link gets two changes in all: list 1 opened from item 2, then a close with -1 for both.
    // The click with no held button adds no event.
    EXPECT_EQ(popup.changes, (std::vector<std::pair<Integer, Integer>>{{2, 1}, {-1, -1}}));
    EXPECT_EQ(calls, (std::vector<QString>{"first", "simple", "1"}));
}

TEST_F(ListDrawButtons, HintsFollowTheButtonOrTheItem)
{
    Button(0).ButHint = "button";
    Item(1).Hint = "item";
    struct Case {
        Integer button;
        bool newest;
        QString hint;
        bool shown;
    };
    // The button's hint wins over the item's. A button without a hint shows the item's text but
    // sets ShowHint off, and so does a list that is not the newest on the stack.
    const Case cases[] = {
        {0, true, "button", true},
        {-1, true, "item", true},
        {1, true, "item", false}, // a button without a hint
        {0, false, "item", false},
    };
    for (const Case &c : cases) {
        // List 0 is the only stack entry unless the case pushes a child list above it.
        lister.FListStack = {{0, -1, {}, {}, {}}};
        if (!c.newest)
            lister.FListStack.push_back({1, 1, {}, {}, {}});
        CursorAt(1, c.button);
        UpdateItemButtonsByMouse(list, false, -2);
        EXPECT_EQ(list.hint, c.hint) << c.button << c.newest;
        EXPECT_EQ(list.showHint, c.shown) << c.button << c.newest;
    }
}

// ---- Keyboard stepping ----

TEST(ListDrawStepping, StepsOverFocusableButtons)
{
    // Buttons at x 10 (not focusable), 20, 30 and 60 (apart from 30, whose right edge is 40).
    TItemButtonDescs buttons;
    // Columns 10 to 20 hold a button that cannot be focused, then 20 to 30, 30 to 40 and 60 to 70,
    // each 10 wide.
    for (auto [left, canFocus] : {std::pair{10, false}, {20, true}, {30, true}, {60, true}}) {
        TItemButtonDesc b;
        b.Left = left;
        b.Width = 10;
        b.ButEnabled = true;
        b.ButCanFocus = canFocus;
        buttons.push_back(b);
    }
    const TRect R{0, 0, 100, 20};
    // Default-made items are enabled; the second gets ifDisabled.
    TItemDescription enabled;
    TItemDescription disabled;
    disabled.Flags.Include(ifDisabled);

    struct FindCase {
        Integer x;
        bool forward;
        Integer expected;
    };
    // Looking forward from x 0 finds button 1, and from 21 finds button 2. -2 means no focusable
    // button lies that way, and button 0 is never chosen.
    for (const FindCase &c : {FindCase{0, true, 1}, {21, true, 2}, {61, true, -2}, {35, false, 2}, {20, false, -2}})
        EXPECT_EQ(FindFocusableButton(buttons, c.x, c.forward, R), c.expected) << c.x << c.forward;

    struct StepCase {
        Integer index;
        Integer x;
        const TItemDescription *id;
        bool forward;
        Integer expected;
    };
    const StepCase cases[] = {
        {1, 0, &enabled, true, 2},    {2, 45, &enabled, true, -1}, // the item's own place lies between the buttons
        {2, 45, &disabled, true, 3},                               // a disabled item has none
        {2, 45, nullptr, true, 3},    {2, 20, &enabled, true, 3},  // the cursor is not between them
        {3, 70, &enabled, true, -1},                               // the last one: back to the item
        {3, 50, &enabled, true, -2},                               // left of the last one: on to the next item
        {1, 5, &enabled, false, -1},                               // the first one
        {1, 25, &enabled, false, -2}, {3, 50, &enabled, false, -1}, {3, 65, &enabled, false, 2},
    };
    // The result is the next button's index, -1 for the item itself (the gap between 40 and 60),
    // or -2 to leave for the next item. A disabled or null item has no place of its own, so the
    // step goes on to button 3.
    for (const StepCase &c : cases)
        EXPECT_EQ(StepItemButton(buttons, c.index, c.x, c.id, R, c.forward), c.expected)
            << c.index << " " << c.x << " " << c.forward;
}

} // namespace
