#pragma once
// Handles of the few kernel objects the library uses (events and threads). A handle is a number in one
// process-wide table, never an address: a closed or unknown handle is refused, not followed.
#include "WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Something a handle can stand for. An object lives while any handle to it (or any owner in code) holds it.
class TKernelObject {
public:
    virtual ~TKernelObject() = default;
};

// A manual-reset signal: once set it stays set until reset; waiters are all released.
class TWaitableObject : public TKernelObject {
public:
    void Set();
    void Reset();
    bool IsSet() const { return FSet.load(std::memory_order_acquire); }
    // False when the timeout passed first; INFINITE waits for ever.
    bool Wait(DWORD milliseconds);

private:
    std::atomic<bool> FSet{false};
    std::mutex FLock;
    std::condition_variable FChanged;
};

// An event object; a thread's end is a waitable object too, but only the thread itself sets it.
class TEvent : public TWaitableObject {};

// Enters an object into the table; 0 when the table cannot take it.
HANDLE RegisterHandle(std::shared_ptr<TKernelObject> object);
// The object behind a handle, or null when the handle is closed, unknown or of another kind.
std::shared_ptr<TKernelObject> ObjectOfHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectOfHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(ObjectOfHandle(handle));
}
// How many handles are open (leak checks).
size_t OpenHandleCount();

BOOL CloseHandle(HANDLE handle);
// A second handle to the same object within this process, with the same rights; close it on its own.
BOOL DuplicateHandle(HANDLE source, HANDLE *target);
// WAIT_OBJECT_0 when the object is signalled (an event set, a thread ended), WAIT_TIMEOUT, or WAIT_FAILED
// for a handle that cannot be waited on.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Unnamed manual-reset events only: an auto-reset event, attributes or a name give 0.
HANDLE CreateEventW(const void *eventAttributes, BOOL manualReset, BOOL initialState, const wchar_t *name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
