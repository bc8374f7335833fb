#pragma once
// The platform thread class: an operating-system thread that runs a subclass's Execute once its owner
// starts it, with a handle whose exit status outlives the thread object.
#include "ThreadHeap.h"
#include "WinHandle.h"
#include "WinTypes.h"

#include <atomic>
#include <cstddef>
#include <memory>

constexpr DWORD STILL_ACTIVE = 259;

// The stack a thread gets. Without a guard page an overflow goes unnoticed, so only bodies that need next to
// no stack and recurse nowhere take the small stack; it lets tens of thousands of threads exist, since every
// guard page costs a memory mapping and mappings are capped per process. A stack too small for the static
// thread-local storage of the libraries the process loaded at start gives way to one of the system's default
// size.
struct TThreadStack {
    size_t Size = 0; // 0: the system's default size
    bool GuardPage = true;
    // Size bytes that the thread's owner gives and frees (no guard page then). The owner watches such a thread
    // until its end reports it gone, which also frees the thread library's record of it.
    void *Memory = nullptr;
    // For threads made by the thousand, from a thread that runs ahead of them: the system puts each new thread on
    // another processor than its busy maker's, and threads asleep at their gates are never moved, so they would
    // all wake and end on the processors left. Such a thread starts on the next processor it may use, in turn,
    // before its gate, and may then run on any of them again.
    bool SpreadOverCpus = false;
};
inline constexpr TThreadStack DefaultThreadStack{};
inline constexpr TThreadStack SmallThreadStack{64 * 1024, false};

// Small stacks for many threads, carved from one mapping that goes at once. A stack the system allocates is
// unmapped by its thread on its way out, and each unmapping makes every processor that runs a thread of the
// process drop its address translations: with thousands of load threads ending together, the stop waited for
// that one thread at a time. The owner keeps the arena until every thread given one of its stacks is gone
// from the process (its end watch reports an exit code).
class TThreadStackArena {
public:
    // Room for Count stacks. Where the system refuses the mapping, or the process cannot see its threads
    // leave (no /proc to ask), the arena hands out SmallThreadStack, which the system allocates.
    explicit TThreadStackArena(size_t Count);
    ~TThreadStackArena();
    TThreadStackArena(const TThreadStackArena &) = delete;
    TThreadStackArena &operator=(const TThreadStackArena &) = delete;

    // Stack Index of the arena; past its room or without a mapping, a SmallThreadStack that the system allocates.
    // Threads on the arena's stacks start spread over the processors.
    TThreadStack Stack(size_t Index) const;
    // Leaves the mapping to the process's end, for threads that may still run when the process ends.
    void Abandon() { FBase = nullptr; }

private:
    void *FBase = nullptr;
    size_t FCount = 0;
};

class TThreadEnd;
class TThread;

// A hold on a thread's end, read without any lock: what a poll over thousands of threads needs, where a
// duplicated handle would be looked up in the handle table at every read. It outlives a self-freeing thread.
class TThreadEndWatch {
public:
    TThreadEndWatch() = default;
    explicit TThreadEndWatch(const TThread &Thread);
    // STILL_ACTIVE until the thread has ended and the system has taken it down (its slot counts against the
    // thread limits until then), else its exit code; False for an empty watch.
    bool GetExitCode(DWORD &Code) const;
    void Close() { FEnd.reset(); }
    explicit operator bool() const { return FEnd != nullptr; }

private:
    std::shared_ptr<const TThreadEnd> FEnd;
};

class TThread {
public:
    // The operating-system thread is made here and waits at a start gate until Resume: a constructor
    // cannot start a body that a subclass has not finished building. It is named "vorplex #" and a serial
    // number. Raises EThread when the system refuses the thread; nothing is left behind then.
    explicit TThread(TThreadStack Stack = DefaultThreadStack);
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    // A thread that has not ended is asked to terminate and waited for, until the system has taken it down;
    // one that never started ends without running Execute. A subclass whose Execute may still be running when it is
    // destroyed must call Terminate and WaitFor in its own destructor, before its members go. A thread with
    // FreeOnTerminate destroys itself; once started, its owner must not destroy it.
    virtual ~TThread();

    // A self-freeing thread frees its object as it ends, without a lock of the heap (ThreadHeap.h).
    static void *operator new(size_t Size) { return ThreadHeapAllocate(Size); }
    static void operator delete(void *Memory) noexcept { ThreadHeapFree(Memory); }

    // Opens the start gate; later calls do nothing.
    void Resume();
    void Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
    // Waits until Execute has returned (and a self-freeing thread has been destroyed) and the system has taken
    // the thread down; the exit code.
    DWORD WaitFor();

    // The thread's handle, valid while the object lives. Duplicate it to read the exit status after a
    // self-freeing thread is gone. It enters the handle table at the first call: the thousands of load threads of
    // a run need none, and each would take a lock of the table as it is made and as it ends.
    HANDLE Handle() const;

    // Read by the thread after Execute returns: set it before Resume.
    bool FreeOnTerminate = false;

protected:
    // The thread body. An exception that escapes it ends the thread, as a return would.
    virtual void Execute() = 0;
    bool Terminated() const { return FTerminated.load(std::memory_order_relaxed); }

private:
    friend class TThreadEndWatch;
    static void *ThreadProc(void *self);
    // The system's error number, 0 once the thread exists.
    int StartThread(TThreadStack Stack);

    enum TGate : uint32_t { gClosed, gRun, gSkip };
    std::atomic<uint32_t> FGate{gClosed};
    std::atomic<bool> FTerminated{false};
    bool FFreesItself = false;
    bool FSpreadOverCpus = false;
    std::shared_ptr<TThreadEnd> FEnd;
    mutable std::atomic<HANDLE> FHandle{0};
};

// STILL_ACTIVE until the thread has ended and the system has taken it down, else its exit code (0). False for
// a handle that is closed, unknown or not a thread's.
BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode);
