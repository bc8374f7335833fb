#pragma once
// The bare pthread loop that the benchmarks hold the load threads against, in the same run: threads with the
// load threads' stack, each waiting at a gate of its own until it is released, then spinning on the clock and
// one run flag, and marking its end as its very last step. Nothing else: no handles, no priorities, no locks.
#include "ProcStatus.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <vector>

class TBareThreads {
public:
    // Creates up to Count threads (fewer when the system refuses one).
    explicit TBareThreads(long Count)
    {
        FThreads.reserve(size_t(Count));
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_attr_setstacksize(&attr, std::max<size_t>(64 * 1024, PTHREAD_STACK_MIN));
        pthread_attr_setguardsize(&attr, 0);
        for (long i = 0; i < Count; ++i) {
            auto thread = std::make_unique<TThread>();
            thread->Run = &FRun;
            pthread_t id;
            if (pthread_create(&id, &attr, Body, thread.get()) != 0)
                break;
            FThreads.push_back(std::move(thread));
        }
        pthread_attr_destroy(&attr);
    }
    TBareThreads(const TBareThreads &) = delete;
    TBareThreads &operator=(const TBareThreads &) = delete;
    // The threads must have ended before their records go.
    ~TBareThreads()
    {
        Stop();
        ReleaseAll();
        while (!AllEnded())
            Nap();
    }

    long Created() const { return long(FThreads.size()); }
    void ReleaseAll()
    {
        for (const auto &thread : FThreads) {
            // Sequentially consistent: notify_one skips the wake when it sees no waiter yet, and a release store
            // may still be on its way then, so a thread that just began to wait would sleep on.
            thread->Gate.store(1, std::memory_order_seq_cst);
            thread->Gate.notify_one();
        }
    }
    void Stop() { FRun.store(false, std::memory_order_relaxed); }
    bool AllEnded() const
    {
        for (const auto &thread : FThreads)
            if (!thread->Ended.load(std::memory_order_acquire))
                return false;
        return true;
    }

    // The pause between two polls of the threads' state.
    static constexpr long NapNs = 1000000;
    static void Nap()
    {
        const timespec pause{0, NapNs};
        nanosleep(&pause, nullptr);
    }

private:
    struct TThread {
        std::atomic<uint32_t> Gate{0};
        std::atomic<bool> Ended{false};
        const std::atomic<bool> *Run = nullptr;
    };

    static void *Body(void *arg)
    {
        TThread *self = static_cast<TThread *>(arg);
        while (self->Gate.load(std::memory_order_acquire) == 0)
            self->Gate.wait(0, std::memory_order_acquire);
        timespec now;
        while (self->Run->load(std::memory_order_relaxed))
            clock_gettime(CLOCK_MONOTONIC, &now);
        self->Ended.store(true, std::memory_order_release);
        return nullptr;
    }

    std::atomic<bool> FRun{true};
    std::vector<std::unique_ptr<TThread>> FThreads;
};

// The number of threads this process has now; -1 when it cannot be read.
inline long ProcessThreadCount() { return ProcStatusField("Threads"); }
