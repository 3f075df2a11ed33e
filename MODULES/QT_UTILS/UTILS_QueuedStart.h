#ifndef UTILS_QUEUEDSTART_H
#define UTILS_QUEUEDSTART_H

// The work the start-up queues for the event loop may come after the first
// requests: while it has not run (UTILS_BeginQueuedStart to
// UTILS_EndQueuedStart, the main thread's dispatcher handling the sockets
// first meanwhile), reads are answered at once, and a request that changes
// something is kept for after that work (UTILS_AfterQueuedStart), where it
// ran when the sockets came after the queued work.

#include <functional>

// On the main thread, before the event loop.
void UTILS_BeginQueuedStart();

bool UTILS_QueuedStartPending();

// Keeps Work while the queued work has not run, else runs it now. Any thread.
void UTILS_AfterQueuedStart(std::function<void()> Work);

// The queued work has run: what was kept runs now, in the order it came.
void UTILS_EndQueuedStart();

#endif
