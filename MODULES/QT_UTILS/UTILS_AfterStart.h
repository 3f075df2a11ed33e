#ifndef UTILS_AFTERSTART_H
#define UTILS_AFTERSTART_H

// Start-up leftovers that can wait until the event loop has answered its
// first requests: memory the start no longer needs (dropped copies, files
// read ahead). While the start lasts (UTILS_BeginAfterStart to
// UTILS_EndAfterStart) the work is kept; at any other time it runs at once.

#include <functional>

void UTILS_BeginAfterStart();

// Keeps Work for later while the start lasts, else runs it now. Any thread.
void UTILS_AfterStart(std::function<void()> Work);

// Ends the start: what was kept runs on the main thread DelayMs after the
// event loop starts, or when the application quits, whichever comes first.
// Called on the main thread before the event loop.
void UTILS_EndAfterStart(int DelayMs);

// Runs what was kept, in the order it came (the timer's work).
void UTILS_RunAfterStart();

#endif
