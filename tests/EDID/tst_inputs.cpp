#include "drxtest.h"
#include "drxtraces.h"

#include "edid_fixture.h"
#include "edid_status.h"

#include "EDID/EDID_SpecialVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

using namespace EdidTest;

namespace
{
constexpr int Template1280x720 = 54;
constexpr int Template4096x2160 = 262;

QByteArray Bytes(CLASS_VARS_BYTE_ARRAY *Var, int Input)
{
    QByteArray Out;
    Var->LinearGetByteArrayValue(Int(), Input, Out);
    return Out;
}

QByteArray Live(int Input)
{
    return Bytes(xEDID_IN_DATA_Desc, Input);
}

int SizeCode(int Input)
{
    return xEDID_IN_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), Input);
}

QString Accepted(int Input)
{
    QBitArray const Bits = xEDID_IN_DATA_SIZE_VALIDITY_Desc->LinearGetBoolArrayValue(Int(), Input);
    QString Text;
    for (int i = 0; i < Bits.size(); ++i)
        Text += Bits.testBit(i) ? '1' : '0';
    return Text;
}

QByteArray Bank(int Slot)
{
    return Bytes(xEDID_BANK_DATA_Desc, Slot);
}

// A client's store request.
void Store(int Input, QByteArray const &Data, int SizeCode, bool Value = true)
{
    xEDID_IN_DATA_STORE_Desc->LinearSetByteArray(Ext(), Data, Input);
    xEDID_IN_DATA_STORE_SIZE_Desc->LinearSetVarSigned(Ext(), SizeCode, Input);
    xEDID_IN_STORE_Desc->LinearSetBool(Ext(), Value, Input);
    Run();
}

void Template(int Input, int Index, bool Value = true)
{
    xEDID_IN_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc->SetBool(Ext(), Value, {Input, 0, Index});
    Run();
}

// Counts the changes of a variable at one linear index while Run runs.
int ChangesOf(CLASS_VARS *Var, int Index, std::function<void()> const &Action)
{
    int Count = 0;
    QMetaObject::Connection const C = QObject::connect(
        Var, &CLASS_VARS::SIGNAL_NewValueEvent,
        [&Count, Index](CLASS_VARS *, QStringList const &, int L, QVariant const &) { Count += L == Index ? 1 : 0; });
    Action();
    QObject::disconnect(C);
    return Count;
}
} // namespace

// Input EDIDs: start-up defaults and restore, store requests, rewrites,
// archive copy and decoding from the end of the synchronisation on.
class TestEdidInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        StartUp();
        SynchroFinishedObj->SetSyncroStatut(true);
        Run();
    }

    void startUp_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sizeCode");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("accepted");
        QByteArray const Zero(512, '\0');
        QByteArray BadCount = Padded(Factory(101), '\0');
        BadCount[126] = 5;
        QTest::newRow("HDMI") << HdmiInput << Bank(101) << 1 << true << "1111";
        QTest::newRow("DisplayPort") << DpInput << Bank(102) << 0 << true << "1111";
        QTest::newRow("OPTIC") << OpticInput << Bank(101) << 1 << true << "1111";
        QTest::newRow("SDVOE") << SdvoeInput << Bank(101) << 1 << true << "1111";
        QTest::newRow("SDI") << SdiInput << Zero << 1 << false << "0000";
        QTest::newRow("SFP") << SfpInput << Zero << 1 << false << "0000";
        QTest::newRow("NDI") << NdiInput << Zero << 1 << false << "0000";
        QTest::newRow("no plug") << NoPlugInput << Zero << 1 << false << "0000";
        QTest::newRow("HDMI, stored") << StoredHdmiInput << Padded(Factory(105), '\0') << 1 << true << "1111";
        QTest::newRow("SDI, stored") << StoredSdiInput << Padded(Factory(104), '\0') << 0 << true << "0000";
        QTest::newRow("no plug, stored") << StoredNoPlugInput << Zero << 1 << false << "0000";
        QTest::newRow("DP, stored with byte 126 = 5") << StoredBadCountInput << BadCount << 0 << true << "1111";
    }
    // Every available plug gets its plug-type default, then its stored EDID.
    void startUp()
    {
        QFETCH(int, input);
        QFETCH(QByteArray, bytes);
        QFETCH(int, sizeCode);
        QFETCH(bool, available);
        QFETCH(QString, accepted);
        QCOMPARE(Live(input), bytes);
        QCOMPARE(SizeCode(input), sizeCode);
        QCOMPARE(xEDID_IN_AVAILABLE_Desc->LinearGetBoolValue(Int(), input), available);
        QCOMPARE(Accepted(input), accepted);
        // Decoded and copied once the synchronisation ended.
        QCOMPARE(Bytes(xEDID_IN_DATA_EXPORT_Desc, input), bytes);
        QCOMPARE(xEDID_IN_DATA_EXPORT_SIZE_Desc->LinearGetVarSignedValue(Int(), input), sizeCode);
    }

    // The stored EDID replaces the default during the start-up; the refused
    // size code of byte 126 = 5 is the one trace; nothing is decoded before
    // the synchronisation ends.
    void startUpSequence()
    {
        QCOMPARE(StartUp().InputDataChanges.count(StoredHdmiInput), 2);
        QCOMPARE(StartUp().InputDataChanges.count(HdmiInput), 1);
        QCOMPARE(StartUp().InputDataChanges.count(SdiInput), 0);
        QStringList const Traces = StartUp().Traces;
        QCOMPARE(Traces.size(), 1);
        QVERIFY2(Traces.first().contains("xEDID_IN_DATA_SIZE"), qPrintable(Traces.first()));
        QVERIFY(!StartUp().Input0Validity);
        QCOMPARE(StartUp().Input0Export, QByteArray(512, '\0'));
    }

    // After the synchronisation the inputs are decoded.
    void decodedAfterSynchro()
    {
        QVERIFY(xEDID_IN_VALIDITY_Desc->LinearGetBoolValue(Int(), HdmiInput));
        QCOMPARE(xEDID_IN_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), HdmiInput), 3737276435u);
        QCOMPARE(Status(INPUT, HdmiInput), Status(BANK, 101));
        QCOMPARE(Status(INPUT, DpInput), Status(BANK, 102));
        QCOMPARE(Status(INPUT, StoredSdiInput), Status(BANK, 104));
        QVERIFY(!xEDID_IN_VALIDITY_Desc->LinearGetBoolValue(Int(), SdiInput));
        QCOMPARE(Status(INPUT, SdiInput), Empty());
    }

    // A store with an accepted size code installs the request area in the
    // live and the stored EDID; a plug without sizes drops it.
    void store()
    {
        QByteArray const Edid = Factory(105) + QByteArray(256, '\0');
        Store(DpInput, Edid, 3);
        QCOMPARE(Live(DpInput), Edid);
        QCOMPARE(SizeCode(DpInput), 3);
        QCOMPARE(Bytes(sEDID_IN_DATA_Desc, DpInput), Edid);
        QCOMPARE(xEDID_IN_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), DpInput), 4057910847u);
        QCOMPARE(Bytes(xEDID_IN_DATA_EXPORT_Desc, DpInput), Edid);
        QCOMPARE(xEDID_IN_DATA_EXPORT_SIZE_Desc->LinearGetVarSignedValue(Int(), DpInput), 3);

        Store(SdiInput, Edid, 3);
        QCOMPARE(Live(SdiInput), QByteArray(512, '\0'));
        QCOMPARE(Bytes(sEDID_IN_DATA_Desc, SdiInput), QByteArray(512, '\0'));
        QCOMPARE(SizeCode(SdiInput), 1);

        // A write of false is a store request too.
        QByteArray const Other = Padded(Factory(113), '\0');
        Store(2, Other, 1, false);
        QCOMPARE(Live(2), Other);
        QCOMPARE(Status(INPUT, 2), Status(BANK, 113));

        // The same bytes again change nothing.
        QCOMPARE(ChangesOf(xEDID_IN_DATA_Desc, 2, [&] { Store(2, Other, 1); }), 0);
        QCOMPARE(ChangesOf(sEDID_IN_DATA_Desc, 2, [&] { Store(2, Other, 1); }), 0);
    }

    // A size change alone updates the archive copy and is not decoded.
    void sizeChangeAlone()
    {
        unsigned int const Hash = xEDID_IN_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), 4);
        xEDID_IN_DATA_SIZE_Desc->LinearSetVarSigned(Com(), 2, 4);
        Run();
        QCOMPARE(xEDID_IN_DATA_EXPORT_SIZE_Desc->LinearGetVarSignedValue(Int(), 4), 2);
        QCOMPARE(xEDID_IN_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), 4), Hash);
        xEDID_IN_DATA_SIZE_Desc->LinearSetVarSigned(Com(), 1, 4);
        Run();
    }

    // Template rewrites go through the store: the first detailed timing changes,
    // the extension blocks and the size code stay.
    void templateRewrite()
    {
        QByteArray const Before = Live(3);
        QStringList const Traces = DrxTest::ErrorTraces([] {
            Template(3, Template4096x2160);
            Template(3, Template1280x720, false);
        });
        QCOMPARE(Traces, QStringList());
        QCOMPARE(Live(3), Before);

        Template(3, Template1280x720);
        QByteArray const After = Live(3);
        QVERIFY(After != Before);
        QCOMPARE(After.mid(128), Before.mid(128));
        QCOMPARE(After.left(54), Before.left(54));
        QCOMPARE(SizeCode(3), 1);
        QCOMPARE(xEDID_IN_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 3), QString("1280x720 60Hz"));
        QCOMPARE(Bytes(sEDID_IN_DATA_Desc, 3), After);

        // Zero bytes cannot be rewritten; an SDI plug's restored EDID reaches
        // the store, which drops it.
        QCOMPARE(ChangesOf(xEDID_IN_DATA_STORE_Desc, SfpInput, [] { Template(SfpInput, Template1280x720); }), 0);
        QByteArray const Sdi = Live(StoredSdiInput);
        QCOMPARE(
            ChangesOf(xEDID_IN_DATA_STORE_Desc, StoredSdiInput, [] { Template(StoredSdiInput, Template1280x720); }), 1);
        QCOMPARE(Live(StoredSdiInput), Sdi);
    }

    // A custom rewrite needs a saved custom slot.
    void customRewrite()
    {
        QByteArray const Before = Live(5);
        xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc->SetBool(Ext(), true, {5, 0, 4});
        Run();
        QCOMPARE(Live(5), Before);
        xCUSTOM_FORMAT_HTOTAL_Desc->LinearSetVarSigned(Int(), 1344, 4);
        xCUSTOM_FORMAT_VTOTAL_Desc->LinearSetVarSigned(Int(), 806, 4);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Int(), true, 4);
        xEDID_IN_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc->SetBool(Ext(), true, {5, 0, 4});
        Run();
        QCOMPARE(xEDID_IN_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 5), QString("1024x768 59.99Hz"));
        QCOMPARE(Live(5).mid(128), Before.mid(128));
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Int(), false, 4);
    }

    // Every plug marks the same 34 templates unusable.
    void templateValidity()
    {
        int Unusable = 0;
        for (int Input = 0; Input < 32; ++Input)
            for (int T = 0; T < 265; ++T)
            {
                bool const Usable =
                    xEDID_IN_EDIT_PREF_FORMAT_FROM_TEMPLATE_VALIDITY_Desc->GetBoolValue(Int(), {Input, 0, T});
                QCOMPARE(Usable,
                         xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_VALIDITY_Desc->LinearGetBoolValue(Int(), T));
                Unusable += Usable ? 0 : 1;
            }
        QCOMPARE(Unusable, 34 * 32);
    }

    // A second end of synchronisation decodes every plug again.
    void secondSynchro()
    {
        xEDID_IN_HASHCODE_Desc->LinearSetVarUnsigned(Int(), 1, HdmiInput);
        SynchroFinishedObj->SetSyncroStatut(true);
        Run();
        QCOMPARE(xEDID_IN_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), HdmiInput), 3737276435u);
    }
};

DRX_TEST(TestEdidInputs)

#include "tst_inputs.moc"
