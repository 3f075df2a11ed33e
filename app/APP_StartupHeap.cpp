// draxim's start-up heap. The small blocks the main thread allocates while the
// device starts are cut in order from one region, a pointer moving on, instead
// of going through the C library's bins: a start makes some 80,000 small
// blocks and frees few of them, and each one took the C library's slow path (a
// fifth of the main thread's instructions to its event loop). A block the main
// thread frees meanwhile is kept for the next block of its size. The region
// ends with APP_EndStartupHeap(): from then on, and on other threads, and for
// blocks above SMALL_LIMIT, every block is the C library's; a region block
// freed after the end or by another thread is not reused (the region holds
// the start-up's blocks, most of which live as long as the process).
//
// Built into draxim alone: malloc, calloc, realloc, free and
// malloc_usable_size replace the C library's for the whole process (ELF
// symbol interposition, as the C library supports for replacements) and
// hand every block that is not the region's to the C library's own entry
// points. Aligned allocations (memalign and the like) stay the C library's.

#include "APP_StartupHeap.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C"
{
    void *__libc_malloc(size_t Size);
    void *__libc_calloc(size_t Count, size_t Size);
    void *__libc_realloc(void *Block, size_t Size);
    void __libc_free(void *Block);
}

namespace
{
// Address space reserved for the region; pages are backed as they are used.
size_t const REGION_BYTES = size_t(64) << 20;
// Larger blocks (file contents, buffers that grow) are the C library's.
size_t const SMALL_LIMIT = 1024;
size_t const ALIGN = 16;
// A block's size class, its size with the 8 bytes before it that hold the
// class in units of ALIGN, keeps every block ALIGN-aligned (as the C
// library's own blocks are, with the same overhead).
size_t const HEADER = sizeof(size_t);
size_t const CLASSES = (SMALL_LIMIT + HEADER + ALIGN - 1) / ALIGN + 1;

char *RegionStart = nullptr;
char *RegionEnd = nullptr;
char *RegionNext = nullptr;
// Blocks freed while the region is open, by size class (a list through
// their first bytes).
void *Kept[CLASSES];
// Only the thread that opened the region cuts blocks from it and keeps
// the ones it frees.
thread_local bool Cutting = false;

inline bool InRegion(void const *Block)
{
    return Block >= RegionStart && Block < RegionEnd;
}

inline size_t &ClassOf(void *Block)
{
    return *reinterpret_cast<size_t *>(static_cast<char *>(Block) - HEADER);
}

inline size_t Capacity(size_t Class)
{
    return Class * ALIGN - HEADER;
}

inline void *Cut(size_t Size)
{
    size_t const Class = (Size + HEADER + ALIGN - 1) / ALIGN;
    if (void *const Reused = Kept[Class])
    {
        Kept[Class] = *static_cast<void **>(Reused);
        return Reused;
    }
    // RegionNext, where the next header goes, stays HEADER bytes short of
    // the alignment.
    size_t const Need = Class * ALIGN;
    if (size_t(RegionEnd - RegionNext) < Need)
        return nullptr;
    void *const Block = RegionNext + HEADER;
    RegionNext += Need;
    ClassOf(Block) = Class;
    return Block;
}
}

void APP_BeginStartupHeap()
{
    // Opened again, the region goes on where it was.
    if (RegionStart != nullptr)
    {
        Cutting = true;
        return;
    }
    void *const Region =
        mmap(nullptr, REGION_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (Region == MAP_FAILED)
        return;
    madvise(Region, REGION_BYTES, MADV_HUGEPAGE);
    RegionStart = static_cast<char *>(Region);
    RegionNext = RegionStart + (ALIGN - HEADER);
    RegionEnd = RegionStart + REGION_BYTES;
    Cutting = true;
}

void APP_EndStartupHeap()
{
    Cutting = false;
}

bool APP_StartupHeapOwns(void *Block)
{
    return InRegion(Block);
}

size_t APP_StartupHeapUsed()
{
    return RegionStart == nullptr ? 0 : size_t(RegionNext - RegionStart);
}

extern "C" void *malloc(size_t Size)
{
    if (Cutting && Size <= SMALL_LIMIT)
        if (void *const Block = Cut(Size))
            return Block;
    return __libc_malloc(Size);
}

extern "C" void *calloc(size_t Count, size_t Size)
{
    if (Cutting && (Size == 0 || Count <= SMALL_LIMIT / Size))
        if (void *const Block = Cut(Count * Size))
        {
            // A kept block held data; a fresh one is a zero page.
            std::memset(Block, 0, Count * Size);
            return Block;
        }
    return __libc_calloc(Count, Size);
}

extern "C" void free(void *Block)
{
    if (!InRegion(Block))
    {
        __libc_free(Block);
        return;
    }
    if (!Cutting)
        return;
    size_t const Class = ClassOf(Block);
    *static_cast<void **>(Block) = Kept[Class];
    Kept[Class] = Block;
}

extern "C" void *realloc(void *Block, size_t Size)
{
    if (!InRegion(Block))
        return __libc_realloc(Block, Size);
    if (Size == 0)
    {
        free(Block);
        return nullptr;
    }
    size_t const Old = Capacity(ClassOf(Block));
    if (Size <= Old)
        return Block;
    // A region block that grows moves to the C library.
    void *const Moved = __libc_malloc(Size);
    if (Moved != nullptr)
    {
        std::memcpy(Moved, Block, Old);
        free(Block);
    }
    return Moved;
}

extern "C" size_t malloc_usable_size(void *Block)
{
    if (Block == nullptr)
        return 0;
    if (InRegion(Block))
        return Capacity(ClassOf(Block));
    using T_USABLE = size_t (*)(void *);
    static T_USABLE const Usable = reinterpret_cast<T_USABLE>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return Usable != nullptr ? Usable(Block) : 0;
}
