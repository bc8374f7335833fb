#include "WinHandle.h"

#include "ThreadHeap.h"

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

// Split into shards, each with its own lock, so that thousands of threads opening and closing handles at
// once (each load thread closes two as it ends) do not queue behind one process-wide lock.
class THandleTable {
public:
    HANDLE Add(std::shared_ptr<TKernelObject> object)
    {
        // Like the system's, handles are multiples of four and never 0.
        const HANDLE handle = FNext.fetch_add(4, std::memory_order_relaxed);
        TShard &shard = ShardOf(handle);
        std::lock_guard lock(shard.Lock);
        shard.Objects.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<TKernelObject> Find(HANDLE handle)
    {
        TShard &shard = ShardOf(handle);
        std::lock_guard lock(shard.Lock);
        const auto it = shard.Objects.find(handle);
        return it == shard.Objects.end() ? nullptr : it->second;
    }

    // The object leaves the table under the lock but is released outside it: its destructor may close
    // handles of its own.
    std::shared_ptr<TKernelObject> Remove(HANDLE handle)
    {
        TShard &shard = ShardOf(handle);
        std::lock_guard lock(shard.Lock);
        const auto it = shard.Objects.find(handle);
        if (it == shard.Objects.end())
            return nullptr;
        std::shared_ptr<TKernelObject> object = std::move(it->second);
        shard.Objects.erase(it);
        return object;
    }

    size_t Count()
    {
        size_t count = 0;
        for (TShard &shard : FShards) {
            std::lock_guard lock(shard.Lock);
            count += shard.Objects.size();
        }
        return count;
    }

private:
    struct alignas(64) TShard {
        std::mutex Lock;
        // A thread that ends closes its handles: the nodes go back without a lock of the heap.
        std::unordered_map<HANDLE, std::shared_ptr<TKernelObject>, std::hash<HANDLE>, std::equal_to<HANDLE>,
                           TThreadHeapAllocator<std::pair<const HANDLE, std::shared_ptr<TKernelObject>>>>
            Objects;
    };
    static constexpr size_t ShardCount = 64;
    TShard &ShardOf(HANDLE handle) { return FShards[(uintptr_t(handle) >> 2) % ShardCount]; }

    TShard FShards[ShardCount];
    std::atomic<HANDLE> FNext{4};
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

size_t OpenHandleCount() { return Table().Count(); }

BOOL CloseHandle(HANDLE handle) { return Table().Remove(handle) != nullptr; }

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
