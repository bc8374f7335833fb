// The list box's layout and painting through its window: rows, columns, variable and whole-row heights,
// virtual mode, background filling, list sizes and the described items it paints.
#include "ZorControls_ListBox.h"

#include "SolidIcon.h"
#include "zorUni_LibControls.h"
#include "zorUni_Lib_Images.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a fresh, shown list box whose client area is 100 by 80 pixels; every expected
// rect below is measured in that client area, with Bounds giving left, top, width and height.
class ListBoxLayout : public ::testing::Test {
protected:
    TZorCustomListBox box;

    void SetUp() override
    {
        box.resize(100 + 2 * SingleBorderWidth, 80 + 2 * SingleBorderWidth);
        box.show(); // sizes reach a shown widget only
    }
    // Adds N items named "item 0", "item 1" and so on through the strings object, so item i's text
    // carries its own index.
    void Fill(Integer N)
    {
        for (Integer i = 0; i < N; ++i)
            box.ItemsW()->Add(QString("item %1").arg(i));
    }
};

// In the standard style the stored height of 16 is not used: rows take the font's tmHeight, so
// item 2 starts at 2 * fontRow.
TEST_F(ListBoxLayout, StandardRowsFollowTheFontNotTheStoredHeight)
{
    Fill(3);
    box.SetItemHeight(16);
    const Integer fontRow = box.Font().Metrics().tmHeight;
    EXPECT_EQ(box.ItemHeight(), fontRow);
    EXPECT_EQ(box.ItemRect(2), Bounds(0, 2 * fontRow, 100, fontRow));

    // Only from the owner-draw style on does the stored height count, which is why the bad heights
    // are tried after the switch.
    box.SetStyle(lbOwnerDrawFixed);
    // Zero and negative heights are ignored, so the 16 set before the switch remains.
    for (Integer bad : {0, -3})
        box.SetItemHeight(bad);
    EXPECT_EQ(box.ItemHeight(), 16);
    box.SetItemHeight(20);
    EXPECT_EQ(box.ItemRect(1), Bounds(0, 20, 100, 20));
    EXPECT_EQ(box.Count(), 3) << "the items survive the new window";
}

// With rows of 16, the slot just past the last item (index 3 of 3) still has a rect at 3 * 16 =
// 48, while any index further on, or below zero, gives an empty rect.
TEST_F(ListBoxLayout, RectsPastTheLastItem)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(3);
    EXPECT_EQ(box.ItemRect(3), Bounds(0, 48, 100, 16));
    EXPECT_EQ(box.ItemRect(4), TRect{});
    EXPECT_EQ(box.ItemRect(-1), TRect{});
}

// Eighty pixels hold five rows of 16, so a top index of 19 is pulled back to 20 - 5 = 15, and rows
// above the top index get negative tops.
TEST_F(ListBoxLayout, TopIndexShiftsRowsAndSurvivesRecreation)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(20);
    box.SetItemIndex(7);
    box.SetTopIndex(5);
    EXPECT_EQ(box.ItemRect(5).Top, 0);
    EXPECT_EQ(box.ItemRect(4).Top, -16);
    box.SetTopIndex(19);
    EXPECT_EQ(box.TopIndex(), 15) << "the last page stays full";
    box.SetTopIndex(5);
    // The border style change must keep both the top index and the current item.
    box.SetBorderStyle(bsNone);
    EXPECT_EQ(box.TopIndex(), 5);
    EXPECT_EQ(box.ItemIndex(), 7);
}

// With two columns each column is 100 / 2 = 50 wide and holds 80 / 16 = 5 rows, so item 5 opens
// the second column at x 50.
TEST_F(ListBoxLayout, ColumnsChangeWidthOrWindow)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(12);
    box.SetColumns(2);
    EXPECT_EQ(box.ItemRect(0), Bounds(0, 0, 50, 16));
    EXPECT_EQ(box.ItemRect(5), Bounds(50, 0, 50, 16)) << "five rows of 16 in 80 pixels per column";
    box.SetItemIndex(6);
    box.SetColumns(3);
    EXPECT_EQ(box.ItemRect(5).Width(), 33) << "rounded 100 / 3";
    EXPECT_EQ(box.ItemIndex(), 6);
    // At 130 pixels, three columns are 130 / 3 = 43 wide.
    box.resize(130 + 2 * SingleBorderWidth, box.height());
    EXPECT_EQ(box.ItemRect(0).Width(), 43) << "the column width follows the size";
    // From the current item 6, one column right is 6 + 5 = 11; two columns left would be 6 - 10 =
    // -4, which the test expects to be held at 0.
    EXPECT_EQ(box.GetItemIndInOtherColumn(1), 11);
    EXPECT_EQ(box.GetItemIndInOtherColumn(-2), 0);
    // Back to one column, the current item 6 must be visible in five rows, so the top index
    // becomes 6 - 4 = 2 and item 5 sits at row 3, y 48, across the full 130.
    box.SetColumns(0);
    EXPECT_EQ(box.TopIndex(), 2) << "the new window scrolls the current item 6 into its five rows";
    EXPECT_EQ(box.ItemRect(5), Bounds(0, 48, 130, 16));
    EXPECT_EQ(box.Count(), 12);
}

// Each item i measures 10 + 5 * i, giving heights 10, 15, 20, 25, 30, 35 and the running tops
// listed below.
TEST_F(ListBoxLayout, VariableHeightsAskEachItem)
{
    box.SetStyle(lbOwnerDrawVariable);
    box.OnMeasureItem = [](QWidget *, Integer Index, Integer &Height) { Height = 10 + 5 * Index; };
    Fill(6);
    const std::vector<Integer> tops = {0, 10, 25, 45, 70, 100};
    for (Integer i = 0; i < 6; ++i)
        EXPECT_EQ(box.ItemRect(i), Bounds(0, tops[size_t(i)], 100, 10 + 5 * i)) << i;
    // y 30 falls in item 2 (25 to 45) and y 79 in item 4 (70 to 100); y 80 is the client height,
    // so it hits nothing.
    EXPECT_EQ(box.ItemAtPos({5, 30}, true), 2);
    EXPECT_EQ(box.ItemAtPos({5, 79}, true), 4);
    EXPECT_EQ(box.ItemAtPos({5, 80}, true), -1) << "outside the client area";
    // Item 4 starts at 70, inside the 80 pixels, but ends at 100, so the last fully shown item is
    // 3, which ends at 70.
    EXPECT_EQ(box.GetLastVisibleItem(), 4);
    EXPECT_EQ(box.GetLastFullVisibleItem_About(), 3);
}

// Two rows of 16 end at y 32, so y 40 is below every item: the strict lookup gives -1 and the
// loose one gives the count, 2.
TEST_F(ListBoxLayout, PointsBelowTheItems)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(2);
    EXPECT_EQ(box.ItemAtPos({5, 40}, true), -1);
    EXPECT_EQ(box.ItemAtPos({5, 40}, false), 2);
    // Item 1 starts at y 16, so client point (7, 20) is (7, 4) inside it.
    EXPECT_EQ(box.ClientPoint_To_ItemPoint({7, 20}, 1), (TPoint{7, 4}));
}

// With whole rows only, 70 pixels shrink to four rows, 4 * 16 = 64, and even 5 pixels keep one row
// of 16.
TEST_F(ListBoxLayout, IntegralHeightKeepsWholeRows)
{
    box.SetStyle(lbOwnerDrawFixed);
    box.SetIntegralHeight(true);
    Fill(10);
    box.resize(box.width(), 70 + 2 * SingleBorderWidth);
    EXPECT_EQ(box.ClientHeight(), 64);
    box.resize(box.width(), 5 + 2 * SingleBorderWidth);
    EXPECT_EQ(box.ClientHeight(), 16) << "at least one row";
    box.SetIntegralHeight(false);
    box.resize(box.width(), 70 + 2 * SingleBorderWidth);
    EXPECT_EQ(box.ClientHeight(), 70);
}

// Inside a layout the parent must lay the box out again for the integral height to take effect,
// hence each processEvents call before checking.
TEST(ListBoxInLayout, IntegralHeightAsksTheParentToLayItOutAgain)
{
    QWidget Parent;
    auto *Layout = new QVBoxLayout(&Parent);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Box = new TZorCustomListBox;
    Layout->addWidget(Box);
    Parent.resize(100, 70 + 2 * SingleBorderWidth);
    Parent.show();
    Box->SetStyle(lbOwnerDrawFixed);
    for (Integer i = 0; i < 10; ++i)
        Box->ItemsW()->Add(QString("item %1").arg(i));
    QCoreApplication::processEvents();
    ASSERT_EQ(Box->ClientHeight(), 70);
    Box->SetIntegralHeight(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Box->ClientHeight(), 64);
    // Back to any height: the room the whole rows left is the box's again.
    Box->SetIntegralHeight(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(Box->ClientHeight(), 70);
}

// In virtual mode the count comes from SetCount, not from items: with rows of 20, item 999 starts
// at 999 * 20 and, from top index 500, item 502 is at 2 * 20 = 40.
TEST_F(ListBoxLayout, VirtualModeLaysOutItsCountAndAsksForTexts)
{
    box.SetStyle(lbVirtualOwnerDraw);
    box.OnData = [](QWidget *, Integer Index, QString &S) { S = QString("v%1").arg(Index); };
    box.SetCount(1000);
    box.SetItemHeight(20);
    EXPECT_EQ(box.ItemRect(999).Top, 999 * 20);
    box.SetTopIndex(500);
    EXPECT_EQ(box.ItemRect(502).Top, 40);
    // Eighty pixels show four rows of 20, items 500 to 503.
    EXPECT_EQ(box.GetLastVisibleItem(), 503);
    QImage image(100, 20, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    std::vector<Integer> painted;
    // Records which index the before-draw event is raised for when one item is painted to an
    // outside canvas.
    box.BeforeDrawItem = [&](QWidget *, TCanvas &, Integer Index, TRect, TOwnerDrawState) { painted.push_back(Index); };
    box.DrawItemByIndTo(501, canvas, {0, 0, 100, 20});
    EXPECT_EQ(painted, std::vector<Integer>{501});
}

// The background event gets only the parts no item covers: three rows of 16 end at y 48, leaving
// 48 to 80 across the whole width; these TRect values are left, top, right, bottom.
TEST_F(ListBoxLayout, ErasingLeavesTheItemsAlone)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(3);
    std::vector<TRect> parts;
    box.OnEraseBackground = [&](TCanvas &, const TRect &R) { parts.push_back(R); };
    QImage image(100, 80, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    box.EraseBackground(canvas);
    EXPECT_EQ(parts, (std::vector<TRect>{{0, 48, 100, 80}}));

    // Five rows fit a column, so all three items stay in the left column and the empty right
    // column, x 50 to 100, down to 48, is reported as its own part.
    box.SetColumns(2);
    parts.clear();
    box.EraseBackground(canvas);
    EXPECT_EQ(parts, (std::vector<TRect>{{50, 0, 100, 48}, {0, 48, 100, 80}})) << "right of and below the items";
}

// With the default colours turned off, the box's red colour must show wherever no item is drawn,
// both between the items and in the far corner.
TEST_F(ListBoxLayout, PaintingFillsEveryPixelOnce)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(2);
    box.SetColor(clRed);
    box.IsSetDeaultColors_WhenDoDraw = false;
    std::vector<TRect> items;
    box.OnDrawItem = [&](QWidget *, Integer, TRect R, TOwnerDrawState) { items.push_back(R); };
    box.PaintClient();
    EXPECT_EQ(items, (std::vector<TRect>{Bounds(0, 0, 100, 16), Bounds(0, 16, 100, 16)}));
    EXPECT_EQ(box.Canvas().Pixels(50, 40), clRed);
    EXPECT_EQ(box.Canvas().Pixels(99, 79), clRed);

    items.clear();
    QImage image(100, 200, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    // Painting to an outside canvas lays the rows out across the widget's full width rather than
    // the client's 100.
    box.PaintItemsTo(canvas);
    EXPECT_EQ(items, (std::vector<TRect>{Bounds(0, 0, box.width(), 16), Bounds(0, 16, box.width(), 16)}));
}

// A plain owner-draw item still shows its text: some pixel in the first 40 by 16 differs from the
// white background.
TEST_F(ListBoxLayout, PlainItemsShowTheirText)
{
    box.SetStyle(lbOwnerDrawFixed);
    Fill(1);
    box.SetColor(clWhite);
    box.PaintClient();
    bool sawText = false;
    for (Integer x = 0; x < 40; ++x)
        for (Integer y = 0; y < 16; ++y)
            sawText = sawText || box.Canvas().Pixels(x, y) != clWhite;
    EXPECT_TRUE(sawText);
    for (Integer y = 0; y < 16; ++y)
        EXPECT_EQ(box.Canvas().Pixels(0, y), clWhite) << "two pixels in from the left";
}

// ---- Described lists ----

class DescribedListBox : public ListBoxLayout {
protected:
    // Describes one list with five white items, a blue frame and aqua backgrounds for the focused
    // item; the box reads it through PLister and ListInd, so it must outlive the box's use of it.
    TListsDescription lister;

    void SetUp() override
    {
        ListBoxLayout::SetUp();
        lister.Lists.resize(1);
        TListDescription &LD = lister.Lists[0];
        LD.FocusedFrameColor = clBlue;
        LD.FocusedBackColors = {clAqua, clAqua, clAqua, clAqua};
        for (Integer i = 0; i < 5; ++i) {
            TItemDescription item;
            item.LeftT = QString("described %1").arg(i);
            item.BackColor = clWhite;
            LD.ItemDescs.push_back(item);
        }
        box.SetStyle(lbOwnerDrawFixed);
        Fill(5);
        box.PLister = &lister;
        box.ListInd = 0;
    }
};

// With item 1 current, its top edge at y 16 is drawn in the blue focus frame, while item 0 keeps
// its white described background.
TEST_F(DescribedListBox, PaintsDescribedItemsInOwnerDrawStyles)
{
    box.SetItemIndex(1);
    box.PaintClient();
    EXPECT_EQ(box.Canvas().Pixels(60, 16), clBlue) << "the selection frame";
    EXPECT_EQ(box.Canvas().Pixels(95, 5), clWhite);

    // An index with no list behind it makes the box paint as a plain list, so the lime colour
    // shows at the right edge of item 1.
    box.ListInd = 3; // no such list: a plain list box
    box.IsSetDeaultColors_WhenDoDraw = false;
    box.SetColor(clLime);
    box.PaintClient();
    EXPECT_EQ(box.Canvas().Pixels(99, 16), clLime);
}

// An item's own ListItemHeight of 30 replaces the default 16 passed in, and the needed list height
// from index 3 adds up items 3 and 4 only; from index 5 there are no items, so it is 0.
TEST_F(DescribedListBox, MeasuresDescribedItems)
{
    lister.Lists[0].IsVariableHeight = true;
    lister.Lists[0].ItemDescs[2].ListItemHeight = 30;
    EXPECT_EQ(box.GetWrapItemHeight(2, 16), 30);
    EXPECT_EQ(box.GetNeedListHeight(&lister.Lists[0], 3), box.GetWrapItemHeight(3, 16) + box.GetWrapItemHeight(4, 16));
    EXPECT_EQ(box.GetNeedListHeight(&lister.Lists[0], 5), 0);
    box.OnMeasureWidth = [](QWidget *, Integer Index, Integer &Width) { Width = 100 + Index; };
    EXPECT_EQ(box.GetItemWidth(box.Canvas(), 4), 104);
    // Once set, the height event starts from the 16 passed in, so it gives 17 and the described 30
    // no longer shows.
    box.OnMeasureHeight = [](QWidget *, Integer, Integer &Height) { Height += 1; };
    EXPECT_EQ(box.GetWrapItemHeight(2, 16), 17);
}

// Variable heights are measured in the lister's default list font, not the box's, and come to the
// text height of "0" plus 2.
TEST_F(DescribedListBox, VariableHeightsAreMeasuredInTheListersFont)
{
    lister.Lists[0].IsVariableHeight = true;
    const Integer Plain = box.GetWrapItemHeight(1, 16);
    lister.DefListsFont = {box.Font().Name(), 30, {}};
    const Integer Large = box.GetWrapItemHeight(1, 16);
    EXPECT_GT(Large, Plain + 10);
    TCanvas &C = box.Canvas();
    AssignFontRec(C.Font, lister.DefListsFont);
    EXPECT_EQ(Large, C.TextHeight("0") + 2);
}

// Each case starts with a blue icon of the given side (or none) and tries a 64-pixel picture from
// a file; the icon is swapped only for a larger one that loads.
TEST(LoadLargerFileIcon, ReplacesOnlyBySomethingLarger)
{
    QTemporaryDir Dir;
    const QString File = Dir.filePath("pic.png");
    QImage Picture(64, 64, QImage::Format_ARGB32);
    Picture.fill(Qt::red);
    ASSERT_TRUE(Picture.save(File));
    struct Case {
        Integer IconSide, Size;
        QString File;
        bool Replaced;
    } Cases[] = {
        {16, 64, File, true},
        {0, 64, File, true},               // no icon yet
        {16, SystemIconSize, File, false}, // not above the system's large icons
        {128, 64, File, false},            // the one held is larger
        {16, 64, Dir.filePath("missing.png"), false},
    };
    for (const Case &C : Cases) {
        // The live icon count before and after shows that no icon is leaked, whether the load
        // succeeds or not.
        const Integer Before = LiveIconCount();
        HICON Icon = C.IconSide > 0 ? SolidIcon(C.IconSide, C.IconSide, clBlue) : 0;
        const HICON Old = Icon;
        LoadLargerFileIcon(C.File, C.Size, Icon);
        EXPECT_EQ(Icon != Old, C.Replaced) << C.IconSide << " " << C.Size;
        Integer W = 0, H = 0;
        GetIconSize(Icon, W, H);
        EXPECT_EQ(W, C.Replaced ? C.Size : C.IconSide);
        // The loaded icon is freed in any case, and a replaced one with it.
        EXPECT_EQ(LiveIconCount(), Before + (Icon ? 1 : 0)) << C.IconSide << " " << C.Size;
        if (Icon)
            DestroyIcon(Icon);
    }
}

// The height is held to the list's 40-pixel maximum, so a scroll bar is needed and the width
// exceeds 150.
TEST_F(DescribedListBox, ListSizeFromItemsAndLimits)
{
    lister.Lists[0].ListWidth = 150;
    lister.Lists[0].ListMaxHeight = 40;
    const TSize size = box.GetListSize(0, 0, 0, 0, 0, 4, {0, 0, 10, 10});
    EXPECT_EQ(size.cy, 40);
    EXPECT_GT(size.cx, 154) << "plus the scroll bar";
    // Without auto size, the test expects the width to be the third argument as given.
    box.ListAutoSize = false;
    EXPECT_EQ(box.GetListSize(50, 60, 70, 0, 0, 0, {}).cx, 70);
}

// A rect 20 pixels above the bottom of the work area leaves more room above it, so the list height
// is held to the distance from the work area's top to the rect's top.
TEST_F(DescribedListBox, NearRectLimitsTheHeightToTheLargerRoom)
{
    lister.Lists[0].ListHeight = 100000;
    lister.Lists[0].ListMaxHeight = -1; // the caller's limit holds
    TRect work;
    GetWorkAreaAtPoint({1, 1}, work);
    const TRect nearBottom{work.Left, work.Bottom - 30, work.Left + 10, work.Bottom - 20};
    const TSize size = box.GetListSize(0, 0, 0, 0, -2, 0, nearBottom);
    EXPECT_EQ(size.cy, nearBottom.Top - work.Top);
}

// Pictures are given only to an owner-draw list that has a lister; otherwise both calls return 0.
TEST_F(DescribedListBox, PicturesNeedADescribedOwnerDrawList)
{
    box.SetStyle(lbStandard);
    EXPECT_EQ(box.PulseImage(0, 1, false), 0u);
    box.SetStyle(lbOwnerDrawFixed);
    box.PLister = nullptr;
    EXPECT_EQ(box.PulseImage(0, 1, false), 0u);
    EXPECT_EQ(box.WaveImage(0, 0, clWhite), 0u);
}

// Item 2 is marked disabled, so deleting the last item while it is current must move the current
// item past it to item 1.
TEST_F(DescribedListBox, DeletingKeepsTheCurrentItemOnAnEnabledOne)
{
    lister.Lists[0].ItemDescs[2].Flags.Include(ifDisabled);
    lister.Lists[0].ListHeight = 50; // sized by the caller
    box.SetItemIndex(3);
    DeleteDescribedItem(box, 3);
    EXPECT_EQ(box.Count(), 4);
    EXPECT_EQ(lister.Lists[0].ItemDescs.size(), 4u);
    EXPECT_EQ(lister.Lists[0].ItemDescs[3].LeftT, "described 4");
    EXPECT_EQ(box.ItemIndex(), 3);
    DeleteDescribedItem(box, 3);
    EXPECT_EQ(box.ItemIndex(), 1) << "the disabled item above is passed over";
    // Index 9 does not exist, so this delete leaves the three items alone.
    DeleteDescribedItem(box, 9);
    EXPECT_EQ(box.Count(), 3);
}

// The popup spans y 100 to 189; deleting an item shrinks the box, and the popup must shrink by the
// same amount while keeping its bottom edge.
TEST_F(DescribedListBox, DeletingTheLastItemOfAnUpwardListKeepsItsBottom)
{
    QWidget popup;
    popup.setGeometry(100, 100, 120, 90);
    box.setParent(&popup);
    box.setGeometry(0, 0, 120, 90);
    box.DroppedNearY = 200; // the popup's bottom edge sits on it
    const Integer before = box.height();
    DeleteDescribedItem(box, 4);
    const Integer shrink = before - box.height();
    EXPECT_GT(shrink, 0);
    EXPECT_EQ(popup.geometry().bottom(), 100 + 90 - 1);
    EXPECT_EQ(popup.height(), 90 - shrink);
    // The box is a fixture member, so it is taken back from the popup before the popup deletes its
    // children at the end of the test.
    box.setParent(nullptr);
}

} // namespace
