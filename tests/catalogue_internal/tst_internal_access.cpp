/*
 * Checks who may read and write the internal variables, first by calling the access hooks directly
 * and then through real reads and writes. The table test crosses a set of flag values with source
 * tags and with the debug communication switch, a global state that cleanup() turns off after each
 * test. The other tests watch the effects: values sent to the IntSendSet callback, values stored
 * and change signals raised. All of them work on the variables built once by the fixture, so a
 * value written by one test is still there in the next.
 */
#include "drxtest.h"

#include "internal_fixture.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Internal.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QScopeGuard>
#include <QSignalSpy>

// Read and write access of the internal variables by source tag and flag bits.
class TestInternalAccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        InternalFixture::Build();
    }
    // Runs after each test function and each data row, also after a failed one, so debug
    // communication cannot leak into the next.
    void cleanup() { VarsHelpers_EnableInternComm(false); }

    // One variable per flag combination of the catalogue, each asked by every
    // source through the internal kind's hook descriptor.
    void accessTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<unsigned int>("flags");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("write");
        struct Case
        {
            char const *Name;
            unsigned int Flags;
            // Allowed reads and writes of INTERNAL, COM INTERN, MTVW, IMX.
            char const *Read;
            char const *Write;
        };
        // A letter grants access and a dot refuses it. In these rows bit 2 goes with writes by
        // INTERNAL, bit 6 with COM INTERN, bit 22 with MTVW and bit 24 with IMX. For example
        // 0x401E7 has bits 2 and 6 set, hence "IC..", while 0x401E3 lacks bit 2, hence ".C..".
        // Reads by COM INTERN go with bits 5 and 18: 0x401A7 has both, 0x187 has neither.
        Case const Cases[] = {
            {"nLAN_SYNC_NETMASK", 0x401A7, "IC..", "I..."},
            {"nPRECONFIG_BRIDGE_DONE", 0x401E3, "IC..", ".C.."},
            {"nSHUTDOWN_AUX_REQUEST", 0x401A6, "IC..", "I..."},
            {"nLAN_SYNC_ENABLE", 0x187, "I...", "I..."},
            {"nVARSYNC_MOC_READY", 0x401E2, "IC..", ".C.."},
            {"nSERIAL_NUM", 0x401E7, "IC..", "IC.."},
            {"nMTVW_WIDGET_SOURCE_CREATED", 0x680187, "I.M.", "I.M."},
            {"nMONITORING_PIPE_SIZE_H", 0x6C01A7, "ICM.", "I.M."},
            {"nMONITORING_PIPE_UPDATE", 0x6C01A6, "ICM.", "I.M."},
            {"nMONITORING_PIPE_ENABLE", 0x2C01E3, "ICM.", ".C.."},
            {"nTIMER_CURRENT_TIME_MODE", 0x900187, "I..X", "I..."},
            {"nTIMER_VALUE", 0xB80187, "I.MX", "I..."},
            {"nDEBUG_FRAME_WRITE_REQUEST", 0x186, "I...", "I..."},
            {"nMTVW_COLOR", 0x280187, "I.M.", "I..."},
            {"nMTVW_COLOR_UPDATE", 0x280186, "I.M.", "I..."},
            {"nTRACE_IMX_ERROR", 0x1900183, "I..X", "...X"},
        };
        // The order must match the letter positions in Read and Write, since both are indexed with
        // the same t.
        char const *const Tags[] = {"INTERNAL", "COM INTERN", "MTVW", "IMX"};
        // Each case yields 4 + 6 + 1 + 2 + 6 = 19 rows, so the 16 cases make 304.
        for (Case const &C : Cases)
        {
            for (int t = 0; t < 4; ++t)
                QTest::addRow("%s %s", C.Name, Tags[t])
                    << C.Name << C.Flags << Tags[t] << false << (C.Read[t] != '.') << (C.Write[t] != '.');
            // For these clients the flags play no part: read and write are both allowed with debug
            // communication on and both refused with it off.
            for (bool Debug : {false, true})
                for (char const *Client : {"EXTERN", "FAV", "TPP"})
                    QTest::addRow("%s %s debug %d", C.Name, Client, Debug)
                        << C.Name << C.Flags << Client << Debug << Debug << Debug;
            // Allowed both ways although debug communication is off.
            QTest::addRow("%s DIESE INTERN", C.Name) << C.Name << C.Flags << "DIESE INTERN" << false << true << true;
            for (char const *WriteOnly : {"MEM", "FACTORY"})
                QTest::addRow("%s %s", C.Name, WriteOnly) << C.Name << C.Flags << WriteOnly << false << false << true;
            // Asked with debug communication on, to show that the switch does not open access for
            // these tags. The quotes in the row name keep the empty tag visible.
            for (char const *Never : {"INIT", "DEBUG", "IGNORE", "DIESE EXTERN", "REQUEST INTERN", ""})
                QTest::addRow("%s '%s'", C.Name, Never) << C.Name << C.Flags << Never << true << false << false;
        }
    }

    void accessTable()
    {
        QFETCH(QString, name);
        QFETCH(unsigned int, flags);
        QFETCH(QString, source);
        QFETCH(bool, debug);
        QFETCH(bool, read);
        QFETCH(bool, write);
        CLASS_VARS *Var = InternalFixture::Var(name);
        QVERIFY(Var != nullptr);
        // Checked first, so that a changed flag value in the catalogue fails here and not as a
        // puzzling access result.
        QCOMPARE(Var->GetFlags(), flags);
        VarsHelpers_EnableInternComm(debug);
        // The empty tag stands for a source list with no entry at all, not for a list holding an
        // empty string.
        QStringList const Sources = source.isEmpty() ? QStringList() : QStringList{source, "7"};
        QCOMPARE(VAR_INTERNAL_VarsFctDesc.BeforeGet(Var, Sources), read);
        QCOMPARE(VAR_INTERNAL_VarsFctDesc.BeforeSet(Var, Sources), write);
    }

    // Every variable carries the internal hooks: a client read is refused
    // without debug communication and served (sent to IntSendSet) with it.
    void everyVariableFollowsTheDebugSwitch()
    {
        int Sent = 0;
        unsigned int const Key = VARSMANAGER_CallBackInternal_IntSendSet_Register(
            [&Sent](CLASS_VARS *, QStringList const &, int, QVariant const &) { ++Sent; });
        // The callback holds a reference to the local Sent. The guard unregisters it on any way
        // out, including the early return of a failed QCOMPARE, after which the reference would
        // dangle.
        auto const Unregister = qScopeGuard([Key] { VARSMANAGER_CallBackInternal_IntSendSet_Unregister(Key); });
        VarsHelpers_EnableInternComm(true);
        for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
            Var->LinearGet(VAR_EVT_SRC_EXTERN, 0);
        // One read per variable must give exactly one call, so a variable without the hooks makes
        // the count too low.
        QCOMPARE(Sent, VAR_INTERNAL_Desc_List.size());
        VarsHelpers_EnableInternComm(false);
        Sent = 0;
        nLAN_SYNC_NETMASK_Desc->LinearGet(VAR_EVT_SRC_EXTERN, 0);
        // The same kind of read that was served above now sends nothing.
        QCOMPARE(Sent, 0);
        // A refused client write reports the value held, which stays.
        nTRACE_IMX_ERROR_Desc->LinearSetString(VAR_EVT_SRC_EXTERN, QStringLiteral("x"), 0);
        // Sent was still 0 after the refused read, so this one call comes from the refused write.
        QCOMPARE(Sent, 1);
        QCOMPARE(nTRACE_IMX_ERROR_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString());
    }

    void bridgeDoneWrittenByComInternOnly()
    {
        CLASS_VARS_BOOL *Done = nPRECONFIG_BRIDGE_DONE_Desc;
        // The test writes the opposite of the current value, so it does not depend on what the
        // variable held before.
        bool const Before = Done->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0);
        QSignalSpy Spy(Done, &CLASS_VARS::SIGNAL_NewValueEvent);
        Done->LinearSetBool(VAR_EVT_SRC_INTERNAL, !Before, 0);
        QCOMPARE(Done->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), Before);
        // A refused write raises no signal either, so listeners cannot mistake it for a change.
        QCOMPARE(Spy.count(), 0);
        Done->LinearSetBool(VAR_EVT_SRC_COM_INTERN, !Before, 0);
        QCOMPARE(Done->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, 0), !Before);
        QCOMPARE(Spy.count(), 1);
    }

    // Contrasts two variables that differ in bit 0 of their flags: 0x401A6 has it clear and
    // signals even when the value is equal, 0x401A7 has it set and signals a change of value.
    void pulsesSignalEveryWrite()
    {
        QSignalSpy Pulse(nSHUTDOWN_AUX_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        // Writing back the value held rules out a change of value as the cause of the two signals.
        int const Held = nSHUTDOWN_AUX_REQUEST_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0);
        nSHUTDOWN_AUX_REQUEST_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Held, 0);
        nSHUTDOWN_AUX_REQUEST_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Held, 0);
        QCOMPARE(Pulse.count(), 2);

        QSignalSpy Stored(nLAN_SYNC_NETMASK_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        nLAN_SYNC_NETMASK_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 16, 0);
        nLAN_SYNC_NETMASK_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 16, 0);
        // The first 16 replaces another value, the default being 24; the second equals the value
        // held and stays silent.
        QCOMPARE(Stored.count(), 1);
        // Out of the limits 8..32: refused, nothing stored.
        nLAN_SYNC_NETMASK_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 33, 0);
        QCOMPARE(nLAN_SYNC_NETMASK_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0), 16);
        // Puts the default back. A total of 2 also shows that the refused 33 raised no signal.
        nLAN_SYNC_NETMASK_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 24, 0);
        QCOMPARE(Stored.count(), 2);
    }
};

DRX_TEST(TestInternalAccess)
#include "tst_internal_access.moc"
