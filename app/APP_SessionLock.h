#ifndef APP_SESSIONLOCK_H
#define APP_SESSIONLOCK_H

// One device a session folder, for its whole run, whatever becomes of the
// names in it: a lock on the folder itself (flock(2) on the descriptor held
// by UTILS_HoldSessionFolder) and a POSIX write lock on the whole of
// "draxim.lock", which holds the process id and which the launcher tests
// with F_GETLK. The kernel releases both however the process ends.

#include <QString>

class QObject;

// Locks the current folder (the session). Why it cannot (another process
// holds it, or a file cannot be made or locked); empty once it is held.
QString APP_LockSession();

// Keeps "draxim.lock" while the device runs: a lock file removed, or
// replaced by another file, is made (or taken) and locked again, so that
// the launcher still sees the device; the folder's lock holds meanwhile.
// Main thread, once the session is locked.
void APP_KeepSessionLockFile(QObject *Parent);

#endif
