#ifndef DISKFCT_HELPERS_H
#define DISKFCT_HELPERS_H

// Free space of a volume, and the hardware check of the device's two disks.

#include <QString>

// Bytes the current user may still write on the volume holding Path (or its
// nearest existing parent); 0 for an empty path or when no volume answers.
// Stateless, callable from any thread.
qint64 DiskFct_GetFreePartitionSpace(QString const &Path);

#endif
