// Disk inventory and checks on fake /sys/block and /dev/disk/by-uuid trees.
#include "drxtest.h"
#include "misc_test.h"

#include "MISC/DiskFct_Helpers.h"

namespace
{
// Checks the disk inventory and the disk validity check on a fake tree in a temporary folder
// instead of the machine's own disks. A FAKE_ROOT points the helpers at that tree and clears what
// they remember; a test then adds disks and partitions as links, runs the inventory, which learns
// the two ATA ports, and then the check, which compares against them. That order matters, as the
// ports found by the inventory are what the check expects. Results are read from return values,
// port names and error trace lines.
QString const Source = QStringLiteral("MISC/DiskFct_Helpers");

// A fake root: block devices linked below their ATA ports, partitions by UUID.
struct FAKE_ROOT
{
    QTemporaryDir Dir;
    // Uses Dir, so it must stay declared after it: members are initialised in the order of their
    // declaration.
    QString Root = Dir.path() + "/";
    FAKE_ROOT()
    {
        QDir().mkpath(Root + "sys/block");
        QDir().mkpath(Root + "dev/disk/by-uuid");
        DiskFct_SetRootPrefix(Root);
        // Port names and the flags of partitions seen belong to the process, not to this object.
        // Without the reset, a data row would find the partitions of the row before it still
        // counted as present.
        DiskFct_ResetDiskInformations();
    }
    ~FAKE_ROOT()
    {
        // Runs before Dir is destroyed, so the helpers no longer point at the tree when it is
        // deleted.
        DiskFct_SetRootPrefix("/");
        DiskFct_ResetDiskInformations();
    }
    // Device "sda" below Port ("ata1"), or below a USB path when Port is empty.
    void Disk(QString const &Device, QString const &Port)
    {
        QString const Bus = Port.isEmpty() ? "usb1/1-1/host6" : Port + "/host0";
        // With "sda" and "ata1" this ends in ata1/host0/block/sda. The port appears only in the
        // link's target, never in sys/block/sda itself.
        QString const Target = Root + "sys/devices/pci0000:00/0000:00:17.0/" + Bus + "/block/" + Device;
        QDir().mkpath(Target);
        QFile::link(Target, Root + "sys/block/" + Device);
    }
    void Partition(QString const &Uuid, QString const &Node)
    {
        // An empty file stands for the device node, so that the UUID link has an existing target.
        MiscTest::WriteFile(Root + "dev/" + Node, "");
        QFile::link(Root + "dev/" + Node, Root + "dev/disk/by-uuid/" + Uuid);
    }
    void Partitions(int Type, QString const &Device, int Skip = 0)
    {
        // Skip leaves out the first partitions without renumbering the rest: with the three
        // secondary UUIDs and Skip 2, only the third is linked, to sdb3.
        QStringList const Uuids = DiskFct_PartitionUuids(Type);
        for (int i = Skip; i < Uuids.size(); ++i)
            Partition(Uuids.at(i), Device + QString::number(i + 1));
    }
};

QStringList Messages(QStringList const &Lines)
{
    QStringList Out;
    for (QString const &Line : Lines)
        Out << Line.section(' ', 4);
    return Out;
}
}

class TestDisks : public QObject
{
    Q_OBJECT
private slots:
    void tables()
    {
        QStringList const Primary = DiskFct_PartitionUuids(DISKFCT_PRIMARY_DISK);
        QStringList const Secondary = DiskFct_PartitionUuids(DISKFCT_SECONDARY_DISK);
        QCOMPARE(Primary.size(), 7);
        QCOMPARE(Secondary.size(), 3);
        QRegularExpression const Form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
        QSet<QString> All;
        for (QString const &Uuid : Primary + Secondary)
        {
            QVERIFY(Form.match(Uuid).hasMatch());
            All.insert(Uuid);
        }
        // 7 + 3 different values: a UUID in both tables would let a partition of one disk count
        // for the other.
        QCOMPARE(All.size(), 10);
        QStringList Sorted = Primary;
        Sorted.sort();
        // The primary table must be in ascending order; the secondary one is not held to this.
        QCOMPARE(Primary, Sorted);
    }

    void inventory_data()
    {
        QTest::addColumn<QStringList>("disks");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The names follow the port and not the device letter: sdb on ata1 comes first although
        // sda is listed before it.
        QTest::newRow("two, listed high first") << QStringList{"sda=ata2", "sdb=ata1"} << "ata1"
                                                << "ata2";
        QTest::newRow("usb stick ignored") << QStringList{"sda=ata1", "sdb=", "sdc=ata3"} << "ata1"
                                           << "ata3";
        QTest::newRow("not sd ignored") << QStringList{"sda=ata1", "nvme0n1=ata5", "sdb=ata4"} << "ata1"
                                        << "ata4";
        // A single digit is read after "ata", so ata12 is taken as ata1.
        QTest::newRow("one digit only") << QStringList{"sda=ata12", "sdb=ata3"} << "ata1"
                                        << "ata3";
        // Exactly two ATA disks are needed. With one or three, both names stay empty and the size
        // error is traced.
        QTest::newRow("one disk") << QStringList{"sda=ata1"} << ""
                                  << "";
        QTest::newRow("three disks") << QStringList{"sda=ata1", "sdb=ata2", "sdc=ata3"} << ""
                                     << "";
    }
    void inventory()
    {
        QFETCH(QStringList, disks);
        QFETCH(QString, first);
        QFETCH(QString, second);
        FAKE_ROOT Fake;
        // "sdb=" gives an empty port, which Disk() turns into a USB path.
        for (QString const &Disk : disks)
            Fake.Disk(Disk.section('=', 0, 0), Disk.section('=', 1));
        QStringList const Lines = MiscTest::Errors([] { DiskFct_InitDiskInformations(); });
        QCOMPARE(DiskFct_FirstAtaName(), first);
        QCOMPARE(DiskFct_SecondAtaName(), second);
        // An empty first name marks the rows where the inventory must fail, and so the rows where
        // one message is expected.
        QCOMPARE(Messages(Lines),
                 first.isEmpty() ? QStringList{"The ata file list has not the awaited size"} : QStringList());
        if (!Lines.isEmpty())
            QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "DiskFct_InitDiskInformations",
                                     "The ata file list has not the awaited size"));
    }

    void failedInventoryKeepsNames()
    {
        FAKE_ROOT Fake;
        Fake.Disk("sda", "ata1");
        Fake.Disk("sdb", "ata2");
        DiskFct_InitDiskInformations();
        // The third disk makes the second inventory fail, which must leave the names of the first
        // one untouched.
        Fake.Disk("sdc", "ata3");
        MiscTest::Errors([] { DiskFct_InitDiskInformations(); });
        QCOMPARE(DiskFct_FirstAtaName(), QString("ata1"));
        QCOMPARE(DiskFct_SecondAtaName(), QString("ata2"));
    }

    void check_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("primaryPort");
        QTest::addColumn<int>("skip");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("messages");
        QString const Slot = "The disk is missing or is plugged at the wrong slot";
        QStringList const Secondary = DiskFct_PartitionUuids(DISKFCT_SECONDARY_DISK);
        QStringList const Primary = DiskFct_PartitionUuids(DISKFCT_PRIMARY_DISK);
        QTest::newRow("both right") << 0 << "ata1" << 0 << true << QStringList();
        QTest::newRow("secondary right") << 1 << "ata1" << 0 << true << QStringList();
        // The inventory saw the primary disk on ata1, but at the check it hangs below ata3. Its
        // partitions are all there, so the slot is the only complaint.
        QTest::newRow("primary in wrong slot") << 0 << "ata3" << 0 << false << QStringList{Slot};
        // The third partition is still linked and is enough to find the disk, so there is no slot
        // message, just one message for each missing UUID.
        QTest::newRow("secondary missing two")
            << 1 << "ata1" << 2 << false
            << QStringList{"The partition with UUID " + Secondary.at(0) + " is missing",
                           "The partition with UUID " + Secondary.at(1) + " is missing"};
        // With all seven primary partitions skipped, nothing leads to the device: the path and
        // slot messages come first, then one message for each UUID in table order.
        QStringList None{"Unable to get the device partition path", Slot};
        for (QString const &Uuid : Primary)
            None << "The partition with UUID " + Uuid + " is missing";
        QTest::newRow("no partition") << 0 << "ata1" << 7 << false << None;
        // 2 is neither disk type, so the check fails with this message alone.
        QTest::newRow("unknown type") << 2 << "ata1" << 0 << false << QStringList{"Unknown disk type"};
    }
    void check()
    {
        QFETCH(int, type);
        QFETCH(QString, primaryPort);
        QFETCH(int, skip);
        QFETCH(bool, valid);
        QFETCH(QStringList, messages);
        FAKE_ROOT Fake;
        Fake.Disk("sda", "ata1");
        Fake.Disk("sdb", "ata2");
        // Must run before the disk is moved below, so that ata1 and ata2 are the ports the check
        // expects.
        DiskFct_InitDiskInformations();
        // The primary disk's block device may hang below another port than the inventory found.
        if (primaryPort != "ata1")
        {
            // The old link has to go first, as QFile::link does not replace an existing name.
            QFile::remove(Fake.Root + "sys/block/sda");
            Fake.Disk("sda", primaryPort);
        }
        // Only the disk under check loses partitions; the other one is always complete, so its
        // state cannot explain a failure.
        Fake.Partitions(DISKFCT_PRIMARY_DISK, "sda", type == 0 ? skip : 0);
        Fake.Partitions(DISKFCT_SECONDARY_DISK, "sdb", type == 1 ? skip : 0);
        // Starts as the opposite of the expected value, so a result that was never assigned cannot
        // pass.
        bool Result = !valid;
        QStringList const Lines = MiscTest::Errors([&] { Result = DiskFct_CheckDiskValidity(type); });
        QCOMPARE(Result, valid);
        QCOMPARE(Messages(Lines), messages);
    }

    void flagsStaySet()
    {
        FAKE_ROOT Fake;
        Fake.Disk("sda", "ata1");
        Fake.Disk("sdb", "ata2");
        DiskFct_InitDiskInformations();
        Fake.Partitions(DISKFCT_SECONDARY_DISK, "sdb");
        // This first check finds all three partitions and sets their flags, on which the second
        // check below depends.
        QVERIFY(DiskFct_CheckDiskValidity(DISKFCT_SECONDARY_DISK));
        // A partition seen once counts as present for the rest of the process.
        QFile::remove(Fake.Root + "dev/disk/by-uuid/" + DiskFct_PartitionUuids(DISKFCT_SECONDARY_DISK).at(2));
        QStringList const Lines = MiscTest::Errors([] { QVERIFY(DiskFct_CheckDiskValidity(DISKFCT_SECONDARY_DISK)); });
        QVERIFY(Lines.isEmpty());
    }

    void noInventoryEmptyPort()
    {
        // Without an inventory the expected port is empty, found in every path.
        FAKE_ROOT Fake;
        Fake.Disk("sda", "ata7");
        Fake.Partitions(DISKFCT_PRIMARY_DISK, "sda");
        QVERIFY(DiskFct_CheckDiskValidity(DISKFCT_PRIMARY_DISK));
    }

    void danglingLinks()
    {
        FAKE_ROOT Fake;
        Fake.Disk("sda", "ata1");
        Fake.Disk("sdb", "ata2");
        DiskFct_InitDiskInformations();
        QStringList const Uuids = DiskFct_PartitionUuids(DISKFCT_SECONDARY_DISK);
        // The first UUID's link dangles: the walk passes it over and takes the next.
        QFile::link(Fake.Root + "dev/none9", Fake.Root + "dev/disk/by-uuid/" + Uuids.at(0));
        // The second UUID leads to sdb2 and so to the disk sdb on the right port, which is why
        // just the first UUID is reported below.
        Fake.Partition(Uuids.at(1), "sdb2");
        Fake.Partition(Uuids.at(2), "sdb3");
        QStringList const Lines = MiscTest::Errors([] { QVERIFY(!DiskFct_CheckDiskValidity(DISKFCT_SECONDARY_DISK)); });
        QCOMPARE(Messages(Lines), QStringList{"The partition with UUID " + Uuids.at(0) + " is missing"});
        // A partition whose block device is absent.
        QFile::remove(Fake.Root + "sys/block/sdb");
        QStringList const Missing = MiscTest::Errors([] { DiskFct_CheckDiskValidity(DISKFCT_SECONDARY_DISK); });
        // Only the first two messages are compared: the block file error and the slot error that
        // follows from it. Later ones would concern single partitions.
        QCOMPARE(Messages(Missing).mid(0, 2),
                 (QStringList{"The block file does not exist", "The disk is missing or is plugged at the wrong slot"}));
    }
};
DRX_TEST(TestDisks)

#include "tst_disk.moc"
