#include "APP_Heap.h"

#include <cstdlib>

#if defined(__GLIBC__) && defined(__linux__)
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

void APP_HeapInHugePages()
{
#if defined(__GLIBC__) && defined(__linux__)
    // Every growth of the heap reserves this much more address space; pages
    // are only backed when touched. Freeing keeps it instead of giving it back
    // and growing again.
    size_t const Reserve = size_t(64) << 20;
    size_t const Huge = size_t(2) << 20;
    mallopt(M_TOP_PAD, int(Reserve));
    mallopt(M_TRIM_THRESHOLD, int(2 * Reserve));

    // Grow the heap now (blocks below the mapping threshold until what is
    // left free is used up), then mark the new part.
    char *const Before = static_cast<char *>(sbrk(0));
    if (Before == reinterpret_cast<char *>(-1))
        return;
    void *Blocks[256];
    int Count = 0;
    while (Count < 256 && static_cast<char *>(sbrk(0)) == Before)
        Blocks[Count++] = malloc(100 << 10);
    while (Count > 0)
        free(Blocks[--Count]);
    char *const After = static_cast<char *>(sbrk(0));
    std::uintptr_t const Start = (reinterpret_cast<std::uintptr_t>(Before) + Huge - 1) & ~std::uintptr_t(Huge - 1);
    std::uintptr_t const End = reinterpret_cast<std::uintptr_t>(After);
    if (End > Start)
        madvise(reinterpret_cast<void *>(Start), End - Start, MADV_HUGEPAGE);
#endif
}
