// A library with more static thread-local storage than a small thread stack holds, as a profiler's or a
// sanitizer's runtime has. The system places the storage of the libraries loaded at start on every thread's
// stack; tests preload this one into a child run.
#include <cstddef>

extern "C" {
__attribute__((visibility("default"))) thread_local char BigStaticTls[96 * 1024];

// Keeps the storage in use, so that no linker drops it.
__attribute__((visibility("default"))) char *BigStaticTlsOfThisThread() { return BigStaticTls; }
}
