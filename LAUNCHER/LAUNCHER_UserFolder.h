#ifndef LAUNCHER_USERFOLDER_H
#define LAUNCHER_USERFOLDER_H

// lanvik's per-user folder for its traces and the licence copy: <user cache
// folder>/lanvik, made 0700. When the cache folder cannot be made (a user
// without a home), <temp>/lanvik-<uid> owned by the user and 0700, else a
// fresh private temporary folder. Never a name another user can hold.

#include <QString>

QString LAUNCHER_UserFolder();

#endif
