#ifndef APP_CRASHREPORT_H
#define APP_CRASHREPORT_H

// A fatal signal (segmentation fault, bus error, abort, ...) writes the
// signal, the faulting address, the thread's name and its stack to the error
// output, then ends the process as the signal would have: a crash on a
// user's or a test machine says where it happened. The stack's frames are
// the modules and offsets addr2line reads against the built binaries.

// Installs the handlers; call once, early, before other threads start.
void APP_InstallCrashReport();

#endif
