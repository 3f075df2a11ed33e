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

// Keeps "draxim.lock" while the device runs: a lock file replaced by another
// file, or put back after its removal (a second start refused puts it
// back), is locked again, so that the launcher sees the device; one removed
// is not made again (a removal of the whole folder must end). The folder's
// lock refuses a second device meanwhile. Main thread, once the session is
// locked.
void APP_KeepSessionLockFile(QObject *Parent);

#endif
