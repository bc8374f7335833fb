/*
 * Passes focus loss on to watchers: each watch pairs an object with a procedure, and while watches
 * exist a single connection to the application's focusChanged signal calls each watcher whose
 * object is still set, the latest added first, with a WM_KILLFOCUS message for the widget that
 * lost focus. The first add makes the connection; when a removal leaves no watches, it is dropped.
 */
#include "ZorPopup.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

bool IsPopupFocusing = false;

namespace {

std::vector<THookForFocus> &Watches()
{
    static std::vector<THookForFocus> W;
    return W;
}

QMetaObject::Connection &HookConnection()
{
    static QMetaObject::Connection C;
    return C;
}

void FocusHook(QWidget *Old, QWidget *Now)
{
    // Focus coming from no widget means nothing lost it, so no message goes out.
    if (!Old)
        return;
    const TCWPStruct Msg{Old, WM_KILLFOCUS, Now};
    // A watcher may add or remove watches: the calls go over the list as it was.
    const std::vector<THookForFocus> Copy = Watches();
    for (auto It = Copy.rbegin(); It != Copy.rend(); ++It)
        if (It->AObject)
            It->Proc(It->AObject, &Msg);
}

} // namespace

void AddHookForFocus(QObject *AObject, TWndHookProc Proc)
{
    auto &W = Watches();
    // Watches whose object reads as null are pruned first, and a pair already watched is not added
    // again.
    std::erase_if(W, [](const THookForFocus &E) { return !E.AObject; });
    if (!AObject || !Proc ||
        std::any_of(W.begin(), W.end(), [&](const THookForFocus &E) { return E.AObject == AObject && E.Proc == Proc; }))
        return;
    W.push_back({AObject, Proc});
    // Without an application object no connection is made; a later add makes it.
    if (!HookConnection() && qApp)
        HookConnection() = QObject::connect(qApp, &QApplication::focusChanged, qApp, &FocusHook);
}

void RemoveHookForFocus(QObject *AObject)
{
    auto &W = Watches();
    // Only the first watch of this object is removed, even when it has watches with several
    // procedures.
    const auto It = std::find_if(W.begin(), W.end(), [&](const THookForFocus &E) { return E.AObject == AObject; });
    if (It != W.end())
        W.erase(It);
    std::erase_if(W, [](const THookForFocus &E) { return !E.AObject; });
    if (W.empty() && HookConnection()) {
        QObject::disconnect(HookConnection());
        HookConnection() = {};
    }
}
