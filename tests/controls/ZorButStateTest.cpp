// The two-part button's states, hot blending, mouse-leave watch, mouse and keyboard input. Timers are
// delivered by the test itself, so nothing waits.
#include "FreedByHandler.h"
#include "ZorButTestSupport.h"

#include "WinKeys.h"
#include "WinTime.h"

#include "zorHintApp.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The margins (1, 2, 3, 4) leave the area from (1, 2) to (57, 26) on the 60 x 30 button. The drop
// part takes 13 of its width or 10 of its height. The hit test works on the whole button: the
// right zone starts at 60 - 13 = 47, so 47 is in it and 46 is not. The bottom zone starts at 30 -
// 10 = 20, so 20 is in it and 19 is not.
TEST(ButParts, RectanglesAndHitTestFollowTheZone)
{
    const struct {
        const char *name;
        TTriangleZone zone;
        TRect main, tri; // with margins (1, 2, 3, 4) on a 60 x 30 button
        TPoint inTri, inMain;
        bool mainExists, triExists;
    } cases[] = {
        {"no zone", ZoneNone, {1, 2, 57, 26}, {}, {-1, -1}, {58, 28}, true, false},
        {"zone at the right", ZoneRight, {1, 2, 44, 26}, {44, 2, 57, 26}, {47, 0}, {46, 0}, true, true},
        {"zone at the bottom", ZoneBottom, {1, 2, 57, 16}, {1, 16, 57, 26}, {0, 20}, {0, 19}, true, true},
        {"whole button", ZoneWhole, {0, 0, 0, 0}, {1, 2, 57, 26}, {0, 0}, {-1, -1}, false, true},
    };
    TButLooks looks;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorButLook look = looks.Look(c.zone);
        look.Margs = Rect(1, 2, 3, 4);
        TRect main, tri;
        ZorButPartRects(look, 60, 30, main, tri, true);
        EXPECT_EQ(main, c.main);
        // Only zones that have a drop part compare its rectangle.
        if (c.triExists) {
            EXPECT_EQ(tri, c.tri);
        }
        EXPECT_EQ(ZorButPartExists(look, true), c.mainExists);
        EXPECT_EQ(ZorButPartExists(look, false), c.triExists);
        // The hit test ignores the margins.
        if (c.triExists) {
            EXPECT_TRUE(ZorButOverTrianglePart(look, 60, 30, c.inTri));
        }
        // In each zone, the inMain point must not count as over the drop part.
        EXPECT_FALSE(ZorButOverTrianglePart(look, 60, 30, c.inMain));
    }
}

TEST(ButParts, MainPartNeedsItsLookAndIsNotAWholeDropPart)
{
    // A button given no looks has no main part.
    TTestBut but;
    EXPECT_FALSE(but.PartExists(true)) << "no colours, no forms";
    TButLooks looks;
    looks.ApplyTo(but, ZoneNone);
    EXPECT_TRUE(but.PartExists(true));
}

// Each row sets the flags and gives the surface of the main part and of the drop part. An open
// list or being lit directly shows the passive hot look on both parts without the mouse. A latched
// button shows its down looks. A disabled button shows only the disabled looks, even when down.
TEST(ButStates, SurfaceStatePerPart)
{
    enum {
        Mouse = 1,
        OnMain = 2,
        Pressed = 4,
        PressOnMain = 8,
        Down = 16,
        List = 32,
        Directly = 64,
        MainOff = 128,
        TriOff = 256,
        ButOff = 512
    };
    const struct {
        int flags;
        TDrawSurfaceState main, tri;
    } cases[] = {
        {0, dssSimple, dssSimple},
        {Mouse | OnMain, dssHot, dssHotPas},
        {Mouse, dssHotPas, dssHot},
        {List, dssHotPas, dssHotPas},
        {Directly | OnMain, dssHotPas, dssHotPas},
        {Mouse | OnMain | Pressed | PressOnMain, dssUnderClick, dssHotPas},
        {Mouse | Pressed, dssHotPas, dssUnderClick},
        // Pressed on one part, now over the other: neither shows the press.
        {Mouse | OnMain | Pressed, dssHotPas, dssHotPas},
        // A press without the hot look shows nothing.
        {Pressed | PressOnMain | OnMain, dssSimple, dssSimple},
        {Down, dssDown, dssSimple},
        {Down | Mouse | OnMain, dssHotDown, dssHotPas},
        {Down | Mouse, dssHotDownPas, dssHot},
        {Down | List, dssHotDownPas, dssHotPas},
        {Down | List | OnMain, dssHotDown, dssHotPas},
        {MainOff | Mouse | OnMain, dssDisabledHot, dssHotPas},
        {TriOff, dssSimple, dssDisabled},
        {ButOff | Mouse, dssDisabledHot, dssDisabledHot},
        {ButOff | Down, dssDisabled, dssDisabled},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        TZorButState st;
        st.FMouseInControl = c.flags & Mouse;
        st.FIsMouseOnMainPart = c.flags & OnMain;
        st.FIsMouseDown = c.flags & Pressed;
        st.FIsMouseDownOnMainPart = c.flags & PressOnMain;
        st.FDown = c.flags & Down;
        st.FDownListExist = c.flags & List;
        st.FMouseInControl_Directly = c.flags & Directly;
        st.FEnabledPartMain = !(c.flags & MainOff);
        st.FEnabledPartTriangle = !(c.flags & TriOff);
        st.FMyEnabled = !(c.flags & ButOff);
        EXPECT_EQ(ZorButSurfaceState(st, true), c.main);
        EXPECT_EQ(ZorButSurfaceState(st, false), c.tri);
        // The pressed look is exactly the three down looks and dssUnderClick.
        const auto down = [](TDrawSurfaceState s) {
            return s == dssDown || s == dssHotDown || s == dssHotDownPas || s == dssUnderClick;
        };
        EXPECT_EQ(IsPressedLook(c.main), down(c.main));
        EXPECT_EQ(IsPressedLook(c.tri), down(c.tri));
    }
}

// Going up, a tick adds the step and stops at 100. Going down, the first tick snaps onto the
// multiple of the step below, so 37 becomes 30 and not 22, and then moves by whole steps to 0. A
// tick reports arrival when it reaches the end, and a zero step arrives at once.
TEST(ButStates, BlendTicksMoveByTheStepAndAFadeOutSnapsOntoItsGrid)
{
    const struct {
        const char *name;
        Integer from, step;
        std::vector<Integer> percents; // after each tick; the last one arrives
    } cases[] = {
        {"fading in", 0, 15, {15, 30, 45, 60, 75, 90, 100}},
        {"fading out from between steps", 37, -15, {30, 15, 0}},
        {"fading out on the grid", 45, -15, {30, 15, 0}},
        {"a zero step cannot move", 60, 0, {60}},
        {"a whole step at once", 0, 100, {100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TZorButState st;
        // The direction of the fade follows the sign of the step.
        st.FDrawState = c.step > 0 ? TZorButState::dsMouseEnter : TZorButState::dsMouseLeave;
        st.FTimerBlendPercent = c.from;
        st.FTimerBlendStep = c.step;
        for (size_t i = 0; i < c.percents.size(); ++i) {
            const bool arrived = ZorButBlendTick(st);
            ASSERT_EQ(st.FTimerBlendPercent, c.percents[i]) << i;
            EXPECT_EQ(arrived, i + 1 == c.percents.size()) << i;
            // The fade-out starts where the fade-in came.
            EXPECT_EQ(st.FSaveTimerBlendPercent_ForEnterLeave, c.step > 0 ? c.percents[i] : 0);
        }
    }
}

// A shown form with the button at (10, 10), 60 x 24, its drop part the 13 pixels at the right.
class ButInput : public ::testing::Test {
protected:
    // The cursor is moved away at the start, so no test begins with the button hot.
    void SetUp() override
    {
        form.setGeometry(300, 200, 200, 100);
        but->setGeometry(10, 10, 60, 24);
        looks.ApplyTo(*but, ZoneRight);
        but->OnClick = [this](QObject *sender) {
            EXPECT_EQ(sender, but);
            ++clicks;
        };
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        FarAway();
    }
    void TearDown() override { QCursor::setPos(0, 0); }

    // Move places the real cursor as well as sending the move event, so the cursor position the
    // button may read agrees with the events.
    void CursorAt(QPoint p) { QCursor::setPos(but->mapToGlobal(p)); }
    void FarAway() { QCursor::setPos(form.mapToGlobal(QPoint(150, 80))); }
    void Move(QPoint p)
    {
        CursorAt(p);
        QTest::mouseMove(but, p);
    }
    void Press(QPoint p) { QTest::mousePress(but, Qt::LeftButton, Qt::NoModifier, p); }
    void Release(QPoint p) { QTest::mouseRelease(but, Qt::LeftButton, Qt::NoModifier, p); }
    // Whether the button has the timer with this id running.
    bool Timer(int id) const { return but->Timers().IsActive(id); }

    const QPoint Main{5, 5};
    // Column 52 is inside the drop part, which starts at 60 - 13 = 47.
    const QPoint Tri{52, 5};
    const QPoint Outside{100, 50};
    QWidget form;
    TButLooks looks;
    // Owned by the form, which deletes it.
    TTestBut *but = new TTestBut(&form);
    int clicks = 0;
};

// Entering starts at 0 with the fade timer running, and each tick, delivered by hand, adds 15. The
// leave, also called by hand after the cursor has gone, fades down from the 45 reached. Both
// timers stop once it comes back to 0.
TEST_F(ButInput, FadesInByTimerTicksAndOutFromWhereTheFadeInCame)
{
    Move(Main);
    ASSERT_TRUE(but->State().FMouseInControl);
    EXPECT_TRUE(but->State().FIsMouseOnMainPart);
    EXPECT_EQ(but->State().FDrawState, TZorBut::dsMouseEnter);
    EXPECT_EQ(but->State().FTimerBlendPercent, 0);
    EXPECT_TRUE(Timer(ButBlendTimer));
    for (int expected : {15, 30, 45}) {
        but->WMTimer(ButBlendTimer);
        ASSERT_EQ(but->State().FTimerBlendPercent, expected);
    }
    EXPECT_TRUE(Timer(ButBlendTimer));
    EXPECT_TRUE(Timer(ButLeaveWatchTimer)) << "the mouse is still over the button";

    FarAway();
    but->CMMouseLeave();
    EXPECT_EQ(but->State().FDrawState, TZorBut::dsMouseLeave);
    EXPECT_EQ(but->State().FTimerBlendPercent, 45);
    EXPECT_EQ(but->State().FTimerBlendStep, -ButDefaultBlendStep);
    for (int expected : {30, 15, 0}) {
        but->WMTimer(ButBlendTimer);
        ASSERT_EQ(but->State().FTimerBlendPercent, expected);
    }
    EXPECT_FALSE(Timer(ButBlendTimer));
    EXPECT_FALSE(Timer(ButLeaveWatchTimer));
}

// On entering, the step is 40, the record's second value, and the third tick stops at 100. The
// record is set to zero before the leave, and the leave reads it then, so its step is 0. One tick
// then leaves the percent at 100 and stops the timer.
TEST_F(ButInput, BlendSpeedComesFromTheRecordAndAZeroStepStopsAtOnce)
{
    TBlendSpeed speed{30, 40};
    TZorButLook look = but->Look();
    look.PBlendSpeed = &speed;
    but->SetLook(look);
    Move(Main);
    EXPECT_EQ(but->State().FTimerBlendStep, 40);
    for (int expected : {40, 80, 100}) {
        but->WMTimer(ButBlendTimer);
        EXPECT_EQ(but->State().FTimerBlendPercent, expected);
    }

    speed = TBlendSpeed{0, 0};
    FarAway();
    but->CMMouseLeave();
    EXPECT_EQ(but->State().FTimerBlendStep, 0);
    but->WMTimer(ButBlendTimer);
    EXPECT_EQ(but->State().FTimerBlendPercent, 100) << "a zero step does not move";
    EXPECT_FALSE(Timer(ButBlendTimer));
}

// An immediate hot look jumps straight to 100 on entering, with no timer, and straight back to 0
// on leaving.
TEST_F(ButInput, ImmediateHotLookNeedsNoTimerTick)
{
    TZorButLook look = but->Look();
    look.IsImmediatelyShowHot = true;
    but->SetLook(look);
    Move(Main);
    EXPECT_EQ(but->State().FTimerBlendPercent, 100);
    EXPECT_FALSE(Timer(ButBlendTimer));
    FarAway();
    but->CMMouseLeave();
    EXPECT_EQ(but->State().FTimerBlendPercent, 0);
}

// No leave event is sent. A watch tick finds the cursor gone, or the mouse grabbed by another
// widget, ends the hot look, fires OnMouseLeave once and stops the watch.
TEST_F(ButInput, TheWatchEndsAHotLookWhoseLeaveNeverCame)
{
    const struct {
        const char *name;
        bool captureElsewhere;
    } cases[] = {{"the mouse moved away", false}, {"another window took the capture", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int leaves = 0;
        but->OnMouseLeave = [&](QObject *) { ++leaves; };
        Move(Main);
        but->WMTimer(ButBlendTimer);
        ASSERT_TRUE(Timer(ButLeaveWatchTimer));
        // While the cursor is still over the button, a watch tick keeps it hot and keeps watching.
        but->WMTimer(ButLeaveWatchTimer);
        EXPECT_TRUE(but->State().FMouseInControl);
        EXPECT_TRUE(Timer(ButLeaveWatchTimer));
        QWidget other(&form);
        other.setGeometry(100, 50, 20, 20);
        other.show();
        if (c.captureElsewhere)
            other.grabMouse();
        else
            FarAway();
        but->WMTimer(ButLeaveWatchTimer);
        if (c.captureElsewhere)
            other.releaseMouse();
        EXPECT_FALSE(but->State().FMouseInControl);
        EXPECT_EQ(leaves, 1);
        EXPECT_FALSE(Timer(ButLeaveWatchTimer));
        // Brings the button back to cold before the next case, and the widget created for this
        // case is destroyed at the end of the pass.
        but->CMMouseLeave();
        FarAway();
        but->WMTimer(ButBlendTimer);
    }
}

// With AllowDown set, a click latches the button down and the next click releases it. Both clicks
// come on release, and the main part never opens the list.
TEST_F(ButInput, ClickOnTheMainPartAndLatchingDown)
{
    but->SetAllowDown(true);
    Move(Main);
    Press(Main);
    EXPECT_TRUE(but->State().FIsMouseDown);
    EXPECT_EQ(but->GetDrawSurfaceState(true), dssUnderClick);
    Release(Main);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(but->Down());
    Press(Main);
    Release(Main);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(but->Down());
    EXPECT_EQ(but->Drops, 0);
}

// An enter that no move follows (a window shown under the mouse, a press played again after a popup), then a press
// and a release before the event loop turns: the enter's own steps ran in the enter, so the press finds the
// button hot over its main part, and the host hears the enter before the press.
TEST_F(ButInput, APressRightAfterAnEnterWithoutAMoveIsDrawnAndClicks)
{
    // The last part the mouse was over is now the drop part. So a press over the main part only
    // works if the enter itself works out which part the cursor is on.
    Move(Tri);
    Move(Outside); // the last leave was over the drop part
    QCoreApplication::processEvents();
    std::vector<std::string> heard;
    but->OnMouseEnter = [&](QObject *) { heard.push_back("enter"); };
    but->OnMouseDown = [&](QWidget *, TMouseButton, TShiftState, Integer, Integer) { heard.push_back("down"); };
    // The cursor is placed before the enter, since no move event follows it.
    CursorAt(Main);
    QEnterEvent enter(Main, but->mapTo(&form, Main), but->mapToGlobal(Main));
    QApplication::sendEvent(but, &enter);
    QMouseEvent press(QEvent::MouseButtonPress, Main, but->mapToGlobal(Main), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(but, &press);
    EXPECT_EQ(but->GetDrawSurfaceState(true), dssUnderClick);
    QMouseEvent release(QEvent::MouseButtonRelease, Main, but->mapToGlobal(Main), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(but, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "down"}));
}

// Pressing the drop part opens the list during the press, and the release that follows does not
// click.
TEST_F(ButInput, PressOnTheDropPartOpensTheListBeforeTheReleaseAndNeverClicks)
{
    Move(Tri);
    Press(Tri);
    EXPECT_EQ(but->Drops, 1);
    EXPECT_FALSE(but->LastDirect);
    EXPECT_TRUE(but->PressedWhenDropped);
    Release(Tri);
    EXPECT_EQ(clicks, 0);
}

// When the drop part is the whole button, a press anywhere opens the list.
TEST_F(ButInput, WholeButtonDropPartNeverClicks)
{
    looks.ApplyTo(*but, ZoneWhole);
    Move(Main);
    Press(Main);
    EXPECT_EQ(but->Drops, 1);
    Release(Main);
    EXPECT_EQ(clicks, 0);
}

// A press while the list is open, or 5 ms after it closed, does not open it again; 1000 ms after,
// it does. WhenPressDown_DownListExisted is set exactly when the press did not open the list.
TEST_F(ButInput, ADropPartPressRightAfterTheListClosedDoesNotReopenIt)
{
    const struct {
        const char *name;
        bool listOpen;
        DWORD closedAgo;
        int drops;
    } cases[] = {
        {"list open", true, 100000, 0},
        {"closed just now", false, 5, 0},
        {"closed long ago", false, 1000, 1},
    };
    Move(Tri);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        but->Drops = 0;
        but->SetListOpen(c.listOpen);
        // The close time is set that many ticks before now.
        but->SetTimeClose(GetTickCount() - c.closedAgo);
        Press(Tri);
        EXPECT_EQ(but->Drops, c.drops);
        EXPECT_EQ(but->State().WhenPressDown_DownListExisted, c.drops == 0);
        Release(Tri);
    }
}

TEST_F(ButInput, AListThatNeverClosedOpensAtAnyTick)
{
    Move(Tri);
    but->Now = 10; // the tick count close to a wrap-around or to the start
    // A close time of 0 counts as never closed, so the list opens even though the tick count is
    // only 10 past it.
    but->SetTimeClose(0);
    Press(Tri);
    EXPECT_EQ(but->Drops, 1);
    Release(Tri);
}

// A disabled drop part ignores the press.
TEST_F(ButInput, DisabledDropPartOrSkippedPressDoesNothing)
{
    Move(Tri);
    but->SetEnabledPartTriangle(false);
    Press(Tri);
    Release(Tri);
    EXPECT_EQ(but->Drops, 0);

    int downs = 0;
    // The handler still runs for each press, three times in all, but asking to skip the press
    // leaves it unrecorded. So there is no click and no drop, even after the drop part is enabled
    // again.
    but->OnMouseDown = [&](QWidget *, TMouseButton, TShiftState, Integer, Integer) {
        ++downs;
        but->SetIsSkipMouseDown(true);
    };
    for (QPoint p : {Main, Tri}) {
        Move(p);
        Press(p);
        EXPECT_FALSE(but->State().FIsMouseDown);
        Release(p);
    }
    but->SetEnabledPartTriangle(true);
    Move(Tri);
    Press(Tri);
    Release(Tri);
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(but->Drops, 0);
}

// Moving out and back while holding keeps the press, but a release outside does not click.
TEST_F(ButInput, ReleaseOutsideDoesNotClickAndAForeignCaptureForgetsThePress)
{
    Move(Main);
    Press(Main);
    Release(Outside);
    EXPECT_EQ(clicks, 0);

    Press(Main);
    QTest::mouseMove(but, Outside);
    QTest::mouseMove(but, Main);
    Release(Main);
    EXPECT_EQ(clicks, 1) << "out and back in while holding keeps the press";

    Press(Main);
    QWidget other(&form);
    other.setGeometry(100, 50, 20, 20);
    other.show();
    other.grabMouse();
    // A move sent while another widget holds the mouse grab makes the button forget the press, so
    // the release afterwards does not click.
    QMouseEvent move(QEvent::MouseMove, QPointF(Main), but->mapToGlobal(QPointF(Main)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(but, &move);
    other.releaseMouse();
    EXPECT_FALSE(but->State().FIsMouseDown);
    Release(Main);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButInput, MovingBetweenThePartsFollowsTheMouse)
{
    Move(Main);
    EXPECT_TRUE(but->State().FIsMouseOnMainPart);
    Move(Tri);
    EXPECT_FALSE(but->State().FIsMouseOnMainPart);
    EXPECT_EQ(but->GetDrawSurfaceState(false), dssHot);
    EXPECT_EQ(but->GetDrawSurfaceState(true), dssHotPas);
}

// Disabling a plain button that shows hints keeps its Qt widget enabled, so it can still take the
// mouse for hints. Otherwise the widget is disabled. In every case the press is dropped and both
// parts show dssDisabled.
TEST_F(ButInput, DisablingKeepsThePlainButtonsWindowWhileItShowsHints)
{
    const struct {
        const char *name;
        bool focusable, showHint, windowEnabled;
    } cases[] = {
        {"plain, hints", false, true, true},
        {"plain, no hints", false, false, false},
        {"focusable, hints", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTestBut b(&form);
        looks.ApplyTo(b, ZoneRight);
        b.setGeometry(10, 50, 60, 24);
        b.show();
        if (c.focusable)
            b.MakeFocusable();
        b.SetShowHint(c.showHint);
        QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(b.State().FIsMouseDown);
        b.SetEnabled(false);
        EXPECT_EQ(b.isEnabled(), c.windowEnabled);
        EXPECT_FALSE(b.State().FIsMouseDown);
        EXPECT_EQ(b.GetDrawSurfaceState(true), dssDisabled);
        EXPECT_EQ(b.GetDrawSurfaceState(false), dssDisabled);
        b.SetEnabled(true);
        EXPECT_TRUE(b.isEnabled());
        QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    // A disabled button whose window still takes the mouse does not press.
    but->SetShowHint(true);
    but->SetEnabled(false);
    // The disabled button turns hot, in its disabled look with no fade, but a press and release do
    // not click.
    Move(Main);
    EXPECT_TRUE(but->State().FMouseInControl);
    EXPECT_EQ(but->GetDrawSurfaceState(true), dssDisabledHot);
    EXPECT_FALSE(Timer(ButBlendTimer)) << "no fade while disabled";
    Press(Main);
    Release(Main);
    EXPECT_EQ(clicks, 0);
    FarAway();
    but->CMMouseLeave();
    CursorAt(Main);
    // Enabling with the cursor already over the button makes it hot without a move event.
    but->SetEnabled(true);
    EXPECT_TRUE(but->State().FMouseInControl) << "re-enabling under the mouse makes it hot";
}

TEST_F(ButInput, DirectlyHotButtonLightsWithoutTheMouse)
{
    // Lit by its owner, the button shows the passive hot look while FMouseInControl stays false.
    but->SetMouseInControl_Directly(true);
    EXPECT_FALSE(but->State().FMouseInControl);
    EXPECT_EQ(but->GetDrawSurfaceState(true), dssHotPas);
}

// The button is latched down and fully hot, with the main part showing dssHotDown. After the leave
// and before any tick, the percent is still 100: the pixels keep the hot-end look while
// FMainPartDrawState already names dssDown, the cold end. The drop part keeps the passive hot look
// it had when the mouse was on the main part.
TEST_F(ButInput, AFadingOutPartBlendsTowardsTheLookItHadAtTheLeave)
{
    but->SetDown(true);
    Move(Main);
    while (Timer(ButBlendTimer))
        but->WMTimer(ButBlendTimer);
    TBitmap pic;
    but->ComposeButton(pic); // the states of the last paint are what the leave keeps
    EXPECT_EQ(pic.Canvas().Pixels(0, 0), StateColor(dssHotDown));
    FarAway();
    but->CMMouseLeave();
    ASSERT_EQ(but->State().FTimerBlendPercent, 100);
    but->ComposeButton(pic);
    EXPECT_EQ(but->State().FMainPartDrawState, dssDown);
    EXPECT_EQ(pic.Canvas().Pixels(0, 0), StateColor(dssHotDown));
    EXPECT_EQ(pic.Canvas().Pixels(59, 23), StateColor(dssHotPas)) << "the drop part was lit through the main part";
}

// Each case sets a handler that deletes its button, and names the input that fires it.
// ExpectEachHandlerMayFree receives these cases, a maker of a fresh shown button at the place the
// handlers delete, and a step that moves the cursor away with a move event.
TEST_F(ButInput, AHandlerMayFreeItsButton)
{
    // Real input through the form's window, as the window system delivers it.
    const QPoint at{10, 50}; // the doomed button's place in the form
    // At (15, 55) in form coordinates.
    const QPoint inMain = at + Main;
    // Mouse events go to the form's window, so Qt routes them to the button as real input.
    QWindow *window = form.windowHandle();
    const auto over = [&] {
        QCursor::setPos(form.mapToGlobal(inMain));
        QTest::mouseMove(window, inMain);
    };
    const auto press = [&] { QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inMain); };
    const auto release = [&] { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inMain); };
    const auto click = [&](TTestBut *) {
        over();
        press();
        release();
    };
    const auto freeIt = FreeSender;
    // FreeMouseSender fits the mouse-down and mouse-up handler signature, and FreeSender fits the
    // plain ones.
    const auto freeOnMouse = FreeMouseSender;
    const TFreeCase<TTestBut> cases[] = {
        {"mouse down", [&](TTestBut &b) { b.OnMouseDown = freeOnMouse; }, click},
        {"right press", [&](TTestBut &b) { b.OnMouseDown = freeOnMouse; },
         [&](TTestBut *) {
             over();
             QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inMain);
         }},
        {"mouse up", [&](TTestBut &b) { b.OnMouseUp = freeOnMouse; }, click},
        {"click", [&](TTestBut &b) { b.OnClick = freeIt; }, click},
        {"double click", [&](TTestBut &b) { b.OnDblClick = freeIt; },
         [&](TTestBut *) {
             over();
             QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, inMain);
         }},
        {"mouse enter", [&](TTestBut &b) { b.OnMouseEnter = freeIt; }, [&](TTestBut *) { over(); }},
        {"mouse move",
         [&](TTestBut &b) { b.OnMouseMove = [](QWidget *s, TShiftState, Integer, Integer) { FreeSender(s); }; },
         [&](TTestBut *) { over(); }},
        {"leave by moving away", [&](TTestBut &b) { b.OnMouseLeave = freeIt; },
         [&](TTestBut *) {
             over();
             QCursor::setPos(form.mapToGlobal(QPoint(150, 80)));
             QTest::mouseMove(window, QPoint(150, 80));
         }},
        {"enter without a move", [&](TTestBut &b) { b.OnMouseEnter = freeIt; },
         [&](TTestBut *b) {
             // The enter is sent with no move before it, then the cursor is placed and the queued
             // events run.
             QEnterEvent enter(Main, inMain, form.mapToGlobal(inMain));
             QApplication::sendEvent(b, &enter);
             QCursor::setPos(form.mapToGlobal(inMain));
             QCoreApplication::processEvents();
         }},
        {"leave seen by the watch", [&](TTestBut &b) { b.OnMouseLeave = freeIt; },
         [&](TTestBut *b) {
             over();
             FarAway();
             b->WMTimer(ButLeaveWatchTimer);
         }},
        {"leave seen by a fade tick", [&](TTestBut &b) { b.OnMouseLeave = freeIt; },
         [&](TTestBut *b) {
             over();
             FarAway();
             b->WMTimer(ButBlendTimer);
         }},
        {"leave seen when the owner lets go", [&](TTestBut &b) { b.OnMouseLeave = freeIt; },
         [&](TTestBut *b) {
             over();
             FarAway();
             // Lighting the button directly while the cursor is away is the step that notices the
             // leave.
             b->SetMouseInControl_Directly(true);
         }},
        {"enter seen when enabled", [&](TTestBut &b) { b.OnMouseEnter = freeIt; },
         [&](TTestBut *b) {
             // Enabling again with the cursor over the button fires the enter.
             b->SetEnabled(false);
             QCursor::setPos(form.mapToGlobal(inMain));
             b->SetEnabled(true);
         }},
        {"owner drawing", [&](TTestBut &b) { b.OnDraw = freeIt; },
         [&](TTestBut *b) {
             TBitmap pic;
             // Freeing the button in the owner draw makes ComposeButton return false.
             EXPECT_FALSE(b->ComposeButton(pic));
         }},
        {"caption asked by the paint",
         [&](TTestBut &b) { b.OnGetCaption = [](QObject *s, QString &) { FreeSender(s); }; },
         [&](TTestBut *b) {
             TBitmap pic;
             EXPECT_FALSE(b->ComposeButton(pic));
         }},
        {"click by a key",
         [&](TTestBut &b) {
             b.MakeFocusable();
             b.OnClick = freeIt;
         },
         [&](TTestBut *b) {
             QApplication::setActiveWindow(&form);
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Space);
         }},
        {"scroll by a key",
         [&](TTestBut &b) {
             b.MakeFocusable();
             b.OnScrollAsCombo = [](QObject *s, int8_t) { FreeSender(s); };
         },
         [&](TTestBut *b) { QTest::keyClick(b, Qt::Key_Up); }},
        {"accelerator",
         [&](TTestBut &b) {
             b.MakeFocusable();
             b.SetCaption(QStringLiteral("&Go"));
             b.OnClick = freeIt;
         },
         [&](TTestBut *) {
             QApplication::setActiveWindow(&form);
             // Alt+G sent to the form reaches the button's accelerator in "&Go".
             QTest::keyClick(&form, Qt::Key_G, Qt::AltModifier);
         }},
        {"caption asked by a typed character",
         [&](TTestBut &b) { b.OnGetCaption = [](QObject *s, QString &) { FreeSender(s); }; },
         [&](TTestBut *b) { EXPECT_TRUE(b->DialogChar(u'g', 0)); }},
    };
    ExpectEachHandlerMayFree<TTestBut>(
        cases,
        [&] {
            auto *b = new TTestBut(&form);
            b->setGeometry(at.x(), at.y(), 60, 24);
            looks.ApplyTo(*b, ZoneRight);
            b->show();
            return b;
        },
        [&] {
            FarAway();
            QTest::mouseMove(window, QPoint(150, 80));
        });
}

TEST_F(ButInput, TheHintShowsOnlyWhileShowHintIsSet)
{
    InstallHintHandler();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == form.windowHandle(); }));
    // True only when the tooltip event was accepted and the application's hint window is showing.
    const auto askHint = [&] {
        QHelpEvent e(QEvent::ToolTip, Main, but->mapToGlobal(Main));
        QApplication::sendEvent(but, &e);
        return e.isAccepted() && ApplicationHintWindow() && ApplicationHintWindow()->isVisible();
    };
    but->SetHint(QStringLiteral("Tip"));
    EXPECT_FALSE(but->ShowHint());
    EXPECT_FALSE(askHint());
    but->SetShowHint(true);
    EXPECT_TRUE(askHint());
    EXPECT_EQ(ApplicationHintWindow()->Caption(), QStringLiteral("Tip"));
    // The window is hidden, so the next ask shows whether it opens again.
    ApplicationHintWindow()->hide();
    but->SetShowHint(false); // as while a drop list is open
    EXPECT_FALSE(askHint());
    EXPECT_EQ(but->Hint(), QStringLiteral("Tip")) << "kept for when it shows again";
    but->SetShowHint(true);
    EXPECT_TRUE(askHint());
    UninstallHintHandler();
}

class ButKeys : public ButInput {
protected:
    // The button takes the focus in the active form before each key test.
    void SetUp() override
    {
        ButInput::SetUp();
        but->MakeFocusable();
        QApplication::setActiveWindow(&form);
        but->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return but->hasFocus(); }));
    }
    bool Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Space carries the text " ", and other keys carry none. The result is whether the button
        // accepted the key.
        QKeyEvent e(QEvent::KeyPress, key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(but, &e);
        return e.isAccepted();
    }
};

// Return and Space each click and toggle the latch, but Ctrl+Return is not taken.
TEST_F(ButKeys, EnterAndSpaceClickTheFocusedPart)
{
    but->SetAllowDown(true);
    EXPECT_TRUE(Key(Qt::Key_Return));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(but->Down());
    EXPECT_TRUE(Key(Qt::Key_Space));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(but->Down());
    EXPECT_FALSE(Key(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(clicks, 2);

    // While the button is down, with the skip flag set, Return is not accepted.
    but->isSkipProcEnter_WhenDownState = true;
    but->SetDown(true);
    EXPECT_FALSE(Key(Qt::Key_Return)) << "left to the dialog";
    EXPECT_EQ(clicks, 2);

    but->SetDown(false);
    // With no click handler, Return is not accepted, yet the latch still toggles.
    but->OnClick = nullptr;
    EXPECT_FALSE(Key(Qt::Key_Return)) << "nothing to click";
    EXPECT_TRUE(but->Down()) << "but the latch still toggles";

    // Right moves the focus to the drop part and a second Right is refused. Space there opens the
    // list, and Up brings the focus back to the main part.
    EXPECT_TRUE(Key(Qt::Key_Right));
    EXPECT_FALSE(but->State().FIsFocusOnMainPart);
    EXPECT_FALSE(Key(Qt::Key_Right)) << "already there";
    EXPECT_TRUE(Key(Qt::Key_Space));
    EXPECT_EQ(but->Drops, 1);
    EXPECT_TRUE(Key(Qt::Key_Up));
    EXPECT_TRUE(but->State().FIsFocusOnMainPart);
}

// With no drop part, Right is refused and the focus stays on the main part.
TEST_F(ButKeys, ArrowsStayWithoutADropPartAndScrollAsCombo)
{
    looks.ApplyTo(*but, ZoneNone);
    EXPECT_FALSE(Key(Qt::Key_Right));
    EXPECT_TRUE(but->State().FIsFocusOnMainPart);

    std::vector<int> scrolls;
    but->OnScrollAsCombo = [&](QObject *, int8_t s) { scrolls.push_back(s); };
    for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Up, Qt::Key_Down})
        EXPECT_TRUE(Key(k));
    EXPECT_FALSE(Key(Qt::Key_Up, Qt::ShiftModifier));
    // PageUp, PageDown, End, Home, Up and Down scroll by -2, 2, 3, -3, -1 and 1, and Shift+Up is
    // not taken.
    EXPECT_EQ(scrolls, (std::vector<int>{-2, 2, 3, -3, -1, 1}));
}

TEST_F(ButKeys, AcceleratorClicksAfterTheOwnerSuppliedTheCaption)
{
    but->OnGetCaption = [](QObject *, QString &caption) { caption = QStringLiteral("&Go"); };
    // The caption comes from OnGetCaption, is stored, and its accelerator 'g' clicks; 'x' does
    // not.
    EXPECT_TRUE(but->DialogChar(u'g', 0));
    EXPECT_EQ(but->Caption(), QStringLiteral("&Go"));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(but->DialogChar(u'x', 0));
    EXPECT_EQ(clicks, 1);

    TTestBut plain(&form);
    plain.SetCaption(QStringLiteral("&Go"));
    plain.OnClick = [&](QObject *) { ++clicks; };
    // A button that cannot take the focus does not answer its accelerator.
    EXPECT_FALSE(plain.DialogChar(u'g', 0)) << "a button that cannot take the focus";
    EXPECT_EQ(clicks, 1);
}

// The main part spans columns 0 to 46, so a frame 3 pixels in has its lines at x = 3 and x = 43
// and at y = 3 and y = 20. Its pixels are black or white, while (2, 2) and (44, 3) show the
// surface.
TEST_F(ButKeys, FocusFrameIsDottedThreePixelsIn)
{
    TBitmap pic;
    but->ComposeButton(pic);
    const TColor surface = StateColor(dssSimple);
    EXPECT_EQ(pic.Canvas().Pixels(2, 2), surface);
    for (TPoint p : {Point(3, 3), Point(10, 3), Point(3, 10), Point(43, 20)}) {
        const TColor c = pic.Canvas().Pixels(p.X, p.Y);
        EXPECT_TRUE(c == clBlack || c == clWhite) << p.X << "," << p.Y;
    }
    EXPECT_EQ(pic.Canvas().Pixels(44, 3), surface) << "the main part ends at 47";
}

} // namespace
