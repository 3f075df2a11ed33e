/*
 * Checks that the two disks of the device sit on the expected ATA ports and carry their known
 * partitions, and measures free space for a path. DiskFct_InitDiskInformations has to run first,
 * because it learns the port names that DiskFct_CheckDiskValidity compares with. Port names and
 * partition flags are kept in file-level variables until DiskFct_ResetDiskInformations restores
 * them. The disk lookups go through RootPrefix, but the free-space query does not.
 */
#include "DiskFct_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <sys/statvfs.h>

#define DISK_LOCATION TRACE_LOCATION("MISC/DiskFct_Helpers")

namespace
{
typedef QMap<QString, bool> T_PARTITIONS;

// Every UUID starts as false, meaning not yet seen; CheckPartitions sets it to true.
T_PARTITIONS Table(std::initializer_list<char const *> Uuids)
{
    T_PARTITIONS Partitions;
    for (char const *Uuid : Uuids)
        Partitions.insert(QLatin1String(Uuid), false);
    return Partitions;
}

// File-system UUIDs of the partitions of the device's disk images.
T_PARTITIONS const PrimaryDiskTable = Table({
    "3c944c0a-7083-46e2-ae58-2818fcf73b61",
    "1af7c9b6-9f19-40b7-860b-2d83260b0466",
    "e70af7cb-7358-4a66-9b77-2b35613d11d9",
    "1854b91b-d66c-4f2e-bf9f-35469f24b9c9",
    "4d0547ba-f7b5-4a23-9d3e-7553f62c63d2",
    "89e8d58b-fe03-4fe8-8446-c70105d1c27e",
    "e53cb088-deec-4ab9-b8d2-2c0c4e931844",
});
T_PARTITIONS const SecondaryDiskTable = Table({
    "e7642b7e-a2b1-4d33-8637-2c417ee071e1",
    "ada2ec7f-a811-4ed7-aceb-6b698ec2e31f",
    "374b9f60-9025-46d3-bb00-611346018b09",
});

QString RootPrefix = QStringLiteral("/");
QString DiskFctFirstAtaName;
QString DiskFctSecondAtaName;
// These working copies must stay below the constant tables: objects in one source file are
// initialised in order of definition.
T_PARTITIONS DiskFctPrimaryDiskPartitions = PrimaryDiskTable;
T_PARTITIONS DiskFctSecondaryDiskPartitions = SecondaryDiskTable;

QString BlockFolder()
{
    return RootPrefix + QStringLiteral("sys/block/");
}

QString UuidFolder()
{
    return RootPrefix + QStringLiteral("dev/disk/by-uuid/");
}

// Finds the disk through the first listed partition that is present, then follows its block entry
// and looks for the port name in the target path. One partition is enough here; completeness is
// left to CheckPartitions.
bool CheckHardwareSlot(T_PARTITIONS Partitions, QString const &ExpectedPort)
{
    QString Device;
    for (auto It = Partitions.cbegin(); It != Partitions.cend() && Device.isEmpty(); ++It)
    {
        QFileInfo const Link(UuidFolder() + It.key());
        // For a link, exists() looks at the target, so a dangling link is passed over and the next
        // UUID is tried.
        if (!Link.isSymLink() || !Link.exists())
            continue;
        QString const Partition = Link.symLinkTarget().section(QLatin1Char('/'), -1);
        // Removes exactly one character, turning sda1 into sda, which relies on a single-digit
        // partition number.
        Device = Partition.left(Partition.size() - 1);
    }
    if (Device.isEmpty())
    {
        QvTracesLevelError(DISK_LOCATION + "Unable to get the device partition path", 0);
        return false;
    }
    QFileInfo const Block(BlockFolder() + Device);
    if (!Block.exists())
    {
        QvTracesLevelError(DISK_LOCATION + "The block file does not exist", 0);
        return false;
    }
    QString const Target = Block.symLinkTarget();
    if (!QFileInfo::exists(Target))
    {
        QvTracesLevelError(DISK_LOCATION + "The sym link file does not exist", 0);
        return false;
    }
    return Target.contains(ExpectedPort);
}

// Marks the UUIDs found in the caller's table and traces each missing one instead of stopping at
// the first. Only DiskFct_ResetDiskInformations sets the flags back to false.
bool CheckPartitions(T_PARTITIONS &Partitions)
{
    for (QFileInfo const &Entry : QDir(UuidFolder()).entryInfoList())
        if (Partitions.contains(Entry.baseName()))
            Partitions[Entry.baseName()] = true;
    bool Result = true;
    for (auto It = Partitions.cbegin(); It != Partitions.cend(); ++It)
        if (!It.value())
        {
            QvTracesLevelError(DISK_LOCATION + "The partition with UUID " + It.key() + " is missing", 0);
            Result = false;
        }
    return Result;
}
}

// Returns the free bytes, or 0 for an empty path or a failed query, so a caller cannot tell
// failure from a full partition.
qint64 DiskFct_GetFreePartitionSpace(QString const &Path)
{
    if (Path.isEmpty())
        return 0;
    // statvfs answers wherever the path exists, also where the mount table
    // does not list the root (chroots, some containers).
    QString Existing = QFileInfo(Path).absoluteFilePath();
    // Climbs to the nearest existing folder, so a path can be measured before it is created: for
    // /data/a/b with only /data present, /data is queried. A folder that is its own parent ends
    // the climb.
    while (!QFileInfo::exists(Existing))
    {
        QString const Parent = QFileInfo(Existing).path();
        if (Parent == Existing)
            return 0;
        Existing = Parent;
    }
    struct statvfs Stats;
    if (statvfs(QFile::encodeName(Existing).constData(), &Stats) != 0)
        return 0;
    // Uses the blocks open to unprivileged users; 1000 blocks of 4096 bytes give 4096000. Both
    // factors are widened first so that the product is not computed in a narrower type.
    return static_cast<qint64>(Stats.f_bavail) * static_cast<qint64>(Stats.f_frsize);
}

void DiskFct_InitDiskInformations()
{
    QStringList Targets;
    for (QFileInfo const &Entry : QDir(BlockFolder()).entryInfoList())
        if (Entry.baseName().contains(QLatin1String("sd")))
            Targets << Entry.symLinkTarget();
    QStringList Ports;
    QRegularExpression const Ata(QStringLiteral("ata[0-9]"));
    for (QString const &Target : Targets)
        for (auto Match = Ata.globalMatch(Target); Match.hasNext();)
            Ports << Match.next().captured();
    // Counts matches over all sd entries, not distinct ports. Any total other than two leaves the
    // earlier names as they were.
    if (Ports.size() != 2)
    {
        QvTracesLevelError(DISK_LOCATION + "The ata file list has not the awaited size", 0);
        return;
    }
    // Sorting makes the result independent of the listing order: ata3 and ata1 give ata1 as first
    // port, which belongs to the primary disk.
    Ports.sort();
    DiskFctFirstAtaName = Ports.at(0);
    DiskFctSecondAtaName = Ports.at(1);
}

bool DiskFct_CheckDiskValidity(int DiskType)
{
    T_PARTITIONS *Partitions = nullptr;
    QString Port;
    if (DiskType == DISKFCT_PRIMARY_DISK)
    {
        Partitions = &DiskFctPrimaryDiskPartitions;
        Port = DiskFctFirstAtaName;
    }
    else if (DiskType == DISKFCT_SECONDARY_DISK)
    {
        Partitions = &DiskFctSecondaryDiskPartitions;
        Port = DiskFctSecondAtaName;
    }
    else
    {
        QvTracesLevelError(DISK_LOCATION + "Unknown disk type", 0);
        return false;
    }
    bool const InSlot = CheckHardwareSlot(*Partitions, Port);
    if (!InSlot)
        QvTracesLevelError(DISK_LOCATION + "The disk is missing or is plugged at the wrong slot", 0);
    // Runs even when the slot check failed, so one call traces both kinds of problem.
    bool const Present = CheckPartitions(*Partitions);
    return InSlot && Present;
}

void DiskFct_SetRootPrefix(QString const &Root)
{
    // The folder helpers append relative paths directly, so the prefix must end with a slash:
    // /tmp/x becomes /tmp/x/.
    RootPrefix = Root.endsWith(QLatin1Char('/')) ? Root : Root + QLatin1Char('/');
}

// Reads the constant tables, so the result does not depend on earlier checks. The UUIDs come in
// key order, and an unknown disk type gives an empty list.
QStringList DiskFct_PartitionUuids(int DiskType)
{
    if (DiskType == DISKFCT_PRIMARY_DISK)
        return PrimaryDiskTable.keys();
    if (DiskType == DISKFCT_SECONDARY_DISK)
        return SecondaryDiskTable.keys();
    return QStringList();
}

// Forgets port names and partition flags but keeps the root prefix. DiskFct_InitDiskInformations
// is needed again before the next validity check.
void DiskFct_ResetDiskInformations()
{
    DiskFctFirstAtaName.clear();
    DiskFctSecondAtaName.clear();
    DiskFctPrimaryDiskPartitions = PrimaryDiskTable;
    DiskFctSecondaryDiskPartitions = SecondaryDiskTable;
}

QString DiskFct_FirstAtaName()
{
    return DiskFctFirstAtaName;
}

QString DiskFct_SecondAtaName()
{
    return DiskFctSecondAtaName;
}
