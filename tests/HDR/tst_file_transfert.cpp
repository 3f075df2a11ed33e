/*
 * Plays both sides of the slow PCIe handshake against one TRANSFER object and checks what it
 * leaves in the shared variables. A launch announces the file and waits for a lock request, a lock
 * request leads to waiting for the unlock, and the unlock or a timeout brings the slot back to
 * idle. The catalogue variables and the slot sharing manager are global to the process, so init()
 * puts them back to a known state before each test. Time comes from the member Now, which the
 * tests move by hand, so no test waits for the real 15 second timer.
 */
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassFileTransfert.h"
#include "MISC/MISC_ClassPcieSlotManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

using namespace HdrTest;
typedef LUT::CLASS_FILE_TRANSFERT TRANSFER;

namespace
{
// The source given to ResetVar when init() clears the variables, as opposed to the frame
// processors' source, under which the requests are written.
QStringList const Mem{"MEM"};
// The frame processors' side of the internal communication.
QStringList const ComIntern{"COM INTERN"};

bool Flag(CLASS_VARS_BOOL *Var, int Slot)
{
    // Reads the catalogue's own value, which is what the transfer object has published, one
    // element per slot.
    return Var->LinearGetBool(VAR_EVT_SRC_INTERNAL, Slot);
}

// Strips the trace prefix so that tests compare bare messages without depending on source line
// numbers. A trace that does not come from Function is kept whole behind a "?", so the comparison
// fails and shows where it came from.
QStringList Bare(QStringList const &Traces, QString const &Function)
{
    QStringList Result;
    // Split at blanks, the prefix is field 0 (the module), 1 (the function), 2 ("Line") and 3 (the
    // number), so the message begins at field 4.
    QString const Start = "HDR/HDR_ClassFileTransfert " + Function + "() Line ";
    for (QString const &T : Traces)
        Result << (T.startsWith(Start) ? T.section(' ', 4) : "?" + T);
    return Result;
}
} // namespace

// The slow PCIe handshake, driven by writes of the frame processors' request
// variables and by an injected clock.
class TestFileTransfert : public QObject
{
    Q_OBJECT
    std::unique_ptr<TRANSFER> Transfer;
    // Read through a lambda that captures this, so a new value is seen by the transfer object at
    // once, without another SetClock().
    qint64 Now = 0;

    // A request of the frame processors, delivered to the transfer object.
    void Request(CLASS_VARS_BOOL *Var, int Slot, bool Value = true)
    {
        // The write only changes the variable; the posted events are run right after it so that a
        // queued notification has reached the transfer object before the caller looks at the
        // state.
        Var->LinearSetBool(ComIntern, Value, Slot);
        QCoreApplication::sendPostedEvents();
    }
    int State(int Slot) { return Transfer->GetSlotInfo(Slot)->state; }
    // Moves the clock to the absolute time At, not by a delay, and calls the timeout handler
    // directly instead of waiting for the timer. Returns the messages it traced, an empty list
    // when no slot expired.
    QStringList Timeout(qint64 At)
    {
        Now = At;
        return Bare(Errors([&] { Transfer->TimeoutTransfert(); }), "TimeoutTransfert");
    }
    // Gives a slot to User whoever held it before: the present owner is looked up and its lock
    // freed first, so the new lock is asked on a free slot. User 0 leaves the slot free.
    void Own(int Slot, int User)
    {
        PcieSlotSharingManager->FreeLockSlowSlot(Slot, PcieSlotSharingManager->GetUserForSlowSlot(Slot));
        if (User != 0)
            QVERIFY(PcieSlotSharingManager->AskLockSlowSlot(Slot, User));
    }

private slots:
    void initTestCase()
    {
        BuildCatalogue();
        if (PcieSlotSharingManager == nullptr)
            PcieSlotSharingManager = new CLASS_PCIE_SLOT_MANAGER();
    }

    // The variables and locks are reset before the new transfer object exists, so it starts from
    // clean values and does not see the resets as requests.
    void init()
    {
        for (CLASS_VARS *Var :
             QList<CLASS_VARS *>{nFILE_PCIE_NEW_Desc, nFILE_PCIE_LOCK_STATUS_Desc, nFILE_PCIE_FILE_BYTE_SIZE_Desc,
                                 nFILE_PCIE_FILE_TYPE_Desc, nFILE_PCIE_FPGA_TO_SEND_Desc, nMOC_FILE_PCIE_NEW_Desc})
            Var->ResetVar(Mem);
        // User 2 is the owner the transfer object takes for itself; the rows of
        // requestsOutOfStep_data() call it "ours".
        Own(0, 2);
        Own(1, 2);
        Now = 0;
        Transfer.reset(new TRANSFER(nullptr));
        Transfer->SetClock([this] { return Now; });
    }

    // Destroyed after each test, so that the resets made by the next init() find no object of the
    // former test still listening.
    void cleanup() { Transfer.reset(); }

    // Follows slot 1 through the complete exchange, with slot 0 as witness that only the launched
    // slot is announced.
    void lockAndUnlock()
    {
        QBitArray Fpgas(32);
        Fpgas.setBit(1);
        Fpgas.setBit(3);
        // The first argument comes back as the file type and the last one is the slot; the key 4
        // of the map becomes the second index of the destinations, hence {1, 4} below.
        QVERIFY(Transfer->LaunchTransfertFile(0, {{4, Fpgas}}, QByteArray(314432, 'x'), 1));
        QCOMPARE(nFILE_PCIE_FILE_BYTE_SIZE_Desc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 1), 314432u);
        QCOMPARE(nFILE_PCIE_FILE_TYPE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 1), 0);
        QCOMPARE(nFILE_PCIE_FPGA_TO_SEND_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {1, 4}), Fpgas);
        QVERIFY(Flag(nFILE_PCIE_NEW_Desc, 1));
        QVERIFY(!Flag(nFILE_PCIE_NEW_Desc, 0));
        QVERIFY(Transfer->GetTimer()->isActive());
        QCOMPARE(Transfer->GetTimer()->interval(), 15000);
        QVERIFY(Transfer->GetTimer()->isSingleShot());
        QCOMPARE(State(1), int(TRANSFER::TRANSFER_WAIT_LOCK));

        QStringList const Traces = Errors([&] {
            Request(nFILE_PCIE_LOCK_REQ_Desc, 1);
            QVERIFY(Flag(nFILE_PCIE_LOCK_STATUS_Desc, 1));
            QCOMPARE(State(1), int(TRANSFER::TRANSFER_WAIT_UNLOCK));
            Request(nFILE_PCIE_FREE_REQ_Desc, 1);
        });
        QVERIFY2(Traces.isEmpty(), qPrintable(Traces.join('|')));
        QVERIFY(!Flag(nFILE_PCIE_NEW_Desc, 1));
        QVERIFY(!Flag(nFILE_PCIE_LOCK_STATUS_Desc, 1));
        // The unlock also gives up the slot in the sharing manager: the owner goes from 2 to 0,
        // and a new transfer has to obtain it again.
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(1), 0);
        QCOMPARE(State(1), int(TRANSFER::TRANSFER_IDLE));
        QVERIFY(!Transfer->GetSlotInfo(1)->clockValid);
    }

    // The requests are levels, and only true counts. Writing false must neither advance the
    // handshake nor be reported as a request out of step.
    void falseRequestsDoNothing()
    {
        Transfer->LaunchTransfertFile(0, {}, QByteArray(8, 'x'), 0);
        QStringList const Traces = Errors([&] {
            Request(nFILE_PCIE_LOCK_REQ_Desc, 0, false);
            Request(nFILE_PCIE_FREE_REQ_Desc, 0, false);
        });
        QVERIFY(Traces.isEmpty());
        QVERIFY(Flag(nFILE_PCIE_NEW_Desc, 0));
        QVERIFY(!Flag(nFILE_PCIE_LOCK_STATUS_Desc, 0));
        QCOMPARE(State(0), int(TRANSFER::TRANSFER_WAIT_LOCK));
    }

    // With owner 2 the ownership check passes and the request fails on the idle state; with owner
    // 1 or 0 the ownership message comes instead, although the slot is idle there too.
    void requestsOutOfStep_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::newRow("lock, ours") << true << 2 << "SLOT_LockPcieSlotRequest"
                                    << "Micro ask lock for slot 0 but no image was send here.";
        QTest::newRow("lock, not ours") << true << 1 << "SLOT_LockPcieSlotRequest"
                                        << "Micro ask lock for slot 0 but we don't manage this slot.";
        QTest::newRow("unlock, ours") << false << 2 << "SLOT_UnlockPcieSlotRequest"
                                      << "Micro ask unlock for slot 0 but it was not locked.";
        QTest::newRow("unlock, free") << false << 0 << "SLOT_UnlockPcieSlotRequest"
                                      << "Micro ask unlock for slot 0 but we don't manage this slot.";
    }
    void requestsOutOfStep()
    {
        QFETCH(bool, lock);
        QFETCH(int, owner);
        QFETCH(QString, function);
        QFETCH(QString, message);
        Own(0, owner);
        QStringList const Traces =
            Errors([&] { Request(lock ? nFILE_PCIE_LOCK_REQ_Desc : nFILE_PCIE_FREE_REQ_Desc, 0); });
        QCOMPARE(Bare(Traces, function), QStringList{message});
        QCOMPARE(State(0), int(TRANSFER::TRANSFER_IDLE));
        QVERIFY(!Flag(nFILE_PCIE_LOCK_STATUS_Desc, 0));
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(0), owner);
    }

    void lockTimesOut()
    {
        Transfer->LaunchTransfertFile(0, {}, QByteArray(8, 'x'), 0);
        // Stopped by hand so that the active timer seen after the next call proves that the
        // handler started it again for a slot still waiting.
        Transfer->GetTimer()->stop();
        // The limit itself is still in time: 15000 elapsed is accepted and 15001 expires.
        QCOMPARE(Timeout(15000), QStringList());
        QVERIFY(Transfer->GetTimer()->isActive());
        QCOMPARE(State(0), int(TRANSFER::TRANSFER_WAIT_LOCK));
        QCOMPARE(Timeout(15001), QStringList{"Timeout for transfering file slot \"0\" while waiting for locking"});
        QVERIFY(!Flag(nFILE_PCIE_NEW_Desc, 0));
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(0), 0);
        QCOMPARE(State(0), int(TRANSFER::TRANSFER_IDLE));
        // The expired slot is idle, so a much later call has nothing left to report.
        QCOMPARE(Timeout(40000), QStringList());
    }

    // Slot 0 starts at 0 and slot 1 at 5000. At 15001 they have waited 15001 and 10001, so only
    // slot 0 expires; slot 1 lasts until 20000 and expires at 20001.
    void eachSlotHasItsOwnClock()
    {
        Transfer->LaunchTransfertFile(0, {}, QByteArray(8, 'x'), 0);
        Now = 5000;
        Transfer->LaunchTransfertFile(0, {}, QByteArray(8, 'x'), 1);
        QCOMPARE(Timeout(15001), QStringList{"Timeout for transfering file slot \"0\" while waiting for locking"});
        QCOMPARE(State(1), int(TRANSFER::TRANSFER_WAIT_LOCK));
        QVERIFY(Flag(nFILE_PCIE_NEW_Desc, 1));
        QCOMPARE(Timeout(20000), QStringList());
        QCOMPARE(Timeout(20001), QStringList{"Timeout for transfering file slot \"1\" while waiting for locking"});
    }

    // The lock at 10000 restarts the wait: 25000 is 15000 after it and still accepted, while
    // counting from the launch would have expired it at 15001.
    void unlockTimesOutFromTheLock()
    {
        Transfer->LaunchTransfertFile(0, {}, QByteArray(8, 'x'), 0);
        Now = 10000;
        Request(nFILE_PCIE_LOCK_REQ_Desc, 0);
        QCOMPARE(Timeout(25000), QStringList());
        QCOMPARE(Timeout(25001), QStringList{"Timeout for transfering file slot \"0\" while waiting for Unlocking"});
        QVERIFY(!Flag(nFILE_PCIE_LOCK_STATUS_Desc, 0));
        QVERIFY(!Flag(nFILE_PCIE_NEW_Desc, 0));
        QCOMPARE(PcieSlotSharingManager->GetUserForSlowSlot(0), 0);
    }

    void announcingClearsAllDestinations()
    {
        QBitArray Fpgas(32);
        Fpgas.setBit(0);
        Transfer->LaunchTransfertFile(0, {{2, Fpgas}}, QByteArray(8, 'x'), 0);
        QCOMPARE(nFILE_PCIE_FPGA_TO_SEND_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {0, 2}), Fpgas);
        // Launching on slot 1 also wipes the destinations written for slot 0, even though slot 0
        // is still waiting for its lock.
        Transfer->LaunchTransfertFile(0, {{5, Fpgas}}, QByteArray(8, 'x'), 1);
        QCOMPARE(nFILE_PCIE_FPGA_TO_SEND_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {0, 2}), QBitArray(32));
        QCOMPARE(nFILE_PCIE_FPGA_TO_SEND_Desc->GetBoolArray(VAR_EVT_SRC_INTERNAL, {1, 5}), Fpgas);

        QVERIFY(Transfer->LaunchTransfertFileToMoc(QByteArray(4, 'x'), QBitArray()));
        QVERIFY(nMOC_FILE_PCIE_NEW_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0));
    }
};

DRX_TEST(TestFileTransfert)
#include "tst_file_transfert.moc"
