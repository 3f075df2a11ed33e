#include "drxtest.h"

#include "edid_fixture.h"
#include "edid_status.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

using namespace EdidTest;

Q_DECLARE_METATYPE(EdidTest::T_HOLDER)

namespace
{
struct T_PLUG_VARS
{
    CLASS_VARS_BYTE_ARRAY *Data;
    CLASS_VARS_SIGNED<int> *Size;
    CLASS_VARS_BOOL *Validity;
};

T_PLUG_VARS VarsOf(T_HOLDER Kind)
{
    if (Kind == MOC)
        return {xEDID_MOC_DATA_Desc, xEDID_MOC_DATA_SIZE_Desc, xEDID_MOC_VALIDITY_Desc};
    return {xEDID_OUT_DATA_Desc, xEDID_OUT_DATA_SIZE_Desc, xEDID_OUT_VALIDITY_Desc};
}
} // namespace

// Monitoring-output and output EDIDs reported by the internal link.
class TestEdidPlugs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartUp(); }

    void followTheLink_data()
    {
        QTest::addColumn<T_HOLDER>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("monitoring outputs") << MOC << 0 << 1;
        QTest::newRow("outputs") << OUTPUT << 5 << 6;
    }
    // Changes wait for the end of the synchronisation, which decodes every
    // plug; afterwards a change of the bytes, the size code or the validity
    // decodes that plug alone, with its current bytes and size code.
    void followTheLink()
    {
        QFETCH(T_HOLDER, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        T_PLUG_VARS const V = VarsOf(kind);
        QByteArray const Edid = Padded(Factory(113), '\0');
        QByteArray const Other = Padded(Factory(104), '\0');

        SynchroFinishedObj->SetSyncroStatut(false);
        V.Data->LinearSetByteArray(Com(), Edid, first);
        Run();
        QCOMPARE(Status(kind, first), Empty());

        SynchroFinishedObj->SetSyncroStatut(true);
        Run();
        QCOMPARE(Status(kind, first), Status(BANK, 113));
        QCOMPARE(Status(kind, second), Empty());

        // Bytes stored without an announcement: only the validity change of
        // the first plug makes it decode them.
        V.Data->CacheWriteVarValue(Other, first, QString());
        V.Data->CacheWriteVarValue(Other, second, QString());
        V.Size->CacheWriteVarValue(0, first, QString());
        V.Size->CacheWriteVarValue(0, second, QString());
        V.Validity->LinearSetBool(Com(), true, first);
        Run();
        QCOMPARE(Status(kind, first), Status(BANK, 104));
        QCOMPARE(Status(kind, second), Empty());

        V.Size->LinearSetVarSigned(Com(), 1, first);
        Run();
        // 128 bytes of EDID and 128 zero bytes now: another hash.
        QVERIFY(Status(kind, first).section('|', 1, 1) != Status(BANK, 104).section('|', 1, 1));
        QCOMPARE(Status(kind, first).section('|', 0, 0), QString("1920x1080 60Hz"));

        // A second end of synchronisation runs the whole pass again.
        SynchroFinishedObj->SetSyncroStatut(true);
        Run();
        QCOMPARE(Status(kind, second), Status(BANK, 104));

        for (int Plug : {first, second})
        {
            V.Data->LinearResetIndex(Com(), Plug);
            V.Size->LinearResetIndex(Com(), Plug);
            V.Validity->LinearResetIndex(Com(), Plug);
        }
        Run();
        QCOMPARE(Status(kind, first), Empty());
    }
};

DRX_TEST(TestEdidPlugs)

#include "tst_plugs.moc"
