#ifndef DISKFCT_HELPERS_H
#define DISKFCT_HELPERS_H

// Free space of a volume, and the hardware check of the device's two disks.

#include <QStringList>

// Bytes the current user may still write on the volume holding Path (or its
// nearest existing parent); 0 for an empty path or when no volume answers.
// Stateless, callable from any thread.
qint64 DiskFct_GetFreePartitionSpace(QString const &Path);

// Disk inventory (hardware only; main thread, start-up). The block devices
// are read from "sys/block/" and "dev/disk/by-uuid/" below the root prefix.
enum
{
    DISKFCT_PRIMARY_DISK = 0,
    DISKFCT_SECONDARY_DISK = 1,
};
// Records the ATA ports of the two disks when exactly two are found.
void DiskFct_InitDiskInformations();
// The disk sits below its recorded port and all its partitions are present.
bool DiskFct_CheckDiskValidity(int DiskType);

// Root of the Linux paths, ending with "/" ("/" by default).
void DiskFct_SetRootPrefix(QString const &Root);
// The partition UUIDs of a disk, in table order (empty for an unknown type).
QStringList DiskFct_PartitionUuids(int DiskType);
// Back to the start state: no port names, no partition seen.
void DiskFct_ResetDiskInformations();
// The port names the inventory recorded.
QString DiskFct_FirstAtaName();
QString DiskFct_SecondAtaName();

#endif
