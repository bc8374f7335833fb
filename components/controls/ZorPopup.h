#pragma once
// Popup lists: the lists of a lister shown as a stack of drop windows, the main list beside an anchor and each
// sub-list beside the item that opened it; opened and closed by hover, clicks and keys, closed when the focus
// leaves them.
#include "WinTypes.h"

#include <QObject>
#include <QPointer>

class QWidget;

// ---- The kill-focus watch ----

inline constexpr UINT WM_KILLFOCUS = 0x0008;

// A focus change as the watchers see it: hwnd loses the focus to wParam (nullptr when the focus leaves the
// application).
struct TCWPStruct {
    QWidget *hwnd = nullptr;
    UINT message = WM_KILLFOCUS;
    QWidget *wParam = nullptr;
};
using PCWPStruct = const TCWPStruct *;
using TWndHookProc = void (*)(QObject *iObject, PCWPStruct Msg);

struct THookForFocus {
    QPointer<QObject> AObject;
    TWndHookProc Proc = nullptr;
};

// Registers Proc to hear of every focus loss in the application, with AObject; a registered pair is not added
// twice. The newest registration hears first; an object freed meanwhile is skipped.
void AddHookForFocus(QObject *AObject, TWndHookProc Proc);
// Removes the first registration of AObject.
void RemoveHookForFocus(QObject *AObject);

// True while a popup list is being shown.
extern bool IsPopupFormShowing;
// True while a popup moves the focus to its newest list.
extern bool IsPopupFocusing;
