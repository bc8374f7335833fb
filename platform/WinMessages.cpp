#include "WinMessages.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct QueuedMessage {
    TMessageEvent *Event;
    QThread *Thread;
};

// Messages posted and not yet delivered, oldest first. Recursive, since Qt deletes an event
// it cannot queue inside PostMessage, and the destructor takes the lock again.
std::recursive_mutex QueueLock;
std::vector<QueuedMessage> Queued;

bool IsMessageNumber(UINT msg) { return msg >= WM_USER && msg <= LastMessage; }

} // namespace

TMessageEvent::TMessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
    : QEvent(QEvent::Type(msg)), WParam(wParam), LParam(lParam), FMsg(msg)
{
}

TMessageEvent::~TMessageEvent()
{
    std::lock_guard lock(QueueLock);
    std::erase_if(Queued, [this](const QueuedMessage &q) { return q.Event == this; });
}

TMessageEvent *AsMessage(QEvent *e)
{
    if (!e || !IsMessageNumber(UINT(e->type())))
        return nullptr;
    return dynamic_cast<TMessageEvent *>(e);
}

bool PostMessage(QObject *receiver, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!receiver || !IsMessageNumber(msg))
        return false;
    // Registered before Qt owns it: the receiver's thread may deliver and delete it at once.
    std::lock_guard lock(QueueLock);
    auto *event = new TMessageEvent(msg, wParam, lParam);
    Queued.push_back({event, receiver->thread()});
    QCoreApplication::postEvent(receiver, event);
    return true;
}

LRESULT SendMessage(QObject *receiver, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!receiver || !IsMessageNumber(msg))
        return 0;
    TMessageEvent event(msg, wParam, lParam);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
}

bool RemovePostedMessage(UINT msg)
{
    std::lock_guard lock(QueueLock);
    const auto it = std::find_if(Queued.begin(), Queued.end(), [msg](const QueuedMessage &q) {
        return q.Event->FMsg == msg && q.Thread == QThread::currentThread();
    });
    if (it == Queued.end())
        return false;
    // Qt's queue keeps the event; as an event of no type its delivery does nothing.
    it->Event->t = QEvent::None;
    Queued.erase(it);
    return true;
}
