#include "drxtest.h"
#include "drxtraces.h"

#include "edid_fixture.h"
#include "edid_status.h"

#include "EDID/EDID_ClassBankRequestManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

using namespace EdidTest;

namespace
{
constexpr int Template1280x720 = 54;
constexpr int Template4096x2160 = 262;
constexpr int UserSlot = 7;

QByteArray Area()
{
    QByteArray Bytes;
    xEDID_BANK_REQ_DATA_Desc->LinearGetByteArrayValue(Int(), 0, Bytes);
    return Bytes;
}

int CheckStatus()
{
    return xEDID_BANK_REQ_CHECK_STATUS_Desc->LinearGetVarSignedValue(Int(), 0);
}

void Request(CLASS_VARS_BOOL *Var, int Index, bool Value = true)
{
    Var->LinearSetBool(Ext(), Value, Index);
    Run();
}

// The area as a client leaves it.
void Edit(QByteArray const &Data, int SizeCode, QString const &Label)
{
    xEDID_BANK_REQ_DATA_Desc->LinearSetByteArray(Ext(), Data, 0);
    xEDID_BANK_REQ_DATA_SIZE_Desc->LinearSetVarSigned(Ext(), SizeCode, 0);
    xEDID_BANK_REQ_LABEL_Desc->LinearSetString(Ext(), Label, 0);
    Run();
}

QByteArray Slot(int Index)
{
    QByteArray Bytes;
    xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(Int(), Index, Bytes);
    return Bytes;
}

// Bytes 0 to 127 sum to 0 modulo 256.
bool BaseChecksumOk(QByteArray const &Data)
{
    unsigned int Sum = 0;
    for (int i = 0; i < 128; ++i)
        Sum += static_cast<unsigned char>(Data.at(i));
    return (Sum & 0xFF) == 0;
}

// Positions where two arrays differ.
QList<int> Differences(QByteArray const &A, QByteArray const &B)
{
    QList<int> Positions;
    for (int i = 0; i < qMin(A.size(), B.size()); ++i)
        if (A.at(i) != B.at(i))
            Positions << i;
    return Positions;
}

void SetCustomSlot(int Slot)
{
    xCUSTOM_FORMAT_HTOTAL_Desc->LinearSetVarSigned(Int(), 1344, Slot);
    xCUSTOM_FORMAT_VTOTAL_Desc->LinearSetVarSigned(Int(), 806, Slot);
    xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Int(), true, Slot);
}
} // namespace

// The editing area: check, load, save and the preferred-timing rewrites.
class TestEdidRequests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartUp(); }

    // The start-up leaves the area undecoded; the templates 4096 pixels wide
    // or more (by their names) are marked unusable, every other one usable.
    void startUpState()
    {
        QCOMPARE(StartUp().AreaCheckStatus, 0);
        int Unusable = 0;
        for (int Template = 0; Template < 265; ++Template)
        {
            int const Width = ENUM_TEMPLATE_FORMAT_Desc->GetLiteralValue(Template).section('_', 0, 0).toInt();
            bool const Usable =
                xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_VALIDITY_Desc->LinearGetBoolValue(Int(), Template);
            QVERIFY2(Usable == (Width < 4096), qPrintable(ENUM_TEMPLATE_FORMAT_Desc->GetLiteralValue(Template)));
            Unusable += Usable ? 0 : 1;
        }
        QCOMPARE(Unusable, 34);
    }

    // A check decodes the area; false does nothing.
    void check()
    {
        Edit(QByteArray(512, '\0'), 1, "Check");
        Request(xEDID_BANK_REQ_CHECK_Desc, 0);
        QCOMPARE(CheckStatus(), 2);
        Edit(Padded(Factory(113), char(0xFF)), 1, "Check");
        Request(xEDID_BANK_REQ_CHECK_Desc, 0, false);
        QCOMPARE(CheckStatus(), 2);
        Request(xEDID_BANK_REQ_CHECK_Desc, 0);
        QCOMPARE(CheckStatus(), 1);
        QCOMPARE(Status(REQUEST, 0), Status(BANK, 113));
        QCOMPARE(xEDID_BANK_REQ_LABEL_Desc->LinearGetString(Int(), 0), QString("Check"));
        Edit(QByteArray(512, '\0'), 1, "Check");
        Request(xEDID_BANK_REQ_CHECK_Desc, 0);
        QCOMPARE(CheckStatus(), 2);
        QCOMPARE(Status(REQUEST, 0), Empty());
        QCOMPARE(xEDID_BANK_REQ_LABEL_Desc->LinearGetString(Int(), 0), QString());
    }

    // Loading copies an available slot, with its label and size code, and
    // decodes it; an empty slot is ignored.
    void load()
    {
        Edit(QByteArray(512, '\x11'), 2, "Before");
        Request(xEDID_BANK_REQ_LOAD_Desc, 30);
        QCOMPARE(Area(), QByteArray(512, '\x11'));
        QCOMPARE(xEDID_BANK_REQ_LABEL_Desc->LinearGetString(Int(), 0), QString("Before"));

        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), "Factory", 105);
        Request(xEDID_BANK_REQ_LOAD_Desc, 105, false);
        QCOMPARE(Area(), QByteArray(512, '\x11'));
        Request(xEDID_BANK_REQ_LOAD_Desc, 105);
        QCOMPARE(Area(), Slot(105));
        QCOMPARE(xEDID_BANK_REQ_LABEL_Desc->LinearGetString(Int(), 0), QString("Factory"));
        QCOMPARE(xEDID_BANK_REQ_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), 0), 1);
        QCOMPARE(CheckStatus(), 1);
        QCOMPARE(xEDID_BANK_REQ_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 0), QString("1920x1080 60Hz"));
        xEDID_BANK_LABEL_Desc->LinearSetString(Ext(), QString(), 105);
    }

    // Saves into a user slot store label, size code and bytes; protected
    // slots and invalid EDIDs are refused.
    void save()
    {
        // A protected slot refuses the save before any decoding: the area's
        // status stays VALID although the area now holds zero bytes.
        Edit(Padded(Factory(105), '\0'), 1, "Foo");
        Request(xEDID_BANK_REQ_CHECK_Desc, 0);
        QString const Decoded = Status(REQUEST, 0);
        Edit(QByteArray(512, '\0'), 1, "Foo");
        QStringList const Traces = DrxTest::ErrorTraces([] {
            for (int Protected : {100, 105, 121})
                Request(xEDID_BANK_REQ_SAVE_Desc, Protected);
        });
        QCOMPARE(Traces, QStringList());
        QCOMPARE(Slot(100), Padded(Factory(100), char(0xFF)));
        QCOMPARE(xEDID_BANK_LABEL_Desc->LinearGetString(Int(), 105), QString());
        QCOMPARE(CheckStatus(), 1);

        Edit(Padded(Factory(105), '\0'), 1, "Foo");
        Request(xEDID_BANK_REQ_SAVE_Desc, UserSlot, false);
        QVERIFY(!xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), UserSlot));
        Request(xEDID_BANK_REQ_SAVE_Desc, UserSlot);
        QCOMPARE(Slot(UserSlot), Padded(Factory(105), '\0'));
        QCOMPARE(xEDID_BANK_LABEL_Desc->LinearGetString(Int(), UserSlot), QString("Foo"));
        QCOMPARE(xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), UserSlot), 1);
        QVERIFY(xEDID_BANK_WAS_SETTED_Desc->LinearGetBoolValue(Int(), UserSlot));
        QCOMPARE(Status(BANK, UserSlot), Decoded);
        QCOMPARE(xEDID_BANK_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), UserSlot), 924245250u);

        // The same bytes with another label and size code: stored, not decoded again.
        Edit(Padded(Factory(105), '\0'), 3, "Bar");
        Request(xEDID_BANK_REQ_SAVE_Desc, UserSlot);
        QCOMPARE(xEDID_BANK_LABEL_Desc->LinearGetString(Int(), UserSlot), QString("Bar"));
        QCOMPARE(xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), UserSlot), 3);
        QCOMPARE(xEDID_BANK_HASHCODE_Desc->LinearGetVarUnsignedValue(Int(), UserSlot), 924245250u);

        // An invalid area stores nothing and says why.
        Edit(QByteArray(512, '\0'), 1, "Zero");
        Request(xEDID_BANK_REQ_SAVE_Desc, UserSlot);
        QCOMPARE(CheckStatus(), 2);
        QCOMPARE(Slot(UserSlot), Padded(Factory(105), '\0'));
        QCOMPARE(xEDID_BANK_LABEL_Desc->LinearGetString(Int(), UserSlot), QString("Bar"));

        // An unusable preferred timing is still stored.
        QByteArray Unusable = Factory(104);
        Unusable.replace(54, 18, QByteArray::fromHex("000000100000000000000000000000000000"));
        FixChecksum(Unusable);
        Edit(Padded(Unusable, '\0'), 0, "Odd");
        Request(xEDID_BANK_REQ_SAVE_Desc, UserSlot + 1);
        QCOMPARE(CheckStatus(), 3);
        QCOMPARE(Slot(UserSlot + 1), Padded(Unusable, '\0'));
        QCOMPARE(xEDID_BANK_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), UserSlot + 1), QString("0x0 0Hz"));
    }

    // A template rewrite changes only the first detailed timing and the
    // checksum; a template no EDID can hold changes nothing, silently.
    void templateRewrite()
    {
        Request(xEDID_BANK_REQ_LOAD_Desc, 105);
        QByteArray const Loaded = Area();
        QStringList Traces = DrxTest::ErrorTraces([] {
            Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, Template4096x2160);
            Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, Template1280x720, false);
        });
        QCOMPARE(Traces, QStringList());
        QCOMPARE(Area(), Loaded);

        Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, Template1280x720);
        QByteArray const Rewritten = Area();
        for (int Position : Differences(Loaded, Rewritten))
            QVERIFY2((Position >= 54 && Position <= 71) || Position == 127, qPrintable(QString::number(Position)));
        QVERIFY(Rewritten != Loaded);
        QVERIFY(BaseChecksumOk(Rewritten));
        QCOMPARE(xEDID_BANK_REQ_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), 0), 1);
        QCOMPARE(xEDID_BANK_REQ_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 0), QString("1280x720 60Hz"));
        QCOMPARE(CheckStatus(), 1);

        // An area without a valid EDID is left alone.
        Edit(QByteArray(512, '\0'), 1, QString());
        Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_TEMPLATE_Desc, Template1280x720);
        QCOMPARE(Area(), QByteArray(512, '\0'));
    }

    // A template the format helpers do not know is traced.
    void unknownTemplate()
    {
        Request(xEDID_BANK_REQ_LOAD_Desc, 104);
        QByteArray const Loaded = Area();
        CLASS_EDID_BANK_REQUEST_MANAGER Manager;
        QStringList const Traces =
            DrxTest::ErrorTraces([&] { Manager.EditEdidPrefFormatFromTemplateRequest(nullptr, Int(), 300, true); });
        QCOMPARE(Traces.size(), 1);
        QVERIFY(Traces.first().startsWith(
            "EDID/EDID_ClassBankRequestManager EditEdidPrefFormatFromTemplateRequest() Line "));
        QVERIFY(Traces.first().endsWith(" Format template unknow, template :300"));
        QCOMPARE(Area(), Loaded);
    }

    // A custom rewrite takes a saved custom slot's timing; an unsaved slot does nothing.
    void customRewrite()
    {
        Request(xEDID_BANK_REQ_LOAD_Desc, 104);
        QByteArray const Loaded = Area();
        Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc, 2);
        QCOMPARE(Area(), Loaded);
        SetCustomSlot(2);
        Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc, 2, false);
        QCOMPARE(Area(), Loaded);
        Request(xEDID_BANK_REQ_EDIT_PREF_FORMAT_FROM_CUSTOM_Desc, 2);
        QCOMPARE(xEDID_BANK_REQ_PREF_FORMAT_NAME_Desc->LinearGetString(Int(), 0), QString("1024x768 59.99Hz"));
        for (int Position : Differences(Loaded, Area()))
            QVERIFY((Position >= 54 && Position <= 71) || Position == 127);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(Int(), false, 2);
    }
};

DRX_TEST(TestEdidRequests)

#include "tst_requests.moc"
