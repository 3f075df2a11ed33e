/*
 * Drives the manager's debounce timer on a manual clock and counts the passes that the output
 * pre-configuration signals. Tests write request variables, let the events settle, advance the
 * clock and then look at the timer and the spy. The first argument of the signal tells the passes
 * apart: true for the pending set, false for the applied one. Requests that arrive before
 * synchronisation are kept and served once it is reported.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_ClassManagerPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassScreenPreconfig.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QSignalSpy>

#include <memory>

namespace
{
// The manager and its output and screen pre-configurations, which a device keeps for
// its whole life and a test deletes.
struct MANAGER_RIG
{
    // The outputs are set up before the manager is built. The spy is attached before events
    // settle, so a pass run during start-up would be counted too.
    MANAGER_RIG()
    {
        PcFixture::ResetAll();
        PcFixture::Outputs({0, 1}, 1);
        Manager.reset(new CLASS_MANAGER_PRECONFIG(nullptr));
        Passes.reset(new QSignalSpy(Manager->GetOutputPreconfig(), &CLASS_OUT_PRECONFIG::SIGNAL_StatusConfig));
        PcFixture::Settle();
    }
    // The order matters. The spy goes before the object it watches, and both pre-configurations
    // are fetched while the manager can still give them. They are deleted after the manager, which
    // therefore never holds a dangling pointer to them.
    ~MANAGER_RIG()
    {
        Passes.reset();
        CLASS_OUT_PRECONFIG *Output = Manager->GetOutputPreconfig();
        CLASS_SCREEN_PRECONFIG *Screens = Manager->GetScreenPreconfig();
        Manager.reset();
        delete Screens;
        delete Output;
        PcFixture::Settle();
    }
    // Settles after the write, so that the manager has reacted by the time the caller looks at the
    // timer.
    static void Request(CLASS_VARS *Var, bool Value)
    {
        PcFixture::SetInternal(Var, {}, Value);
        PcFixture::Settle();
    }
    std::unique_ptr<CLASS_MANAGER_PRECONFIG> Manager;
    std::unique_ptr<QSignalSpy> Passes;
};
}

// The debounce timer of the output and screen passes, on the manual clock.
class TestManagerPreconfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }

    void timer()
    {
        MANAGER_RIG Rig;
        QCOMPARE(Rig.Manager->GetPreconfigTimer().objectName(), QStringLiteral("TIMER_PRECONFIG"));
        QCOMPARE(Rig.Manager->GetPreconfigTimer().interval(), 250);
        QVERIFY(!Rig.Manager->GetPreconfigTimer().isActive());
        // A request written false is no request.
        MANAGER_RIG::Request(xPRECONFIG_UPDATE_Desc, false);
        QVERIFY(!Rig.Manager->GetPreconfigTimer().isActive());
        // A dirty mark left by the false request would be served by the next timer run, even with
        // the timer idle now.
        QVERIFY(!Rig.Manager->GetOutputPreconfig()->IsPendingDirty());
    }

    // Ten requests within 100 ms: one pass, 250 ms after the first.
    void debounce()
    {
        MANAGER_RIG Rig;
        for (int Request = 0; Request < 10; ++Request)
        {
            MANAGER_RIG::Request(xPRECONFIG_UPDATE_Desc, true);
            PRECONFIG_ClockAdvance(10);
        }
        // The requests fall at 0, 10 and so on up to 90 ms, and the clock now stands at 100, so
        // 250 - 100 = 150 remain. A timer restarted by each request would show 240.
        QCOMPARE(Rig.Manager->GetPreconfigTimer().remainingTime(), 150);
        PRECONFIG_ClockAdvance(149);
        QCOMPARE(Rig.Passes->count(), 0);
        PRECONFIG_ClockAdvance(1);
        QCOMPARE(Rig.Passes->count(), 1);
        QCOMPARE(Rig.Passes->at(0).at(0).toBool(), true);
        // A further second shows that the nine later requests left no second pass behind.
        PRECONFIG_ClockAdvance(1000);
        QCOMPARE(Rig.Passes->count(), 1);
        QVERIFY(!Rig.Manager->GetPreconfigTimer().isActive());
    }

    // Before the end of the start-up synchronisation the timer only re-arms.
    void waitsForSynchronisation()
    {
        MANAGER_RIG Rig;
        SYNCHRO_GUARD Guard;
        CHANGE_COUNTER Rates(xPREOUTPUT_HELPER_RATE_VALIDITY_Desc);
        CHANGE_COUNTER Error(xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc);
        MANAGER_RIG::Request(xPRECONFIG_UPDATE_Desc, true);
        MANAGER_RIG::Request(xCONFIGCONFIG_UPDATE_Desc, true);
        for (int Tick = 0; Tick < 4; ++Tick)
        {
            // Each step lets the full interval expire. The timer is active again with 250 ms left,
            // so the requests are neither served nor lost.
            PRECONFIG_ClockAdvance(250);
            QVERIFY(Rig.Manager->GetPreconfigTimer().isActive());
            QCOMPARE(Rig.Manager->GetPreconfigTimer().remainingTime(), 250);
        }
        QCOMPARE(Rig.Passes->count(), 0);
        QCOMPARE(Rates.Count + Error.Count, 0);
        Guard.Synchro.SetSyncroStatut(true);
        PRECONFIG_ClockAdvance(250);
        // One pass for the pending request and one for the applied request, both made before the
        // synchronisation ended. The four idle expiries add none.
        QCOMPARE(Rig.Passes->count(), 2);
        QVERIFY(Rates.Count > 0);
        QCOMPARE(Error.Count, 1);
        QCOMPARE(PcFixture::Get(xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), false);
    }

    // A recall leads to one pending pass, an apply to one applied pass.
    void recallThenApply()
    {
        MANAGER_RIG Rig;
        // Written to the applied set before the recall, which carries it into the pending set.
        // Giving output 0 group 1 changes the result of output 1: its StatusGlobal becomes 3,
        // first in the pending data and, after the apply, in the applied data.
        PcFixture::SetInternal(xCONFIGOUTPUT_GROUP_Desc, {0}, 1);
        MANAGER_RIG::Request(xPRECONFIG_RECALL_Desc, true);
        PRECONFIG_ClockAdvance(250);
        QCOMPARE(Rig.Passes->count(), 1);
        QCOMPARE(Rig.Passes->at(0).at(0).toBool(), true);
        QCOMPARE(Rig.Manager->GetOutputPreconfig()->GetOutputPreconfigData(1)->StatusGlobal, 3);

        // Clients write the apply request; the device itself never does.
        PcFixture::Set(xPRECONFIG_APPLY_Desc, {}, true);
        PRECONFIG_ClockAdvance(250);
        QCOMPARE(Rig.Passes->count(), 2);
        QCOMPARE(Rig.Passes->at(1).at(0).toBool(), false);
        QCOMPARE(Rig.Manager->GetOutputPreconfig()->GetOutputConfigData(1)->StatusGlobal, 3);
        QCOMPARE(PcFixture::Get(xCONFIGOUTPUT_STATUS_GROUP_Desc, {0}).toInt(), 1);
        PRECONFIG_ClockAdvance(1000);
        QCOMPARE(Rig.Passes->count(), 2);
    }
};

DRX_TEST(TestManagerPreconfig)
#include "tst_manager_preconfig.moc"
