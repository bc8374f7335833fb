#pragma once
// Window messages between widgets. A message number from WM_USER up to the end of the WM_APP range
// is used directly as a QEvent type; a message posted or sent to a widget (or any QObject) arrives
// in its event() override as a TMessageEvent:
//
//     bool event(QEvent *e) override
//     {
//         if (TMessageEvent *m = AsMessage(e); m && m->Msg() == WM_USER + 2) { ...; return true; }
//         return QWidget::event(e);
//     }
#include "WinTypes.h"

#include <QEvent>

class QObject;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;
inline constexpr UINT LastMessage = 0xBFFF;

// A message handed straight to a control's window procedure (a control's Perform).
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TMessageEvent : public QEvent {
public:
    TMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam);
    ~TMessageEvent() override;
    UINT Msg() const { return FMsg; }
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result = 0; // what SendMessage returns; the receiver may set it

private:
    friend bool RemovePostedMessage(UINT msg);
    UINT FMsg;
};

// The window message that an event carries; nullptr for any other event.
TMessageEvent *AsMessage(QEvent *e);

// Queues the message for the receiver's thread, from any thread. False when there is no receiver
// or the number lies outside WM_USER..LastMessage.
bool PostMessage(QObject *receiver, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Delivers the message at once on the calling thread (the receiver's) and returns its Result;
// 0 when there is no receiver or the number lies outside WM_USER..LastMessage.
LRESULT SendMessage(QObject *receiver, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Removes the oldest queued message of that number posted to any object of the calling thread:
// it will never be delivered. False when none is queued.
bool RemovePostedMessage(UINT msg);
