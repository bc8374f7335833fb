#include "WinHandle.h"

#include <chrono>
#include <unordered_map>

void TWaitableObject::Set()
{
    {
        std::lock_guard lock(FLock);
        FSet.store(true, std::memory_order_release);
    }
    FChanged.notify_all();
}

void TWaitableObject::Reset()
{
    std::lock_guard lock(FLock);
    FSet.store(false, std::memory_order_release);
}

bool TWaitableObject::Wait(DWORD milliseconds)
{
    if (IsSet())
        return true;
    std::unique_lock lock(FLock);
    const auto isSet = [this] { return FSet.load(std::memory_order_acquire); };
    if (milliseconds == INFINITE) {
        FChanged.wait(lock, isSet);
        return true;
    }
    return FChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), isSet);
}

namespace {

class THandleTable {
public:
    HANDLE Add(std::shared_ptr<TKernelObject> object)
    {
        std::lock_guard lock(FLock);
        const HANDLE handle = FNext;
        FNext += 4; // like the system's, handles are multiples of four and never 0
        FObjects.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<TKernelObject> Find(HANDLE handle)
    {
        std::lock_guard lock(FLock);
        const auto it = FObjects.find(handle);
        return it == FObjects.end() ? nullptr : it->second;
    }

    // The object leaves the table under the lock but is released outside it: its destructor may close
    // handles of its own.
    std::shared_ptr<TKernelObject> Remove(HANDLE handle)
    {
        std::lock_guard lock(FLock);
        const auto it = FObjects.find(handle);
        if (it == FObjects.end())
            return nullptr;
        std::shared_ptr<TKernelObject> object = std::move(it->second);
        FObjects.erase(it);
        return object;
    }

    size_t Count()
    {
        std::lock_guard lock(FLock);
        return FObjects.size();
    }

private:
    std::mutex FLock;
    std::unordered_map<HANDLE, std::shared_ptr<TKernelObject>> FObjects;
    HANDLE FNext = 4;
};

// Never destroyed: threads that free themselves may close their handles while the process exits.
THandleTable &Table()
{
    static THandleTable *table = new THandleTable;
    return *table;
}

} // namespace

HANDLE RegisterHandle(std::shared_ptr<TKernelObject> object)
{
    if (!object)
        return 0;
    return Table().Add(std::move(object));
}

std::shared_ptr<TKernelObject> ObjectOfHandle(HANDLE handle)
{
    if (handle == 0)
        return nullptr;
    return Table().Find(handle);
}

size_t OpenHandleCount()
{
    return Table().Count();
}

BOOL CloseHandle(HANDLE handle)
{
    return Table().Remove(handle) != nullptr;
}

BOOL DuplicateHandle(HANDLE source, HANDLE *target)
{
    std::shared_ptr<TKernelObject> object = ObjectOfHandle(source);
    if (!object || !target)
        return false;
    *target = RegisterHandle(std::move(object));
    return *target != 0;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const std::shared_ptr<TWaitableObject> object = ObjectOfHandleAs<TWaitableObject>(handle);
    if (!object)
        return WAIT_FAILED;
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HANDLE CreateEventW(const void *eventAttributes, BOOL manualReset, BOOL initialState, const wchar_t *name)
{
    if (eventAttributes || !manualReset || name)
        return 0;
    auto event = std::make_shared<TEvent>();
    if (initialState)
        event->Set();
    return RegisterHandle(std::move(event));
}

BOOL SetEvent(HANDLE event)
{
    const std::shared_ptr<TEvent> object = ObjectOfHandleAs<TEvent>(event);
    if (!object)
        return false;
    object->Set();
    return true;
}

BOOL ResetEvent(HANDLE event)
{
    const std::shared_ptr<TEvent> object = ObjectOfHandleAs<TEvent>(event);
    if (!object)
        return false;
    object->Reset();
    return true;
}
