/*
 * Tests the window helpers on real Qt widgets. Covered are the parent-chain walks, the
 * visible-style check, the topmost flag on hidden, unshown and child widgets, and message waiting
 * with a TMessageCounter as receiver. Key text, cursor position and foreground activation are
 * tested too. WindowTree gives several tests one fixed tree. Its children are owned through Qt
 * parenting and go away with their top-level member. Message tests post with PostMessage and then
 * deliver the rest with sendPostedEvents, so the counter shows exactly which messages
 * WaitForMessage removed.
 */
#include "zorUni_Lib_Window.h"

#include "EventLoopWait.h"
#include "MessageCounter.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <thread>

namespace {

// A form with a panel and a button on it, a dialog it owns with a control, a hint window over it,
// a second form, and a panel that was never placed on a form, with a child.
struct WindowTree {
    // dialog and hint have the form as parent but are windows of their own, through Qt::Dialog and
    // Qt::ToolTip. loosePanel is a top-level widget that has no parent at all.
    QWidget form;
    QWidget *panel = new QWidget(&form);
    QWidget *button = new QPushButton(panel);
    QWidget *dialog = new QWidget(&form, Qt::Dialog);
    QWidget *dialogEdit = new QWidget(dialog);
    QWidget *hint = new QWidget(&form, Qt::ToolTip);
    QWidget otherForm;
    QWidget loosePanel;
    QWidget *looseChild = new QWidget(&loosePanel);
};

TEST(WindowHelpers, IsWindowOrChildFollowsTheParentChain)
{
    WindowTree t;
    // A widget counts as its own child, and nullptr on either side gives false. The dialog counts
    // as a child of the form, because the chain runs on across window boundaries, but not as a
    // child of panel.
    const struct {
        const QWidget *ancestor, *wnd;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, false},       {&t.form, &t.form, true},
        {t.button, t.button, true},      {&t.form, t.button, true},
        {t.panel, t.button, true},       {t.button, &t.form, false},
        {t.button, t.panel, false},      {&t.form, t.dialog, true},
        {&t.form, t.dialogEdit, true},   {t.panel, t.dialogEdit, false},
        {&t.otherForm, t.button, false}, {nullptr, t.button, false},
        {&t.form, nullptr, false},       {&t.loosePanel, t.looseChild, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(IsWindowOrChild(cases[i].ancestor, cases[i].wnd), cases[i].expected);
    }
}

TEST(WindowHelpers, GetTopLevelWindowStopsAtTheFirstWindow)
{
    WindowTree t;
    // The walk stops at the first widget that is a window, so dialogEdit yields dialog rather than
    // form.
    const struct {
        QWidget *wnd, *expected;
    } cases[] = {
        {nullptr, nullptr},   {&t.form, &t.form},       {t.panel, &t.form}, {t.button, &t.form},
        {t.dialog, t.dialog}, {t.dialogEdit, t.dialog}, {t.hint, t.hint},   {t.looseChild, &t.loosePanel},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetTopLevelWindow(cases[i].wnd), cases[i].expected);
    }
}

TEST(WindowHelpers, VisibleStyleIsTheWidgetsOwnFlag)
{
    WindowTree t;
    auto *hiddenChild = new QWidget(&t.form);
    hiddenChild->hide();
    EXPECT_FALSE(HasVisibleStyle(nullptr));
    EXPECT_FALSE(HasVisibleStyle(&t.form)); // never shown
    // A child that was never hidden reports true while its form is still unshown: the check reads
    // the widget's own flag, not whether it is on screen.
    EXPECT_TRUE(HasVisibleStyle(t.button)); // appears with its form
    EXPECT_FALSE(HasVisibleStyle(hiddenChild));
    t.form.show();
    EXPECT_TRUE(HasVisibleStyle(&t.form));
    EXPECT_FALSE(HasVisibleStyle(hiddenChild));
}

TEST(WindowHelpers, TopmostOnAHiddenWindowSetsTheFlagWithoutShowingOrRecreatingIt)
{
    QWidget form;
    // winId() forces the native window to exist, so the test can then show that SetWindowTopmost
    // keeps the same QWindow and WId and leaves the form hidden.
    const WId id = form.winId();
    QWindow *handle = form.windowHandle();
    ASSERT_NE(handle, nullptr);

    SetWindowTopmost(&form, true);
    EXPECT_TRUE(form.isHidden());
    EXPECT_FALSE(handle->isVisible());
    EXPECT_EQ(form.windowHandle(), handle);
    EXPECT_EQ(form.winId(), id);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));

    form.show();
    // After the first show the native handle still carries the flag. Clearing it on a visible form
    // keeps the form visible and keeps its handle.
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint)); // kept for the first show
    SetWindowTopmost(&form, false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowHandle(), handle);
    EXPECT_FALSE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowHelpers, TopmostBeforeTheWindowExistsCarriesOverToIt)
{
    QWidget form;
    // With no native window yet, the flag must be stored on the widget and reach the window that
    // show() creates.
    SetWindowTopmost(&form, true);
    EXPECT_EQ(form.windowHandle(), nullptr);
    form.show();
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_TRUE(form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(WindowHelpers, TopmostLeavesChildControlsAlone)
{
    QWidget form;
    auto *child = new QWidget(&form);
    // A child control gains no flag and is not made a window. A null widget must simply be passed
    // over.
    SetWindowTopmost(child, true);
    EXPECT_FALSE(child->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(child->isWindow());
    SetWindowTopmost(nullptr, true);
}

using MessageCounter = TMessageCounter<>;

TEST(WindowHelpers, WaitForMessageWithNoTimeoutDoesNotLook)
{
    MessageCounter w;
    PostMessage(&w, WM_USER + 20);
    // A zero timeout returns false and leaves the message queued, so the later delivery still
    // counts it.
    EXPECT_FALSE(WaitForMessage(WM_USER + 20, 0));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.Count[WM_USER + 20], 1);
}

TEST(WindowHelpers, WaitForMessageTakesAQueuedMessageOutOfTheQueue)
{
    MessageCounter w;
    PostMessage(&w, WM_USER + 21);
    PostMessage(&w, WM_USER + 21);
    // Only one of the two queued copies is removed; the other is delivered and counted.
    EXPECT_TRUE(WaitForMessage(WM_USER + 21, 60000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.Count[WM_USER + 21], 1);
}

TEST(WindowHelpers, WaitForMessageGivesUpWhenOnlyOtherMessagesCome)
{
    MessageCounter w;
    PostMessage(&w, WM_USER + 22);
    // The unrelated message stays in the queue and is delivered afterwards.
    EXPECT_FALSE(WaitForMessage(WM_USER + 23, 20));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.Count[WM_USER + 22], 1);
}

TEST(WindowHelpers, WaitForMessageSeesAMessageThatAnotherThreadPostsMeanwhile)
{
    MessageCounter w;
    // The post comes from another thread 20 ms into the wait. join() runs before the checks, so
    // the thread is gone before w is destroyed.
    std::thread poster([&w] {
        QThread::msleep(20);
        PostMessage(&w, WM_USER + 24);
    });
    const bool found = WaitForMessage(WM_USER + 24, 60000);
    poster.join();
    EXPECT_TRUE(found);
    QCoreApplication::sendPostedEvents();
    // WaitForMessage removed the message, so nothing reaches the counter.
    EXPECT_EQ(w.Count[WM_USER + 24], 0);
}

TEST(WindowHelpers, KeyTextWithoutModifiers)
{
    // A held modifier key would change the text, so the cases need none held.
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
    const struct {
        Integer vk;
        Word flags;
        const char16_t *text;
    } cases[] = {
        // VK_LEFT and VK_F1 type nothing: they give the character of their code.
        {'A', 0, u"a"},      {'Z', 1, u"z"},     {'5', 0, u"5"},   {VK_OEM_2, 0, u"/"}, {VK_NUMPAD0 + 7, 0, u"7"},
        {VK_SPACE, 0, u" "}, {VK_LEFT, 0, u"%"}, {VK_F1, 1, u"p"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vk);
        QString text = "old";
        // text starts as "old" to show that it is always overwritten.
        VirtualKeyToText(c.vk, c.flags, text);
        EXPECT_EQ(text, QString::fromUtf16(c.text));
    }
}

TEST(WindowHelpers, MousePosIsTheCursorInScreenCoordinates)
{
    // The cursor is moved first, and GetMousePos must report those same screen coordinates.
    QCursor::setPos(123, 45);
    TPoint p;
    GetMousePos(p);
    EXPECT_EQ(p, Point(123, 45));
}

TEST(WindowHelpers, ActiveWindowForegroundFollowsActivation)
{
    {
        // The inner scope destroys the form. After that no window is active and the check must
        // turn false.
        QWidget form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([&] { return QApplication::activeWindow() == &form; }));
        EXPECT_TRUE(IsActiveWindowForeground());
    }
    ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activeWindow() == nullptr; }));
    EXPECT_FALSE(IsActiveWindowForeground());
}

} // namespace
