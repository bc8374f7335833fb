/*
 * Answers key, button and cursor queries for a Qt application and discards queued input. Key
 * states come from an application-wide event filter that records presses and releases per virtual
 * key and forgets them all when the application is deactivated. Mouse buttons and Caps Lock come
 * from the X server's core pointer when the application runs on X, and otherwise from Qt. The
 * Remove functions install a temporary filter that swallows the matching events while
 * QGuiApplication::sync delivers what is pending.
 */
#include "WinInput.h"
#include "WinKeys.h"
#include "XServer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <bitset>
#include <cstdlib>
#include <optional>

namespace {

// GetKeyState's result uses the high bit for a key that is down and the low bit for a toggled key.
constexpr SHORT KeyDownBit = SHORT(0x8000);
constexpr SHORT KeyToggledBit = 1;

// Follows the keys that the application receives, since Qt keeps no state per key.
class KeyTracker : public QObject {
public:
    using QObject::QObject;

    // Virtual key 0 and any value outside the bitset report the key as up.
    bool IsDown(Integer vk) const { return vk > 0 && vk < Integer(FDown.size()) && FDown[size_t(vk)]; }

    void Note(const QKeyEvent *e)
    {
        // Repeats arrive while the key is held and do not change its state.
        if (e->isAutoRepeat())
            return;
        const Integer vk = QtKeyToVirtualKey(e->key(), e->modifiers());
        // Keys that map to no virtual key (0) are not recorded.
        if (vk > 0 && vk < Integer(FDown.size()))
            FDown[size_t(vk)] = e->type() == QEvent::KeyPress;
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            Note(static_cast<const QKeyEvent *>(e));
        else if (e->type() == QEvent::ApplicationDeactivate)
            FDown.reset();
        // Events are only observed, never consumed.
        return false;
    }

private:
    std::bitset<256> FDown;
};

QPointer<KeyTracker> &Tracker()
{
    // The QPointer becomes null once the tracker is deleted along with the application, so later
    // queries see no tracker.
    static QPointer<KeyTracker> tracker;
    return tracker;
}

void InstallKeyTracker()
{
    // Runs as the QCoreApplication is constructed; the tracker is parented to it and is deleted
    // with it.
    Tracker() = new KeyTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(Tracker());
}
Q_COREAPP_STARTUP_FUNCTION(InstallKeyTracker)

// The key and button mask of the X server's core pointer; none when the application does not
// run on X.
std::optional<uint16_t> XPointerMask()
{
    xcb_connection_t *connection = XServerConnection();
    if (!connection)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply)
        return std::nullopt;
    // The mask is copied out before the reply, which xcb allocates with malloc, is freed.
    const uint16_t mask = reply->mask;
    std::free(reply);
    return mask;
}

Qt::MouseButtons PointerButtons()
{
    const std::optional<uint16_t> mask = XPointerMask();
    // Off X, Qt's last known button state is used instead.
    if (!mask)
        return qGuiApp ? QGuiApplication::mouseButtons() : Qt::NoButton;
    Qt::MouseButtons buttons;
    buttons.setFlag(Qt::LeftButton, *mask & XCB_BUTTON_MASK_1);
    buttons.setFlag(Qt::MiddleButton, *mask & XCB_BUTTON_MASK_2);
    buttons.setFlag(Qt::RightButton, *mask & XCB_BUTTON_MASK_3);
    return buttons;
}

SHORT DownIf(bool down) { return down ? KeyDownBit : SHORT(0); }

bool IsKeyboardEvent(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride || t == QEvent::Shortcut ||
           t == QEvent::InputMethod;
}

bool IsMouseEvent(QEvent::Type t)
{
    return t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick || t == QEvent::Wheel;
}

// Swallows queued input while it is installed: the keyboard events, the mouse events of one widget, or both
// for every receiver.
enum class TDroppedInput { Keyboard, MouseOfTarget, All };

class InputDropper : public QObject {
public:
    InputDropper(TDroppedInput kind, QWidget *mouseTarget) : FKind(kind), FMouseTarget(mouseTarget) {}

protected:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        if (FKind != TDroppedInput::MouseOfTarget && IsKeyboardEvent(e->type())) {
            // Swallowed key presses and releases are still recorded, so a key whose release was
            // dropped is not reported as held.
            if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && Tracker())
                Tracker()->Note(static_cast<const QKeyEvent *>(e));
            return true;
        }
        // In Keyboard mode mouse events pass, and events that are not input pass in every mode.
        if (FKind == TDroppedInput::Keyboard || !IsMouseEvent(e->type()))
            return false;
        // MouseOfTarget drops only events whose receiver is that widget itself, not its children.
        return FKind == TDroppedInput::All || receiver == FMouseTarget;
    }

private:
    TDroppedInput FKind;
    QWidget *FMouseTarget;
};

void DropPendingInput(TDroppedInput kind, QWidget *mouseTarget)
{
    if (!qGuiApp)
        return;
    // The filter lives only for this call; Qt removes an event filter when its object is
    // destroyed.
    InputDropper dropper(kind, mouseTarget);
    qGuiApp->installEventFilter(&dropper);
    QGuiApplication::sync();
}

} // namespace

SHORT GetKeyState(Integer vk)
{
    switch (vk) {
    case VK_LBUTTON:
        return DownIf(PointerButtons().testFlag(Qt::LeftButton));
    case VK_RBUTTON:
        return DownIf(PointerButtons().testFlag(Qt::RightButton));
    case VK_MBUTTON:
        return DownIf(PointerButtons().testFlag(Qt::MiddleButton));
    case VK_XBUTTON1:
        // The extra buttons come only from Qt's state, even on X.
        return DownIf(qGuiApp && QGuiApplication::mouseButtons().testFlag(Qt::BackButton));
    case VK_XBUTTON2:
        return DownIf(qGuiApp && QGuiApplication::mouseButtons().testFlag(Qt::ForwardButton));
    case VK_SHIFT:
        // queryKeyboardModifiers asks the window system for the current modifiers, not those of
        // the last event.
        return DownIf(qGuiApp && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    case VK_CONTROL:
        return DownIf(qGuiApp && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    case VK_MENU:
        return DownIf(qGuiApp && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
    default:
        break;
    }
    SHORT state = DownIf(Tracker() && Tracker()->IsDown(vk));
    // The toggled bit comes only from the X Lock modifier, so off X Caps Lock is never reported as
    // toggled.
    if (vk == VK_CAPITAL) {
        const std::optional<uint16_t> mask = XPointerMask();
        if (mask && (*mask & XCB_MOD_MASK_LOCK))
            state |= KeyToggledBit;
    }
    return state;
}

bool GetCursorPos(TPoint &p)
{
    // Without a GUI application or a screen, p is left unchanged.
    if (!qGuiApp || !QGuiApplication::primaryScreen())
        return false;
    p = TPoint::fromQPoint(QCursor::pos());
    return true;
}

void RemoveQueuedKeyboardInput() { DropPendingInput(TDroppedInput::Keyboard, nullptr); }

void RemoveQueuedMouseInput(QWidget *target)
{
    // A null target drops nothing.
    if (target)
        DropPendingInput(TDroppedInput::MouseOfTarget, target);
}

void RemoveQueuedInput() { DropPendingInput(TDroppedInput::All, nullptr); }
