// The strip's scroll panel (back, forward and list buttons), held scrolling, the tab list and renaming a tab.
#include "ZorPagesTestSupport.h"

#include "FreedByHandler.h"
#include "SolidIcon.h"

#include "ZorControls_Memo.h"
#include "zorUni_Lib_TextMeasure.h"
#include "zorUtilsLib_Colors.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// Tabs of natural widths; captions of 20 characters make tabs of 100 on the 400-pixel strip.
class PagesUpDown : public PagesFixture {
protected:
    // Byval width gives every tab a width taken from its caption: five pixels a character, from
    // the 20 characters to 100 pixels in the class comment. That lets each case set exact widths
    // through caption lengths.
    void SetUp() override
    {
        PagesFixture::SetUp();
        FPages->SetTabWidthStyle(twsByVal);
    }
    // Always deletes tab 0 and relies on the deletion taking the tab out of the control, so
    // TabCount falls each pass and the loop ends. The active index goes back to -1 so the next
    // case starts with no page active.
    void RemoveTabs()
    {
        while (FPages->TabCount())
            delete Tab(0);
        FPages->SetActivePageIndex(-1);
    }
    // Index of the first tab shown on the strip, which moves as the strip is scrolled.
    Integer FirstShown() const { return FPages->GetFirstShownTabInd(); }
    // The three button accessors return null whenever the control has no scroll panel.
    TUpBut *Up() const { return FPages->UpButton(); }
    TDownBut *Down() const { return FPages->DownButton(); }
    TListAllButton *List() const { return FPages->TabListButton(); }
    // Lets the posted press of a scroll button and the other queued work run.
    static void RunPosted() { QCoreApplication::sendPostedEvents(); }
    static void Click(QWidget *W) { QTest::mouseClick(W, Qt::LeftButton, {}, W->rect().center()); }
};

// Each case gives the caption lengths of its tabs, whether the panel is wanted always, and whether
// a panel and all three buttons are expected.
TEST_F(PagesUpDown, ThePanelComesOnlyWithAnOverflowOfMoreThanOneTabOrWhenAlwaysWanted)
{
    const struct {
        std::vector<Integer> chars;
        bool always;
        bool panel;
    } cases[] = {
        {{100}, false, false}, // one tab of 500 overflows, but alone it needs no scrolling
        {{100}, true, true},
        {{20, 20}, false, false},
        {{20, 20, 20, 20, 20}, false, true},
        {{20, 20, 20, 20}, false, false}, // exactly the strip
        {{20, 20}, true, true},
    };
    // Each case starts from an empty strip, so only the always setting and the new tabs decide the
    // panel. Five tabs of 100 make 500 on a strip of 400 and need it; four make exactly 400 and
    // fit.
    for (const auto &c : cases) {
        RemoveTabs();
        FPages->SetUpDownAlways(c.always);
        AddTabs(c.chars);
        EXPECT_EQ(FPages->UpDownPanel() != nullptr, c.panel) << c.chars.size() << " always " << c.always;
        EXPECT_EQ(Up() != nullptr, c.panel);
        EXPECT_EQ(Down() != nullptr, c.panel);
        EXPECT_EQ(List() != nullptr, c.panel);
    }
    // Once the tabs fit again the panel goes, and the strip's room is whole again.
    QPointer<TZorPanelCC> panel = FPages->UpDownPanel();
    // The last case, two tabs with the panel always wanted, must have left a panel to remove.
    ASSERT_TRUE(panel);
    FPages->SetUpDownAlways(false);
    // A layout with no shift: the two tabs of 100 now fit and the panel is no longer wanted.
    FPages->SetTabSizesAndCoords(0);
    EXPECT_EQ(FPages->UpDownPanel(), nullptr);
    EXPECT_EQ(Up(), nullptr);
    // Without the panel the whole width of 400 is room for tabs; with the panel at the end it is
    // 382, that is 400 less its 18.
    EXPECT_EQ(FPages->GetTabStripRoom(), 400);
    // The panel is held by a QPointer, which only goes null once the deferred deletes have run.
    // This shows the panel is freed later, not at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(PagesUpDown, ThePanelGoesWithAStripFreedOnItsOwn)
{
    // Five tabs of 100 overflow the strip of 400, so the panel and the forward button exist.
    AddTabs(std::vector<Integer>(5, 20));
    ASSERT_TRUE(FPages->UpDownPanel());
    // Holding the forward button starts the forward repeat timer once the posted step has run.
    QTest::mousePress(Down(), Qt::LeftButton, {}, Down()->rect().center());
    RunPosted();
    ASSERT_TRUE(FPages->Timers().IsActive(PagesScrollForwardTimer));
    // The scroll panel is a child of the back panel, so freeing the back panel frees it too. The
    // control must notice, drop its pointers to the buttons and stop the repeat.
    delete FPages->TabsBackPanel();
    EXPECT_EQ(FPages->UpDownPanel(), nullptr);
    EXPECT_EQ(Down(), nullptr);
    EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollForwardTimer));
    // Under the address sanitizer any use of the freed panel fails here.
    FPages->CreateUpDownIfNeed(true);
    FPages->WMTimer(PagesScrollForwardTimer);
}

TEST_F(PagesUpDown, ThePanelStandsAtTheEndOrStartOfTheStripOnEverySide)
{
    // Top and bottom: 18 wide and as high as the strip (12), the scroll buttons side by side above the list
    // button. Left and right: as wide as the strip (21 for captions of 4) and 12 high, in thirds.
    const struct {
        // Expected rectangles for the panel, in the back panel's coordinates, and for each button,
        // in the panel's coordinates.
        TTabPosition position;
        bool right;
        QRect panel, up, down, list;
    } cases[] = {
        {pptpTop, true, {382, 0, 18, 12}, {0, 0, 9, 6}, {9, 0, 9, 6}, {0, 6, 18, 6}},
        {pptpBottom, false, {0, 0, 18, 12}, {0, 0, 9, 6}, {9, 0, 9, 6}, {0, 6, 18, 6}},
        {pptpLeft, true, {0, 188, 21, 12}, {0, 0, 7, 12}, {7, 0, 7, 12}, {14, 0, 7, 12}},
        {pptpRight, false, {0, 0, 21, 12}, {0, 0, 7, 12}, {7, 0, 7, 12}, {14, 0, 7, 12}},
    };
    for (const auto &c : cases) {
        RemoveTabs();
        FPages->SetTabPosition(c.position);
        FPages->SetUpDownRight(c.right);
        // On the left and right the tabs stack along the strip's height of 200, so twenty short
        // tabs are used to overflow it. Top and bottom use five tabs of 100.
        const bool side = c.position == pptpLeft || c.position == pptpRight;
        AddTabs(std::vector<Integer>(side ? 20 : 5, side ? 4 : 20));
        ASSERT_TRUE(FPages->UpDownPanel()) << c.position;
        // The panel lives on the back panel, beside the tabs, and not on the control itself.
        EXPECT_EQ(FPages->UpDownPanel()->parentWidget(), FPages->TabsBackPanel());
        EXPECT_EQ(FPages->UpDownPanel()->geometry(), c.panel) << c.position;
        EXPECT_EQ(Up()->geometry(), c.up) << c.position;
        EXPECT_EQ(Down()->geometry(), c.down) << c.position;
        EXPECT_EQ(List()->geometry(), c.list) << c.position;
        // The tabs start after a panel at the start of the strip.
        const QPoint first = Tab(FirstShown())->pos();
        // Measured along the strip: the first tab starts at 0 when the panel is at the end. With
        // the panel first, it starts after the panel's 12 (sides) or 18 (top and bottom).
        EXPECT_EQ(side ? first.y() : first.x(), c.right ? 0 : (side ? 12 : 18)) << c.position;
    }
}

TEST_F(PagesUpDown, TheButtonsShowWhatCanStillScroll)
{
    // Seven tabs of 100 in a room of 382: tabs 0 to 3 show, the fourth running past the room.
    AddTabs(std::vector<Integer>(7, 20));
    // Each step shifts the strip by one tab forward or back, then checks the first shown tab and
    // which scroll buttons are enabled.
    const struct {
        Integer shift;
        Integer first;
        bool backEnabled, forwardEnabled;
    } steps[] = {
        {0, 0, false, true}, {1, 1, true, true},   {1, 2, true, true},
        {1, 3, true, true},  {1, 4, true, false}, // tabs 4 to 6 end inside the room
        {1, 4, true, false}, {-1, 3, true, true},  {-1, 2, true, true},
        {-1, 1, true, true}, {-1, 0, false, true},
    };
    for (const auto &s : steps) {
        // A shift past the end is refused. From first tab 4, tabs 4 to 6 take 300 of the room of
        // 382, so the further forward shift leaves the first tab at 4.
        FPages->SetTabSizesAndCoords(s.shift);
        EXPECT_EQ(FirstShown(), s.first);
        // The two start and end checks are the opposites of the two buttons' enabled states at
        // every step.
        EXPECT_EQ(FPages->CheckFirstIsFirst(), !s.backEnabled) << s.first;
        EXPECT_EQ(FPages->CheckLastIsLast(), !s.forwardEnabled) << s.first;
        EXPECT_EQ(Up()->Enabled(), s.backEnabled) << s.first;
        EXPECT_EQ(Down()->Enabled(), s.forwardEnabled) << s.first;
        EXPECT_FALSE(Up()->isHidden());
        EXPECT_FALSE(Down()->isHidden());
        // The list button keeps the lower half of the 18 by 12 panel as long as the scroll buttons
        // show.
        EXPECT_EQ(List()->geometry(), QRect(0, 6, 18, 6));
    }
}

TEST_F(PagesUpDown, WithNothingToScrollTheListButtonFillsThePanel)
{
    // Checked for a top strip and a side strip, so both panel shapes are covered.
    for (const TTabPosition position : {pptpTop, pptpLeft}) {
        RemoveTabs();
        FPages->SetTabPosition(position);
        FPages->SetUpDownAlways(true);
        // Two tabs of four characters fit easily, so the panel is there only because it is always
        // wanted.
        AddTabs({4, 4});
        ASSERT_TRUE(FPages->UpDownPanel());
        EXPECT_FALSE(Up()->Enabled());
        EXPECT_FALSE(Down()->Enabled());
        EXPECT_TRUE(Up()->isHidden()) << position;
        EXPECT_TRUE(Down()->isHidden()) << position;
        // With both scroll buttons hidden, the list button takes the panel's whole rectangle.
        EXPECT_EQ(List()->geometry(), FPages->UpDownPanel()->rect()) << position;
    }
}

TEST_F(PagesUpDown, TheStartAndEndChecksSkipTabsThatAreNotToShow)
{
    // Each case gives the caption lengths, the tabs made not to show, where the panel stands and
    // how many forward shifts to make. It then expects the two check results.
    const struct {
        const char *what;
        std::vector<Integer> chars;
        std::vector<Integer> invisible; // TabVisible False
        bool right;
        Integer shifts;
        bool first, last;
    } cases[] = {
        {"at the start", {20, 20, 20, 20, 20}, {}, true, 0, true, false},
        {"first not to show", {20, 20, 20, 20, 20, 20}, {0}, true, 0, true, false},
        {"scrolled", {20, 20, 20, 20, 20}, {}, true, 1, false, false},
        {"at the end", {20, 20, 20, 20, 20}, {}, true, 2, false, true},
        {"last not to show", {20, 20, 20, 20, 20, 20}, {5}, true, 2, false, true},
        {"panel first, at the start", {20, 20, 20, 20, 20}, {}, false, 0, true, false},
        {"panel first, at the end", {20, 20, 20, 20, 20}, {}, false, 2, false, true},
    };
    for (const auto &c : cases) {
        RemoveTabs();
        FPages->SetUpDownRight(c.right);
        AddTabs(c.chars);
        // Tabs are hidden only after AddTabs has laid them out, so hiding them must itself change
        // the checks.
        for (Integer i : c.invisible)
            Tab(i)->SetTabVisible(false);
        // Each shift moves the strip one tab forward. After two shifts of five tabs, tabs 2 to 4
        // take 300 of the room of 382 and the end is reached.
        for (Integer i = 0; i < c.shifts; ++i)
            FPages->SetTabSizesAndCoords(1);
        // In "first not to show" the hidden tab 0 is skipped, so the strip counts as at its start.
        // In "last not to show" the hidden tab 5 is skipped, so the last tab shown counts as last.
        EXPECT_EQ(FPages->CheckFirstIsFirst(), c.first) << c.what;
        EXPECT_EQ(FPages->CheckLastIsLast(), c.last) << c.what;
    }
    // No tab at all: nothing is scrolled out.
    RemoveTabs();
    // An empty strip answers true to both checks, so neither scroll button has anything to do.
    EXPECT_TRUE(FPages->CheckFirstIsFirst());
    EXPECT_TRUE(FPages->CheckLastIsLast());
}

// With the panel at the start of the strip the tabs run from its end: a last tab that starts within the room
// after the panel must show, or the forward button would stay enabled without ever getting there.
TEST_F(PagesUpDown, APanelAtTheStartLeavesTheTabsTheWholeRoomAfterIt)
{
    // Puts the panel at the start of the strip, so the room for tabs runs from 18 to 400.
    FPages->SetUpDownRight(false);
    AddTabs({6, 15, 15, 15, 15, 13, 3}); // 30, 4 x 75, 65 and 15: 410 on a strip of 400
    // One shift forward hides tab 0's 30, leaving 380 of tabs for the room of 382.
    FPages->SetTabSizesAndCoords(1);
    EXPECT_EQ(ShownTabs(), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
    // The first tab shown starts right after the 18-pixel panel.
    EXPECT_EQ(Tab(1)->x(), 18);
    // Tab 6 starts at 18 plus 300 plus 65, that is 383, and ends at 398, inside the strip of 400.
    EXPECT_EQ(Tab(6)->x(), 383);
    EXPECT_FALSE(Down()->Enabled());
}

// One step at once, the next after 500 ms, then one every 200 ms.
TEST_F(PagesUpDown, HoldingAScrollButtonStepsAtOnceThenAfterAPauseThenFaster)
{
    // Eight tabs of 100 give room to step forward five times before the end.
    AddTabs(std::vector<Integer>(8, 20));
    QTest::mousePress(Down(), Qt::LeftButton, {}, Down()->rect().center());
    EXPECT_EQ(FirstShown(), 0) << "the press only posts the step";
    RunPosted();
    EXPECT_EQ(FirstShown(), 1);
    // The first repeat waits 500 ms; each tick after it shortens the wait to 200.
    EXPECT_EQ(FPages->Timers().Interval(PagesScrollForwardTimer), 500);
    for (const Integer first : {2, 3, 4}) {
        FPages->WMTimer(PagesScrollForwardTimer);
        EXPECT_EQ(FirstShown(), first);
        EXPECT_EQ(FPages->Timers().Interval(PagesScrollForwardTimer), 200);
    }
    // At the end the forward button is disabled and the repeat stops.
    FPages->WMTimer(PagesScrollForwardTimer);
    // From first tab 5, tabs 5 to 7 end inside the room of 382, so the strip can go no further.
    EXPECT_EQ(FirstShown(), 5);
    EXPECT_FALSE(Down()->Enabled());
    EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollForwardTimer));
    // The release comes after the repeat has already stopped at the end and must not restart it.
    QTest::mouseRelease(Down(), Qt::LeftButton, {}, Down()->rect().center());

    // Back, released in the middle: the release stops the repeat.
    QTest::mousePress(Up(), Qt::LeftButton, {}, Up()->rect().center());
    RunPosted();
    EXPECT_EQ(FirstShown(), 4);
    EXPECT_EQ(FPages->Timers().Interval(PagesScrollBackTimer), 500);
    FPages->WMTimer(PagesScrollBackTimer);
    EXPECT_EQ(FirstShown(), 3);
    EXPECT_EQ(FPages->Timers().Interval(PagesScrollBackTimer), 200);
    QTest::mouseRelease(Up(), Qt::LeftButton, {}, Up()->rect().center());
    EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollBackTimer));
}

// The press posts its step; a release that comes before the step is handled must leave exactly that one step.
TEST_F(PagesUpDown, AQuickClickStepsExactlyOnce)
{
    // Eight tabs of 100, so both a step forward from 0 and a step back from 1 are possible.
    AddTabs(std::vector<Integer>(8, 20));
    for (const bool forward : {true, false}) {
        const Integer before = FirstShown();
        // Both scroll buttons are used through their common base so the same press and release can
        // drive either.
        TZorBut *button = forward ? static_cast<TZorBut *>(Down()) : static_cast<TZorBut *>(Up());
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        // The release reaches the button before the posted step is handled. The step must still
        // happen once and must not leave a repeat timer running.
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        RunPosted();
        EXPECT_EQ(FirstShown(), before + (forward ? 1 : -1)) << forward;
        EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollBackTimer)) << forward;
        EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollForwardTimer)) << forward;
    }
}

TEST_F(PagesUpDown, AHeldScrollAndAPendingActivationLeaveEachOtherBe)
{
    AddTabs(std::vector<Integer>(8, 20));
    // Activates tab 0 so the delayed activation of tab 2 is a real change.
    FPages->SetActivePageIndex(0);
    QTest::mousePress(Down(), Qt::LeftButton, {}, Down()->rect().center());
    RunPosted();
    // Asks for tab 2 to become active after a pause; its own timer is fired at once below.
    FPages->ActiveTabAfterPause(2, 1000);
    FPages->WMTimer(PagesActivateAfterPauseTimer);
    EXPECT_EQ(FPages->ActivePageIndex(), 2);
    // The activation tick leaves the forward repeat untouched: still running at the first wait of
    // 500.
    EXPECT_EQ(FPages->Timers().Interval(PagesScrollForwardTimer), 500);
    // A back tick ends its partner, the forward repeat.
    FPages->WMTimer(PagesScrollBackTimer);
    EXPECT_FALSE(FPages->Timers().IsActive(PagesScrollForwardTimer));
    // Releasing the forward button after its repeat has been stopped by the back tick.
    QTest::mouseRelease(Down(), Qt::LeftButton, {}, Down()->rect().center());
}

TEST_F(PagesUpDown, TheHostStylesTheThreeButtonsAfterEveryPlacing)
{
    // Every styling call is recorded, with its button type and button, in the order made.
    std::vector<std::pair<TButPagesType, TZorBut *>> seen;
    FPages->OnSetPageButProps = [&](TZorPages *Sender, TButPagesType Type, TZorBut *But) {
        EXPECT_EQ(Sender, FPages);
        seen.push_back({Type, But});
    };
    // The list button is expected to take this colour, set before the panel exists.
    FPages->SetUpDownColor(0x123456);
    AddTabs(std::vector<Integer>(5, 20));
    // A layout may style the buttons more than once, so only the last three calls are compared.
    // They come in the order up, down, list.
    ASSERT_GE(seen.size(), 3u);
    const std::vector<std::pair<TButPagesType, TZorBut *>> last(seen.end() - 3, seen.end());
    EXPECT_EQ(last,
              (std::vector<std::pair<TButPagesType, TZorBut *>>{{bpUp, Up()}, {bpDown, Down()}, {bpList, List()}}));
    EXPECT_EQ(List()->Look().Color, TColor(0x123456));
    // The scroll buttons take the panel's own colour and not the colour set for the list button.
    EXPECT_EQ(Up()->Look().Color, FPages->UpDownPanel()->Color());
    EXPECT_FALSE(List()->IsDrawTriangle());
    EXPECT_TRUE(List()->IsWholeButtonTriangle()) << "a press anywhere on it opens the list";

    // A host that frees the control from the call is left alone.
    FPages->OnSetPageButProps = [this](TZorPages *, TButPagesType, TZorBut *) { delete FPages; };
    // A shifted layout places the buttons again and so calls the styling handler, which now
    // deletes the control in the middle of the layout.
    FPages->SetTabSizesAndCoords(1);
    // The control is gone from the form and the layout returned without touching it again.
    EXPECT_EQ(FForm.findChild<TZorPages *>(), nullptr);
}

// The host styles the buttons inside every layout that places them; each layout stops where it freed the control.
TEST_F(PagesUpDown, AHostThatFreesTheControlAsItStylesTheButtonsEndsTheLayoutThere)
{
    // Arms a control so that its styling handler deletes that same control; the handler holds the
    // control by reference.
    const auto freeOnStyling = [](TZorPages &p) {
        p.OnSetPageButProps = [&p](TZorPages *, TButPagesType, TZorBut *) { delete &p; };
    };
    // Each case names a layout that places the buttons and runs it on a control armed to free
    // itself there. Where the layout returns a tab, null is expected once the control is gone.
    const TFreeCase<TZorPages> cases[] = {
        {"inserting a tab", freeOnStyling, [](TZorPages *p) { EXPECT_EQ(p->InsertTabAndSheet(1, false, 9), nullptr); }},
        {"inserting the active tab", freeOnStyling,
         [](TZorPages *p) { EXPECT_EQ(p->InsertTabAndSheet(1, true, 9), nullptr); }},
        {"a new tab position", freeOnStyling, [](TZorPages *p) { p->SetTabPosition(pptpBottom); }},
        {"a new font", freeOnStyling, [](TZorPages *p) { p->SetFont(p->Font()); }},
        {"the end of loading", freeOnStyling,
         [](TZorPages *p) {
             p->BeginLoading();
             p->Loaded();
         }},
        {"a scroll step", freeOnStyling, [](TZorPages *p) { p->ScrollButtonPressed(true); }},
    };
    // The factory below overwrites FPages with each new control, so the fixture's own control is
    // kept and put back after the cases.
    TZorPages *const first = FPages;
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [this] {
            // Each case gets a control with the panel always shown and two tabs, so its buttons
            // exist to be styled.
            FPages = NewPages(QRect(0, 0, 400, 200));
            FPages->SetTabWidthStyle(twsByVal);
            FPages->SetUpDownAlways(true);
            AddTabs({20, 20});
            return FPages;
        },
        [] {});
    FPages = first;
}

TEST_F(PagesUpDown, TheButtonsPaintTheHostsSurfaceWithTheSignOnIt)
{
    // The colour the scroll arrows are drawn in.
    constexpr TColor sign = 0x1020F0;
    FPages->SetUpDownColorSign(sign);
    AddTabs(std::vector<Integer>(5, 20));
    // An enabled forward button draws its arrow in the sign colour and not engraved.
    ASSERT_TRUE(Down() && Down()->Enabled());
    for (TZorBut *but : {static_cast<TZorBut *>(Down()), static_cast<TZorBut *>(List())}) {
        QImage image(but->size(), QImage::Format_ARGB32);
        // Magenta marks pixels the button leaves unpainted, so a button that paints no surface of
        // its own would be found out.
        image.fill(Qt::magenta);
        TCanvas canvas(&image);
        but->DrawButtonTo(canvas);
        // Counts every colour in the button's image to find the one covering most of it.
        std::map<TColor, Integer> counts;
        for (Integer y = 0; y < image.height(); ++y)
            for (Integer x = 0; x < image.width(); ++x)
                ++counts[canvas.Pixels(x, y)];
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto &a, const auto &b) { return a.second < b.second; });
        // The most common colour must be the host's rest surface.
        EXPECT_EQ(most->first, THostButtonPresets::Rest) << "the host's surface, never the zeroed black";
        // No black pixel at all, so no part of the surface stays zeroed.
        EXPECT_EQ(counts.count(clBlack), 0u);
        if (but == Down()) {
            EXPECT_GT(counts[sign], 0) << "the arrow shows";
        }
    }
}

TEST_F(PagesUpDown, AnIconSetForTheListButtonReplacesItsGlyph)
{
    // An 8 by 6 icon of one solid colour, so any pixel it covers has that colour.
    const HICON icon = SolidIcon(8, 6, 0x0000FF);
    // The options are set before AddTabs, so the list button created by that layout picks them up.
    PagesOptions().TabListButtonIcon = icon;
    PagesOptions().TabListButtonIconWidth = 8;
    PagesOptions().TabListButtonIconHeight = 6;
    AddTabs(std::vector<Integer>(5, 20));
    ASSERT_TRUE(List());
    EXPECT_EQ(List()->IconHandle(), icon);
    // With an icon in place the button gets no drawing handler of its own.
    EXPECT_FALSE(List()->OnDraw) << "no glyph, and no corner while corners are off";
    QImage image(List()->size(), QImage::Format_ARGB32);
    TCanvas canvas(&image);
    List()->DrawButtonTo(canvas);
    // The centre of the button's image is covered by the icon and must show its colour, red.
    EXPECT_TRUE(image.pixelColor(image.rect().center()) == QColor(Qt::red));
    // The test owns the icon and frees it once the button no longer needs to draw it.
    DestroyIcon(icon);
}

// ---- The tab list ----

class PagesTabList : public PagesUpDown {
protected:
    // Six tabs of four characters with the panel always on; tabs 1 and 3 are hidden and tab 4 has
    // a caption of two lines. So the list holds tabs 0, 2, 4 and 5.
    void SetUp() override
    {
        PagesUpDown::SetUp();
        FPages->SetUpDownAlways(true);
        AddTabs({4, 4, 4, 4, 4, 4});
        for (Integer i = 0; i < FPages->TabCount(); ++i)
            Tab(i)->SetCaption(QStringLiteral("Tab %1").arg(i));
        Tab(1)->SetTabVisible(false);
        Tab(3)->SetTabVisible(false);
        Tab(4)->SetCaption(QStringLiteral("Two\rlines"));
        FPages->SetActivePageIndex(0);
    }
    // The tab list button's first list, which holds an item for each tab listed and any items the
    // host adds.
    TListDescription &Items() const { return List()->Lister.Lists.front(); }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const TItemDescription &item : Items().ItemDescs)
            texts.push_back(item.LeftT);
        return texts;
    }
    // Drops the list down and makes sure both the popup and its list box exist, so Choose can use
    // them.
    void Open()
    {
        List()->DropList(true);
        ASSERT_TRUE(List()->DownListExist());
        ASSERT_TRUE(List()->GetMainListBox());
    }
    // Selects an item by index and confirms it with Return. It then waits up to five seconds for
    // the list to close or the button to vanish, since the layout after a choice may remove the
    // panel. Finally it runs the work posted by the choice.
    void Choose(Integer Item)
    {
        List()->GetMainListBox()->SetItemIndex(Item);
        QTest::keyClick(List()->GetMainListBox(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !List() || !List()->DownListExist(); }, 5000));
        RunPosted();
    }
};

TEST_F(PagesTabList, TheListHoldsTheTabsToShowWithTheirLines)
{
    Open();
    // Hidden tabs 1 and 3 are left out, and the lone carriage return of tab 4 becomes a carriage
    // return and line feed in the item.
    EXPECT_EQ(Texts(), (std::vector<QString>{"Tab 0", "Tab 2", "Two\r\nlines", "Tab 5"}));
    const TListDescription &list = Items();
    EXPECT_TRUE(list.IsVariableHeight);
    const TGlassRec navy{0x800000, 0x800000, 0x800000, 0x800000};
    EXPECT_EQ(list.FocusedBackColors, navy);
    EXPECT_EQ(list.FocusedMargColors, navy);
    EXPECT_EQ(list.FocusedFrameColor, TColor(0x800000));
    EXPECT_EQ(list.FocusedMargSepColor, TColor(0x800000));
    TCanvas &canvas = List()->GetMainListBox()->Canvas();
    const Integer line = CalcTextRectHeight(canvas, QStringLiteral("Tab 0"));
    // Each item is its text's height plus 4: one line for "Tab 0" and two lines for tab 4, the
    // third item.
    EXPECT_EQ(list.ItemDescs[0].ListItemHeight, line + 4);
    EXPECT_EQ(list.ItemDescs[2].ListItemHeight, 2 * line + 4);
    // With no host items the tabs start at item 0.
    EXPECT_EQ(FPages->State().TabsInListStartInd, 0);
}

TEST_F(PagesTabList, ChoosingAnItemActivatesItsTabAndHostItemsNameNone)
{
    // Each case gives how many items the host adds before and after the tabs, the item chosen and
    // the tab expected to be active afterwards.
    const struct {
        const char *what;
        Integer hostFirst, hostAfter; // items the host adds before and after the tabs
        Integer item;
        Integer active;
    } cases[] = {
        {"the third", 0, 0, 2, 4}, // tabs 1 and 3 are not in the list
        {"after host items", 2, 0, 3, 2},
        {"a host item", 2, 0, 1, 0},
        {"past the tabs", 0, 1, 4, 0},
    };
    for (const auto &c : cases) {
        FPages->SetActivePageIndex(0);
        // Runs as the list opens, before it shows. It takes the case by value and adds the host's
        // items around the tabs.
        FPages->OnShowTabList = [this, c](QObject *Sender) {
            EXPECT_EQ(Sender, FPages);
            TItemDescriptions &items = Items().ItemDescs;
            for (Integer i = 0; i < c.hostFirst; ++i)
                items.insert(items.begin(), DefItemDescription);
            for (Integer i = 0; i < c.hostAfter; ++i)
                items.push_back(DefItemDescription);
            // Tells the control where the tab items start, so choosing item 3 after two host items
            // maps to tab item 1.
            FPages->SetTabsInListStartInd(c.hostFirst);
        };
        Open();
        Choose(c.item);
        EXPECT_EQ(FPages->ActivePageIndex(), c.active) << c.what;
    }
}

// The choice comes from the list button's popup; the layout that follows may remove the panel with that
// button and popup, which must outlive the handler.
// The host may free the control from the list's question and from the tab change a choice makes.
TEST_F(PagesTabList, AHandlerOfTheListMayFreeTheControl)
{
    // Arms a control to free itself from the handler called before the tab changes.
    const auto freeOnChange = [](TZorPages &p) { p.BeforeChangeTab = [&p](QObject *, Integer, bool &) { delete &p; }; };
    // Drops the list and picks item 2 by Return. The button is watched with a QPointer because any
    // step may free the control and with it the panel.
    const auto choose = [this](TZorPages *p) {
        const QPointer<TListAllButton> button = p->TabListButton();
        button->DropList(true);
        // The list's question may already have freed the control while the list was dropping, so
        // nothing is left to choose from.
        if (!button || !button->GetMainListBox())
            return;
        button->GetMainListBox()->SetItemIndex(2);
        QTest::keyClick(button->GetMainListBox(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !button || !button->DownListExist(); }, 5000));
        RunPosted();
    };
    const TFreeCase<TZorPages> cases[] = {
        {"the list's question", [](TZorPages &p) { p.OnShowTabList = FreeSender; }, choose},
        {"before the chosen tab's change", freeOnChange, choose},
        {"after the chosen tab's change", [](TZorPages &p) { p.AfterChangeTab = FreeSender; }, choose},
    };
    TZorPages *const first = FPages;
    ExpectEachHandlerMayFree<TZorPages>(
        cases,
        [this] {
            // A fresh control per case, shown, with four tabs listed and tab 0 active. Item 2
            // means a real change to tab 2.
            FPages = NewPages(QRect(0, 0, 400, 200));
            FPages->SetUpDownAlways(true);
            AddTabs({4, 4, 4, 4});
            FPages->SetActivePageIndex(0);
            FPages->show();
            return FPages;
        },
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
    FPages = first;
}

TEST_F(PagesTabList, AChoiceWhoseLayoutRemovesThePanelIsSafe)
{
    // With every tab shown, item 3 in the list is tab 3.
    for (Integer i = 0; i < FPages->TabCount(); ++i)
        Tab(i)->SetTabVisible(true);
    // After the change the panel is no longer wanted. Six tabs of 20 fit the strip, so the layout
    // removes the panel, the list button and its popup while the choice is still being handled.
    FPages->AfterChangeTab = [this](QObject *) { FPages->SetUpDownAlways(false); };
    Open();
    QPointer<TListAllButton> button = List();
    Choose(3);
    EXPECT_EQ(FPages->ActivePageIndex(), 3);
    EXPECT_EQ(FPages->UpDownPanel(), nullptr);
    EXPECT_EQ(List(), nullptr);
    // The button is freed only later, with the deferred deletes and the events after them, not
    // inside its own handler.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button.isNull());
}

// ---- Renaming ----

class PagesRename : public PagesUpDown {
protected:
    void SetUp() override
    {
        PagesUpDown::SetUp();
        // Three tabs of four characters. Tab 1 becomes "Old", and a layout with no shift makes it
        // 15 wide, so tab 2 starts at 35.
        AddTabs({4, 4, 4});
        Tab(1)->SetCaption(QStringLiteral("Old"));
        FPages->SetTabSizesAndCoords(0);
        // Every end of a rename is recorded, so each case can check that exactly one end was
        // reported and with what flags.
        FPages->OnAfterUserRenameTab = [this](TTab *Tab, bool Done, bool ByOtherForm) {
            Ends.push_back({Tab, Done, ByOtherForm});
        };
    }
    // The editor of the running rename, or null when no rename runs.
    TZorMemo *Memo() const { return FPages->State().FRenamingMemo; }
    void Start()
    {
        FPages->StartRenameTab(Tab(1));
        ASSERT_TRUE(Memo());
        QCoreApplication::processEvents(); // the selection of the whole text
    }
    // Types the text into the editor, then presses the key that ends the edit.
    void Type(const QString &Text, Qt::Key End)
    {
        QTest::keyClicks(Memo()->EditWidget(), Text);
        QTest::keyClick(Memo()->EditWidget(), End);
    }
    // One reported end: the tab, whether the new text was taken, and whether the end came from
    // another form.
    struct End {
        TTab *tab;
        bool done, byOtherForm;
        friend bool operator==(const End &, const End &) = default;
    };
    std::vector<End> Ends;
};

TEST_F(PagesRename, TheEditorOpensOverTheTabWithItsCaptionOrWhereTheHostSays)
{
    Tab(0)->SetTabVisible(false);
    // A hidden tab gets no editor.
    FPages->StartRenameTab(Tab(0));
    EXPECT_EQ(Memo(), nullptr) << "a tab off the strip";
    Tab(0)->SetTabVisible(true);
    Start();
    // The editor covers the tab exactly and sits on the back panel beside the tabs.
    EXPECT_EQ(Memo()->geometry(), Tab(1)->geometry());
    EXPECT_EQ(Memo()->parentWidget(), FPages->TabsBackPanel());
    EXPECT_EQ(Memo()->Text(), "Old");
    EXPECT_FALSE(Memo()->isHidden());
    EXPECT_EQ(FPages->RenamingTab(), Tab(1));

    // The host sees tab 2's caption and its bounds of 20 wide at 35. It can replace both the
    // starting text and the editor's rectangle.
    FPages->OnBeforeRenameTab = [this](TTab *Tab, QString &Text, TRect &R) {
        EXPECT_EQ(Tab, this->Tab(2));
        EXPECT_EQ(Text, "xxxx");
        EXPECT_EQ(R, Bounds(35, 0, 20, TabH));
        Text = "Given";
        R = Bounds(30, 0, 60, TabH);
    };
    QPointer<TZorMemo> first = Memo();
    FPages->StartRenameTab(Tab(2));
    // The running rename ended first, not taken.
    EXPECT_EQ(Ends, (std::vector<End>{{Tab(1), false, false}}));
    EXPECT_EQ(Memo()->Text(), "Given");
    EXPECT_EQ(Memo()->geometry(), QRect(30, 0, 60, TabH));
    // Starting a second rename makes a new editor rather than reusing the first.
    EXPECT_NE(Memo(), first.data());
}

TEST_F(PagesRename, EnterTakesTheTextAndEveryOtherEndKeepsTheCaption)
{
    // Each case ends the rename in its own way and gives the caption expected and the end expected
    // to be reported.
    const struct {
        const char *what;
        std::function<void()> end;
        QString caption;
        bool done, byOtherForm;
    } cases[] = {
        {"Enter", [this] { Type("New", Qt::Key_Return); }, "New", true, false},
        {"Escape", [this] { Type("New", Qt::Key_Escape); }, "Old", false, false},
        {"host says no",
         [this] {
             FPages->OnUserEnterNewTabName = [](TTab *, QString &, bool &Change) { Change = false; };
             Type("New", Qt::Key_Return);
         },
         "Old", false, false},
        {"host changes the name",
         [this] {
             FPages->OnUserEnterNewTabName = [](TTab *, QString &Name, bool &) { Name += "!"; };
             Type("New", Qt::Key_Return);
         },
         "New!", true, false},
        {"another form", [this] { SendMessage(Tab(1), TabMsg_RenameFocusLost); }, "Old", false, true},
        {"page change", [this] { FPages->SetActivePageIndex(2); }, "Old", false, false},
        {"host cancels", [this] { EXPECT_TRUE(FPages->CancelRenameSomeTab()); }, "Old", false, false},
    };
    // Each case starts from the caption "Old", with no name check and tab 0 active. That way the
    // page change to tab 2 is a real change and only this case's end is recorded.
    for (const auto &c : cases) {
        Tab(1)->SetCaption("Old");
        FPages->OnUserEnterNewTabName = nullptr;
        FPages->SetActivePageIndex(0);
        Ends.clear();
        Start();
        QPointer<TZorMemo> memo = Memo();
        c.end();
        // Some ends are reported only after posted work runs, so the case waits up to five seconds
        // for the first end.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Ends.empty(); }, 5000)) << c.what;
        EXPECT_EQ(Tab(1)->Caption(), c.caption) << c.what;
        EXPECT_EQ(Ends, (std::vector<End>{{Tab(1), c.done, c.byOtherForm}})) << c.what;
        EXPECT_EQ(Memo(), nullptr) << c.what;
        // With no rename running, cancelling has nothing to end and says so.
        EXPECT_FALSE(FPages->CancelRenameSomeTab());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(memo.isNull()) << c.what;
        // A late end message of the finished rename does nothing.
        SendMessage(Tab(1), TabMsg_RenameEnd, 1, 0);
        EXPECT_EQ(Ends.size(), 1u) << c.what;
    }
}

// A layout frees the editor; when it runs from the editor's own handler the editor must outlive that handler.
TEST_F(PagesRename, ALayoutFromTheEditorsOwnHandlerLeavesItUntilLater)
{
    // The editor's change handler runs a layout, which frees the editor while that handler is
    // still running.
    Start();
    QPointer<TZorMemo> memo = Memo();
    memo->OnChange = [this](QObject *) { FPages->SetTabSizesAndCoords(0); };
    QTest::keyClicks(memo->EditWidget(), "N");
    // The rename is over at once, yet the editor stays alive and hidden until the deferred deletes
    // run.
    EXPECT_EQ(Memo(), nullptr);
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(memo.isNull());
    // The typed letter is never taken, since the rename ended without Enter.
    EXPECT_EQ(Tab(1)->Caption(), "Old");
}

TEST_F(PagesRename, APastedNameIsCutToTheLongestCaption)
{
    Start();
    // Three times the longest caption, so the cut is plain to see.
    QApplication::clipboard()->setText(QString(3 * MaxTabCaptionLength, u'n'));
    QTest::keyClick(Memo()->EditWidget(), Qt::Key_V, Qt::ControlModifier); // over the whole old name
    // The editor holds no more than the longest caption right after the paste.
    EXPECT_EQ(Memo()->Text().size(), MaxTabCaptionLength);
    QTest::keyClick(Memo()->EditWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Ends.empty(); }, 5000));
    EXPECT_EQ(Tab(1)->Caption(), QString(MaxTabCaptionLength, u'n'));
}

TEST_F(PagesRename, WithoutTheHostsEndTheTabsAreLaidOutForTheNewCaption)
{
    // With no host handler at the end, the control lays the tabs out again for the new caption
    // itself.
    FPages->OnAfterUserRenameTab = nullptr;
    Start();
    Type("A much longer name", Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Memo(); }, 5000));
    // "A much longer name" has 18 characters. Tab 2 then starts after tab 0's 20 and tab 1's new
    // width.
    EXPECT_EQ(Tab(1)->width(), 18 * CharW);
    EXPECT_EQ(Tab(2)->x(), 20 + 18 * CharW);
}

TEST_F(PagesRename, AHostMayFreeTheControlWhenTheRenameStartsOrEnds)
{
    // The three points where the host frees the control: before the editor opens, in the check of
    // the new name, and after the rename ends.
    enum { BeforeTheEditor, InTheNameCheck, AfterTheRename };
    for (const int where : {BeforeTheEditor, InTheNameCheck, AfterTheRename}) {
        // The round before freed the control and nulled FPages, so a fresh control is built with
        // its text device, back panels and three tabs.
        if (!FPages) {
            FPages = new TZorPages(&FForm, false);
            FPages->TextDevice = &FDevice;
            FPages->CreateBackPanels();
            AddTabs({4, 4, 4});
        }
        // Watches the control so the wait below can see it go.
        QPointer<TZorPages> pages = FPages;
        // Nulls FPages before the delete, so nothing after the free reaches the freed control
        // through the fixture.
        const auto free = [this] {
            TZorPages *pages = FPages;
            FPages = nullptr;
            delete pages;
        };
        // Only the handler for this round's point frees the control; the other two are cleared.
        FPages->OnBeforeRenameTab =
            where == BeforeTheEditor ? TOnBeforeRenameTab([free](TTab *, QString &, TRect &) { free(); }) : nullptr;
        FPages->OnUserEnterNewTabName =
            where == InTheNameCheck ? TOnUserEnterNewTabName([free](TTab *, QString &, bool &) { free(); }) : nullptr;
        FPages->OnAfterUserRenameTab =
            where == AfterTheRename ? TOnAfterUserRenameTab([free](TTab *, bool, bool) { free(); }) : nullptr;
        if (where == BeforeTheEditor) {
            FPages->StartRenameTab(Tab(1));
        } else {
            Start();
            Type("New", Qt::Key_Return);
        }
        // The control may be freed from posted work, so the round waits up to five seconds until
        // it is gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pages; }, 5000)) << where;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- Painters ----

TEST(PagesUpDownPaint, ChevronsStrokeInTheSignColourOrEngravedWhenDisabled)
{
    constexpr TColor sign = 0x112233, but = 0x808080;
    // A disabled chevron is engraved with a light line and a dark line, 40 above and 40 below the
    // button's colour.
    const TColor light = OffsetColor(but, 40), dark = OffsetColor(but, -40);
    // At 12 x 12 the centre is (6, 6); the first point of each chevron and the point where the pen changes.
    const struct {
        bool forward, side;
        // Whether the arrow points forward, whether it is drawn for a side strip, and the two
        // pixels checked on it.
        TPoint start, change;
    } arrows[] = {
        {false, true, {3, 7}, {9, 7}},
        {false, false, {7, 9}, {7, 3}},
        {true, true, {9, 5}, {4, 5}},
        {true, false, {5, 3}, {5, 8}},
    };
    for (const auto &a : arrows)
        for (const bool enabled : {true, false}) {
            QImage image(12, 12, QImage::Format_ARGB32);
            image.fill(Qt::white);
            TCanvas canvas(&image);
            DrawScrollArrow(canvas, 12, 12, a.forward, a.side, enabled, sign, but);
            // Enabled, both pixels take the sign colour. Disabled, a forward chevron starts light
            // and turns dark where the pen changes, and a back chevron the other way round.
            const TColor first = enabled ? sign : a.forward ? light : dark;
            const TColor second = enabled ? sign : a.forward ? dark : light;
            EXPECT_EQ(canvas.Pixels(a.start.X, a.start.Y), first) << a.forward << a.side << enabled;
            EXPECT_EQ(canvas.Pixels(a.change.X, a.change.Y), second) << a.forward << a.side << enabled;
        }
}

TEST(PagesUpDownPaint, TheListGlyphIsADiamondWithGreenTrianglesAndAShadowUnlessPressed)
{
    // A background colour that is neither white nor any of the glyph's colours, so each checked
    // pixel is plainly the glyph's.
    constexpr TColor back = 0x40A0C0;
    for (const bool pressed : {false, true}) {
        QImage image(18, 12, QImage::Format_ARGB32);
        TCanvas canvas(&image);
        canvas.Brush.Color = back;
        canvas.FillRect(Rect(0, 0, 18, 12));
        DrawListGlyph(canvas, 18, 12, pressed);
        // Pressing moves the whole glyph one pixel right and down. The diamond's centre is (9, 6)
        // in the 18 by 12 image, or (10, 7) when pressed.
        const Integer p = pressed ? 1 : 0, cx = 9 + p, d = 6 + p;
        // The diamond's bottom and left points are outlined in white.
        EXPECT_EQ(canvas.Pixels(cx, d + 4), clWhite) << pressed;
        EXPECT_EQ(canvas.Pixels(cx - 4, d), clWhite) << pressed;
        EXPECT_EQ(canvas.Pixels(cx - 1, d - 1), TColor(0x09FF09)) << pressed;
        EXPECT_EQ(canvas.Pixels(cx, d - 2), TColor(0x00C100)) << pressed;
        EXPECT_EQ(canvas.Pixels(cx - 1, d + 1), TColor(0x00C100)) << pressed;
        EXPECT_EQ(canvas.Pixels(cx + 1, d + 1), TColor(0x007100)) << pressed;
        // The shadow's outer line turns at (cx + 1, d + 8) and goes back up at (cx + 6, d + 3).
        const TColor shade = pressed ? back : ChangeColorLumSat(back, -1.5f, 1.1f);
        EXPECT_EQ(canvas.Pixels(cx + 6, d + 3), shade) << pressed;
        EXPECT_EQ(canvas.Pixels(cx - 4, d + 3), shade) << pressed;
    }
}

} // namespace
