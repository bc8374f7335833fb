/*
 * Checks how the tab control shares width among its tabs and places its panels, tabs and sheets.
 * The first two tests call the width sharing directly on plain records. The rest build tabs
 * through PagesFixture, whose control the expected rectangles show as 400 by 200, and read back
 * widget geometry after changing the style, position, limits, visibility or scroll offset. In
 * these expectations each 'x' of a caption measures 5, so AddTabs({10, 20, 30}) gives natural
 * widths 50, 100 and 150. Several setters do not lay out at once, so tests call
 * SetTabSizesAndCoords, whose argument is a scroll step, to force a layout.
 */
#include "ZorPagesTestSupport.h"

#include <QRect>

namespace {

// ---- Width sharing without widgets ----

TEST(ZorPagesWidthItems, SharesTheRoomByNaturalWidthWithinLimits)
{
    // One sharing problem: natural widths with per-item limits, the room to fill and the most each
    // item may grow, followed by the widths and shrink flag FitWidthItems should report.
    struct Case {
        const char *what;
        std::vector<Integer> naturals;
        std::vector<TTabWidthLimits> limits;
        Integer room, maxAdd;
        std::vector<Integer> expected;
        bool shrunk;
    };
    // No minimum, and a maximum of 200 that none of these cases reaches.
    const TTabWidthLimits none{0, 200};
    // In the third case an even share of 300 would be 150, 75 and 75; the two narrow tabs are held
    // at 90, which leaves 120 for the first. In the fifth a maximum of 0 means no maximum, as the
    // next test shows. The first tab stops at 110, and the other two split the remaining 290 as
    // 145 each, within their 50 of added width.
    const Case cases[] = {
        {"five of 100 in 400 shrink evenly", {100, 100, 100, 100, 100}, {5, none}, 400, 0, {80, 80, 80, 80, 80}, true},
        {"a minimum of 90 holds every tab",
         {100, 100, 100, 100, 100},
         {5, {90, 200}},
         400,
         0,
         {90, 90, 90, 90, 90},
         true},
        {"tabs held at their minimum leave the rest to the others",
         {200, 100, 100},
         {3, {90, 200}},
         300,
         0,
         {120, 90, 90},
         true},
        {"spare room grows each by at most the added width",
         {100, 100, 100},
         {3, none},
         400,
         20,
         {120, 120, 120},
         false},
        {"a tab cut by its maximum hands its share on",
         {100, 100, 100},
         {{0, 110}, {0, 0}, {0, 0}},
         400,
         50,
         {110, 145, 145},
         false},
        {"no added width keeps the natural widths", {50, 100}, {2, none}, 400, 0, {50, 100}, false},
        {"all widths 0 stay 0", {0, 0}, {2, none}, 100, 10, {0, 0}, false},
        {"no room at all", {40, 60}, {2, none}, 0, 0, {0, 0}, true},
    };
    for (const Case &c : cases) {
        TWidthItemsRec rec;
        // Each item starts with its natural width in both width fields; only Calculated is read
        // back.
        for (Integer n : c.naturals)
            rec.Items.push_back({false, n, n});
        // FitWidthItems rewrites Calculated in place and reports through the returned record
        // whether it had to shrink.
        const TWidthItemsFit fit = FitWidthItems(rec, c.limits, c.room, c.maxAdd);
        std::vector<Integer> got;
        for (const TWidthItem &item : rec.Items)
            got.push_back(item.Calculated);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(fit.IsShrunk, c.shrunk) << c.what;
    }
}

// The cases show the order inside ApplyTabWidthLimits. A width above a nonzero maximum is cut to
// it even when the minimum is larger, so 250 with limits 300..200 gives 200. A width below the
// maximum is raised to the minimum even past the maximum, so 150 gives 300. A maximum of 0 sets no
// limit, so 50 stays 50.
TEST(ZorPagesWidthItems, TheMaximumWinsOverTheMinimum)
{
    const struct {
        Integer width;
        TTabWidthLimits limits;
        Integer expected;
    } cases[] = {
        {50, {0, 0}, 50}, {50, {60, 0}, 60}, {250, {0, 200}, 200}, {250, {300, 200}, 200}, {150, {300, 200}, 300},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplyTabWidthLimits(c.width, c.limits), c.expected) << c.width;
}

// ---- Layout on widgets ----

using PagesLayout = PagesFixture;

QRect Geometry(const QWidget *W) { return W->geometry(); }

// Each position must put the strip panel on its own side, the inner tabs panel at the strip
// panel's origin with its size, and the sheets panel in the rest. The side strips are 151 wide, so
// on the right the strip starts at 400 - 151 = 249, and the second tab stacks below the first at y
// TabH across the whole strip. The last case returns to the top to check that leaving a side
// position restores the first layout.
TEST_F(PagesLayout, BackPanelsStandOnTheSideOfTheTabPosition)
{
    AddTabs({10, 30});
    // Side strips are as wide as the longest caption (150) plus the separator.
    const struct {
        TTabPosition pos;
        QRect main, sheets, secondTab;
    } cases[] = {
        {pptpTop, QRect(0, 0, 400, TabH), QRect(0, TabH, 400, 200 - TabH), QRect(50, 0, 150, TabH)},
        {pptpBottom, QRect(0, 200 - TabH, 400, TabH), QRect(0, 0, 400, 200 - TabH), QRect(50, 0, 150, TabH)},
        {pptpLeft, QRect(0, 0, 151, 200), QRect(151, 0, 249, 200), QRect(0, TabH, 151, TabH)},
        {pptpRight, QRect(249, 0, 151, 200), QRect(0, 0, 249, 200), QRect(0, TabH, 151, TabH)},
        {pptpTop, QRect(0, 0, 400, TabH), QRect(0, TabH, 400, 200 - TabH), QRect(50, 0, 150, TabH)},
    };
    // By value, so on top and bottom the second tab starts after the first one's 50 and is its own
    // 150 wide.
    FPages->SetTabWidthStyle(twsByVal);
    for (const auto &c : cases) {
        FPages->SetTabPosition(c.pos);
        EXPECT_EQ(Geometry(FPages->TabsMainBackPanel()), c.main) << c.pos;
        EXPECT_EQ(Geometry(FPages->TabsBackPanel()), QRect(QPoint(0, 0), c.main.size())) << c.pos;
        EXPECT_EQ(Geometry(FPages->SheetsBackPanel()), c.sheets) << c.pos;
        EXPECT_EQ(Geometry(Tab(1)), c.secondTab) << c.pos;
    }
}

// Three tabs of natural widths 50, 100 and 150, 300 in all, on a 400 strip. The fixed style gives
// each tab the minimum of 70, and all visible shares 400 / 3 = 133 per tab. The combined style
// keeps the natural widths unless added width is allowed; with 20 allowed it grows them to 70, 120
// and 170, since 360 still fits.
TEST_F(PagesLayout, WidthStylesGiveTheTabsTheirWidths)
{
    const struct {
        TTabWidthStyle style;
        Integer sizeMin, maxAdd;
        std::vector<Integer> lefts, widths;
    } cases[] = {
        {twsFix, 70, 0, {0, 70, 140}, {70, 70, 70}},
        {twsByVal, 0, 0, {0, 50, 150}, {50, 100, 150}},
        {twsAllVisible, 0, 0, {0, 133, 266}, {133, 133, 133}},
        {twsAllVisibleAndByVal, 0, 0, {0, 50, 150}, {50, 100, 150}},
        {twsAllVisibleAndByVal, 0, 20, {0, 70, 190}, {70, 120, 170}},
        // A minimum raises the narrow tab before the style shares the room.
        {twsAllVisibleAndByVal, 60, 0, {0, 60, 160}, {60, 100, 150}},
    };
    AddTabs({10, 20, 30});
    for (const auto &c : cases) {
        // The minimum and the added width are set before the style. The expected geometry assumes
        // they are in effect once SetTabWidthStyle returns, while a new minimum alone lays nothing
        // out (see NarrowTabsShrinkUntilTheirMinimum).
        FPages->SetTabSizeMin(c.sizeMin);
        FPages->MaxAddWidthForTab = c.maxAdd;
        FPages->SetTabWidthStyle(c.style);
        std::vector<Integer> lefts, widths;
        for (Integer i = 0; i < 3; ++i) {
            lefts.push_back(Tab(i)->x());
            widths.push_back(Tab(i)->width());
            EXPECT_EQ(Tab(i)->height(), TabH);
        }
        EXPECT_EQ(lefts, c.lefts) << c.style << " min " << c.sizeMin;
        EXPECT_EQ(widths, c.widths) << c.style << " min " << c.sizeMin;
    }
    // The last case allowed no added width, so the first tab keeps none.
    EXPECT_EQ(Tab(0)->TabState().FCurrentAddedSpace, 0);
}

// 50 + 100 plus 15 for each tab stays well inside 400, so every tab takes the full 15 and the
// strip is not flagged as too narrow.
TEST_F(PagesLayout, AddedSpaceIsKeptPerTab)
{
    AddTabs({10, 20});
    FPages->MaxAddWidthForTab = 15;
    FPages->SetTabSizesAndCoords(0);
    EXPECT_EQ(Tab(0)->TabState().FCurrentAddedSpace, 15);
    EXPECT_EQ(Tab(1)->TabState().FCurrentAddedSpace, 15);
    EXPECT_FALSE(FPages->State().IsCurTabWidthMoreThanBackSize);
}

// Hiding a tab through SetTabVisible hides its widget and drops it from the sharing. The two tabs
// left split 400 as 200 each, and the first visible index skips hidden tabs.
TEST_F(PagesLayout, TabsWithoutTabVisibleTakeNoRoom)
{
    AddTabs({10, 20, 30});
    FPages->SetTabWidthStyle(twsAllVisible);
    Tab(1)->SetTabVisible(false);
    EXPECT_TRUE(Tab(1)->isHidden());
    EXPECT_EQ(Tab(0)->geometry(), QRect(0, 0, 200, TabH));
    EXPECT_EQ(Tab(2)->geometry(), QRect(200, 0, 200, TabH));
    EXPECT_EQ(FPages->GetFirstTabVisibleInd(), 0);
    Tab(0)->SetTabVisible(false);
    EXPECT_EQ(FPages->GetFirstTabVisibleInd(), 2);
    // The whole strip, cut to TabSizeMax.
    EXPECT_EQ(Tab(2)->geometry(), QRect(0, 0, 200, TabH));
}

// Five tabs of 100 want 500 on a 400 strip, so each shrinks to 80 and the strip is flagged as too
// narrow. A minimum of 90 would need 450: the tabs stay at 90 each, at 0, 90, 180, 270 and 360,
// and the last runs 50 past the strip's end while still counted as shown.
TEST_F(PagesLayout, NarrowTabsShrinkUntilTheirMinimum)
{
    AddTabs({20, 20, 20, 20, 20});
    EXPECT_EQ(Tab(4)->geometry(), QRect(320, 0, 80, TabH));
    EXPECT_TRUE(FPages->State().IsCurTabWidthMoreThanBackSize);
    FPages->SetTabSizeMin(90);
    // A new minimum shows at the next layout only.
    EXPECT_EQ(Tab(4)->width(), 80);
    FPages->SetTabSizesAndCoords(0);
    EXPECT_EQ(ShownTabs(), (std::vector<Integer>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Tab(3)->geometry(), QRect(270, 0, 90, TabH));
    // The last tab starts inside the strip and runs over its end.
    EXPECT_EQ(Tab(4)->x(), 360);
}

// Five tabs of 100 on a strip of 300 (beside the scroll panel, which the overflow brings): three fit.
class PagesScroll : public PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        // The control is wider than the strip by the scroll panel's width, so once the overflow
        // brings that panel, GetTabStripRoom is exactly 300.
        FPages->setGeometry(0, 0, 300 + UpDownPanelWidth, 200);
        FPages->SetTabWidthStyle(twsByVal);
        AddTabs({20, 20, 20, 20, 20});
    }
};

// A positive step moves the first shown tab on by one and a negative step moves it back. Neither
// goes past the point where the last tab already ends inside the strip, nor before the first tab.
// Each shown tab is laid from 0 in steps of 100.
TEST_F(PagesScroll, ScrollingMovesTheFirstShownTabAndKeepsTheStripFilled)
{
    ASSERT_EQ(FPages->GetTabStripRoom(), 300);
    EXPECT_EQ(ShownTabs(), (std::vector<Integer>{0, 1, 2}));
    const struct {
        Integer shift;
        std::vector<Integer> shown;
    } steps[] = {
        {1, {1, 2, 3}},  {1, {2, 3, 4}},  {1, {2, 3, 4}}, // the last tab ends inside: earlier tabs are pulled back in
        {-1, {1, 2, 3}}, {-1, {0, 1, 2}}, {-1, {0, 1, 2}},
    };
    for (const auto &s : steps) {
        FPages->SetTabSizesAndCoords(s.shift);
        EXPECT_EQ(ShownTabs(), s.shown) << s.shift;
        EXPECT_EQ(Tab(s.shown[0])->x(), 0);
        EXPECT_EQ(Tab(s.shown[1])->x(), 100);
    }
}

// After two steps forward, the tabs before the first shown one go above and left of the strip, at
// minus their distance from it: tab 1 at (-1, -1), tab 0 at (-2, -2). Back at the start, tabs 3
// and 4 sit at 300 plus their index, with their index as y.
TEST_F(PagesScroll, TabsOffTheStripAreMovedAwayFromIt)
{
    FPages->SetTabSizesAndCoords(1);
    FPages->SetTabSizesAndCoords(1);
    EXPECT_EQ(Tab(1)->pos(), QPoint(-1, -1));
    EXPECT_EQ(Tab(0)->pos(), QPoint(-2, -2));
    FPages->SetTabSizesAndCoords(-1);
    FPages->SetTabSizesAndCoords(-1);
    // Overflowing tabs wait past the running offset (300).
    EXPECT_EQ(Tab(3)->pos(), QPoint(303, 3));
    EXPECT_EQ(Tab(4)->pos(), QPoint(304, 4));
}

// Each case starts with the first tab shown, scrolls by its own steps, makes a tab active and lays
// out without a step. That layout must bring the active tab into the strip, with the scroll the
// cases expect.
TEST_F(PagesScroll, TheActiveTabIsBroughtIntoTheStrip)
{
    const struct {
        std::vector<Integer> shiftsBefore;
        Integer active;
        std::vector<Integer> shown;
    } cases[] = {
        {{}, 4, {2, 3, 4}},     // hidden at the end: shown with the tabs before it
        {{}, 1, {0, 1, 2}},     // wholly inside: the strip stays
        {{1, 1}, 3, {2, 3, 4}}, // inside after scrolling
        {{1, 1}, 0, {0, 1, 2}}, // hidden at the start
        {{1}, 1, {1, 2, 3}},    // first shown, starting at 0: it stays first
    };
    for (const auto &c : cases) {
        // Two steps back undo any scroll the previous case left, since the first shown index never
        // exceeds 2 here.
        FPages->SetTabSizesAndCoords(-1);
        FPages->SetTabSizesAndCoords(-1);
        for (Integer s : c.shiftsBefore)
            FPages->SetTabSizesAndCoords(s);
        FPages->SetActivePageIndex(c.active);
        FPages->SetTabSizesAndCoords(0);
        EXPECT_EQ(ShownTabs(), c.shown) << "active " << c.active;
    }
}

// Only -1 or a cluster's index becomes active; a removed last page that was active leaves no index past the tabs
// for the layout of the overflowing strip to look up.
TEST_F(PagesScroll, AnIndexPastTheTabsIsRefusedAndNeverReadPast)
{
    // The valid index 2 is the one every refused index must leave in place. The layout after each
    // refusal checks that the overflowing strip still reads only real tabs.
    FPages->SetActivePageIndex(2);
    for (const Integer bad : {5, 100, -2, std::numeric_limits<Integer>::min()}) {
        FPages->SetActivePageIndex(bad);
        EXPECT_EQ(FPages->ActivePageIndex(), 2) << bad;
        FPages->SetTabSizesAndCoords(0);
    }
    FPages->SetActivePageIndex(4);
    // Deleting the active last tab's widget leaves four tabs and no active one. The step forward
    // that follows stops at {1, 2, 3}, where tab 3 ends at 300.
    delete Tab(4);
    EXPECT_EQ(FPages->ActivePageIndex(), -1); // till its neighbour is active
    EXPECT_EQ(FPages->GetActiveTab(), nullptr);
    FPages->SetTabSizesAndCoords(0);
    FPages->SetTabSizesAndCoords(1);
    EXPECT_EQ(ShownTabs(), (std::vector<Integer>{1, 2, 3}));
}

// The least full size adds the widths of the visible tabs only, each cut to TabSizeMax, plus
// additionalMargOfTabs: 50 for tab 0, nothing for hidden tab 1, 120 for tab 2, and 7. On a side
// the tabs stack, so it adds their heights instead.
TEST_F(PagesLayout, TheLeastFullSizeOfTheTabs)
{
    AddTabs({10, 20, 30});
    EXPECT_EQ(FPages->GetTabsMinFullSize(), 300);
    Tab(1)->SetTabVisible(false);
    FPages->additionalMargOfTabs = 7;
    FPages->SetTabSizeMax(120);
    Tab(2)->SetCaption(QString(40, u'x')); // 200, cut to 120
    EXPECT_EQ(FPages->GetTabsMinFullSize(), 50 + 120 + 7);
    FPages->SetTabPosition(pptpLeft);
    EXPECT_EQ(FPages->GetTabsMinFullSize(), 2 * TabH + 7);
}

// A host that moved or hid the sheets gets the active one back in its place.
TEST_F(PagesLayout, TheActiveSheetIsRealigned)
{
    // The host's disorder here is an active sheet that is moved, shrunk and hidden, with another
    // cluster's sheet shown on top. RealignActiveSheet must restore the active sheet's place, show
    // it, hide the other one and leave the active sheet topmost at its centre.
    AddTabs({4, 4});
    FPages->SetBorderSheetWidth(2);
    FPages->SetActivePageIndex(1);
    TSheet *active = FPages->GetActiveSheet();
    const QRect place = active->geometry();
    active->setGeometry(50, 50, 10, 10);
    active->hide();
    FPages->Tabs()[0].FSheetPanel->show();
    FPages->Tabs()[0].FSheetPanel->raise();
    FPages->RealignActiveSheet();
    EXPECT_EQ(active->geometry(), place);
    EXPECT_TRUE(active->isVisibleTo(FPages->SheetsBackPanel()));
    EXPECT_FALSE(FPages->Tabs()[0].FSheetPanel->isVisibleTo(FPages->SheetsBackPanel()));
    EXPECT_EQ(FPages->SheetsBackPanel()->childAt(place.center()), active);
}

// BeginUpdateTabs holds back every layout, even an explicit one, and a tab inserted meanwhile
// stays hidden. EndUpdateTabs lays out exactly once, reported through OnAfterSetTabSizes, and the
// new tab then follows tab 0's 50.
TEST_F(PagesLayout, NothingHappensWhileTabsAreUpdated)
{
    AddTabs({10});
    Integer layouts = 0;
    FPages->OnAfterSetTabSizes = [&](QObject *) { ++layouts; };
    FPages->BeginUpdateTabs();
    FPages->InsertTabAndSheet(1, false, 7);
    FPages->SetTabSizesAndCoords(0);
    EXPECT_EQ(layouts, 0);
    EXPECT_TRUE(Tab(1)->isHidden());
    FPages->EndUpdateTabs();
    EXPECT_EQ(layouts, 1);
    // An empty caption still makes a tab 1 wide.
    EXPECT_EQ(Tab(1)->geometry(), QRect(50, 0, 1, TabH));
}

// PIsPagesResizeEnabled points at a flag the control reads on each resize. While it is false, a
// resize to 300 reports no layout and the sheet keeps its 400 width. Once it is true, the layout
// of a resize arrives only when the event loop runs, and the sheet then fills the new 250.
TEST_F(PagesLayout, AHeldResizeLaysNothingOut)
{
    AddTabs({1});
    Integer layouts = 0;
    FPages->OnAfterSetTabSizes = [&](QObject *) { ++layouts; };
    bool enabled = false;
    PagesOptions().PIsPagesResizeEnabled = &enabled;
    FPages->setGeometry(0, 0, 300, 200);
    QCoreApplication::processEvents();
    const QSize sheetHeld = FPages->Tabs()[0].FSheetPanel->size();
    EXPECT_EQ(layouts, 0);
    enabled = true;
    FPages->setGeometry(0, 0, 250, 200);
    EXPECT_EQ(layouts, 0) << "the host hears of it after Qt's resize";
    QCoreApplication::processEvents();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(sheetHeld.width(), 400);
    EXPECT_EQ(FPages->Tabs()[0].FSheetPanel->width(), 250);
}

// TabHeight -1 means the height is measured, and the tab margin is then added only when asked for.
// A set height, even 0, is used as it is. The larger font gives a measured height of 21 here, and
// the strip panel takes that height.
TEST_F(PagesLayout, TabHeightFollowsTheSettings)
{
    EXPECT_EQ(FPages->CalcTabsHeight(false), 23); // no tab to measure: 22 and the separator
    AddTabs({1});
    const struct {
        Integer tabHeight, marg;
        Integer withMarg, withoutMarg;
    } cases[] = {{-1, 0, TabH, TabH}, {-1, 4, TabH + 4, TabH}, {30, 4, 30, 30}, {0, 4, 0, 0}};
    for (const auto &c : cases) {
        FPages->SetTabHeight(c.tabHeight);
        FPages->SetTabMarg(c.marg);
        EXPECT_EQ(FPages->CalcTabsHeight(true), c.withMarg);
        EXPECT_EQ(FPages->CalcTabsHeight(false), c.withoutMarg);
    }
    FPages->SetTabHeight(-1);
    FPages->SetTabMarg(0);
    TFont big;
    big.SetHeight(-20);
    FPages->SetFont(big);
    EXPECT_EQ(FPages->CalcTabsHeight(false), 21);
    EXPECT_EQ(FPages->TabsMainBackPanel()->height(), 21);
}

// The left strip is as wide as the longest caption (300 for 60 characters) plus the separator and
// ImagesWidth. It is cut to TabSizeMax when that is positive, otherwise to the control's 400, and
// raised to TabSizeMin. With IsLeftRightTab_FixWidth set the width is not recomputed, so it keeps
// the 350 of the case before.
TEST_F(PagesLayout, SideStripWidthIsLimited)
{
    AddTabs({10, 60});
    const struct {
        Integer sizeMin, sizeMax, imagesWidth;
        bool fixWidth;
        Integer expected;
    } cases[] = {
        {0, 200, 0, false, 200}, // cut to TabSizeMax
        {0, 1000, 0, false, 301},   {0, 1000, 16, false, 317},
        {0, -1, 0, false, 301},                              // no maximum: at most the control's width (400)
        {0, 0, 0, false, 301},                               // 0 is no maximum either
        {350, 1000, 0, false, 350}, {0, 1000, 0, true, 350}, // a fixed width stays as it was set
    };
    FPages->SetTabPosition(pptpLeft);
    for (const auto &c : cases) {
        FPages->SetTabSizeMin(c.sizeMin);
        FPages->SetTabSizeMax(c.sizeMax);
        FPages->SetImagesWidth(c.imagesWidth);
        FPages->IsLeftRightTab_FixWidth = c.fixWidth;
        // Lays the inner panels out so each case's settings show.
        FPages->AlignAllInnerPanels(true);
        EXPECT_EQ(FPages->TabsMainBackPanel()->width(), c.expected) << c.sizeMin << " " << c.sizeMax;
    }
}

// With a border of 2, each sheet keeps 2 from the control's far edges but only 1 on the side
// toward the strip. Its size is therefore the sheets area less 3 in that direction: on top, 200 -
// TabH - 3 high from y 1.
TEST_F(PagesLayout, SheetsStandInsideTheBorderByTabPosition)
{
    AddTabs({1, 1});
    FPages->SetBorderSheetWidth(2);
    const struct {
        TTabPosition pos;
        QRect sheet;
    } cases[] = {
        {pptpTop, QRect(2, 1, 396, 200 - TabH - 3)},
        {pptpBottom, QRect(2, 2, 396, 200 - TabH - 3)},
        {pptpLeft, QRect(1, 2, 400 - 6 - 3, 196)}, // strip 6 wide: caption 5 and separator
        {pptpRight, QRect(2, 2, 400 - 6 - 3, 196)},
    };
    for (const auto &c : cases) {
        FPages->SetTabPosition(c.pos);
        for (const TTabCluster &cl : FPages->Tabs())
            EXPECT_EQ(cl.FSheetPanel->geometry(), c.sheet) << c.pos;
    }
}

// A sheets area of 200 by 100 gives, with the same border, a sheet of 196 by 97 at (2, 1).
TEST_F(PagesLayout, SheetsOfASmallBackPanel)
{
    AddTabs({1});
    FPages->SetBorderSheetWidth(2);
    FPages->setGeometry(0, 0, 200, 100 + TabH);
    ASSERT_EQ(FPages->SheetsBackPanel()->size(), QSize(200, 100));
    FPages->SetSheets_SizesAndPlaces();
    EXPECT_EQ(FPages->Tabs()[0].FSheetPanel->geometry(), QRect(2, 1, 196, 97));
}

} // namespace
