/*
 * Bridges window-style calls onto Qt widgets and the key-state functions. The helpers turn a
 * virtual key plus the current modifier state into typed text, poll for posted messages, read the
 * cursor position, walk a widget's parent chain and change a window's stacking band. Each function
 * stands alone, and none keeps state between calls.
 */
#include "zorUni_Lib_Window.h"

#include "WinInput.h"
#include "WinTime.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

// What the key types with Ctrl (and without Alt) on the US layout; null when nothing.
QChar ControlChar(Integer vk)
{
    // Letters give control codes 1 to 26: 'C' (67) gives 67 - 65 + 1 = 3.
    if (vk >= 'A' && vk <= 'Z')
        return QChar(char16_t(vk - 'A' + 1));
    switch (vk) {
    case VK_CANCEL:
        return QChar(char16_t(0x03));
    case VK_RETURN:
        return QChar(char16_t(0x0A));
    case VK_ESCAPE:
    case VK_OEM_4:
        return QChar(char16_t(0x1B));
    case VK_OEM_5:
        return QChar(char16_t(0x1C));
    case VK_OEM_6:
        return QChar(char16_t(0x1D));
    case VK_SPACE:
        return QChar(u' ');
    case VK_BACK:
        return QChar(char16_t(0x7F));
    default:
        return {};
    }
}

} // namespace

void VirtualKeyToText(Integer VKey, Word Flags, QString &Text)
{
    Q_UNUSED(Flags);
    const bool ctrl = IsKeyDown(VK_CONTROL);
    QChar typed;
    // With Ctrl and Alt both down, typed stays null, so the fallback below returns VKey's own
    // code.
    if (ctrl && !IsKeyDown(VK_MENU)) {
        typed = ControlChar(VKey);
    } else if (!ctrl) {
        const bool isLetter = VKey >= 'A' && VKey <= 'Z';
        const bool capsLock = GetKeyState(VK_CAPITAL) & 1;
        // The second argument is Shift's state, inverted for letters when Caps Lock's toggle bit
        // (bit 0) is set; a digit key with Caps Lock on still follows Shift alone.
        typed = VirtualKeyChar(VKey, IsKeyDown(VK_SHIFT) != (isLetter && capsLock));
    }
    Text = typed.isNull() ? QString(QChar(char16_t(VKey))) : QString(typed);
}

bool IsKeyDown(Integer VKey) { return GetKeyState(VKey) < 0; }

void RemoveKeyboardMessages() { RemoveQueuedKeyboardInput(); }

void RemoveMouseMessages(QWidget *Wnd) { RemoveQueuedMouseInput(Wnd); }

bool WaitForMessage(UINT Msg, DWORD TimeoutMs)
{
    const DWORD start = GetTickCount();
    // The elapsed time is taken as an unsigned difference, so it stays right when the tick counter
    // wraps; with TimeoutMs 0 the loop never runs.
    while (DWORD(GetTickCount() - start) < TimeoutMs)
        if (RemovePostedMessage(Msg))
            return true;
    return false;
}

void GetMousePos(TPoint &P)
{
    if (!GetCursorPos(P))
        P = Point(-100000, -100000);
}

bool IsActiveWindowForeground()
{
    return qApp && QApplication::activeWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool HasVisibleStyle(const QWidget *Wnd) { return Wnd && !Wnd->isHidden(); }

bool IsWindowOrChild(const QWidget *Ancestor, const QWidget *Wnd)
{
    if (!Ancestor)
        return false;
    for (; Wnd; Wnd = Wnd->parentWidget())
        if (Wnd == Ancestor)
            return true;
    return false;
}

QWidget *GetTopLevelWindow(QWidget *Wnd)
{
    // Stops at the first window or at a widget without a parent, so a parentless child that is not
    // a window is returned as it is.
    while (Wnd && !Wnd->isWindow() && Wnd->parentWidget())
        Wnd = Wnd->parentWidget();
    return Wnd;
}

void SetWindowTopmost(QWidget *Wnd, bool OnTop)
{
    if (!Wnd || !Wnd->isWindow())
        return;
    Qt::WindowFlags flags = Wnd->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, OnTop);
    // setWindowFlags would re-create the window and hide it; these two only tell the window system.
    Wnd->overrideWindowFlags(flags);
    // Before the native window exists there is no handle, and only the widget's flags carry the
    // new band.
    if (QWindow *handle = Wnd->windowHandle())
        handle->setFlags(flags);
}

void GetWindowsVersion(Integer &Major, Integer &Minor)
{
    Major = 10;
    Minor = 0;
}
