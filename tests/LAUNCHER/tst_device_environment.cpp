// The environment the launcher starts the device in.
#include "drxtest.h"

#include "app/APP_DeviceEnvironment.h"

// Runs APP_DeviceEnvironment on a small base environment and compares the GLIBC_TUNABLES it
// returns: huge pages are switched on by default, but a value the user set for the same tunable
// wins. The data rows pair the variable before the call with the text expected after it.
class TestDeviceEnvironment : public QObject
{
    Q_OBJECT
private slots:
    void hugePageTunable_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A null string stands for a variable that is not set at all.
        QTest::newRow("none") << QString() << "glibc.malloc.hugetlb=1";
        QTest::newRow("other tunables kept") << "glibc.malloc.tcache_count=0:glibc.rtld.nns=2"
                                             << "glibc.malloc.tcache_count=0:glibc.rtld.nns=2:glibc.malloc.hugetlb=1";
        QTest::newRow("own setting kept") << "glibc.malloc.hugetlb=0" << "glibc.malloc.hugetlb=0";
        QTest::newRow("own setting among others") << "glibc.rtld.nns=2:glibc.malloc.hugetlb=2"
                                                  << "glibc.rtld.nns=2:glibc.malloc.hugetlb=2";
        // The whole name has to match: hugetlbx is another tunable, so the setting is still added.
        QTest::newRow("similar name") << "glibc.malloc.hugetlbx=0" << "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1";
    }
    void hugePageTunable()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QProcessEnvironment Base;
        Base.insert("PATH", "/usr/bin");
        if (!before.isNull())
            Base.insert("GLIBC_TUNABLES", before);
        QProcessEnvironment const Device = APP_DeviceEnvironment(Base);
        QCOMPARE(Device.value("GLIBC_TUNABLES"), after);
        QCOMPARE(Device.value("PATH"), QString("/usr/bin"));
        // PATH and GLIBC_TUNABLES: nothing else may be added.
        QCOMPARE(Device.keys().size(), 2);
    }
};

DRX_TEST(TestDeviceEnvironment)
#include "tst_device_environment.moc"
