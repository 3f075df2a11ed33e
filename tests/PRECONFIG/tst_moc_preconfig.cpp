/*
 * Tests the pre-configuration of two monitoring outputs, which keeps a pending and an applied set
 * for each. Command variables are loaded into an entry by the update slots, and TimerEvent then
 * validates the loaded values and publishes status variables. Most tests call the slots and
 * TimerEvent directly and so need no clock; the synchronisation test goes through the variables
 * and the manual clock instead. Apply copies the pending commands to the applied ones unless the
 * pending set is in error, and recall copies them back.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_ClassMocPreConfig.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <memory>

using PcFixture::Bits;
using PcFixture::Get;

namespace
{
typedef QList<int> INTS;
enum
{
    DP = 0,
    HDMI = 1
};

// A monitoring-output pre-configuration on a MOC card with two plugs.
struct MOC_RIG
{
    // Plug types and availability are written before the object is built, so it starts from them.
    // The first output is available in every rig; Available1 concerns the second only.
    explicit MOC_RIG(int PlugType = HDMI, bool Available1 = true)
    {
        PcFixture::ResetAll();
        for (int Output : {0, 1})
        {
            PcFixture::Set(xMONITORING_PLUG_TYPE_Desc, {Output, 0}, PlugType);
            PcFixture::Set(xMONITORING_STATUS_AVAILABLE_Desc, {Output}, Output == 0 || Available1);
        }
        Moc.reset(new CLASS_MOC_PRECONFIG(nullptr));
        PcFixture::Settle();
    }
    ~MOC_RIG()
    {
        Moc.reset();
        PcFixture::Settle();
    }
    // Writes a command variable only. The entry takes the value at the next Reload, and the status
    // follows at the next TimerEvent.
    void Pending(CLASS_VARS *Var, int Output, QVariant const &Value) { PcFixture::SetInternal(Var, {Output}, Value); }
    // Calls the slot directly, so the commands are in the entry when this returns. Validation is
    // left to TimerEvent, which gives a test the chance to alter the entry in between.
    void Reload(bool Applied = false)
    {
        if (Applied)
            Moc->SLOT_ConfigUpdate(xMONITORING_CONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        else
            Moc->SLOT_PreConfigUpdate(xMONITORING_PRECONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
    }
    TMocData const &P(int Output) const { return Moc->GetEntry(Output)->Pending; }
    // Reads the variable for both outputs, in output order, for comparison with a two-value list.
    INTS Published(CLASS_VARS *Var) const { return {Get(Var, {0}).toInt(), Get(Var, {1}).toInt()}; }
    std::unique_ptr<CLASS_MOC_PRECONFIG> Moc;
};
}

// The monitoring-output pre-configuration on a catalogue in memory.
class TestMocPreconfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }
    void cleanup() { PcFixture::TakeErrors(); }

    void construction()
    {
        MOC_RIG Rig(DP);
        QCOMPARE(Rig.Moc->GetEntryCount(), 2);
        QCOMPARE(Rig.Moc->GetTimer().objectName(), QStringLiteral("TIMER_MOC_PRECONFIG_MANAGER"));
        QCOMPARE(Rig.Moc->GetTimer().interval(), 250);
        QVERIFY(!Rig.Moc->GetTimer().isActive());
        for (int Output : {0, 1})
        {
            QCOMPARE(Bits(Get(xMONITORING_PRECONFIG_STATUS_GROUP_VALIDITY_Desc, {Output})), INTS{0});
            QCOMPARE(Bits(Get(xMONITORING_CONFIG_STATUS_GROUP_VALIDITY_Desc, {Output})), INTS{0});
        }
        // A plug type arriving publishes its plug modes and starts the timer.
        PcFixture::Set(xMONITORING_PLUG_TYPE_Desc, {1, 0}, HDMI);
        PcFixture::Settle();
        QCOMPARE(Bits(Get(xMONITORING_PRECONFIG_STATUS_PLUG_MODE_VALIDITY_Desc, {1})), INTS{0});
        QCOMPARE(Bits(Get(xMONITORING_CONFIG_PLUG_MODE_VALIDITY_Desc, {1})), INTS{0});
        QVERIFY(Rig.Moc->GetTimer().isActive());
        PcFixture::Set(xMONITORING_STATUS_AVAILABLE_Desc, {0}, false);
        PcFixture::Settle();
        QCOMPARE(Bits(Get(xMONITORING_PRECONFIG_STATUS_PLUG_MODE_VALIDITY_Desc, {0})), (INTS{0, 1}));
        QVERIFY(!Rig.Moc->GetEntry(0)->Available);
    }

    // "4K" on the first output takes the second; OFF (value 0, which the
    // command's range refuses) shows the first output's picture.
    void passes_data()
    {
        // Capability 0 is OFF, 1 is DUAL and 2 is 4K. In Globals, 2 marks an output with its own
        // picture; one without it reads 4 when it duplicates and 0 when duplication is inhibited
        // or the output is absent. Refs gives the output referred to, which is an output's own
        // number when it is not tied to the other.
        QTest::addColumn<int>("Cap0");
        QTest::addColumn<int>("Cap1");
        QTest::addColumn<bool>("Inhibit0");
        QTest::addColumn<bool>("Inhibit1");
        QTest::addColumn<bool>("Available1");
        QTest::addColumn<INTS>("Globals");
        QTest::addColumn<INTS>("Refs");
        QTest::addColumn<bool>("Error");
        QTest::newRow("4K + DUAL, inhibited") << 2 << 1 << true << true << true << INTS{2, 0} << INTS{0, 0} << false;
        QTest::newRow("4K + DUAL, duplicated") << 2 << 1 << true << false << true << INTS{2, 4} << INTS{0, 0} << false;
        // Only the first output may take the 4K capability. The second asks for it, gets status 0,
        // keeps its own reference 1 and raises the error.
        QTest::newRow("second at 4K") << 1 << 2 << true << true << true << INTS{2, 0} << INTS{0, 1} << true;
        QTest::newRow("both DUAL") << 1 << 1 << true << true << true << INTS{2, 2} << INTS{0, 1} << false;
        QTest::newRow("first OFF") << 0 << 1 << false << true << true << INTS{4, 2} << INTS{0, 1} << false;
        QTest::newRow("first OFF, inhibited") << 0 << 1 << true << true << true << INTS{0, 2} << INTS{0, 1} << false;
        QTest::newRow("second OFF") << 1 << 0 << true << false << true << INTS{2, 4} << INTS{0, 0} << false;
        // The second output also asks for 4K, as in the refused row above, but an absent output
        // raises no error.
        QTest::newRow("second absent") << 2 << 2 << true << true << false << INTS{2, 0} << INTS{0, 1} << false;
    }
    void passes()
    {
        QFETCH(int, Cap0);
        QFETCH(int, Cap1);
        QFETCH(bool, Inhibit0);
        QFETCH(bool, Inhibit1);
        QFETCH(bool, Available1);
        QFETCH(INTS, Globals);
        QFETCH(INTS, Refs);
        QFETCH(bool, Error);
        MOC_RIG Rig(HDMI, Available1);
        int const Caps[] = {Cap0, Cap1};
        for (int Output : {0, 1})
        {
            // OFF cannot go through the command variable, so it is skipped here and put into the
            // entry after the reload.
            if (Caps[Output] > 0)
                Rig.Pending(xMONITORING_PRECONFIG_CAPABILITY_Desc, Output, Caps[Output]);
            Rig.Pending(xMONITORING_PRECONFIG_INHIBIT_DUPLICATED_Desc, Output, Output == 0 ? Inhibit0 : Inhibit1);
        }
        Rig.Reload();
        // Has to follow the reload, which fills the entry from the commands and would replace a
        // forced 0. It has to precede TimerEvent, which works on the entry.
        for (int Output : {0, 1})
            Rig.Moc->GetEntry(Output)->Pending.Capability = Caps[Output];
        Rig.Moc->TimerEvent();
        QCOMPARE((INTS{Rig.P(0).StatusGlobal, Rig.P(1).StatusGlobal}), Globals);
        QCOMPARE((INTS{Rig.P(0).StatusOutputRef, Rig.P(1).StatusOutputRef}), Refs);
        QCOMPARE(Rig.Moc->IsPreconfigInError(), Error);
        QCOMPARE(Rig.Published(xMONITORING_PRECONFIG_STATUS_GLOBAL_Desc), Globals);
        QCOMPARE(Rig.Published(xMONITORING_PRECONFIG_STATUS_OUTPUT_REF_Desc), Refs);
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_ERROR_Desc).toBool(), Error);

        // The applied set follows the same rules.
        for (int Output : {0, 1})
            if (Caps[Output] > 0)
                PcFixture::SetInternal(xMONITORING_CONFIG_CAPABILITY_Desc, {Output}, Caps[Output]);
        for (int Output : {0, 1})
            PcFixture::SetInternal(xMONITORING_CONFIG_INHIBIT_DUPLICATED_Desc, {Output},
                                   Output == 0 ? Inhibit0 : Inhibit1);
        Rig.Reload(true);
        // The same order as for the pending set: reload first, then force the value, then
        // validate.
        for (int Output : {0, 1})
            Rig.Moc->GetEntry(Output)->Applied.Capability = Caps[Output];
        Rig.Moc->TimerEvent();
        QCOMPARE(Rig.Published(xMONITORING_CONFIG_STATUS_GLOBAL_Desc), Globals);
        QCOMPARE(Rig.Published(xMONITORING_CONFIG_STATUS_OUTPUT_REF_Desc), Refs);
        QCOMPARE(Get(xMONITORING_CONFIG_STATUS_ERROR_Desc).toBool(), Error);
        // The second output is disabled exactly when the first is at 4K, even if it duplicates the
        // first picture. OFF on the second output leaves it enabled.
        QCOMPARE(Get(xMONITORING_STATUS_ENABLE_Desc, {1}).toBool(), Cap0 != 2);
    }

    // DP box on an HDMI plug: GROUP, group 0, no DP box, flagged. Both sets
    // publish a field their plug mode leaves out (the DP-box mode in GROUP,
    // the group in DPBOX) as the applied status holds it.
    void dpBox_data()
    {
        QTest::addColumn<int>("Plug");
        QTest::addColumn<int>("PlugMode");
        QTest::addColumn<int>("DpBox");
        QTest::addColumn<int>("Group");
        QTest::addColumn<bool>("Error");
        // With the seeds and commands written below, HDMI ends in GROUP with the DP-box mode 1
        // taken from the applied status. DisplayPort keeps the DP box with the commanded mode 2,
        // and there it is the group that shows the applied status, 1.
        QTest::newRow("HDMI") << int(HDMI) << 0 << 1 << 0 << true;
        QTest::newRow("DisplayPort") << int(DP) << 1 << 2 << 1 << false;
    }
    void dpBox()
    {
        QFETCH(int, Plug);
        QFETCH(int, PlugMode);
        QFETCH(int, DpBox);
        QFETCH(int, Group);
        QFETCH(bool, Error);
        MOC_RIG Rig(Plug);
        // Both applied status values are seeded with 1, while the commands ask for DP-box mode 2
        // and group 3. The number published below thus tells where it came from.
        PcFixture::SetInternal(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, {0}, 1);
        PcFixture::SetInternal(xMONITORING_CONFIG_STATUS_GROUP_Desc, {0}, 1);
        Rig.Pending(xMONITORING_PRECONFIG_PLUG_MODE_Desc, 0, 1);
        Rig.Pending(xMONITORING_PRECONFIG_DP_BOX_MODE_Desc, 0, 2);
        Rig.Pending(xMONITORING_PRECONFIG_GROUP_Desc, 0, 3);
        Rig.Reload();
        Rig.Moc->TimerEvent();
        QCOMPARE(Rig.P(0).StatusPlugMode, PlugMode);
        // The entry and the published status can differ. On DisplayPort the entry keeps the
        // commanded group 3 while the variable shows 1; on HDMI the entry has DP-box mode 0 while
        // the variable shows 1.
        QCOMPARE(Rig.P(0).StatusGroup, PlugMode == 0 ? 0 : 3);
        QCOMPARE(Rig.P(0).StatusDpBoxMode, PlugMode == 0 ? 0 : 2);
        QCOMPARE(Rig.Moc->IsPreconfigInError(), Error);
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_PLUG_MODE_Desc, {0}).toInt(), PlugMode);
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_DP_BOX_MODE_Desc, {0}).toInt(), DpBox);
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_GROUP_Desc, {0}).toInt(), Group);

        // The applied set, by the same rules, keeps its own value of such a field.
        PcFixture::SetInternal(xMONITORING_CONFIG_PLUG_MODE_Desc, {0}, 1);
        PcFixture::SetInternal(xMONITORING_CONFIG_DP_BOX_MODE_Desc, {0}, 2);
        PcFixture::SetInternal(xMONITORING_CONFIG_GROUP_Desc, {0}, 3);
        Rig.Reload(true);
        Rig.Moc->TimerEvent();
        // The applied set has an error flag of its own, so a plug mode that the plug cannot carry
        // is flagged here as well.
        QCOMPARE(Rig.Moc->IsConfigInError(), Error);
        QCOMPARE(Get(xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc, {0}).toInt(), PlugMode);
        QCOMPARE(Get(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, {0}).toInt(), DpBox);
        QCOMPARE(Get(xMONITORING_CONFIG_STATUS_GROUP_Desc, {0}).toInt(), Group);
    }

    // The changed flag compares the pending results with the applied ones;
    // every applied pass clears it.
    void configChanged()
    {
        MOC_RIG Rig;
        // Loads both sets before a single run, so the comparison starts from equal results.
        Rig.Reload();
        Rig.Reload(true);
        Rig.Moc->TimerEvent();
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
        Rig.Reload();
        Rig.Moc->TimerEvent();
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
        Rig.Pending(xMONITORING_PRECONFIG_CAPABILITY_Desc, 0, 2);
        Rig.Reload();
        Rig.Moc->TimerEvent();
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), true);
        // The applied commands still hold the old capability, since nothing was applied, so the
        // two sets differ as before. The flag drops only because an applied pass has run.
        Rig.Reload(true);
        Rig.Moc->TimerEvent();
        QCOMPARE(Get(xMONITORING_PRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
    }

    void applyAndRecall()
    {
        MOC_RIG Rig;
        // Counts the update requests that an apply sends out; a refused or false apply must send
        // none.
        CHANGE_COUNTER Update(xMONITORING_CONFIG_UPDATE_Desc);
        // In error: refused.
        Rig.Pending(xMONITORING_PRECONFIG_CAPABILITY_Desc, 1, 2);
        Rig.Reload();
        Rig.Moc->TimerEvent();
        Rig.Moc->SLOT_PreConfigApply(xMONITORING_PRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Update.Count, 0);
        // The applied capability is still 1, so the refused apply copied nothing.
        QCOMPARE(Get(xMONITORING_CONFIG_CAPABILITY_Desc, {1}).toInt(), 1);

        // Clears the error by taking 4K off the second output, then asks for a valid arrangement:
        // 4K on the first and a duplicated picture on the second.
        Rig.Pending(xMONITORING_PRECONFIG_CAPABILITY_Desc, 1, 1);
        Rig.Pending(xMONITORING_PRECONFIG_CAPABILITY_Desc, 0, 2);
        Rig.Pending(xMONITORING_PRECONFIG_INHIBIT_DUPLICATED_Desc, 1, false);
        Rig.Reload();
        Rig.Moc->TimerEvent();
        // A valid pending set is not enough: an apply request written false does nothing.
        Rig.Moc->SLOT_PreConfigApply(xMONITORING_PRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, false);
        QCOMPARE(Update.Count, 0);
        Rig.Moc->SLOT_PreConfigApply(xMONITORING_PRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Update.Count, 1);
        QCOMPARE(Get(xMONITORING_CONFIG_CAPABILITY_Desc, {0}).toInt(), 2);
        QCOMPARE(Get(xMONITORING_CONFIG_INHIBIT_DUPLICATED_Desc, {1}).toBool(), false);
        // No DP box: 4X1 is written.
        QCOMPARE(Get(xMONITORING_CONFIG_DP_BOX_MODE_Desc, {0}).toInt(), 1);
        PcFixture::Settle(); // the update slot reloads the applied set
        QVERIFY(Rig.Moc->GetTimer().isActive());
        Rig.Moc->TimerEvent();
        // The second output is disabled because the first is now at 4K, yet its status is 4, since
        // it duplicates. This matches the duplicated row of the passes table.
        QCOMPARE(Get(xMONITORING_STATUS_ENABLE_Desc, {1}).toBool(), false);
        QCOMPARE(Rig.Published(xMONITORING_CONFIG_STATUS_GLOBAL_Desc), (INTS{2, 4}));

        // Recall on an HDMI plug forces GROUP into the applied plug mode first.
        PcFixture::SetInternal(xMONITORING_CONFIG_PLUG_MODE_Desc, {0}, 1);
        // Group 2 goes into the applied set only, so finding it in the pending set afterwards
        // proves that the recall copied it.
        PcFixture::SetInternal(xMONITORING_CONFIG_GROUP_Desc, {1}, 2);
        CHANGE_COUNTER PendingUpdate(xMONITORING_PRECONFIG_UPDATE_Desc);
        Rig.Moc->SLOT_PreConfigRecall(xMONITORING_PRECONFIG_RECALL_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(PendingUpdate.Count, 1);
        // The recall corrects the applied command as well as the pending one. Copying the DP-box
        // mode unchanged would leave a pending set that is flagged on an HDMI plug.
        QCOMPARE(Get(xMONITORING_CONFIG_PLUG_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xMONITORING_PRECONFIG_PLUG_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xMONITORING_PRECONFIG_GROUP_Desc, {1}).toInt(), 2);
        QCOMPARE(Get(xMONITORING_PRECONFIG_INHIBIT_DUPLICATED_Desc, {1}).toBool(), false);
    }

    void recallKeepsDpBoxOnDisplayPort()
    {
        // The counterpart of the HDMI recall: a DisplayPort plug can carry the DP box, so mode 1
        // stays in the applied set and reaches the pending one.
        MOC_RIG Rig(DP);
        PcFixture::SetInternal(xMONITORING_CONFIG_PLUG_MODE_Desc, {0}, 1);
        Rig.Moc->SLOT_PreConfigRecall(xMONITORING_PRECONFIG_RECALL_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Get(xMONITORING_CONFIG_PLUG_MODE_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(xMONITORING_PRECONFIG_PLUG_MODE_Desc, {0}).toInt(), 1);
    }

    // Nothing is validated before the end of the start-up synchronisation;
    // the first run afterwards serves every request at once.
    void waitsForSynchronisation()
    {
        MOC_RIG Rig;
        SYNCHRO_GUARD Guard;
        // Each validation publishes this status once per output, so the count shows how many runs
        // took place.
        CHANGE_COUNTER Global(xMONITORING_PRECONFIG_STATUS_GLOBAL_Desc);
        CHANGE_COUNTER Applied(xMONITORING_CONFIG_STATUS_GLOBAL_Desc);
        PcFixture::SetInternal(xMONITORING_PRECONFIG_UPDATE_Desc, {}, false);
        PcFixture::Settle();
        QVERIFY(!Rig.Moc->GetTimer().isActive());
        for (int Request = 0; Request < 5; ++Request)
        {
            PcFixture::SetInternal(xMONITORING_PRECONFIG_UPDATE_Desc, {}, true);
            PcFixture::SetInternal(xMONITORING_CONFIG_UPDATE_Desc, {}, true);
            // 300 ms is longer than the interval of 250, so the timer expires in every round and
            // must re-arm without validating. After five rounds 1500 ms have passed and nothing is
            // published.
            PRECONFIG_ClockAdvance(300);
        }
        QCOMPARE(Global.Count + Applied.Count, 0);
        QVERIFY(Rig.Moc->GetTimer().isActive());
        Guard.Synchro.SetSyncroStatut(true);
        // One interval is enough, because a re-armed timer never has more than 250 ms left.
        PRECONFIG_ClockAdvance(250);
        // Two outputs and one run give 2. Serving the five requests one by one would publish more
        // often.
        QCOMPARE(Global.Count, 2);
        QCOMPARE(Applied.Count, 2);
        // With both sets served, the timer stops until the next request.
        QVERIFY(!Rig.Moc->GetTimer().isActive());
    }
};

DRX_TEST(TestMocPreconfig)
#include "tst_moc_preconfig.moc"
