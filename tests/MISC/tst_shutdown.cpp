// Shutdown manager: requests, temperature alarm, and the sequence driven with
// a fake clock and the durability rule's syncs answered by the test.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/MISC_ShutdownManager.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <memory>

namespace
{
QString const Source = QStringLiteral("MISC/MISC_ShutdownManager");
QStringList const Client{"EXTERN", "127.0.0.1_7000"};

// Delivers queued slot calls. Several passes are made because handling one event can post another.
void Drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

int Progress()
{
    return MiscTest::Get(xSHUTDOWN_PROGRESS_Desc).toInt();
}

using MiscTest::FAKE_SYNC;
}

// Each test gets a new manager whose clock is Now and whose power-off is a counter. Nothing
// advances by itself: a test sets Now, calls ShutdownRequestProcess and looks at the step, which
// runs from 0 (idle) to 6 (end), and at the progress variable.
class TestShutdownManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<CLASS_SHUTDOWN_MANAGER> M;
    // The manager reads this through the clock lambda, so assigning it moves time forward without
    // waiting.
    qint64 Now = 0;
    int PowerOffs = 0;

    // Drives the sequence until it reaches Step (at most 20 calls).
    void DriveTo(int Step)
    {
        // The cap turns a step that is never reached into a failure instead of an endless loop.
        // Time does not move here, so a caller going beyond step 1 must first set Now past the
        // 5000 wait.
        for (int i = 0; i < 20 && M->GetStep() != Step; ++i)
            M->ShutdownRequestProcess();
        // A failed QCOMPARE returns from this helper only; the calling test is marked as failed
        // but carries on.
        QCOMPARE(M->GetStep(), Step);
    }

private slots:
    void initTestCase() { MiscTest::BuildCatalogue(); }
    // The variables are reset and the events drained before the manager exists, so that leftovers
    // of an earlier test cannot reach the new one as requests. The lambdas capture this, which
    // outlives M because M is a member.
    void init()
    {
        MiscTest::ResetAll();
        Drain();
        Now = 0;
        PowerOffs = 0;
        M.reset(new CLASS_SHUTDOWN_MANAGER(nullptr));
        M->SetClock([this] { return Now; });
        M->SetPowerOffHook([this] { ++PowerOffs; });
    }
    void cleanup() { M.reset(); }

    void requests()
    {
        // 0 asks for nothing; 1 or 2 is taken; any later request is refused.
        QStringList Lines = MiscTest::Errors([&] {
            MiscTest::Set(xSHUTDOWN_REQUEST_Desc, 0, 0, Client);
            Drain();
        });
        QVERIFY2(Lines.size() == 1 && MiscTest::IsLine(Lines.at(0), Source, "SLOT_ShutdownRequested",
                                                       "Unknown type of shutdown request"),
                 qPrintable(Lines.join('\n')));
        // The refused 0 leaves nothing pending, so the next request is still accepted.
        QVERIFY(!M->IsRequestPending());
        MiscTest::Set(xSHUTDOWN_REQUEST_Desc, 2, 0, Client);
        Drain();
        QVERIFY(M->IsRequestPending());
        QVERIFY(M->IsShutdownRequested());
        Lines = MiscTest::Errors([&] {
            MiscTest::Set(xSHUTDOWN_REQUEST_Desc, 1, 0, Client);
            Drain();
        });
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "SLOT_ShutdownRequested",
                                 "A shutdown request is already being processed"));
        // The value written out of range (3 and above) is refused by the variable itself.
        MiscTest::Set(xSHUTDOWN_REQUEST_Desc, 3, 0, Client);
        // The 1 comes from the request refused just above: the variable stored it although the
        // manager did not take it. The variable therefore does not tell which request is being
        // processed.
        QCOMPARE(MiscTest::Get(xSHUTDOWN_REQUEST_Desc).toInt(), 1);
        // The update value reaches the slot only through a direct call.
        CLASS_SHUTDOWN_MANAGER Other(nullptr);
        // A second manager with nothing pending is used, so the refusal concerns the type of
        // request and not an earlier one.
        Lines = MiscTest::Errors([&] { Other.SLOT_ShutdownRequested(xSHUTDOWN_REQUEST_Desc, Client, 0, 3); });
        // value(0) yields an empty string when nothing was traced, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(MiscTest::IsLine(Lines.value(0), Source, "SLOT_ShutdownRequested", "Unknown type of shutdown request"));
    }

    void internalReboot()
    {
        QSignalSpy Spy(xSHUTDOWN_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        M->SetInternalRebootRequest();
        QCOMPARE(M->GetUpdateMode(), int(CLASS_SHUTDOWN_MANAGER::UPDATE_MODE_REBOOT));
        QVERIFY(M->IsShutdownRequested());
        QCOMPARE(MiscTest::Get(xSHUTDOWN_REQUEST_Desc).toInt(), 1);
        // The signal is seen without a Drain, since the variable emits it during the call. The
        // pending state is checked only after the events have been processed.
        QCOMPARE(Spy.count(), 1);
        // Argument 1 of the signal is the writer's access list, which tells an internal reboot
        // from one written by a client.
        QCOMPARE(Spy.at(0).at(1).toStringList(), QStringList{"FACTORY"});
        Drain();
        QVERIFY(M->IsRequestPending());
        // Every accepted write is a change: a second reboot request reaches its listeners again.
        QStringList const Lines = MiscTest::Errors([&] {
            M->SetInternalRebootRequest();
            Drain();
        });
        QCOMPARE(Spy.count(), 2);
        QCOMPARE(Lines.size(), 1);
    }

    // Levels 1 and 2 only switch the refresh on, level 3 only asks for standby, and level 0 does
    // neither.
    void temperatureAlarm_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("standby");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("preventive") << 1 << true << false;
        QTest::newRow("force standby") << 2 << true << false;
        QTest::newRow("standby") << 3 << false << true;
    }
    void temperatureAlarm()
    {
        QFETCH(int, level);
        QFETCH(bool, refresh);
        QFETCH(bool, standby);
        // Starts from false, so a true value afterwards can only come from the alarm slot.
        xTEMP_REFRESH_Desc->SetBool({"INTERNAL"}, false, {});
        QSignalSpy Request(xSHUTDOWN_REQUEST_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        M->SLOT_TempAlarmDetected(xTEMP_DEVICE_ALARM_Desc, {"COM INTERN"}, 0, level);
        QCOMPARE(MiscTest::Get(xTEMP_REFRESH_Desc).toBool(), refresh);
        QCOMPARE(M->IsRequestPending(), standby);
        QCOMPARE(M->IsShutdownRequested(), standby);
        // The alarm marks the request inside the manager and never writes the request variable, so
        // listeners of that variable hear nothing.
        QCOMPARE(Request.count(), 0);
        if (standby)
        {
            QStringList const Lines =
                MiscTest::Errors([&] { M->SLOT_TempAlarmDetected(xTEMP_DEVICE_ALARM_Desc, {"COM INTERN"}, 0, 3); });
            QVERIFY(MiscTest::IsLine(Lines.value(0), Source, "SLOT_TempAlarmDetected",
                                     "A shutdown request is already being processed"));
        }
    }

    void notRequested()
    {
        // This local spy hides the Progress() helper for the rest of the function.
        QSignalSpy Progress(xSHUTDOWN_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        for (int i = 0; i < 3; ++i)
            M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 0);
        QCOMPARE(Progress.count(), 0);
    }

    // Mode 0 is a plain shutdown request, 1 an internal reboot and 2 an update; request 0 means
    // that no client writes. Status and aux are the values expected in the variables. They are
    // equal except for an update, where status is 2 and aux is 3.
    void sequence_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("aux");
        QTest::newRow("shutdown") << 0 << 2 << 2 << 2;
        QTest::newRow("reboot by client") << 0 << 1 << 1 << 1;
        QTest::newRow("internal reboot") << 1 << 1 << 1 << 1;
        QTest::newRow("update") << 2 << 0 << 2 << 3;
    }
    void sequence()
    {
        QFETCH(int, mode);
        QFETCH(int, request);
        QFETCH(int, status);
        QFETCH(int, aux);
        // Must exist before the call that leaves step 4, since that call syncs the file system.
        FAKE_SYNC Sync;
        if (request != 0)
            MiscTest::Set(xSHUTDOWN_REQUEST_Desc, request, 0, Client);
        Drain();
        if (mode == 1)
            M->SetInternalRebootRequest();
        else
        {
            M->SetUpdateMode(mode == 2);
            M->SetShutdownRequest(true);
        }
        xTEMP_REFRESH_Desc->SetBool({"INTERNAL"}, false, {});
        // 33 and the false above differ from what the first call must write, so the checks for 0
        // and true cannot pass on old values.
        MiscTest::Set(xSHUTDOWN_PROGRESS_Desc, 33, 0, {"INTERNAL"});

        M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 1);
        QCOMPARE(Progress(), 0);
        QVERIFY(MiscTest::Get(xTEMP_REFRESH_Desc).toBool());
        // The wait in step 1 must be exceeded, not just reached. It began at 0, so 5000 stays in
        // step 1 and 5001 moves on to step 2.
        Now = 5000;
        M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 1);
        Now = 5001;
        M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 2);
        M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 3);
        QCOMPARE(Progress(), 15);
        QCOMPARE(MiscTest::Get(xSHUTDOWN_STATUS_Desc).toInt(), status);
        M->ShutdownRequestProcess();
        QCOMPARE(M->GetStep(), 4);
        QStringList const Lines = MiscTest::Errors([&] { M->ShutdownRequestProcess(); });
        QCOMPARE(Lines, QStringList());
        QCOMPARE(M->GetStep(), 5);
        QCOMPARE(Progress(), 50);
        MiscTest::VerifyRuleSyncs(Sync, 1);
        QCOMPARE(MiscTest::Get(nSHUTDOWN_AUX_REQUEST_Desc).toInt(), aux);
        // The auxiliary side answers with the request.
        M->ShutdownRequestProcess();
        // Without an answer the sequence stays in step 5 at 75, and further calls keep polling.
        QCOMPARE(M->GetStep(), 5);
        QCOMPARE(Progress(), 75);
        // The wait ends when the auxiliary status equals the auxiliary request, for example 3 and
        // 3 for an update.
        MiscTest::Set(nSHUTDOWN_AUX_STATUS_Desc, aux, 0, {"COM INTERN"});
        M->ShutdownRequestProcess();
        QCOMPARE(Progress(), 100);
        QCOMPARE(M->GetStep(), 6);
        // Reaching step 6 is not standby yet; that takes a further call.
        QVERIFY(!M->IsInStandby());
        M->ShutdownRequestProcess();
        M->ShutdownRequestProcess();
        QVERIFY(M->IsInStandby());
        QCOMPARE(M->GetStep(), 6);
        // Two calls were made in step 6, yet the power-off hook ran once. In update mode it does
        // not run at all.
        QCOMPARE(PowerOffs, mode == 2 ? 0 : 1);
    }

    void auxTimeout()
    {
        FAKE_SYNC Sync;
        M->SetShutdownRequest(true);
        // 3 is the answer expected for an update, and no update is under way here, so this status
        // must not end the wait.
        MiscTest::Set(nSHUTDOWN_AUX_STATUS_Desc, 3, 0, {"COM INTERN"});
        DriveTo(1);
        Now = 6000;
        DriveTo(5);
        // The wait starts at 6000 and its limit is 20000. At 26000 exactly 20000 have passed and
        // the sequence still waits; at 26001 it gives up.
        for (qint64 At : {6000, 16000, 26000})
        {
            Now = At;
            M->ShutdownRequestProcess();
            QCOMPARE(Progress(), 75);
            QCOMPARE(M->GetStep(), 5);
        }
        Now = 26001;
        QStringList const Lines = MiscTest::Errors([&] { M->ShutdownRequestProcess(); });
        // Progress falls from 75 to 5 instead of rising to 100, which sets a timeout apart from a
        // normal end, although both go to step 6.
        QCOMPARE(Progress(), 5);
        QCOMPARE(M->GetStep(), 6);
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "ShutdownRequestProcess",
                                 "Timeout for Aux shutdown, go to standby."));
    }

    // A sync that fails, one that does not end within the limit, and one
    // asked for while that one still has not ended: each said, the
    // shutdown goes on.
    void syncFailures_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("said");
        // The expected text is built with strerror because its wording depends on the platform.
        QTest::newRow("failing sync") << EIO << false
                                      << QStringList{"The sync failed: " + QString::fromLocal8Bit(std::strerror(EIO))};
        QTest::newRow("sync not ending") << 0 << true << QStringList{"The sync did not end within 20 ms"};
        QTest::newRow("earlier sync not ended") << 0 << true << QStringList{"The sync asked for before has not ended"};
    }
    void syncFailures()
    {
        QFETCH(int, error);
        QFETCH(bool, held);
        QFETCH(QStringList, said);
        FAKE_SYNC Sync(error, held);
        // A short limit keeps the rows with a held sync quick, and it is the 20 quoted in the
        // expected message.
        M->SetSyncLimitMs(20);
        // Two rows have the same error and held values, so the tag alone decides whether a first
        // sync is left hanging. If the row is renamed without changing this string, the first sync
        // is skipped and the row gets the message of the other one.
        if (QByteArray(QTest::currentDataTag()) == "earlier sync not ended")
            MiscTest::Errors([&] { QVERIFY(!M->SyncFileSystem()); });
        M->SetShutdownRequest(true);
        DriveTo(1);
        Now = 6000;
        // Stops just before the sync, so the lines collected next come from that single call.
        DriveTo(4);
        QStringList const Lines = MiscTest::Errors([&] { M->ShutdownRequestProcess(); });
        QCOMPARE(M->GetStep(), 5);
        // SyncFileSystem traces the cause first, then its caller traces the consequence. Step 5 is
        // reached all the same.
        QCOMPARE(Lines.size(), 2);
        QVERIFY2(MiscTest::IsLine(Lines.first(), Source, "SyncFileSystem", said.first()), qPrintable(Lines.join('\n')));
        QVERIFY2(MiscTest::IsLine(Lines.last(), Source, "ShutdownRequestProcess",
                                  "Failed to sync file system before shutting down the device"),
                 qPrintable(Lines.join('\n')));
        MiscTest::VerifyRuleSyncs(Sync, 1);
    }

    // Listeners are cut at step 4, but for the kept variables (and, in update
    // mode, those kept for the updater).
    void listenersCut_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("normal") << false;
        QTest::newRow("update") << true;
    }
    void listenersCut()
    {
        QFETCH(bool, update);
        FAKE_SYNC Sync;
        QList<CLASS_VARS *> const Kept{xSHUTDOWN_PROGRESS_Desc, nSHUTDOWN_AUX_REQUEST_Desc, nSHUTDOWN_AUX_STATUS_Desc};
        QList<CLASS_VARS *> const Updater{xUPDATER_EXEC_START_Desc,
                                          xUPDATER_EXEC_STATUS_Desc,
                                          xUPDATER_EXEC_PROGRESS_Desc,
                                          xUPDATER_EXEC_CARD_STATUS_Desc,
                                          xUPDATER_EXEC_CARD_PROGRESS_Desc,
                                          xUPDATER_EXEC_CARD_ERROR_MESSAGE_Desc,
                                          xFRONTPANEL_ENABLE_COM_Desc,
                                          nLAN_INT_ENABLE_Desc,
                                          nLAN_INT_ENABLE_STATUS_Desc,
                                          nLAN_INT_MAC_ADDRESS_Desc,
                                          nLAN_INT_NETMASK_Desc,
                                          nLAN_INT_NETWORK_Desc,
                                          nLAN_INT_UPDATE_Desc};
        // Cut in both modes. The shutdown request variable is among them, which is why this test
        // asks through SetShutdownRequest instead of writing it.
        QList<CLASS_VARS *> const Others{xDEV_LABEL_Desc, xSHUTDOWN_REQUEST_Desc, nTRANSFER_SLOW_PCIE_USED_BY_Desc,
                                         VAR_PUBLIC_Desc_List.first()};
        // 3 kept and 13 for the updater; a changed list has to be matched here.
        QCOMPARE(Kept.size() + Updater.size(), 16);
        std::vector<std::unique_ptr<QSignalSpy>> Spies;
        QList<CLASS_VARS *> All = Kept + Updater + Others;
        // The spies must connect before the sequence runs, since the cut removes existing
        // connections. They stay in the same order as All.
        for (CLASS_VARS *Var : All)
            Spies.emplace_back(new QSignalSpy(Var, &CLASS_VARS::SIGNAL_NewValueEvent));
        M->SetUpdateMode(update);
        M->SetShutdownRequest(true);
        DriveTo(1);
        Now = 6000;
        DriveTo(5);
        // The signal is emitted by hand, so no value is written and only the connections are
        // tested.
        for (CLASS_VARS *Var : All)
            emit Var->SIGNAL_NewValueEvent(Var, {"INTERNAL"}, 0, QVariant());
        for (int i = 0; i < All.size(); ++i)
        {
            // The position in All decides: 0 to 2 are heard in both modes, 3 to 15 only in update
            // mode, and from 16 on never. A variable that must not be heard needs a count of 0
            // since its spy was made, so a write before the cut would fail the row as well.
            bool const Heard = i < Kept.size() || (update && i < Kept.size() + Updater.size());
            QVERIFY2((Spies[i]->count() > 0) == Heard, qPrintable(All.at(i)->GetVarName()));
        }
    }
};
DRX_TEST(TestShutdownManager)

#include "tst_shutdown.moc"
