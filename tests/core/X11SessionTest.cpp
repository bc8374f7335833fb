// Key states, queued input and the topmost band on a real X server: a parent test starts Xvfb and
// runs the X11Child tests in a child process on it.
#include "ChildTests.h"
#include "EventLoopWait.h"
#include "WinInput.h"
#include "zorUni_Lib_Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

TEST(X11Session, HelpersWorkOnARealXServer)
{
    // Both parent tests skip inside the child run, and the X11Child fixture skips outside it, so
    // each process runs only its own side.
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the X11Child tests";
    // Xvfb provides the display and xdotool drives pointer and keys on it; without either there is
    // nothing to run the child tests on.
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    XvfbServer server;
    // An empty display name means the server did not come up; the assertion stops here so no child
    // is started without a display.
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb did not start";
    // The child process gets the server's environment, so its Qt application connects to this
    // Xvfb; only tests matching X11Child.* run there.
    ExpectChildTestsPass(RunChildTests("X11Child.*", server.Environment()));
}

TEST(X11Session, TopmostUnderAWindowManager)
{
    if (IsChildRun())
        GTEST_SKIP() << "the parent of the X11WmChild tests";
    // The child's connection finds the window manager at work from its start.
    ExpectChildTestsPassUnderWindowManager("X11WmChild.*");
}

// The fixture for tests that talk to the X server. In a parent run SetUp skips the test; in a
// child run the platform must be xcb, because the helpers further down use the X connection
// directly.
class X11Child : public testing::Test {
protected:
    void SetUp() override
    {
        if (!IsChildRun())
            GTEST_SKIP() << "runs inside X11Session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
    static void Xdotool(const QStringList &args)
    {
        // Runs xdotool to completion before the test goes on. A non-zero exit status fails with
        // the arguments in the message.
        ASSERT_EQ(QProcess::execute("xdotool", args), 0) << args.join(' ').toStdString();
    }

    // Shows the window at a place of its own and gives it the keyboard.
    static void ShowActive(QWidget *window, QWidget *focus)
    {
        // A fixed rectangle of 200 by 60 at 100,100 keeps the window clear of the point 900,700
        // that other tests treat as bare root window.
        window->setGeometry(100, 100, 200, 60);
        window->show();
        ASSERT_TRUE(
            ProcessEventsUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        const QPoint centre = window->mapToGlobal(window->rect().center());
        // The X pointer is put over the window's centre. A later xdotool click with no position
        // lands there, which is how the button test hits its button.
        Xdotool({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
        window->activateWindow();
        focus->setFocus();
        // Activation goes through the server, so the test waits for Qt to report the focus widget
        // instead of assuming it.
        ASSERT_TRUE(ProcessEventsUntil([focus] { return QApplication::focusWidget() == focus; }));
    }
};

TEST_F(X11Child, TheLeftButtonHeldOutsideTheApplicationIsDown)
{
    // No window of the application is under this point, so Qt gets no press. Any answer from
    // IsKeyDown must therefore come from the server's button state.
    Xdotool({"mousemove", "900", "700"}); // over the bare root window: the application sees nothing
    Xdotool({"mousedown", "1"});
    EXPECT_FALSE(QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    // Left and right are checked together so that each button is told apart from the other; X
    // button 3 is the right button.
    EXPECT_TRUE(IsKeyDown(VK_LBUTTON));
    EXPECT_FALSE(IsKeyDown(VK_RBUTTON));
    Xdotool({"mouseup", "1"});
    EXPECT_FALSE(IsKeyDown(VK_LBUTTON));
    Xdotool({"mousedown", "3"});
    EXPECT_TRUE(IsKeyDown(VK_RBUTTON));
    Xdotool({"mouseup", "3"});
    EXPECT_FALSE(IsKeyDown(VK_RBUTTON));
}

TEST_F(X11Child, ModifiersAndCapsLockComeFromTheServer)
{
    QString text;
    // The third argument of VirtualKeyToText is 0, so the shifted results "!" and "Q" can only
    // come from the Shift the server holds down.
    Xdotool({"keydown", "shift"});
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    VirtualKeyToText('1', 0, text);
    EXPECT_EQ(text, "!");
    VirtualKeyToText('Q', 0, text);
    EXPECT_EQ(text, "Q");
    Xdotool({"keyup", "shift"});
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));

    Xdotool({"keydown", "ctrl"});
    VirtualKeyToText('C', 0, text);
    // With Ctrl held, 'C' becomes the control character 3 rather than a letter.
    EXPECT_EQ(text, QString(QChar(3)));
    Xdotool({"keyup", "ctrl"});

    // A full press and release toggles the lock; bit 0 of GetKeyState reports that toggle, not
    // whether the key is down.
    Xdotool({"key", "Caps_Lock"});
    EXPECT_TRUE(GetKeyState(VK_CAPITAL) & 1);
    VirtualKeyToText('Q', 0, text);
    EXPECT_EQ(text, "Q");
    VirtualKeyToText('1', 0, text);
    EXPECT_EQ(text, "1"); // Caps Lock shifts letters only
    // A second press turns the lock off, and 'Q' goes back to "q".
    Xdotool({"key", "Caps_Lock"});
    VirtualKeyToText('Q', 0, text);
    EXPECT_EQ(text, "q");
}

TEST_F(X11Child, QueuedKeysAreThrownAway)
{
    QLineEdit edit;
    ShowActive(&edit, &edit);
    Xdotool({"type", "ab"});
    // The edit first has to take "ab", which proves it has the keyboard before the discard is
    // tried.
    ASSERT_TRUE(ProcessEventsUntil([&edit] { return edit.text() == "ab"; })) << edit.text().toStdString();

    // No events are processed between xdotool and the discard, so "cd" is still waiting to be
    // handled.
    Xdotool({"type", "cd"}); // queued while the application does not look
    RemoveKeyboardMessages();
    // sync waits until the server has handled every request and processEvents handles whatever is
    // left. If "cd" had survived RemoveKeyboardMessages, it would reach the edit here.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), "ab");
    // No key of the discarded text is still reported down.
    EXPECT_FALSE(IsKeyDown('C'));

    Xdotool({"type", "e"});
    // A later key still arrives, so the discard stopped only what was queued and input keeps
    // working.
    ASSERT_TRUE(ProcessEventsUntil([&edit] { return edit.text() == "abe"; })) << edit.text().toStdString();
}

TEST_F(X11Child, QueuedClicksOnTheButtonAreThrownAway)
{
    QPushButton button("Go");
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    ShowActive(&button, &button);
    Xdotool({"click", "1"});
    // The first click must register before the discard is tried, as with the keys above.
    ASSERT_TRUE(ProcessEventsUntil([&clicks] { return clicks == 1; }));

    Xdotool({"click", "1"});
    // The queued mouse input for the button is removed before Qt reads it, and the count stays at
    // 1 after sync and processEvents.
    RemoveMouseMessages(&button);
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    Xdotool({"click", "1"});
    ASSERT_TRUE(ProcessEventsUntil([&clicks] { return clicks == 2; }));
}

// The xcb connection Qt itself uses; every helper below sends its requests on it.
xcb_connection_t *Connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// The X server's own word on whether a window is mapped.
bool IsMapped(WId window)
{
    // The map state is read from the server instead of from Qt's visibility flag. A null reply
    // counts as unmapped.
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        Connection(), xcb_get_window_attributes(Connection(), xcb_window_t(window)), nullptr);
    // Both UNVIEWABLE and VIEWABLE count as mapped; only UNMAPPED does not.
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    // xcb allocates each reply with malloc, so each one is released with free, which also accepts
    // null.
    free(reply);
    return mapped;
}

xcb_atom_t Atom(const char *name)
{
    // With only_if_exists 0 the server creates a missing atom. A failed request gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(Connection(), xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The atoms of a window's property of type ATOM or WINDOW.
std::vector<uint32_t> PropertyValues(xcb_window_t window, const char *name, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, window, Atom(name), type, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The value length is in bytes. Dividing by 4 gives the number of 32-bit items; a missing
        // property or one of another type yields an empty vector.
        values.assign(data, data + xcb_get_property_value_length(reply) / int(sizeof(uint32_t)));
    }
    free(reply);
    return values;
}

bool IsAbove(WId window)
{
    const std::vector<uint32_t> states = PropertyValues(xcb_window_t(window), "_NET_WM_STATE", XCB_ATOM_ATOM);
    // _NET_WM_STATE lists state atoms; being in the band is the presence of _NET_WM_STATE_ABOVE
    // among them.
    return std::find(states.begin(), states.end(), Atom("_NET_WM_STATE_ABOVE")) != states.end();
}

bool HasWindowManager()
{
    // The root window of the connection's first screen.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
    // A window manager that follows EWMH sets _NET_SUPPORTING_WM_CHECK on the root, so an empty
    // result is read as "no window manager".
    return !PropertyValues(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

WId NativeId(QWidget *window) { return window->windowHandle()->winId(); }

TEST_F(X11Child, TopmostDoesNotMapAHiddenWindowAndHoldsForItsShow)
{
    QWidget form;
    form.resize(100, 80);
    // winId() creates the native window while the widget is still hidden, which gives an id whose
    // map state can be checked.
    const WId hiddenId = form.winId();
    SetWindowTopmost(&form, true);
    // sync ensures the server has handled whatever SetWindowTopmost sent before the map state is
    // asked.
    QGuiApplication::sync();
    EXPECT_FALSE(IsMapped(hiddenId));
    EXPECT_FALSE(form.isVisible());
    form.show();
    // The band set while hidden is expected to be in effect once the window is mapped.
    ASSERT_TRUE(ProcessEventsUntil([&form] { return IsMapped(NativeId(&form)); }));
    EXPECT_TRUE(IsAbove(NativeId(&form)));
}

// Under a window manager, which applies the band to a window that is on the screen.
class X11WmChild : public X11Child {};

TEST_F(X11WmChild, TopmostMovesAShownWindowInAndOutOfTheBand)
{
    // The band is applied by a window manager, so without one the test cannot observe anything.
    ASSERT_TRUE(HasWindowManager());
    QWidget form;
    form.resize(100, 80);
    form.show();
    ASSERT_TRUE(ProcessEventsUntil([&form] { return IsMapped(NativeId(&form)); }));
    const WId id = NativeId(&form);
    // The window starts outside the band, so the change that follows is one SetWindowTopmost made.
    ASSERT_FALSE(IsAbove(id));
    SetWindowTopmost(&form, true);
    // The window manager updates _NET_WM_STATE asynchronously, so both directions are waited for
    // rather than read at once.
    EXPECT_TRUE(ProcessEventsUntil([id] { return IsAbove(id); }));
    SetWindowTopmost(&form, false);
    EXPECT_TRUE(ProcessEventsUntil([id] { return !IsAbove(id); }));
    EXPECT_TRUE(form.isVisible());
    // Leaving the band must neither hide the window nor replace its native window.
    EXPECT_EQ(NativeId(&form), id);
}

} // namespace
