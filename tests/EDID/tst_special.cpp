/*
 * Checks which bank slot numbers count as protected, and how the special variable behind
 * sEDID_IN_DATA_Desc is described and written. Its descriptor is compared with that of
 * xEDID_IN_DATA_Desc for the shared properties, then its own identifiers are pinned. The last test
 * writes input 30 under different sources and reads it back, while a signal spy counts the save
 * requests. The descriptor is a global shared by the tests, so that input is reset at the end.
 */
#include "drxtest.h"

#include "edid_fixture.h"

#include "EDID/EDID_Helpers.h"
#include "EDID/EDID_SpecialVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

using namespace EdidTest;

// The special input-EDID variable and the protected bank slots.
class TestEdidSpecial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { StartUp(); }

    // The limit sits between 99 and 100. The rows 121, 122 and 4294967295 show that protection
    // goes on past it, up to the largest 32-bit unsigned value.
    void protectedSlots_data()
    {
        QTest::addColumn<unsigned int>("slot");
        QTest::addColumn<bool>("isProtected");
        QTest::newRow("0") << 0u << false;
        QTest::newRow("99") << 99u << false;
        QTest::newRow("100") << 100u << true;
        QTest::newRow("121") << 121u << true;
        QTest::newRow("122") << 122u << true;
        QTest::newRow("4294967295") << 4294967295u << true;
    }
    void protectedSlots()
    {
        QFETCH(unsigned int, slot);
        QFETCH(bool, isProtected);
        QCOMPARE(EdidFct_IsProtectedBank(slot), isProtected);
    }

    // It has the shape of xEDID_IN_DATA and its own identity and persistence.
    void shape()
    {
        QCOMPARE(VAR_SPECIAL_Desc_List.size(), 1);
        QCOMPARE(VAR_SPECIAL_Desc_List.first(), static_cast<CLASS_VARS *>(sEDID_IN_DATA_Desc));
        CLASS_VARS_BYTE_ARRAY const *S = sEDID_IN_DATA_Desc;
        CLASS_VARS_BYTE_ARRAY const *X = xEDID_IN_DATA_Desc;
        QCOMPARE(S->GetVarGroup(), X->GetVarGroup());
        QCOMPARE(S->GetFlags(), X->GetFlags());
        QCOMPARE(S->GetByteMinValue(), X->GetByteMinValue());
        QCOMPARE(S->GetByteMaxValue(), X->GetByteMaxValue());
        QCOMPARE(S->GetIndex(), X->GetIndex());
        QCOMPARE(S->GetExportCategory(), X->GetExportCategory());
        QCOMPARE(S->GetItemArrayCount(), 512);
        QCOMPARE(S->GetVarID(), 5000000u);
        QCOMPARE(S->GetCommID(), 5000000u);
        QCOMPARE(S->GetVarName(), QString("sEDID_IN_DATA"));
        QCOMPARE(S->GetVarType(), QString("VAR_TYPE_SPECIAL"));
        QCOMPARE(S->GetCmdStr(), QString("EIdat"));
        QCOMPARE(S->GetRespStr(), QString("EIdat"));
        QCOMPARE(S->GetVerVar(), 1u);
        // A null result means the memory info is of another class; the QVERIFY then leaves the
        // test before Info is dereferenced.
        auto const *Info = dynamic_cast<CLASS_VARSMEMFAT_INFO_FILE const *>(S->GetMemInfo());
        QVERIFY(Info != nullptr);
        QCOMPARE(int(Info->GetMemLevel()), 1);
        QVERIFY(!VAR_EXT_Desc_List.contains(sEDID_IN_DATA_Desc));
        QCOMPARE(sEDID_IN_DATA_Desc->LinearGetByteArrayDefaultValue(30), QByteArray(512, '\0'));
    }

    // Only the internal link (and the always-allowed sources) write it; its
    // changes ask for a save.
    void access()
    {
        constexpr int Input = 30;
        QByteArray const Edid = Padded(Factory(101), '\0');
        QSignalSpy Saves(sEDID_IN_DATA_Desc, &CLASS_VARS::SIGNAL_SaveVarRequest);
        // A refused write has to leave the 512 zero bytes in place, so the value is read back
        // after both sources.
        for (QStringList const &Refused : {Int(), Ext()})
        {
            sEDID_IN_DATA_Desc->LinearSetByteArray(Refused, Edid, Input);
            QByteArray Value;
            sEDID_IN_DATA_Desc->LinearGetByteArrayValue(Int(), Input, Value);
            QCOMPARE(Value, QByteArray(512, '\0'));
        }
        // Zero here and one after the Com() write: refused writes ask for no save, and the
        // accepted one asks for a single save.
        QCOMPARE(Saves.count(), 0);
        sEDID_IN_DATA_Desc->LinearSetByteArray(Com(), Edid, Input);
        QByteArray Value;
        sEDID_IN_DATA_Desc->LinearGetByteArrayValue(Int(), Input, Value);
        QCOMPARE(Value, Edid);
        QCOMPARE(Saves.count(), 1);
        sEDID_IN_DATA_Desc->LinearResetIndex(Com(), Input);
    }
};

DRX_TEST(TestEdidSpecial)

#include "tst_special.moc"
