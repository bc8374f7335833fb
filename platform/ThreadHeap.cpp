/*
 * Frees blocks by pushing them onto a lock-free stack instead of calling free. The next
 * ThreadHeapAllocate, on whatever thread calls it, empties that stack into malloc's heap before it
 * allocates.
 */
#include "ThreadHeap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

struct TFreedBlock {
    TFreedBlock *Next;
};

std::atomic<TFreedBlock *> FreedBlocks{nullptr};

} // namespace

void *ThreadHeapAllocate(size_t Size)
{
    // Whoever allocates takes the whole list, so no block is taken twice.
    for (TFreedBlock *Block = FreedBlocks.exchange(nullptr, std::memory_order_acquire); Block;) {
        TFreedBlock *Next = Block->Next;
        std::free(Block);
        Block = Next;
    }
    // The size is at least a pointer's, so a later free has room to write its list link into the
    // block.
    void *Memory = std::malloc(std::max(Size, sizeof(TFreedBlock)));
    if (!Memory)
        throw std::bad_alloc();
    return Memory;
}

void ThreadHeapFree(void *Memory) noexcept
{
    if (!Memory)
        return;
    auto *Block = static_cast<TFreedBlock *>(Memory);
    Block->Next = FreedBlocks.load(std::memory_order_relaxed);
    while (
        !FreedBlocks.compare_exchange_weak(Block->Next, Block, std::memory_order_release, std::memory_order_relaxed)) {
    }
}
