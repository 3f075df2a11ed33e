#ifndef APP_TERMSIGNAL_H
#define APP_TERMSIGNAL_H

// SIGTERM, SIGINT and SIGHUP end draxim through its ordinary exit path
// (pending bank saves are flushed, the worker threads stopped) instead of
// killing it on the spot; SIGPIPE is ignored. The signal handler only writes
// to a pipe; the main event loop reads it.

#include <functional>

// Installs the handler; call once, after the application object exists.
void APP_InstallTermSignalHandler();

// Runs in the main thread when one of them arrives, before the exit path (the
// children draxim started are stopped there).
void APP_SetTermCleanup(std::function<void()> Cleanup);

// Waits up to TimeoutMs (-1: no end) for one of them, or for Other to be
// readable (-1: none): true when a signal came (it is taken), false when
// Other is readable or the time is over. For the exit path's own waits,
// while the event loop does not run.
bool APP_WaitTermSignal(int Other, int TimeoutMs);

// How many of them the process has taken (the event loop's and the waits').
int APP_TermSignalsTaken();

#endif
