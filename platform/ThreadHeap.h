#pragma once
// Memory that a thread about to end gives back without touching the heap. Each free takes a lock that many
// threads share (an arena's, and at a thread's first use of the heap also the list of arenas), and thousands
// of load threads ending at once would queue for it. Blocks freed here go on a list without locks instead;
// the next allocation here hands them back to the heap, on the allocating thread.
#include <cstddef>
#include <new>

void *ThreadHeapAllocate(size_t Size);
void ThreadHeapFree(void *Block) noexcept;

// For containers and shared objects whose last owner may be such a thread.
template <class T>
struct TThreadHeapAllocator {
    using value_type = T;
    TThreadHeapAllocator() = default;
    template <class U>
    TThreadHeapAllocator(const TThreadHeapAllocator<U> &)
    {
    }
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(ThreadHeapAllocate(n * sizeof(T)));
    }
    void deallocate(T *p, size_t) noexcept { ThreadHeapFree(p); }
    template <class U>
    bool operator==(const TThreadHeapAllocator<U> &) const
    {
        return true;
    }
};
