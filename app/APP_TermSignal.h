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

#endif
