#ifndef APP_STARTUPHEAP_H
#define APP_STARTUPHEAP_H

#include <cstddef>

// The start-up heap of draxim (APP_StartupHeap.cpp, linked into draxim only):
// opened by the calling thread, which then cuts its small blocks from it
// until it ends it (opened again, it goes on where it was).
void APP_BeginStartupHeap();
void APP_EndStartupHeap();
// Whether Block is one of the region's.
bool APP_StartupHeapOwns(void *Block);
// Bytes cut so far.
size_t APP_StartupHeapUsed();

#endif
