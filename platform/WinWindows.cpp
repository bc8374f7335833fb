/*
 * Answers the library's window questions from Qt widgets, and numbers windows for posted messages.
 * WindowId tags a widget once, with a property and a registry entry. The widget's destroyed signal
 * erases that entry, so WindowOfId finds only living windows. The QPointer gives nullptr should a
 * lookup come before the erase.
 */
#include "WinWindows.h"

#include "WindowFrame.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <unordered_map>

// Tooltip windows are excluded, so the hint windows never count as forms.
bool IsForm(const QWidget *w) { return w && w->isWindow() && w->windowType() != Qt::ToolTip; }

QWidget *ParentControl(const QWidget *w) { return w && !w->isWindow() ? w->parentWidget() : nullptr; }

TRect GetWindowRect(const QWidget *w)
{
    if (!w)
        return {};
    if (w->isWindow())
        return TRect::fromQRect(FrameGeometry(w));
    return TRect::fromQRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

namespace {
constexpr const char *WindowIdProperty = "windowId";
// Never freed: a window that outlives the statics still finds it when it goes.
std::unordered_map<uintptr_t, QPointer<QWidget>> &WindowsById()
{
    static auto *windows = new std::unordered_map<uintptr_t, QPointer<QWidget>>;
    return *windows;
}
} // namespace

uintptr_t WindowId(QWidget *w)
{
    if (!w)
        return 0;
    const QVariant known = w->property(WindowIdProperty);
    if (known.isValid())
        return known.value<uintptr_t>();
    // Counts up from 1, so 0 stays free for nullptr; the static is not guarded, hence the
    // single-thread rule.
    static uintptr_t last = 0;
    const uintptr_t id = ++last;
    w->setProperty(WindowIdProperty, QVariant::fromValue(id));
    WindowsById().emplace(id, w);
    QObject::connect(w, &QObject::destroyed, [id] { WindowsById().erase(id); });
    return id;
}

QWidget *WindowOfId(uintptr_t id)
{
    const auto found = WindowsById().find(id);
    return found != WindowsById().end() ? found->second.data() : nullptr;
}
