#ifndef UTILS_SESSIONFOLDER_H
#define UTILS_SESSIONFOLDER_H

// The folder the device runs on (its current folder, the session), held open
// from the start for the whole run: what writes under it tells with it
// whether the folder is still there, so that nothing makes a removed session
// again. Thread-safe once held.

#include <QString>

// Holds the current folder; its descriptor (close-on-exec, never closed), or
// -1 with Reason set when it cannot be opened. Once only: later calls return
// the same descriptor.
int UTILS_HoldSessionFolder(QString *Reason = nullptr);
// The held folder's descriptor; -1 when none is held.
int UTILS_SessionFolderFd();
// The path the folder was held at.
QString UTILS_SessionFolderPath();
// True when the held folder is gone: removed, or its path now leads to
// another folder or to nothing. False when none is held.
bool UTILS_SessionFolderGone();

#endif
