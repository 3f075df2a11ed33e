/*
 * Checks the preference variables that VarPrefExt_Init creates in VAR_EXT_Pref_Desc_List: their
 * order, identity, defaults, access rights and links. Each preference exists as a pair, a command
 * twin that clients write and a stored variable that carries memory info. A write to the stored
 * one reaches the twin when its source is "MEM", but not for "INTERNAL" or "FACTORY". The
 * variables are created once and shared, so each test has to leave behind the values that the
 * later ones start from; Qt Test runs them in the order declared.
 */
#include "drxtest.h"

#include "cb_fixture.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QSignalSpy>

class TestPrefVars : public QObject
{
    Q_OBJECT

    static QByteArray Ip(int A, int B, int C, int D)
    {
        // Appending single chars keeps zero parts, which would end the data if it were built from
        // a plain C string.
        QByteArray R;
        R.append(char(A)).append(char(B)).append(char(C)).append(char(D));
        return R;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        CbFixture_Foundations();
        VarPrefExt_Init();
        // Start values come from InitVar alone; no preference bank is loaded in this class.
        for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
            Var->InitVar();
    }
    void cleanupTestCase() { VarPrefExt_Release(); }

    void registrationOrder()
    {
        // The six commands come first and their stored partners follow in the same order, so the
        // partner of position n is n + 6. The rows test picks variables by these positions.
        QStringList const Expected{"xPREF_USER_CMD_LAN_V4_ENABLE_DHCP",
                                   "xPREF_USER_CMD_LAN_V4_DEVICE_IP",
                                   "xPREF_USER_CMD_SCREEN_IS_SEAMLESS",
                                   "xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE",
                                   "xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION",
                                   "xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS",
                                   "xPREF_USER_LAN_V4_ENABLE_DHCP",
                                   "xPREF_USER_LAN_V4_DEVICE_IP",
                                   "xPREF_USER_SCREEN_IS_SEAMLESS",
                                   "xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE",
                                   "xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION",
                                   "xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS"};
        QStringList Names;
        for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
            Names << Var->GetVarName();
        QCOMPARE(Names, Expected);
        // A second call creates nothing.
        VarPrefExt_Init();
        QCOMPARE(VAR_EXT_Pref_Desc_List.size(), 12);
    }

    void rows_data()
    {
        // Row counts from 0 while the test names count from 1.
        QTest::addColumn<int>("Row");
        QTest::addColumn<QString>("Code");
        // Ids follow the position: 11183 + Row for a command, 11131 + Row - 6 for a stored row, so
        // Row 11 gives 11136.
        QTest::addColumn<unsigned int>("Id");
        QTest::addColumn<unsigned int>("Flags");
        QTest::addColumn<bool>("Stored");
        QTest::newRow("1") << 0 << "PCedh" << 11183u << 0x59Bu << false;
        // The address rows carry one flag bit more than their neighbours, 0x1000: 0x59B becomes
        // 0x159B here and 0x58F becomes 0x158F below.
        QTest::newRow("2") << 1 << "PCdip" << 11184u << 0x159Bu << false;
        QTest::newRow("3") << 2 << "PCpis" << 11185u << 0x59Bu << false;
        QTest::newRow("6") << 5 << "PCtfc" << 11188u << 0x59Bu << false;
        QTest::newRow("7") << 6 << "PUedh" << 11131u << 0x58Fu << true;
        QTest::newRow("8") << 7 << "PUdip" << 11132u << 0x158Fu << true;
        QTest::newRow("9") << 8 << "PUpis" << 11133u << 0x58Fu << true;
        QTest::newRow("12") << 11 << "PUtfc" << 11136u << 0x58Fu << true;
    }
    void rows()
    {
        QFETCH(int, Row);
        QFETCH(QString, Code);
        QFETCH(unsigned int, Id);
        QFETCH(unsigned int, Flags);
        QFETCH(bool, Stored);
        CLASS_VARS *Var = VAR_EXT_Pref_Desc_List.at(Row);
        QCOMPARE(Var->GetCmdStr(), Code);
        QCOMPARE(Var->GetRespStr(), Code);
        QCOMPARE(Var->GetCommID(), Id);
        QCOMPARE(Var->GetVarID(), Id);
        QCOMPARE(Var->GetFlags(), Flags);
        QCOMPARE(Var->GetMemInfo() != nullptr, Stored);
        QCOMPARE(Var->GetVarGroup(), Stored ? QString("PREF_USERS") : QString("PREF_USERS_COMMAND"));
        // Without an index a variable has a single item, which is why linear index 0 is used
        // throughout.
        QVERIFY(Var->GetIndex() == nullptr);
    }

    // Has to run before recallMirror, which ends with the seamless command twin at true, where
    // false is expected here.
    void defaultsAfterEmptyBank()
    {
        QByteArray const Expected = Ip(192, 168, 2, 140);
        QCOMPARE(xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toByteArray(), Expected);
        QCOMPARE(xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toByteArray(), Expected);
        QCOMPARE(xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearGetDefaultValue(0).toByteArray(), Expected);
        QVERIFY(xPREF_USER_LAN_V4_DEVICE_IP_Desc->HasACustomDefaultValue());
        QCOMPARE(xPREF_USER_SCREEN_IS_SEAMLESS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
        // The pair starts out unequal, stored true and command false: initialising the stored
        // variable does not align its twin.
        QCOMPARE(xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        QCOMPARE(xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        QCOMPARE(xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
    }

    // A recalled stored preference reaches its command twin; an internal write does not.
    void recallMirror_data()
    {
        QTest::addColumn<QString>("Source");
        QTest::addColumn<bool>("TwinFollows");
        QTest::newRow("MEM") << "MEM" << true;
        QTest::newRow("INTERNAL") << "INTERNAL" << false;
        QTest::newRow("FACTORY") << "FACTORY" << false;
    }
    void recallMirror()
    {
        QFETCH(QString, Source);
        QFETCH(bool, TwinFollows);
        struct Pair
        {
            CLASS_VARS_BOOL *Stored;
            CLASS_VARS_BOOL *Twin;
        } const Pairs[] = {
            {xPREF_USER_LAN_V4_ENABLE_DHCP_Desc, xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc},
            {xPREF_USER_SCREEN_IS_SEAMLESS_Desc, xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc},
            {xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc, xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc},
            {xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc,
             xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc},
            {xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc, xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc},
        };
        // The event source is a list of strings, so the name from the data row becomes a list with
        // one entry.
        QStringList const Src{Source};
        for (Pair const &P : Pairs)
        {
            bool const Before = P.Stored->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0);
            // Both sides start equal, so a twin that differs afterwards can only have followed the
            // write. For seamless, Before is true: "MEM" turns both to false, "INTERNAL" only the
            // stored one.
            P.Twin->LinearSetBool(VAR_EVT_SRC_INIT, Before, 0);
            P.Stored->LinearSetBool(Src, !Before, 0);
            QCOMPARE(P.Stored->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), !Before);
            QCOMPARE(P.Twin->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), TwinFollows ? !Before : Before);
            // Restores the stored value with a source that is not mirrored; the twin keeps its
            // result until the INIT write of the next data row.
            P.Stored->LinearSetBool(VAR_EVT_SRC_INTERNAL, Before, 0);
        }
        // The same check for the address, which is a byte array and so does not fit the table of
        // booleans.
        QByteArray const Old = xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toByteArray();
        xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_INIT, Old, 0);
        QByteArray const New = Ip(10, 0, 0, 7);
        xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(Src, New, 0);
        QCOMPARE(xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toByteArray(), New);
        QCOMPARE(xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, 0).toByteArray(),
                 TwinFollows ? New : Old);
        xPREF_USER_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_INTERNAL, Old, 0);
        // The address twin is put back too, since a "MEM" row has just changed it.
        xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc->LinearSetByteArray(VAR_EVT_SRC_INIT, Old, 0);
    }

    // Clients write the command twins only.
    void clientAccess()
    {
        // Refused without any error: the stored value simply stays false.
        xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, 0);
        QCOMPARE(xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc->LinearSetBool(VAR_EVT_SRC_EXTERN, true, 0);
        QCOMPARE(xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), true);
        // The link runs one way, so a client's write to the command does not alter the stored
        // preference.
        QCOMPARE(xPREF_USER_LAN_V4_ENABLE_DHCP_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), false);
        QVERIFY(xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc->GetMemInfo() == nullptr);
        // Returns the twin to its default for whatever runs next.
        xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc->LinearSetBool(VAR_EVT_SRC_INIT, false, 0);
    }

    // An unchanged value is filtered for "INTERNAL" but reaches the set function for "INIT".
    void unchangedValue()
    {
        CLASS_VARS_BOOL *Stored = xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc;
        QSignalSpy Spy(Stored, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)));
        // Guards the count of 0 below, which a spy that failed to connect would also give.
        QVERIFY(Spy.isValid());
        // Counts as unchanged only while the stored value is false, so recallMirror must have put
        // it back.
        Stored->LinearSetBool(VAR_EVT_SRC_INTERNAL, false, 0);
        QCOMPARE(Spy.count(), 0);
        Stored->LinearSetBool(VAR_EVT_SRC_INIT, false, 0);
        QCOMPARE(Spy.count(), 1);
        QCOMPARE(Spy.at(0).at(3).toBool(), false);
    }
};

DRX_TEST(TestPrefVars)
#include "tst_pref.moc"
