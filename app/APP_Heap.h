#ifndef APP_HEAP_H
#define APP_HEAP_H

// Reserves the heap the start-up fills in one block backed by huge pages
// where the system allows them: a start allocates some 15 MB in small blocks,
// which otherwise costs one page fault per 4 KB. Call once, before the
// program allocates; does nothing where the C library or the kernel cannot.
void APP_HeapInHugePages();

#endif
