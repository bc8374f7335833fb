// The frequent hint: shown at a point, updated in the same window, freed after its time, on an empty
// text, with its owner or when a watched window is lost; the caller's variable follows the window.
#include "EventLoopWait.h"
#include "WinMonitors.h"
#include "zorHintApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Objects freed with deleteLater outside any event loop go only when deferred deletes are sent, as an
// event loop does on its next turn.
bool DeletedSoon(const QPointer<TZorFreqHintWindow> &w)
{
    // Each round first sends the pending deferred deletes, so a deleteLater queued before the call
    // takes effect; the predicate holds once the guarded pointer is null, and that is what the
    // result reports.
    return ProcessEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    });
}

// Every test shows its hints with FOwner as owner, a widget placed 50 pixels in from the primary
// monitor's top-left corner and sized 400 by 300.
class FreqHint : public testing::Test {
protected:
    void SetUp() override { FOwner.setGeometry(M.Left + 50, M.Top + 50, 400, 300); }

    // Holds the arguments that change between tests, in the order they are written in braces.
    // Fields left out stay zero or false, so {"text", p} asks for no show delay, no hide time, no
    // update delay, no offset and no centring.
    struct Call {
        QString text;
        TPoint at;
        DWORD showDelay = 0;
        DWORD hideMs = 0;
        DWORD updateDelay = 0;
        Integer dx = 0, dy = 0;
        bool center = false;
    };
    // Every call uses the same colour and the same 1000 that the tests later pass to CalcHintRect.
    // The variable is passed by reference so ShowFreqHint can set it to a new window, keep it on
    // an update or clear it.
    void Show(const Call &c, QPointer<TZorFreqHintWindow> &var)
    {
        ShowFreqHint(c.text, c.at, c.showDelay, c.hideMs, c.updateDelay, &FOwner, 0x00E1FFFF, 1000, var, c.dx, c.dy,
                     NoScreenPoint, NoScreenPoint, 0, 0, c.center);
    }
    // The centre of the primary monitor. For bounds 0,0 to 1920,1080 this gives 960,540.
    TPoint Middle() const { return {M.Left + M.Width() / 2, M.Top + M.Height() / 2}; }

    // Declared before FOwner, so the bounds exist when SetUp places the owner with them.
    const TRect M = MonitorBoundsRect(PrimaryMonitor());
    QWidget FOwner;
    // The caller's variable shared by most tests. Being a QPointer, it also becomes null when the
    // window it points to is destroyed.
    QPointer<TZorFreqHintWindow> FHint;
};

// A dy of -1 lifts the hint so that its bottom edge touches the point. QRect::bottom() is top +
// height - 1, so the check adds 1 back: a 20-pixel-high hint at Y 540 has top 520 and bottom 539.
// Centring subtracts half the size using integer division, so a width of 81 moves it 40 pixels
// left.
TEST_F(FreqHint, PlacedAtThePointAboveItOrCentredOnIt)
{
    const TPoint p = Middle();
    const struct {
        const char *name;
        Integer dy;
        bool center;
    } cases[] = {{"top-left at the point", 0, false}, {"bottom edge at the point", -1, false}, {"centred", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh variable, so no case updates a window left over from another
        // case.
        QPointer<TZorFreqHintWindow> var;
        Show({"Hint text", p, 0, 0, 0, 0, c.dy, c.center}, var);
        ASSERT_TRUE(var);
        EXPECT_TRUE(var->isVisible());
        EXPECT_EQ(var->Caption(), "Hint text");
        EXPECT_EQ(var->parentWidget(), &FOwner);
        EXPECT_EQ(var->Color(), 0x00E1FFFFu);
        const TRect measured = var->CalcHintRect(1000, "Hint text");
        const QRect g = var->geometry();
        EXPECT_EQ(g.size(), QSize(measured.Width(), measured.Height()));
        if (c.center) {
            EXPECT_EQ(g.topLeft(), QPoint(p.X - g.width() / 2, p.Y - g.height() / 2));
        } else {
            EXPECT_EQ(g.left(), p.X);
            EXPECT_EQ(c.dy == 0 ? g.top() : g.bottom() + 1, p.Y);
        }
        // An empty text frees this case's window before the next case starts.
        Show({"", p}, var);
    }
}

TEST_F(FreqHint, ASecondCallUpdatesTheSameWindow)
{
    const TPoint p = Middle();
    Show({"one", p, 0, 0, 100}, FHint);
    // A raw pointer to the first window, used to show that later calls reuse this same object.
    TZorFreqHintWindow *first = FHint;
    ASSERT_TRUE(first);

    // With an update delay the new text waits; a newer one replaces it before it is shown.
    Show({"two", p, 0, 0, 100}, FHint);
    Show({"three", p, 0, 0, 100}, FHint);
    EXPECT_EQ(FHint.data(), first);
    // Both later calls arrive during the update delay. The shown caption stays "one", and
    // NextCaption holds only the newest text, so "two" is never shown.
    EXPECT_EQ(FHint->Caption(), "one");
    EXPECT_EQ(FHint->NextCaption, "three");
    // Runs the event loop until the delayed update applies the waiting text.
    ASSERT_TRUE(ProcessEventsUntil([&] { return FHint && FHint->Caption() != "one"; }));
    EXPECT_EQ(FHint->Caption(), "three");
    EXPECT_EQ(FHint.data(), first);

    // Without one it shows at once, sized to the new text.
    Show({"a much longer text than before", p, 0, 0, 0}, FHint);
    EXPECT_EQ(FHint.data(), first);
    EXPECT_EQ(FHint->Caption(), "a much longer text than before");
    // Only the width is compared. It follows the measured rectangle of the new caption, the same
    // way the first test measures the first text.
    EXPECT_EQ(FHint->width(), FHint->CalcHintRect(1000, "a much longer text than before").Width());
}

TEST_F(FreqHint, ANewHintWaitsForItsShowDelay)
{
    // A 30 ms show delay: the window and the variable exist at once, but the window stays hidden
    // until the delay has passed.
    Show({"later", Middle(), 30}, FHint);
    ASSERT_TRUE(FHint);
    EXPECT_FALSE(FHint->isVisible());
    ASSERT_TRUE(ProcessEventsUntil([&] { return FHint && FHint->isVisible(); }));
    EXPECT_EQ(FHint->Caption(), "later");
}

TEST_F(FreqHint, FreesItselfAfterItsTimeAndClearsTheVariable)
{
    // A 20 ms hide time; the window is shown at once because there is no show delay.
    Show({"short", Middle(), 0, 20}, FHint);
    ASSERT_TRUE(FHint);
    EXPECT_TRUE(FHint->isVisible());
    // A second guard, so the test can tell that the window was destroyed and not only that the
    // variable was cleared.
    QPointer<TZorFreqHintWindow> watch = FHint.data();
    ASSERT_TRUE(ProcessEventsUntil([&] { return FHint.isNull(); }));
    EXPECT_TRUE(watch.isNull()); // the window itself is gone, not only the variable
}

TEST_F(FreqHint, AnEmptyTextFreesTheWindowAtOnce)
{
    Show({"", Middle()}, FHint); // nothing to free
    EXPECT_TRUE(FHint.isNull());

    Show({"shown", Middle()}, FHint);
    QPointer<TZorFreqHintWindow> watch = FHint.data();
    // Emptying the text clears the variable at once. The window itself survives, hidden, until the
    // deferred delete runs.
    Show({"", Middle()}, FHint);
    EXPECT_TRUE(FHint.isNull());
    ASSERT_TRUE(watch);
    EXPECT_FALSE(watch->isVisible());
    EXPECT_TRUE(DeletedSoon(watch));
}

TEST_F(FreqHint, AWindowBeingFreedIsNotUsedAgain)
{
    Show({"old", Middle()}, FHint);
    QPointer<TZorFreqHintWindow> old = FHint.data();
    // After FreeHint the object still exists, and FHint still points at it.
    old->FreeHint(); // as its hide timer does: the object goes after the current event
    ASSERT_TRUE(old);
    // ShowFreqHint must not reuse a window that is waiting for deletion. It creates a new one and
    // moves the variable to it.
    Show({"new", Middle()}, FHint);
    ASSERT_TRUE(FHint);
    EXPECT_NE(FHint.data(), old.data());
    EXPECT_TRUE(FHint->isVisible());
    // Deleting the old window afterwards leaves the variable on the new window, and leaves the new
    // window's text unchanged.
    ASSERT_TRUE(DeletedSoon(old));
    ASSERT_TRUE(FHint);
    EXPECT_EQ(FHint->Caption(), "new");
}

TEST_F(FreqHint, TheOwnersEndFreesTheWindowAndClearsTheVariable)
{
    // The owner is held on the heap so it can be destroyed during the test. Destroying it destroys
    // its child hint, and the QPointer goes null.
    auto owner = std::make_unique<QWidget>();
    ShowFreqHint("owned", Middle(), 0, 0, 0, owner.get(), clInfoBk, 1000, FHint, 0, 0, NoScreenPoint, NoScreenPoint, 0,
                 0, false);
    ASSERT_TRUE(FHint);
    owner.reset();
    EXPECT_TRUE(FHint.isNull());
}

// FreqHintAnimateDelay and FreqHintParentWnd_ForCheckMouse apply only to the next shown hint.
// ShowFreqHint hands them to the new window and resets them, so a later hint does not inherit
// them.
TEST_F(FreqHint, TakesAndClearsTheNextWindowsSettings)
{
    HintApp().FreqHintAnimateDelay = 120;
    QWidget watched;
    HintApp().FreqHintParentWnd_ForCheckMouse = &watched;
    Show({"first", Middle(), 50}, FHint);
    ASSERT_TRUE(FHint);
    EXPECT_EQ(FHint->AnimateShowDelay(), 120u);
    EXPECT_EQ(FHint->FParentWindowHandle_ForCheck_MouseOver, &watched);
    EXPECT_EQ(HintApp().FreqHintAnimateDelay, 0u);
    EXPECT_TRUE(HintApp().FreqHintParentWnd_ForCheckMouse.isNull());

    QPointer<TZorFreqHintWindow> other;
    // Set to 0 again explicitly, so the second hint's expectation does not depend on the reset
    // checked above.
    HintApp().FreqHintAnimateDelay = 0;
    Show({"second", Middle()}, other);
    EXPECT_EQ(other->AnimateShowDelay(), 0u);
    EXPECT_TRUE(other->FParentWindowHandle_ForCheck_MouseOver.isNull());
    // Frees both windows so neither outlives the test.
    Show({"", Middle()}, FHint);
    Show({"", Middle()}, other);
}

TEST_F(FreqHint, FreedWhenTheWatchedWindowIsLost)
{
    // The owner is shown and made active first, and the test waits until it has focus, before any
    // hint starts watching a window.
    FOwner.show();
    FOwner.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return QGuiApplication::focusWindow() == FOwner.windowHandle(); }));
    const struct {
        const char *name;
        std::function<void(QWidget *)> lose;
    } cases[] = {
        {"hidden", [](QWidget *w) { w->hide(); }},
        {"destroyed", [](QWidget *w) { delete w; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each panel is a child of FOwner. The "destroyed" case may delete it directly, and in the
        // "hidden" case FOwner frees it later.
        auto *panel = new QWidget(&FOwner);
        panel->setGeometry(0, 0, 100, 50);
        panel->show();
        HintApp().FreqHintParentWnd_ForCheckLose = panel;
        QPointer<TZorFreqHintWindow> var;
        Show({"watching", Middle()}, var);
        ASSERT_TRUE(var);
        // While the watched panel stays visible, the hint has to survive these 120 ms of watching.
        QTest::qWait(120); // a few watch rounds while the window stays visible
        ASSERT_TRUE(var);
        EXPECT_TRUE(var->isVisible());
        c.lose(panel);
        // Once the panel is hidden or deleted, the hint frees itself and the variable goes null.
        ASSERT_TRUE(ProcessEventsUntil([&] { return var.isNull(); }));
    }
}

TEST_F(FreqHint, AWaitingTextIsNotShownOnceTheWatchIsLost)
{
    auto *panel = new QWidget(&FOwner);
    // The panel is never shown, so the watched window counts as lost before the hint ever appears.
    HintApp().FreqHintParentWnd_ForCheckLose = panel; // never visible: lost from the start
    Show({"waits", Middle(), 20}, FHint);
    ASSERT_TRUE(FHint);
    // The 80 ms wait is well past the 20 ms show delay.
    QTest::qWait(80);
    ASSERT_TRUE(FHint); // no watch runs before it is shown
    EXPECT_FALSE(FHint->isVisible());
    // The waiting text was never applied, so the caption is still empty.
    EXPECT_EQ(FHint->Caption(), "");
    Show({"", Middle()}, FHint);
}

} // namespace
