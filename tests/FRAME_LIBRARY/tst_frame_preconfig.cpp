#include "drxtest.h"
#include "frame_fixture.h"

#include "FRAME_LIBRARY/FRAME_ClassFramePreconfig.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

namespace
{
constexpr int UHD = 17; // UHDTV_2160P: two slots at 60 Hz
constexpr int HD = 14; // HDTV_1080P: one slot
constexpr int CUSTOM_1 = 68; // COMPUTER_CUSTOM_1

// Delivers queued changes, and the requests their slots write in turn.
void Flush()
{
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::sendPostedEvents();
}

int Value(CLASS_VARS_SIGNED<int> *Var, int Slot)
{
    return Var->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {Slot});
}
bool Flag(CLASS_VARS_BOOL *Var)
{
    return Var->GetBoolValue(VAR_EVT_SRC_INTERNAL, {});
}
void Write(CLASS_VARS_SIGNED<int> *Var, int Slot, int V)
{
    Var->SetVarSigned(VAR_EVT_SRC_FACTORY, V, {Slot});
}
void Request(CLASS_VARS_BOOL *Var, bool V = true)
{
    Var->SetBool(VAR_EVT_SRC_FACTORY, V, {});
}
void Available(int First, int Last, bool V = true)
{
    for (int Slot = First; Slot <= Last; ++Slot)
        xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, V, {Slot});
}
QBitArray Validity(int Slot)
{
    return xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->LinearGetBoolArrayValue(VAR_EVT_SRC_INTERNAL, Slot);
}
}

// The still format configuration: the capacity table, the slot rule, the
// pending and applied passes, apply and recall, custom formats and the wait
// for the start-up synchronisation.
class TestFramePreconfig : public QObject
{
    Q_OBJECT
    CLASS_FRAME_PRECONFIG *P = nullptr;
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH *Synchro = nullptr;
    CLASS_SIGNAL_SYNCHRO_MOC_FINISH *PreviousSynchro = nullptr;

    // One timer expiry, and the requests it writes delivered.
    void Expire()
    {
        Flush();
        P->TimerEvent();
        Flush();
    }

private slots:
    void initTestCase()
    {
        FrameTest::StartTraces();
        FrameTest::StartCatalogue();
        PreviousSynchro = SynchroFinishedObj;
        Synchro = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
        SynchroFinishedObj = Synchro;
    }
    void cleanupTestCase()
    {
        SynchroFinishedObj = PreviousSynchro;
        delete Synchro;
    }
    void init()
    {
        Synchro->SetSyncroStatut(true);
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_FACTORY, 60000, 0);
        for (int K = 0; K < 16; ++K)
        {
            xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {K});
            Write(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, K, 0);
        }
        for (int Slot = 0; Slot < 48; ++Slot)
        {
            xSTILL_SLOT_STATUS_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {Slot});
            Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, Slot, HD);
            Write(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, Slot, HD);
            Write(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, Slot, 1);
            Write(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, Slot, 1);
            Write(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, Slot, 0);
            Write(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, Slot, 0);
        }
        Request(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc, false);
        Request(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc, false);
        Request(xSTILL_SLOT_CONFIG_STATUS_ERROR_Desc, false);
        Flush();
        P = new CLASS_FRAME_PRECONFIG(nullptr);
        FrameTest::TakeErrors();
    }
    void cleanup()
    {
        delete P;
        P = nullptr;
        Flush();
    }

    // Slots a format takes, by its timing at the master rate; a master rate
    // of 0 leaves the width rule alone (4096 pixels per slot).
    void capacityTable_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("capacity");
        QTest::newRow("1080p at 60 Hz") << 60000u << HD << 1;
        QTest::newRow("2160p at 60 Hz") << 60000u << UHD << 2;
        QTest::newRow("2160p at 30 Hz master") << 30000u << UHD << 1;
        QTest::newRow("2160p at 120 Hz master") << 120000u << UHD << 4;
        QTest::newRow("PAL, not an output format") << 60000u << 0 << 0;
        QTest::newRow("8192x1080 at 60 Hz") << 60000u << 67 << 2;
        QTest::newRow("8192x1080 at 120 Hz master") << 120000u << 67 << 4;
        QTest::newRow("8192x1080, master 0") << 0u << 67 << 2;
        QTest::newRow("2160p, master 0") << 0u << UHD << 1;
        QTest::newRow("custom slot not set") << 60000u << CUSTOM_1 << 0;
        QTest::newRow("last custom slot not set") << 60000u << 83 << 0;
    }
    void capacityTable()
    {
        QFETCH(unsigned int, rate);
        QFETCH(int, format);
        QFETCH(int, capacity);
        QCOMPARE(P->GetFormatCapacity().size(), 84);
        P->UpdateFormatCapacity(int(rate));
        QCOMPARE(P->GetFormatCapacity().at(format), capacity);
    }

    // A frame takes one or two slots of one frame card.
    void slotRule_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QList<int>>("validSlots");
        QList<int> All, Pairs;
        for (int Slot = 0; Slot < 48; ++Slot)
        {
            All << Slot;
            if (Slot != 23 && Slot != 47)
                Pairs << Slot;
        }
        QTest::newRow("capacity 0") << 0 << QList<int>();
        QTest::newRow("capacity 1") << 1 << All;
        QTest::newRow("capacity 2") << 2 << Pairs;
        QTest::newRow("capacity 3") << 3 << QList<int>();
        QTest::newRow("negative") << -1 << QList<int>();
    }
    void slotRule()
    {
        QFETCH(int, capacity);
        QFETCH(QList<int>, validSlots);
        QList<int> Valid;
        for (int Slot = 0; Slot < 48; ++Slot)
            if (CLASS_FRAME_PRECONFIG::FormatFitsSlot(capacity, Slot))
                Valid << Slot;
        QCOMPARE(Valid, validSlots);
    }

    // The published validity of every available slot follows the rule with
    // the table; unavailable slots keep their (empty) bits.
    void publishedValidity()
    {
        Available(0, 46);
        Expire();
        QList<int> const &Capacity = P->GetFormatCapacity();
        for (int Slot = 0; Slot < 48; ++Slot)
        {
            QBitArray const Bits = Validity(Slot);
            QCOMPARE(Bits.size(), 84);
            for (int Format = 0; Format < 84; ++Format)
                QVERIFY2(Bits.testBit(Format) ==
                             (Slot < 47 && CLASS_FRAME_PRECONFIG::FormatFitsSlot(Capacity.at(Format), Slot)),
                         qPrintable(QString("slot %1 format %2").arg(Slot).arg(Format)));
        }
        QVERIFY(Validity(22).testBit(UHD));
        QVERIFY(!Validity(23).testBit(UHD));
        QVERIFY(Validity(23).testBit(HD));
        QVERIFY(!Validity(0).testBit(CUSTOM_1));
    }

    // Two slots of a two-slot format next to each other: the first frame
    // covers the second slot, which stays unused without an error; a frame
    // crossing the card boundary is an error and blocks apply.
    void pendingPassOccupancyAndErrors()
    {
        Available(0, 23);
        Expire();
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 4, UHD);
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 5, UHD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Expire();
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 4), 2);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 5), 0);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 6), 2);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 30), 0);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, 4), 2);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, 5), 2);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_CAPABILITY_Desc, 5), 2);
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc));
        QVERIFY(Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));

        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 23, UHD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Expire();
        QVERIFY(Flag(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc));
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 23), 0);
        QCOMPARE(P->GetSlotRecords().at(23).PendingStatusCapability, 0);

        QSignalSpy Update(xSTILL_SLOT_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xSTILL_SLOT_PRECONFIG_APPLY_Desc);
        Flush();
        QCOMPARE(Update.count(), 0);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 4), HD);

        // The apply validates the update that came before it.
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 23, HD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Request(xSTILL_SLOT_PRECONFIG_APPLY_Desc);
        Flush();
        QCOMPARE(Update.count(), 1);
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc));
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 4), UHD);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, 4), 2);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, 5), 2);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 23), HD);

        Expire();
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 4), 2);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 5), 0);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, 4), 2);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 30), 0);
        QVERIFY(!Flag(xSTILL_SLOT_CONFIG_STATUS_ERROR_Desc));
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));
    }

    // An apply right after an update whose format is not valid: the new pass
    // finds the error and nothing is applied (the previous pass had none).
    void applyAfterInvalidUpdateIsRefused()
    {
        Available(0, 23);
        Expire();
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc));
        QSignalSpy Update(xSTILL_SLOT_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 23, UHD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Request(xSTILL_SLOT_PRECONFIG_APPLY_Desc);
        Flush();
        QCOMPARE(Update.count(), 0);
        QVERIFY(Flag(xSTILL_SLOT_PRECONFIG_STATUS_ERROR_Desc));
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 23), HD);
    }

    // The applied pass judges the stored capabilities: 0 or more than 2, or
    // a frame crossing the card boundary, is an error on available slots.
    void appliedPassErrors_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("capability");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("status");
        QTest::newRow("two slots inside the card") << 22 << 2 << true << false << 2;
        QTest::newRow("two slots across the card boundary") << 23 << 2 << true << true << 0;
        QTest::newRow("across the boundary, not available") << 23 << 2 << false << false << 0;
        QTest::newRow("one slot at the end") << 47 << 1 << true << false << 2;
    }
    void appliedPassErrors()
    {
        QFETCH(int, slot);
        QFETCH(int, capability);
        QFETCH(bool, available);
        QFETCH(bool, error);
        QFETCH(int, status);
        Available(slot, slot, available);
        Write(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, slot, capability);
        Request(xSTILL_SLOT_CONFIG_UPDATE_Desc);
        Expire();
        QCOMPARE(Flag(xSTILL_SLOT_CONFIG_STATUS_ERROR_Desc), error);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, slot), status);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc, slot), capability);
    }

    // Recall copies the applied configuration into the pending variables;
    // the next pending pass replaces the capability by the format's own.
    void recallRoundTrip()
    {
        Available(0, 23);
        Write(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 8, UHD);
        Write(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, 8, 1);
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 9, 0);
        Request(xSTILL_SLOT_PRECONFIG_RECALL_Desc);
        Flush();
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 8), UHD);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 9), HD);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, 8), 1);
        QCOMPARE(P->GetSlotRecords().at(8).PendingFormat, UHD);
        QVERIFY(P->PendingIsDirty());
        Expire();
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, 8), 2);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 8), 2);
    }

    // Pending counts as changed when any slot's format, capability or status
    // differs from the applied one, unavailable slots included.
    void changedComparison_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("pendingFormat");
        QTest::addColumn<int>("appliedCapability");
        QTest::addColumn<bool>("changed");
        QTest::newRow("same as applied") << 0 << HD << 1 << false;
        QTest::newRow("another one-slot format") << 0 << 10 << 1 << true;
        QTest::newRow("two-slot format") << 0 << UHD << 1 << true;
        QTest::newRow("unavailable slot, same") << 30 << HD << 1 << false;
        QTest::newRow("unavailable slot, format") << 30 << UHD << 1 << true;
        QTest::newRow("unavailable slot, capability only") << 30 << HD << 2 << true;
    }
    void changedComparison()
    {
        QFETCH(int, slot);
        QFETCH(int, pendingFormat);
        QFETCH(int, appliedCapability);
        QFETCH(bool, changed);
        Available(0, 23);
        Expire();
        Write(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, slot, appliedCapability);
        Request(xSTILL_SLOT_CONFIG_UPDATE_Desc);
        Expire();
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, slot, pendingFormat);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Expire();
        QVERIFY(!P->AppliedIsDirty());
        QCOMPARE(Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc), changed);
    }

    // A request written false does nothing.
    void falseRequestsDoNothing()
    {
        Available(0, 0);
        Expire();
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 0, UHD);
        Write(xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, 0, 0);
        for (CLASS_VARS_BOOL *Var : {xSTILL_SLOT_PRECONFIG_UPDATE_Desc, xSTILL_SLOT_CONFIG_UPDATE_Desc,
                                     xSTILL_SLOT_PRECONFIG_APPLY_Desc, xSTILL_SLOT_PRECONFIG_RECALL_Desc})
            Request(Var, false);
        Flush();
        QVERIFY(!P->PendingIsDirty());
        QVERIFY(!P->AppliedIsDirty());
        QCOMPARE(P->GetSlotRecords().at(0).PendingFormat, HD);
        QCOMPARE(P->GetSlotRecords().at(0).AppliedFormat, HD);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 0), UHD);
    }

    // Custom format k: capacity 0 until it is set, then its capability
    // status, followed while it stays set.
    void customFormats()
    {
        int const Format = CUSTOM_1 + 3;
        Write(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 3, 1);
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(Format), 0);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {3});
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(Format), 1);
        Write(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 3, 2);
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(Format), 2);
        QCOMPARE(P->GetFormatCapacity().at(Format + 1), 0);
        P->UpdateFormatCapacity(60000);
        QCOMPARE(P->GetFormatCapacity().at(Format), 2);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {3});
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(Format), 0);
        Write(xCUSTOM_FORMAT_CAPABILITY_STATUS_Desc, 3, 1);
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(Format), 0);
        QVERIFY(P->PendingIsDirty());
    }

    // Before the start-up synchronisation has finished the timer only re-arms
    // itself; a frame rate change still recomputes the table at once.
    void waitsForTheSynchronisation()
    {
        Synchro->SetSyncroStatut(false);
        Available(0, 1);
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_FACTORY, 30000, 0);
        Flush();
        QCOMPARE(P->GetFormatCapacity().at(UHD), 1);
        QVERIFY(P->GetTimer().isActive());
        Expire();
        QVERIFY(P->GetTimer().isActive());
        QVERIFY(P->PendingIsDirty());
        QVERIFY(P->AppliedIsDirty());
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 0), 0);

        // An apply with a pending pass still to run is ignored.
        QSignalSpy Update(xSTILL_SLOT_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xSTILL_SLOT_PRECONFIG_APPLY_Desc);
        Flush();
        QCOMPARE(Update.count(), 0);

        Synchro->SetSyncroStatut(true);
        Flush();
        Expire();
        QVERIFY(!P->PendingIsDirty());
        QVERIFY(!P->AppliedIsDirty());
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 0), 2);
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 1), 2);
    }

    // An expiry already due when the synchronisation ends waits for the recall
    // and update it requests: their passes run with it, and a pending change
    // made just after is not cleared by a late applied pass.
    void firstPassesTakeTheSynchronisationRequests()
    {
        Synchro->SetSyncroStatut(false);
        Available(0, 23);
        Flush();
        // What the synchronisation requests as it ends, posted before the
        // expiry runs.
        Synchro->SetSyncroStatut(true);
        Request(xSTILL_SLOT_PRECONFIG_RECALL_Desc);
        Request(xSTILL_SLOT_CONFIG_UPDATE_Desc);
        P->TimerEvent();
        Flush();
        QVERIFY(!P->AppliedIsDirty());
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 0), 2);
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));

        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 2, UHD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Expire();
        Expire();
        QVERIFY(Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));
    }

    // A change of availability runs both passes: the expiry ends with the
    // configuration reported unchanged, though pending differs from applied.
    void availabilityRunsBothPasses()
    {
        Available(0, 23);
        Expire();
        Write(xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc, 2, UHD);
        Request(xSTILL_SLOT_PRECONFIG_UPDATE_Desc);
        Expire();
        QVERIFY(Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));
        Available(30, 30);
        Flush();
        QVERIFY(P->PendingIsDirty());
        QVERIFY(P->AppliedIsDirty());
        Expire();
        QVERIFY(!Flag(xSTILL_SLOT_PRECONFIG_STATUS_CONFIG_CHANGED_Desc));
        QCOMPARE(Value(xSTILL_SLOT_CONFIG_STATUS_GLOBAL_Desc, 30), 2);

        // An unavailable slot is written on every pass and keeps its last
        // capability and validity.
        Available(2, 2, false);
        Expire();
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 2), 0);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_CAPABILITY_Desc, 2), 2);
        QVERIFY(Validity(2).testBit(UHD));
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 3), 2);
    }

    // A burst of changes is served once, 250 ms after its first change.
    void burstStartsTheTimerOnce()
    {
        QCOMPARE(P->GetTimer().objectName(), QString("TIMER_FRAME_PRECONFIG_MANAGER"));
        QCOMPARE(P->GetTimer().interval(), 250);
        QVERIFY(P->GetTimer().isSingleShot());
        QVERIFY(!P->GetTimer().isActive());
        Available(0, 0);
        Flush();
        QVERIFY(P->GetTimer().isActive());
        int const Left = P->GetTimer().remainingTime();
        QTest::qWait(30);
        Available(1, 1);
        Flush();
        QVERIFY(P->GetTimer().remainingTime() < Left);
        QTRY_VERIFY_WITH_TIMEOUT(!P->PendingIsDirty(), 20000);
        QCOMPARE(Value(xSTILL_SLOT_PRECONFIG_STATUS_GLOBAL_Desc, 1), 2);
    }
};

DRX_TEST(TestFramePreconfig)
#include "tst_frame_preconfig.moc"
