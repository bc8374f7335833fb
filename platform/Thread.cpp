#include "Thread.h"

#include "SysUtils.h"
#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// The end of a thread: set by the thread itself as its very last step, after a self-freeing thread has been
// destroyed, so whoever holds the handle learns of the end only once nothing of the object is left. The system
// takes the thread down after that, which takes seconds when thousands end at once; only then is its slot free
// for a new thread. Until then the kernel lists it in /proc/self/task under its id and the name it gave itself;
// the name tells it from a new thread that got the id after it.
class TThreadEnd : public TWaitableObject {
public:
    std::atomic<DWORD> ExitCode{STILL_ACTIVE};
    std::atomic<pid_t> Tid{0};
    char Name[16] = {}; // as the kernel keeps it: at most 15 characters
    // Whether the id was seen in the process after the end was set, when the name is to be read again while the
    // id stays there, and how often it was read.
    mutable std::atomic<bool> SeenStaying{false};
    mutable std::atomic<int64_t> NameDueNs{0};
    mutable std::atomic<unsigned> NameReads{0};
    // A thread on a stack of its owner's is left joinable: its record in the thread library is freed by whoever
    // first sees it gone, before anybody learns that it is, and not by the thread itself, which would queue at the
    // library's one lock with every other thread ending at the same time. Only in the process that made it.
    bool Joinable = false;
    pid_t Process = 0;
    pthread_t Id{};
    enum TReap : uint8_t { rToReap, rReaping, rReaped };
    mutable std::atomic<uint8_t> ReapState{rToReap};
};

namespace {

std::atomic<uint32_t> ThreadSerial{0};

// The process's id, asked of the system once (a forked child asks again): every probe of an ending thread needs it.
std::atomic<pid_t> CachedProcessId{0};

pid_t OwnProcessId()
{
    static const int forgetInChild = pthread_atfork(nullptr, nullptr, [] { CachedProcessId.store(0); });
    (void)forgetInChild;
    pid_t pid = CachedProcessId.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = getpid();
        CachedProcessId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

// True while the process has a thread with the end's id and name.
bool NamedThreadInProcess(const TThreadEnd &End, pid_t Tid)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", int(Tid));
    FileDescriptor comm(::open(path, O_RDONLY | O_CLOEXEC));
    // Gone, or no /proc to ask (then the end of the body counts). Any other failure, such as no descriptor
    // free, proves nothing: the thread may still run on a stack that its owner frees once it is gone.
    if (comm.Get() < 0)
        return errno != ENOENT;
    char name[sizeof End.Name + 1] = {}; // the name and its line's end
    ssize_t got = ::read(comm.Get(), name, sizeof name - 1);
    if (got > 0 && name[got - 1] == '\n')
        --got;
    return got > 0 && std::string_view(name, size_t(got)) == End.Name;
}

// The pause before the name of a thread that stays is read again; it doubles up to the last one.
constexpr int64_t FirstNameRecheckNs = 250'000'000;
constexpr unsigned NameRecheckDoublings = 4;

// True while the system still has the thread of an end that is set. A signal-0 probe of the id answers in one
// system call: the pollers ask it of every ending thread at every pass, and opening /proc files for thousands
// of them slowed their teardown by up to a third. A thread of this process that has the id may be a new one that got
// it after ours was gone, so its name is read too. A thread leaves moments after its end unless the system makes it
// wait its turn, which thousands ending at once do; so the name is read only from the second answer that the id
// stays, and then at growing pauses, which bound how late such a reuse is seen.
bool StillInProcess(const TThreadEnd &End)
{
    const pid_t tid = End.Tid.load(std::memory_order_acquire);
    if (tgkill(OwnProcessId(), tid, 0) != 0)
        return errno != ESRCH && NamedThreadInProcess(End, tid);
    if (!End.SeenStaying.load(std::memory_order_relaxed)) {
        End.SeenStaying.store(true, std::memory_order_relaxed);
        return true;
    }
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (now < End.NameDueNs.load(std::memory_order_relaxed))
        return true;
    if (!NamedThreadInProcess(End, tid))
        return false;
    const unsigned reads = End.NameReads.fetch_add(1, std::memory_order_relaxed);
    End.NameDueNs.store(now + (FirstNameRecheckNs << std::min(reads, NameRecheckDoublings)), std::memory_order_relaxed);
    return true;
}

// Frees the thread library's record of a joinable thread that has left the process; whoever asks at the same time
// waits until it is freed. The system cleared the thread's id in that record before it let the thread go, so the
// join does not wait.
void Reap(const TThreadEnd &End)
{
    if (!End.Joinable || End.Process != OwnProcessId() || End.ReapState.load(std::memory_order_acquire) == End.rReaped)
        return;
    uint8_t toReap = End.rToReap;
    if (End.ReapState.compare_exchange_strong(toReap, End.rReaping, std::memory_order_acquire)) {
        pthread_join(End.Id, nullptr);
        End.ReapState.store(End.rReaped, std::memory_order_release);
    }
    while (End.ReapState.load(std::memory_order_acquire) != End.rReaped)
        std::this_thread::yield();
}

// True once the thread of an end that is set has left the process; a joinable one is reaped first.
bool GoneFromProcess(const TThreadEnd &End)
{
    if (StillInProcess(End))
        return false;
    Reap(End);
    return true;
}

// Moves the calling thread to the next processor of its set in turn, then gives it the whole set again. A thread
// already on that processor stays put.
void MoveToNextCpuInTurn()
{
    static std::atomic<unsigned> Turn{0};
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    const int count = CPU_COUNT(&allowed);
    if (count < 2)
        return;
    unsigned skip = Turn.fetch_add(1, std::memory_order_relaxed) % unsigned(count);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed) || skip-- != 0)
        ++cpu;
    if (cpu == sched_getcpu())
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
}

DWORD ExitCodeOf(const TThreadEnd &End)
{
    return End.IsSet() && GoneFromProcess(End) ? End.ExitCode.load() : STILL_ACTIVE;
}

} // namespace

TThread::TThread(TThreadStack Stack) : FEnd(std::allocate_shared<TThreadEnd>(TThreadHeapAllocator<TThreadEnd>()))
{
    std::snprintf(FEnd->Name, sizeof FEnd->Name, "vorplex #%06x", ThreadSerial.fetch_add(1) & 0xFFFFFFu);

    // Whoever gives a thread a stack watches it until it is gone (so the stack may go), and reaps it.
    FEnd->Joinable = Stack.Memory != nullptr;
    FEnd->Process = OwnProcessId();
    FSpreadOverCpus = Stack.SpreadOverCpus;
    int error = StartThread(Stack);
    // The system puts a thread's static thread-local storage on its stack: where the libraries loaded at start
    // need more of it than a small stack holds (a profiler's or a sanitizer's runtime), the thread gets one of
    // the system's own stacks instead.
    if (error == EINVAL && (Stack.Memory || Stack.Size != 0))
        error = StartThread(DefaultThreadStack);
    if (error != 0) {
        throw EThread(QStringLiteral("Thread creation error: %1")
                          .arg(QString::fromStdString(std::generic_category().message(error))));
    }
}

int TThread::StartThread(TThreadStack Stack)
{
    // An owned thread is waited for through its end, a self-freeing one by nobody.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, FEnd->Joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
    if (Stack.Memory) {
        pthread_attr_setstack(&attr, Stack.Memory, Stack.Size);
    } else {
        if (Stack.Size != 0)
            pthread_attr_setstacksize(&attr, std::max<size_t>(Stack.Size, PTHREAD_STACK_MIN));
        if (!Stack.GuardPage)
            pthread_attr_setguardsize(&attr, 0);
    }
    // Written before the thread can end: it waits at its gate.
    const int error = pthread_create(&FEnd->Id, &attr, ThreadProc, this);
    pthread_attr_destroy(&attr);
    return error;
}

TThread::~TThread()
{
    if (!FFreesItself) {
        uint32_t closed = gClosed;
        if (FGate.compare_exchange_strong(closed, gSkip, std::memory_order_release))
            FGate.notify_one();
        else
            Terminate();
        // Until the system has taken the thread down: the stack it ran on may be the owner's to free next.
        WaitFor();
    }
    if (const HANDLE handle = FHandle.load(std::memory_order_acquire))
        CloseHandle(handle);
}

HANDLE TThread::Handle() const
{
    HANDLE handle = FHandle.load(std::memory_order_acquire);
    if (handle != 0)
        return handle;
    const HANDLE made = RegisterHandle(FEnd);
    if (FHandle.compare_exchange_strong(handle, made, std::memory_order_acq_rel))
        return made;
    CloseHandle(made);
    return handle;
}

void TThread::Resume()
{
    uint32_t closed = gClosed;
    if (FGate.compare_exchange_strong(closed, gRun, std::memory_order_release))
        FGate.notify_one();
}

DWORD TThread::WaitFor()
{
    FEnd->Wait(INFINITE);
    // The system takes the thread down right after its last step: a matter of microseconds for one thread.
    while (!GoneFromProcess(*FEnd))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    return FEnd->ExitCode.load();
}

void *TThread::ThreadProc(void *arg)
{
    TThread *self = static_cast<TThread *>(arg);
    const std::shared_ptr<TThreadEnd> end = self->FEnd;
    end->Tid.store(gettid(), std::memory_order_release);
    prctl(PR_SET_NAME, end->Name);
    if (self->FSpreadOverCpus)
        MoveToNextCpuInTurn();
    uint32_t gate;
    while ((gate = self->FGate.load(std::memory_order_acquire)) == gClosed)
        self->FGate.wait(gClosed, std::memory_order_acquire);
    if (gate == gRun) {
        try {
            self->Execute();
        } catch (...) {
            // A body's failure ends its thread and nothing else.
        }
        if (self->FreeOnTerminate) {
            self->FFreesItself = true;
            delete self;
        }
    }
    end->ExitCode.store(0);
    end->Set();
    return nullptr;
}

TThreadStackArena::TThreadStackArena(size_t Count)
{
    // Without /proc a thread's end would count once its body returned, while it still runs on its stack.
    if (Count == 0 || Count > SIZE_MAX / SmallThreadStack.Size || ::access("/proc/self/task", R_OK) != 0)
        return;
    // Reserved, not committed: a stack costs only the pages its thread touches.
    void *base = ::mmap(nullptr, Count * SmallThreadStack.Size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return;
    FBase = base;
    FCount = Count;
}

TThreadStackArena::~TThreadStackArena()
{
    if (FBase)
        ::munmap(FBase, FCount * SmallThreadStack.Size);
}

TThreadStack TThreadStackArena::Stack(size_t Index) const
{
    TThreadStack stack = SmallThreadStack;
    stack.SpreadOverCpus = true;
    if (Index >= FCount)
        return stack;
    stack.Memory = static_cast<char *>(FBase) + Index * SmallThreadStack.Size;
    return stack;
}

TThreadEndWatch::TThreadEndWatch(const TThread &Thread) : FEnd(Thread.FEnd) {}

bool TThreadEndWatch::GetExitCode(DWORD &Code) const
{
    if (!FEnd)
        return false;
    Code = ExitCodeOf(*FEnd);
    return true;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD *exitCode)
{
    const std::shared_ptr<TThreadEnd> end = ObjectOfHandleAs<TThreadEnd>(thread);
    if (!end || !exitCode)
        return false;
    *exitCode = ExitCodeOf(*end);
    return true;
}
